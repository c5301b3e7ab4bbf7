// Scrolling the current window: by lines (CTRL-E, CTRL-Y), by pages
// (CTRL-F, CTRL-B) and by half pages (CTRL-D, CTRL-U), keeping the cursor
// inside the window with 'scrolloff' lines of context. A closed fold and
// each diff filler row above a line are units of scrolling.
#include "display/scroll.h"

#include "core/dialog.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/normal.h"
#include "storage/buffer.h"

static constexpr int STEP_OUTSIDE = 32767;   // a step that left the buffer

static linenr_t line_count(void) { return current_buffer->line_store.line_count; }

// The effective 'scrolloff'.
static int scroll_context(void)
{
    return scrolloff_override != 0 ? scrolloff_override - 1 : opt_scrolloff();
}

// The diff filler rows above lnum in the current window (0 outside diff
// mode and above a closed fold).
static int filler_above(linenr_t lnum)
{
    return diff_filler_above(current_window, lnum);
}

// The rows of lnum without its filler rows; a closed fold is one row.
static int rows_nofill(linenr_t lnum)
{
    return line_screen_rows_cur(lnum);
}

// The rows of lnum with the filler rows above it; a closed fold is one row.
static int rows_of(linenr_t lnum)
{
    if (fold_closed_at(lnum, nullptr, nullptr))
        return 1;
    return line_screen_rows(lnum);
}

static void drop_row_caches(window_rec *wp)
{
    wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_ROW | VALID_CROW | VALID_BOTLINE | VALID_BOTLINE_AP));
}

// One unit up from lp, whose fill counts the filler rows above lp->lnum
// passed so far: the next of those filler rows, else the line above (a
// closed fold as one row, at its first line). Past line 1 the height is
// STEP_OUTSIDE.
void view_step_line_up(line_offset_rec *lp)
{
    if (lp->fill < filler_above(lp->lnum)) {
        ++lp->fill;
        lp->height = 1;
        return;
    }
    --lp->lnum;
    lp->fill = 0;
    linenr_t first;
    if (lp->lnum < 1)
        lp->height = STEP_OUTSIDE;
    else if (fold_closed_at(lp->lnum, &first, nullptr)) {
        lp->lnum = first;
        lp->height = 1;
    } else
        lp->height = rows_nofill(lp->lnum);
}

// One unit down from lp, whose fill counts the filler rows above
// lp->lnum + 1 passed so far (lp->lnum is the last line of a closed fold):
// the next of those filler rows, else the next line (a closed fold as one
// row, at its last line). Past the last line the height is STEP_OUTSIDE.
void view_step_line_down(line_offset_rec *lp)
{
    if (lp->fill < filler_above(lp->lnum + 1)) {
        ++lp->fill;
        lp->height = 1;
        return;
    }
    ++lp->lnum;
    lp->fill = 0;
    linenr_t last;
    if (lp->lnum > line_count())
        lp->height = STEP_OUTSIDE;
    else if (fold_closed_at(lp->lnum, nullptr, &last)) {
        lp->lnum = last;
        lp->height = 1;
    } else
        lp->height = rows_nofill(lp->lnum);
}

// A position reached going down (its fill counted above the next line from
// the top) as the same row seen from the line below: its fill counted from
// that line upwards.
static void lineoff_to_next_top(line_offset_rec *lp)
{
    if (lp->fill > 0) {
        ++lp->lnum;
        lp->fill = (filler_above(lp->lnum) - lp->fill + 1);
    }
}

// TRUE when the row lp stands for lies above the top row of the current
// window (lp counted from its line upwards, as a top line and topfill).
static int above_window_top(const line_offset_rec *lp)
{
    window_rec *wp = current_window;
    return lp->lnum < wp->topline || (lp->lnum == wp->topline && lp->fill > wp->topfill);
}

void view_clamp_topfill(int down, window_rec *wp)
{
    if (wp->topfill <= 0)
        return;
    int rows = line_screen_rows_win(wp->topline, 1, wp);
    if (wp->topfill + rows <= wp->height)
        return;
    if (down && wp->topline > 1) {
        --wp->topline;
        wp->topfill = 0;
    } else {
        wp->topfill = (wp->height - rows > 0 ? wp->height - rows : 0);
    }
}

