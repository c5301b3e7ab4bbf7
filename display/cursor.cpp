// Cursor validity: the cached screen values of each window, the top line
// following the cursor with 'scrolloff', and the cursor's screen cell.
#include "display/cursor.h"

#include <cstring>

#include "display/window.h"
#include "editing/cursorcol.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/rows.h"
#include "display/statusline.h"
#include "display/diff.h"
#include "display/fold.h"
#include "editing/complete.h"
#include "editing/normal.h"
#include "core/cells.h"
#include "core/option_vars.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "excmd/cmdline.h"
#include "display/scroll.h"

int16_t scrolloff_override;

static const int16_t CURSOR_BITS = VALID_ROW | VALID_COL | VALID_VIRTCOL | VALID_CHEIGHT | VALID_TOPLINE;

void view_mark_cursor_stale_win(window_rec *wp)
{
    wp->valid_flags &= (int16_t)~CURSOR_BITS;
}

void view_mark_cursor_stale(void)
{
    if (current_window != NULL)
        view_mark_cursor_stale_win(current_window);
}

void view_mark_cursor_rows_stale_win(window_rec *wp)
{
    wp->valid_flags &= (int16_t)~(CURSOR_BITS | VALID_CROW);
}

void view_mark_cursor_rows_stale(void)
{
    if (current_window != NULL)
        view_mark_cursor_rows_stale_win(current_window);
}

void view_mark_botline_stale_win(window_rec *wp)
{
    wp->valid_flags &= (int16_t)~(VALID_BOTLINE | VALID_BOTLINE_AP);
}

void view_mark_botline_stale(void)
{
    if (current_window != NULL)
        view_mark_botline_stale_win(current_window);
}

void view_mark_botline_exact_stale_win(window_rec *wp)
{
    wp->valid_flags &= (int16_t)~VALID_BOTLINE;
}

// Folds or wrapping changed: nothing cached is trusted, redraw the window.
void view_layout_changed_cur(void)
{
    view_layout_changed_win(current_window);
}

void view_layout_changed_win(window_rec *wp)
{
    if (wp == NULL)
        return;
    wp->valid_flags = 0;
    wp->rows_valid = 0;
    screen_request_redraw_win(wp, 40);
}

void view_redraw_after_topline(void)
{
    view_layout_changed_cur();
}

// Puts back (or resets) the top line of wp after its text or its buffer
// changed under it, as loading a file or an autocommand's borrowing of the
// window does: what was cached about its rows and cursor was found for
// another top line (the cursor may not have moved, so nothing else would
// tell), and the whole window is drawn again.
void view_set_topline_win(window_rec *wp, linenr_t lnum, int32_t fill)
{
    if (wp == NULL)
        return;
    wp->topline = lnum < 1 ? 1 : lnum;
    wp->topfill = fill;
    view_layout_changed_win(wp);
}

// Makes lnum the top line of wp (the start of its closed fold).
void view_place_line_at_top(linenr_t lnum, window_rec *wp)
{
    linenr_t first = lnum;
    fold_closed_at_win(lnum, &first, NULL, wp);
    wp->bottom_line += first - wp->topline;
    wp->topline = first;
    wp->topfill = 0;
    wp->valid_flags &= (int16_t)~(VALID_ROW | VALID_CROW | VALID_BOTLINE | VALID_TOPLINE);
    screen_request_redraw(10);
}

// Drops the cached values that a cursor move made stale.
void view_note_cursor_moved(window_rec *wp)
{
    if (wp->cursor.lnum != wp->valid_cursor.lnum) {
        wp->valid_flags &= (int16_t)~(CURSOR_BITS | VALID_CROW);
        wp->valid_cursor = wp->cursor;
        wp->valid_leftcol = wp->leftcol;
    } else if (wp->cursor.col != wp->valid_cursor.col || wp->leftcol != wp->valid_leftcol
               || wp->cursor.coladd != wp->valid_cursor.coladd) {
        wp->valid_flags &= (int16_t)~(VALID_ROW | VALID_COL | VALID_VIRTCOL);
        wp->valid_cursor.col = wp->cursor.col;
        wp->valid_cursor.coladd = wp->cursor.coladd;
        wp->valid_leftcol = wp->leftcol;
    }
}

