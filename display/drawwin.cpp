// Drawing a window: reuses rows that are still right, scrolls the display
// when lines came or went or the top line moved, and draws only the lines
// that changed; then the "@" or "~" rows after the last line.
#include "display/screen.h"

#include <cstring>

#include "display/window.h"
#include "core/cells.h"
#include "editing/cursorcol.h"
#include "display/redraw.h"
#include "display/rows.h"
#include "display/cursor.h"
#include "display/statusline.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/input.h"
#include "editing/normal.h"
#include "editing/visual.h"
#include "pattern/search.h"
#include "syntax/synengine.h"
#include "core/option_vars.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "storage/buffer.h"
#include "syntax/highlight.h"
#include "excmd/cmdline.h"
#include "pattern/regexp.h"

static int draw_window_recursive;   // guard for the bottom-line check

// 1 when the window's buffer has a sign; the sign column is 2 cells then.
int win_has_sign_column(window_rec *wp)
{
    return wp->buffer != NULL && wp->buffer->first_sign != NULL;
}

// Copies count bytes into the line buffer at a column with one attribute.
void screen_line_put_text(int col, int count, int attr, const char_u *text)
{
    uint32_t off = (uint32_t)(screen_state.screen_line_buf + col);
    for (int i = 0; i < count && col + i < screen_state.screen_alloc_cols; i++) {
        screen_state.screen_chars[off + (uint32_t)i] = text[i];
        screen_state.screen_attrs[off + (uint32_t)i] = (int16_t)attr;
    }
}

// Fills window rows row..endrow: fold and sign columns, then c1 in the
// first text column and c2 in the rest, in the occasion's attribute.
void screen_draw_window_end(int c1, int c2, int row, int endrow, int hl, window_rec *wp)
{
    int attr = highlight_state.hl_occasion_attrs[hl];
    int n = 0;
    // (the columns never reach past a narrow window)
    int fdc = (int)wp->options.p_foldcolumn < wp->width ? (int)wp->options.p_foldcolumn : wp->width;
    int rl = wp->options.p_rightleft;
    if (fdc > 0) {
        int c0 = rl ? wp->col + wp->width - fdc : wp->col;
        screen_paint_rect(wp->row + row, wp->row + endrow, c0, c0 + fdc, ' ', ' ',
                          highlight_state.hl_occasion_attrs[HLO_FOLD_COLUMN]);
        n += fdc;
    }
    int sc = win_has_sign_column(wp) ? (wp->width - n < 2 ? wp->width - n : 2) : 0;
    if (sc > 0) {
        int c0 = rl ? wp->col + wp->width - n - sc : wp->col + n;
        screen_paint_rect(wp->row + row, wp->row + endrow, c0, c0 + sc, ' ', ' ',
                          highlight_state.hl_occasion_attrs[HLO_SIGN_COLUMN]);
        n += sc;
    }
    if (rl) {
        screen_paint_rect(wp->row + row, wp->row + endrow, wp->col, wp->col + wp->width - n - 1,
                          c2, c2, attr);
        screen_paint_rect(wp->row + row, wp->row + endrow, wp->col + wp->width - n - 1,
                          wp->col + wp->width - n, c1, c2, attr);
    } else {
        if (wp == current_window && cmdline_global_state.cmdwin_type != 0) {
            screen_paint_rect(wp->row + row, wp->row + endrow, wp->col + n, wp->col + n + 1,
                              cmdline_global_state.cmdwin_type, ' ',
                              highlight_state.hl_occasion_attrs[HLO_NON_TEXT]);
            n++;
        }
        screen_paint_rect(wp->row + row, wp->row + endrow, wp->col + n, wp->col + wp->width,
                          c1, c2, attr);
    }
    view_set_empty_rows(row, wp);
}

