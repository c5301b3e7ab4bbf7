// Inserting and deleting screen rows: the display and the screen image are
// scrolled together, so that rows still right are not drawn again.
#include "display/rows.h"

#include "display/window.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/term.h"
#include "display/termout.h"
#include "display/selection.h"
#include "core/option_vars.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"

// 1 when the display can limit scrolling to a window's rows.
static int row_region_usable(void)
{
    return termout_state.term_has_scroll_region && *term_code_shown(TC_CS) != 0;
}

// 1 when the display can limit scrolling to a window narrower than the
// screen: without both region codes a row code would move whole rows.
static int narrow_region_usable(void)
{
    return row_region_usable() && *term_code_shown(TC_CV) != 0;
}

// Scrolls a window's rows with a scroll region when it can; 2 means the
// caller must scroll the whole screen.
int win_scroll_prepare(int row, int count, int mayclear, int del, window_rec *wp)
{
    // Three answers leave here: 1 means the rows are in place, 0 that nothing usable was scrolled
    // and the caller must redraw, 2 that this window cannot be scrolled alone. A count of zero or
    // less also gives 0.
    if (!screen_may_redraw_now() || count <= 0)
        return 0;
    // When scrolling would leave fewer than five of the screen's lines, a full-width window that
    // may be cleared is erased and redrawn instead; 0 tells the caller to do so.
    if (mayclear && opt_global.p_lines - count < 5 && wp->width == opt_global.p_co) {
        screen_erase_all();
        return 0;
    }
    // No row below the gap survives inside the window, so blanking to its end is the whole job.
    // With height 10, row 7 and count 3, rows 7 to 9 are painted and nothing is scrolled.
    if (row + count >= wp->height) {
        screen_paint_rect(wp->row + row, wp->row + wp->height, wp->col, wp->col + wp->width,
                          ' ', ' ', 0);
        return 1;
    }
    statusline_state.cmdline_clear_pending = 1;
    // A window narrower than the screen comes in here even without region codes: the row functions
    // then fall back on sending its rows again, and the answer never becomes 2, as scrolling whole
    // rows would move its neighbours too.
    if (row_region_usable() || wp->width != opt_global.p_co) {
        int use_region = wp->width == opt_global.p_co ? row_region_usable() : narrow_region_usable();
        // The region starts at the window row, which is why the calls below pass that row as the
        // offset, 0 as the row and height - row as the end. It must be reset before returning, or
        // later output would scroll inside it.
        if (use_region)
            term_set_scroll_region(row, wp);
        int ok;
        if (del)
            ok = screen_remove_rows(wp->row + row, 0, count, wp, 0, wp->height - row);
        else
            ok = screen_insert_rows(wp->row + row, 0, count, wp, wp->height - row);
        if (use_region)
            term_scroll_region_reset();
        return ok;
    }
    // Without a region the whole screen has to move twice, and the windows below with it; p_tf
    // chooses a redraw over that when another window follows.
    if (wp->next != NULL && opt_global.p_tf)
        return 0;
    return 2;
}

// Inserts count blank rows at a window row; 0 when the caller must redraw.
int win_insert_rows(int row, int count, int invalid, int mayclear, window_rec *wp)
{
    if (invalid)
        wp->rows_valid = 0;
    if (wp->height < 5)
        return 0;
    // A clamped count reaches exactly to the window's end, so win_scroll_prepare() only blanks the
    // rows or refuses.
    if (count > wp->height - row)
        count = wp->height - row;
    int r = win_scroll_prepare(row, count, mayclear, 0, wp);
    if (r != 2)
        return r;
    // Whole-screen scrolling takes two steps that cancel out below the window. With the window at
    // row 0, height 10, row 2 and count 3, deleting screen rows 7 to 9 lifts what is below by
    // three, and inserting three rows at row 2 pushes it back.
    int did_delete = 0;
    if (wp->next != NULL || wp->status_height) {
        if (screen_remove_rows(0, wp->row + wp->height - count, count, NULL, 0, (int)opt_global.p_lines))
            did_delete = 1;
        else if (wp->next != NULL)
            return 0;
    }
    // With no deletion the insertion shifts everything below it down, so the rows that would end
    // up under the window or off the screen are blanked first. With 24 lines, a window ending at
    // 23 and count 3, 23 + 3 passes 24 and blanking starts at row 21.
    if (!did_delete) {
        wp->status_dirty = 1;
        statusline_state.mode_msg_dirty = 1;
        int end = wp->row + wp->height + wp->status_height;
        int start = end - count;
        if (end + count > opt_global.p_lines)
            start = (int)opt_global.p_lines - count;
        if (start < wp->row + row)
            start = wp->row + row;
        screen_paint_rect(start, start + count, wp->col, wp->col + wp->width, ' ', ' ', 0);
    }
    if (!screen_insert_rows(0, wp->row + row, count, NULL, (int)opt_global.p_lines)) {
        // The deletion has already lifted everything below the window, so the status line and all
        // following windows must be drawn again, besides the window the caller redraws.
        if (did_delete) {
            wp->status_dirty = 1;
            screen_request_redraw_from_win(wp->next);
        }
        return 0;
    }
    // The rows blanked below the window may be the command line's, and the
    // insertion has pushed the window's last rows into them since.
    if (!did_delete)
        statusline_state.cmdline_clear_pending = 1;
    return 1;
}