// Shows all the filler rows above the top line that fit with its own rows.
static void max_topfill(void)
{
    window_rec *wp = current_window;
    int rows = rows_nofill(wp->topline);
    if (rows >= wp->height) {
        wp->topfill = 0;
        return;
    }
    int fill = filler_above(wp->topline);
    wp->topfill = (fill + rows > wp->height ? wp->height - rows : fill);
}

// The line of the last row of wp that the cursor may stay on after the
// text scrolled down: the cursor line when all its rows show, else the
// last line above it that shows whole (the top line when none does).
static linenr_t last_whole_line_to_cursor(window_rec *wp)
{
    linenr_t fit = 0;
    int row = 0;
    linenr_t lnum = wp->topline;
    while (lnum <= wp->cursor.lnum && lnum <= line_count()) {
        linenr_t first = lnum, last = lnum;
        int closed = fold_closed_at(lnum, &first, &last);
        row += (lnum == wp->topline ? wp->topfill : filler_above(lnum)) + (closed ? 1 : rows_nofill(lnum));
        if (row > wp->height)
            break;
        fit = first;
        lnum = last + 1;
    }
    if (lnum > wp->cursor.lnum)
        return wp->cursor.lnum;
    return fit != 0 ? fit : wp->topline;
}

// TRUE when the first text row of the cursor line (of its closed fold) is
// one of the rows of wp, counted from its top line with the filler rows
// shown above each line.
static int cursor_line_starts_in_window(window_rec *wp)
{
    linenr_t cur = wp->cursor.lnum;
    fold_closed_at(cur, &cur, nullptr);
    if (cur < wp->topline)
        return 0;
    int row = wp->topfill;
    for (linenr_t lnum = wp->topline; lnum < cur;) {
        linenr_t last = lnum;
        int closed = fold_closed_at(lnum, nullptr, &last);
        row += closed ? 1 : rows_nofill(lnum);
        lnum = last + 1;
        if (lnum <= cur)
            row += filler_above(lnum);
        if (row >= wp->height)
            return 0;
    }
    return row < wp->height;
}

void view_scroll_text_down(int32_t count, int byfold)
{
    window_rec *wp = current_window;
    linenr_t first;
    if (fold_closed_at(wp->topline, &first, nullptr))
        wp->topline = first;
    view_ensure_cursor_pos();
    while (count-- > 0) {
        // the diff filler rows above the top line come first
        if (wp->topfill < filler_above(wp->topline)) {
            ++wp->topfill;
        } else {
            if (wp->topline == 1)
                break;
            --wp->topline;
            wp->topfill = 0;
            if (fold_closed_at(wp->topline, &first, nullptr)) {
                if (!byfold)
                    count -= wp->topline - first - 1;
                wp->bottom_line -= wp->topline - first;
                wp->topline = first;
            }
        }
        --wp->bottom_line;
        wp->valid_flags = (int16_t)(wp->valid_flags & ~VALID_BOTLINE);
    }
    view_clamp_topfill(1, wp);
    drop_row_caches(wp);
    wp->valid_flags = (int16_t)(wp->valid_flags & ~VALID_CHEIGHT);
    // the cursor must stay inside the window
    linenr_t lnum = last_whole_line_to_cursor(wp);
    if (lnum != wp->cursor.lnum) {
        wp->cursor.lnum = lnum;
        if (fold_closed_at(wp->cursor.lnum, &first, nullptr))
            wp->cursor.lnum = first;
        cursor_to_vcol(wp->wanted_col);
    }
}

