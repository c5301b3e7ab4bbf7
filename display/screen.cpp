// The screen image and cell output: every drawing operation writes into
// the image and sends only the cells whose character or attribute differ.
#include "display/screen.h"

#include <cstdio>
#include <cstring>

#include "display/window.h"
#include "display/redraw.h"
#include "display/term.h"
#include "display/termout.h"
#include "display/cursor.h"
#include "display/statusline.h"
#include "display/input.h"
#include "display/selection.h"
#include "core/memory.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "syntax/highlight.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "excmd/cmdline.h"

// Keeps an in-memory copy of the display, one character and one attribute per cell, and compares
// it with each new drawing so that unchanged cells are mostly not sent. Callers build a row in the
// spare line buffer behind the last image row and hand it to screen_line_flush, or write text and
// fills directly; both end in screen_output_cell, which sets the attribute, places the cursor and
// puts out the byte. All of this shares screen_state: the arrays, the last known cursor position
// and the active attribute must match the real terminal. screen_arrays_resize has to create the
// arrays first, and a NULL screen_chars makes the drawing functions return early.
screen_state_rec screen_state;

// Set while the arrays are being replaced, so that a nested call coming from the window fitting or
// the allocation returns without touching them.
static int screen_resize_busy;      // guards screen_arrays_resize
// Keeps repeated failures quiet while there is no image; a successful allocation sets it back to
// 0, so a later failure is reported again.
static int screen_oom_reported;     // the image's out-of-memory message shown

static inline int gui_running(void)
{
    return !gui_not_active();
}

// The attribute of a cell as sent: unknown cells count as normal.
static inline int cell_attr_bits(int attr)
{
    if (attr >= ATTR_COMBINED)
        return ATTR_BOLD;   // an entry of the tables may be bold: assume it is
    return attr < 0 ? 0 : attr;
}

// Sends one image cell; the last cell of the screen is never sent and is
// marked unknown instead.
void screen_output_cell(uint32_t off, int row, int col)
{
    // The offset is taken as given and must belong to this row and column; only the latter two are
    // checked against the image size.
    if (screen_state.screen_chars == NULL || row < 0 || col < 0 || row >= screen_state.screen_alloc_rows
        || col >= screen_state.screen_alloc_cols)
        return;
    // Output in the bottom right cell can make a terminal scroll. The attribute -1 differs from
    // the non-negative ones drawn, so the cell is seen as changed the next time something is
    // written there.
    if (row == screen_state.screen_alloc_rows - 1 && col == screen_state.screen_alloc_cols - 1
        && !msg_state.msg_right_to_left) {
        screen_state.screen_attrs[off] = -1;
        return;
    }
    // An override of 0 means none. The override changes what is sent but leaves the stored
    // attribute alone, so the image still holds the normal look of the cell.
    int attr = screen_state.screen_output_attr_override != 0 ? screen_state.screen_output_attr_override : screen_state.screen_attrs[off];
    if (attr < 0)
        attr = 0;
    // The old attribute ends before the cursor moves and the new one starts after it, because
    // screen_place_cursor may print characters from the image on its way and these must not take
    // the new attribute.
    if (attr != screen_state.term_attr_active) {
        screen_attr_off();
        screen_place_cursor(row, col);
        screen_attr_on(attr);
    } else {
        screen_place_cursor(row, col);
    }
    term_put_byte(screen_state.screen_chars[off]);
    // After the last column this equals the screen width, for example 80 after writing column 79.
    // screen_place_cursor then avoids relative motion, since terminals differ in where the cursor
    // is at that point.
    screen_state.screen_cursor_col++;
}

// Writes text from a column on, stopping at its end, at maxlen bytes or
// at the last column; only differing cells are stored and sent.
void screen_write_text_len(int maxlen, int row, int col, const char_u *text, int attr)
{
    if (screen_state.screen_chars == NULL || row < 0 || row >= screen_state.screen_alloc_rows || col < 0)
        return;
    uint32_t off = screen_state.screen_row_offsets[row] + (uint32_t)col;
    const char_u *p = text;
    // A negative maxlen means no limit but the NUL. The length is tested before the byte is read,
    // so text without a NUL is fine when maxlen is given.
    while (col < screen_state.screen_alloc_cols && (maxlen < 0 || p - text < maxlen) && *p != 0) {
        int c = *p;
        // With ex_mode_flag set, every cell is sent even if the image already matches.
        if (screen_state.screen_chars[off] != c || screen_state.screen_attrs[off] != attr || main_state.ex_mode_flag) {
            // (the next byte is looked at only within maxlen: the text
            // need not end in a NUL)
            if (gui_running() && col + 1 < screen_state.screen_alloc_cols
                && (maxlen < 0 || p + 1 - text < maxlen) && p[1] != 0) {
                // Replacing a bold cell in the GUI must also refresh its right neighbour. The
                // stored 0 cannot equal the next text byte, which was just checked to be nonzero,
                // so the next pass of the loop finds a difference and sends it.
                int old = screen_state.screen_attrs[off];
                if (old >= ATTR_COMBINED || (old > 0 && (cell_attr_bits(old) & ATTR_BOLD)))
                    screen_state.screen_chars[off + 1] = 0;
            }
            screen_state.screen_chars[off] = (char_u)c;
            screen_state.screen_attrs[off] = (int16_t)attr;
            screen_output_cell(off, row, col);
        }
        off++;
        col++;
        p++;
    }
}

void screen_write_text(int row, int col, int attr, const char_u *text)
{
    screen_write_text_len(-1, row, col, text, attr);
}