// Deletes count rows at a window row; 0 when the caller must redraw.
int win_delete_rows(int row, int count, int invalid, int mayclear, window_rec *wp)
{
    if (invalid)
        wp->rows_valid = 0;
    if (count > wp->height - row)
        count = wp->height - row;
    int r = win_scroll_prepare(row, count, mayclear, 1, wp);
    if (r != 2)
        return r;
    // Here the deletion at the row comes first and lifts everything below it; the insertion at the
    // window's end then puts the status line, later windows and a tall command line back.
    if (!screen_remove_rows(0, wp->row + row, count, NULL, 0, (int)opt_global.p_lines))
        return 0;
    if (wp->next != NULL || wp->status_height || msg_state.cmdline_first_row < opt_global.p_lines - 1) {
        // A failed insertion spoils only what is below the window. Its own rows have moved
        // correctly, so the result is still 1 and the rest is marked for redrawing.
        if (!screen_insert_rows(0, wp->row + wp->height - count, count, NULL, (int)opt_global.p_lines)) {
            wp->status_dirty = 1;
            screen_request_redraw_from_win(wp->next);
        }
    } else {
        statusline_state.mode_msg_dirty = 1;
    }
    return 1;
}

// Clears freed rows of the image: blanks when the terminal clears with
// blanks, else unknown so that they are sent again.
static void image_free_row(int row, window_rec *wp, int can_clear)
{
    uint32_t off = screen_state.screen_row_offsets[row] + (uint32_t)(wp != NULL ? wp->col : 0);
    int n = wp != NULL ? wp->width : screen_state.screen_alloc_cols;
    if (can_clear)
        screen_line_blank(off, n);
    else
        screen_line_invalidate(off, n);
    // The wrap flag belongs to the whole screen row, so it is reset only when the whole row is
    // freed, not for a narrow window's part of it.
    if (wp == NULL)
        screen_state.screen_row_wraps[row] = 0;
}

// Moves the image rows of the region down (dir 1) or up (dir -1) by count.
static void image_scroll(int first, int end, int count, int dir, window_rec *wp, int can_clear)
{
    int narrow = wp != NULL && wp->width != screen_state.screen_alloc_cols;
    if (dir > 0) {
        // Going from the bottom up keeps each source row intact until it has moved. Full rows move
        // by swapping offsets, not cells: with first 2, end 6 and count 1, the storage of row 5
        // travels to 4, 3 and then 2, where it is cleared for reuse.
        for (int j = end - 1; j >= first + count; j--) {
            if (narrow) {
                screen_copy_window_row(j, j - count, wp);
            } else {
                uint32_t t = screen_state.screen_row_offsets[j];
                screen_state.screen_row_offsets[j] = screen_state.screen_row_offsets[j - count];
                screen_state.screen_row_offsets[j - count] = t;
                char_u w = screen_state.screen_row_wraps[j];
                screen_state.screen_row_wraps[j] = screen_state.screen_row_wraps[j - count];
                screen_state.screen_row_wraps[j - count] = w;
            }
        }
        for (int j = first; j < first + count && j < end; j++)
            image_free_row(j, narrow ? wp : NULL, can_clear);
    } else {
        // Moving up needs the opposite order, from the top down, for the same reason; the storage
        // of the deleted rows collects at the end of the region.
        for (int j = first; j < end - count; j++) {
            if (narrow) {
                screen_copy_window_row(j, j + count, wp);
            } else {
                uint32_t t = screen_state.screen_row_offsets[j];
                screen_state.screen_row_offsets[j] = screen_state.screen_row_offsets[j + count];
                screen_state.screen_row_offsets[j + count] = t;
                char_u w = screen_state.screen_row_wraps[j];
                screen_state.screen_row_wraps[j] = screen_state.screen_row_wraps[j + count];
                screen_state.screen_row_wraps[j + count] = w;
            }
        }
        // A count larger than the region makes end - count fall before first; the check keeps rows
        // above the region untouched.
        for (int j = end - count; j < end; j++)
            if (j >= first)
                image_free_row(j, narrow ? wp : NULL, can_clear);
    }
}