void view_scroll_text_up(int32_t count, int byfold)
{
    window_rec *wp = current_window;
    linenr_t last;
    if ((byfold && fold_active(wp)) || wp->options.p_diff) {
        // a closed fold is one line; filler rows above the top line go one
        // by one and a new top line shows all of its own
        linenr_t lnum = wp->topline;
        while (count-- > 0) {
            if (wp->topfill > 0) {
                --wp->topfill;
                continue;
            }
            if (byfold && fold_closed_at(lnum, nullptr, &last))
                lnum = last;
            if (lnum >= line_count())
                break;
            ++lnum;
            wp->topfill = filler_above(lnum);
        }
        wp->bottom_line += lnum - wp->topline;
        wp->topline = lnum;
    } else {
        // (no sum past the largest line number)
        if (count > line_count())
            count = line_count();
        wp->topline += count;
        wp->bottom_line += count;
    }
    if (wp->topline > line_count())
        wp->topline = line_count();
    if (wp->bottom_line > line_count() + 1)
        wp->bottom_line = line_count() + 1;
    view_clamp_topfill(0, wp);
    linenr_t first;
    if (fold_closed_at(wp->topline, &first, nullptr))
        wp->topline = first;
    drop_row_caches(wp);
    if (wp->cursor.lnum < wp->topline) {
        wp->cursor.lnum = wp->topline;
        wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_COL | VALID_CHEIGHT | VALID_VIRTCOL));
        cursor_to_vcol(wp->wanted_col);
    }
}

void view_move_cursor_into_margin(void)
{
    window_rec *wp = current_window;
    int so = scroll_context();
    int above_wanted = so, below_wanted = so;
    if (wp->topline == 1) {
        above_wanted = 0;
        if (below_wanted > wp->height / 2)
            below_wanted = wp->height / 2;
    }
    view_ensure_botline();
    if (wp->bottom_line == line_count() + 1 && scrolloff_override == 0) {
        below_wanted = 0;
        if (above_wanted > (wp->height - 1) / 2)
            above_wanted = (wp->height - 1) / 2;
    }
    linenr_t cln = wp->cursor.lnum;
    if (cln >= wp->topline + above_wanted && cln < wp->bottom_line - below_wanted && !fold_active(wp))
        return;
    // count inwards from both ends; filler rows are context too
    linenr_t top = wp->topline;
    linenr_t bot = wp->bottom_line - 1;
    int above = wp->topfill, below = wp->bottom_filler_rows;
    while ((above < above_wanted || below < below_wanted) && top < bot) {
        if (below < below_wanted && (below <= above || above >= above_wanted)) {
            linenr_t first;
            if (fold_closed_at(bot, &first, nullptr)) {
                bot = first;
                ++below;
            } else {
                below += rows_of(bot);
            }
            --bot;
        }
        if (above < above_wanted && (above < below || below >= below_wanted)) {
            linenr_t last;
            if (fold_closed_at(top, nullptr, &last)) {
                top = last;
                ++above;
            } else {
                above += rows_nofill(top);
            }
            if (top < bot)
                above += filler_above(top + 1);
            ++top;
        }
    }
    if (top == bot || bot == 0)
        wp->cursor.lnum = top;
    else if (top > bot)
        wp->cursor.lnum = bot;
    else if (cln < top && wp->topline > 1)
        wp->cursor.lnum = top;
    else if (cln > bot && wp->bottom_line <= line_count())
        wp->cursor.lnum = bot;
    if (wp->cursor.lnum != cln)
        wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_ROW | VALID_COL | VALID_CHEIGHT | VALID_CROW));
    wp->valid_flags |= VALID_TOPLINE;
}

// One unit down (dir 1) or up from lp; returns the height of the step.
static int page_step(int dir, line_offset_rec *lp)
{
    if (dir > 0)
        view_step_line_down(lp);
    else
        view_step_line_up(lp);
    return lp->height;
}

// Moves a page position by the rows that may overlap the page before: two
// units (lines or filler rows) when they fit in the height less two rows,
// else one or none.
static void page_overlap(int dir, line_offset_rec *lp)
{
    int min_height = current_window->height - 2;
    lp->height = (lp->fill > 0 ? 1 : rows_nofill(lp->lnum));
    int h1 = lp->height;
    if (h1 > min_height)
        return;
    line_offset_rec start = *lp;
    int h2 = page_step(dir, lp);
    line_offset_rec after1 = *lp;
    int h3 = h2 == STEP_OUTSIDE || h1 + h2 > min_height ? STEP_OUTSIDE : page_step(dir, lp);
    line_offset_rec after2 = *lp;
    if (h3 == STEP_OUTSIDE || h2 + h3 > min_height) {
        *lp = start;
        return;
    }
    int h4 = page_step(dir, lp);
    if (h4 == STEP_OUTSIDE || h2 + h3 + h4 > min_height || h1 + h2 + h3 > min_height)
        *lp = after1;
    else
        *lp = after2;
}

