// Ex commands that work on whole lines through the editing engine:
// ":delete" and ":yank", ":<" and ":>", ":join", ":put", ":copy", ":t" and ":move", ":=",
// ":smagic" and ":snomagic", executing a register with ":@" and ":*", and
// running Normal-mode keys with ":normal", and entering and leaving Insert
// mode with ":startinsert", ":startreplace", ":startgreplace" and
// ":stopinsert".
#include "excmd/linecmds.h"

#include <cstring>

#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/lineprint.h"
#include "excmd/substitute.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

int16_t normal_lock_count;
int16_t exec_from_register;

// Prints the cursor line when the command was given print flags.
static void print_after(excmd_arg_rec *eap) { print_line_by_flags(eap->print_flags); }

void ex_operator_cmd(excmd_arg_rec *eap)
{
    oparg_rec oa{};
    oa.reg_name = eap->register_name;
    oa.start.lnum = eap->first_line;
    oa.end.lnum = eap->last_line;
    oa.line_count = eap->last_line - eap->first_line + 1;
    oa.motion_kind = 1;
    normal_state.op_virtual_edit = 0;
    if (eap->command_index != CMD_yank) {
        mark_save_context();
        current_window->cursor.lnum = eap->first_line;
        cursor_line_begin(2 | 4);
    }
    if (eap->command_index == CMD_delete) {
        oa.op_kind = OPKIND_DELETE;
        op_delete_range(&oa);
    } else {
        oa.op_kind = OPKIND_YANK;
        op_yank_range(&oa, 0, 1);
    }
    normal_state.op_virtual_edit = 2;
    print_after(eap);
}

void ex_put(excmd_arg_rec *eap)
{
    if (eap->last_line == 0) {
        eap->last_line = 1;
        eap->bang = 1;
    }
    current_window->cursor.lnum = eap->last_line;
    cursor_clamp_col();
    op_put_register(eap->register_name, eap->bang ? -1 : 1, PUT_CURSLINE | PUT_LINE, 1);
}

// Moves up to count lines from src to below line after, as many as are
// copied before the clock says to look for CTRL-C (one at least): copies
// them, saves the old ones for undo and deletes them. The count moved; 0
// when nothing could be (out of memory, or undo refused), the text as it
// was.
static linenr_t move_piece(linenr_t src, linenr_t count, linenr_t after)
{
    if (!u_save_range(after, after + 1))
        return 0;
    // copies made above src push the old lines down
    linenr_t above = after < src ? 1 : 0;
    linenr_t n = 0;
    while (n < count) {
        char_u *text = str_dup(ml_get_in_curbuf(src + n + n * above));
        if (text == nullptr)
            break;
        ml_insert_line(after + n, text, 0, 0);
        mem_free(text);
        ++n;
        // (deleting the old lines takes about as long again)
        if (break_check_elapsed() >= BREAK_CHECK_MS / 2)
            break;
    }
    linenr_t old_first = src + n * above;
    if (n > 0 && !u_save_range_whole(old_first - 1, old_first + n)) {
        // the old lines cannot be deleted: the copies go again
        for (linenr_t i = 0; i < n; ++i)
            ml_remove_line(after + 1, 0);
        return 0;
    }
    for (linenr_t i = 0; i < n; ++i)
        ml_remove_line(old_first, 0);
    return n;
}

int ex_move_lines(linenr_t line1, linenr_t line2, linenr_t dest)
{
    if (dest >= line1 && dest < line2) {
        emsg_show("E134: Move lines into themselves");
        return 0;
    }
    // The lines go in pieces, each copied below dest and then deleted, so
    // that CTRL-C between two pieces leaves every line once: the first
    // lines of the range moved, the others where they were.
    // (A look first: a move that takes less than the time between two looks
    // is one piece.)
    break_check_every200();
    if (interrupt_flag)
        return 0;
    linenr_t count = line2 - line1 + 1;
    linenr_t moved = 0;
    while (moved < count) {
        linenr_t n = dest < line1 ? move_piece(line1 + moved, count - moved, dest + moved)
                                  : move_piece(line1, count - moved, dest);
        moved += n;
        if (n == 0)
            break;
        break_check_every200();
        if (interrupt_flag)
            break;
    }
    if (moved == 0)
        return 0;
    // The marks and folds travel with their lines; the diff blocks see the
    // copies as inserted lines and the old ones as deleted lines. (A move in
    // place leaves the text as it was.) All of it as for a move of the
    // lines that did move.
    line2 = line1 + moved - 1;
    count = moved;
    linenr_t last_line = current_buffer->line_store.line_count + count;
    int in_place = dest == line2 || dest + 1 == line1;
    if (!in_place)
        diff_shift_blocks(dest + 1, MAXLNUM, count, 0);
    mark_move_lines(line1, line2, dest, last_line);
    if (dest >= line2) {
        current_buffer->changed_start_mark.lnum = dest - count + 1;
        current_buffer->changed_end_mark.lnum = dest;
    } else {
        current_buffer->changed_start_mark.lnum = dest + 1;
        current_buffer->changed_end_mark.lnum = dest + count;
    }
    current_buffer->changed_start_mark.col = 0;
    current_buffer->changed_end_mark.col = 0;
    linenr_t from = dest < line1 ? line1 + count : line1;
    if (!in_place)
        diff_shift_blocks(from, from + count - 1, MAXLNUM, -count);
    if (!msg_state.global_cmd_busy && count > opt_global.p_report)
        msg_show_fmt(count == 1 ? "%ld line moved" : "%ld lines moved", static_cast<long>(count));
    if (dest >= line1)
        current_window->cursor.lnum = dest;
    else
        current_window->cursor.lnum = dest + count;
    if (line1 < dest)
        chg_lines_range(line1, 0, dest + 1, 0);
    else
        chg_lines_range(dest + 1, 0, line2 + 1, 0);
    return 1;
}

