// Resizing on request: a window's height or width (CTRL-W + - _ < > |,
// ":resize"), a changed 'cmdheight', applying 'laststatus' to the last
// window, fitting the layout to a new screen size, and saving and
// restoring all window sizes.
#include "display/window.h"

#include "core/garray.h"
#include "core/main.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "excmd/cmdline.h"

static int text_area_height(void) { return (int)(opt_global.p_lines - opt_global.p_ch) - tabline_rows_needed(); }

// TRUE when fr spans the whole width of the screen.
static int frame_spans_width(frame_rec *fr)
{
    if (fr->width != opt_global.p_co)
        return 0;
    // beside windows of no width it does not: they would not follow
    for (frame_rec *p = fr->parent; p != NULL; p = p->parent)
        if (p->kind == FRAME_ROW)
            return 0;
    return 1;
}

// Sizes in one direction: heights (1) or widths (0).
static int dim_size(const frame_rec *fr, int heights) { return heights ? fr->height : fr->width; }

static int dim_needed(frame_rec *fr, window_rec *next_curwin, int heights)
{
    return heights ? frame_needed_height(fr, next_curwin) : frame_needed_width(fr, next_curwin);
}

static int dim_leaf_fixed(const frame_rec *fr, int heights)
{
    return fr->kind == FRAME_LEAF
           && (heights ? fr->window->options.p_winfixheight : fr->window->options.p_winfixwidth);
}

static void dim_give(frame_rec *fr, int size, int firstfirst, int heights)
{
    if (heights)
        frame_give_height(fr, size, firstfirst, 0);
    else
        frame_give_width(fr, size, firstfirst, 0);
}

// What fr and its siblings can give up beyond their needs (fr's own size
// counted whole), and the size of the sibling leaves that keep theirs.
static void siblings_room(frame_rec *fr, int heights, int *room, int *reserved)
{
    *room = 0;
    *reserved = 0;
    for (frame_rec *c = fr->parent->first_child; c != NULL; c = c->next) {
        if (c != fr && dim_leaf_fixed(c, heights))
            *reserved += dim_size(c, heights);
        *room += dim_size(c, heights) - (c == fr ? 0 : dim_needed(c, NULL, heights));
    }
}

// fr grew by take (shrank when negative): the siblings after it, then those
// before it, give the room up (or take it), each down to its need; a fixed
// leaf is spared while the reserved room lasts.
static void siblings_take(frame_rec *fr, int take, int room_reserved, int heights)
{
    for (int pass = 0; pass < 2 && take != 0; ++pass) {
        frame_rec *c = pass == 0 ? fr->next : fr->prev;
        for (; c != NULL && take != 0; c = pass == 0 ? c->next : c->prev) {
            int size = dim_size(c, heights);
            int room_here = size - dim_needed(c, NULL, heights);
            if (dim_leaf_fixed(c, heights) && room_reserved > 0) {
                int spare = room_reserved < size ? room_reserved : size;
                room_reserved -= spare;
                room_here = size - spare - dim_needed(c, NULL, heights);
                if (room_here < 0)
                    room_here = 0;
            }
            if (take > 0) {
                int give = take < room_here ? take : room_here;
                if (give > 0) {
                    dim_give(c, size - give, pass == 0, heights);
                    take -= give;
                }
            } else {
                dim_give(c, size - take, pass == 0, heights);
                take = 0;
            }
        }
    }
}