void screen_write_char(int c, int row, int col, int attr)
{
    // A character of 0 writes nothing, because the text loop stops at the NUL.
    char_u buf[2] = {(char_u)c, 0};
    screen_write_text_len(-1, row, col, buf, attr);
}

// Copies a cell's attribute and character (with a NUL) out of the image.
void screen_char_at(int row, int col, int *attrp, char_u *bytes)
{
    // Without an image or outside it, both outputs stay untouched, so the caller needs to set them
    // beforehand.
    if (screen_state.screen_chars == NULL || row < 0 || col < 0 || row >= screen_state.screen_alloc_rows
        || col >= screen_state.screen_alloc_cols)
        return;
    uint32_t off = screen_state.screen_row_offsets[row] + (uint32_t)col;
    *attrp = screen_state.screen_attrs[off];
    bytes[0] = screen_state.screen_chars[off];
    bytes[1] = 0;
}

// 1 when a terminal code may be used: not empty, and on a colour terminal
// outside the GUI with a background colour the terminal clears with it.
int screen_code_usable(const char_u *code)
{
    if (code == NULL || *code == 0)
        return 0;
    // Without the TC_UT capability, clearing would leave cells in the terminal's own background
    // instead of the configured one, so the callers write blanks cell by cell instead.
    if (!gui_running() && termout_state.term_color_count > 1 && highlight_state.term_normal_bg != 0)
        return *term_code(TC_UT) != 0;
    return 1;
}

// Fills a rectangle (ends exclusive): the first column of each row gets c1,
// the rest c2; blank runs to the row end use clear-to-end-of-line.
void screen_paint_rect(int start_row, int end_row, int start_col, int end_col,
                       int c1, int c2, int attr)
{
    // Ends beyond the image are cut back, while a negative start makes the whole call do nothing.
    if (end_row > screen_state.screen_alloc_rows)
        end_row = screen_state.screen_alloc_rows;
    if (end_col > screen_state.screen_alloc_cols)
        end_col = screen_state.screen_alloc_cols;
    if (screen_state.screen_chars == NULL || start_row >= end_row || start_col >= end_col || start_row < 0
        || start_col < 0)
        return;
    for (int row = start_row; row < end_row; row++) {
        uint32_t rowoff = screen_state.screen_row_offsets[row];
        int did_clear = 0;
        // Clear-to-end-of-line wipes everything to the right, so the rectangle must reach the last
        // column and be filled with blanks. The attribute must be 0, or on a terminal without
        // colours just bold or italic, which do not show on a blank.
        if (c2 == ' ' && end_col == opt_global.p_co && screen_code_usable(term_code_shown(TC_CE))
            && (attr == 0
                || (!gui_running() && termout_state.term_color_count <= 1 && attr < ATTR_COMBINED
                    && (attr & ~(ATTR_BOLD | ATTR_ITALIC)) == 0))) {
            // Cells that are already plain blanks are skipped, so the clear starts at the first
            // one that needs it. With start_col 10, c1 a blank and columns 10 to 14 already blank,
            // it starts at 15; if all are blank, nothing is sent.
            int col = start_col;
            if (c1 != ' ')
                col++;
            uint32_t off = rowoff + (uint32_t)col;
            while (col < end_col && screen_state.screen_chars[off] == ' ' && screen_state.screen_attrs[off] == 0) {
                col++;
                off++;
            }
            if (col < end_col) {
                screen_attr_off();
                screen_place_cursor(row, col);
                term_put_string(term_code_shown(TC_CE));
                // The cursor position is not relied on after the clear code, so the next placement
                // uses absolute motion.
                screen_forget_cursor_pos();
                // The image has to follow what the terminal just did, or later comparisons would
                // work with text that is gone.
                for (int c = col; c < end_col; c++) {
                    screen_state.screen_chars[rowoff + (uint32_t)c] = ' ';
                    screen_state.screen_attrs[rowoff + (uint32_t)c] = 0;
                }
            }
            // Set even when no code was sent, since the rest of the row is then known to be blank
            // either way.
            did_clear = 1;
        }
        int force_next = 0;
        int c = c1;
        for (int col = start_col; col < end_col; col++) {
            uint32_t off = rowoff + (uint32_t)col;
            if (screen_state.screen_chars[off] != c || screen_state.screen_attrs[off] != attr || force_next) {
                int old = screen_state.screen_attrs[off];
                // In the GUI a bold character that is overwritten forces the following cell out as
                // well, even when that cell already has the wanted content.
                force_next = gui_running() && screen_state.screen_chars[off] != ' '
                             && (old >= ATTR_COMBINED
                                 || (old > 0 && (cell_attr_bits(old) & ATTR_BOLD)));
                screen_state.screen_chars[off] = (char_u)c;
                screen_state.screen_attrs[off] = (int16_t)attr;
                if (!did_clear || c != ' ')
                    screen_output_cell(off, row, col);
            }
            // After a clear just the first column can still need c1; the other columns were
            // settled above. Without a clear, the loop goes on with c2 from the second column.
            if (col == start_col) {
                if (did_clear)
                    break;
                c = c2;
            }
        }
        // A row whose end has been painted over no longer runs on into the next one.
        if (end_col == opt_global.p_co)
            screen_state.screen_row_wraps[row] = 0;
        // Painting on the last screen row can overwrite the mode message, so it is marked for
        // showing again; an all-blank fill also makes a pending clear of the command line
        // unnecessary.
        if (row == opt_global.p_lines - 1) {
            statusline_state.mode_msg_dirty = 1;
            if (c1 == ' ' && c2 == ' ')
                statusline_state.cmdline_clear_pending = 0;
            if (start_col == 0)
                statusline_state.mode_msg_shown = 0;
        }
    }
}

