// Writing a buffer (or part of it) to a file: the target checks, backups,
// line-end conversion, 'patchmode', putting the old file back when the
// write fails, and the file message.
#include "storage/filewrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "platform/os_services.h"
#include "excmd.h"
#include "excmd/docmd.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/crypt.h"
#include "storage/fileformat.h"
#include "storage/fileread.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"
#include "storage/undo.h"
#include "script/eval.h"
#include "script/funcs.h"

// The small buffer used when the write buffer cannot be allocated.
constexpr int SMALL_BUF_SIZE = 256;
constexpr int BACKUP_COPY_SIZE = 8192;
constexpr int NAME_MAX_LEN = 256;

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static const char_u *us(const char *s) { return reinterpret_cast<const char_u *>(s); }
static size_t ustrlen(const char_u *s) { return strlen(cs(s)); }

static int cpo_has(int c)
{
    return opt_global.p_cpo != nullptr && strchr(cs(opt_global.p_cpo), c) != nullptr;
}

int file_write_bytes(file_write_info_rec *info)
{
    char_u *p = info->buffer;
    int32_t left = info->length;
    while (left > 0) {
        ssize_t n = write(info->handle, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) {
            // A signal cut short a write that waits for a reader (a FIFO,
            // a terminal): CTRL-C ends it, a deadly signal the editor.
            ui_poll_interrupt();
            if (interrupt_flag)
                return FAIL;
            continue;
        }
        if (n <= 0)
            return FAIL;
        p += n;
        left -= static_cast<int32_t>(n);
    }
    return OK;
}

// Writes the len bytes gathered in the write buffer and counts them in
// nchars; len becomes 0. FAIL when the write failed (nothing is counted).
static int write_buffer_flush(file_write_info_rec *info, int32_t *len, long *nchars)
{
    info->length = *len;
    if (info->flags & WRITE_ENCRYPT)
        crypt_encode(info->buffer, static_cast<size_t>(*len));
    if (file_write_bytes(info) == FAIL)
        return FAIL;
    *nchars += *len;
    *len = 0;
    return OK;
}

int file_changed_since_read(buffer_rec *buf, const struct stat *st)
{
    if (buf->read_mtime == 0
        || !time_differs(static_cast<int32_t>(st->st_mtime), buf->read_mtime))
        return OK;
    int16_t save_quiet = msg_state.msg_quiet_level;
    msg_state.msg_quiet_level = 0;
    msg_show_warning(us("WARNING: The file has been changed since reading it!!!"), 1);
    msg_state.msg_quiet_level = save_quiet;
    // the question goes on a line of its own below the warning
    int16_t save_scroll = msg_state.msg_keep_scroll;
    msg_state.msg_keep_scroll = 1;
    msg_state.msg_line_has_text = 1;
    int answer = prompt_yes_no(0, us("Do you really want to write to it"));
    msg_state.msg_keep_scroll = save_scroll;
    return answer == 'n' ? FAIL : OK;
}

// The backup name of `fname` for one 'backupdir' entry ("." is the file's
// own directory), with the extension; NULL when out of memory.
static char_u *backup_name_for(const char_u *fname, const char *entry, size_t entry_len,
                               const char_u *ext)
{
    char dir[NAME_MAX_LEN * 2];
    const char_u *tail = path_tail(fname);
    int dlen = static_cast<int>(tail - fname);
    int elen = static_cast<int>(entry_len);
    if (entry_len == 1 && entry[0] == '.') {
        snprintf(dir, sizeof dir, "%.*s", dlen, cs(fname));
    } else if (entry_len > 2 && entry[0] == '.' && entry[1] == '/') {
        snprintf(dir, sizeof dir, "%.*s%.*s/", dlen, cs(fname), elen - 2, entry + 2);
    } else {
        snprintf(dir, sizeof dir, "%.*s%s", elen, entry,
                 entry_len > 0 && entry[entry_len - 1] == '/' ? "" : "/");
    }
    size_t len = strlen(dir) + ustrlen(tail) + 1;
    char_u *name = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
    if (name == nullptr)
        return nullptr;
    snprintf(reinterpret_cast<char *>(name), len, "%s%s", dir, cs(tail));
    char_u *res = name_with_extension(name, ext);
    mem_free(name);
    return res;
}

// The backup name of `fname` for the 'backupdir' entry at *dirs, which
// moves on to the next entry; NULL when out of memory.
static char_u *backup_next_name(const char **dirs, const char_u *fname, const char_u *ext)
{
    const char *comma = strchr(*dirs, ',');
    size_t elen = comma != nullptr ? static_cast<size_t>(comma - *dirs) : strlen(*dirs);
    char_u *name = backup_name_for(fname, *dirs, elen, ext);
    *dirs = comma != nullptr ? comma + 1 : *dirs + elen;
    return name;
}

// With 'backup' off an existing file of the backup name is kept: the
// character before the extension counts down from 'z' to a free name.
// FALSE when none is free.
static int backup_find_free_name(char_u *name, size_t ext_len)
{
    struct stat st;
    if (opt_global.p_bk || lstat(cs(name), &st) != 0)
        return 1;
    size_t len = ustrlen(name);
    if (len <= ext_len)
        return 0;
    char_u *p = name + len - ext_len - 1;
    *p = 'z';
    while (lstat(cs(name), &st) == 0) {
        if (*p == 'a')
            return 0;
        --*p;
    }
    return 1;
}

