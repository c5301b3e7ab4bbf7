// Interprets the terminal output of the screen code (the ESC "|" codes of
// the builtin "gui" terminal) and draws text, the cursor, cleared blocks and
// scrolled regions into the text area through the host layer.
#include "platform/gui_draw.h"

#include "core/option_vars.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/selection.h"
#include "display/termout.h"
#include "display/window.h"
#include "host/host.h"
#include "platform/gui.h"
#include "platform/gui_cursor.h"
#include "platform/gui_loop.h"
#include "platform/gui_scrollbar.h"
#include "syntax/highlight.h"


// The attribute number and bits of the text drawn next, for the host.
static int draw_attr;

static int columns() { return (int)opt_global.p_co; }
static int rows() { return (int)opt_global.p_lines; }

// ---- platform drawing ------------------------------------------------------

// Draws len bytes at a cell, opaquely, clipped to the cells they cover.
void wingui_text_out(int row, int col, int len, int flags, const char_u *s)
{
    // One cell is char_width by char_height pixels and the right and bottom edges are exclusive.
    // With 8x16 cells, row 2, col 3 and len 4, the clip is x 24 to 56 and y 32 to 48.
    int cw = gui_state.char_width, ch = gui_state.char_height;
    host_rect_rec clip = {col * cw, row * ch, (col + len) * cw, (row + 1) * ch};
    int hf = HOST_TEXT_OPAQUE;
    if (flags & WINGUI_UNDERLINE)
        hf |= HOST_TEXT_UNDERLINE;
    if (flags & WINGUI_UNDERCURL)
        hf |= HOST_TEXT_UNDERCURL;
    if (flags & WINGUI_TRANSPARENT)
        hf |= HOST_TEXT_TRANSPARENT;
    // 0x100 is the bit gui_draw_text sets for DRAW_CURSOR; it travels in the same word as the
    // WINGUI_ flags, so a new flag must not reuse it.
    if (flags & 0x100)
        hf |= HOST_TEXT_CURSOR;
    // An attribute below ATTR_OFF is itself a set of highlight bits and is passed on as it is; a
    // larger number stands for a table entry and is translated first.
    host_set_cell_attr(draw_attr, (draw_attr < ATTR_OFF) ? draw_attr : attr_entry_for_attr(draw_attr));
    host_text_out(col * cw, row * ch, hf, &clip, s, len);
}

// Fills a pixel rectangle with the normal background.
void wingui_fill_background(int left, int top, int right, int bottom)
{
    host_rect_rec r = {left, top, right, bottom};
    // Blank background belongs to attribute 0. Without this the fill would go out under the
    // attribute of the text drawn last.
    host_set_cell_attr(0, 0);
    host_fill_rect(&r, gui_state.back_pixel);
}

// Fills the cells from (row1, col1) to (row2, col2) with the background; one
// pixel wider when the block reaches the last column.
void wingui_clear_block(int row1, int col1, int row2, int col2)
{
    int cw = gui_state.char_width, ch = gui_state.char_height;
    // col2 is inclusive, hence the + 1. With 80 columns of 8 pixels, a block ending at column 79
    // is filled up to x 641 rather than 640.
    int right = (col2 + 1) * cw + (col2 == columns() - 1 ? 1 : 0);
    wingui_fill_background(col1 * cw, row1 * ch, right, (row2 + 1) * ch);
}

void wingui_clear_all()
{
    wingui_fill_background(0, 0, columns() * gui_state.char_width,
                           rows() * gui_state.char_height);
}

// nr and nc are counts of rows and columns, not end positions as in wingui_clear_block.
void wingui_invert_cells(int row, int col, int nr, int nc)
{
    int cw = gui_state.char_width, ch = gui_state.char_height;
    host_rect_rec r = {col * cw, row * ch, (col + nc) * cw, (row + nr) * ch};
    host_invert_rect(&r);
}

void wingui_select_font(int32_t font)
{
    gui_state.dc_font = font;
}

// Always sets the text colour.
void wingui_set_text_color(int32_t color)
{
    host_set_text_color(color);
    gui_state.dc_text_color = color;
}

