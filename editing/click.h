// Mouse keys in the text: clicks, drags, multiple clicks, the middle and
// right buttons, the tab-page line.
#pragma once

#include "editing.h"

struct window_rec;

// The state of mouse keys in the text.
struct click_state_rec {
    int16_t click_ignore_mouse_option = 0;   // the next event ignores 'mouse'
    int16_t click_seen = 0;                  // a press was seen: drags and releases count
    int16_t click_drag_status = 0;           // a status line is being dragged
    int16_t click_drag_separator = 0;        // a vertical separator is being dragged
    pos_rec click_orig_cursor = {};          // where a multi-click selection started
};
extern click_state_rec click_state;

// Puts every member of click_state back to its start-up value (it owns
// nothing): for a clean start.
void click_state_reset(void);

// Handles one mouse-button key: dir -1 puts before, 1 after; fixindent
// adjusts the indent of a put; oap may be null. TRUE when the cursor moved.
int click_handle_event(int c, int dir, int fixindent, int32_t count, oparg_rec *oap);
// Moves pos to the start / end of its run of characters of one class.
void click_word_start(pos_rec *pos);
void click_word_end(pos_rec *pos);
// 0 blank, 2 keyword character, 1 operator character, else the character.
int click_char_class(const char_u *p);
// A wheel key acts in the window under the pointer: when the GUI knows the
// pointer's cell, that window and its buffer become current meanwhile.
// Returns the window that was current, for click_wheel_window_leave.
window_rec *click_wheel_window_enter(void);
// Marks the scrolled window's status line and makes old current again.
void click_wheel_window_leave(window_rec *old);
