// Drawing the command line being edited on the bottom rows and placing the
// screen cursor in it; the byte access of the Farsi input.
#include "excmd/cmdline.h"

#include <algorithm>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/main.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/screen.h"
#include "display/window.h"
#include "editing/typeahead.h"

// The largest cursor column: the cell count of a line stays in range.
constexpr int CMDLINE_COL_LIMIT = INT32_MAX;

static const char_u *text_of(const char *s) { return reinterpret_cast<const char_u *>(s); }

void cmdline_screen_row(void)
{
    if (main_state.ex_mode_flag || msgscroll_state.msg_lines_scrolled || window_state.last_window == nullptr)
        msg_state.cmdline_first_row = static_cast<int16_t>(opt_global.p_lines - 1);
    else
        msg_state.cmdline_first_row = static_cast<int16_t>(window_state.last_window->row + window_state.last_window->height
                                                           + window_state.last_window->status_height);
}

void cmdline_prompt_start_col(void)
{
    cmdline_state.cursor_col = cmdline_state.first_char != 0 ? cmdline_state.indent + 1 : cmdline_state.indent;
}

long cmdline_cursor_col_limit(void)
{
    return CMDLINE_COL_LIMIT;
}

void cmdline_set_cursor_col(void)
{
    cmdline_state_rec *st = &cmdline_state;
    long limit = cmdline_cursor_col_limit();
    cmdline_prompt_start_col();
    if (st->text == nullptr)
        return;
    cmdline_close_gap(st);   // the cursor may move back
    // One plain pass over a long line; the byte at the limit is looked for
    // only when the sum reaches it.
    long cells = st->cursor;
    if (cmdline_global_state.cmdline_masked <= 0) {
        cells = 0;
        for (int i = 0; i < st->cursor; ++i)
            cells += char_class_table[st->text[i]] & CT_CELL_MASK;
    }
    if (st->cursor_col + cells < limit) {
        st->cursor_col = static_cast<int32_t>(st->cursor_col + cells);
        return;
    }
    for (int i = 0; i < st->cursor; ++i) {
        int c = cmdline_global_state.cmdline_masked > 0 ? 1 : byte_cells(st->text[i]);
        if (static_cast<long>(st->cursor_col) + c >= limit) {
            // A column past any screen: the count stays in range.
            st->cursor = i > 0 ? i - 1 : 0;
            break;
        }
        st->cursor_col += c;
    }
}

void cmdline_draw_prompt(void)
{
    if (msg_state.cmdline_silent)
        return;
    cmdline_state_rec *st = &cmdline_state;
    if (st->first_char != 0)
        msg_put_char(st->first_char);
    if (st->prompt != nullptr) {
        msg_put_long_attr(st->prompt_attr, st->prompt);
        st->indent =
            static_cast<int16_t>((msg_state.msg_cursor_row - msg_state.cmdline_first_row) * opt_global.p_co
                                 + msg_state.msg_cursor_col - (st->first_char != 0 ? 1 : 0));
    } else {
        for (int i = 0; i < st->indent; ++i)
            msg_put_char(' ');
    }
}

// The most bytes a write on the screen can still show: with the more
// prompt disabled, output stops where the prompt would come, and every
// byte takes a cell at least. INT32_MAX when output goes on (plain
// output, or no 'more' while lines are left to scroll).
static int screen_room(void)
{
    if (msgscroll_state.msg_more_disabled == 0 || msg_use_plain_output() || (!opt_global.p_more && msgscroll_state.msg_lines_left > 0))
        return INT32_MAX;
    long rows = static_cast<long>(opt_global.p_lines) - msg_state.msg_cursor_row + msgscroll_state.msg_lines_left + 1;
    long room = rows * opt_global.p_co;
    return room < 0 || room > INT32_MAX ? INT32_MAX : static_cast<int>(room);
}

void cmdline_draw_text(int start, int n)
{
    cmdline_state_rec *st = &cmdline_state;
    if (n <= 0 || st->text == nullptr)
        return;
    // What the screen cannot show is not written: a key on a long line
    // costs what the screen holds, not what the line holds.
    int room = screen_room();
    if (n > room)
        n = room;
    if (cmdline_global_state.cmdline_masked > 0) {
        for (int i = 0; i < n; ++i)
            msg_put_char('*');
        return;
    }
    for (int i = start; i < start + n; ++i) {
        char_u b[2] = {cmdline_byte_at(st, i), 0};
        if (b[0] == '\0')
            msg_put_str_attr("^@", hl_attr_special_key);
        else
            msg_put_printable(b);
    }
}

