// Scrolling the current window: by lines (CTRL-E, CTRL-Y), by pages
// (CTRL-F, CTRL-B) and by half pages (CTRL-D, CTRL-U), keeping the cursor
// inside the window with 'scrolloff' lines of context. A closed fold is
// one unit of scrolling.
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

// One line up from lnum: the height of the step, STEP_OUTSIDE past line 1.
static int step_line_up(linenr_t *lnum)
{
    if (*lnum <= 1)
        return STEP_OUTSIDE;
    --*lnum;
    linenr_t first;
    if (fold_closed_at(*lnum, &first, nullptr)) {
        *lnum = first;
        return 1;
    }
    return line_screen_rows(*lnum);
}

static int step_line_down(linenr_t *lnum)
{
    linenr_t last;
    if (fold_closed_at(*lnum, nullptr, &last))
        *lnum = last;
    if (*lnum >= line_count()) {
        *lnum = line_count() + 1;
        return STEP_OUTSIDE;
    }
    ++*lnum;
    if (fold_closed_at(*lnum, nullptr, nullptr))
        return 1;
    return line_screen_rows(*lnum);
}

// Keeps the filler rows above the top line and the top line's own rows
// within the window: when they do not fit, going down moves the top line up
// one line instead; otherwise fewer filler rows are shown.
static void view_clamp_topfill(int down, window_rec *wp)
{
    int rows = line_screen_rows_win(wp->topline, 1, wp);
    if (wp->topfill + rows <= wp->height)
        return;
    if (down && wp->topline > 1) {
        --wp->topline;
        wp->topfill = 0;
    } else {
        wp->topfill = (int16_t)(wp->height - rows > 0 ? wp->height - rows : 0);
    }
}

void view_scroll_text_down(int32_t count, int byfold)
{
    window_rec *wp = current_window;
    linenr_t first;
    if (fold_closed_at(wp->topline, &first, nullptr))
        wp->topline = first;
    view_ensure_cursor_pos();
    int done = 0;
    while (count-- > 0) {
        // the diff filler rows above the top line come first
        if (wp->topfill < diff_filler_above(wp, wp->topline)) {
            ++wp->topfill;
            ++done;
            continue;
        }
        if (wp->topline == 1)
            break;
        --wp->topline;
        wp->topfill = 0;
        if (fold_closed_at(wp->topline, &first, nullptr)) {
            ++done;
            if (!byfold)
                count -= wp->topline - first - 1;
            wp->topline = first;
        } else {
            done += line_screen_rows(wp->topline);
        }
        --wp->bottom_line;
        wp->valid_flags = (int16_t)(wp->valid_flags & ~VALID_BOTLINE);
    }
    wp->cursor_row = (int16_t)(wp->cursor_row + done);
    if (wp->cursor.lnum == wp->topline)
        wp->cursor_line_row = 0;
    else
        wp->cursor_line_row = (int16_t)(wp->cursor_line_row + done);
    view_clamp_topfill(1, wp);
    // the cursor must stay inside the window
    int moved = 0;
    int last_row = wp->cursor_line_row + rows_of(wp->cursor.lnum) - 1;
    while (last_row >= wp->height && wp->cursor.lnum > 1) {
        linenr_t l = wp->cursor.lnum;
        if (fold_closed_at(l, &first, nullptr))
            l = first;
        wp->cursor.lnum = l - 1;
        last_row -= rows_of(l);
        moved = 1;
    }
    if (moved) {
        if (fold_closed_at(wp->cursor.lnum, &first, nullptr))
            wp->cursor.lnum = first;
        cursor_to_vcol(wp->wanted_col);
    }
    drop_row_caches(wp);
}

