// Normal commands that reach the undo tree, the marks, the jump list and
// the change list (u CTRL-R U g- g+, m ' `, CTRL-O CTRL-I g; g,), and ':'
// which runs an Ex command line, and Q which enters Ex mode.
#include <cstring>

#include "core/dialog.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/screen.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

// Opens folds only for a typed key with no operator pending, and only when the jump reached
// another line or file; callers must therefore save the old line number before they move the
// cursor.
static void open_folds_for_mark(cmdarg_rec *cap, linenr_t old_lnum, int other_file)
{
    if ((opt_derived.foldopen_flags & (FDO_MARK | FDO_ALL)) && typeahead_state.key_typed && cap->oparg->op_kind == OPKIND_NONE
        && (other_file || current_window->cursor.lnum != old_lnum))
        fold_reveal_cursor_line();
}

// ---- Undo and redo ----

void normal_undo_key(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending_or_visual(cap->oparg))
        return;
    u_undo_command((int)cap->count_or_one);
    // The cursor may stand elsewhere after the undo, so the column remembered for vertical moves
    // is marked for recomputing from the new position.
    current_window->wanted_col_stale = 1;
}

// With a pending "gu", the key "u" completes "guu", and on a Visual area it lowercases the text.
// Both cases are rewritten to the key pair "gu" and given to normal_operator, so undo runs only
// when neither applies.
void normal_undo(cmdarg_rec *cap)
{
    if (cap->oparg->op_kind == OPKIND_CASE_LOWER || normal_state.visual_active) {
        cap->cmd_key = 'g';
        cap->second_key = 'u';
        normal_operator(cap);
        return;
    }
    normal_undo_key(cap);
}

void normal_redo(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending_or_visual(cap->oparg))
        return;
    u_redo_command((int)cap->count_or_one);
    current_window->wanted_col_stale = 1;
}

// "U" mirrors "u": after "gU" or on a Visual area it becomes the uppercase operator, otherwise it
// restores the line.
void normal_undo_line(cmdarg_rec *cap)
{
    if (cap->oparg->op_kind == OPKIND_CASE_UPPER || normal_state.visual_active) {
        cap->cmd_key = 'g';
        cap->second_key = 'U';
        normal_operator(cap);
        return;
    }
    if (oparg_cancel_if_pending_or_visual(cap->oparg))
        return;
    u_restore_uline();
    current_window->wanted_col_stale = 1;
}

// g- and g+: back and forward in time through the undo tree.
void normal_undo_time(cmdarg_rec *cap, int forward)
{
    // Only a pending operator stops the command; Visual mode stays on, which is why the area's
    // start has to be checked after the step.
    if (oparg_cancel_if_pending(cap->oparg))
        return;
    // The sign carries the direction: "3g-" passes -3 and "3g+" passes 3.
    undo_time(forward ? cap->count_or_one : -cap->count_or_one, 0, 0);
    current_window->wanted_col_stale = 1;
    // In Visual mode the step may have taken away text the area starts in:
    // keep its other end inside the buffer, as the cursor is.
    if (normal_state.visual_active) {
        linenr_t last = current_buffer->line_store.line_count;
        // The line is limited first, because the text fetched next must belong to an existing
        // line. A column equal to the length is kept: in a line of 5 bytes, column 12 becomes 5
        // and column 5 stays.
        if (normal_state.visual_start.lnum > last)
            normal_state.visual_start.lnum = last;
        size_t len = std::strlen(reinterpret_cast<char *>(ml_get_in_curbuf(normal_state.visual_start.lnum)));
        if (static_cast<size_t>(normal_state.visual_start.col) > len) {
            normal_state.visual_start.col = static_cast<colnr_t>(len);
            normal_state.visual_start.coladd = 0;
        }
    }
}

// ---- Marks ----

void normal_set_mark(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending(cap->oparg))
        return;
    if (!mark_set_at_cursor(cap->second_key))
        oparg_cancel_beep(cap->oparg);
}

void normal_cursor_to_mark(cmdarg_rec *cap, int line_wise, pos_rec *pos)
{
    oparg_rec *oap = cap->oparg;
    // Without a valid mark the operator is dropped and the cursor stays where it was.
    if (pos == nullptr || mark_validate(pos) == 0) {
        oparg_clear(oap);
        return;
    }
    int key = cap->cmd_key;
    // The position being left is recorded before the cursor is overwritten. Commands arriving with
    // another key, such as "g" or the jump list keys, skip this and leave no new context mark.
    if (key == '\'' || key == '`' || key == '[' || key == ']')
        mark_save_context();
    current_window->cursor = *pos;
    if (line_wise)
        cursor_line_begin(1 | 4);
    else
        cursor_clamp();
    oap->motion_kind = (int16_t)line_wise;
    if (key == '`')
        oap->delete_into_reg1 = 1;
    oap->inclusive = 0;
    current_window->wanted_col_stale = 1;
}

