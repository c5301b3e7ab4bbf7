// Frame sizes and positions: every window size is set through the frame
// tree. Sizes given to a frame are passed down to its children with the
// minimum, wanted and fixed sizes respected; positions are recomputed from
// the top frame; evening out shares the room between all windows; and a
// window whose text height changes keeps its cursor on the same relative
// row. Also the layout snapshot kept while a help window is open.
#include "display/window.h"

#include <cstring>

#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "editing/cursorcol.h"
#include "storage/buffer.h"

window_rec *const NOWIN = reinterpret_cast<window_rec *>(static_cast<intptr_t>(-1));

// The option values for the minimum and the wanted size in one direction.
// The sizes asked for, held within what a screen can have, so that the
// sums over frames stay small.
static int screen_bound(int32_t v, int heights)
{
    int32_t most = heights ? SCREEN_MAX_LINES : SCREEN_MAX_COLUMNS;
    return v > most ? most : (int)v;
}
static int min_size(int heights) { return screen_bound(heights ? opt_global.p_wmh : opt_global.p_wmw, heights); }
static int wanted_size(int heights) { return screen_bound(heights ? opt_global.p_wh : opt_global.p_wiw, heights); }
static int frame_size(const frame_rec *fr, int heights) { return heights ? fr->height : fr->width; }

// The rows (heights) or columns a frame needs at least: every window its
// minimum, next_curwin its wanted size; across a row (heights) or column
// the largest child counts, along it the sum.
static int frame_needed(frame_rec *fr, window_rec *next_curwin, int heights, const frame_rec *skip = NULL)
{
    if (fr == skip)
        return 0;
    if (fr->kind == FRAME_LEAF) {
        window_rec *wp = fr->window;
        int m = (heights ? wp->status_height : wp->vsep_width)
                + (wp == next_curwin ? wanted_size(heights) : min_size(heights));
        if (min_size(heights) == 0 && wp == current_window && next_curwin == NULL)
            ++m;
        return m;
    }
    int across = fr->kind == (heights ? FRAME_ROW : FRAME_COL);
    int m = 0;
    for (frame_rec *c = fr->first_child; c != NULL; c = c->next) {
        int n = frame_needed(c, next_curwin, heights, skip);
        m = across ? (n > m ? n : m) : m + n;
    }
    return m;
}

int frame_needed_without(frame_rec *fr, const frame_rec *skip, int heights)
{
    return frame_needed(fr, NULL, heights, skip);
}

int frame_needed_height(frame_rec *fr, window_rec *next_curwin) { return frame_needed(fr, next_curwin, 1); }

int frame_needed_width(frame_rec *fr, window_rec *next_curwin) { return frame_needed(fr, next_curwin, 0); }

int frame_has_fixed_height(frame_rec *fr)
{
    if (fr->kind == FRAME_LEAF)
        return fr->window->options.p_winfixheight;
    for (frame_rec *c = fr->first_child; c != NULL; c = c->next) {
        int f = frame_has_fixed_height(c);
        if (fr->kind == FRAME_ROW && f)
            return 1;
        if (fr->kind == FRAME_COL && !f)
            return 0;
    }
    return fr->kind == FRAME_COL;
}

int frame_has_fixed_width(frame_rec *fr)
{
    if (fr->kind == FRAME_LEAF)
        return fr->window->options.p_winfixwidth;
    for (frame_rec *c = fr->first_child; c != NULL; c = c->next) {
        int f = frame_has_fixed_width(c);
        if (fr->kind == FRAME_COL && f)
            return 1;
        if (fr->kind == FRAME_ROW && !f)
            return 0;
    }
    return fr->kind == FRAME_ROW;
}

static int frame_fixed(frame_rec *fr, int heights)
{
    return heights ? frame_has_fixed_height(fr) : frame_has_fixed_width(fr);
}

int frame_contains_window(frame_rec *fr, window_rec *wp)
{
    if (fr->kind == FRAME_LEAF)
        return fr->window == wp;
    for (frame_rec *c = fr->first_child; c != NULL; c = c->next)
        if (frame_contains_window(c, wp))
            return 1;
    return 0;
}

