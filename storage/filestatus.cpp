// File names for backups and temporary files, moving files, a buffer's
// file status, and noticing files changed outside the editor (with the
// reload that keeps the old text until the new one is in).
#include "storage/filestatus.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "display/window.h"
#include "excmd.h"
#include "storage/autocmd.h"
#include "storage/blockfile.h"
#include "storage/buffer.h"
#include "storage/fileread.h"
#include "storage/linestore.h"
#include "storage/undo.h"
#include "script/eval.h"
#include "script/funcs.h"
#include "script/vvars.h"
#include "storage/bufedit.h"

// Keeps buffers in step with the files they came from and supplies the file helpers around that:
// name building, bounded line reading, moving files and a private temporary directory. A check
// starts in buf_check_file_times_all, which hands each buffer shown in a window to
// buf_check_file_changed; that compares a fresh stat with the status kept by
// buf_store_file_status. Depending on options, autocommands and the user's answer it goes on to
// buf_reload_from_file, which parks the old text in a dummy buffer until the read has succeeded.
// The reload and comparison code switches current_buffer for a while, because the file reader
// fills the current buffer, and puts it back before returning. The flags in filestatus_state carry
// the progress of a check between calls.
filestatus_state_rec filestatus_state;

// Assigning a fresh record applies the defaults written in the struct, so a member added there is
// reset without a change here.
void filestatus_state_reset(void) { filestatus_state = filestatus_state_rec{}; }

// Bytes moved at a time when a file is copied.
constexpr int COPY_BLOCK_SIZE = 8192;

static size_t ustrlen(const char_u *s) { return strlen((const char *)s); }

// On this system a name and an extension are simply joined; without a name
// the extension goes into the current directory.
char_u *name_with_extension(const char_u *name, const char_u *ext)
{
    char cwd[PATH_MAX];
    const char *base = (const char *)name;
    const char *sep = "";
    // A null and an empty name are treated alike: with the current directory /home/u and the
    // extension .bak the result is /home/u/.bak.
    if (name == nullptr || *name == 0) {
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return nullptr;
        base = cwd;
        // getcwd gives a trailing slash only for the root, where adding another would produce
        // //.bak.
        if (cwd[strlen(cwd) - 1] != '/')
            sep = "/";
    }
    size_t len = strlen(base) + strlen(sep) + ustrlen(ext) + 1;
    char_u *res = (char_u *)mem_alloc((uint32_t)len);
    if (res == nullptr)
        return nullptr;
    snprintf((char *)res, len, "%s%s%s", base, sep, (const char *)ext);
    return res;
}

// The same join with the arguments in another order; the first one is ignored.
char_u *name_with_extension_swapped(const char_u *unused, const char_u *ext,
                                    const char_u *name)
{
    (void)unused;
    return name_with_extension(name, ext);
}

// Pointer into `full` after the directory `dir` and one separator, or NULL
// when `full` does not lie in `dir`.
const char_u *path_after_directory(const char_u *full, const char_u *dir)
{
    size_t len = ustrlen(dir);
    // An empty directory would match every name as a prefix, so it is refused before the
    // comparison.
    if (len == 0 || strncmp((const char *)full, (const char *)dir, len) != 0)
        return nullptr;
    if (dir[len - 1] == '/')
        return full + len;
    // A matching prefix must end at a whole path component: for /home/ab/x and the directory
    // /home/a the next character is b, not a slash, so the name lies outside.
    if (full[len] != '/')
        return nullptr;
    return full + len + 1;
}