// Prepares the :match patterns and the last search pattern for the window.
static void prepare_hl_patterns(window_rec *wp)
{
    for (int i = 0; i < 3; i++) {
        hl_pattern_rec *hp = &hl_patterns[i + 1];
        hp->rm = wp->match_prog[i];
        hp->attr = wp->match_highlight[i] != 0 ? (int16_t)hl_group_attr(wp->match_highlight[i]) : 0;
        hp->buf = wp->buffer;
        hp->lnum = 0;
        hp->first_lnum = 0;
    }
    hl_patterns[0].buf = wp->buffer;
    hl_patterns[0].lnum = 0;
    hl_patterns[0].first_lnum = 0;
}

// The rows the lines first..last take (closed folds one row).
static int rows_of_range(window_rec *wp, linenr_t first, linenr_t last)
{
    return line_range_screen_rows(wp, first, last);
}

// Draws wp at its redraw level and resets the level.
// What screen_draw_window redraws: the level it works at, the rows it
// redraws and the changed lines (mod_top up to, not including, mod_bot).
struct draw_plan_rec {
    int type;           // the redraw level
    int top_end;        // rows 0..top_end-1 are redrawn
    int mid_start;      // rows mid_start..mid_end-1 are redrawn
    int mid_end;
    int bot_start;      // rows from here down are redrawn
    linenr_t mod_top;   // first changed line, 0 when none
    linenr_t mod_bot;
    int top_to_mod;     // a pattern may match across lines: redraw down to mod_top
};

// Where the line loop of screen_draw_window stopped.
struct draw_loop_rec {
    int row;            // the row after the last one drawn
    int srow;           // the row the last line started at
    linenr_t lnum;      // the line after the last one drawn
    int eof;            // the buffer's lines ran out
    int not_fit;        // the last line did not fit
};

// The changed lines since the window was drawn, from the window's and the
// buffer's change records; a new number width or added lines with line
// numbers redraw everything.
static void draw_plan_changes(window_rec *wp, draw_plan_rec *p)
{
    buffer_rec *buf = wp->buffer;
    int nrwidth = wp->options.p_number ? win_number_column_width(wp) : 0;
    if (nrwidth != wp->number_width_drawn) {
        p->type = 40;
        wp->number_width_drawn = nrwidth;
    } else if (buf->changed_valid && buf->changed_added != 0 && wp->changed_first != 0) {
        p->type = 40;
    } else {
        p->mod_top = wp->changed_first;
        p->mod_bot = wp->changed_last != 0 ? wp->changed_last + 1 : 0;
        wp->changed_first = wp->changed_last = 0;
        if (buf->changed_valid) {
            if (p->mod_top == 0 || buf->changed_first < p->mod_top) {
                p->mod_top = buf->changed_first;
                if (syn_window_has_items(wp)) {
                    p->mod_top -= syn_sync_linebreaks(wp);
                    if (p->mod_top < 1)
                        p->mod_top = 1;
                }
            }
            if (p->mod_bot == 0 || buf->changed_below > p->mod_bot)
                p->mod_bot = buf->changed_below;
            for (int i = 0; i < 4; i++)
                if (hl_patterns[i].rm.prog != NULL
                    && regex_prog_may_match_newline(hl_patterns[i].rm.prog))
                    p->top_to_mod = 1;
        }
        if (p->mod_top != 0 && p->mod_top < wp->topline) {
            if (p->mod_bot > wp->topline)
                p->mod_top = wp->topline;
            else if (syn_window_has_items(wp))
                p->top_end = 1;
        }
        // (lines only deleted: the line after them is drawn, so that the
        // lines below it are drawn too when their syntax state changed)
        if (p->mod_top != 0 && p->mod_bot <= p->mod_top && syn_window_has_items(wp))
            p->mod_bot = p->mod_top + 1;
        if (p->mod_top != 0 && buf->changed_valid && buf->changed_added != 0 && wp->options.p_number)
            p->mod_bot = MAXLNUM;
    }
}

