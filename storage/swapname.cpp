// Swap-file names, the check for an existing swap file (E325 and its
// question) and the listing of swap files.
#include "storage/swapname.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <glob.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "display/redraw.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "script/vvars.h"
#include "storage/autocmd.h"
#include "storage/blockfile.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/swapfmt.h"

// Builds swap-file names from a buffer's name and the 'directory' entries, settles what happens
// when such a file is already there, and finds and describes swap files on disk. swap_find_name
// drives the naming: it cuts one entry off the list, gets a first candidate from swap_make_name
// and steps its last letters until a name is free, asking through swap_ask_about on the way. The
// answer is passed on in swap_exists_choice, interrupt_flag and the buffer's read-only flag.
// swap_file_info prints header facts both for the attention message and for the listing.
#define T(s) reinterpret_cast<const char_u *>(s)
#define S(s) reinterpret_cast<const char *>(s)

// Works in both directions. Nonzero on entry lets swap_ask_about fire SwapExists and show the
// dialog; with 0 it only prints the message. Afterwards 3 means recover and 2 means quit or abort;
// the other answers leave it as it was.
int16_t swap_exists_choice = 0;

// ---- small string helpers (results owned by the caller) ----

static char_u *str_cat3(const char *a, const char *b, const char *c)
{
    size_t la = strlen(a), lb = strlen(b), lc = strlen(c);
    char_u *p = static_cast<char_u *>(lalloc(static_cast<uint32_t>(la + lb + lc + 1), 1));
    if (p == nullptr)
        return nullptr;
    memcpy(p, a, la);
    memcpy(p + la, b, lb);
    // One byte more than lc, so the NUL of c ends the result.
    memcpy(p + la + lb, c, lc + 1);
    return p;
}

// Returns a pointer into name, not a copy, so callers can subtract name from it to get the length
// of the directory part, slash included: 4 for "src/a.c".
static const char *tail_of(const char *name)
{
    const char *t = strrchr(name, '/');
    return t != nullptr ? t + 1 : name;
}

// dir joined with name, with one "/" between them.
static char_u *path_join_alloc(const char *dir, const char *name)
{
    size_t n = strlen(dir);
    return str_cat3(dir, (n > 0 && dir[n - 1] == '/') ? "" : "/", name);
}

// Copies the next comma-separated part of *dirp into buf (at most size - 1
// bytes; a backslash escapes a comma) and advances *dirp past the comma.
static void copy_dir_entry(char_u **dirp, char *buf, size_t size)
{
    // Trace: "a\,b, c" yields "a,b" and leaves *dirp at " c"; the next call skips that space and
    // yields "c". Only leading spaces are dropped, those before a comma stay in the entry.
    char_u *p = *dirp;
    size_t n = 0;
    while (*p == ' ')
        p++;
    while (*p != 0 && *p != ',') {
        if (*p == '\\' && p[1] == ',')
            p++;
        // A part that is too long is cut, but p still runs to its comma, so the next call starts
        // at a real entry and not in the middle of this one.
        if (n + 1 < size)
            buf[n++] = static_cast<char>(*p);
        p++;
    }
    buf[n] = 0;
    if (*p == ',')
        p++;
    *dirp = p;
}

static int file_exists(const char *name)
{
    struct stat st;
    // lstat looks at the link itself, so a symbolic link whose target is gone still counts as a
    // taken name.
    return lstat(name, &st) == 0;
}

