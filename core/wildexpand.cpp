// Wildcard expansion of file names: patterns are matched against the
// directory entries by the editor itself (the file patterns become regular
// expressions), "**" descends into subdirectories, and a name in backticks
// is replaced by the lines a shell command prints.
#include "core/wildexpand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/visited.h"
#include "display/input.h"
#include "excmd/docmd.h"
#include "excmd/shell.h"
#include "pattern/regexp.h"
#include "platform/os_services.h"
#include "script/eval.h"
#include "storage/autocmd.h"
#include "storage/filestatus.h"

// Deepest directory level "**" descends to.
constexpr int WILD_MAX_DEPTH = 100;
// Longest entry of 'suffixes' that is compared.
constexpr int SUFFIX_MAX_LEN = 30;

static int16_t wild_busy;    // an expansion is running: no nesting
static int16_t scan_depth;   // directory levels of the running scan
// The directories the scan of one pattern has searched, each with the rest
// of the pattern it was searched for: one reached again (through a
// symbolic link) is not searched again, so "**" through links to parent
// directories ends.
static hash_table_rec scan_visited;

// A scan below a directory reached through a symbolic link, kept until the
// directories below the pattern's own start are all searched: a directory
// reached both ways is then named by its own path, not by the link's.
struct deferred_scan_rec {
    char_u *path;     // the pattern to scan, owned
    size_t wildoff;   // where its wildcards start
    int didstar;      // a "**" already matched no directory
    int16_t depth;    // the scan depth to go on at
};
static grow_array_rec scan_deferred;   // items deferred_scan_rec

static int is_wild_char(int c) { return c == '*' || c == '?' || c == '['; }

int wild_has_wildcard(const char_u *text)
{
    for (const char_u *p = text; *p != '\0'; ++p) {
        if (*p == '\\' && p[1] != '\0')
            ++p;
        else if (is_wild_char(*p) || *p == '`' || (*p == '~' && p != text))
            return 1;
    }
    return 0;
}

static int path_exists(const char_u *name, int *is_dir)
{
    struct stat st;
    if (stat(reinterpret_cast<const char *>(name), &st) != 0)
        return 0;
    *is_dir = S_ISDIR(st.st_mode);
    return 1;
}

// An executable found as given (with a separator) or along $PATH.
static int is_executable_along_path(const char_u *name)
{
    const char *n = reinterpret_cast<const char *>(name);
    if (std::strchr(n, '/') != nullptr)
        return access(n, X_OK) == 0;
    const char *path = std::getenv("PATH");
    if (path == nullptr)
        return 0;
    for (const char *p = path; *p != '\0';) {
        const char *e = std::strchr(p, ':');
        size_t len = e != nullptr ? static_cast<size_t>(e - p) : std::strlen(p);
        char_u *dir = str_dup_len(static_cast<uint32_t>(len), reinterpret_cast<const char_u *>(p));
        if (dir != nullptr) {
            char_u *full = path_join(1, name, dir);
            int ok = full != nullptr && access(reinterpret_cast<char *>(full), X_OK) == 0;
            mem_free(full);
            mem_free(dir);
            if (ok)
                return 1;
        }
        if (e == nullptr)
            break;
        p = e + 1;
    }
    return 0;
}

// Adds a copy of name to the list when it exists (or with WILD_NOT_FOUND)
// and is of a kind the flags ask for.
static void wild_add_name(grow_array_rec *gap, const char_u *name, int flags)
{
    int is_dir = 0;
    if (!path_exists(name, &is_dir) && !(flags & WILD_NOT_FOUND))
        return;
    if (is_dir ? !(flags & WILD_DIRS) : !(flags & WILD_FILES))
        return;
    if (!is_dir && (flags & WILD_EXEC) && !is_executable_along_path(name))
        return;
    size_t len = std::strlen(reinterpret_cast<const char *>(name));
    char_u *copy = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len + 2), 1));
    if (copy == nullptr || !grow_array_reserve(1, gap)) {
        mem_free(copy);
        return;
    }
    std::memcpy(copy, name, len + 1);
    if (is_dir && (flags & WILD_ADD_SLASH) && (len == 0 || copy[len - 1] != '/')) {
        copy[len] = '/';
        copy[len + 1] = '\0';
    }
    static_cast<char_u **>(gap->data)[gap->count++] = copy;
}

