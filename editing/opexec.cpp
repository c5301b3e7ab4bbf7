// Executing a pending operator: the motion or the Visual area becomes the
// operated range, the command goes into the redo buffer, a Visual area is
// remembered for reselection and for ".", and the operator of the kind runs.
#include <cstring>

#include "core/cells.h"
#include "core/dialog.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_complete.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/redraw.h"
#include "display/fold.h"
#include "display/statusline.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/normal.h"
#include "excmd/cmdtable.h"
#include "editing/operator.h"
#include "editing/register.h"
#include "editing/reindent.h"
#include "editing/typeahead.h"
#include "editing/visual.h"
#include "excmd/cmdline.h"
#include "script/evalsvc.h"
#include "script/funcs.h"
#include "script/value.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/undo.h"

operator_state_rec operator_state;

// Gives every member its start-up value.
void operator_state_reset(void)
{
    operator_state = operator_state_rec{};
}

static int cpo_has(int c)
{
    return opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), c) != nullptr;
}

static int selection_is(char c) { return opt_global.p_sel != nullptr && opt_global.p_sel[0] == c; }

static int pos_before(const pos_rec &a, const pos_rec &b)
{
    if (a.lnum != b.lnum)
        return a.lnum < b.lnum;
    if (a.col != b.col)
        return a.col < b.col;
    return a.coladd < b.coladd;
}

static int pos_equal(const pos_rec &a, const pos_rec &b)
{
    return a.lnum == b.lnum && a.col == b.col && a.coladd == b.coladd;
}

static size_t line_len(linenr_t lnum)
{
    return std::strlen(reinterpret_cast<char *>(ml_get_in_curbuf(lnum)));
}

static int is_fold_op(int kind) { return kind >= OPKIND_FOLD_CREATE && kind <= OPKIND_FOLD_DELETE_ALL; }

// The redo buffer gets the register prefix, the count and the operator keys.
static void redo_add_op_prefix(oparg_rec *oap, int32_t count)
{
    redobuf_reset();
    if (oap->reg_name != 0) {
        redobuf_add_key('"');
        redobuf_add_key(oap->reg_name);
    }
    if (count != 0)
        redobuf_add_number(count);
    redobuf_add_key(op_first_char(oap->op_kind));
    if (op_second_char(oap->op_kind) != 0)
        redobuf_add_key(op_second_char(oap->op_kind));
}

// The state the steps of running a pending operator share.
struct op_run_rec {
    oparg_rec *oap;
    cmdarg_rec *cap;
    window_rec *wp;
    int clipboard_yank;       // a yank into the clipboard that keeps Visual mode
    int include_line_break;   // an exclusive selection ended at a line start
    int empty_is_error;       // an empty range with 'cpoptions' "E"
};

// A forced motion kind (v, V or CTRL-V after the operator) changes the
// motion's kind and inclusiveness; CTRL-V starts a block of its own.
static void op_apply_forced_motion(oparg_rec *oap)
{
    if (oap->forced_motion_kind == 'V') {
        oap->motion_kind = 1;
    } else if (oap->forced_motion_kind == 'v') {
        if (oap->motion_kind == 1)
            oap->inclusive = 0;
        else
            oap->inclusive = !oap->inclusive;
        oap->motion_kind = 0;
    } else if (oap->forced_motion_kind == KEY_CTRL_V) {
        if (!normal_state.visual_active) {
            normal_state.visual_start = oap->start;
            normal_state.visual_active = 1;
            normal_state.visual_select = 0;
            normal_state.visual_reselect = 0;
            normal_state.visual_mode_char = KEY_CTRL_V;
            oap->on_visual = 0;
        }
    }
}

