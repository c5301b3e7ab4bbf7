// Normal commands that start operators and work with registers: the
// operator keys and their one-key abbreviations (x X D C s S Y), the
// register prefix, put, replace and case switching, recording and executing
// registers, ".", starting Visual mode, and the word motions w b e.
#include <cctype>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/diff.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/keys.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/visual.h"
#include "editing/operator.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "pattern/includesearch.h"
#include "pattern/search.h"
#include "script/vvars.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/undo.h"

static int cpo_has(int c)
{
    return opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), c) != nullptr;
}

// ---- Operators and their abbreviations ----

void normal_operator(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    int kind = op_kind_from_chars(cap->cmd_key, cap->second_key);
    if (kind == oap->op_kind) {
        normal_line_op_motion(cap);
        return;
    }
    if (oparg_cancel_if_pending(oap))
        return;
    oap->start = current_window->cursor;
    oap->op_kind = (int16_t)kind;
}

// In Visual mode: Y D C x X A I r become their operator keys.
static void visual_op_translate(cmdarg_rec *cap)
{
    static const char pairs[] = "YyDdCcxdXdAAIIrr";
    if (cap->cmd_key >= 'A' && cap->cmd_key <= 'Z') {
        if (normal_state.visual_mode_char != KEY_CTRL_V) {
            normal_state.visual_mode_char = 'V';
        } else if (cap->cmd_key == 'C' || cap->cmd_key == 'D') {
            current_window->wanted_col = MAXCOL;
            current_window->wanted_col_stale = 0;
        }
    }
    for (const char *p = pairs; *p != 0; p += 2) {
        if (*p == cap->cmd_key) {
            cap->cmd_key = (int16_t)p[1];
            break;
        }
    }
    normal_operator(cap);
}

void normal_repeat_subst(cmdarg_rec *cap)
{
    static const char keys[] = "xXDCsSY&";
    static const char *const texts[] = {"dl", "dh", "d$", "c$", "cl", "cc", "yy", ":s\r"};
    if (oparg_cancel_if_pending_or_visual(cap->oparg))
        return;
    if (cap->cmd_key == 'D' && cpo_has('#')) {
        cap->oparg->start = current_window->cursor;
        cap->oparg->op_kind = OPKIND_DELETE;
        cap->count = 1;
        cap->count_or_one = 1;
        normal_dollar(cap);
        normal_state.op_pending = 1;
        normal_redo_prepare(cap->oparg->reg_name, 0, 'D', 0, 0, 0, 0);
        return;
    }
    if (cap->count != 0)
        stuffbuf_add_number(cap->count);
    const char *k = std::strchr(keys, cap->cmd_key);
    if (k != nullptr && cap->cmd_key != 0)
        stuffbuf_add_string(reinterpret_cast<const char_u *>(texts[k - keys]));
    cap->count_before_op = 0;
}

void normal_abbrev_op(cmdarg_rec *cap)
{
    if (cap->cmd_key == K_DEL || cap->cmd_key == K_KDEL)
        cap->cmd_key = 'x';
    if (normal_state.visual_active)
        visual_op_translate(cap);
    else
        normal_repeat_subst(cap);
}

void normal_subst(cmdarg_rec *cap)
{
    if (normal_state.visual_active) {
        if (cap->cmd_key == 'S')
            normal_state.visual_mode_char = 'V';
        cap->cmd_key = 'c';
        normal_operator(cap);
        return;
    }
    normal_repeat_subst(cap);
}

// ---- Registers, recording and repetition ----

void normal_register_prefix(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    if (oparg_cancel_if_pending(oap))
        return;
    int name = cap->second_key;
    if (name == '=')
        name = reg_expr_input();
    if (name == 0 || !reg_name_is_valid(name, 0)) {
        oparg_cancel_beep(oap);
        return;
    }
    oap->reg_name = (int16_t)name;
    cap->count_before_op = cap->count;
    vvar_set_register(name);
}

