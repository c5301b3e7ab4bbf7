// A scratch buffer for the syntax tests: letters, digits and "_" are its
// keyword characters.
#pragma once

#include <cctype>

#include "scratch_buffer.h"

inline buffer_rec *syntax_test_buffer(window_rec *win, window_rec *other)
{
    buffer_rec *buf = scratch_buffer_open(win, other);
    if (buf != nullptr)
        for (int c = 0; c < 256; ++c)
            if (isalnum(c) || c == '_')
                buf->keyword_chars[c >> 3] |= (uint8_t)(1 << (c & 7));
    return buf;
}
