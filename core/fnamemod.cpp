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

// The name being modified and where the modifiers are read.
struct fmod_state {
    const char_u *src;          // the modifiers at src + *usedlen
    int *usedlen;
    const char_u **fnamep;      // the name, *fnamelen bytes
    char_u **bufp;              // the string holding a changed name
    int *fnamelen;
    const char_u *tail;         // where the last component starts
};

// Whether the next modifier is ":" followed by c.
static int fmod_next_is(const fmod_state *st, int c)
{
    return st->src[*st->usedlen] == ':' && st->src[*st->usedlen + 1] == c;
}

// ":p": the full path, "~" expanded, a directory ending in "/". Returns 0
// when memory ran out.
static int fmod_full_path(fmod_state *st)
{
    const char_u **fnamep = st->fnamep;
    int *fnamelen = st->fnamelen;
    if ((*fnamep)[0] == '~' && (*fnamelen == 1 || (*fnamep)[1] == '/')) {
        char_u *name = str_dup_len(static_cast<uint32_t>(*fnamelen), *fnamep);
        char_u *e = name != nullptr ? env_expand_vars_copy(name) : nullptr;
        mem_free(name);
        if (e == nullptr)
            return 0;
        fmod_take(e, fnamep, st->bufp, fnamelen);
    }
    int dots = fmod_has_dot_component(*fnamep, *fnamelen);
    if (dots || (*fnamep)[0] != '/') {
        char_u *name = str_dup_len(static_cast<uint32_t>(*fnamelen), *fnamep);
        char_u *full = name != nullptr ? path_full_copy(dots, name) : nullptr;
        mem_free(name);
        if (full == nullptr)
            return 0;
        fmod_take(full, fnamep, st->bufp, fnamelen);
    }
    if (*fnamelen > 0 && (*fnamep)[*fnamelen - 1] != '/') {
        char_u *name = str_dup_len(static_cast<uint32_t>(*fnamelen + 1), *fnamep);
        if (name == nullptr)
            return 0;
        name[*fnamelen] = 0;
        if (fmod_is_dir(name)) {
            name[*fnamelen] = '/';
            name[*fnamelen + 1] = 0;
            fmod_take(name, fnamep, st->bufp, fnamelen);
        } else {
            mem_free(name);
        }
    }
    return 1;
}

// One ":." (relative to the current directory) or ":~" (relative to the
// home directory) on the full name (already full after ":p"). Returns 0
// when memory ran out.
static int fmod_relative(fmod_state *st, int c, int valid)
{
    char_u *name = str_dup_len(static_cast<uint32_t>(*st->fnamelen), *st->fnamep);
    if (name == nullptr)
        return 0;
    char_u *full = name;
    if (!(valid & FNAME_VALID_FULL)) {
        if (c == '.' && name[0] == '~')
            full = env_expand_vars_copy(name);
        else
            full = path_full_copy(0, name);
        mem_free(name);
        if (full == nullptr)
            return 0;
    }
    if (c == '.') {
        char_u cwd[PATH_BUF_SIZE];
        if (getcwd(reinterpret_cast<char *>(cwd), sizeof cwd) != nullptr) {
            size_t n = std::strlen(cs(cwd));
            if (n > 0 && std::strncmp(cs(full), cs(cwd), n) == 0 && (full[n] == '/' || cwd[n - 1] == '/')) {
                const char_u *rest = full + n;
                while (*rest == '/')
                    ++rest;
                if (*rest != 0)
                    return fmod_take_copy(rest, full, st->fnamep, st->bufp, st->fnamelen);
            }
        }
    } else {
        char_u home[PATH_BUF_SIZE];
        path_home_to_tilde(PATH_BUF_SIZE, 1, home, full, nullptr);
        if (home[0] == '~')
            return fmod_take_copy(home, full, st->fnamep, st->bufp, st->fnamelen);
    }
    mem_free(full);
    return 1;
}

// ":h", repeated: the head, never past the root. Finds the tail first.
static void fmod_head(fmod_state *st, int *valid)
{
    const char_u *base = *st->fnamep;
    const char_u *root = path_skip_root(base);
    const char_u *tail = base;
    for (int i = 0; i < *st->fnamelen; ++i)
        if (base[i] == '/')
            tail = base + i + 1;
    if (tail < root)
        tail = root;
    while (fmod_next_is(st, 'h')) {
        *valid |= FNAME_VALID_HEAD;
        *st->usedlen += 2;
        while (tail > root && tail[-1] == '/')
            --tail;
        *st->fnamelen = static_cast<int>(tail - base);
        while (tail > root && tail[-1] != '/')
            --tail;
        if (fmod_next_is(st, '8'))
            *st->usedlen += 2;
    }
    st->tail = tail;
}