void view_scroll_text_up(int32_t count, int byfold)
{
    window_rec *wp = current_window;
    (void)byfold;
    linenr_t last;
    if (wp->options.p_diff) {
        // filler rows above the top line go one by one; a new top line
        // shows all of its own
        while (count-- > 0) {
            if (wp->topfill > 0) {
                --wp->topfill;
                continue;
            }
            if (fold_closed_at(wp->topline, nullptr, &last))
                wp->topline = last;
            if (wp->topline >= line_count())
                break;
            ++wp->topline;
            wp->topfill = (int16_t)diff_filler_above(wp, wp->topline);
        }
    } else {
        while (count-- > 0 && wp->topline < line_count()) {
            if (fold_closed_at(wp->topline, nullptr, &last))
                wp->topline = last;
            if (wp->topline < line_count())
                ++wp->topline;
        }
        wp->topfill = 0;
    }
    if (wp->topline > line_count())
        wp->topline = line_count();
    view_clamp_topfill(0, wp);
    linenr_t first;
    if (fold_closed_at(wp->topline, &first, nullptr))
        wp->topline = first;
    drop_row_caches(wp);
    if (wp->cursor.lnum < wp->topline) {
        wp->cursor.lnum = wp->topline;
        cursor_to_vcol(wp->wanted_col);
    }
}

void view_move_cursor_into_margin(void)
{
    window_rec *wp = current_window;
    int so = scroll_context();
    int above_wanted = so, below_wanted = so;
    view_ensure_botline();
    if (wp->topline == 1) {
        above_wanted = 0;
        if (below_wanted > wp->height / 2)
            below_wanted = wp->height / 2;
    }
    if (wp->bottom_line == line_count() + 1 && scrolloff_override == 0) {
        below_wanted = 0;
        if (above_wanted > (wp->height - 1) / 2)
            above_wanted = (wp->height - 1) / 2;
    }
    if (wp->cursor.lnum >= wp->topline + above_wanted && wp->cursor.lnum < wp->bottom_line - below_wanted
        && !fold_active(wp))
        return;
    // count inwards from both ends
    linenr_t top = wp->topline;
    linenr_t bot = wp->bottom_line - 1;
    int above = 0, below = 0;
    while ((above < above_wanted || below < below_wanted) && top < bot) {
        if (below < below_wanted && (below <= above || above >= above_wanted)) {
            below += rows_of(bot);
            --bot;
        }
        if (above < above_wanted && (above < below || below >= below_wanted)) {
            above += rows_of(top);
            ++top;
        }
    }
    if (top == bot || bot == 0)
        wp->cursor.lnum = top;
    else if (top > bot)
        wp->cursor.lnum = bot;
    else if (wp->cursor.lnum < top && wp->topline > 1)
        wp->cursor.lnum = top;
    else if (wp->cursor.lnum > bot && wp->bottom_line <= line_count())
        wp->cursor.lnum = bot;
    else
        return;
    wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_ROW | VALID_COL | VALID_VIRTCOL | VALID_CHEIGHT | VALID_CROW));
    wp->valid_flags |= VALID_TOPLINE;
}

// Moves a page position by the lines that may overlap: two when they fit
// in the height less two rows, else one or none.
static linenr_t page_overlap(int dir, linenr_t lnum)
{
    window_rec *wp = current_window;
    int min_height = wp->height - 2;
    linenr_t start = lnum;
    int h1 = (lnum >= 1 && lnum <= line_count()) ? rows_of(lnum) : 1;
    if (h1 > min_height)
        return start;
    auto step = [&](linenr_t *l) { return dir < 0 ? step_line_up(l) : step_line_down(l); };
    linenr_t l = lnum;
    int h2 = step(&l);
    linenr_t after1 = l;
    if (h2 == STEP_OUTSIDE || h1 + h2 > min_height)
        return start;
    int h3 = step(&l);
    linenr_t after2 = l;
    if (h3 == STEP_OUTSIDE || h2 + h3 > min_height)
        return start;
    int h4 = step(&l);
    if (h4 == STEP_OUTSIDE || h2 + h3 + h4 > min_height || h1 + h2 + h3 > min_height)
        return after1;
    return after2;
}

