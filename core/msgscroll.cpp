// Message scrolling: writing message text on the screen (or the standard
// streams before there is one), the scroll-back of lines that scrolled
// off, the more prompt and the wait-for-Enter prompt.
#include "core/msgscroll.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/dialog.h"
#include "core/format.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/mouse.h"
#include "display/redraw.h"
#include "display/rows.h"
#include "display/screen.h"
#include "display/selection.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "editing/typeahead.h"
#include "script/vvars.h"
#include "syntax/highlight.h"

msgscroll_state_rec msgscroll_state;

// Keys the prompts look at.
static constexpr int KEY_CTRL_C = 3, KEY_BS = 8, KEY_NL = 10, KEY_CR = 13, KEY_CTRL_Y = 25,
                     KEY_ESC = 27;
static constexpr int K_UP = TERMCAP2KEY('k', 'u');
static constexpr int K_DOWN = TERMCAP2KEY('k', 'd');
static constexpr int K_PAGEUP = TERMCAP2KEY('k', 'P');
static constexpr int K_PAGEDOWN = TERMCAP2KEY('k', 'N');
static constexpr int K_BS = TERMCAP2KEY('k', 'b');
static constexpr int K_IGNORE = TERMCAP2KEY(KS_EXTRA, KE_IGNORE);
static constexpr int K_LEFTMOUSE = TERMCAP2KEY(KS_EXTRA, KE_LEFTMOUSE);
static constexpr int K_LEFTMOUSE_NM = TERMCAP2KEY(KS_EXTRA, KE_LEFTMOUSE_NM);
static constexpr int K_MIDDLEMOUSE = TERMCAP2KEY(KS_EXTRA, KE_MIDDLEMOUSE);
static constexpr int K_RIGHTMOUSE = TERMCAP2KEY(KS_EXTRA, KE_RIGHTMOUSE);

static const char_u *U8(const char *s) { return reinterpret_cast<const char_u *>(s); }

// The attribute of a 'highlight' occasion by its index.
static int msg_occasion_attr(int index) { return highlight_state.hl_occasion_attrs[index]; }
static constexpr int OCC_MOREMSG = 7, OCC_QUESTION = 10;

// 1 for mouse keys other than a press: drags, releases, wheel and the
// extra buttons; and for scroll-bar events.
int key_is_mouse_noise(int c)
{
    if (!IS_SPECIAL(c))
        return 0;
    int cls = KEY2TERMCAP0(c), k = KEY2TERMCAP1(c);
    if (cls == 249 || cls == 248)   // vertical and horizontal scroll bars
        return 1;
    if (cls != KS_EXTRA)
        return 0;
    switch (k) {
    case KE_LEFTDRAG: case KE_LEFTRELEASE: case KE_LEFTRELEASE_NM:
    case KE_MIDDLEDRAG: case KE_MIDDLERELEASE: case KE_RIGHTDRAG: case KE_RIGHTRELEASE:
    case KE_MOUSEDOWN: case KE_MOUSEUP: case KE_X1DRAG: case KE_X1RELEASE:
    case KE_X2DRAG: case KE_X2RELEASE:
        return 1;
    default:
        return 0;
    }
}

static int key_is_mouse_click(int c)
{
    return c == K_LEFTMOUSE || c == K_LEFTMOUSE_NM || c == K_MIDDLEMOUSE || c == K_RIGHTMOUSE ||
           c == TERMCAP2KEY(KS_EXTRA, KE_X1MOUSE) || c == TERMCAP2KEY(KS_EXTRA, KE_X2MOUSE);
}

// ---- Writing on the screen ----

// Writes one cell and advances; right to left the column goes down and
// wraps to the end of the next row.
void msg_put_char_screen(int c, int attr)
{
    screen_write_char(c, msg_state.msg_cursor_row, msg_state.msg_cursor_col, attr);
    if (msg_state.msg_right_to_left) {
        if (--msg_state.msg_cursor_col < 0) {
            msg_state.msg_cursor_col = static_cast<int16_t>(opt_global.p_co - 1);
            if (msg_state.msg_cursor_row < opt_global.p_lines - 1)
                ++msg_state.msg_cursor_row;
        }
    } else if (++msg_state.msg_cursor_col >= opt_global.p_co) {
        msg_state.msg_cursor_col = 0;
        if (msg_state.msg_cursor_row < opt_global.p_lines - 1)
            ++msg_state.msg_cursor_row;
    }
}

// Writes the run of plain characters from start to end with one screen
// call, wrapping to the next row at 'columns'.
const char_u *msg_screen_flush_run(int attr, const char_u *end, const char_u *start, int *cells)
{
    if (end > start) {
        screen_write_text_len(static_cast<int>(end - start), msg_state.msg_cursor_row,
                              msg_state.msg_cursor_col, start, attr);
        msg_state.msg_cursor_col = static_cast<int16_t>(msg_state.msg_cursor_col + *cells);
        if (msg_state.msg_cursor_col >= opt_global.p_co) {
            msg_state.msg_cursor_col = 0;
            if (msg_state.msg_cursor_row < opt_global.p_lines - 1)
                ++msg_state.msg_cursor_row;
        }
        msg_state.msg_line_has_text = 1;
    }
    *cells = 0;
    return end;
}

