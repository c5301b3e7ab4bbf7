// File-name modifiers: ":p", ":~", ":.", ":h", ":t", ":e", ":r" and the
// substitutions ":s?pat?sub?" and ":gs?pat?sub?" applied to a name.
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/filename.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "pattern/regexp.h"

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static const char_u *us(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Makes the new string s the owned buffer and the name.
static void fmod_take(char_u *s, const char_u **fnamep, char_u **bufp, int *fnamelen)
{
    mem_free(*bufp);
    *bufp = s;
    *fnamep = s;
    *fnamelen = static_cast<int>(std::strlen(cs(s)));
}

// Takes a new copy of s as the name and frees full (which s may point into).
// 0 when out of memory; full is freed either way.
static int fmod_take_copy(const char_u *s, char_u *full, const char_u **fnamep, char_u **bufp,
                          int *fnamelen)
{
    char_u *r = str_dup(s);
    if (r != nullptr)
        fmod_take(r, fnamep, bufp, fnamelen);
    mem_free(full);
    return r != nullptr;
}

// 1 when the name (len bytes) has a "." or ".." component.
static int fmod_has_dot_component(const char_u *p, int len)
{
    for (int i = 0; i < len; ++i) {
        if (p[i] != '.' || (i > 0 && p[i - 1] != '/'))
            continue;
        int j = i + 1;
        if (j < len && p[j] == '.')
            ++j;
        if (j == len || p[j] == '/')
            return 1;
    }
    return 0;
}

// 1 when name is an existing directory.
static int fmod_is_dir(const char_u *name)
{
    struct stat st;
    return stat(cs(name), &st) == 0 && S_ISDIR(st.st_mode);
}

// Applies the modifiers at src + *usedlen to the name *fnamep (*fnamelen
// bytes), advancing *usedlen past those used. The name may end up in a new
// string that replaces *bufp (the caller frees *bufp). Returns the
// validity bits (FNAME_VALID_FULL, FNAME_VALID_HEAD), or -1 when memory ran
// out.
int fname_apply_modifiers(const char_u *src, int *usedlen, const char_u **fnamep, char_u **bufp,
                          int *fnamelen)
{
    int valid = 0;

repeat:
    // ":p": full path.
    if (src[*usedlen] == ':' && src[*usedlen + 1] == 'p') {
        valid |= FNAME_VALID_FULL;
        *usedlen += 2;
        if ((*fnamep)[0] == '~' && (*fnamelen == 1 || (*fnamep)[1] == '/')) {
            char_u *name = str_dup_len(static_cast<uint32_t>(*fnamelen), *fnamep);
            char_u *e = name != nullptr ? env_expand_vars_copy(name) : nullptr;
            mem_free(name);
            if (e == nullptr)
                return -1;
            fmod_take(e, fnamep, bufp, fnamelen);
        }
        int dots = fmod_has_dot_component(*fnamep, *fnamelen);
        if (dots || (*fnamep)[0] != '/') {
            char_u *name = str_dup_len(static_cast<uint32_t>(*fnamelen), *fnamep);
            char_u *full = name != nullptr ? path_full_copy(dots, name) : nullptr;
            mem_free(name);
            if (full == nullptr)
                return -1;
            fmod_take(full, fnamep, bufp, fnamelen);
        }
        if (*fnamelen > 0 && (*fnamep)[*fnamelen - 1] != '/') {
            char_u *name = str_dup_len(static_cast<uint32_t>(*fnamelen + 1), *fnamep);
            if (name == nullptr)
                return -1;
            name[*fnamelen] = 0;
            if (fmod_is_dir(name)) {
                name[*fnamelen] = '/';
                name[*fnamelen + 1] = 0;
                fmod_take(name, fnamep, bufp, fnamelen);
            } else {
                mem_free(name);
            }
        }
    }

    // ":.", ":~" and ":8", any number of them.
    while (src[*usedlen] == ':' &&
           (src[*usedlen + 1] == '.' || src[*usedlen + 1] == '~' || src[*usedlen + 1] == '8')) {
        int c = src[*usedlen + 1];
        *usedlen += 2;
        if (c == '8')
            continue;
        char_u *name = str_dup_len(static_cast<uint32_t>(*fnamelen), *fnamep);
        if (name == nullptr)
            return -1;
        char_u *full = name;
        if (!(valid & FNAME_VALID_FULL)) {
            if (c == '.' && name[0] == '~')
                full = env_expand_vars_copy(name);
            else
                full = path_full_copy(0, name);
            mem_free(name);
            if (full == nullptr)
                return -1;
        }
        if (c == '.') {
            char_u cwd[PATH_BUF_SIZE];
            if (getcwd(reinterpret_cast<char *>(cwd), sizeof cwd) != nullptr) {
                size_t n = std::strlen(cs(cwd));
                if (n > 0 && std::strncmp(cs(full), cs(cwd), n) == 0 &&
                    (full[n] == '/' || cwd[n - 1] == '/')) {
                    const char_u *rest = full + n;
                    while (*rest == '/')
                        ++rest;
                    if (*rest != 0) {
                        if (!fmod_take_copy(rest, full, fnamep, bufp, fnamelen))
                            return -1;
                        continue;
                    }
                }
            }
        } else {
            char_u home[PATH_BUF_SIZE];
            path_home_to_tilde(PATH_BUF_SIZE, 1, home, full, nullptr);
            if (home[0] == '~') {
                if (!fmod_take_copy(home, full, fnamep, bufp, fnamelen))
                    return -1;
                continue;
            }
        }
        mem_free(full);
    }

    // ":h", repeated: the head; never past the root.
    const char_u *base = *fnamep;
    const char_u *root = path_skip_root(base);
    const char_u *tail = base;
    for (int i = 0; i < *fnamelen; ++i)
        if (base[i] == '/')
            tail = base + i + 1;
    if (tail < root)
        tail = root;
    while (src[*usedlen] == ':' && src[*usedlen + 1] == 'h') {
        valid |= FNAME_VALID_HEAD;
        *usedlen += 2;
        while (tail > root && tail[-1] == '/')
            --tail;
        *fnamelen = static_cast<int>(tail - base);
        while (tail > root && tail[-1] != '/')
            --tail;
        if (src[*usedlen] == ':' && src[*usedlen + 1] == '8')
            *usedlen += 2;
    }

    // ":t": the tail.
    if (src[*usedlen] == ':' && src[*usedlen + 1] == 't') {
        *usedlen += 2;
        *fnamelen -= static_cast<int>(tail - *fnamep);
        *fnamep = tail;
    }

    // ":e" and ":r", repeated in any mix.
    while (src[*usedlen] == ':' && (src[*usedlen + 1] == 'e' || src[*usedlen + 1] == 'r')) {
        int is_e = src[*usedlen + 1] == 'e';
        *usedlen += 2;
        const char_u *s;
        if (is_e) {
            const char_u *from = *fnamep > tail ? *fnamep - 2 : *fnamep + *fnamelen - 1;
            if (*fnamelen == 0 && *fnamep <= tail)
                from = tail;
            for (s = from; s > tail; --s)
                if (*s == '.')
                    break;
            if (s > tail) {
                *fnamelen = static_cast<int>(*fnamep + *fnamelen - (s + 1));
                *fnamep = s + 1;
            } else {
                *fnamep += *fnamelen;
                *fnamelen = 0;
            }
        } else {
            for (s = *fnamep + *fnamelen - 1; s > tail && s >= *fnamep; --s)
                if (*s == '.')
                    break;
            if (s > tail && s >= *fnamep)
                *fnamelen = static_cast<int>(s - *fnamep);
        }
    }

    // ":s?pat?sub?" and ":gs?pat?sub?".
    if (src[*usedlen] == ':' &&
        (src[*usedlen + 1] == 's' || (src[*usedlen + 1] == 'g' && src[*usedlen + 2] == 's'))) {
        int global = src[*usedlen + 1] == 'g';
        const char_u *s = src + *usedlen + (global ? 3 : 2);
        int sep = *s++;
        if (sep != 0) {
            const char_u *pe = us(std::strchr(cs(s), sep));
            if (pe != nullptr) {
                const char_u *se = us(std::strchr(cs(pe + 1), sep));
                if (se != nullptr) {
                    char_u *pat = str_dup_len(static_cast<uint32_t>(pe - s), s);
                    char_u *sub = str_dup_len(static_cast<uint32_t>(se - pe - 1), pe + 1);
                    char_u *name = str_dup_len(static_cast<uint32_t>(*fnamelen), *fnamep);
                    char_u *r = nullptr;
                    if (pat != nullptr && sub != nullptr && name != nullptr)
                        r = str_substitute_pattern(name, pat, sub, us(global ? "g" : ""));
                    mem_free(pat);
                    mem_free(sub);
                    mem_free(name);
                    if (r == nullptr)
                        return -1;
                    fmod_take(r, fnamep, bufp, fnamelen);
                    *usedlen = static_cast<int>(se + 1 - src);
                    goto repeat;
                }
            }
        }
    }
    return valid;
}

// A new string: text with the matches of pat replaced by sub (every match
// with flags "g", else the first). A copy of text when pat does not
// compile or nothing matched; NULL when memory ran out.
char_u *str_substitute_pattern(const char_u *text, const char_u *pat, const char_u *sub,
                               const char_u *flags)
{
    char_u *save_cpo = p_cpo;
    p_cpo = const_cast<char_u *>(us(""));
    grow_array_rec ga;
    grow_array_init_sized(1, 200, &ga);
    regmatch_rec rm;
    std::memset(&rm, 0, sizeof rm);
    rm.ignore_case = p_ic;
    rm.prog = regex_compile(pat, 1 | 2);
    if (rm.prog != nullptr) {
        const char_u *tail = text;
        int textlen = static_cast<int>(std::strlen(cs(text)));
        const char_u *end = text + textlen;
        while (regex_match_in_string(&rm, text, static_cast<int32_t>(tail - text))) {
            // No backslash is kept: the result is final, nothing removes it later.
            int sublen = regsub_for_match(0, 1, 0, nullptr, sub, &rm);
            int before = static_cast<int>(rm.start_ptr[0] - tail);
            if (!grow_array_reserve(before + sublen + 1, &ga))
                break;
            char_u *d = static_cast<char_u *>(ga.data) + ga.count;
            std::memcpy(d, tail, static_cast<size_t>(before));
            regsub_for_match(1, 1, 0, d + before, sub, &rm);
            ga.count = static_cast<int32_t>(ga.count + before + sublen - 1);
            tail = rm.end_ptr[0];
            if (rm.start_ptr[0] == rm.end_ptr[0]) {
                if (*tail == 0)
                    break;
                grow_array_append_byte(*tail++, &ga);
            }
            if (tail >= end || flags[0] != 'g')
                break;
        }
        if (!grow_array_reserve(static_cast<int>(std::strlen(cs(tail))) + 1, &ga)) {
            grow_array_clear(&ga);
            mem_free(rm.prog);
            p_cpo = save_cpo;
            return str_dup(text);
        }
        grow_array_append_str(&ga, tail);
        grow_array_append_byte(0, &ga);
        mem_free(rm.prog);
    }
    p_cpo = save_cpo;
    char_u *r = str_dup(ga.data != nullptr ? static_cast<char_u *>(ga.data) : text);
    grow_array_clear(&ga);
    return r;
}
