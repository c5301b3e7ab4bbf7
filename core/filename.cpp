// The home directory, environment variables with the derived JUB and
// JUBRUNTIME, "~" and "$VAR" expansion and its reverse, and the small
// operations on file names every subsystem uses. Names use "/" alone as
// separator and compare byte for byte.
#include "core/filename.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "platform/os_entry.h"
#include "storage/buffer.h"

extern char **environ;

filename_state_rec filename_state;
static const char_u path_sep_str[2] = {'/', 0};

void filename_state_reset(void)
{
    mem_free(filename_state.home_dir);
    mem_free(filename_state.user_name_cache);
    filename_state = filename_state_rec{};
}

// Runtime directory names looked for under $JUB.
static const char RUNTIME_VERSION_DIR[] = "jub70";
static const char RUNTIME_DIR[] = "runtime";

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static const char_u *us(const char *s) { return reinterpret_cast<const char_u *>(s); }
static int slen(const char_u *s) { return static_cast<int>(std::strlen(cs(s))); }

// 1 when name is an existing directory.
static int fname_is_dir(const char_u *name)
{
    struct stat st;
    return stat(cs(name), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- Home directory and environment ----

// Takes the home directory from $HOME ("/" when unset or empty).
void home_dir_setup(void)
{
    mem_free(filename_state.home_dir);
    const char *h = std::getenv("HOME");
    filename_state.home_dir = str_dup(us(h != nullptr && *h != 0 ? h : "/"));
}

// Puts name=value into the process environment.
void env_set(const char_u *name, const char_u *value)
{
    setenv(cs(name), cs(value), 1);
}

// The value of an environment variable ("HOME" answers home_dir), with
// JUB and JUBRUNTIME derived when unset; NULL when unset. *must_free is
// set when the result is newly allocated.
char_u *env_get_with_defaults(const char_u *name, int *must_free)
{
    *must_free = 0;
    if (std::strcmp(cs(name), "HOME") == 0)
        return filename_state.home_dir;
    const char *v = std::getenv(cs(name));
    if (v != nullptr && *v != 0)
        return const_cast<char_u *>(us(v));

    int is_rt = std::strcmp(cs(name), "JUBRUNTIME") == 0;
    int is_jub = std::strcmp(cs(name), "JUB") == 0;
    if (!is_rt && !is_jub)
        return nullptr;

    char_u *p = nullptr;
    if (is_rt) {
        const char *jub = std::getenv("JUB");
        if (jub != nullptr && *jub != 0) {
            p = env_runtime_dir_under(us(jub));
            if (p == nullptr)
                p = str_dup(us(jub));
        }
    }
    if (p == nullptr) {
        const char_u *base = opt_global.p_hf;
        const char *drop = "doc";
        if (base == nullptr || *base == 0 || std::strchr(cs(base), '$') != nullptr) {
            base = exe_full_path;
            drop = "src";
        }
        if (base != nullptr && *base != 0) {
            char_u *tail = path_tail(base);
            tail = path_drop_dir_name(base, tail, drop);
            if (is_jub) {
                tail = path_drop_dir_name(base, tail, RUNTIME_DIR);
                tail = path_drop_dir_name(base, tail, RUNTIME_VERSION_DIR);
            }
            int len = static_cast<int>(tail - base);
            if (len > 1 && base[len - 1] == '/')
                --len;
            char_u *head = str_dup_len(static_cast<uint32_t>(len), base);
            if (head != nullptr && (*head == 0 || !fname_is_dir(head))) {
                mem_free(head);
                head = nullptr;
            }
            if (head != nullptr && is_rt) {
                char_u *rt = env_runtime_dir_under(head);
                if (rt != nullptr) {
                    mem_free(head);
                    head = rt;
                }
            }
            p = head;
        }
    }
    if (p != nullptr) {
        env_set(name, p);
        if (is_rt)
            filename_state.env_jubruntime_derived = 1;
        else
            filename_state.env_jub_derived = 1;
        *must_free = 1;
    }
    return p;
}

void env_forget_derived(void)
{
    if (filename_state.env_jub_derived) {
        env_set(us("JUB"), us(""));
        filename_state.env_jub_derived = 0;
    }
    if (filename_state.env_jubruntime_derived) {
        env_set(us("JUBRUNTIME"), us(""));
        filename_state.env_jubruntime_derived = 0;
    }
}

// dir/jub70 or else dir/runtime when that is a directory; else NULL.
char_u *env_runtime_dir_under(const char_u *dir)
{
    static const char *const names[] = {RUNTIME_VERSION_DIR, RUNTIME_DIR};
    for (const char *n : names) {
        char_u *p = path_join(1, us(n), dir);
        if (p != nullptr && fname_is_dir(p))
            return p;
        mem_free(p);
    }
    return nullptr;
}

// The name of the n-th environment entry (at most 99 bytes, static), or
// NULL past the last.
char_u *env_nth_name(int n)
{
    static char_u name[100];
    for (int i = 0; environ[i] != nullptr; ++i) {
        if (i == n) {
            const char *e = environ[i];
            int k = 0;
            while (e[k] != 0 && e[k] != '=' && k < 99) {
                name[k] = static_cast<char_u>(e[k]);
                ++k;
            }
            name[k] = 0;
            return name;
        }
    }
    return nullptr;
}

// env_expand_into without escaping and without a list start string.
void env_expand_vars(int size, char_u *dst, const char_u *src)
{
    env_expand_into(size, 0, nullptr, dst, src);
}

char_u *env_expand_copy(const char_u *text) { return env_expand_vars_copy(text); }

// The same into a new PATH_BUF_SIZE-byte block.
char_u *env_expand_vars_copy(const char_u *src)
{
    char_u *p = static_cast<char_u *>(mem_alloc(PATH_BUF_SIZE));
    if (p != nullptr)
        env_expand_vars(PATH_BUF_SIZE, p, src);
    return p;
}

// 1 for the bytes that may follow a "~" standing for the home directory.
static int tilde_end(int c)
{
    return c == 0 || c == '/' || c == ' ' || c == ',' || c == '\t' || c == '\n';
}

// Copies src to dst (size bytes, always terminated) with "$NAME",
// "${NAME}", "~" and "~user" replaced. "~" is expanded at the start, after
// a space or a comma, and after startstr. With esc, blanks in a value get
// a backslash. A reference that does not fit, or names nothing, is copied
// as it is; a backslash keeps the byte after it literal.
void env_expand_into(int size, int esc, const char_u *startstr, char_u *dst, const char_u *src)
{
    int startlen = startstr != nullptr ? slen(startstr) : 0;
    int at_start = 1;
    char_u *d = dst;
    --size;  // room for the NUL

    while (*src == ' ' || *src == '\t')
        ++src;
    while (*src != 0 && size > 0) {
        int tilde_ok = *src == '~' && at_start;
        if (*src == '$' || tilde_ok) {
            char_u *value = nullptr;
            int must_free = 0;
            const char_u *after = src;
            if (*src == '$') {
                const char_u *n = src + 1;
                const char_u *ne;
                if (*n == '{') {
                    ne = n + 1;
                    while (*ne != 0 && *ne != '}')
                        ++ne;
                    if (*ne == '}' && ne > n + 1) {
                        char_u *name = str_dup_len(static_cast<uint32_t>(ne - n - 1), n + 1);
                        if (name != nullptr)
                            value = env_get_with_defaults(name, &must_free);
                        mem_free(name);
                        after = ne + 1;
                    }
                } else {
                    ne = n;
                    while (*ne != 0 && char_is_ident(*ne))
                        ++ne;
                    if (ne > n) {
                        char_u *name = str_dup_len(static_cast<uint32_t>(ne - n), n);
                        if (name != nullptr)
                            value = env_get_with_defaults(name, &must_free);
                        mem_free(name);
                        after = ne;
                    }
                }
            } else if (tilde_end(src[1])) {
                value = filename_state.home_dir;
                after = src + 1;
            } else {
                // "~user": that user's home directory.
                const char_u *ne = src + 1;
                while (*ne != 0 && *ne != '/' && !tilde_end(*ne))
                    ++ne;
                char_u *name = str_dup_len(static_cast<uint32_t>(ne - src - 1), src + 1);
                struct passwd *pw = name != nullptr ? getpwnam(cs(name)) : nullptr;
                mem_free(name);
                if (pw != nullptr && pw->pw_dir != nullptr) {
                    value = str_dup(us(pw->pw_dir));
                    must_free = value != nullptr;
                    after = ne;
                }
            }
            if (value != nullptr && esc && std::strpbrk(cs(value), " \t") != nullptr) {
                char_u *e = str_dup_escaped(value, us(" \t"));
                if (must_free)
                    mem_free(value);
                value = e;
                must_free = 1;
            }
            if (value != nullptr) {
                int vlen = slen(value);
                // A separator at the end of the value and another after the
                // reference: keep one.
                if (vlen > 0 && value[vlen - 1] == '/' && *after == '/' && !(d > dst && d[-1] == ':'))
                    ++after;
                if (vlen + slen(after) <= size) {
                    std::memcpy(d, value, static_cast<size_t>(vlen));
                    d += vlen;
                    size -= vlen;
                    src = after;
                    if (must_free)
                        mem_free(value);
                    at_start = 0;
                    continue;
                }
                if (must_free)
                    mem_free(value);
            }
        }
        if (*src == '\\' && src[1] != 0 && size > 1) {
            *d++ = *src++;
            --size;
        }
        at_start = *src == ' ' || *src == ',';
        *d++ = *src++;
        --size;
        if (startlen > 0 && d - dst >= startlen &&
            std::strncmp(cs(d - startlen), cs(startstr), static_cast<size_t>(startlen)) == 0)
            at_start = 1;
    }
    *d = 0;
}

// Copies a stored file name src to dst (size bytes, always terminated),
// expanding only a leading "~" that stands for the home directory (followed
// by '/' or the end), as written by path_home_to_tilde. Nothing else in the
// name is expanded: a "$", "`", "*" or "~" elsewhere is part of the name.
void path_expand_stored_name(int size, char_u *dst, const char_u *src)
{
    assert(size > 0);
    int n = 0;
    if (src[0] == '~' && (src[1] == 0 || src[1] == '/') && filename_state.home_dir != nullptr) {
        int hlen = slen(filename_state.home_dir);
        if (hlen < size) {
            std::memcpy(dst, filename_state.home_dir, static_cast<size_t>(hlen));
            n = hlen;
            ++src;
            // "~/" with a home directory ending in "/": one separator
            if (n > 0 && dst[n - 1] == '/' && *src == '/')
                ++src;
        }
    }
    str_copy_max(size - n - 1, src, dst + n);
}

// Writes src to dst (size bytes) with a leading home directory replaced by
// "~" ("~/" for the home directory itself). Without one, src is a list of
// names separated by spaces or commas. For a help buffer buf only the tail
// of the name is written.
void path_home_to_tilde(int size, int one, char_u *dst, const char_u *src, buffer_rec *buf)
{
    if (size <= 0)
        return;
    if (src == nullptr) {
        *dst = 0;
        return;
    }
    if (buf != nullptr && buf->is_help) {
        std::snprintf(reinterpret_cast<char *>(dst), static_cast<size_t>(size), "%s", cs(path_tail(src)));
        return;
    }
    const char *envhome = std::getenv("HOME");
    const char_u *homes[2] = {filename_state.home_dir, envhome != nullptr && *envhome != 0 ? us(envhome) : nullptr};
    if (homes[1] != nullptr && homes[0] != nullptr && std::strcmp(cs(homes[0]), cs(homes[1])) == 0)
        homes[1] = nullptr;

    if (!one)
        while (*src == ' ' || *src == '\t')
            ++src;
    char_u *d = dst;
    int left = size - 1;
    while (*src != 0 && left > 0) {
        for (const char_u *h : homes) {
            if (h == nullptr)
                continue;
            int hl = slen(h);
            while (hl > 1 && h[hl - 1] == '/')
                --hl;
            if (hl > 0 && std::strncmp(cs(src), cs(h), static_cast<size_t>(hl)) == 0) {
                int c = src[hl];
                if (c == 0 || c == '/' || (!one && (c == ' ' || c == ','))) {
                    if (hl == 1 && h[0] == '/')
                        continue;  // "/" as home: nothing to shorten
                    src += hl;
                    *d++ = '~';
                    --left;
                    if (*src != '/' && left > 0) {
                        *d++ = '/';
                        --left;
                    }
                    break;
                }
            }
        }
        // The rest of this name.
        while (*src != 0 && left > 0 && (one || (*src != ' ' && *src != ','))) {
            *d++ = *src++;
            --left;
        }
        // List separators.
        while (!one && left > 0 && (*src == ' ' || *src == ',')) {
            *d++ = *src++;
            --left;
        }
    }
    *d = 0;
}

// A new copy of src with the home directory as "~" (NULL when out of memory).
char_u *path_home_to_tilde_copy(buffer_rec *buf, const char_u *src)
{
    int len = src != nullptr ? slen(src) + 3 : 3;
    char_u *p = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len), 1));
    if (p != nullptr)
        path_home_to_tilde(len, 1, p, src, buf);
    return p;
}