void frame_resize_height(frame_rec *fr, int height)
{
    if (fr->height == height)
        return;
    if (fr->parent == NULL) {
        if (height > text_area_height())
            height = text_area_height();
        if (height > 0)
            frame_give_height(fr, height, 0, 0);
        return;
    }
    frame_rec *parent = fr->parent;
    if (parent->kind == FRAME_ROW) {
        int need = frame_needed_height(parent, NULL);
        frame_resize_height(parent, height > need ? height : need);
        return;
    }
    int room = 0, room_reserved = 0, room_cmdline = 0;
    for (int run = 1; run <= 2; ++run) {
        siblings_room(fr, 1, &room, &room_reserved);
        room_cmdline = 0;
        if (frame_spans_width(fr)) {
            room_cmdline = (int)(opt_global.p_lines - opt_global.p_ch)
                           - (window_state.last_window->row + window_state.last_window->height + window_state.last_window->status_height);
            if (room_cmdline < 0)
                room_cmdline = 0;
        }
        if (height <= room + room_cmdline)
            break;
        if (run == 2 || frame_spans_width(fr)) {
            // no more than the room, but never below what the frame has
            // when the others are already at or under their minimum
            int most = room + room_cmdline;
            height = most > fr->height ? most : (height < fr->height ? height : fr->height);
            break;
        }
        frame_resize_height(parent, frame_needed_height(parent, NOWIN) + height - (int)opt_global.p_wmh - 1);
    }
    int take = height - fr->height;
    if (room + room_cmdline - room_reserved < height)
        room_reserved = room + room_cmdline - height;
    if (take < 0 && room - fr->height < room_reserved)
        room_reserved = 0;
    if (take > 0 && room_cmdline > 0) {
        int from_cmd = take < room_cmdline ? take : room_cmdline;
        take -= from_cmd;
        window_state.top_frame->height += from_cmd;
    }
    frame_give_height(fr, height, 0, 0);
    siblings_take(fr, take, room_reserved, 1);
}

void frame_resize_width(frame_rec *fr, int width)
{
    if (fr->width == width || fr->parent == NULL)
        return;
    frame_rec *parent = fr->parent;
    if (parent->kind == FRAME_COL) {
        int need = frame_needed_width(parent, NULL);
        frame_resize_width(parent, width > need ? width : need);
        return;
    }
    int room = 0, room_reserved = 0;
    for (int run = 1; run <= 2; ++run) {
        siblings_room(fr, 0, &room, &room_reserved);
        if (width <= room)
            break;
        if (run == 2 || parent->height >= text_area_height() || parent->parent == NULL) {
            // as for heights: limited to the room, never below what the
            // frame has when the others cannot give any
            width = room > fr->width ? room : (width < fr->width ? width : fr->width);
            break;
        }
        frame_resize_width(parent, frame_needed_width(parent, NOWIN) + width - (int)opt_global.p_wmw - 1);
    }
    int take = width - fr->width;
    if (room - room_reserved < width)
        room_reserved = room - width;
    if (take < 0 && room - fr->width < room_reserved)
        room_reserved = 0;
    frame_give_width(fr, width, 0, 0);
    siblings_take(fr, take, room_reserved, 0);
}

void win_resize_height(int height, window_rec *wp)
{
    // another window may be asked for less than nothing (":3resize -8"):
    // it keeps no text rows, as small as a window can be
    if (height < 0)
        height = 0;
    if (wp == current_window) {
        if (height < opt_global.p_wmh)
            height = (int)opt_global.p_wmh;
        if (height == 0)
            height = 1;
    }
    // no window is taller than the screen ('helpheight', 'winheight' and
    // 'winminheight' may ask for more)
    if (height > opt_global.p_lines)
        height = (int)opt_global.p_lines;
    frame_resize_height(wp->frame, height + wp->status_height);
    int row = win_compute_positions();
    if (termout_state.full_screen_active && msgscroll_state.msg_lines_scrolled == 0 && row < msg_state.cmdline_first_row)
        screen_paint_rect(row, msg_state.cmdline_first_row, 0, (int)opt_global.p_co, ' ', ' ', 0);
    msg_state.cmdline_first_row = row;
    msg_state.msg_cursor_row = row;
    msg_state.msg_cursor_col = 0;
    screen_request_redraw_all(REDRAW_WINDOW);
}

void win_resize_width(int width, window_rec *wp)
{
    if (width < 0)
        width = 0;
    if (wp == current_window) {
        if (width < opt_global.p_wmw)
            width = (int)opt_global.p_wmw;
        if (width == 0)
            width = 1;
    }
    // no window is wider than the screen ('winwidth' and 'winminwidth' may
    // ask for more)
    if (width > opt_global.p_co)
        width = (int)opt_global.p_co;
    frame_resize_width(wp->frame, width + wp->vsep_width);
    win_compute_positions();
    screen_request_redraw_all(REDRAW_WINDOW);
}

