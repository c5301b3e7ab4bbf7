// Closing windows: a window leaves its tab page's list and its leaf leaves
// the layout tree, its room goes to one neighbouring frame, and a row or
// column left with one child merges into its parent. The last window of a
// tab page closes the tab page. Also closing every window on a buffer,
// ":only", and the tests other code makes before closing.
#include "display/window.h"
#include "platform/gui.h"
#include "platform/gui_scrollbar.h"

#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "editing/normal.h"
#include "excmd.h"
#include "excmd/arglist.h"
#include "script/funcs.h"
#include "storage/autocmd.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"

window_rec *frame_first_window(frame_rec *fr)
{
    while (fr->kind != FRAME_LEAF)
        fr = fr->first_child;
    return fr->window;
}

tabpage_rec *tabpage_alternate_for_close(void)
{
    if (window_state.current_tabpage->next != NULL)
        return window_state.current_tabpage->next;
    // the last one: the one before it
    return tabpage_by_number(tabpage_number_of(window_state.current_tabpage) - 1);
}

int win_is_last_in_last_tab(void)
{
    return window_state.first_tabpage->next == NULL && window_state.first_window == window_state.last_window;
}

frame_rec *frame_space_receiver(window_rec *wp, tabpage_rec *)
{
    frame_rec *fr = wp->frame;
    if (fr->parent == NULL) {
        tabpage_rec *alt = tabpage_alternate_for_close();
        return alt != NULL && alt->current_window != NULL ? alt->current_window->frame : NULL;
    }
    int prefer_prev = fr->parent->kind == FRAME_ROW ? opt_global.p_spr : opt_global.p_sb;
    if (fr->prev != NULL && (prefer_prev || fr->next == NULL))
        return fr->prev;
    return fr->next;
}

// A row or column frame left with its only child takes the child's place;
// a frame of the same kind as its parent gives its children to it.
static void frame_merge_only_child(frame_rec *child)
{
    frame_rec *parent = child->parent;
    parent->kind = child->kind;
    parent->first_child = child->first_child;
    parent->window = child->window;
    if (parent->kind == FRAME_LEAF)
        parent->window->frame = parent;
    for (frame_rec *c = parent->first_child; c != NULL; c = c->next)
        c->parent = parent;
    mem_free(child);
    frame_rec *gp = parent->parent;
    if (gp == NULL || gp->kind != parent->kind || parent->kind == FRAME_LEAF)
        return;
    frame_rec *first = parent->first_child;
    frame_rec *last = first;
    for (frame_rec *c = first; c != NULL; c = c->next) {
        c->parent = gp;
        last = c;
    }
    first->prev = parent->prev;
    if (parent->prev != NULL)
        parent->prev->next = first;
    else
        gp->first_child = first;
    last->next = parent->next;
    if (parent->next != NULL)
        parent->next->prev = last;
    mem_free(parent);
}

window_rec *frame_remove_give_space(window_rec *wp, int *dir_out, tabpage_rec *tp)
{
    frame_rec *fr = wp->frame;
    if (fr->parent == NULL)
        return NULL;
    frame_rec *recv = frame_space_receiver(wp, tp);
    window_rec *result = frame_first_window(recv);
    frame_rec *parent = fr->parent;
    int recv_after = recv == fr->next;
    frame_unlink(fr);
    // A column gives heights, a row widths; a neighbour that keeps its size
    // ('winfixheight', 'winfixwidth') gets it back, the others absorb it.
    int heights = parent->kind == FRAME_COL;
    window_rec *fixed = NULL;
    if (recv->kind == FRAME_LEAF && (recv->next != NULL || recv->prev != NULL)
        && (heights ? recv->window->options.p_winfixheight : recv->window->options.p_winfixwidth))
        fixed = recv->window;
    int keep = fixed == NULL ? 0 : heights ? fixed->height : fixed->width;
    if (heights)
        frame_give_height(recv, recv->height + fr->height, recv_after, 0);
    else
        frame_give_width(recv, recv->width + fr->width, recv_after, 0);
    if (fixed != NULL && (tp == NULL || tp == window_state.current_tabpage)) {
        if (heights)
            win_resize_height(keep, fixed);
        else
            win_resize_width(keep, fixed);
    }
    *dir_out = heights ? 'v' : 'h';
    fr->parent = NULL;
    if (parent->first_child != NULL && parent->first_child->next == NULL)
        frame_merge_only_child(parent->first_child);
    return result;
}

window_rec *win_free_and_give_space(window_rec *wp, int *dir_out, tabpage_rec *tp)
{
    arglist_release(wp->arg_list);
    wp->arg_list = NULL;
    window_rec *recv = frame_remove_give_space(wp, dir_out, tp);
    mem_free(wp->frame);
    wp->frame = NULL;
    if (tp != NULL && tp != window_state.current_tabpage && tp->current_window == wp)
        tp->current_window = recv;
    win_destroy_record(wp, tp);
    return recv;
}