int view_page_scroll(int dir, int32_t count)
{
    window_rec *wp = current_window;
    linenr_t old_topline = wp->topline;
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
        if (dir > 0 ? (wp->topline >= line_count() - scroll_context() && wp->bottom_line > line_count())
                    : wp->topline == 1) {
            bell_ring();
            ok = 0;
            break;
        }
        if (dir > 0) {
            if (window_state.first_window == wp && wp->next == nullptr && opt_global.p_wi > 0 && opt_global.p_wi < opt_global.p_lines - 1) {
                int n = opt_global.p_wi <= 2 ? 1 : (int)opt_global.p_wi - 2;
                wp->topline += n;
                if (wp->topline > line_count())
                    wp->topline = line_count();
                wp->cursor.lnum = wp->topline;
            } else if (wp->bottom_line > line_count()) {
                wp->topline = line_count();
                wp->topfill = 0;
                wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_ROW | VALID_CROW));
            } else {
                linenr_t top = page_overlap(-1, wp->bottom_line);
                if (top <= wp->topline)
                    top = wp->topline + 1;
                wp->topline = top > line_count() ? line_count() : top;
                wp->topfill = 0;
                wp->cursor.lnum = wp->topline;
                wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_VIRTCOL | VALID_CHEIGHT | VALID_COL | VALID_ROW
                                                                | VALID_CROW | VALID_BOTLINE | VALID_BOTLINE_AP));
            }
        } else {
            if (window_state.first_window == wp && wp->next == nullptr && opt_global.p_wi > 0 && opt_global.p_wi < opt_global.p_lines - 1) {
                int n = opt_global.p_wi <= 2 ? 1 : (int)opt_global.p_wi - 2;
                wp->topline = wp->topline - n < 1 ? 1 : wp->topline - n;
                linenr_t c = wp->topline + (linenr_t)opt_global.p_wi - 1;
                wp->cursor.lnum = c > line_count() ? line_count() : c;
                continue;
            }
            linenr_t bottom = page_overlap(1, wp->topline - 1);
            if (bottom > line_count())
                bottom = line_count();
            wp->cursor.lnum = bottom;
            // count lines upwards while they fit
            int used = rows_of(bottom);
            linenr_t top = bottom;
            linenr_t first;
            if (fold_closed_at(top, &first, nullptr))
                top = first;
            int overflow = 0;
            while (top > 1) {
                linenr_t l = top;
                int h = step_line_up(&l);
                if (used + h > wp->height) {
                    overflow = 1;
                    break;
                }
                used += h;
                top = l;
            }
            if (overflow) {
                if (top <= old_topline && top >= wp->topline) {
                    // the window moves up at least one line
                    top = wp->topline - 1;
                    if (fold_closed_at(top, &first, nullptr))
                        top = first;
                    wp->topline = top;
                    wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_BOTLINE | VALID_BOTLINE_AP));
                    view_ensure_botline();
                    wp->cursor.lnum = wp->bottom_line - 1;
                    continue;
                }
                wp->topline = top;
            } else {
                wp->topline = 1;
            }
            wp->topfill = 0;
            wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_VIRTCOL | VALID_CHEIGHT | VALID_COL | VALID_ROW
                                                            | VALID_CROW | VALID_BOTLINE | VALID_BOTLINE_AP));
        }
    }
    linenr_t first;
    if (fold_closed_at(wp->cursor.lnum, &first, nullptr))
        wp->cursor.lnum = first;
    view_move_cursor_into_margin();
    if (ok) {
        cursor_line_begin(2 | 4);
        wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_COL | VALID_ROW | VALID_VIRTCOL));
        if (dir > 0 && view_cursor_in_top_margin()) {
            view_cursor_line_to_top(1, 0);
            if (old_topline <= wp->topline && old_topline < line_count()) {
                wp->topline = old_topline + 1;
                if (fold_closed_at(wp->topline, &first, nullptr))
                    wp->topline = first;
            }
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
    linenr_t last;
    if (down) {
        while (n > 0 && wp->bottom_line <= line_count()) {
            int i = rows_of(wp->topline);
            n -= i;
            if (n < 0 && scrolled > 0)
                break;
            if (fold_closed_at(wp->topline, nullptr, &last))
                wp->topline = last;
            ++wp->topline;
            if (wp->cursor.lnum < line_count()) {
                ++wp->cursor.lnum;
                wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_VIRTCOL | VALID_CHEIGHT | VALID_COL));
            }
            wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_CROW | VALID_ROW));
            scrolled += i;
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
            int i = rows_of(wp->topline - 1);
            n -= i;
            if (n < 0 && scrolled > 0)
                break;
            --wp->topline;
            linenr_t first;
            if (fold_closed_at(wp->topline, &first, nullptr))
                wp->topline = first;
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
    linenr_t first;
    if (fold_closed_at(wp->cursor.lnum, &first, nullptr))
        wp->cursor.lnum = first;
    wp->topfill = 0;
    view_move_cursor_into_margin();
    cursor_line_begin(2 | 4);
    screen_request_redraw(REDRAW_LINES);
}

