// Message output and the message history: whole messages, the writers at
// the message position, printable transcription, shortening to fit and
// ":messages".
#include "core/message.h"

#include <algorithm>
#include <cstdarg>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/filename.h"
#include "core/format.h"
#include "core/main.h"
#include "display/input.h"
#include "core/memory.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "editing/keynames.h"
#include "editing/typeahead.h"
#include "script/eval.h"
#include "script/vvars.h"
#include "storage/buffer.h"

msg_state_rec msg_state;

// Frees what the state owns, then zeroes it: the start-up values.
void msg_state_reset(void)
{
    while (msg_history_drop_first())
        ;
    mem_free(msg_state.msg_kept_text);
    source_context_forget();
    msg_state = msg_state_rec{};
}

static size_t msg_strlen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

// The shared formatting buffer; allocated here when start-up has not yet.
static char_u *msg_format_buffer(void)
{
    if (io_buffer == nullptr)
        io_buffer = static_cast<char_u *>(lalloc(IO_BUFFER_SIZE, 1));
    return io_buffer;
}

// Room for a message below the command line: the rows from
// cmdline_first_row to the last but one, and the last row up to the
// shown command.
static long msg_room(void)
{
    return static_cast<long>(opt_global.p_lines - msg_state.cmdline_first_row - 1) * opt_global.p_co + opt_derived.showcmd_column;
}

// 1 when 'shortmess' holds the flag c ("T" and "t" are not among those
// its "a" stands for).
static int msg_shortmess_has(int c)
{
    return opt_global.p_shm != nullptr && std::strchr(reinterpret_cast<const char *>(opt_global.p_shm), c) != nullptr;
}

// ---- Whole messages ----

// Shows s in attribute 0, not kept.
int msg_show(const char_u *s) { return msg_show_attr_keep(0, 0, s); }

// Shows s in attr, not kept.
// Set while the kept text is an echo that the history never had.
static int kept_echo;

int msg_show_attr(int attr, const char_u *s) { return msg_show_attr_keep(attr, 0, s); }

// Shows a whole message: history, start, shortened when 'shortmess' asks,
// printable transcription, clearing and ending. With keep, a message that
// fits is kept to be shown again after the next redraw. Returns 1 when no
// wait-for-Enter prompt was needed.
int msg_show_attr_keep(int attr, int keep, const char_u *s)
{
    if (attr == 0)
        vvar_set_string(VV_STATUSMSG, s, -1);
    if (msg_state.msg_nesting_depth >= MSG_MAX_NESTING)
        return 1;
    ++msg_state.msg_nesting_depth;

    if (s != msg_state.msg_kept_text
        || (s[0] != '<'
            && (msg_state.msg_history_last == nullptr
                || std::strcmp(reinterpret_cast<const char *>(s),
                               reinterpret_cast<const char *>(msg_state.msg_history_last->text))
                       != 0)))
        msg_history_add(-1, attr, s);
    if (s == msg_state.msg_kept_text)
        msg_state.msg_kept_text = nullptr;

    msg_begin();
    char_u *t = msg_truncate_copy(0, s);
    const char_u *shown = t != nullptr ? t : s;
    msg_put_printable_attr(shown, attr);
    msg_clear_to_end();
    int r = msg_finish();

    if (keep && r && str_cells(shown) < msg_room())
        msg_keep_set(0, shown);
    mem_free(t);
    --msg_state.msg_nesting_depth;
    return r;
}

void msg_show_kept(void)
{
    char_u *text = msg_state.msg_kept_text;
    if (text == nullptr)
        return;
    // shown as the kept text itself, so the history does not get it twice
    int echo = kept_echo;
    kept_echo = 0;
    msg_state.msg_history_blocked += echo;
    msg_show_attr(msg_state.msg_kept_attr, text);
    msg_state.msg_history_blocked -= echo;
    if (msg_state.msg_kept_text == text)
        msg_state.msg_kept_text = nullptr;
    mem_free(text);
}

// Formats into the shared buffer, then msg_show_attr.
static int msg_show_vfmt(int attr, const char *fmt, va_list ap)
{
    char_u *buf = msg_format_buffer();
    if (buf == nullptr)
        return 1;
    str_format_core(buf, IO_BUFFER_SIZE, fmt, ap, nullptr);
    return msg_show_attr(attr, buf);
}

