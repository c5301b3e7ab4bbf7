// Word and WORD motions: "w", "b", "e", "ge" and their capital forms, by
// the class of the character under the cursor.
#include <cstring>

#include "core/charclass.h"
#include "display/fold.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

static pos_rec &cur(void) { return current_window->cursor; }

int char_class_at_cursor(void)
{
    int c = ml_get_cursor_line()[cur().col];
    if (c == 0 || c == ' ' || c == '\t')
        return 0;
    if (search_state.word_motion_bigword)
        return 1;
    return char_is_keyword(c) ? 2 : 1;
}

// Moves the cursor while its class is cls; 1 when it hit the start or end
// of the buffer.
int skip_class_chars(int cls, int dir)
{
    while (char_class_at_cursor() == cls)
        if ((dir > 0 ? cursor_next_char() : cursor_prev_char()) == -1)
            return 1;
    return 0;
}

static int on_empty_line(void) { return cur().col == 0 && *ml_get_cursor_line() == 0; }

// A closed fold is one line to a word motion: from inside one the motion
// starts at the end of its last line going forward, at column 0 of its
// first line going back.
static void leave_closed_fold(int dir)
{
    linenr_t first, last;
    if (!fold_closed_at(cur().lnum, &first, &last))
        return;
    if (dir > 0) {
        cur().lnum = last;
        cur().col = static_cast<colnr_t>(std::strlen(reinterpret_cast<const char *>(ml_get_cursor_line())));
    } else {
        cur().lnum = first;
        cur().col = 0;
    }
    cur().coladd = 0;
}

int motion_word_forward(int32_t count, int bigword, int stop_at_eol)
{
    cur().coladd = 0;
    search_state.word_motion_bigword = (int16_t)bigword;
    linenr_t last = current_buffer->line_store.line_count;
    while (--count >= 0) {
        leave_closed_fold(1);
        int c0 = char_class_at_cursor();
        int on_last = cur().lnum == last;
        int r = cursor_next_char();
        if (r == -1 || (r >= 1 && on_last))
            return 0;
        // For an operator the last word ends its line: a first step onto
        // the line end (from the line's last character) or onto the next
        // line (from an empty line) ends the motion there, as the steps
        // below do. A one-letter word is no different from a longer one.
        if (r >= 1 && count == 0 && stop_at_eol)
            return 1;
        if (c0 != 0) {
            while (char_class_at_cursor() == c0) {
                r = cursor_next_char();
                if (r == -1 || (r >= 1 && count == 0 && stop_at_eol))
                    return 1;
            }
        }
        while (char_class_at_cursor() == 0) {
            if (on_empty_line())
                break;
            r = cursor_next_char();
            if (r == -1 || (r >= 1 && count == 0 && stop_at_eol))
                return 1;
        }
    }
    return 1;
}

int motion_word_backward(int32_t count, int bigword, int stop_at_start)
{
    cur().coladd = 0;
    search_state.word_motion_bigword = (int16_t)bigword;
    while (--count >= 0) {
        leave_closed_fold(-1);
        int c0 = char_class_at_cursor();
        if (cursor_prev_char() == -1)
            return 0;
        if (stop_at_start && c0 != 0 && char_class_at_cursor() != c0) {
            cursor_next_char();
        } else {
            int hit_start = 0;
            while (char_class_at_cursor() == 0) {
                if (on_empty_line())
                    break;
                if (cursor_prev_char() == -1) {
                    hit_start = 1;
                    break;
                }
            }
            if (hit_start)
                return 1;
            if (!on_empty_line()) {
                if (skip_class_chars(char_class_at_cursor(), -1))
                    return 1;
                cursor_next_char();
            }
        }
        stop_at_start = 0;
    }
    return 1;
}

int motion_word_end_forward(int32_t count, int bigword, int stop_early, int stop_at_empty)
{
    cur().coladd = 0;
    search_state.word_motion_bigword = (int16_t)bigword;
    while (--count >= 0) {
        leave_closed_fold(1);
        int c0 = char_class_at_cursor();
        if (cursor_next_char() == -1)
            return 0;
        if (char_class_at_cursor() == c0 && c0 != 0) {
            if (skip_class_chars(c0, 1))
                return 0;
        } else if (stop_early && c0 != 0) {
            cursor_prev_char();
            stop_early = 0;
            continue;
        } else {
            int stopped = 0;
            while (char_class_at_cursor() == 0) {
                if (stop_at_empty && on_empty_line()) {
                    stopped = 1;
                    break;
                }
                if (cursor_next_char() == -1)
                    return 0;
            }
            if (stopped)
                continue;
            if (skip_class_chars(char_class_at_cursor(), 1))
                return 0;
        }
        cursor_prev_char();
        stop_early = 0;
    }
    return 1;
}

int motion_word_end_backward(int32_t count, int bigword, int stop_at_eol)
{
    cur().coladd = 0;
    search_state.word_motion_bigword = (int16_t)bigword;
    while (--count >= 0) {
        int c0 = char_class_at_cursor();
        int r = cursor_prev_char();
        if (r == -1)
            return 0;
        if (r == 1 && stop_at_eol)
            return 1;
        if (c0 != 0) {
            while (char_class_at_cursor() == c0) {
                r = cursor_prev_char();
                if (r == -1 || (r == 1 && stop_at_eol))
                    return 1;
            }
        }
        while (char_class_at_cursor() == 0) {
            if (on_empty_line())
                break;
            r = cursor_prev_char();
            if (r == -1 || (r == 1 && stop_at_eol))
                return 1;
        }
    }
    return 1;
}