// ---- Operations on names ----

// The part after the last separator; "" for NULL.
char_u *path_tail(const char_u *fname)
{
    if (fname == nullptr)
        return const_cast<char_u *>(us(""));
    const char_u *t = fname;
    for (const char_u *p = fname; *p != 0; ++p)
        if (path_is_separator(*p))
            t = p + 1;
    return const_cast<char_u *>(t);
}

// The separators before the tail, but never before the root.
char_u *path_tail_with_sep(const char_u *fname)
{
    const char_u *root = path_skip_root(fname);
    const char_u *t = path_tail(fname);
    while (t > root && path_is_separator(t[-1]))
        --t;
    return const_cast<char_u *>(t);
}

// After the first separator, or the end.
char_u *path_after_first_separator(const char_u *p)
{
    while (*p != 0) {
        if (path_is_separator(*p++))
            break;
    }
    return const_cast<char_u *>(p);
}

// Past the leading separators (the root).
char_u *path_skip_root(const char_u *fname)
{
    while (path_is_separator(*fname))
        ++fname;
    return const_cast<char_u *>(fname);
}

int path_is_separator(int c) { return c == '/'; }

int path_is_list_separator(int c) { return c == PATH_LIST_SEP; }

// In place: every directory component shortened to its first character
// (a leading "~" or "." keeps the next one too); the last stays whole.
void path_shorten_dirs(char_u *fname)
{
    char_u *d = fname;
    char_u *s = fname;
    int skip = 0;
    char_u *tail = path_tail(fname);
    while (*s != 0) {
        if (s >= tail) {
            *d++ = *s++;
            continue;
        }
        if (path_is_separator(*s)) {
            skip = 0;
            *d++ = *s++;
        } else if (!skip) {
            *d++ = *s;
            skip = *s != '~' && *s != '.';
            ++s;
        } else {
            ++s;
        }
    }
    *d = 0;
}

