// Tags and the tag stack.
#pragma once

#include "core.h"

extern int16_t split_postponed_size;   // -1 default, N rows: split for the tag
extern int16_t tag_preview_height;     // non-zero: show the tag in the preview window
// Forgets the last searched tag name.
void tag_forget_last_name(void);
// After a help file was loaded into the current buffer.
void help_buffer_prepare(void);