// Copies the open file `fd` to `to`, created exclusively with `mode`.
// NULL on success, else the error text; *created is set when `to` exists.
static const char *backup_copy(int fd, const char_u *to, mode_t mode, char_u *copybuf,
                               int *created)
{
    unlink(cs(to));
    int out = open(cs(to), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    *created = out >= 0;
    if (out < 0)
        return "";
    const char *err = nullptr;
    file_write_info_rec info = {static_cast<int32_t>(out), copybuf, 0, 0};
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, copybuf, BACKUP_COPY_SIZE)) > 0) {
        info.length = static_cast<int32_t>(n);
        if (file_write_bytes(&info) == FAIL) {
            err = "E506: Can't write to backup file (add ! to override)";
            break;
        }
    }
    if (close(out) != 0 && err == nullptr)
        err = "E507: Close error for backup file (add ! to override)";
    if (n < 0)
        err = "E508: Can't read file for backup (add ! to override)";
    return err;
}

// Opens name for writing as open() does, but a pipe (FIFO) that nobody
// reads yet does not block the editor: the open is tried again every
// 100 ms until a reader comes or CTRL-C ends the wait (then -1 with
// *interrupted set). The descriptor returned blocks on writes as usual.
static int open_for_writing(const char_u *name, int oflags, mode_t mode, int *interrupted)
{
    *interrupted = 0;
    for (;;) {
        int fd = open(cs(name), oflags | O_NONBLOCK, mode);
        if (fd >= 0) {
            int fl = fcntl(fd, F_GETFL);
            if (fl != -1)
                (void)fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO)
            return -1;
        // The wait ends early when a key comes: CTRL-C among them. Other
        // keys stay for later; with them waiting the loop sleeps instead.
        ui_sleep_ms(100, 0);
        ui_poll_interrupt();
        if (interrupt_flag) {
            *interrupted = 1;
            return -1;
        }
        if (ui_char_available())
            os_sleep_ms(100);
    }
}

