// Windows, frames and tab pages: the global pointers of the current tab
// page, creating and freeing the records, list and tree links, the first
// window at start-up and entering a window.
#pragma once

#include "display.h"

// The window the commands act on. It stays a global of its own: nearly
// every command and most of the editor's files read it, as they read the
// current buffer, so it is the editor's context rather than the window
// code's state. Entering a window sets it.
extern window_rec *current_window;

// The windows and tab pages: the lists of the current tab page (the other
// tab pages keep theirs in their records) and what the window code
// remembers between commands (see window_state_reset).
struct window_state_rec {
    window_rec *first_window = nullptr, *last_window = nullptr; // the current tab page's windows
    window_rec *previous_window = nullptr; // the window current before it, for CTRL-W p
    frame_rec *top_frame = nullptr;        // the root of the current tab page's frames
    tabpage_rec *first_tabpage = nullptr;
    tabpage_rec *current_tabpage = nullptr;
    char_u *win_saved_global_dir = nullptr; // the global directory while a window has its own (allocated)
    int16_t mouse_follow_pending = 0;      // 'mousefocus': the window under the mouse is entered when idle
};
extern window_state_rec window_state;
// Puts the window state back to its start-up value (for a clean start: the
// windows and tab pages themselves are not freed).
void window_state_reset(void);

window_rec *win_create_record(window_rec *after);
void win_destroy_record(window_rec *wp, tabpage_rec *tp);
void win_list_append(window_rec *after, window_rec *wp);
void win_list_remove(window_rec *wp, tabpage_rec *tp);
// A count that moves on at every change of a window list or of the list
// of tab pages: a walk that ran autocommands goes on where it was while
// the count is the same.
uint32_t win_list_change_count(void);
void win_list_changed(void);
void frame_insert_after(frame_rec *frame, frame_rec *newf);
void frame_insert_before(frame_rec *frame, frame_rec *newf);
void frame_unlink(frame_rec *frame);
int win_row_table_alloc(window_rec *wp);
void win_row_table_free(window_rec *wp);
int startup_first_window(void);
// Sizes the first window and the top frame for the screen.
void win_sizes_first(void);
// Number of windows of the current tab page.
int win_count_current_tab(void);
// The number of windows in all tab pages.
int win_count_all_tabs(void);
// Every window of every tab page, one after the other: start with a NULL
// window and call until it gives NULL.
window_rec *win_next_all_tabs(tabpage_rec **tp, window_rec *wp);
// Makes wp the current window.
void win_make_current(int undo_sync, window_rec *wp);
// Splits the current window into up to count windows; the number made.
int win_make_many(int count, int vertical);
// Evens out the layout of the current tab page in direction dir.
void win_even_out_sizes(int current, int dir, window_rec *next_curwin);
// Opens up to count tab pages; the number made.
int tabpage_make_many(int count);
// n > 0: tab page n (9999: the last); 0: the next one; n < 0: back.
void tabpage_go_to_number(int n);
// Applies a changed 'cmdheight'.
void win_cmdheight_changed(void);
int win_alloc_first_layout(window_rec *oldwin);
void win_reset_for_buffer(void);
void win_copy_state(window_rec *newp, window_rec *oldp);
// A running command that keeps a window across autocommands holds it:
// while held it is not closed (closing it gives E815). Holds nest; each
// win_hold is undone by one win_let_go.
void win_hold(window_rec *wp);
void win_let_go(window_rec *wp);
// TRUE, after reporting E815, while `wp` is held.
int win_is_held(const window_rec *wp);
int win_pointer_valid(window_rec *wp);
// Makes wp show buf (NULL: nothing): wp leaves the windows showing its
// old buffer and joins those of buf (buffer_rec.first_showing, linked by
// window_rec.showing_next), which a walk over the windows of a buffer
// follows instead of every window of every tab page. Every change of a
// window's buffer goes through here (window_count is kept by the caller).
void win_set_buffer(window_rec *wp, buffer_rec *buf);
int win_pointer_valid_anywhere(window_rec *wp);
void win_make_current_ext(int undo_sync, int curwin_gone, window_rec *wp);
void win_return_quietly(window_rec *wp);
window_rec *win_enter_first_showing(buffer_rec *buf);
window_rec *win_enter_any_tab_showing(buffer_rec *buf);
// The first window of another tab page than the current one showing buf
// (with skip_held: not held by a running command), in the order of the tab
// pages and of their windows, and its tab page (NULL and NULL for none);
// 0 when the windows showing buf cannot be placed (the caller walks the
// tab pages then).
int win_first_showing_elsewhere(buffer_rec *buf, int skip_held, tabpage_rec **tpp, window_rec **wpp);
tabpage_rec *tabpage_alloc(void);
void tabpage_free(tabpage_rec *tp);