// Formats into the shared buffer, then msg_show.
int msg_show_fmt(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = msg_show_vfmt(0, fmt, ap);
    va_end(ap);
    return r;
}

// Formats into the shared buffer, then msg_show_attr.
int msg_show_fmt_attr(int attr, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = msg_show_vfmt(attr, fmt, ap);
    va_end(ap);
    return r;
}

// msg_show between the verbose brackets.
int msg_show_verbose(const char_u *s)
{
    verbose_begin();
    int r = msg_show(s);
    verbose_end();
    return r;
}

// msg_show_fmt between the verbose brackets.
int msg_show_verbose_fmt(const char *fmt, ...)
{
    verbose_begin();
    va_list ap;
    va_start(ap, fmt);
    int r = msg_show_vfmt(0, fmt, ap);
    va_end(ap);
    verbose_end();
    return r;
}

// Adds the whole of s to the history, cuts its front to fit and shows the
// rest with the history blocked. Returns the text shown, or NULL when the
// wait-for-Enter prompt was needed. s is changed in place.
char_u *msg_show_truncated(int force, int attr, char_u *s)
{
    msg_history_add(-1, attr, s);
    char_u *t = msg_truncate_front(force, s);
    int16_t blocked = msg_state.msg_history_blocked;
    msg_state.msg_history_blocked = 1;
    int r = msg_show_attr(attr, t);
    msg_state.msg_history_blocked = blocked;
    return r ? t : nullptr;
}

// Keeps a copy of s in attr to be shown after the next redraw (nothing for
// NULL or while messages are quiet).
void msg_keep_echo(const char_u *s)
{
    msg_keep_set(0, s);
    kept_echo = 1;
}

void msg_keep_set(int attr, const char_u *s)
{
    kept_echo = 0;
    char_u *old = msg_state.msg_kept_text;
    msg_state.msg_kept_text = nullptr;
    if (s != nullptr && msg_state.msg_quiet_level == 0)
        msg_state.msg_kept_text = str_dup(s);
    mem_free(old);
    msg_state.msg_kept_is_more = 0;
    msg_state.msg_kept_attr = static_cast<int16_t>(attr);
}

// ---- Starting, ending and clearing ----

// Starts a message on the command-line row, or on a new line when the
// screen scrolls for messages.
void msg_begin(void)
{
    int newline = 0;
    mem_free(msg_state.msg_kept_text);
    msg_state.msg_kept_text = nullptr;

    if (msg_state.msg_keep_scroll == 0 && termout_state.full_screen_active) {
        msg_scrollback_end_line();
        msg_state.msg_cursor_row = msg_state.cmdline_first_row;
        msg_state.msg_cursor_col = static_cast<int16_t>(msg_state.msg_right_to_left ? opt_global.p_co - 1 : 0);
    } else if (msg_state.msg_line_has_text) {
        msg_put_char('\n');
        newline = 1;
        if (main_state.ex_mode_flag != 1)
            msg_state.cmdline_first_row = msg_state.msg_cursor_row;
    }
    if (!msg_state.msg_any_written || msgscroll_state.msg_lines_left < 0)
        msg_begin_here();
    if (msg_state.msg_quiet_level == 0) {
        msg_state.msg_line_has_text = 0;
        term_hide_cursor();
    }
    if (!newline)
        redir_copy_text(-1, reinterpret_cast<const char_u *>("\n"));
}

// Restarts the more-prompt line count at the command-line row.
void msg_begin_here(void)
{
    msgscroll_state.msg_lines_left = msg_state.cmdline_first_row;
    msgscroll_state.msg_from_top = msg_state.cmdline_first_row == 0;
    msg_state.msg_any_written = 0;
}

// Ends a message: gives a pending wait-for-Enter prompt (returns 0), or
// flushes the output (returns 1).
int msg_finish(void)
{
    if (!main_state.exit_in_progress && msgscroll_state.msg_enter_pending && (typeahead_state.editor_mode & 0x08) == 0) {
        msg_wait_enter(0);
        return 0;
    }
    term_flush_output();
    return 1;
}

// On the last row at or right of the shown command, the message needs the
// wait-for-Enter prompt and the mode message a redraw.
void msg_check_last_line(void)
{
    if (msg_state.msg_cursor_row == opt_global.p_lines - 1 && msg_state.msg_cursor_col >= opt_derived.showcmd_column) {
        msgscroll_state.msg_enter_pending = 1;
        statusline_state.mode_msg_dirty = 1;
    }
}