// Scrolls the screen up one row for messages: row 0 goes, the last row is
// blanked, and the last cell of the row above too when its state is not
// known.
void msg_screen_scroll_one(void)
{
    screen_remove_rows(0, 0, 1, nullptr, 1, static_cast<int>(opt_global.p_lines));
    screen_paint_rect(static_cast<int>(opt_global.p_lines - 1), static_cast<int>(opt_global.p_lines), 0,
                      static_cast<int>(opt_global.p_co), ' ', ' ', 0);
    if (opt_global.p_lines > 1) {
        int attr = 0;
        char_u cell[8];
        screen_char_at(static_cast<int>(opt_global.p_lines - 2), static_cast<int>(opt_global.p_co - 1), &attr, cell);
        if (attr == -1)
            screen_paint_rect(static_cast<int>(opt_global.p_lines - 2), static_cast<int>(opt_global.p_lines - 1),
                              static_cast<int>(opt_global.p_co - 1), static_cast<int>(opt_global.p_co), ' ', ' ', 0);
    }
}

int msg_make_room(int rows)
{
    if (msgscroll_state.msg_lines_scrolled == 0 || rows <= 0 || !msg_screen_ready())
        return -1;
    if (msg_state.msg_cursor_col > 0) {
        int16_t save_more = opt_global.p_more;
        opt_global.p_more = 0;
        msg_put_char('\n');
        opt_global.p_more = save_more;
    }
    int top = static_cast<int>(opt_global.p_lines) - rows;
    if (top < 0)
        top = 0;
    // the message position stays where it was: what follows the answer
    // goes on the last row as before
    int row = msg_state.msg_cursor_row;
    for (; row > top; --row) {
        msg_screen_scroll_one();
        msg_count_scrolled_line();
    }
    term_flush_output();
    return row;
}

// Counts a scrolled line and notes in v:scrollstart where scrolling began.
void msg_count_scrolled_line(void)
{
    ++msgscroll_state.msg_lines_scrolled;
    const char_u *start = vvar_get_string(VV_SCROLLSTART);
    if (start != nullptr && *start != 0)
        return;
    if (msg_state.source_context_name == nullptr) {
        vvar_set_string(VV_SCROLLSTART, U8("Unknown"), -1);
        return;
    }
    size_t len = std::strlen(reinterpret_cast<const char *>(msg_state.source_context_name)) + 40;
    char_u *text = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len), 0));
    if (text == nullptr)
        return;
    str_format_buf(text, len, "%s line %ld", msg_state.source_context_name,
                   static_cast<long>(msg_state.source_context_line));
    vvar_set_string(VV_SCROLLSTART, text, -1);
    mem_free(text);
}

int msg_screen_ready(void)
{
    if (!termout_state.full_screen_active || !screen_ensure_valid(0))
        return 0;
    if (msg_state.msg_cursor_row >= opt_global.p_lines)
        msg_state.msg_cursor_row = static_cast<int16_t>(opt_global.p_lines - 1);
    if (msg_state.msg_cursor_col >= opt_global.p_co)
        msg_state.msg_cursor_col = static_cast<int16_t>(opt_global.p_co - 1);
    return 1;
}

int msg_use_plain_output(void)
{
    return !msg_screen_ready() || (term_has_full_screen_code() && !termout_state.term_full_screen_started);
}

// 1 when the plain message output (standard error) goes to a terminal;
// asked once, the answer costs a system call.
static int msg_plain_to_terminal(void)
{
    static int to_terminal = -1;
    if (to_terminal < 0)
        to_terminal = isatty(2) ? 1 : 0;
    return to_terminal;
}

// Plain output is held here and written in one piece when the editor waits
// for input, runs a shell, exits or the room is full: a byte at a time it
// cost a system call each. The bytes held all go to plain_stream; a byte
// for the other stream writes them first, so the two keep their order.
static constexpr int MSG_PLAIN_ROOM = 16384;
static char plain_buf[MSG_PLAIN_ROOM];
static int plain_len;
static FILE *plain_stream;

void msg_plain_flush(void)
{
    if (plain_stream == nullptr)
        return;
    if (plain_len > 0)
        std::fwrite(plain_buf, 1, static_cast<size_t>(plain_len), plain_stream);
    std::fflush(plain_stream);
    plain_len = 0;
    plain_stream = nullptr;
}

// Holds the n bytes at s for stream f.
static void msg_plain_hold(FILE *f, const char_u *s, size_t n)
{
    if (plain_stream == f && n <= static_cast<size_t>(MSG_PLAIN_ROOM - plain_len)) {
        std::memcpy(plain_buf + plain_len, s, n);
        plain_len += static_cast<int>(n);
        return;
    }
    if (plain_stream != f)
        msg_plain_flush();
    plain_stream = f;
    while (n > 0) {
        if (plain_len == MSG_PLAIN_ROOM)
            msg_plain_flush();
        plain_stream = f;
        size_t k = std::min(n, static_cast<size_t>(MSG_PLAIN_ROOM - plain_len));
        std::memcpy(plain_buf + plain_len, s, k);
        plain_len += static_cast<int>(k);
        s += k;
        n -= k;
    }
}