// Sets the background colour only when it differs from the last one.
void wingui_set_bk_color(int32_t color)
{
    // dc_bk_color mirrors what the host was last told. Code that sets the host's background colour
    // by another way must update it too, or this test skips a change that is needed.
    if (color != gui_state.dc_bk_color) {
        host_set_bk_color(color);
        gui_state.dc_bk_color = color;
    }
}

void wingui_set_sp_color(int32_t) {}

void wingui_flush_output()
{
    host_flush();
}

// ---- text --------------------------------------------------------------

// Draws text in one row at the output position, without wrapping. Returns
// 0 (nothing drawn) when back is set and the text is italic: the caller then
// redraws from "back" cells further left.
int gui_draw_text(int len, int flags, int back, int32_t fg, int32_t bg, const char_u *s)
{
    // A negative length means that s ends with a NUL byte and is measured here.
    if (len < 0) {
        len = 0;
        while (s[len] != 0)
            ++len;
    }
    // Empty text counts as drawn, because 0 would tell the caller to redraw from further left.
    if (len == 0)
        return 1;

    int bits = 0;
    attr_entry_rec *aep = nullptr;
    // Below ATTR_OFF the highlight value holds the bits themselves; from there on it names a table
    // entry. When the entry is missing, bits stays 0 and the normal colours are used.
    if (gui_state.highlight < ATTR_OFF) {
        bits = gui_state.highlight;
    } else {
        aep = attr_entry_gui(gui_state.highlight);
        if (aep != nullptr)
            bits = aep->bits;
    }

    int32_t fg_color, bg_color, sp_color;
    // The fg and bg arguments count only for a cursor in a focused window, where gui_draw_cursor
    // has already worked out the colours. Other text takes them from the attribute, with
    // INVALID_COLOR meaning the normal colour.
    if ((flags & DRAW_CURSOR) && gui_state.has_focus) {
        fg_color = fg;
        bg_color = bg;
        sp_color = fg;
    } else if (aep != nullptr) {
        fg_color = aep->fg_color == INVALID_COLOR ? gui_state.norm_pixel : aep->fg_color;
        bg_color = aep->bg_color == INVALID_COLOR ? gui_state.back_pixel : aep->bg_color;
        sp_color = aep->sp_color == INVALID_COLOR ? fg_color : aep->sp_color;
    } else {
        fg_color = gui_state.norm_pixel;
        bg_color = gui_state.back_pixel;
        sp_color = fg_color;
    }

    // Inverse is done here by swapping the two colours, so a caller that has already swapped them
    // must leave HL_INVERSE out of the highlight, as gui_draw_cursor does.
    if (bits & (HL_INVERSE | HL_STANDOUT)) {
        wingui_set_text_color(bg_color);
        wingui_set_bk_color(fg_color);
    } else {
        wingui_set_text_color(fg_color);
        wingui_set_bk_color(bg_color);
    }
    wingui_set_sp_color(sp_color);

    int row = gui_state.out_row, col = gui_state.out_col;
    if (!(flags & DRAW_KEEP_SEL))
        clip_clear_in_rows(row, row);

    // The colours are set by now, but the output position has not moved, so gui_repaint_block can
    // step back and call again with back 0, which cannot be refused.
    if (back != 0 && (bits & HL_ITALIC))
        return 0;

    int dflags = 0;
    if (bits & HL_UNDERLINE)
        dflags |= WINGUI_UNDERLINE;
    if (bits & HL_UNDERCURL)
        dflags |= WINGUI_UNDERCURL;
    if (flags & DRAW_TRANSP)
        dflags |= WINGUI_TRANSPARENT;
    if (flags & DRAW_CURSOR)
        dflags |= 0x100;
    // wingui_text_out has no attribute parameter and reads this static instead, so it must be set
    // before the call.
    draw_attr = gui_state.highlight;
    wingui_text_out(row, col, len, dflags, s);

    // Cursor and transparent drawing leave the output position alone. Ordinary text moves it, and
    // text that covers the cursor's cell wipes the cursor: with the cursor at column 5, text of
    // length 4 from column 3 covers columns 3 to 6 and clears cursor_drawn.
    if (!(flags & (DRAW_CURSOR | DRAW_TRANSP))) {
        gui_state.out_col = (int16_t)(col + len);
        if (gui_state.cursor_row == row && gui_state.cursor_col >= col
            && gui_state.cursor_col < col + len)
            gui_state.cursor_drawn = 0;
    }
    // This has to follow the text, which was painted opaquely over any selected cells.
    if (flags & DRAW_KEEP_SEL)
        clip_redraw_in_cells(row, col, len);
    return 1;
}