void view_ensure_virtcol_win(window_rec *wp)
{
    view_note_cursor_moved(wp);
    if (!(wp->valid_flags & VALID_VIRTCOL)) {
        int vcol;
        pos_virtual_cols_ve(wp, &wp->cursor, NULL, &vcol, NULL);
        wp->virtcol = vcol;
        wp->valid_flags |= VALID_VIRTCOL;
        if (wp->options.p_cursorcolumn && !popup_menu_shown())
            screen_request_redraw_win(wp, 35);
    }
}

void view_ensure_virtcol(void)
{
    view_ensure_virtcol_win(current_window);
}

void view_ensure_cursor_line_height(void)
{
    window_rec *wp = current_window;
    view_note_cursor_moved(wp);
    if (!(wp->valid_flags & VALID_CHEIGHT)) {
        if (wp->cursor.lnum == wp->topline)
            wp->cursor_line_height = (line_screen_rows_cur(wp->cursor.lnum) + wp->topfill);
        else
            wp->cursor_line_height = line_screen_rows_filler(wp->cursor.lnum, 1, wp);
        wp->cursor_line_folded = (int16_t)fold_closed_at(wp->cursor.lnum, NULL, NULL);
        wp->valid_flags |= VALID_CHEIGHT;
    }
}

void view_ensure_cursor_line_row(void)
{
    view_scroll_to_cursor();
    if (!(current_window->valid_flags & VALID_CROW))
        view_compute_cursor_line_row(0, current_window);
}

void view_ensure_botline_win(window_rec *wp)
{
    view_note_cursor_moved(wp);
    if (!(wp->valid_flags & VALID_BOTLINE))
        view_compute_botline(wp);
}

void view_ensure_botline(void)
{
    view_ensure_botline_win(current_window);
}

// Only cursor_col, without scrolling.
void view_ensure_cursor_col(void)
{
    window_rec *wp = current_window;
    view_ensure_virtcol();
    if (!(wp->valid_flags & VALID_COL)) {
        int off = view_text_offset_cur();
        int col = wp->virtcol + off;
        if (wp->options.p_wrap && col >= wp->width && wp->width > 0) {
            int w2 = wp->width - off + view_wrap_number_offset_cur();
            if (w2 > 0)
                col = (col - wp->width) % w2;
        }
        wp->cursor_col = col;
        wp->valid_flags |= VALID_COL;
    }
}

void view_ensure_cursor_pos(void)
{
    if (current_window == NULL || current_window->buffer == NULL)
        return;
    view_note_cursor_moved(current_window);
    if ((current_window->valid_flags & (VALID_ROW | VALID_COL)) != (VALID_ROW | VALID_COL))
        view_compute_cursor_screen_pos(1);
}

int view_cursor_pos_is_valid(void)
{
    view_note_cursor_moved(current_window);
    return (current_window->valid_flags & (VALID_ROW | VALID_COL)) == (VALID_ROW | VALID_COL);
}

// Sets empty_rows and bottom_filler_rows from the rows the lines used.
void view_set_empty_rows(int used, window_rec *wp)
{
    wp->bottom_filler_rows = 0;
    if (used == 0) {
        wp->empty_rows = 0;
        return;
    }
    wp->empty_rows = (wp->height - used);
    if (wp->bottom_line <= wp->buffer->line_store.line_count) {
        int n = diff_filler_above(wp, wp->bottom_line);
        if (n < wp->empty_rows) {
            wp->bottom_filler_rows = n;
            wp->empty_rows -= n;
        } else {
            wp->bottom_filler_rows = wp->empty_rows;
            wp->empty_rows = 0;
        }
    }
}