// Sends again every cell of a rectangle, inverted with the flag.
void screen_output_rect(int row, int col, int height, int width, int invert)
{
    if (screen_state.screen_chars == NULL)
        return;
    // The previous override is put back at the end. Without the flag, an override set by a caller
    // stays in force during this call.
    int16_t saved = screen_state.screen_output_attr_override;
    if (invert)
        screen_state.screen_output_attr_override = ATTR_INVERSE;
    for (int r = row; r < row + height && r < screen_state.screen_alloc_rows; r++)
        for (int c = col; c < col + width && c < screen_state.screen_alloc_cols; c++)
            screen_output_cell(screen_state.screen_row_offsets[r] + (uint32_t)c, r, c);
    screen_state.screen_output_attr_override = saved;
    // Ends the last attribute used, so that inversion does not carry over into whatever is output
    // next.
    screen_attr_off();
}

// Sends rows again, the full width or only a window's columns.
void screen_output_rows(int first_row, int end_row, window_rec *wp)
{
    clip_clear_in_rows(first_row, end_row);
    if (wp == NULL)
        screen_output_rect(first_row, 0, end_row - first_row, screen_state.screen_alloc_cols, 0);
    else
        screen_output_rect(first_row, wp->col, end_row - first_row, wp->width, 0);
}

// 1 when count is positive and the first cells differ.
int screen_cells_differ(uint32_t off_from, uint32_t off_to, int cols)
{
    // The count is the number of cells left in the run. Zero or less gives 0, so a look-ahead at
    // the end of a run does not read the cell behind it; of the run itself just the first cell is
    // compared.
    if (cols <= 0)
        return 0;
    return screen_state.screen_chars[off_from] != screen_state.screen_chars[off_to]
           || screen_state.screen_attrs[off_from] != screen_state.screen_attrs[off_to];
}

// Copies the line buffer into a row, sending only what differs; clears
// the rest of the window up to the clear width and draws the separator.
void screen_line_flush(int row, int coloff, int endcol, int rlflag, int clear_width)
{
    if (screen_state.screen_chars == NULL || row < 0 || row >= screen_state.screen_alloc_rows)
        return;
    // The line buffer lies in the same arrays as the image, one row behind the last, so one pair
    // of offsets serves for comparing and copying.
    uint32_t off_from = (uint32_t)screen_state.screen_line_buf;
    uint32_t off_to = screen_state.screen_row_offsets[row] + (uint32_t)coloff;
    int col = 0;
    int redraw_this, redraw_next;
    int clear_next = 0;
    int last_redrawn = 0;
    clip_clear_in_rows(row, row + 1);
    // With a clear width of 20 and endcol 5, the text sits in columns 15 to 19 of the line buffer
    // and goes to the same columns of the window, while columns 0 to 14 are cleared. A negative
    // width places the text alike but leaves the leading part as it is.
    if (rlflag && clear_width != 0) {
        // A right-to-left row: its cells end at the right end of the line
        // buffer; the leading part is cleared with a positive clear width.
        int width = clear_width < 0 ? -clear_width : clear_width;
        if (clear_width > 0) {
            while (col < width - endcol && screen_state.screen_chars[off_to] == ' '
                   && screen_state.screen_attrs[off_to] == 0) {
                off_to++;
                col++;
            }
            if (col < width - endcol)
                screen_paint_rect(row, row + 1, col + coloff, width - endcol + coloff, ' ', ' ', 0);
        }
        // The loop over blanks has already moved off_to by col cells, so just the remaining
        // distance to the text is added. The source offset has not moved yet and takes the full
        // distance.
        off_to += (uint32_t)(width - endcol - col);
        col = width - endcol;
        off_from += (uint32_t)col;
        endcol = width;
    }
    // The decision for each cell is made one step ahead, so that the current cell can still be
    // sent for the sake of its right neighbour.
    redraw_next = screen_cells_differ(off_from, off_to, endcol - col);
    while (col < endcol) {
        redraw_this = redraw_next;
        redraw_next = (col + 1 < endcol)
                      && (clear_next || screen_cells_differ(off_from + 1, off_to + 1, endcol - col - 1));
        // In the GUI, when the right neighbour is about to change and is bold on the display so
        // far, the current cell is sent too, even if it is unchanged itself.
        if (gui_running() && redraw_next && col + 1 < endcol) {
            int nattr = screen_state.screen_attrs[off_to + 1];
            if (nattr >= ATTR_COMBINED ? (cell_attr_bits(nattr) & ATTR_BOLD)
                                       : (nattr > 0 && (nattr & ATTR_BOLD)))
                redraw_this = 1;
        }
        last_redrawn = redraw_this;
        if (redraw_this) {
            int old = screen_state.screen_attrs[off_to];
            if (!gui_running() && opt_global.p_wiv && old != 0 && old != screen_state.screen_attrs[off_from]) {
                screen_place_cursor(row, col + coloff);
                term_put_string(term_code_shown(TC_CE));
                screen_forget_cursor_pos();
                clear_next = 1;
                screen_state.term_attr_active = col > 0 ? screen_state.screen_attrs[off_to - 1] : 0;
                screen_attr_off();
            }
            screen_state.screen_chars[off_to] = screen_state.screen_chars[off_from];
            if (gui_running() && old > 0 && (cell_attr_bits(old) & ATTR_BOLD))
                clear_next = 1;
            screen_state.screen_attrs[off_to] = screen_state.screen_attrs[off_from];
            screen_output_cell(off_to, row, col + coloff);
        } else if (!gui_running() && opt_global.p_wiv) {
            if (col > 0 && screen_state.screen_attrs[off_to] == screen_state.screen_attrs[off_to - 1])
                screen_state.term_attr_active = 0;
            else
                screen_attr_off();
        }
        off_to++;
        off_from++;
        col++;
        if (!redraw_next)
            clear_next = 0;
    }
    if (!rlflag && clear_width > 0) {
        int start = col;
        // Blanks already on the display need no clearing, so the fill below starts at the first
        // cell that holds something else, and is skipped when there is none.
        while (col < clear_width && screen_state.screen_chars[off_to] == ' ' && screen_state.screen_attrs[off_to] == 0) {
            off_to++;
            col++;
        }
        if (col < clear_width) {
            if (gui_running() && start > 0 && (col > start || !last_redrawn)) {
                int a = screen_state.screen_attrs[off_to];
                if (a >= ATTR_COMBINED || (a > 0 && (a & ATTR_BOLD))) {
                    uint32_t last = screen_state.screen_row_offsets[row] + (uint32_t)(coloff + start - 1);
                    screen_output_cell(last, row, coloff + start - 1);
                }
            }
            screen_paint_rect(row, row + 1, col + coloff, clear_width + coloff, ' ', ' ', 0);
        }
    }
    if (clear_width > 0) {
        // A window of 40 columns at column 0 on an 80 column screen has its separator in column
        // 40. A window that reaches the right edge has no room for one, and its row is marked as
        // not wrapping instead. With a clear width of zero or less neither happens.
        if (coloff + clear_width < screen_state.screen_alloc_cols) {
            int sattr;
            int c = screen_vsep_fill(&sattr);
            uint32_t off = screen_state.screen_row_offsets[row] + (uint32_t)(coloff + clear_width);
            if (screen_state.screen_chars[off] != c || screen_state.screen_attrs[off] != sattr) {
                screen_state.screen_chars[off] = (char_u)c;
                screen_state.screen_attrs[off] = (int16_t)sattr;
                screen_output_cell(off, row, coloff + clear_width);
            }
        } else {
            screen_state.screen_row_wraps[row] = 0;
        }
    }
}

