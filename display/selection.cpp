// The clipboard selection: the Visual area following the clipboard, the
// modeless selection of screen cells made with the mouse where the mouse
// does not edit (command line, prompts), and the exchange of the clipboard
// register with the system clipboard.
#include "display/selection.h"

#include <cstring>

#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "display/keycodes.h"
#include "display/screen.h"
#include "display/window.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "platform/os_services.h"

// Tracks which text is selected for the clipboard and carries it through the register to the
// system. Mouse events enter at clip_mouse_select, which starts or extends an area of screen
// cells; finishing or copying it passes the text through clipreg_store_text and clip_send_to_os.
// Visual mode takes a parallel path through clip_own_visual. Both paths share the start and end in
// this one record: buffer positions for Visual mode, screen rows and columns with an exclusive end
// for the modeless area. Highlighting is done by inverting cells, so the stored bounds must match
// what is inverted on screen, and clearing must come before the bounds are overwritten.
clip_rec clip_state;

constexpr int CLIP_CLEARED = 0, CLIP_IN_PROGRESS = 1, CLIP_DONE = 2;
// The order matters: a repeated click moves to the next mode by adding one modulo 3, so char leads
// to word, word to line, and line back to char.
constexpr int CLIP_BY_CHAR = 0, CLIP_BY_WORD = 1, CLIP_BY_LINE = 2;
// MOUSE_RELEASE is passed by clip_mouse_select in place of a button number, to tell
// clip_modeless_extend to finish the selection.
constexpr int MOUSE_RELEASE = 3, MOUSE_RIGHT = 2;

void clip_init_state(int available)
{
    clip_state.available = (int16_t)available;
    clip_state.owned = 0;
    clip_state.start = clip_state.end = pos_rec{};
    clip_state.state = CLIP_CLEARED;
}

// Asks the system only when the clipboard is available and not yet owned, so repeated calls cost
// nothing. The answer is kept in owned, which stays 0 when the request fails.
void clip_take_ownership(clip_rec *cbd)
{
    if (cbd->available && !cbd->owned)
        cbd->owned = (int16_t)os_clipboard_own(cbd);
}

void clip_lose_ownership(clip_rec *cbd)
{
    clipreg_clear(cbd);
    cbd->owned = 0;
    // The modeless area lives only in clip_state, so losing another clipboard leaves the
    // highlighting alone.
    if (cbd == &clip_state)
        clip_modeless_clear();
    os_clipboard_release(cbd);
}

void clip_send_to_os(clip_rec *cbd)
{
    if (cbd->available)
        os_clipboard_store(cbd);
}

void clip_fetch_from_os(clip_rec *cbd)
{
    if (cbd->available)
        os_clipboard_fetch(cbd);
}

int clip_autoselect_on(void)
{
    // The 'a' flag counts only while the GUI is in use; in other cases, and in a GUI without the
    // flag, the derived option decides.
    if (gui_state.in_use && opt_global.p_go != nullptr && std::strchr(reinterpret_cast<const char *>(opt_global.p_go), 'a') != nullptr)
        return 1;
    return opt_derived.clip_autoselect;
}

// Orders by line, then column, then coladd, so two positions compare equal only when all three
// match.
static int pos_order(const pos_rec &a, const pos_rec &b)
{
    if (a.lnum != b.lnum)
        return a.lnum < b.lnum ? -1 : 1;
    if (a.col != b.col)
        return a.col < b.col ? -1 : 1;
    if (a.coladd != b.coladd)
        return a.coladd < b.coladd ? -1 : 1;
    return 0;
}

