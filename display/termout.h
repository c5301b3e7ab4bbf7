// The terminal output buffer and output operations.
#pragma once

#include "core.h"

void term_put_string(const char_u *s);
void term_flush_output();
// The number of terminal colours ('t_Co').
extern int16_t term_color_count;

// The screen is managed as a full screen.
extern int16_t full_screen_active;

void term_hide_cursor(void);
