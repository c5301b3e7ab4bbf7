// Tab pages and going to windows: creating tab pages, finding them by
// number, leaving one and entering another (the window globals are saved
// into the tab page left and taken from the one entered), moving the
// current tab page, and going to a window by pointer or to the neighbour
// in a direction.
#include "display/window.h"
#include "platform/gui.h"
#include "platform/gui_scrollbar.h"

#include "core/dialog.h"
#include "core/main.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "editing/normal.h"
#include "excmd.h"
#include "excmd/docmd.h"
#include "script/value.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"

window_rec *tabpage_first_window(tabpage_rec *tp)
{
    return tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
}

int tabpage_pointer_valid(tabpage_rec *tp)
{
    for (tabpage_rec *t = window_state.first_tabpage; t != NULL; t = t->next)
        if (t == tp)
            return tp != NULL;
    return 0;
}

tabpage_rec *tabpage_by_number(int n)
{
    tabpage_rec *tp = window_state.first_tabpage;
    for (int i = 1; tp != NULL && i < n; ++i)
        tp = tp->next;
    return n >= 1 ? tp : NULL;
}

int tabpage_number_of(tabpage_rec *tp)
{
    int n = 1;
    for (tabpage_rec *t = window_state.first_tabpage; t != NULL && t != tp; t = t->next)
        ++n;
    return n;
}

static int tabpage_count(void)
{
    int n = 0;
    for (tabpage_rec *t = window_state.first_tabpage; t != NULL; t = t->next)
        ++n;
    return n;
}

int tabpage_switch_out(buffer_rec *new_buf)
{
    tabpage_rec *tp = window_state.current_tabpage;
    if (normal_state.visual_active)
        visual_mode_end();
    if (new_buf != current_buffer) {
        au_fire_event(EVENT_BUFLEAVE, 0, NULL, NULL, current_buffer);
        if (window_state.current_tabpage != tp)
            return 0;
    }
    au_fire_event(EVENT_WINLEAVE, 0, NULL, NULL, current_buffer);
    if (window_state.current_tabpage != tp)
        return 0;
    au_fire_event(EVENT_TABLEAVE, 0, NULL, NULL, current_buffer);
    if (window_state.current_tabpage != tp)
        return 0;
    tp->current_window = current_window;
    tp->previous_window = window_state.previous_window;
    tp->first_window = window_state.first_window;
    tp->last_window = window_state.last_window;
    tp->top_frame = window_state.top_frame;
    tp->saved_lines = opt_global.p_lines;
    tp->saved_columns = opt_global.p_co;
    if (gui_state.in_use)
        gui_hide_all_scrollbars();
    window_state.first_window = window_state.last_window = NULL;
    return 1;
}

void tabpage_switch_in(tabpage_rec *tp, buffer_rec *old_buf)
{
    int old_row = tp->first_window != NULL ? tp->first_window->row : 0;
    window_rec *prev = tp->previous_window;
    window_state.current_tabpage = tp;
    window_state.first_window = tp->first_window;
    window_state.last_window = tp->last_window;
    window_state.top_frame = tp->top_frame;
    current_window = tp->current_window;
    current_buffer = current_window->buffer;
    // the window is entered quietly: WinEnter, then TabEnter, then
    // BufEnter fire below
    ++autocmd_state.au_blocked_count;
    win_make_current_ext(1, 1, current_window);
    --autocmd_state.au_blocked_count;
    window_state.previous_window = prev;
    au_fire_event(EVENT_WINENTER, 0, NULL, NULL, current_buffer);
    au_fire_event(EVENT_TABENTER, 0, NULL, NULL, current_buffer);
    if (old_buf != current_buffer)
        au_fire_event(EVENT_BUFENTER, 0, NULL, NULL, current_buffer);
    // The events may have gone to another tab page (closing tp goes to
    // another first), which was then entered in full.
    if (window_state.current_tabpage != tp)
        return;
    win_update_last_status(0);
    win_compute_positions();
    if (opt_global.p_ch != tp->cmdheight) {
        opt_global.p_ch = tp->cmdheight;
        opt_compute_status_cols();
    }
    // a layout left at another size or tab line, or that its 'cmdheight'
    // leaves no room for any more, is fitted to the screen again
    if (tp->saved_lines != opt_global.p_lines || old_row != tabline_rows_needed()
        || tabline_rows_needed() + window_state.top_frame->height + opt_global.p_ch > opt_global.p_lines)
        win_fit_shell_height();
    if (tp->saved_columns != opt_global.p_co && main_state.startup_state == 0)
        win_fit_shell_width();
    window_state.mouse_follow_pending = 1;
    screen_request_redraw_all(REDRAW_CLEAR);
    // windows made while drawing was held back (a session, -c commands)
    // still hold that level, so the request above asked for nothing
    if (pending_redraw_level < REDRAW_CLEAR)
        pending_redraw_level = REDRAW_CLEAR;
    if (gui_state.in_use)
        gui_apply_guioptions(nullptr);
}

