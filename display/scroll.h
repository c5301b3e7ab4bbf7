// Scrolling the current window by lines, pages and half pages.
#pragma once

#include "display.h"
#include "display/cursor.h"

// Every other window with 'cursorbind' takes the current window's cursor
// line (through the diff blocks in diff mode) and column.
void view_sync_cursorbind(void);
// One unit (a diff filler row, a line, a closed fold) up or down from a
// position; the height of the step is 32767 when it left the buffer.
void view_step_line_up(line_offset_rec *lp);
void view_step_line_down(line_offset_rec *lp);
// Keeps the filler rows above the top line of wp and the top line's own
// rows within the window: when they do not fit, with down the top line
// moves up one line, otherwise fewer filler rows show.
void view_clamp_topfill(int down, window_rec *wp);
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