// Clears from the message position to the end of the screen, unless
// messages are quiet.
void msg_clear_to_end(void)
{
    if (msg_state.msg_quiet_level == 0)
        msg_clear_to_end_force();
}

// Blanks the rest of the message row and every row below it.
void msg_clear_to_end_force(void)
{
    if (msg_use_plain_output())
        return;
    if (msg_state.msg_right_to_left)
        screen_paint_rect(msg_state.msg_cursor_row, msg_state.msg_cursor_row + 1, 0,
                          msg_state.msg_cursor_col + 1, ' ', ' ', 0);
    else
        screen_paint_rect(msg_state.msg_cursor_row, msg_state.msg_cursor_row + 1,
                          msg_state.msg_cursor_col, opt_global.p_co, ' ', ' ', 0);
    if (msg_state.msg_cursor_row + 1 < opt_global.p_lines)
        screen_paint_rect(msg_state.msg_cursor_row + 1, opt_global.p_lines, 0, opt_global.p_co, ' ', ' ', 0);
}

// Moves to the start of the command-line row and clears to the end.
void msg_clear_cmdline(void)
{
    msg_state.msg_cursor_row = msg_state.cmdline_first_row;
    msg_state.msg_cursor_col = 0;
    msg_clear_to_end();
}

// Writes spaces until the message column reaches col (at most 'columns' - 1).
void msg_advance_to_col(int col)
{
    if (col >= opt_global.p_co)
        col = opt_global.p_co - 1;
    if (msg_state.msg_quiet_level > 0) {
        msg_state.msg_cursor_col =
            static_cast<int16_t>(msg_state.msg_right_to_left ? opt_global.p_co - 1 - col : col);
        return;
    }
    if (msg_state.msg_right_to_left) {
        while (msg_state.msg_cursor_col > opt_global.p_co - 1 - col) {
            int32_t before = msg_state.msg_cursor_col;
            msg_put_char(' ');
            if (msg_state.msg_cursor_col >= before)
                break;
        }
    } else {
        while (msg_state.msg_cursor_col < col) {
            int32_t before = msg_state.msg_cursor_col;
            msg_put_char(' ');
            if (msg_state.msg_cursor_col <= before)
                break;
        }
    }
}

// ---- Writers ----

// The lowest writer: redirections first, then (unless quiet) the history
// for MSG_HIST, and the screen or the console.
void msg_put_str_len_attr(int len, int attr, const char_u *s)
{
    redir_copy_text(len, s);
    if (msg_state.msg_quiet_level > 0)
        return;
    if ((attr & MSG_HIST) && len < 0)
        msg_history_add(-1, attr & ~MSG_HIST, s);
    attr &= ~MSG_HIST;
    if (msgscroll_state.msg_lines_scrolled && !msg_state.msg_scrolled_ignore)
        msgscroll_state.msg_enter_pending = 1;
    msg_state.msg_any_written = 1;
    if (msg_use_plain_output()) {
        // before the screen exists the text goes to the console, which
        // the screen covers once it is there: it is kept to be shown on it
        if (main_state.startup_state == 2)
            msg_early_keep(len, attr, s);
        msg_plain_write(len, s);
    } else
        msg_screen_write(len, attr, 0, s);
}

void msg_put_str(const char_u *s) { msg_put_str_len_attr(-1, 0, s); }
void msg_put_str_attr(const char_u *s, int attr) { msg_put_str_len_attr(-1, attr, s); }
void msg_put_title(const char_u *s) { msg_put_str_len_attr(-1, hl_attr_title, s); }

// One character; a special key (negative) in its three-byte form.
void msg_put_char(int c) { msg_put_char_attr(c, 0); }

void msg_put_char_attr(int c, int attr)
{
    char_u buf[4];
    if (c < 0) {
        int k = -c;
        buf[0] = 128;
        buf[1] = static_cast<char_u>(k & 0xFF);
        buf[2] = static_cast<char_u>((k >> 8) & 0xFF);
        buf[3] = 0;
    } else {
        buf[0] = static_cast<char_u>(c);
        buf[1] = 0;
    }
    msg_put_str_len_attr(c == 0 ? 1 : -1, attr, buf);
}

// A number in decimal.
void msg_put_number(int32_t n)
{
    char_u buf[24];
    str_format_buf(buf, sizeof buf, "%ld", static_cast<long>(n));
    msg_put_str(buf);
}

