// Splitting a window: a new window goes into the window list next to the
// old one and a new leaf into the layout tree next to its frame, and the
// old window's room (or the whole layout's, for the edge forms) is shared.
// The same routine re-inserts a window moved to an edge. Also exchanging
// and rotating windows and splitting into many at start-up.
#include "display/window.h"
#include "platform/gui.h"
#include "platform/gui_scrollbar.h"

#include "core/dialog.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "excmd.h"
#include "storage/autocmd.h"

int win_new_by_split(int size, int flags)
{
    if (cmdmod.tab != 0)
        return tabpage_make_if_requested();
    flags |= cmdmod.split;
    if ((flags & SPLIT_TOPLEFT) && (flags & SPLIT_BOTRIGHT)) {
        emsg_show("E442: Can't split topleft and botright at the same time");
        return 0;
    }
    if (flags & SPLIT_HELP)
        layout_snapshot_save();
    else
        layout_snapshot_clear(window_state.current_tabpage);
    return win_split_place(size, flags, 0, NULL);
}

// The last child of a row or column frame.
static frame_rec *frame_last_child(frame_rec *fr)
{
    frame_rec *c = fr->first_child;
    while (c->next != NULL)
        c = c->next;
    return c;
}

// Makes the reference frame ref a row or column (kind) holding a copy of
// itself, which it returns; the copy frame is given.
static frame_rec *frame_push_level(frame_rec *ref, int8_t kind, frame_rec *copy)
{
    copy->kind = ref->kind;
    copy->width = ref->width;
    copy->height = ref->height;
    copy->parent = ref;
    copy->next = copy->prev = NULL;
    copy->first_child = ref->first_child;
    copy->window = ref->window;
    if (ref->kind == FRAME_LEAF)
        copy->window->frame = copy;
    else
        for (frame_rec *c = copy->first_child; c != NULL; c = c->next)
            c->parent = copy;
    ref->kind = kind;
    ref->first_child = copy;
    ref->window = NULL;
    return copy;
}

// The frame that gives the room for a window at the edge: the top frame,
// or its first or last child when the top frame is already a row (kind
// FRAME_ROW) or column as wanted.
static frame_rec *edge_reference(int flags, int8_t kind)
{
    if (window_state.top_frame->kind != kind)
        return window_state.top_frame;
    return (flags & SPLIT_TOPLEFT) ? window_state.top_frame->first_child : frame_last_child(window_state.top_frame);
}

// The reference frame of an edge split could not give up `over` rows
// (heights) or columns: its other siblings give them, each down to its
// needed size; what they cannot give comes from rows the command line took
// below the windows, else the new window has less.
static void frame_siblings_give(frame_rec *ref, frame_rec *newleaf, int over, int heights)
{
    for (frame_rec *c = ref->parent != NULL ? ref->parent->first_child : NULL; c != NULL && over > 0;
         c = c->next) {
        if (c == ref || c == newleaf)
            continue;
        int size = heights ? c->height : c->width;
        int room = size - (heights ? frame_needed_height(c, NULL) : frame_needed_width(c, NULL));
        int give = room < over ? room : over;
        if (give <= 0)
            continue;
        if (heights)
            frame_give_height(c, size - give, 0, 0);
        else
            frame_give_width(c, size - give, 0, 0);
        over -= give;
    }
    if (over > 0 && heights) {
        int below = (int)(opt_global.p_lines - opt_global.p_ch) - tabline_rows_needed() - window_state.top_frame->height;
        int take = below < over ? below : over;
        if (take > 0) {
            window_state.top_frame->height = (window_state.top_frame->height + take);
            over -= take;
        }
    }
    if (over > 0) {
        window_rec *wp = newleaf->window;
        if (heights) {
            win_set_text_height(wp->height - over, wp);
            frame_sync_height(wp);
        } else {
            win_set_text_width(wp->width - over, wp);
            frame_sync_width(wp);
        }
    }
}

// The windows that got a status line above a new bottom window, or a
// separator left of a new right-most one, may have been left below their
// minimum size: they take rows or columns from their neighbours.
static void win_grow_to_minimum(window_rec *newwin)
{
    for (window_rec *w = window_state.first_window; w != NULL; w = w->next) {
        if (w == newwin)
            continue;
        if (w->height < opt_global.p_wmh)
            win_resize_height((int)opt_global.p_wmh, w);
        if (w->width < opt_global.p_wmw)
            win_resize_width((int)opt_global.p_wmw, w);
    }
}

