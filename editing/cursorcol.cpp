// Cursor and column helpers: moving to a screen column (with virtual
// editing and padding), stepping a position over line ends, keeping the
// cursor inside the buffer and its line, and the cursor moves by
// characters and lines that Insert mode and the Normal commands share.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "core/cells.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/fold.h"
#include "display/window.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"


static linenr_t last_line(void) { return current_buffer->line_store.line_count; }
static int selection_is_old(void) { return opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'o'; }

int insertmode_may_restart(void)
{
    return opt_global.p_im && stuffbuf_is_empty() && typeahead_all_typed();
}

int virtedit_in_effect(void)
{
    if (normal_state.op_virtual_edit == 0 || normal_state.op_virtual_edit == 1)
        return normal_state.op_virtual_edit;
    return opt_derived.virtualedit_flags == VE_ALL
        || ((opt_derived.virtualedit_flags & (VE_BLOCK | VE_ALL)) && normal_state.visual_active && normal_state.visual_mode_char == 22)
        || ((opt_derived.virtualedit_flags & (VE_INSERT | VE_ALL)) && (typeahead_state.editor_mode & MODE_INSERT));
}

colnr_t cursor_vcol(void)
{
    int start;
    pos_virtual_cols(current_window, &current_window->cursor, &start, nullptr, nullptr);
    return (colnr_t)(start + current_window->cursor.coladd);
}

int vcol_of_cursor_line_col(colnr_t col, colnr_t vcol_offset)
{
    pos_rec pos = {current_window->cursor.lnum, col, vcol_offset};
    int start;
    pos_virtual_cols(current_window, &pos, &start, nullptr, nullptr);
    return start + vcol_offset;
}

// The most cells past the end of its line the cursor stands in the window:
// its screen column and the window's width stay within a Number.
static int offset_past_end_max(const window_rec *wp) { return MAXCOL - 2 * wp->width; }

// Past the end of the line is allowed in Insert mode, before Insert mode
// restarts, in Visual mode unless 'selection' is "old", and with "onemore".
static int past_end_allowed(int want_vcol)
{
    return (typeahead_state.editor_mode & MODE_INSERT) || normal_state.insert_restart_cmd != 0 || (normal_state.visual_active && !selection_is_old())
        || ((opt_derived.virtualedit_flags & VE_ONEMORE) && want_vcol < MAXCOL);
}