int tabpage_walk_next(int had_tab, tabpage_rec *next_tab)
{
    if (had_tab == 0 || next_tab == NULL)
        return 0;
    tabpage_go_to(tabpage_pointer_valid(next_tab) ? next_tab : window_state.first_tabpage);
    return 1;
}

// A tab page that autocommands closed before the call is not entered: the
// one current then stays current.
void tabpage_go_to(tabpage_rec *tp)
{
    if (tp == NULL || tp == window_state.current_tabpage || !tabpage_pointer_valid(tp))
        return;
    if (!tabpage_switch_out(tp->current_window->buffer))
        return;
    buffer_rec *old_buf = current_buffer;
    if (tabpage_pointer_valid(tp))
        tabpage_switch_in(tp, old_buf);
    else
        tabpage_switch_in(window_state.current_tabpage, old_buf);
}

// The refusal of going to another tab page while text is locked.
static int tab_switch_refused(void)
{
    if (text_edit_is_locked()) {
        text_edit_lock_report();
        return 1;
    }
    return 0;
}

void tabpage_go_to_number(int n)
{
    if (tab_switch_refused())
        return;
    if (window_state.first_tabpage->next == NULL) {
        if (n > 1)
            bell_ring();
        return;
    }
    tabpage_rec *tp;
    if (n == 0) {
        tp = window_state.current_tabpage->next != NULL ? window_state.current_tabpage->next : window_state.first_tabpage;
    } else if (n < 0) {
        // Going back wraps round: a whole round lands where it started, so
        // only the rest of the count is walked.
        int count = 0;
        for (tabpage_rec *t = window_state.first_tabpage; t != NULL; t = t->next)
            ++count;
        int back = static_cast<int>(-(static_cast<int64_t>(n) % count));
        tp = window_state.current_tabpage;
        for (int i = 0; i < back; ++i) {
            tabpage_rec *prev = NULL;
            for (tabpage_rec *t = window_state.first_tabpage; t != NULL; t = t->next) {
                if (t->next == tp || (tp == window_state.first_tabpage && t->next == NULL)) {
                    prev = t;
                    break;
                }
            }
            tp = prev;
        }
    } else if (n == 9999) {
        tp = window_state.first_tabpage;
        while (tp->next != NULL)
            tp = tp->next;
    } else {
        tp = tabpage_by_number(n);
        if (tp == NULL) {
            bell_ring();
            return;
        }
    }
    tabpage_go_to(tp);
}

void win_goto_in_tabpage(tabpage_rec *tp, window_rec *wp)
{
    tabpage_go_to(tp);
    if (window_state.current_tabpage == tp && win_pointer_valid(wp)) {
        win_make_current(1, wp);
        view_mark_cursor_stale();
    }
}

int tabpage_new(int after) { return tabpage_new_made(after) != NULL; }

tabpage_rec *tabpage_new_made(int after)
{
    // The tab line a second tab page brings takes a row the windows must
    // spare: the screen is not made higher for it.
    if (opt_global.p_stal == 1 && window_state.first_tabpage->next == NULL && !win_room_for_tabline()) {
        emsg_show("E36: Not enough room");
        return NULL;
    }
    tabpage_rec *tp = tabpage_alloc();
    if (tp == NULL)
        return NULL;
    tabpage_rec *old = window_state.current_tabpage;
    // The record is linked in only after the leave events: while they run
    // (waiting at a prompt, where the collector runs) its variables are
    // held, as no tab page reaches them yet.
    tv_rec vars = {};
    vars.type = TV_DICT;
    vars.vval.dict = tp->scope_vars;
    gc_root_rec hold;
    gc_root_hold(&hold, &vars, tp->scope_vars != NULL ? 1 : 0);
    int left = tabpage_switch_out(current_buffer);
    gc_root_release(&hold);
    if (!left) {
        tabpage_free(tp);
        return NULL;
    }
    // The leave events may have closed the window that was current: the
    // copy is made of the one current when the tab page was left.
    window_state.current_tabpage = tp;
    if (!win_alloc_first_layout(old->current_window)) {
        window_state.current_tabpage = old;
        tabpage_free(tp);
        tabpage_switch_in(old, current_buffer);
        return NULL;
    }
    current_buffer = current_window->buffer;
    // the window left behind is in the other tab page: this one has no
    // previous window yet
    window_state.previous_window = NULL;
    // link the tab page in
    tabpage_rec *pos = NULL;
    if (after == 0) {
        pos = old;
    } else if (after > 1) {
        pos = tabpage_by_number(after - 1);
        if (pos == NULL) {
            pos = window_state.first_tabpage;
            while (pos->next != NULL)
                pos = pos->next;
        }
    }
    if (pos == NULL) {
        tp->next = window_state.first_tabpage;
        window_state.first_tabpage = tp;
    } else {
        tp->next = pos->next;
        pos->next = tp;
    }
    window_state.first_window = window_state.last_window = current_window;
    win_sizes_first();
    window_state.first_window->row = tabline_rows_needed();
    win_reset_scroll_option(current_window);
    tp->top_frame = window_state.top_frame;
    win_update_last_status(0);
    // the tab line it brings may leave the window no row on the smallest
    // screen
    if (window_state.top_frame->height < frame_needed_height(window_state.top_frame, NULL))
        win_fit_shell_height();
    window_state.mouse_follow_pending = 1;
    screen_request_redraw_all(REDRAW_CLEAR);
    if (gui_state.in_use)
        gui_apply_guioptions(nullptr);
    au_fire_event(EVENT_TABENTER, 0, NULL, NULL, current_buffer);
    au_fire_event(EVENT_WINENTER, 0, NULL, NULL, current_buffer);
    return tp;
}