// Ways to move the rows, chosen per call from the terminal codes present. M_CAL, M_AL and M_SR
// serve insertion only and M_NL removal only; M_REDRAW sends the rows again from the image.
enum { M_FAIL, M_REDRAW, M_CD, M_AL, M_CAL, M_DL, M_CDL, M_CE, M_SR, M_NL };

// Inserts count rows at row of the region off..off+end; 1 done, 0 failed.
int screen_insert_rows(int off, int row, int count, window_rec *wp, int end)
{
    if (screen_state.screen_chars == NULL || count <= 0 || count > opt_global.p_tsl)
        return 0;
    // True when no old row remains below the gap, as with row 8, count 2 and end 10. Inserting and
    // deleting then give the same blank rows, so clearing and deleting codes become candidates
    // too.
    int result_empty = row + count >= end;
    int narrow = wp != NULL && wp->width != opt_global.p_co;
    int ce_ok = screen_code_usable(term_code_shown(TC_CE));
    int method;
    // The first match wins, so the order is the preference. If rows remain below the gap and both
    // insert codes exist, count 3 takes TC_CAL and count 1 takes TC_AL. M_SR needs row 0, since
    // reverse scrolling opens a row only at the top.
    if (narrow && !narrow_region_usable())
        method = M_REDRAW;
    else if (screen_code_usable(term_code_shown(TC_CD)) && result_empty)
        method = M_CD;
    else if (*term_code_shown(TC_CAL) != 0 && (count > 1 || *term_code_shown(TC_AL) == 0))
        method = M_CAL;
    else if (*term_code_shown(TC_CDL) != 0 && result_empty && (count > 1 || !ce_ok))
        method = M_CDL;
    else if (*term_code_shown(TC_AL) != 0)
        method = M_AL;
    else if (ce_ok && result_empty)
        method = M_CE;
    else if (*term_code_shown(TC_DL) != 0 && result_empty)
        method = M_DL;
    else if (*term_code_shown(TC_SR) != 0 && row == 0 && (*term_code(TC_DA) == 0 || ce_ok))
        method = M_SR;
    else
        return 0;
    // These ways leave only blank rows, so the removal does everything, image included; returning
    // here keeps the image from being scrolled twice.
    if (method == M_CD || method == M_CDL || method == M_CE || method == M_DL)
        return screen_remove_rows(off, row, count, wp, 0, end);
    // Where TC_DB is set, text pushed past the bottom may be kept and come back later. Removing
    // the last count rows first makes sure that only blanks are pushed out.
    if (*term_code(TC_DB) != 0 && method != M_REDRAW && !result_empty)
        screen_remove_rows(off, end - count, count, wp, 0, end);
    // A modeless selection can follow the text only when full rows move from the very top of the
    // screen; any other scroll drops it.
    if (row + off != 0 || narrow)
        clip_modeless_clear();
    else
        clip_modeless_rows_scrolled(count);
    gui_suspend_cursor_drawing();
    // The image moves before anything is sent, because M_REDRAW outputs from it. Without a usable
    // TC_CE the freed rows are marked unknown rather than blank.
    image_scroll(off + row, off + end, count, 1, wp, ce_ok);
    screen_attr_off();
    if (method == M_REDRAW) {
        screen_output_rows(off + row, off + end, wp);
    } else {
        screen_place_cursor(off + row, 0);
        if (method == M_CAL) {
            term_insert_lines(count);
            screen_forget_cursor_pos();
        } else {
            // One code opens one row, and the cursor position is unknown after each, so it is
            // placed again before the next.
            for (int i = 0; i < count; i++) {
                if (i > 0)
                    screen_place_cursor(off + row, 0);
                term_put_string(term_code(method == M_AL ? TC_AL : TC_SR));
                screen_forget_cursor_pos();
            }
            // With TC_DA set, the rows scrolled in at the top may bring old text with them, so
            // each is cleared.
            if (method == M_SR && *term_code(TC_DA) != 0)
                for (int i = 0; i < count; i++) {
                    screen_place_cursor(off + row + i, 0);
                    term_put_string(term_code(TC_CE));
                    screen_forget_cursor_pos();
                }
        }
    }
    if (!gui_not_active())
        term_flush_output();
    return 1;
}