void cmdline_draw(void)
{
    if (msg_state.cmdline_silent)
        return;
    cmdline_state_rec *st = &cmdline_state;
    if (st->text == nullptr) {
        screen_place_cursor(msg_state.cmdline_first_row, 0);
        msg_state.msg_cursor_row = msg_state.cmdline_first_row;
        msg_state.msg_cursor_col = 0;
        msg_clear_to_end();
        return;
    }
    cmdline_close_gap(st);
    msg_begin();
    cmdline_draw_prompt();
    ++msgscroll_state.msg_more_disabled;
    cmdline_draw_text(0, st->length);
    --msgscroll_state.msg_more_disabled;
    msg_clear_to_end();
    cmdline_set_cursor_col();
    msg_state.msg_keep_scroll = 0;
    main_state.redraw_skip_once = 0;
}

void cmdline_draw_put_text(void)
{
    int16_t typed = typeahead_state.key_typed;
    typeahead_state.key_typed = 0;
    cmdline_draw();
    typeahead_state.key_typed = typed;
}

void cmdline_redraw(void)
{
    if (msg_state.cmdline_silent)
        return;
    msgscroll_state.msg_enter_pending = 0;
    cmdline_screen_row();
    cmdline_draw();
    cmdline_place_cursor();
}

// The row of the line shown on cmdline_first_row while the line does not
// fit on the whole screen; -1 while it fits (the next long line is first
// shown with the cursor on the last row, as typing at its end shows it).
static int long_line_top = -1;

int cmdline_first_row_shown(void)
{
    return long_line_top > 0 ? long_line_top : 0;
}

// 1 when the command line being edited, with the cell of a cursor after
// it, does not fit on the whole screen: then a screenful of its rows
// around the cursor is shown (draw_long_line). The cells after the cursor
// are counted only up to the screen's size.
static int long_line_shown(void)
{
    const cmdline_state_rec *st = &cmdline_state;
    if (msg_state.cmdline_silent || msg_state.msg_right_to_left || main_state.ex_mode_flag || st->text == nullptr
        || opt_global.p_co <= 0 || opt_global.p_lines <= 0)
        return 0;
    long screen_cells = static_cast<long>(opt_global.p_co) * opt_global.p_lines;
    long col = st->cursor_col;
    for (int i = st->cursor; i < st->length && col < screen_cells; ++i)
        col += cmdline_global_state.cmdline_masked > 0 ? 1 : byte_cells(cmdline_byte_at(st, i));
    return col >= screen_cells;
}

// Writes the printable form of byte b at line cell `cell` when the cell
// lies in the rows shown ("*" for a masked byte of the text); the cells
// it takes are returned.
static int put_line_cell(int b, int masked, long cell, long first, long end, int attr)
{
    const char_u *form = masked ? text_of("*")
                         : b == 0                                 ? text_of("^@")
                                                                  : char_to_printable(b);
    int n = static_cast<int>(std::strlen(reinterpret_cast<const char *>(form)));
    if (attr == 0 && n > 1)
        attr = hl_attr_special_key;
    for (int k = 0; k < n; ++k, ++cell) {
        if (cell < first || cell >= end)
            continue;
        long rel = cell - first;
        screen_write_char(form[k], msg_state.cmdline_first_row + static_cast<int>(rel / opt_global.p_co),
                          static_cast<int>(rel % opt_global.p_co), attr);
    }
    return n;
}

// Writes the len bytes at bytes, each shown as itself in a cell, from line
// cell `cell` on, a screen row's part at a time; the cells lie in the rows
// shown (from first on).
static void put_line_run(const char_u *bytes, long len, long cell, long first)
{
    int co = opt_global.p_co;
    while (len > 0) {
        long rel = cell - first;
        int col = static_cast<int>(rel % co);
        long k = std::min(len, static_cast<long>(co - col));
        screen_write_text_len(static_cast<int>(k), msg_state.cmdline_first_row + static_cast<int>(rel / co), col,
                              bytes, 0);
        bytes += k;
        cell += k;
        len -= k;
    }
}