// Level 30 (rows at the top changed): the rows of whole lines down to
// the window's redraw_top_rows are redrawn at level 10.
static void draw_plan_top_rows(window_rec *wp, draw_plan_rec *p)
{
    int j = 0;
    p->top_end = 0;
    for (int i = 0; i < wp->rows_valid; i++) {
        if (j >= wp->redraw_top_rows) {
            p->top_end = j;
            break;
        }
        j += wp->row_table[i].rows;
    }
    if (p->top_end == 0)
        p->type = 40;
    else
        p->type = 10;
}

// The top line moved up: rows are inserted at the top for the lines that
// came into view and the row table moves down with them; when that cannot
// be done everything is redrawn.
static void draw_scroll_down(window_rec *wp, draw_plan_rec *p)
{
    int j = 0;
    for (linenr_t ln = wp->topline; ln < wp->row_table[0].lnum; ln++) {
        linenr_t last = ln;
        fold_closed_at_win(ln, NULL, &last, wp);
        ln = last;
        if (++j >= wp->height - 2)
            break;
    }
    int i = j < wp->height - 2 ? rows_of_range(wp, wp->topline, wp->row_table[0].lnum - 1) : 9999;
    // the old top line shows all its filler rows now
    if (i != 9999 && wp->row_table[0].lnum != wp->topline)
        i += diff_filler_above(wp, wp->row_table[0].lnum) - wp->old_topfill;
    if (i < wp->height - 2) {
        screen_pause_after_error(0);
        if (win_insert_rows(0, i, 0, wp == window_state.first_window, wp) != 1) {
            p->mid_start = 0;
            p->mid_end = wp->height;
        } else {
            if (j > wp->height)
                j = wp->height;
            int n = wp->rows_valid + j;
            if (n > wp->height)
                n = wp->height;
            for (int k = n - 1; k >= j; k--)
                wp->row_table[k] = wp->row_table[k - j];
            for (int k = 0; k < j; k++) {
                wp->row_table[k].valid = 0;
                wp->row_table[k].kept = 0;
            }
            wp->rows_valid = n;
            p->top_end = i;
        }
    } else {
        p->mid_start = 0;
        p->mid_end = wp->height;
    }
}

// The top line moved down: the rows of the lines that went out of view are
// deleted and the row table moves up; when the top line has no entry or
// the rows cannot be deleted everything is redrawn.
static void draw_scroll_up(window_rec *wp, draw_plan_rec *p)
{
    int j = -1;
    int row = 0;
    for (int i = 0; i < wp->rows_valid; i++) {
        if (wp->row_table[i].valid && wp->row_table[i].lnum == wp->topline) {
            j = i;
            break;
        }
        row += wp->row_table[i].rows;
    }
    if (j == -1) {
        p->mid_start = 0;
        p->mid_end = wp->height;
    } else {
        // the filler rows above the new top line went with the rows above
        // it, unless it was the top line before; those that show now stay
        int del = row
                  + (wp->topline == wp->row_table[0].lnum ? wp->old_topfill : diff_filler_above(wp, wp->topline))
                  - wp->topfill;
        int ok = 1;
        if (del > 0) {
            screen_pause_after_error(0);
            if (win_delete_rows(0, del, 0, wp == window_state.first_window, wp) == 1) {
                p->bot_start = wp->height - del;
            } else {
                ok = 0;
                p->mid_start = 0;
                p->mid_end = wp->height;
            }
        }
        if (ok) {
            int k = 0;
            int used = 0;
            if (j > 0 || del > 0) {
                for (int i = j; i < wp->rows_valid; i++) {
                    if (del > 0 && used + wp->row_table[i].rows > p->bot_start)
                        break;
                    used += wp->row_table[i].rows;
                    wp->row_table[k++] = wp->row_table[i];
                }
                wp->rows_valid = k;
            }
            // the top line's rows: its own and the filler rows that show
            if (wp->options.p_diff && wp->rows_valid > 0 && !wp->row_table[0].folded)
                wp->row_table[0].rows = line_screen_rows_win(wp->topline, 1, wp) + wp->topfill;
        }
    }
}