void normal_record(cmdarg_rec *cap)
{
    if (cap->oparg->op_kind == OPKIND_FORMAT) {
        // "gqq" formats lines like "gqgq"
        cap->cmd_key = 'g';
        cap->second_key = 'q';
        normal_operator(cap);
        return;
    }
    if (oparg_cancel_if_pending(cap->oparg))
        return;
    if (cap->second_key == ':' || cap->second_key == '/' || cap->second_key == '?') {
        // q:, q/ and q?: a command line that opens the command-line window
        stuffbuf_add_key(cap->second_key);
        stuffbuf_add_key(K_CMDWIN);
        return;
    }
    if (register_state.register_exec_busy)
        return;
    if (!reg_record_toggle(cap->second_key))
        oparg_cancel_beep(cap->oparg);
}

void normal_execute_register(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending(cap->oparg))
        return;
    if (cap->second_key == '=' && reg_expr_input() == 0)
        return;
    for (int32_t n = cap->count_or_one; n > 0 && !interrupt_flag; --n) {
        int32_t queued = typeahead_state.typeahead.length;
        if (!reg_execute_contents(cap->second_key, 0, 0)) {
            oparg_cancel_beep(cap->oparg);
            break;
        }
        // a register that gave no keys: no further run would do anything
        if (typeahead_state.typeahead.length == queued)
            break;
        break_check_every200();
    }
}

void normal_dot_repeat(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending_or_visual(cap->oparg))
        return;
    if (!redo_start(cap->count, normal_state.insert_restart_cmd != 0))
        oparg_cancel_beep(cap->oparg);
}

// ---- Put ----

static void put_cmd(cmdarg_rec *cap, int dir, int flags)
{
    oparg_rec *oap = cap->oparg;
    buffer_rec *buf = current_buffer;
    window_rec *wp = current_window;
    if (oap->op_kind == OPKIND_DELETE && cap->cmd_key == 'p') {
        // "dp": this change's lines into the other diff buffer
        oparg_clear(oap);
        diff_normal_get_put(1);
        return;
    }
    if (oap->op_kind != OPKIND_NONE) {
        oparg_cancel_beep(oap);
        return;
    }
    int regname = oap->reg_name;
    if (!normal_state.visual_active) {
        normal_redo_prepare(regname, cap->count, cap->cmd_key, cap->second_key, 0, 0, 0);
        op_put_register(regname, dir, flags, cap->count_or_one);
        return;
    }
    // Visual put: the area is deleted first; a register that the deletion
    // overwrites is copied out before and put from the copy
    regname = reg_clipboard_default(regname);
    register_rec *saved = nullptr;
    if (regname == 0 || regname == '"' || (regname >= '0' && regname <= '9')
        || ((regname == '*' || regname == '+') && opt_derived.clip_use_unnamed))
        saved = reg_copy_out(regname, 0);
    int mode = normal_state.visual_mode_char;
    oparg_rec del;
    oparg_clear(&del);
    del.op_kind = OPKIND_DELETE;
    del.start = wp->cursor;
    cmdarg_rec dc = *cap;
    dc.oparg = &del;
    dc.cmd_key = 'd';
    dc.second_key = 0;
    dc.count = 0;
    dc.count_before_op = 0;
    op_run_pending(wp->wanted_col, 0, &dc);
    int empty_after = (buf->line_store.flags & ML_EMPTY) != 0;
    register_rec *deleted = nullptr;
    if (saved != nullptr) {
        deleted = reg_copy_out(regname, 1);
        reg_restore(regname, saved);
    }
    if (mode == 'V')
        flags |= PUT_LINE;
    else if (mode == 'v')
        flags |= PUT_LINE_SPLIT;
    else if (dir > 0)
        flags |= PUT_LINE_FORWARD;
    pos_rec st = buf->changed_start_mark;
    dir = (mode != 'V' && wp->cursor.col < st.col) || (mode == 'V' && wp->cursor.lnum < st.lnum) ? 1 : -1;
    normal_redo_prepare(oap->reg_name, cap->count, cap->cmd_key, cap->second_key, 0, 0, 0);
    op_put_register(regname, dir, flags, cap->count_or_one);
    if (deleted != nullptr)
        reg_restore(regname, deleted);
    buf->last_visual.start = buf->changed_start_mark;
    buf->last_visual.end = buf->changed_end_mark;
    if (empty_after && buf->line_store.line_count > 1 && *ml_get_in_curbuf(buf->line_store.line_count) == 0) {
        pos_rec keep = wp->cursor;
        wp->cursor.lnum = buf->line_store.line_count;
        lines_delete_at_cursor(1, 1);
        wp->cursor = keep;
        if (wp->cursor.lnum > buf->line_store.line_count) {
            wp->cursor.lnum = buf->line_store.line_count;
            wp->cursor.col = (colnr_t)std::strlen(reinterpret_cast<char *>(ml_get_cursor_line()));
        }
        cursor_clamp_col();
    }
}