// 1 when the name has no directory part or its directory exists.
int path_dir_exists(const char_u *fname)
{
    char_u *t = path_tail_with_sep(fname);
    if (t == fname)
        return 1;
    char_u *dir = str_dup_len(static_cast<uint32_t>(t == fname + 0 ? 0 : (t - fname)), fname);
    if (dir == nullptr)
        return 0;
    if (*dir == 0) {
        mem_free(dir);
        return 1;
    }
    int r = fname_is_dir(dir);
    mem_free(dir);
    return r;
}

int path_name_compare(const char_u *a, const char_u *b) { return path_name_compare_len(PATH_BUF_SIZE, a, b); }

// Compares at most n bytes of two names; 0 when equal.
int path_name_compare_len(int n, const char_u *a, const char_u *b)
{
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] - b[i];
        if (a[i] == 0)
            break;
    }
    return 0;
}

// Orders first against second (n < 0: no limit): at the first difference
// a separator sorts first, else the byte difference. A name equal to the
// other but for one trailing separator (not the root) is equal.
int fname_compare_n(int n, const char_u *second, const char_u *first)
{
    int i = 0;
    for (; n < 0 || i < n; ++i) {
        int c1 = first[i], c2 = second[i];
        if (c1 == 0 || c2 == 0)
            break;
        if (c1 != c2) {
            if (path_is_separator(c1))
                return -1;
            if (path_is_separator(c2))
                return 1;
            return c1 - c2;
        }
    }
    if (n >= 0 && i >= n)
        return 0;
    int c1 = first[i], c2 = second[i];
    if (c1 == c2)
        return 0;
    const char_u *longer = c1 == 0 ? second : first;
    if (path_is_separator(longer[i]) && longer[i + 1] == 0 && i > 0 && !path_is_separator(longer[i - 1]))
        return 0;
    return c1 == 0 ? -1 : 1;
}

