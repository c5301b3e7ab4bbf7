// Normal commands that move the cursor or scroll: h j k l and their keys,
// 0 ^ $ | G gg H M L, Home and End, CTRL-F CTRL-B CTRL-D CTRL-U CTRL-E
// CTRL-Y, and the small commands the dispatcher needs (ignored keys, Esc,
// CTRL-L, CTRL-G).
#include <algorithm>
#include <cstring>

#include "core/dialog.h"
#include "core/main.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/redraw.h"
#include "display/scroll.h"
#include "display/statusline.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/keys.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "core/main.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "excmd/quickfix.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

// Each handler takes one command record and moves the cursor, scrolls the window or changes the
// mode. A motion first stores in the oparg whether its range is linewise and inclusive, then moves
// the cursor in the current window; when the move fails it may cancel the pending operator with a
// beep. The scrolling commands refuse to run while an operator is pending. Several handlers
// rewrite cmd_key, table_arg or the counts and pass the same record to another handler, so these
// fields need not hold what was typed. Sideways moves mark wanted_col stale, while commands that
// choose a column store it there and clear the mark.
static linenr_t line_count(void) { return current_buffer->line_store.line_count; }

// Opens the folds at the cursor when 'foldopen' has the item, the key
// was typed and no operator is pending.
void normal_open_folds_for(cmdarg_rec *cap, int item)
{
    if ((opt_derived.foldopen_flags & (item | FDO_ALL)) && typeahead_state.key_typed && cap->oparg->op_kind == OPKIND_NONE)
        fold_reveal_cursor_line();
}

// Runs before the cursor moves, so a motion that fails halfway has still described its range.
// normal_move_right changes inclusive again afterwards, when it meets a line end.
static void set_motion(cmdarg_rec *cap, int linewise, int inclusive)
{
    cap->oparg->motion_kind = (int16_t)linewise;
    cap->oparg->inclusive = (int16_t)inclusive;
}

// A null option counts as having no letters. c must not be 0, since strchr would then find the
// terminating NUL and report a match.
static int whichwrap_has(int c)
{
    return opt_global.p_ww != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_ww), c) != nullptr;
}

void normal_ignore_key(cmdarg_rec *cap) { cap->result_flags |= CA_NO_RESTART; }
void normal_no_op(cmdarg_rec *) {}
void normal_unsupported_key(cmdarg_rec *cap) { oparg_cancel_beep(cap->oparg); }

void normal_escape(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    // True when the key has nothing to cancel: no operator, count or register was given and
    // 'insertmode' is off. Visual mode is not part of it and is tested separately below.
    int no_reason = oap->op_kind == OPKIND_NONE && cap->count_before_op == 0 && cap->count == 0
        && oap->reg_name == 0 && !opt_global.p_im;
    if (cap->table_arg) {   // CTRL-C
        if (normal_state.insert_restart_cmd == 0 && cmdline_global_state.cmdwin_type == 0 && !normal_state.visual_active
            && no_reason)
            msg_show(reinterpret_cast<const char_u *>("Type  :quit<Enter>  to exit Jub"));
        if (!opt_global.p_im)
            normal_state.insert_restart_cmd = 0;
    }
    // The command-line window goes back to the command line on CTRL-C, and
    // on <Esc> when it has nothing else to cancel.
    if (cmdline_global_state.cmdwin_type != 0
        && (cap->table_arg || (no_reason && !normal_state.visual_active))) {
        // The window loop is told to close by this result alone. The interrupt is cleared because
        // the CTRL-C has now done its work and must not also stop what runs next.
        main_state.cmdwin_result = K_IGNORE;
        interrupt_flag = 0;
        oparg_clear(oap);
        return;
    }
    // Visual mode may leave the cursor past the last character, so the column is clamped after the
    // mode ends. The bell rings only when there was neither an area nor anything else to cancel.
    if (normal_state.visual_active) {
        visual_mode_end();
        cursor_clamp_col();
        current_window->wanted_col_stale = 1;
        screen_request_redraw_curbuf(REDRAW_VISUAL);
    } else if (no_reason) {
        bell_ring();
    }
    oparg_clear(oap);
    // Comes last, as the tests above look at the old restart state. An 'a' here makes Insert mode
    // start again after this command.
    if (normal_state.insert_restart_cmd == 0 && insertmode_may_restart() && typeahead_state.normal_cmd_busy == 0)
        normal_state.insert_restart_cmd = 'a';
}

