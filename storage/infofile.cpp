// The info file: its name, the line frame (escaped values, error limit),
// the drivers that read it and write it by merging with the file already
// there, the buffer-list section and ":rjubinfo" / ":wjubinfo".
#include "storage/infofile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_complete.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/register.h"
#include "excmd.h"
#include "excmd/arglist.h"
#include "excmd/cmdline.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/substitute.h"
#include "pattern/search.h"
#include "platform/os_services.h"
#include "script/infovars.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/mark.h"

static int16_t infofile_error_count;

static const char *cs(const char_u *s) { return reinterpret_cast<const char *>(s); }
static const char_u *us(const char *s) { return reinterpret_cast<const char_u *>(s); }
static size_t ustrlen(const char_u *s) { return std::strlen(cs(s)); }

constexpr int CTRL_V = 0x16;
// Prefix of the temporary names the new file is written under.
constexpr const char *INFOFILE_TMP_EXT = ".tmp";

int infofile_disabled(void)
{
    return main_state.infofile_name_arg != nullptr && std::strcmp(cs(main_state.infofile_name_arg), "NONE") == 0;
}

char_u *infofile_name(const char_u *name)
{
    if (name != nullptr && *name != 0)
        return str_dup(name);
    const char_u *src = nullptr;
    char_u *from_option = nullptr;
    if (main_state.infofile_name_arg != nullptr && *main_state.infofile_name_arg != 0) {
        src = main_state.infofile_name_arg;
    } else {
        const char_u *p = infofile_param_find('n');
        if (p != nullptr && *p != 0) {
            // The "n" item takes the rest of the option.
            from_option = str_dup(p);
            src = from_option;
        }
    }
    if (src == nullptr)
        src = us("$HOME/_jubinfo");
    char_u *expanded = env_expand_vars_copy(src);
    mem_free(from_option);
    return expanded;
}

int infofile_next_line(infofile_reader_rec *reader)
{
    size_t n = file_read_bytes(reader->line, INFOFILE_LINE_SIZE, reader->fd);
    reader->len = n;
    if (n == 0)
        return 1;
    // The rest of an over-long line is dropped.
    if (reader->line[n - 1] != '\n')
        file_skip_line_rest(reader->fd);
    return 0;
}

void infofile_copy_line(FILE *fd, const infofile_reader_rec *reader)
{
    JUB_ASSERT(reader->len < INFOFILE_LINE_SIZE);
    std::fwrite(reader->line, 1, reader->len, fd);
    if (reader->len == 0 || reader->line[reader->len - 1] != '\n')
        std::fputc('\n', fd);
}

void infofile_skip_line(infofile_reader_rec *reader)
{
    infofile_next_line(reader);
}

int infofile_report_error(const char *prefix, const char *message, const char_u *line)
{
    char buf[1025];
    int n = std::snprintf(buf, sizeof buf, "%sjubinfo: %s in line: ", prefix, message);
    if (n < 0 || static_cast<size_t>(n) >= sizeof buf)
        n = static_cast<int>(sizeof buf) - 1;
    str_copy_max(sizeof buf - static_cast<size_t>(n) - 1, line, reinterpret_cast<char_u *>(buf + n));
    size_t len = std::strlen(buf);
    if (len > 0 && buf[len - 1] == '\n')
        buf[len - 1] = 0;
    emsg_show(us(buf));
    if (++infofile_error_count >= INFOFILE_MAX_ERRORS) {
        emsg_show(us("E136: jubinfo: Too many errors, skipping rest of file"));
        return 1;
    }
    return 0;
}

