// A scratch buffer without a swap file shown in the current window, for
// the tests of change tracking, undo and marks.
#pragma once

#include "core/memory.h"
#include "display/window.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/undo.h"

// Makes a listed buffer current in `win` (with `other` after it when
// given); NULL when that fails.
inline buffer_rec *scratch_buffer_open(window_rec *win, window_rec *other)
{
    current_window = first_window = last_window = win;
    if (other != nullptr) {
        win->next = other;
        other->prev = win;
        last_window = other;
    }
    buffer_rec *buf = buf_find_or_create(nullptr, nullptr, 0, BLN_LISTED);
    if (buf == nullptr)
        return nullptr;
    current_buffer = buf;
    win->buffer = buf;
    buf->window_count = 1;
    if (other != nullptr) {
        other->buffer = buf;
        buf->window_count = 2;
    }
    buf->p_swapfile = 0;
    buf->p_modifiable = 1;
    if (ml_create(buf) != 1)
        return nullptr;
    buf->flags &= static_cast<uint16_t>(~BF_NEVERLOADED);
    win->cursor = pos_rec{1, 0, 0};
    return buf;
}

// Frees the undo tree and every buffer; no window is left.
inline void scratch_buffer_close(buffer_rec *buf)
{
    if (buf != nullptr)
        u_free_all(buf);
    // The test's windows let go of the buffers first: a buffer a window
    // still shows is kept, and the loop below would never end.
    for (window_rec *w = first_window; w != nullptr; w = w->next)
        w->buffer = nullptr;
    while (buffer_list_head != nullptr) {
        buffer_list_head->window_count = 0;
        buf_wipe_out(buffer_list_head, 0);
    }
    current_buffer = nullptr;
    current_window = first_window = last_window = nullptr;
    next_buffer_number = 1;
}
