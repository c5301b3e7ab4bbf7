// Scroll bars and 'guioptions'.
#pragma once

#include "platform.h"

void gui_refresh_scrollbars(int force);
void gui_refresh_bottom_scrollbar(int force);
// Fills a scroll-bar record (kind 0 left, 1 right, 2 bottom) and opens its
// platform bar.
void gui_scrollbar_create(int kind, window_rec *win, scrollbar_rec *sb);
void wingui_scrollbar_destroy(scrollbar_rec *sb);
// WM_HSCROLL and WM_VSCROLL of the main window.
int wingui_on_scroll(int bar, int code, int pos);
