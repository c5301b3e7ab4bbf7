// Mouse positions: which window and text position a mouse key landed on,
// moving the cursor there, dragging status lines and separators, scrolling
// while the mouse drags outside the window, and the window focus.
#include "display/mouse.h"

#include <cstring>
#include <ctime>

#include "core/main.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/keycodes.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/scroll.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "platform/gui.h"
#include "platform/gui_mouse.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "platform/gui_cursor.h"
#include "display/input.h"

// Turns the mouse position held in keycodes_state into a window, a line and a column, and acts on
// it. ui_mouse_jump takes one of two paths: a drag stays in the current window, a click looks up
// its window in the frame tree and may make it current. Either can stop at a status line or
// separator; otherwise mouse_jump_set_cursor places the cursor. mouse_state carries a drag from
// the press, which records the window and the grabbed row or column, to the later events that
// resize by them. The remaining functions check 'mouse' and 'mousemodel' and react to a change of
// focus.
mouse_state_rec mouse_state;

// Gives every member its start-up value.
void mouse_state_reset(void)
{
    // The remembered position becomes -1, -1, which no position on the screen equals, so the first
    // event afterwards counts as a move.
    mouse_state = mouse_state_rec{};
}

// Forgets a status-line or separator drag.
static void drag_forget(void)
{
    // The grabbed offset and the window belong together: a drag resizes only when both are set, so
    // they are cleared as one.
    mouse_state.ui_drag_status_rows = mouse_state.ui_drag_sep_cols = 0;
    mouse_state.ui_drag_window = nullptr;
    mouse_state.ui_drag_moved = 0;
}

// Walks down the frame tree, subtracting the size of each sibling passed, so what remains is
// relative to the child entered. The last child takes whatever is left over. The result may
// therefore be at or past the window's height or width, and callers read that as its status line
// or separator.
window_rec *ui_window_at_pos(int *rowp, int *colp)
{
    frame_rec *fr = window_state.top_frame;
    *rowp -= window_state.first_window->row;
    while (fr != nullptr && fr->kind != FRAME_LEAF) {
        frame_rec *c = fr->first_child;
        if (fr->kind == FRAME_ROW) {
            while (c->next != nullptr && *colp >= c->width) {
                *colp -= c->width;
                c = c->next;
            }
        } else {
            while (c->next != nullptr && *rowp >= c->height) {
                *rowp -= c->height;
                c = c->next;
            }
        }
        fr = c;
    }
    return fr != nullptr ? fr->window : nullptr;
}

// Rows a line takes in wp as the mouse counts them: filler rows included,
// a closed fold as one row.
static int mouse_line_rows(window_rec *wp, linenr_t lnum, linenr_t *last)
{
    *last = lnum;
    // A closed fold also moves *last to the end of the fold, so the caller's next line is the one
    // after it.
    if (fold_closed_at_win(lnum, nullptr, last, wp))
        return 1 + diff_filler_above(wp, lnum);
    return line_screen_rows_filler(lnum, 0, wp);
}

// Walks down from topline, taking each line's screen rows off the row until the line holding it is
// found, then turns what is left into a virtual column.
int ui_mouse_comp_pos(window_rec *wp, int *rowp, int *colp, linenr_t *lnump)
{
    int col = *colp, row = *rowp;
    int retval = 0;
    if (wp->options.p_rightleft)
        col = wp->width - 1 - col;
    linenr_t lnum = wp->topline;
    int count = 0;
    while (row > 0) {
        linenr_t last;
        count = mouse_line_rows(wp, lnum, &last);
        // Above topline only topfill filler rows are on display, so the count is corrected from
        // the full number. With 5 filler rows and topfill 2, 3 rows come off.
        if (lnum == wp->topline)
            count -= diff_filler_above(wp, lnum) - wp->topfill;
        if (count > row)
            break;
        if (last >= wp->buffer->line_store.line_count) {
            // Here the column is only mirrored for 'rightleft'; the margin, wrap and scroll
            // adjustments below are skipped.
            retval = 1;   // below the last line
            lnum = wp->buffer->line_store.line_count;
            break;
        }
        row -= count;
        lnum = last + 1;
    }
    if (!retval) {
        // A click in the margin left of the text is moved to the first text column, so it gives
        // the start of that screen row.
        int off = view_text_offset(wp);
        if (col < off)
            col = off;
        // Filler rows come off first; a click on one leaves row at zero or less and adds nothing.
        // Each further row stands for a full row of text. With width 80 and a margin of 4, row 2
        // and column 10 give 10 + 2 * 76 - 4 = 158.
        if (row > 0 && wp->options.p_wrap) {
            int skip = diff_filler_above(wp, lnum);
            if (lnum == wp->topline)
                skip = wp->topfill;
            row -= skip;
            if (row > 0)
                col += row * (wp->width - off);
        }
        // When topline starts partway through, the skipped columns are not on the screen but still
        // count in the virtual column.
        if (wp->skipcol > 0 && lnum == wp->topline)
            col += wp->skipcol;
        if (!wp->options.p_wrap)
            col += wp->leftcol;
        col -= off;
        if (col < 0)
            col = 0;
    }
    *colp = col;
    *rowp = row;
    *lnump = lnum;
    return retval;
}