// The redo buffer gets the operator with its motion, and the typed
// command line or search pattern of a ":" or "/" motion.
static void op_redo_for_motion(oparg_rec *oap, cmdarg_rec *cap)
{
    if ((oap->op_kind == OPKIND_YANK && !cpo_has('y')) || (normal_state.visual_active && oap->forced_motion_kind == 0)
        || cap->cmd_key == 'D' || is_fold_op(oap->op_kind))
        return;
    redo_add_op_prefix(oap, cap->count_before_op);
    if (oap->forced_motion_kind != 0)
        redobuf_add_key(oap->forced_motion_kind);
    if (cap->cmd_key != 0)
        redobuf_add_key(cap->cmd_key);
    if (cap->second_key != 0)
        redobuf_add_key(cap->second_key);
    if (cap->third_key != 0)
        redobuf_add_key(cap->third_key);
    if (cap->cmd_key == ':') {
        // the typed command line follows
        if (cmdline_global_state.cmdline_repeat_copy != nullptr) {
            redobuf_add_literal(-1, cmdline_global_state.cmdline_repeat_copy);
            redobuf_add_key('\n');
            mem_free(cmdline_global_state.cmdline_repeat_copy);
            cmdline_global_state.cmdline_repeat_copy = nullptr;
        } else {
            redobuf_reset();
        }
    } else if ((cap->cmd_key == '/' || cap->cmd_key == '?') && cap->search_text != nullptr) {
        if (cpo_has('r'))
            redobuf_add_key('\n');
        else {
            redobuf_add_literal(-1, cap->search_text);
            redobuf_add_key('\n');
        }
    }
}

// Repeating a Visual operator with ".": the area of the same size from
// the cursor.
static void op_redo_visual_area(op_run_rec *st)
{
    oparg_rec *oap = st->oap;
    window_rec *wp = st->wp;
    oap->start = wp->cursor;
    linenr_t last = current_buffer->line_store.line_count;
    wp->cursor.lnum += operator_state.redo_visual_line_count - 1;
    if (wp->cursor.lnum > last)
        wp->cursor.lnum = last;
    normal_state.visual_mode_char = operator_state.redo_visual_mode;
    if (operator_state.redo_visual_vcol == MAXCOL) {
        wp->wanted_col = MAXCOL;
        wp->wanted_col_stale = 0;
        wp->cursor.col = (colnr_t)line_len(wp->cursor.lnum);
    } else if (normal_state.visual_mode_char == 'v') {
        if (operator_state.redo_visual_line_count <= 1) {
            // The move right stops at the end of the line.
            for (int i = 1; i < operator_state.redo_visual_vcol; ++i)
                if (char_at_pos(&wp->cursor) == 0 || pos_next_char(&wp->cursor) != 0)
                    break;
        } else {
            wp->cursor.col = operator_state.redo_visual_vcol;
        }
        cursor_clamp_col();
    }
    st->cap->count = operator_state.redo_visual_count;
    st->cap->count_or_one = operator_state.redo_visual_count != 0 ? operator_state.redo_visual_count : 1;
}

// The Visual area is remembered for gv and becomes the operated range; a
// linewise Select area and an exclusive selection are adjusted first.
static void op_take_visual_area(op_run_rec *st)
{
    oparg_rec *oap = st->oap;
    window_rec *wp = st->wp;
    buffer_rec *buf = current_buffer;
    buf->last_visual.start = normal_state.visual_start;
    buf->last_visual.end = wp->cursor;
    buf->last_visual.mode = normal_state.visual_mode_char;
    buf->visual_mode_eval = normal_state.visual_mode_char;
    buf->last_visual.curswant = wp->wanted_col;
    if (normal_state.visual_mode_char == 'V' && normal_state.visual_select) {
        if (pos_before(normal_state.visual_start, wp->cursor)) {
            normal_state.visual_start.col = 0;
            wp->cursor.col = (colnr_t)line_len(wp->cursor.lnum);
        } else {
            wp->cursor.col = 0;
            normal_state.visual_start.col = (colnr_t)line_len(normal_state.visual_start.lnum);
        }
        normal_state.visual_mode_char = 'v';
    } else if (normal_state.visual_mode_char == 'v' && selection_is('e')) {
        pos_rec *later = pos_before(normal_state.visual_start, wp->cursor) ? &wp->cursor : &normal_state.visual_start;
        if (!pos_equal(normal_state.visual_start, wp->cursor)) {
            if (later->col > 0) {
                --later->col;
            } else if (later->lnum > 1) {
                --later->lnum;
                later->col = (colnr_t)line_len(later->lnum);
                st->include_line_break = 1;
            }
        }
    }
    oap->start = normal_state.visual_start;
    if (normal_state.visual_mode_char == 'V') {
        // the whole line: its start, whatever cell the area began on
        oap->start.col = 0;
        oap->start.coladd = 0;
    }
}