void ex_copy_lines(linenr_t line1, linenr_t line2, linenr_t dest)
{
    linenr_t count = line2 - line1 + 1;
    current_buffer->changed_start_mark.lnum = dest + 1;
    current_buffer->changed_start_mark.col = 0;
    current_buffer->changed_end_mark.col = 0;
    if (!u_save_range(dest, dest + 1))
        return;
    current_window->cursor.lnum = dest;
    // CTRL-C stops the copy: the lines copied so far stay, one change
    linenr_t copied = 0;
    while (copied < count) {
        char_u *text = str_dup(ml_get_in_curbuf(line1));
        if (text == nullptr)
            break;
        ml_insert_line(current_window->cursor.lnum, text, 0, 0);
        mem_free(text);
        ++copied;
        // The lines already copied are skipped when dest is inside the range.
        if (line1 == dest)
            line1 = current_window->cursor.lnum;
        ++line1;
        if (current_window->cursor.lnum < line1)
            ++line1;
        if (current_window->cursor.lnum < line2)
            ++line2;
        ++current_window->cursor.lnum;
        break_check_every200();
        if (interrupt_flag)
            break;
    }
    current_buffer->changed_end_mark.lnum = dest + copied;
    chg_lines_appended_marks(dest, copied);
    msg_report_line_count(copied);
}

void ex_copy_move(excmd_arg_rec *eap)
{
    char_u *p = eap->arg;
    linenr_t dest = excmd_get_address(0, 0, &p);
    if (p == nullptr) {
        eap->next_command = nullptr;
        return;
    }
    eap->arg = p;
    excmd_parse_print_flags(eap);
    if (dest == EX_NO_ADDRESS || dest < 0 || dest > current_buffer->line_store.line_count) {
        emsg_show("E14: Invalid address");
        return;
    }
    if (eap->command_index == CMD_move) {
        if (!ex_move_lines(eap->first_line, eap->last_line, dest))
            return;
    } else {
        ex_copy_lines(eap->first_line, eap->last_line, dest);
    }
    u_forget_line_copy();
    cursor_line_begin(2 | 4);
    print_after(eap);
}

void ex_print_line_number(excmd_arg_rec *eap)
{
    char text[24];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(eap->last_line));
    print_info_text(reinterpret_cast<const char_u *>(text));
    print_after(eap);
}

// ":[count]goto": the cursor goes to byte `count` of the buffer (1 without).
void ex_goto(excmd_arg_rec *eap)
{
    ml_goto_byte(eap->last_line);
}

void ex_substitute_magic(excmd_arg_rec *eap)
{
    int16_t saved = opt_global.p_magic;
    opt_global.p_magic = eap->command_index == CMD_smagic;
    eap->command_index = CMD_substitute;
    ex_substitute_variants(eap);
    opt_global.p_magic = saved;
}

void ex_exec_register(excmd_arg_rec *eap)
{
    current_window->cursor.lnum = eap->last_line;
    cursor_line_begin(1);
    int name = *eap->arg;
    if (name == '\0' || (name == '*' && eap->command_index == CMD_star))
        name = '@';
    int add_cr = opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'e') != nullptr;
    if (reg_execute_contents(name, 1, add_cr) == 0) {
        bell_flush_typeahead();
        return;
    }
    int16_t saved = exec_from_register;
    exec_from_register = 1;
    while ((!stuffbuf_is_empty() || typeahead_state.typeahead.length > 0) && typeahead_peek_key() == ':')
        excmd_run_lines(EXRUN_VERBOSE_ERRORS | EXRUN_NO_WAIT, nullptr, cmdline_typed_line_getter, nullptr);
    exec_from_register = saved;
}

// Makes the cursor and the view agree after keys have run; a sideways
// move leaves the wanted column for the next command (j after l).
static void cursor_view_validate(void)
{
    cursor_clamp();
    view_ensure_cursor_pos();
    view_sync_wanted_col();
}

void normal_execute_keys(const char_u *keys, int noremap, int silent)
{
    oparg_rec oa{};
    normal_state.op_pending = 0;
    typeahead_insert(keys, noremap ? -1 : 0, 0, 1, silent);
    while ((!stuffbuf_is_empty() || (!typeahead_all_typed() && typeahead_state.typeahead.length > 0)) && !interrupt_flag) {
        cursor_view_validate();
        normal_execute_command(0, &oa);
    }
}