void clip_update_visual_selection(void)
{
    if (normal_state.visual_redo_busy || !normal_state.visual_active || !(typeahead_state.editor_mode & MODE_NORMAL))
        return;
    pos_rec start = normal_state.visual_start, end = current_window->cursor;
    if (pos_order(end, start) < 0) {
        pos_rec t = start;
        start = end;
        end = t;
    }
    // An unchanged area with the same Visual mode leaves the register and the system clipboard
    // untouched.
    if (pos_order(start, clip_state.start) == 0 && pos_order(end, clip_state.end) == 0
        && clip_state.visual_mode == normal_state.visual_mode_char)
        return;
    // Must run before start and end are replaced, since it uses the old bounds to invert the
    // highlighted cells back.
    clip_modeless_clear();
    clip_state.start = start;
    clip_state.end = end;
    clip_state.visual_mode = normal_state.visual_mode_char;
    clipreg_clear(&clip_state);
    clip_take_ownership(&clip_state);
    clip_send_to_os(&clip_state);
}

void clip_own_visual(void)
{
    if (!normal_state.visual_active || !(typeahead_state.editor_mode & MODE_NORMAL) || !clip_state.available)
        return;
    if (clip_autoselect_on())
        clip_update_visual_selection();
    clipreg_clear(&clip_state);
    clip_take_ownership(&clip_state);
    // The register is filled from the Visual area only once ownership was obtained; otherwise it
    // stays as cleared just above.
    if (clip_state.owned)
        clipreg_from_visual(&clip_state);
    clip_send_to_os(&clip_state);
}

void clip_autoselect_visual(void)
{
    if (clip_autoselect_on())
        clip_own_visual();
}

// Returns 1, -1 or 0 as the first cell lies after, before or at the second; the row decides first,
// and the column only within the same row.
int clip_compare_pos(int row1, int col1, int row2, int col2)
{
    if (row1 != row2)
        return row1 > row2 ? 1 : -1;
    if (col1 != col2)
        return col1 > col2 ? 1 : -1;
    return 0;
}

// ---- The modeless selection ----

// The screen character at a cell, a blank outside the screen image.
static int cell_char(int row, int col)
{
    if (screen_state.screen_chars == nullptr || row < 0 || col < 0 || row >= screen_state.screen_alloc_rows || col >= screen_state.screen_alloc_cols)
        return ' ';
    int c = screen_state.screen_chars[screen_state.screen_row_offsets[row] + (uint32_t)col];
    // A zero cell counts as a blank, so row_line_end and word_around treat it like a space.
    return c == 0 ? ' ' : c;
}

// The column after the last non-blank cell of a row.
static int row_line_end(int row)
{
    int col = screen_state.screen_alloc_cols;
    while (col > 0 && cell_char(row, col - 1) == ' ')
        --col;
    // A row of blanks gives 0.
    return col;
}

// Blanks are class 0, other non-keyword characters 1 and keyword characters 2. A word is a run of
// cells of one class, so a double click on blanks selects the whole run of blanks.
static int cell_class(int c)
{
    if (c == ' ' || c == '\t')
        return 0;
    return char_is_keyword(c) ? 2 : 1;
}

// The word around a cell: its first column and the column after it.
static void word_around(int row, int col)
{
    int cls = cell_class(cell_char(row, col));
    // The end is exclusive: on a row starting with "foo  bar", column 1 gives 0 and 3, and column
    // 3 gives the blanks from 3 to 5.
    int s = col, e = col + 1;
    while (s > 0 && cell_class(cell_char(row, s - 1)) == cls)
        --s;
    while (e < screen_state.screen_alloc_cols && cell_class(cell_char(row, e)) == cls)
        ++e;
    clip_state.word_start_col = (int16_t)s;
    clip_state.word_end_col = (int16_t)e;
}

// Puts the earlier of two cells first.
static void order_cells(int *row1, int *col1, int *row2, int *col2)
{
    if (clip_compare_pos(*row1, *col1, *row2, *col2) > 0) {
        int r = *row1, c = *col1;
        *row1 = *row2;
        *col1 = *col2;
        *row2 = r;
        *col2 = c;
    }
}

