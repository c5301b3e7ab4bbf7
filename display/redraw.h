// Redraw levels and redraw requests.
#pragma once

// A redraw that clears the whole screen (level 50).
void screen_request_clear();

#include "core.h"

extern int16_t redraw_block_count;     // while not 0 nothing is redrawn
extern int16_t pending_redraw_level;   // highest level asked for

void screen_request_redraw_all(int level);
struct buffer_rec;
// Raises the level of the current window / of every window on buf.
void screen_request_redraw(int level);
void screen_request_redraw_buf(int level, buffer_rec *buf);
// Requests a level for the current buffer's windows and updates at once.
void screen_redraw_curbuf_now(int level);
// The screen update driver.
void screen_draw_pending(int level);
// Redraw levels used by the message code.
constexpr int REDRAW_LINES = 10;
constexpr int REDRAW_CLEAR = 50;
void screen_request_redraw(int level);
