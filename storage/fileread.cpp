// Reading a file into the current buffer: line-end detection, splitting
// into lines, long lines, a missing final line end, and the file message.
#include "storage/fileread.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/cells.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/main.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/window.h"
#include "excmd.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/fileformat.h"
#include "storage/crypt.h"
#include "storage/filestatus.h"
#include "storage/infofile.h"
#include "storage/linestore.h"
#include "storage/swapname.h"
#include "script/eval.h"
#include "script/funcs.h"
#include "storage/bufedit.h"

linenr_t read_no_eol_lnum = 0;

// The longest quoted name in a file message.
constexpr int FILE_MSG_NAME_MAX = 1021;
constexpr int CTRL_Z = 0x1A;
// The redraw level of a whole window.
constexpr int REDRAW_FULL_LEVEL = 40;
// A file of this size or more tells the allocator ahead what its read
// will take (mem_expect).
constexpr off_t READ_EXPECT_SIZE = static_cast<off_t>(8) << 20;

static size_t ustrlen(const char_u *s) { return strlen((const char *)s); }

static void str_append(char_u *dst, int size, const char *text)
{
    size_t len = ustrlen(dst);
    if (len + 1 >= (size_t)size)
        return;
    snprintf((char *)dst + len, (size_t)size - len, "%s", text);
}

void file_message_name(char_u *dst, int size, const char_u *name, buffer_rec *buf)
{
    char_u home[FILE_MSG_NAME_MAX + 1];
    if (name == nullptr)
        snprintf((char *)home, sizeof home, "-stdin-");
    else
        path_home_to_tilde((int)sizeof home, 1, home, name, buf);
    snprintf((char *)dst, (size_t)size, "\"%.*s\" ", size > 4 ? size - 4 : 0, (const char *)home);
}

void file_message_counts(char_u *dst, int size, int add_blank, long lines, long chars)
{
    char tmp[80];
    if (add_blank)
        str_append(dst, size, " ");
    if (opt_shortmess_has('l')) {
        snprintf(tmp, sizeof tmp, "%ldL, %ldC", lines, chars);
    } else {
        char l[40];
        if (lines == 1)
            snprintf(l, sizeof l, "1 line, ");
        else
            snprintf(l, sizeof l, "%ld lines, ", lines);
        if (chars == 1)
            snprintf(tmp, sizeof tmp, "%s1 character", l);
        else
            snprintf(tmp, sizeof tmp, "%s%ld characters", l, chars);
    }
    str_append(dst, size, tmp);
}

// Shows "name" and `text` as one message, overwriting the previous one.
void file_message(buffer_rec *buf, const char_u *name, const char *text, int attr)
{
    if (msg_state.msg_quiet_level > 0)
        return;
    char_u msg[IO_BUFFER_SIZE];
    file_message_name(msg, 946 + 3, name, buf);
    str_append(msg, (int)sizeof msg, text);
    // shown, not kept in the message history; a name too long for the
    // screen loses its front
    msg_state.msg_scrolled_ignore++;
    msg_state.msg_history_blocked++;
    msg_show_attr(attr, msg_truncate_front(1, msg));
    msg_state.msg_history_blocked--;
    msg_state.msg_scrolled_ignore--;
}

void file_read_message_build(char_u *msg, int size, const char_u *name, buffer_rec *buf,
                             const read_info_rec *ri)
{
    file_message_name(msg, size < FILE_MSG_NAME_MAX + 4 ? size : FILE_MSG_NAME_MAX + 4, name,
                      buf);
    size_t base = ustrlen(msg);
    if (ri->readonly)
        str_append(msg, size, opt_shortmess_has('r') ? "[RO]" : "[readonly]");
    if (ri->crypted)
        str_append(msg, size, "[crypted]");
    if (ri->noeol)
        str_append(msg, size, opt_shortmess_has('i') ? "[noeol]" : "[Incomplete last line]");
    if (ri->cr_missing)
        str_append(msg, size, "[CR missing]");
    if (ri->split)
        str_append(msg, size, "[long lines split]");
    if (ri->error)
        str_append(msg, size, "[READ ERRORS]");
    // The format tag names the formats that are not this system's own.
    if (ri->format == EOL_DOS)
        str_append(msg, size, opt_shortmess_has('x') ? "[dos]" : "[dos format]");
    else if (ri->format == EOL_MAC)
        str_append(msg, size, opt_shortmess_has('x') ? "[mac]" : "[mac format]");
    file_message_counts(msg, size, ustrlen(msg) > base, ri->lines, ri->chars);
}

void file_read_mark_info(void)
{
    infofile_load_buffer_marks();
}

