// A scratch buffer for the syntax tests: letters, digits and "_" are its
// keyword characters.
#pragma once

#include <cctype>

#include <gtest/gtest.h>

#include "core_test_support.h"
#include "scratch_buffer.h"
#include "syntax/synintern.h"

inline buffer_rec *syntax_test_buffer(window_rec *win, window_rec *other)
{
    buffer_rec *buf = scratch_buffer_open(win, other);
    if (buf != nullptr)
        for (int c = 0; c < 256; ++c)
            if (isalnum(c) || c == '_')
                buf->keyword_chars[c >> 3] |= (uint8_t)(1 << (c & 7));
    return buf;
}

// A fixture with that buffer in one window; the syntax state is forgotten
// after each test.
struct SyntaxBufferTest : ::testing::Test {
    window_rec win{};
    buffer_rec *buf = nullptr;

    void SetUp() override
    {
        core_test_reset();
        buf = syntax_test_buffer(&win, nullptr);
        ASSERT_NE(buf, nullptr);
    }
    void TearDown() override
    {
        scratch_buffer_close(buf);
        syn_state_forget();
    }
};
