// The modeless selection and the clipboard selection.
#pragma once

#include "core.h"

// The clipboard: whether it can be used, the selection that was offered
// to it (a Visual area in buffer positions, or screen cells: row in lnum,
// column in col) and the state of a modeless selection.
struct clip_rec {
    int16_t available;
    int16_t owned;
    pos_rec start, end;
    int16_t visual_mode;
    int16_t origin_row, origin_start_col, origin_end_col;
    int16_t word_start_col, word_end_col;
    pos_rec prev;
    int16_t state;    // 0 cleared, 1 being made, 2 done
    int16_t mode;     // 0 by character, 1 by word, 2 by line
    int16_t format;   // the private clipboard format
};
extern clip_rec clip_state;

// Makes the clipboard available (1) or not (0).
void clip_init_state(int available);
void clip_take_ownership(clip_rec *cbd);
// Empties the clipboard register and gives up the system clipboard.
void clip_lose_ownership(clip_rec *cbd);
// The clipboard register to the system clipboard and back.
void clip_send_to_os(clip_rec *cbd);
void clip_fetch_from_os(clip_rec *cbd);
// 'a' in 'guioptions' or "autoselect" in 'clipboard'.
int clip_autoselect_on(void);
// Offers the Visual area to the clipboard when it changed.
void clip_update_visual_selection(void);
// Yanks the Visual area into the clipboard and sends it out.
void clip_own_visual(void);
// clip_own_visual when autoselect is on (an operator or Visual mode ends).
void clip_autoselect_visual(void);
// -1, 0 or 1 as row1/col1 lies before, on or after row2/col2.
int clip_compare_pos(int row1, int col1, int row2, int col2);

// The modeless selection of screen cells.
void clip_modeless_start(int col, int row, int repeated);
void clip_modeless_extend(int button, int col, int row, int repeated);
void clip_modeless_clear(void);
// A mouse key for the modeless selection (mouse_row, mouse_col).
void clip_mouse_select(int button, int is_click, int is_drag);
// Copies the selected cells into the clipboard register and sends them.
void clip_copy_modeless(int both);
// CTRL-Y where the mouse selects cells: copies a finished modeless
// selection (1), 0 when there is none, -1 while one is being made.
int clip_modeless_copy_key(void);
// Clears a finished selection overlapping the rows before they change.
void clip_clear_in_rows(int row1, int row2);
// Inverts again the part of a redrawn piece of a row inside the selection.
void clip_redraw_in_cells(int row, int col, int count);
// The screen scrolled up by rows.
void clip_modeless_rows_scrolled(int rows);