int pos_to_vcol_core(int pad, int exact_fit, int want_vcol, pos_rec *pos)
{
    window_rec *wp = current_window;
    int allow_past_end = past_end_allowed(want_vcol);
    char_u *line = ml_get_in_curbuf(pos->lnum);
    int len = (int)std::strlen(reinterpret_cast<char *>(line));
    int idx;
    int col = 0;       // the screen column reached
    int csize = 0;

    if (want_vcol >= MAXCOL) {
        idx = len - 1 + allow_past_end;
        col = want_vcol;
        if ((pad || exact_fit) && !normal_state.visual_active) {
            int width = win_line_cells(MAXCOL, line, wp) + allow_past_end;
            wp->wanted_col = (colnr_t)(width > 0 ? width - 1 : 0);
        }
    } else {
        int width = wp->width - view_text_offset(wp);
        if (exact_fit && wp->options.p_wrap && wp->width != 0 && want_vcol >= width && width > 0) {
            int w = win_line_cells(MAXCOL, line, wp) - 1;
            if (w < 0)
                w = 0;
            if (want_vcol / width > w / width && (!(typeahead_state.editor_mode & MODE_INSERT) || w + 1 < want_vcol))
                want_vcol = (w / width + 1) * width - 1;
        }
        idx = 0;
        char_u *p = line;
        while (col <= want_vcol && *p != 0) {
            csize = win_char_wrap_cells(col, nullptr, p, wp);
            col += csize;
            ++p;
            ++idx;
        }
        if (col > want_vcol || (!virtedit_in_effect() && !allow_past_end)) {
            if (idx > 0) {
                --idx;
                col -= csize;
            }
        }
        // A Tab is split at any of its cells, its first one too: the
        // reached column alone does not tell a wide character from a
        // narrow one.
        if (virtedit_in_effect() && pad && ((col != want_vcol && col != want_vcol + 1) || csize > 1)) {
            if (line[idx] == 0 && want_vcol > col) {
                // pad the line with blanks up to the wanted column (a
                // count can put it gigabytes away: E340 for a line too
                // long, and CTRL-C stops the padding, the line as it was)
                int add = want_vcol - col;
                auto *nl = static_cast<char_u *>(mem_alloc_line((size_t)len + (size_t)add + 1));
                if (nl != nullptr && !mem_fill_polled(nl + len, ' ', (size_t)add)) {
                    mem_free(nl);
                    nl = nullptr;
                }
                if (nl != nullptr) {
                    // (fetched again: the polls may have drawn the screen)
                    line = ml_get_in_curbuf(pos->lnum);
                    std::memcpy(nl, line, (size_t)len);
                    nl[len + add] = 0;
                    ml_set_line(pos->lnum, nl, 0);
                    chg_line_bytes(pos->lnum, (colnr_t)len);   // the padding is a change
                    idx += add;
                    col = want_vcol;
                }
            } else if (line[idx] == '\t') {
                int cells = win_char_wrap_cells(col, nullptr, line + idx, wp);
                int correct = want_vcol - col - cells + 1;
                if (-correct > cells)
                    return 0;
                auto *nl = static_cast<char_u *>(mem_alloc((uint32_t)(len + cells)));
                if (nl != nullptr) {
                    std::memcpy(nl, line, (size_t)idx);
                    std::memset(nl + idx, ' ', (size_t)cells);
                    std::memcpy(nl + idx + cells, line + idx + 1, (size_t)(len - idx));
                    ml_set_line(pos->lnum, nl, 0);
                    chg_line_bytes(pos->lnum, (colnr_t)idx);
                    idx += want_vcol - col;
                    col = want_vcol;
                }
            }
        }
    }
    pos->col = (colnr_t)(idx < 0 ? 0 : idx);
    pos->coladd = 0;
    if (exact_fit) {
        if (want_vcol < MAXCOL) {
            int d = want_vcol - col;
            if (d > 0 && d < offset_past_end_max(wp)) {
                pos->coladd = (colnr_t)d;
                col += d;
            }
        } else if (!allow_past_end) {
            line = ml_get_in_curbuf(pos->lnum);
            if (line[pos->col] != 0) {
                int c = win_char_wrap_cells(0, nullptr, line + pos->col, wp);
                pos->coladd = (colnr_t)(c - 1);
            }
        }
    }
    return col >= want_vcol;
}

int cursor_to_vcol(int want_vcol)
{
    int ve = virtedit_in_effect();
    int r = pos_to_vcol_core(0, ve, want_vcol, &current_window->cursor);
    if (want_vcol != MAXCOL && r) {
        char_u *line = ml_get_cursor_line();
        if (line[current_window->cursor.col] != '\t') {
            current_window->valid_flags |= VALID_VIRTCOL;
            current_window->virtcol = (colnr_t)want_vcol;
        }
    }
    return r;
}

int cursor_to_vcol_padded(int want_vcol)
{
    int r = pos_to_vcol_core(1, 0, want_vcol, &current_window->cursor);
    if (want_vcol != MAXCOL) {
        current_window->valid_flags |= VALID_VIRTCOL;
        current_window->virtcol = (colnr_t)want_vcol;
    }
    return r;
}

int pos_to_vcol(int want_vcol, pos_rec *pos)
{
    return pos_to_vcol_core(0, virtedit_in_effect(), want_vcol, pos);
}