int ui_mouse_text_pos(pos_rec *mpos)
{
    int row = keycodes_state.mouse_row, col = keycodes_state.mouse_col;
    if (row < 0 || col < 0)
        return 0;
    window_rec *wp = ui_window_at_pos(&row, &col);
    if (wp == nullptr)
        return 0;
    // This test and the next come before the current-window test, so the status line or separator
    // of another window is reported too.
    if (row >= wp->height)
        return MJ_IN_STATUS_LINE;
    if (col >= wp->width)
        return MJ_IN_SEP_LINE;
    if (wp != current_window)
        return 0;
    linenr_t lnum;
    if (ui_mouse_comp_pos(wp, &row, &col, &lnum))
        return MJ_IN_STATUS_LINE;
    mpos->lnum = lnum;
    mpos->coladd = 0;
    // cursor_to_vcol works on the cursor itself, so the cursor is borrowed to find the byte column
    // and then put back.
    pos_rec save = wp->cursor;
    wp->cursor.lnum = lnum;
    wp->cursor.col = 0;
    cursor_to_vcol(col);
    mpos->col = wp->cursor.col;
    wp->cursor = save;
    return MJ_IN_BUFFER;
}

// Scrolls the current window so that the text above (up) or below the
// window comes into view by about rows screen rows.
static void drag_scroll(int up, int rows)
{
    window_rec *wp = current_window;
    linenr_t lnum = wp->topline;
    int32_t lines = 0;
    if (up) {
        while (rows > 0 && lnum > 1) {
            linenr_t first = lnum - 1;
            fold_closed_at_win(lnum - 1, &first, nullptr, wp);
            rows -= fold_closed_at_win(first, nullptr, nullptr, wp) ? 1
                                                                   : line_screen_rows_filler(first, 0, wp);
            lnum = first;
            ++lines;
        }
        if (lines > 0)
            view_scroll_text_down(lines, 1);
    } else {
        linenr_t bot = wp->bottom_line;
        // The rows are measured on the lines from bottom_line on, those about to appear, while
        // lines counts how far to scroll.
        while (rows > 0 && lnum < wp->buffer->line_store.line_count && bot <= wp->buffer->line_store.line_count) {
            linenr_t last;
            rows -= mouse_line_rows(wp, bot > wp->buffer->line_store.line_count ? wp->buffer->line_store.line_count : bot, &last);
            bot = last + 1;
            lnum = last;
            ++lines;
        }
        if (lines > 0)
            view_scroll_text_up(lines, 1);
    }
    screen_request_redraw(REDRAW_LINES);
}

// Starts Visual mode at the cursor for a mouse drag.
static void mouse_visual_start(void)
{
    visual_warn_no_highlight();
    normal_state.visual_mode_char = 'v';
    normal_state.visual_active = 1;
    normal_state.visual_reselect = 1;
    // The cursor is the fixed end of the Visual area, so the caller must have it at the old
    // position, not at the click.
    normal_state.visual_start = current_window->cursor;
    normal_state.visual_select = (int16_t)select_mode_wanted('o');
    term_update_mouse();
    if (opt_global.p_smd && msg_state.msg_quiet_level == 0)
        statusline_state.mode_msg_dirty = 1;
    screen_request_redraw_curbuf(REDRAW_VISUAL);
}