char_u *infofile_unescape_value(int offset, infofile_reader_rec *reader)
{
    const char_u *start = reader->line + offset;
    char_u *val;
    char_u *text;
    if (start[0] == CTRL_V && char_is_decimal_digit(start[1])) {
        // the length is held at the Number's range, never wrapped
        int32_t len;
        parse_decimal_clamped(const_cast<char_u *>(start + 1), INT32_MAX, &len);
        if (len < 2)
            len = 2;
        val = static_cast<char_u *>(lalloc(static_cast<size_t>(len) + 1, 1));
        if (val == nullptr) {
            // Skip the value line in small pieces.
            file_skip_line_rest(reader->fd);
            return nullptr;
        }
        size_t got = file_read_bytes(val, static_cast<size_t>(len), reader->fd);
        if (got == 0) {
            mem_free(val);
            return nullptr;
        }
        // The rest of a value line longer than announced is dropped.
        if (val[got - 1] != '\n')
            file_skip_line_rest(reader->fd);
        text = val + 1;
    } else {
        val = str_dup(start);
        if (val == nullptr)
            return nullptr;
        text = val;
    }
    // Undo the escapes in place; the value ends at the line end.
    char_u *d = val;
    for (const char_u *s = text; *s != 0 && *s != '\n'; ++s) {
        if (*s == CTRL_V && s[1] != 0) {
            ++s;
            *d++ = *s == 'n' ? '\n' : *s;
        } else {
            *d++ = *s;
        }
    }
    *d = 0;
    return val;
}

// The length of text once escaped.
static size_t escaped_length(const char_u *text)
{
    size_t n = 0;
    for (const char_u *p = text; *p != 0; ++p)
        n += *p == '\n' || *p == CTRL_V ? 2 : 1;
    return n;
}

void infofile_write_escaped(FILE *fd, const char_u *text)
{
    size_t len = escaped_length(text);
    if (len > INFOFILE_LONG_VALUE)
        std::fprintf(fd, "%c%zu\n<", CTRL_V, len + 3);
    for (const char_u *p = text; *p != 0; ++p) {
        if (*p == CTRL_V || *p == '\n')
            std::fputc(CTRL_V, fd);
        std::fputc(*p == '\n' ? 'n' : *p, fd);
    }
    std::fputc('\n', fd);
}

// Reads a "%" line: a buffer of the list of the last run, added only when
// no files were given to edit.
static int read_buffer_line(int writing, infofile_reader_rec *reader)
{
    char_u *val = infofile_unescape_value(1, reader);
    const arglist_rec *args = current_window->arg_list != nullptr ? current_window->arg_list : &arglist_global;
    if (val != nullptr && !writing && args->entries.count == 0
        && infofile_param_find('%') != nullptr) {
        linenr_t lnum = 0;
        colnr_t col = 0;
        char_u *tab = str_find_last_char('\t', val);
        if (tab != nullptr) {
            col = static_cast<colnr_t>(std::atol(cs(tab + 1)));
            *tab = 0;
            tab = str_find_last_char('\t', val);
            if (tab != nullptr) {
                lnum = static_cast<linenr_t>(std::atol(cs(tab + 1)));
                *tab = 0;
            }
        }
        char_u *name = static_cast<char_u *>(mem_alloc(PATH_BUF_SIZE));
        if (name != nullptr)
            path_expand_stored_name(PATH_BUF_SIZE, name, val);
        if (name != nullptr && *name != 0) {
            char cwd[4096];
            const char_u *short_name = name;
            if (getcwd(cwd, sizeof cwd) != nullptr) {
                const char_u *rel = path_after_directory(name, us(cwd));
                if (rel != nullptr && *rel != 0)
                    short_name = rel;
            }
            buffer_rec *buf = buf_find_or_create(name, short_name, 0, BLN_LISTED);
            if (buf != nullptr) {
                buf->last_cursor.lnum = lnum;
                buf->last_cursor.col = col;
                buf_wininfo_store(buf, current_window, lnum, col, 0);
            }
        }
        mem_free(name);
    }
    mem_free(val);
    return infofile_next_line(reader);
}

// Writes the buffer list when 'jubinfo' has "%" (its number limits it).
static void write_buffer_list(FILE *fd)
{
    if (infofile_param_find('%') == nullptr)
        return;
    int limit = infofile_param_number('%');
    infofile_store_last_cursors();
    std::fputs("\n# Buffer list:\n", fd);
    int written = 0;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next) {
        if (limit >= 0 && written >= limit)
            break;
        if (buf->full_name == nullptr || !buf->p_buflisted || buf_type_is_quickfix(buf)
            || infofile_name_is_removable(buf->full_name))
            continue;
        char_u name[PATH_BUF_SIZE + 40];
        path_home_to_tilde(PATH_BUF_SIZE, 1, name, buf->full_name, nullptr);
        size_t len = ustrlen(name);
        std::snprintf(reinterpret_cast<char *>(name + len), sizeof name - len, "\t%ld\t%d",
                      static_cast<long>(buf->last_cursor.lnum), static_cast<int>(buf->last_cursor.col));
        std::fputc('%', fd);
        infofile_write_escaped(fd, name);
        ++written;
    }
}