// CTRL-\ CTRL-N and CTRL-\ CTRL-G: back to Normal mode from wherever.
void normal_ctrl_backslash(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    // 14 is CTRL-N and 7 is CTRL-G; another second key cancels the operator and beeps.
    if (cap->second_key != 14 && cap->second_key != 7) {
        oparg_cancel_beep(oap);
        return;
    }
    oparg_clear(oap);
    // Must be tested before the restart command is zeroed on the next step: the mode message needs
    // clearing only if an insert was waiting to resume.
    if (normal_state.insert_restart_cmd != 0 && opt_global.p_smd && msg_state.msg_quiet_level == 0)
        statusline_state.cmdline_clear_pending = 1;
    normal_state.insert_restart_cmd = 0;
    if (cmdline_global_state.cmdwin_type != 0)
        main_state.cmdwin_result = KEY_CTRL_C;
    if (normal_state.visual_active) {
        visual_mode_end();
        screen_request_redraw_curbuf(REDRAW_VISUAL);
    }
    // With 'insertmode' set, CTRL-G returns to Insert mode, while CTRL-N stays in Normal mode.
    if (cap->second_key == 7 && opt_global.p_im)
        normal_state.insert_restart_cmd = 'a';
}

// CTRL-Z: suspends the editor.
void normal_suspend(cmdarg_rec *cap)
{
    oparg_clear(cap->oparg);
    if (normal_state.visual_active)
        visual_abort_clear_reselect();
    excmd_run_lines(EXRUN_NO_WAIT, reinterpret_cast<const char_u *>("st"), nullptr, nullptr);
}

// CTRL-^: edits buffer number count, or the alternate file.
void normal_alternate_file(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending_or_visual(cap->oparg))
        return;
    buf_edit_by_number((int)cap->count, 0, 1 | 2, 0);
}

// The Select key: Visual mode becomes Select mode; outside Visual mode the
// previous area is selected again while reselection is allowed.
void normal_select_key(cmdarg_rec *cap)
{
    if (normal_state.visual_active) {
        normal_state.visual_select = 1;
        statusline_state.mode_msg_dirty = 1;
    } else if (normal_state.visual_reselect) {
        visual_reselect_previous(cap, 1);
    }
}

void normal_redraw_screen(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending(cap->oparg))
        return;
    screen_request_clear();
}

void normal_file_info(cmdarg_rec *cap)
{
    // With an area active the key switches between Visual and Select mode and shows no file
    // information.
    if (normal_state.visual_active) {
        normal_state.visual_select = (int16_t)!normal_state.visual_select;
        screen_draw_mode_msg();
        return;
    }
    if (oparg_cancel_if_pending(cap->oparg))
        return;
    buf_file_info_message((int)cap->count, 0, 0);
}

// ---- Scrolling ----

void normal_page_scroll(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending(cap->oparg))
        return;
    // With CTRL held the key changes tab page. Forward passes the plain count, which is 0 when
    // none was typed; backward passes a negative number of pages, so a count of 3 gives -3.
    if (typeahead_state.key_mod_mask & MOD_MASK_CTRL) {
        tabpage_go_to_number(cap->table_arg > 0 ? (int)cap->count : -(int)cap->count_or_one);
        return;
    }
    view_page_scroll(cap->table_arg, cap->count_or_one);
}