// Removes escaping backslashes in place.
static void remove_escapes(char_u *s)
{
    char_u *d = s;
    for (; *s != '\0'; ++s) {
        if (*s == '\\' && s[1] != '\0')
            ++s;
        *d++ = *s;
    }
    *d = '\0';
}

// A copy of a file name with a backslash before each byte a pattern would
// take for a wildcard or an escape, so that the name is matched as it is.
static char_u *escape_for_pattern(const char_u *name)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(name));
    char_u *r = static_cast<char_u *>(lalloc(static_cast<uint32_t>(2 * len + 1), 1));
    if (r == nullptr)
        return nullptr;
    char_u *d = r;
    for (; *name != '\0'; ++name) {
        if (*name == '\\' || is_wild_char(*name))
            *d++ = '\\';
        *d++ = *name;
    }
    *d = '\0';
    return r;
}

static char_u *concat3(const char_u *a, size_t alen, const char_u *b, const char_u *c)
{
    size_t blen = std::strlen(reinterpret_cast<const char *>(b));
    size_t clen = std::strlen(reinterpret_cast<const char *>(c));
    char_u *r = static_cast<char_u *>(lalloc(static_cast<uint32_t>(alen + blen + clen + 1), 1));
    if (r == nullptr)
        return nullptr;
    std::memcpy(r, a, alen);
    std::memcpy(r + alen, b, blen);
    std::memcpy(r + alen + blen, c, clen + 1);
    return r;
}