void ex_normal(excmd_arg_rec *eap)
{
    if (normal_lock_count > 0) {
        emsg_show("E523: Not allowed here");
        return;
    }
    if (typeahead_state.normal_cmd_busy >= opt_global.p_mmd) {
        emsg_show("E192: Recursive use of :normal too deep");
        return;
    }
    int16_t saved_keep_scroll = msg_state.msg_keep_scroll;
    int16_t saved_restart = normal_state.insert_restart_cmd;
    int16_t saved_line_text = msg_state.msg_line_has_text;
    int16_t saved_mode = typeahead_state.editor_mode;
    int16_t saved_im = opt_global.p_im;
    int16_t saved_op_pending = normal_state.op_pending;
    ++typeahead_state.normal_cmd_busy;
    msg_state.msg_keep_scroll = 0;
    normal_state.insert_restart_cmd = 0;
    opt_global.p_im = 0;
    typeahead_save_rec save;
    typeahead_save_and_clear(&save);
    if (typeahead_state.typeahead.text != nullptr) {
        linenr_t lnum = eap->first_line;
        do {
            if (eap->address_count != 0) {
                current_window->cursor.lnum = lnum++;
                current_window->cursor.col = 0;
            }
            normal_execute_keys(eap->arg, eap->bang, 0);
        } while (eap->address_count > 0 && lnum <= eap->last_line && !interrupt_flag);
    }
    cursor_view_validate();
    typeahead_restore_saved(&save);
    --typeahead_state.normal_cmd_busy;
    msg_state.msg_keep_scroll = saved_keep_scroll;
    normal_state.insert_restart_cmd = saved_restart;
    opt_global.p_im = saved_im;
    normal_state.op_pending = saved_op_pending;
    typeahead_state.editor_mode = saved_mode;
    msg_state.msg_line_has_text =
        static_cast<int16_t>(msg_state.msg_line_has_text | saved_line_text);
}

// ":>" and ":<": shift_amount times the 'shiftwidth' of the buffer, to a
// multiple of it with 'shiftround'; empty lines stay empty.
void ex_shift_lines(excmd_arg_rec *eap)
{
    int right = (eap->command_index == CMD_rshift) != (current_window->options.p_rightleft != 0);
    int amount = eap->shift_amount > 0 ? eap->shift_amount : 1;
    // an operator command: the jump back with '' comes here
    mark_save_context();
    if (!u_save_range(eap->first_line - 1, eap->last_line + 1))
        return;
    linenr_t done = 0, refused = 0;   // refused: left as they were (E340)
    for (linenr_t l = eap->first_line; l <= eap->last_line; ++l, ++done) {
        break_check_every200();
        if (interrupt_flag)
            break;   // the lines done stay shifted
        if (*ml_get_in_curbuf(l) == '\0')
            continue;
        current_window->cursor.lnum = l;
        refused += !shift_line_indent(!right, opt_global.p_sr, amount);
    }
    chg_lines_range(eap->first_line, 0, eap->last_line + 1, 0);
    current_window->cursor.lnum = eap->last_line;
    cursor_line_begin(1);
    current_buffer->changed_start_mark = pos_rec{};
    current_buffer->changed_start_mark.lnum = eap->first_line;
    current_buffer->changed_end_mark = pos_rec{};
    current_buffer->changed_end_mark.lnum = eap->last_line;
    shift_report(right, done - refused, amount);
    print_after(eap);
}

void ex_join(excmd_arg_rec *eap)
{
    current_window->cursor.lnum = eap->first_line;
    if (eap->first_line == eap->last_line) {
        if (eap->address_count >= 2)
            return;
        if (eap->last_line == current_buffer->line_store.line_count) {
            bell_flush_typeahead();
            return;
        }
        ++eap->last_line;
    }
    if (!op_join_lines(eap->last_line - eap->first_line + 1, !eap->bang, 1))
        return;
    cursor_line_begin(1 | 4);
    print_after(eap);
}

// ":startinsert", ":startreplace" and ":startgreplace": Insert mode starts
// when the command has finished; with "!" at the end of the line.
void ex_start_insert_variants(excmd_arg_rec *eap)
{
    window_rec *wp = current_window;
    if (eap->bang) {
        cursor_to_vcol(MAXCOL);
        wp->wanted_col = MAXCOL;
        wp->wanted_col_stale = 0;
    }
    if (typeahead_state.editor_mode & MODE_INSERT)
        return;
    normal_state.insert_restart_cmd = (int16_t)(eap->command_index == CMD_startinsert  ? 'a'
                                   : eap->command_index == CMD_startreplace ? 'R'
                                                                           : 'V');
    if (!eap->bang) {
        if (eap->command_index == CMD_startinsert)
            normal_state.insert_restart_cmd = 'i';
        wp->wanted_col = 0;
        wp->wanted_col_stale = 0;
    }
}

// ":stopinsert": Insert mode ends before it reads the next key.
void ex_stopinsert(excmd_arg_rec *)
{
    normal_state.insert_restart_cmd = 0;
    insert_state.stop_insert_requested = 1;
}