// Starts an attribute on the output and records it.
void screen_attr_on(int attr)
{
    char buf[20];
    // Outside full-screen mode no codes go out, but the attribute is still recorded, so callers
    // that compare against term_attr_active behave the same.
    if (!termout_state.full_screen_active) {
        screen_state.term_attr_active = (int16_t)attr;
        return;
    }
    // The GUI gets the attribute number inside an escape sequence and looks it up itself; the
    // matching sequence in screen_attr_off ends in a capital H.
    if (gui_running()) {
        if (attr != 0) {
            snprintf(buf, sizeof buf, "\033|%dh", attr);
            term_put_string((const char_u *)buf);
        }
    } else if (attr != 0) {
        // Plain attributes are a set of bits, so several codes may be sent for one value, for
        // instance bold and inverse together.
        int bits = attr >= ATTR_COMBINED ? 0 : attr;
        if (bits & ATTR_BOLD)
            term_put_string(term_code(TC_MD));
        if (bits & ATTR_STANDOUT)
            term_put_string(term_code(TC_SO));
        if (bits & (ATTR_UNDERLINE | ATTR_UNDERCURL))
            term_put_string(term_code(TC_US));
        if (bits & ATTR_ITALIC)
            term_put_string(term_code(TC_CZH));
        if (bits & ATTR_INVERSE)
            term_put_string(term_code(TC_MR));
    }
    screen_state.term_attr_active = (int16_t)attr;
}

// Ends the active attribute; term_attr_active becomes 0.
void screen_attr_off(void)
{
    char buf[20];
    int attr = screen_state.term_attr_active;
    if (termout_state.full_screen_active && attr != 0) {
        if (gui_running()) {
            snprintf(buf, sizeof buf, "\033|%dH", attr);
            term_put_string((const char_u *)buf);
        } else {
            // A negative value means the terminal's state is unknown, so all the end codes are
            // sent. ATTR_COMBINED and above are numbers of table entries, not bits, and are ended
            // with TC_ME alone.
            int bits = attr < 0 ? 0x7f : attr >= ATTR_COMBINED ? 0 : attr;
            int use_me = attr < 0 || attr >= ATTR_COMBINED;
            if (bits & ATTR_STANDOUT) {
                // On many terminals the code ending one attribute is the same as TC_ME. It is then
                // noted in use_me, so that the string goes out once at the end instead of once for
                // each attribute.
                if (strcmp((const char *)term_code(TC_SE), (const char *)term_code(TC_ME)) == 0)
                    use_me = 1;
                else
                    term_put_string(term_code(TC_SE));
            }
            if (bits & (ATTR_UNDERLINE | ATTR_UNDERCURL)) {
                if (strcmp((const char *)term_code(TC_UE), (const char *)term_code(TC_ME)) == 0)
                    use_me = 1;
                else
                    term_put_string(term_code(TC_UE));
            }
            if (bits & ATTR_ITALIC) {
                if (strcmp((const char *)term_code(TC_CZR), (const char *)term_code(TC_ME)) == 0)
                    use_me = 1;
                else
                    term_put_string(term_code(TC_CZR));
            }
            // Bold and inverse have no end code of their own here and rely on TC_ME, which ends
            // all attributes together.
            if (use_me || (bits & (ATTR_BOLD | ATTR_INVERSE)))
                term_put_string(term_code(TC_ME));
            // Ending attributes may also drop the colours, so the normal ones are set again. They
            // are stored one higher than the colour number with 0 for unset: a stored 8 selects
            // colour 7.
            if (termout_state.term_color_count > 1) {
                if (highlight_state.term_normal_fg != 0)
                    term_set_fg_color(highlight_state.term_normal_fg - 1);
                if (highlight_state.term_normal_bg != 0)
                    term_set_bg_color(highlight_state.term_normal_bg - 1);
                if (highlight_state.term_normal_bold)
                    term_put_string(term_code(TC_MD));
            }
        }
    }
    screen_state.term_attr_active = 0;
}