void normal_put(cmdarg_rec *cap)
{
    put_cmd(cap, cap->cmd_key == 'P' ? -1 : 1, 0);
}

// ---- Replace and case ----

// Takes back what r's padding did to the cursor line, whose length was
// len_before: the spaces padded at its end, or those a Tab at byte
// split_tab (-1: none) was split into.
static void replace_take_back_padding(size_t len_before, colnr_t split_tab)
{
    const char_u *line = ml_get_cursor_line();
    size_t len = std::strlen(reinterpret_cast<const char *>(line));
    if (len <= len_before)
        return;
    size_t gone = len - len_before;
    size_t at = split_tab < 0 ? len_before : static_cast<size_t>(split_tab) + 1;
    auto *n = static_cast<char_u *>(mem_alloc(len_before + 1));
    if (n == nullptr)
        return;
    std::memcpy(n, line, at);
    std::memcpy(n + at, line + at + gone, len - at - gone + 1);
    if (split_tab >= 0)
        n[split_tab] = '\t';
    ml_set_line(current_window->cursor.lnum, n, 0);
    chg_line_bytes(current_window->cursor.lnum, static_cast<colnr_t>(at > 0 ? at - 1 : 0));
}

void normal_replace_char(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    if (oparg_cancel_if_pending(oap))
        return;
    int c = cap->second_key;
    // CTRL-V: the character is the code typed after it, taken as it is
    int literal = c == KEY_CTRL_V;
    if (literal) {
        c = insert_read_char_code();
        cap->second_key = (int16_t)c;
    }
    if (normal_state.visual_active) {
        if (c < 0 || (c == KEY_ESC && !literal)) {
            oparg_cancel_beep(oap);
            return;
        }
        cap->cmd_key = 'r';
        oap->start = wp->cursor;
        oap->op_kind = OPKIND_REPLACE;
        return;
    }
    // what the padding changes, taken back when the r fails (CTRL-C, out
    // of memory)
    pos_rec cursor_before = wp->cursor;
    size_t len_before = std::strlen(reinterpret_cast<char *>(ml_get_cursor_line()));
    colnr_t split_tab = -1;
    if (virtedit_in_effect()) {
        if (!u_save_cursor_line())
            return;
        if (char_under_cursor() == 0) {
            // spaces to replace, the cursor on the first; none past the
            // largest column, where a line's columns are no longer counted
            if (static_cast<int64_t>(cursor_vcol()) + cap->count_or_one >= MAXCOL) {
                emsg_show("E340: Line is becoming too long");
                oparg_cancel(oap);
                return;
            }
            cursor_to_vcol_padded((int)cursor_vcol() + cap->count_or_one);
            wp->cursor.col = (colnr_t)(wp->cursor.col - cap->count_or_one);
        } else if (char_under_cursor() == '\t') {
            split_tab = wp->cursor.col;
            cursor_to_vcol_padded((int)cursor_vcol());
        }
        // CTRL-C stopped the padding (the line is as it was)
        if (interrupt_flag) {
            oparg_cancel(oap);
            return;
        }
    }
    char_u *line = ml_get_cursor_line();
    size_t avail = std::strlen(reinterpret_cast<char *>(line + wp->cursor.col));
    if ((int32_t)avail < cap->count_or_one || c < 0) {
        oparg_cancel_beep(oap);
        return;
    }
    if (c == '\t' && !literal && (current_buffer->p_expandtab || opt_global.p_sta)) {
        stuffbuf_add_number(cap->count_or_one);
        stuffbuf_add_string(reinterpret_cast<const char_u *>("R\t\033"));
        return;
    }
    if (!u_save_cursor_line())
        return;
    if (!literal && (c == KEY_CR || c == KEY_NL)) {
        line_delete_bytes_at_cursor(cap->count_or_one, 0);
        stuffbuf_add_string(reinterpret_cast<const char_u *>("\r\033"));
        insert_mode_run('r', 0, cap->count_or_one);
        return;
    }
    if (literal && c > 0 && c < 256 && (std::isdigit(c) || std::strchr("xXoO", c) != nullptr))
        // a code in three digits: the character is not read as one
        normal_redo_prepare(oap->reg_name, cap->count, 'r', KEY_CTRL_V, '0' + c / 100, '0' + c / 10 % 10,
                            '0' + c % 10);
    else if (literal)
        normal_redo_prepare(oap->reg_name, cap->count, 'r', KEY_CTRL_V, c, 0, 0);
    else
        normal_redo_prepare(oap->reg_name, cap->count, 'r', c, 0, 0, 0);
    // The characters are written in pieces that poll for CTRL-C (a count
    // can make them gigabytes), into a new line: an interrupted r leaves
    // the text as it was, without the padding made for it.
    size_t len = std::strlen(reinterpret_cast<char *>(ml_get_cursor_line()));
    size_t count = static_cast<size_t>(cap->count_or_one);
    auto *n = static_cast<char_u *>(mem_alloc_line(len + 1));
    if (n == nullptr || !mem_fill_polled(n + wp->cursor.col, c, count)) {
        mem_free(n);
        replace_take_back_padding(len_before, split_tab);
        wp->cursor = cursor_before;
        oparg_cancel(oap);
        return;
    }
    line = ml_get_cursor_line();
    std::memcpy(n, line, static_cast<size_t>(wp->cursor.col));
    std::memcpy(n + wp->cursor.col + count, line + wp->cursor.col + count, len - wp->cursor.col - count + 1);
    ml_set_line(wp->cursor.lnum, n, 0);
    current_buffer->changed_start_mark = wp->cursor;
    chg_line_bytes(wp->cursor.lnum, wp->cursor.col);
    wp->cursor.col = (colnr_t)(wp->cursor.col + cap->count_or_one - 1);
    current_buffer->changed_end_mark = wp->cursor;
    wp->wanted_col_stale = 1;
}