// TRUE when no frame lies right of fr at any level.
static int frame_touches_right_edge(frame_rec *fr)
{
    for (; fr->parent != NULL; fr = fr->parent)
        if (fr->parent->kind == FRAME_ROW && fr->next != NULL)
            return 0;
    return 1;
}

static void frame_give_size(frame_rec *fr, int size, int firstfirst, int fixed, int heights);

// A column (heights) or row (widths) frame gives its children `size`: one
// child takes all growth; shrinking walks the children from it.
static void frame_give_along(frame_rec *fr, int size, int firstfirst, int fixed, int heights)
{
    frame_rec *start = fr->first_child;
    if (!firstfirst)
        while (start->next != NULL)
            start = start->next;
    if (fixed) {
        while (start != NULL && frame_fixed(start, heights))
            start = firstfirst ? start->next : start->prev;
        if (start == NULL)
            return;   // every child keeps its size
    }
    int extra = size - frame_size(fr, heights);
    if (extra > 0) {
        frame_give_size(start, frame_size(start, heights) + extra, firstfirst, fixed, heights);
    } else {
        for (frame_rec *c = start; c != NULL && extra < 0; c = firstfirst ? c->next : c->prev) {
            if (fixed && frame_fixed(c, heights))
                continue;
            int room = frame_size(c, heights) - frame_needed(c, NULL, heights);
            if (room <= 0)
                continue;
            int take = -extra < room ? -extra : room;
            int before = frame_size(c, heights);
            frame_give_size(c, before - take, firstfirst, fixed, heights);
            // a child holding fixed windows may have given up less
            extra += before - frame_size(c, heights);
        }
        size -= extra;   // what could not be given up stays
    }
    if (heights)
        fr->height = size;
    else
        fr->width = size;
}

// Every child of a row (heights) or column (widths) frame gets `size`; a
// child that cannot shrink that far makes the frame that size.
static void frame_give_across(frame_rec *fr, int size, int firstfirst, int fixed, int heights)
{
    for (frame_rec *c = fr->first_child; c != NULL;) {
        frame_give_size(c, size, firstfirst, fixed, heights);
        // a child of fixed windows only cannot stay smaller than the others
        if (frame_size(c, heights) < size)
            frame_give_size(c, size, firstfirst, 0, heights);
        if (frame_size(c, heights) > size) {
            size = frame_size(c, heights);
            c = fr->first_child;
            continue;
        }
        c = c->next;
    }
    if (heights)
        fr->height = size;
    else
        fr->width = size;
}

static void frame_give_size(frame_rec *fr, int size, int firstfirst, int fixed, int heights)
{
    if (fr->kind == FRAME_LEAF) {
        window_rec *wp = fr->window;
        if (heights) {
            win_set_text_height(size - wp->status_height, wp);
            fr->height = size;
        } else {
            if (frame_touches_right_edge(fr))
                wp->vsep_width = 0;
            win_set_text_width(size - wp->vsep_width, wp);
            fr->width = size;
        }
    } else if ((fr->kind == FRAME_COL) == (heights != 0)) {
        frame_give_along(fr, size, firstfirst, fixed, heights);
    } else {
        frame_give_across(fr, size, firstfirst, fixed, heights);
    }
}

void frame_give_height(frame_rec *fr, int height, int topfirst, int wfh)
{
    frame_give_size(fr, height, topfirst, wfh, 1);
}

void frame_give_width(frame_rec *fr, int width, int leftfirst, int wfw)
{
    frame_give_size(fr, width, leftfirst, wfw, 0);
}

// Gives the windows along the bottom (heights) or right edge of fr a
// status line or separator, taking its row or column from their text.
static void frame_add_border(frame_rec *fr, int heights)
{
    if (fr->kind == FRAME_LEAF) {
        window_rec *wp = fr->window;
        int32_t *border = heights ? &wp->status_height : &wp->vsep_width;
        if (*border == 0) {
            if (heights && wp->height > 0)
                win_set_text_height(wp->height - 1, wp);
            else if (!heights && wp->width > 0)
                win_set_text_width(wp->width - 1, wp);
            *border = 1;
        }
    } else if (fr->kind == (heights ? FRAME_ROW : FRAME_COL)) {
        for (frame_rec *c = fr->first_child; c != NULL; c = c->next)
            frame_add_border(c, heights);
    } else {
        frame_rec *c = fr->first_child;
        while (c->next != NULL)
            c = c->next;
        frame_add_border(c, heights);
    }
}