// Recomputes the short names of the buffers for the current directory.
void buf_names_relative_to_cwd(int force)
{
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next) {
        if (buf->display_name == nullptr || buf->full_name == nullptr)
            continue;
        if (buf_type_is_nofile(buf))
            continue;
        // Without force, a short name that is already relative is left alone; only missing and
        // absolute ones are worked out again.
        if (!force && buf->short_name != nullptr && buf->short_name[0] != '/')
            continue;
        const char_u *rel = path_after_directory(buf->full_name, (const char_u *)cwd);
        char_u *copy = rel != nullptr && *rel != 0 ? str_dup(rel) : nullptr;
        // When the copy cannot be allocated the buffer keeps its old names, which are still valid
        // pointers.
        if (rel != nullptr && *rel != 0 && copy == nullptr)
            continue;
        // Asked before the short name is replaced and again afterwards; the buffer is filed anew
        // in the name index unless the answer is yes both times.
        int pieces_kept = buf_names_short_in_full(buf);
        mem_free(buf->short_name);
        // display_name may point at the short name just freed, so both are set together. A file
        // outside the current directory gets no short name and is shown by its full name.
        buf->short_name = copy;
        buf->display_name = copy != nullptr ? copy : buf->full_name;
        // (the pieces of a name relative to the directory are those of the full name)
        if (!pieces_kept || !buf_names_short_in_full(buf))
            buf_index_refile(buf);
    }
    // the names shown change in every status line and in the tab labels
    screen_request_status_all();
    statusline_state.tabline_needs_redraw = 1;
}

// After a change of the current directory: the swap files keep their full
// names and the buffer names are made relative to the new directory.
void buf_names_follow_cwd(void)
{
    // The swap files are switched to full names first, as a relative one would now be looked up in
    // the new directory.
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next)
        bf_use_full_name(buf->line_store.block_file);
    buf_names_relative_to_cwd(1);
}

void buf_autochdir(void)
{
    buffer_rec *buf = current_buffer;
    if (!opt_global.p_acd || buf == nullptr || buf->full_name == nullptr)
        return;
    char_u *dir = str_dup(buf->full_name);
    if (dir == nullptr)
        return;
    char_u *tail = path_tail(dir);
    // the root keeps its separator
    if (tail > dir + 1)
        tail[-1] = 0;
    else
        *tail = 0;
    char cwd[PATH_MAX];
    const char *here = getcwd(cwd, sizeof cwd);
    // The buffer names are recomputed only when the directory really changes, so calling this
    // repeatedly for files in one directory costs little more than a getcwd.
    if (*dir != 0 && (here == nullptr || strcmp(here, (const char *)dir) != 0)
        && chdir((const char *)dir) == 0)
        buf_names_follow_cwd();
    mem_free(dir);
}

size_t file_read_bytes(char_u *buf, size_t size, FILE *fd)
{
    // One byte is needed for the text and one for the closing NUL; with less room the function
    // could return 0 before the end of the file, which callers take as the end.
    JUB_ASSERT(size >= 2);
    size_t n = 0;
    int c = 0;
    // The room and the last byte are tested before the next getc_unlocked, so no byte is taken
    // from the stream and then lost. With size 4 and the input abcdef, one call gives abc and the
    // next one def. The unlocked read requires that no other thread uses the stream meanwhile.
    while (n + 1 < size && c != '\n' && (c = getc_unlocked(fd)) != EOF)
        buf[n++] = static_cast<char_u>(c);
    buf[n] = 0;
    return n;
}

void file_skip_line_rest(FILE *fd)
{
    int c;
    while ((c = getc_unlocked(fd)) != EOF && c != '\n') {
    }
}

int file_read_line_bounded(int size, FILE *fd, char_u *buf)
{
    size_t n = file_read_bytes(buf, static_cast<size_t>(size), fd);
    // A last line without a line feed still counts as a line; the end is reported by the following
    // call, which reads nothing. With size 4, the input abcdef, line feed, xy gives abc and then
    // xy.
    if (n == 0)
        return 1;
    // drop the rest of an over-long line
    if (buf[n - 1] != '\n')
        file_skip_line_rest(fd);
    return 0;
}