// Inverts the cells from row1/col1 up to just before row2/col2.
static void invert_area(int row1, int col1, int row2, int col2)
{
    order_cells(&row1, &col1, &row2, &col2);
    int cols = screen_state.screen_alloc_cols;
    if (row1 == row2) {
        if (col2 > col1)
            wingui_invert_cells(row1, col1, 1, col2 - col1);
        return;
    }
    // The area is split into a partial first row, a partial last row and full rows between. With
    // 80 columns, row 2 column 5 to row 4 column 10 inverts 75 cells in row 2, 10 cells in row 4,
    // then row 3 as a whole. A first row starting at column 0 stays with the full rows.
    if (col1 > 0) {
        wingui_invert_cells(row1, col1, 1, cols - col1);
        ++row1;
    }
    // With col2 at 0 the last row holds no selected cells and is only dropped from the block.
    if (col2 < cols - 1) {
        if (col2 > 0)
            wingui_invert_cells(row2, 0, 1, col2);
        --row2;
    }
    if (row2 >= row1)
        wingui_invert_cells(row1, 0, row2 - row1 + 1, cols);
}

// Inverting the same bounds a second time restores the normal look, so this does nothing when
// already cleared; otherwise it would highlight the old area again.
void clip_modeless_clear(void)
{
    if (clip_state.state == CLIP_CLEARED)
        return;
    invert_area((int)clip_state.start.lnum, clip_state.start.col, (int)clip_state.end.lnum, clip_state.end.col);
    clip_state.state = CLIP_CLEARED;
}

void clip_modeless_start(int col, int row, int repeated)
{
    // A finished selection is still inverted on screen and must be undone before its bounds are
    // lost.
    if (clip_state.state == CLIP_DONE)
        clip_modeless_clear();
    row = ui_clamp_row(row);
    col = ui_clamp_col(col);
    clip_state.start.lnum = row;
    clip_state.start.col = (colnr_t)col;
    clip_state.end = clip_state.start;
    clip_state.origin_row = (int16_t)row;
    clip_state.state = CLIP_IN_PROGRESS;
    // A plain click starts again by character whatever the previous mode was; a repeated one
    // continues the cycle from it.
    clip_state.mode = (int16_t)(repeated ? (clip_state.mode + 1) % 3 : CLIP_BY_CHAR);
    gui_erase_cursor();
    // By character the area starts empty, with start equal to end, so nothing is inverted yet; a
    // release without movement then counts as no selection. Here word_end_col holds the end of the
    // row's text rather than of a word.
    if (clip_state.mode == CLIP_BY_CHAR) {
        clip_state.origin_start_col = (int16_t)col;
        clip_state.word_end_col = (int16_t)row_line_end(row);
    } else if (clip_state.mode == CLIP_BY_WORD) {
        word_around(row, col);
        clip_state.origin_start_col = clip_state.word_start_col;
        clip_state.origin_end_col = clip_state.word_end_col;
        clip_state.start.col = (colnr_t)clip_state.word_start_col;
        clip_state.end.col = (colnr_t)clip_state.word_end_col;
        invert_area(row, clip_state.start.col, row, clip_state.end.col);
    } else {
        clip_state.start.col = 0;
        clip_state.end.col = (colnr_t)screen_state.screen_alloc_cols;
        invert_area(row, 0, row, screen_state.screen_alloc_cols);
    }
    // clip_modeless_extend compares the pointer with prev to skip events that change nothing.
    clip_state.prev = clip_state.start;
}

// Moves the inverted area from the old bounds to the new ones, inverting
// only the cells that change.
static void move_area(int row1, int col1, int row2, int col2)
{
    int orow1 = (int)clip_state.start.lnum, ocol1 = clip_state.start.col;
    int orow2 = (int)clip_state.end.lnum, ocol2 = clip_state.end.col;
    // Inverting the strip between the old and new bound adds or removes cells as needed. Moving
    // the end from column 10 to 14 inverts columns 10 to 13, and moving it back inverts the same
    // cells to normal.
    if (clip_compare_pos(row1, col1, orow1, ocol1) != 0)
        invert_area(row1, col1, orow1, ocol1);
    if (clip_compare_pos(row2, col2, orow2, ocol2) != 0)
        invert_area(row2, col2, orow2, ocol2);
    clip_state.start.lnum = row1;
    clip_state.start.col = (colnr_t)col1;
    clip_state.end.lnum = row2;
    clip_state.end.col = (colnr_t)col2;
}