void win_set_height_cur(int height) { win_resize_height(height, current_window); }

void win_resize_width_cur(int width) { win_resize_width(width, current_window); }

static int frame_can_spare(frame_rec *f) { return f->height > frame_needed_height(f, NULL); }

// The leaf fr takes a status line: from its own rows when it can spare
// one, else from the nearest frame before or around it.
static void leaf_add_status_line(frame_rec *fr)
{
    window_rec *wp = fr->window;
    for (frame_rec *f = fr; !frame_can_spare(f);) {
        if (f == window_state.top_frame) {
            emsg_show("E36: Not enough room");
            return;
        }
        f = f->parent->kind == FRAME_COL && f->prev != NULL ? f->prev : f->parent;
    }
    if (frame_can_spare(fr)) {
        win_set_text_height(wp->height - 1, wp);
        wp->status_height = 1;
    } else {
        wp->status_height = 1;
        fr->height += 1;
        for (frame_rec *node = fr; node->parent != NULL; node = node->parent) {
            frame_rec *p = node->parent;
            if (p->kind == FRAME_COL) {
                frame_rec *s = node->prev;
                while (s != NULL && !frame_can_spare(s))
                    s = s->prev;
                if (s != NULL) {
                    frame_give_height(s, s->height - 1, 0, 0);
                    break;
                }
            } else {
                for (frame_rec *c = p->first_child; c != NULL; c = c->next)
                    if (c != node)
                        frame_give_height(c, c->height + 1, 0, 0);
            }
            p->height += 1;
        }
    }
    win_compute_positions();
    screen_request_redraw_all(REDRAW_SCROLL);
}

// TRUE when every window at the bottom of fr has a status line.
static int frame_bottom_has_status(const frame_rec *fr)
{
    if (fr->kind == FRAME_LEAF)
        return fr->window->status_height != 0;
    if (fr->kind == FRAME_ROW) {
        for (const frame_rec *c = fr->first_child; c != NULL; c = c->next)
            if (!frame_bottom_has_status(c))
                return 0;
        return 1;
    }
    const frame_rec *c = fr->first_child;
    while (c->next != NULL)
        c = c->next;
    return frame_bottom_has_status(c);
}

// Applies the wanted status line to the last leaf (leaves) of fr.
static void last_status_apply(frame_rec *fr, int statusline)
{
    if (fr->kind == FRAME_LEAF) {
        window_rec *wp = fr->window;
        if (wp->status_height != 0 && !statusline) {
            win_set_text_height(wp->height + 1, wp);
            wp->status_height = 0;
            opt_compute_status_cols();
        } else if (wp->status_height == 0 && statusline) {
            leaf_add_status_line(fr);
            opt_compute_status_cols();
        }
    } else if (fr->kind == FRAME_ROW) {
        for (frame_rec *c = fr->first_child; c != NULL; c = c->next)
            last_status_apply(c, statusline);
        // Windows side by side keep one height: when one of them found no
        // room for its status line, none has one.
        if (statusline && !frame_bottom_has_status(fr))
            for (frame_rec *c = fr->first_child; c != NULL; c = c->next)
                last_status_apply(c, 0);
    } else {
        frame_rec *c = fr->first_child;
        while (c->next != NULL)
            c = c->next;
        last_status_apply(c, statusline);
    }
}

void win_update_last_status(int morewin)
{
    if (window_state.top_frame == NULL)
        return;
    last_status_apply(window_state.top_frame,
                      opt_global.p_ls == 2 || (opt_global.p_ls == 1 && (morewin || window_state.first_window != window_state.last_window)));
}

// The status line that 'laststatus' wants and that a smaller screen, a
// higher command line or a tab line left no room for comes back once the
// layout has grown and can spare the row.
static void last_status_restore(void)
{
    int wanted = opt_global.p_ls == 2 || (opt_global.p_ls == 1 && window_state.first_window != window_state.last_window);
    if (wanted && !frame_bottom_has_status(window_state.top_frame) && frame_can_spare(window_state.top_frame))
        win_update_last_status(0);
}

