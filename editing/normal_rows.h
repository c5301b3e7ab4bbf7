// Screen rows of buffer lines and the editing state the screen reads.
#pragma once

#include "display.h"

// Declarations only: row counts for a single line, with or without a given window, and for a range
// from first to last, beside mode, Visual and key variables that are defined elsewhere.
int line_screen_rows_win(linenr_t lnum, int limit, window_rec *wp);
int line_screen_rows_filler(linenr_t lnum, int limit, window_rec *wp);
int line_screen_rows(linenr_t lnum);
int line_screen_rows_cur(linenr_t lnum);
int line_range_screen_rows(window_rec *wp, linenr_t first, linenr_t last);

extern int16_t editor_mode;
extern int16_t key_typed;
extern int16_t dollar_col;
extern int16_t insert_restart_cmd;
extern int16_t visual_active, visual_select, visual_mode_char;
extern pos_rec visual_start;

int typeahead_key_available(void);
int virtedit_in_effect(void);
void cursor_clamp(void);
