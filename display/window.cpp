// Windows, frames and tab pages: records, links, the first window and
// entering a window.
#include "display/window.h"

#include <cassert>
#include <climits>
#include <cstring>

#include <unistd.h>

#include "display/diff.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "editing/cursorcol.h"
#include "editing/normal.h"
#include "excmd/quickfix.h"
#include "script/eval.h"
#include "core/memory.h"
#include "core/ptrmap.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/mark.h"
#include "storage/undo.h"
#include "syntax/synengine.h"
#include "storage/autocmd.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "platform/gui_scrollbar.h"
#include "script/funcs.h"
#include "script/vars.h"

window_rec *current_window;
window_state_rec window_state;

// Every window record by address, beside the window lists of the tab
// pages, so that a check whether a window is still there walks none of
// them (when it is incomplete, memory being short, they are walked).
static ptr_map_rec windows_by_address;

// Every member back to its start-up value.
void window_state_reset(void)
{
    window_state = window_state_rec{};
    tabpage_order_clear();
    ptr_map_clear(&windows_by_address);
}

// Counts the changes of the window lists and of the list of tab pages.
static uint32_t window_list_changes;

uint32_t win_list_change_count(void) { return window_list_changes; }

void win_list_changed(void) { ++window_list_changes; }

void win_set_buffer(window_rec *wp, buffer_rec *buf)
{
    if (wp->showing_linked) {
        buffer_rec *old = wp->buffer;
        assert(old != NULL);
        if (wp->showing_prev != NULL)
            wp->showing_prev->showing_next = wp->showing_next;
        else
            old->first_showing = wp->showing_next;
        if (wp->showing_next != NULL)
            wp->showing_next->showing_prev = wp->showing_prev;
        wp->showing_prev = wp->showing_next = NULL;
        wp->showing_linked = 0;
    }
    wp->buffer = buf;
    if (buf != NULL) {
        wp->showing_next = buf->first_showing;
        if (buf->first_showing != NULL)
            buf->first_showing->showing_prev = wp;
        buf->first_showing = wp;
        wp->showing_linked = 1;
    }
}

// Links wp into the current window list after `after` (NULL: at the head).
void win_list_append(window_rec *after, window_rec *wp)
{
    win_list_changed();
    window_rec *before;
    if (after == NULL) {
        before = window_state.first_window;
    } else {
        before = after->next;
    }
    wp->next = before;
    wp->prev = after;
    wp->tabpage_hint = window_state.current_tabpage;
    if (after == NULL)
        window_state.first_window = wp;
    else
        after->next = wp;
    if (before == NULL)
        window_state.last_window = wp;
    else
        before->prev = wp;
}

// Unlinks wp from the window list of tp (NULL: the current list).
void win_list_remove(window_rec *wp, tabpage_rec *tp)
{
    win_list_changed();
    window_rec **firstp = tp == NULL || tp == window_state.current_tabpage ? &window_state.first_window : &tp->first_window;
    window_rec **lastp = tp == NULL || tp == window_state.current_tabpage ? &window_state.last_window : &tp->last_window;
    if (wp->prev != NULL)
        wp->prev->next = wp->next;
    else
        *firstp = wp->next;
    if (wp->next != NULL)
        wp->next->prev = wp->prev;
    else
        *lastp = wp->prev;
    wp->prev = wp->next = NULL;
}

// Links newf as the sibling after frame; newf's parent must be set.
void frame_insert_after(frame_rec *frame, frame_rec *newf)
{
    newf->next = frame->next;
    frame->next = newf;
    if (newf->next != NULL)
        newf->next->prev = newf;
    newf->prev = frame;
}

// Links newf as the sibling before frame; before the first child it
// becomes the parent's first child.
void frame_insert_before(frame_rec *frame, frame_rec *newf)
{
    newf->next = frame;
    newf->prev = frame->prev;
    frame->prev = newf;
    if (newf->prev != NULL)
        newf->prev->next = newf;
    else if (newf->parent != NULL)
        newf->parent->first_child = newf;
}

// Removes a frame from its parent's child list.
void frame_unlink(frame_rec *frame)
{
    if (frame->prev != NULL)
        frame->prev->next = frame->next;
    else if (frame->parent != NULL)
        frame->parent->first_child = frame->next;
    if (frame->next != NULL)
        frame->next->prev = frame->prev;
    frame->next = frame->prev = NULL;
}