// A history line: a value in the long form is taken from the next line and
// handed on escaped in one piece.
static int read_history_line(infofile_reader_rec *reader)
{
    const char_u *line = reader->line;
    size_t off = line[0] == '?' && line[1] != 0 ? 2 : 1;
    if (!(line[off] == CTRL_V && char_is_decimal_digit(line[off + 1]))) {
        hist_infofile_read_line(line);
        return infofile_next_line(reader);
    }
    char_u *val = infofile_unescape_value(static_cast<int>(off), reader);
    if (val != nullptr) {
        size_t len = ustrlen(val);
        auto *esc = static_cast<char_u *>(lalloc(off + 2 * len + 2, 1));
        if (esc != nullptr) {
            std::memcpy(esc, line, off);
            char_u *d = esc + off;
            for (const char_u *p = val; *p != 0; ++p) {
                if (*p == CTRL_V || *p == '\n')
                    *d++ = CTRL_V;
                *d++ = *p == '\n' ? 'n' : *p;
            }
            *d = 0;
            hist_infofile_read_line(esc);
            mem_free(esc);
        }
        mem_free(val);
    }
    return infofile_next_line(reader);
}

// Reads the lines before the marks of files, each by its owner; TRUE at
// end of file.
static int dispatch_lines(int force, int writing, infofile_reader_rec *reader)
{
    hist_infofile_begin_read(force ? 9999 : 0);
    int eof = infofile_next_line(reader);
    while (!eof && reader->line[0] != '>') {
        const char_u *line = reader->line;
        switch (line[0]) {
        case '\n': case '\r': case '#': case '+': case '<': case '^': case '|': case '*':
            eof = infofile_next_line(reader);
            break;
        case '!':
            eof = info_read_global_var(writing, reader);
            break;
        case '"':
            eof = reg_infofile_read(force, reader);
            break;
        case '$':
            eof = subst_info_read(force, reader);
            break;
        case '%':
            eof = read_buffer_line(writing, reader);
            break;
        case '&': case '/': case '~':
            search_infofile_read_line(line, force, reader);
            eof = infofile_next_line(reader);
            break;
        case '\'': case '-':
            eof = infofile_read_filemark(force, reader);
            break;
        case ':': case '=': case '?': case '@':
            eof = read_history_line(reader);
            break;
        default:
            if (infofile_report_error("E575: ", "Illegal starting char", line))
                eof = 1;
            else
                eof = infofile_next_line(reader);
            break;
        }
    }
    hist_infofile_merge();
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next)
        filemarks_connect_buffer(buf);
    return eof;
}

// The driver of reading (out NULL) and writing (in the old file or NULL).
static void read_write(int info, int marks, int force, FILE *out, FILE *in)
{
    auto *line = static_cast<char_u *>(lalloc(INFOFILE_LINE_SIZE, 1));
    if (line == nullptr)
        return;
    line[0] = 0;
    infofile_reader_rec reader{line, in, 0};
    int eof = 0;
    if (in != nullptr) {
        if (info) {
            eof = dispatch_lines(force, out != nullptr, &reader);
        } else {
            while (!(eof = infofile_next_line(&reader)) && line[0] != '>') {
            }
        }
    }
    int files = 0;
    if (out != nullptr) {
        std::fprintf(out, "# This jubinfo file was generated by Jub %s.\n", "7.0");
        std::fputs("# You may edit it if you're careful!\n\n", out);
        search_infofile_write(out);
        subst_info_write(out);
        hist_infofile_write(out);
        reg_infofile_write(out);
        info_write_global_vars(out);
        infofile_write_filemarks(out);
        write_buffer_list(out);
        files = infofile_write_mark_history(out);
    }
    if (in != nullptr && marks)
        infofile_merge_mark_history(files, eof, out, &reader);
    mem_free(line);
}

// With 'verbose' set, a verbose message of the name and three tags.
static void verbose_note(const char *fmt, const char_u *name, const char *a, const char *b,
                         const char *c)
{
    if (p_verbose <= 0)
        return;
    verbose_begin();
    msg_show_fmt(fmt, cs(name), a, b, c);
    verbose_end();
}

