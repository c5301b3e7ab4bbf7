// Mouse positions, window focus and the cursor shape.
#pragma once

#include "core.h"

struct window_rec;

// Flags for ui_mouse_jump.
constexpr int MJ_KEEP_WINDOW = 0x01;            // a drag: stay in the current window
constexpr int MJ_SET_VISUAL = 0x02;             // start Visual mode at the old cursor
constexpr int MJ_MAY_STOP_VISUAL_MOVED = 0x04;  // act only when the mouse moved
constexpr int MJ_SET_ONLY = 0x08;               // only remember the position
constexpr int MJ_END_VISUAL = 0x10;             // a click elsewhere ends Visual mode
constexpr int MJ_RELEASED = 0x20;               // the button was released
// Result bits of ui_mouse_jump.
constexpr int MJ_IN_BUFFER = 0x01;
constexpr int MJ_IN_STATUS_LINE = 0x02;
constexpr int MJ_IN_SEP_LINE = 0x04;
constexpr int MJ_IN_OTHER_WIN = 0x08;
constexpr int MJ_CURSOR_MOVED = 0x100;
constexpr int MJ_FOLD_CLOSE = 0x200;
constexpr int MJ_FOLD_OPEN = 0x400;

// The mouse state: the last position, a status-line or separator drag,
// and the focus check.
struct mouse_state_rec {
    int16_t ui_mouse_last_row = -1, ui_mouse_last_col = -1;
    int16_t ui_drag_status_rows = 0, ui_drag_sep_cols = 0, ui_drag_moved = 0;
    window_rec *ui_drag_window = nullptr;
    int16_t ui_mouse_past_bottom = 0, ui_mouse_past_eol = 0;
    int32_t focus_last_check_time = 0;
};
extern mouse_state_rec mouse_state;

// Puts every member of mouse_state back to its start-up value (it owns
// nothing): for a clean start.
void mouse_state_reset(void);

// Moves the cursor to the mouse position (mouse_row, mouse_col) by the MJ_
// flags; drags status lines and separators; returns the MJ_ result bits.
// *past_line is set when the column lies past the end of the line.
int ui_mouse_jump(int flags, int button, int *past_line);
// The window at a screen position; the row and column become relative to it.
window_rec *ui_window_at_pos(int *rowp, int *colp);
// A window-relative position to a line and a virtual column; TRUE when the
// row lies below the last line.
int ui_mouse_comp_pos(window_rec *wp, int *rowp, int *colp, linenr_t *lnump);
// The buffer position under the mouse in the current window: 1 and *mpos,
// MJ_IN_STATUS_LINE on a status line or below the text, MJ_IN_SEP_LINE on
// a separator, 0 elsewhere.
int ui_mouse_text_pos(pos_rec *mpos);
// Whether 'mouse' enables the mouse for a mode letter ("nvicrh").
int term_mouse_enabled_for(int letter);
// 'mousemodel' pops up a menu on a right click.
int term_right_click_pops_menu(void);