// Reuses the rows that are still right when the top line moved: inserts
// rows at the top for lines that came into view, or deletes the rows of
// lines that went out of it; what cannot be reused is redrawn.
static void draw_plan_scroll(window_rec *wp, draw_plan_rec *p)
{
    if ((p->type == 10 || p->type == 20 || p->type == 25 || p->type == 35) && wp->old_bottom_filler == 0
        && wp->bottom_filler == 0) {
        if (p->mod_top != 0 && p->mod_top == wp->topline) {
            // handled in the line loop
        } else if (wp->rows_valid > 0 && wp->row_table[0].valid
                   && (wp->topline < wp->row_table[0].lnum
                       || (wp->topline == wp->row_table[0].lnum && wp->topfill > wp->old_topfill))) {
            draw_scroll_down(wp, p);
        } else {
            draw_scroll_up(wp, p);
        }
        if (p->mid_start == 0) {
            p->mid_end = wp->height;
            if (window_state.first_window == window_state.last_window) {
                screen_erase_all();
                wp->rows_valid = 0;
            }
        }
    } else {
        p->mid_start = 0;
        p->mid_end = wp->height;
    }
    if (p->type == 35) {
        p->mid_start = 0;
        p->mid_end = wp->height;
        p->type = 40;
    }
}

// The Visual area: the rows of the lines whose highlighting changed are
// redrawn; the Visual state drawn is remembered.
static void draw_plan_visual(window_rec *wp, draw_plan_rec *p)
{
    int visual_here = normal_state.visual_active && wp->buffer == current_window->buffer;
    // a block: its screen columns (the right one exclusive, MAXCOL for
    // "$"), kept for drawing its lines; when they change every line of it
    // is drawn again
    int block_changed = 0;
    if (visual_here && normal_state.visual_mode_char == 22) {
        int s1, e1, s2, e2;
        pos_virtual_cols_ve(current_window, &normal_state.visual_start, &s1, nullptr, &e1);
        pos_virtual_cols_ve(current_window, &current_window->cursor, &s2, nullptr, &e2);
        int fromc = s1 < s2 ? s1 : s2;
        int toc = (e1 > e2 ? e1 : e2) + 1;
        if (current_window->wanted_col == MAXCOL)
            toc = MAXCOL;
        block_changed = fromc != wp->old_visual_col1 || toc != wp->old_visual_col2;
        wp->old_visual_col1 = static_cast<colnr_t>(fromc);
        wp->old_visual_col2 = static_cast<colnr_t>(toc);
    }
    if ((visual_here || wp->old_visual_mode != 0) && p->type != 40 && p->mid_start != 0) {
        linenr_t from, to;
        if (visual_here) {
            linenr_t a = current_window->cursor.lnum, b = normal_state.visual_start.lnum;
            if (normal_state.visual_mode_char != wp->old_visual_mode || p->type == 25 || block_changed) {
                from = a < b ? a : b;
                to = a < b ? b : a;
                if (wp->old_cursor_line != 0 && wp->old_cursor_line < from)
                    from = wp->old_cursor_line;
                if (wp->old_cursor_line > to)
                    to = wp->old_cursor_line;
                if (wp->old_visual_line != 0 && wp->old_visual_line < from)
                    from = wp->old_visual_line;
                if (wp->old_visual_line > to)
                    to = wp->old_visual_line;
            } else {
                linenr_t oc = wp->old_cursor_line != 0 ? wp->old_cursor_line : a;
                from = oc < a ? oc : a;
                to = oc < a ? a : oc;
                if (wp->old_visual_line != b) {
                    if (b < from)
                        from = b;
                    if (b > to)
                        to = b;
                    if (wp->old_visual_line != 0 && wp->old_visual_line < from)
                        from = wp->old_visual_line;
                    if (wp->old_visual_line > to)
                        to = wp->old_visual_line;
                }
            }
        } else {
            from = wp->old_cursor_line < wp->old_visual_line ? wp->old_cursor_line : wp->old_visual_line;
            to = wp->old_cursor_line < wp->old_visual_line ? wp->old_visual_line : wp->old_cursor_line;
        }
        if (from < wp->topline)
            from = wp->topline;
        // the old area may reach past lines an operator deleted
        if (to > wp->buffer->line_store.line_count)
            to = wp->buffer->line_store.line_count;
        if ((wp->valid_flags & VALID_BOTLINE) && to >= wp->bottom_line)
            to = wp->bottom_line - 1;
        if (from <= to) {
            int r = 0, first_row = -1;
            linenr_t ln = wp->topline;
            for (int i = 0; ln <= to && r < wp->height; i++, ln++) {
                if (ln == from)
                    first_row = r;
                r += (i < wp->rows_valid && wp->row_table[i].valid) ? wp->row_table[i].rows
                                                                     : line_screen_rows_filler(ln, 1, wp);
            }
            if (first_row >= 0) {
                if (p->mid_start > first_row)
                    p->mid_start = first_row;
                if (p->mid_end < r)
                    p->mid_end = r;
            }
        }
    }
    if (visual_here) {
        wp->old_visual_mode = normal_state.visual_mode_char;
        wp->old_cursor_line = current_window->cursor.lnum;
        wp->old_visual_line = normal_state.visual_start.lnum;
        wp->old_visual_start_col = normal_state.visual_start.col;
        wp->old_wanted_col = current_window->wanted_col;
    } else {
        wp->old_visual_mode = 0;
        wp->old_cursor_line = 0;
        wp->old_visual_line = 0;
    }
}

