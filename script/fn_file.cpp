// Built-in functions over files and directories: reading and writing files
// as Lists of lines, expanding and finding names, inspecting, creating,
// deleting and renaming files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/filename.h"
#include "core/findfile.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "excmd/cmdline.h"
#include "excmd/cmdrange.h"
#include "excmd/docmd.h"
#include "platform/os_entry.h"
#include "platform/os_services.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"

// Bytes read from a file at a time by readfile().
constexpr size_t READFILE_CHUNK = 200;
// The longest current directory name getcwd() delivers.
constexpr int CWD_MAX = PATH_MAX;
// How many symbolic links resolve() follows before it gives up.
constexpr int RESOLVE_MAX_LINKS = 40;

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }

static void set_string_result(tv_rec *rettv, char_u *s)
{
    rettv->type = TV_STRING;
    rettv->vval.string = s;
}

// Appends the collected line (len bytes in ga) to the List; 0 when out of memory.
static int readfile_add_line(list_rec *l, grow_array_rec *ga)
{
    const char_u *text = ga->count > 0 ? static_cast<const char_u *>(ga->data) : reinterpret_cast<const char_u *>("");
    int ok = list_add_string(l, text, ga->count);
    ga->count = 0;
    return ok;
}

// readfile(fname [, binary [, max]]): the lines of the file as a List, a
// NUL byte kept as a NL character.
void f_readfile(tv_rec *argvars, tv_rec *rettv)
{
    int binary = 0;
    int32_t maxline = INT32_MAX;
    int limited = 0;
    if (argvars[1].type != TV_UNKNOWN) {
        binary = std::strcmp(cs(get_tv_string_or_empty(&argvars[1])), "b") == 0;
        if (argvars[2].type != TV_UNKNOWN) {
            maxline = get_tv_number_or_zero(&argvars[2]);
            limited = 1;
        }
    }
    if (!list_create_in_value(rettv))
        return;
    list_rec *l = rettv->vval.list;
    const char_u *fname = get_tv_string_or_empty(&argvars[0]);
    FILE *fd = *fname == '\0' ? nullptr : std::fopen(cs(fname), "rb");
    if (fd == nullptr) {
        emsg_show_str("E484: Can't open file %s", *fname == '\0' ? "<empty>" : cs(fname));
        return;
    }
    if (limited && maxline == 0) {
        std::fclose(fd);
        return;
    }
    grow_array_rec line;
    grow_array_init_sized(1, 80, &line);
    char_u chunk[READFILE_CHUNK];
    int ok = 1;
    int full = 0;
    size_t n;
    while (ok && !full && (n = std::fread(chunk, 1, sizeof chunk, fd)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            int c = chunk[i];
            if (c == '\n') {
                if (!binary && line.count > 0 && static_cast<char_u *>(line.data)[line.count - 1] == '\r')
                    --line.count;
                if (!(ok = readfile_add_line(l, &line)))
                    break;
                if (maxline >= 0 && l->length >= maxline) {
                    full = 1;
                    break;
                }
                continue;
            }
            if (!(ok = grow_array_append_byte(c == '\0' ? '\n' : c, &line)))
                break;
        }
    }
    if (ok && !full && (binary || line.count > 0))
        readfile_add_line(l, &line);
    grow_array_clear(&line);
    std::fclose(fd);
    if (maxline < 0)
        while (l->length > -static_cast<int64_t>(maxline))
            list_item_delete(l, l->first);
}

// Writes the bytes of s, a NL character as a NUL byte; 0 on a write error.
static int writefile_text(FILE *fd, const char_u *s)
{
    for (; *s != '\0'; ++s)
        if (std::putc(*s == '\n' ? '\0' : *s, fd) == EOF)
            return 0;
    return 1;
}

// writefile(list, fname [, flags]): each item a line; 0 done, -1 failed.
void f_writefile(tv_rec *argvars, tv_rec *rettv)
{
    if (evalfunc_refuse_unsafe()) {
        rettv->vval.number = -1;
        return;
    }
    if (argvars[0].type != TV_LIST) {
        emsg_show_str("E686: Argument of %s must be a List", "writefile()");
        return;
    }
    list_rec *l = argvars[0].vval.list;
    if (l == nullptr)
        return;
    int binary = argvars[2].type != TV_UNKNOWN && std::strcmp(cs(get_tv_string_or_empty(&argvars[2])), "b") == 0;
    const char_u *fname = get_tv_string_or_empty(&argvars[1]);
    FILE *fd = *fname == '\0' ? nullptr : std::fopen(cs(fname), "wb");
    if (fd == nullptr) {
        emsg_show_str("E482: Can't create file %s", *fname == '\0' ? "<empty>" : cs(fname));
        rettv->vval.number = -1;
        return;
    }
    int ok = 1;
    int interrupted = 0;
    for (list_item_rec *li = l->first; li != nullptr && ok; li = li->next) {
        if ((interrupted = value_walk_interrupted()) != 0)
            break;
        ok = writefile_text(fd, get_tv_string_or_empty(&li->value));
        if (ok && !(binary && li->next == nullptr))
            ok = std::putc('\n', fd) != EOF;
    }
    if (std::fclose(fd) != 0)
        ok = 0;
    if (!ok)
        emsg_show("E80: Error while writing");
    // an interrupted write failed too: the file holds only the first lines
    if (!ok || interrupted)
        rettv->vval.number = -1;
}