// Restores the default colours of a colour terminal.
void screen_reset_colors(void)
{
    if (termout_state.term_color_count > 1 && !gui_running()) {
        if (highlight_state.term_normal_fg != 0 || highlight_state.term_normal_bg != 0) {
            term_put_string(term_code(TC_OP));
            // The value -1 records that the terminal no longer shows the configured normal look,
            // so the next screen_attr_off sends its codes and sets the colours again.
            screen_state.term_attr_active = -1;
        }
        if (highlight_state.term_normal_bold) {
            term_put_string(term_code(TC_ME));
            screen_state.term_attr_active = -1;
        }
    }
}

void screen_forget_cursor_pos(void)
{
    // This value stands for an unknown position. screen_place_cursor tests for it and then leaves
    // out the relative plans.
    screen_state.screen_cursor_row = 9999;
    screen_state.screen_cursor_col = 9999;
}

// Moves the display cursor by the cheapest of the relative plans or the
// absolute motion, counting output bytes.
void screen_place_cursor(int row, int col)
{
    if (screen_state.screen_chars == NULL || (row == screen_state.screen_cursor_row && col == screen_state.screen_cursor_col))
        return;
    if (row >= screen_state.screen_alloc_rows)
        row = screen_state.screen_alloc_rows - 1;
    if (col >= screen_state.screen_alloc_cols)
        col = screen_state.screen_alloc_cols - 1;
    if (row < 0)
        row = 0;
    if (col < 0)
        col = 0;
    // When the terminal cannot move the cursor with an attribute on (TC_MS empty), the attribute
    // has to end first, which is estimated at 5 bytes. Both sides of the comparison carry this
    // cost, so it does not favour either.
    int hl_cost = (screen_state.term_attr_active != 0 && *term_code(TC_MS) == 0) ? 5 : 0;
    int abs_cost = 7 + hl_cost;
    int plan = 0;   // 0 absolute, 1 backspaces, 2 CR, 3 line feeds, 4 right only
    int cost = 999;
    int from_col = 0;
    // Relative motion needs a known start, a target on the same row or below, and a cursor that is
    // not past the last column; otherwise plan stays 0 and the absolute motion is used.
    if (row >= screen_state.screen_cursor_row && screen_state.screen_cursor_col < opt_global.p_co && screen_state.screen_cursor_row != 9999) {
        if (row == screen_state.screen_cursor_row && col < screen_state.screen_cursor_col) {
            const char_u *bs = *term_code_shown(TC_LE) != 0 ? term_code_shown(TC_LE) : term_code_shown(TC_BC);
            int bs_cost = *bs != 0 ? (int)strlen((char *)bs) * (screen_state.screen_cursor_col - col) : 999;
            // From column 50 to 3 with a one-byte backspace, 47 bytes compare with 4 for a
            // carriage return and three steps right, so plan 2 wins. From 10 to 8 it is 2 against
            // 9, and plan 1 is kept.
            if (col + 1 < bs_cost) {
                plan = 2;
                cost = 1;
                from_col = 0;
            } else {
                plan = 1;
                cost = bs_cost;
                from_col = col;
            }
        } else if (row > screen_state.screen_cursor_row) {
            // Every line down is counted as 2 bytes. With no extra attribute cost, three rows down
            // to column 0 cost 6 and beat the absolute 7, while four cost 8 and do not.
            plan = 3;
            cost = 2 * (row - screen_state.screen_cursor_row);
            from_col = 0;
        } else {
            plan = 4;
            cost = 0;
            from_col = screen_state.screen_cursor_col;
        }
        cost += hl_cost;
        int k = col - from_col;
        if (k > 0) {
            const char_u *nd = term_code_shown(TC_ND);
            // A one-byte cursor-right code costs one byte per column. Otherwise the cursor is
            // moved by printing the characters already on the display again.
            if (*nd != 0 && nd[1] == 0) {
                cost += k;
            } else {
                uint32_t off = screen_state.screen_row_offsets[row] + (uint32_t)from_col;
                // Printing cells again keeps the display unchanged just when each of them has the
                // attribute the terminal will be using: the active one, or 0 if it has to be ended
                // first. One cell that differs, such as an unknown one with -1, rules the plan
                // out.
                int want = hl_cost ? 0 : screen_state.term_attr_active;
                for (int i = 0; i < k; i++)
                    if (screen_state.screen_attrs[off + (uint32_t)i] != want) {
                        cost = 999;
                        break;
                    }
                if (cost < 999)
                    cost += k;
            }
        }
    }
    if (plan != 0 && cost < abs_cost) {
        // Has to come before any byte of the motion, and matches the attribute of 0 that was
        // assumed when the cells were checked.
        if (hl_cost)
            screen_attr_off();
        if (plan == 1) {
            const char_u *bs = *term_code_shown(TC_LE) != 0 ? term_code_shown(TC_LE) : term_code_shown(TC_BC);
            for (int i = col; i < screen_state.screen_cursor_col; i++)
                term_put_string(bs);
        } else if (plan == 2) {
            term_put_byte('\r');
        } else if (plan == 3) {
            // The carriage return puts the cursor in column 0, from where the rightward part
            // counts, whatever the terminal does with the column on a line feed.
            term_put_byte('\r');
            for (int i = screen_state.screen_cursor_row; i < row; i++)
                term_put_byte('\n');
        }
        int k = col - from_col;
        if (k > 0) {
            const char_u *nd = term_code_shown(TC_ND);
            if (*nd != 0 && nd[1] == 0) {
                for (int i = 0; i < k; i++)
                    term_put_byte(*nd);
            } else {
                uint32_t off = screen_state.screen_row_offsets[row] + (uint32_t)from_col;
                for (int i = 0; i < k; i++)
                    term_put_byte(screen_state.screen_chars[off + (uint32_t)i]);
            }
        }
    } else {
        if (screen_state.term_attr_active != 0 && *term_code(TC_MS) == 0)
            screen_attr_off();
        // Within one row, moving right by a count is preferred when the terminal has a code for
        // it; everything else is sent as an absolute position.
        if (row == screen_state.screen_cursor_row && col > screen_state.screen_cursor_col && screen_state.screen_cursor_col < opt_global.p_co
            && *term_code_shown(TC_CRI) != 0)
            term_cursor_right(col - screen_state.screen_cursor_col);
        else
            term_goto(row, col);
    }
    // Stored after the output, because the plans above measure their distance from the old
    // position.
    screen_state.screen_cursor_row = row;
    screen_state.screen_cursor_col = col;
}