void clip_modeless_extend(int button, int col, int row, int repeated)
{
    if (button == MOUSE_RELEASE) {
        // An empty area has no inverted cells, so changing the state is enough and nothing is
        // copied.
        if (clip_compare_pos((int)clip_state.start.lnum, clip_state.start.col, (int)clip_state.end.lnum,
                             clip_state.end.col) == 0) {
            gui_draw_cursor(0, 0);
            clip_state.state = CLIP_CLEARED;
            return;
        }
        int go_a = opt_global.p_go != nullptr && std::strpbrk(reinterpret_cast<const char *>(opt_global.p_go), "aA") != nullptr;
        if (go_a || opt_derived.clip_autoselect_modeless)
            clip_copy_modeless(0);
        gui_draw_cursor(0, 0);
        clip_state.state = CLIP_DONE;
        return;
    }
    row = ui_clamp_row(row);
    col = ui_clamp_col(col);
    if (row == (int)clip_state.prev.lnum && col == (int)clip_state.prev.col && !repeated)
        return;
    int srow = (int)clip_state.start.lnum, scol = clip_state.start.col;
    int erow = (int)clip_state.end.lnum, ecol = clip_state.end.col;
    // Extending a finished selection moves the bound nearer to the click and anchors the other
    // one. With columns 10 to 20 in one row, a click at 13 is 3 from the start and 7 from the end,
    // so the start moves.
    if (button == MOUSE_RIGHT && clip_state.state == CLIP_DONE) {
        int near_start;
        if (clip_compare_pos(row, col, srow, scol) < 0)
            near_start = 1;
        else if (clip_compare_pos(row, col, erow, ecol) > 0)
            near_start = 0;
        else if (srow == erow)
            near_start = col - scol < ecol - col;
        else {
            // Over several rows, nearness is judged against the midpoint of both rows and columns,
            // with the column deciding only on the middle row.
            int mid_row = (srow + erow) / 2, mid_col = (scol + ecol) / 2;
            near_start = row < mid_row || (row == mid_row && col < mid_col);
        }
        if (near_start) {
            clip_state.origin_row = (int16_t)erow;
            // The end is exclusive, so the anchor is the last selected cell, ecol - 1. The
            // backward case below adds 1 again and so keeps the old end.
            clip_state.origin_start_col = (int16_t)(ecol - 1);
            clip_state.origin_end_col = (int16_t)ecol;
        } else {
            clip_state.origin_row = (int16_t)srow;
            clip_state.origin_start_col = clip_state.origin_end_col = (int16_t)scol;
        }
        if (clip_state.mode == CLIP_BY_WORD && !repeated)
            clip_state.mode = CLIP_BY_CHAR;
    }
    // Set ahead of the early returns below, so that clip_modeless_copy_key sees an unfinished
    // selection until the release.
    clip_state.state = CLIP_IN_PROGRESS;
    if (repeated)
        clip_state.mode = (int16_t)((clip_state.mode + 1) % 3);

    int orow = clip_state.origin_row;
    int before = clip_compare_pos(row, col, orow, clip_state.origin_start_col) < 0;
    int nrow1, ncol1, nrow2, ncol2;
    if (clip_state.mode == CLIP_BY_CHAR) {
        // The end of the row's text is looked up again only when the pointer changes rows.
        if (row != (int)clip_state.prev.lnum)
            clip_state.word_end_col = (int16_t)row_line_end(row);
        if (before) {
            nrow1 = row;
            // Past the end of the text the start snaps back to it: with text ending at column 12,
            // a pointer at column 30 starts the area at 12.
            ncol1 = col < clip_state.word_end_col ? col : clip_state.word_end_col;
            nrow2 = orow;
            // Selecting backwards still includes the cell where the selection began.
            ncol2 = clip_state.origin_start_col + 1;
        } else {
            nrow1 = orow;
            ncol1 = clip_state.origin_start_col;
            nrow2 = row;
            // At or past the end of the text the area runs to the right edge, which makes
            // clip_copy_modeless end the copied text with a newline.
            ncol2 = col >= clip_state.word_end_col ? screen_state.screen_alloc_cols : col + 1;
        }
    } else if (clip_state.mode == CLIP_BY_WORD) {
        // Within the same word the area cannot change, so word_around and the redraw are skipped.
        if (row == (int)clip_state.prev.lnum && col >= clip_state.word_start_col
            && col < clip_state.word_end_col && !repeated)
            return;
        word_around(row, col);
        if (before) {
            nrow1 = row;
            ncol1 = clip_state.word_start_col;
            nrow2 = orow;
            // Backwards the whole first word stays selected by using its end column; forwards its
            // start column does the same.
            ncol2 = clip_state.origin_end_col;
        } else {
            nrow1 = orow;
            ncol1 = clip_state.origin_start_col;
            nrow2 = row;
            ncol2 = clip_state.word_end_col;
        }
    } else {
        if (row == (int)clip_state.prev.lnum && !repeated)
            return;
        if (row < orow) {
            nrow1 = row;
            ncol1 = 0;
            nrow2 = orow;
            ncol2 = screen_state.screen_alloc_cols;
        } else {
            nrow1 = orow;
            ncol1 = 0;
            nrow2 = row;
            ncol2 = screen_state.screen_alloc_cols;
        }
    }
    move_area(nrow1, ncol1, nrow2, ncol2);
    clip_state.prev.lnum = row;
    clip_state.prev.col = (colnr_t)col;
}