// One page forward: the new top is the first row below the window (the
// bottom line with its filler rows that did not show), moved back by the
// overlap.
static void page_forward(window_rec *wp)
{
    if (window_state.first_window == wp && wp->next == nullptr && opt_global.p_wi > 0
        && opt_global.p_wi < opt_global.p_lines - 1) {
        int n = opt_global.p_wi <= 2 ? 1 : (int)opt_global.p_wi - 2;
        wp->topline = wp->topline + n > line_count() ? line_count() : wp->topline + n;
        fold_closed_at(wp->topline, &wp->topline, nullptr);
        wp->cursor.lnum = wp->topline;
    } else if (wp->bottom_line > line_count()) {
        // (a closed fold that ends the buffer is shown from its first line)
        wp->topline = line_count();
        fold_closed_at(wp->topline, &wp->topline, nullptr);
        wp->topfill = 0;
        wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_ROW | VALID_CROW));
    } else {
        line_offset_rec loff = {wp->bottom_line, (int32_t)(filler_above(wp->bottom_line) - wp->bottom_filler_rows), 0};
        page_overlap(-1, &loff);
        // (a page always moves on)
        if (!above_window_top(&loff) && (loff.lnum != wp->topline || loff.fill != wp->topfill)) {
            wp->topline = loff.lnum;
            wp->topfill = loff.fill;
        } else if (wp->topfill > 0) {
            --wp->topfill;
        } else if (wp->topline < line_count()) {
            ++wp->topline;
            wp->topfill = filler_above(wp->topline);
        }
        view_clamp_topfill(0, wp);
        wp->cursor.lnum = wp->topline;
        wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_COL | VALID_CHEIGHT | VALID_ROW | VALID_CROW | VALID_BOTLINE
                                                        | VALID_BOTLINE_AP));
    }
}

// One page back: the row above the window, moved down by the overlap,
// becomes the last row; the top follows from the rows that fit above it.
static void page_backward(window_rec *wp)
{
    if (wp->topline == 1) {
        // all the filler rows above the first line (the cursor line's
        // row moves down with them)
        max_topfill();
        drop_row_caches(wp);
        return;
    }
    if (window_state.first_window == wp && wp->next == nullptr && opt_global.p_wi > 0
        && opt_global.p_wi < opt_global.p_lines - 1) {
        int n = opt_global.p_wi <= 2 ? 1 : (int)opt_global.p_wi - 2;
        wp->topline = wp->topline - n < 1 ? 1 : wp->topline - n;
        fold_closed_at(wp->topline, &wp->topline, nullptr);
        linenr_t c = wp->topline + (linenr_t)opt_global.p_wi - 1;
        wp->cursor.lnum = c > line_count() ? line_count() : c;
        return;
    }
    // the row above the window (a filler row of the top line that did not
    // show, counted from above, or the line before it), moved down by the
    // overlap, is the new bottom row
    line_offset_rec loff = {wp->topline - 1, (int32_t)(filler_above(wp->topline) - wp->topfill), 0};
    page_overlap(1, &loff);
    int n;
    if (loff.lnum >= line_count()) {
        loff.lnum = line_count();
        loff.fill = 0;
    }
    // up from that row (counted once, a closed fold at its first line)
    // while the rows fit; the top is the last position that fitted
    if (loff.fill > 0) {
        n = 1;
        lineoff_to_next_top(&loff);
    } else {
        n = rows_nofill(loff.lnum);
        fold_closed_at(loff.lnum, &loff.lnum, nullptr);
    }
    wp->cursor.lnum = loff.lnum;
    line_offset_rec fits = loff;
    while (1) {
        view_step_line_up(&loff);
        if (loff.height == STEP_OUTSIDE) {
            // everything above fits: the first page with all its filler
            wp->topline = 1;
            max_topfill();
            wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_ROW | VALID_CROW | VALID_BOTLINE));
            return;
        }
        n += loff.height;
        if (n > wp->height)
            break;
        fits = loff;
    }
    loff = fits;
    linenr_t first;
    if (fold_closed_at(loff.lnum, &first, nullptr))
        loff.lnum = first;
    if (!above_window_top(&loff)) {
        // at least one row: the filler rows above the top line first
        int old_fill = wp->topfill;
        max_topfill();
        if (wp->topfill == old_fill) {
            --wp->topline;
            wp->topfill = 0;
            if (fold_closed_at(wp->topline, &first, nullptr))
                wp->topline = first;
        }
        view_compute_botline(wp);
        wp->cursor.lnum = wp->bottom_line - 1;
        wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_COL | VALID_CHEIGHT | VALID_ROW | VALID_CROW));
    } else {
        wp->topline = loff.lnum;
        wp->topfill = loff.fill;
        view_clamp_topfill(0, wp);
        wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_ROW | VALID_CROW | VALID_BOTLINE));
    }
}