// The file names the text expands to with the options, one a line; NULL
// when nothing matched (and the pattern is not kept).
static char_u *expand_file_names(const char_u *text, int options)
{
    expand_rec xp;
    expand_rec_init(&xp);
    xp.kind = XKIND_FILE;
    char_u *pat = str_dup(text);
    if (pat == nullptr)
        return nullptr;
    char_u *result = expand_one_result(&xp, pat, nullptr, options | XOPT_SILENT | XOPT_USE_NL, XMODE_ALL);
    mem_free(pat);
    return result;
}

// glob(expr): every file name matching, one a line.
void f_glob(tv_rec *argvars, tv_rec *rettv)
{
    set_string_result(rettv, expand_file_names(get_tv_string_or_empty(&argvars[0]), 0));
}

// globpath(path, expr): the pattern matched in every directory of the list.
void f_globpath(tv_rec *argvars, tv_rec *rettv)
{
    char_u buf[NUMBUFLEN];
    const char_u *pat = get_tv_string_buf(&argvars[1], buf);
    set_string_result(rettv, nullptr);
    if (pat == nullptr)
        return;
    rettv->vval.string = path_list_glob(pat, get_tv_string_or_empty(&argvars[0]));
}

// expand(expr [, nosuf]): a special word ("%", "#", "<cword>" ...) with its
// modifiers, or the text expanded as file names (itself when nothing matches).
void f_expand(tv_rec *argvars, tv_rec *rettv)
{
    set_string_result(rettv, nullptr);
    const char_u *text = get_tv_string_or_empty(&argvars[0]);
    if (*text == '%' || *text == '#' || *text == '<') {
        char_u *s = str_dup(text);
        if (s == nullptr)
            return;
        int len = 0;
        const char *errormsg = nullptr;
        ++msg_state.emsg_suppress_count;
        rettv->vval.string = excmd_eval_special_word(s, &len, nullptr, &errormsg, s);
        --msg_state.emsg_suppress_count;
        mem_free(s);
        return;
    }
    int options = XOPT_LIST_NOTFOUND;
    if (argvars[1].type != TV_UNKNOWN) {
        int error = 0;
        if (get_tv_number(&argvars[1], &error) != 0)
            options |= XOPT_KEEP_ALL;
        if (error)
            return;
    }
    rettv->vval.string = expand_file_names(text, options);
}

// filereadable(file): 1 when the file (not a directory) can be read.
void f_file_readable(tv_rec *argvars, tv_rec *rettv)
{
    const char_u *name = get_tv_string_or_empty(&argvars[0]);
    rettv->vval.number = 0;
    if (*name == '\0' || os_is_directory(name))
        return;
    // not blocking: opening a FIFO would wait for a writer
    int fd = ::open(cs(name), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        rettv->vval.number = 1;
    }
}

void f_filewritable(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = path_writable_kind(get_tv_string_or_empty(&argvars[0]));
}

void f_isdirectory(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = os_is_directory(get_tv_string_or_empty(&argvars[0]));
}

void f_executable(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = os_is_executable(get_tv_string_or_empty(&argvars[0]));
}

// The status of the named file, symbolic links followed; 0 when it has none.
static int file_status(tv_rec *arg, struct stat *st)
{
    const char_u *name = get_tv_string_or_empty(arg);
    return *name != '\0' && stat(cs(name), st) == 0;
}

void f_getftime(tv_rec *argvars, tv_rec *rettv)
{
    struct stat st;
    rettv->vval.number = file_status(&argvars[0], &st) ? static_cast<int32_t>(st.st_mtime) : -1;
}

void f_getfsize(tv_rec *argvars, tv_rec *rettv)
{
    struct stat st;
    if (!file_status(&argvars[0], &st)) {
        rettv->vval.number = -1;
        return;
    }
    if (S_ISDIR(st.st_mode))
        rettv->vval.number = 0;
    else   // a size beyond what a Number holds is given as -2
        rettv->vval.number = st.st_size > INT32_MAX ? -2 : static_cast<int32_t>(st.st_size);
}

