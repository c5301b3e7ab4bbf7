// Scroll bars and 'guioptions'.
#pragma once

#include "platform.h"
#include "platform/gui_window.h"

void gui_refresh_scrollbars(int force);
void gui_refresh_bottom_scrollbar(int force);
// Fills a scroll-bar record (kind 0 left, 1 right, 2 bottom) and opens its
// platform bar.
void gui_scrollbar_create(int kind, window_rec *win, scrollbar_rec *sb);
void wingui_scrollbar_destroy(scrollbar_rec *sb);
// WM_HSCROLL and WM_VSCROLL of the main window.
int wingui_on_scroll(int bar, int code, int pos);
// Shows or hides one bar of a window by the rule of which windows show bars.
void gui_show_window_scrollbar(int kind, int show, window_rec *wp);
// A bar was moved to value (dragging: the thumb is held).
void gui_scrollbar_moved(int32_t value, int dragging, scrollbar_rec *sb);
// Scrolls the window of the last movement to it; 1 when the current
// window's cursor moved.
int gui_scroll_to_scrollbar(void);
// The current window's left column from the bottom bar; 1 when the cursor
// moved.
int gui_hscroll_to_scrollbar(void);
// Hides every bar of the current tab page (it is being left).
void gui_hide_all_scrollbars(void);