// The state shared by the steps of win_split_place.
struct split_state {
    int flags;                  // SPLIT_ flags
    int dir;                    // 'v', 'h' or 0: the direction to even out
    window_rec *wp;             // the window placed; NULL: a new one
    window_rec *oldwin;         // the window split (or at the edge)
    int edge;                   // at the edge of the whole layout
    int vertical;
    int8_t layout;              // FRAME_ROW or FRAME_COL
    int need_status;            // the only window gets a status line now
    int do_equal;               // make all windows equal afterwards
    int new_size;               // the size of the new window
    int oldwin_height;          // the text height the old window has to share
    int before;                 // the new window goes above or left
    frame_rec *ref;             // the frame the new one goes beside
    frame_rec *leaf;            // the new window's frame
};

// Computes the width of a vertically split window. Returns 0 when there is
// no room.
static int split_size_columns(split_state *st)
{
    window_rec *oldwin = st->oldwin;
    int new_size = st->new_size;
    st->do_equal = opt_global.p_ea && new_size == 0 && (opt_global.p_ead == NULL || *opt_global.p_ead != 'v');
    int needed = (int)opt_global.p_wmw + 1;
    if (st->flags & SPLIT_WANTED)
        needed += (int)(opt_global.p_wiw - opt_global.p_wmw);
    int available;
    if (opt_global.p_ea || st->edge) {
        available = window_state.top_frame->width;
        needed += frame_needed_width(window_state.top_frame, NULL);
    } else {
        // the old window keeps its minimum width too
        available = oldwin->width;
        needed += (int)opt_global.p_wmw;
    }
    if (available < needed && st->wp == NULL) {
        emsg_show("E36: Not enough room");
        return 0;
    }
    if (new_size == 0)
        new_size = oldwin->width / 2;
    if (new_size > oldwin->width - opt_global.p_wmw - 1)
        new_size = oldwin->width - (int)opt_global.p_wmw - 1;
    if (st->edge && new_size > window_state.top_frame->width - frame_needed_width(window_state.top_frame, NULL) - 1)
        new_size = window_state.top_frame->width - frame_needed_width(window_state.top_frame, NULL) - 1;
    if (new_size < opt_global.p_wmw)
        new_size = (int)opt_global.p_wmw;
    if (oldwin->width - new_size - 1 < opt_global.p_wmw)
        st->do_equal = 1;
    st->new_size = new_size;
    if (oldwin->options.p_winfixwidth) {
        win_resize_width(oldwin->width + new_size, oldwin);
        // it may not have got the columns: the new window is what is left
        if (st->new_size > oldwin->width - opt_global.p_wmw - 1)
            st->new_size = oldwin->width - (int)opt_global.p_wmw - 1;
        if (st->new_size < opt_global.p_wmw && st->wp == NULL) {
            emsg_show("E36: Not enough room");
            return 0;
        }
    }
    return 1;
}