// Draws text at the output position, going on at column 0 of the next row
// when it reaches the last column.
void gui_output_text(int len, const char_u *s)
{
    if (len < 0) {
        len = 0;
        while (s[len] != 0)
            ++len;
    }
    while (len > 0) {
        // With 80 columns, out_col 75 and 12 bytes, the first pass draws 5 bytes in columns 75 to
        // 79, and the remaining 7 go to the next row from column 0.
        int room = columns() - gui_state.out_col;
        int n = len < room ? len : room;
        if (n <= 0)
            n = 0;
        if (n > 0)
            gui_draw_text(n, 0, 0, 0, 0, s);
        s += n;
        len -= n;
        // The wrap happens as soon as the last column is filled, not when the next character
        // comes. It neither scrolls nor checks the row; gui_draw_cursor brings an out_row beyond
        // the screen back to the last row.
        if (gui_state.out_col >= columns()) {
            gui_state.out_col = 0;
            gui_state.out_row++;
        } else if (n == 0) {
            break;
        }
    }
}

// Draws the one character of the screen image at the cell of the output
// position.
void gui_draw_cell(int off, int flags, int back, int32_t fg, int32_t bg)
{
    (void)off;
    int attr;
    char_u text[4];
    text[0] = ' ';
    text[1] = 0;
    // The attribute read here is dropped: the character is drawn with gui_state.highlight, which
    // the caller has to set beforehand.
    screen_char_at(gui_state.out_row, gui_state.out_col, &attr, text);
    gui_draw_text(1, flags, back, fg, bg, text);
}

// ---- repainting from the screen image ------------------------------------

static int cell_attr(int row, int col, char_u *c)
{
    // The presets, attribute 0 and a space, stand when screen_char_at stores nothing. c may be
    // null when just the attribute is wanted.
    int attr = 0;
    char_u text[4] = {' ', 0, 0, 0};
    screen_char_at(row, col, &attr, text);
    if (c != nullptr)
        *c = text[0];
    return attr;
}

// Redraws the cells of a block from the screen image. Returns 1 when the
// character left of the block may draw into it.
int gui_repaint_block(int row1, int col1, int row2, int col2, int flags)
{
    if (!screen_valid())
        return 0;
    row1 = ui_clamp_row(row1);
    row2 = ui_clamp_row(row2);
    col1 = ui_clamp_col(col1);
    col2 = ui_clamp_col(col2);

    // gui_draw_text works from the output position and highlight in gui_state, so both are
    // borrowed here and put back at the end. gui_draw_cursor depends on this: it erases the old
    // cursor while out_row and out_col already hold the new place.
    int32_t old_row = gui_state.out_row, old_col = gui_state.out_col;
    int16_t old_hl = gui_state.highlight;
    int result = 0;
    char_u line[512];

    for (int row = row1; row <= row2; ++row) {
        gui_state.out_row = (int16_t)row;
        gui_state.out_col = (int16_t)col1;
        char_u c;
        // back counts the cells directly left of the block that share its first attribute and are
        // not blank. If "foo bar" has one attribute in columns 0 to 6 and col1 is 6, back is 2,
        // since the space in column 3 ends the count.
        int attr1 = cell_attr(row, col1, nullptr);
        int back = 0;
        while (back < col1) {
            int a = cell_attr(row, col1 - back - 1, &c);
            if (a != attr1 || c == ' ')
                break;
            ++back;
        }
        // With back 0, a non-blank neighbour has a different attribute, so redrawing this run from
        // further left would not include it. The result asks the caller to repaint that neighbour
        // itself; one such row is enough.
        if (col1 > 0) {
            int a = cell_attr(row, col1 - 1, &c);
            if (a != 0 && c != ' ' && back == 0)
                result = 1;
        }

        int col = col1;
        while (col <= col2) {
            int attr = cell_attr(row, col, &line[0]);
            int n = 1;
            // Cells of equal attribute are gathered into one run, so attributes 0 0 0 5 5 give two
            // draws, of 3 and 2 cells. A run also ends when line is full.
            while (col + n <= col2 && n < (int)sizeof line) {
                if (cell_attr(row, col + n, &line[n]) != attr)
                    break;
                ++n;
            }
            gui_state.highlight = (int16_t)attr;
            // Refused because the text is italic and has cells to its left in the same run. With
            // col1 6 and back 2, drawing restarts at column 4: line is read again from there and
            // the run is extended towards col2 as before.
            if (!gui_draw_text(n, flags, back, 0, 0, line)) {
                col -= back;
                gui_state.out_col = (int16_t)col;
                n = 0;
                for (int k = 0; k < back; ++k)
                    cell_attr(row, col + k, &line[k]);
                int attr_b = attr;
                n = back;
                while (col + n <= col2 && n < (int)sizeof line) {
                    if (cell_attr(row, col + n, &line[n]) != attr_b)
                        break;
                    ++n;
                }
                gui_draw_text(n, flags, 0, 0, 0, line);
                back = 0;
            }
            col += n;
            // Only the first run of a row may need to start further left; later runs follow cells
            // this loop has just drawn.
            back = 0;
        }
    }

    gui_state.out_row = old_row;
    gui_state.out_col = old_col;
    gui_state.highlight = old_hl;
    return result;
}