// TRUE when the window is a preview window or shows a quickfix list.
static int win_is_aside(window_rec *wp)
{
    return wp->options.p_previewwindow
           || (wp->buffer != NULL && buf_type_is_quickfix(wp->buffer));
}

void win_close_window(window_rec *wp, int free_buf)
{
    if (win_is_held(wp))
        return;
    if (win_is_last_in_last_tab()) {
        emsg_show("E444: Cannot close last window");
        return;
    }
    window_state.mouse_follow_pending = 1;
    if (wp->frame->parent == NULL) {
        tabpage_rec *old = window_state.current_tabpage;
        int old_rows = tabline_rows_needed();
        tabpage_go_to(tabpage_alternate_for_close());
        statusline_state.tabline_needs_redraw = 1;
        if (tabpage_pointer_valid(old) && old->first_window == wp)
            win_close_othertab(free_buf, old, wp);
        if (tabline_rows_needed() != old_rows)
            win_fit_shell_height();
        return;
    }
    int help_window = wp->buffer != NULL && wp->buffer->is_help;
    if (!help_window)
        layout_snapshot_clear(window_state.current_tabpage);
    int other_buffer = 0;
    if (wp == current_window) {
        window_rec *next = frame_first_window(frame_space_receiver(wp, NULL));
        if (next->buffer != current_buffer) {
            other_buffer = 1;
            // The Visual area belongs to the buffer being left.
            visual_abort();
            au_fire_event(EVENT_BUFLEAVE, 0, NULL, NULL, current_buffer);
            if (!win_pointer_valid(wp) || win_is_last_in_last_tab())
                return;
        }
        au_fire_event(EVENT_WINLEAVE, 0, NULL, NULL, current_buffer);
        if (!win_pointer_valid(wp) || win_is_last_in_last_tab() || script_must_abort())
            return;
    }
    tabpage_rec *tab = window_state.current_tabpage;
    buffer_rec *buf = wp->buffer;
    buf_close_in_window(free_buf ? DOBUF_UNLOAD : 0, buf, wp);
    // Autocommands may have closed the other windows or gone to another tab
    // page: the window stays, showing a buffer that exists.
    if (win_pointer_valid_anywhere(wp)
        && (win_is_last_in_last_tab() || window_state.current_tabpage != tab || wp->frame->parent == NULL)) {
        buf_keep_window_showing(wp, buf);
        return;
    }
    if (!win_pointer_valid(wp))
        return;
    int was_current = wp == current_window;
    // A wiped buffer's record is gone: the window must not point at it while
    // it is freed (flushing the output refreshes every window's scroll bars).
    if (wp->buffer != NULL && !buf_exists(wp->buffer))
        win_set_buffer(wp, NULL);
    int dir = 0;
    window_rec *recv = win_free_and_give_space(wp, &dir, NULL);
    if (was_current) {
        window_rec *nw = recv;
        if (win_is_aside(nw)) {
            for (window_rec *w = nw->next != NULL ? nw->next : window_state.first_window; w != nw;
                 w = w->next != NULL ? w->next : window_state.first_window)
                if (!win_is_aside(w)) {
                    nw = w;
                    break;
                }
        }
        current_window = nw;
        current_buffer = nw->buffer;
    }
    if (!opt_global.p_ea || opt_global.p_ead == NULL || (*opt_global.p_ead != 'b' && *opt_global.p_ead != dir))
        win_compute_positions();
    else
        win_even_out_sizes(0, dir, current_window);
    if (was_current) {
        win_make_current_ext(0, 1, current_window);
        if (other_buffer)
            au_fire_event(EVENT_BUFENTER, 0, NULL, NULL, current_buffer);
    }
    win_update_last_status(0);
    if (help_window)
        layout_snapshot_restore(was_current);
    screen_request_redraw_all(REDRAW_WINDOW);
    if (gui_state.in_use)
        gui_apply_guioptions(nullptr);
}

void win_close_othertab(int free_buf, tabpage_rec *tp, window_rec *wp)
{
    if (win_is_held(wp))
        return;
    buffer_rec *buf = wp->buffer;
    buf_close_in_window(free_buf ? DOBUF_UNLOAD : 0, buf, wp);
    // Autocommands may have closed tp or wp, entered tp or moved wp away
    // from it: a window still there keeps showing a buffer that exists.
    window_rec *w = NULL;
    if (tabpage_pointer_valid(tp) && tp != window_state.current_tabpage) {
        w = tp->first_window;
        while (w != NULL && w != wp)
            w = w->next;
    }
    if (w == NULL) {
        if (win_pointer_valid_anywhere(wp))
            buf_keep_window_showing(wp, buf);
        return;
    }
    int only = wp->frame->parent == NULL;
    int dir = 0;
    win_free_and_give_space(wp, &dir, tp);
    if (!only)
        return;
    if (!tabpage_pointer_valid(tp)) {
        emsg_show_str("E685: Internal error: %s", "win_close_othertab()");
        return;
    }
    tabpage_list_remove(tp);
    tp->top_frame = NULL;
    tabpage_free(tp);
}