// A file name with the home directory as "~".
void msg_put_path_home(const char_u *fname) { msg_put_path_home_attr(fname, 0); }

void msg_put_path_home_attr(const char_u *fname, int attr)
{
    char_u *t = path_home_to_tilde_copy(nullptr, fname);
    msg_put_printable_attr(t != nullptr ? t : fname, attr);
    mem_free(t);
}

void msg_put_path_home_dir(const char_u *fname) { msg_put_path_home_attr(fname, hl_attr_directory); }

void msg_put_printable(const char_u *s) { msg_put_printable_len_attr(-1, 0, s); }
void msg_put_printable_attr(const char_u *s, int attr) { msg_put_printable_len_attr(-1, attr, s); }
int msg_put_printable_len(int len, const char_u *s) { return msg_put_printable_len_attr(len, 0, s); }

// Writes the first len bytes of s (all for -1) with unprintable bytes in
// their printable form, those in the SpecialKey attribute when attr is 0.
// Returns the cells written.
int msg_put_printable_len_attr(int len, int attr, const char_u *s)
{
    if (len < 0)
        len = static_cast<int>(msg_strlen(s));
    if (attr & MSG_HIST) {
        msg_history_add(len, attr & ~MSG_HIST, s);
        attr &= ~MSG_HIST;
    }
    int cells = 0;
    const char_u *run = s;
    for (int i = 0; i < len && s[i] != 0; ++i) {
        const char_u *form = char_to_printable(s[i]);
        int flen = static_cast<int>(msg_strlen(form));
        if (flen > 1) {
            if (&s[i] > run)
                msg_put_str_len_attr(static_cast<int>(&s[i] - run), attr, run);
            char_u copy[8];
            std::memcpy(copy, form, static_cast<size_t>(flen) + 1);
            msg_put_str_len_attr(-1, attr == 0 ? hl_attr_special_key : attr, copy);
            run = &s[i + 1];
        }
        cells += flen;
    }
    const char_u *end = s;
    while (end - s < len && *end != 0)
        ++end;
    if (end > run)
        msg_put_str_len_attr(static_cast<int>(end - run), attr, run);
    return cells;
}

const char_u *msg_put_printable_run(int attr, const char_u *p)
{
    size_t run = char_run_shown_as_itself(p, INT_MAX);
    if (run < 2)
        return msg_put_char_printable(attr, p);
    msg_put_str_len_attr(static_cast<int>(run), attr, p);
    return p + run;
}

// Writes the printable form of the byte at p; returns p + 1.
const char_u *msg_put_char_printable(int attr, const char_u *p)
{
    char_u copy[8];
    const char_u *form = char_to_printable(*p);
    std::memcpy(copy, form, msg_strlen(form) + 1);
    msg_put_str_attr(copy, attr);
    return p + 1;
}

// The printable form of the character or special key at *pp (three-byte
// form: 128, class, key; class 252 carries modifiers for the next key),
// advancing *pp. Special keys, modified keys, wide characters and, with
// flag, a space come back as their angle-bracket name.
const char_u *key_printable_at(const char_u **pp, int flag)
{
    static char_u single[8];
    const char_u *p = *pp;
    int modifiers = 0;
    int c;

    while (p[0] == 128 && p[1] == 252 && p[2] != 0) {
        modifiers |= p[2];
        p += 3;
    }
    if (p[0] == 128 && p[1] != 0 && p[2] != 0) {
        if (p[1] == 254)
            c = 128;
        else if (p[1] == 255)
            c = 0;
        else
            c = -(p[1] + 256 * p[2]);
        p += 3;
    } else if (*p != 0) {
        c = *p++;
    } else {
        *pp = p;
        single[0] = 0;
        return single;
    }
    *pp = p;
    if (c < 0 || modifiers != 0 || (flag && c == ' '))
        return key_name_string(c, modifiers);
    const char_u *form = char_to_printable(c);
    if (msg_strlen(form) > 1 || c == 0)
        return key_name_string(c, modifiers);
    single[0] = static_cast<char_u>(c);
    single[1] = 0;
    return single;
}