// Holds the n bytes at s for standard error: to a terminal, which may be
// in raw mode where a line feed does not return the carriage, a CR goes
// before each LF; a file or a pipe gets plain lines, a carriage return
// (only a move back to the start of the line) left out.
static void msg_plain_hold_stderr(const char_u *s, size_t n, int to_terminal)
{
    int split = to_terminal ? '\n' : '\r';
    while (n > 0) {
        const auto *hit = static_cast<const char_u *>(std::memchr(s, split, n));
        size_t k = hit == nullptr ? n : static_cast<size_t>(hit - s);
        msg_plain_hold(stderr, s, k);
        if (hit == nullptr)
            break;
        if (to_terminal)
            msg_plain_hold(stderr, reinterpret_cast<const char_u *>("\r\n"), 2);
        s += k + 1;
        n -= k + 1;
    }
}

// The number of bytes before the last line end (CR or LF) in the n bytes at
// s, counting the line end; 0 when there is none.
static size_t msg_plain_through_line_end(const char_u *s, size_t n)
{
    if (n <= 16) {
        while (n > 0 && s[n - 1] != '\n' && s[n - 1] != '\r')
            --n;
        return n;
    }
    const void *lf = memrchr(s, '\n', n);
    const void *cr = memrchr(s, '\r', n);
    const void *last = lf == nullptr ? cr : cr == nullptr ? lf : std::max(lf, cr);
    return last == nullptr ? 0 : static_cast<size_t>(static_cast<const char_u *>(last) - s) + 1;
}

void msg_plain_write(int len, const char_u *s)
{
    const char *cs = reinterpret_cast<const char *>(s);
    size_t n = len < 0 ? std::strlen(cs) : strnlen(cs, static_cast<size_t>(len));
    if (!(main_state.silent_mode && opt_global.p_vbs == 0)) {
        if (msg_state.msg_info_mode)
            msg_plain_hold(stdout, s, n);
        else
            msg_plain_hold_stderr(s, n, msg_plain_to_terminal());
    }
    // the column follows the bytes after the last line end
    size_t after = msg_plain_through_line_end(s, n);
    int col = msg_state.msg_cursor_col;
    if (after > 0)
        col = msg_state.msg_right_to_left ? opt_global.p_co - 1 : 0;
    size_t moved = n - after;
    col = msg_state.msg_right_to_left ? col - static_cast<int>(moved) : col + static_cast<int>(moved);
    msg_state.msg_cursor_col = static_cast<int16_t>(col);
    msg_state.msg_line_has_text = 1;
}

// The start-up text kept is bounded: a start that writes more (a high
// 'verbose') shows the first part again.
static constexpr int32_t MSG_EARLY_MAX_BYTES = 65536;

void msg_early_keep(int len, int attr, const char_u *s)
{
    size_t n = 0;
    while ((len < 0 || n < static_cast<size_t>(len)) && s[n] != 0)
        ++n;
    if (n == 0 || msgscroll_state.msg_early_bytes + static_cast<int32_t>(n) > MSG_EARLY_MAX_BYTES)
        return;
    auto *mp = static_cast<msg_early_rec *>(lalloc(static_cast<uint32_t>(sizeof(msg_early_rec) + n), 0));
    if (mp == nullptr)
        return;
    mp->next = nullptr;
    mp->attr = static_cast<int16_t>(attr);
    std::memcpy(mp->text, s, n);
    mp->text[n] = 0;
    if (msgscroll_state.msg_early_last != nullptr)
        msgscroll_state.msg_early_last->next = mp;
    else
        msgscroll_state.msg_early_first = mp;
    msgscroll_state.msg_early_last = mp;
    msgscroll_state.msg_early_bytes += static_cast<int32_t>(n);
}

void msg_early_show(void)
{
    // the text went to the redirections when it was first written
    int16_t paused = msgscroll_state.redir_paused;
    msgscroll_state.redir_paused = 1;
    for (msg_early_rec *mp = msgscroll_state.msg_early_first; mp != nullptr; mp = mp->next)
        msg_put_str_attr(mp->text, mp->attr);
    msgscroll_state.redir_paused = paused;
    msg_early_free();
}

void msg_early_free(void)
{
    while (msgscroll_state.msg_early_first != nullptr) {
        msg_early_rec *mp = msgscroll_state.msg_early_first->next;
        mem_free(msgscroll_state.msg_early_first);
        msgscroll_state.msg_early_first = mp;
    }
    msgscroll_state.msg_early_last = nullptr;
    msgscroll_state.msg_early_bytes = 0;
}

// 1 when byte c at column col (with a pending run of cells) needs a scroll
// before it can be written on the last row.
static int msg_needs_scroll(int c, int cells)
{
    if (c == '\n')
        return 1;
    if (msg_state.msg_right_to_left)
        return msg_state.msg_cursor_col < 2 || (c == '\t' && msg_state.msg_cursor_col <= 7);
    if (msg_state.msg_cursor_col + cells >= opt_global.p_co - 1)
        return 1;
    return c == '\t' && msg_state.msg_cursor_col >= ((opt_global.p_co - 1) & ~7);
}

// Whether reaching the end of the lines counted may give the more prompt:
// not at the Enter prompt, in Ex mode, after a quit or with output that
// stops at a full screen.
static int msg_more_prompt_allowed(void)
{
    return !msg_at_enter_prompt() && !msgscroll_state.msg_more_disabled
           && !msgscroll_state.msg_more_quit && main_state.ex_mode_flag == 0;
}

