// File search along 'path' and directory search along 'cdpath': each entry
// of the list is a directory, possibly with "**" (any depth below, at most
// the given number of levels, 30 by default) and wildcards in its
// components, and possibly followed by ";" and stop directories to search
// upward from it. The first match is returned.
#include "core/findfile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/filename.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/visited.h"
#include "display/fname_cursor.h"
#include "display/input.h"
#include "excmd/docmd.h"
#include "pattern/regexp.h"
#include "platform/os_services.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"

// Levels "**" searches without a number, and the most it searches.
constexpr int FFIND_STAR_DEPTH = 30;
constexpr int FFIND_MAX_DEPTH = 100;

// Whether path exists and is of the kind searched for: a directory for
// directories, anything that exists for files (a directory too: the name
// of a package is one).
static int is_wanted(const char *path, int find_dir)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return 0;
    return !find_dir || S_ISDIR(st.st_mode);
}

// What one search has visited: the files found (by device and inode, a
// name that is no file by the name itself) so that each counts once,
// however many entries, levels of "**" or spellings reach it; and the
// directories searched, each with the wildcard path searched below it (a
// "**" without its depth), so that none is searched twice for the same
// rest, which also ends a loop of symbolic links. Then the matches still
// to pass over before the one wanted; how many names the last search found.
static hash_table_rec visited_files;
static hash_table_rec visited_dirs;
static int found_count;
static int matches_to_skip;
// A wildcard path is searched twice: first without entering directories
// through symbolic links, then with them (the directories searched the
// first time forgotten), so that a file found both ways is named by its
// own path.
static int find_follow_links;
static int matches_last_search;