// The rows of lnum when it goes below the window while bottom is the
// first line below it: bottom_line itself was partly shown in the empty
// rows.
static int rows_below_window(linenr_t lnum, int h, linenr_t bottom, window_rec *wp)
{
    if (lnum < bottom)
        return 0;
    return lnum == bottom ? h - wp->empty_rows : h;
}

// Scrolls so that the cursor line shows with 'scrolloff' lines above it
// and, while they fit, as many below; the top line moves up by more than
// min_scroll rows when it has to move at all, and with always it may also
// move down. When the cursor line and that context do not fit in the
// window the cursor line is centred instead. The top line is never put
// below the cursor line.
void view_cursor_line_to_top(int min_scroll, int always)
{
    window_rec *wp = current_window;
    int so = scroll_context();
    linenr_t first = wp->cursor.lnum, last = wp->cursor.lnum;
    fold_closed_at(wp->cursor.lnum, &first, &last);
    int used = rows_of(wp->cursor.lnum);
    int scrolled = wp->cursor.lnum < wp->topline ? used : 0;
    linenr_t top = first - 1, bot = last + 1;
    linenr_t new_topline = first;
    int extra = 0;
    while (top > 0) {
        linenr_t f;
        int i = 1;
        if (fold_closed_at(top, &f, nullptr))
            top = f;
        else
            i = line_screen_rows(top);
        used += i;
        // the context below the cursor line must fit as well
        if (extra + i <= so && bot < line_count())
            used += rows_of(bot);
        if (used > wp->height)
            break;
        if (top < wp->topline)
            scrolled += i;
        if ((new_topline >= wp->topline || scrolled > min_scroll) && extra >= so)
            break;
        extra += i;
        new_topline = top;
        --top;
        linenr_t l = bot;
        fold_closed_at(bot, nullptr, &l);
        bot = l + 1;
    }
    if (used > wp->height) {
        view_cursor_line_to_center(0);
        return;
    }
    if (new_topline < wp->topline || always)
        wp->topline = new_topline;
    if (wp->topline > first)
        wp->topline = first;
    wp->topfill = 0;
    // (callers may have set the top line before)
    drop_row_caches(wp);
    wp->valid_flags |= VALID_TOPLINE;
}