// Repaints the cells a pixel rectangle touches (a paint request).
void gui_repaint_pixels(int x, int y, int w, int h)
{
    // The cell size is a divisor below, so a size that is not yet set counts as 1.
    int cw = gui_state.char_width > 0 ? gui_state.char_width : 1;
    int ch = gui_state.char_height > 0 ? gui_state.char_height : 1;
    // The last pixel touched is x + w - 1. With 8 pixel cells, x 10 and w 7 reach pixel 16, which
    // gives columns 1 to 2.
    gui_repaint_block(y / ch, x / cw, (y + h - 1) / ch, (x + w - 1) / cw, DRAW_KEEP_SEL);
    if (gui_state.out_row == gui_state.cursor_row)
        gui_draw_cursor(1, 1);
}

// ---- the cursor ----------------------------------------------------------

// The 'guicursor' row the cursor was last drawn with.
static int drawn_shape_row = -1;

void gui_draw_cursor(int force, int clear_selection)
{
    if (!wingui_state.cursor_draw_allowed)
        return;
    // The output position can lie outside the screen after a wrap on the last row, a form feed or
    // an "M" code, so it is pulled back to the last cell: row 24 of 24 rows becomes 23.
    int maxr = rows() - 1, maxc = columns() - 1;
    if (gui_state.out_row > maxr)
        gui_state.out_row = (int16_t)maxr;
    if (gui_state.out_col > maxc)
        gui_state.out_col = (int16_t)maxc;
    // A recorded cursor outside the present screen size has no cell to restore. Left as drawn,
    // gui_repaint_block would clamp its position and repaint some other cell.
    if (gui_state.cursor_row > maxr || gui_state.cursor_col > maxc)
        gui_state.cursor_drawn = 0;

    // drawn in its cell already: nothing to do unless the mode changed the
    // shape (without blinking nothing else would draw it again)
    if (gui_state.cursor_drawn && !force && gui_state.cursor_row == gui_state.out_row
        && gui_state.cursor_col == gui_state.out_col && shape_index_for_mode(0) == drawn_shape_row)
        return;

    // This must come before cursor_row and cursor_col are overwritten, since the erase finds the
    // old cell through them.
    gui_erase_cursor();
    if (gui_state.out_row < 0)
        return;
    gui_state.cursor_row = gui_state.out_row;
    gui_state.cursor_col = gui_state.out_col;
    // The new position is kept, but without a valid screen image there is no character to draw the
    // cursor on.
    if (!screen_valid())
        return;
    if (clear_selection)
        clip_clear_in_rows(gui_state.cursor_row, gui_state.cursor_row);
    if (gui_state.cursor_row < 0 || gui_state.cursor_row > maxr || gui_state.cursor_col < 0
        || gui_state.cursor_col > maxc)
        return;
    gui_state.cursor_drawn = 1;

    int idx = shape_index_for_mode(0);
    drawn_shape_row = idx;
    const shape_entry_rec *shape = &shape_table[idx];
    gui_set_blinking(shape->blink_wait, shape->blink_on, shape->blink_off);
    int group = shape->hl_id;

    int32_t cfg = INVALID_COLOR, cbg = INVALID_COLOR;
    // With no highlight group the cursor is the cell inverted: both colours stay INVALID_COLOR and
    // are filled in from the cell below.
    int cattr = HL_INVERSE;
    if (group > 0) {
        cattr = hl_group_gui_cursor_colors(group, &cfg, &cbg);
    }

    int char_attr = cell_attr(gui_state.cursor_row, gui_state.cursor_col, nullptr);
    int char_bits = 0;
    int32_t char_fg = INVALID_COLOR, char_bg = INVALID_COLOR;
    if (char_attr >= ATTR_OFF) {
        attr_entry_rec *aep = attr_entry_gui(char_attr);
        if (aep != nullptr) {
            char_bits = aep->bits;
            char_fg = aep->fg_color;
            char_bg = aep->bg_color;
        }
    } else {
        char_bits = char_attr;
    }
    int inv = (char_bits & HL_INVERSE) != 0;
    // Each colour comes from the group, else from the cell, else from the normal colours. An
    // inverse cell shows its colours swapped, so its background serves as foreground and the other
    // way round; that is why its HL_INVERSE bit is dropped afterwards.
    if (cfg == INVALID_COLOR)
        cfg = inv ? char_bg : char_fg;
    if (cbg == INVALID_COLOR)
        cbg = inv ? char_fg : char_bg;
    if (cfg == INVALID_COLOR)
        cfg = inv ? gui_state.back_pixel : gui_state.norm_pixel;
    if (cbg == INVALID_COLOR)
        cbg = inv ? gui_state.norm_pixel : gui_state.back_pixel;
    char_bits &= ~HL_INVERSE;
    // For a plain cell without a group, cfg is norm_pixel and cbg back_pixel before the swap.
    // Afterwards the block has the text colour and its character the background colour. The bit is
    // removed so that gui_draw_text does not swap them back.
    if (cattr & HL_INVERSE) {
        int32_t t = cfg;
        cfg = cbg;
        cbg = t;
        cattr &= ~HL_INVERSE;
    }

    int cw = gui_state.char_width, ch = gui_state.char_height;
    int x = gui_state.cursor_col * cw, y = gui_state.cursor_row * ch;
    // Without focus just an outline is drawn, and the character stays as the erase or earlier
    // output left it.
    if (!gui_state.has_focus) {
        host_rect_rec r = {x, y, x + cw, y + ch};
        host_frame_rect(&r, cbg);
        host_cursor_drawn(gui_state.cursor_row, gui_state.cursor_col, 3, 100);
        return;
    }
    // A block covers the whole cell, so the character is drawn again on top in cfg. The highlight
    // is lent for that one call and restored, because later terminal output continues with it.
    if (shape->shape == SHAPE_BLOCK) {
        int16_t old_hl = gui_state.highlight;
        gui_state.highlight = (int16_t)(cattr | char_bits);
        gui_draw_cell(0, DRAW_CURSOR | DRAW_KEEP_SEL, 0, cfg, cbg);
        gui_state.highlight = old_hl;
        host_cursor_drawn(gui_state.cursor_row, gui_state.cursor_col, SHAPE_BLOCK, 100);
    } else {
        host_rect_rec r;
        if (shape->shape == SHAPE_VER) {
            // Adding 99 rounds up, so a percentage of 1 or more gives at least one pixel: 25
            // percent of 8 is (200 + 99) / 100 = 2. The height below is rounded the same way and
            // measured from the bottom of the cell.
            int w = (shape->percentage * cw + 99) / 100;
            r = {x, y, x + w, y + ch};
        } else {
            int h = (shape->percentage * ch + 99) / 100;
            r = {x, y + ch - h, x + cw, y + ch};
        }
        host_fill_rect(&r, cbg);
        host_cursor_drawn(gui_state.cursor_row, gui_state.cursor_col, shape->shape,
                          shape->percentage);
    }
}

