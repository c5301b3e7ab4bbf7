// The shift operators "<" and ">": lines move by 'shiftwidth', or the text
// of a Visual block moves right or left within its line.
#include <cassert>
#include <cstring>

#include "core/cells.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/main.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "editing/typeahead.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/undo.h"

static int is_blank(int c) { return c == ' ' || c == '\t'; }
static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

// The bytes of text a shift makes between two polls for CTRL-C.
constexpr size_t SHIFT_POLL_BYTES = 1u << 20;

int shift_line_indent(int left, int to_multiple, int amount)
{
    assert(amount >= 0);
    int indent = indent_of_cursor_line();
    // a shift of an indent too wide to count would make one up
    if (indent_too_wide(indent))
        return 0;
    int sw = indent_shift_width();
    // Counted wide: many steps of a wide shift pass any Number, and the
    // indent setter refuses what no line's indent may be (E340).
    int64_t count;
    if (to_multiple) {
        int64_t n = indent / sw;
        if (indent % sw != 0 && left)
            --amount;
        if (left)
            n = n - amount < 0 ? 0 : n - amount;
        else
            n += amount;
        count = n * sw;
    } else if (left) {
        count = indent - static_cast<int64_t>(sw) * amount;
    } else {
        count = indent + static_cast<int64_t>(sw) * amount;
    }
    // (the setter also answers FALSE for an indent that stays as it was)
    return indent_set_cursor_line(count, INDENT_CHANGED)
           || indent_of_cursor_line() == (count < 0 ? 0 : count);
}

// The screen column after the byte at p, which starts at column col.
static int byte_end_col(int col, const char_u *p)
{
    return col + win_char_wrap_cells(col, nullptr, p, current_window);
}

int shift_block_line(int amount, oparg_rec *oap)
{
    window_rec *wp = current_window;
    const char_u *line = ml_get_in_curbuf(wp->cursor.lnum);
    int left_col = oap->block_start_vcol;
    assert(left_col < MAXCOL);   // the operator refuses a block beyond
    // find the byte at the block's left edge, keeping the blank run it is in
    size_t i = 0, run = 0;
    int col = 0, run_col = 0;
    while (line[i] != 0) {
        int next = byte_end_col(col, line + i);
        if (next > left_col)
            break;
        if (!is_blank(line[i])) {
            run = i + 1;
            run_col = next;
        }
        col = next;
        ++i;
    }
    if (line[i] == 0)
        return 1;   // a short line keeps its text
    // (text at the edge keeps the blanks before it in the run: a right
    // shift makes the whole run again, from the last text before it)
    // the blanks of the run up to the first character of the block's text
    size_t end = i;
    int end_col = col;
    while (is_blank(line[end])) {
        end_col = byte_end_col(end_col, line + end);
        ++end;
        // (blanks too wide to count: no column is known after them)
        if (indent_too_wide(end_col))
            return 0;
    }
    // Counted wide, as for a line's indent: the blanks before the text go
    // no further than a line's indent may (E340 leaves the line), a left
    // shift stops at the block's edge and never adds blanks.
    int64_t total = static_cast<int64_t>(amount) * indent_shift_width();
    int new_end;
    if (oap->op_kind == OPKIND_SHIFT_RIGHT) {
        if (!is_blank(line[i]) && i == end && col < left_col)
            return 1;
        if (indent_too_wide(end_col + total))
            return 0;
        new_end = static_cast<int>(end_col + total);
    } else {
        int lowest = run_col > left_col ? run_col : left_col;
        if (end_col <= lowest)
            return 1;
        new_end = end_col - total < lowest ? lowest : static_cast<int>(end_col - total);
    }
    assert(new_end >= run_col);
    int ts = static_cast<int>(current_buffer->p_tabstop);
    int tabs = 0, spaces = new_end - run_col;
    if (!current_buffer->p_expandtab && ts > 0) {
        int first_stop = (run_col / ts + 1) * ts;
        if (first_stop <= new_end) {
            tabs = 1 + (new_end - first_stop) / ts;
            spaces = (new_end - first_stop) % ts;
        }
    }
    size_t rest = std::strlen(reinterpret_cast<const char *>(line + end));
    size_t size = mem_size_add(mem_size_add(run, static_cast<size_t>(tabs + spaces)), rest + 1);
    char_u *newp = static_cast<char_u *>(lalloc(size, 1));
    if (newp == nullptr)
        return 0;
    // a shift by a large count makes gigabytes of blanks: written in
    // pieces that poll for CTRL-C, the line fetched again after them
    if (!mem_fill_polled(newp + run, '\t', static_cast<size_t>(tabs))
        || !mem_fill_polled(newp + run + tabs, ' ', static_cast<size_t>(spaces))) {
        mem_free(newp);
        return 0;
    }
    line = ml_get_in_curbuf(wp->cursor.lnum);
    std::memcpy(newp, line, run);
    std::memcpy(newp + run + tabs + spaces, line + end, rest + 1);
    ml_set_line(wp->cursor.lnum, newp, 0);
    chg_line_bytes(wp->cursor.lnum, static_cast<colnr_t>(run));
    return 1;
}

