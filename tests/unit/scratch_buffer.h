// A scratch buffer without a swap file shown in the current window, for
// the tests of change tracking, undo and marks.
#pragma once

#include <string>

#include "core/memory.h"
#include "display/window.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/undo.h"

// Makes a listed buffer current in `win` (with `other` after it when
// given); NULL when that fails.
inline buffer_rec *scratch_buffer_open(window_rec *win, window_rec *other)
{
    current_window = window_state.first_window = window_state.last_window = win;
    if (other != nullptr) {
        win->next = other;
        other->prev = win;
        window_state.last_window = other;
    }
    buffer_rec *buf = buf_find_or_create(nullptr, nullptr, 0, BLN_LISTED);
    if (buf == nullptr)
        return nullptr;
    current_buffer = buf;
    win_set_buffer(win, buf);
    buf->window_count = 1;
    if (other != nullptr) {
        win_set_buffer(other, buf);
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
    for (window_rec *w = window_state.first_window; w != nullptr; w = w->next)
        win_set_buffer(w, nullptr);
    while (buffer_state.buffer_list_head != nullptr) {
        buffer_rec *b = buffer_state.buffer_list_head;
        // (a window another test left showing it lets go too)
        while (b->first_showing != nullptr)
            win_set_buffer(b->first_showing, nullptr);
        b->window_count = 0;
        buf_wipe_out(b, 0);
    }
    current_buffer = nullptr;
    current_window = window_state.first_window = window_state.last_window = nullptr;
    buffer_state.next_buffer_number = 1;
}

// One random change of buf (shown in win), saved for undo and reported as
// the editor reports it: 1 to max_insert new lines, 1 to max_delete lines
// deleted (when there are more than ten), a line changed, two lines joined,
// or an undo. pick(n) gives a number below n, make_line() a new line.
template <typename Pick, typename MakeLine>
inline void scratch_random_edit(buffer_rec *buf, window_rec *win, Pick pick, MakeLine make_line,
                                linenr_t max_insert, linenr_t max_delete)
{
    linenr_t count = buf->line_store.line_count;
    linenr_t l = 1 + pick((int)count);
    int kind = pick(10);
    if (kind < 3) {
        linenr_t n = max_insert > 1 ? 1 + pick((int)max_insert) : 1;
        u_save_range(l, l + 1);
        for (linenr_t i = 0; i < n; ++i)
            ml_insert_line(l, const_cast<char_u *>(reinterpret_cast<const char_u *>(make_line().c_str())), 0, 0);
        chg_lines_appended_marks(l, n);
    } else if (kind < 5 && count > 10) {
        linenr_t n = 1 + pick((int)max_delete);
        if (l + n - 1 > count)
            n = count - l + 1;
        u_save_lines_delete(l, n);
        for (linenr_t i = 0; i < n; ++i)
            ml_remove_line(l, 0);
        chg_lines_deleted_marks(l, n);
    } else if (kind < 7) {
        u_save_range(l - 1, l + 1);
        ml_set_line(l, const_cast<char_u *>(reinterpret_cast<const char_u *>(make_line().c_str())), 1);
        chg_line_bytes(l, 0);
    } else if (kind < 9 && l < count) {
        std::string joined = std::string((const char *)ml_get(buf, l, 0)) + (const char *)ml_get(buf, l + 1, 0);
        u_save_range(l - 1, l + 2);
        ml_set_line(l, const_cast<char_u *>(reinterpret_cast<const char_u *>(joined.c_str())), 1);
        ml_remove_line(l + 1, 0);
        chg_lines_range(l, 0, l + 2, -1);
    } else {
        u_undo_command(1);
    }
    if (win->cursor.lnum > buf->line_store.line_count)
        win->cursor.lnum = buf->line_store.line_count;
    u_sync_point(0);
}