void normal_half_page(cmdarg_rec *cap)
{
    window_rec *wp = current_window;
    // 21 is CTRL-U and 4 is CTRL-D. On the first line going up, or the last line going down, there
    // is nowhere to go, so the command beeps before it tries to scroll.
    if ((cap->cmd_key == 21 && wp->cursor.lnum == 1) || (cap->cmd_key == 4 && wp->cursor.lnum == line_count())) {
        oparg_cancel_beep(cap->oparg);
        return;
    }
    if (oparg_cancel_if_pending(cap->oparg))
        return;
    view_half_page_scroll(cap->cmd_key == 4, cap->count);
}

// Scrolls the text by count lines, up when up is nonzero. The old topline, filler rows and cursor
// line are kept to find out afterwards whether the window or the cursor really moved.
void scroll_keep_cursor(int up, int32_t count)
{
    window_rec *wp = current_window;
    linenr_t old_topline = wp->topline;
    int32_t old_topfill = wp->topfill;
    linenr_t old_cursor = wp->cursor.lnum;
    if (up)
        view_scroll_text_up(count, 1);
    else
        view_scroll_text_down(count, 1);
    if (opt_global.p_so > 0) {
        view_move_cursor_into_margin();
        wp->valid_flags |= VALID_TOPLINE;
        // when the margin put the cursor back, it still moves a line, or
        // it would be stuck
        while (wp->topline == old_topline && wp->topfill == old_topfill) {
            if (up) {
                if (wp->cursor.lnum > old_cursor || !cursor_lines_down(1, 0))
                    break;
            } else if (wp->cursor.lnum < old_cursor || old_topline == 1 || !cursor_lines_up(1, 0)) {
                break;
            }
            // The cursor has just moved, so the topline is marked valid again; otherwise it could
            // be worked out anew from the cursor and undo the scroll.
            wp->valid_flags |= VALID_TOPLINE;
        }
    }
    // On a new line the cursor goes back to the wanted column; on the same line its column is left
    // alone.
    if (wp->cursor.lnum != old_cursor)
        cursor_to_vcol(wp->wanted_col);
    screen_request_redraw(REDRAW_LINES);
}

void normal_scroll_lines(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending(cap->oparg))
        return;
    scroll_keep_cursor(cap->table_arg, cap->count_or_one);
}

// ---- Left and right ----

void normal_move_right(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    // Shift makes this a word motion and CTRL a WORD motion, since normal_word_fwd reads a nonzero
    // table_arg as WORD. It sets the motion kind itself, so set_motion is not needed first.
    if (typeahead_state.key_mod_mask & (MOD_MASK_SHIFT | MOD_MASK_CTRL)) {
        if (typeahead_state.key_mod_mask & MOD_MASK_CTRL)
            cap->table_arg = 1;
        normal_word_fwd(cap);
        return;
    }
    set_motion(cap, 0, 0);
    // In Visual mode the cursor may go onto the line end, unless 'selection' starts with "o".
    // Virtual editing is left to cursor_steps_right.
    int past_line = normal_state.visual_active && !(opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'o') && !virtedit_in_effect();
    window_rec *wp = current_window;
    int wrap_letter = cap->cmd_key == ' ' ? 's' : cap->cmd_key == K_RIGHT ? '>' : 'l';
    // The steps within a line go at once; the loop turns at line ends, and
    // ends where the cursor cannot move on.
    for (int32_t n = cap->count_or_one; n > 0; --n) {
        char_u *line = ml_get_cursor_line();
        int32_t moved;
        if (past_line) {
            // onto the line end, one column a step
            size_t rest = std::strlen(reinterpret_cast<char *>(line + wp->cursor.col));
            // Stops at the terminating NUL: with 5 bytes left and n at 3 it moves 3, with 2 left
            // it moves 2 and the next pass handles the line end.
            moved = static_cast<int32_t>(std::min(rest, static_cast<size_t>(n)));
            wp->cursor.col += moved;
        } else {
            moved = cursor_steps_right(n);
        }
        if (moved == 0) {
            if (whichwrap_has(wrap_letter) && wp->cursor.lnum < line_count()) {
                // An operator first spends one count on taking in the last character, by making
                // the motion inclusive. Only the next count crosses to the following line, where
                // the range is exclusive again. An empty line has no such character and is crossed
                // at once.
                if (oap->op_kind != OPKIND_NONE && !oap->inclusive && *line != 0) {
                    oap->inclusive = 1;
                } else {
                    ++wp->cursor.lnum;
                    wp->cursor.col = 0;
                    wp->cursor.coladd = 0;
                    wp->wanted_col_stale = 1;
                    oap->inclusive = 0;
                }
                if (normal_count_interrupted())
                    break;
                // Goes round without the adjustment below, so crossing a line end costs exactly
                // one count.
                continue;
            }
            // Without an operator the bell rings only if n is still the full count, that is, if
            // nothing moved. With one, the motion turns inclusive so that "dl" on the last
            // character still deletes it.
            if (oap->op_kind == OPKIND_NONE) {
                if (n == cap->count_or_one)
                    bell_flush_typeahead();
            } else if (*line != 0) {
                oap->inclusive = 1;
            }
            break;
        }
        // The loop's own --n takes the last step. With n at 5 and 3 steps made, n becomes 3 here
        // and 2 after the decrement.
        n -= moved - 1;
        if (normal_count_interrupted())
            break;
    }
    wp->wanted_col_stale = 1;
    if (cap->count_or_one > 0)
        normal_open_folds_for(cap, FDO_HOR);
}