// Copies `from` into the new file `tmp` (created exclusively with `mode`).
// 0 on success, else the error message's format (the name it names is
// reported by the caller).
static const char *copy_file_into(const char *from, const char *tmp, mode_t mode,
                                  const char **errname)
{
    // There are three kinds of result: null for success, an empty string for a failure without a
    // message, and a format string for an error in which errname is to be filled in.
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return "";
    // O_EXCL makes the open fail with EEXIST when the name is taken, so an existing file is never
    // overwritten; the caller uses that errno to try another name.
    int out = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) {
        close(in);
        return "";
    }
    char *block = (char *)mem_alloc(COPY_BLOCK_SIZE);
    if (block == nullptr) {
        close(in);
        close(out);
        unlink(tmp);
        return "";
    }
    const char *err = nullptr;
    ssize_t n;
    while ((n = read(in, block, COPY_BLOCK_SIZE)) > 0) {
        // A short write counts as an error too, since the copy would otherwise miss part of the
        // block.
        if (write(out, block, (size_t)n) != n) {
            err = "E208: Error writing to \"%s\"";
            *errname = tmp;
            break;
        }
    }
    if (n < 0) {
        err = "E210: Error reading \"%s\"";
        *errname = from;
    }
    // Some file systems report a failed write only at close, so its result decides whether the
    // copy is good. An error found earlier keeps its own message.
    if (close(out) != 0 && err == nullptr) {
        err = "E209: Error closing \"%s\"";
        *errname = tmp;
    }
    close(in);
    mem_free(block);
    // A partial copy is removed, so that after an error the caller has no temporary file to clean
    // up.
    if (err != nullptr)
        unlink(tmp);
    return err;
}

// Moves `from` to `to`: renamed over the target in one step, or (across
// file systems) copied to a new file beside the target that is then renamed
// over it, so a failure never loses the target. 0 or -1.
int file_rename_or_copy(const char_u *from, const char_u *to)
{
    if (strcmp((const char *)from, (const char *)to) == 0)
        return 0;
    struct stat st;
    // The status is taken before anything moves, because the copy needs the source's permission
    // bits and a missing source should fail right here.
    if (stat((const char *)from, &st) != 0)
        return -1;
    if (rename((const char *)from, (const char *)to) == 0)
        return 0;

    // The suffix takes at most 13 bytes with its NUL: a dot, five digits of the process id, .tmp
    // and two digits for i up to 99.
    size_t len = ustrlen(to) + 16;
    char *tmp = (char *)mem_alloc((uint32_t)len);
    if (tmp == nullptr)
        return -1;
    // The empty string, meaning a failure without a message, lets the loop run its first round.
    const char *err = "";
    const char *errname = nullptr;
    for (int i = 0; i < 100 && err != nullptr && *err == 0; i++) {
        snprintf(tmp, len, "%s.%d.tmp%d", (const char *)to, (int)getpid() % 100000, i);
        err = copy_file_into((const char *)from, tmp, st.st_mode & 07777, &errname);
        // Only a name already taken is worth another number; any other silent failure would
        // repeat. A real error message ends the loop through its condition.
        if (err != nullptr && *err == 0 && errno != EEXIST)
            break;
    }
    // The temporary file lies in the target's directory, hence normally on the same file system,
    // and this rename replaces the target in one step.
    if (err == nullptr && rename(tmp, (const char *)to) != 0) {
        unlink(tmp);
        err = "";
    }
    if (err != nullptr) {
        if (*err != 0)
            emsg_show_str((const char_u *)err, (const char_u *)errname);
        mem_free(tmp);
        return -1;
    }
    mem_free(tmp);
    // The umask may have removed bits when the copy was created, so the source's permissions are
    // set again.
    chmod((const char *)to, st.st_mode & 07777);
    // The source goes last, once its contents stand under the new name.
    unlink((const char *)from);
    return 0;
}