void f_getfperm(tv_rec *argvars, tv_rec *rettv)
{
    struct stat st;
    set_string_result(rettv, nullptr);
    if (!file_status(&argvars[0], &st))
        return;
    char_u *perm = str_dup(reinterpret_cast<const char_u *>("---------"));
    if (perm == nullptr)
        return;
    for (int i = 0; i < 9; ++i)
        if (st.st_mode & (1u << (8 - i)))
            perm[i] = static_cast<char_u>("rwx"[i % 3]);
    rettv->vval.string = perm;
}

void f_getftype(tv_rec *argvars, tv_rec *rettv)
{
    struct stat st;
    set_string_result(rettv, nullptr);
    if (!file_status(&argvars[0], &st))
        return;
    const char *t = S_ISREG(st.st_mode)    ? "file"
                    : S_ISDIR(st.st_mode)  ? "dir"
                    : S_ISCHR(st.st_mode)  ? "cdev"
                    : S_ISBLK(st.st_mode)  ? "bdev"
                    : S_ISFIFO(st.st_mode) ? "fifo"
                                           : "other";
    rettv->vval.string = str_dup(reinterpret_cast<const char_u *>(t));
}

void f_getcwd(tv_rec *, tv_rec *rettv)
{
    set_string_result(rettv, nullptr);
    char_u *buf = static_cast<char_u *>(mem_alloc(CWD_MAX));
    if (buf == nullptr)
        return;
    if (os_current_directory(buf, CWD_MAX)) {
        os_normalize_path_separators(buf);
        rettv->vval.string = str_dup(buf);
    }
    mem_free(buf);
}

// findfile() and finddir(): the count-th match of the name along the path,
// or a List of every match for a negative count.
static void find_file_common(tv_rec *argvars, tv_rec *rettv, int find_dir)
{
    const char_u *path = current_buffer->p_path;
    if (path == nullptr || *path == '\0')
        path = opt_global.p_pa;
    int32_t count = 1;
    set_string_result(rettv, nullptr);
    const char_u *name = get_tv_string_or_empty(&argvars[0]);
    int error = 0;
    char_u pathbuf[NUMBUFLEN];
    if (argvars[1].type != TV_UNKNOWN) {
        const char_u *p = get_tv_string_buf(&argvars[1], pathbuf);
        if (p == nullptr)
            error = 1;
        else {
            if (*p != '\0')
                path = p;
            if (argvars[2].type != TV_UNKNOWN)
                count = get_tv_number(&argvars[2], &error);
        }
    }
    if (count < 0 && !list_create_in_value(rettv))
        return;
    if (*name == '\0' || error)
        return;
    int len = static_cast<int>(std::strlen(cs(name)));
    const char_u *rel = current_buffer->full_name;
    if (count >= 0) {
        rettv->vval.string = find_nth_in_path_or_cdpath(len, FFIND_DOT_REL, rel, find_dir, path, name, count < 1 ? 1 : count);
        return;
    }
    for (int nth = 1;; ++nth) {
        char_u *found = find_nth_in_path_or_cdpath(len, FFIND_DOT_REL, rel, find_dir, path, name, nth);
        if (found == nullptr)
            break;
        int ok = list_add_string(rettv->vval.list, found, -1);
        mem_free(found);
        if (!ok)
            break;
    }
}

void f_findfile(tv_rec *argvars, tv_rec *rettv) { find_file_common(argvars, rettv, 0); }
void f_finddir(tv_rec *argvars, tv_rec *rettv) { find_file_common(argvars, rettv, 1); }

// Creates every missing directory above the last component of name.
static void dir_create_parents(const char_u *name, mode_t mode)
{
    char_u *dir = str_dup(name);
    if (dir == nullptr)
        return;
    size_t len = std::strlen(cs(dir));
    while (len > 1 && dir[len - 1] == '/')   // "a/b/" names a/b
        dir[--len] = '\0';
    char_u *slash = str_find_last_char('/', dir);
    if (slash != nullptr && slash > dir) {
        *slash = '\0';
        if (!os_is_directory(dir)) {
            dir_create_parents(dir, mode);
            mkdir(cs(dir), mode);
        }
    }
    mem_free(dir);
}

// mkdir(name [, path [, prot]]): 1 when the directory was made.
void f_mkdir(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = 0;
    if (evalfunc_refuse_unsafe())
        return;
    const char_u *name = get_tv_string_or_empty(&argvars[0]);
    int32_t prot = 0755;
    int parents = 0;
    if (argvars[1].type != TV_UNKNOWN) {
        if (argvars[2].type != TV_UNKNOWN)
            prot = get_tv_number(&argvars[2], nullptr);
        if (prot == -1)
            return;
        parents = std::strcmp(cs(get_tv_string_or_empty(&argvars[1])), "p") == 0;
    }
    if (*name == '\0') {
        emsg_show_str("E739: Cannot create directory: %s", "");
        return;
    }
    mode_t mode = static_cast<mode_t>(prot) & 07777;
    if (parents)
        dir_create_parents(name, mode);
    if (mkdir(cs(name), mode) != 0) {
        emsg_show_str("E739: Cannot create directory: %s", cs(name));
        return;
    }
    rettv->vval.number = 1;
}