int pos_next_char(pos_rec *pos)
{
    char_u *p = ml_get_in_curbuf(pos->lnum);
    pos->coladd = 0;
    if (p[pos->col] != 0) {
        ++pos->col;
        return p[pos->col] != 0 ? 0 : 2;
    }
    if (pos->lnum != last_line()) {
        pos->col = 0;
        ++pos->lnum;
        return 1;
    }
    return -1;
}

int pos_prev_char(pos_rec *pos)
{
    pos->coladd = 0;
    if (pos->col > 0) {
        --pos->col;
        return 0;
    }
    if (pos->lnum > 1) {
        --pos->lnum;
        pos->col = (colnr_t)std::strlen(reinterpret_cast<char *>(ml_get_in_curbuf(pos->lnum)));
        return 1;
    }
    return -1;
}

int pos_next_char_skip_eol(pos_rec *pos)
{
    int r = pos_next_char(pos);
    if (r == 2 && pos->col > 0)
        r = pos_next_char(pos);
    return r;
}

int pos_prev_char_skip_eol(pos_rec *pos)
{
    int r = pos_prev_char(pos);
    if (r == 1 && pos->col > 0)
        r = pos_prev_char(pos);
    return r;
}

int cursor_next_char(void) { return pos_next_char(&current_window->cursor); }
int cursor_prev_char(void) { return pos_prev_char(&current_window->cursor); }

void cursor_clamp_line(void)
{
    pos_rec &c = current_window->cursor;
    if (c.lnum > last_line()) {
        linenr_t first;
        if (fold_closed_at(last_line(), &first, nullptr))
            c.lnum = first;
        else
            c.lnum = last_line();
    }
    if (c.lnum <= 0)
        c.lnum = 1;
}

void cursor_clamp_col(void)
{
    pos_rec &c = current_window->cursor;
    int64_t old = (int64_t)c.col + c.coladd;
    int len = (int)std::strlen(reinterpret_cast<char *>(ml_get_cursor_line()));
    if (len == 0) {
        c.col = 0;
    } else if (c.col >= len) {
        if ((typeahead_state.editor_mode & MODE_INSERT) || normal_state.insert_restart_cmd != 0 || (normal_state.visual_active && !selection_is_old())
            || virtedit_in_effect())
            c.col = (colnr_t)len;
        else
            c.col = (colnr_t)(len - 1);
    } else if (c.col < 0) {
        c.col = 0;
    }
    if (old >= MAXCOL)
        c.coladd = 0;
    else if (opt_derived.virtualedit_flags == VE_ALL)
        c.coladd = (colnr_t)(old > c.col ? old - c.col : 0);
    cursor_settle_virtual_offset();
}

// Virtual editing allowed where the cursor is: in effect now, or in Insert
// mode that a Normal command (CTRL-O) interrupted.
static int virtual_offset_allowed(void)
{
    return virtedit_in_effect()
        || (normal_state.insert_restart_cmd != 0 && (opt_derived.virtualedit_flags & (VE_INSERT | VE_ALL)));
}

void cursor_settle_virtual_offset(void)
{
    window_rec *wp = current_window;
    pos_rec &c = wp->cursor;
    if (c.coladd <= 0) {
        c.coladd = 0;
        return;
    }
    if (!virtual_offset_allowed()) {
        c.coladd = 0;
        return;
    }
    char_u *line = ml_get_cursor_line();
    if (line[c.col] == 0)
        return;   // past the end of the line
    int start, end;
    pos_virtual_cols(wp, &c, &start, nullptr, &end);
    if (start + c.coladd <= end)
        return;   // inside a character of more cells
    // on the character at that cell, or past the end of the line
    int want = start + c.coladd;
    int vcol = start;
    colnr_t col = c.col;
    while (line[col] != 0) {
        int cells = win_char_wrap_cells(vcol, nullptr, line + col, wp);
        if (want < vcol + cells)
            break;
        vcol += cells;
        ++col;
    }
    assert(want >= vcol);
    c.col = col;
    c.coladd = (colnr_t)(want - vcol);
}