void buf_store_file_status(buffer_rec *buf, const struct stat *st)
{
    buf->file_mtime = (int32_t)st->st_mtime;
    // Only the low 16 bits of the size are kept, so a file of 65546 bytes is stored as 10. Equal
    // values therefore do not prove equal sizes, and the check compares the text as well.
    buf->file_size_low = (uint16_t)(st->st_size & 0xFFFF);
    buf->file_mode = (uint16_t)st->st_mode;
}

int time_differs(int32_t t1, int32_t t2)
{
    // The difference modulo 2^32: no overflow for times far apart, and
    // times past 2038 (stored in 32 bits) still compare.
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(t1) - static_cast<uint32_t>(t2));
    // One second of difference is tolerated: 100 and 101 count as the same time, 100 and 102 do
    // not.
    return d > 1 || d < -1;
}

// The private temporary directory of this process.
static char temp_dir[NAME_BUFFER_SIZE];
// Counts on across calls, so a name handed out earlier is not tried again until the counter wraps.
static unsigned temp_count = 0;

// Unlinks the entries directly inside the directory first, because rmdir only removes an empty
// one.
static void remove_tree(const char *dir)
{
    DIR *d = opendir(dir);
    if (d != nullptr) {
        struct dirent *e;
        char path[NAME_BUFFER_SIZE * 2];
        while ((e = readdir(d)) != nullptr) {
            if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
                continue;
            snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
            unlink(path);
        }
        closedir(d);
    }
    rmdir(dir);
}

void os_temp_dir_remove(void)
{
    if (temp_dir[0] != 0)
        remove_tree(temp_dir);
    // The empty name marks that there is no directory: a second call does nothing, and os_temp_dir
    // would make a new one.
    temp_dir[0] = 0;
}

const char *os_temp_dir(void)
{
    if (temp_dir[0] != 0)
        return temp_dir;
    const char *base = getenv("TMPDIR");
    if (base == nullptr || *base == 0)
        base = "/tmp";
    char templ[NAME_BUFFER_SIZE];
    // A result as long as the buffer means the path was cut off, and a cut template must not reach
    // mkdtemp.
    if ((size_t)snprintf(templ, sizeof templ, "%s/jub.XXXXXX", base) >= sizeof templ)
        return nullptr;
    // mkdtemp replaces the X characters in templ and creates the directory for this user only.
    // temp_dir is set only after it succeeds, so a failure leaves it empty and the next call tries
    // again.
    if (mkdtemp(templ) == nullptr)
        return nullptr;
    snprintf(temp_dir, sizeof temp_dir, "%s", templ);
    // Registered once per process, even if the directory is removed and made again.
    static int registered = 0;
    if (!registered) {
        registered = 1;
        atexit(os_temp_dir_remove);
    }
    return temp_dir;
}

// A new empty file, created exclusively with mode 0600 in the private
// directory; its allocated name, or NULL.
char_u *os_temp_file_name(void)
{
    const char *dir = os_temp_dir();
    if (dir == nullptr)
        return nullptr;
    char name[NAME_BUFFER_SIZE];
    for (int tries = 0; tries < 1000; tries++) {
        snprintf(name, sizeof name, "%s/%u", dir, temp_count++);
        // Creating the file reserves the name; it is closed at once but stays on disk for the
        // caller to open. A taken name leads to the next number, any other error ends the search.
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return str_dup((const char_u *)name);
        }
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

// Checks every buffer shown in a window: 0 nothing, 1 changed, 2 warned.
int buf_check_file_times_all(int focus)
{
    if (filestatus_state.timestamp_check_blocked > 0)
        return 0;
    // A focus event after a check has already been made is only noted as pending.
    if (focus && filestatus_state.timestamps_checked) {
        filestatus_state.timestamps_check_pending = 1;
        return 0;
    }
    // Raised for the whole walk and lowered after it; a return added in between would leave the
    // count too high.
    msg_state.msg_no_enter_count++;
    filestatus_state.timestamps_checked = 1;
    filestatus_state.timestamp_warned = 0;
    int result = 0;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr;) {
        if (buf->window_count > 0) {
            int r = buf_check_file_changed(focus, buf);
            // The most serious answer wins: one buffer giving 1 and another giving 2 make the
            // result 2.
            if (r > result)
                result = r;
            // Autocommands may have deleted the buffer, and its next pointer with it, so the walk
            // starts again at the head. Buffers already handled are then compared with their
            // refreshed status.
            if (r > 0 && !buf_exists(buf)) {
                buf = buffer_state.buffer_list_head;
                continue;
            }
        }
        buf = buf->next;
    }
    msg_state.msg_no_enter_count--;
    filestatus_state.timestamps_check_pending = 0;
    return result;
}

