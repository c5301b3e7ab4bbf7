// Windows, frames and tab pages: the global pointers of the current tab
// page, creating and freeing the records, list and tree links, the first
// window at start-up and entering a window.
#pragma once

#include "display.h"

extern window_rec *first_window, *last_window;
extern window_rec *current_window;
extern window_rec *previous_window;
extern frame_rec *top_frame;
extern tabpage_rec *first_tabpage;
extern tabpage_rec *current_tabpage;
extern char_u *win_saved_global_dir;
extern int16_t mouse_follow_pending;

window_rec *win_create_record(window_rec *after);
void win_destroy_record(window_rec *wp, tabpage_rec *tp);
void win_list_append(window_rec *after, window_rec *wp);
void win_list_remove(window_rec *wp, tabpage_rec *tp);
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
// Makes wp the current window.
void win_make_current(int undo_sync, window_rec *wp);
// Splits the current window into up to count windows; the number made.
int win_make_many(int count, int vertical);
// Evens out the layout of the current tab page in direction dir.
void win_even_out_sizes(int current, int dir, window_rec *next_curwin);
// Opens up to count tab pages; the number made.
int tabpage_make_many(int count);
// n > 0: tab page n; 0: the next one; n < 0: back.
void tabpage_go_to_number(int n);
// Applies a changed 'cmdheight'.
void win_cmdheight_changed(void);
int win_alloc_first_layout(window_rec *oldwin);
void win_reset_for_buffer(void);
void win_copy_state(window_rec *newp, window_rec *oldp);
int win_pointer_valid(window_rec *wp);
void win_make_current_ext(int undo_sync, int curwin_gone, window_rec *wp);
window_rec *win_enter_first_showing(buffer_rec *buf);
window_rec *win_enter_any_tab_showing(buffer_rec *buf);
tabpage_rec *tabpage_alloc(void);
void tabpage_free(tabpage_rec *tp);

// Splits the current window (size 0: half; flags 4 top-left, 8 bottom-
// right, 16 help) and makes the new one current; 0 on failure.
int win_new_by_split(int size, int flags);
// Closes a window of the current tab page, unloading its buffer when
// free_buf is set and no other window shows it.
void win_close_window(window_rec *wp, int free_buf);
// Remembers every window's size; puts them back when the number of
// windows is still the same.
void win_layout_save_sizes(grow_array_rec *sizes);
void win_layout_restore_sizes(grow_array_rec *sizes);

// Window sizes set from the shell and the layout.
void win_set_height(int height);
void win_set_width(int width);
int win_min_total_height(void);
void win_fit_shell_height(void);
void win_fit_shell_width(void);
void win_update_last_status(int morewin);
// Rows the window layout needs at least.
int win_min_lines_needed(void);
// Window height and width.
int win_height_of(window_rec *win);
int win_width_of(window_rec *win);