int tabpage_make_if_requested(void)
{
    int after = cmdmod.tab;
    if (after == 0)
        return 0;
    cmdmod.tab = 0;
    return tabpage_new(after);
}

int tabpage_make_many(int count)
{
    if (count > opt_global.p_tpm)
        count = (int)opt_global.p_tpm;
    ++autocmd_state.au_blocked_count;
    int n = 1;
    for (; n < count; ++n)
        if (!tabpage_new(0))
            break;
    --autocmd_state.au_blocked_count;
    return tabpage_count();
}

void tabpage_move_current(int n)
{
    if (window_state.first_tabpage->next == NULL)
        return;
    tabpage_rec **link = &window_state.first_tabpage;
    while (*link != window_state.current_tabpage)
        link = &(*link)->next;
    *link = window_state.current_tabpage->next;
    if (n <= 0) {
        window_state.current_tabpage->next = window_state.first_tabpage;
        window_state.first_tabpage = window_state.current_tabpage;
    } else {
        tabpage_rec *tp = window_state.first_tabpage;
        for (int i = 1; i < n && tp->next != NULL; ++i)
            tp = tp->next;
        window_state.current_tabpage->next = tp->next;
        tp->next = window_state.current_tabpage;
    }
    statusline_state.tabline_needs_redraw = 1;
}

void win_switch_to(window_rec *wp)
{
    if (text_edit_is_locked()) {
        bell_ring();
        text_edit_lock_report();
        return;
    }
    if (buffer_state.buffer_switch_lock > 0)
        return;
    if (wp->buffer != current_buffer) {
        if (normal_state.visual_active)
            visual_mode_end();
    } else if (normal_state.visual_active)
        wp->cursor = current_window->cursor;
    window_state.mouse_follow_pending = 1;
    win_make_current(1, wp);
}

// The child of a row (by columns) or column (by rows) frame that covers
// the cursor's screen position, else the last child.
static frame_rec *frame_child_at_cursor(frame_rec *fr, int by_col)
{
    frame_rec *c = fr->first_child;
    for (; c->next != NULL; c = c->next) {
        window_rec *w = frame_first_window(c);
        if (by_col ? w->col + c->width > current_window->col + current_window->cursor_col
                   : w->row + c->height > current_window->row + current_window->cursor_row)
            break;
    }
    return c;
}

// CTRL-W j k (vertical) and h l: count times to the neighbour in the
// direction; back: up or left.
static void win_goto_neighbour(int vertical, int back, int32_t count)
{
    int8_t along = vertical ? FRAME_COL : FRAME_ROW;
    frame_rec *found = current_window->frame;
    view_ensure_cursor_pos();
    while (count-- > 0) {
        frame_rec *fr = found;
        for (;;) {
            if (fr == window_state.top_frame)
                goto done;
            if (fr->parent->kind == along && (back ? fr->prev : fr->next) != NULL)
                break;
            fr = fr->parent;
        }
        fr = back ? fr->prev : fr->next;
        while (fr->kind != FRAME_LEAF) {
            if (fr->kind != along) {
                fr = frame_child_at_cursor(fr, vertical);
            } else {
                fr = fr->first_child;
                if (back)
                    while (fr->next != NULL)
                        fr = fr->next;
            }
        }
        found = fr;
    }
done:
    if (found != current_window->frame)
        win_switch_to(found->window);
}

void win_goto_vertical_neighbour(int up, int32_t count) { win_goto_neighbour(1, up, count); }

void win_goto_horizontal_neighbour(int left, int32_t count) { win_goto_neighbour(0, left, count); }