// The mouse did not move from where it was (or only the position is to
// be remembered): what the click is on, with Visual mode ended when asked.
static int mouse_jump_unmoved(int flags, int row)
{
    // A drag under way still reports what it holds, even when this event brings no movement.
    if (mouse_state.ui_drag_status_rows)
        return MJ_IN_STATUS_LINE;
    if (mouse_state.ui_drag_sep_cols)
        return MJ_IN_SEP_LINE;
    if ((flags & MJ_END_VISUAL) && normal_state.visual_active)
        visual_mode_end();
    if (cmdline_global_state.cmdwin_type != 0 && row < current_window->row)
        return MJ_IN_OTHER_WIN;
    return MJ_IN_BUFFER;
}

// Dragging in the current window: drags a status line or separator, or
// makes *row and *col relative to the window (scrolling when above or
// below it). Returns what the drag is on, or -1 to go on to the text.
static int mouse_jump_drag_in_window(int flags, int button, int *row, int *col)
{
    window_rec *wp = current_window;
    if (mouse_state.ui_drag_status_rows && mouse_state.ui_drag_window != nullptr && button == 0) {
        // ui_drag_status_rows is 1 when the first status row was grabbed. For a window at row 0
        // with height 10, moving to row 13 gives 13 - 10 - 1 + 1 = 3 rows. Once the window has
        // grown to 13, the same position gives 0, so repeated events do not add up.
        int change = *row - (mouse_state.ui_drag_window->row + mouse_state.ui_drag_window->height) - mouse_state.ui_drag_status_rows + 1;
        win_drag_status_line(mouse_state.ui_drag_window, change);
        mouse_state.ui_drag_moved = (int16_t)(mouse_state.ui_drag_moved | (change != 0));
        return MJ_IN_STATUS_LINE;
    }
    if (mouse_state.ui_drag_sep_cols && mouse_state.ui_drag_window != nullptr && button == 0) {
        int change = *col - (mouse_state.ui_drag_window->col + mouse_state.ui_drag_window->width) - mouse_state.ui_drag_sep_cols + 1;
        win_drag_separator(mouse_state.ui_drag_window, change);
        mouse_state.ui_drag_moved = (int16_t)(mouse_state.ui_drag_moved | (change != 0));
        return MJ_IN_SEP_LINE;
    }
    if ((flags & MJ_END_VISUAL) && normal_state.visual_active)
        visual_mode_end();
    if (cmdline_global_state.cmdwin_type != 0 && *row < wp->row)
        return MJ_IN_OTHER_WIN;
    *row -= wp->row;
    *col -= wp->col;
    // The scroll distance is how far the mouse is outside: row 12 in a window of height 10 scrolls
    // by 3. The row is then held at the edge, and the caller looks up the text there after the
    // scroll.
    if (*row < 0) {
        drag_scroll(1, -*row);
        *row = 0;
    } else if (*row >= wp->height) {
        drag_scroll(0, *row - wp->height + 1);
        *row = wp->height - 1;
    }
    if (*col < 0)
        *col = 0;
    if (*col >= wp->width)
        *col = wp->width - 1;
    return -1;
}

// A click: finds the window at the position (*row and *col become
// relative to it), starts a drag on its status line or separator, or
// makes it current with the cursor at its top. Returns what the click is
// on, or -1 to go on to the text.
static int mouse_jump_click_window(int flags, window_rec *old_win, int *row, int *col)
{
    window_rec *wp = ui_window_at_pos(row, col);
    if (wp == nullptr)
        return 0;
    // A position past the edge counts as status line or separator only if the window has one;
    // otherwise it is pulled back to the last row or column.
    int on_status = *row >= wp->height && wp->status_height > 0;
    int on_sep = *col >= wp->width && wp->vsep_width > 0;
    if (*row >= wp->height && !on_status)
        *row = wp->height - 1;
    if (*col >= wp->width && !on_sep)
        *col = wp->width - 1;
    // In the corner where both meet, only one may win, since a drag resizes in one direction.
    if (on_status && on_sep) {
        if (win_status_joins_right(wp))
            on_sep = 0;
        else
            on_status = 0;
    }
    drag_forget();
    if (on_status) {
        // Stored counting from 1, because 0 means that no drag is under way.
        mouse_state.ui_drag_status_rows = (int16_t)(*row - wp->height + 1);
        mouse_state.ui_drag_window = wp;
    } else if (on_sep) {
        mouse_state.ui_drag_sep_cols = (int16_t)(*col - wp->width + 1);
        mouse_state.ui_drag_window = wp;
    }
    if (normal_state.visual_active) {
        // The Visual area belongs to one buffer, so going to another ends it whatever the flags
        // say. In the same buffer a click in the fold column keeps it, so folds can be worked
        // without losing the selection.
        if (wp->buffer != current_buffer)
            visual_mode_end();
        else if (!on_status && !on_sep && (flags & MJ_END_VISUAL) && *col >= (int)wp->options.p_foldcolumn)
            visual_mode_end();
    }
    // While the command-line window is open no other window may become current. The status line
    // directly above it is still reported as such, so that it can be dragged.
    if (cmdline_global_state.cmdwin_type != 0 && wp != current_window) {
        if (on_status && wp->row + wp->height + wp->status_height == current_window->row)
            return MJ_IN_STATUS_LINE;
        return MJ_IN_OTHER_WIN;
    }
    // A press on a status line or separator does not change the current window, since it may begin
    // a drag; the release does.
    if ((!on_status && !on_sep) || (flags & MJ_RELEASED)) {
        if (wp != current_window)
            win_switch_to(wp);
        wp = current_window;
    }
    // The release has recorded a drag again just above, and it must not outlive the button.
    if (flags & MJ_RELEASED)
        drag_forget();
    if (on_status || on_sep)
        return (on_status ? MJ_IN_STATUS_LINE : MJ_IN_SEP_LINE) | (old_win != current_window ? MJ_CURSOR_MOVED : 0);
    wp->cursor.lnum = wp->topline;
    wingui_state.gui_click_topline = wp->topline;
    wingui_state.gui_click_topfill = wp->topfill;
    return -1;
}