// Gives the unnamed current buffer the name of the file read or written.
int buf_name_from_file(const char_u *full, const char_u *short_name)
{
    buffer_rec *buf = current_buffer;
    if (buf->p_buflisted)
        au_fire_event(EVENT_BUFDELETE, 0, nullptr, nullptr, buf);
    if (buf_exists(buf))
        au_fire_event(EVENT_BUFWIPEOUT, 0, nullptr, nullptr, buf);
    if (script_must_abort() || !buf_exists(buf) || buf != current_buffer)
        return FAIL;
    if (buf_set_file_name(0, full, short_name, buf) == OK)
        buf->flags |= BF_NOTEDITED;
    if (!buf_exists(buf))
        return FAIL;
    au_fire_event(EVENT_BUFNEW, 0, nullptr, nullptr, buf);
    if (buf_exists(buf) && buf->p_buflisted)
        au_fire_event(EVENT_BUFADD, 0, nullptr, nullptr, buf);
    if (script_must_abort() || !buf_exists(buf) || buf != current_buffer)
        return FAIL;
    au_detect_filetype_if_unset();
    return OK;
}

// Fills `eap` for re-reading `buf` in its own format; the command text is
// allocated ("e ++ff=unix") and freed by the caller. OK or FAIL.
int file_read_arg_for_reload(excmd_arg_rec *eap, buffer_rec *buf)
{
    memset(eap, 0, sizeof *eap);
    const char *ff = buf->p_fileformat != nullptr ? (const char *)buf->p_fileformat : "";
    size_t len = strlen(ff) + 8;
    char_u *cmd = (char_u *)mem_alloc((uint32_t)len);
    if (cmd == nullptr)
        return FAIL;
    snprintf((char *)cmd, len, "e ++ff=%s", ff);
    eap->command_text = cmd;
    eap->force_fileformat = 7;
    eap->force_binary = buf->p_binary ? 1 : 2;
    return OK;
}

void read_no_eol_shift(linenr_t count)
{
    if (read_no_eol_lnum != 0)
        read_no_eol_lnum += count;
}

// The reader's state while it splits blocks into lines.
struct read_state {
    int fd;
    int flags;
    buffer_rec *buf;
    const char_u *full_name;
    int format;              // EOL_ value in use, or EOL_UNKNOWN
    int try_mac, try_dos, try_unix;
    linenr_t lnum;           // last line appended
    linenr_t skip_count, read_count;
    long filesize;
    int error;
    int cr_missing;          // "[CR missing]" found
    int split;               // long lines split
    int restart;             // dos lines without CR: read again as unix
    int stop;                // enough lines were read
    int interrupted;         // CTRL-C while reading
    int slow;                // a pipe, FIFO or device: wait for data with polling
    linenr_t buf_lnum;       // buffer read: next line of the buffer itself
    linenr_t buf_last;       // buffer read: its last line
    size_t buf_col;          // buffer read: next byte of that line
    int buf_eol;             // buffer read: 'endofline' before the read
    char_u *key;             // deciphering with this key, or NULL
};

// Appends one finished line (NUL-terminated at line[len]).
static void read_add_line(read_state *rs, char_u *line, size_t len)
{
    line[len] = 0;
    if (rs->skip_count > 0) {
        rs->skip_count--;
        return;
    }
    if (!ml_insert_line(rs->lnum, line, (int32_t)len + 1, (rs->flags & READ_NEW) != 0)) {
        rs->error = 1;
        return;
    }
    rs->lnum++;
    if (--rs->read_count == 0)
        rs->stop = 1;
}

// Copies the buffer's own lines into dst for a buffer read: a LF in a line
// becomes NUL, each line ends with LF except a last one without
// 'endofline'. Returns the bytes copied.
static long read_from_buffer(read_state *rs, char_u *dst, long room)
{
    long n = 0;
    while (n < room && rs->buf_lnum <= rs->buf_last) {
        const char_u *line = ml_get(rs->buf, rs->buf_lnum, 0);
        size_t len = ustrlen(line);
        while (rs->buf_col < len && n < room) {
            char_u c = line[rs->buf_col++];
            dst[n++] = c == '\n' ? 0 : c;
        }
        if (rs->buf_col < len)
            break;
        if (rs->buf_lnum < rs->buf_last || rs->buf_eol) {
            if (n >= room)
                break;
            dst[n++] = '\n';
        }
        rs->buf_lnum++;
        rs->buf_col = 0;
    }
    return n;
}