// Computes the height of a horizontally split window; the only window
// gets its status line. Returns 0 when there is no room.
static int split_size_rows(split_state *st)
{
    window_rec *oldwin = st->oldwin;
    int new_size = st->new_size;
    st->do_equal = opt_global.p_ea && new_size == 0 && (opt_global.p_ead == NULL || *opt_global.p_ead != 'h');
    int needed = (int)opt_global.p_wmh + st->need_status + 1;
    if (st->flags & SPLIT_WANTED)
        needed += (int)(opt_global.p_wh - opt_global.p_wmh);
    int available;
    if (opt_global.p_ea || st->edge) {
        available = window_state.top_frame->height;
        needed += frame_needed_height(window_state.top_frame, NULL);
    } else {
        available = oldwin->height;
        needed += (int)opt_global.p_wmh;
    }
    if (available < needed && st->wp == NULL) {
        emsg_show("E36: Not enough room");
        return 0;
    }
    int oldwin_height = oldwin->height;
    if (st->need_status) {
        oldwin->status_height = 1;
        --oldwin_height;
    }
    if (new_size == 0)
        new_size = oldwin_height / 2;
    if (new_size > oldwin_height - opt_global.p_wmh - 1)
        new_size = oldwin_height - (int)opt_global.p_wmh - 1;
    if (st->edge) {
        // the new window's status line, or with 'laststatus' 0 at the
        // bottom the status lines the windows above it get
        int spare = window_state.top_frame->height - frame_needed_height(window_state.top_frame, NULL) - 1;
        if (new_size > spare)
            new_size = spare;
    }
    if (new_size < opt_global.p_wmh)
        new_size = (int)opt_global.p_wmh;
    if (oldwin_height - new_size - 1 < opt_global.p_wmh)
        st->do_equal = 1;
    if (oldwin->options.p_winfixheight) {
        // its status line, new or not, is already below these rows
        win_resize_height(oldwin->height + new_size + 1, oldwin);
        oldwin_height = oldwin->height;
        if (new_size > oldwin_height - opt_global.p_wmh - 1)
            new_size = oldwin_height - (int)opt_global.p_wmh - 1;
        if (new_size < opt_global.p_wmh && st->wp == NULL) {
            if (st->need_status)
                oldwin->status_height = 0;
            emsg_show("E36: Not enough room");
            return 0;
        }
    }
    st->new_size = new_size;
    st->oldwin_height = oldwin_height;
    return 1;
}

// Whether the new window goes above (left of) the old one.
static int split_goes_before(int flags, int vertical)
{
    if (flags & SPLIT_TOPLEFT)
        return 1;
    if (flags & (SPLIT_BOTRIGHT | SPLIT_BELOW))
        return 0;
    if (flags & SPLIT_ABOVE)
        return 1;
    return vertical ? !opt_global.p_spr : !opt_global.p_sb;
}

// Puts the window (a new one unless given) into the window list and its
// frame into the layout tree beside the reference frame. Everything that
// can fail is allocated before the layout changes. Returns 0 when out of
// memory.
static int split_insert_window(split_state *st)
{
    window_rec *oldwin = st->oldwin;
    st->before = split_goes_before(st->flags, st->vertical);
    frame_rec *ref = st->edge ? edge_reference(st->flags, st->layout) : oldwin->frame;
    int new_level = ref->parent == NULL || ref->parent->kind != st->layout;
    frame_rec *copy = NULL;
    frame_rec *leaf = NULL;
    if (new_level && (copy = (frame_rec *)mem_alloc_zeroed(sizeof(frame_rec))) == NULL) {
        if (st->need_status)
            oldwin->status_height = 0;
        return 0;
    }
    window_rec *wp = st->wp;
    if (wp == NULL) {
        if (!st->vertical) {
            win_save_height_fraction(oldwin);
            oldwin->height_fraction_row = oldwin->cursor_row;
        }
        leaf = (frame_rec *)mem_alloc_zeroed(sizeof(frame_rec));
        if (leaf != NULL)
            wp = win_create_record(st->before ? oldwin->prev : oldwin);
        if (wp == NULL) {
            mem_free(leaf);
            mem_free(copy);
            if (st->need_status)
                oldwin->status_height = 0;
            return 0;
        }
        win_copy_state(wp, oldwin);
        leaf->kind = FRAME_LEAF;
        leaf->window = wp;
        wp->frame = leaf;
    } else {
        win_list_append(st->before ? oldwin->prev : oldwin, wp);
        leaf = wp->frame;
    }
    if (new_level)
        ref = frame_push_level(ref, st->layout, copy);
    leaf->parent = ref->parent;
    if (st->before)
        frame_insert_before(ref, leaf);
    else
        frame_insert_after(ref, leaf);
    st->wp = wp;
    st->ref = ref;
    st->leaf = leaf;
    return 1;
}