// Finds the first line below the window (and the cursor line's row on the way).
void view_compute_botline(window_rec *wp)
{
    linenr_t lnum;
    int done;
    view_note_cursor_moved(wp);
    if (wp->valid_flags & VALID_CROW) {
        lnum = wp->cursor.lnum;
        done = wp->cursor_line_row;
    } else {
        lnum = wp->topline;
        done = 0;
    }
    while (lnum <= wp->buffer->line_store.line_count) {
        linenr_t last = lnum;
        int folded = fold_closed_at_win(lnum, NULL, &last, wp);
        int n;
        if (folded)
            n = 1;
        else if (lnum == wp->topline)
            n = line_screen_rows_win(lnum, 1, wp) + wp->topfill;
        else
            n = line_screen_rows_filler(lnum, 1, wp);
        if (wp->cursor.lnum >= lnum && wp->cursor.lnum <= last) {
            wp->cursor_line_row = done;
            wp->cursor_line_height = n;
            wp->cursor_line_folded = (int16_t)folded;
            wp->valid_flags |= VALID_CHEIGHT | VALID_CROW;
        }
        if (done + n > wp->height)
            break;
        done += n;
        lnum = last + 1;
    }
    wp->bottom_line = lnum;
    wp->valid_flags |= VALID_BOTLINE | VALID_BOTLINE_AP;
    view_set_empty_rows(done, wp);
}

// TRUE when fewer than 'scrolloff' rows show above the cursor line (the
// filler rows above the top line always show).
int view_cursor_in_top_margin(void)
{
    window_rec *wp = current_window;
    int so = opt_scrolloff();
    if (scrolloff_override)
        so = scrolloff_override - 1;
    if (wp->cursor.lnum >= wp->topline + so && !fold_active(wp))
        return 0;
    line_offset_rec loff = {wp->cursor.lnum, 0, 0};
    fold_closed_at_win(wp->cursor.lnum, &loff.lnum, NULL, wp);
    int n = wp->topfill;
    while (n < so) {
        view_step_line_up(&loff);
        // stop at a row above the window
        if (loff.lnum < wp->topline || (loff.lnum == wp->topline && loff.fill > 0))
            break;
        n += loff.height;
    }
    return n < so;
}

// TRUE when 'scrolloff' rows show below the cursor line, which is above
// the bottom line (the empty rows and the bottom line's filler rows that
// show count too).
static int cursor_bottom_margin_ok(window_rec *wp, int so)
{
    int n = wp->empty_rows + wp->bottom_filler_rows;
    line_offset_rec loff = {wp->cursor.lnum, 0, 0};
    fold_closed_at_win(wp->cursor.lnum, NULL, &loff.lnum, wp);
    while (loff.lnum < wp->bottom_line && (loff.lnum + 1 < wp->bottom_line || loff.fill == 0)) {
        n += loff.height;
        if (n >= so)
            break;
        view_step_line_down(&loff);
    }
    return n >= so;
}

// The lines from the cursor line to limit (up or down), a closed fold
// counted as one, stopping once there are more than most.
static linenr_t lines_between(window_rec *wp, linenr_t limit, int down, linenr_t most)
{
    linenr_t n = 0;
    for (linenr_t lnum = wp->cursor.lnum; down ? lnum < limit : lnum >= limit; lnum += down ? 1 : -1) {
        ++n;
        if (n > most || lnum <= 0 || (down && lnum >= wp->buffer->line_store.line_count))
            break;
        if (down)
            fold_closed_at_win(lnum, NULL, &lnum, wp);
        else
            fold_closed_at_win(lnum, &lnum, NULL, wp);
    }
    return n;
}