// Writes a text holding special keys in angle-bracket notation; a space
// first or last is written "<Space>". Returns the cells written.
int msg_put_special_keys(int flag, const char_u *s)
{
    int cells = 0;
    const char_u *start = s;
    while (*s != 0) {
        const char_u *piece;
        if (*s == ' ' && (s == start || s[1] == 0)) {
            piece = reinterpret_cast<const char_u *>("<Space>");
            ++s;
        } else {
            piece = key_printable_at(&s, flag);
        }
        char_u copy[64];
        str_copy_max(sizeof copy - 1, piece, copy);
        int n = str_cells(copy);
        msg_put_str_len_attr(-1, n > 1 ? hl_attr_special_key : 0, copy);
        cells += n;
    }
    return cells;
}

// Converts a text with special keys into dst (size bytes); a piece that
// does not fit is left out and the scan goes on.
void str_keys_to_printable(int size, char_u *dst, const char_u *src)
{
    int len = 0;
    dst[0] = 0;
    while (*src != 0) {
        const char_u *piece = key_printable_at(&src, 0);
        int n = static_cast<int>(msg_strlen(piece));
        if (len + n < size) {
            std::memcpy(dst + len, piece, static_cast<size_t>(n));
            len += n;
            dst[len] = 0;
        }
    }
}

// The 'listchars' setting for key, or 0 when it has none; for "tab" the
// two characters are stored in c1 and c2.
static int msg_listchars(const char *key, int *c2)
{
    if (opt_global.p_lcs == nullptr)
        return 0;
    size_t klen = std::strlen(key);
    const char *p = reinterpret_cast<const char *>(opt_global.p_lcs);
    while (*p != 0) {
        if (std::strncmp(p, key, klen) == 0 && p[klen] == ':' && p[klen + 1] != 0) {
            const char *v = p + klen + 1;
            if (c2 != nullptr)
                *c2 = v[1] != 0 && v[1] != ',' ? static_cast<char_u>(v[1]) : ' ';
            return static_cast<char_u>(v[0]);
        }
        const char *comma = std::strchr(p, ',');
        if (comma == nullptr)
            break;
        p = comma + 1;
    }
    return 0;
}

// Writes n copies of the byte c, in pieces rather than a cell at a time.
static void msg_put_run(int c, int n, int attr)
{
    char_u buf[64];
    std::memset(buf, c, sizeof buf);
    while (n > 0 && !interrupt_flag) {
        int k = n < static_cast<int>(sizeof buf) ? n : static_cast<int>(sizeof buf);
        msg_put_str_len_attr(k, attr, buf);
        n -= k;
    }
}

// The longest piece of a printed line written at once: a poll for CTRL-C
// and the deadly signals comes every 200 pieces.
static constexpr size_t MSG_LINE_PIECE = 4096;

// Writes a buffer line; with list set the 'listchars' forms are used for
// tabs, trailing blanks and the end of line. Clears to the end after it.
void msg_put_line_listed(int list, const char_u *line)
{
    int tab2 = 0;
    int tab1 = list ? msg_listchars("tab", &tab2) : 0;
    int eol = list ? msg_listchars("eol", nullptr) : 0;
    int trail = list ? msg_listchars("trail", nullptr) : 0;
    const char_u *trail_start = nullptr;
    int col = 0;
    long ts = current_buffer != nullptr ? current_buffer->p_tabstop : opt_global.p_ts;
    if (ts <= 0)
        ts = 8;

    if (list && trail != 0) {
        const char_u *e = line + msg_strlen(line);
        while (e > line && (e[-1] == ' ' || e[-1] == '\t'))
            --e;
        trail_start = e;
    }
    if (*line == 0 && (!list || eol == 0))
        msg_put_char(' ');

    for (const char_u *p = line; !interrupt_flag; ++p) {
        // a line of many megabytes takes long to write: CTRL-C and the
        // deadly signals are looked for on the way
        break_check_every2000();
        if (*p == 0) {
            if (list && eol != 0) {
                msg_put_char_attr(eol, hl_attr_non_text);
                ++col;
            }
            break;
        }
        if (*p == '\t' && (!list || tab1 != 0)) {
            int n = static_cast<int>(ts - col % ts);
            if (!list) {
                msg_put_run(' ', n, 0);
            } else {
                msg_put_char_attr(tab1, hl_attr_special_key);
                msg_put_run(tab2, n - 1, hl_attr_special_key);
            }
            col += n;
            continue;
        }
        if (list && trail_start != nullptr && p >= trail_start && *p == ' ') {
            msg_put_char_attr(trail, hl_attr_special_key);
            ++col;
            continue;
        }
        // A run of bytes shown as themselves goes out in one piece (up to
        // the trailing blanks that 'list' shows), in pieces of at most
        // MSG_LINE_PIECE bytes so that the poll above still comes often.
        size_t max = list && trail_start != nullptr && trail_start > p ? static_cast<size_t>(trail_start - p)
                                                                        : MSG_LINE_PIECE;
        size_t run = *p == '\t' ? 0 : char_run_shown_as_itself(p, std::min(max, MSG_LINE_PIECE));
        if (run > 1) {
            msg_put_str_len_attr(static_cast<int>(run), 0, p);
            break_check_every200();   // (a piece counts for many bytes)
            col += static_cast<int>(run);
            p += run - 1;
            continue;
        }
        // A Tab after this byte is measured from the cells written for it
        // ("^A" is two).
        const char_u *form = char_to_printable(*p);
        size_t cells = msg_strlen(form);
        if (cells > 1) {
            char_u copy[8];
            std::memcpy(copy, form, cells + 1);
            msg_put_str(copy);
        } else {
            msg_put_char(*p);
        }
        col += static_cast<int>(cells);
    }
    msg_clear_to_end();
}

