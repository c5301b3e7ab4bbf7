// The modeless selection and the clipboard selection.
#pragma once

#include "core.h"

void clip_clear_in_rows(int row1, int row2);
void clip_redraw_in_cells(int row, int col, int count);
void clip_modeless_rows_scrolled(int rows);
// Makes the clipboard available (1) or not (0).
void clip_init_state(int available);

void clip_modeless_clear(void);
int clip_autoselect_on(void);
void clip_update_visual_selection(void);