// Orders the range's ends (start before end, the cursor at the start);
// without Visual mode closed folds count whole.
static void op_order_ends(oparg_rec *oap, window_rec *wp)
{
    linenr_t first, last;
    if (pos_before(oap->start, wp->cursor)) {
        if (!oap->on_visual) {
            if (fold_closed_at(oap->start.lnum, &first, nullptr)) {
                oap->start.lnum = first;
                oap->start.col = 0;
            }
            if (fold_closed_at(wp->cursor.lnum, nullptr, &last)) {
                wp->cursor.lnum = last;
                wp->cursor.col = (colnr_t)line_len(last);
            }
        }
        oap->end = wp->cursor;
        wp->cursor = oap->start;
    } else {
        if (!oap->on_visual && oap->motion_kind == 1) {
            if (fold_closed_at(wp->cursor.lnum, &first, nullptr)) {
                wp->cursor.lnum = first;
                wp->cursor.col = 0;
            }
            if (fold_closed_at(oap->start.lnum, nullptr, &last)) {
                oap->start.lnum = last;
                oap->start.col = (colnr_t)line_len(last);
            }
        }
        oap->end = oap->start;
        oap->start = wp->cursor;
    }
    oap->line_count = oap->end.lnum - oap->start.lnum + 1;
}

void visual_block_vcols(window_rec *wp, const pos_rec *a, const pos_rec *b, int *left, int *right)
{
    const pos_rec *first = pos_before(*b, *a) ? b : a;
    const pos_rec *last = first == a ? b : a;
    int s, e, s2, e2;
    pos_virtual_cols_ve(wp, first, &s, nullptr, &e);
    pos_virtual_cols_ve(wp, last, &s2, nullptr, &e2);
    *left = s < s2 ? s : s2;
    *right = e;
    if (e2 > e) {
        // the later corner right of the other one: with 'selection'
        // exclusive its own column is left out
        if (selection_is('e') && s2 >= 1 && e <= s2 - 1)
            *right = s2 - 1;
        else
            *right = e2;
    }
}

// A block's screen columns, from both corners (or to the longest line
// after $), and its ends moved onto them.
static void op_block_columns(oparg_rec *oap, window_rec *wp)
{
    oap->block_mode = 1;
    if (!normal_state.visual_redo_busy) {
        visual_block_vcols(wp, &oap->start, &oap->end, &oap->block_start_vcol, &oap->block_end_vcol);
    } else {
        int s, e;
        pos_virtual_cols_ve(wp, &oap->start, &s, nullptr, &e);
        oap->block_start_vcol = s;
        oap->block_end_vcol = e;
    }
    if (wp->wanted_col == MAXCOL) {
        oap->block_end_vcol = 0;
        for (linenr_t l = oap->start.lnum; l <= oap->end.lnum; ++l) {
            pos_rec p = {l, (colnr_t)line_len(l), 0};
            int e3;
            pos_virtual_cols(wp, &p, nullptr, nullptr, &e3);
            if (e3 > oap->block_end_vcol)
                oap->block_end_vcol = e3;
        }
        // a block that starts past the end of every line (virtual
        // editing) keeps at least its first column
        if (oap->block_end_vcol < oap->block_start_vcol)
            oap->block_end_vcol = oap->block_start_vcol;
    } else if (normal_state.visual_redo_busy) {
        int64_t end = static_cast<int64_t>(oap->block_start_vcol) + operator_state.redo_visual_vcol - 1;
        oap->block_end_vcol = end > MAXCOL ? MAXCOL : static_cast<int>(end);
    }
    wp->cursor.lnum = oap->end.lnum;
    cursor_to_vcol(oap->block_end_vcol);
    oap->end = wp->cursor;
    wp->cursor = oap->start;
    cursor_to_vcol(oap->block_start_vcol);
    oap->start = wp->cursor;
}

