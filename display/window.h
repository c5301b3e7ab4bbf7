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