void win_fit_shell_height(void)
{
    if (window_state.top_frame == NULL || window_state.first_window == NULL)
        return;
    // The current window's own row is only wished for: a layout that left
    // it none (it closed windows on the smallest screen) keeps the screen's
    // height rather than making the screen higher.
    int h = text_area_height();
    int need = frame_needed_height(window_state.top_frame, NOWIN);
    if (h < need)
        h = need;
    frame_give_height(window_state.top_frame, h, 0, 1);
    if (window_state.top_frame->height != h)
        frame_give_height(window_state.top_frame, h, 0, 0);
    // Windows that need more rows than 'cmdheight' leaves them take them
    // from the command line, which keeps one row at least.
    int over = window_state.top_frame->height - text_area_height();
    if (over > 0 && opt_global.p_ch > 1) {
        int give = over < opt_global.p_ch - 1 ? over : (int)opt_global.p_ch - 1;
        opt_global.p_ch -= give;
        over -= give;
    }
    // what they need even so makes the screen higher (a tab line that
    // appeared on the smallest screen)
    if (over > 0)
        opt_global.p_lines += over;
    last_status_restore();
    win_compute_positions();
    cmdline_screen_row();
    window_state.current_tabpage->cmdheight = opt_global.p_ch;
}

void win_fit_shell_width(void)
{
    if (window_state.top_frame == NULL || window_state.first_window == NULL)
        return;
    // Windows side by side that do not fit get a lower 'winminwidth'; as
    // many as cannot fit even so make the screen wider, as they make it
    // higher.
    while (opt_global.p_wmw > 0 && win_min_total_width() > opt_global.p_co)
        --opt_global.p_wmw;
    if (win_min_total_width() > opt_global.p_co)
        opt_global.p_co = win_min_total_width();
    frame_give_width(window_state.top_frame, (int)opt_global.p_co, 0, 1);
    if (window_state.top_frame->width != opt_global.p_co)
        frame_give_width(window_state.top_frame, (int)opt_global.p_co, 0, 0);
    win_compute_positions();
}

// Shrinks the frames from fr on (towards the first when backwards) by
// offset in all, each down to its need.
static void frames_shrink(frame_rec *fr, int offset, int backwards, int heights)
{
    while (fr != NULL && offset > 0) {
        int size = dim_size(fr, heights);
        int n = dim_needed(fr, NULL, heights);
        if (size - offset <= n) {
            offset -= size - n;
            dim_give(fr, n, !backwards, heights);
        } else {
            dim_give(fr, size - offset, !backwards, heights);
            break;
        }
        fr = backwards ? fr->prev : fr->next;
    }
}

// The room the frames from the first child of fr's parent up to fr can
// give; fr alone when it is the whole layout.
static int room_up_to(frame_rec *fr, frame_rec *parent, int heights)
{
    if (parent == fr)
        return dim_size(fr, heights) - dim_needed(fr, NULL, heights);
    int room = 0;
    for (frame_rec *c = parent->first_child;; c = c->next) {
        room += dim_size(c, heights) - dim_needed(c, NULL, heights);
        if (c == fr)
            return room;
    }
}

static int room_after(frame_rec *fr, int heights)
{
    int room = 0;
    for (frame_rec *c = fr->next; c != NULL; c = c->next)
        room += dim_size(c, heights) - dim_needed(c, NULL, heights);
    return room;
}

