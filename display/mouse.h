// Mouse positions, window focus and the cursor shape.
#pragma once

#include "core.h"

// Moves the cursor to the mouse position; returns the result bits.
int ui_mouse_jump(int flags, int button, int *past_line);