// Gives wp a new, empty row table of 'lines' entries, and no fewer than the
// screen image has rows: 'lines' may be set again before the next redraw,
// which draws the window at most as high as the image then is; 0 when
// memory is short.
int win_row_table_alloc(window_rec *wp)
{
    int32_t n = opt_global.p_lines > 0 ? opt_global.p_lines : 1;
    if (n < screen_state.screen_alloc_rows)
        n = screen_state.screen_alloc_rows;
    wp->rows_valid = 0;
    wp->row_table = (win_row_rec *)lalloc((uint32_t)(n * (int32_t)sizeof(win_row_rec)), 1);
    if (wp->row_table == NULL)
        return 0;
    memset(wp->row_table, 0, (size_t)n * sizeof(win_row_rec));
    return 1;
}

// Frees wp's row table and clears the pointer.
void win_row_table_free(window_rec *wp)
{
    mem_free(wp->row_table);
    wp->row_table = NULL;
    wp->rows_valid = 0;
}

// Allocates a zero-filled window linked after `after`, with its row table;
// NULL when memory is short (nothing linked then).
window_rec *win_create_record(window_rec *after)
{
    window_rec *wp = (window_rec *)mem_alloc_zeroed(sizeof(window_rec));
    if (wp == NULL)
        return NULL;
    if (!win_row_table_alloc(wp)) {
        mem_free(wp);
        return NULL;
    }
    static int32_t last_serial = 0;
    wp->serial = ++last_serial;
    win_list_append(after, wp);
    ptr_map_put(&windows_by_address, ptr_map_key(wp), wp);
    wp->scope_vars = scope_dict_new();
    wp->col = 0;
    wp->width = (int)opt_global.p_co;
    wp->topline = 1;
    wp->topfill = 0;
    wp->bottom_line = 2;
    wp->cursor.lnum = 1;
    wp->scrollbind_line = 1;
    wp->height_fraction = 0;
    wp->height_fraction_row = -1;
    if (!gui_not_active()) {
        term_flush_output();
        gui_scrollbar_create(0, wp, &wp->scrollbars[0]);
        gui_scrollbar_create(1, wp, &wp->scrollbars[1]);
    }
    return wp;
}

// Frees a window's own data and the record after unlinking it from the
// window list of tp (NULL: the current list); its frame is not touched.
void win_destroy_record(window_rec *wp, tabpage_rec *tp)
{
    if (window_state.previous_window == wp)
        window_state.previous_window = NULL;
    if (tp != NULL && tp->previous_window == wp)
        tp->previous_window = NULL;
    buf_wininfo_forget_window(wp);
    opt_clear_win_strings(&wp->options);
    opt_clear_win_strings(&wp->options_global);
    win_row_table_free(wp);
    for (int i = 0; i < 20; i++)
        mem_free(wp->tag_stack[i].name);
    mem_free(wp->local_dir);
    for (int i = 0; i < 3; i++) {
        mem_free(wp->match_prog[i].prog);
        mem_free(wp->match_pattern[i]);
    }
    for (int i = 0; i < 100; i++)
        mem_free(wp->jumps[i].fname);
    if (!gui_not_active()) {
        term_flush_output();
        wingui_scrollbar_destroy(&wp->scrollbars[0]);
        wingui_scrollbar_destroy(&wp->scrollbars[1]);
    }
    fold_discard_all(wp);
    qf_free_window_lists(wp);
    scope_dict_free(wp->scope_vars);
    syn_window_drop_own_block(wp);
    win_list_remove(wp, tp);
    win_set_buffer(wp, NULL);
    ptr_map_remove(&windows_by_address, ptr_map_key(wp));
    mem_free(wp);
}

// Allocates a zero-filled tab page; NULL when memory is short.
tabpage_rec *tabpage_alloc(void)
{
    tabpage_rec *tp = (tabpage_rec *)mem_alloc_zeroed(sizeof(tabpage_rec));
    if (tp == NULL)
        return NULL;
    for (int i = 0; i < 3; i++)
        tp->scrollbar_shown[i] = -1;
    tp->diff_invalid = 1;
    tp->cmdheight = opt_global.p_ch;
    tp->scope_vars = scope_dict_new();
    return tp;
}

// Frees a tab page whose windows and frames are already gone.
void tabpage_free(tabpage_rec *tp)
{
    layout_snapshot_clear(tp);
    diff_tabpage_forget(tp);
    scope_dict_free(tp->scope_vars);
    mem_free(tp);
}