int view_page_scroll(int dir, int32_t count)
{
    window_rec *wp = current_window;
    linenr_t old_topline = wp->topline;
    int old_topfill = wp->topfill;
    int ok = 1;
    if (line_count() == 1) {
        bell_ring();
        return 0;
    }
    for (int first_page = 1; count > 0; --count, first_page = 0) {
        // the last page moved the top line: the caches are stale
        if (!first_page)
            wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_VIRTCOL | VALID_CHEIGHT | VALID_COL | VALID_ROW
                                                            | VALID_CROW | VALID_BOTLINE | VALID_BOTLINE_AP));
        view_ensure_botline();
        // (a top line that starts a closed fold stands for its last line)
        linenr_t top_last = wp->topline;
        fold_closed_at(wp->topline, nullptr, &top_last);
        if (dir > 0 ? (top_last >= line_count() - scroll_context() && wp->bottom_line > line_count())
                    : (wp->topline == 1 && wp->topfill == filler_above(1))) {
            bell_ring();
            ok = 0;
            break;
        }
        if (dir > 0)
            page_forward(wp);
        else
            page_backward(wp);
    }
    linenr_t first;
    if (fold_closed_at(wp->cursor.lnum, &first, nullptr))
        wp->cursor.lnum = first;
    view_move_cursor_into_margin();
    // (on the last page the top line may lie inside the closed fold that
    // ends the buffer: the margin then took the cursor to it)
    if (fold_closed_at(wp->cursor.lnum, &first, nullptr))
        wp->cursor.lnum = first;
    if (ok)
        cursor_line_begin(2 | 4);
    wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_COL | VALID_ROW | VALID_VIRTCOL));
    // the margin must not make the window jump back; it scrolls a row at
    // least (a filler row above the old top line counts as one); the cursor
    // line is never left above the top line
    if (ok && dir > 0 && view_cursor_in_top_margin()) {
        view_cursor_line_to_top(1, 0);
        if (wp->topline < old_topline || (wp->topline == old_topline && wp->topfill >= old_topfill)) {
            if (old_topfill > 0) {
                wp->topline = old_topline;
                wp->topfill = old_topfill - 1;
            } else if (old_topline < line_count()) {
                wp->topline = old_topline + 1;
                wp->topfill = 0;
                if (fold_closed_at(wp->topline, &first, nullptr))
                    wp->topline = first;
            }
            if (wp->cursor.lnum < wp->topline) {
                wp->cursor.lnum = wp->topline;
                cursor_line_begin(2 | 4);
                wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_COL | VALID_ROW | VALID_VIRTCOL));
            }
            drop_row_caches(wp);
        }
    }
    screen_request_redraw(REDRAW_LINES);
    return ok;
}