// Whether a and b name the same file: FPC_SAME, FPC_DIFF, FPC_NOTX,
// FPC_DIFFX or (checkname, neither full and equal names) FPC_SAMEX.
int path_compare_full(int checkname, const char_u *a, const char_u *b)
{
    char_u *exp = static_cast<char_u *>(lalloc(PATH_MAX, 1));
    if (exp == nullptr)
        return FPC_DIFF;
    env_expand_vars(PATH_MAX, exp, b);
    char_u *fa = path_full_copy(1, a);
    char_u *fb = path_full_copy(1, exp);
    int ra = fa != nullptr, rb = fb != nullptr;
    int r;
    struct stat sa, sb;
    if (ra && rb && stat(cs(fa), &sa) == 0 && stat(cs(fb), &sb) == 0)
        // Both exist: one file also under two names ("/tmp" and "/tmp/",
        // a symbolic link).
        r = sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? FPC_SAME : FPC_DIFF;
    else if (ra && rb)
        r = fname_compare_n(-1, fa, fb) == 0 ? FPC_SAME : FPC_DIFF;
    else if (ra || rb)
        r = FPC_DIFFX;
    else
        r = checkname && std::strcmp(cs(exp), cs(a)) == 0 ? FPC_SAMEX : FPC_NOTX;
    mem_free(fa);
    mem_free(fb);
    mem_free(exp);
    return r;
}

