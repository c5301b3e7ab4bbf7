// Cursor and column helpers of the editing engine and the screen rows a
// buffer line takes.
#pragma once

#include "display.h"

// The byte at a position of the current buffer.
int char_at_pos(pos_rec *pos);
// Make the current window's cursor line, or column, valid.
void cursor_clamp_line(void);
void cursor_clamp_col(void);
// TRUE when the indent of the cursor line reaches the cursor column + extra.
int cursor_in_indent(int extra);
// Cursor to the line start (flags 1, 2, 4: past blanks, wanted column, ...).
void cursor_line_begin(int flags);
// Cursor to a virtual column of its line; FALSE when the line is shorter.
int cursor_to_vcol(colnr_t vcol);
// The virtual column where the cursor character starts.
colnr_t cursor_vcol(void);
// TRUE when virtual editing applies now.
int virtedit_in_effect(void);
// Screen rows of buffer lines in a window.
int line_screen_rows_win(linenr_t lnum, int limit, window_rec *wp);
int line_screen_rows_filler(linenr_t lnum, int limit, window_rec *wp);
int line_screen_rows(linenr_t lnum);
int line_screen_rows_cur(linenr_t lnum);
int line_screen_rows_to_col(linenr_t lnum, colnr_t col, window_rec *wp);
int line_screen_rows_nofold(window_rec *wp, linenr_t lnum);
int line_range_screen_rows(window_rec *wp, linenr_t first, linenr_t last);
// The indent of a line in screen columns.
int indent_of_buffer_line(linenr_t lnum, buffer_rec *buf);
// The width at which text is formatted.
int format_text_width(int flag);