int infofile_read(int info, int marks, int force, const char_u *name)
{
    if (infofile_disabled())
        return 0;
    char_u *fname = infofile_name(name);
    if (fname == nullptr)
        return 0;
    FILE *fd = std::fopen(cs(fname), "rbe");
    verbose_note("Reading jubinfo file \"%s\"%s%s%s", fname, info ? " info" : "",
                 marks ? " marks" : "", fd == nullptr ? " FAILED" : "");
    mem_free(fname);
    if (fd == nullptr)
        return 0;
    infofile_error_count = 0;
    read_write(info, marks, force, nullptr, fd);
    std::fclose(fd);
    return 1;
}

// How long an exit waits for another editor writing the same info file.
constexpr int INFOFILE_LOCK_WAIT_MS = 10000;

// The temporary names tried in turn: "x.tmp", then "x.tmz" down to
// "x.tma" ("x.tmp" not again): 26 names.
constexpr int INFOFILE_TMP_NAMES = 26;

// The last letter of the i-th temporary name (0 <= i < INFOFILE_TMP_NAMES).
static char_u temp_name_letter(int i)
{
    JUB_ASSERT(i >= 0 && i < INFOFILE_TMP_NAMES);
    if (i == 0)
        return 'p';
    int c = 'z' + 1 - i;
    return static_cast<char_u>(c <= 'p' ? c - 1 : c);
}

// An allocated copy of fname with the temporary extension, or NULL.
static char_u *temp_name_beside(const char_u *fname)
{
    size_t len = ustrlen(fname);
    size_t extlen = std::strlen(INFOFILE_TMP_EXT);
    auto *name = static_cast<char_u *>(lalloc(len + extlen + 1, 1));
    if (name == nullptr)
        return nullptr;
    std::memcpy(name, fname, len);
    std::memcpy(name + len, INFOFILE_TMP_EXT, extlen + 1);
    return name;
}