// The more prompt in the middle of msg_screen_write: 1 when the prompt was
// answered and the writing goes on from *p (a dialog's buttons are written
// again below the text: the write restarts at them), -1 when it was quit
// (nothing more is written), 0 when no prompt was given.
static int more_prompt_at(const char_u **p, const char_u **end, const char_u **run, const char_u **saved,
                          int *saved_col)
{
    if (msg_more_prompt(0)) {
        if (dialog_state.dialog_text_tail != nullptr)
            *p = dialog_state.dialog_text_tail;
        *end = nullptr;
        *run = *saved = *p;
        *saved_col = msg_state.msg_cursor_col;
        return 1;
    }
    return msgscroll_state.msg_more_quit ? -1 : 0;
}

void msg_screen_write(int len, int attr, int redraw, const char_u *s)
{
    const char_u *p = s;
    const char_u *end = len < 0 ? nullptr : s + len;
    const char_u *run = s;        // start of the pending run
    const char_u *saved = s;      // start of the text not saved yet
    int cells = 0;
    int saved_col = msg_state.msg_cursor_col;
    int rtl = msg_state.msg_right_to_left;

    msgscroll_state.msg_enter_prompt_done = 0;
    while ((end == nullptr || p < end) && *p != 0) {
        int c = *p;
        if (!redraw && msg_state.msg_cursor_row >= opt_global.p_lines - 1 && msg_needs_scroll(c, cells)) {
            run = msg_screen_flush_run(attr, p, run, &cells);
            if (msgscroll_state.msg_more_disabled && msgscroll_state.msg_lines_left == 0)
                return;
            msg_screen_scroll_one();
            msg_state.msg_cursor_row = static_cast<int16_t>(opt_global.p_lines - 2);
            if (msg_state.msg_cursor_col >= opt_global.p_co)
                msg_state.msg_cursor_col = static_cast<int16_t>(opt_global.p_co - 1);
            int wrote_last = 0;
            if (c >= ' ' && !rtl) {
                msg_put_char_screen(c, attr);
                wrote_last = 1;
                msg_state.msg_line_has_text = 1;
            }
            if (opt_global.p_more)
                msg_scrollback_save(attr, 1, &saved_col, p + wrote_last, &saved);
            msg_count_scrolled_line();
            msgscroll_state.msg_from_top = 0;
            // A file message scrolling (reading, writing) asks for no
            // Enter prompt; the redraw puts it back on the last row. An
            // error above it still needs the prompt to be read.
            if (!msg_state.msg_scrolled_ignore || msg_state.emsg_on_screen)
                msgscroll_state.msg_enter_pending = 1;
            if (pending_redraw_level < REDRAW_LINES)
                pending_redraw_level = REDRAW_LINES;
            statusline_state.mode_msg_dirty = 1;
            if (main_state.ex_mode_flag == 0 && msg_state.cmdline_first_row > 0)
                --msg_state.cmdline_first_row;
            if (wrote_last)
                ++p;
            run = p;
            saved = p;
            // The count of lines still to pass before the prompt: 0 (left
            // so by the prompt, or by a command line that starts at the top)
            // gives the prompt at this line already; -1 counts nothing.
            // What is written after a quit is not paged.
            if (opt_global.p_more && msgscroll_state.msg_lines_left >= 0) {
                if (msgscroll_state.msg_lines_left > 0)
                    --msgscroll_state.msg_lines_left;
                if (msgscroll_state.msg_lines_left == 0 && msg_more_prompt_allowed()) {
                    int asked = more_prompt_at(&p, &end, &run, &saved, &saved_col);
                    if (asked > 0)
                        continue;
                    if (asked < 0)
                        return;
                }
            }
            if (wrote_last)
                continue;
        }

        if (c == '\n' || (!rtl && msg_state.msg_cursor_col + cells >= opt_global.p_co) || c == '\r'
            || c == '\b' || c == '\t' || c == 7) {
            run = msg_screen_flush_run(attr, p, run, &cells);
            if (opt_global.p_more && !redraw
                && (c == '\n'
                    || (c != '\r' && c != '\b' && c != '\t' && c != 7
                        && msg_state.msg_cursor_col == 0)))
                msg_scrollback_save(attr, 1, &saved_col, p, &saved);
        }
        if (c == '\n') {
            // Messages that began on the top row (after a command line
            // that filled the screen) may not scroll any line away: the
            // prompt comes before the last row is written, not after the
            // first line scrolled off.
            if (!redraw && opt_global.p_more && msgscroll_state.msg_from_top && msgscroll_state.msg_lines_left == 0
                && msg_state.msg_cursor_row == opt_global.p_lines - 2 && msg_more_prompt_allowed()) {
                msgscroll_state.msg_from_top = 0;
                int asked = more_prompt_at(&p, &end, &run, &saved, &saved_col);
                if (asked > 0)
                    continue;
                if (asked < 0)
                    return;
            }
            msg_state.msg_line_has_text = 0;
            msg_state.msg_cursor_col = rtl ? static_cast<int16_t>(opt_global.p_co - 1) : 0;
            if (msg_state.msg_cursor_row < opt_global.p_lines - 1)
                ++msg_state.msg_cursor_row;
        } else if (c == '\r') {
            msg_state.msg_cursor_col = 0;
        } else if (c == '\b') {
            if (msg_state.msg_cursor_col > 0)
                --msg_state.msg_cursor_col;
        } else if (c == '\t') {
            do
                msg_put_char_screen(' ', attr);
            while (msg_state.msg_cursor_col & 7);
        } else if (c == 7) {
            bell_ring();
        } else if (rtl) {
            msg_put_char_screen(c, attr);
        } else {
            ++cells;
        }
        ++p;
        if (c == '\n' || c == '\r' || c == '\b' || c == '\t' || c == 7 || rtl)
            run = p;
    }
    msg_screen_flush_run(attr, p, run, &cells);
    if (opt_global.p_more && !redraw) {
        // Text that filled its row to the end wrapped: the saved piece ends
        // its screen line, as when the wrap came inside the text (a
        // command line drawn a key at a time ends its rows so).
        int wrapped = p > s && p[-1] != '\n' && p[-1] != '\r' && p[-1] != '\b' && p[-1] != 7
                      && msg_state.msg_cursor_col == (rtl ? opt_global.p_co - 1 : 0);
        msg_scrollback_save(attr, wrapped, &saved_col, p, &saved);
    }
    msg_check_last_line();
}