// Chooses the format of the data from the first block.
static int detect_format(read_state *rs, const char_u *data, long size)
{
    int format = EOL_UNKNOWN;
    const char_u *lf = (const char_u *)memchr(data, '\n', (size_t)size);
    if (lf != nullptr && (rs->try_dos || rs->try_unix)) {
        if (!rs->try_unix || (rs->try_dos && lf > data && lf[-1] == '\r'))
            format = EOL_DOS;
        else
            format = EOL_UNIX;
        if (format == EOL_UNIX && rs->try_mac) {
            const char_u *p = lf;
            while (p > data && p[-1] != '\r')
                p--;
            if (p > data) {
                long lfs = 1, crs = 1;
                for (long i = 0; i < size; i++) {
                    if (data[i] == '\n')
                        lfs++;
                    else if (data[i] == '\r')
                        crs++;
                }
                if (crs > lfs)
                    format = EOL_MAC;
            }
        }
    } else if (lf == nullptr && rs->try_mac) {
        format = EOL_MAC;
    }
    if (format == EOL_UNKNOWN)
        format = ff_default_from_list();
    return format;
}

// Stores the bytes from data[from] to data[to] as the line store keeps
// them: a NUL byte of the file becomes NL and, in a mac file, a NL becomes
// CR.
static void convert_line_bytes(char_u *data, long from, long to, int mac)
{
    if (mac) {
        for (long i = from; i < to; i++) {
            if (data[i] == 0)
                data[i] = '\n';
            else if (data[i] == '\n')
                data[i] = '\r';
        }
        return;
    }
    char_u *p = data + from, *e = data + to;
    while (p < e && (p = (char_u *)memchr(p, 0, (size_t)(e - p))) != nullptr)
        *p++ = '\n';
}

// Splits the bytes from data[start] to data[end] into lines; the line in
// progress starts at *line_start. Sets rs->restart for a dos line without
// CR that makes the read start again as unix.
static void split_lines(read_state *rs, char_u *data, long start, long end, long *line_start)
{
    const int mac = rs->format == EOL_MAC;
    long i = start;
    while (i < end && !rs->error && !rs->stop) {
        char_u *hit = (char_u *)memchr(data + i, mac ? '\r' : '\n', (size_t)(end - i));
        long stop = hit != nullptr ? hit - data : end;
        convert_line_bytes(data, i, stop, mac);
        if (hit == nullptr)
            return;
        i = stop + 1;
        long len = stop - *line_start;
        if (rs->format == EOL_DOS) {
            if (len > 0 && data[stop - 1] == '\r') {
                len--;
            } else if (!rs->cr_missing) {
                if (rs->try_unix && !(rs->flags & READ_STDIN)
                    && ((rs->flags & READ_BUFFER) || lseek(rs->fd, 0, SEEK_SET) == 0)) {
                    rs->restart = 1;
                    return;
                }
                rs->cr_missing = 1;
            }
        }
        read_add_line(rs, data + *line_start, (size_t)len);
        *line_start = i;
    }
}

// Deletes the lines appended by a pass that must start again.
static void read_undo_pass(read_state *rs, linenr_t after)
{
    while (rs->lnum > after) {
        ml_remove_line(rs->lnum, 0);
        rs->lnum--;
    }
}

// Reads all blocks of the input. Returns with rs->error set on an error.
// Waits until rs->fd has data (or its end) to read, polling for CTRL-C
// meanwhile; 0 when interrupted.
static int read_wait_ready(read_state *rs)
{
    for (;;) {
        struct pollfd p = {rs->fd, POLLIN, 0};
        if (poll(&p, 1, 100) != 0)
            return 1;  // ready, hung up, or an error that read() reports
        ui_poll_interrupt();
        if (interrupt_flag)
            return 0;
    }
}

// Opens a file for reading; a FIFO without a writer does not block the
// open (reads then wait as for any slow input). -1 on failure.
static int open_for_read(const char *name)
{
    int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        int fl = fcntl(fd, F_GETFL);
        if (fl != -1)
            fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    }
    return fd;
}

// Makes room in *block (of *block_room bytes) for the next read after the
// linerest bytes of an unfinished line at line_start, which move to the
// block's start. *size: the bytes the read may add. FALSE when out of
// memory (an error of the read).
static int read_make_room(read_state *rs, char_u **block, long *block_room, long linerest, long line_start,
                          long *size)
{
    // room for a block's worth of new bytes, or for the rest
    // of a long line up to the longest line the store holds
    // (doubling, so that reading a long line stays linear)
    long want = linerest < READ_BUF_SIZE ? READ_BUF_SIZE - linerest : linerest;
    if (want > ML_MAX_LINE_LEN - linerest)
        want = ML_MAX_LINE_LEN - linerest;
    if (*block != nullptr && want + linerest <= *block_room) {
        // The block at hand has room: the unfinished line moves
        // to its start (a new block per read would leave holes
        // between the line store's blocks).
        if (linerest > 0)
            memmove(*block, *block + line_start, (size_t)linerest);
    } else {
        char_u *nb = (char_u *)lalloc((size_t)(want + linerest + 1), 0);
        while (nb == nullptr && want / 2 >= 10) {
            want /= 2;
            nb = (char_u *)lalloc((size_t)(want + linerest + 1), 0);
        }
        if (nb == nullptr) {
            char msg[80];
            snprintf(msg, sizeof msg, "E342: Out of memory!  (allocating %ld bytes)",
                     want * 2 + linerest + 1);
            emsg_show((const char_u *)msg);
            rs->error = 1;
            return 0;
        }
        if (linerest > 0)
            memmove(nb, *block + line_start, (size_t)linerest);
        mem_free(*block);
        *block = nb;
        *block_room = want + linerest;
    }
    *size = want;
    return 1;
}

