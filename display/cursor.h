// Cursor validity: cached screen positions of the cursor, the top line
// that follows the cursor with 'scrolloff', and the cursor's screen cell.
#pragma once

#include "display.h"

// Makes the current window's cursor valid for its buffer.
void cursor_clamp(void);

// Makes the top line follow the cursor.
void view_scroll_to_cursor(void);
// Makes the cursor's screen position valid.
void view_ensure_cursor_pos(void);
// Recomputes the wanted column when it is stale.
void view_sync_wanted_col(void);
// A line position used while stepping up or down through the window.
struct line_offset_rec {
    linenr_t lnum;
    int32_t fill;
    int32_t height;
};

// Not 0: 'scrolloff' plus one to use instead of the option; read by the
// cursor and the scroll code, which are separate files.
extern int16_t scrolloff_override;

void view_mark_cursor_stale(void);
void view_mark_cursor_stale_win(window_rec *wp);
void view_mark_cursor_rows_stale(void);
void view_mark_cursor_rows_stale_win(window_rec *wp);
void view_mark_botline_stale(void);
void view_mark_botline_stale_win(window_rec *wp);
void view_mark_botline_exact_stale_win(window_rec *wp);
void view_layout_changed_cur(void);
// The same for wp: nothing cached is trusted, the window is redrawn whole.
void view_layout_changed_win(window_rec *wp);
void view_redraw_after_topline(void);
void view_place_line_at_top(linenr_t lnum, window_rec *wp);
// Sets the top line and filler rows of wp from outside the scrolling code
// (a load, a reload, a window given back): nothing cached stays trusted.
void view_set_topline_win(window_rec *wp, linenr_t lnum, int32_t fill);
void view_note_cursor_moved(window_rec *wp);
void view_ensure_virtcol(void);
void view_ensure_virtcol_win(window_rec *wp);
void view_ensure_cursor_line_height(void);
void view_ensure_cursor_line_row(void);
void view_ensure_botline(void);
void view_ensure_botline_win(window_rec *wp);
void view_ensure_cursor_col(void);
int view_cursor_pos_is_valid(void);
void view_scroll_to_cursor_draw(void);
void view_compute_botline(window_rec *wp);
void view_compute_cursor_line_row(int do_botline, window_rec *wp);
void view_compute_cursor_screen_pos(int may_scroll);
// Moves the skip column of wp back to the start of a screen row of the top
// line when the rows' width changed; 1 when it moved.
int view_fit_skipcol(window_rec *wp);
void view_set_empty_rows(int used, window_rec *wp);
int view_text_offset(window_rec *wp);
int view_text_offset_cur(void);
int view_wrap_number_offset(window_rec *wp);
int view_wrap_number_offset_cur(void);
int view_scrolljump_amount(void);
int view_cursor_in_top_margin(void);

// Scrolls the current window so that the cursor line is at the top (with
// 'scrolloff') or at the bottom.
void view_cursor_line_to_top(int min_scroll, int always);
void view_cursor_line_to_bottom(int min_scroll, int set_topbot);
