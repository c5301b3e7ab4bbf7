// Public records of buffers, text storage and files.
#pragma once

#include "core.h"

struct window_rec;

// One buffer: its text (line store), names, flags, marks, undo state,
// buffer-local options, syntax block and variables.
struct buffer_rec {
    buffer_rec *next;
    buffer_rec *prev;
    int fnum;              // buffer number
    linenr_t line_count;   // lines in the buffer
};
