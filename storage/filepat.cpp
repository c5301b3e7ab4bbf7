// File patterns ("*.c", "/tmp/*", "*.{c,h}") as regular expressions, and
// file names matched against them: autocommand patterns, 'backupskip' and
// 'wildignore'.
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "pattern/regexp.h"
#include "storage/autocmd.h"

// Translates file patterns into regular expressions and matches file names against them. The
// translation also reports whether the pattern contains a path separator. That flag must be handed
// to the matching, which then tries the full and short names instead of only the tail. The list
// matcher runs both steps for each comma-separated item until one matches.
constexpr int NUL = 0;

// The class of a path separator in the expressions: slash or backslash.
static const char SEPARATOR_CLASS[] = "[\\/]";

char_u *pat_file_glob_to_regex(int backslash_escapes, const char_u *pat, const char_u *pat_end, int *allow_dirs)
{
    if (allow_dirs != nullptr)
        *allow_dirs = 0;
    if (pat_end == nullptr)
        pat_end = pat + std::strlen(reinterpret_cast<const char *>(pat));
    // Counts the worst case before writing: 2 for "^" and "$", 4 for a separator class, 2 for
    // characters that grow to a pair. "*.c" gets 7 bytes plus the NUL. A new translation that
    // writes more must be counted here as well.
    uint32_t size = 2;
    for (const char_u *p = pat; p < pat_end; ++p)
        size += *p != NUL && std::strchr("*.,{}~", *p) != nullptr ? 2 : (*p == '/' || *p == '\\') ? 4 : 1;
    auto *re = static_cast<char_u *>(lalloc(size + 1, 1));
    if (re == nullptr)
        return nullptr;
    char_u *d = re;
    const char_u *p = pat;
    // A leading star is expressed by leaving out "^", so "*.c" becomes "\.c$". The last character
    // is never skipped: a lone "*" still yields ".*".
    if (p < pat_end && p[0] == '*') {
        while (p[0] == '*' && p < pat_end - 1)
            ++p;
    } else {
        *d++ = '^';
    }
    int add_dollar = 1;
    if (pat_end > p && pat_end[-1] == '*') {
        while (pat_end - 1 > p && pat_end[-1] == '*')
            --pat_end;
        add_dollar = 0;
    }
    int nested = 0;
    // A "}" without its "{" makes nested negative and ends the loop at once; the check after it
    // reports the error.
    for (; p < pat_end && nested >= 0; ++p) {
        switch (*p) {
        case '*':
            *d++ = '.';
            *d++ = '*';
            while (p + 1 < pat_end && p[1] == '*')
                ++p;
            break;
        case '.':
        case '~':
            *d++ = '\\';
            *d++ = *p;
            break;
        case '?':
            *d++ = '.';
            break;
        case '/':
            for (const char *s = SEPARATOR_CLASS; *s != NUL; ++s)
                *d++ = static_cast<char_u>(*s);
            if (allow_dirs != nullptr)
                *allow_dirs = 1;
            break;
        case '{':
            *d++ = '\\';
            *d++ = '(';
            ++nested;
            break;
        case '}':
            *d++ = '\\';
            *d++ = ')';
            --nested;
            break;
        case ',':
            // A comma separates alternatives only inside braces: "*.{c,h}" becomes "\.\(c\|h\)$".
            if (nested) {
                *d++ = '\\';
                *d++ = '|';
            } else {
                *d++ = ',';
            }
            break;
        case '\\':
            if (p + 1 >= pat_end)
                break;   // a trailing backslash is dropped
            // Before a file name character, "*" or "?", the backslash is taken as a path
            // separator, unless the caller asked for backslash escapes.
            if (!backslash_escapes && p[1] != '+' && (char_is_fname(p[1]) || p[1] == '*' || p[1] == '?')) {
                for (const char *s = SEPARATOR_CLASS; *s != NUL; ++s)
                    *d++ = static_cast<char_u>(*s);
                if (allow_dirs != nullptr)
                    *allow_dirs = 1;
                break;   // the next character is handled on its own
            }
            ++p;
            if (*p == '?' && backslash_escapes) {
                *d++ = '?';
            } else if (*p == ',') {
                *d++ = ',';
            } else if (std::strchr("%#{}+", *p) != nullptr) {
                // an escaped "%", "#", "{", "}" or "+" (as completion writes
                // them in a file name) is that character: the expression
                // takes it as it is, since after a backslash it would be an
                // item of the expression
                *d++ = *p;
            } else {
                *d++ = '\\';
                *d++ = *p;
                if (allow_dirs != nullptr && (*p == '/' || *p == ':' || (!backslash_escapes && *p == '\\')))
                    *allow_dirs = 1;
            }
            break;
        default:
            *d++ = *p;
            if (allow_dirs != nullptr && (*p == ':' || *p == '\\'))
                *allow_dirs = 1;
            break;
        }
    }
    if (add_dollar)
        *d++ = '$';
    *d = NUL;
    // "a}" gives E219 and "{a" gives E220. The caller receives NULL and owns nothing.
    if (nested != 0) {
        emsg_show(nested < 0 ? "E219: Missing {." : "E220: Missing }.");
        mem_free(re);
        return nullptr;
    }
    return re;
}

int fname_matches_regprog(int allow_dirs, const char_u *pattern, regprog_rec *prog, const char_u *full,
                          const char_u *short_name, const char_u *tail)
{
    regmatch_rec rm{};
    rm.ignore_case = 1;
    // A program passed in is used as it is; otherwise the pattern is compiled for this call alone.
    // If that fails, the result is 0.
    rm.prog = prog != nullptr ? prog : regex_compile(pattern, RE_MAGIC);
    int result = 0;
    if (rm.prog != nullptr) {
        // Without a separator in the pattern only the tail counts, so "*.c" is tried on "a.c" for
        // "/src/a.c".
        if (allow_dirs)
            result = (full != nullptr && regex_match_in_string(&rm, full, 0))
                     || (short_name != nullptr && regex_match_in_string(&rm, short_name, 0));
        else
            result = tail != nullptr && regex_match_in_string(&rm, tail, 0);
    }
    // Only a program compiled above is freed; one passed in stays with the caller.
    if (prog == nullptr)
        mem_free(rm.prog);
    return result;
}

int fname_matches_pattern_list(const char_u *list, const char_u *short_name, const char_u *full)
{
    const char_u *tail = short_name != nullptr ? path_tail(short_name) : full != nullptr ? path_tail(full) : nullptr;
    char_u item[101];
    char_u *p = const_cast<char_u *>(list);
    while (p != nullptr && *p != NUL) {
        // Copies one item and moves p past it, which is what ends the loop.
        opt_copy_part(100, ",", item, &p);
        int allow_dirs;
        char_u *re = pat_file_glob_to_regex(0, item, nullptr, &allow_dirs);
        // A malformed item ends the search as "no match", and the items after it are not tried.
        if (re == nullptr)
            return 0;
        int match = fname_matches_regprog(allow_dirs, re, nullptr, full, short_name, tail);
        mem_free(re);
        if (match)
            return 1;
    }
    return 0;
}
