// The locale's names at start-up: the language of messages, which gives
// the 'helplang' default, and the v: variables that name the locale.
#include "excmd/source.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "script/vvars.h"

// True for the locales that name no language ("C", "POSIX", "C.UTF-8").
static int names_no_language(const char *name)
{
    return name == nullptr || *name == 0 || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0
           || std::strncmp(name, "C.", 2) == 0;
}

// The messages locale of the run-time library; when that names no
// language (the one asked for may not be installed), the first of
// LC_ALL, LC_MESSAGES and LANG that is set. NULL when there is none.
const char_u *locale_messages_name(void)
{
    static char name[64];
    const char *n = std::setlocale(LC_MESSAGES, nullptr);
    if (names_no_language(n)) {
        static const char *const vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        n = nullptr;
        for (const char *var : vars) {
            const char *v = std::getenv(var);
            if (v != nullptr && *v != 0) {
                n = v;
                break;
            }
        }
        if (names_no_language(n))
            return nullptr;
    }
    std::strncpy(name, n, sizeof name - 1);
    name[sizeof name - 1] = 0;
    return reinterpret_cast<const char_u *>(name);
}

void locale_set_lang_vars(void)
{
    static const struct {
        int category;
        int vvar;
    } names[] = {{LC_CTYPE, VV_CTYPE}, {LC_MESSAGES, VV_LANG}, {LC_TIME, VV_LC_TIME}};
    for (const auto &n : names) {
        const char *loc = std::setlocale(n.category, nullptr);
        vvar_set_string(n.vvar, reinterpret_cast<const char_u *>(loc), -1);
    }
}