// Whether path is a new match of the search that is not passed over: a
// file found before, or one of the matches to skip, is not.
static int take_match(const char *path)
{
    struct stat st;
    char key[64];
    const char *k = path;
    if (stat(path, &st) == 0) {
        std::snprintf(key, sizeof key, "%llu:%llu", static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
        k = key;
    }
    if (visited_add(&visited_files, k))
        return 0;
    ++found_count;
    if (matches_to_skip > 0) {
        --matches_to_skip;
        return 0;
    }
    return 1;
}

// dir/name, or name with its suffixes from 'suffixesadd' for files.
static char_u *check_candidate_once(const char *dir, const char_u *name, int find_dir);

static char_u *check_candidate(const char *dir, const char_u *name, int find_dir)
{
    char_u *found = check_candidate_once(dir, name, find_dir);
    if (found != nullptr && !take_match(reinterpret_cast<char *>(found))) {
        mem_free(found);
        found = nullptr;
    }
    return found;
}

static char_u *check_candidate_once(const char *dir, const char_u *name, int find_dir)
{
    char path[PATH_MAX];
    int n = std::snprintf(path, sizeof path, "%s%s%s", dir, *dir != '\0' && dir[std::strlen(dir) - 1] != '/' ? "/" : "",
                          reinterpret_cast<const char *>(name));
    if (n < 0 || static_cast<size_t>(n) >= sizeof path)
        return nullptr;
    if (is_wanted(path, find_dir))
        return str_dup(reinterpret_cast<char_u *>(path));
    const char_u *sua = find_dir || current_buffer == nullptr ? nullptr : current_buffer->p_suffixesadd;
    for (const char_u *s = sua; s != nullptr && *s != '\0';) {
        const char_u *e = s;
        while (*e != '\0' && *e != ',')
            ++e;
        char with[PATH_MAX];
        int m = std::snprintf(with, sizeof with, "%s%.*s", path, static_cast<int>(e - s), reinterpret_cast<const char *>(s));
        if (m > 0 && static_cast<size_t>(m) < sizeof with && is_wanted(with, 0))
            return str_dup(reinterpret_cast<char_u *>(with));
        s = *e == ',' ? e + 1 : e;
    }
    return nullptr;
}

static int compare_names(const void *a, const void *b)
{
    return std::strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// The subdirectories of dir whose names match the file pattern (all of
// them for NULL), sorted, those reached through a symbolic link left out
// unless find_follow_links is set; their count in *count.
static char **list_subdirs(const char *dir, const char_u *pat, size_t pat_len, int *count)
{
    *count = 0;
    regmatch_rec rm{};
    if (pat != nullptr) {
        char_u *re = pat_file_glob_to_regex(1, pat, pat + pat_len, nullptr);
        if (re == nullptr)
            return nullptr;
        rm.prog = regex_compile(re, RE_MAGIC);
        mem_free(re);
        if (rm.prog == nullptr)
            return nullptr;
    }
    DIR *d = opendir(*dir != '\0' ? dir : ".");
    if (d == nullptr) {
        mem_free(rm.prog);
        return nullptr;
    }
    int alloc = 0;
    char **names = nullptr;
    struct dirent *de;
    while ((de = readdir(d)) != nullptr) {
        const char *n = de->d_name;
        if (n[0] == '.' && (pat == nullptr || pat[0] != '.'))
            continue;
        if (rm.prog != nullptr && !regex_match_in_string(&rm, reinterpret_cast<const char_u *>(n), 0))
            continue;
        char full[PATH_MAX];
        int len = std::snprintf(full, sizeof full, "%s/%s", dir, n);
        if (len < 0 || static_cast<size_t>(len) >= sizeof full || !is_wanted(full, 1))
            continue;
        struct stat lst;
        if (!find_follow_links && lstat(full, &lst) == 0 && S_ISLNK(lst.st_mode))
            continue;
        if (*count == alloc) {
            int grown = alloc == 0 ? 16 : alloc * 2;
            char **bigger = static_cast<char **>(lalloc(static_cast<uint32_t>(grown) * sizeof(char *), 1));
            if (bigger == nullptr)
                break;
            if (*count > 0)
                std::memcpy(bigger, names, static_cast<size_t>(*count) * sizeof(char *));
            mem_free(names);
            names = bigger;
            alloc = grown;
        }
        char_u *copy = str_dup(reinterpret_cast<const char_u *>(n));
        if (copy == nullptr)
            break;
        names[(*count)++] = reinterpret_cast<char *>(copy);
    }
    closedir(d);
    mem_free(rm.prog);
    if (*count > 1)
        std::qsort(names, static_cast<size_t>(*count), sizeof(char *), compare_names);
    return names;
}

static void free_list(int count, char **names)
{
    for (int i = 0; i < count; ++i)
        mem_free(names[i]);
    mem_free(names);
}

static char_u *search_below(const char *dir, const char_u *wild, const char_u *name, int find_dir, int level);

// One directory that "**" still has to search below: its path, the levels
// "**" may still go down from it, and its level in the whole search.
struct star_entry_rec {
    char *dir;
    int depth;
    int level;
};

// Takes the directory below dir named sub onto the stack: FALSE when memory
// runs out.
static int star_push(grow_array_rec *stack, const char *dir, const char *sub, int depth, int level)
{
    char path[PATH_MAX];
    int n = std::snprintf(path, sizeof path, "%s/%s", dir, sub);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path)
        return 1;
    char_u *copy = str_dup(reinterpret_cast<char_u *>(path));
    if (copy == nullptr || !grow_array_reserve(1, stack)) {
        mem_free(copy);
        return 0;
    }
    static_cast<star_entry_rec *>(stack->data)[stack->count++] = {reinterpret_cast<char *>(copy), depth, level};
    return 1;
}

// Searches for name along rest in dir and in each directory below it, at
// most depth levels down ("**"): a directory is searched as a whole (the
// rest in it and in each of its subdirectories) before any directory
// below those, then the subdirectories are searched in turn, each to its
// own depth before the next one, in the order of their names. A stack of
// directories still to search, not the processor's stack, holds the way
// down.
static char_u *search_star(const char *dir, int depth, const char_u *rest, const char_u *name, int find_dir, int level)
{
    // "**" also matches no directory at all.
    char_u *found = search_below(dir, rest, name, find_dir, level + 1);
    if (found != nullptr || depth <= 0)
        return found;
    grow_array_rec stack;
    grow_array_init_sized(sizeof(star_entry_rec), 16, &stack);
    char_u *copy = str_dup(reinterpret_cast<const char_u *>(dir));
    if (copy == nullptr || !grow_array_reserve(1, &stack)) {
        mem_free(copy);
        return nullptr;
    }
    static_cast<star_entry_rec *>(stack.data)[stack.count++] = {reinterpret_cast<char *>(copy), depth, level};
    // what each directory is searched for, as search_below keeps it: a
    // directory reached again (through a link) is not searched again
    size_t rest_len = std::strlen(reinterpret_cast<const char *>(rest));
    char_u *wild = static_cast<char_u *>(mem_alloc(rest_len + 3));
    if (wild != nullptr) {
        wild[0] = wild[1] = '*';
        std::memcpy(wild + 2, rest, rest_len + 1);
    }
    while (found == nullptr && stack.count > 0 && !interrupt_flag && wild != nullptr) {
        star_entry_rec e = static_cast<star_entry_rec *>(stack.data)[--stack.count];
        os_poll_interrupt();
        if (e.level >= FFIND_MAX_DEPTH || interrupt_flag
            || (e.level > level && visited_dir(&visited_dirs, e.dir, wild, 1))) {
            mem_free(e.dir);
            continue;
        }
        int count;
        char **subs = list_subdirs(e.dir, nullptr, 0, &count);
        for (int i = 0; i < count && found == nullptr; ++i) {
            char sub[PATH_MAX];
            int n = std::snprintf(sub, sizeof sub, "%s/%s", e.dir, subs[i]);
            if (n > 0 && static_cast<size_t>(n) < sizeof sub)
                found = search_below(sub, rest, name, find_dir, e.level + 1);
        }
        // the last pushed is searched first: push the names from the end
        for (int i = count - 1; found == nullptr && e.depth > 1 && i >= 0; --i)
            if (!star_push(&stack, e.dir, subs[i], e.depth - 1, e.level + 1))
                break;
        free_list(count, subs);
        mem_free(e.dir);
    }
    mem_free(wild);
    while (stack.count > 0)
        mem_free(static_cast<star_entry_rec *>(stack.data)[--stack.count].dir);
    grow_array_clear(&stack);
    return found;
}

// Searches below dir along the wildcard path wild for name.
static char_u *search_below(const char *dir, const char_u *wild, const char_u *name, int find_dir, int level)
{
    os_poll_interrupt();
    if (interrupt_flag || level > FFIND_MAX_DEPTH)
        return nullptr;
    while (*wild == '/')
        ++wild;
    if (visited_dir(&visited_dirs, dir, wild, 1))
        return nullptr;
    if (*wild == '\0')
        return check_candidate(dir, name, find_dir);
    const char_u *end = wild;
    while (*end != '\0' && *end != '/')
        ++end;
    size_t clen = static_cast<size_t>(end - wild);
    if (clen >= 2 && wild[0] == '*' && wild[1] == '*') {
        int depth = FFIND_STAR_DEPTH;
        if (clen > 2) {
            depth = 0;
            for (const char_u *p = wild + 2; p < end && depth < 255; ++p)
                depth = depth * 10 + (*p - '0');
            if (depth >= 255)
                depth = FFIND_STAR_DEPTH;
        }
        return search_star(dir, depth, end, name, find_dir, level);
    }
    int wild_comp = 0;
    for (const char_u *p = wild; p < end; ++p)
        if (*p == '*' || *p == '?' || *p == '[')
            wild_comp = 1;
    if (!wild_comp) {
        char sub[PATH_MAX];
        int n = std::snprintf(sub, sizeof sub, "%s%s%.*s", dir, *dir != '\0' ? "/" : "", static_cast<int>(clen),
                              reinterpret_cast<const char *>(wild));
        if (n < 0 || static_cast<size_t>(n) >= sizeof sub)
            return nullptr;
        return search_below(sub, end, name, find_dir, level + 1);
    }
    int count;
    char **subs = list_subdirs(dir, wild, clen, &count);
    char_u *found = nullptr;
    for (int i = 0; i < count && found == nullptr; ++i) {
        char sub[PATH_MAX];
        int n = std::snprintf(sub, sizeof sub, "%s/%s", dir, subs[i]);
        if (n > 0 && static_cast<size_t>(n) < sizeof sub)
            found = search_below(sub, end, name, find_dir, level + 1);
    }
    free_list(count, subs);
    return found;
}

// search_below from dir, first without following links, then with them.
static char_u *search_below_twice(const char *dir, const char_u *wild, const char_u *name, int find_dir)
{
    find_follow_links = 0;
    char_u *found = search_below(dir, wild, name, find_dir, 0);
    if (found == nullptr && *wild != '\0' && !interrupt_flag) {
        hash_free_array_keys(0, &visited_dirs);
        hash_setup(&visited_dirs);
        find_follow_links = 1;
        found = search_below(dir, wild, name, find_dir, 0);
    }
    return found;
}

// TRUE when dir is one of the stop directories (';'-separated) or above
// none is left to climb.
static int is_stop_dir(const char *dir, const char_u *stops)
{
    size_t dl = std::strlen(dir);
    while (dl > 1 && dir[dl - 1] == '/')
        --dl;
    for (const char_u *s = stops; *s != '\0';) {
        const char_u *e = s;
        while (*e != '\0' && *e != ';')
            ++e;
        size_t sl = static_cast<size_t>(e - s);
        while (sl > 1 && s[sl - 1] == '/')
            --sl;
        if (sl > 0 && sl <= dl && std::strncmp(dir, reinterpret_cast<const char *>(s), sl) == 0 && sl == dl)
            return 1;
        s = *e == ';' ? e + 1 : e;
    }
    return 0;
}

// Searches one entry of the list.
static char_u *search_entry(const char_u *entry, int options, const char_u *rel_file, int find_dir,
                            const char_u *name)
{
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return nullptr;
    const char_u *semi = entry;
    while (*semi != '\0' && *semi != ';')
        ++semi;
    size_t elen = static_cast<size_t>(semi - entry);
    const char_u *stops = *semi == ';' ? semi + 1 : nullptr;
    char start[PATH_MAX];
    const char_u *wild = reinterpret_cast<const char_u *>("");
    char_u *entry_copy = str_dup_len(static_cast<uint32_t>(elen), entry);
    if (entry_copy == nullptr)
        return nullptr;
    // The fixed part before the first wildcard component is the start.
    char_u *first_wild = entry_copy;
    while (*first_wild != '\0' && *first_wild != '*' && *first_wild != '?' && *first_wild != '[')
        ++first_wild;
    if (*first_wild != '\0') {
        while (first_wild > entry_copy && first_wild[-1] != '/')
            --first_wild;
        wild = first_wild;
    }
    // "**" with its depth ends a component
    for (const char_u *w = first_wild; *w != '\0'; ++w)
        if (w[0] == '*' && w[1] == '*') {
            const char_u *after = w + 2;
            while (*after >= '0' && *after <= '9')
                ++after;
            if (*after != '\0' && *after != '/') {
                emsg_show("E343: Invalid path: '**[number]' must be at the end of the path or be followed by '/'.");
                mem_free(entry_copy);
                return nullptr;
            }
            w = after - 1;
        }
    char_u saved = *first_wild;
    *first_wild = '\0';
    // The start directory: the current file's for "." and "./" (the entry
    // goes on after the "./"; for the tags search with "d" in 'cpoptions'
    // the current directory), the current directory for another relative
    // entry; an absolute entry is its own start. What is left of the fixed
    // part is searched below the start and below each directory the upward
    // search climbs to.
    char fixed_part[PATH_MAX];
    std::snprintf(fixed_part, sizeof fixed_part, "%s", reinterpret_cast<const char *>(entry_copy));
    *first_wild = saved;
    const char *fixed = fixed_part;
    int n;
    int dot_is_cwd = (options & FFIND_CPO_D) && opt_global.p_cpo != nullptr && str_find_char('d', opt_global.p_cpo) != nullptr;
    if ((std::strcmp(fixed, ".") == 0 || std::strncmp(fixed, "./", 2) == 0) && rel_file != nullptr && !dot_is_cwd
        && std::strchr(reinterpret_cast<const char *>(rel_file), '/') != nullptr) {
        const char *rf = reinterpret_cast<const char *>(rel_file);
        int dirlen = static_cast<int>(std::strrchr(rf, '/') - rf);
        n = std::snprintf(start, sizeof start, "%.*s", dirlen == 0 ? 1 : dirlen, rf);
        fixed += fixed[1] == '\0' ? 1 : 2;
    } else if (fixed[0] == '/') {
        n = std::snprintf(start, sizeof start, "%s", fixed);
        fixed = "";
    } else {
        n = std::snprintf(start, sizeof start, "%s", cwd);
    }
    char_u *found = nullptr;
    // one separator between the start and the names below it
    while (n > 1 && static_cast<size_t>(n) < sizeof start && start[n - 1] == '/')
        start[--n] = '\0';
    while (*fixed == '/')
        ++fixed;
    if (n > 0 && static_cast<size_t>(n) < sizeof start) {
        for (;;) {
            char dir[PATH_MAX];
            int dl = std::snprintf(dir, sizeof dir, "%s%s%s", start, *fixed != '\0' && start[n - 1] != '/' ? "/" : "",
                                   fixed);
            while (dl > 1 && static_cast<size_t>(dl) < sizeof dir && dir[dl - 1] == '/')
                dir[--dl] = '\0';
            if (dl > 0 && static_cast<size_t>(dl) < sizeof dir)
                found = search_below_twice(dir, wild, name, find_dir);
            if (found != nullptr || stops == nullptr || interrupt_flag || is_stop_dir(start, stops))
                break;
            char *slash = std::strrchr(start, '/');
            if (slash == nullptr || slash == start)
                break;
            *slash = '\0';
            n = static_cast<int>(slash - start);
        }
    }
    mem_free(entry_copy);
    return found;
}

// A match as the user sees it, in place: relative to the current
// directory when it lies below it, "./", ".." and doubled separators taken
// out.
static void found_name_tidy(char_u *found)
{
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
        size_t cl = std::strlen(cwd);
        char *f = reinterpret_cast<char *>(found);
        if (cl > 1 && std::strncmp(f, cwd, cl) == 0 && f[cl] == '/' && f[cl + 1] != '\0')
            std::memmove(f, f + cl + 1, std::strlen(f + cl + 1) + 1);
    }
    fname_simplify(found);
}