void win_drag_status_line(window_rec *wp, int offset)
{
    // cur: the frame whose bottom status line is dragged; fr: its column
    frame_rec *fr = wp->frame;
    frame_rec *cur = fr;
    if (fr != window_state.top_frame) {
        fr = fr->parent;
        if (fr->kind != FRAME_COL) {
            cur = fr;
            if (fr != window_state.top_frame)
                fr = fr->parent;
        }
    }
    while (cur != window_state.top_frame && cur->next == NULL) {
        if (fr != window_state.top_frame)
            fr = fr->parent;
        cur = fr;
        if (fr != window_state.top_frame)
            fr = fr->parent;
    }
    int up = offset < 0;
    int room;
    frame_rec *grow;
    if (up) {
        offset = -offset;
        room = room_up_to(cur, fr, 1);
        grow = cur->next;
    } else {
        // only the last status line can make the command line smaller
        room = (int)opt_global.p_lines - msg_state.cmdline_first_row - (cur->next == NULL ? 1 : (int)opt_global.p_ch);
        if (room < 0)
            room = 0;
        room += room_after(cur, 1);
        grow = cur;
    }
    if (offset > room)
        offset = room;
    if (offset <= 0)
        return;
    if (grow != NULL)
        frame_give_height(grow, grow->height + offset, up, 0);
    frames_shrink(up ? cur : cur->next, offset, up, 1);
    int row = win_compute_positions();
    screen_paint_rect(row, msg_state.cmdline_first_row, 0, (int)opt_global.p_co, ' ', ' ', 0);
    msg_state.cmdline_first_row = row;
    opt_global.p_ch = opt_global.p_lines - row < 1 ? 1 : opt_global.p_lines - row;
    window_state.current_tabpage->cmdheight = opt_global.p_ch;
    screen_request_redraw_all(REDRAW_SCROLL);
    statusline_state.mode_msg_dirty = 1;
}

void win_drag_separator(window_rec *wp, int offset)
{
    if (window_state.first_window == window_state.last_window)
        return;
    frame_rec *cur = wp->frame;
    if (cur->parent->kind == FRAME_COL) {
        if (cur->parent == window_state.top_frame)
            return;
        cur = cur->parent;
    }
    while (cur->parent != NULL && (cur->parent->kind != FRAME_ROW || cur->next == NULL))
        cur = cur->parent;
    if (cur->parent == NULL)
        return;
    frame_rec *row = cur->parent;
    int left = offset < 0;
    int room;
    frame_rec *grow;
    if (left) {
        offset = -offset;
        room = room_up_to(cur, row, 0);
        grow = cur->next;
    } else {
        room = room_after(cur, 0);
        grow = cur;
    }
    if (offset > room)
        offset = room;
    if (offset <= 0)
        return;
    frame_give_width(grow, grow->width + offset, left, 0);
    frames_shrink(left ? cur : cur->next, offset, left, 0);
    win_compute_positions();
    screen_request_redraw_all(REDRAW_WINDOW);
}

// Adds delta rows to every ancestor of fr (all columns: fr spans the
// whole width).
static void frame_ancestors_grow(frame_rec *fr, int delta)
{
    for (frame_rec *p = fr->parent; p != NULL; p = p->parent)
        p->height += delta;
}

void win_cmdheight_changed(void)
{
    if (window_state.top_frame == NULL || window_state.current_tabpage == NULL || window_state.last_window == NULL)
        return;
    int32_t old = window_state.current_tabpage->cmdheight;
    window_state.current_tabpage->cmdheight = opt_global.p_ch;
    frame_rec *fr = window_state.last_window->frame;
    while (fr->width != opt_global.p_co && fr->parent != NULL)
        fr = fr->parent;
    while (fr->prev != NULL && fr->kind == FRAME_LEAF && fr->window->options.p_winfixheight)
        fr = fr->prev;
    if (main_state.startup_state != 2) {
        msg_state.cmdline_first_row = (int)(opt_global.p_lines - opt_global.p_ch);
        if (opt_global.p_ch > old) {
            int need = (int)(opt_global.p_ch - old);
            for (frame_rec *f = fr; f != NULL && need > 0; f = f->prev) {
                int spare = f->height - frame_needed_height(f, NULL);
                if (spare <= 0)
                    continue;
                int give = spare < need ? spare : need;
                frame_give_height(f, f->height - give, 0, 0);
                frame_ancestors_grow(f, -give);
                need -= give;
            }
            if (need > 0) {
                // The command line keeps the rows it could get. They are
                // in place before the message, whose output may fit the
                // layout to the screen first (which reads them).
                opt_global.p_ch -= need;
                window_state.current_tabpage->cmdheight = opt_global.p_ch;
                msg_state.cmdline_first_row = (int)(opt_global.p_lines - opt_global.p_ch);
                emsg_show("E36: Not enough room");
                msg_state.cmdline_first_row = (int)(opt_global.p_lines - opt_global.p_ch);
            }
            int row = win_compute_positions();
            if (termout_state.full_screen_active)
                screen_paint_rect(row, (int)opt_global.p_lines, 0, (int)opt_global.p_co, ' ', ' ', 0);
            msg_state.msg_cursor_row = msg_state.cmdline_first_row;
            msg_state.msg_cursor_col = 0;
            statusline_state.mode_msg_dirty = 1;
            return;
        }
        if (msg_state.msg_cursor_row < msg_state.cmdline_first_row)
            msg_state.msg_cursor_row = msg_state.cmdline_first_row;
        statusline_state.mode_msg_dirty = 1;
    }
    int grow = (int)(old - opt_global.p_ch);
    frame_give_height(fr, fr->height + grow, 0, 0);
    frame_ancestors_grow(fr, grow);
    last_status_restore();
    win_compute_positions();
    screen_request_redraw_all(REDRAW_WINDOW);
}