// Checks `buf`'s file: 0 unchanged, 1 changed (handled), 2 a warning or
// error was given.
int buf_check_file_changed(int focus, buffer_rec *buf)
{
    // Leaves out buffers without a name or line store, special buffer types and files being
    // written. The busy flag keeps a check made from within a FileChangedShell autocommand from
    // starting another.
    if (buf->full_name == nullptr || buf->line_store.block_file == nullptr
        || (buf->p_buftype != nullptr && *buf->p_buftype != 0) || buf->writing
        || filestatus_state.file_changed_shell_busy)
        return 0;

    int retval = 0;
    int reload = 0;
    int offer_reload = 0;
    const char *mesg = nullptr;
    const char *mesg2 = "";
    // Kept before the stored status is overwritten; the reload uses it to see whether the file's
    // mode stayed the same.
    int old_mode = buf->file_mode;
    struct stat st;
    int stat_ok = 1;

    // A stored time of 0 means there is no status to compare with.
    if (!(buf->flags & BF_NOTEDITED) && buf->file_mtime != 0) {
        stat_ok = stat((const char *)buf->full_name, &st) == 0;
        if (!stat_ok || time_differs((int32_t)st.st_mtime, buf->file_mtime)
            || (uint16_t)st.st_mode != buf->file_mode) {
            retval = 1;
            int size_differs = stat_ok && (uint16_t)(st.st_size & 0xFFFF) != buf->file_size_low;
            int mode_differs = stat_ok && (uint16_t)st.st_mode != buf->file_mode;
            if (!stat_ok) {
                // Clearing the status of a vanished file stops this branch from reporting the same
                // loss at every check.
                buf->file_mtime = 0;
                buf->file_size_low = 0;
                buf->file_mode = 0;
            } else {
                // The new status is stored before anyone is told, so one change is reported once,
                // whatever the answer.
                buf_store_file_status(buf, &st);
            }
            struct stat dst;
            if (buf->display_name != nullptr && stat((const char *)buf->display_name, &dst) == 0
                && S_ISDIR(dst.st_mode)) {
                // a directory: nothing more to do
            } else {
                // A negative buffer value means the option is not set locally and the global one
                // counts.
                int autoread = buf->p_autoread >= 0 ? buf->p_autoread : opt_global.p_ar;
                if (autoread && !buf->modified && stat_ok) {
                    reload = 1;
                } else {
                    const char *reason;
                    // The first match wins, so a changed text hides a changed mode. The file is
                    // read for comparison only when the low size bits agree, as that is the costly
                    // test.
                    if (!stat_ok)
                        reason = "deleted";
                    else if (buf->modified)
                        reason = "conflict";
                    else if (size_differs || buf_differs_from_file(buf))
                        reason = "changed";
                    else if (!mode_differs)
                        reason = "time";
                    else
                        reason = "mode";
                    vvar_set_string(VV_FCS_REASON, (const char_u *)reason, -1);
                    // Emptied so that an answer from an earlier event is not taken for this one.
                    vvar_set_string(VV_FCS_CHOICE, (const char_u *)"", -1);
                    filestatus_state.file_changed_shell_busy = 1;
                    int ran = au_fire_event(EVENT_FILECHANGEDSHELL, 0, buf->full_name,
                                            buf->full_name, buf);
                    filestatus_state.file_changed_shell_busy = 0;
                    if (ran) {
                        // The buffer is gone, so from here on not even its name may be used.
                        if (!buf_exists(buf)) {
                            emsg_show((const char_u *)"E246: FileChangedShell autocommand deleted buffer");
                            return 2;
                        }
                        // The autocommands' answer: reload, ask as without
                        // them, or nothing more.
                        const char_u *choice = vvar_get_string(VV_FCS_CHOICE);
                        if (choice != nullptr && strcmp((const char *)choice, "reload") == 0
                            && strcmp(reason, "deleted") != 0)
                            reload = 1;
                        else if (choice == nullptr || strcmp((const char *)choice, "ask") != 0)
                            return 2;
                    }
                    // a reload chosen by the autocommands is done below
                    if (!reload && strcmp(reason, "deleted") == 0) {
                        mesg = "E211: File \"%s\" no longer available";
                    } else if (!reload) {
                        offer_reload = 1;
                        if (strcmp(reason, "conflict") == 0) {
                            mesg = "W12: Warning: File \"%s\" has changed and the buffer was changed in Jub as well";
                            mesg2 = "See \":help W12\" for more info.";
                        } else if (strcmp(reason, "changed") == 0) {
                            mesg = "W11: Warning: File \"%s\" has changed since editing started";
                            mesg2 = "See \":help W11\" for more info.";
                        } else if (strcmp(reason, "mode") == 0) {
                            mesg = "W16: Warning: Mode of file \"%s\" has changed since editing started";
                            mesg2 = "See \":help W16\" for more info.";
                        } else {
                            // Only the time differs while the text is the same: there is no
                            // message and no question, and 1 is returned.
                            offer_reload = 0;
                        }
                    }
                }
            }
        }
    } else if ((buf->flags & BF_NEW) && !(buf->flags & BF_NEW_W)
               && stat((const char *)buf->full_name, &st) == 0) {
        retval = 1;
        mesg = "W13: Warning: File \"%s\" has been created after editing started";
        // Marks the warning as given, so the newly appeared file is not reported again.
        buf->flags |= BF_NEW_W;
        offer_reload = 1;
    }

    if (mesg != nullptr) {
        char_u name[NAME_BUFFER_SIZE + 1];
        path_home_to_tilde((int)sizeof name, 1, name, buf->display_name, buf);
        char msg[IO_BUFFER_SIZE];
        snprintf(msg, sizeof msg, mesg, (const char *)name);
        if (offer_reload) {
            char text[IO_BUFFER_SIZE * 2];
            if (*mesg2 != 0)
                snprintf(text, sizeof text, "%s\n%s", msg, mesg2);
            else
                snprintf(text, sizeof text, "%s", msg);
            // The answer is the number of the button, so 2 stands for Load File; every other
            // answer keeps the buffer's text.
            if (dialog_ask(2, 1, nullptr, (const char_u *)"&OK\n&Load File",
                           (const char_u *)text, (const char_u *)"Warning")
                == 2)
                reload = 1;
        } else if (filestatus_state.timestamp_warned) {
            // After an earlier warning in this round both parts go into a single message.
            char text[IO_BUFFER_SIZE * 2];
            if (*mesg2 != 0)
                snprintf(text, sizeof text, "%s; %s", msg, mesg2);
            else
                snprintf(text, sizeof text, "%s", msg);
            emsg_show((const char_u *)text);
            retval = 2;
        } else {
            emsg_show((const char_u *)msg);
            if (*mesg2 != 0)
                msg_show_warning((const char_u *)mesg2, 1);
            retval = 2;
        }
        filestatus_state.timestamp_warned = 1;
    }

    if (reload)
        buf_reload_from_file(old_mode, buf);
    // The caller walks on from buf.
    if (buf_exists(buf)) {
        // The reload may have run autocommands that deleted the buffer, hence the test. The hold
        // keeps it in place while the next event runs.
        buf_hold(buf);
        au_fire_event(EVENT_FILECHANGEDSHELLPOST, 0, buf->full_name, buf->full_name, buf);
        buf_let_go(buf);
    }
    (void)focus;
    return retval;
}