// New memory: dir, a separator when asked and dir does not end in one,
// then fname.
char_u *path_join(int add_sep, const char_u *fname, const char_u *dir)
{
    int dl = slen(dir), fl = slen(fname);
    int sep = add_sep && dl > 0 && !path_is_separator(dir[dl - 1]);
    char_u *p = static_cast<char_u *>(lalloc(static_cast<uint32_t>(dl + sep + fl + 1), 1));
    if (p == nullptr)
        return nullptr;
    std::memcpy(p, dir, static_cast<size_t>(dl));
    if (sep)
        p[dl] = '/';
    std::memcpy(p + dl + sep, fname, static_cast<size_t>(fl) + 1);
    return p;
}

// New memory with a followed by b.
char_u *str_concat_new(const char_u *a, const char_u *b)
{
    return path_join(0, b, a);
}

// Appends the separator to a non-empty name that does not end in one (the
// buffer must have room for it).
void path_add_separator(char_u *name)
{
    int n = slen(name);
    if (n > 0 && !path_is_separator(name[n - 1])) {
        name[n] = path_sep_str[0];
        name[n + 1] = 0;
    }
}

// A new full path of fname: relative names are taken from the current
// directory and "." and ".." components are resolved by name. A copy of
// the name when that fails; NULL for NULL.
char_u *path_full_copy(int force, const char_u *fname)
{
    (void)force;
    if (fname == nullptr)
        return nullptr;
    // Room for the longest current directory the system gives and a name
    // as long again.
    constexpr int work_size = PATH_MAX * 2;
    char_u work[work_size];
    int n = 0;
    if (!path_is_separator(*fname)) {
        if (getcwd(reinterpret_cast<char *>(work), PATH_MAX) == nullptr) {
            return str_dup(fname);
        }
        n = slen(work);
    }
    // Append each component, resolving "." and "..".
    const char_u *p = fname;
    while (*p != 0) {
        while (path_is_separator(*p))
            ++p;
        const char_u *e = p;
        while (*e != 0 && !path_is_separator(*e))
            ++e;
        int cl = static_cast<int>(e - p);
        if (cl == 0)
            break;
        if (cl == 1 && p[0] == '.') {
            // nothing
        } else if (cl == 2 && p[0] == '.' && p[1] == '.') {
            while (n > 0 && work[n - 1] != '/')
                --n;
            if (n > 0)
                --n;
        } else {
            if (n + 1 + cl >= work_size - 1) {
                return str_dup(fname);
            }
            work[n++] = '/';
            std::memcpy(work + n, p, static_cast<size_t>(cl));
            n += cl;
        }
        p = e;
    }
    if (n == 0)
        work[n++] = '/';
    // A trailing separator of the name stays.
    int fl = slen(fname);
    if (fl > 0 && path_is_separator(fname[fl - 1]) && work[n - 1] != '/')
        work[n++] = '/';
    work[n] = 0;
    return str_dup(work);
}