// Scrolling in the middle, at the first changed line (at row, row-table
// entry idx): the rows the old lines used are compared with the rows the
// new lines need and the rows below are moved up or down to fit; the row
// table follows. When that cannot be done everything below is redrawn.
// Returns 0 when the rows from row on were moved up.
static int draw_scroll_middle(window_rec *wp, draw_plan_rec *p, int row, int idx)
{
    int in_place = 1;
    buffer_rec *buf = wp->buffer;
    int old_rows = 0;
    int j = idx;
    int found = 0;
    while (j < wp->rows_valid) {
        win_row_rec *t = &wp->row_table[j];
        if (t->valid && t->lnum >= p->mod_bot) {
            found = 1;
            break;
        }
        old_rows += t->rows;
        j++;
    }
    if (found) {
        int new_rows = 0;
        for (linenr_t l = p->mod_top; l < p->mod_bot && l <= buf->line_store.line_count; l++) {
            linenr_t last = l;
            if (fold_closed_at_win(l, NULL, &last, wp))
                new_rows += 1;
            else if (l == wp->topline)
                new_rows += line_screen_rows_win(l, 1, wp) + wp->topfill;
            else
                new_rows += line_screen_rows_filler(l, 1, wp);
            l = last;
            if (new_rows > wp->height - row - 2) {
                new_rows = 9999;
                break;
            }
        }
        int xtra = old_rows - new_rows;
        if (new_rows == 9999) {
            p->mod_bot = MAXLNUM;
        } else if (xtra > 0) {
            if (row + xtra < wp->height - 2 && win_delete_rows(row, xtra, 0, 0, wp) == 1) {
                in_place = 0;
                if (p->bot_start > wp->height - xtra)
                    p->bot_start = wp->height - xtra;
            } else {
                p->mod_bot = MAXLNUM;
            }
        } else if (xtra < 0) {
            xtra = -xtra;
            if (row + xtra < wp->height - 2
                && win_insert_rows(row + old_rows, xtra, 0, 0, wp) == 1) {
                if (p->top_end > row + old_rows)
                    p->top_end += xtra;
            } else {
                p->mod_bot = MAXLNUM;
            }
        }
        if (p->mod_bot != MAXLNUM) {
            // move the entries after the change to their new places
            int new_idx = idx + (int)(p->mod_bot - p->mod_top);
            int shift = new_idx - j;
            if (shift > 0) {
                int n = wp->rows_valid + shift;
                if (n > wp->height)
                    n = wp->height;
                for (int k = n - 1; k >= new_idx; k--)
                    wp->row_table[k] = wp->row_table[k - shift];
                for (int k = j; k < new_idx && k < n; k++) {
                    wp->row_table[k].valid = 0;
                    wp->row_table[k].rows = 0;
                    wp->row_table[k].kept = 0;
                }
                wp->rows_valid = n;
            } else if (shift < 0) {
                int k;
                for (k = new_idx; k - shift < wp->rows_valid; k++)
                    wp->row_table[k] = wp->row_table[k - shift];
                wp->rows_valid = k;
            }
        }
    } else {
        p->mod_bot = MAXLNUM;
    }
    return in_place;
}