// ---- The scroll-back ----

void msg_scrollback_save(int attr, int line_end, int *col, const char_u *end,
                         const char_u **start)
{
    if (msgscroll_state.msg_scrollback_drop_pending) {
        msg_scrollback_free();
        msgscroll_state.msg_scrollback_drop_pending = 0;
    }
    if (end > *start) {
        size_t n = static_cast<size_t>(end - *start);
        auto *mp = static_cast<msg_scrollback_rec *>(
            lalloc(static_cast<uint32_t>(sizeof(msg_scrollback_rec) + n + 16), 0));
        if (mp != nullptr) {
            mp->line_end = static_cast<char_u>(line_end);
            mp->col = static_cast<int16_t>(*col);
            mp->attr = static_cast<int16_t>(attr);
            std::memcpy(mp->text, *start, n);
            mp->text[n] = 0;
            mp->prev = msgscroll_state.msg_scrollback_last;
            mp->next = nullptr;
            if (msgscroll_state.msg_scrollback_last != nullptr)
                msgscroll_state.msg_scrollback_last->next = mp;
            msgscroll_state.msg_scrollback_last = mp;
        }
    } else if (line_end && msgscroll_state.msg_scrollback_last != nullptr) {
        msgscroll_state.msg_scrollback_last->line_end = 1;
    }
    *start = end;
    *col = 0;
}

void msg_scrollback_end_line(void)
{
    if (!msgscroll_state.msg_scrollback_drop_pending && msgscroll_state.msg_scrollback_last != nullptr)
        msgscroll_state.msg_scrollback_last->line_end = 1;
}

void msg_scrollback_mark_reset(void) { msgscroll_state.msg_scrollback_drop_pending = 1; }

// The saved message lines are always dropped under memory pressure; they do
// not count as a release worth retrying for.
static int msg_scrollback_release(void)
{
    msg_scrollback_free();
    return 0;
}

void msg_scrollback_register_release(void) { mem_register_cache_release(msg_scrollback_release); }

void msg_scrollback_free(void)
{
    while (msgscroll_state.msg_scrollback_last != nullptr) {
        msg_scrollback_rec *mp = msgscroll_state.msg_scrollback_last->prev;
        mem_free(msgscroll_state.msg_scrollback_last);
        msgscroll_state.msg_scrollback_last = mp;
    }
}

// Frees the scroll-back, then every member back to its start-up value.
void msgscroll_state_reset(void)
{
    msg_scrollback_free();
    msg_early_free();
    msgscroll_state = msgscroll_state_rec{};
}

msg_scrollback_rec *msg_scrollback_line_start(msg_scrollback_rec *mp)
{
    while (mp != nullptr && mp->prev != nullptr && !mp->prev->line_end)
        mp = mp->prev;
    return mp;
}

msg_scrollback_rec *msg_scrollback_put_line(int row, msg_scrollback_rec *mp)
{
    msg_state.msg_cursor_row = static_cast<int16_t>(row);
    msg_state.msg_cursor_col = mp->col;
    const char_u *text = mp->text;
    if (*text == '\n')
        ++text;
    for (;;) {
        msg_screen_write(-1, mp->attr, 1, text);
        if (mp->line_end || mp->next == nullptr)
            return mp->next;
        mp = mp->next;
        msg_state.msg_cursor_col = mp->col;
        text = mp->text;
    }
}

// The start of the saved line before the one starting at mp; NULL when
// there is none.
static msg_scrollback_rec *sb_prev_line(msg_scrollback_rec *mp)
{
    return mp != nullptr && mp->prev != nullptr ? msg_scrollback_line_start(mp->prev) : nullptr;
}

void msg_scrollback_show(void)
{
    msg_scrollback_rec *mp = msg_scrollback_line_start(msgscroll_state.msg_scrollback_last);
    if (mp == nullptr || mp->prev == nullptr) {
        bell_ring();
        return;
    }
    msg_more_prompt('G');
    // the prompt goes on the last row, below the lines drawn
    msg_state.msg_cursor_row = static_cast<int16_t>(opt_global.p_lines - 1);
    msg_state.msg_cursor_col = 0;
    msg_state.msg_line_has_text = 0;
    msg_wait_enter(0);
}