// ~ without 'tildeop': switches the case of count characters.
static void normal_swap_case_chars(cmdarg_rec *cap)
{
    window_rec *wp = current_window;
    if (oparg_cancel_if_pending_or_visual(cap->oparg))
        return;
    int ww_tilde = opt_global.p_ww != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_ww), '~') != nullptr;
    if (*ml_get_cursor_line() == 0 && !ww_tilde) {
        oparg_cancel_beep(cap->oparg);
        return;
    }
    normal_redo_prepare_cmd(cap);
    if (!u_save_cursor_line())
        return;
    pos_rec start = wp->cursor;
    int changed = 0;
    for (int32_t n = cap->count_or_one; n > 0; --n) {
        if (case_change_char(OPKIND_CASE_TOGGLE, &wp->cursor)) {
            changed = 1;
            chg_line_bytes(wp->cursor.lnum, wp->cursor.col);
        }
        if (ml_get_cursor_line()[wp->cursor.col] != 0)
            ++wp->cursor.col;
        if (ml_get_cursor_line()[wp->cursor.col] == 0) {
            if (!ww_tilde || wp->cursor.lnum >= current_buffer->line_store.line_count)
                break;
            ++wp->cursor.lnum;
            wp->cursor.col = 0;
            if (n > 1 && !u_save_cursor_line())
                break;
        }
        if (normal_count_interrupted())
            break;
    }
    cursor_clamp_col();
    wp->wanted_col_stale = 1;
    if (changed) {
        current_buffer->changed_start_mark = start;
        current_buffer->changed_end_mark = wp->cursor;
        if (current_buffer->changed_end_mark.col > 0)
            --current_buffer->changed_end_mark.col;
    }
}