// The bytes of line lnum (row-table entry e, at row) before which its rows
// still show it as drawn: the only change since is one of its bytes, the
// window's rows were not moved or marked and no line above was drawn; 0
// when the line is drawn whole.
static colnr_t draw_kept_bytes(window_rec *wp, const draw_plan_rec *p, const win_row_rec *e, linenr_t lnum,
                               int row, int drew_above)
{
    if (e == NULL || e->valid || e->kept <= 0 || e->lnum != lnum || drew_above || p->mod_top != lnum
        || p->mod_bot != lnum + 1 || p->top_to_mod || p->top_end > 0 || p->mid_start < p->mid_end
        || row + e->rows > p->bot_start || e->first_vcol != (lnum == wp->topline ? wp->skipcol : 0))
        return 0;
    return e->kept;
}

// The line loop: from the top line down, lines in the plan's rows, changed
// lines and lines without a valid row-table entry are drawn, the others
// kept; closed folds take one row.
static void draw_lines(window_rec *wp, draw_plan_rec *p, draw_loop_rec *lp)
{
    buffer_rec *buf = wp->buffer;
    int saved_interrupt = interrupt_flag;
    interrupt_flag = 0;
    lp->row = 0;
    lp->srow = 0;
    lp->lnum = wp->topline;
    int idx = 0;
    lp->eof = 0;
    lp->not_fit = 0;
    int prev_folded = 0;
    int prev_drawn = 0;   // the line before was drawn in this pass
    int drew_any = 0;     // a line was drawn in this pass
    while (1) {
        if (lp->row >= wp->height)
            break;
        if (lp->lnum > buf->line_store.line_count) {
            lp->eof = 1;
            break;
        }
        lp->srow = lp->row;
        win_row_rec *e = idx < wp->rows_valid ? &wp->row_table[idx] : NULL;
        int has_entry = e != NULL && e->valid && e->lnum == lp->lnum;
        int redraw = lp->row < p->top_end || (lp->row >= p->mid_start && lp->row < p->mid_end)
                     || (p->top_to_mod && p->mod_top != 0 && lp->lnum < p->mod_top) || !has_entry
                     || lp->row + e->rows > p->bot_start
                     || (p->mod_top != 0 && lp->lnum >= p->mod_top && lp->lnum < p->mod_bot) || prev_folded
                     // below a change, lines whose syntax state it altered,
                     // found by this window or by one drawn before it
                     || (p->mod_top != 0 && lp->lnum >= p->mod_bot && syn_window_has_items(wp)
                         && !syn_window_block(wp)->error_disabled
                         && ((prev_drawn && syn_line_state_changed(lp->lnum))
                             || syn_line_state_replaced(wp, lp->lnum)));
        prev_drawn = 0;
        colnr_t kept = redraw && !prev_folded ? draw_kept_bytes(wp, p, e, lp->lnum, lp->row, drew_any) : 0;
        if (redraw && p->mod_top != 0 && lp->lnum == p->mod_top && p->mod_bot != 0 && p->mod_bot != MAXLNUM
            && normal_state.dollar_col == 0) {
            if (!draw_scroll_middle(wp, p, lp->row, idx))
                kept = 0;
            e = idx < wp->rows_valid ? &wp->row_table[idx] : NULL;
        }
        if (redraw)
            drew_any = 1;
        if (redraw) {
            int fold_count = fold_closed_line_count(lp->lnum, wp);
            if (fold_count != 0) {
                screen_draw_fold_line(fold_count, lp->row, lp->lnum, wp);
                if (idx >= wp->height)
                    break;
                win_row_rec *t = &wp->row_table[idx];
                t->lnum = lp->lnum;
                t->valid = 1;
                t->folded = 1;
                t->last_lnum = lp->lnum + fold_count - 1;
                t->rows = 1;
                t->first_vcol = 0;
                t->kept = 0;
                lp->row++;
                lp->lnum += fold_count;
                idx++;
                prev_folded = 1;
                if (idx > wp->rows_valid)
                    wp->rows_valid = idx;
                continue;
            }
            prev_folded = 0;
            if (has_entry && lp->lnum != wp->topline && !(opt_derived.display_flags & DY_LASTLINE)
                && lp->row + line_screen_rows_win(lp->lnum, 0, wp) > wp->height
                && diff_filler_above(wp, lp->lnum) == 0) {
                lp->not_fit = 1;
                break;
            }
            search_hl_prepare_line(wp, lp->lnum);
            int endrow = kept > 0 ? screen_draw_changed_line(lp->lnum, lp->srow, wp->height, kept, wp)
                                  : screen_draw_buffer_line(lp->lnum, lp->srow, wp->height, p->mod_top == 0, wp);
            prev_drawn = 1;
            if (idx >= wp->height)
                break;
            win_row_rec *t = &wp->row_table[idx];
            t->lnum = lp->lnum;
            t->valid = 1;
            t->folded = 0;
            t->last_lnum = lp->lnum;
            t->first_vcol = wp->options.p_wrap && lp->lnum == wp->topline ? wp->skipcol : 0;
            t->kept = 0;
            idx++;
            if (idx > wp->rows_valid)
                wp->rows_valid = idx;
            if (endrow > wp->height) {
                if (normal_state.dollar_col == 0)
                    t->rows = line_screen_rows_filler(lp->lnum, 0, wp);
                lp->row = endrow;
                lp->not_fit = 1;
                break;
            }
            if (normal_state.dollar_col == 0)
                t->rows = endrow - lp->srow;
            lp->row = endrow;
            lp->lnum++;
        } else {
            // a closed fold kept as it was leaves the line after it alone:
            // only one drawn in this pass may have moved what follows
            prev_folded = 0;
            lp->row += e->rows;
            if (lp->row > wp->height) {
                lp->not_fit = 1;
                break;
            }
            lp->lnum = e->last_lnum + 1;
            idx++;
        }
    }
    if (lp->eof || lp->not_fit)
        wp->rows_valid = idx;
    syn_parse_end_at(lp->lnum);
    if (!interrupt_flag)
        interrupt_flag = (int16_t)saved_interrupt;
}