// Moves topline so that the cursor line is visible with 'scrolloff' lines
// of context; centres the cursor line after a long jump.
void view_scroll_to_cursor(void)
{
    window_rec *wp = current_window;
    if (wp == NULL || wp->buffer == NULL || screen_state.screen_chars == NULL || wp->height <= 0)
        return;
    view_note_cursor_moved(wp);
    if (wp->valid_flags & VALID_TOPLINE)
        return;
    int32_t saved_so = opt_global.p_so;
    if (scrolloff_override)
        opt_global.p_so = scrolloff_override - 1;
    int32_t so = opt_scrolloff();
    if (so > (wp->height - 1) / 2)
        so = (wp->height - 1) / 2;
    linenr_t old_topline = wp->topline;
    int32_t old_topfill = wp->topfill;
    buffer_rec *buf = wp->buffer;
    if (ml_is_one_empty_line(buf)) {
        if (wp->topline != 1)
            screen_request_redraw(40);
        // (diff filler rows above the only line are not shown: a row
        // counted with them is stale)
        if (wp->topline != 1 || wp->topfill != 0)
            wp->valid_flags &= (int16_t)~(VALID_ROW | VALID_CHEIGHT | VALID_CROW);
        wp->topline = 1;
        wp->topfill = 0;
        wp->bottom_line = 2;
        wp->valid_flags |= VALID_BOTLINE | VALID_BOTLINE_AP;
        wp->scrollbind_line = 1;
    } else {
        if (wp->topline > buf->line_store.line_count) {
            wp->topline = buf->line_store.line_count;
            wp->valid_flags &= (int16_t)~(VALID_BOTLINE | VALID_BOTLINE_AP);
        }
        int check_bottom = 1;
        if ((wp->topline > 1 && (wp->cursor.lnum < wp->topline || view_cursor_in_top_margin()))
            || wp->topfill > diff_filler_above(wp, wp->topline)) {
            int halfheight = wp->height / 2 - 1;
            if (halfheight < 2)
                halfheight = 2;
            linenr_t n = fold_active(wp) ? lines_between(wp, wp->topline + (linenr_t)so, 1, halfheight - 1)
                                         : wp->topline + (linenr_t)so - wp->cursor.lnum;
            if (n >= halfheight)
                view_cursor_line_to_center(0);
            else
                view_cursor_line_to_top(view_scrolljump_amount(), 0);
        } else {
            linenr_t first = wp->topline;
            if (fold_closed_at_win(wp->topline, &first, NULL, wp))
                wp->topline = first;
        }
        if (check_bottom) {
            if (!(wp->valid_flags & VALID_BOTLINE_AP))
                view_compute_botline(wp);
            if (wp->bottom_line <= buf->line_store.line_count) {
                int need_scroll = 1;
                if (wp->cursor.lnum < wp->bottom_line) {
                    if (wp->cursor.lnum >= wp->bottom_line - so || fold_active(wp)) {
                        if (cursor_bottom_margin_ok(wp, (int)so))
                            need_scroll = 0;
                    } else {
                        need_scroll = 0;
                    }
                }
                if (need_scroll) {
                    linenr_t line_count = fold_active(wp)
                        ? lines_between(wp, wp->bottom_line - (linenr_t)so, 0, wp->height + 1)
                        : wp->cursor.lnum - (wp->bottom_line - so) + 1;
                    if (line_count <= wp->height + 1)
                        view_cursor_line_to_bottom(view_scrolljump_amount(), 0);
                    else
                        view_cursor_line_to_center(0);
                }
            }
        }
        wp->valid_flags |= VALID_TOPLINE;
    }
    if (wp->topline != old_topline || wp->topfill != old_topfill) {
        normal_state.dollar_col = 0;
        if (wp->skipcol != 0) {
            wp->skipcol = 0;
            screen_request_redraw(40);
        } else {
            screen_request_redraw(10);
        }
        if (wp->cursor.lnum == wp->topline)
            view_ensure_cursor_pos();
    }
    opt_global.p_so = saved_so;
}

void view_scroll_to_cursor_draw(void)
{
    view_scroll_to_cursor();
    if (pending_redraw_level != 0)
        screen_draw_pending(0);
}