void view_half_page_scroll(int down, int32_t count)
{
    window_rec *wp = current_window;
    if (count != 0)
        wp->options.p_scroll = count < wp->height ? count : wp->height;
    int32_t n = wp->options.p_scroll < wp->height ? wp->options.p_scroll : wp->height;
    view_ensure_botline();
    int room = wp->empty_rows + wp->bottom_filler_rows;
    int scrolled = 0;
    linenr_t last, first;
    if (down) {
        while (n > 0 && wp->bottom_line <= line_count()) {
            int i;
            if (wp->topfill > 0) {
                // a filler row at the top goes first
                i = 1;
                if (--n < 0 && scrolled > 0)
                    break;
                --wp->topfill;
            } else {
                i = rows_nofill(wp->topline);
                n -= i;
                if (n < 0 && scrolled > 0)
                    break;
                if (fold_closed_at(wp->topline, nullptr, &last))
                    wp->topline = last;
                ++wp->topline;
                wp->topfill = filler_above(wp->topline);
                if (wp->cursor.lnum < line_count()) {
                    ++wp->cursor.lnum;
                    wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_VIRTCOL | VALID_CHEIGHT | VALID_COL));
                }
            }
            wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_CROW | VALID_ROW));
            scrolled += i;
            if (wp->options.p_diff) {
                // (filler rows make the bottom line hard to follow)
                wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_BOTLINE | VALID_BOTLINE_AP));
                view_ensure_botline();
                continue;
            }
            room += i;
            while (wp->bottom_line <= line_count()) {
                int h = rows_of(wp->bottom_line);
                if (h > room)
                    break;
                if (fold_closed_at(wp->bottom_line, nullptr, &last))
                    wp->bottom_line = last;
                ++wp->bottom_line;
                room -= h;
            }
        }
        if (n > 0) {
            if (fold_active(wp))
                cursor_lines_down(n, 0);
            else
                wp->cursor.lnum += n;
            cursor_clamp_line();
        }
    } else {
        while (n > 0 && wp->topline > 1) {
            int i;
            if (wp->topfill < filler_above(wp->topline)) {
                // the filler rows above the top line first
                i = 1;
                if (--n < 0 && scrolled > 0)
                    break;
                ++wp->topfill;
            } else {
                i = rows_nofill(wp->topline - 1);
                n -= i;
                if (n < 0 && scrolled > 0)
                    break;
                --wp->topline;
                if (fold_closed_at(wp->topline, &first, nullptr))
                    wp->topline = first;
                wp->topfill = 0;
            }
            drop_row_caches(wp);
            scrolled += i;
            if (wp->cursor.lnum > 1) {
                --wp->cursor.lnum;
                wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_VIRTCOL | VALID_CHEIGHT | VALID_COL));
            }
        }
        if (n > 0) {
            if (wp->cursor.lnum <= n)
                wp->cursor.lnum = 1;
            else if (fold_active(wp))
                cursor_lines_up(n, 0);
            else
                wp->cursor.lnum -= n;
        }
    }
    if (fold_closed_at(wp->cursor.lnum, &first, nullptr))
        wp->cursor.lnum = first;
    view_clamp_topfill(!down, wp);
    drop_row_caches(wp);
    view_move_cursor_into_margin();
    cursor_line_begin(2 | 4);
    screen_request_redraw(REDRAW_LINES);
}

// Scrolls so that the cursor line shows with 'scrolloff' rows above it
// and, while they fit, as many below; filler rows and closed folds count
// as units. The top moves up by more than min_scroll rows when it has to
// move at all, and with always it may also move down. When the cursor
// line and that context do not fit in the window the cursor line is
// centred instead. The top line is never put below the cursor line.
void view_cursor_line_to_top(int min_scroll, int always)
{
    window_rec *wp = current_window;
    int so = scroll_context();
    linenr_t first = wp->cursor.lnum, last = wp->cursor.lnum;
    fold_closed_at(wp->cursor.lnum, &first, &last);
    int used = rows_nofill(first);
    int scrolled = first < wp->topline ? used : 0;
    line_offset_rec loff = {first, 0, 0};    // going up
    line_offset_rec boff = {last, 0, 0};     // going down
    line_offset_rec top = loff;              // the new top so far
    int extra = 0;
    while (1) {
        view_step_line_up(&loff);
        if (loff.height == STEP_OUTSIDE)
            break;
        int i = loff.height;
        used += i;
        // the context below the cursor line must fit as well
        if (extra + i <= so) {
            line_offset_rec b = boff;
            view_step_line_down(&b);
            if (b.height != STEP_OUTSIDE) {
                used += b.height;
                boff = b;
            }
        }
        if (used > wp->height)
            break;
        if (above_window_top(&loff))
            scrolled += i;
        if ((!above_window_top(&top) || scrolled > min_scroll) && extra >= so)
            break;
        extra += i;
        top = loff;
    }
    if (used > wp->height) {
        view_cursor_line_to_center(0);
        return;
    }
    if (above_window_top(&top) || always) {
        wp->topline = top.lnum;
        wp->topfill = top.fill;
    }
    if (wp->topline > first) {
        wp->topline = first;
        wp->topfill = 0;
    }
    // (a kept top line may have lost filler rows: a copied block, a fold)
    if (wp->topfill > filler_above(wp->topline))
        wp->topfill = filler_above(wp->topline);
    view_clamp_topfill(0, wp);
    // (callers may have set the top line before)
    drop_row_caches(wp);
    wp->valid_flags |= VALID_TOPLINE;
}