void normal_tilde(cmdarg_rec *cap)
{
    if (opt_global.p_top || normal_state.visual_active || cap->oparg->op_kind == OPKIND_CASE_TOGGLE) {
        cap->cmd_key = 'g';
        cap->second_key = '~';
        normal_operator(cap);
        return;
    }
    normal_swap_case_chars(cap);
}

// ---- Insert mode entry ----

void insert_mode_invoke(cmdarg_rec *cap, int key, int start_of_line)
{
    // an insert typed after CTRL-O ends Insert mode for good; one run from
    // stuffed keys lets the interrupted insert come back afterwards
    int kept = stuffbuf_is_empty() ? 0 : normal_state.insert_restart_cmd;
    normal_state.insert_restart_cmd = 0;
    if (insert_mode_run(key, start_of_line, cap->count_or_one))
        cap->result_flags |= CA_NO_RESTART;
    if (normal_state.insert_restart_cmd == 0)
        normal_state.insert_restart_cmd = (int16_t)kept;
}

void normal_insert_cmd(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    int key = cap->cmd_key == K_INS || cap->cmd_key == K_KINS ? 'i' : cap->cmd_key;
    if (normal_state.visual_active && (key == 'A' || key == 'I')) {
        cap->cmd_key = (int16_t)key;
        visual_op_translate(cap);
        return;
    }
    if ((key == 'a' || key == 'i') && (oap->op_kind != OPKIND_NONE || normal_state.visual_active)) {
        normal_text_object(cap, key == 'a');
        return;
    }
    if (!current_buffer->p_modifiable && !opt_global.p_im) {
        emsg_show("E21: Cannot make changes, 'modifiable' is off");
        oparg_clear(oap);
        return;
    }
    if (oparg_cancel_if_pending_or_visual(oap))
        return;
    char_u *line = ml_get_cursor_line();
    switch (key) {
    case 'A':
        wp->wanted_col_stale = 1;
        wp->cursor.col = (colnr_t)std::strlen(reinterpret_cast<char *>(line));
        break;
    case 'I':
        cursor_line_begin(cpo_has('H') ? 1 | 4 : 1);
        break;
    case 'a':
        // with virtual editing a Tab is entered one cell at a time
        if (virtedit_in_effect() && (wp->cursor.coladd > 0 || line[wp->cursor.col] == 0 || line[wp->cursor.col] == '\t'))
            ++wp->cursor.coladd;
        else if (line[wp->cursor.col] != 0)
            ++wp->cursor.col;
        break;
    default:
        break;
    }
    if (key != 'A' && wp->cursor.coladd > 0 && !insert_pad_to_cursor())
        return;
    insert_mode_invoke(cap, key, 0);
}

// ---- Visual mode ----

static void visual_start_mode(int key)
{
    window_rec *wp = current_window;
    // a block with virtual editing starts on the cell the cursor is drawn
    // on: on a Tab (the last cell of it, outside virtual editing) the
    // cursor goes there
    int tab_vcol = -1;
    if (key == KEY_CTRL_V && (opt_derived.virtualedit_flags & (VE_BLOCK | VE_ALL)) && char_under_cursor() == '\t')
        pos_virtual_cols_ve(wp, &wp->cursor, nullptr, &tab_vcol, nullptr);
    normal_state.visual_mode_char = (int16_t)key;
    normal_state.visual_active = 1;
    normal_state.visual_reselect = 1;
    if (tab_vcol >= 0) {
        cursor_to_vcol(tab_vcol);
        wp->wanted_col = (colnr_t)tab_vcol;
        wp->wanted_col_stale = 0;
    }
    normal_state.visual_start = current_window->cursor;
    statusline_state.mode_msg_dirty = 1;
    screen_request_redraw_curbuf(20);
}