// ---- The more prompt ----

static const char MORE_TEXT[] = "-- More --";
static const char MORE_HELP[] = " SPACE/d/j: screen/page/line down, b/u/k: up, q: quit ";

void msg_show_more_text(int full)
{
    int attr = msg_occasion_attr(OCC_MOREMSG);
    int row = static_cast<int>(opt_global.p_lines - 1);
    screen_write_text_len(-1, row, 0, U8(MORE_TEXT), attr);
    int col = static_cast<int>(sizeof MORE_TEXT - 1);
    if (full) {
        screen_write_text_len(-1, row, col, U8(MORE_HELP), attr);
        col += static_cast<int>(sizeof MORE_HELP - 1);
    }
    msg_state.msg_cursor_row = static_cast<int16_t>(row);
    msg_state.msg_cursor_col = static_cast<int16_t>(col < opt_global.p_co ? col : opt_global.p_co - 1);
    // the cursor waits after the prompt (on its last cell when it fills the row)
    screen_place_cursor(msg_state.msg_cursor_row, msg_state.msg_cursor_col);
}

static void msg_blank_last_row(void)
{
    screen_paint_rect(static_cast<int>(opt_global.p_lines - 1), static_cast<int>(opt_global.p_lines), 0,
                      static_cast<int>(opt_global.p_co), ' ', ' ', 0);
}

// Draws saved lines from mp at rows 0 and down, at most 'lines' - 1;
// returns the start of the first line not drawn. The rows are blanked,
// not the screen cleared: a clear would start the next message on a
// fresh screen, with the line count (and "G" with it) reset.
static msg_scrollback_rec *sb_draw_page(msg_scrollback_rec *mp)
{
    screen_paint_rect(0, static_cast<int>(opt_global.p_lines), 0, static_cast<int>(opt_global.p_co), ' ', ' ', 0);
    msgscroll_state.msg_page_stale = 0;
    for (int row = 0; mp != nullptr && row < opt_global.p_lines - 1; ++row) {
        mp = msg_scrollback_put_line(row, mp);
        ++msgscroll_state.msg_lines_scrolled;
    }
    return mp;
}

int msg_more_prompt(int k)
{
    static int busy = 0;
    if (busy)
        return 0;
    busy = 1;
    int old_mode = typeahead_state.editor_mode;
    int result = 0;
    // The message goes on where it was once the prompt is left: as many
    // rows above the last one, when the screen was resized meanwhile (its
    // rows are kept at the bottom).
    int32_t save_row = msg_state.msg_cursor_row, save_col = msg_state.msg_cursor_col;
    int32_t save_lines = opt_global.p_lines;
    // The start of the next saved line to draw at the bottom (NULL: the
    // newest saved line is the one shown last).
    msg_scrollback_rec *next_line = nullptr;

    typeahead_state.editor_mode = MODE_ASKMORE;
    term_update_mouse();
    if (k == 'G') {
        // start a page before the newest line, so "G" draws the last page
        msg_scrollback_rec *mp = msg_scrollback_line_start(msgscroll_state.msg_scrollback_last);
        for (int i = 0; i < opt_global.p_lines - 2 && sb_prev_line(mp) != nullptr; ++i)
            mp = sb_prev_line(mp);
        next_line = mp;
    } else if (k == 0) {
        msg_show_more_text(0);
    }

    for (;;) {
        int c = k;
        k = 0;
        if (c == 0)
            c = ui_get_one_key();
        int count = 0;
        int quit = 0;
        // the page as the screen is now: it may have been resized meanwhile
        int page = static_cast<int>(opt_global.p_lines - 1);
        switch (c) {
        case KEY_BS: case 'k': case K_UP: case K_BS:
            count = -1;
            break;
        case KEY_CR: case KEY_NL: case 'j': case K_DOWN:
            count = 1;
            break;
        case ' ': case K_PAGEDOWN: case K_LEFTMOUSE:
            count = page;
            break;
        case 'b':
            count = -page;
            break;
        case 'd':
            count = static_cast<int>(opt_global.p_lines / 2);
            break;
        case 'u': case K_PAGEUP:
            count = -static_cast<int>(opt_global.p_lines / 2);
            break;
        case 'g':
            count = -MSG_SCROLL_ALL;
            break;
        case 'G':
            count = MSG_SCROLL_ALL;
            msgscroll_state.msg_lines_left = MSG_SCROLL_ALL;
            break;
        case ':':
            if (!msgscroll_state.dialog_waiting) {
                typeahead_keep_key(':');
                msg_state.cmdline_first_row = static_cast<int16_t>(opt_global.p_lines - 1);
                main_state.redraw_skip_once = 1;
                msgscroll_state.msg_enter_pending = 0;
            }
            quit = 1;
            break;
        case 'q': case KEY_ESC: case KEY_CTRL_C:
            quit = 1;
            break;
        case KEY_CTRL_Y:
            clip_modeless_copy_key();
            continue;
        default:
            msg_blank_last_row();
            msg_show_more_text(1);
            continue;
        }
        if (quit) {
            if (msgscroll_state.dialog_waiting) {
                result = 1;
                msgscroll_state.msg_lines_left = static_cast<int16_t>(opt_global.p_lines - 1);
            } else {
                interrupt_flag = 1;
                msgscroll_state.msg_more_quit = 1;
            }
            break;
        }

        int backward = count < 0;
        if (backward) {
            // the line shown at the top: 'lines' - 2 lines before the newest shown
            msg_scrollback_rec *newest = next_line != nullptr
                                             ? sb_prev_line(next_line)
                                             : msg_scrollback_line_start(msgscroll_state.msg_scrollback_last);
            msg_scrollback_rec *top = newest;
            for (int i = 0; i < opt_global.p_lines - 2 && sb_prev_line(top) != nullptr; ++i)
                top = sb_prev_line(top);
            if (top != nullptr && sb_prev_line(top) != nullptr) {
                int n = 0;
                while (n < -count && sb_prev_line(top) != nullptr) {
                    top = sb_prev_line(top);
                    ++n;
                }
                if (count == -1 && !msgscroll_state.msg_page_stale
                    && screen_insert_rows(0, 0, 1, nullptr, static_cast<int>(opt_global.p_lines))) {
                    msg_scrollback_put_line(0, top);
                    next_line = newest;
                } else {
                    next_line = sb_draw_page(top);
                }
            }
            count = 0;
        } else {
            while (count > 0 && next_line != nullptr) {
                msg_screen_scroll_one();
                ++msgscroll_state.msg_lines_scrolled;
                screen_paint_rect(static_cast<int>(opt_global.p_lines - 2), static_cast<int>(opt_global.p_lines - 1), 0,
                                  static_cast<int>(opt_global.p_co), ' ', ' ', 0);
                next_line = msg_scrollback_put_line(static_cast<int>(opt_global.p_lines - 2), next_line);
                --count;
            }
        }
        if (!backward && (count > 0 || next_line == nullptr)) {
            msgscroll_state.msg_lines_left = static_cast<int16_t>(count);
            break;
        }
        msg_blank_last_row();
        msg_show_more_text(0);
    }

    msg_blank_last_row();
    typeahead_state.editor_mode = static_cast<int16_t>(old_mode);
    term_update_mouse();
    if (msgscroll_state.msg_more_quit || result) {
        msg_state.msg_cursor_row = static_cast<int16_t>(opt_global.p_lines - 1);
        msg_state.msg_cursor_col = msg_state.msg_right_to_left ? static_cast<int16_t>(opt_global.p_co - 1) : 0;
    } else {
        save_row += opt_global.p_lines - save_lines;
        if (save_row < 0)
            save_row = 0;
        if (save_row > opt_global.p_lines - 1)
            save_row = opt_global.p_lines - 1;
        if (save_col > opt_global.p_co - 1)
            save_col = opt_global.p_co - 1;
        msg_state.msg_cursor_row = static_cast<int16_t>(save_row);
        msg_state.msg_cursor_col = static_cast<int16_t>(save_col);
    }
    busy = 0;
    return result;
}

