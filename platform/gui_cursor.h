// Cursor and mouse-pointer shapes.
#pragma once

#include "platform.h"

extern shape_entry_rec shape_table[SHAPE_COUNT];
int shape_index_for_mode(int for_mouse);
