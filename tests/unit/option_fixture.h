// A first window and buffer with their option values, as start-up leaves
// them after a user initialisation file, for the option tests. Set up once
// per test program.
#pragma once

#include "core/memory.h"
#include "core/option.h"
#include "display/window.h"
#include "storage/buffer.h"

inline window_rec option_fixture_window;
inline buffer_rec option_fixture_buffer;

inline void option_fixture_init()
{
    // Tests with windows and buffers of their own leave none behind: the
    // fixture's come back for every test that asks.
    if (current_window == nullptr) {
        current_window = &option_fixture_window;
        window_state.first_window = &option_fixture_window;
    }
    if (current_buffer == nullptr)
        current_buffer = &option_fixture_buffer;
    static bool done = false;
    if (done)
        return;
    done = true;
    if (io_buffer == nullptr)
        io_buffer = static_cast<char_u *>(mem_alloc(IO_BUFFER_SIZE));
    if (name_buffer == nullptr)
        name_buffer = static_cast<char_u *>(mem_alloc(NAME_BUFFER_SIZE));
    option_fixture_window.buffer = &option_fixture_buffer;
    option_fixture_window.syntax_block = &option_fixture_buffer.syntax_block;
    opt_init_defaults();
    // As after a user initialisation file: the values other tests expect.
    opt_nocompatible_for_init_file(nullptr, nullptr);
}