// Restores the cell from the screen image. When gui_repaint_block reports that the character to
// the left may reach into it, that cell is repainted as well.
void gui_erase_cursor()
{
    if (gui_state.cursor_drawn) {
        int r = gui_state.cursor_row, c = gui_state.cursor_col;
        if (gui_repaint_block(r, c, r, c, DRAW_KEEP_SEL) && c > 0)
            gui_repaint_block(r, c - 1, r, c - 1, DRAW_KEEP_SEL);
        host_cursor_drawn(-1, -1, 0, 0);
    }
    gui_state.cursor_drawn = 0;
}

// Suspending is a switch, not a count: one gui_resume_cursor_drawing ends any number of suspends.
// Resuming draws nothing itself; the cursor returns with the next gui_draw_cursor.
void gui_suspend_cursor_drawing()
{
    if (gui_state.in_use) {
        gui_erase_cursor();
        wingui_state.cursor_draw_allowed = 0;
    }
}

void gui_resume_cursor_drawing()
{
    wingui_state.cursor_draw_allowed = 1;
}

// Sends ESC "|s" through the terminal output instead of drawing at once, so the request keeps its
// place behind text sent before it. gui_output_bytes then draws the cursor at the end of the
// chunk.
void gui_queue_cursor_update()
{
    static const char_u code[] = {27, '|', 's', 0};
    term_put_string(code);
}