static void read_loop(read_state *rs, excmd_arg_rec *eap, linenr_t after, linenr_t skip,
                      linenr_t count, int set_options)
{
    buffer_rec *buf = rs->buf;
    char_u *block = nullptr;
    long block_room = 0;     // bytes the block holds before its NUL
    int restarted = 0;
    for (;;) {
        if (!restarted) {
            if (eap != nullptr && eap->force_fileformat != 0)
                rs->format = buf_fileformat_forced(buf, eap);
            else if (buf->p_binary)
                rs->format = EOL_UNIX;
            else if (opt_global.p_ffs != nullptr && *opt_global.p_ffs != 0)
                rs->format = EOL_UNKNOWN;
            else
                rs->format = buf_fileformat(buf);
        }
        restarted = 0;
        rs->filesize = 0;
        rs->skip_count = skip;
        rs->read_count = count;
        rs->lnum = after;
        rs->restart = 0;
        rs->stop = 0;
        rs->buf_lnum = 1;
        rs->buf_col = 0;
        long linerest = 0;   // unfinished line at the start of the block
        long filled = 0;     // bytes in the block
        long line_start = 0;
        long size = 0;       // room for new bytes
        while (!rs->error && !rs->stop) {
            if (linerest < ML_MAX_LINE_LEN) {
                if (!read_make_room(rs, &block, &block_room, linerest, line_start, &size))
                    break;
                line_start = 0;
                filled = linerest;
                long n;
                if (rs->flags & READ_BUFFER) {
                    n = read_from_buffer(rs, block + linerest, size);
                } else {
                    if (rs->slow && !read_wait_ready(rs)) {
                        rs->interrupted = 1;
                        break;
                    }
                    do
                        n = read(rs->fd, block + linerest, (size_t)size);
                    while (n < 0 && errno == EINTR);
                }
                if (n < 0) {
                    rs->error = 1;
                    break;
                }
                // The first block of a file may start with the header of an
                // encrypted file: the rest is deciphered as it comes.
                if (rs->filesize == 0 && !(rs->flags & READ_BUFFER)) {
                    long skipped = 0;
                    rs->key = crypt_check_header((rs->flags & READ_NEW) != 0, &skipped, &n,
                                                 block + linerest, rs->key);
                }
                if (rs->key != nullptr)
                    crypt_decode(block + linerest, static_cast<size_t>(n));
                if (n == 0)
                    break;
                rs->filesize += n;
                filled = linerest + n;
                if (rs->format == EOL_UNKNOWN) {
                    rs->format = detect_format(rs, block + linerest, n);
                    if (set_options)
                        buf_set_fileformat(rs->format);
                }
                split_lines(rs, block, linerest, filled, &line_start);
            } else {
                // A line longer than the line store holds: end it here.
                rs->split = 1;
                if (rs->format == EOL_DOS && !rs->cr_missing && rs->try_unix
                    && !(rs->flags & READ_STDIN)
                    && ((rs->flags & READ_BUFFER) || lseek(rs->fd, 0, SEEK_SET) == 0)) {
                    rs->restart = 1;
                } else {
                    if (rs->format == EOL_DOS)
                        rs->cr_missing = 1;
                    read_add_line(rs, block + line_start, (size_t)linerest);
                    line_start += linerest;
                    filled = line_start;
                }
            }
            if (rs->restart)
                break;
            linerest = filled - line_start;
            ui_poll_interrupt();
            if (interrupt_flag) {
                rs->interrupted = 1;
                break;
            }
        }
        if (rs->restart) {
            read_undo_pass(rs, after);
            rs->format = EOL_UNIX;
            rs->split = 0;
            if (set_options)
                buf_set_fileformat(EOL_UNIX);
            restarted = 1;
            continue;
        }
        // The last line without a line end.
        if (!rs->error && !rs->stop && !rs->interrupted && linerest > 0) {
            if (rs->format == EOL_DOS && !buf->p_binary && linerest == 1
                && block[line_start] == CTRL_Z) {
                // a CTRL-Z at the end of a dos file is dropped
            } else {
                if (set_options)
                    buf->p_endofline = 0;
                read_add_line(rs, block + line_start, (size_t)linerest);
                read_no_eol_lnum = rs->lnum;
            }
        }
        break;
    }
    mem_free(block);
}