void view_sync_wanted_col(void)
{
    if (current_window->wanted_col_stale) {
        view_ensure_virtcol();
        current_window->wanted_col = current_window->virtcol;
        current_window->wanted_col_stale = 0;
    }
}

// Computes cursor_line_row (and its height) by walking from topline,
// using the row table where it may be trusted. A cursor line below the
// window gets a row past its last one, not its distance: the walk ends
// there, so that a top line that does not follow the cursor (Ex mode
// without a screen) costs no more than a window of lines.
void view_compute_cursor_line_row(int do_botline, window_rec *wp)
{
    int use_table = screen_may_redraw_now() && wp->rows_valid > 0 && wp->row_table != NULL
                    && wp->topline >= wp->row_table[0].lnum;
    int row = 0;
    int i = 0;
    int past_table = 0;
    linenr_t lnum = wp->topline;
    buffer_rec *buf = wp->buffer;
    while (lnum < wp->cursor.lnum) {
        int n = -1;
        linenr_t last = lnum;
        // (in diff mode the top line is measured: its filler rows may
        // have changed since it was drawn)
        if (use_table && !(wp->options.p_diff && lnum == wp->topline)) {
            while (i < wp->rows_valid && wp->row_table[i].lnum < lnum)
                i++;
            if (i < wp->rows_valid && wp->row_table[i].valid && wp->row_table[i].lnum == lnum) {
                win_row_rec *e = &wp->row_table[i];
                int trust = !(buf->changed_valid && e->last_lnum >= wp->cursor.lnum
                              && !(e->last_lnum + 2 <= buf->changed_first));
                if (trust) {
                    n = e->rows;
                    last = e->last_lnum;
                    i++;
                }
            } else if (i >= wp->rows_valid) {
                past_table = 1;
            }
        }
        if (n < 0) {
            if (fold_closed_at_win(lnum, NULL, &last, wp))
                n = 1;
            else if (lnum == wp->topline)
                n = line_screen_rows_win(lnum, 1, wp) + wp->topfill;
            else
                n = line_screen_rows_filler(lnum, 1, wp);
        }
        // (the closed fold the cursor is in is its row)
        if (last >= wp->cursor.lnum)
            break;
        row += n;
        lnum = last + 1;
        if (row > wp->height)
            break;
    }
    wp->cursor_line_row = row;
    view_note_cursor_moved(wp);
    if (!(wp->valid_flags & VALID_CHEIGHT)) {
        if (use_table && i < wp->rows_valid && wp->row_table[i].valid
            && wp->row_table[i].lnum == wp->cursor.lnum && !(wp->options.p_diff && wp->cursor.lnum == wp->topline)) {
            wp->cursor_line_height = wp->row_table[i].rows;
            wp->cursor_line_folded = wp->row_table[i].folded;
        } else if (use_table && past_table) {
            wp->cursor_line_height = 0;
            wp->cursor_line_folded = (int16_t)fold_closed_at_win(wp->cursor.lnum, NULL, NULL, wp);
        } else {
            wp->cursor_line_height = (wp->cursor.lnum == wp->topline
                ? line_screen_rows_win(wp->cursor.lnum, 1, wp) + wp->topfill
                : line_screen_rows_filler(wp->cursor.lnum, 1, wp));
            wp->cursor_line_folded = (int16_t)fold_closed_at_win(wp->cursor.lnum, NULL, NULL, wp);
        }
    }
    wp->valid_flags |= VALID_CHEIGHT | VALID_CROW;
    if (do_botline && !use_table)
        view_ensure_botline_win(wp);
}

// Screen columns left of the text in wp.
int view_text_offset(window_rec *wp)
{
    int n = 0;
    if (wp->options.p_number)
        n += win_number_column_width(wp) + 1;
    if (wp == current_window && cmdline_global_state.cmdwin_type != 0)
        n++;
    n += (int)wp->options.p_foldcolumn;
    if (win_has_sign_column(wp))
        n += 2;
    return n;
}

int view_text_offset_cur(void)
{
    return view_text_offset(current_window);
}