// Gives the new window of a vertical split its place and size, taking the
// columns from the old window or, at the edge, from the whole layout.
static void split_place_columns(split_state *st)
{
    window_rec *wp = st->wp;
    window_rec *oldwin = st->oldwin;
    frame_rec *ref = st->ref;
    int new_size = st->new_size;
    wp->options.p_scroll = current_window->options.p_scroll;
    if (st->need_status) {
        win_set_text_height(oldwin->height - 1, oldwin);
        oldwin->status_height = 1;
    }
    if (st->edge) {
        wp->row = tabline_rows_needed();
        win_set_text_height(ref->height - (opt_global.p_ls > 0 ? 1 : 0), wp);
        wp->status_height = (opt_global.p_ls > 0);
    } else {
        wp->row = oldwin->row;
        win_set_text_height(oldwin->height, wp);
        wp->status_height = oldwin->status_height;
    }
    st->leaf->height = ref->height;
    win_set_text_width(new_size, wp);
    if (st->before) {
        wp->vsep_width = 1;
    } else {
        wp->vsep_width = oldwin->vsep_width;
        oldwin->vsep_width = 1;
    }
    if (st->edge) {
        if (st->flags & SPLIT_BOTRIGHT)
            frame_add_separator(ref);
        int want = ref->width - new_size - ((st->flags & SPLIT_TOPLEFT) ? 1 : 0);
        int give = want < frame_needed_width(ref, NULL) ? frame_needed_width(ref, NULL) : want;
        frame_give_width(ref, give, 0, 0);
        frame_siblings_give(ref, st->leaf, give - want, 0);
    } else {
        win_set_text_width(oldwin->width - (new_size + 1), oldwin);
    }
    if (st->before) {
        wp->col = oldwin->col;
        oldwin->col = (oldwin->col + new_size + 1);
    } else {
        wp->col = (oldwin->col + oldwin->width + 1);
    }
    frame_sync_width(wp);
    if (!st->edge)
        frame_sync_width(oldwin);
}

// Gives the new window of a horizontal split its place and size, taking
// the rows from the old window or, at the edge, from the whole layout.
static void split_place_rows(split_state *st)
{
    window_rec *wp = st->wp;
    window_rec *oldwin = st->oldwin;
    frame_rec *ref = st->ref;
    int new_size = st->new_size;
    int32_t oldwin_status = oldwin->status_height;   // before the bottom edge gets status lines
    if (st->edge) {
        wp->col = 0;
        win_set_text_width((int)opt_global.p_co, wp);
        wp->vsep_width = 0;
    } else {
        wp->col = oldwin->col;
        win_set_text_width(oldwin->width, wp);
        wp->vsep_width = oldwin->vsep_width;
    }
    st->leaf->width = ref->width;
    win_set_text_height(new_size, wp);
    if (st->edge) {
        if (st->flags & SPLIT_BOTRIGHT)
            frame_add_status_line(ref);
        int want = ref->height - new_size - ((st->flags & SPLIT_BOTRIGHT) && opt_global.p_ls == 0 ? 0 : 1);
        int give = want < frame_needed_height(ref, NULL) ? frame_needed_height(ref, NULL) : want;
        frame_give_height(ref, give, (st->flags & SPLIT_BOTRIGHT) == 0, 0);
        frame_siblings_give(ref, st->leaf, give - want, 1);
    } else {
        win_set_text_height(st->oldwin_height - (new_size + 1), oldwin);
    }
    if (st->before) {
        wp->row = oldwin->row;
        wp->status_height = 1;
        oldwin->row = (oldwin->row + new_size + 1);
    } else {
        wp->row = (oldwin->row + oldwin->height + 1);
        // at the bottom edge the rows above were given with a status line
        // for it whenever 'laststatus' asks for one, whether or not the
        // last window had found room for its own
        wp->status_height = st->edge ? (int32_t)(opt_global.p_ls != 0) : oldwin_status;
        oldwin->status_height = 1;
    }
    frame_sync_height(wp);
    if (!st->edge)
        frame_sync_height(oldwin);
}