// Scrolls the least (but more than min_scroll rows when it scrolls at
// all) that shows the cursor line with 'scrolloff' rows below it; filler
// rows and closed folds count as units. With set_topbot the cursor line is
// first put at the bottom of the window. When lines would go past the
// window the cursor line is centred instead.
void view_cursor_line_to_bottom(int min_scroll, int set_topbot)
{
    window_rec *wp = current_window;
    int so = scroll_context();
    linenr_t old_topline = wp->topline;
    int old_topfill = wp->topfill;
    linenr_t old_botline = wp->bottom_line;
    int old_empty = wp->empty_rows;
    int16_t old_valid = wp->valid_flags;
    linenr_t first = wp->cursor.lnum, last = wp->cursor.lnum;
    fold_closed_at(wp->cursor.lnum, &first, &last);
    if (set_topbot) {
        // the cursor line at the bottom: the rows above it while they fit
        int used = rows_nofill(first);
        line_offset_rec loff = {first, 0, 0};
        while (used < wp->height) {
            line_offset_rec l = loff;
            view_step_line_up(&l);
            if (l.height == STEP_OUTSIDE || used + l.height > wp->height)
                break;
            used += l.height;
            loff = l;
        }
        wp->topline = loff.lnum;
        wp->topfill = loff.fill;
        wp->bottom_line = last + 1;
        view_set_empty_rows(used, wp);
        wp->valid_flags |= VALID_BOTLINE | VALID_BOTLINE_AP;
        if (wp->topline != old_topline || wp->topfill != old_topfill)
            wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_ROW | VALID_CROW));
    } else {
        view_ensure_botline();
    }
    linenr_t bottom = wp->bottom_line;
    int used = rows_nofill(first);
    int scrolled = 0, extra = 0;
    // a cursor line below the window scrolls by its rows at least (less
    // the empty rows, which were the bottom line's)
    if (first >= bottom) {
        scrolled = used;
        if (first == bottom)
            scrolled -= wp->empty_rows;
    }
    line_offset_rec loff = {first, 0, 0}, boff = {last, 0, 0};
    // the bottom line's filler rows that do not show
    int fill_below = filler_above(bottom) - wp->bottom_filler_rows;
    while (loff.lnum > 1) {
        if ((((scrolled <= 0 || scrolled >= min_scroll) && extra >= so) || boff.lnum + 1 > line_count())
            && loff.lnum <= bottom && (loff.lnum < bottom || loff.fill >= fill_below))
            break;
        // a row above
        view_step_line_up(&loff);
        used = loff.height == STEP_OUTSIDE ? STEP_OUTSIDE : used + loff.height;
        if (used > wp->height)
            break;
        if (loff.lnum > bottom || (loff.lnum == bottom && loff.fill <= fill_below)) {
            // a row below the window
            scrolled += loff.height;
            if (loff.lnum == bottom && loff.fill == 0)
                scrolled -= wp->empty_rows;
        }
        // a row below
        if (boff.lnum < line_count()) {
            view_step_line_down(&boff);
            used += boff.height;
            if (used > wp->height)
                break;
            if (extra < so || scrolled < min_scroll) {
                extra += boff.height;
                if (boff.lnum >= bottom || (boff.lnum + 1 == bottom && boff.fill > wp->bottom_filler_rows)) {
                    scrolled += boff.height;
                    if (boff.lnum == bottom && boff.fill == 0)
                        scrolled -= wp->empty_rows;
                }
            }
        }
    }
    // the units from the top that take the rows to scroll
    int32_t units = 0;
    if (scrolled <= 0) {
        units = 0;
    } else if (used > wp->height) {
        units = used;
    } else {
        int i = 0;
        line_offset_rec b = {wp->topline - 1, (int32_t)(filler_above(wp->topline) - wp->topfill), 0};
        while (i < scrolled && b.lnum < bottom) {
            view_step_line_down(&b);
            if (b.height == STEP_OUTSIDE)
                break;
            i += b.height;
            ++units;
        }
        if (i < scrolled)
            units = 9999;
    }
    if (units >= wp->height && units > min_scroll) {
        view_cursor_line_to_center(0);
    } else {
        pos_rec cursor = wp->cursor;
        view_scroll_text_up(units, 1);
        if (wp->topline > first) {
            // (never past the cursor line)
            wp->topline = first;
            wp->topfill = 0;
            wp->cursor = cursor;
        }
        // the units scrolled may be filler rows above a line below: when
        // they did not bring the cursor line into the window it is centred
        if (!cursor_line_starts_in_window(wp))
            view_cursor_line_to_center(0);
    }
    if (set_topbot && wp->topline == old_topline && wp->topfill == old_topfill) {
        wp->bottom_line = old_botline;
        wp->empty_rows = old_empty;
        wp->valid_flags = old_valid;
    }
    wp->valid_flags |= VALID_TOPLINE;
}