// The rows after the last line: "@" rows (or "@@@" with 'display'
// "lastline") when a line did not fit (unless its diff filler rows fill
// the rest of the window), else the "~" rows; the bottom line is set.
static void draw_end_rows(window_rec *wp, const draw_loop_rec *lp)
{
    buffer_rec *buf = wp->buffer;
    wp->empty_rows = 0;
    wp->bottom_filler_rows = 0;
    if (lp->not_fit) {
        if (lp->lnum == wp->topline) {
            wp->bottom_line = lp->lnum + 1;
        } else if (diff_filler_above(wp, lp->lnum) >= wp->height - lp->srow) {
            // the line's filler rows alone fill the rest of the window:
            // they show, the line is the first below the window
            wp->bottom_line = lp->lnum;
            wp->bottom_filler_rows = wp->height - lp->srow;
        } else if (opt_derived.display_flags & DY_LASTLINE) {
            int attr = highlight_state.hl_occasion_attrs[HLO_NON_TEXT];
            int c = wp->col + wp->width - 3;
            screen_write_text(wp->row + wp->height - 1, c < wp->col ? wp->col : c, attr,
                              (const char_u *)"@@@");
            view_set_empty_rows(lp->srow, wp);
            wp->bottom_line = lp->lnum;
        } else {
            screen_draw_window_end('@', ' ', lp->srow, wp->height, HLO_NON_TEXT, wp);
            wp->bottom_line = lp->lnum;
        }
    } else {
        screen_draw_vsep(lp->row, wp);
        int row = lp->row;
        if (lp->eof) {
            wp->bottom_line = buf->line_store.line_count + 1;
            // lines the other diff buffers have after the last one
            int filler = diff_filler_above(wp, wp->bottom_line);
            if (filler > wp->height - row)
                filler = wp->height - row;
            if (filler > 0) {
                screen_draw_filler_rows(row, filler, wp);
                row += filler;
            }
        } else if (normal_state.dollar_col == 0) {
            wp->bottom_line = lp->lnum;
        }
        screen_draw_window_end('~', ' ', row, wp->height, HLO_NON_TEXT, wp);
    }
}