// Redraws both windows, evens out the sizes when asked and makes the new
// window current with the size given as its wanted size.
static void split_finish(split_state *st, int size_given)
{
    window_rec *wp = st->wp;
    if (st->edge) {
        win_compute_positions();
        if (st->flags & SPLIT_BOTRIGHT)
            win_grow_to_minimum(wp);
    }
    screen_request_redraw_win(wp, REDRAW_WINDOW);
    wp->status_dirty = 1;
    screen_request_redraw_win(st->oldwin, REDRAW_WINDOW);
    st->oldwin->status_dirty = 1;
    if (st->need_status) {
        msg_state.msg_cursor_row = (opt_global.p_lines - 1);
        screen_paint_rect((int)opt_global.p_lines - 1, (int)opt_global.p_lines, opt_derived.showcmd_column, (int)opt_global.p_co, ' ', ' ', 0);
        opt_compute_status_cols();
    }
    int dir = st->dir;
    if (st->do_equal || dir != 0)
        win_even_out_sizes(0, st->vertical ? (dir == 'v' ? 'b' : 'h') : (dir == 'h' ? 'b' : 'v'), wp);

    // A size that was asked for is the wanted size while the window is
    // entered, so that entering keeps it; a size larger than the window
    // got (the split window had less room) is not: entering would take
    // the rest from every other window.
    int32_t *opt = st->vertical ? &opt_global.p_wiw : &opt_global.p_wh;
    int32_t saved = *opt;
    if (size_given != 0) {
        int got = st->vertical ? wp->width : wp->height;
        *opt = size_given < got ? size_given : got;
    }
    win_make_current(0, wp);
    *opt = saved;
    window_state.mouse_follow_pending = 1;
    if (gui_state.in_use)
        gui_apply_guioptions(nullptr);   // "L" and "R" follow vertical splits
}

// win_split_place beside oldwin, the window split (or the one at the edge).
static int split_place_beside(window_rec *oldwin, int new_size, int flags, int dir, window_rec *wp)
{
    split_state st{};
    st.flags = flags;
    st.dir = dir;
    st.wp = wp;
    st.new_size = new_size;
    st.edge = flags & (SPLIT_TOPLEFT | SPLIT_BOTRIGHT);
    st.vertical = (flags & SPLIT_VERTICAL) != 0;
    st.layout = st.vertical ? FRAME_ROW : FRAME_COL;
    st.oldwin = oldwin;
    if (window_state.first_window == window_state.last_window && opt_global.p_ls == 1 && st.oldwin->status_height == 0) {
        if (st.oldwin->height <= opt_global.p_wmh && wp == NULL) {
            emsg_show("E36: Not enough room");
            return 0;
        }
        st.need_status = 1;
    }
    if (!(st.vertical ? split_size_columns(&st) : split_size_rows(&st)))
        return 0;
    if (!split_insert_window(&st))
        return 0;
    if (st.vertical)
        split_place_columns(&st);
    else
        split_place_rows(&st);
    split_finish(&st, new_size);
    return 1;
}

int win_split_place(int new_size, int flags, int dir, window_rec *wp)
{
    window_rec *oldwin = (flags & SPLIT_TOPLEFT) ? window_state.first_window
                         : (flags & SPLIT_BOTRIGHT) ? window_state.last_window
                                                    : current_window;
    return split_place_beside(oldwin, new_size, flags, dir, wp);
}

int win_make_many(int count, int vertical)
{
    window_rec *cw = current_window;
    int maxcount;
    if (vertical)
        maxcount = (cw->width + cw->vsep_width - (int)(opt_global.p_wiw - opt_global.p_wmw)) / ((int)opt_global.p_wmw + 1);
    else
        maxcount = (cw->height + cw->status_height - (int)(opt_global.p_wh - opt_global.p_wmh)) / ((int)opt_global.p_wmh + 1);
    if (maxcount < 2)
        maxcount = 2;
    if (count > maxcount)
        count = maxcount;
    if (count > 1)
        win_update_last_status(1);
    ++autocmd_state.au_blocked_count;
    int todo;
    for (todo = count - 1; todo > 0; --todo) {
        int size = vertical ? current_window->width : current_window->height;
        size = size - (size - todo) / (todo + 1) - 1;
        if (!win_split_place(size, vertical ? SPLIT_ABOVE | SPLIT_VERTICAL : SPLIT_ABOVE, 0, NULL))
            break;
    }
    --autocmd_state.au_blocked_count;
    return count - todo;
}

// Swaps two sibling frames.
static void frame_swap(frame_rec *a, frame_rec *b)
{
    if (a->next == b) {
        frame_unlink(a);
        a->parent = b->parent;
        frame_insert_after(b, a);
        return;
    }
    if (b->next == a) {
        frame_swap(b, a);
        return;
    }
    frame_rec *parent = a->parent;
    frame_rec *ap = a->prev, *bp = b->prev;
    frame_unlink(a);
    frame_unlink(b);
    a->parent = b->parent = parent;
    if (ap != NULL)
        frame_insert_after(ap, b);
    else
        frame_insert_before(parent->first_child, b);
    if (bp != NULL)
        frame_insert_after(bp, a);
    else
        frame_insert_before(parent->first_child, a);
}

