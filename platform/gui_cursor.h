// Cursor and mouse-pointer shapes.
#pragma once

#include "platform.h"
#include "platform/gui_window.h"

// A table with start-up rows, refilled from 'guicursor' and 'mouseshape'
// and read by the cursor drawing: indexed directly.
extern shape_entry_rec shape_table[SHAPE_COUNT];
// The shape_table row for the current state, for the pointer or the cursor.
int shape_index_for_mode(int for_mouse);
// Parses 'mouseshape' (which 1) or 'guicursor' (which 2) into shape_table;
// an error message, and the table unchanged, when the value is wrong.
const char *shape_parse_setting(int which);
// Sets the pointer shape: row -1 the current mode's, -2 back to the mode's
// shape when the pointer shows an area shape, else that row's.
void shape_refresh_pointer(int row);