void normal_move_left(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    if (typeahead_state.key_mod_mask & (MOD_MASK_SHIFT | MOD_MASK_CTRL)) {
        if (typeahead_state.key_mod_mask & MOD_MASK_CTRL)
            cap->table_arg = 1;
        normal_word_back(cap);
        return;
    }
    set_motion(cap, 0, 0);
    window_rec *wp = current_window;
    // K_BS and code 8 (CTRL-H) look for 'b' in 'whichwrap', the Left key for '<', and other keys
    // for 'h'.
    int wrap_letter = (cap->cmd_key == K_BS || cap->cmd_key == 8) ? 'b' : cap->cmd_key == K_LEFT ? '<' : 'h';
    int moved_any = 0;
    for (int32_t n = cap->count_or_one; n > 0; --n) {
        int32_t moved = cursor_steps_left(n);
        if (moved == 0) {
            if (whichwrap_has(wrap_letter) && wp->cursor.lnum > 1) {
                --wp->cursor.lnum;
                // Puts the cursor on the line end, one past the last byte.
                wp->cursor.col = (colnr_t)std::strlen(reinterpret_cast<char *>(ml_get_cursor_line()));
                wp->wanted_col_stale = 1;
                // Delete and change stay on the line end so that the line break belongs to the
                // range, and the flag asks for the operator's end not to be adjusted. Otherwise
                // the cursor steps back onto the text: a line of 5 bytes gives column 4. An empty
                // line keeps column 0.
                if ((oap->op_kind == OPKIND_DELETE || oap->op_kind == OPKIND_CHANGE) && wp->cursor.col > 0) {
                    cap->result_flags |= CA_NO_ADJ_OP_END;
                } else if (wp->cursor.col > 0) {
                    --wp->cursor.col;
                }
                moved_any = 1;
                if (normal_count_interrupted())
                    break;
                continue;
            }
            // Running out of room after some steps is accepted silently; only a command that could
            // not move at all rings the bell.
            if (!moved_any && oap->op_kind == OPKIND_NONE)
                bell_flush_typeahead();
            break;
        }
        moved_any = 1;
        n -= moved - 1;
        if (normal_count_interrupted())
            break;
    }
    wp->wanted_col_stale = 1;
    if (moved_any)
        normal_open_folds_for(cap, FDO_HOR);
}

void normal_backspace_key(cmdarg_rec *cap)
{
    // In Select mode the key deletes the area: normal_abbrev_op turns 'x' into the 'd' operator
    // while Visual mode is active.
    if (normal_state.visual_active && normal_state.visual_select) {
        cap->cmd_key = 'x';
        normal_abbrev_op(cap);
        return;
    }
    normal_move_left(cap);
}