// Fills the line cells from `from` up to `to` (in the rows shown) with c.
static void put_line_fill(int c, long from, long to, long first)
{
    char_u fill[64];
    std::memset(fill, c, sizeof fill);
    while (from < to) {
        long k = std::min(to - from, static_cast<long>(sizeof fill));
        put_line_run(fill, k, from, first);
        from += k;
    }
}

// Shows the rows of a line longer than the screen from long_line_top on,
// moved so that the cursor's row is among them, on the rows from
// cmdline_first_row down, without scrolling; every cell of them is
// written (blank after the end), so only the changed ones are output.
// The work is a screenful, however long the line.
static void draw_long_line(void)
{
    cmdline_state_rec *st = &cmdline_state;
    int co = opt_global.p_co;
    int rows = opt_global.p_lines - msg_state.cmdline_first_row;
    if (rows < 1)
        rows = 1;
    int cursor_row = st->cursor_col / co;
    if (long_line_top < 0 || cursor_row >= long_line_top + rows)
        long_line_top = cursor_row - rows + 1;
    if (cursor_row < long_line_top)
        long_line_top = cursor_row;
    if (long_line_top < 0)
        long_line_top = 0;
    long first = static_cast<long>(long_line_top) * co;
    long end = first + static_cast<long>(rows) * co;
    // The first byte shown: back from the cursor to the row's start.
    int i = st->cursor;
    long cell = st->cursor_col;
    if (cmdline_global_state.cmdline_masked > 0) {
        long back = std::min(static_cast<long>(i), std::max(cell - first, 0L));
        i -= static_cast<int>(back);
        cell -= back;
    }
    while (i > 0 && cell > first) {
        --i;
        cell -= char_class_table[cmdline_byte_at(st, i)] & CT_CELL_MASK;
    }
    long text_start = st->first_char != 0 ? st->indent + 1 : st->indent;
    if (i == 0)
        cell = text_start;
    long drawn = first;
    if (first < text_start) {
        // The start of the line is shown: the first character and prompt.
        long c = 0;
        if (st->first_char != 0)
            c += put_line_cell(st->first_char, 0, c, first, end, 0);
        if (st->prompt != nullptr)
            for (const char_u *p = st->prompt; *p != '\0' && c < text_start; ++p)
                c += put_line_cell(*p, 0, c, first, end, st->prompt_attr);
        for (; c < text_start; ++c)
            put_line_cell(' ', 0, c, first, end, 0);
        drawn = text_start;
    }
    // Bytes shown as themselves go out in runs, the others by their forms:
    // a screenful is drawn for each key here. A run stops at the gap.
    int masked = cmdline_global_state.cmdline_masked > 0;
    while (i < st->length && cell < end) {
        if (cell >= first) {
            long k = std::min(static_cast<long>(st->length - i), end - cell);
            if (masked) {
                put_line_fill('*', cell, cell + k, first);
                i += static_cast<int>(k);
                cell += k;
                break;
            }
            int phys = i;
            if (st->gap > 0 && i >= st->gap_at)
                phys += st->gap;
            else if (st->gap > 0)
                k = std::min(k, static_cast<long>(st->gap_at - i));
            k = static_cast<long>(char_run_shown_as_itself(st->text + phys, static_cast<size_t>(k)));
            if (k > 0) {
                put_line_run(st->text + phys, k, cell, first);
                i += static_cast<int>(k);
                cell += k;
                continue;
            }
        }
        cell += put_line_cell(cmdline_byte_at(st, i), masked, cell, first, end, 0);
        ++i;
    }
    if (cell > drawn)
        drawn = cell;
    put_line_fill(' ', drawn, end, first);
}

int cmdline_cursor_off_screen(void)
{
    // The line's output stopped at a full screen only when no line is
    // left to scroll (with 'more' the count runs down, without it the
    // screen scrolls on); in Ex mode the row is not followed up as the
    // screen scrolls, and right to left the line is drawn whole each key.
    return !msg_state.msg_right_to_left && !main_state.ex_mode_flag && msgscroll_state.msg_lines_left == 0
           && msg_state.cmdline_first_row + cmdline_state.cursor_col / opt_global.p_co > opt_global.p_lines - 1;
}

