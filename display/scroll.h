// Scrolling the current window by lines, pages and half pages.
#pragma once

#include "display.h"

// Every other window with 'cursorbind' takes the current window's cursor
// line (through the diff blocks in diff mode) and column.
void view_sync_cursorbind(void);
// CTRL-Y and CTRL-E: the text moves down or up by count lines.
void view_scroll_text_down(int32_t count, int byfold);
void view_scroll_text_up(int32_t count, int byfold);
// Moves the cursor so that 'scrolloff' lines stay visible around it.
void view_move_cursor_into_margin(void);
// CTRL-F (dir 1) and CTRL-B (dir -1); 0 after a beep at either end.
int view_page_scroll(int dir, int32_t count);
// CTRL-D (down) and CTRL-U; a count sets 'scroll'.
void view_half_page_scroll(int down, int32_t count);
// Puts the cursor line in the middle of the window (atend: lines past the
// end of the buffer take rows).
void view_cursor_line_to_center(int atend);