void normal_goto_mark(cmdarg_rec *cap)
{
    linenr_t old_lnum = current_window->cursor.lnum;
    int name = cap->cmd_key == 'g' ? cap->third_key : cap->second_key;
    pos_rec *pos = mark_lookup(name, cap->oparg->op_kind == OPKIND_NONE);
    // mark_jumped is a marker compared by address, not a position to copy: the cursor is already
    // in the other file and only needs clamping, line before column.
    int other_file = pos == mark_jumped;
    if (other_file) {
        cursor_clamp_line();
        if (cap->table_arg)
            cursor_line_begin(1 | 4);
        else
            cursor_clamp_col();
    } else {
        normal_cursor_to_mark(cap, cap->table_arg, pos);
    }
    if (!virtedit_in_effect())
        current_window->cursor.coladd = 0;
    open_folds_for_mark(cap, old_lnum, other_file);
}

// ---- The jump list and the change list ----

void normal_jump_newer(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending_or_visual(cap->oparg))
        return;
    linenr_t old_lnum = current_window->cursor.lnum;
    // One routine walks both lists: a first key "g" selects the change list, any other key the
    // jump list. A negative count goes to older entries.
    int changes = cap->cmd_key == 'g';
    pos_rec *pos = changes ? changelist_move((int)cap->count_or_one) : jumplist_move((int)cap->count_or_one);
    if (pos == mark_jumped) {
        current_window->wanted_col_stale = 1;
        cursor_clamp();
        open_folds_for_mark(cap, old_lnum, 1);
        return;
    }
    if (pos != nullptr) {
        normal_cursor_to_mark(cap, 0, pos);
        open_folds_for_mark(cap, old_lnum, 0);
        return;
    }
    // A failed jump list move only beeps. For the change list, emptiness is tested before the
    // direction, since an empty list fails both ways.
    if (!changes)
        oparg_cancel_beep(cap->oparg);
    else if (current_buffer->change_list_len == 0)
        emsg_show("E664: changelist is empty");
    else if (cap->count_or_one < 0)
        emsg_show("E662: At start of changelist");
    else
        emsg_show("E663: At end of changelist");
}

void normal_jump_older(cmdarg_rec *cap)
{
    if (normal_state.visual_active && normal_state.visual_select) {
        // In Select mode nothing jumps: the area stays but becomes plain Visual, with the pending
        // value left for the return to Select mode.
        normal_state.select_restore_pending = 2;
        normal_state.visual_select = 0;
        return;
    }
    cap->count_or_one = -cap->count_or_one;
    normal_jump_newer(cap);
}

// ---- ':' ----

void normal_colon(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    if (normal_state.visual_active) {
        cap->cmd_key = ':';
        normal_operator(cap);
        return;
    }
    // For a pending operator the Ex command serves as a characterwise, exclusive motion, and the
    // count is not turned into a range.
    if (oap->op_kind != OPKIND_NONE) {
        oap->motion_kind = 0;
        oap->inclusive = 0;
    } else if (cap->count != 0) {
        // A count of 3 stuffs ".,.+2", the cursor line and two more; a count of 1 stuffs just ".".
        stuffbuf_add_string(reinterpret_cast<const char_u *>("."));
        if (cap->count > 1) {
            stuffbuf_add_string(reinterpret_cast<const char_u *>(",.+"));
            stuffbuf_add_number(cap->count - 1);
        }
    }
    int16_t old_im = opt_global.p_im;
    window_rec *old_win = current_window;
    buffer_rec *old_buf = current_buffer;
    // The number is kept beside the pointer because a buffer freed by the command could have its
    // address reused by a new one.
    int old_bufnr = current_buffer->number;
    if (!excmd_run_lines(oap->op_kind != OPKIND_NONE ? EXRUN_KEEP_LINE : 0, nullptr,
                         cmdline_typed_line_getter, nullptr)
        && oap->op_kind != OPKIND_NONE)
        oparg_clear(oap);
    if (opt_global.p_im != old_im)
        normal_state.insert_restart_cmd = opt_global.p_im ? 'i' : 0;
    // The order of the tests matters: the start line's text is fetched only once its number is
    // known to exist. A start column equal to the line length is still accepted.
    if (oap->op_kind != OPKIND_NONE) {
        // The operator's start is in the window and buffer it was given in:
        // a motion that left them cancels it.
        if (current_window != old_win || current_buffer != old_buf || current_buffer->number != old_bufnr
            || oap->start.lnum > current_buffer->line_store.line_count
            || oap->start.col > (colnr_t)std::strlen(reinterpret_cast<char *>(ml_get_in_curbuf(oap->start.lnum))))
            oparg_cancel_beep(oap);
    }
}

// Q: Ex mode until ":visual".
void normal_enter_ex_mode(cmdarg_rec *cap)
{
    // Visual mode refuses the key and keeps its area, while a pending operator is cancelled;
    // neither enters the loop.
    if (normal_state.visual_active) {
        bell_ring();
        return;
    }
    if (cap->oparg->op_kind != OPKIND_NONE) {
        oparg_cancel_beep(cap->oparg);
        return;
    }
    ex_mode_loop(0);
}