static int compare_names(const void *a, const void *b)
{
    return std::strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

static int dir_expand_scan(grow_array_rec *gap, const char_u *path, size_t wildoff, int flags, int didstar);

// Scans path one level deeper now, or, for a directory reached through a
// symbolic link (link set), after the rest of the walk; takes path.
static void scan_deeper(grow_array_rec *gap, char_u *path, size_t wildoff, int flags, int didstar, int link)
{
    if (link && grow_array_reserve(1, &scan_deferred) == OK) {
        deferred_scan_rec *d = static_cast<deferred_scan_rec *>(scan_deferred.data) + scan_deferred.count++;
        d->path = path;
        d->wildoff = wildoff;
        d->didstar = didstar;
        d->depth = static_cast<int16_t>(scan_depth + 1);
        return;
    }
    ++scan_depth;
    dir_expand_scan(gap, path, wildoff, flags, didstar);
    --scan_depth;
    mem_free(path);
}

// Runs the scans deferred to after the walk, and those they defer in turn
// (dropped once interrupted); the number of names added.
static int scan_run_deferred(grow_array_rec *gap, int flags)
{
    int start_len = gap->count;
    for (int i = 0; i < scan_deferred.count; ++i) {
        deferred_scan_rec d = static_cast<deferred_scan_rec *>(scan_deferred.data)[i];
        if (!interrupt_flag) {
            scan_depth = d.depth;
            dir_expand_scan(gap, d.path, d.wildoff, flags, d.didstar);
        }
        mem_free(d.path);
    }
    scan_depth = 0;
    grow_array_clear(&scan_deferred);
    return gap->count - start_len;
}

// Expands the first wildcard component of path from wildoff on; the number
// of names added (not counting the scans deferred below links).
static int dir_expand_scan(grow_array_rec *gap, const char_u *path, size_t wildoff, int flags, int didstar)
{
    if (scan_depth > 0) {
        os_poll_interrupt();
        if (interrupt_flag)
            return 0;
    }
    // The component that holds the first wildcard and what follows it.
    size_t comp_start = 0, comp_end = 0;
    int found = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '\\' && path[i + 1] != '\0') {
            ++i;
            continue;
        }
        if (path[i] == '/') {
            if (found) {
                comp_end = i;
                break;
            }
            if (i >= wildoff || comp_start < wildoff)
                comp_start = i + 1;
        } else if (i >= wildoff && is_wild_char(path[i])) {
            found = 1;
        }
    }
    size_t path_len = std::strlen(reinterpret_cast<const char *>(path));
    if (!found) {
        // (only from "**" matching no directory: the name must exist)
        char_u *name = str_dup(path);
        if (name != nullptr) {
            remove_escapes(name);
            wild_add_name(gap, name, flags & ~WILD_NOT_FOUND);
            mem_free(name);
        }
        return 1;
    }
    if (comp_end == 0)
        comp_end = path_len;
    char_u *dir = str_dup_len(static_cast<uint32_t>(comp_start), path);
    if (dir == nullptr)
        return 0;
    remove_escapes(dir);
    if (visited_dir(&scan_visited, reinterpret_cast<char *>(dir), path + comp_start, 0)) {
        mem_free(dir);
        return 0;
    }
    const char_u *comp = path + comp_start;
    size_t comp_len = comp_end - comp_start;
    const char_u *rest = path + comp_end;
    int starstar = 0;
    for (size_t i = 0; i + 1 < comp_len; ++i)
        if (comp[i] == '*' && comp[i + 1] == '*')
            starstar = 1;
    int start_len = gap->count;

    // "**/" also matches no directory at all.
    if (comp_len == 2 && starstar && *rest == '/' && !didstar && scan_depth < WILD_MAX_DEPTH) {
        char_u *p = concat3(path, comp_start, rest + 1, reinterpret_cast<const char_u *>(""));
        if (p != nullptr) {
            ++scan_depth;
            dir_expand_scan(gap, p, comp_start, flags, 1);
            --scan_depth;
            mem_free(p);
        }
    }

    char_u *pat = pat_file_glob_to_regex(1, comp, comp + comp_len, nullptr);
    regmatch_rec rm{};
    rm.prog = pat != nullptr ? regex_compile(pat, RE_MAGIC) : nullptr;
    mem_free(pat);
    if (rm.prog == nullptr) {
        mem_free(dir);
        return 0;
    }
    rm.ignore_case = 0;   // file names are case-sensitive here

    DIR *d = opendir(*dir != '\0' ? reinterpret_cast<char *>(dir) : ".");
    size_t dir_len = std::strlen(reinterpret_cast<char *>(dir));
    if (d != nullptr) {
        struct dirent *de;
        while ((de = readdir(d)) != nullptr && !interrupt_flag) {
            const char_u *name = reinterpret_cast<const char_u *>(de->d_name);
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (name[0] == '.' && comp[0] != '.')
                continue;
            if (!regex_match_in_string(&rm, name, 0))
                continue;
            // the name as found, and as a pattern for the scans below it
            char_u *base = concat3(dir, dir_len, name, reinterpret_cast<const char_u *>(""));
            char_u *base_pat = base != nullptr ? escape_for_pattern(base) : nullptr;
            if (base_pat == nullptr) {
                mem_free(base);
                break;
            }
            size_t base_pat_len = std::strlen(reinterpret_cast<char *>(base_pat));
            int is_dir = 0;
            path_exists(base, &is_dir);
            struct stat lst;
            int link = is_dir && lstat(reinterpret_cast<char *>(base), &lst) == 0 && S_ISLNK(lst.st_mode);
            if (starstar && is_dir && scan_depth < WILD_MAX_DEPTH) {
                char_u *deeper = concat3(base_pat, base_pat_len, reinterpret_cast<const char_u *>("/**"), rest);
                if (deeper != nullptr)
                    scan_deeper(gap, deeper, base_pat_len, flags, 1, link);
            }
            if (wild_has_wildcard(rest)) {
                char_u *full = concat3(base_pat, base_pat_len, rest, reinterpret_cast<const char_u *>(""));
                if (full != nullptr)
                    scan_deeper(gap, full, base_pat_len, flags, 0, link);
            } else {
                char_u *plain_rest = str_dup(rest);
                char_u *full = nullptr;
                if (plain_rest != nullptr) {
                    remove_escapes(plain_rest);
                    full = concat3(base, std::strlen(reinterpret_cast<char *>(base)), plain_rest,
                                   reinterpret_cast<const char_u *>(""));
                }
                if (full != nullptr)
                    wild_add_name(gap, full, flags & ~WILD_NOT_FOUND);
                mem_free(full);
                mem_free(plain_rest);
            }
            mem_free(base_pat);
            mem_free(base);
        }
        closedir(d);
    }
    mem_free(dir);
    mem_free(rm.prog);
    int added = gap->count - start_len;
    if (added > 1)
        std::qsort(static_cast<char_u **>(gap->data) + start_len, static_cast<size_t>(added), sizeof(char_u *),
                   compare_names);
    return added;
}