// 0 when the file cannot be written, 2 for a directory, 1 otherwise.
int path_writable_kind(const char_u *fname)
{
    if (access(cs(fname), W_OK) != 0)
        return 0;
    return fname_is_dir(fname) ? 2 : 1;
}

// Copies the user name into buf (size bytes); 1 when a name was delivered.
int user_name_cached(int size, char_u *buf)
{
    if (filename_state.user_name_cache == nullptr) {
        struct passwd *pw = getpwuid(getuid());
        if (pw != nullptr && pw->pw_name != nullptr && *pw->pw_name != 0)
            filename_state.user_name_cache = str_dup(us(pw->pw_name));
    }
    if (filename_state.user_name_cache == nullptr) {
        if (size > 0)
            *buf = 0;
        return 0;
    }
    if (size > 0)
        str_copy_max(static_cast<uint32_t>(size - 1), filename_state.user_name_cache, buf);
    return 1;
}

static int str_sort_compare(const void *a, const void *b)
{
    return std::strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// Sorts count strings byte-wise (unsigned).
void str_sort_list(int count, char_u **list)
{
    std::qsort(list, static_cast<size_t>(count), sizeof *list, str_sort_compare);
}

// When the directory name just before tail (with its separator) is name,
// and it is the base or follows a separator: a pointer to it; else tail.
char_u *path_drop_dir_name(const char_u *base, char_u *tail, const char *name)
{
    int nl = static_cast<int>(std::strlen(name));
    if (tail - base < nl + 1)
        return tail;
    char_u *p = tail - nl - 1;
    if (std::strncmp(cs(p), name, static_cast<size_t>(nl)) == 0 && path_is_separator(p[nl]) &&
        (p == base || path_is_separator(p[-1])))
        return p;
    return tail;
}
