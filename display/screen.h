// Screen image, the update driver and drawing windows and lines.
#pragma once

#include "core.h"

// Writes at most max bytes (-1: all) of text from row, col in attr.
void screen_write_text_len(int max, int row, int col, const char_u *text, int attr);
// Clears the display and the screen image.
void screen_erase_all(void);