char_u *shell_output_of_command(int options, const char_u *infile, const char_u *cmd)
{
    if (excmd_refuse_restricted() || excmd_refuse_insecure())
        return nullptr;
    char_u *tmp = os_temp_file_name();
    if (tmp == nullptr) {
        emsg_show("E483: Can't get temp file name");
        return nullptr;
    }
    char_u *line = shell_build_redirected_cmd(cmd, infile, tmp);
    char_u *result = nullptr;
    if (line != nullptr) {
        ++filestatus_state.timestamp_check_blocked;
        os_run_shell(0x04 | 0x10 | options, line);
        --filestatus_state.timestamp_check_blocked;
        mem_free(line);
        FILE *fd = std::fopen(reinterpret_cast<char *>(tmp), "rb");
        if (fd == nullptr) {
            emsg_show_str("E484: Can't open file %s", reinterpret_cast<const char *>(tmp));
        } else {
            // The length is measured in full: output that does not fit in
            // memory is refused by the allocator, never cut.
            std::fseek(fd, 0, SEEK_END);
            long len = std::ftell(fd);
            std::fseek(fd, 0, SEEK_SET);
            if (len >= 0) {
                result = static_cast<char_u *>(lalloc(static_cast<size_t>(len) + 1, 1));
                if (result != nullptr) {
                    size_t got = std::fread(result, 1, static_cast<size_t>(len), fd);
                    if (got != static_cast<size_t>(len)) {
                        emsg_show_str("E485: Can't read file %s", reinterpret_cast<const char *>(tmp));
                        mem_free(result);
                        result = nullptr;
                    } else {
                        result[len] = '\0';
                    }
                }
            } else {
                emsg_show_str("E485: Can't read file %s", reinterpret_cast<const char *>(tmp));
            }
            std::fclose(fd);
        }
    }
    os_delete_file(tmp);
    mem_free(tmp);
    return result;
}

// A name in backticks: the lines its command prints, each a name.
static int expand_backtick(grow_array_rec *gap, const char_u *pat, int flags)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(pat));
    char_u *cmd = str_dup_len(static_cast<uint32_t>(len - 2), pat + 1);
    if (cmd == nullptr)
        return 0;
    // "`=expr`" is a script expression (a List gives a name per item),
    // anything else a shell command.
    char_u *out = cmd[0] == '=' ? expr_eval_string(1, nullptr, cmd + 1)
                                : shell_output_of_command((flags & WILD_SILENT) ? 0x10 : 0, nullptr, cmd);
    mem_free(cmd);
    if (out == nullptr)
        return 0;
    int added = 0;
    for (char_u *p = out; *p != '\0';) {
        while (*p == ' ' || *p == '\t')
            ++p;
        char_u *e = p;
        while (*e != '\0' && *e != '\r' && *e != '\n')
            ++e;
        char_u saved = *e;
        *e = '\0';
        if (*p != '\0') {
            int before = gap->count;
            wild_add_name(gap, p, flags);
            added += gap->count - before;
        }
        *e = saved;
        p = e;
        while (*p == '\r' || *p == '\n')
            ++p;
    }
    mem_free(out);
    return added;
}

