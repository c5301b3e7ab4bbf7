// Cursor and column helpers of the editing engine.
#pragma once

#include "display.h"

// The byte at a position of the current buffer.
int char_at_pos(pos_rec *pos);
// TRUE when the indent of the cursor line reaches the cursor column + extra.
int cursor_in_indent(int extra);
int insertmode_may_restart(void);
int virtedit_in_effect(void);
colnr_t cursor_vcol(void);
int vcol_of_cursor_line_col(colnr_t col, colnr_t vcol_offset);
int cursor_to_vcol(int want_vcol);
int cursor_to_vcol_padded(int want_vcol);
int pos_to_vcol(int want_vcol, pos_rec *pos);
int pos_to_vcol_core(int pad, int exact_fit, int want_vcol, pos_rec *pos);
int pos_next_char(pos_rec *pos);
int pos_prev_char(pos_rec *pos);
int pos_next_char_skip_eol(pos_rec *pos);
int pos_prev_char_skip_eol(pos_rec *pos);
int cursor_next_char(void);
int cursor_prev_char(void);
void cursor_clamp_line(void);
void cursor_clamp_col(void);
// A virtual offset is kept only where virtual editing is allowed, and only
// past the end of the line or inside a character of more cells (a Tab):
// one that reaches past the cursor's character (its column was put on
// another character, or the text under it changed) moves the cursor onto
// the character drawn at its cell, so that what the cursor acts on is what
// it is drawn on.
void cursor_settle_virtual_offset(void);
void cursor_back_from_eol(void);
int cursor_into_visible_columns(void);
// Cursor movement of Insert mode and the Normal commands.
void cursor_line_begin(int flags);
// Up to n steps right or left of the cursor (a character, a cell with
// virtual editing) at once, as many one-steps would go: the steps taken,
// 0 when it cannot move. With 'wrap' and virtual editing the steps past
// the line's last screen row are taken where the cursor stops.
int32_t cursor_steps_right(int32_t n);
int32_t cursor_steps_left(int32_t n);
// One step right or left; FALSE when the cursor cannot move.
int cursor_one_right(void);
int cursor_one_left(void);
int cursor_lines_up(int32_t n, int update_topline);
int cursor_lines_down(int32_t n, int update_topline);

// The indent of a line in screen columns.
int indent_of_buffer_line(linenr_t lnum, buffer_rec *buf);
// The width at which text is formatted.
int format_text_width(int flag);

// Screen rows of buffer lines in a window.
int line_screen_rows_win(linenr_t lnum, int limit, window_rec *wp);
int line_screen_rows_filler(linenr_t lnum, int limit, window_rec *wp);
int line_screen_rows(linenr_t lnum);
int line_screen_rows_cur(linenr_t lnum);
int line_screen_rows_to_col(linenr_t lnum, colnr_t col, window_rec *wp);
int line_screen_rows_nofold(window_rec *wp, linenr_t lnum);
int line_range_screen_rows(window_rec *wp, linenr_t first, linenr_t last);