// Swaps two windows in the current window list.
static void win_list_swap(window_rec *a, window_rec *b)
{
    if (a->next == b) {
        win_list_remove(a, NULL);
        win_list_append(b, a);
        return;
    }
    if (b->next == a) {
        win_list_swap(b, a);
        return;
    }
    window_rec *ap = a->prev, *bp = b->prev;
    win_list_remove(a, NULL);
    win_list_remove(b, NULL);
    win_list_append(ap, b);
    win_list_append(bp, a);
}

static void swap_int(int32_t *a, int32_t *b)
{
    int32_t t = *a;
    *a = *b;
    *b = t;
}

void win_exchange(int count)
{
    if (window_state.first_window == window_state.last_window) {
        bell_ring();
        return;
    }
    frame_rec *fr = current_window->frame;
    frame_rec *partner;
    if (count != 0) {
        partner = fr->parent->first_child;
        while (partner != NULL && --count > 0)
            partner = partner->next;
    } else {
        partner = fr->next != NULL ? fr->next : fr->prev;
    }
    if (partner == NULL || partner->kind != FRAME_LEAF || partner->window == current_window)
        return;
    window_rec *cw = current_window;
    window_rec *wp = partner->window;
    win_list_swap(cw, wp);
    frame_swap(fr, partner);
    swap_int(&cw->status_height, &wp->status_height);
    swap_int(&cw->vsep_width, &wp->vsep_width);
    // Side by side the frames keep the row's height (a status line that
    // found no room is not everywhere in it); stacked, the column's width.
    if (fr->parent->kind == FRAME_ROW) {
        win_set_text_height(fr->height - cw->status_height, cw);
        win_set_text_height(partner->height - wp->status_height, wp);
    } else {
        frame_sync_height(cw);
        frame_sync_height(wp);
    }
    if (fr->parent->kind == FRAME_COL) {
        win_set_text_width(fr->width - cw->vsep_width, cw);
        win_set_text_width(partner->width - wp->vsep_width, wp);
    } else {
        frame_sync_width(cw);
        frame_sync_width(wp);
    }
    win_compute_positions();
    win_make_current(1, wp);
    screen_request_redraw_all(REDRAW_CLEAR);
    window_state.mouse_follow_pending = 1;
}

// The window that becomes the last of its row or column and the one that
// stops being it exchange their status line and separator; their frames
// follow.
static void win_swap_borders(window_rec *a, window_rec *b)
{
    swap_int(&a->status_height, &b->status_height);
    swap_int(&a->vsep_width, &b->vsep_width);
    frame_sync_height(a);
    frame_sync_height(b);
    frame_sync_width(a);
    frame_sync_width(b);
}

void win_rotate(int upwards, int count)
{
    if (window_state.first_window == window_state.last_window) {
        bell_ring();
        return;
    }
    frame_rec *parent = current_window->frame->parent;
    for (frame_rec *c = parent->first_child; c != NULL; c = c->next)
        if (c->kind != FRAME_LEAF) {
            emsg_show("E443: Cannot rotate when another window is split");
            return;
        }
    // A whole round of turns puts every window back: only the rest is done.
    int frames = 0;
    for (frame_rec *c = parent->first_child; c != NULL; c = c->next)
        ++frames;
    count %= frames;
    while (count-- > 0) {
        frame_rec *first = parent->first_child;
        frame_rec *last = frame_last_child(parent);
        if (upwards) {
            window_rec *moved = first->window, *neighbour = last->window;
            win_list_remove(moved, NULL);
            win_list_append(neighbour, moved);
            frame_unlink(first);
            first->parent = parent;
            frame_insert_after(last, first);
            win_swap_borders(moved, neighbour);
        } else {
            // the window before the last one becomes the last
            window_rec *moved = last->window, *neighbour = last->prev->window;
            win_list_remove(moved, NULL);
            win_list_append(first->window->prev, moved);
            frame_unlink(last);
            last->parent = parent;
            frame_insert_before(parent->first_child, last);
            win_swap_borders(moved, neighbour);
        }
        win_compute_positions();
    }
    screen_request_redraw_all(REDRAW_CLEAR);
    window_state.mouse_follow_pending = 1;
}