void win_check_min_height_room(void)
{
    int first = 1;
    // A minimum above the screen's height comes down to it at once (the
    // steps below would pass there anyway).
    if (opt_global.p_wmh > opt_global.p_lines && opt_global.p_lines >= 0) {
        opt_global.p_wmh = opt_global.p_lines;
        emsg_show("E36: Not enough room");
        first = 0;
    }
    while (opt_global.p_wmh > 0) {
        int64_t total = 0;
        for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
            total += wp->height - (int64_t)opt_global.p_wmh;
        // Windows side by side share their rows: the sum above counts
        // them once each, so the layouts' needed heights must also fit
        // above the command line, or the screen would be made taller.
        if (total >= opt_global.p_wh && win_min_total_height() - 1 + opt_global.p_ch <= opt_global.p_lines)
            break;
        --opt_global.p_wmh;
        if (first) {
            emsg_show("E36: Not enough room");
            first = 0;
        }
    }
}

void win_check_min_width_room(void)
{
    int first = 1;
    if (opt_global.p_wmw > opt_global.p_co && opt_global.p_co >= 0) {
        opt_global.p_wmw = opt_global.p_co;
        emsg_show("E36: Not enough room");
        first = 0;
    }
    // windows side by side need their minimum widths and separators
    // within the screen's columns
    while (opt_global.p_wmw > 0 && win_min_total_width() > opt_global.p_co) {
        --opt_global.p_wmw;
        if (first) {
            emsg_show("E36: Not enough room");
            first = 0;
        }
    }
}

// Saves the width (with the separator) and height of every window, in
// list order, followed by the screen's 'columns' and the rows it then had
// for windows.
void win_layout_save_sizes(grow_array_rec *gap)
{
    grow_array_init_sized((int)sizeof(int32_t), 1, gap);
    if (!grow_array_reserve(2 * win_count_current_tab() + 2, gap))
        return;
    int32_t *v = (int32_t *)gap->data;
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
        v[gap->count++] = wp->width + wp->vsep_width;
        v[gap->count++] = wp->height;
    }
    v[gap->count++] = opt_global.p_co;
    v[gap->count++] = text_area_height();
}

// Gives the windows the sizes saved, when there are as many windows as
// then and the screen's columns and its rows for windows are as they were
// ('lines', 'cmdheight' and the tab line): sizes of another screen would
// leave rows or columns of this one unused, and the layout is already
// fitted to it.
void win_layout_restore_sizes(grow_array_rec *gap)
{
    int n = 2 * win_count_current_tab();
    if (gap->count != n + 2)
        return;
    const int32_t *v = (const int32_t *)gap->data;
    if (v[n] != opt_global.p_co || v[n + 1] != text_area_height())
        return;
    int i = 0;
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
        frame_resize_width(wp->frame, v[i++]);
        win_resize_height(v[i++], wp);
    }
    win_compute_positions();
}