// Reads the first B0_HEADER_SIZE bytes of a swap file with every string
// field terminated inside its place; 1 on success.
static int read_block0_header(const char *fname, char_u *b0)
{
    // b0 must have room for B0_HEADER_SIZE bytes. Neither the id nor the magic values are looked
    // at here; a caller that cares has to check them itself.
    int fd = open(fname, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    ssize_t n = read(fd, b0, B0_HEADER_SIZE);
    close(fd);
    // A file shorter than the header counts as unreadable, so callers do not see a partly filled
    // b0 as a success.
    if (n != B0_HEADER_SIZE)
        return 0;
    // The fields come from disk and may lack a NUL. Ending each in its last byte keeps strcmp and
    // the printing calls from running on into the next field.
    b0[B0_UNAME + B0_UNAME_SIZE - 1] = 0;
    b0[B0_HNAME + B0_HNAME_SIZE - 1] = 0;
    b0[B0_FNAME + B0_FNAME_SIZE - 1] = 0;
    return 1;
}

// ---- names ----

// The swap file's place for fname in the 'directory' entry dir_name.
char_u *swap_file_in_dir(const char_u *fname, const char_u *dir_name)
{
    const char *f = S(fname), *d = S(dir_name);
    if (strcmp(d, ".") == 0)
        return str_dup(fname);
    // An entry that starts with "./" is taken relative to the directory of the file, not to the
    // current directory.
    if (d[0] == '.' && (d[1] == '/' || d[1] == '\\')) {
        const char *tail = tail_of(f);
        if (tail == f)
            return path_join_alloc(d + 2, tail);
        // dl counts the slash, so the entry's rest can follow directly: fname "src/a.c.swp" with
        // entry "./swp" gives dir "src/swp" and the result "src/swp/a.c.swp".
        size_t dl = static_cast<size_t>(tail - f);
        char_u *dir = static_cast<char_u *>(lalloc(static_cast<uint32_t>(dl + strlen(d + 2) + 2), 1));
        if (dir == nullptr)
            return nullptr;
        memcpy(dir, f, dl);
        strcpy(reinterpret_cast<char *>(dir) + dl, d + 2);
        char_u *r = path_join_alloc(S(dir), tail);
        mem_free(dir);
        return r;
    }
    return path_join_alloc(d, tail_of(f));
}

// The first swap-file candidate: the file's name with ".swp" appended (for
// a buffer without a name, "_.swp" in the current directory), placed in
// the 'directory' entry.
char_u *swap_make_name(const char_u *display_name, const char_u *full_name, buffer_rec *buf,
                       const char_u *dir_name)
{
    (void)full_name;
    (void)buf;
    char_u *name;
    if (display_name != nullptr && display_name[0] != 0) {
        size_t n = strlen(S(display_name));
        // A name that ends in a slash has no tail to extend, so "_" stands in for it: "dir/"
        // becomes "dir/_.swp", while "src/a.c" becomes "src/a.c.swp".
        name = str_cat3(S(display_name), display_name[n - 1] == '/' ? "_" : "", ".swp");
    } else {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return nullptr;
        size_t n = strlen(cwd);
        // The slash is left out only when the current directory already ends in one, as the root
        // does: "/" gives "/_.swp" and "/home" gives "/home/_.swp".
        name = str_cat3(cwd, (n > 0 && cwd[n - 1] == '/') ? "" : "/", "_.swp");
    }
    if (name == nullptr)
        return nullptr;
    char_u *r = swap_file_in_dir(name, dir_name);
    mem_free(name);
    return r;
}

// 1 when the swap file's header names another file than the buffer's.
static int swap_belongs_elsewhere(buffer_rec *buf, const char *swap_name)
{
    char_u b0[B0_HEADER_SIZE];
    // An unreadable header proves nothing about another file, so the answer is 0 and
    // swap_find_name still asks about it.
    if (!read_block0_header(swap_name, b0))
        return 0;
    const char *stored = S(b0 + B0_FNAME);
    const char *full = buf->full_name != nullptr ? S(buf->full_name) : "";
    // With this flag the file lies beside its swap file, so only the tail of the stored name is
    // compared, and the directory is taken from the place of the swap file itself.
    if (b0[B0_FLAGS] & B0_SAME_DIR) {
        if (strcmp(tail_of(full), tail_of(stored)) != 0)
            return 1;
        char_u *sfull = bf_full_path(T(swap_name));
        int same = 0;
        if (sfull != nullptr) {
            const char *ts = tail_of(S(sfull)), *tf = tail_of(full);
            // Both directory parts must have the same length and the same bytes. For "/a/x.c.swp"
            // and "/a/x.c" both are "/a/", 3 bytes, so they agree. If no full path can be made,
            // same stays 0 and the swap file counts as another file's.
            same = ts - S(sfull) == tf - full && strncmp(S(sfull), full, static_cast<size_t>(tf - full)) == 0;
            mem_free(sfull);
        }
        return !same;
    }
    char_u expanded[B0_FNAME_SIZE + 1024];
    // Without the flag the whole stored name counts. It is expanded first, since it may be stored
    // in a shortened form that would not equal full_name byte for byte.
    path_expand_stored_name(sizeof expanded, expanded, T(stored));
    return strcmp(S(expanded), full) != 0;
}

// Asks (or lets a SwapExists autocommand answer) what to do about an
// existing swap file of this file; returns the answer 0-6.
static int swap_ask_about(buffer_rec *buf, const char *fname)
{
    int choice = 0;
    // The autocommand goes first: a choice it makes skips both the message and the dialog, while 0
    // falls through to them.
    if (swap_exists_choice && fname_matches_pattern(EVENT_SWAPEXISTS, buf->display_name, buf))
        choice = swap_exists_event(buf, T(fname));
    if (choice == 0) {
        swap_attention_message(buf, T(fname));
        // Cleared so that an interrupt during the long message is not still set when the dialog
        // starts.
        interrupt_flag = 0;
    }
    if (swap_exists_choice && choice == 0) {
        char_u home[1001];
        path_home_to_tilde(sizeof home, 1, home, T(fname), nullptr);
        char_u *msg = str_cat3("Swap file \"", S(home), "\" already exists!");
        // The order of the buttons is the meaning of the numbers: the switch below and the letters
        // in swap_exists_event both count from 1 for read-only to 6 for abort.
        choice = dialog_ask(2, 1, nullptr,
                            T("&Open Read-Only\n&Edit anyway\n&Recover\n&Delete it\n&Quit\n&Abort"),
                            msg != nullptr ? msg : T("Swap file already exists!"), T("JUB - ATTENTION"));
        mem_free(msg);
        msgscroll_state.msg_lines_scrolled = 0;
        screen_request_redraw_all(40);
    }
    switch (choice) {
    // Nobody chose: either the dialog was not allowed or it ended without an answer. The swap file
    // stays, and the search goes on to another name.
    case 0:
        msg_put_str(T("\n"));
        if (msg_state.msg_quiet_level == 0)
            msgscroll_state.msg_enter_pending = 1;
        break;
    case 1:
        buf->p_readonly = 1;
        break;
    case 3:
        swap_exists_choice = 3;
        break;
    case 4:
        // The result shows up in swap_find_name, which tests for the file again: once it is gone
        // the same name is used, otherwise the next candidate is tried.
        unlink(fname);
        break;
    case 5:
        swap_exists_choice = 2;
        break;
    case 6:
        swap_exists_choice = 2;
        // Abort differs from quit only by this flag.
        interrupt_flag = 1;
        break;
    default:
        break;
    }
    return choice;
}

// An allocated swap-file name for the next 'directory' entry at *dirp that
// is free (or equals old_fname), after the existing-file check; NULL when
// none can be made. Advances *dirp.
char_u *swap_find_name(buffer_rec *buf, char_u **dirp, const char_u *old_fname)
{
    char dir[1024];
    // *dirp moves on even when this call then returns NULL, so a caller can call again for the
    // next entry.
    copy_dir_entry(dirp, dir, sizeof dir);
    if (dir[0] == 0)
        return nullptr;
    char_u *fname = swap_make_name(buf->display_name, buf->full_name, buf, T(dir));
    if (fname == nullptr)
        return nullptr;
    for (;;) {
        size_t n = strlen(S(fname));
        if (n == 0) {
            mem_free(fname);
            return nullptr;
        }
        if (!file_exists(S(fname)))
            break;
        // The buffer's present swap file is no obstacle to itself. The comparison is with a full
        // path, so old_fname has to be one too.
        if (old_fname != nullptr) {
            char_u *full = bf_full_path(fname);
            int same = full != nullptr && strcmp(S(full), S(old_fname)) == 0;
            mem_free(full);
            if (same)
                break;
        }
        // Only a name ending in "wp", the first candidate, leads to a question; .swo and later
        // ones are passed over silently. Recovery, help buffers, dummy or recovered buffers,
        // buffers without a name and swap files of another file also skip it.
        if (n >= 2 && fname[n - 2] == 'w' && fname[n - 1] == 'p' && !main_state.recovering_swap &&
            buf->display_name != nullptr && !buf->is_help && !(buf->flags & BF_DUMMY) &&
            !swap_belongs_elsewhere(buf, S(fname)) && !(buf->flags & BF_RECOVERED)) {
            if (!opt_shortmess_has('A')) {
                swap_ask_about(buf, S(fname));
                // The file may be gone now, by the delete answer or by an autocommand, and then
                // this name is free after all.
                if (!file_exists(S(fname)))
                    break;
            }
        }
        // Next candidate: .swp, .swo, ... .swa, .svz, ... .saa.
        if (fname[n - 1] == 'a') {
            if (fname[n - 2] == 'a') {
                emsg_show(T("E326: Too many swap files found"));
                mem_free(fname);
                return nullptr;
            }
            fname[n - 2]--;
            fname[n - 1] = 'z';
        } else {
            fname[n - 1]--;
        }
    }
    return fname;
}

// ---- the question and the facts of a swap file ----

static void put_date(time_t t)
{
    char buf[64];
    struct tm tm;
    // Both branches end the line, so the caller's next text starts on a new one even when the time
    // cannot be formatted.
    if (localtime_r(&t, &tm) != nullptr && strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y\n", &tm) > 0)
        msg_put_str(T(buf));
    else
        msg_put_str(T("\n"));
}

int swap_exists_event(buffer_rec *buf, const char_u *fname)
{
    vvar_set_string(VV_SWAPNAME, fname, -1);
    // Reset before the event, so that an answer left from an earlier swap file is not taken for
    // this one.
    vvar_set_string(VV_SWAPCHOICE, nullptr, -1);
    // The caller goes on opening the swap file of buf.
    buf_hold(buf);
    au_fire_event(EVENT_SWAPEXISTS, 1, buf->display_name, nullptr, buf);
    buf_let_go(buf);
    vvar_set_string(VV_SWAPNAME, nullptr, -1);
    char_u *c = vvar_get_string(VV_SWAPCHOICE);
    // Only the first letter counts, and in lower case: "edit" and "e" both give 2. No value, an
    // empty one or another letter gives 0, which makes swap_ask_about show the message.
    switch (c != nullptr ? c[0] : 0) {
    case 'o': return 1;
    case 'e': return 2;
    case 'r': return 3;
    case 'd': return 4;
    case 'q': return 5;
    case 'a': return 6;
    default: return 0;
    }
}

void swap_attention_message(buffer_rec *buf, const char_u *fname)
{
    // Raised for the whole message and lowered at the end; a return added in between would have to
    // lower it as well.
    msg_state.msg_no_enter_count++;
    emsg_show(T("E325: ATTENTION"));
    msg_put_str(T("\nFound a swap file by the name \""));
    msg_put_path_home(fname);
    msg_put_str(T("\"\n"));
    // Called at this point for its output, which belongs under the swap file's name, and for the
    // time that is compared further down.
    int32_t swap_time = swap_file_info(fname);
    const char_u *dname = buf->display_name != nullptr ? buf->display_name : T("");
    msg_put_str(T("While opening file \""));
    msg_put_printable(dname);
    msg_put_str(T("\"\n"));
    struct stat st;
    if (buf->full_name != nullptr && stat(S(buf->full_name), &st) == 0) {
        msg_put_str(T("             dated: "));
        put_date(st.st_mtime);
        // 0 means the swap file's time is unknown; without that test nearly any file would be
        // reported as newer.
        if (swap_time != 0 && swap_time < static_cast<int32_t>(st.st_mtime))
            msg_put_str(T("      NEWER than swap file!\n"));
    }
    msg_put_str(T("\n(1) Another program may be editing the same file.\n"
                  "    If this is the case, be careful not to end up with two\n"
                  "    different instances of the same file when making changes.\n"));
    msg_put_str(T("    Quit, or continue with caution.\n"));
    msg_put_str(T("\n(2) An edit session for this file crashed.\n"));
    msg_put_str(T("    If this is the case, use \":recover\" or \"jub -r "));
    msg_put_printable(dname);
    msg_put_str(T("\"\n    to recover the changes (see \":help recovery\").\n"));
    msg_put_str(T("    If you did this already, delete the swap file \""));
    msg_put_printable(fname);
    msg_put_str(T("\"\n    to avoid this message.\n"));
    msg_state.msg_no_enter_count--;
}

// Prints the facts of one swap file; its modification time (0 when it
// cannot be examined).
int32_t swap_file_info(const char_u *fname)
{
    int32_t x = 0;
    struct stat st;
    if (stat(S(fname), &st) == 0) {
        msg_put_str(T("             dated: "));
        put_date(st.st_mtime);
        x = static_cast<int32_t>(st.st_mtime);
    }
    char_u b0[B0_HEADER_SIZE];
    // Opened once just to tell the two failures apart, since read_block0_header returns 0 both for
    // a file that cannot be opened and for one that is too short.
    int fd = open(S(fname), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        msg_put_str(T("         [cannot be opened]"));
    } else {
        close(fd);
        if (!read_block0_header(S(fname), b0)) {
            msg_put_str(T("         [cannot be read]"));
        } else if (memcmp(b0 + B0_VERSION, SWAP_OLD_VERSION, 7) == 0) {
            msg_put_str(T("         [from Jub version 3.0]"));
        } else if (swap_get16(b0 + B0_ID) != SWAP_BLOCK0_ID) {
            msg_put_str(T("         [does not look like a Jub swap file]"));
        } else {
            msg_put_str(T("         file name: "));
            if (b0[B0_FNAME] == 0)
                msg_put_str(T("[No Name]"));
            else
                msg_put_path_home(b0 + B0_FNAME);
            msg_put_str(T("\n          modified: "));
            msg_put_str(b0[B0_DIRTY] ? T("YES") : T("no"));
            if (b0[B0_UNAME] != 0) {
                msg_put_str(T("\n         user name: "));
                msg_put_printable(b0 + B0_UNAME);
            }
            if (b0[B0_HNAME] != 0) {
                // The host name shares the line of the user name if there is one; otherwise it
                // starts its own, with the label indented to match.
                msg_put_str(b0[B0_UNAME] != 0 ? T("   host name: ") : T("\n         host name: "));
                msg_put_printable(b0 + B0_HNAME);
            }
            int32_t pid = ml_unpack_long(b0 + B0_PID);
            if (pid != 0) {
                msg_put_str(T("\n        process ID: "));
                msg_put_number(pid);
            }
            // The old version and a wrong id were handled above, so only good or bad magic values
            // are left. The facts are printed in either case, with this note after them.
            if (swap_block0_check(b0) == SWAP_B0_BAD_MAGIC)
                msg_put_str(swap_block0_from_pc(b0) ? T("\n         [not usable with this version of Jub]")
                                                    : T("\n         [not usable on this computer]"));
        }
    }
    msg_put_str(T("\n"));
    return x;
}

// ---- listing ----

// Counts, lists (list) or picks the nr-th (nr > 0, stored through *fname)
// swap file for the name *fname (NULL: all) over the 'directory' entries.
int swap_list_files(char_u **fname, int list, int nr)
{
    // Three uses: list with nr <= 0 prints everything, nr > 0 stops at that file and returns nr,
    // and neither just counts. A result below nr means there are not that many, and *fname is then
    // unchanged.
    const char_u *name = fname != nullptr ? *fname : nullptr;
    if (name != nullptr && name[0] == 0)
        name = nullptr;
    if (list) {
        msg_put_str(T("Swap files found:"));
        msg_put_str(T("\n"));
    }
    char_u *dirs = str_dup(opt_global.p_dir != nullptr ? opt_global.p_dir : reinterpret_cast<const char_u *>("."));
    char_u *dirp = dirs;
    const char *own = nullptr;
    // The swap file of the current buffer is in use by this session, so it is left out of the
    // count and the listing.
    if (current_buffer != nullptr && current_buffer->line_store.block_file != nullptr)
        own = S(current_buffer->line_store.block_file->name);
    int num_files = 0;
    while (dirp != nullptr && *dirp != 0) {
        char dir[1024];
        copy_dir_entry(&dirp, dir, sizeof dir);
        if (dir[0] == 0)
            continue;
        char_u *pat;
        if (strcmp(dir, ".") == 0) {
            // The entry "." keeps the directory part of the name, other entries use only its tail:
            // for "src/a.c" the patterns are "src/a.c.sw?" and, with "/tmp", "/tmp/a.c.sw?".
            pat = name != nullptr ? str_cat3(S(name), ".sw?", "") : str_dup(T("*.sw?"));
        } else if (name != nullptr) {
            char_u *tp = str_cat3(tail_of(S(name)), ".sw?", "");
            pat = tp != nullptr ? path_join_alloc(dir, S(tp)) : nullptr;
            mem_free(tp);
        } else {
            pat = path_join_alloc(dir, "*.sw?");
        }
        if (pat == nullptr)
            break;
        glob_t g;
        memset(&g, 0, sizeof g);
        // No match and a failed search both count as 0 files, and the loop goes on with the next
        // entry.
        int found = glob(S(pat), 0, nullptr, &g) == 0 ? static_cast<int>(g.gl_pathc) : 0;
        mem_free(pat);
        char_u *single = nullptr;
        // Last resort, after the final entry and with nothing counted so far: the name is tried
        // literally. This finds a file such as "a[1].c.swp", whose brackets glob takes as a
        // character set.
        if (found == 0 && num_files == 0 && *dirp == 0 && name != nullptr) {
            single = str_cat3(S(name), ".swp", "");
            if (single != nullptr && !file_exists(S(single))) {
                mem_free(single);
                single = nullptr;
            }
        }
        const int total = single != nullptr ? 1 : found;
        int shown = 0;
        if (list && nr <= 0) {
            if (strcmp(dir, ".") == 0)
                msg_put_str(name != nullptr ? T("   Using specified name:\n") : T("   In current directory:\n"));
            else {
                msg_put_str(T("   In directory "));
                msg_put_path_home(T(dir));
                msg_put_str(T(":\n"));
            }
        }
        for (int i = 0; i < total; i++) {
            const char *f = single != nullptr ? S(single) : g.gl_pathv[i];
            if (own != nullptr) {
                char_u *full = bf_full_path(T(f));
                int same = full != nullptr && strcmp(S(full), own) == 0;
                mem_free(full);
                if (same)
                    continue;
            }
            // Counted across all entries and only after the own file was skipped, so a number
            // shown in the listing picks the same file when passed as nr, as long as the files on
            // disk stay the same.
            num_files++;
            shown++;
            if (nr > 0 && num_files == nr) {
                if (fname != nullptr)
                    *fname = str_dup(T(f));
                mem_free(single);
                globfree(&g);
                mem_free(dirs);
                return num_files;
            }
            if (list && nr <= 0) {
                msg_put_number(num_files);
                msg_put_str(T(".    "));
                msg_put_printable(T(tail_of(f)));
                msg_put_str(T("\n"));
                swap_file_info(T(f));
            }
        }
        // shown starts at 0 for each entry, unlike num_files, so an empty directory is marked even
        // when earlier ones had files.
        if (list && nr <= 0 && shown == 0)
            msg_put_str(T("      -- none --\n"));
        mem_free(single);
        globfree(&g);
    }
    mem_free(dirs);
    return num_files;
}