// Makes a new window the current one; creates its buffer (oldwin NULL) or
// copies oldwin's state (a new tab page); a leaf frame becomes top_frame.
// 0 when memory is short.
int win_alloc_first_layout(window_rec *oldwin)
{
    current_window = win_create_record(NULL);
    if (current_window == NULL)
        return 0;
    if (oldwin == NULL) {
        current_buffer = buf_find_or_create(NULL, NULL, 1, 0);
        if (current_buffer == NULL)
            return 0;
        win_set_buffer(current_window, current_buffer);
        current_buffer->window_count = 1;
        win_reset_for_buffer();
    } else {
        win_copy_state(current_window, oldwin);
        current_window->options.p_scrollbind = 0;
    }
    window_state.top_frame = (frame_rec *)mem_alloc_zeroed(sizeof(frame_rec));
    if (window_state.top_frame == NULL)
        return 0;
    window_state.top_frame->kind = FRAME_LEAF;
    window_state.top_frame->width = (int)opt_global.p_co;
    window_state.top_frame->height = (int)(opt_global.p_lines - opt_global.p_ch);
    window_state.top_frame->window = current_window;
    current_window->frame = window_state.top_frame;
    return 1;
}

// Creates the first window with a new buffer, the top frame and the first
// tab page; 0 when memory is short.
int startup_first_window(void)
{
    tabpage_rec *tp = tabpage_alloc();
    if (tp == NULL)
        return 0;
    tabpage_list_insert(tp, NULL);
    window_state.current_tabpage = tp;
    if (!win_alloc_first_layout(NULL))
        return 0;
    window_state.first_tabpage->top_frame = window_state.top_frame;
    return 1;
}

// Sizes the first window and the top frame to the screen.
void win_sizes_first(void)
{
    int h = (int)(opt_global.p_lines - opt_global.p_ch) - tabline_rows_needed();
    if (h < 0)
        h = 0;
    window_state.top_frame->height = h;
    window_state.top_frame->width = (int)opt_global.p_co;
    if (window_state.first_window != NULL) {
        window_state.first_window->height = h - window_state.first_window->status_height;
        window_state.first_window->width = (int)opt_global.p_co;
        window_state.first_window->row = tabline_rows_needed();
    }
}

// Resets the current window after it got a new buffer.
void win_reset_for_buffer(void)
{
    window_rec *wp = current_window;
    screen_request_redraw(40);
    wp->rows_valid = 0;
    wp->cursor.lnum = 1;
    wp->cursor.col = 0;
    wp->cursor.coladd = 0;
    wp->wanted_col = 0;
    wp->context_mark.lnum = 1;
    wp->context_mark.col = 0;
    wp->prev_context_mark.lnum = 0;
    wp->prev_context_mark.col = 0;
    wp->topline = 1;
    wp->topfill = 0;
    wp->bottom_line = 2;
    wp->rl_state = wp->options.p_rightleft ? 3 : 1;
}

// A new window takes over the view and local state of oldp.
void win_copy_state(window_rec *newp, window_rec *oldp)
{
    win_set_buffer(newp, oldp->buffer);
    if (newp->buffer != NULL)
        newp->buffer->window_count++;
    newp->syntax_block = NULL;
    newp->cursor = oldp->cursor;
    newp->wanted_col = oldp->wanted_col;
    newp->wanted_col_stale = oldp->wanted_col_stale;
    newp->topline = oldp->topline;
    newp->topfill = oldp->topfill;
    newp->leftcol = oldp->leftcol;
    newp->context_mark = oldp->context_mark;
    newp->prev_context_mark = oldp->prev_context_mark;
    newp->alternate_buffer = oldp->alternate_buffer;
    newp->cursor_row = oldp->cursor_row;
    newp->height_fraction = oldp->height_fraction;
    newp->height_fraction_row = oldp->height_fraction_row;
    newp->valid_flags = 0;
    jumplist_copy(oldp, newp);
    qf_copy_location_lists(oldp, newp);
    if (oldp->local_dir != NULL)
        newp->local_dir = str_dup(oldp->local_dir);
    newp->arg_list = oldp->arg_list;
    if (newp->arg_list != NULL)
        ++newp->arg_list->ref_count;
    newp->arg_index = oldp->arg_index;
    for (int i = 0; i < oldp->tag_count && i < 20; i++) {
        newp->tag_stack[i] = oldp->tag_stack[i];
        if (oldp->tag_stack[i].name != NULL)
            newp->tag_stack[i].name = str_dup(oldp->tag_stack[i].name);
    }
    newp->tag_index = oldp->tag_index;
    newp->tag_count = oldp->tag_count;
    opt_copy_win_values(&oldp->options, &newp->options);
    opt_copy_win_values(&oldp->options_global, &newp->options_global);
    fold_copy_window_state(oldp, newp);
}