void shift_report(int right, linenr_t shifted, int amount)
{
    if (shifted <= opt_global.p_report)
        return;
    const char *dir = right ? ">" : "<";
    if (shifted == 1)
        msg_show_fmt(amount == 1 ? "1 line %sed %d time" : "1 line %sed %d times", dir, amount);
    else
        msg_show_fmt(amount == 1 ? "%ld lines %sed %d time" : "%ld lines %sed %d times", static_cast<long>(shifted),
                     dir, amount);
}

void op_shift_range(oparg_rec *oap, int cursor_to_top, int amount)
{
    window_rec *wp = current_window;
    buffer_rec *buf = current_buffer;
    if (!u_save_range(oap->start.lnum - 1, oap->end.lnum + 1))
        return;
    colnr_t block_col = oap->block_mode ? wp->cursor.col : 0;
    int preproc_left = (buf->p_smartindent && !buf->p_cindent)
                       || (buf->p_cindent && buf->p_cinkeys != nullptr
                           && std::strstr(reinterpret_cast<char *>(buf->p_cinkeys), "0#") != nullptr);
    // CTRL-C is polled every 200 lines, and after each megabyte of text
    // made: a shift by a huge count makes lines of millions of blanks
    size_t made = 0;
    int32_t done = 0;
    int32_t refused = 0;   // lines left as they were (E340), not counted as shifted
    for (int32_t i = oap->line_count; i > 0; --i) {
        const char_u *text = ml_get_in_curbuf(wp->cursor.lnum);
        size_t before = ulen(text);
        if (*text == 0)
            wp->cursor.col = 0;
        else if (oap->block_mode)
            refused += !shift_block_line(amount, oap);
        else if (*text != '#' || !preproc_left)
            refused += !shift_line_indent(oap->op_kind == OPKIND_SHIFT_LEFT, opt_global.p_sr, amount);
        size_t after = ulen(ml_get_in_curbuf(wp->cursor.lnum));
        made += after > before ? after - before : 0;
        ++wp->cursor.lnum;
        ++done;
        if (made >= SHIFT_POLL_BYTES) {
            made = 0;
            ui_poll_interrupt();
        } else {
            break_check_every200();
        }
        if (interrupt_flag)
            break;
    }
    if (done < oap->line_count) {
        // interrupted: the lines done stay shifted
        oap->line_count = done;
        oap->end.lnum = oap->start.lnum + done - 1;
    }
    chg_lines_range(oap->start.lnum, 0, oap->end.lnum + 1, 0);
    if (oap->block_mode) {
        wp->cursor.lnum = oap->start.lnum;
        wp->cursor.col = block_col;
        wp->cursor.coladd = 0;   // the column of a byte, no cell beyond it
        // shifting left may have made the line shorter than that
        cursor_clamp_col();
    } else if (cursor_to_top) {
        wp->cursor.lnum = oap->start.lnum;
        cursor_line_begin(1 | 4);
    } else {
        --wp->cursor.lnum;
    }
    shift_report(oap->op_kind == OPKIND_SHIFT_RIGHT, oap->line_count - refused, amount);
    buf->changed_start_mark = oap->start;
    buf->changed_start_mark.col = 0;
    buf->changed_end_mark.lnum = oap->end.lnum;
    size_t len = std::strlen(reinterpret_cast<const char *>(ml_get_in_curbuf(oap->end.lnum)));
    buf->changed_end_mark.col = static_cast<colnr_t>(len > 0 ? len - 1 : 0);
    buf->changed_end_mark.coladd = 0;
}
