// Change tracking: the one place every change of the current buffer is
// reported after the line store was changed. It makes the buffer modified
// (starting its swap file), counts changes, records the changed range for
// the screen update, keeps the change list and the '. mark, and raises the
// redraw level of every window on the buffer.
#include <cstdint>
#include <cstring>

#include "core/linecells.h"
#include "core/dialog.h"
#include "core/main.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/bufedit.h"

// A column distance within which two changes on one line share a
// change-list entry when 'textwidth' gives none.
static constexpr int CHANGE_LIST_DEFAULT_WIDTH = 79;

// The buffer's file format differs from the one it was read or written with.
static int fileformat_differs(const buffer_rec *buf)
{
    // A buffer never loaded has no remembered format to differ from.
    if (buf->flags & BF_NEVERLOADED)
        return 0;
    // Nor does a new buffer, not read from a file, with only an empty line.
    if (((buf->flags & BF_NEW) || buf->full_name == nullptr) && buf->line_store.line_count == 1
        && ((buf->line_store.flags & ML_EMPTY)
            || (buf->line_store.block_file != nullptr && *ml_get(const_cast<buffer_rec *>(buf), 1, 0) == 0)))
        return 0;
    int now = buf->p_fileformat != nullptr ? buf->p_fileformat[0] : 0;
    if (now != buf->start_fileformat)
        return 1;
    return buf->p_binary && buf->p_endofline != buf->start_eol;
}

int buf_is_modified(buffer_rec *buf)
{
    if (buf == nullptr || buf_type_not_written(buf))
        return 0;
    return buf->modified || fileformat_differs(buf);
}

int buf_current_is_modified(void)
{
    return buf_is_modified(current_buffer);
}

void chg_redraw_status_of_buffer(buffer_rec *buf)
{
    for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next)
        if (wp->status_height != 0)
            wp->status_dirty = 1;
    if (pending_redraw_level < REDRAW_LINES)
        pending_redraw_level = REDRAW_LINES;
}

// After 'modified' changed: status lines, the tab-page line and the title.
static void modified_state_shown(buffer_rec *buf)
{
    ml_update_block0_flags(buf);
    chg_redraw_status_of_buffer(buf);
    statusline_state.tabline_needs_redraw = 1;
    statusline_state.title_needs_update = 1;
}

void chg_first_change(void)
{
    buffer_rec *buf = current_buffer;
    if (!buf->modified) {
        int16_t save_keep_scroll = msg_state.msg_keep_scroll;
        warn_changing_readonly(0);
        if (buf->swap_allowed && !buf_type_not_written(buf)) {
            ml_start_swap_file(buf);
            if (msgscroll_state.msg_enter_pending && msg_state.emsg_quiet_level == 0) {
                term_flush_output();
                ui_sleep_ms(2000, 1);
                msg_wait_enter(1);
                msg_state.msg_keep_scroll = save_keep_scroll;
            }
        }
        buf->modified = 1;
        modified_state_shown(buf);
    }
    buf->changedtick++;
}

void chg_buffer_unchanged(buffer_rec *buf, int ff)
{
    if (buf->modified || (ff && fileformat_differs(buf))) {
        buf->modified = 0;
        if (ff) {
            buf->start_fileformat = buf->p_fileformat != nullptr ? buf->p_fileformat[0] : 0;
            buf->start_eol = buf->p_endofline;
        }
        modified_state_shown(buf);
    }
    buf->changedtick++;
}

void chg_tick_without_text(buffer_rec *buf)
{
    for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next)
        fold_note_same_text(wp);
}

// Widens a changed range (valid, first, below, added) by lines lnum up to
// below (old numbering) with extra lines added.
static void range_widen(int16_t *valid, linenr_t *first, linenr_t *below_out, linenr_t *added, linenr_t lnum,
                        linenr_t below, linenr_t extra)
{
    if (!*valid) {
        *valid = 1;
        *first = lnum;
        *below_out = below + extra;
        *added = extra;
        return;
    }
    if (lnum < *first)
        *first = lnum;
    if (*below_out > lnum) {
        *below_out += extra;
        if (*below_out < lnum)
            *below_out = lnum;
    }
    if (below + extra > *below_out)
        *below_out = below + extra;
    *added += extra;
}

// Widens buf's changed range for the screen by lines lnum up to below (old
// numbering) with extra lines added.
static void range_add_lines(buffer_rec *buf, linenr_t lnum, linenr_t below, linenr_t extra)
{
    range_widen(&buf->changed_valid, &buf->changed_first, &buf->changed_below, &buf->changed_added, lnum, below,
                extra);
}

// The text of lines lnum up to below changed, with extra lines added: the
// screen and the syntax state caches follow.
static void range_add_text(buffer_rec *buf, linenr_t lnum, linenr_t below, linenr_t extra)
{
    range_add_lines(buf, lnum, below, extra);
    range_widen(&buf->syn_changed_valid, &buf->syn_changed_first, &buf->syn_changed_below, &buf->syn_changed_added,
                lnum, below, extra);
}