void cursor_clamp(void)
{
    cursor_clamp_line();
    cursor_clamp_col();
}

void cursor_back_from_eol(void)
{
    pos_rec &c = current_window->cursor;
    if (c.col > 0 && ml_get_cursor_line()[c.col] == 0 && (!normal_state.visual_active || selection_is_old()))
        --c.col;
}

int cursor_into_visible_columns(void)
{
    window_rec *wp = current_window;
    wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_COL | VALID_VIRTCOL));
    int last = wp->leftcol + wp->width - view_text_offset(wp) - 1;
    pos_rec before = wp->cursor;
    view_ensure_virtcol();
    int vcol = wp->virtcol;
    if (vcol > last - opt_sidescrolloff())
        cursor_to_vcol(last - opt_sidescrolloff());
    else if (vcol < wp->leftcol + opt_sidescrolloff())
        cursor_to_vcol(wp->leftcol + opt_sidescrolloff());
    int s, e;
    pos_virtual_cols(wp, &wp->cursor, &s, nullptr, &e);
    if (e > last)
        cursor_to_vcol(s - 1);
    else if (s < wp->leftcol) {
        if (!cursor_to_vcol(e + 1)) {
            wp->leftcol = (colnr_t)s;
            view_mark_cursor_stale();
        }
    }
    int moved = before.lnum != wp->cursor.lnum || before.col != wp->cursor.col || before.coladd != wp->cursor.coladd;
    if (moved)
        wp->wanted_col_stale = 1;
    screen_request_redraw(REDRAW_WINDOW);
    return moved;
}

// ---- Cursor movement ----

void cursor_line_begin(int flags)
{
    window_rec *wp = current_window;
    if ((flags & 2) && !opt_global.p_sol) {
        cursor_to_vcol(wp->wanted_col);
        return;
    }
    wp->cursor.col = 0;
    wp->cursor.coladd = 0;
    if (flags & 3) {
        // (an indent of millions of blanks is crossed by the library's scan)
        const char *p = reinterpret_cast<const char *>(ml_get_cursor_line());
        size_t n = strspn(p, " \t");
        // with 4, a line of blanks keeps the cursor on its last one
        if ((flags & 4) && n > 0 && p[n] == '\0')
            --n;
        wp->cursor.col = static_cast<colnr_t>(n);
    }
    wp->wanted_col_stale = 1;
}

// Where n steps right from position from of line (virtual editing) lead,
// no further than screen column limit: a step is one cell, or a whole
// character wider than a cell (not a Tab) from its first cell; past the end
// of the line every cell is one, up to the most cells the cursor stands
// there. Returns the screen column reached, *steps the steps it took.
static int64_t virtual_steps_right(window_rec *wp, const char_u *line, const pos_rec *from, int32_t n,
                                   int64_t limit, int32_t *steps)
{
    int start;
    pos_virtual_cols(wp, from, &start, nullptr, nullptr);
    int64_t at = start, reach = static_cast<int64_t>(start) + from->coladd;
    int32_t taken = 0;
    const char_u *p = line + from->col;
    for (; *p != 0 && taken < n && reach < limit && at < MAXCOL; ++p) {
        int64_t next = at + win_char_wrap_cells(static_cast<int>(at), nullptr, p, wp);
        if (reach == at && *p != '\t' && next - at > 1) {
            if (next > limit)
                break;
            reach = next;
            ++taken;
        } else if (next > reach) {
            int64_t k = std::min(std::min(next - reach, static_cast<int64_t>(n - taken)), limit - reach);
            reach += k;
            taken += static_cast<int32_t>(k);
        }
        at = next;
    }
    if (*p == 0 && taken < n) {
        int64_t k = std::min(std::min(static_cast<int64_t>(n - taken), limit - reach),
                             at + offset_past_end_max(wp) - 1 - reach);
        if (k > 0) {
            reach += k;
            taken += static_cast<int32_t>(k);
        }
    }
    *steps = taken;
    return reach;
}