// Deletes count rows at row of the region off..off+end; 1 done, 0 failed.
int screen_remove_rows(int off, int row, int count, window_rec *wp, int force, int end)
{
    // force lifts only the p_tsl limit; a missing image or a count below 1 still fails.
    if (screen_state.screen_chars == NULL || count <= 0 || (!force && count > opt_global.p_tsl))
        return 0;
    int result_empty = row + count >= end;
    int narrow = wp != NULL && wp->width != opt_global.p_co;
    int ce_ok = screen_code_usable(term_code_shown(TC_CE));
    // Deleting lines may pull kept text in from below when TC_DB is set, so the delete codes are
    // allowed only if TC_CE can wipe it afterwards.
    int safe = *term_code(TC_DB) == 0 || ce_ok;
    int method;
    if (narrow && !narrow_region_usable())
        method = M_REDRAW;
    else if (screen_code_usable(term_code_shown(TC_CD)) && result_empty)
        method = M_CD;
    else if (row == 0 && (count == 1 || *term_code_shown(TC_CDL) == 0))
        method = M_NL;
    else if (*term_code_shown(TC_CDL) != 0 && count > 1 && safe)
        method = M_CDL;
    else if (ce_ok && result_empty && !narrow)
        method = M_CE;
    else if (*term_code_shown(TC_DL) != 0 && safe)
        method = M_DL;
    else if (*term_code_shown(TC_CDL) != 0 && safe)
        method = M_CDL;
    else
        return 0;
    if (row + off != 0 || narrow)
        clip_modeless_clear();
    else
        clip_modeless_rows_scrolled(-count);
    gui_suspend_cursor_drawing();
    image_scroll(off + row, off + end, count, -1, wp, ce_ok);
    screen_attr_off();
    if (method == M_REDRAW) {
        screen_output_rows(off + row, off + end, wp);
    } else if (method == M_CD) {
        screen_place_cursor(off + row, 0);
        term_put_string(term_code(TC_CD));
        screen_forget_cursor_pos();
    } else if (method == M_CDL) {
        screen_place_cursor(off + row, 0);
        term_delete_lines(count);
        screen_forget_cursor_pos();
    } else if (method == M_NL) {
        // A newline on the region's last row scrolls the region up by one, so count of them remove
        // its top rows; that is why this way requires row 0.
        screen_place_cursor(off + end - 1, 0);
        for (int i = 0; i < count; i++)
            term_put_byte('\n');
        screen_forget_cursor_pos();
    } else if (method == M_DL) {
        // The row stays the same on every pass, since each deletion brings the next row up to it.
        for (int i = 0; i < count; i++) {
            screen_place_cursor(off + row, 0);
            term_put_string(term_code(TC_DL));
            screen_forget_cursor_pos();
        }
    } else {
        // Chosen only when the rest of the region becomes blank, so every row from row to end is
        // cleared. Narrow windows are excluded because TC_CE clears to the end of the screen line.
        for (int i = row; i < end; i++) {
            screen_place_cursor(off + i, 0);
            term_put_string(term_code(TC_CE));
            screen_forget_cursor_pos();
        }
    }
    // Wipes whatever came in from below: with end 10 and count 3, rows 7 to 9 of the region,
    // matching the freed rows of the image.
    if (*term_code(TC_DB) != 0 && (method == M_DL || method == M_CDL))
        for (int i = end - count; i < end; i++) {
            screen_place_cursor(off + i, 0);
            term_put_string(term_code(TC_CE));
            screen_forget_cursor_pos();
        }
    if (!gui_not_active())
        term_flush_output();
    return 1;
}