// ---- Up and down ----

void normal_move_up(cmdarg_rec *cap)
{
    // Shift turns the key into a page scroll. The sign in table_arg gives the direction: -1 is
    // back here, 1 is forward in normal_move_down.
    if (typeahead_state.key_mod_mask & MOD_MASK_SHIFT) {
        cap->table_arg = -1;
        normal_page_scroll(cap);
        return;
    }
    set_motion(cap, 1, 0);
    if (!cursor_lines_up(cap->count_or_one, cap->oparg->op_kind == OPKIND_NONE)) {
        oparg_cancel_beep(cap->oparg);
        return;
    }
    // A nonzero table_arg is for keys that also choose a place in the new line; the others keep
    // the column that the vertical move gave.
    if (cap->table_arg)
        cursor_line_begin(1 | 4);
}

void normal_move_down(cmdarg_rec *cap)
{
    if (typeahead_state.key_mod_mask & MOD_MASK_SHIFT) {
        cap->table_arg = 1;
        normal_page_scroll(cap);
        return;
    }
    // Tested before the motion is set up, and only without an operator, so that Enter after an
    // operator still works as a line motion.
    if (cmdline_global_state.cmdwin_type != 0 && cap->oparg->op_kind == OPKIND_NONE
        && (cap->cmd_key == KEY_CR || cap->cmd_key == K_KENTER)) {
        main_state.cmdwin_result = KEY_CR;   // the command-line window executes the line
        return;
    }
    // A window with a location list jumps through that list with ".ll"; other quickfix windows use
    // the global list with ".cc".
    if (qf_buffer_is_quickfix(current_buffer) && cap->oparg->op_kind == OPKIND_NONE
        && (cap->cmd_key == KEY_CR || cap->cmd_key == K_KENTER)) {
        // The quickfix window shows the entry of the cursor line.
        excmd_run_string(reinterpret_cast<const char_u *>(current_window->location_list_ref != nullptr ? ".ll" : ".cc"));
        return;
    }
    set_motion(cap, 1, 0);
    if (!cursor_lines_down(cap->count_or_one, cap->oparg->op_kind == OPKIND_NONE)) {
        oparg_cancel_beep(cap->oparg);
        return;
    }
    if (cap->table_arg)
        cursor_line_begin(1 | 4);
}

// ---- In the line ----

void normal_line_begin(cmdarg_rec *cap)
{
    set_motion(cap, 0, 0);
    // Here table_arg is not a direction but the flags that choose where in the line the cursor
    // goes.
    cursor_line_begin(cap->table_arg);
    if (cap->oparg->op_kind == OPKIND_NONE)
        normal_open_folds_for(cap, FDO_HOR);
    // Past the last character is a valid place only while inserting or when an insert is about to
    // resume, so in other cases the cursor is pulled back.
    if ((typeahead_state.editor_mode & MODE_INSERT) == 0 && normal_state.insert_restart_cmd == 0)
        cursor_back_from_eol();
}

void normal_dollar(cmdarg_rec *cap)
{
    window_rec *wp = current_window;
    set_motion(cap, 0, 1);
    // An operator from past the end of the line (virtual editing, or just
    // after the last character with 'virtualedit' "onemore") reaches no
    // further: the last character is left of the cursor.
    int past_end = virtedit_in_effect()
        || (wp->cursor.col > 0 && (opt_derived.virtualedit_flags & VE_ONEMORE));
    // MAXCOL as the wanted column is what brings the cursor to the line end, and later vertical
    // moves keep to the end too. It must be set before cursor_lines_down, which does the placing
    // even for 0 lines: "3$" goes 2 lines down, "$" none.
    if (!past_end || ml_get_cursor_line()[wp->cursor.col] != 0 || cap->oparg->op_kind == OPKIND_NONE) {
        wp->wanted_col = MAXCOL;
        wp->wanted_col_stale = 0;
    }
    if (!cursor_lines_down(cap->count_or_one - 1, cap->oparg->op_kind == OPKIND_NONE)) {
        oparg_cancel_beep(cap->oparg);
        return;
    }
    if (cap->oparg->op_kind == OPKIND_NONE)
        normal_open_folds_for(cap, FDO_HOR);
}

