// Writing a buffer (or part of it) to a file: the target checks, backups,
// line-end conversion, 'patchmode', putting the old file back when the
// write fails, and the file message.
#include "storage/filewrite.h"

#include <cerrno>
#include <cstdio>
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
#include "excmd.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/change.h"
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

static size_t ustrlen(const char_u *s) { return strlen((const char *)s); }

static int cpo_has(int c)
{
    return p_cpo != nullptr && strchr((const char *)p_cpo, c) != nullptr;
}

int file_write_bytes(file_write_info_rec *info)
{
    char_u *p = info->buffer;
    int32_t left = info->length;
    while (left > 0) {
        ssize_t n = write(info->handle, p, (size_t)left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FAIL;
        p += n;
        left -= (int32_t)n;
    }
    return OK;
}

// Writes the len bytes gathered in the write buffer and counts them in
// nchars; len becomes 0. FAIL when the write failed (nothing is counted).
static int write_buffer_flush(file_write_info_rec *info, int32_t *len, long *nchars)
{
    info->length = *len;
    if (file_write_bytes(info) == FAIL)
        return FAIL;
    *nchars += *len;
    *len = 0;
    return OK;
}

int file_changed_since_read(buffer_rec *buf, const struct stat *st)
{
    if (buf->read_mtime == 0 || !time_differs((int32_t)st->st_mtime, buf->read_mtime))
        return OK;
    int16_t save_quiet = msg_state.msg_quiet_level;
    msg_state.msg_quiet_level = 0;
    msg_show_warning((const char_u *)"WARNING: The file has been changed since reading it!!!", 1);
    msg_state.msg_quiet_level = save_quiet;
    if (prompt_yes_no(0, (const char_u *)"Do you really want to write to it") == 'n')
        return FAIL;
    return OK;
}

// The backup name of `fname` for one 'backupdir' entry ("." is the file's
// own directory), with the extension; NULL when out of memory.
static char_u *backup_name_for(const char_u *fname, const char *entry, size_t entry_len,
                               const char_u *ext)
{
    char dir[NAME_MAX_LEN * 2];
    const char_u *tail = path_tail(fname);
    size_t dlen = (size_t)(tail - fname);
    if (entry_len == 1 && entry[0] == '.') {
        snprintf(dir, sizeof dir, "%.*s", (int)dlen, (const char *)fname);
    } else if (entry_len > 2 && entry[0] == '.' && entry[1] == '/') {
        snprintf(dir, sizeof dir, "%.*s%.*s/", (int)dlen, (const char *)fname,
                 (int)(entry_len - 2), entry + 2);
    } else {
        snprintf(dir, sizeof dir, "%.*s%s", (int)entry_len, entry,
                 entry_len > 0 && entry[entry_len - 1] == '/' ? "" : "/");
    }
    size_t len = strlen(dir) + ustrlen(tail) + 1;
    char_u *name = (char_u *)mem_alloc((uint32_t)len);
    if (name == nullptr)
        return nullptr;
    snprintf((char *)name, len, "%s%s", dir, (const char *)tail);
    char_u *res = name_with_extension(name, ext);
    mem_free(name);
    return res;
}

// With 'backup' off an existing file of the backup name is kept: the
// character before the extension counts down from 'z' to a free name.
// FALSE when none is free.
static int backup_find_free_name(char_u *name, size_t ext_len)
{
    struct stat st;
    if (p_bk || lstat((const char *)name, &st) != 0)
        return 1;
    size_t len = ustrlen(name);
    if (len <= ext_len)
        return 0;
    char_u *p = name + len - ext_len - 1;
    *p = 'z';
    while (lstat((const char *)name, &st) == 0) {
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
    unlink((const char *)to);
    int out = open((const char *)to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    *created = out >= 0;
    if (out < 0)
        return "";
    const char *err = nullptr;
    file_write_info_rec info = {(int16_t)out, copybuf, 0, 0};
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, copybuf, BACKUP_COPY_SIZE)) > 0) {
        info.length = (int32_t)n;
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

// Copies the backup back over `fname` in small pieces. TRUE when done.
static int restore_from_copy(const char_u *backup, const char_u *fname, mode_t mode)
{
    int in = open((const char *)backup, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return 0;
    int out = open((const char *)fname, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode & 0777);
    if (out < 0) {
        close(in);
        return 0;
    }
    char_u small[SMALL_BUF_SIZE];
    file_write_info_rec info = {(int16_t)out, small, 0, 0};
    ssize_t n;
    int ok = 1;
    while ((n = read(in, small, sizeof small)) > 0) {
        info.length = (int32_t)n;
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
    snprintf(msg, sizeof msg, "%s%s%s", prefix != nullptr ? prefix : "", (const char *)quoted,
             text);
    emsg_show((const char_u *)msg);
}

int file_write_lines(linenr_t first, linenr_t last, int append, int filtering,
                     int reset_modified, int force, excmd_arg_rec *eap,
                     const char_u *full, const char_u *short_name, buffer_rec *buf)
{
    if (full == nullptr || *full == 0)
        return FAIL;
    if (ustrlen(full) >= NAME_MAX_LEN) {
        emsg_show((const char_u *)"E75: Name too long");
        return FAIL;
    }
    // Encryption is not built: a buffer with a 'key' must not reach the
    // disk in the clear.
    if (buf->p_key != nullptr && *buf->p_key != 0) {
        emsg_show((const char_u *)"Cannot write with 'key' set: encryption is not available");
        return FAIL;
    }
    int whole = first == 1 && last == buf->line_store.line_count;

    if (buf->full_name == nullptr && reset_modified && whole && buf == current_buffer
        && !filtering
        && (buf->p_buftype == nullptr
            || (strcmp((char *)buf->p_buftype, "nofile") != 0
                && strcmp((char *)buf->p_buftype, "acwrite") != 0))) {
        if (!(append && !cpo_has('P')) && cpo_has('F')) {
            if (buf_name_from_file(full, short_name) == FAIL)
                return FAIL;
            full = buf->full_name;
            short_name = buf->short_name;
        }
    }
    if (short_name == nullptr)
        short_name = full;
    int overwriting = !buf_name_differs(buf, full);
    int own_names = full == buf->full_name;
    msg_state.msg_no_enter_count++;
    buf->changed_start_mark.lnum = first;
    buf->changed_start_mark.col = 0;
    buf->changed_end_mark.lnum = last;
    buf->changed_end_mark.col = 0;

    // Autocommands may do the write themselves.
    int loaded_before = buf->line_store.block_file != nullptr;
    linenr_t old_count = buf->line_store.line_count;
    int cmd_ran = 0;
    int acwrite = buf->p_buftype != nullptr
                  && (strcmp((char *)buf->p_buftype, "nofile") == 0
                      || strcmp((char *)buf->p_buftype, "acwrite") == 0);
    int no_acwrite = 0;
    if (append) {
        cmd_ran = au_fire_event_cmdarg(EVENT_FILEAPPENDCMD, 0, short_name, full, buf, eap);
        if (!cmd_ran && !(acwrite && overwriting))
            au_fire_event_cmdarg(EVENT_FILEAPPENDPRE, 0, short_name, full, buf, eap);
    } else if (filtering) {
        au_fire_event_cmdarg(EVENT_FILTERWRITEPRE, 0, nullptr, full, buf, eap);
    } else if (reset_modified && whole) {
        cmd_ran = au_fire_event_cmdarg(EVENT_BUFWRITECMD, 0, short_name, full, buf, eap);
        if (!cmd_ran && !(acwrite && overwriting))
            au_fire_event_cmdarg(EVENT_BUFWRITEPRE, 0, short_name, full, buf, eap);
    } else {
        cmd_ran = au_fire_event_cmdarg(EVENT_FILEWRITECMD, 0, short_name, full, buf, eap);
        if (!cmd_ran && !(acwrite && overwriting))
            au_fire_event_cmdarg(EVENT_FILEWRITEPRE, 0, short_name, full, buf, eap);
    }
    if (!cmd_ran && !filtering && acwrite && overwriting)
        no_acwrite = 1;
    if (!buf_exists(buf) || (loaded_before && buf->line_store.block_file == nullptr) || cmd_ran
        || no_acwrite || script_must_abort()) {
        msg_state.msg_no_enter_count--;
        if (no_acwrite || script_must_abort()) {
            if (no_acwrite)
                emsg_show((const char_u *)"E676: No matching autocommands for acwrite buffer");
            return FAIL;
        }
        if (cmd_ran && buf_exists(buf)) {
            if (overwriting) {
                ml_upd_block0_time(buf);
                buf->flags &= (uint16_t)~(append ? BF_NEW : (BF_NOTEDITED | BF_NEW | BF_READERR | BF_READ_INTERRUPTED));
            }
            if (reset_modified && !append && buf->modified
                && (overwriting || cpo_has('+')))
                return FAIL;
            return OK;
        }
        emsg_show((const char_u *)"E203: Autocommands deleted or unloaded buffer to be written");
        return FAIL;
    }
    if (buf->line_store.line_count != old_count) {
        if (whole) {
            last = buf->line_store.line_count;
        } else if (buf->line_store.line_count > old_count) {
            last += buf->line_store.line_count - old_count;
        } else {
            last -= old_count - buf->line_store.line_count;
            if (last < first) {
                emsg_show((const char_u *)"E204: Autocommand changed number of lines in unexpected way");
                msg_state.msg_no_enter_count--;
                return FAIL;
            }
        }
    }
    if (own_names) {
        full = buf->full_name;
        short_name = buf->short_name;
    }

    int16_t save_keep_scroll = msg_state.msg_keep_scroll;
    msg_state.msg_keep_scroll = !opt_shortmess_has('o');
    if (!filtering)
        file_message(buf, short_name, "", 0);

    char_u small_buf[SMALL_BUF_SIZE];
    char_u *wbuf = (char_u *)lalloc(WRITE_BUF_SIZE, 0);
    int wbuf_size = WRITE_BUF_SIZE;
    int wbuf_alloc = wbuf != nullptr;
    if (wbuf == nullptr) {
        wbuf = small_buf;
        wbuf_size = SMALL_BUF_SIZE;
    }

    const char *errnum = nullptr;
    const char *errmsg = nullptr;
    char_u *backup = nullptr;
    int backup_is_copy = 0;
    int file_existed = 0;
    int newfile = 0;
    int device = 0;
    int restored = 1;
    int fd = -1;
    long nchars = 0;
    linenr_t nlines = 0;
    int no_eol = 0;
    mode_t old_mode = 0;
    int have_mode = 0;
    int got_int = 0;
    int16_t save_int = interrupt_flag;
    struct stat st;
    int backup_wanted = 0;
    int make_backup = 0;
    int writable = 1;

    // What is there now.
    if (stat((const char *)full, &st) != 0) {
        newfile = 1;
    } else if (S_ISDIR(st.st_mode)) {
        errnum = "E502: ";
        errmsg = "is a directory";
        goto fail;
    } else if (!S_ISREG(st.st_mode)) {
        device = 1;
        newfile = 1;
    } else {
        file_existed = 1;
        old_mode = st.st_mode & 07777;
        have_mode = 1;
    }
    if (file_existed) {
        writable = access((const char *)full, W_OK) == 0;
        if (!writable && !force) {
            if (cpo_has('W')) {
                errnum = "E504: ";
                errmsg = "is read-only (cannot override: \"W\" in 'cpoptions')";
            } else {
                errnum = "E505: ";
                errmsg = "is read-only (add ! to override)";
            }
            goto fail;
        }
        if (overwriting && file_changed_since_read(buf, &st) == FAIL) {
            msg_state.msg_no_enter_count--;
            msg_state.msg_keep_scroll = save_keep_scroll;
            if (wbuf_alloc)
                mem_free(wbuf);
            return FAIL;
        }
    }

    backup_wanted = (p_wb || p_bk || (p_pm != nullptr && *p_pm != 0))
                    && !(p_bsk != nullptr && *p_bsk != 0
                         && fname_matches_pattern_list(p_bsk, short_name, full));
    save_int = interrupt_flag;
    interrupt_flag = 0;
    buf->writing = 1;
    make_backup = (!append || (p_pm != nullptr && *p_pm != 0)) && !filtering && file_existed
                  && backup_wanted;
    if (make_backup) {
        const char_u *ext = p_bex != nullptr && *p_bex != 0 ? p_bex : (const char_u *)".bak";
        backup_is_copy = (p_bkc != nullptr && strstr((const char *)p_bkc, "yes") != nullptr)
                         || append;
        // Moving a symbolic link or a file with other hard links aside would
        // leave the link pointing at the old text: such files are copied.
        struct stat lst;
        if (!backup_is_copy && lstat((const char *)full, &lst) == 0
            && (S_ISLNK(lst.st_mode) || lst.st_nlink > 1))
            backup_is_copy = 1;
        const char *dirs = p_bdir != nullptr ? (const char *)p_bdir : ".";
        if (backup_is_copy) {
            int in = open((const char *)full, O_RDONLY | O_CLOEXEC);
            if (in >= 0) {
                char_u *copybuf = (char_u *)lalloc(BACKUP_COPY_SIZE + 1, 0);
                const char *berr = copybuf == nullptr ? "E509: Cannot create backup file (add ! to override)" : nullptr;
                while (copybuf != nullptr && *dirs != 0 && backup == nullptr && berr == nullptr) {
                    const char *comma = strchr(dirs, ',');
                    size_t elen = comma != nullptr ? (size_t)(comma - dirs) : strlen(dirs);
                    char_u *name = backup_name_for(full, dirs, elen, ext);
                    dirs = comma != nullptr ? comma + 1 : dirs + elen;
                    if (name == nullptr) {
                        berr = "E509: Cannot create backup file (add ! to override)";
                        break;
                    }
                    if (!backup_find_free_name(name, ustrlen(ext))) {
                        mem_free(name);
                        continue;
                    }
                    int created = 0;
                    const char *e = backup_copy(in, name, old_mode, copybuf, &created);
                    if (e == nullptr) {
                        chmod((const char *)name, old_mode & 0777);
                        backup = name;
                    } else {
                        if (created)
                            unlink((const char *)name);
                        mem_free(name);
                        if (*e != 0)
                            berr = e;
                    }
                }
                close(in);
                mem_free(copybuf);
                if (backup == nullptr && berr == nullptr)
                    berr = "E509: Cannot create backup file (add ! to override)";
                if (berr != nullptr) {
                    if (!force) {
                        errmsg = berr;
                        goto fail;
                    }
                }
            }
        } else {
            if (!writable && cpo_has('W')) {
                errnum = "E504: ";
                errmsg = "is read-only (cannot override: \"W\" in 'cpoptions')";
                goto fail;
            }
            while (*dirs != 0 && backup == nullptr) {
                const char *comma = strchr(dirs, ',');
                size_t elen = comma != nullptr ? (size_t)(comma - dirs) : strlen(dirs);
                char_u *name = backup_name_for(full, dirs, elen, ext);
                dirs = comma != nullptr ? comma + 1 : dirs + elen;
                if (name == nullptr)
                    break;
                if (backup_find_free_name(name, ustrlen(ext))
                    && file_rename_or_copy(full, name) == 0)
                    backup = name;
                else
                    mem_free(name);
            }
            if (backup == nullptr && !force) {
                errmsg = "E510: Can't make backup file (add ! to override)";
                goto fail;
            }
        }
    }

    if (force && overwriting && !cpo_has('Z'))
        buf->p_readonly = 0;

    if (last > buf->line_store.line_count)
        last = buf->line_store.line_count;
    if (buf->line_store.flags & ML_EMPTY)
        first = last + 1;

    if (reset_modified && file_existed && overwriting && buf->line_store.block_file != nullptr)
        ml_preserve_buffer(buf, 0);

    {
        int oflags = O_WRONLY | O_CLOEXEC
                     | (append ? (O_APPEND | (force ? O_CREAT : 0)) : (O_CREAT | O_TRUNC));
        mode_t mode = have_mode ? (old_mode & 0777) : 0666;
        fd = open((const char *)full, oflags, mode);
        if (fd < 0 && !append && force && !cpo_has('W') && file_existed) {
            unlink((const char *)full);
            fd = open((const char *)full, oflags, mode);
        }
        if (fd < 0) {
            if (errmsg == nullptr)
                errmsg = "E212: Can't open file for writing";
            goto fail_before_open;
        }

    }

    {
        int binary = eap != nullptr && eap->force_binary != 0 ? eap->force_binary == 1
                                                                 : buf->p_binary;
        int format = binary ? EOL_UNIX : buf_fileformat_forced(buf, eap);
        file_write_info_rec info = {(int16_t)fd, wbuf, 0, (uint16_t)wbuf_size};
        int32_t len = 0;
        int write_failed = 0;
        for (linenr_t lnum = first; lnum <= last && !write_failed; lnum++) {
            const char_u *p = ml_get(buf, lnum, 0);
            for (; *p != 0; p++) {
                char_u c = *p;
                if (c == '\n')
                    c = 0;
                else if (c == '\r' && format == EOL_MAC)
                    c = '\n';
                wbuf[len++] = c;
                if (len == wbuf_size && write_buffer_flush(&info, &len, &nchars) == FAIL) {
                    write_failed = 1;
                    break;
                }
            }
            if (write_failed)
                break;
            nlines++;
            if (binary && lnum == last
                && (lnum == read_no_eol_lnum
                    || (lnum == buf->line_store.line_count && !buf->p_endofline))) {
                no_eol = 1;
                break;
            }
            const char *eol = format == EOL_DOS ? "\r\n" : format == EOL_MAC ? "\r" : "\n";
            for (; *eol != 0; eol++) {
                wbuf[len++] = (char_u)*eol;
                if (len == wbuf_size) {
                    if (write_buffer_flush(&info, &len, &nchars) == FAIL) {
                        write_failed = 1;
                        break;
                    }
                    if (eol[1] == 0) {
                        ui_poll_interrupt();
                        if (interrupt_flag) {
                            got_int = 1;
                            write_failed = 1;
                            break;
                        }
                    }
                }
            }
        }
        if (!write_failed && len > 0 && write_buffer_flush(&info, &len, &nchars) == FAIL)
            write_failed = 1;
        int close_failed = close(fd) != 0;
        fd = -1;
        if (close_failed && !write_failed)
            errmsg = "E512: Close failed";
        if (have_mode)
            chmod((const char *)full, old_mode & 0777);
        if (write_failed || close_failed)
            goto fail_after_open;
    }
    goto success;

fail_after_open:
    if (errmsg == nullptr)
        errmsg = got_int ? "Interrupted" : "E514: write error (file system full?)";
    if (backup != nullptr) {
        if (backup_is_copy)
            restored = restore_from_copy(backup, full, old_mode);
        else
            restored = file_rename_or_copy(backup, full) == 0;
        if (!backup_is_copy && restored) {
            mem_free(backup);
            backup = nullptr;
        }
    } else {
        restored = 0;
    }
    goto fail;

fail_before_open:
    if (backup != nullptr) {
        struct stat now;
        int exists = stat((const char *)full, &now) == 0;
        if (backup_is_copy) {
            if (!exists)
                file_rename_or_copy(backup, full);
            else
                unlink((const char *)backup);
        } else {
            file_rename_or_copy(backup, full);
        }
        mem_free(backup);
        backup = nullptr;
    }
    if (!newfile) {
        struct stat now;
        restored = stat((const char *)full, &now) == 0;
    }
    goto fail;

success:
    msg_state.msg_no_enter_count--;
    if (!filtering) {
        char_u msg[IO_BUFFER_SIZE];
        file_message_name(msg, IO_BUFFER_SIZE - 100, short_name, buf);
        size_t base = ustrlen(msg);
        auto add = [&](const char *t) {
            size_t l = ustrlen(msg);
            snprintf((char *)msg + l, sizeof msg - l, "%s", t);
        };
        if (device)
            add("[Device]");
        else if (newfile)
            add(opt_shortmess_has('n') ? "[New]" : "[New File]");
        if (no_eol)
            add(opt_shortmess_has('i') ? "[noeol]" : "[Incomplete last line]");
        int binary = eap != nullptr && eap->force_binary != 0 ? eap->force_binary == 1
                                                                 : buf->p_binary;
        int format = binary ? EOL_UNIX : buf_fileformat_forced(buf, eap);
        if (format == EOL_DOS)
            add(opt_shortmess_has('x') ? "[dos]" : "[dos format]");
        else if (format == EOL_MAC)
            add(opt_shortmess_has('x') ? "[mac]" : "[mac format]");
        file_message_counts(msg, sizeof msg, ustrlen(msg) > base, (long)nlines, nchars);
        if (!opt_shortmess_has('W')) {
            if (append)
                add(opt_shortmess_has('w') ? " [a]" : " appended");
            else
                add(opt_shortmess_has('w') ? " [w]" : " written");
        }
        msg_keep_set(0, msg);
        msg_state.msg_scrolled_ignore++;
        msg_show(msg);
        msg_state.msg_scrolled_ignore--;
    }
    if (reset_modified && whole && !append && (overwriting || cpo_has('+'))) {
        chg_buffer_unchanged(buf, 1);
        u_mark_all_changed(buf);
    }
    if (overwriting) {
        ml_upd_block0_time(buf);
        buf->flags &= (uint16_t)~(append ? BF_NEW : (BF_NOTEDITED | BF_NEW | BF_READERR | BF_READ_INTERRUPTED));
        struct stat now;
        if (stat((const char *)full, &now) == 0) {
            buf_store_file_status(buf, &now);
            buf->read_mtime = buf->file_mtime;
        }
        buf->start_eol = buf->p_endofline;
        buf->start_fileformat = buf->p_fileformat != nullptr ? buf->p_fileformat[0] : 0;
    }
    if (p_pm != nullptr && *p_pm != 0 && backup_wanted) {
        char_u *pname = name_with_extension(full, p_pm);
        struct stat pst;
        if (backup != nullptr) {
            if (pname == nullptr)
                emsg_show((const char_u *)"E205: Patchmode: can't save original file");
            else if (stat((const char *)pname, &pst) != 0) {
                if (file_rename_or_copy(backup, pname) == 0) {
                    mem_free(backup);
                    backup = nullptr;
                }
            }
        } else if (pname != nullptr) {
            int pfd = open((const char *)pname, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           have_mode ? (old_mode & 0777) : 0666);
            if (pfd < 0)
                emsg_show((const char_u *)"E206: patchmode: can't touch empty original file");
            else
                close(pfd);
        }
        if (pname != nullptr) {
            struct stat now;
            if (stat((const char *)full, &now) == 0)
                chmod((const char *)pname, now.st_mode & 0777);
        }
        mem_free(pname);
    }
    if (!p_bk && backup != nullptr && unlink((const char *)backup) != 0)
        emsg_show((const char_u *)"E207: Can't delete backup file");
    buf->writing = 0;
    mem_free(backup);
    if (wbuf_alloc)
        mem_free(wbuf);
    msg_state.msg_keep_scroll = save_keep_scroll;
    read_no_eol_lnum = 0;
    {
        int event = append ? EVENT_FILEAPPENDPOST
                    : filtering ? EVENT_FILTERWRITEPOST
                    : (reset_modified && whole) ? EVENT_BUFWRITEPOST
                                                : EVENT_FILEWRITEPOST;
        au_fire_event_cmdarg(event, 0, filtering ? nullptr : short_name, full, buf, eap);
    }
    interrupt_flag = (int16_t)(interrupt_flag || save_int);
    return script_must_abort() ? FAIL : OK;

fail:
    msg_state.msg_no_enter_count--;
    buf->writing = 0;
    if (fd >= 0)
        close(fd);
    write_error(errnum, short_name, errmsg != nullptr ? errmsg : "");
    if (!restored) {
        msg_show_attr(0, (const char_u *)"\nWARNING: Original file may be lost or damaged\n");
        msg_show_attr(0, (const char_u *)"don't quit the editor until the file is successfully written!");
        struct stat now;
        if (stat((const char *)full, &now) == 0) {
            buf_store_file_status(buf, &now);
            buf->read_mtime = buf->file_mtime;
        }
    }
    mem_free(backup);
    if (wbuf_alloc)
        mem_free(wbuf);
    msg_state.msg_keep_scroll = save_keep_scroll;
    interrupt_flag = (int16_t)(interrupt_flag || save_int);
    return FAIL;
}