// Creates a loaded dummy buffer (made current for a moment); NULL on failure.
static buffer_rec *dummy_buffer_loaded(void)
{
    buffer_rec *dummy = buf_find_or_create(nullptr, nullptr, 1, BLN_DUMMY);
    if (dummy == nullptr)
        return nullptr;
    buffer_rec *save = current_buffer;
    current_buffer = dummy;
    int ok = ml_create(dummy);
    current_buffer = save;
    // A dummy without a line store is of no use and is wiped here; on success the caller has to
    // wipe it.
    if (!ok) {
        buf_wipe_out(dummy, 0);
        return nullptr;
    }
    return dummy;
}

static void dummy_buffer_wipe(buffer_rec *dummy)
{
    // Autocommands may have removed the dummy already or made it current; in both cases it is left
    // alone.
    if (buf_exists(dummy) && dummy != current_buffer)
        buf_wipe_out(dummy, 0);
}

// Copies every line of `from` to the top of `to`, then empties `from`.
int buf_move_lines(buffer_rec *from, buffer_rec *to)
{
    buffer_rec *save = current_buffer;
    int ok = OK;
    int to_was_empty = (to->line_store.flags & ML_EMPTY) != 0;
    // The insert and remove calls take no buffer and work on the current one, so it is switched to
    // the target for copying and to the source for emptying.
    current_buffer = to;
    for (linenr_t n = 1; n <= from->line_store.line_count && ok; n++) {
        char_u *copy = str_dup(ml_get(from, n, 0));
        // Inserting after line n - 1 keeps the order and pushes the target's own lines down. Three
        // lines put into an empty store make four with its empty line, which is then removed.
        if (copy == nullptr || !ml_insert_line(n - 1, copy, 0, 0))
            ok = FAIL;
        mem_free(copy);
    }
    // the empty line of an empty store stays below the copied lines
    if (ok && to_was_empty && from->line_store.line_count > 0 && to->line_store.line_count > 1)
        ml_remove_line(to->line_store.line_count, 0);
    current_buffer = from;
    // Starts only when every line was copied, so a failed copy leaves the source whole. Removing
    // from the end upwards avoids renumbering the remaining lines.
    while (ok && !(from->line_store.flags & ML_EMPTY))
        if (!ml_remove_line(from->line_store.line_count, 0))
            ok = FAIL;
    current_buffer = save;
    return ok;
}