static int is_directory(const char_u *name)
{
    struct stat st;
    return name != nullptr && stat((const char *)name, &st) == 0 && S_ISDIR(st.st_mode);
}

// TRUE when the directory part of `name` exists (or there is none).
static int dir_part_exists(const char_u *name)
{
    const char *slash = strrchr((const char *)name, '/');
    if (slash == nullptr || slash == (const char *)name)
        return 1;
    char dir[NAME_BUFFER_SIZE + 1];
    size_t len = (size_t)(slash - (const char *)name);
    if (len >= sizeof dir)
        return 0;
    memcpy(dir, name, len);
    dir[len] = 0;
    return is_directory((const char_u *)dir);
}

static void remember_format_state(buffer_rec *buf)
{
    buf->start_eol = buf->p_endofline;
    buf->start_fileformat = buf->p_fileformat != nullptr ? buf->p_fileformat[0] : 0;
}

// The state one call of file_read_into_buffer shares between its steps.
struct read_call_rec {
    buffer_rec *buf;
    excmd_arg_rec *eap;
    linenr_t after, skip, count;
    const char_u *short_name, *full_name;
    int newfile, filtering, read_stdin, read_buffer, dummy;
    int set_options;          // the read sets the format options
    int check_readonly;       // 'readonly' follows the file's permission
    int file_writable;
    int16_t save_keep_scroll;
    read_state rs;
};

// What a step returns when the read goes on (else the read's result).
enum { READ_GO_ON = -1 };

// The reading state from the call: the formats 'fileformats' lets the
// read try.
static void read_call_init(read_call_rec *st, int flags)
{
    read_state *rs = &st->rs;
    memset(rs, 0, sizeof *rs);
    rs->fd = -1;
    rs->flags = flags;
    rs->buf = st->buf;
    rs->full_name = st->full_name;
    rs->buf_eol = st->buf->p_endofline;
    const char *ffs = opt_global.p_ffs != nullptr ? (const char *)opt_global.p_ffs : "";
    rs->try_mac = strchr(ffs, 'm') != nullptr;
    rs->try_dos = strchr(ffs, 'd') != nullptr;
    rs->try_unix = strchr(ffs, 'x') != nullptr;
    if (st->eap != nullptr && st->eap->force_fileformat != 0)
        rs->try_mac = rs->try_dos = rs->try_unix = 0;   // "++ff" is not second-guessed
    read_no_eol_lnum = 0;
}

// The buffer takes the file's name with 'cpoptions' "f"; BufReadCmd or
// FileReadCmd autocommands may do the reading instead.
static int read_name_and_read_cmd(read_call_rec *st)
{
    buffer_rec *buf = st->buf;
    if (buf->full_name == nullptr && !st->filtering && st->full_name != nullptr
        && opt_global.p_cpo != nullptr && strchr((const char *)opt_global.p_cpo, 'f') != nullptr && !st->dummy) {
        if (buf_name_from_file(st->full_name, st->short_name) == FAIL)
            return FAIL;
    }
    if (st->short_name == nullptr)
        st->short_name = st->full_name;

    if (!st->filtering && !st->read_stdin && !st->read_buffer) {
        pos_rec save = buf->changed_start_mark;
        buf->changed_start_mark.lnum = st->after == 0 ? 1 : st->after;
        buf->changed_start_mark.col = 0;
        int ran = au_fire_event_cmdarg(st->newfile ? EVENT_BUFREADCMD : EVENT_FILEREADCMD, 0,
                                       st->short_name, st->short_name, buf, st->eap);
        if (ran)
            return script_must_abort() ? FAIL : OK;
        buf->changed_start_mark = save;
    }
    return READ_GO_ON;
}

// The format and binary options of a new read, 'readonly' reset, and the
// file's status remembered for the timestamp check.
static void read_set_options(read_call_rec *st)
{
    buffer_rec *buf = st->buf;
    excmd_arg_rec *eap = st->eap;
    if (st->set_options) {
        if (eap != nullptr && eap->force_fileformat != 0)
            buf_set_fileformat(buf_fileformat_forced(buf, eap));
        else if (opt_global.p_ffs != nullptr && *opt_global.p_ffs != 0)
            buf_set_fileformat(ff_default_from_list());
    }
    if (eap != nullptr && eap->force_binary != 0)
        buf->p_binary = eap->force_binary == 1;
    st->check_readonly = st->newfile && (buf->flags & BF_CHECK_RO);
    if (st->check_readonly && !main_state.readonly_mode)
        buf->p_readonly = 0;

    if (st->newfile && !st->read_stdin && !st->read_buffer) {
        struct stat fst;
        if (st->full_name != nullptr && stat((const char *)st->full_name, &fst) == 0) {
            buf_store_file_status(buf, &fst);
            buf->read_mtime = buf->file_mtime;
        } else {
            buf->file_mtime = buf->read_mtime = 0;
            buf->file_size_low = 0;
            buf->file_mode = 0;
        }
        buf->flags &= (uint16_t)~(BF_NEW | BF_NEW_W);
    }
}

