// Least stand-ins for the services text storage calls before their own
// modules exist; every real definition replaces these at link time.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/dialog.h"
#include "core/memory.h"
#include "core/option.h"
#include "display/cursor.h"
#include "script/vvars.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/mark.h"

JUB_STANDIN char_u *buf_special_name(buffer_rec *buf)
{
    return buf->full_name == nullptr ? const_cast<char_u *>(reinterpret_cast<const char_u *>("[No Name]")) : nullptr;
}

// The defaults of the options text storage reads by name.
JUB_STANDIN int opt_get_value_by_name(const char_u *name, int32_t *number, char_u **string, int)
{
    const char *n = reinterpret_cast<const char *>(name);
    static const struct { const char *name; int32_t value; } numbers[] = {
        {"maxmem", 256}, {"maxmemtot", 5120}, {"updatecount", 200}, {"updatetime", 4000},
    };
    for (const auto &o : numbers)
        if (std::strcmp(n, o.name) == 0) {
            if (number != nullptr)
                *number = o.value;
            return 1;
        }
    const char *s = nullptr;
    char dirs[1100];
    if (std::strcmp(n, "directory") == 0) {
        const char *home = std::getenv("HOME");
        if (home != nullptr && std::strlen(home) < 1000)
            std::snprintf(dirs, sizeof dirs, ".,%s/tmp,/var/tmp,/tmp", home);
        else
            std::snprintf(dirs, sizeof dirs, ".,/var/tmp,/tmp");
        s = dirs;
    } else if (std::strcmp(n, "swapsync") == 0) {
        s = "fsync";
    } else if (std::strcmp(n, "cpoptions") == 0) {
        s = "aABceFs";
    } else {
        return -3;
    }
    if (string != nullptr)
        *string = str_dup(reinterpret_cast<const char_u *>(s));
    return 0;
}

JUB_STANDIN int prompt_read_number(int, int *) { return 0; }
JUB_STANDIN int fname_matches_pattern(int, const char_u *, buffer_rec *) { return 0; }
JUB_STANDIN char_u *vvar_get_string(int) { return nullptr; }
JUB_STANDIN void cursor_clamp(void) {}
JUB_STANDIN void mark_save_context(void) {}
