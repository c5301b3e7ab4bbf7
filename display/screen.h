// The screen image (one character and one attribute per cell), cell
// output that sends only what differs, and the screen update driver.
#pragma once

#include "display.h"

// Attribute bits of plain attribute numbers (1 to 63).
constexpr int ATTR_INVERSE = 0x01;
constexpr int ATTR_BOLD = 0x02;
constexpr int ATTR_ITALIC = 0x04;
constexpr int ATTR_UNDERLINE = 0x08;
constexpr int ATTR_UNDERCURL = 0x10;
constexpr int ATTR_STANDOUT = 0x20;
constexpr int ATTR_COMBINED = 64;   // and above: combined-attribute tables

// The screen state: the image, what the terminal shows of attributes and
// cursor, and the update driver's counters.
struct screen_state_rec {
    // The image, allocated for screen_alloc_rows x screen_alloc_cols.
    char_u *screen_chars = nullptr;        // one byte per cell
    int16_t *screen_attrs = nullptr;       // one attribute per cell
    uint32_t *screen_row_offsets = nullptr; // cell index of each row's start
    char_u *screen_row_wraps = nullptr;    // a row's text goes on in the next row
    int32_t *screen_col_tabpage = nullptr; // per column of the tab line: its tab page
    int32_t screen_alloc_rows = 0, screen_alloc_cols = 0;
    int32_t screen_line_buf = 0;           // cell index of the line buffer row

    // The terminal.
    int16_t term_attr_active = 0;          // the attribute the terminal has on
    int16_t screen_output_attr_override = 0; // non-zero: cells are sent with this attribute
    int32_t screen_cursor_row = 9999, screen_cursor_col = 9999; // where the cursor is, 9999 not known
    int16_t screen_was_cleared = 0;        // the screen was cleared
    uint32_t screen_clear_count = 0;       // times the screen was cleared (wraps)

    // The update driver.
    int16_t screen_update_active = 0;      // a screen update runs
    int16_t drawing_format_depth = 0;      // a format or its expression is evaluated to be drawn
    uint32_t screen_update_count = 0;      // updates so far (ticks for the syntax cache; wraps)
    int16_t intro_checked = 0;             // the intro message was considered
};
extern screen_state_rec screen_state;
// Frees the image and puts the screen state back to its start-up value.
void screen_state_reset(void);

// Image: writing and filling.
void screen_write_text_len(int maxlen, int row, int col, const char_u *text, int attr);
void screen_write_text(int row, int col, int attr, const char_u *text);
void screen_write_char(int c, int row, int col, int attr);
void screen_char_at(int row, int col, int *attrp, char_u *bytes);
void screen_paint_rect(int start_row, int end_row, int start_col, int end_col,
                       int c1, int c2, int attr);
void screen_output_cell(uint32_t off, int row, int col);
void screen_output_rect(int row, int col, int height, int width, int invert);
void screen_output_rows(int first_row, int end_row, window_rec *wp);
void screen_line_flush(int row, int coloff, int endcol, int rlflag, int clear_width);
int screen_cells_differ(uint32_t off_from, uint32_t off_to, int cols);
void screen_attr_on(int attr);
void screen_attr_off(void);
void screen_reset_colors(void);
void screen_place_cursor(int row, int col);
void screen_forget_cursor_pos(void);
void screen_cursor_to_curwin(void);
int screen_code_usable(const char_u *code);
void screen_line_blank(uint32_t off, int count);
void screen_line_invalidate(uint32_t off, int count);
void screen_copy_window_row(int to_row, int from_row, window_rec *wp);
void screen_arrays_resize(int clear);
int screen_ensure_valid(int clear);
// TRUE when the image exists and matches 'lines' x 'columns'.
int screen_valid(void);
// A row or column limited to the image.
int ui_clamp_row(int row);
int ui_clamp_col(int col);
void screen_arrays_free(void);
void screen_clear_now(void);
void screen_erase_all(void);
void screen_pause_after_error(int check_scrolled);

// The update driver.
// Allocates the screen image for 'lines' x 'columns'.
void screen_adapt_to_size(void);
// Set while the screen update runs.
void screen_update_begin(void);
void screen_update_end(void);
void screen_redraw_line_now(linenr_t lnum, window_rec *wp);
void screen_redraw_buf_line_now(linenr_t lnum, buffer_rec *buf);
// Line lnum of buf is drawn again at the next update in every window of
// the tab page that shows it.
void screen_request_redraw_buf_line(linenr_t lnum, buffer_rec *buf);
void screen_draw_window_now(window_rec *wp);

// Drawing a window and its lines.
void screen_draw_window(window_rec *wp);
void screen_draw_fold_line(int fold_count, int row, linenr_t lnum, window_rec *wp);
void screen_draw_filler_rows(int row, int count, window_rec *wp);
void fold_column_text(int closed, linenr_t lnum, window_rec *wp, char_u *buf);
void screen_draw_window_end(int c1, int c2, int row, int endrow, int hl, window_rec *wp);
int win_has_sign_column(window_rec *wp);
void screen_line_put_text(int col, int count, int attr, const char_u *text);
int screen_draw_buffer_line(linenr_t lnum, int startrow, int endrow, int nochange, window_rec *wp);
// As screen_draw_buffer_line for a changed line whose rows from startrow on
// still show it as drawn before the change, which kept its first kept
// bytes: the rows the change did not reach are left as they are where the
// cells of the line depend only on the bytes before them.
int screen_draw_changed_line(linenr_t lnum, int startrow, int endrow, colnr_t kept, window_rec *wp);
void str_reverse_in_place(char_u *s);