// A file that cannot be opened: a new file (BufNewFile) when it does not
// exist, else "[Permission Denied]".
static int read_missing_file(read_call_rec *st)
{
    buffer_rec *buf = st->buf;
    int err = errno;
    if (!st->newfile)
        return FAIL;
    if (st->full_name == nullptr || err == ENOENT || err == ENOTDIR) {
        buf->flags |= BF_NEW;
        if (!buf_type_not_written(buf))
            swap_open_for_read(st->newfile);
        if (!st->dummy)
            file_message(buf, st->short_name,
                         st->full_name != nullptr && !dir_part_exists(st->full_name)
                             ? "[New DIRECTORY]"
                             : "[New File]",
                         0);
        file_read_mark_info();
        au_fire_event_cmdarg(EVENT_BUFNEWFILE, 0, st->short_name, st->short_name, buf, st->eap);
        if (buf_exists(buf))
            remember_format_state(buf);
        return script_must_abort() ? FAIL : OK;
    }
    file_message(buf, st->short_name, "[Permission Denied]", 0);
    buf->p_readonly = 1;
    return FAIL;
}

// Opens what is read: standard input, the file (not a directory), or
// nothing for the buffer's own lines.
static int read_open_source(read_call_rec *st)
{
    buffer_rec *buf = st->buf;
    read_state *rs = &st->rs;
    st->file_writable = 0;
    if (st->read_stdin) {
        rs->fd = 0;
    } else if (!st->read_buffer) {
        if (is_directory(st->full_name)) {
            file_message(buf, st->short_name, "is a directory", 0);
            buf->p_readonly = 1;
            return FAIL;
        }
        st->file_writable = st->full_name != nullptr && access((const char *)st->full_name, W_OK) == 0;
        rs->fd = st->full_name != nullptr ? open_for_read((const char *)st->full_name) : -1;
    }
    struct stat fd_st;
    rs->slow = rs->fd >= 0 && !st->read_buffer && fstat(rs->fd, &fd_st) == 0 && !S_ISREG(fd_st.st_mode);
    if (rs->fd < 0 && !st->read_buffer)
        return read_missing_file(st);
    return READ_GO_ON;
}

// Before the lines come: 'readonly', the swap file (its dialog may stop
// the read) and the *ReadPre autocommands, which must leave the buffer
// current. On FAIL the file is closed and the no-Enter count is back.
static int read_before_lines(read_call_rec *st)
{
    buffer_rec *buf = st->buf;
    read_state *rs = &st->rs;
    if ((st->check_readonly && !st->file_writable && !st->read_stdin && !st->read_buffer) || buf->is_help)
        buf->p_readonly = 1;
    if (st->set_options) {
        buf->p_endofline = 1;
        buf->start_eol = 1;
    }
    if (!buf_type_not_written(buf))
        swap_open_for_read(st->newfile);
    // A SwapExists autocommand that went to another buffer ends the read:
    // the lines would go to that one.
    if (swap_exists_choice == 2 || buf != current_buffer) {
        if (!st->read_stdin && !st->read_buffer)
            close(rs->fd);
        msg_state.msg_keep_scroll = st->save_keep_scroll;
        return FAIL;
    }

    msg_state.msg_no_enter_count++;
    if (!st->read_buffer) {
        int event = st->filtering ? EVENT_FILTERREADPRE
                    : st->read_stdin ? EVENT_STDINREADPRE
                    : st->newfile    ? EVENT_BUFREADPRE
                                     : EVENT_FILEREADPRE;
        if (au_fire_event_cmdarg(event, 0, st->short_name, st->short_name, buf, st->eap)) {
            // The commands may have wiped `buf` out: 'readonly' is set on
            // whatever buffer is current now.
            int changed = buf != current_buffer || !buf_exists(buf);
            if (script_must_abort() || changed) {
                if (!script_must_abort())
                    emsg_show((const char_u *)"E201: *ReadPre autocommands must not change current buffer");
                if (current_buffer != nullptr)
                    current_buffer->p_readonly = 1;
                msg_state.msg_no_enter_count--;
                if (!st->read_stdin)
                    close(rs->fd);
                return FAIL;
            }
        }
    }
    return READ_GO_ON;
}