void visual_start_by_keyboard(void)
{
    normal_state.visual_select = (int16_t)select_mode_wanted('k');
    visual_start_mode('v');
}

// The column count times the remembered Visual width on from col, held
// at the last column a line can have (the cursor is kept inside the line
// afterwards).
static colnr_t resel_column(colnr_t col, int32_t count)
{
    int64_t c = col + static_cast<int64_t>(operator_state.resel_visual_vcol) * count - 1;
    return static_cast<colnr_t>(c > MAXCOL ? MAXCOL : c < 0 ? 0 : c);
}

void normal_visual_start(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    int key = cap->cmd_key == 17 ? KEY_CTRL_V : cap->cmd_key;
    if (oap->op_kind != OPKIND_NONE) {
        oap->forced_motion_kind = (int16_t)key;
        normal_state.op_pending = 0;   // the motion still has to come
        return;
    }
    normal_state.visual_select = (int16_t)(cap->table_arg != 0);
    if (normal_state.visual_active) {
        if (normal_state.visual_mode_char == key)
            visual_mode_end();
        else
            normal_state.visual_mode_char = (int16_t)key;
        statusline_state.mode_msg_dirty = 1;
        screen_request_redraw_curbuf(20);
        return;
    }
    visual_warn_no_highlight();
    // Select mode also by 'selectmode' "cmd"
    if (!normal_state.visual_select)
        normal_state.visual_select = (int16_t)select_mode_wanted('c');
    if (cap->count == 0) {
        visual_start_mode(key);
        return;
    }
    if (operator_state.resel_visual_mode == 0) {
        bell_ring();
        return;
    }
    window_rec *wp = current_window;
    normal_state.visual_start = wp->cursor;
    normal_state.visual_active = 1;
    normal_state.visual_reselect = 1;
    statusline_state.mode_msg_dirty = 1;
    if (!(operator_state.resel_visual_mode == 'v' && operator_state.resel_visual_line_count <= 1)) {
        // counted wide: a count of many areas stops at the last line
        int64_t lnum = wp->cursor.lnum + static_cast<int64_t>(operator_state.resel_visual_line_count) * cap->count - 1;
        wp->cursor.lnum = static_cast<linenr_t>(lnum > current_buffer->line_store.line_count
                                                    ? current_buffer->line_store.line_count : lnum);
    }
    normal_state.visual_mode_char = operator_state.resel_visual_mode;
    if (operator_state.resel_visual_vcol == MAXCOL) {
        wp->wanted_col = MAXCOL;
        wp->wanted_col_stale = 0;
        cursor_to_vcol(MAXCOL);
    } else if (normal_state.visual_mode_char == 'v') {
        if (operator_state.resel_visual_line_count <= 1)
            wp->cursor.col = resel_column(wp->cursor.col, cap->count);
        else
            wp->cursor.col = operator_state.resel_visual_vcol;
        cursor_clamp_col();
        wp->wanted_col_stale = 1;
    } else if (normal_state.visual_mode_char == KEY_CTRL_V) {
        wp->wanted_col = resel_column(cursor_vcol(), cap->count);
        wp->wanted_col_stale = 0;
        cursor_to_vcol(wp->wanted_col);
    } else {
        wp->wanted_col_stale = 1;
    }
    screen_request_redraw_curbuf(20);
}

// ---- Words ----