// Columns of the number column that wrapped rows use for text ('cpoptions' n).
int view_wrap_number_offset(window_rec *wp)
{
    if (wp->options.p_number && opt_global.p_cpo != NULL && strchr((char *)opt_global.p_cpo, 'n') != NULL)
        return win_number_column_width(wp) + 1;
    return 0;
}

int view_wrap_number_offset_cur(void)
{
    return view_wrap_number_offset(current_window);
}

int view_scrolljump_amount(void)
{
    if (opt_global.p_sj >= 0)
        return (int)opt_global.p_sj;
    return current_window->height * (int)-opt_global.p_sj / 100;
}

// Keeps the skip column of wp at the start of one of the top line's screen
// rows: when the rows changed their width (the window's width, 'number',
// 'foldcolumn', the sign column), it goes back to the start of the row
// that now holds the column it skipped to. Returns 1 when it moved.
int view_fit_skipcol(window_rec *wp)
{
    if (wp->skipcol == 0)
        return 0;
    int width2 = wp->width - view_text_offset(wp) + view_wrap_number_offset(wp);
    if (!wp->options.p_wrap || width2 <= 0)
        wp->skipcol = 0;
    else if (wp->skipcol % width2 != 0)
        wp->skipcol -= wp->skipcol % width2;
    else
        return 0;
    return 1;
}