// Scrolls the least (but more than min_scroll rows when it scrolls at
// all) that shows the cursor line with 'scrolloff' lines below it; with
// set_topbot the cursor line is first put at the bottom of the window.
// When lines would go past the window the cursor line is centred instead.
// The top line is never put below the cursor line.
void view_cursor_line_to_bottom(int min_scroll, int set_topbot)
{
    window_rec *wp = current_window;
    int so = scroll_context();
    linenr_t first = wp->cursor.lnum, last = wp->cursor.lnum;
    fold_closed_at(wp->cursor.lnum, &first, &last);
    if (set_topbot) {
        // the cursor line at the bottom: lines above it while they fit
        int used = 0;
        linenr_t top = last + 1;
        while (top > 1) {
            linenr_t l = top;
            int h = step_line_up(&l);
            if (used + h > wp->height)
                break;
            used += h;
            top = l;
        }
        wp->topline = top;
        wp->topfill = 0;
        drop_row_caches(wp);
        if (top <= first) {
            wp->bottom_line = last + 1;
            view_set_empty_rows(used, wp);
            wp->valid_flags |= VALID_BOTLINE | VALID_BOTLINE_AP;
        } else {
            // a cursor line taller than the window
            wp->topline = first;
        }
    }
    view_ensure_botline();
    linenr_t topline = wp->topline;
    linenr_t bottom = wp->bottom_line;
    int used = rows_of(first);
    int scrolled = rows_below_window(first, used, bottom, wp);
    int extra = 0;
    // outwards from the cursor line: a line above, then one below
    linenr_t up = first, down = last;
    while (up > 1) {
        if (up <= bottom && (((scrolled <= 0 || scrolled >= min_scroll) && extra >= so) || down >= line_count()))
            break;
        int h = step_line_up(&up);
        used += h;
        if (used > wp->height)
            break;
        scrolled += rows_below_window(up, h, bottom, wp);
        if (down < line_count()) {
            h = step_line_down(&down);
            used += h;
            if (used > wp->height)
                break;
            if (extra < so || scrolled < min_scroll) {
                extra += h;
                scrolled += rows_below_window(down, h, bottom, wp);
            }
        }
    }
    // the lines from the top that take the rows to scroll
    int lines = 0;
    if (scrolled <= 0) {
        lines = 0;
    } else if (used > wp->height) {
        lines = used;
    } else {
        int i = 0;
        linenr_t l = topline - 1;
        while (i < scrolled && l < bottom && l <= line_count()) {
            int h = step_line_down(&l);
            if (h == STEP_OUTSIDE)
                break;
            i += h;
            ++lines;
        }
        if (i < scrolled)
            lines = 9999;
    }
    if (lines >= wp->height && lines > min_scroll) {
        view_cursor_line_to_center(0);
        return;
    }
    linenr_t l;
    for (; lines > 0 && wp->topline < line_count(); --lines) {
        if (fold_closed_at(wp->topline, nullptr, &l))
            wp->topline = l;
        if (wp->topline < line_count())
            ++wp->topline;
    }
    if (wp->topline > first)
        wp->topline = first;
    if (wp->topline != topline)
        wp->topfill = 0;
    // (callers may have set the top line before)
    drop_row_caches(wp);
    wp->valid_flags |= VALID_TOPLINE;
}

// Puts the cursor line in the middle of the window: lines are added below
// and above in turn; past the end of the buffer a line counts below, and
// uses a row only with atend.
void view_cursor_line_to_center(int atend)
{
    window_rec *wp = current_window;
    linenr_t top, bot;
    if (!fold_closed_at(wp->cursor.lnum, &top, &bot))
        top = bot = wp->cursor.lnum;
    int used = rows_of(wp->cursor.lnum);
    int above = 0, below = 0;
    linenr_t topline = top;
    while (topline > 1) {
        if (below <= above) {
            if (bot < line_count()) {
                int h = step_line_down(&bot);
                if (used + h > wp->height)
                    break;
                used += h;
                below += h;
            } else {
                ++below;
                if (atend)
                    ++used;
                if (used > wp->height)
                    break;
            }
        }
        if (below > above) {
            linenr_t l = topline;
            int h = step_line_up(&l);
            if (used + h > wp->height)
                break;
            used += h;
            above += h;
            topline = l;
        }
    }
    linenr_t first;
    if (fold_closed_at(topline, &first, nullptr))
        topline = first;
    wp->topline = topline;
    wp->topfill = 0;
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
        view_scroll_to_cursor();
        wp->status_dirty = 1;
    }
    current_window = cur;
    current_buffer = curbuf;
    normal_state.visual_active = old_visual;
    normal_state.visual_select = old_select;
}
