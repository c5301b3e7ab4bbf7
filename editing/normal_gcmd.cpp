// The g commands that move by screen rows (gj gk g$), reselect the previous
// Visual area (gv gV), start Select mode (gh gH g CTRL-H), switch tab pages
// (gt gT), show the last command's output again (g<), start the format operators (gq gw) and
// edit the file under the cursor (gf gF).
#include <cstring>

#include "core/cells.h"
#include "core/dialog.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fname_cursor.h"
#include "display/fold.h"
#include "display/keycodes.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/keys.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "editing/visual.h"
#include "excmd/docmd.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

int select_mode_wanted(int letter)
{
    return stuffbuf_is_empty() && typeahead_all_typed() && opt_global.p_slm != nullptr
        && std::strchr(reinterpret_cast<char *>(opt_global.p_slm), letter) != nullptr;
}

// The widths of a window's first screen row of a line and of the rows that
// continue it.
static void row_widths(window_rec *wp, int *width1, int *width2)
{
    *width1 = wp->width - view_text_offset(wp);
    *width2 = *width1 + view_wrap_number_offset(wp);
}

// The last screen column of the row that holds screen column vcol.
static int row_end_vcol(int vcol, int width1, int width2)
{
    int col = width1 - 1;
    if (vcol >= width1 && width2 > 0)
        col += ((vcol - width1) / width2 + 1) * width2;
    return col;
}

// The screen column just past the last row of the cursor line.
static int line_rows_end(window_rec *wp, int width1, int width2)
{
    pos_rec end = {wp->cursor.lnum, (colnr_t)std::strlen(reinterpret_cast<char *>(ml_get_cursor_line())), 0};
    int end_vcol;
    pos_virtual_cols(wp, &end, &end_vcol, nullptr, nullptr);
    int n = width1;
    while (width2 > 0 && n <= end_vcol)
        n += width2;
    return n;
}

int normal_screen_line_move(oparg_rec *oap, int dir, int32_t count)
{
    window_rec *wp = current_window;
    oap->motion_kind = 0;
    oap->inclusive = 0;
    if (wp->width == 0)
        return 0;
    int width1, width2;
    row_widths(wp, &width1, &width2);
    if (wp->wanted_col_stale) {
        wp->wanted_col = cursor_vcol();
        wp->wanted_col_stale = 0;
    }
    int at_eol = wp->wanted_col == MAXCOL;
    if (at_eol) {
        wp->wanted_col = (colnr_t)(width1 > 0 ? row_end_vcol((int)cursor_vcol(), width1, width2) : 0);
    } else {
        int n = line_rows_end(wp, width1, width2);
        while (width2 > 0 && (int)wp->wanted_col >= n && (int)wp->wanted_col >= width2)
            wp->wanted_col -= width2;
    }
    int result = 1;
    for (; count > 0; --count) {
        int want = (int)wp->wanted_col;
        if (dir < 0) {
            if (want >= width2 && width2 > 0) {
                wp->wanted_col -= width2;
                continue;
            }
            if (wp->cursor.lnum <= 1) {
                result = 0;
                break;
            }
            --wp->cursor.lnum;
            linenr_t first;
            if (fold_closed_at(wp->cursor.lnum, &first, nullptr) && !(opt_derived.foldopen_flags & FDO_ALL))
                wp->cursor.lnum = first;
            int rows = line_screen_rows_nofold(wp, wp->cursor.lnum);
            if (rows > 1 && width2 > 0)
                wp->wanted_col += (colnr_t)((rows - 1) * width2);
        } else {
            if (width2 > 0 && want + width2 < line_rows_end(wp, width1, width2)) {
                wp->wanted_col += width2;
                continue;
            }
            linenr_t last;
            if (fold_closed_at(wp->cursor.lnum, nullptr, &last))
                wp->cursor.lnum = last;
            if (wp->cursor.lnum >= current_buffer->line_store.line_count) {
                result = 0;
                break;
            }
            ++wp->cursor.lnum;
            if (width2 > 0)
                wp->wanted_col %= width2;
        }
    }
    cursor_to_vcol((int)wp->wanted_col);
    // a wide character split at a row end: back to its row
    if (wp->options.p_wrap && wp->wanted_col > 0 && width2 > 0 && (int)cursor_vcol() > (int)wp->wanted_col
        && (int)wp->wanted_col % width2 >= width2 / 2 && wp->cursor.col > 0)
        --wp->cursor.col;
    if (at_eol)
        wp->wanted_col = MAXCOL;
    return result;
}

