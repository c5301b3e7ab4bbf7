// Screen image, the update driver and drawing windows and lines.
#pragma once

#include "core.h"

// Writes at most max bytes (-1: all) of text from row, col in attr.
void screen_write_text_len(int max, int row, int col, const char_u *text, int attr);
// Clears the display and the screen image.
void screen_erase_all(void);
// TRUE when the screen image exists and matches the screen size.
int screen_valid();
// Copies the attribute and character of a cell (followed by NUL); nothing
// when the cell lies outside the image.
void screen_char_at(int row, int col, int *attr, char_u *text);
// A row or column limited to the screen.
int ui_clamp_row(int row);
int ui_clamp_col(int col);

// Fills the rectangle (ends exclusive): the first column of each row gets
// c1, the others c2, in attr.
void screen_paint_rect(int row1, int row2, int col1, int col2, int c1, int c2, int attr);
// (Re)allocates the screen image for the current size.
void screen_arrays_resize(int clear);
// Moves the display cursor.
void screen_place_cursor(int row, int col);
void screen_forget_cursor_pos(void);
void screen_cursor_to_curwin(void);

// Used by the message writers and prompts.
void screen_write_char(int c, int row, int col, int attr);
int screen_ensure_valid(int clear);
void screen_clear_now(void);
// Allocates the screen image for 'lines' x 'columns'.
void screen_adapt_to_size(void);
// Set while the screen update runs.
extern int16_t screen_update_active;