void msg_put_long_attr(int attr, const char_u *s) { msg_put_long_len_attr(-1, attr, s); }

// Writes a long text; when it does not fit in the columns left (at least
// 20) its start, "..." and its end are written.
void msg_put_long_len_attr(int len, int attr, const char_u *s)
{
    if (len < 0)
        len = static_cast<int>(msg_strlen(s));
    int room = opt_global.p_co - msg_state.msg_cursor_col;
    if (len > room && room >= 20) {
        int half = (room - 3) / 2;
        msg_put_printable_len_attr(half, attr, s);
        msg_put_str_attr(reinterpret_cast<const char_u *>("..."), hl_attr_special_key);
        msg_put_printable_len_attr(half, attr, s + len - half);
    } else {
        msg_put_printable_len_attr(len, attr, s);
    }
}

// The stored word and reply, each byte kept as its value plus 3.
static const char_u msg_stored_word6[] = {'t' + 3, 'o' + 3, 'o' + 3, 'd' + 3, 'l' + 3, 'e' + 3, 0};
static const char_u msg_stored_text[] = {'A' + 3, 'n' + 3, 'd' + 3, ' ' + 3, 'o' + 3, 'n' + 3,
                                         ' ' + 3, 'i' + 3, 't' + 3, ' ' + 3, 'g' + 3, 'o' + 3,
                                         'e' + 3, 's' + 3, '.' + 3, 0};

// When the argument (after blanks) begins with the stored word, compared
// from its last character backwards, writes a line break and the reply.
void msg_put_stored_reply(const char_u *arg)
{
    while (*arg == ' ' || *arg == '\t')
        ++arg;
    for (int i = 5; i >= 0; --i)
        if (arg[i] != msg_stored_word6[i] - 3)
            return;
    msg_put_char('\n');
    char_u out[sizeof msg_stored_text];
    size_t i = 0;
    for (; msg_stored_text[i] != 0; ++i)
        out[i] = static_cast<char_u>(msg_stored_text[i] - 3);
    out[i] = 0;
    msg_put_str(out);
}

// ---- Shortening ----

// A copy of s shortened to fit the room left below the message position
// (start, "...", end), or NULL when nothing is to be done: unless forced,
// only with 'shortmess' "T" while messages do not scroll, no prompt is
// pending, outside Ex mode and with messages shown.
char_u *msg_truncate_copy(int force, const char_u *s)
{
    if (!force
        && (msg_state.msg_keep_scroll || msgscroll_state.msg_enter_pending || !msg_shortmess_has('T')
            || main_state.ex_mode_flag != 0 || msg_state.msg_quiet_level > 0))
        return nullptr;
    long room;
    if (msgscroll_state.msg_lines_scrolled)
        room = static_cast<long>(opt_global.p_lines - msg_state.msg_cursor_row) * opt_global.p_co;
    else
        room = static_cast<long>(opt_global.p_lines - msg_state.msg_cursor_row - 1) * opt_global.p_co + opt_derived.showcmd_column;
    long w = room - 1;
    if (w <= 0 || str_cells(s) <= w)
        return nullptr;
    char_u *buf = static_cast<char_u *>(lalloc(static_cast<size_t>(room + 1), 0));
    if (buf == nullptr)
        return nullptr;
    str_truncate_middle(static_cast<int>(w), buf, s);
    return buf;
}