// ---- The wait-for-Enter prompt ----

void msg_show_hit_enter_text(void)
{
    int save_more = opt_global.p_more;
    opt_global.p_more = 0;
    if (msg_state.msg_line_has_text)
        msg_put_char('\n');
    int first_row = msg_state.msg_cursor_row;
    int scrolled = msgscroll_state.msg_lines_scrolled;
    if (interrupt_flag)
        msg_put_str("Interrupt: ");
    msg_put_str_attr("Press ENTER or type command to continue", msg_occasion_attr(OCC_QUESTION));
    // the rows the text took, up from the last one, where a resize finds them
    first_row -= msgscroll_state.msg_lines_scrolled - scrolled;
    msgscroll_state.msg_prompt_rows = static_cast<int16_t>(first_row < opt_global.p_lines ? opt_global.p_lines - first_row : 1);
    if (!msg_use_plain_output())
        msg_clear_to_end();
    opt_global.p_more = static_cast<int16_t>(save_more);
}

void msg_prompt_done(void)
{
    msgscroll_state.msg_enter_pending = 0;
    msg_state.emsg_on_screen = 0;
    msg_state.cmdline_first_row = msg_state.msg_cursor_row;
    msg_state.msg_cursor_col = 0;
    msg_clear_to_end();
}

int msg_at_enter_prompt(void)
{
    return typeahead_state.editor_mode == MODE_HITRETURN || typeahead_state.editor_mode == MODE_SETWSIZE;
}

void msg_repeat_prompt(void)
{
    if (typeahead_state.editor_mode == MODE_ASKMORE) {
        msg_show_more_text(1);
        msg_state.msg_cursor_row = static_cast<int16_t>(opt_global.p_lines - 1);
    } else if (typeahead_state.editor_mode == MODE_CONFIRM) {
        dialog_show_console_text();
        msg_state.msg_cursor_row = static_cast<int16_t>(opt_global.p_lines - 1);
    } else if (typeahead_state.editor_mode == MODE_EXTERNCMD) {
        screen_place_cursor(msg_state.msg_cursor_row, msg_state.msg_cursor_col);
    } else if (typeahead_state.editor_mode == MODE_HITRETURN || typeahead_state.editor_mode == MODE_SETWSIZE) {
        // The rows were kept at the bottom: the old prompt's rows are
        // blanked and the prompt written again from the last row.
        int first = static_cast<int>(opt_global.p_lines) - msgscroll_state.msg_prompt_rows;
        if (first < 0)
            first = 0;
        screen_paint_rect(first, static_cast<int>(opt_global.p_lines), 0, static_cast<int>(opt_global.p_co), ' ', ' ', 0);
        msg_state.msg_cursor_row = static_cast<int16_t>(opt_global.p_lines - 1);
        msg_state.msg_cursor_col = 0;
        msg_state.msg_line_has_text = 0;
        msg_show_hit_enter_text();
    }
    // the rows above the prompt no longer show a page of saved lines:
    // going back draws the whole page
    msgscroll_state.msg_page_stale = 1;
}