// Fills cursor_row and cursor_col, scrolling horizontally or inside a long
// wrapped line when allowed.
void view_compute_cursor_screen_pos(int may_scroll)
{
    window_rec *wp = current_window;
    int16_t old_flags = wp->valid_flags;
    if (view_fit_skipcol(wp))
        screen_request_redraw(40);
    view_scroll_to_cursor();
    if (!(wp->valid_flags & VALID_CROW))
        view_compute_cursor_line_row(0, wp);
    // (a change of the cursor line, a fold deleted or opened there, keeps
    // its row but not whether it is folded)
    view_ensure_cursor_line_height();
    int startcol, vcol, endcol;
    if (wp->cursor_line_folded) {
        startcol = vcol = endcol = wp->leftcol;
    } else {
        pos_virtual_cols_ve(wp, &wp->cursor, &startcol, &vcol, &endcol);
    }
    wp->virtcol = vcol;
    wp->valid_flags |= VALID_VIRTCOL;
    if (normal_state.dollar_col != 0 && normal_state.dollar_col < startcol)
        normal_state.dollar_col = 0;
    int extra = view_text_offset_cur();
    int cursor_col = vcol + extra;
    int end_col = endcol + extra;
    int cursor_row = wp->cursor_line_row;
    int textwidth = wp->width - extra;
    int width2 = 0;
    if (textwidth <= 0) {
        cursor_col = wp->width - 1;
        cursor_row = wp->height - 1;
    } else if (wp->options.p_wrap && wp->width != 0) {
        width2 = textwidth + view_wrap_number_offset_cur();
        if (cursor_col >= wp->width && width2 > 0) {
            int n = (cursor_col - wp->width) / width2 + 1;
            cursor_col -= n * width2;
            cursor_row += n;
            // past the end of a line that filled its last row the cursor
            // starts a row of its own, which no 'showbreak' begins (unless
            // 'list' shows the end of the line there)
            int row_start = extra - view_wrap_number_offset_cur();
            if (opt_global.p_sbr != NULL && *opt_global.p_sbr != 0
                && ml_get(wp->buffer, wp->cursor.lnum, 0)[wp->cursor.col] == 0
                && !(wp->options.p_list && opt_derived.listchar_eol)
                && cursor_col == row_start + (int)strlen((char *)opt_global.p_sbr))
                cursor_col = row_start;
        }
    } else if (may_scroll && !wp->cursor_line_folded) {
        int off_left = startcol - wp->leftcol - opt_sidescrolloff();
        int off_right = end_col + opt_sidescrolloff() - wp->leftcol - wp->width + 1;
        if (off_left < 0 || off_right > 0) {
            int diff = off_left < 0 ? -off_left : off_right;
            int new_leftcol;
            if (opt_global.p_ss != 0 && diff < textwidth / 2 && off_right < off_left) {
                int step = diff > opt_global.p_ss ? diff : (int)opt_global.p_ss;
                new_leftcol = off_left < 0 ? wp->leftcol - step : wp->leftcol + step;
            } else {
                new_leftcol = cursor_col - extra - textwidth / 2;
            }
            if (new_leftcol < 0)
                new_leftcol = 0;
            if (new_leftcol != wp->leftcol) {
                wp->leftcol = (colnr_t)new_leftcol;
                wp->valid_leftcol = wp->leftcol;
                screen_request_redraw(40);
            }
        }
        cursor_col -= wp->leftcol;
    } else if (cursor_col > wp->leftcol) {
        cursor_col -= wp->leftcol;
    } else {
        cursor_col = 0;
    }
    // (a window without room for text keeps the cursor in its last cell:
    // filler rows above the cursor line would put it below the window)
    if (textwidth > 0)
        cursor_row += wp->cursor.lnum == wp->topline ? wp->topfill : diff_filler_above(wp, wp->cursor.lnum);
    int old_skipcol = wp->skipcol;
    int so = opt_scrolloff();
    if (wp->height > 0 && wp->cursor.lnum == wp->topline && width2 > 0 && wp->width > 0
        && (cursor_row >= wp->height
            || ((wp->skipcol > 0 || cursor_row + so >= wp->height)
                && line_screen_rows_filler(wp->cursor.lnum, 0, wp) > wp->height))) {
        int x = 0;
        if (vcol < wp->skipcol + so * width2)
            x = 1;
        int last_row = line_screen_rows_filler(wp->cursor.lnum, 0, wp) - 1;
        int n = cursor_row + so;
        if (n > last_row)
            n = last_row;
        if (n >= wp->height + wp->skipcol / width2)
            x += 2;
        if (x == 3 || last_row < 2 * so) {
            n = vcol / width2;
            n = n > wp->height / 2 ? n - wp->height / 2 : 0;
            if (n > last_row - wp->height + 1)
                n = last_row - wp->height + 1;
            if (n < 0)
                n = 0;
            wp->skipcol = (colnr_t)(n * width2);
        } else if (x == 1) {
            int rows = (width2 * so + wp->skipcol + width2 - vcol - 1) / width2;
            if (rows > 0) {
                if (rows > wp->skipcol / width2)
                    rows = wp->skipcol / width2;
                wp->skipcol = (colnr_t)(wp->skipcol - rows * width2);
            }
        } else if (x == 2) {
            int endc = (n - wp->height + 1) * width2;
            while (endc > vcol)
                endc -= width2;
            if (endc > wp->skipcol)
                wp->skipcol = (colnr_t)endc;
        }
        cursor_row -= wp->skipcol / width2;
        if (cursor_row >= wp->height) {
            int over = cursor_row - wp->height + 1;
            wp->skipcol = (colnr_t)(wp->skipcol + over * width2);
            cursor_row -= over;
        }
        int d = (old_skipcol - wp->skipcol) / width2;
        if (d > 0)
            win_insert_rows(0, d, 0, 0, wp);
        else if (d < 0)
            win_delete_rows(0, -d, 0, 0, wp);
    } else {
        wp->skipcol = 0;
    }
    if (wp->skipcol != old_skipcol)
        screen_request_redraw(40);
    wp->cursor_row = cursor_row;
    wp->cursor_col = cursor_col;
    if (((wp->options.p_cursorcolumn && !(old_flags & VALID_VIRTCOL))
         || (wp->options.p_cursorline && !(old_flags & VALID_ROW)))
        && !popup_menu_shown())
        screen_request_redraw(35);
    wp->valid_flags |= VALID_ROW | VALID_COL | VALID_VIRTCOL;
}