// Reloads `buf` from its file; on failure its old text is put back.
void buf_reload_from_file(int old_mode, buffer_rec *buf)
{
    int old_ro = buf->p_readonly;
    buffer_rec *save_buf = current_buffer;
    window_rec *win = current_window;
    buffer_rec *save_win_buf = win != nullptr ? win->buffer : nullptr;
    // The reader works on the current buffer, so buf becomes current and is put into the current
    // window. Both are undone at the end, and the holds cover the time between.
    current_buffer = buf;
    if (win != nullptr)
        win_set_buffer(win, buf);
    buf_hold_borrowed(buf, save_buf, win);
    excmd_arg_rec ea;
    if (file_read_arg_for_reload(&ea, buf) == OK) {
        pos_rec cursor = win != nullptr ? win->cursor : pos_rec{1, 0, 0};
        linenr_t topline = win != nullptr ? win->topline : 1;
        buffer_rec *saved = nullptr;
        int ok = 1;
        // An empty buffer has no text to lose, so saved stays null and nothing is put back if the
        // read fails.
        if (!(buf->line_store.flags & ML_EMPTY)) {
            saved = dummy_buffer_loaded();
            if (saved != nullptr)
                buf_hold(saved);
            if (saved == nullptr || buf_move_lines(buf, saved) == FAIL) {
                emsg_show_str((const char_u *)"E462: Could not prepare for reloading \"%s\"",
                              buf->display_name);
                ok = 0;
            }
        }
        if (ok) {
            buf->flags |= BF_CHECK_RO;
            filestatus_state.buf_reloading = 1;
            if (file_read_into_buffer(0, 0, MAXLNUM, &ea, READ_NEW, buf->short_name,
                                      buf->full_name)
                == FAIL) {
                if (!script_must_abort())
                    emsg_show_str((const char_u *)"E321: Could not reload \"%s\"",
                                  buf->display_name);
                if (saved != nullptr) {
                    // Lines read before the error are dropped first, because the saved text is
                    // inserted above whatever is there.
                    while (!(buf->line_store.flags & ML_EMPTY))
                        ml_remove_line(buf->line_store.line_count, 0);
                    buf_move_lines(saved, buf);
                }
            } else {
                // The text now equals the file, and the undo information describes lines that no
                // longer exist, so it is freed.
                buf->modified = 0;
                u_free_all(buf);
                diff_outdated_for_buffer(buf);
            }
        }
        // The command text was allocated by file_read_arg_for_reload and belongs to this function.
        mem_free(ea.command_text);
        if (saved != nullptr) {
            buf_let_go(saved);
            dummy_buffer_wipe(saved);
        }
        if (win != nullptr) {
            // The read's autocommands may have scrolled the window: what
            // they found out about its rows is not for this top line.
            view_set_topline_win(win, topline < buf->line_store.line_count ? topline
                                                                           : buf->line_store.line_count,
                                 win->topfill);
            win->cursor = cursor;
            if (win->cursor.lnum > buf->line_store.line_count)
                win->cursor.lnum = buf->line_store.line_count;
        }
        // The other windows on the buffer, in every tab page, stay inside
        // the text read.
        win_clamp_to_buffer_end(0);
        filestatus_state.buf_reloading = 0;
        // Read-only set before the reload survives only while the file's mode is unchanged; after
        // a mode change the value found by the read stands.
        if (buf->file_mode == old_mode && old_ro)
            buf->p_readonly = 1;
    }
    buf_let_go_borrowed(buf, save_buf, win);
    current_buffer = save_buf;
    if (win != nullptr)
        win_set_buffer(win, save_win_buf);
}