// Whether the layout has room for wp taken out of its place and put back
// beside the others (vertical: side by side): they keep what they need,
// and wp gets its minimum size, a separator and a status line.
static int win_room_to_move(window_rec *wp, int vertical)
{
    frame_rec *top = window_state.top_frame;
    int min_w = opt_global.p_wmw > 0 ? (int)opt_global.p_wmw : 1;
    int min_h = opt_global.p_wmh > 0 ? (int)opt_global.p_wmh : 1;
    int along = frame_needed_without(top, wp->frame, !vertical) + (vertical ? min_w : min_h) + 1;
    int across = frame_needed_without(top, wp->frame, vertical);
    int wp_across = vertical ? min_h + 1 : min_w;
    if (across < wp_across)
        across = wp_across;
    return vertical ? along <= top->width && across <= top->height : along <= top->height && across <= top->width;
}

void win_move_to_edge(int size, int flags)
{
    if (window_state.first_window == window_state.last_window) {
        bell_ring();
        return;
    }
    window_rec *cw = current_window;
    if (!win_room_to_move(cw, (flags & SPLIT_VERTICAL) != 0)) {
        emsg_show("E36: Not enough room");
        return;
    }
    int height = cw->height;
    int dir = 0;
    frame_remove_give_space(cw, &dir, NULL);
    win_list_remove(cw, NULL);
    win_update_last_status(0);
    win_compute_positions();
    win_split_place(size, flags, dir, cw);
    if (!(flags & SPLIT_VERTICAL)) {
        win_resize_height(height, cw);
        if (opt_global.p_ea)
            win_even_out_sizes(1, 'v', cw);
    }
    window_state.mouse_follow_pending = 1;
}

// Moves wp's frame behind after's, its sibling, both keeping their sizes;
// the window that stops being the last of the row or column gives its
// border (the status line 'laststatus' may leave out below a column, the
// separator a row has none of at the right edge) to the one that becomes
// the last. 0 when that one is no window but a row or column of them.
static int relink_sibling(window_rec *wp, window_rec *after)
{
    frame_rec *parent = wp->frame->parent;
    window_rec *was_last = NULL, *now_last = NULL;
    if (wp->frame->next == NULL) {
        if (wp->frame->prev->kind != FRAME_LEAF)
            return 0;
        was_last = wp;
        now_last = wp->frame->prev->window;
    } else if (after->frame->next == NULL) {
        was_last = after;
        now_last = wp;
    }
    if (was_last != NULL && parent->kind == FRAME_COL) {
        swap_int(&was_last->status_height, &now_last->status_height);
        frame_sync_height(was_last);
        frame_sync_height(now_last);
    } else if (was_last != NULL) {
        swap_int(&was_last->vsep_width, &now_last->vsep_width);
        frame_sync_width(was_last);
        frame_sync_width(now_last);
    }
    win_list_remove(wp, NULL);
    frame_unlink(wp->frame);
    win_list_append(after, wp);
    wp->frame->parent = parent;
    frame_insert_after(after->frame, wp->frame);
    return 1;
}

void win_relink_after(window_rec *wp, window_rec *after)
{
    if (wp == after)
        return;
    if (wp->prev != after) {
        frame_rec *parent = after->frame->parent;
        if (wp->frame->parent != parent || !relink_sibling(wp, after)) {
            // Elsewhere in the layout (autocommands split the other way,
            // or a window stayed that spans the other way): wp leaves its
            // place, its room going to a neighbour, and goes beside after
            // as a split of it would, joining after's row or column. Where
            // that has no room wp stays where it is.
            int vertical = parent != NULL && parent->kind == FRAME_ROW;
            if (!win_room_to_move(wp, vertical)) {
                win_make_current(0, wp);
                return;
            }
            int dir = 0;
            frame_remove_give_space(wp, &dir, NULL);
            win_list_remove(wp, NULL);
            win_update_last_status(0);
            win_compute_positions();
            split_place_beside(after, 0, SPLIT_BELOW | (vertical ? SPLIT_VERTICAL : 0), 0, wp);
        }
        win_compute_positions();
        screen_request_redraw_all(REDRAW_WINDOW);
    }
    win_make_current(0, wp);
}