// The size of the Visual area for reselecting it (and for ".").
static void op_remember_reselect(oparg_rec *oap, window_rec *wp)
{
    operator_state.resel_visual_mode = normal_state.visual_mode_char;
    if (wp->wanted_col == MAXCOL)
        operator_state.resel_visual_vcol = MAXCOL;
    else if (normal_state.visual_mode_char == KEY_CTRL_V)
        operator_state.resel_visual_vcol = oap->block_end_vcol - oap->block_start_vcol + 1;
    else if (oap->line_count > 1)
        operator_state.resel_visual_vcol = oap->end.col;
    else
        operator_state.resel_visual_vcol = oap->end.col - oap->start.col + 1;
    operator_state.resel_visual_line_count = oap->line_count;
}

// The redo buffer gets "v" and the operator, so that "." works on an area
// of the same size.
static void op_redo_for_visual(oparg_rec *oap, cmdarg_rec *cap)
{
    if ((oap->op_kind == OPKIND_YANK && !cpo_has('y')) || oap->op_kind == OPKIND_EX_RANGE
        || is_fold_op(oap->op_kind) || oap->forced_motion_kind != 0)
        return;
    redobuf_reset();
    if (oap->reg_name != 0) {
        redobuf_add_key('"');
        redobuf_add_key(oap->reg_name);
    }
    redobuf_add_key('v');
    redobuf_add_key(op_first_char(oap->op_kind));
    if (op_second_char(oap->op_kind) != 0 && oap->op_kind != OPKIND_REPLACE)
        redobuf_add_key(op_second_char(oap->op_kind));
    if (oap->op_kind == OPKIND_REPLACE) {
        // a control character after CTRL-V, so that "r" takes it
        // as the character (an Esc or CTRL-V is one)
        if (cap->second_key > 0 && cap->second_key < ' ')
            redobuf_add_key(KEY_CTRL_V);
        redobuf_add_key(cap->second_key);
    }
    if (!normal_state.visual_redo_busy) {
        operator_state.redo_visual_mode = operator_state.resel_visual_mode;
        operator_state.redo_visual_vcol = operator_state.resel_visual_vcol;
        operator_state.redo_visual_line_count = operator_state.resel_visual_line_count;
        operator_state.redo_visual_count = cap->count;
    }
}

// The Visual mode gives the motion kind; a characterwise area ending at a
// line end includes the line break.
static void op_visual_motion_kind(op_run_rec *st)
{
    oparg_rec *oap = st->oap;
    if (oap->forced_motion_kind == 0 || oap->motion_kind == 1)
        oap->inclusive = 1;
    if (normal_state.visual_mode_char == 'V') {
        oap->motion_kind = 1;
        return;
    }
    oap->motion_kind = 0;
    if (normal_state.visual_mode_char == 'v' && ml_get_in_curbuf(oap->end.lnum)[oap->end.col] == 0
        && (st->include_line_break || !normal_state.op_virtual_edit)) {
        oap->inclusive = 0;
        if (!selection_is('o') && !op_is_linewise(oap->op_kind)
            && oap->end.lnum < current_buffer->line_store.line_count) {
            ++oap->end.lnum;
            oap->end.col = 0;
            oap->end.coladd = 0;
            ++oap->line_count;
        }
    }
}

// The Visual area as the operated range: block columns, reselection and
// redo records, the motion kind, and Visual mode ended.
static void op_visual_range(op_run_rec *st)
{
    oparg_rec *oap = st->oap;
    window_rec *wp = st->wp;
    if (normal_state.visual_mode_char == KEY_CTRL_V)
        op_block_columns(oap, wp);
    if (!normal_state.visual_redo_busy && !st->clipboard_yank)
        op_remember_reselect(oap, wp);
    op_redo_for_visual(oap, st->cap);
    op_visual_motion_kind(st);
    normal_state.visual_redo_busy = 0;
    if (!st->clipboard_yank) {
        normal_state.visual_active = 0;
        operator_state.visual_mouse_drag = 0;
        statusline_state.mode_msg_dirty = 1;
        if (statusline_state.mode_msg_shown)
            statusline_state.cmdline_clear_pending = 1;   // take the Visual mode message away
        if ((oap->op_kind == OPKIND_YANK || oap->op_kind == OPKIND_EX_RANGE
             || oap->op_kind == OPKIND_USER_FUNC || oap->op_kind == OPKIND_FILTER)
            && oap->forced_motion_kind == 0)
            screen_request_redraw_curbuf(20);
    }
}

