// Tab pages and going to windows: creating tab pages, finding them by
// number, leaving one and entering another (the window globals are saved
// into the tab page left and taken from the one entered), moving the
// current tab page, and going to a window by pointer or to the neighbour
// in a direction.
#include "display/window.h"
#include "platform/gui.h"
#include "platform/gui_scrollbar.h"

#include <cassert>
#include <cstring>

#include "core/dialog.h"
#include "core/memory.h"
#include "core/ptrmap.h"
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

// The tab pages in their order, beside the list: tab page n is
// tab_order[order_slot(n - 1)]. The array keeps its free room as a gap at
// the place of the last change, so tab pages that come or go one after
// another at about the same place (a run of ":tabnew", ":bwipe" of tab
// page after tab page) move nothing but the gap. Each one's order_index is
// its index in the order as it was when last numbered: still right while
// the order has the tab page there (the indexes behind a place where one
// came or went are set again when next asked for). The records by address
// answer whether a tab page is still there. So no check or lookup by
// number walks the list; when memory was short for either, the list is
// walked instead. A filed index is off by no more than the tab pages that
// came or went since all were set: while those are few, a tab page is
// looked for that near its filed index, and the rest wait.
static tabpage_rec **tab_order;
static int32_t tab_count, tab_capacity;
static int32_t tab_gap;             // the free room is tab_order[tab_gap .. tab_gap + capacity - count)
static int32_t tab_numbered;        // indexes [0 .. tab_numbered) are filed in their tab pages
static int32_t tab_changes;         // tab pages that came or went since every index was filed
static int tab_order_incomplete;
static ptr_map_rec tabs_by_address;

// The slot of tab_order holding the tab page of index i (0 <= i < tab_count).
static inline int32_t order_slot(int32_t i)
{
    return i < tab_gap ? i : i + (tab_capacity - tab_count);
}

// Moves the gap to index at (0 <= at <= tab_count): the tab pages between
// its old and new place cross it.
static void order_move_gap(int32_t at)
{
    int32_t room = tab_capacity - tab_count;
    if (at < tab_gap)
        std::memmove(tab_order + at + room, tab_order + at, static_cast<size_t>(tab_gap - at) * sizeof(tabpage_rec *));
    else if (at > tab_gap)
        std::memmove(tab_order + tab_gap, tab_order + tab_gap + room, static_cast<size_t>(at - tab_gap) * sizeof(tabpage_rec *));
    tab_gap = at;
}

// Gives tab_order room for one more; 0 when memory is short.
static int tab_order_room(void)
{
    if (tab_count < tab_capacity)
        return 1;
    if (tab_capacity > INT32_MAX / 2)
        return 0;
    int32_t capacity = tab_capacity == 0 ? 16 : tab_capacity * 2;
    auto *grown = static_cast<tabpage_rec **>(mem_alloc(static_cast<size_t>(capacity) * sizeof(tabpage_rec *)));
    if (grown == nullptr)
        return 0;
    // (full: there is no gap, the order is whole from the start)
    if (tab_count > 0)
        std::memcpy(grown, tab_order, static_cast<size_t>(tab_count) * sizeof(tabpage_rec *));
    mem_free(tab_order);
    tab_order = grown;
    tab_capacity = capacity;
    tab_gap = tab_count;
    return 1;
}

void tabpage_order_clear(void)
{
    mem_free(tab_order);
    tab_order = nullptr;
    tab_count = tab_capacity = tab_gap = tab_numbered = tab_changes = 0;
    tab_order_incomplete = 0;
    ptr_map_clear(&tabs_by_address);
}

void tabpage_list_insert(tabpage_rec *tp, tabpage_rec *after)
{
    win_list_changed();
    int32_t at = after == nullptr ? 0 : tabpage_number_of(after);
    if (after == nullptr) {
        tp->next = window_state.first_tabpage;
        window_state.first_tabpage = tp;
    } else {
        tp->next = after->next;
        after->next = tp;
    }
    tp->order_index = at;
    if (!ptr_map_put(&tabs_by_address, ptr_map_key(tp), tp) || tab_order_incomplete || !tab_order_room()) {
        tab_order_incomplete = 1;
        return;
    }
    order_move_gap(at);
    tab_order[tab_gap++] = tp;
    ++tab_count;
    if (tab_changes < INT32_MAX)
        ++tab_changes;
    if (tab_numbered > at)
        tab_numbered = at;
}