// Places the display cursor at the current window's cursor.
void screen_cursor_to_curwin(void)
{
    if (!screen_may_redraw_now() || current_window == NULL)
        return;
    // The window's cursor_row and cursor_col are read below, so this has to run first.
    view_ensure_cursor_pos();
    window_rec *wp = current_window;
    // In a right-to-left window columns count from the right edge: with a width of 80, cursor
    // column 0 is display column 79.
    int col = wp->options.p_rightleft ? wp->width - wp->cursor_col - 1 : wp->cursor_col;
    screen_place_cursor(wp->row + wp->cursor_row, wp->col + col);
}

// Blanks cells in the image only.
void screen_line_blank(uint32_t off, int count)
{
    // Later writes take these cells for blank on the display, so the caller must clear the display
    // too or mark the cells unknown afterwards.
    for (int i = 0; i < count; i++) {
        screen_state.screen_chars[off + (uint32_t)i] = ' ';
        screen_state.screen_attrs[off + (uint32_t)i] = 0;
    }
}

// Marks cells unknown in the image only, so that they are sent again.
void screen_line_invalidate(uint32_t off, int count)
{
    // The characters stay as they are; -1 alone makes a comparison with any attribute of 0 or more
    // fail, so even an identical character is sent.
    for (int i = 0; i < count; i++)
        screen_state.screen_attrs[off + (uint32_t)i] = -1;
}

// Copies the window's columns of one image row to another.
void screen_copy_window_row(int to_row, int from_row, window_rec *wp)
{
    uint32_t to = screen_state.screen_row_offsets[to_row] + (uint32_t)wp->col;
    uint32_t from = screen_state.screen_row_offsets[from_row] + (uint32_t)wp->col;
    // Characters and attributes must move together to stay a matching pair. The screen_row_wraps
    // entry is not copied, and nothing is sent, so the display has to be scrolled by the caller.
    memmove(screen_state.screen_chars + to, screen_state.screen_chars + from, (size_t)wp->width);
    memmove(screen_state.screen_attrs + to, screen_state.screen_attrs + from, (size_t)wp->width * sizeof(int16_t));
}

// Frees the five arrays of the image.
void screen_arrays_free(void)
{
    mem_free(screen_state.screen_chars);
    mem_free(screen_state.screen_attrs);
    mem_free(screen_state.screen_row_offsets);
    mem_free(screen_state.screen_row_wraps);
    mem_free(screen_state.screen_col_tabpage);
    // The NULL pointers are how the other functions recognise that there is no image. The stored
    // row and column counts are not changed here.
    screen_state.screen_chars = NULL;
    screen_state.screen_attrs = NULL;
    screen_state.screen_row_offsets = NULL;
    screen_state.screen_row_wraps = NULL;
    screen_state.screen_col_tabpage = NULL;
}

// Frees the image, then every member back to its start-up value.
void screen_state_reset(void)
{
    screen_arrays_free();
    // The arrays have to be freed before this assignment, which overwrites the pointers to them.
    screen_state = screen_state_rec{};
}