void screen_draw_window(window_rec *wp)
{
    buffer_rec *buf = wp->buffer;
    draw_plan_rec plan = {wp->redraw_level, 0, 999, 0, 999, 0, 0, 0};
    linenr_t old_botline = wp->bottom_line;
    screen_forget_redraw_floor();   // its level goes back to 0 below

    // rows of another width than the window scrolled with: all redrawn
    if (view_fit_skipcol(wp) && plan.type < 40)
        plan.type = 40;
    if (plan.type >= 40) {
        wp->status_dirty = 1;
        wp->rows_valid = 0;
    }
    if (wp->height == 0) {
        wp->redraw_level = 0;
        return;
    }
    if (wp->width == 0) {
        screen_draw_vsep(0, wp);
        wp->redraw_level = 0;
        return;
    }
    prepare_hl_patterns(wp);
    fold_info_reset();

    draw_plan_changes(wp, &plan);
    if (plan.type == 30)
        draw_plan_top_rows(wp, &plan);
    draw_plan_scroll(wp, &plan);
    draw_plan_visual(wp, &plan);
    draw_loop_rec loop;
    draw_lines(wp, &plan, &loop);
    draw_end_rows(wp, &loop);

    // Finish.
    wp->redraw_level = 0;
    wp->old_topfill = wp->topfill;
    wp->old_bottom_filler = wp->bottom_filler;
    if (normal_state.dollar_col == 0) {
        wp->valid_flags |= VALID_BOTLINE | VALID_BOTLINE_AP;
        if (wp == current_window && wp->bottom_line != old_botline && !draw_window_recursive) {
            // the top line is checked again against the bottom line the
            // drawing found (a cursor line that grew may not fit now)
            wp->valid_flags &= (int16_t)~(VALID_BOTLINE_AP | VALID_TOPLINE);
            view_scroll_to_cursor();
            if (wp->redraw_level != 0) {
                int16_t saved = buf->changed_valid;
                buf->changed_valid = 0;
                draw_window_recursive = 1;
                screen_draw_window(wp);
                draw_window_recursive = 0;
                buf->changed_valid = saved;
                pending_redraw_level = 0;
            }
        }
    }
}