// Whether the range is empty; an exclusive motion ending at column 0 ends
// at the previous line instead (linewise when the cursor is in the indent).
static void op_adjust_end(op_run_rec *st)
{
    oparg_rec *oap = st->oap;
    cmdarg_rec *cap = st->cap;
    oap->is_empty = oap->motion_kind == 0
        && (!oap->inclusive || (oap->op_kind == OPKIND_YANK && char_at_pos(&oap->end) == 0))
        && pos_equal(oap->start, oap->end) && !oap->block_mode;
    st->empty_is_error = oap->is_empty && cpo_has('E');
    if (oap->on_visual && (oap->is_empty || !current_buffer->p_modifiable || oap->op_kind == OPKIND_FOLD_CREATE))
        screen_request_redraw_curbuf(20);

    // exclusive at column 0: the end goes back to the previous line
    if (oap->motion_kind == 0 && !oap->inclusive && !(cap->result_flags & CA_NO_ADJ_OP_END)
        && oap->end.col == 0 && (!oap->on_visual || selection_is('o')) && !oap->block_mode
        && oap->line_count > 1) {
        oap->end_moved_back = 1;
        --oap->line_count;
        --oap->end.lnum;
        if (cursor_in_indent(0)) {
            oap->motion_kind = 1;
        } else {
            size_t len = line_len(oap->end.lnum);
            oap->end.col = (colnr_t)(len > 0 ? len - 1 : 0);
            oap->inclusive = 1;
        }
    } else {
        oap->end_moved_back = 0;
    }
}

