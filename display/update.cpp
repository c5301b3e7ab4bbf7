// The screen update driver: turns the pending redraw levels into drawing,
// repairs rows overwritten by scrolled messages, and draws status lines,
// the tab-page line and the mode message.
#include "display/screen.h"
#include "display/selection.h"
#include "display/window.h"
#include "display/redraw.h"
#include "display/popupmenu.h"
#include "display/rows.h"
#include "display/cursor.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "core/version.h"
#include "display/fold.h"
#include "editing/visual.h"
#include "pattern/search.h"
#include "syntax/highlight.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "excmd/cmdline.h"
#include "syntax/synengine.h"
#include "platform/gui_scrollbar.h"
#include "platform/gui_window.h"

// Opens a drawing pass that screen_update_end closes. Both cursors go before any text is drawn,
// and search highlighting is started for the windows or lines that follow.
void screen_update_begin(void)
{
    term_hide_cursor();
    screen_state.screen_update_active = 1;
    if (!gui_not_active())
        gui_erase_cursor();
    search_hl_begin();
}

// Closes the pass begun by screen_update_begin. The mode message is drawn while the update still
// counts as active; the flag is cleared before a resize that was held back is applied.
void screen_update_end(void)
{
    if (statusline_state.mode_msg_dirty)
        screen_draw_mode_msg();
    search_hl_end();
    screen_state.screen_update_active = 0;
    if (!gui_not_active()) {
        gui_apply_pending_resize();
        // Buffered text has to reach the window before the cursor is drawn, or it would be painted
        // over the cursor.
        term_flush_output();
        gui_draw_cursor(0, 0);
        gui_refresh_scrollbars(0);
    }
}

// Scrolls back rows that messages scrolled up and marks what they covered.
static int repair_message_scroll(int level)
{
    // Makes screen_draw_pending draw the mode message at its end, whichever branch is taken here.
    statusline_state.cmdline_clear_pending = 1;
    // When nearly the whole screen scrolled, moving rows back saves little: with 24 lines, 20
    // scrolled rows give level 50, which makes the caller erase everything, while 19 are still
    // repaired.
    if (msgscroll_state.msg_lines_scrolled > opt_global.p_lines - 5) {
        level = 50;
    } else if (level != 50) {
        screen_pause_after_error(0);
        // Inserting as many rows at the top as were scrolled off pushes the remaining text back to
        // its old place. If that fails, the screen content can't be reused and level 50 is
        // returned.
        if (!screen_insert_rows(0, 0, msgscroll_state.msg_lines_scrolled, NULL, (int)opt_global.p_lines))
            level = 50;
        for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
            // The window starts below the covered rows, so its text is whole again after the
            // insert.
            if (wp->row >= msgscroll_state.msg_lines_scrolled)
                continue;
            // Only the top of this window was covered, and its row table still starts at topline,
            // so just the covered rows are drawn. With 3 rows scrolled and a window at row 0 of
            // height 10, redraw_top_rows becomes 3.
            if (wp->row + wp->height > msgscroll_state.msg_lines_scrolled && wp->redraw_level < 30
                && wp->rows_valid > 0 && wp->topline == wp->row_table[0].lnum) {
                wp->redraw_level = 30;
                wp->redraw_top_rows = (msgscroll_state.msg_lines_scrolled - wp->row);
                if (pending_redraw_level < 30)
                    pending_redraw_level = 30;
            } else {
                screen_request_redraw_win(wp, 40);
                // The status line is marked only if it was covered too: a window at row 0 with
                // height 5 and one status row needs at least 6 scrolled rows.
                if (wp->row + wp->height + wp->status_height <= msgscroll_state.msg_lines_scrolled)
                    wp->status_dirty = 1;
            }
        }
        statusline_state.mode_msg_dirty = 1;
        statusline_state.tabline_needs_redraw = 1;
    }
    // Reset on the level 50 path as well, since a full erase also undoes the scrolling; a count
    // left over would scroll the rows again at the next update.
    msgscroll_state.msg_lines_scrolled = 0;
    msgscroll_state.msg_enter_pending = 0;
    return level;
}