void normal_bar_column(cmdarg_rec *cap)
{
    window_rec *wp = current_window;
    set_motion(cap, 0, 0);
    // Gives the result for a command without a count, and the starting point for the one with a
    // count.
    cursor_line_begin(0);
    if (cap->count > 0) {
        // Counts start at 1 and columns at 0, so "5|" wants column 4. The limit is one below
        // MAXCOL because MAXCOL itself means the end of the line.
        wp->wanted_col = (colnr_t)(cap->count - 1 > MAXCOL - 1 ? MAXCOL - 1 : cap->count - 1);
        wp->wanted_col_stale = 0;
        cursor_to_vcol(wp->wanted_col);
    } else {
        wp->wanted_col = 0;
        wp->wanted_col_stale = 0;
    }
}

void normal_end_key(cmdarg_rec *cap)
{
    if (cap->table_arg || (typeahead_state.key_mod_mask & MOD_MASK_CTRL)) {
        cap->table_arg = 1;
        normal_goto_line(cap);
        cap->count_or_one = 1;
    }
    normal_dollar(cap);
}

void normal_home_key(cmdarg_rec *cap)
{
    if (typeahead_state.key_mod_mask & MOD_MASK_CTRL) {
        cap->table_arg = 0;
        normal_goto_line(cap);
    } else {
        // Overwrites the typed count, so Home goes to column 0 whatever number came before it.
        cap->count = 1;
        normal_bar_column(cap);
    }
    if ((typeahead_state.editor_mode & MODE_INSERT) == 0 && normal_state.insert_restart_cmd == 0)
        cursor_back_from_eol();
}

// ---- Lines ----

void normal_goto_line(cmdarg_rec *cap)
{
    window_rec *wp = current_window;
    set_motion(cap, 1, 0);
    // Must come before the cursor changes, since it is the old position that a jump back returns
    // to.
    mark_save_context();
    linenr_t lnum = cap->count != 0 ? cap->count : cap->table_arg ? line_count() : 1;
    if (lnum < 1)
        lnum = 1;
    if (lnum > line_count())
        lnum = line_count();
    wp->cursor.lnum = lnum;
    cursor_line_begin(2 | 4);
    if (cap->oparg->op_kind == OPKIND_NONE)
        normal_open_folds_for(cap, FDO_JUMP);
}

void normal_g_prefix(cmdarg_rec *cap)
{
    if (cap->second_key == 'g') {
        cap->table_arg = 0;
        normal_goto_line(cap);
        return;
    }
    switch (cap->second_key) {
    case '-':
    case '+':
        normal_undo_time(cap, cap->second_key == '+');
        return;
    case ';':
        // Both directions share one function, and a negative count means older: "3g;" passes -3.
        cap->count_or_one = -cap->count_or_one;
        normal_jump_newer(cap);
        return;
    case ',':
        normal_jump_newer(cap);
        return;
    case '\'':
    case '`':
        normal_goto_mark(cap);
        return;
    default:
        normal_g_command(cap);
    }
}