// The '. mark and the change list follow a change at (lnum, col).
static void note_change_position(buffer_rec *buf, linenr_t lnum, colnr_t col)
{
    buf->last_change.lnum = lnum;
    buf->last_change.col = col;
    buf->last_change.coladd = 0;

    int add = buf->new_change || buf->change_list_len == 0;
    if (!add) {
        pos_rec *last = &buf->change_list[buf->change_list_len - 1];
        int width = format_text_width(0);
        if (width == 0)
            width = CHANGE_LIST_DEFAULT_WIDTH;
        // in 64 bits: a 'textwidth' near the 32-bit limit does not wrap
        add = last->lnum != lnum || (int64_t)last->col + width < col || (int64_t)col + width < last->col;
    }
    if (add && buf->change_list == nullptr) {
        buf->change_list = static_cast<pos_rec *>(mem_alloc(BUF_CHANGE_LIST_SIZE * sizeof(pos_rec)));
        if (buf->change_list == nullptr)
            return;
    }
    if (add) {
        buf->new_change = 0;
        if (buf->change_list_len == BUF_CHANGE_LIST_SIZE) {
            buf->change_list_len = BUF_CHANGE_LIST_SIZE - 1;
            memmove(buf->change_list, buf->change_list + 1,
                    sizeof(pos_rec) * (BUF_CHANGE_LIST_SIZE - 1));
            for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next)
                if (wp->changelist_index > 0)
                    wp->changelist_index--;
        }
        for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next)
            if (wp->changelist_index == buf->change_list_len)
                wp->changelist_index++;
        buf->change_list_len++;
    }
    buf->change_list[buf->change_list_len - 1] = buf->last_change;
    if (current_window != nullptr)
        current_window->changelist_index = buf->change_list_len;
}

// The row table and cursor bookkeeping of wp after lines lnum up to below
// (old numbering) changed with extra lines added; kept > 0: only the bytes
// of line lnum from kept on changed, and its entry says so.
static void window_rows_follow(window_rec *wp, linenr_t lnum, colnr_t col, linenr_t below,
                               linenr_t extra, colnr_t kept)
{
    if (wp->redraw_level < REDRAW_LINES)
        wp->redraw_level = REDRAW_LINES;
    if (wp->cursor.lnum > lnum)
        view_mark_cursor_rows_stale_win(wp);
    else if ((wp->cursor.lnum == lnum && wp->cursor.col >= col) || wp->cursor_line_folded || fold_active(wp))
        // (a change anywhere in the fold around the cursor line can open,
        // close or remove it: whether the cursor line is folded, and so
        // its cell, is found again)
        view_mark_cursor_stale_win(wp);
    if (wp->bottom_line >= lnum)
        view_mark_botline_exact_stale_win(wp);
    if (wp->row_table == nullptr)
        return;
    for (int i = 0; i < wp->rows_valid; i++) {
        win_row_rec *row = &wp->row_table[i];
        if (kept > 0 && row->lnum == lnum && !row->folded && (row->valid || row->kept > 0)) {
            if (row->valid || kept < row->kept)
                row->kept = kept;
            row->valid = 0;
            continue;
        }
        row->kept = 0;
        if (!row->valid)
            continue;
        if (row->lnum >= lnum && row->lnum < below)
            row->valid = 0;
        else if (row->lnum >= below) {
            row->lnum += extra;
            row->last_lnum += extra;
        } else if (row->last_lnum >= lnum)
            row->valid = 0;
    }
}

// The steps every report shares; kept > 0 when only the bytes of line lnum
// from kept on changed.
static void chg_common(linenr_t lnum, colnr_t col, linenr_t below, linenr_t extra, colnr_t kept)
{
    buffer_rec *buf = current_buffer;
    chg_first_change();
    linecells_changed(buf, lnum, below);
    if (!cmdmod.keepjumps)
        note_change_position(buf, lnum, col);
    for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next) {
        window_rows_follow(wp, lnum, col, below, extra, kept);
        fold_note_change(wp, lnum, below, extra);
    }
    if (pending_redraw_level < REDRAW_LINES)
        pending_redraw_level = REDRAW_LINES;
    if (current_window != nullptr && current_window->cursor.lnum >= lnum
        && current_window->cursor.lnum < below)
        main_state.cursormoved_last_pos.lnum = 0;
}

// In diff mode the lines of the other diff windows that correspond to
// lnum..lnum + count - 1 are drawn again: their differences may have changed.
static void diff_windows_follow(linenr_t lnum, linenr_t count)
{
    if (current_window == nullptr || !current_window->options.p_diff)
        return;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        if (wp == current_window || !wp->options.p_diff)
            continue;
        if (wp->redraw_level < REDRAW_LINES)
            wp->redraw_level = REDRAW_LINES;
        linenr_t n = diff_matching_line(lnum, wp);
        if (n > 0)
            range_add_lines(wp->buffer, n, n + count, 0);
    }
}

void chg_line_bytes(linenr_t lnum, colnr_t col)
{
    range_add_text(current_buffer, lnum, lnum + 1, 0);
    diff_windows_follow(lnum, 1);
    chg_common(lnum, col, lnum + 1, 0, col);
}

void chg_lines_range(linenr_t lnum, colnr_t col, linenr_t below, linenr_t extra)
{
    range_add_text(current_buffer, lnum, below, extra);
    if (extra == 0)
        diff_windows_follow(lnum, below - lnum);
    chg_common(lnum, col, below, extra, 0);
}

void chg_lines_appended(linenr_t lnum, linenr_t count)
{
    chg_lines_range(lnum + 1, 0, lnum + 1, count);
}

void chg_lines_appended_marks(linenr_t lnum, linenr_t count)
{
    mark_shift_lines(lnum + 1, MAXLNUM, count, 0);
    chg_lines_appended(lnum, count);
}

void chg_lines_deleted(linenr_t lnum, linenr_t count)
{
    chg_lines_range(lnum, 0, lnum + count, -count);
}

void chg_lines_deleted_marks(linenr_t lnum, linenr_t count)
{
    mark_shift_lines(lnum, lnum + count - 1, MAXLNUM, -count);
    chg_lines_deleted(lnum, count);
}