// ":e" and ":r", repeated in any mix: the extension, or the name without
// it.
static void fmod_extensions(fmod_state *st)
{
    const char_u **fnamep = st->fnamep;
    int *fnamelen = st->fnamelen;
    const char_u *tail = st->tail;
    while (fmod_next_is(st, 'e') || fmod_next_is(st, 'r')) {
        int is_e = st->src[*st->usedlen + 1] == 'e';
        *st->usedlen += 2;
        const char_u *s;
        if (is_e) {
            // an empty name has no extension: a further ":e" keeps it
            // empty (the dots before its place were used up already)
            if (*fnamelen == 0)
                continue;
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
}

// ":s?pat?sub?" and ":gs?pat?sub?". Returns 1 when one was applied (more
// modifiers may follow), 0 when there is none, -1 when memory ran out.
static int fmod_substitute(fmod_state *st)
{
    const char_u *src = st->src;
    int *usedlen = st->usedlen;
    if (!(src[*usedlen] == ':' && (src[*usedlen + 1] == 's' || (src[*usedlen + 1] == 'g' && src[*usedlen + 2] == 's'))))
        return 0;
    int global = src[*usedlen + 1] == 'g';
    const char_u *s = src + *usedlen + (global ? 3 : 2);
    int sep = *s++;
    if (sep == 0)
        return 0;
    const char_u *pe = us(std::strchr(cs(s), sep));
    if (pe == nullptr)
        return 0;
    const char_u *se = us(std::strchr(cs(pe + 1), sep));
    if (se == nullptr)
        return 0;
    char_u *pat = str_dup_len(static_cast<uint32_t>(pe - s), s);
    char_u *sub = str_dup_len(static_cast<uint32_t>(se - pe - 1), pe + 1);
    char_u *name = str_dup_len(static_cast<uint32_t>(*st->fnamelen), *st->fnamep);
    char_u *r = nullptr;
    if (pat != nullptr && sub != nullptr && name != nullptr)
        r = str_substitute_pattern(name, pat, sub, us(global ? "g" : ""));
    mem_free(pat);
    mem_free(sub);
    mem_free(name);
    if (r == nullptr)
        return -1;
    fmod_take(r, st->fnamep, st->bufp, st->fnamelen);
    *usedlen = static_cast<int>(se + 1 - src);
    return 1;
}

// Applies the modifiers at src + *usedlen to the name *fnamep (*fnamelen
// bytes), advancing *usedlen past those used. The name may end up in a new
// string that replaces *bufp (the caller frees *bufp). Returns the
// validity bits (FNAME_VALID_FULL, FNAME_VALID_HEAD), or -1 when memory ran
// out.
int fname_apply_modifiers(const char_u *src, int *usedlen, const char_u **fnamep, char_u **bufp,
                          int *fnamelen)
{
    fmod_state st = {src, usedlen, fnamep, bufp, fnamelen, nullptr};
    int valid = 0;
    for (;;) {
        if (fmod_next_is(&st, 'p')) {
            valid |= FNAME_VALID_FULL;
            *usedlen += 2;
            if (!fmod_full_path(&st))
                return -1;
        }
        // ":.", ":~" and ":8", any number of them.
        while (fmod_next_is(&st, '.') || fmod_next_is(&st, '~') || fmod_next_is(&st, '8')) {
            int c = src[*usedlen + 1];
            *usedlen += 2;
            if (c != '8' && !fmod_relative(&st, c, valid))
                return -1;
        }
        fmod_head(&st, &valid);
        // ":t": the tail.
        if (fmod_next_is(&st, 't')) {
            *usedlen += 2;
            *fnamelen -= static_cast<int>(st.tail - *fnamep);
            *fnamep = st.tail;
        }
        fmod_extensions(&st);
        int r = fmod_substitute(&st);
        if (r < 0)
            return -1;
        if (r == 0)
            return valid;
    }
}

// A new string: text with the matches of pat replaced by sub (every match
// with flags "g", else the first). A copy of text when pat does not
// compile or nothing matched; NULL when memory ran out.
char_u *str_substitute_pattern(const char_u *text, const char_u *pat, const char_u *sub,
                               const char_u *flags)
{
    char_u *save_cpo = opt_global.p_cpo;
    opt_global.p_cpo = const_cast<char_u *>(us(""));
    grow_array_rec ga;
    grow_array_init_sized(1, 200, &ga);
    regmatch_rec rm;
    std::memset(&rm, 0, sizeof rm);
    rm.ignore_case = opt_global.p_ic;
    rm.prog = regex_compile(pat, 1 | 2);
    if (rm.prog != nullptr) {
        const char_u *tail = text;
        int textlen = static_cast<int>(std::strlen(cs(text)));
        const char_u *end = text + textlen;
        while (regex_match_in_string_len(&rm, text, static_cast<int32_t>(tail - text), textlen, 0)) {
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
            opt_global.p_cpo = save_cpo;
            return str_dup(text);
        }
        grow_array_append_str(&ga, tail);
        grow_array_append_byte(0, &ga);
        mem_free(rm.prog);
    }
    opt_global.p_cpo = save_cpo;
    char_u *r = str_dup(ga.data != nullptr ? static_cast<char_u *>(ga.data) : text);
    grow_array_clear(&ga);
    return r;
}