void clip_mouse_select(int button, int is_click, int is_drag)
{
    int mod = typeahead_state.key_mod_mask;
    // MOD_MASK_4CLICK masks out the click count. A double click advances from character mode to
    // word mode, and a triple click from word mode to line mode; a count that doesn't fit the
    // current mode starts again by character.
    int repeated = ((clip_state.mode == CLIP_BY_CHAR || clip_state.mode == CLIP_BY_LINE)
                    && (mod & MOD_MASK_4CLICK) == MOD_MASK_2CLICK)
                   || (clip_state.mode == CLIP_BY_WORD && (mod & MOD_MASK_4CLICK) == MOD_MASK_3CLICK);
    if (is_click && button == MOUSE_RIGHT) {
        // With nothing selected, a right click first sets an anchor at the pointer.
        if (clip_state.state == CLIP_CLEARED)
            clip_modeless_start(keycodes_state.mouse_col, keycodes_state.mouse_row, 0);
        clip_modeless_extend(button, keycodes_state.mouse_col, keycodes_state.mouse_row, 0);
    } else if (is_click) {
        clip_modeless_start(keycodes_state.mouse_col, keycodes_state.mouse_row, repeated);
    } else if (is_drag) {
        // A drag without a selection, for instance after it was cleared, is ignored.
        if (clip_state.state != CLIP_CLEARED)
            clip_modeless_extend(button, keycodes_state.mouse_col, keycodes_state.mouse_row, 0);
    } else {
        clip_modeless_extend(MOUSE_RELEASE, keycodes_state.mouse_col, keycodes_state.mouse_row, 0);
    }
}

void clip_clear_in_rows(int row1, int row2)
{
    // Both row ranges are inclusive, and one shared row is enough. A selection still in progress
    // is kept.
    if (clip_state.state == CLIP_DONE && row2 >= (int)clip_state.start.lnum && row1 <= (int)clip_state.end.lnum)
        clip_modeless_clear();
}