// Puts the cursor line in the middle of the window: rows are added below
// and above in turn (filler rows and closed folds as units); past the end
// of the buffer a row counts below, and uses a row only with atend.
void view_cursor_line_to_center(int atend)
{
    window_rec *wp = current_window;
    linenr_t first = wp->cursor.lnum, last = wp->cursor.lnum;
    fold_closed_at(wp->cursor.lnum, &first, &last);
    int used = rows_nofill(first);
    int above = 0, below = 0;
    line_offset_rec loff = {first, 0, 0}, boff = {last, 0, 0};
    linenr_t topline = first;
    int topfill = 0;
    while (topline > 1) {
        if (below <= above) {
            if (boff.lnum < line_count()) {
                view_step_line_down(&boff);
                used += boff.height;
                if (used > wp->height)
                    break;
                below += boff.height;
            } else {
                ++below;
                if (atend)
                    ++used;
            }
        }
        if (below > above) {
            view_step_line_up(&loff);
            used = loff.height == STEP_OUTSIDE ? STEP_OUTSIDE : used + loff.height;
            if (used > wp->height)
                break;
            above += loff.height;
            topline = loff.lnum;
            topfill = loff.fill;
        }
    }
    if (fold_closed_at(topline, &first, nullptr))
        topline = first;
    wp->topline = topline;
    wp->topfill = topfill;
    view_clamp_topfill(0, wp);
    drop_row_caches(wp);
    wp->valid_flags |= VALID_TOPLINE;
}

void view_sync_cursorbind(void)
{
    window_rec *cur = current_window;
    buffer_rec *curbuf = current_buffer;
    pos_rec pos = cur->cursor;
    colnr_t wanted = cur->wanted_col;
    int16_t old_visual = normal_state.visual_active, old_select = normal_state.visual_select;
    normal_state.visual_active = 0;
    normal_state.visual_select = 0;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        if (wp == cur || !wp->options.p_cursorbind)
            continue;
        current_window = wp;
        current_buffer = wp->buffer;
        if (wp->options.p_diff && cur->options.p_diff)
            wp->cursor.lnum = diff_corresponding_line(pos.lnum, curbuf, wp->buffer, wp->cursor.lnum);
        else
            wp->cursor.lnum = pos.lnum;
        wp->cursor.col = pos.col;
        wp->cursor.coladd = pos.coladd;
        wp->wanted_col = wanted;
        cursor_clamp();
        screen_request_redraw_win(wp, REDRAW_LINES);
        // (a scroll-bound window keeps the top line scroll binding gave it)
        if (!wp->options.p_scrollbind)
            view_scroll_to_cursor();
        wp->status_dirty = 1;
    }
    current_window = cur;
    current_buffer = curbuf;
    normal_state.visual_active = old_visual;
    normal_state.visual_select = old_select;
}