// Rows the window layout needs at least, for 'lines'.
int win_min_lines_needed(void);
// Window height and width.
int win_height_of(window_rec *win);
int win_width_of(window_rec *win);

// Split flags beside the SPLIT_ bits of the command modifiers.
constexpr int SPLIT_WANTED = 0x01;   // the new window needs 'winheight' / 'winwidth'
constexpr int SPLIT_HELP = 0x10;     // a help window: keep the layout snapshot

// Splitting, exchanging, rotating and moving windows.
// Splits the current window (size 0: half); 1 done, 0 failed.
int win_new_by_split(int size, int flags);
// The split itself; dir 'v', 'h' or 'b' asks for evening out afterwards;
// wp non-NULL re-inserts that window, already out of the list and layout.
int win_split_place(int new_size, int flags, int dir, window_rec *wp);
void win_exchange(int count);
void win_rotate(int upwards, int count);
void win_move_to_edge(int size, int flags);
void win_relink_after(window_rec *wp, window_rec *after);
// One window command (CTRL-W key, or ":wincmd"); count 0 when not given.
void win_ctrl_w_dispatch(int key, int second_key, int32_t count);

// Closing windows.
void win_close_window(window_rec *wp, int free_buf);
void win_close_othertab(int free_buf, tabpage_rec *tp, window_rec *wp);
// Frees wp and gives its room to a neighbour, which is returned (NULL when
// wp was the only window of its tab page).
window_rec *win_free_and_give_space(window_rec *wp, int *dir_out, tabpage_rec *tp);
// The layout part: dir_out is 'v' when heights changed, 'h' for widths.
window_rec *frame_remove_give_space(window_rec *wp, int *dir_out, tabpage_rec *tp);
frame_rec *frame_space_receiver(window_rec *wp, tabpage_rec *tp);
window_rec *frame_first_window(frame_rec *fr);
int frame_contains_window(frame_rec *fr, window_rec *wp);
tabpage_rec *tabpage_alternate_for_close(void);
int win_is_last_in_last_tab(void);
void win_close_buffer_windows(int keep_curwin, buffer_rec *buf);
// ":only": closes every other window that may be closed.
void win_keep_only_current(int message, int forceit);
int win_is_only_one(void);
void win_clamp_to_buffer_end(int include_curwin);

// Frame sizes and positions. NOWIN asks the size queries for the minimum
// of every window, the current one included.
// A constant address, not state.
extern window_rec *const NOWIN;
int frame_needed_height(frame_rec *fr, window_rec *next_curwin);
int frame_needed_width(frame_rec *fr, window_rec *next_curwin);
// The rows (heights) or columns fr would need without the frame skip.
int frame_needed_without(frame_rec *fr, const frame_rec *skip, int heights);
int frame_has_fixed_height(frame_rec *fr);
int frame_has_fixed_width(frame_rec *fr);
void frame_give_height(frame_rec *fr, int height, int topfirst, int wfh);
void frame_give_width(frame_rec *fr, int width, int leftfirst, int wfw);
void frame_add_status_line(frame_rec *fr);
void frame_add_separator(frame_rec *fr);
void frame_sync_height(window_rec *wp);
void frame_sync_width(window_rec *wp);
// Sets every window's row and column; the first row below the layout.
int win_compute_positions(void);
// TRUE when the current tab page's windows tile the text area exactly:
// every frame holds its children (a row or column two or more, none of its
// own kind), every window lies where its frame says, and nothing reaches
// the command line or past the last column.
int win_layout_is_exact(void);
void win_set_text_height(int height, window_rec *wp);
// Where the cursor row sits in wp, as a fraction of its height, for a
// new height (or a new window split off) to keep.
void win_save_height_fraction(window_rec *wp);
void win_set_text_width(int width, window_rec *wp);
void win_reset_scroll_option(window_rec *wp);
int win_min_total_height(void);
// Rows a screen resized or read again is held at, at the least.
int win_min_screen_height(void);
// Whether a tab line fits above every tab page's layout and a row of
// command line within 'lines'.
int win_room_for_tabline(void);
// The columns the widest window layout of all tab pages needs.
int win_min_total_width(void);
int layout_has_vertical_split(void);
void layout_snapshot_save(void);
void layout_snapshot_clear(tabpage_rec *tp);
void layout_snapshot_restore(int close_curwin);