// ---- clearing and scrolling ------------------------------------------------

void gui_clear_block(int row1, int col1, int row2, int col2)
{
    // The selection is cleared by whole rows, even when the block covers only some of their
    // columns.
    clip_clear_in_rows(row1, row2);
    wingui_clear_block(row1, col1, row2, col2);
    if (gui_state.cursor_row >= row1 && gui_state.cursor_row <= row2
        && gui_state.cursor_col >= col1 && gui_state.cursor_col <= col2)
        gui_state.cursor_drawn = 0;
}

// Moves the pixels of rows first..last of the scroll region's columns by dy
// rows and paints what must be repainted at once.
static void scroll_region_rows(int first, int last, int dy)
{
    // scroll_right and last are inclusive, hence the + 1 on both. A negative dy moves the rows up.
    int cw = gui_state.char_width, ch = gui_state.char_height;
    host_rect_rec r = {gui_state.scroll_left * cw, first * ch,
                       (gui_state.scroll_right + 1) * cw, (last + 1) * ch};
    host_scroll_rect(&r, dy * ch);
    host_update_now();
}

void gui_delete_lines(int row, int count)
{
    if (count <= 0)
        return;
    // row + count is the first row that survives. If it lies below the region, nothing is left to
    // move and clearing is enough.
    if (row + count > gui_state.scroll_bottom) {
        gui_clear_block(row, gui_state.scroll_left, gui_state.scroll_bottom,
                        gui_state.scroll_right);
        return;
    }
    // With scroll_bottom 23, row 5 and count 2, the rows from 7 on move up to 5, then rows 22 and
    // 23 are cleared.
    scroll_region_rows(row, gui_state.scroll_bottom, -count);
    gui_clear_block(gui_state.scroll_bottom - count + 1, gui_state.scroll_left,
                    gui_state.scroll_bottom, gui_state.scroll_right);
    if (gui_state.cursor_drawn && gui_state.cursor_row >= row
        && gui_state.cursor_col >= gui_state.scroll_left
        && gui_state.cursor_col <= gui_state.scroll_right) {
        // The cursor's pixels move with their row. In that example a cursor in row 10 is recorded
        // in row 8, while one in row 5 or 6 was in a deleted line and is gone.
        if (gui_state.cursor_row < row + count)
            gui_state.cursor_drawn = 0;
        else if (gui_state.cursor_row <= gui_state.scroll_bottom)
            gui_state.cursor_row = (int16_t)(gui_state.cursor_row - count);
    }
}