// TRUE when wp is in the current window list.
int win_pointer_valid(window_rec *wp)
{
    if (wp == NULL)
        return 0;
    for (window_rec *w = window_state.first_window; w != NULL; w = w->next)
        if (w == wp)
            return 1;
    return 0;
}

void win_hold(window_rec *wp)
{
    assert(wp != NULL && wp->hold_count >= 0);
    ++wp->hold_count;
}

void win_let_go(window_rec *wp)
{
    assert(wp != NULL && wp->hold_count > 0);
    --wp->hold_count;
}

int win_is_held(const window_rec *wp)
{
    if (wp->hold_count == 0)
        return 0;
    emsg_show("E815: Cannot close a window that is in use");
    return 1;
}

// TRUE when wp is a window of any tab page.
int win_pointer_valid_anywhere(window_rec *wp)
{
    if (wp == NULL)
        return 0;
    if (!windows_by_address.incomplete)
        return ptr_map_get(&windows_by_address, ptr_map_key(wp)) != nullptr;
    if (win_pointer_valid(wp))
        return 1;
    for (tabpage_rec *tp = window_state.first_tabpage; wp != NULL && tp != NULL; tp = tp->next)
        if (tp != window_state.current_tabpage)
            for (window_rec *w = tp->first_window; w != NULL; w = w->next)
                if (w == wp)
                    return 1;
    return 0;
}

// The number of windows in the current tab page.
int win_count_current_tab(void)
{
    int n = 0;
    for (window_rec *w = window_state.first_window; w != NULL; w = w->next)
        n++;
    return n;
}

// The number of windows in all tab pages.
int win_count_all_tabs(void)
{
    if (!windows_by_address.incomplete)
        return static_cast<int>(windows_by_address.count);
    int n = 0;
    for (tabpage_rec *tp = window_state.first_tabpage; tp != NULL; tp = tp->next)
        for (window_rec *w = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
             w != NULL; w = w->next)
            n++;
    return n;
}

// Every window of every tab page, one after the other: start with a NULL
// window and call until it gives NULL.
window_rec *win_next_all_tabs(tabpage_rec **tp, window_rec *wp)
{
    if (wp != NULL && wp->next != NULL)
        return wp->next;
    if (wp == NULL) {
        *tp = window_state.first_tabpage;
        if (*tp == NULL)
            return window_state.first_window;  // no tab page record: the current list alone
    } else if (*tp == NULL) {
        return NULL;
    } else {
        *tp = (*tp)->next;
    }
    for (; *tp != NULL; *tp = (*tp)->next) {
        window_rec *first = *tp == window_state.current_tabpage ? window_state.first_window : (*tp)->first_window;
        if (first != NULL)
            return first;
    }
    return NULL;
}

void win_make_current(int undo_sync, window_rec *wp)
{
    win_make_current_ext(undo_sync, 0, wp);
}

// The directory on entering wp: its ":lcd" directory (the global one
// saved first, once), or back to the saved global one for a window
// without; buffer names follow when the directory changes.
static void win_enter_directory(const window_rec *wp)
{
    if (wp->local_dir == NULL && window_state.win_saved_global_dir == NULL)
        return;
    char cwd[PATH_MAX];
    const char *here = getcwd(cwd, sizeof cwd);
    if (wp->local_dir != NULL) {
        if (window_state.win_saved_global_dir == NULL && here != NULL)
            window_state.win_saved_global_dir = str_dup(reinterpret_cast<const char_u *>(here));
        const char *target = reinterpret_cast<const char *>(wp->local_dir);
        if ((here != NULL && strcmp(here, target) == 0) || chdir(target) != 0)
            return;
    } else {
        const char *target = reinterpret_cast<const char *>(window_state.win_saved_global_dir);
        int stay = (here != NULL && strcmp(here, target) == 0) || chdir(target) != 0;
        mem_free(window_state.win_saved_global_dir);
        window_state.win_saved_global_dir = NULL;
        if (stay)
            return;
    }
    buf_names_follow_cwd();
}

// Makes wp the current window again, without events, after autocommands
// went to another one while wp's buffer was being changed: the directory
// follows wp; the current buffer is left to the caller, as wp may still
// point to a buffer wiped meanwhile.
void win_return_quietly(window_rec *wp)
{
    current_window = wp;
    win_enter_directory(wp);
}