// "w" "W" "e" "E" and the shifted and Ctrl Right keys: count words or
// WORDs forward, to a word start (exclusive) or a word end (inclusive);
// "cw" on a non-blank acts as "ce".
void normal_word_fwd(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    int bigword = cap->table_arg != 0;
    int word_end = cap->cmd_key == 'e' || cap->cmd_key == 'E';
    int stop_early = 0;
    oap->motion_kind = 0;
    oap->inclusive = (int16_t)word_end;
    wp->wanted_col_stale = 1;
    if (!word_end && oap->op_kind == OPKIND_CHANGE) {
        int c = char_under_cursor();
        if (c != 0) {
            if (c == ' ' || c == '\t') {
                if (cap->count_or_one == 1 && cpo_has('w')) {
                    oap->inclusive = 1;
                    oap->motion_kind = 0;
                    return;
                }
            } else {
                oap->inclusive = 1;
                word_end = 1;
                stop_early = 1;
            }
        }
    }
    int ok = word_end ? motion_word_end_forward(cap->count_or_one, bigword, stop_early, 0)
                      : motion_word_forward(cap->count_or_one, bigword, oap->op_kind != OPKIND_NONE);
    // A motion that ran into the end of the buffer (or of the line, for an
    // operator) stands on the line end: back onto the last character, which
    // the range then takes in. "e" that fails there moves too.
    if (wp->cursor.col > 0 && ml_get_cursor_line()[wp->cursor.col] == 0) {
        if (cursor_one_left())
            oap->inclusive = 1;
    }
    if (!ok && oap->op_kind == OPKIND_NONE) {
        oparg_cancel_beep(oap);
        return;
    }
    visual_adjust_exclusive(cap);
    normal_open_folds_for(cap, FDO_HOR);
}

// "b" "B" and the shifted and Ctrl Left keys: count words or WORDs back to
// a word start (exclusive).
void normal_word_back(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    oap->motion_kind = 0;
    oap->inclusive = 0;
    current_window->wanted_col_stale = 1;
    if (!motion_word_backward(cap->count_or_one, cap->table_arg != 0, 0)) {
        oparg_cancel_beep(oap);
        return;
    }
    normal_open_folds_for(cap, FDO_HOR);
}

// ---- The g and bracket commands of the operators ----

int normal_g_operator_command(cmdarg_rec *cap)
{
    switch (cap->second_key) {
    case '~': case 'u': case 'U': case '?': case '@':
        normal_operator(cap);
        return 1;
    case 'p': case 'P':
        put_cmd(cap, cap->second_key == 'P' ? -1 : 1, PUT_CURSEND);
        return 1;
    case 'e': case 'E':
        cap->oparg->motion_kind = 0;
        cap->oparg->inclusive = 1;
        current_window->wanted_col_stale = 1;
        if (!motion_word_end_backward(cap->count_or_one, cap->second_key == 'E', 0))
            oparg_cancel_beep(cap->oparg);
        return 1;
    default:
        return 0;
    }
}

void normal_bracket(cmdarg_rec *cap)
{
    if (cap->second_key == 'p' || cap->second_key == 'P') {
        if (oparg_cancel_if_pending_or_visual(cap->oparg))
            return;
        put_cmd(cap, cap->table_arg > 0 && cap->second_key == 'p' ? 1 : -1, PUT_FIXINDENT);
        return;
    }
    if (cap->second_key == 'f') {
        normal_goto_file(cap);
        return;
    }
    if ((cap->second_key > 0 && std::strchr("iIdD", cap->second_key) != nullptr) || cap->second_key == '\t'
        || cap->second_key == 4) {
        // "[i" "[I" "[ Tab" "[d" "[D" "[ CTRL-D": the identifier in this file
        // and the files it includes, "]" from the line below the cursor
        int key = cap->second_key;
        int upper = key == 'I' || key == 'D';
        int defs = key == 'd' || key == 'D' || key == 4;   // 4: CTRL-D
        int action = upper ? INCL_SHOW_ALL : key == 'i' || key == 'd' ? INCL_SHOW : INCL_GOTO;
        linenr_t start = cap->cmd_key == ']' ? current_window->cursor.lnum + 1 : 1;
        if (!search_ident_in_includes(defs ? INCL_FIND_DEFINE : INCL_FIND_ANY, action, cap->count_or_one,
                                      cap->count == 0 && !upper, start))
            oparg_clear(cap->oparg);
        current_window->wanted_col_stale = 1;
        return;
    }
    if (normal_bracket_motion(cap))
        return;
    oparg_cancel_beep(cap->oparg);
}
