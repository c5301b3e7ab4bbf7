// Display cells of bytes and lines, and virtual columns of positions.
#pragma once

#include "core.h"

struct window_rec;

int byte_cells(int b);
int ptr_cells(const char_u *p);
int char_cells(int c);
int str_cells(const char_u *s);
int str_cells_len(int n, const char_u *s);
int char_tab_cells(int col, const char_u *p);
// Cells of byte b of a buffer line drawn in the window.
int win_byte_cells(int b, window_rec *win);
int win_char_tab_cells(int col, const char_u *p, window_rec *win);
int char_wrap_cells(int col, const char_u *p);
int char_wrap_cells_adv(int col, char_u **pp);
int line_cells(const char_u *text);
int win_line_cells(int len, const char_u *text, window_rec *win);
int win_char_wrap_cells(int col, int *head, const char_u *p, window_rec *win);
// With 'linebreak': the cells of the break character at p starting at
// virtual column col when the word after it does not fit in the row, so
// that it fills the row ('showbreak' before it included); 0 otherwise.
int win_linebreak_cells(int col, const char_u *p, window_rec *win);
void pos_virtual_cols(window_rec *win, const pos_rec *pos, int *start, int *cursor, int *end);
void pos_virtual_cols_in_line(window_rec *win, const char_u *line, const pos_rec *pos,
                              int *start, int *cursor, int *end);
void pos_virtual_cols_ve(window_rec *win, const pos_rec *pos, int *start, int *cursor,
                         int *end);
int pos_virtual_col_nolist(const pos_rec *pos);
void pos_range_virtual_cols(window_rec *win, const pos_rec *pos1, const pos_rec *pos2,
                            int *left, int *right);