char_u *find_in_path_or_cdpath(int len, int options, const char_u *rel_file, int find_dir,
                               const char_u *path_list, const char_u *name_text)
{
    return find_nth_in_path_or_cdpath(len, options, rel_file, find_dir, path_list, name_text, 1);
}

char_u *find_nth_in_path_or_cdpath(int len, int options, const char_u *rel_file, int find_dir,
                                   const char_u *path_list, const char_u *name_text, int nth)
{
    hash_setup(&visited_files);
    hash_setup(&visited_dirs);
    found_count = 0;
    matches_to_skip = nth > 1 ? nth - 1 : 0;
    matches_last_search = 0;
    char_u *raw = str_dup_len(static_cast<uint32_t>(len), name_text);
    if (raw == nullptr)
        return nullptr;
    char_u *name = (options & FFIND_LITERAL) ? nullptr : env_expand_vars_copy(raw);
    if (name == nullptr)
        name = raw;
    else
        mem_free(raw);
    const char *n = reinterpret_cast<const char *>(name);
    char_u *found = nullptr;
    if (*name == '\0') {
        // no name: not the directory searched in, which exists
    } else if (path_has_url_scheme(name)) {
        // a URL names no file here: it is given back as it is, once
        if (nth <= 1)
            found = str_dup(name);
    } else if (n[0] == '/' || std::strncmp(n, "./", 2) == 0 || std::strncmp(n, "../", 3) == 0 || std::strcmp(n, ".") == 0
        || std::strcmp(n, "..") == 0) {
        // Looked up directly (a "./" name first beside rel_file).
        if ((options & FFIND_DOT_REL) && n[0] == '.' && n[1] == '/' && rel_file != nullptr
            && std::strchr(reinterpret_cast<const char *>(rel_file), '/') != nullptr) {
            const char *rf = reinterpret_cast<const char *>(rel_file);
            char dir[PATH_MAX];
            int dl = std::snprintf(dir, sizeof dir, "%.*s", static_cast<int>(std::strrchr(rf, '/') - rf), rf);
            if (dl > 0 && static_cast<size_t>(dl) < sizeof dir)
                found = check_candidate(dir, name + 2, find_dir);
        }
        if (found == nullptr)
            found = check_candidate("", name, find_dir);
    } else {
        const char_u *p = path_list != nullptr ? path_list : reinterpret_cast<const char_u *>("");
        for (;;) {
            // Entries are separated by commas or blanks ("\," keeps a comma).
            char_u entry[PATH_MAX];
            size_t el = 0;
            while (*p != '\0' && *p != ',' && *p != ' ') {
                if (*p == '\\' && (p[1] == ',' || p[1] == ' '))
                    ++p;
                if (el + 1 < sizeof entry)
                    entry[el++] = *p;
                ++p;
            }
            entry[el] = '\0';
            found = search_entry(entry, options, rel_file, find_dir, name);
            if (found != nullptr || *p == '\0' || interrupt_flag)
                break;
            ++p;
        }
        if (found != nullptr)
            found_name_tidy(found);
    }
    if (found == nullptr && (options & FFIND_REPORT))
        emsg_show_str(find_dir ? "E344: Can't find directory \"%s\" in cdpath" : "E345: Can't find file \"%s\" in path",
                      n);
    mem_free(name);
    matches_last_search = found_count;
    hash_free_array_keys(0, &visited_files);
    hash_free_array_keys(0, &visited_dirs);
    return found;
}

int find_last_match_count(void)
{
    return matches_last_search;
}

int chdir_via_cdpath(const char_u *name)
{
    const char_u *rel = current_buffer != nullptr ? current_buffer->full_name : nullptr;
    char_u *dir = find_in_path_or_cdpath(static_cast<int>(std::strlen(reinterpret_cast<const char *>(name))),
                                         FFIND_REPORT | FFIND_DOT_REL, rel, 1, opt_global.p_cd, name);
    if (dir == nullptr)
        return -1;
    int r = chdir(reinterpret_cast<char *>(dir));
    mem_free(dir);
    return r;
}