// "gj" "gk": by screen rows, or by lines without 'wrap' or in a closed fold.
static void g_screen_rows(cmdarg_rec *cap, int dir)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    int ok;
    if (!wp->options.p_wrap || fold_closed_at(wp->cursor.lnum, nullptr, nullptr)) {
        oap->motion_kind = 1;
        oap->inclusive = 0;
        ok = dir > 0 ? cursor_lines_down(cap->count_or_one, oap->op_kind == OPKIND_NONE)
                     : cursor_lines_up(cap->count_or_one, oap->op_kind == OPKIND_NONE);
    } else {
        ok = normal_screen_line_move(oap, dir, cap->count_or_one);
    }
    if (!ok)
        oparg_cancel_beep(oap);
}

// "g$": the last column of the cursor's screen row (count - 1 rows down),
// or of the window's columns without 'wrap'.
static void g_screen_row_end(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    oap->motion_kind = 0;
    oap->inclusive = 1;
    int width1, width2;
    row_widths(wp, &width1, &width2);
    if (wp->options.p_wrap && wp->width != 0) {
        wp->wanted_col = MAXCOL;
        wp->wanted_col_stale = 0;
        if (cap->count_or_one == 1) {
            int col = row_end_vcol((int)cursor_vcol(), width1, width2);
            cursor_to_vcol(col);
            if ((int)cursor_vcol() > col && wp->cursor.col > 0)
                --wp->cursor.col;   // a wide character split at the row end
        } else if (!normal_screen_line_move(oap, 1, cap->count_or_one - 1)) {
            oparg_cancel_beep(oap);
        }
        return;
    }
    int col = (int)wp->leftcol + width1 - 1;
    cursor_to_vcol(col);
    wp->wanted_col = (colnr_t)col;
    wp->wanted_col_stale = 0;
}

void visual_reselect_previous(cmdarg_rec *cap, int select)
{
    window_rec *wp = current_window;
    buffer_rec *buf = current_buffer;
    if (oparg_cancel_if_pending(cap->oparg))
        return;
    visual_info_rec prev = buf->last_visual;
    linenr_t count = buf->line_store.line_count;
    if (prev.start.lnum == 0 || prev.start.lnum > count || prev.end.lnum == 0) {
        bell_ring();
        return;
    }
    if (normal_state.visual_active) {
        // the current area and the remembered one change places
        buf->last_visual.mode = normal_state.visual_mode_char;
        buf->visual_mode_eval = normal_state.visual_mode_char;
        buf->last_visual.start = normal_state.visual_start;
        buf->last_visual.end = wp->cursor;
        buf->last_visual.curswant = wp->wanted_col;
    }
    normal_state.visual_mode_char = prev.mode;
    wp->wanted_col = prev.curswant;
    wp->wanted_col_stale = 0;
    normal_state.visual_active = 1;
    normal_state.visual_reselect = 1;
    normal_state.visual_start = prev.start;
    wp->cursor = normal_state.visual_start;
    cursor_clamp();
    normal_state.visual_start = wp->cursor;
    wp->cursor = prev.end;
    cursor_clamp();
    normal_state.visual_select = (int16_t)(select || (typeahead_state.key_typed && select_mode_wanted('c')));
    term_update_mouse();
    screen_request_redraw_curbuf(20);
    statusline_state.mode_msg_dirty = 1;
}