// TRUE when a window outside the current tab page shows buf; FALSE for a
// buffer that autocommands of the closes have wiped out.
static int shown_in_other_tab(buffer_rec *buf)
{
    if (!buf_exists(buf))
        return 0;
    for (window_rec *w = buf->first_showing; w != NULL; w = w->showing_next)
        if (!win_pointer_valid(w))
            return 1;
    return 0;
}

// Whether a window of the current tab page that is to be closed shows buf
// (the current one not with keep_curwin); FALSE for a buffer that
// autocommands of the closes have wiped out.
static int shown_here(buffer_rec *buf, int keep_curwin)
{
    if (!buf_exists(buf))
        return 0;
    for (window_rec *w = buf->first_showing; w != NULL; w = w->showing_next)
        if (w->hold_count == 0 && (!keep_curwin || w != current_window) && win_pointer_valid(w))
            return 1;
    return 0;
}

// The first window of a tab page other than the current one that shows
// buf and is not held, in the order of the tab pages, and its tab page;
// NULL when there is none.
static window_rec *first_shown_elsewhere(buffer_rec *buf, tabpage_rec **tpp)
{
    window_rec *wp;
    if (!shown_in_other_tab(buf))
        return NULL;
    if (win_first_showing_elsewhere(buf, 1, tpp, &wp))
        return wp;
    for (tabpage_rec *tp = window_state.first_tabpage; tp != NULL; tp = tp->next) {
        if (tp == window_state.current_tabpage)
            continue;
        for (wp = tp->first_window; wp != NULL; wp = wp->next)
            if (wp->buffer == buf && wp->hold_count == 0) {
                *tpp = tp;
                return wp;
            }
    }
    return NULL;
}

void win_close_buffer_windows(int keep_curwin, buffer_rec *buf)
{
    int old_rows = tabline_rows_needed();
    ++redraw_block_count;
    // The window entered after a close may show the buffer again by its
    // autocommands: no more closes than there were windows.
    int closes_left = win_count_all_tabs();
    // (the windows are walked only while one of them shows it)
    for (window_rec *wp = shown_here(buf, keep_curwin) ? window_state.first_window : NULL;
         wp != NULL && window_state.first_window != window_state.last_window;) {
        if (wp->buffer == buf && (!keep_curwin || wp != current_window) && wp->hold_count == 0) {
            if (closes_left-- <= 0)
                break;
            win_close_window(wp, 0);
            wp = shown_here(buf, keep_curwin) ? window_state.first_window : NULL;
        } else {
            wp = wp->next;
        }
    }
    tabpage_rec *tp;
    for (window_rec *wp; (wp = first_shown_elsewhere(buf, &tp)) != NULL;) {
        if (closes_left-- <= 0)
            break;
        win_close_othertab(0, tp, wp);
    }
    --redraw_block_count;
    if (tabline_rows_needed() != old_rows)
        win_fit_shell_height();
}

void win_keep_only_current(int message, int forceit)
{
    if (window_state.first_window == window_state.last_window) {
        if (message && !autocmd_state.au_busy)
            msg_show("Already only one window");
        return;
    }
    for (window_rec *wp = window_state.first_window, *next; wp != NULL; wp = next) {
        next = wp->next;
        if (wp == current_window)
            continue;
        int ok = buf_may_abandon(forceit, wp->buffer);
        if (!win_pointer_valid(wp)) {
            next = window_state.first_window;
            continue;
        }
        if (!ok) {
            if (message && (opt_global.p_cf || cmdmod.confirm) && opt_global.p_write) {
                buf_ask_save_changes(0, wp->buffer);
                if (!win_pointer_valid(wp)) {
                    next = window_state.first_window;
                    continue;
                }
            }
            if (buf_is_modified(wp->buffer))
                continue;
        }
        win_close_window(wp, !buf_should_hide(wp->buffer) && !buf_is_modified(wp->buffer));
        // autocommands that open a window for each one closed would keep
        // this going: CTRL-C ends it
        ui_poll_interrupt();
        if (interrupt_flag)
            return;
        if (next != NULL && !win_pointer_valid(next))
            next = window_state.first_window;
    }
    if (message && window_state.first_window != window_state.last_window)
        emsg_show("E445: Other window contains changes");
}

int win_is_only_one(void)
{
    if (window_state.first_tabpage->next != NULL)
        return 0;
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
        if (wp == current_window || wp->buffer == NULL)
            continue;
        if (wp->options.p_previewwindow)
            continue;
        if (wp->buffer->is_help && !current_buffer->is_help)
            continue;
        return 0;
    }
    return 1;
}

void win_clamp_to_buffer_end(int include_curwin)
{
    linenr_t count = current_buffer->line_store.line_count;
    for (window_rec *wp = current_buffer->first_showing; wp != NULL; wp = wp->showing_next) {
        if (wp == current_window && !include_curwin)
            continue;
        if (wp->cursor.lnum > count)
            wp->cursor.lnum = count;
        if (wp->topline > count)
            view_set_topline_win(wp, count, 0);
    }
}