// The mirror image of gui_delete_lines: with scroll_bottom 23, row 5 and count 2, the old row 5
// ends up in row 7 and rows 5 and 6 are cleared.
void gui_insert_lines(int row, int count)
{
    if (count <= 0)
        return;
    if (row + count > gui_state.scroll_bottom) {
        gui_clear_block(row, gui_state.scroll_left, gui_state.scroll_bottom,
                        gui_state.scroll_right);
        return;
    }
    scroll_region_rows(row, gui_state.scroll_bottom, count);
    gui_clear_block(row, gui_state.scroll_left, row + count - 1, gui_state.scroll_right);
    if (gui_state.cursor_drawn && gui_state.cursor_row >= gui_state.out_row
        && gui_state.cursor_col >= gui_state.scroll_left
        && gui_state.cursor_col <= gui_state.scroll_right) {
        // In that example a cursor in row 10 moves to 12; one in row 22 would land in 24, outside
        // the region, and counts as no longer drawn.
        if (gui_state.cursor_row + count <= gui_state.scroll_bottom)
            gui_state.cursor_row = (int16_t)(gui_state.cursor_row + count);
        else if (gui_state.cursor_row <= gui_state.scroll_bottom)
            gui_state.cursor_drawn = 0;
    }
}

// The bounds are inclusive and count from 0, so 24 text rows give a region of rows 0 to 23.
void gui_reset_scroll_region()
{
    gui_state.scroll_top = 0;
    gui_state.scroll_bottom = (int16_t)(gui_state.text_rows - 1);
    gui_state.scroll_left = 0;
    gui_state.scroll_right = (int16_t)(gui_state.text_columns - 1);
}

// The visual bell: inverts the text area for msec milliseconds.
void gui_flash(int msec)
{
    host_rect_rec r = {0, 0, gui_state.text_columns * gui_state.char_width,
                       gui_state.text_rows * gui_state.char_height};
    // Inverting the same rectangle a second time restores it, so both calls share r. The flush
    // makes the inverted picture visible before the wait.
    host_invert_rect(&r);
    wingui_flush_output();
    ui_sleep_ms(msec, 1);
    host_invert_rect(&r);
}

// ---- the interpreter -------------------------------------------------------

// Reads a decimal number (the first may not start with "-") at s[*i]; returns
// 0 and leaves *i when there is none. Sets *ran_out when the chunk ended.
static int read_number(const char_u *s, int len, int *i, int allow_minus, int *ran_out)
{
    int k = *i, neg = 0, v = 0;
    if (allow_minus && k < len && s[k] == '-') {
        neg = 1;
        ++k;
    }
    if (k >= len) {
        *ran_out = 1;
        return 0;
    }
    if (s[k] < '0' || s[k] > '9')
        return 0;
    while (k < len && s[k] >= '0' && s[k] <= '9') {
        // Once v reaches 100000 further digits are skipped but still consumed, which keeps v below
        // 1000000 and prevents overflow: "1234567" yields 123456.
        if (v < 100000)
            v = v * 10 + (s[k] - '0');
        ++k;
    }
    // A number that touches the end of the chunk may be incomplete and has no code letter after
    // it, so the caller must not act on it.
    if (k >= len)
        *ran_out = 1;
    *i = k;
    return neg ? -v : v;
}