void frame_add_status_line(frame_rec *fr) { frame_add_border(fr, 1); }

void frame_add_separator(frame_rec *fr) { frame_add_border(fr, 0); }

void frame_sync_height(window_rec *wp) { wp->frame->height = wp->height + wp->status_height; }

void frame_sync_width(window_rec *wp) { wp->frame->width = wp->width + wp->vsep_width; }

// Sets the rows and columns of fr's windows from (*row, *col) and moves
// both past the frame.
static void frame_positions(frame_rec *fr, int *row, int *col)
{
    int startrow = *row, startcol = *col;
    if (fr->kind == FRAME_LEAF) {
        window_rec *wp = fr->window;
        if (wp->row != *row || wp->col != *col) {
            wp->row = *row;
            wp->col = *col;
            screen_request_redraw_win(wp, REDRAW_WINDOW);
            wp->status_dirty = 1;
        }
        *row += wp->height + wp->status_height;
        *col += wp->width + wp->vsep_width;
        return;
    }
    for (frame_rec *c = fr->first_child; c != NULL; c = c->next) {
        if (fr->kind == FRAME_ROW)
            *row = startrow;
        else
            *col = startcol;
        frame_positions(c, row, col);
    }
    *row = startrow + fr->height;
    *col = startcol + fr->width;
}

int win_compute_positions(void)
{
    int row = tabline_rows_needed();
    int col = 0;
    if (window_state.top_frame == NULL)
        return row;
    frame_positions(window_state.top_frame, &row, &col);
    return row;
}

// TRUE when fr, laid out at (row, col), lies within rows x cols, its
// children fill it exactly and a leaf's window sits where its frame says.
// count receives the windows met.
static int frame_is_exact(const frame_rec *fr, int row, int col, int rows, int cols, int *count)
{
    if (fr->width < 0 || fr->height < 0 || row + fr->height > rows || col + fr->width > cols)
        return 0;
    if (fr->kind == FRAME_LEAF) {
        const window_rec *wp = fr->window;
        ++*count;
        return wp != NULL && wp->frame == fr && wp->row == row && wp->col == col && wp->height >= 0 && wp->width >= 0
               && wp->height + wp->status_height == fr->height && wp->width + wp->vsep_width == fr->width;
    }
    // a row or column holds two frames or more, none of its own kind
    if (fr->first_child == NULL || fr->first_child->next == NULL)
        return 0;
    int along = 0;
    for (const frame_rec *c = fr->first_child; c != NULL; c = c->next) {
        if (c->parent != fr || c->kind == fr->kind)
            return 0;
        int across_ok = fr->kind == FRAME_ROW ? c->height == fr->height : c->width == fr->width;
        if (!across_ok)
            return 0;
        if (fr->kind == FRAME_ROW ? !frame_is_exact(c, row, col + along, rows, cols, count)
                                  : !frame_is_exact(c, row + along, col, rows, cols, count))
            return 0;
        along += fr->kind == FRAME_ROW ? c->width : c->height;
    }
    return along == (fr->kind == FRAME_ROW ? fr->width : fr->height);
}