// Runs the operator of the kind on the range.
static void op_run_kind(op_run_rec *st)
{
    oparg_rec *oap = st->oap;
    cmdarg_rec *cap = st->cap;
    int empty_is_error = st->empty_is_error;
    switch (oap->op_kind) {
    case OPKIND_DELETE:
        normal_state.visual_reselect = 0;
        if (empty_is_error) {
            bell_ring();
        } else {
            op_delete_range(oap);
            // the line the cursor lands on was not saved by a line-wise
            // delete: auto-format may change it
            if (oap->motion_kind == 1 && opt_formatoptions_has('a'))
                u_save_cursor_line();
            format_auto_paragraph(0, 1);
        }
        break;
    case OPKIND_YANK:
        if (empty_is_error) {
            if (!st->clipboard_yank)
                bell_ring();
        } else {
            op_yank_range(oap, 0, !st->clipboard_yank);
        }
        cursor_clamp_col();
        break;
    case OPKIND_CHANGE: {
        normal_state.visual_reselect = 0;
        int restart_kept = (opt_global.p_im || !typeahead_state.key_typed) ? normal_state.insert_restart_cmd : 0;
        normal_state.insert_restart_cmd = 0;
        normal_state.op_pending = 0;
        if (empty_is_error)
            bell_ring();
        else if (op_change_text(oap))
            cap->result_flags |= CA_NO_RESTART;
        if (normal_state.insert_restart_cmd == 0)
            normal_state.insert_restart_cmd = (int16_t)restart_kept;
        break;
    }
    case OPKIND_CASE_TOGGLE:
    case OPKIND_CASE_UPPER:
    case OPKIND_CASE_LOWER:
    case OPKIND_ROT13:
        if (empty_is_error) {
            bell_ring();
        } else {
            op_change_case(oap);
            cursor_clamp_col();
        }
        break;
    case OPKIND_REPLACE:
        normal_state.visual_reselect = 0;
        if (empty_is_error)
            bell_ring();
        else
            op_replace_chars(cap->second_key, oap);
        break;
    case OPKIND_USER_FUNC:
        op_call_operatorfunc(oap);
        break;
    case OPKIND_BLOCK_INSERT:
    case OPKIND_BLOCK_APPEND: {
        normal_state.visual_reselect = 0;
        int restart_kept = normal_state.insert_restart_cmd;
        normal_state.insert_restart_cmd = 0;
        if (empty_is_error)
            bell_ring();
        else
            op_block_insert(oap, cap->count_or_one);
        format_auto_paragraph(0, 1);
        if (normal_state.insert_restart_cmd == 0)
            normal_state.insert_restart_cmd = (int16_t)restart_kept;
        break;
    }
    case OPKIND_FILTER:
        if (cpo_has('!'))
            redobuf_add_string(reinterpret_cast<const char_u *>("!\r"));
        else
            operator_state.bang_redo_pending = 1;
        op_colon_command(oap);
        break;
    case OPKIND_EX_RANGE:
        op_colon_command(oap);
        break;
    case OPKIND_REINDENT:
        // without 'equalprg' the indenters do the work
        if (*opt_equalprg_effective() != 0)
            op_colon_command(oap);
        else if (current_buffer->p_lisp)
            op_reindent_lines(oap, lisp_compute_indent);
        else if (current_buffer->p_indentexpr != nullptr && *current_buffer->p_indentexpr != 0)
            op_reindent_lines(oap, indentexpr_eval);
        else
            op_reindent_lines(oap, cin_compute_indent);
        break;
    case OPKIND_JOIN:
    case OPKIND_JOIN_RAW: {
        linenr_t last = oap->start.lnum + (oap->line_count < 2 ? 2 : oap->line_count) - 1;
        if (last > current_buffer->line_store.line_count)
            oparg_cancel_beep(oap);
        else {
            current_window->cursor.lnum = oap->start.lnum;
            op_join_lines(last - oap->start.lnum + 1, oap->op_kind == OPKIND_JOIN, 1);
            format_auto_paragraph(0, 1);
        }
        break;
    }
    case OPKIND_SHIFT_LEFT:
    case OPKIND_SHIFT_RIGHT:
        op_shift_range(oap, 1, oap->on_visual ? cap->count_or_one : 1);
        format_auto_paragraph(0, 1);
        break;
    case OPKIND_FORMAT:
        if (current_buffer->p_formatexpr != nullptr && *current_buffer->p_formatexpr != 0)
            op_format_with_expr(oap);
        else if (opt_global.p_fp != nullptr && *opt_global.p_fp != 0)
            op_colon_command(oap);
        else
            op_format_lines(oap, 0);
        break;
    case OPKIND_FORMAT_KEEP_CURSOR:
        op_format_lines(oap, 1);
        break;
    case OPKIND_FOLD_CREATE:
        normal_state.visual_reselect = 0;
        fold_add_manual(oap->start.lnum, oap->end.lnum);
        break;
    case OPKIND_FOLD_OPEN:
    case OPKIND_FOLD_OPEN_ALL:
    case OPKIND_FOLD_CLOSE:
    case OPKIND_FOLD_CLOSE_ALL:
        normal_state.visual_reselect = 0;
        fold_open_close_lines(oap->start.lnum, oap->end.lnum,
                              oap->op_kind == OPKIND_FOLD_OPEN || oap->op_kind == OPKIND_FOLD_OPEN_ALL,
                              oap->op_kind == OPKIND_FOLD_OPEN_ALL || oap->op_kind == OPKIND_FOLD_CLOSE_ALL,
                              oap->on_visual);
        break;
    case OPKIND_FOLD_DELETE:
    case OPKIND_FOLD_DELETE_ALL:
        normal_state.visual_reselect = 0;
        fold_remove_range(oap->start.lnum, oap->end.lnum, oap->op_kind == OPKIND_FOLD_DELETE_ALL,
                          oap->on_visual);
        break;
    default:
        oparg_cancel_beep(oap);
        break;
    }
}