// Makes wp the current window, firing the leave and enter events (Visual
// mode ends first when wp shows another buffer); stops silently when the
// events made wp invalid.
void win_make_current_ext(int undo_sync, int curwin_gone, window_rec *wp)
{
    int other_buffer = 0;
    if (wp == current_window && !curwin_gone)
        return;
    if (!curwin_gone) {
        if (wp->buffer != current_buffer) {
            // The Visual area belongs to the buffer being left.
            visual_abort();
            au_fire_event(EVENT_BUFLEAVE, 0, NULL, NULL, current_buffer);
            other_buffer = 1;
            if (!win_pointer_valid(wp))
                return;
        }
        au_fire_event(EVENT_WINLEAVE, 0, NULL, NULL, current_buffer);
        if (!win_pointer_valid(wp) || script_must_abort())
            return;
    } else if (wp->buffer != current_buffer) {
        other_buffer = 1;
    }
    if (undo_sync && other_buffer)
        u_sync_point(0);
    if (other_buffer)
        opt_copy_buf_values(wp->buffer, 1);
    if (!curwin_gone) {
        window_state.previous_window = current_window;
        current_window->status_dirty = 1;
    }
    current_window = wp;
    current_buffer = wp->buffer;
    cursor_clamp();
    if (!virtedit_in_effect())
        current_window->cursor.coladd = 0;
    view_mark_cursor_rows_stale();
    win_enter_directory(wp);
    au_fire_event(EVENT_WINENTER, 0, NULL, NULL, current_buffer);
    if (other_buffer)
        au_fire_event(EVENT_BUFENTER, 0, NULL, NULL, current_buffer);
    current_window->status_dirty = 1;
    statusline_state.tabline_needs_redraw = 1;
    statusline_state.title_needs_update = 1;
    if (normal_state.insert_restart_cmd)
        screen_request_redraw(10);
    if (current_window->height < opt_global.p_wh && !current_window->options.p_winfixheight)
        win_set_height_cur((int)opt_global.p_wh);
    else if (current_window->height == 0)
        win_set_height_cur(1);
    if (current_window->width < opt_global.p_wiw && !current_window->options.p_winfixwidth)
        win_resize_width_cur((int)opt_global.p_wiw);
    window_state.mouse_follow_pending = 1;
    buf_autochdir();
}

// Enters the first window of the current tab page that shows buf.
window_rec *win_enter_first_showing(buffer_rec *buf)
{
    for (window_rec *w = window_state.first_window; w != NULL; w = w->next)
        if (w->buffer == buf) {
            win_make_current(0, w);
            return w;
        }
    return NULL;
}

// As win_enter_first_showing; when no window of the current tab page shows
// buf, the first one showing it in another tab page is gone to. The window
// only when it really became current.
// The place of wp among the tab pages: its tab page (by the hint it
// keeps, checked) and its number there from 0; NULL when the hint is
// wrong.
static tabpage_rec *win_place(window_rec *wp, int *index)
{
    tabpage_rec *tp = wp->tabpage_hint;
    if (tp == NULL || !tabpage_pointer_valid(tp))
        return NULL;
    int n = 0;
    window_rec *first = wp;
    for (; first->prev != NULL; first = first->prev)
        n++;
    if (first != tabpage_first_window(tp))
        return NULL;
    *index = n;
    return tp;
}

int win_first_showing_elsewhere(buffer_rec *buf, int skip_held, tabpage_rec **tpp, window_rec **wpp)
{
    int best_number = 0, best_index = 0;
    *tpp = NULL;
    *wpp = NULL;
    for (window_rec *w = buf->first_showing; w != NULL; w = w->showing_next) {
        if (skip_held && w->hold_count > 0)
            continue;
        int index;
        tabpage_rec *tp = win_place(w, &index);
        if (tp == NULL)
            return 0;
        if (tp == window_state.current_tabpage)
            continue;
        int number = tabpage_number_of(tp);
        if (*wpp == NULL || number < best_number || (number == best_number && index < best_index)) {
            best_number = number;
            best_index = index;
            *tpp = tp;
            *wpp = w;
        }
    }
    return 1;
}

window_rec *win_enter_any_tab_showing(buffer_rec *buf)
{
    window_rec *w = win_enter_first_showing(buf);
    if (w != NULL)
        return w == current_window ? w : NULL;
    tabpage_rec *found_tp;
    if (win_first_showing_elsewhere(buf, 0, &found_tp, &w)) {
        if (w == NULL)
            return NULL;
        win_goto_in_tabpage(found_tp, w);
        return current_window == w ? w : NULL;
    }
    for (tabpage_rec *tp = window_state.first_tabpage; tp != NULL; tp = tp->next) {
        if (tp == window_state.current_tabpage)
            continue;
        for (w = tp->first_window; w != NULL; w = w->next)
            if (w->buffer == buf) {
                win_goto_in_tabpage(tp, w);
                return current_window == w ? w : NULL;
            }
    }
    return NULL;
}
