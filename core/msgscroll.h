// Message scrolling, the more prompt and the wait-for-Enter prompt.
#pragma once

#include "core.h"

extern int16_t msg_enter_pending;   // the wait-for-Enter prompt is due

// Gives the wait-for-Enter prompt.
void msg_wait_enter(int keep);

extern int16_t msg_lines_scrolled;
extern int16_t msg_lines_left;
extern int16_t msg_more_quit;

void msg_screen_write(int len, int attr, int redraw, const char_u *s);
int msg_use_plain_output(void);
void msg_plain_write(int len, const char_u *s);
void msg_scrollback_free(void);