void normal_goto_file(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    if (text_edit_is_locked()) {
        oparg_cancel_beep(oap);
        text_edit_lock_report();
        return;
    }
    if (buffer_state.buffer_switch_lock > 0) {
        emsg_show("E788: Not allowed to edit another buffer now");
        oparg_clear(oap);
        return;
    }
    linenr_t lnum = -1;
    char_u *name = fname_under_cursor_or_visual(cap->count_or_one, &lnum);
    if (name == nullptr) {
        oparg_clear(oap);
        return;
    }
    buffer_rec *buf = current_buffer;
    int hide = buf_should_hide(buf);
    if (buf->modified && buf->window_count <= 1 && !hide)
        buf_write_if_autowrite(0, buf);
    mark_save_context();
    int key = cap->cmd_key == 'g' ? cap->second_key : 'f';
    if (edit_file_in_window(0, name, nullptr, nullptr, ECMD_LAST, hide ? ECMD_HIDE : 0) == OK && key == 'F'
        && lnum >= 0) {
        current_window->cursor.lnum = lnum;
        cursor_clamp();
        cursor_line_begin(1 | 4);
    }
    mem_free(name);
}

int normal_g_screen_command(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    switch (cap->second_key) {
    case 'j': case K_DOWN:
        g_screen_rows(cap, 1);
        return 1;
    case 'k': case K_UP:
        g_screen_rows(cap, -1);
        return 1;
    case '$': case K_END: case K_KEND:
        g_screen_row_end(cap);
        return 1;
    case 'v':
        visual_reselect_previous(cap, 0);
        return 1;
    case 'V':
        normal_state.visual_reselect = 0;
        return 1;
    case K_IGNORE:
        return 1;
    case 'h': case 'H': case 8: case K_BS: {
        // Select mode: character-wise, line-wise or block-wise
        int key = cap->second_key == K_BS ? 8 : cap->second_key;
        cap->cmd_key = key + 14;
        cap->table_arg = 1;
        normal_visual_start(cap);
        return 1;
    }
    case 't':
        if (!oparg_cancel_if_pending(oap))
            tabpage_go_to_number((int)cap->count);
        return 1;
    case 'T':
        if (!oparg_cancel_if_pending(oap))
            tabpage_go_to_number(-(int)cap->count_or_one);
        return 1;
    case '<':
        if (!oparg_cancel_if_pending(oap))
            msg_scrollback_show();
        return 1;
    case 'f': case 'F':
        normal_goto_file(cap);
        return 1;
    case 'q': case 'w':
        oap->cursor_before = current_window->cursor;
        normal_operator(cap);
        return 1;
    default:
        return 0;
    }
}

void visual_swap_corners(int key)
{
    window_rec *wp = current_window;
    if (key == 'O' && normal_state.visual_mode_char == KEY_CTRL_V) {
        pos_rec old = wp->cursor;
        // the block's own columns: with 'selection' exclusive the corner
        // past its right edge is not in it, or each O would widen it
        int left, right;
        visual_block_vcols(wp, &normal_state.visual_start, &old, &left, &right);
        int exclusive = opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'e';
        wp->cursor.lnum = normal_state.visual_start.lnum;
        cursor_to_vcol(left);
        normal_state.visual_start = wp->cursor;
        wp->cursor.lnum = old.lnum;
        wp->wanted_col = (colnr_t)(right + (old.lnum >= normal_state.visual_start.lnum && exclusive ? 1 : 0));
        wp->wanted_col_stale = 0;
        cursor_to_vcol((int)wp->wanted_col);
        if (wp->cursor.col == old.col && wp->cursor.coladd == old.coladd) {
            // already on the right: the cursor goes to the left side
            wp->cursor.lnum = normal_state.visual_start.lnum;
            cursor_to_vcol(right + (old.lnum <= normal_state.visual_start.lnum && exclusive ? 1 : 0));
            normal_state.visual_start = wp->cursor;
            wp->cursor.lnum = old.lnum;
            cursor_to_vcol(left);
            wp->wanted_col = (colnr_t)left;
        }
        return;
    }
    pos_rec t = wp->cursor;
    wp->cursor = normal_state.visual_start;
    normal_state.visual_start = t;
    // the cursor's screen column on a Tab depends on where it stands from
    // the Visual start (its first cell at or before it): found again, also
    // when the two were one position
    wp->valid_flags = (int16_t)(wp->valid_flags & ~(VALID_COL | VALID_VIRTCOL));
    wp->wanted_col_stale = 1;
}