// (Re)allocates the image for 'lines' x 'columns'; without clear the old
// text stays aligned to the bottom.
void screen_arrays_resize(int clear)
{
    // a size from any source (":winsize", the host, the GUI) is held within
    // what a screen can have before anything is sized by it
    if (opt_global.p_lines > SCREEN_MAX_LINES)
        opt_global.p_lines = SCREEN_MAX_LINES;
    if (opt_global.p_co > SCREEN_MAX_COLUMNS)
        opt_global.p_co = SCREEN_MAX_COLUMNS;
    if (screen_state.screen_chars != NULL && opt_global.p_lines == screen_state.screen_alloc_rows
        && opt_global.p_co == screen_state.screen_alloc_cols && !screen_resize_busy) {
        // The image has the size, but the layout may have been fitted to a
        // size the screen never took ('cmdheight' set or a window split
        // between two values of 'lines' with no redraw): it is fitted to
        // the screen again.
        if (!win_layout_is_exact()) {
            win_fit_shell_height();
            win_fit_shell_width();
        }
        // (windows that need more than the screen made it larger)
        if (opt_global.p_lines == screen_state.screen_alloc_rows && opt_global.p_co == screen_state.screen_alloc_cols)
            return;
    }
    // Nothing is allocated for an unchanged size, a zero size, a first image outside full-screen
    // mode, or a call made during a running resize.
    if ((screen_state.screen_chars != NULL && opt_global.p_lines == screen_state.screen_alloc_rows && opt_global.p_co == screen_state.screen_alloc_cols)
        || opt_global.p_lines == 0 || opt_global.p_co == 0 || (!termout_state.full_screen_active && screen_state.screen_chars == NULL)
        || screen_resize_busy)
        return;
    screen_resize_busy = 1;
    // The windows take their new sizes while the image still has the old
    // one: nothing may scroll or draw in it until it is replaced.
    ++redraw_block_count;
    term_apply_shell_size();
    --redraw_block_count;
    opt_compute_status_cols();
    for (tabpage_rec *tp = window_state.first_tabpage; tp != NULL; tp = tp->next) {
        // The windows of the current tab page hang on window_state, those of the other tab pages
        // on the tab page record itself.
        window_rec *w = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
        for (; w != NULL; w = w->next)
            win_row_table_free(w);
    }
    // Taken after the windows were fitted, so the image gets the size that is in force by then.
    int rows = (int)opt_global.p_lines, cols = (int)opt_global.p_co;
    // within the screen limits the image (and the line buffer row after
    // it) has far fewer than 2^32 cells
    uint32_t cells = (uint32_t)(rows + 1) * (uint32_t)cols;
    char_u *nchars = (char_u *)lalloc(cells, 0);
    int16_t *nattrs = (int16_t *)lalloc_items(cells, 2, 0);
    uint32_t *noffs = (uint32_t *)lalloc_items((size_t)rows, sizeof(uint32_t), 0);
    char_u *nwraps = (char_u *)lalloc((size_t)rows, 0);
    int32_t *ntab = (int32_t *)lalloc_items((size_t)cols, sizeof(int32_t), 0);
    // Everything is allocated before the old image is touched, because its text may still be
    // copied; the windows' row tables are attempted for every window even after a failure.
    int failed = nchars == NULL || nattrs == NULL || noffs == NULL || nwraps == NULL || ntab == NULL;
    for (tabpage_rec *tp = window_state.first_tabpage; tp != NULL; tp = tp->next) {
        window_rec *w = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
        for (; w != NULL; w = w->next)
            if (!win_row_table_alloc(w))
                failed = 1;
    }
    if (failed) {
        if (screen_state.screen_chars != NULL || !screen_oom_reported)
            mem_report_out_of_memory(cells);
        screen_oom_reported = 1;
        mem_free(nchars);
        mem_free(nattrs);
        mem_free(noffs);
        mem_free(nwraps);
        mem_free(ntab);
        // On failure the old image goes as well, since it no longer fits the window sizes. The
        // counts of 0 make the bounds checks turn every row and column away.
        screen_arrays_free();
        screen_state.screen_alloc_rows = screen_state.screen_alloc_cols = 0;
        screen_resize_busy = 0;
        return;
    }
    screen_oom_reported = 0;
    int old_rows = screen_state.screen_alloc_rows, old_cols = screen_state.screen_alloc_cols;
    for (int r = 0; r < rows; r++) {
        noffs[r] = (uint32_t)(r * cols);
        nwraps[r] = 0;
        if (!clear) {
            uint32_t off = (uint32_t)(r * cols);
            memset(nchars + off, ' ', (size_t)cols);
            memset(nattrs + off, 0, (size_t)cols * sizeof(int16_t));
            // The bottom rows are lined up. Growing from 24 to 30 rows, new row 6 takes old row 0
            // and rows 0 to 5 stay blank; shrinking to 20, new row 0 takes old row 4 and the top
            // four are dropped.
            int old_r = r + old_rows - rows;
            if (screen_state.screen_chars != NULL && old_r >= 0 && old_r < old_rows) {
                int n = cols < old_cols ? cols : old_cols;
                uint32_t ooff = screen_state.screen_row_offsets[old_r];
                memcpy(nchars + off, screen_state.screen_chars + ooff, (size_t)n);
                memcpy(nattrs + off, screen_state.screen_attrs + ooff, (size_t)n * sizeof(int16_t));
            }
        }
    }
    memset(ntab, 0, (size_t)cols * sizeof(int32_t));
    // Has to be noted before the pointers are replaced, as screen_chars is set in either case
    // afterwards.
    int had_image = screen_state.screen_chars != NULL;
    screen_arrays_free();
    screen_state.screen_chars = nchars;
    screen_state.screen_attrs = nattrs;
    screen_state.screen_row_offsets = noffs;
    screen_state.screen_row_wraps = nwraps;
    screen_state.screen_col_tabpage = ntab;
    screen_state.screen_line_buf = rows * cols;
    memset(screen_state.screen_chars + screen_state.screen_line_buf, ' ', (size_t)cols);
    memset(screen_state.screen_attrs + screen_state.screen_line_buf, 0, (size_t)cols * sizeof(int16_t));
    screen_state.screen_alloc_rows = rows;
    screen_state.screen_alloc_cols = cols;
    // Set before the clear, because screen_clear_now lowers a level of 50 to 40; without a clear
    // it stays at 50.
    pending_redraw_level = 50;
    if (clear) {
        screen_clear_now();
    } else if (gui_running() && had_image && old_rows != rows) {
        gui_repaint_block(0, 0, rows - 1, cols - 1, 0);
        // The text was kept aligned to the bottom, so the message position moves along: growing
        // from 24 to 30 rows takes row 23 to 29. The limits keep it on the screen after shrinking.
        msg_state.msg_cursor_row += rows - old_rows;
        if (msg_state.msg_cursor_row < 0)
            msg_state.msg_cursor_row = 0;
        if (msg_state.msg_cursor_row > rows - 1)
            msg_state.msg_cursor_row = rows - 1;
        if (msg_state.msg_cursor_col > cols - 1)
            msg_state.msg_cursor_col = cols - 1;
    }
    // Released before the event is fired, so that a resize started by its handlers is carried out
    // and not ignored.
    screen_resize_busy = 0;
    if (main_state.startup_state == 0)
        au_fire_event(EVENT_JUBRESIZED, 0, NULL, NULL, current_buffer);
}