// Reads the lines and closes the source; TRUE when the text was
// enciphered.
static int read_lines_and_close(read_call_rec *st)
{
    read_state *rs = &st->rs;
    buffer_rec *buf = st->buf;
    rs->buf_last = st->after;
    // A large file's lines take at least its size in blocks.
    struct stat sb;
    int expecting = !st->read_stdin && !st->read_buffer && fstat(rs->fd, &sb) == 0 && S_ISREG(sb.st_mode)
                    && sb.st_size >= READ_EXPECT_SIZE;
    if (expecting)
        mem_expect(static_cast<size_t>(sb.st_size));
    read_loop(rs, st->eap, st->after, st->skip, st->count, st->set_options);
    if (expecting)
        mem_expect(0);
    int crypted = rs->key != nullptr;
    if (rs->key != nullptr && rs->key != buf->p_key) {
        memset(rs->key, 0, ustrlen(rs->key));
        mem_free(rs->key);
    }
    rs->key = nullptr;
    if (st->set_options)
        remember_format_state(buf);
    if (!st->read_stdin && !st->read_buffer)
        close(rs->fd);
    if (st->read_stdin) {
        close(0);
        if (dup(2) < 0) {
            // nothing to read from; later input still comes from the user interface
        }
    }
    msg_state.msg_no_enter_count--;
    return crypted;
}

// The message that tells what was read: name, flags and line count.
static void read_show_message(read_call_rec *st, linenr_t added, int crypted)
{
    buffer_rec *buf = st->buf;
    read_state *rs = &st->rs;
    char_u msg[IO_BUFFER_SIZE];
    read_info_rec ri = {buf->p_readonly, read_no_eol_lnum != 0, rs->cr_missing,
                        rs->split, rs->error, rs->format, (long)added, rs->filesize, crypted};
    file_read_message_build(msg, (int)sizeof msg, st->short_name, buf, &ri);
    msg_state.msg_scrolled_ignore++;
    // the message fits the screen: a name too long loses its front
    if (st->read_stdin || st->read_buffer) {
        msg_keep_set(0, msg_truncate_front(1, msg));
    } else {
        char_u *shown = msg_show_truncated(1, 0, msg);
        // Scrolled away without a prompt (a typed command line that
        // wrapped): the redraw shows it again on the last row, its front
        // cut off as far as it does not fit there.
        if (shown != nullptr && msgscroll_state.msg_lines_scrolled && !msgscroll_state.msg_enter_pending) {
            long room = opt_derived.showcmd_column - 1;
            long len = static_cast<long>(ustrlen(shown));
            if (len > room && room > 0) {
                shown += len - room;
                *shown = '<';
            }
            if (str_cells(shown) < opt_derived.showcmd_column)
                msg_keep_set(0, shown);
        }
    }
    msg_state.msg_scrolled_ignore--;
}

// After the lines: the empty line of a new buffer goes, the screen and
// marks learn of the new lines, the message, 'readonly' after errors and
// the cursor on the first line read. OK when the read was interrupted.
static int read_after_lines(read_call_rec *st, int was_empty, int crypted)
{
    buffer_rec *buf = st->buf;
    read_state *rs = &st->rs;
    linenr_t after = st->after;
    if (st->newfile && was_empty && rs->lnum > after)
        ml_remove_line(buf->line_store.line_count, 0);
    linenr_t added = rs->lnum - after;
    if (st->newfile || st->read_buffer) {
        screen_request_redraw_buf(REDRAW_FULL_LEVEL, buf);
        fold_mark_buf_stale(buf);
    } else if (added > 0 && buf == current_buffer)
        chg_lines_appended_marks(after, added);
    if (rs->interrupted) {
        if (!st->dummy) {
            file_message(buf, st->short_name, "Interrupted", 0);
            if (st->newfile) {
                buf->p_readonly = 1;
                buf->flags |= BF_READ_INTERRUPTED;
            }
        }
        msg_state.msg_keep_scroll = st->save_keep_scroll;
        file_read_mark_info();
        return OK;
    }
    if (!st->filtering && !st->dummy)
        read_show_message(st, added, crypted);
    if (st->newfile && rs->error)
        buf->p_readonly = 1;
    // A file whose long lines were split is not in the buffer as it is
    // on disk: like a read error, writing it back over the file needs "!".
    if (rs->error || (st->newfile && rs->split))
        buf->flags |= BF_READERR;
    mem_free(buf->uline_text);
    buf->uline_text = nullptr;
    buf->uline_lnum = 0;
    if (current_window != nullptr && current_window->buffer == buf) {
        linenr_t l = after + 1;
        if (l > buf->line_store.line_count)
            l = buf->line_store.line_count;
        current_window->cursor.lnum = l < 1 ? 1 : l;
        const char_u *line = ml_get(buf, current_window->cursor.lnum, 0);
        // the first non-blank; on a line of only blanks its last one (a
        // cursor past the end would leave "x" nothing to delete)
        colnr_t col = 0;
        while ((line[col] == ' ' || line[col] == '\t') && line[col + 1] != 0)
            col++;
        current_window->cursor.col = col;
        current_window->cursor.coladd = 0;
        current_window->wanted_col_stale = 1;
    }
    buf->changed_start_mark.lnum = after + 1;
    buf->changed_start_mark.col = 0;
    buf->changed_end_mark.lnum = after + added;
    buf->changed_end_mark.col = 0;
    return READ_GO_ON;
}