int wild_expand_generic(int count, int flags, char_u ***names_out, int *count_out, char_u **patterns)
{
    *names_out = nullptr;
    *count_out = 0;
    if (wild_busy)
        return 0;
    wild_busy = 1;
    grow_array_rec ga;
    grow_array_init_sized(sizeof(char_u *), 30, &ga);
    for (int i = 0; i < count && !interrupt_flag; ++i) {
        const char_u *pat = patterns[i];
        size_t len = std::strlen(reinterpret_cast<const char *>(pat));
        int added = 0, scanned = 0;
        if ((flags & WILD_BACKTICK) && len > 1 && pat[0] == '`' && pat[len - 1] == '`') {
            added = expand_backtick(&ga, pat, flags);
            scanned = 1;
        } else {
            char_u *expanded = nullptr;
            if (str_find_any_of(pat, reinterpret_cast<const char_u *>("$~")) != nullptr)
                expanded = env_expand_vars_copy(pat);
            const char_u *p = expanded != nullptr ? expanded : pat;
            for (const char_u *s = p; *s != '\0'; ++s) {
                if (*s == '\\' && s[1] != '\0')
                    ++s;
                else if (is_wild_char(*s))
                    scanned = 1;
            }
            if (scanned) {
                scan_depth = 0;
                hash_setup(&scan_visited);
                grow_array_init_sized(sizeof(deferred_scan_rec), 10, &scan_deferred);
                int start_len = ga.count;
                added = dir_expand_scan(&ga, p, 0, flags, 0);
                int later = scan_run_deferred(&ga, flags);
                if (later > 0 && added + later > 1)
                    std::qsort(static_cast<char_u **>(ga.data) + start_len, static_cast<size_t>(added + later),
                               sizeof(char_u *), compare_names);
                added += later;
                hash_free_array_keys(0, &scan_visited);
            }
            if (!scanned || (added == 0 && (flags & WILD_NOT_FOUND))) {
                char_u *name = str_dup(p);
                if (name != nullptr) {
                    remove_escapes(name);
                    wild_add_name(&ga, name, flags);
                    mem_free(name);
                }
            }
            mem_free(expanded);
        }
    }
    wild_busy = 0;
    *names_out = static_cast<char_u **>(ga.data);
    *count_out = ga.count;
    return ga.count > 0;
}

int fname_has_listed_suffix(const char_u *name)
{
    size_t nlen = std::strlen(reinterpret_cast<const char *>(name));
    for (const char_u *p = opt_global.p_su != nullptr ? opt_global.p_su : reinterpret_cast<const char_u *>(""); *p != '\0';) {
        char_u entry[SUFFIX_MAX_LEN + 1];
        int n = 0;
        if (*p == '.')
            entry[n++] = *p++;
        while (*p != '\0' && *p != ',' && *p != '.') {
            if (*p == '\\' && p[1] != '\0')
                ++p;
            if (n < SUFFIX_MAX_LEN)
                entry[n++] = *p;
            ++p;
        }
        entry[n] = '\0';
        if (n == 0)
            return 0;
        if (static_cast<size_t>(n) <= nlen && path_name_compare(name + nlen - n, entry) == 0)
            return 1;
        if (*p == ',')
            ++p;
    }
    return 0;
}

int wild_expand_names(int count, int flags, char_u ***names_out, int *count_out, char_u **patterns)
{
    if (!wild_expand_generic(count, flags, names_out, count_out, patterns))
        return 0;
    if (flags & WILD_KEEP_ALL)
        return 1;
    char_u **names = *names_out;
    int n = *count_out;
    if (opt_global.p_wig != nullptr && *opt_global.p_wig != '\0') {
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            char_u *full = path_full_copy(0, names[i]);
            if (full == nullptr) {
                // The filtering stops here: the rest is kept.
                while (i < n)
                    names[kept++] = names[i++];
                break;
            }
            if (fname_matches_pattern_list(opt_global.p_wig, names[i], full))
                mem_free(names[i]);
            else
                names[kept++] = names[i];
            mem_free(full);
        }
        n = kept;
    }
    if (n > 1) {
        // Names with a listed suffix go last, both groups in their order.
        std::stable_partition(names, names + n, [](char_u *s) { return !fname_has_listed_suffix(s); });
    }
    *count_out = n;
    return n > 0;
}

void wild_free_names(int count, char_u **names)
{
    if (count < 1 || names == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        mem_free(names[i]);
    mem_free(names);
}