// The full update: draws every window with a pending level and every
// marked status line; level 0 draws only what is pending.
void screen_draw_pending(int level)
{
    if (current_window == NULL || !screen_ensure_valid(1))
        return;
    // The stronger of the requested and the pending level wins, and the pending one is consumed
    // here.
    if (pending_redraw_level != 0) {
        if (pending_redraw_level > level)
            level = pending_redraw_level;
        pending_redraw_level = 0;
    }
    // Without valid rows there is nothing to reuse, so a lower level would have no base to work
    // from.
    if (current_window->rows_valid == 0 && level < 40)
        level = 40;
    // Drawing is not allowed now, so the level consumed above is stored again for a later call.
    // Above 25 the row table is dropped too, which makes that call raise its level to at least 40.
    if (!screen_may_redraw_now()) {
        screen_request_redraw(level);
        pending_redraw_level = (int16_t)level;
        if (level > 25)
            current_window->rows_valid = 0;
        return;
    }
    screen_state.screen_update_active = 1;
    screen_state.screen_update_count++;
    if (msgscroll_state.msg_lines_scrolled != 0)
        level = repair_message_scroll(level);
    cmdline_screen_row();
    // windows outside the text area would be drawn outside the image
    JUB_ASSERT(win_layout_is_exact());
    if (highlight_state.hl_need_update)
        hl_apply_highlight_option();
    if (level == 50) {
        screen_erase_all();
        // The erased screen needs every window drawn in full, but no second erase.
        level = 40;
    }
    if (statusline_state.cmdline_clear_pending)
        screen_pause_after_error(0);
    // A number column of another width shifts the text of every row, so no drawn row can be kept.
    window_rec *cw = current_window;
    if (cw->redraw_level < 40
        && (cw->options.p_number ? win_number_column_width(cw) : 0) != cw->number_width_drawn)
        screen_request_redraw_win(cw, 40);
    // Has to come before the test below that compares wanted_col with old_wanted_col.
    if (level == 20)
        view_sync_wanted_col();
    int skip = 0;
    // Level 10 adds nothing when the view has not moved since the last drawing. Skipping only
    // leaves the window's own redraw_level as it is; a level set there earlier is still drawn.
    if (level == 10 && cw->rows_valid > 0 && cw->row_table[0].valid
        && cw->topfill == cw->old_topfill && cw->bottom_filler == cw->old_bottom_filler
        && cw->topline == cw->row_table[0].lnum)
        skip = 1;
    // Level 20 is for a Visual area that changed; with the same cursor line, mode and wanted
    // column there is nothing new to show.
    if (level == 20 && cw->cursor.lnum == cw->old_cursor_line && normal_state.visual_mode_char == cw->old_visual_mode
        && cw->wanted_col == cw->old_wanted_col && (cw->valid_flags & VALID_VIRTCOL))
        skip = 1;
    // The level passed in applies to the current window alone, and never lowers what it already
    // has: 20 leaves a window at 30. Other windows are drawn by their own redraw_level.
    if (!skip && level > cw->redraw_level)
        cw->redraw_level = (int16_t)level;
    if (statusline_state.tabline_needs_redraw || level >= 40)
        screen_draw_tabline();
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
        if (wp->buffer != NULL)
            syn_cache_invalidate_changes(wp->buffer);
    search_hl_forget_last();
    int did_one = 0;
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
        if (wp->redraw_level != 0) {
            term_hide_cursor();
            // The preparation runs once, before the first window that needs drawing, and not at
            // all when only status lines are marked.
            if (!did_one) {
                did_one = 1;
                search_hl_begin();
                if (clip_autoselect_on())
                    clip_update_visual_selection();
                if (!gui_not_active())
                    gui_erase_cursor();
            }
            screen_draw_window(wp);
        }
        if (wp->status_dirty) {
            term_hide_cursor();
            screen_draw_status_line(wp);
        }
    }
    search_hl_end();
    // the completion menu lies over the text just drawn
    popup_redraw();
    // Done after the last window is drawn, because several windows can show one buffer and each
    // needs the record of its changes.
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
        if (wp->buffer != NULL)
            wp->buffer->changed_valid = 0;
    screen_state.screen_update_active = 0;
    if (!gui_not_active())
        gui_apply_pending_resize();
    if (statusline_state.cmdline_clear_pending || statusline_state.mode_msg_dirty)
        screen_draw_mode_msg();
    // The check is made once, at the first update that gets this far, whether or not the intro is
    // drawn.
    if (!screen_state.intro_checked) {
        buffer_rec *b = current_buffer;
        if (b != NULL && ml_is_one_empty_line(b) && b->full_name == NULL
            && window_state.first_window == window_state.last_window && !opt_shortmess_has('I'))
            intro_draw(0);
        screen_state.intro_checked = 1;
    }
    if (!gui_not_active()) {
        term_flush_output();
        // The cursor was erased only if a window was drawn, so only then is it put back.
        if (did_one)
            gui_draw_cursor(0, 0);
        gui_refresh_scrollbars(0);
    }
}