void f_delete(tv_rec *argvars, tv_rec *rettv)
{
    if (evalfunc_refuse_unsafe()) {
        rettv->vval.number = -1;
        return;
    }
    rettv->vval.number = os_delete_file(get_tv_string_or_empty(&argvars[0]));
}

void f_rename(tv_rec *argvars, tv_rec *rettv)
{
    if (evalfunc_refuse_unsafe()) {
        rettv->vval.number = -1;
        return;
    }
    char_u buf[NUMBUFLEN];
    const char_u *from = get_tv_string_or_empty(&argvars[0]);
    const char_u *to = get_tv_string_buf_or_empty(&argvars[1], buf);
    rettv->vval.number = file_rename_or_copy(from, to);
}

void f_simplify(tv_rec *argvars, tv_rec *rettv)
{
    char_u *s = str_dup(get_tv_string_or_empty(&argvars[0]));
    if (s != nullptr)
        fname_simplify(s);
    set_string_result(rettv, s);
}

// The name with the first symbolic link among its leading components
// replaced by the link's target (a relative target counts from the link's
// directory), in new memory; NULL when no component is a link.
static char_u *resolve_first_link(const char_u *name)
{
    char target[PATH_MAX];
    size_t len = std::strlen(cs(name));
    for (size_t end = 1; end <= len; ++end) {
        if (end < len && name[end] != '/')
            continue;
        char_u *prefix = str_dup_len(end, name);
        if (prefix == nullptr)
            return nullptr;
        ssize_t n = readlink(cs(prefix), target, sizeof target - 1);
        if (n < 0) {
            mem_free(prefix);
            continue;
        }
        target[n] = '\0';
        const char_u *tail = path_tail(prefix);
        size_t dirlen = target[0] == '/' ? 0 : static_cast<size_t>(tail - prefix);
        size_t rest = len - end;
        char_u *next = static_cast<char_u *>(mem_alloc(dirlen + static_cast<size_t>(n) + rest + 1));
        if (next != nullptr) {
            std::memcpy(next, prefix, dirlen);
            std::memcpy(next + dirlen, target, static_cast<size_t>(n));
            std::memcpy(next + dirlen + static_cast<size_t>(n), name + end, rest + 1);
        }
        mem_free(prefix);
        return next;
    }
    return nullptr;
}

// resolve(filename): the name with the symbolic links of all its
// components followed, then simplified.
void f_resolve(tv_rec *argvars, tv_rec *rettv)
{
    char_u *name = str_dup(get_tv_string_or_empty(&argvars[0]));
    set_string_result(rettv, nullptr);
    if (name == nullptr)
        return;
    for (int i = 0; i < RESOLVE_MAX_LINKS; ++i) {
        char_u *next = resolve_first_link(name);
        if (next == nullptr)
            break;
        mem_free(name);
        name = next;
    }
    fname_simplify(name);
    rettv->vval.string = name;
}

// fnamemodify(fname, mods): the name with the modifiers applied.
void f_fnamemodify(tv_rec *argvars, tv_rec *rettv)
{
    char_u buf1[NUMBUFLEN], buf2[NUMBUFLEN];
    const char_u *fname = get_tv_string_buf(&argvars[0], buf1);
    const char_u *mods = get_tv_string_buf(&argvars[1], buf2);
    set_string_result(rettv, nullptr);
    if (fname == nullptr || mods == nullptr)
        return;
    int usedlen = 0;
    int len = static_cast<int>(std::strlen(cs(fname)));
    char_u *fbuf = nullptr;
    if (fname_apply_modifiers(mods, &usedlen, &fname, &fbuf, &len) >= 0 && fname != nullptr)
        rettv->vval.string = str_dup_len(static_cast<size_t>(len), fname);
    mem_free(fbuf);
}

void f_pathshorten(tv_rec *argvars, tv_rec *rettv)
{
    const char_u *p = get_tv_string_or_null(&argvars[0]);
    char_u *s = p == nullptr ? nullptr : str_dup(p);
    if (s != nullptr)
        path_shorten_dirs(s);
    set_string_result(rettv, s);
}

void f_tempname(tv_rec *, tv_rec *rettv)
{
    set_string_result(rettv, os_temp_file_name());
}
