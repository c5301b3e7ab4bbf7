// Cursor validity, the top line and the cursor position on the screen.
#pragma once

#include "core.h"

// Makes the current window's cursor valid for its buffer.
void cursor_clamp(void);

// Makes the top line follow the cursor.
void view_scroll_to_cursor(void);
// Makes the cursor's screen position valid.
void view_ensure_cursor_pos(void);
// Recomputes the wanted column when it is stale.
void view_sync_wanted_col(void);
