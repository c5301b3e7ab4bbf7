// Window, frame and tab-page records and the current layout.
#pragma once

#include "display.h"

extern window_rec *first_window, *last_window;
extern window_rec *current_window;
extern frame_rec *top_frame;
extern tabpage_rec *first_tabpage;
extern tabpage_rec *current_tabpage;
extern int16_t mouse_follow_pending;

// Creates the first window, buffer, frame and tab page; 0 when memory is short.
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