// The character on the screen at the click: a fold column shows "+" for a
// closed fold.
static int mouse_screen_char(int row, int col)
{
    int attr;
    char_u bytes[8] = {0};
    // Outside the screen buffer, or while its contents are not valid, the result is a space, which
    // the caller takes as no fold mark.
    if (row < screen_state.screen_alloc_rows && col < screen_state.screen_alloc_cols && screen_valid())
        screen_char_at(row, col, &attr, bytes);
    return bytes[0] != 0 ? bytes[0] : ' ';
}

// Puts the cursor of wp at the text position of window row and col
// (Visual mode starting there when asked). Returns whether it moved.
static int mouse_jump_set_cursor(int flags, window_rec *wp, window_rec *old_win, pos_rec old_cursor, int row,
                                 int col, int *past_line)
{
    linenr_t lnum;
    if (ui_mouse_comp_pos(wp, &row, &col, &lnum))
        mouse_state.ui_mouse_past_bottom = 1;
    wp->cursor.lnum = lnum;

    if ((flags & MJ_SET_VISUAL) && !normal_state.visual_active) {
        current_window->cursor = old_cursor;
        if (old_win == current_window) {
            // The old cursor was put back above to serve as the Visual start; the clicked line is
            // then set again, and cursor_to_vcol below finds the column.
            mouse_visual_start();
            wp->cursor.lnum = lnum;
        }
    }

    // The clicked column is kept as the wanted one even if the line is shorter, so later vertical
    // moves aim for it.
    wp->wanted_col = col;
    wp->wanted_col_stale = 0;
    wp->cursor.coladd = 0;
    if (cursor_to_vcol(col) == FAIL) {
        // Only ever set to 1 here, so the caller has to clear it beforehand; it may be null.
        if (past_line != nullptr)
            *past_line = 1;
        mouse_state.ui_mouse_past_eol = 1;
    }
    cursor_clamp_col();
    view_mark_cursor_stale();
    return old_win != current_window || old_cursor.lnum != wp->cursor.lnum || old_cursor.col != wp->cursor.col;
}