int cmdline_draw_deferred(void)
{
    return !stuffbuf_is_empty() && long_line_shown();
}

// defer: keys that wait put off drawing a long line (see below).
static void place_cursor(int defer)
{
    if (msg_state.cmdline_silent)
        return;
    int long_line = long_line_shown();
    if (!long_line)
        long_line_top = -1;
    // A screenful for every byte of a long register put (its bytes are
    // read again as keys) would cost the screen's size a byte: it is drawn
    // once they are all in.
    if (long_line && defer && !stuffbuf_is_empty())
        return;
    int col = cmdline_state.cursor_col;
    int row, scol;
    if (long_line) {
        draw_long_line();
        row = msg_state.cmdline_first_row + col / opt_global.p_co - long_line_top;
        scol = col % opt_global.p_co;
    } else if (cmdline_cursor_off_screen()) {
        // The screen shows the line only up to its last cell: the cursor
        // waits there.
        row = opt_global.p_lines - 1;
        scol = opt_global.p_co - 1;
    } else if (msg_state.msg_right_to_left) {
        int w = opt_global.p_co > 1 ? opt_global.p_co - 1 : 1;
        row = msg_state.cmdline_first_row + col / w;
        scol = opt_global.p_co - 1 - col % w;
        if (row <= 0)
            row = opt_global.p_lines - 1;
    } else {
        row = msg_state.cmdline_first_row + col / opt_global.p_co;
        scol = col % opt_global.p_co;
    }
    if (row > opt_global.p_lines - 1)
        row = opt_global.p_lines - 1;
    msg_state.msg_cursor_row = static_cast<int16_t>(row);
    msg_state.msg_cursor_col = static_cast<int16_t>(scol);
    screen_place_cursor(row, scol);
}

void cmdline_place_cursor(void) { place_cursor(1); }

void cmdline_place_cursor_now(void) { place_cursor(0); }

void cmdline_goto_start(int clear)
{
    msg_begin();
    msg_state.msg_cursor_col = static_cast<int16_t>(msg_state.msg_right_to_left ? opt_global.p_co - 1 : 0);
    if (clear)
        msg_clear_to_end();
    screen_place_cursor(msg_state.cmdline_first_row, 0);
}

void cmdline_show_pending(int c, int shift)
{
    if (msg_state.cmdline_silent)
        return;
    cmdline_state_rec *st = &cmdline_state;
    cmdline_place_cursor();
    if (long_line_shown()) {
        // The line is drawn again whole when the cursor is placed: only
        // the pending character is shown, over the cursor's cell.
        screen_write_char(c, msg_state.msg_cursor_row, msg_state.msg_cursor_col, 0);
        return;
    }
    if (cmdline_cursor_off_screen())
        return;
    ++msgscroll_state.msg_more_disabled;
    msg_put_char(c);
    if (shift && st->text != nullptr)
        cmdline_draw_text(st->cursor, st->length - st->cursor);
    --msgscroll_state.msg_more_disabled;
    cmdline_place_cursor();
}

void cmdline_hide_pending(void)
{
    if (msg_state.cmdline_silent)
        return;
    cmdline_state_rec *st = &cmdline_state;
    cmdline_place_cursor();
    if (cmdline_cursor_off_screen())
        return;
    if (st->text == nullptr || st->cursor >= st->length)
        msg_put_char(' ');
    else
        cmdline_draw_text(st->cursor, 1);
    cmdline_place_cursor();
}

void cmd_pchar(int c, int offset)
{
    cmdline_state_rec *st = &cmdline_state;
    cmdline_close_gap(st);
    int at = st->cursor + offset;
    if (at < 0 || at >= st->length) {
        emsg_show("E198: cmd_pchar beyond the command length");
        return;
    }
    st->text[at] = static_cast<char_u>(c);
    st->text[st->length] = '\0';
}

int cmdline_char_at(int offset)
{
    cmdline_state_rec *st = &cmdline_state;
    int at = st->cursor + offset;
    if (st->text == nullptr || at < 0 || at >= st->length)
        return 0;
    return cmdline_byte_at(st, at);
}