// Interprets and draws a chunk of terminal output.
void gui_output_bytes(int len, const char_u *s)
{
    int force_cursor = 0, cleared = 0;
    int i = 0;
    while (i < len) {
        if (s[i] == 27 && i + 1 < len && s[i + 1] == '|') {
            int k = i + 2, n = 0, m = 0, ran_out = 0;
            // Both numbers are optional and default to 0. ESC "|5;10M" gives n 5 and m 10, so
            // output continues at row 5, column 10; "D" without a number deletes nothing.
            if (k < len && s[k] >= '0' && s[k] <= '9') {
                n = read_number(s, len, &k, 0, &ran_out);
                if (!ran_out && s[k] == ';') {
                    ++k;
                    m = read_number(s, len, &k, 1, &ran_out);
                }
            }
            if (ran_out || k >= len)
                break;          // a code cut off: the rest of the chunk is lost
            int handled = 1;
            switch (s[k]) {
            case '$':
                gui_clear_block(gui_state.out_row, gui_state.out_col, gui_state.out_row,
                                columns() - 1);
                break;
            case 'C':
                clip_modeless_rows_scrolled(9999);
                wingui_clear_all();
                // The cursor went with the cleared pixels. The output position stays where it was.
                gui_state.cursor_drawn = 0;
                cleared = 1;
                break;
            case 'D':
                gui_delete_lines(gui_state.out_row, n);
                break;
            case 'd':
                gui_delete_lines(gui_state.out_row, 1);
                break;
            case 'I':
                gui_insert_lines(gui_state.out_row, n);
                break;
            case 'i':
                gui_insert_lines(gui_state.out_row, 1);
                break;
            case 'M':
                gui_state.out_row = (int16_t)n;
                gui_state.out_col = (int16_t)m;
                break;
            case 'R':
                // The two bounds may come in either order: 23;5 and 5;23 both set rows 5 to 23.
                gui_state.scroll_top = (int16_t)(n < m ? n : m);
                gui_state.scroll_bottom = (int16_t)(n < m ? m : n);
                break;
            case 'V':
                gui_state.scroll_left = (int16_t)(n < m ? n : m);
                gui_state.scroll_right = (int16_t)(n < m ? m : n);
                break;
            case 'h':
                // Numbers below ATTR_OFF are bits added to the current ones; a larger number
                // replaces the whole attribute. "H" works likewise, removing just the given bits
                // or, for a larger number, resetting to 0.
                if (n < ATTR_OFF)
                    gui_state.highlight = (int16_t)(gui_state.highlight | n);
                else
                    gui_state.highlight = (int16_t)n;
                break;
            case 'H':
                if (n < ATTR_OFF)
                    gui_state.highlight = (int16_t)(gui_state.highlight & ~n);
                else
                    gui_state.highlight = 0;
                break;
            case 'f':
                gui_flash(n == 0 ? 20 : n);
                break;
            case 's':
                // Drawing waits until the chunk is done, so the cursor appears at the final output
                // position and several "s" codes cost one draw.
                force_cursor = 1;
                break;
            default:
                handled = 0;
                break;
            }
            if (handled) {
                i = k + 1;
            } else {
                // Only ESC and "|" are consumed; what follows is text.
                i += 2;
            }
            continue;
        }
        if (s[i] < 32) {
            switch (s[i]) {
            // A line feed also returns to column 0. On the last row of the scroll region the
            // region moves up one line and out_row stays.
            case 10:
                gui_state.out_col = 0;
                if (gui_state.out_row < gui_state.scroll_bottom)
                    gui_state.out_row++;
                else
                    gui_delete_lines(gui_state.scroll_top, 1);
                break;
            case 13:
                gui_state.out_col = 0;
                break;
            case 8:
                if (gui_state.out_col > 0)
                    gui_state.out_col--;
                break;
            // A form feed steps one cell to the right without drawing. It may pass the last
            // column; the next text then wraps first.
            case 12:
                gui_state.out_col++;
                break;
            case 7:
                host_beep();
                break;
            // Other control bytes are dropped without moving the output position, among them a tab
            // and an ESC that is not followed by "|".
            default:
                break;
            }
            ++i;
            continue;
        }
        int start = i;
        while (i < len && s[i] >= 32)
            ++i;
        gui_output_text(i - start, s + start);
    }

    if (force_cursor)
        gui_draw_cursor(1, 1);
    // Output for another window than last time ends a scrollbar drag in progress. This and the
    // next test compare with the previous window, so gui_last_output_window may be updated only
    // after both.
    if (current_window != wingui_state.gui_last_output_window)
        gui_state.drag_bar_kind = -1;
    if (cleared || current_window != wingui_state.gui_last_output_window)
        gui_refresh_scrollbars(cleared);
    else
        gui_refresh_bottom_scrollbar(0);
    wingui_state.gui_last_output_window = current_window;
    wingui_flush_output();
}
