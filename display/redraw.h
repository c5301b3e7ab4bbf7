// Redraw levels and the requests that raise them; nothing here draws.
#pragma once

// A redraw that clears the whole screen (level 50).
void screen_request_clear();

#include "core.h"

// Globals of their own: any subsystem raises the block around work that
// must not show half done, and every change asks for a redraw level.
extern int16_t redraw_block_count;     // while not 0 nothing is redrawn
// While not 0 the window layout is half changed (sizes given out, positions
// not yet computed) and user code may run ('foldexpr' of a window being
// resized): nothing is redrawn, not even by ":redraw", which lifts
// redraw_block_count; what is asked for waits for the next update.
extern int16_t layout_change_lock;
extern int16_t pending_redraw_level;   // highest level asked for

void screen_request_redraw_all(int level);
// Called where a window's level is lowered (it was drawn, or set by hand):
// the next request for every window walks them all again.
void screen_forget_redraw_floor(void);
struct buffer_rec;
// Raises the level of the current window / of every window on buf.
void screen_request_redraw(int level);
void screen_request_redraw_buf(int level, buffer_rec *buf);
// Requests a level for the current buffer's windows and updates at once.
void screen_redraw_curbuf_now(int level);
// The screen update driver.
void screen_draw_pending(int level);
#include "display.h"

// Redraw levels: a higher level includes everything a lower one does.
constexpr int REDRAW_NONE = 0;
constexpr int REDRAW_LINES = 10;        // changed lines only
constexpr int REDRAW_VISUAL = 20;       // the Visual area changed
constexpr int REDRAW_VISUAL_ALL = 25;   // the whole Visual area
constexpr int REDRAW_TOP_ROWS = 30;     // rows overwritten by scrolled messages
constexpr int REDRAW_SCROLL = 35;       // scroll the rows, then redraw all
constexpr int REDRAW_WINDOW = 40;       // the whole window
constexpr int REDRAW_CLEAR = 50;        // clear the screen first


void screen_request_redraw_win(window_rec *wp, int level);
void screen_request_redraw_curbuf(int level);
void screen_request_redraw_lines(linenr_t lnum, int invalidate);
void screen_request_status_all(void);
void screen_request_status_curbuf(void);
void frame_status_redraw(frame_rec *frp);
void screen_request_redraw_from_win(window_rec *wp);
int win_row_find_line(window_rec *wp, linenr_t lnum);
