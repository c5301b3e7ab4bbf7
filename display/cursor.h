// Cursor validity, the top line and the cursor position on the screen.
#pragma once

#include "core.h"

// Makes the current window's cursor valid for its buffer.
void cursor_clamp(void);