// Removes the temporary names beside fname that writes killed before they
// were done left behind. Called with the write lock held: a writer under
// the lock is done long before the lock wait is over, and one that could
// not have the lock gave up after that wait, so a temporary file of ours
// last changed longer ago than the lock wait belongs to no write still
// going on. Only plain files of this user are removed.
static void remove_stale_temps(const char_u *fname)
{
    char_u *name = temp_name_beside(fname);
    if (name == nullptr)
        return;
    char_u *letter = name + ustrlen(name) - 1;
    time_t stale_before = std::time(nullptr) - INFOFILE_LOCK_WAIT_MS / 1000;
    for (int i = 0; i < INFOFILE_TMP_NAMES; ++i) {
        *letter = temp_name_letter(i);
        struct stat st;
        if (lstat(cs(name), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid()
            && st.st_mtime < stale_before)
            unlink(cs(name));
    }
    mem_free(name);
}

// Creates the temporary file the new info file is written to: "x.tmp"
// beside fname, or while that exists the first free of "x.tmz" down to
// "x.tma", made exclusively and readable by the user only; when all are
// taken (or none can be made there) a fresh temporary name. Returns the
// open descriptor with its name in *tmp (allocated), or -1 with *tmp the
// last name tried (or NULL).
static int create_temp_beside(const char_u *fname, char_u **tmp)
{
    char_u *name = temp_name_beside(fname);
    *tmp = name;
    if (name == nullptr)
        return -1;
    char_u *letter = name + ustrlen(name) - 1;
    for (int i = 0; i < INFOFILE_TMP_NAMES; ++i) {
        *letter = temp_name_letter(i);
        int fd = open(cs(name), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    char_u *fresh = os_temp_file_name();
    if (fresh == nullptr)
        return -1;
    int fd = open(cs(fresh), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        unlink(cs(fresh));
        mem_free(fresh);
        return -1;
    }
    mem_free(name);
    *tmp = fresh;
    return fd;
}

// Takes the advisory lock on "<fname>.lock", the lock file beside the info
// file, waiting up to INFOFILE_LOCK_WAIT_MS for another editor to let it
// go. Returns the lock's descriptor (closing it unlocks), -1 when the lock
// was not had in time, -2 when no lock file can be made (a folder we may
// not write in: the write fails there on its own). The wait polls: CTRL-C
// ends it (-1), a deadly signal ends the editor, or, when it came while
// the editor exits, the wait (the file is not written).
static int take_write_lock(const char_u *fname)
{
    char_u *lockname = str_concat_new(fname, us(".lock"));
    if (lockname == nullptr)
        return -2;
    int fd = open(cs(lockname), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    mem_free(lockname);
    if (fd < 0)
        return -2;
    for (int waited = 0;; waited += 10) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= INFOFILE_LOCK_WAIT_MS)
            break;
        ui_poll_interrupt();
        if (interrupt_flag || os_deadly_signal())
            break;
        os_sleep_ms(10);
    }
    close(fd);
    return -1;
}

// The write proper, under the lock: merges the file there with what this
// editor holds into a new file and renames it over the old one.
static void infofile_write_locked(int force, const char_u *fname)
{
    FILE *in = std::fopen(cs(fname), "rbe");
    if (in == nullptr && access(cs(fname), F_OK) == 0) {
        // An existing file we cannot read is left alone.
        return;
    }
    // The new file is written beside the old one and moved over it only
    // when complete: a failed write leaves the old file as it was.
    char_u *tmp = nullptr;
    int tfd = create_temp_beside(fname, &tmp);
    FILE *out = tfd >= 0 ? fdopen(tfd, "wb") : nullptr;
    if (out == nullptr) {
        if (tfd >= 0) {
            close(tfd);
            unlink(cs(tmp));
        }
        emsg_show_str("E138: Can't write jubinfo file %s!", cs(tmp != nullptr && in != nullptr ? tmp : fname));
        if (in != nullptr)
            std::fclose(in);
        mem_free(tmp);
        return;
    }
    verbose_note("Writing jubinfo file \"%s\"%s%s%s", fname, "", "", "");
    infofile_error_count = 0;
    read_write(!force, !force, 0, out, in);
    int failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    failed |= std::fclose(out) != 0;
    if (in != nullptr)
        std::fclose(in);
    // An old file read with errors is kept as it was. (A fresh temporary
    // name may lie on another file system: it is copied over then.)
    if (failed || infofile_error_count > 0) {
        unlink(cs(tmp));
        if (failed)
            emsg_show_str("E138: Can't write jubinfo file %s!", cs(tmp));
    } else if (file_rename_or_copy(tmp, fname) != 0) {
        unlink(cs(tmp));
        emsg_show_str("E138: Can't write jubinfo file %s!", cs(fname));
    }
    mem_free(tmp);
}

void infofile_write(int force, const char_u *name)
{
    if (infofile_disabled())
        return;
    char_u *fname = infofile_name(name);
    if (fname == nullptr)
        return;
    // Editors ending at once take turns: each reads, merges and renames
    // under the lock, so none overwrites what another just wrote.
    int lock = take_write_lock(fname);
    if (lock == -1) {
        emsg_show_str("E138: Can't write jubinfo file %s! (another Jub holds its lock)", cs(fname));
        mem_free(fname);
        return;
    }
    if (lock >= 0)
        remove_stale_temps(fname);
    infofile_write_locked(force, fname);
    if (lock >= 0)
        close(lock);
    mem_free(fname);
}

void infofile_load_buffer_marks(void)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr || buf->marks_read)
        return;
    if (p_jubinfo != nullptr && *p_jubinfo != 0)
        infofile_read(0, 1, 0, nullptr);
    buf->marks_read = 1;
}

void ex_info_file_rw(excmd_arg_rec *eap)
{
    if (eap->command_index == CMD_wjubinfo && excmd_refuse_insecure())
        return;
    // An empty 'jubinfo' would keep nothing: "'100" stands in meanwhile.
    char_u *saved = p_jubinfo;
    int replaced = saved == nullptr || *saved == 0;
    if (replaced)
        p_jubinfo = const_cast<char_u *>(us("'100"));
    if (eap->command_index == CMD_wjubinfo) {
        infofile_write(eap->bang, eap->arg);
    } else if (!infofile_read(1, 1, eap->bang, eap->arg)) {
        emsg_show(us("E195: Cannot open jubinfo file for reading"));
    }
    if (replaced)
        p_jubinfo = saved;
}