// Positive rows move the area up. Only the stored bounds change and nothing is inverted here: with
// rows 3, an area on rows 1 to 5 becomes rows 0 to 2. An area wholly outside the screen is just
// marked cleared, as no cells of it are left to restore.
void clip_modeless_rows_scrolled(int rows)
{
    if (clip_state.state == CLIP_CLEARED)
        return;
    long srow = (long)clip_state.start.lnum - rows;
    if (srow < 0)
        srow = 0;
    if (srow >= screen_state.screen_alloc_rows) {
        clip_state.state = CLIP_CLEARED;
        return;
    }
    clip_state.start.lnum = srow;
    long erow = (long)clip_state.end.lnum - rows;
    if (erow < 0) {
        clip_state.state = CLIP_CLEARED;
        return;
    }
    if (erow >= screen_state.screen_alloc_rows)
        erow = screen_state.screen_alloc_rows - 1;
    clip_state.end.lnum = erow;
}

// Expects cells just drawn in their normal look, since inverting cells that are already inverted
// would remove the highlighting. Only the overlap is inverted: with columns 5 to 20 selected,
// redrawing 30 cells from column 10 inverts 10 to 19.
void clip_redraw_in_cells(int row, int col, int len)
{
    if (clip_state.state == CLIP_CLEARED)
        return;
    int srow = (int)clip_state.start.lnum, scol = clip_state.start.col;
    int erow = (int)clip_state.end.lnum, ecol = clip_state.end.col;
    if (row < srow || row > erow)
        return;
    int from = row == srow ? scol : 0;
    int to = row == erow ? ecol : screen_state.screen_alloc_cols;
    if (from < col)
        from = col;
    if (to > col + len)
        to = col + len;
    if (to > from)
        wingui_invert_cells(row, from, 1, to - from);
}

void clip_copy_modeless(int both)
{
    (void)both;
    if (screen_state.screen_chars == nullptr)
        return;
    int row1 = (int)clip_state.start.lnum, col1 = clip_state.start.col;
    int row2 = (int)clip_state.end.lnum, col2 = clip_state.end.col;
    order_cells(&row1, &col1, &row2, &col2);
    int cols = screen_state.screen_alloc_cols;
    // Room for every cell of each row plus one newline per row, and one byte more: 3 rows of 80
    // columns give 244.
    size_t size = (size_t)(row2 - row1 + 1) * ((size_t)cols + 1) + 1;
    auto *buf = static_cast<char_u *>(mem_alloc((uint32_t)size));
    if (buf == nullptr)
        return;
    size_t n = 0;
    for (int row = row1; row <= row2; ++row) {
        int from = row == row1 ? col1 : 0;
        int to = row == row2 ? col2 : cols;
        int end = row_line_end(row);
        int add_nl = 0;
        // Trailing blanks are dropped when the area reaches the right edge, or passes the end of
        // the text on a row before the last. On the last row, blanks short of the right edge are
        // kept.
        if (to >= cols || (row < row2 && to > end)) {
            // When the area starts beyond the text, to becomes from and the row adds no
            // characters.
            if (to > end)
                to = end < from ? from : end;
            if (row == row2)
                add_nl = 1;
        }
        // A row that continues the one above through wrapping is joined to it without a newline,
        // so a long line shown on several rows is copied as one line.
        if (row > row1 && !(screen_state.screen_row_wraps != nullptr && screen_state.screen_row_wraps[row - 1]))
            buf[n++] = '\n';
        for (int c = from; c < to; ++c)
            buf[n++] = screen_state.screen_chars[screen_state.screen_row_offsets[row] + (uint32_t)c];
        if (add_nl)
            buf[n++] = '\n';
    }
    clipreg_clear(&clip_state);
    clip_take_ownership(&clip_state);
    clipreg_store_text(REG_CHARWISE, &clip_state, (int32_t)n, buf);
    clip_send_to_os(&clip_state);
    mem_free(buf);
}

// Returns -1 while selecting, 0 without a finished selection, and 1 with one, even when the
// clipboard is unavailable and nothing is copied. The selection stays highlighted.
int clip_modeless_copy_key(void)
{
    if (clip_state.state == CLIP_IN_PROGRESS)
        return -1;
    if (clip_state.state != CLIP_DONE)
        return 0;
    if (clip_state.available)
        clip_copy_modeless(0);
    return 1;
}