// Allocates the image for 'lines' x 'columns' (the GUI's name for it).
void screen_adapt_to_size(void)
{
    screen_arrays_resize(0);
}

// Makes sure the image exists; 1 when it does.
int screen_ensure_valid(int clear)
{
    screen_arrays_resize(clear);
    return screen_state.screen_chars != NULL;
}

int screen_valid(void)
{
    // Gives 0 as long as the options hold a size that the image has not been given yet.
    return screen_state.screen_chars != NULL && screen_state.screen_alloc_rows == opt_global.p_lines && screen_state.screen_alloc_cols == opt_global.p_co;
}

int ui_clamp_row(int row)
{
    // The limit is the size of the image and not the option, so that with an image present the
    // result can be used as an index into its rows.
    if (row < 0)
        return 0;
    return row >= screen_state.screen_alloc_rows ? screen_state.screen_alloc_rows - 1 : row;
}

int ui_clamp_col(int col)
{
    if (col < 0)
        return 0;
    return col >= screen_state.screen_alloc_cols ? screen_state.screen_alloc_cols - 1 : col;
}

// Clears the display and the image; everything is drawn again.
void screen_clear_now(void)
{
    if (main_state.startup_state == 2 || screen_state.screen_chars == NULL)
        return;
    // Treating the terminal's attribute as unknown makes screen_attr_off send its full set of end
    // codes, so the clear does not run with a leftover attribute.
    if (!gui_running())
        screen_state.term_attr_active = -1;
    screen_attr_off();
    clip_modeless_clear();
    for (int r = 0; r < screen_state.screen_alloc_rows; r++) {
        screen_line_blank(screen_state.screen_row_offsets[r], screen_state.screen_alloc_cols);
        screen_state.screen_row_wraps[r] = 0;
    }
    if (screen_code_usable(term_code_shown(TC_CL))) {
        term_put_string(term_code_shown(TC_CL));
        statusline_state.cmdline_clear_pending = 0;
        statusline_state.mode_msg_shown = 0;
    } else {
        // When the display cannot be cleared by a code, its old text is still there. Marking the
        // blanked cells unknown ensures that blanks written during the redraw really go out and
        // replace it.
        for (int r = 0; r < screen_state.screen_alloc_rows; r++)
            screen_line_invalidate(screen_state.screen_row_offsets[r], screen_state.screen_alloc_cols);
        statusline_state.cmdline_clear_pending = 1;
    }
    screen_state.screen_was_cleared = 1;
    ++screen_state.screen_clear_count;
    if (window_state.first_window != NULL)
        screen_request_redraw_from_win(window_state.first_window);
    statusline_state.mode_msg_dirty = 1;
    statusline_state.tabline_needs_redraw = 1;
    // A redraw level of 50 is no longer needed once the clear has been done; other levels are
    // kept.
    if (pending_redraw_level == 50)
        pending_redraw_level = 40;
    cmdline_screen_row();
    msg_state.msg_cursor_row = msg_state.cmdline_first_row;
    msg_state.msg_cursor_col = 0;
    // The clear code moves the terminal's cursor, so the recorded position no longer holds.
    screen_forget_cursor_pos();
    msgscroll_state.msg_lines_scrolled = 0;
    msg_state.msg_any_written = 0;
    msg_state.msg_line_has_text = 0;
}

void screen_erase_all(void)
{
    // The pause comes first, as the clear would wipe the error message at once. Resizing next
    // means that the clear works on an image of the current size.
    screen_pause_after_error(0);
    screen_arrays_resize(0);
    screen_clear_now();
}

// Leaves an error message readable for a second before it is overwritten.
void screen_pause_after_error(int check_scrolled)
{
    // The scroll flag counts just when the caller asks for it. No wait is made when the user has
    // already answered a prompt or when error messages are being silenced.
    if ((msg_state.emsg_on_screen || (check_scrolled && msg_state.msg_keep_scroll))
        && !msgscroll_state.msg_enter_prompt_done && msg_state.emsg_quiet_level == 0) {
        // The output is buffered, so without the flush the message might not be visible until the
        // wait is over.
        term_flush_output();
        ui_sleep_ms(1000, 1);
        // Resetting the flag keeps a second call from waiting again for the same message.
        msg_state.emsg_on_screen = 0;
        if (check_scrolled)
            msg_state.msg_keep_scroll = 0;
    }
}