int win_layout_is_exact(void)
{
    const frame_rec *top = window_state.top_frame;
    if (top == NULL)
        return 1;
    int first = tabline_rows_needed();
    int rows = (int)(opt_global.p_lines - opt_global.p_ch);
    int count = 0;
    if (top->width != opt_global.p_co || opt_global.p_ch < 1 || first + top->height > rows
        || !frame_is_exact(top, first, 0, rows, (int)opt_global.p_co, &count))
        return 0;
    int listed = 0;
    for (const window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
        ++listed;
    return listed == count;
}

void win_reset_scroll_option(window_rec *wp)
{
    wp->options.p_scroll = wp->height / 2 > 0 ? wp->height / 2 : 1;
}

// The rows of a line for the walk upwards: topline counts its filler as
// topfill.
static int rows_above(window_rec *wp, linenr_t lnum)
{
    if (lnum == wp->topline)
        return line_screen_rows_win(lnum, 1, wp) + wp->topfill;
    return line_screen_rows_filler(lnum, 1, wp);
}

// After a change of height, chooses the top line that keeps the cursor at
// the same fraction of the window.
static void keep_cursor_fraction(window_rec *wp, int old_height)
{
    int height = wp->height;
    linenr_t lnum = wp->cursor.lnum < 1 ? 1 : wp->cursor.lnum;
    wp->cursor_row = (int)(((int64_t)wp->height_fraction * height - 1) / 16384);
    int line_size = line_screen_rows_to_col(lnum, wp->cursor.col, wp) - 1;
    int sline = wp->cursor_row - line_size;
    if (sline < 0) {
        wp->cursor_row = line_size;
        view_place_line_at_top(lnum, wp);
        return;
    }
    linenr_t count = wp->buffer->line_store.line_count;
    int rows_below = height - 1;
    int fill_checked = 0;
    while (lnum > 1) {
        if (fill_checked && height < old_height && lnum >= wp->topline)
            sline = 0;
        rows_below -= line_size;
        if (rows_below > 0 && sline < 1 && !fill_checked) {
            fill_checked = 1;
            linenr_t l = wp->cursor.lnum;
            if (count - l < rows_below) {
                int left = rows_below;
                while (left > 0 && l < count) {
                    linenr_t last = l + 1;
                    fold_closed_at_win(l + 1, NULL, &last, wp);
                    left -= line_screen_rows_filler(l + 1, 1, wp);
                    l = last;
                }
                if (l >= count && left > 0)
                    sline += left;
            }
        }
        if (sline < 1)
            break;
        fold_closed_at_win(lnum, &lnum, NULL, wp);
        if (lnum == 1) {
            line_size = 1;
            --sline;
            break;
        }
        --lnum;
        line_size = rows_above(wp, lnum);
        sline -= line_size;
    }
    if (sline < 0) {
        fold_closed_at_win(lnum, NULL, &lnum, wp);
        ++lnum;
        wp->cursor_row -= line_size + sline;
    } else if (sline > 0) {
        lnum = 1;
        wp->cursor_row -= sline;
    }
    view_place_line_at_top(lnum, wp);
}

void win_save_height_fraction(window_rec *wp)
{
    if (wp->cursor_row != wp->height_fraction_row && wp->height > 0)
        wp->height_fraction = (int32_t)(((int64_t)wp->cursor_row * 16384 + 8192) / wp->height);
}

void win_set_text_height(int height, window_rec *wp)
{
    if (height < 0)
        height = 0;
    if (wp->height == height)
        return;
    int old_height = wp->height;
    win_save_height_fraction(wp);
    wp->height = height;
    wp->skipcol = 0;
    // the view follows the new height through the folds ('foldexpr' runs)
    // while the other windows may not have their sizes yet
    ++layout_change_lock;
    if (height > 0 && wp->buffer != NULL && (wp == current_window || !wp->options.p_scrollbind))
        keep_cursor_fraction(wp, old_height);
    if (wp == current_window && wp->buffer != NULL) {
        if (opt_global.p_so)
            view_scroll_to_cursor();
        view_ensure_cursor_pos();
    }
    --layout_change_lock;
    wp->height_fraction_row = wp->cursor_row;
    // the filler rows a diff window shows at the top depend on its height:
    // the bound windows are aligned again before the next redraw
    if (wp->options.p_diff && wp->options.p_scrollbind)
        main_state.diff_scrollbind_pending = 1;
    win_reset_scroll_option(wp);
    screen_request_redraw_win(wp, REDRAW_SCROLL);
    wp->status_dirty = 1;
    view_mark_botline_stale_win(wp);
}

void win_set_text_width(int width, window_rec *wp)
{
    // (a fold of long lines may now fit in 'foldminlines' rows, or no more)
    if (wp->width != (width < 0 ? 0 : width))
        fold_rows_changed(wp);
    wp->width = width < 0 ? 0 : width;
    wp->rows_valid = 0;
    // lines change their heights: the top line is checked again
    wp->valid_flags &= (int16_t)~(VALID_ROW | VALID_COL | VALID_VIRTCOL | VALID_CHEIGHT | VALID_CROW
                                  | VALID_BOTLINE | VALID_BOTLINE_AP | VALID_TOPLINE);
    if (wp == current_window && wp->buffer != NULL) {
        ++layout_change_lock;
        view_scroll_to_cursor();
        view_ensure_cursor_pos();
        --layout_change_lock;
    }
    screen_request_redraw_win(wp, REDRAW_WINDOW);
    wp->status_dirty = 1;
}

// wincount windows' share of room among totwincount, rounded (a division
// in 32 bits when the product fits: it is done for every window).
static int share_of(int wincount, int room, int totwincount)
{
    int64_t p = (int64_t)wincount * room + totwincount / 2;
    if (p >= INT32_MIN && p <= INT32_MAX)
        return (int)p / totwincount;
    return (int)(p / totwincount);
}

// What frame_needed(fr, NOWIN, heights) gives, a window without a call.
static inline int frame_needed_nowin(frame_rec *fr, int heights)
{
    if (fr->kind == FRAME_LEAF)
        return (heights ? fr->window->status_height : fr->window->vsep_width) + min_size(heights);
    return frame_needed(fr, NOWIN, heights);
}

// Set by frame_even_out() when a window got a new place or size: the
// screen is cleared once the whole layout is done.
static int even_out_moved;

// Evens out the sizes inside fr, which takes the place (col, row, width,
// height); next_curwin is favoured with 'winheight' and 'winwidth'. Each
// window is visited once.
static void frame_even_out(window_rec *next_curwin, int current, int dir, int col, int row, int width,
                           int height, frame_rec *fr)
{
    if (fr->kind == FRAME_LEAF) {
        window_rec *wp = fr->window;
        if (fr->height != height || fr->width != width || wp->row != row || wp->col != col) {
            wp->row = row;
            frame_give_height(fr, height, 0, 0);
            wp->col = col;
            frame_give_width(fr, width, 0, 0);
            even_out_moved = 1;
        }
        return;
    }
    fr->width = width;
    fr->height = height;
    int heights = fr->kind == FRAME_COL;
    int keep = heights ? dir == 'h' : dir == 'v';
    int size = heights ? height : width;
    int wmin = min_size(heights), wcur = wanted_size(heights);
    int totwincount = 0, room = 0, next_curwin_size = 0, extra_sep = 0;
    // The child holding next_curwin, found from its leaf upwards.
    frame_rec *hnc = next_curwin != NULL && next_curwin != NOWIN ? next_curwin->frame : NULL;
    while (hnc != NULL && hnc->parent != fr)
        hnc = hnc->parent;
    int has_next_curwin = hnc != NULL;
    // What the children not yet placed need: a child's need does not
    // change while the children before it are sized. Along fr the needs
    // add up, so their sum is also what fr needs.
    int rest = 0, any_fixed = 0;
    if (!keep)
        for (frame_rec *c = fr->first_child; c != NULL; c = c->next) {
            rest += frame_needed_nowin(c, heights);
            any_fixed = any_fixed || frame_fixed(c, heights);
        }
    if (!keep) {
        if (heights)
            extra_sep = row + height == msg_state.cmdline_first_row && opt_global.p_ls == 0;
        else
            extra_sep = col + width == opt_global.p_co;
        totwincount = (rest + extra_sep) / (wmin + 1);
        room = size - rest;
        if (hnc != NULL)
            room -= frame_needed(hnc, next_curwin, heights) - frame_needed(hnc, NOWIN, heights);
        if (room < 0) {
            next_curwin_size = wcur + room;
            room = 0;
            for (frame_rec *c = any_fixed ? fr->first_child : NULL; c != NULL; c = c->next)
                if (frame_fixed(c, heights)) {
                    int n = frame_needed(c, NOWIN, heights);
                    if (heights)
                        c->new_height = n;
                    else
                        c->new_width = n;
                }
        } else {
            next_curwin_size = -1;
            for (frame_rec *c = any_fixed ? fr->first_child : NULL; c != NULL; c = c->next) {
                if (!frame_fixed(c, heights))
                    continue;
                int n = frame_needed(c, NOWIN, heights);
                int new_size = frame_size(c, heights);
                if (c == hnc) {
                    room += wcur - wmin;
                    next_curwin_size = 0;
                    if (new_size < wcur)
                        new_size = wcur;
                } else {
                    totwincount -= (n + (c->next == NULL ? extra_sep : 0)) / (wmin + 1);
                }
                room -= new_size - n;
                if (room < 0) {
                    new_size += room;
                    room = 0;
                }
                if (heights)
                    c->new_height = new_size;
                else
                    c->new_width = new_size;
            }
            if (next_curwin_size == -1) {
                if (!has_next_curwin) {
                    next_curwin_size = 0;
                } else if (totwincount > 1 && (room + (totwincount - 2)) / (totwincount - 1) > wcur) {
                    next_curwin_size =
                        (room + wcur + (totwincount - 1) * wmin + (totwincount - 1)) / totwincount;
                    room -= next_curwin_size - wcur;
                } else {
                    next_curwin_size = wcur;
                }
            }
        }
        if (has_next_curwin)
            --totwincount;
    }
    for (frame_rec *c = fr->first_child; c != NULL; c = c->next) {
        int wincount = 1;
        int new_size;
        int need = keep ? 0 : frame_needed_nowin(c, heights);
        rest -= need;
        if (c->next == NULL) {
            new_size = size;
        } else if (keep) {
            new_size = frame_size(c, heights);
        } else if (frame_fixed(c, heights)) {
            new_size = heights ? c->new_height : c->new_width;
            wincount = 0;
        } else {
            int n = need;
            wincount = wmin == 0 ? n : n / (wmin + 1);   // (the last child took the rest above)
            if (c == hnc)
                --wincount;
            // (no room left to share, as with more windows than fit: each
            // gets none, without a division per window)
            if (totwincount == 0 || room == 0)
                new_size = room;
            else
                new_size = share_of(wincount, room, totwincount);
            if (c == hnc) {
                next_curwin_size -= wcur - (frame_needed(c, next_curwin, heights) - n);
                new_size += next_curwin_size;
                room -= new_size - next_curwin_size;
            } else {
                room -= new_size;
            }
            new_size += n;
        }
        // never so much that the children after this one lack their minimum
        if (c->next != NULL && !keep && new_size > size - rest && size - rest >= need)
            new_size = size - rest;
        int skip = current && dir == (heights ? 'h' : 'v') && fr == window_state.top_frame
                   && new_size == frame_size(c, heights) && c != hnc;
        if (!skip) {
            if (heights)
                frame_even_out(next_curwin, current, dir, col, row, width, new_size, c);
            else
                frame_even_out(next_curwin, current, dir, col, row, new_size, height, c);
        }
        if (heights)
            row += new_size;
        else
            col += new_size;
        size -= new_size;
        totwincount -= wincount;
    }
}

void win_even_out_sizes(int current, int dir, window_rec *next_curwin)
{
    if (window_state.top_frame == NULL)
        return;
    if (dir == 0)
        dir = opt_global.p_ead != NULL && *opt_global.p_ead == 'v' ? 'v' : opt_global.p_ead != NULL && *opt_global.p_ead == 'h' ? 'h' : 'b';
    if (next_curwin == NULL)
        next_curwin = current_window;
    even_out_moved = 0;
    frame_even_out(next_curwin, current, dir, 0, tabline_rows_needed(), (int)opt_global.p_co, window_state.top_frame->height,
                   window_state.top_frame);
    if (even_out_moved)
        screen_request_redraw_all(REDRAW_CLEAR);
}

// The most that any tab page's layout needs, by need (height or width);
// next_curwin as for frame_needed (NOWIN: no row wished for the current
// window).
static int tabpages_most_needed(int (*need)(frame_rec *, window_rec *), window_rec *next_curwin = NULL)
{
    int m = 0;
    for (tabpage_rec *tp = window_state.first_tabpage; tp != NULL; tp = tp->next) {
        frame_rec *fr = tp == window_state.current_tabpage ? window_state.top_frame : tp->top_frame;
        if (fr == NULL)
            continue;
        int n = need(fr, next_curwin);
        m = n > m ? n : m;
    }
    return m;
}

int win_min_total_height(void)
{
    if (window_state.top_frame == NULL)
        return 2;
    return tabpages_most_needed(frame_needed_height) + tabline_rows_needed() + 1;
}

// The rows a screen of a new size is held at, at the least: what the
// windows need, without the row only wished for a current window that
// 'winminheight' 0 let go to none (the screen is not made higher for it).
int win_min_screen_height(void)
{
    if (window_state.top_frame == NULL)
        return 2;
    return tabpages_most_needed(frame_needed_height, NOWIN) + tabline_rows_needed() + 1;
}

int win_min_total_width(void) { return tabpages_most_needed(frame_needed_width); }

int win_room_for_tabline(void) { return tabpages_most_needed(frame_needed_height) + 2 <= opt_global.p_lines; }

int win_min_lines_needed(void) { return win_min_total_height(); }

int win_height_of(window_rec *wp) { return wp->height; }

int win_width_of(window_rec *wp) { return wp->width; }

int layout_has_vertical_split(void)
{
    if (window_state.top_frame == NULL || window_state.top_frame->kind == FRAME_ROW)
        return window_state.top_frame != NULL;
    if (window_state.top_frame->kind == FRAME_COL)
        for (frame_rec *c = window_state.top_frame->first_child; c != NULL; c = c->next)
            if (c->kind == FRAME_ROW)
                return 1;
    return 0;
}

// Layout snapshot: a copy of the tree with kind, sizes and links, and the
// window that was current in its leaf.

static void snapshot_free(frame_rec *fr)
{
    while (fr != NULL) {
        frame_rec *next = fr->next;
        snapshot_free(fr->first_child);
        mem_free(fr);
        fr = next;
    }
}

static frame_rec *snapshot_copy(frame_rec *fr)
{
    frame_rec *copy = (frame_rec *)mem_alloc_zeroed(sizeof(frame_rec));
    if (copy == NULL)
        return NULL;
    copy->kind = fr->kind;
    copy->width = fr->width;
    copy->height = fr->height;
    if (fr->kind == FRAME_LEAF && fr->window == current_window)
        copy->window = current_window;
    frame_rec **link = &copy->first_child;
    frame_rec *prev = NULL;
    for (frame_rec *c = fr->first_child; c != NULL; c = c->next) {
        frame_rec *cc = snapshot_copy(c);
        if (cc == NULL)
            break;
        cc->prev = prev;
        cc->parent = copy;
        *link = cc;
        link = &cc->next;
        prev = cc;
    }
    return copy;
}

void layout_snapshot_clear(tabpage_rec *tp)
{
    snapshot_free(tp->layout_snapshot);
    tp->layout_snapshot = NULL;
}

void layout_snapshot_save(void)
{
    layout_snapshot_clear(window_state.current_tabpage);
    if (window_state.top_frame != NULL)
        window_state.current_tabpage->layout_snapshot = snapshot_copy(window_state.top_frame);
}

static int snapshot_same_shape(frame_rec *snap, frame_rec *fr)
{
    if (snap->kind != fr->kind || (snap->next == NULL) != (fr->next == NULL)
        || (snap->first_child == NULL) != (fr->first_child == NULL))
        return 0;
    if (snap->next != NULL && !snapshot_same_shape(snap->next, fr->next))
        return 0;
    return snap->first_child == NULL || snapshot_same_shape(snap->first_child, fr->first_child);
}

// Gives every frame its saved size; the window current when the snapshot
// was taken, or NULL.
static window_rec *snapshot_apply(frame_rec *snap, frame_rec *fr)
{
    window_rec *found = snap->window;
    fr->height = snap->height;
    fr->width = snap->width;
    if (fr->kind == FRAME_LEAF) {
        frame_give_height(fr, snap->height, 0, 0);
        frame_give_width(fr, snap->width, 0, 0);
    }
    for (frame_rec *s = snap->first_child, *c = fr->first_child; s != NULL; s = s->next, c = c->next) {
        window_rec *w = snapshot_apply(s, c);
        if (w != NULL)
            found = w;
    }
    return found;
}

void layout_snapshot_restore(int close_curwin)
{
    frame_rec *snap = window_state.current_tabpage->layout_snapshot;
    if (snap != NULL && snap->width == window_state.top_frame->width && snap->height == window_state.top_frame->height
        && snapshot_same_shape(snap, window_state.top_frame)) {
        window_rec *wp = snapshot_apply(snap, window_state.top_frame);
        win_compute_positions();
        if (close_curwin && win_pointer_valid(wp))
            win_make_current(1, wp);
        screen_request_redraw_all(REDRAW_CLEAR);
    }
    layout_snapshot_clear(window_state.current_tabpage);
}