// Copies s into dst, shortened to width cells by replacing its middle with
// "..." (dst holds width + 1 bytes); a text that fits is copied whole.
void str_truncate_middle(int width, char_u *dst, const char_u *s)
{
    int len = static_cast<int>(msg_strlen(s));
    if (str_cells(s) <= width) {
        std::memcpy(dst, s, static_cast<size_t>(len) + 1);
        return;
    }
    int room = width - 3;
    if (room < 0) {
        // no room for "...": as much of the front as fits
        int n = 0, cells = 0;
        while (n < len && cells + byte_cells(s[n]) <= width)
            cells += byte_cells(s[n++]);
        std::memcpy(dst, s, static_cast<size_t>(n));
        dst[n] = 0;
        return;
    }
    int half = room / 2;
    int cells = 0;
    int e = 0;
    while (e < len && cells + byte_cells(s[e]) < half)
        cells += byte_cells(s[e++]);
    int i = len;
    while (i > 0 && cells + byte_cells(s[i - 1]) <= room)
        cells += byte_cells(s[--i]);
    if (i < e)
        i = e;
    std::memcpy(dst, s, static_cast<size_t>(e));
    std::memcpy(dst + e, "...", 3);
    std::memcpy(dst + e + 3, s + i, static_cast<size_t>(len - i) + 1);
}

// Cuts the front of s in place so that it fits the message room (forced,
// or with 'shortmess' "t" outside Ex mode); the new first byte is "<".
// Returns the new start.
char_u *msg_truncate_front(int force, char_u *s)
{
    long room = msg_room() - 1;
    long len = static_cast<long>(msg_strlen(s));
    if ((force || (msg_shortmess_has('t') && main_state.ex_mode_flag == 0)) && len > room && room > 0) {
        s += len - room;
        *s = '<';
    }
    return s;
}

// ---- History ----

// Adds the first len bytes of s (all for -1) to the history, without
// leading and trailing line breaks; the oldest entries are dropped above
// MSG_HISTORY_MAX.
void msg_history_add(int len, int attr, const char_u *s)
{
    if (msg_state.msg_history_blocked || msg_state.msg_quiet_level > 0 || s == nullptr)
        return;
    while (msg_state.msg_history_count > MSG_HISTORY_MAX)
        msg_history_drop_first();
    if (len < 0)
        len = static_cast<int>(msg_strlen(s));
    while (len > 0 && *s == '\n') {
        ++s;
        --len;
    }
    while (len > 0 && s[len - 1] == '\n')
        --len;
    msg_history_rec *rec = static_cast<msg_history_rec *>(mem_alloc(sizeof(msg_history_rec)));
    if (rec == nullptr)
        return;
    rec->text = str_dup_len(static_cast<uint32_t>(len), s);
    if (rec->text == nullptr) {
        mem_free(rec);
        return;
    }
    rec->next = nullptr;
    rec->attr = static_cast<int16_t>(attr);
    if (msg_state.msg_history_last != nullptr)
        msg_state.msg_history_last->next = rec;
    msg_state.msg_history_last = rec;
    if (msg_state.msg_history_first == nullptr)
        msg_state.msg_history_first = rec;
    ++msg_state.msg_history_count;
}

// Drops the oldest history entry; 0 when the history is empty.
int msg_history_drop_first(void)
{
    msg_history_rec *rec = msg_state.msg_history_first;
    if (rec == nullptr)
        return 0;
    msg_state.msg_history_first = rec->next;
    if (msg_state.msg_history_first == nullptr)
        msg_state.msg_history_last = nullptr;
    mem_free(rec->text);
    mem_free(rec);
    --msg_state.msg_history_count;
    return 1;
}

// ":messages": lists the history, oldest first, each in its attribute.
void ex_messages(void)
{
    int16_t blocked = msg_state.msg_history_blocked;
    msg_state.msg_history_blocked = 1;
    const char *lang = std::getenv("LANG");
    if (lang != nullptr && *lang != 0)
        msg_show_attr(hl_attr_title, "Messages maintainer: the Jub developers");
    for (msg_history_rec *p = msg_state.msg_history_first; p != nullptr && !interrupt_flag;
         p = p->next)
        msg_show_attr(p->attr, p->text);
    msg_state.msg_history_blocked = blocked;
}