// Redraws one line of wp at once when it is shown and not in a closed fold.
void screen_redraw_line_now(linenr_t lnum, window_rec *wp)
{
    if (lnum < wp->topline || lnum >= wp->bottom_line || fold_closed_line_count(lnum, wp) != 0)
        return;
    if (!gui_not_active())
        gui_erase_cursor();
    // Counts screen rows from the top of the window. If the entries before the line take 1 and 3
    // rows, its drawing starts at row 4.
    int row = 0;
    for (int i = 0; i < wp->rows_valid; i++) {
        if (wp->row_table[i].lnum == lnum) {
            screen_forget_cursor_pos();
            search_hl_begin();
            search_hl_prepare_line(wp, lnum);
            screen_draw_buffer_line(lnum, row, row + wp->row_table[i].rows, 0, wp);
            search_hl_end();
            if (!gui_not_active()) {
                term_flush_output();
                gui_draw_cursor(0, 0);
            }
            return;
        }
        row += wp->row_table[i].rows;
    }
}

// Line lnum of wp is drawn at the next update.
static void request_redraw_win_line(linenr_t lnum, window_rec *wp)
{
    // Zero means no line is marked yet. The range only grows: marking 5, 9 and then 7 leaves 5 to
    // 9.
    if (wp->changed_first == 0 || wp->changed_first > lnum)
        wp->changed_first = lnum;
    if (wp->changed_last == 0 || wp->changed_last < lnum)
        wp->changed_last = lnum;
    screen_request_redraw_win(wp, 10);
}

// Only marks the line, also in windows where it is scrolled out of view; nothing is drawn until
// the next update.
void screen_request_redraw_buf_line(linenr_t lnum, buffer_rec *buf)
{
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
        if (wp->buffer == buf)
            request_redraw_win_line(lnum, wp);
}

// Redraws one line of a buffer in every window that shows it; while
// messages or a long command line have scrolled the screen up, the rows are
// not where the windows think, so the line waits for the next update, which
// scrolls them back first.
void screen_redraw_buf_line_now(linenr_t lnum, buffer_rec *buf)
{
    fold_info_reset();
    int any = 0;
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
        // A line number of zero or less names no line, so each window gets level 10 without a
        // changed range.
        if (wp->buffer == NULL || lnum <= 0) {
            screen_request_redraw_win(wp, 10);
        } else if (wp->buffer == buf && lnum >= wp->topline && lnum < wp->bottom_line) {
            request_redraw_win_line(lnum, wp);
        }
        // Counts windows that were already waiting for a redraw, which are then drawn below as
        // well.
        if (wp->redraw_level != 0)
            any = 1;
    }
    // On this return the marks stay in the windows, so the next update still draws them.
    if (!any || msgscroll_state.msg_lines_scrolled != 0)
        return;
    screen_update_begin();
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next) {
        if (wp->redraw_level != 0)
            screen_draw_window(wp);
        if (wp->status_dirty)
            screen_draw_status_line(wp);
    }
    screen_update_end();
}

// Redraws one window at once (used by the scroll bars).
void screen_draw_window_now(window_rec *wp)
{
    screen_update_begin();
    if (clip_autoselect_on())
        clip_update_visual_selection();
    screen_draw_window(wp);
    if (statusline_state.tabline_needs_redraw)
        screen_draw_tabline();
    // With p_ru on or a status line format set, the text can depend on the position in the window,
    // so it is drawn even when not marked.
    if (wp->status_dirty || opt_global.p_ru || *opt_global.p_stl != 0
        || (wp->options.p_statusline != NULL && *wp->options.p_statusline != 0))
        screen_draw_status_line(wp);
    screen_update_end();
}