// Reached from normal_operator when the operator key is doubled, as in "dd". The cursor line is
// the first of the range, so a count of 3 moves only 2 lines down.
void normal_line_op_motion(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    if (cmdline_global_state.cmdwin_type != 0 && cap->oparg->op_kind == OPKIND_NONE
        && (cap->cmd_key == KEY_CR || cap->cmd_key == K_KENTER)) {
        main_state.cmdwin_result = KEY_CR;   // the command-line window executes the line
        return;
    }
    if (qf_buffer_is_quickfix(current_buffer) && cap->oparg->op_kind == OPKIND_NONE
        && (cap->cmd_key == KEY_CR || cap->cmd_key == K_KENTER)) {
        // The quickfix window shows the entry of the cursor line.
        excmd_run_string(reinterpret_cast<const char_u *>(current_window->location_list_ref != nullptr ? ".ll" : ".cc"));
        return;
    }
    set_motion(cap, 1, 0);
    if (!cursor_lines_down(cap->count_or_one - 1, oap->op_kind == OPKIND_NONE)) {
        oparg_cancel_beep(oap);
        return;
    }
    // Places the cursor for the operator that follows. A yank is left out so that it keeps the
    // cursor's column.
    if (oap->op_kind == OPKIND_DELETE || oap->op_kind == OPKIND_SHIFT_LEFT || oap->op_kind == OPKIND_SHIFT_RIGHT)
        cursor_line_begin(2);
    else if (oap->op_kind != OPKIND_YANK)
        cursor_line_begin(1 | 4);
}

// H, M and L: a line of the window.
void normal_screen_line(cmdarg_rec *cap)
{
    window_rec *wp = current_window;
    set_motion(cap, 1, 0);
    mark_save_context();
    // bottom_line and empty_rows are read below and have to be up to date first.
    view_ensure_botline();
    linenr_t lnum;
    linenr_t first, last;
    if (cap->cmd_key == 'L') {
        // A count that reaches the bottom line's number goes to line 1; the
        // count is weighed against the bottom line, not the line it moved to
        // (which counts a closed fold as one).
        linenr_t bottom = wp->bottom_line - 1;
        lnum = bottom;
        for (int32_t n = cap->count - 1; n > 0 && lnum > wp->topline; --n) {
            if (fold_closed_at(lnum, &first, nullptr)) {
                lnum = first;
                if (lnum <= wp->topline)
                    break;
            }
            --lnum;
        }
        if (cap->count - 1 >= bottom)
            lnum = 1;
    } else if (cap->cmd_key == 'M') {
        int used = 0;
        // The target is the middle row of the rows that hold text, rounded up: 24 rows with 4
        // empty give 10. Lines are then added up by their screen rows until that many are used, so
        // wrapped lines count for more than one.
        int half = (wp->height - wp->empty_rows + 1) / 2;
        lnum = wp->topline;
        int n;
        for (n = 0; wp->topline + n < line_count(); ++n) {
            used += line_screen_rows(wp->topline + n);
            if (used >= half)
                break;
            // Moves n to the last line of the closed fold, so that the loop's ++n goes on with the
            // line after it.
            if (fold_closed_at(wp->topline + n, nullptr, &last))
                n = last - wp->topline;
        }
        // The last line added did not fit in the window, so the line above it is taken.
        if (n > 0 && used > wp->height)
            --n;
        lnum = wp->topline + n;
        if (fold_closed_at(lnum, &first, nullptr))
            lnum = first;
    } else {
        lnum = wp->topline;
        for (int32_t n = cap->count - 1; n > 0 && lnum < wp->bottom_line - 1; --n) {
            if (fold_closed_at(lnum, nullptr, &last)) {
                // The fold reaches the bottom of the window, so going past it would leave the
                // window; the cursor line stays at this fold.
                if (last >= wp->bottom_line - 1)
                    break;
                lnum = last;
            }
            ++lnum;
        }
    }
    if (lnum > line_count())
        lnum = line_count();
    wp->cursor.lnum = lnum;
    // 'scrolloff' may move the cursor off the chosen line, so the column is set only afterwards,
    // on the final line.
    view_move_cursor_into_margin();
    cursor_line_begin(2 | 4);
}

// The key the input wait gives after 'updatetime' without typing.
void normal_cursor_hold(cmdarg_rec *cap)
{
    // The event fires once, and not again until the flag is cleared elsewhere. The result flag
    // below is set in either case, as for an ignored key.
    if (!normal_state.cursorhold_done) {
        au_fire_event(EVENT_CURSORHOLD, 0, nullptr, nullptr, current_buffer);
        normal_state.cursorhold_done = 1;
    }
    cap->result_flags |= CA_NO_RESTART;
}