int32_t cursor_steps_right(int32_t n)
{
    window_rec *wp = current_window;
    char_u *line = ml_get_cursor_line();
    if (n <= 0)
        return 0;
    if (!virtedit_in_effect()) {
        // up to the last character, or onto the line end with "onemore"
        size_t len = std::strlen(reinterpret_cast<char *>(line));
        size_t last = len - (len > 0 && !(opt_derived.virtualedit_flags & VE_ONEMORE));
        if (static_cast<size_t>(wp->cursor.col) >= last)
            return 0;
        int32_t k = static_cast<int32_t>(std::min(last - static_cast<size_t>(wp->cursor.col), static_cast<size_t>(n)));
        wp->cursor.col += k;
        wp->cursor.coladd = 0;
        return k;
    }
    int before = cursor_vcol();
    int32_t steps;
    int64_t reach = virtual_steps_right(wp, line, &wp->cursor, n, MAXCOL - 1, &steps);
    if (reach <= before)
        return 0;   // at the most cells past the end, or columns too wide to count
    cursor_to_vcol(static_cast<int>(reach));
    if (cursor_vcol() < reach) {
        // With 'wrap' the cursor stays in the line's last screen row: the
        // steps beyond it leave it where it stops, as one-steps there do.
        wp->valid_flags = static_cast<int16_t>(wp->valid_flags & ~VALID_VIRTCOL);
        return n;
    }
    return steps;
}

int32_t cursor_steps_left(int32_t n)
{
    window_rec *wp = current_window;
    if (n <= 0)
        return 0;
    if (virtedit_in_effect()) {
        // every step is one cell
        int v = cursor_vcol();
        int32_t k = std::min(v, n);
        if (k > 0)
            cursor_to_vcol(v - k);
        return k;
    }
    int32_t k = std::min(static_cast<int32_t>(wp->cursor.col), n);
    wp->cursor.col -= k;
    wp->cursor.coladd = 0;
    return k;
}

int cursor_one_right(void) { return cursor_steps_right(1) > 0; }

int cursor_one_left(void) { return cursor_steps_left(1) > 0; }

static int cpo_has(int c) { return opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), c) != nullptr; }

int cursor_lines_up(int32_t n, int update_topline)
{
    window_rec *wp = current_window;
    linenr_t lnum = wp->cursor.lnum;
    if (n > 0) {
        if (lnum <= 1 || (n >= lnum && cpo_has('-')))
            return 0;
        linenr_t first;
        if (fold_closed_at(lnum, &first, nullptr))
            lnum = first;
        while (n-- > 0 && lnum > 1) {
            --lnum;
            if (fold_closed_at(lnum, &first, nullptr) && (n > 0 || (typeahead_state.editor_mode & MODE_INSERT)))
                lnum = first;
            else if (fold_closed_at(lnum, &first, nullptr))
                lnum = first;
        }
        wp->cursor.lnum = lnum;
    }
    cursor_to_vcol(wp->wanted_col);
    if (update_topline)
        view_scroll_to_cursor();
    return 1;
}

int cursor_lines_down(int32_t n, int update_topline)
{
    window_rec *wp = current_window;
    linenr_t lnum = wp->cursor.lnum;
    if (n > 0) {
        if (lnum >= last_line() || (static_cast<int64_t>(lnum) + n > last_line() && cpo_has('-')))
            return 0;
        linenr_t last;
        while (n-- > 0) {
            if (fold_closed_at(lnum, nullptr, &last))
                lnum = last;
            if (lnum >= last_line())
                break;
            ++lnum;
        }
        if (lnum > last_line())
            lnum = last_line();
        wp->cursor.lnum = lnum;
    }
    cursor_to_vcol(wp->wanted_col);
    if (update_topline)
        view_scroll_to_cursor();
    return 1;
}