// The read with names the read owns (see file_read_into_buffer).
static int read_into_buffer(linenr_t after, linenr_t skip, linenr_t count,
                            excmd_arg_rec *eap, int flags, const char_u *short_name,
                            const char_u *full_name)
{
    read_call_rec st;
    st.buf = current_buffer;
    st.eap = eap;
    st.after = after;
    st.skip = skip;
    st.count = count;
    st.short_name = short_name;
    st.full_name = full_name;
    st.newfile = (flags & READ_NEW) != 0;
    st.filtering = (flags & READ_FILTER) != 0;
    st.read_stdin = (flags & READ_STDIN) != 0;
    st.read_buffer = (flags & READ_BUFFER) != 0;
    st.dummy = (flags & READ_DUMMY) != 0;
    // Re-reading the buffer's own lines is done to apply a format, so it
    // sets the format options too.
    st.set_options = st.newfile || st.read_buffer || (eap != nullptr && eap->read_edit);
    st.check_readonly = 0;
    st.file_writable = 0;
    read_call_init(&st, flags);
    buffer_rec *buf = st.buf;

    int r = read_name_and_read_cmd(&st);
    if (r != READ_GO_ON)
        return r;
    st.save_keep_scroll = msg_state.msg_keep_scroll;
    msg_state.msg_keep_scroll = (!opt_shortmess_has('o') && !buf->is_help) || opt_global.p_vbs != 0;

    if (st.full_name != nullptr && *st.full_name != 0) {
        size_t len = ustrlen(st.full_name);
        if (st.full_name[len - 1] == '/' || len >= NAME_BUFFER_SIZE) {
            file_message(buf, st.short_name, "Illegal file name", 0);
            msg_state.msg_keep_scroll = st.save_keep_scroll;
            return FAIL;
        }
    }
    read_set_options(&st);
    r = read_open_source(&st);
    if (r != READ_GO_ON) {
        msg_state.msg_keep_scroll = st.save_keep_scroll;
        return r;
    }
    r = read_before_lines(&st);
    if (r != READ_GO_ON)
        return r;

    int was_empty = (buf->line_store.flags & ML_EMPTY) != 0;
    if (!main_state.recovering_swap && !st.filtering && !st.dummy && !st.read_stdin)
        file_message(buf, st.short_name, "", 0);
    int crypted = read_lines_and_close(&st);
    if (!main_state.recovering_swap && read_after_lines(&st, was_empty, crypted) == OK)
        return OK;
    msg_state.msg_keep_scroll = st.save_keep_scroll;
    file_read_mark_info();

    if (!st.read_stdin && !st.read_buffer) {
        int event = st.filtering ? EVENT_FILTERREADPOST
                    : st.newfile ? EVENT_BUFREADPOST
                                 : EVENT_FILEREADPOST;
        au_fire_event_cmdarg(event, 0, st.short_name, st.short_name, buf, eap);
        if (script_must_abort())
            return FAIL;
    }
    if (main_state.recovering_swap && st.rs.error)
        return FAIL;
    return OK;
}

int file_read_into_buffer(linenr_t after, linenr_t skip, linenr_t count,
                          excmd_arg_rec *eap, int flags, const char_u *short_name,
                          const char_u *full_name)
{
    // The names are often the buffer's own, which the read's autocommands
    // may free (":file", ":saveas", a wipe): the read goes on with copies
    // and reports the file it read.
    char_u *own_full = full_name != nullptr ? str_dup(full_name) : nullptr;
    char_u *own_short = short_name != nullptr ? str_dup(short_name) : nullptr;
    int r = FAIL;
    if ((full_name == nullptr || own_full != nullptr) && (short_name == nullptr || own_short != nullptr))
        r = read_into_buffer(after, skip, count, eap, flags, own_short, own_full);
    mem_free(own_full);
    mem_free(own_short);
    return r;
}