// Resizing on request, 'cmdheight' and 'laststatus', the screen size.
void win_set_height_cur(int height);
void win_resize_width_cur(int width);
void win_resize_height(int height, window_rec *wp);
void win_resize_width(int width, window_rec *wp);
void frame_resize_height(frame_rec *fr, int height);
void frame_resize_width(frame_rec *fr, int width);
void win_update_last_status(int morewin);
// The mouse drags the status line below wp (the separator right of wp) by
// offset rows (columns); negative: up (left).
void win_drag_status_line(window_rec *wp, int offset);
void win_drag_separator(window_rec *wp, int offset);
void win_fit_shell_height(void);
void win_fit_shell_width(void);
// Lowers 'winminheight' (E36, once) until the windows leave room for
// 'winheight' and every tab page's layout fits above the command line.
void win_check_min_height_room(void);
// Lowers 'winminwidth' (E36, once) until the windows side by side fit in
// the screen's columns.
void win_check_min_width_room(void);
void win_layout_save_sizes(grow_array_rec *gap);
void win_layout_restore_sizes(grow_array_rec *gap);

// Tab pages and going to windows.
int tabpage_new(int after);
// tabpage_new, giving the tab page made (NULL when none was); the enter
// events fired at its end may have closed it again: check it with
// tabpage_pointer_valid before use.
tabpage_rec *tabpage_new_made(int after);
int tabpage_make_if_requested(void);
int tabpage_pointer_valid(tabpage_rec *tp);
// Links tp into the list of tab pages after `after` (NULL: first), and
// takes it out again: every change of the list goes through these two,
// which keep the numbers and checks of tab pages free of walks.
void tabpage_list_insert(tabpage_rec *tp, tabpage_rec *after);
void tabpage_list_remove(tabpage_rec *tp);
// Forgets the order of the tab pages (for a clean start).
void tabpage_order_clear(void);
// The number of tab pages.
int tabpage_count(void);
// A number past every tab page: as the place of a new or moved tab page it
// means the last (going to a tab page takes numbers as given).
constexpr int TABPAGE_LAST = INT32_MAX;
// The first window of tp (the current window list for the current tab page).
window_rec *tabpage_first_window(tabpage_rec *tp);
tabpage_rec *tabpage_by_number(int n);
int tabpage_number_of(tabpage_rec *tp);
int tabpage_switch_out(buffer_rec *new_buf);
void tabpage_switch_in(tabpage_rec *tp, buffer_rec *old_buf);
void tabpage_go_to(tabpage_rec *tp);
// A walk over the tab pages' windows (":tab all", ":tab ball") goes on to
// next_tab, or to the first tab page when next_tab went away meanwhile; 0
// when there is no more to walk (not under ":tab", or the last tab page).
int tabpage_walk_next(int had_tab, tabpage_rec *next_tab);
void win_goto_in_tabpage(tabpage_rec *tp, window_rec *wp);
void tabpage_move_current(int n);
void win_switch_to(window_rec *wp);
void win_goto_vertical_neighbour(int up, int32_t count);
void win_goto_horizontal_neighbour(int left, int32_t count);