// TRUE unless the file's text equals the buffer's lines.
int buf_differs_from_file(buffer_rec *buf)
{
    // Any failure on the way counts as a difference, so the user is told rather than left with an
    // undetected change.
    int differs = 1;
    buffer_rec *dummy = dummy_buffer_loaded();
    if (dummy == nullptr)
        return 1;
    excmd_arg_rec ea;
    if (file_read_arg_for_reload(&ea, buf) == OK) {
        buffer_rec *save = current_buffer;
        current_buffer = dummy;
        buf_hold(buf);
        buf_hold_borrowed(dummy, save, nullptr);
        // READ_DUMMY keeps this trial read silent and leaves the naming of the dummy alone.
        int ok = file_read_into_buffer(0, 0, MAXLNUM, &ea, READ_NEW | READ_DUMMY,
                                       buf->short_name, buf->full_name);
        buf_let_go_borrowed(dummy, save, nullptr);
        buf_let_go(buf);
        current_buffer = save;
        // Different line counts settle the matter without comparing any text.
        if (ok == OK && dummy->line_store.line_count == buf->line_store.line_count) {
            differs = 0;
            for (linenr_t n = 1; n <= buf->line_store.line_count && !differs; n++) {
                // The line is copied so that the comparison does not depend on the first ml_get
                // result outlasting the second call.
                char_u *a = str_dup(ml_get(buf, n, 0));
                if (a == nullptr || strcmp((char *)a, (char *)ml_get(dummy, n, 0)) != 0)
                    differs = 1;
                mem_free(a);
            }
        }
        mem_free(ea.command_text);
    }
    dummy_buffer_wipe(dummy);
    return differs;
}