int ui_mouse_jump(int flags, int button, int *past_line)
{
    mouse_state.ui_mouse_past_bottom = mouse_state.ui_mouse_past_eol = 0;
    if (flags & MJ_RELEASED) {
        // A press and release without movement is a plain click on the status line or separator.
        // Dropping these flags sends it down the click path, which makes that window current.
        if ((mouse_state.ui_drag_status_rows || mouse_state.ui_drag_sep_cols) && !mouse_state.ui_drag_moved)
            flags &= ~(MJ_KEEP_WINDOW | MJ_MAY_STOP_VISUAL_MOVED);
        drag_forget();
    }
    int row = keycodes_state.mouse_row, col = keycodes_state.mouse_col;
    // The position is stored only if the first test fails, and before MJ_SET_ONLY is looked at, so
    // that flag still updates it. The order of the operands matters.
    if (((flags & MJ_MAY_STOP_VISUAL_MOVED) && row == mouse_state.ui_mouse_last_row && col == mouse_state.ui_mouse_last_col)
        || (mouse_state.ui_mouse_last_row = (int16_t)row, mouse_state.ui_mouse_last_col = (int16_t)col, (flags & MJ_SET_ONLY)))
        return mouse_jump_unmoved(flags, row);

    int fold_char = ' ';
    window_rec *old_win = current_window;
    pos_rec old_cursor = current_window->cursor;
    int in_fold_col = 0;
    if (flags & MJ_KEEP_WINDOW) {
        // dragging: stay in the current window
        int r = mouse_jump_drag_in_window(flags, button, &row, &col);
        if (r >= 0)
            return r;
    } else {
        if (row < 0 || col < 0)
            return 0;
        // Read before the click is handled, because that makes row and col relative to the window
        // and may switch windows.
        fold_char = mouse_screen_char(row, col);
        int r = mouse_jump_click_window(flags, old_win, &row, &col);
        if (r >= 0)
            return r;
        window_rec *wp = current_window;
        // In the command-line window the fold column starts one column further in: with
        // 'foldcolumn' at 2 it covers columns 1 and 2 instead of 0 and 1.
        int fstart = (cmdline_global_state.cmdwin_type != 0 && wp == current_window) ? 1 : 0;
        int fcol = wp->options.p_rightleft ? wp->width - 1 - col : col;
        in_fold_col = fcol >= fstart && fcol < fstart + (int)wp->options.p_foldcolumn;
    }
    if (!in_fold_col)
        fold_char = ' ';

    int result = MJ_IN_BUFFER;
    if (mouse_jump_set_cursor(flags, current_window, old_win, old_cursor, row, col, past_line))
        result |= MJ_CURSOR_MOVED;
    // In the fold column "+" asks to open a fold and anything else but a space asks to close one.
    if (fold_char == '+')
        result |= MJ_FOLD_OPEN;
    else if (fold_char != ' ')
        result |= MJ_FOLD_CLOSE;
    return result;
}

int term_mouse_enabled_for(int letter)
{
    if (opt_global.p_mouse == nullptr)
        return 0;
    for (const char_u *p = opt_global.p_mouse; *p != 0; ++p) {
        switch (*p) {
        case 'a':
            // The test for 0 is needed because strchr also finds the terminating NUL. 'r' is not
            // in the list, so "a" alone does not enable it.
            if (letter != 0 && std::strchr("nvich", letter) != nullptr)
                return 1;
            break;
        case 'h':
            // "h" enables every mode letter except 'r', but only while the current buffer is a
            // help buffer.
            if (letter != 'r' && current_buffer->is_help)
                return 1;
            break;
        default:
            if (letter == *p)
                return 1;
        }
    }
    return 0;
}

int term_right_click_pops_menu(void)
{
    // Only the first letter is compared, so each value starting with "p" counts.
    return opt_global.p_mousem != nullptr && opt_global.p_mousem[0] == 'p';
}

void term_update_mouse(void)
{
    shape_refresh_pointer(-1);
}

void ui_focus_changed(int gained)
{
    int changed = 0;
    if (gained) {
        int32_t now = (int32_t)time(nullptr);
        // Checks files at most once in a few seconds when focus flips back and forth: after a
        // check at 100, 102 is too early and 103 is not.
        if (now > mouse_state.focus_last_check_time + 2) {
            changed = buf_check_file_times_all(1);
            mouse_state.focus_last_check_time = now;
        }
    }
    int ran = au_fire_event(gained ? EVENT_FOCUSGAINED : EVENT_FOCUSLOST, 0, nullptr, nullptr,
                            current_buffer);
    // Redraws only if an autocommand ran or a file changed, and not over a command line or a
    // prompt. The two prompt modes are compared as whole values, not as bits.
    if ((ran || changed) && (typeahead_state.editor_mode & (MODE_NORMAL | MODE_INSERT)) && !(typeahead_state.editor_mode & MODE_CMDLINE)
        && typeahead_state.editor_mode != MODE_HITRETURN && typeahead_state.editor_mode != MODE_ASKMORE) {
        screen_draw_pending(0);
        screen_cursor_to_curwin();
        term_flush_output();
    }
    if (statusline_state.title_needs_update)
        title_refresh();
}