// Copies the backup back over `fname` in small pieces. TRUE when done.
static int restore_from_copy(const char_u *backup, const char_u *fname, mode_t mode)
{
    int in = open(cs(backup), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return 0;
    int interrupted;
    int out = open_for_writing(fname, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode & 0777, &interrupted);
    if (out < 0) {
        close(in);
        return 0;
    }
    char_u small[SMALL_BUF_SIZE];
    file_write_info_rec info = {static_cast<int32_t>(out), small, 0, 0};
    ssize_t n;
    int ok = 1;
    while ((n = read(in, small, sizeof small)) > 0) {
        info.length = static_cast<int32_t>(n);
        if (file_write_bytes(&info) == FAIL) {
            ok = 0;
            break;
        }
    }
    close(in);
    if (close(out) != 0)
        ok = 0;
    return ok && n == 0;
}

// Builds "prefix"name" text" as the error of a write.
static void write_error(const char *prefix, const char_u *name, const char *text)
{
    char_u quoted[IO_BUFFER_SIZE];
    file_message_name(quoted, IO_BUFFER_SIZE - 100, name, nullptr);
    char msg[IO_BUFFER_SIZE * 2];
    snprintf(msg, sizeof msg, "%s%s%s", prefix != nullptr ? prefix : "", cs(quoted), text);
    emsg_show(us(msg));
}

// One write in progress: the request and what its steps find and leave for
// the later ones.
struct write_job {
    linenr_t first, last;
    int append, filtering, reset_modified, force;
    excmd_arg_rec *eap;
    // The names written to: the job's own copies, as autocommands may free
    // or change the strings the caller gave (":file", ":saveas", ":cd").
    const char_u *full, *short_name;
    char_u *own_full, *own_short;
    buffer_rec *buf;
    int whole;          // all lines of the buffer
    int crypted;        // written enciphered after the header
    int overwriting;    // the target is the buffer's own file

    char_u small_buf[SMALL_BUF_SIZE];
    char_u *wbuf;       // the write buffer: allocated or small_buf
    int wbuf_size;
    int wbuf_alloc;

    const char *errnum, *errmsg;   // the error reported when the write fails
    char_u *backup;                // the backup made, NULL when none
    int backup_is_copy;            // the backup is a copy; the target stays in place
    int backup_wanted;             // 'writebackup', 'backup' or 'patchmode' asks for one
    int file_existed, newfile, device, writable;
    mode_t old_mode;
    uid_t old_uid;                 // the existing file's owner and group
    gid_t old_gid;
    int have_mode;                 // old_mode, old_uid and old_gid are the existing file's
    int restored;                  // the old file is still there (after a failure)
    int binary, format;            // how the lines were written
    long nchars;
    linenr_t nlines;
    int no_eol;                    // the last line was written without its line end
    int got_int;
    int16_t save_int, save_keep_scroll;
};

// How a step of a write ends: the write goes on, it is over with OK or FAIL
// (the step tidied up), or it failed with job->errmsg to report.
enum write_step { WRITE_ON, WRITE_DONE_OK, WRITE_DONE_FAIL, WRITE_ERROR };

// True when the buffer type is "nofile" or "acwrite": writing such a buffer
// to its own name is left to autocommands.
static int buftype_is_acwrite(const buffer_rec *buf)
{
    return buf->p_buftype != nullptr
           && (strcmp(cs(buf->p_buftype), "nofile") == 0
               || strcmp(cs(buf->p_buftype), "acwrite") == 0);
}

// Updates what the buffer knows of its file once its own file was written.
static void write_mark_file_written(buffer_rec *buf, int append)
{
    ml_upd_block0_time(buf);
    buf->flags &= static_cast<uint16_t>(
        ~(append ? BF_NEW : (BF_NOTEDITED | BF_NEW | BF_READERR | BF_READ_INTERRUPTED)));
}

// A nameless buffer written whole takes the name written to ("F" in
// 'cpoptions'; when appending also "P"). FAIL when naming failed.
static int write_adopt_name(write_job *job)
{
    buffer_rec *buf = job->buf;
    if (buf->full_name != nullptr || !job->reset_modified || !job->whole
        || buf != current_buffer || job->filtering || buftype_is_acwrite(buf))
        return OK;
    if ((job->append && !cpo_has('P')) || !cpo_has('F'))
        return OK;
    if (buf_name_from_file(job->full, job->short_name) == FAIL)
        return FAIL;
    // the file of another loaded buffer is not taken: the write goes on
    // under the name asked for
    if (buf->full_name == nullptr)
        return OK;
    job->full = buf->full_name;
    job->short_name = buf->short_name;
    return OK;
}

// Fires the events before the write. Autocommands may do the write
// themselves, delete the buffer or change its lines (the range follows).
static write_step write_fire_pre_events(write_job *job)
{
    buffer_rec *buf = job->buf;
    const char_u *full = job->full, *short_name = job->short_name;
    int loaded_before = buf->line_store.block_file != nullptr;
    linenr_t old_count = buf->line_store.line_count;
    int acwrite = buftype_is_acwrite(buf);
    int cmd_ran = 0;
    if (job->append) {
        cmd_ran = au_fire_event_cmdarg(EVENT_FILEAPPENDCMD, 0, short_name, full, buf, job->eap);
        if (!cmd_ran && !(acwrite && job->overwriting))
            au_fire_event_cmdarg(EVENT_FILEAPPENDPRE, 0, short_name, full, buf, job->eap);
    } else if (job->filtering) {
        au_fire_event_cmdarg(EVENT_FILTERWRITEPRE, 0, nullptr, full, buf, job->eap);
    } else if (job->reset_modified && job->whole) {
        cmd_ran = au_fire_event_cmdarg(EVENT_BUFWRITECMD, 0, short_name, full, buf, job->eap);
        if (!cmd_ran && !(acwrite && job->overwriting))
            au_fire_event_cmdarg(EVENT_BUFWRITEPRE, 0, short_name, full, buf, job->eap);
    } else {
        cmd_ran = au_fire_event_cmdarg(EVENT_FILEWRITECMD, 0, short_name, full, buf, job->eap);
        if (!cmd_ran && !(acwrite && job->overwriting))
            au_fire_event_cmdarg(EVENT_FILEWRITEPRE, 0, short_name, full, buf, job->eap);
    }
    int no_acwrite = !cmd_ran && !job->filtering && acwrite && job->overwriting;
    if (!buf_exists(buf) || (loaded_before && buf->line_store.block_file == nullptr) || cmd_ran
        || no_acwrite || script_must_abort()) {
        msg_state.msg_no_enter_count--;
        if (no_acwrite || script_must_abort()) {
            if (no_acwrite)
                emsg_show(us("E676: No matching autocommands for acwrite buffer"));
            return WRITE_DONE_FAIL;
        }
        if (cmd_ran && buf_exists(buf)) {
            if (job->overwriting)
                write_mark_file_written(buf, job->append);
            if (job->reset_modified && !job->append && buf->modified
                && (job->overwriting || cpo_has('+')))
                return WRITE_DONE_FAIL;
            return WRITE_DONE_OK;
        }
        emsg_show(us("E203: Autocommands deleted or unloaded buffer to be written"));
        return WRITE_DONE_FAIL;
    }
    linenr_t count = buf->line_store.line_count;
    if (count != old_count) {
        if (job->whole) {
            job->last = count;
        } else if (count > old_count) {
            job->last += count - old_count;
        } else {
            job->last -= old_count - count;
            if (job->last < job->first) {
                emsg_show(us("E204: Autocommand changed number of lines in unexpected way"));
                msg_state.msg_no_enter_count--;
                return WRITE_DONE_FAIL;
            }
        }
    }
    return WRITE_ON;
}

// The error of a target that may not be written: read-only, and whether
// "W" in 'cpoptions' forbids overriding that.
static write_step write_readonly_error(write_job *job)
{
    if (cpo_has('W')) {
        job->errnum = "E504: ";
        job->errmsg = "is read-only (cannot override: \"W\" in 'cpoptions')";
    } else {
        job->errnum = "E505: ";
        job->errmsg = "is read-only (add ! to override)";
    }
    return WRITE_ERROR;
}

// Looks at what is at the target now: nothing (a new file), a directory, a
// device or a file, which must be writable (or forced) and, when it is the
// buffer's own, unchanged since it was read or confirmed by the user.
static write_step write_check_target(write_job *job)
{
    struct stat st;
    if (stat(cs(job->full), &st) != 0) {
        job->newfile = 1;
        return WRITE_ON;
    }
    if (S_ISDIR(st.st_mode)) {
        job->errnum = "E502: ";
        job->errmsg = "is a directory";
        return WRITE_ERROR;
    }
    if (!S_ISREG(st.st_mode)) {
        job->device = 1;
        job->newfile = 1;
        return WRITE_ON;
    }
    job->file_existed = 1;
    job->old_mode = st.st_mode & 07777;
    job->old_uid = st.st_uid;
    job->old_gid = st.st_gid;
    job->have_mode = 1;
    job->writable = access(cs(job->full), W_OK) == 0;
    if (!job->writable && !job->force)
        return write_readonly_error(job);
    if (job->overwriting && file_changed_since_read(job->buf, &st) == FAIL) {
        msg_state.msg_no_enter_count--;
        msg_state.msg_keep_scroll = job->save_keep_scroll;
        if (job->wbuf_alloc)
            mem_free(job->wbuf);
        return WRITE_DONE_FAIL;
    }
    return WRITE_ON;
}

// Copies the target to the first 'backupdir' entry where that works; the
// target itself is then overwritten in place.
static write_step write_backup_by_copy(write_job *job, const char_u *ext)
{
    const char *e509 = "E509: Cannot create backup file (add ! to override)";
    // (a pipe is opened without waiting for a writer: it has nothing to keep)
    int in = open(cs(job->full), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return WRITE_ON;
    int in_flags = fcntl(in, F_GETFL);
    if (in_flags != -1)
        (void)fcntl(in, F_SETFL, in_flags & ~O_NONBLOCK);
    const char *dirs = opt_global.p_bdir != nullptr ? cs(opt_global.p_bdir) : ".";
    char_u *copybuf = static_cast<char_u *>(lalloc(BACKUP_COPY_SIZE + 1, 0));
    const char *berr = copybuf == nullptr ? e509 : nullptr;
    while (copybuf != nullptr && *dirs != 0 && job->backup == nullptr && berr == nullptr) {
        char_u *name = backup_next_name(&dirs, job->full, ext);
        if (name == nullptr) {
            berr = e509;
            break;
        }
        if (!backup_find_free_name(name, ustrlen(ext))) {
            mem_free(name);
            continue;
        }
        int created = 0;
        const char *e = backup_copy(in, name, job->old_mode, copybuf, &created);
        if (e == nullptr) {
            chmod(cs(name), job->old_mode & 0777);
            job->backup = name;
        } else {
            if (created)
                unlink(cs(name));
            mem_free(name);
            if (*e != 0)
                berr = e;
        }
    }
    close(in);
    mem_free(copybuf);
    if (job->backup == nullptr && berr == nullptr)
        berr = e509;
    if (berr != nullptr && !job->force) {
        job->errmsg = berr;
        return WRITE_ERROR;
    }
    return WRITE_ON;
}

// Moves the target aside to the first 'backupdir' entry where that works;
// the file is then written anew.
static write_step write_backup_by_rename(write_job *job, const char_u *ext)
{
    if (!job->writable && cpo_has('W'))
        return write_readonly_error(job);
    const char *dirs = opt_global.p_bdir != nullptr ? cs(opt_global.p_bdir) : ".";
    while (*dirs != 0 && job->backup == nullptr) {
        char_u *name = backup_next_name(&dirs, job->full, ext);
        if (name == nullptr)
            break;
        if (backup_find_free_name(name, ustrlen(ext)) && file_rename_or_copy(job->full, name) == 0)
            job->backup = name;
        else
            mem_free(name);
    }
    if (job->backup == nullptr && !job->force) {
        job->errmsg = "E510: Can't make backup file (add ! to override)";
        return WRITE_ERROR;
    }
    return WRITE_ON;
}

// TRUE when a file made anew beside the target can be given the target's
// owner, group and mode: a scratch file is made in its directory and
// given them, then removed.
static int write_new_file_keeps_owner(const write_job *job)
{
    const char_u *tail = path_tail(job->full);
    size_t dirlen = static_cast<size_t>(tail - job->full);
    static const char probe[] = ".jubXXXXXX";
    char_u *name = static_cast<char_u *>(lalloc(dirlen + sizeof probe, 0));
    if (name == nullptr)
        return 0;
    std::memcpy(name, job->full, dirlen);
    std::memcpy(name + dirlen, probe, sizeof probe);
    int fd = mkstemp(reinterpret_cast<char *>(name));
    int keeps = 0;
    if (fd >= 0) {
        struct stat st;
        keeps = fchown(fd, job->old_uid, job->old_gid) == 0 && fchmod(fd, job->old_mode & 07777) == 0 && fstat(fd, &st) == 0 && st.st_uid == job->old_uid
                && st.st_gid == job->old_gid && (st.st_mode & 07777) == (job->old_mode & 07777);
        close(fd);
        unlink(cs(name));
    }
    mem_free(name);
    return keeps;
}

// Makes the backup of an existing file when one is wanted: by copy when
// 'backupcopy' says so, when appending, or when the file is a symbolic
// link or has other hard links (moving it aside would leave the link
// pointing at the old text), and with "auto" also when a new file could
// not get the old one's owner, group or mode; else by moving the file
// aside.
static write_step write_make_backup(write_job *job)
{
    int make_backup = (!job->append || (opt_global.p_pm != nullptr && *opt_global.p_pm != 0)) && !job->filtering
                      && job->file_existed && job->backup_wanted;
    if (!make_backup)
        return WRITE_ON;
    const char_u *ext = opt_global.p_bex != nullptr && *opt_global.p_bex != 0 ? opt_global.p_bex : us(".bak");
    job->backup_is_copy = (opt_global.p_bkc != nullptr && strstr(cs(opt_global.p_bkc), "yes") != nullptr) || job->append;
    struct stat lst;
    if (!job->backup_is_copy && lstat(cs(job->full), &lst) == 0
        && (S_ISLNK(lst.st_mode) || lst.st_nlink > 1))
        job->backup_is_copy = 1;
    if (!job->backup_is_copy && (opt_derived.backupcopy_flags & BKC_AUTO) && !write_new_file_keeps_owner(job))
        job->backup_is_copy = 1;
    return job->backup_is_copy ? write_backup_by_copy(job, ext)
                               : write_backup_by_rename(job, ext);
}

// Opens the target for writing (a forced write of a file that cannot be
// opened removes it first): the descriptor, or -1 with job->errmsg set.
static int write_open_target(write_job *job)
{
    int oflags = O_WRONLY | O_CLOEXEC
                 | (job->append ? (O_APPEND | (job->force ? O_CREAT : 0)) : (O_CREAT | O_TRUNC));
    mode_t mode = job->have_mode ? (job->old_mode & 0777) : 0666;
    int interrupted;
    int fd = open_for_writing(job->full, oflags, mode, &interrupted);
    if (fd < 0 && !interrupted && !job->append && job->force && !cpo_has('W') && job->file_existed) {
        unlink(cs(job->full));
        fd = open_for_writing(job->full, oflags, mode, &interrupted);
    }
    if (fd < 0 && interrupted) {
        job->got_int = 1;
        if (job->errmsg == nullptr)
            job->errmsg = "Interrupted";
    }
    if (fd < 0 && job->errmsg == nullptr)
        job->errmsg = "E212: Can't open file for writing";
    // A file made anew (the old one moved aside or removed) gets the old
    // one's owner and group where that is allowed.
    struct stat st;
    if (fd >= 0 && job->have_mode && fstat(fd, &st) == 0
        && (st.st_uid != job->old_uid || st.st_gid != job->old_gid)
        && fchown(fd, job->old_uid, job->old_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), job->old_gid) != 0) {
        // Not allowed: the file belongs to the writer.
    }
    return fd;
}

// The length of the run at p, at most n bytes, that is copied as it is:
// up to the first NL (and for the Mac format CR).
static size_t write_plain_run(const char_u *p, size_t n, int mac)
{
    const void *nl = std::memchr(p, '\n', n);
    size_t run = nl != nullptr ? static_cast<size_t>(static_cast<const char_u *>(nl) - p) : n;
    if (mac) {
        const void *cr = std::memchr(p, '\r', run);
        if (cr != nullptr)
            run = static_cast<size_t>(static_cast<const char_u *>(cr) - p);
    }
    return run;
}

// Writes the full write buffer, then looks for an interrupt (a long line
// takes many fills, and each may be stopped). FAIL when the write failed
// or was interrupted (job->got_int set).
static int write_flush_full(write_job *job, file_write_info_rec *info, int32_t *len)
{
    if (write_buffer_flush(info, len, &job->nchars) == FAIL)
        return FAIL;
    ui_poll_interrupt();
    if (!interrupt_flag)
        return OK;
    job->got_int = 1;
    return FAIL;
}

// Writes the lines with the line ends of the format through the write
// buffer, closes fd and gives the file its old mode back. An interrupt is
// looked for each time the buffer fills. FAIL when a
// write or the close failed (the close error is set in job->errmsg).
static int write_lines_out(write_job *job, int fd)
{
    buffer_rec *buf = job->buf;
    excmd_arg_rec *eap = job->eap;
    job->binary = eap != nullptr && eap->force_binary != 0 ? eap->force_binary == 1
                                                           : buf->p_binary;
    job->format = job->binary ? EOL_UNIX : buf_fileformat_forced(buf, eap);
    char_u *wbuf = job->wbuf;
    file_write_info_rec info = {static_cast<int32_t>(fd), wbuf, 0, 0};
    int32_t len = 0;
    int write_failed = 0;
    // An encrypted file: the header, then every byte enciphered.
    job->crypted = !job->filtering && buf->p_key != nullptr && *buf->p_key != 0;
    if (job->crypted) {
        file_write_info_rec head = {static_cast<int32_t>(fd),
                                    reinterpret_cast<char_u *>(const_cast<char *>(CRYPT_MAGIC)),
                                    CRYPT_MAGIC_LEN, 0};
        write_failed = file_write_bytes(&head) == FAIL;
        crypt_init_keys(buf->p_key);
        info.flags |= WRITE_ENCRYPT;
    }
    for (linenr_t lnum = job->first; lnum <= job->last && !write_failed; lnum++) {
        const char_u *p = ml_get(buf, lnum, 0);
        // The line goes in runs copied whole, each looked at no further
        // than the room left in the write buffer, so that a long line is
        // read once; a NL in the text stands for a NUL, and for the Mac
        // format a CR is written as a NL.
        int mac = job->format == EOL_MAC;
        size_t left = ustrlen(p);
        while (left > 0) {
            size_t room = static_cast<size_t>(job->wbuf_size - len);
            size_t run = write_plain_run(p, left < room ? left : room, mac);
            if (run == 0) {
                wbuf[len++] = *p == '\n' ? 0 : '\n';
                run = 1;
            } else {
                std::memcpy(wbuf + len, p, run);
                len += static_cast<int32_t>(run);
            }
            p += run;
            left -= run;
            if (len == job->wbuf_size && write_flush_full(job, &info, &len) == FAIL) {
                write_failed = 1;
                break;
            }
        }
        if (write_failed)
            break;
        job->nlines++;
        if (job->binary && lnum == job->last
            && (lnum == read_no_eol_lnum
                || (lnum == buf->line_store.line_count && !buf->p_endofline))) {
            job->no_eol = 1;
            break;
        }
        const char *eol = job->format == EOL_DOS   ? "\r\n"
                          : job->format == EOL_MAC ? "\r"
                                                   : "\n";
        for (; *eol != 0; eol++) {
            wbuf[len++] = static_cast<char_u>(*eol);
            if (len == job->wbuf_size && write_flush_full(job, &info, &len) == FAIL) {
                write_failed = 1;
                break;
            }
        }
    }
    if (!write_failed && len > 0 && write_buffer_flush(&info, &len, &job->nchars) == FAIL)
        write_failed = 1;
    int close_failed = close(fd) != 0;
    if (close_failed && !write_failed)
        job->errmsg = "E512: Close failed";
    if (job->have_mode)
        chmod(cs(job->full), job->old_mode & 0777);
    return write_failed || close_failed ? FAIL : OK;
}

// After the target could not be opened: a moved backup goes back, a copied
// one is removed when the target is still there (or goes back when not).
static void write_undo_backup(write_job *job)
{
    struct stat now;
    if (job->backup != nullptr) {
        int exists = stat(cs(job->full), &now) == 0;
        if (job->backup_is_copy && exists)
            unlink(cs(job->backup));
        else
            file_rename_or_copy(job->backup, job->full);
        mem_free(job->backup);
        job->backup = nullptr;
    }
    if (!job->newfile)
        job->restored = stat(cs(job->full), &now) == 0;
}

// After writing the lines failed: the backup is put back over the partly
// written file; without a backup the old file is lost.
static void write_restore_original(write_job *job)
{
    if (job->errmsg == nullptr)
        job->errmsg = job->got_int ? "Interrupted" : "E514: write error (file system full?)";
    if (job->backup == nullptr) {
        job->restored = 0;
        return;
    }
    if (job->backup_is_copy) {
        job->restored = restore_from_copy(job->backup, job->full, job->old_mode);
    } else {
        job->restored = file_rename_or_copy(job->backup, job->full) == 0;
        if (job->restored) {
            mem_free(job->backup);
            job->backup = nullptr;
        }
    }
}

// Ends a failed write: reports the error, warns when the old file may be
// lost, and frees what the write held. Always FAIL.
static int write_fail(write_job *job)
{
    buffer_rec *buf = job->buf;
    msg_state.msg_no_enter_count--;
    buf->writing = 0;
    write_error(job->errnum, job->short_name, job->errmsg != nullptr ? job->errmsg : "");
    if (!job->restored) {
        // the line breaks are line breaks; both lines go to the history
        static const char *const warning[] = {"\nWARNING: Original file may be lost or damaged\n",
                                              "don't quit the editor until the file is successfully written!"};
        for (const char *w : warning) {
            msg_history_add(-1, hl_attr_error, us(w));
            msg_put_str_attr(us(w), hl_attr_error);
        }
        struct stat now;
        if (stat(cs(job->full), &now) == 0) {
            buf_store_file_status(buf, &now);
            buf->read_mtime = buf->file_mtime;
        }
    }
    mem_free(job->backup);
    if (job->wbuf_alloc)
        mem_free(job->wbuf);
    msg_state.msg_keep_scroll = job->save_keep_scroll;
    interrupt_flag = static_cast<int16_t>(interrupt_flag || job->save_int);
    return FAIL;
}

// Appends text to the message in msg (of size `size`).
static void message_add(char_u *msg, size_t size, const char *text)
{
    size_t len = ustrlen(msg);
    snprintf(reinterpret_cast<char *>(msg) + len, size - len, "%s", text);
}

// Shows the message of a write: the name, what kind of file, the counts
// and "written" or "appended", each in its short form where 'shortmess'
// asks for it.
static void write_show_message(const write_job *job)
{
    char_u msg[IO_BUFFER_SIZE];
    file_message_name(msg, IO_BUFFER_SIZE - 100, job->short_name, job->buf);
    size_t base = ustrlen(msg);
    if (job->device)
        message_add(msg, sizeof msg, "[Device]");
    else if (job->newfile)
        message_add(msg, sizeof msg, opt_shortmess_has('n') ? "[New]" : "[New File]");
    if (job->no_eol)
        message_add(msg, sizeof msg, opt_shortmess_has('i') ? "[noeol]" : "[Incomplete last line]");
    if (job->format == EOL_DOS)
        message_add(msg, sizeof msg, opt_shortmess_has('x') ? "[dos]" : "[dos format]");
    else if (job->format == EOL_MAC)
        message_add(msg, sizeof msg, opt_shortmess_has('x') ? "[mac]" : "[mac format]");
    if (job->crypted)
        message_add(msg, sizeof msg, "[crypted]");
    file_message_counts(msg, static_cast<int>(sizeof msg), ustrlen(msg) > base,
                        static_cast<long>(job->nlines), job->nchars);
    if (!opt_shortmess_has('W')) {
        if (job->append)
            message_add(msg, sizeof msg, opt_shortmess_has('w') ? " [a]" : " appended");
        else
            message_add(msg, sizeof msg, opt_shortmess_has('w') ? " [w]" : " written");
    }
    // Shown cut to fit and kept, so the redraw after the command shows it again.
    msg_state.msg_scrolled_ignore++;
    msg_show_attr_keep(0, 1, msg);
    msg_state.msg_scrolled_ignore--;
}

// 'patchmode': the first version of the file is kept under the name with
// that extension: the backup is moved there, or, for a new file, an empty
// file is made; the kept file gets the mode of the new one.
static void write_keep_patchmode_original(write_job *job)
{
    char_u *pname = name_with_extension(job->full, opt_global.p_pm);
    struct stat st;
    if (job->backup != nullptr) {
        if (pname == nullptr) {
            emsg_show(us("E205: Patchmode: can't save original file"));
        } else if (stat(cs(pname), &st) != 0
                   && file_rename_or_copy(job->backup, pname) == 0) {
            mem_free(job->backup);
            job->backup = nullptr;
        }
    } else if (pname != nullptr) {
        int pfd = open(cs(pname), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       job->have_mode ? (job->old_mode & 0777) : 0666);
        if (pfd < 0)
            emsg_show(us("E206: patchmode: can't touch empty original file"));
        else
            close(pfd);
    }
    if (pname != nullptr && stat(cs(job->full), &st) == 0)
        chmod(cs(pname), st.st_mode & 0777);
    mem_free(pname);
}

// Ends a write that succeeded: the message, the buffer made unmodified and
// told of its file, 'patchmode', the backup removed unless 'backup' keeps
// it, and the events after the write.
static int write_succeed(write_job *job)
{
    buffer_rec *buf = job->buf;
    msg_state.msg_no_enter_count--;
    if (!job->filtering)
        write_show_message(job);
    if (job->reset_modified && job->whole && !job->append
        && (job->overwriting || cpo_has('+'))) {
        chg_buffer_unchanged(buf, 1);
        chg_tick_without_text(buf);
        u_mark_all_changed(buf);
    }
    if (job->overwriting) {
        write_mark_file_written(buf, job->append);
        struct stat now;
        if (stat(cs(job->full), &now) == 0) {
            buf_store_file_status(buf, &now);
            buf->read_mtime = buf->file_mtime;
        }
        buf->start_eol = buf->p_endofline;
        buf->start_fileformat = buf->p_fileformat != nullptr ? buf->p_fileformat[0] : 0;
    }
    if (opt_global.p_pm != nullptr && *opt_global.p_pm != 0 && job->backup_wanted)
        write_keep_patchmode_original(job);
    if (!opt_global.p_bk && job->backup != nullptr && unlink(cs(job->backup)) != 0)
        emsg_show(us("E207: Can't delete backup file"));
    buf->writing = 0;
    mem_free(job->backup);
    if (job->wbuf_alloc)
        mem_free(job->wbuf);
    msg_state.msg_keep_scroll = job->save_keep_scroll;
    read_no_eol_lnum = 0;
    int event = job->append                         ? EVENT_FILEAPPENDPOST
                : job->filtering                    ? EVENT_FILTERWRITEPOST
                : (job->reset_modified && job->whole) ? EVENT_BUFWRITEPOST
                                                      : EVENT_FILEWRITEPOST;
    au_fire_event_cmdarg(event, 0, job->filtering ? nullptr : job->short_name, job->full, buf,
                         job->eap);
    interrupt_flag = static_cast<int16_t>(interrupt_flag || job->save_int);
    return script_must_abort() ? FAIL : OK;
}

// Makes the job's names copies of `full` and `short_name` (which may be
// the job's present copies). FAIL when out of memory; the old names stay.
static int write_take_names(write_job *job, const char_u *full, const char_u *short_name)
{
    char_u *f = str_dup(full);
    char_u *s = str_dup(short_name);
    if (f == nullptr || s == nullptr) {
        mem_free(f);
        mem_free(s);
        return FAIL;
    }
    mem_free(job->own_full);
    mem_free(job->own_short);
    job->full = job->own_full = f;
    job->short_name = job->own_short = s;
    return OK;
}

// The write from its events on, with the job's own names.
static int write_job_run(write_job *job_in)
{
    write_job &job = *job_in;
    buffer_rec *buf = job.buf;
    linenr_t first = job.first, last = job.last;
    int filtering = job.filtering, reset_modified = job.reset_modified, force = job.force;
    msg_state.msg_no_enter_count++;
    buf->changed_start_mark.lnum = first;
    buf->changed_start_mark.col = 0;
    buf->changed_end_mark.lnum = last;
    buf->changed_end_mark.col = 0;

    write_step step = write_fire_pre_events(&job);
    if (step != WRITE_ON)
        return step == WRITE_DONE_OK ? OK : FAIL;
    // A write of the buffer's own file follows it when autocommands gave
    // the buffer another name: the new name is written and reported.
    if (job.overwriting && buf->full_name != nullptr && buf_name_differs(buf, job.full)) {
        const char_u *short_name = buf->short_name != nullptr ? buf->short_name : buf->full_name;
        if (write_take_names(&job, buf->full_name, short_name) == FAIL) {
            msg_state.msg_no_enter_count--;
            return FAIL;
        }
    }

    job.save_keep_scroll = msg_state.msg_keep_scroll;
    msg_state.msg_keep_scroll = !opt_shortmess_has('o');
    if (!filtering)
        file_message(buf, job.short_name, "", 0);

    job.wbuf = static_cast<char_u *>(lalloc(WRITE_BUF_SIZE, 0));
    job.wbuf_size = WRITE_BUF_SIZE;
    job.wbuf_alloc = job.wbuf != nullptr;
    if (job.wbuf == nullptr) {
        job.wbuf = job.small_buf;
        job.wbuf_size = SMALL_BUF_SIZE;
    }
    job.save_int = interrupt_flag;

    step = write_check_target(&job);
    if (step == WRITE_DONE_FAIL)
        return FAIL;
    if (step == WRITE_ERROR)
        return write_fail(&job);

    job.backup_wanted = (opt_global.p_wb || opt_global.p_bk || (opt_global.p_pm != nullptr && *opt_global.p_pm != 0))
                        && !(opt_global.p_bsk != nullptr && *opt_global.p_bsk != 0
                             && fname_matches_pattern_list(opt_global.p_bsk, job.short_name, job.full));
    job.save_int = interrupt_flag;
    interrupt_flag = 0;
    buf->writing = 1;
    if (write_make_backup(&job) == WRITE_ERROR)
        return write_fail(&job);

    if (force && job.overwriting && !cpo_has('Z'))
        buf->p_readonly = 0;
    if (job.last > buf->line_store.line_count)
        job.last = buf->line_store.line_count;
    if (buf->line_store.flags & ML_EMPTY)
        job.first = job.last + 1;
    if (reset_modified && job.file_existed && job.overwriting
        && buf->line_store.block_file != nullptr)
        ml_preserve_buffer(buf, 0);

    int fd = write_open_target(&job);
    if (fd < 0) {
        write_undo_backup(&job);
        return write_fail(&job);
    }
    if (write_lines_out(&job, fd) == FAIL) {
        write_restore_original(&job);
        return write_fail(&job);
    }
    return write_succeed(&job);
}

int file_write_lines(linenr_t first, linenr_t last, int append, int filtering,
                     int reset_modified, int force, excmd_arg_rec *eap,
                     const char_u *full, const char_u *short_name, buffer_rec *buf)
{
    // No file is written from a secure context (E12) or the sandbox (E48).
    if (full == nullptr || *full == 0 || excmd_refuse_insecure())
        return FAIL;
    if (ustrlen(full) >= NAME_MAX_LEN) {
        emsg_show(us("E75: Name too long"));
        return FAIL;
    }
    write_job job{};
    job.first = first;
    job.last = last;
    job.append = append;
    job.filtering = filtering;
    job.reset_modified = reset_modified;
    job.force = force;
    job.eap = eap;
    job.full = full;
    job.short_name = short_name;
    job.buf = buf;
    job.whole = first == 1 && last == buf->line_store.line_count;
    job.writable = 1;
    job.restored = 1;

    if (write_adopt_name(&job) == FAIL)
        return FAIL;
    if (job.short_name == nullptr)
        job.short_name = job.full;
    job.overwriting = !buf_name_differs(buf, job.full);
    if (write_take_names(&job, job.full, job.short_name) == FAIL)
        return FAIL;
    int r = write_job_run(&job);
    mem_free(job.own_full);
    mem_free(job.own_short);
    return r;
}