void op_run_pending(int wanted_col, int clipboard_yank, cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    pos_rec old_cursor = wp->cursor;
    op_run_rec st = {oap, cap, wp, clipboard_yank, 0, 0};

    if (!((normal_state.op_pending || normal_state.visual_active) && oap->op_kind != OPKIND_NONE))
        return;

    oap->on_visual = normal_state.visual_active;
    op_apply_forced_motion(oap);
    op_redo_for_motion(oap, cap);
    if (normal_state.visual_redo_busy)
        op_redo_visual_area(&st);
    else if (normal_state.visual_active)
        op_take_visual_area(&st);
    op_order_ends(oap, wp);
    normal_state.op_virtual_edit = (int16_t)virtedit_in_effect();
    if (normal_state.visual_active || normal_state.visual_redo_busy)
        op_visual_range(&st);
    wp->wanted_col_stale = 1;
    if (oap->block_mode && (oap->block_start_vcol >= MAXCOL || oap->block_end_vcol >= MAXCOL)) {
        // the columns of a line from MAXCOL on are not told apart: a block
        // there has no known edges, and its lines are left as they are
        emsg_show("E340: Line is becoming too long");
    } else {
        op_adjust_end(&st);
        op_run_kind(&st);
    }

    int ran_virtual = normal_state.op_virtual_edit == 1;
    normal_state.op_virtual_edit = 2;
    if (!clipboard_yank) {
        // An operator on a Visual block with 'virtualedit' "block" may leave
        // the cursor past the end of a short line: out of the block that
        // is no place for it.
        if (ran_virtual && !virtedit_in_effect())
            cursor_clamp_col();
        if (!opt_global.p_sol && oap->motion_kind == 1 && !oap->end_moved_back
            && (oap->op_kind == OPKIND_SHIFT_LEFT || oap->op_kind == OPKIND_SHIFT_RIGHT
                || oap->op_kind == OPKIND_DELETE)) {
            wp->wanted_col = (colnr_t)wanted_col;
            wp->wanted_col_stale = 0;
            cursor_to_vcol(wanted_col);
        }
    } else {
        wp->cursor = old_cursor;
    }
    oap->block_mode = 0;
    oparg_cancel(oap);
}

void op_colon_command(oparg_rec *oap)
{
    window_rec *wp = current_window;
    stuffbuf_add_string(reinterpret_cast<const char_u *>(":"));
    if (oap->on_visual) {
        stuffbuf_add_string(reinterpret_cast<const char_u *>("'<,'>"));
    } else {
        if (oap->start.lnum == wp->cursor.lnum)
            stuffbuf_add_string(reinterpret_cast<const char_u *>("."));
        else
            stuffbuf_add_number(oap->start.lnum);
        if (oap->end.lnum != oap->start.lnum) {
            stuffbuf_add_string(reinterpret_cast<const char_u *>(","));
            if (oap->end.lnum == wp->cursor.lnum)
                stuffbuf_add_string(reinterpret_cast<const char_u *>("."));
            else if (oap->end.lnum == current_buffer->line_store.line_count)
                stuffbuf_add_string(reinterpret_cast<const char_u *>("$"));
            else if (oap->start.lnum == wp->cursor.lnum) {
                stuffbuf_add_string(reinterpret_cast<const char_u *>(".+"));
                stuffbuf_add_number(oap->line_count - 1);
            } else {
                stuffbuf_add_number(oap->end.lnum);
            }
        }
    }
    if (oap->op_kind != OPKIND_EX_RANGE)
        stuffbuf_add_string(reinterpret_cast<const char_u *>("!"));
    if (oap->op_kind == OPKIND_REINDENT) {
        stuffbuf_add_string(opt_equalprg_effective());
        stuffbuf_add_string(reinterpret_cast<const char_u *>("\n"));
    } else if (oap->op_kind == OPKIND_FORMAT) {
        stuffbuf_add_string(opt_global.p_fp != nullptr && *opt_global.p_fp != 0 ? opt_global.p_fp : reinterpret_cast<const char_u *>("fmt"));
        stuffbuf_add_string(reinterpret_cast<const char_u *>("\n']"));
    }
}

void op_call_operatorfunc(oparg_rec *oap)
{
    if (opt_global.p_opfunc == nullptr || *opt_global.p_opfunc == 0) {
        emsg_show("E774: 'operatorfunc' is empty");
        return;
    }
    current_buffer->changed_start_mark = oap->start;
    current_buffer->changed_end_mark = oap->end;
    if (oap->motion_kind == 0 && !oap->inclusive && !oap->block_mode)
        pos_prev_char_skip_eol(&current_buffer->changed_end_mark);
    char_u kind[6];
    std::strcpy(reinterpret_cast<char *>(kind), oap->block_mode ? "block" : oap->motion_kind == 1 ? "line" : "char");
    char_u *args[1] = {kind};
    // Called through a copy of the name: the function may set 'operatorfunc'.
    script_call_number(opt_global.p_opfunc, 1, args, 0);
}