void tabpage_list_remove(tabpage_rec *tp)
{
    win_list_changed();
    int32_t at = tabpage_number_of(tp) - 1;
    // the one before it is found in the order (the list is walked only
    // when that is incomplete)
    tabpage_rec **link = &window_state.first_tabpage;
    if (!tab_order_incomplete && at > 0)
        link = &tab_order[order_slot(at - 1)]->next;
    while (*link != tp)
        link = &(*link)->next;
    *link = tp->next;
    tp->next = nullptr;
    ptr_map_remove(&tabs_by_address, ptr_map_key(tp));
    if (tab_order_incomplete)
        return;
    assert(at < tab_count && tab_order[order_slot(at)] == tp);
    // the gap is moved to just behind it and takes its slot
    order_move_gap(at + 1);
    --tab_gap;
    --tab_count;
    if (tab_changes < INT32_MAX)
        ++tab_changes;
    if (tab_numbered > at)
        tab_numbered = at;
}

int tabpage_pointer_valid(tabpage_rec *tp)
{
    if (tp == nullptr)
        return 0;
    if (!tabs_by_address.incomplete)
        return ptr_map_get(&tabs_by_address, ptr_map_key(tp)) != nullptr;
    for (tabpage_rec *t = window_state.first_tabpage; t != NULL; t = t->next)
        if (t == tp)
            return 1;
    return 0;
}

tabpage_rec *tabpage_by_number(int n)
{
    if (n < 1)
        return NULL;
    if (!tab_order_incomplete)
        return n <= tab_count ? tab_order[order_slot(n - 1)] : NULL;
    tabpage_rec *tp = window_state.first_tabpage;
    for (int i = 1; tp != NULL && i < n; ++i)
        tp = tp->next;
    return tp;
}

// The number of tp, or one more than the number of tab pages when tp is
// none of them.
int tabpage_number_of(tabpage_rec *tp)
{
    if (!tab_order_incomplete && !tabs_by_address.incomplete) {
        if (tp == nullptr || ptr_map_get(&tabs_by_address, ptr_map_key(tp)) == nullptr)
            return tab_count + 1;
        int32_t i = tp->order_index;
        // (a tab page is in tab_order once: where it is found it is)
        if (i < tab_count && tab_order[order_slot(i)] == tp)
            return i + 1;
        // near its filed index while few came or went (up to about the
        // square root of their number: the searches then cost about what
        // renumbering them all does)
        int32_t limit = 64;
        while (limit < tab_count / limit)
            limit *= 2;
        if (tab_changes <= limit) {
            int32_t lo = i - tab_changes < 0 ? 0 : i - tab_changes;
            int32_t hi = i + tab_changes >= tab_count ? tab_count - 1 : i + tab_changes;
            for (int32_t j = lo; j <= hi; j++)
                if (tab_order[order_slot(j)] == tp) {
                    tp->order_index = j;
                    return j + 1;
                }
        }
        for (; tab_numbered < tab_count; ++tab_numbered)
            tab_order[order_slot(tab_numbered)]->order_index = tab_numbered;
        tab_changes = 0;
        JUB_ASSERT(tab_order[order_slot(tp->order_index)] == tp);
        return tp->order_index + 1;
    }
    int n = 1;
    for (tabpage_rec *t = window_state.first_tabpage; t != NULL && t != tp; t = t->next)
        ++n;
    return n;
}

int tabpage_count(void)
{
    if (!tab_order_incomplete)
        return tab_count;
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
        // only the rest of the count counts.
        int count = tabpage_count();
        int back = static_cast<int>(-(static_cast<int64_t>(n) % count));
        int from = tabpage_number_of(window_state.current_tabpage) - 1;
        tp = tabpage_by_number((from - back + count) % count + 1);
    } else {
        // 9999 names the last tab page, unless there is a tab page 9999.
        tp = tabpage_by_number(n == 9999 && tabpage_count() < n ? tabpage_count() : n);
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
        if (pos == NULL)
            pos = tabpage_by_number(tabpage_count());
    }
    tabpage_list_insert(tp, pos);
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
    tabpage_rec *tp = window_state.current_tabpage;
    tabpage_list_remove(tp);
    // after tab page n of those left, or after the last one
    tabpage_rec *after = NULL;
    if (n > 0) {
        int count = tabpage_count();
        after = tabpage_by_number(n < count ? n : count);
    }
    tabpage_list_insert(tp, after);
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