void msg_wait_enter(int redraw)
{
    if (redraw == 1)
        pending_redraw_level = REDRAW_CLEAR;
    if (msg_state.msg_quiet_level > 0 || typeahead_state.key_fetch_busy > 0)
        return;
    if (msg_state.msg_no_enter_count > 0) {
        msgscroll_state.msg_enter_pending = 1;
        if (main_state.ex_mode_flag == 0)
            msg_state.cmdline_first_row = msg_state.msg_cursor_row;
        return;
    }

    msgscroll_state.redir_paused = 1;
    int old_mode = typeahead_state.editor_mode;
    int c;
    if (msgscroll_state.msg_more_quit) {
        c = KEY_CR;
        msgscroll_state.msg_more_quit = 0;
        interrupt_flag = 0;
    } else if (main_state.ex_mode_flag != 0) {
        msg_put_str(" ");
        c = KEY_CR;
        interrupt_flag = 0;
    } else {
        screen_arrays_resize(0);
        typeahead_state.editor_mode = MODE_HITRETURN;
        term_update_mouse();
        msgscroll_state.no_on_the_fly_scroll = 1;
        msg_show_hit_enter_text();
        for (;;) {
            int had_interrupt = interrupt_flag;
            ++typeahead_state.no_mapping_count;
            ++typeahead_state.allow_keys_count;
            c = typeahead_get_key_or_raw();
            --typeahead_state.no_mapping_count;
            --typeahead_state.allow_keys_count;
            if (had_interrupt && msg_state.global_cmd_busy == 0)
                interrupt_flag = 0;
            if (c == KEY_CTRL_Y && clip_modeless_copy_key() > 0)
                c = K_IGNORE;
            if (opt_global.p_more && !opt_global.p_cp) {
                if (c == 'b' || c == 'k' || c == 'u' || c == 'g' || c == K_UP) {
                    msg_more_prompt(c);
                    if (msgscroll_state.msg_more_quit) {
                        c = KEY_CR;
                        break;
                    }
                    msg_state.msg_cursor_row = static_cast<int16_t>(opt_global.p_lines - 1);
                    msg_state.msg_cursor_col = 0;
                    msg_state.msg_line_has_text = 0;
                    msg_show_hit_enter_text();
                    continue;
                }
                if (msgscroll_state.msg_lines_scrolled > opt_global.p_lines - 2 && (c == 'j' || c == K_DOWN || c == 'd'))
                    continue;
            }
            if ((had_interrupt && c == KEY_CTRL_C) || c == K_IGNORE || key_is_mouse_noise(c))
                continue;
            if (key_is_mouse_click(c) && keycodes_state.mouse_row < msg_state.msg_cursor_row
                && (opt_global.p_mouse == nullptr
                    || std::strchr(reinterpret_cast<const char *>(opt_global.p_mouse), 'r') == nullptr))
                continue;
            break;
        }
        ui_poll_interrupt();
        if (key_is_mouse_click(c))
            ui_mouse_jump(0, c, nullptr);
        if (c != KEY_CR && c != KEY_NL && c != ' ' && c != KEY_CTRL_C) {
            typeahead_push_key(c);
            main_state.redraw_forced = 1;
        }
    }
    msgscroll_state.redir_paused = 0;
    if (c == ':' || c == '?' || c == '/') {
        if (main_state.ex_mode_flag == 0)
            msg_state.cmdline_first_row = msg_state.msg_cursor_row;
        main_state.redraw_skip_once = 1;
        main_state.redraw_forced = 0;
    }

    int mode_at_key = typeahead_state.editor_mode;
    typeahead_state.editor_mode = static_cast<int16_t>(old_mode);
    term_update_mouse();
    msg_check_last_line();
    msgscroll_state.msg_enter_pending = 0;
    msg_state.emsg_on_screen = 0;
    msgscroll_state.msg_enter_prompt_done = 1;
    msgscroll_state.msg_lines_left = -1;
    msgscroll_state.msg_page_stale = 0;
    source_context_forget();

    if (msg_state.msg_kept_text != nullptr) {
        long cells =
            static_cast<long>(std::strlen(reinterpret_cast<const char *>(msg_state.msg_kept_text)));
        if (cells >= static_cast<long>(opt_global.p_lines - msg_state.cmdline_first_row - 1) * opt_global.p_co
                         + opt_derived.showcmd_column) {
            mem_free(msg_state.msg_kept_text);
            msg_state.msg_kept_text = nullptr;
        }
    }

    if (mode_at_key == MODE_SETWSIZE) {
        term_enter_full_screen();
        term_shell_resized();
        return;
    }
    if (!main_state.redraw_skip_once && (redraw == 1 || (msgscroll_state.msg_lines_scrolled != 0 && redraw != -1))) {
        term_enter_full_screen();
        screen_request_redraw(REDRAW_LINES);
    }
}
