// The quickfix commands: jumping to an entry (":cc", ":cnext" and their
// kin, with the choice of the window to show it in), filling lists from an
// error file, buffer lines or an expression, and running 'makeprg' and
// 'grepprg' to read their output.
#include "excmd/quickfix.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/shell.h"
#include "pattern/search.h"
#include "platform/os_services.h"
#include "script/eval.h"
#include "script/except.h"
#include "script/funcs.h"
#include "script/value.h"
#include "script.h"
#include "storage/autocmd.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"
#include "storage/mark.h"

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }
static const char *C(const char_u *s) { return reinterpret_cast<const char *>(s); }
static char *C_out(char_u *s) { return reinterpret_cast<char *>(s); }

// Tab stops of a virtual column in an error message.
constexpr int QF_VCOL_TABSTOP = 8;

// TRUE for the commands whose name starts with "l" (location lists).
static int is_location_command(const excmd_arg_rec *eap)
{
    return excmd_table[eap->command_index].name[0] == 'l';
}

// ---- Jumping ----

// Steps count times in direction dir (1, 3, -1, -3) from *e / *idx; FALSE
// (after E553) when not even one step was possible.
static int step_entries(qf_list_rec *ql, int dir, int32_t count, qf_entry_rec **e, int32_t *idx)
{
    int forward = dir > 0;
    int by_file = dir == 3 || dir == -3;
    for (int32_t step = 0; step < count; ++step) {
        qf_entry_rec *start = *e;
        int32_t start_idx = *idx;
        int start_buf = start->bufnr;
        int found = 0;
        for (;;) {
            if (forward ? *idx >= ql->count : *idx <= 1)
                break;
            *e = forward ? (*e)->next : (*e)->prev;
            *idx += forward ? 1 : -1;
            if ((!(*e)->valid && !ql->no_valid) || (by_file && (*e)->bufnr == start_buf))
                continue;
            found = 1;
            break;
        }
        if (!found) {
            *e = start;
            *idx = start_idx;
            if (step == 0) {
                emsg_show("E553: No more items");
                return 0;
            }
            break;
        }
    }
    return 1;
}

// The first window of the tab page on a help buffer, or NULL.
static window_rec *help_window(void)
{
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (wp->buffer->is_help)
            return wp;
    return nullptr;
}

// TRUE for a window on a normal buffer (empty 'buftype').
static int shows_normal_buffer(const window_rec *wp)
{
    return wp->buffer->p_buftype == nullptr || wp->buffer->p_buftype[0] == '\0';
}

// Gives the window the stack as its own location list.
static void give_location_list(window_rec *wp, qf_stack_rec *qs)
{
    if (qs == &qf_global_stack)
        return;
    qf_stack_release(&wp->location_list);
    wp->location_list = qs;
    ++qs->refcount;
}

// From the quickfix window: the window to show the entry's buffer in.
static window_rec *target_from_quickfix_window(int bufnr)
{
    window_rec *alt = nullptr;
    window_rec *wp = current_window;
    for (;;) {
        wp = wp->prev != nullptr ? wp->prev : window_state.last_window;
        if (wp->buffer->number == bufnr)
            return wp;
        if (qf_buffer_is_quickfix(wp->buffer) && wp->location_list_ref == nullptr) {
            if (alt != nullptr)
                return alt;
            return current_window->prev != nullptr ? current_window->prev : current_window->next;
        }
        if (alt == nullptr && !wp->options.p_previewwindow && shows_normal_buffer(wp))
            alt = wp;
    }
}

// From a location-list window: the window to show the entry's buffer in.
static window_rec *target_from_location_window(qf_stack_rec *qs, int bufnr)
{
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (wp->location_list == qs)
            return wp;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (wp->buffer->number == bufnr)
            return wp;
    window_rec *wp = current_window;
    do {
        if (shows_normal_buffer(wp))
            return wp;
        wp = wp->prev != nullptr ? wp->prev : window_state.last_window;
    } while (wp != current_window);
    return nullptr;
}

// Puts the cursor on the entry's position in the current buffer.
static void cursor_to_entry(const qf_entry_rec *e)
{
    window_rec *wp = current_window;
    if (e->pattern != nullptr) {
        pos_rec save = wp->cursor;
        pos_rec pos{};
        pos.lnum = 0;
        if (search_in_buffer(1, SRCH_KEEP, RE_LAST, 0, 1, e->pattern, &pos, current_buffer, wp) > 0) {
            wp->cursor = pos;
            wp->cursor.coladd = 0;
        } else {
            wp->cursor = save;
        }
        return;
    }
    if (e->lnum > 0) {
        linenr_t lnum = e->lnum;
        if (lnum > current_buffer->line_store.line_count)
            lnum = current_buffer->line_store.line_count;
        wp->cursor.lnum = lnum;
    }
    if (e->col > 0) {
        int32_t col = e->col - 1;
        if (e->vcol) {
            // A screen column: tabs stop every 8 columns.
            const char_u *line = ml_get_cursor_line();
            int32_t screen = 0;
            for (int32_t i = 0; i < col && line[i] != '\0'; ++i) {
                if (line[i] == '\t') {
                    col -= QF_VCOL_TABSTOP - 1 - screen % QF_VCOL_TABSTOP;
                    screen += QF_VCOL_TABSTOP - screen % QF_VCOL_TABSTOP;
                } else {
                    ++screen;
                }
            }
            if (col < 0)
                col = 0;
        }
        wp->cursor.col = col;
        wp->cursor.coladd = 0;
        cursor_clamp_col();
        wp->wanted_col_stale = 1;
    } else {
        cursor_line_begin(1);
    }
}

// Edits the entry's buffer in the current window: OK or FAIL.
static int edit_entry_buffer(const qf_entry_rec *e, int forceit)
{
    if (e->type == QF_TYPE_HELP) {
        if (!buf_may_abandon(forceit, current_buffer)) {
            emsg_show("E37: No write since last change (add ! to override)");
            return FAIL;
        }
        int flags = ECMD_HELP | (buf_should_hide(current_buffer) ? ECMD_HIDE : 0) | (forceit ? ECMD_FORCEIT : 0);
        return edit_file_in_window(e->bufnr, nullptr, nullptr, nullptr, 1, flags);
    }
    // The window is chosen by 'switchbuf'; the position left goes to the
    // jump list for another buffer (within the buffer the jump saves it
    // once the entry was reached).
    return buf_edit_by_number(e->bufnr, 1, 1 | 4, forceit);
}

// TRUE when e is still entry idx of the list ql, the current list of qs:
// the autocommands of a window change or a load may have replaced the
// list's entries, dropped the list or made another list current.
static int entry_still_at(qf_stack_rec *qs, const qf_list_rec *ql, const qf_entry_rec *e, int32_t idx)
{
    if (qf_current_list(qs) != ql || idx < 1 || idx > ql->count)
        return 0;
    const qf_entry_rec *p = ql->first;
    for (int32_t i = 1; i < idx; ++i)
        p = p->next;
    return p == e;
}

// qf_jump_to_entry with the stack held. Every step that runs autocommands
// is followed by a check that the entry is still there; when it is gone
// the jump ends where it got to.
static void jump_to_entry(qf_stack_rec *qs, int dir, int n, int forceit)
{
    qf_list_rec *ql = qf_current_list(qs);
    if (ql == nullptr) {
        emsg_show("E42: No Errors");
        return;
    }
    qf_entry_rec *e = ql->current != nullptr ? ql->current : ql->first;
    int32_t idx = ql->index > 0 ? ql->index : 1;
    qf_entry_rec *old_e = e;
    int32_t old_idx = idx;
    if (dir != 0) {
        if (!step_entries(ql, dir, n > 0 ? n : 1, &e, &idx))
            return;
    } else if (n != 0) {
        while (n < idx && idx > 1) {
            e = e->prev;
            --idx;
        }
        while (n > idx && idx < ql->count) {
            e = e->next;
            ++idx;
        }
    }
    ql->index = idx;
    int show_message = !qf_window_follow_index(old_idx, qs);

    window_rec *opened = nullptr;
    if (e->type == QF_TYPE_HELP && (!current_buffer->is_help || cmdmod.tab != 0)) {
        window_rec *hw = cmdmod.tab == 0 ? help_window() : nullptr;
        if (hw != nullptr) {
            win_switch_to(hw);
        } else {
            int flags = SPLIT_HELP;
            if (cmdmod.split == 0 && current_window->width < opt_global.p_co && current_window->width < 80)
                flags |= SPLIT_TOPLEFT;
            if (!win_new_by_split(0, flags)) {
                ql->index = old_idx;
                return;
            }
            opened = current_window;
            if (current_window->height < opt_global.p_hh)
                win_set_height_cur(static_cast<int>(opt_global.p_hh));
            give_location_list(current_window, qs);
        }
        if (!opt_global.p_im)
            normal_state.insert_restart_cmd = 0;
        if (!entry_still_at(qs, ql, e, idx))
            return;
    }

    char_u *saved_swb = nullptr;
    if (qf_buffer_is_quickfix(current_buffer) && opened == nullptr) {
        if (e->bufnr == 0) {
            ql->current = e;
            return;
        }
        int normal_windows = 0;
        for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
            normal_windows += shows_normal_buffer(wp);
        window_rec *qf_win = current_window;
        if (window_state.first_window == window_state.last_window || normal_windows == 0) {
            if (!win_new_by_split(0, SPLIT_ABOVE)) {
                ql->index = old_idx;
                return;
            }
            opened = current_window;
            if (*opt_global.p_swb != '\0') {
                saved_swb = opt_global.p_swb;
                opt_global.p_swb = opt_empty_value;
            }
            current_window->options.p_scrollbind = 0;
            if (win_pointer_valid(qf_win) && qf_win->location_list_ref != nullptr)
                give_location_list(current_window, qs);
        } else {
            window_rec *target = qf_win->location_list_ref != nullptr ? target_from_location_window(qs, e->bufnr)
                                                                      : target_from_quickfix_window(e->bufnr);
            if (target != nullptr && target != current_window)
                win_switch_to(target);
            if (win_pointer_valid(qf_win) && qf_win->location_list_ref != nullptr
                && current_window->location_list == nullptr)
                give_location_list(current_window, qs);
        }
    }

    buffer_rec *old_buf = current_buffer;
    linenr_t old_lnum = current_window->cursor.lnum;
    int ok = entry_still_at(qs, ql, e, idx);
    int has_file = ok && e->bufnr != 0;
    if (has_file && edit_entry_buffer(e, forceit) == FAIL)
        ok = FAIL;
    if (has_file && ok == FAIL) {
        if (opened != nullptr && win_pointer_valid(opened) && window_state.first_window != window_state.last_window)
            win_close_window(opened, 1);
        if (entry_still_at(qs, ql, old_e, old_idx)) {
            ql->current = old_e;
            ql->index = old_idx;
        }
    } else if (ok == OK && entry_still_at(qs, ql, e, idx) && (!has_file || current_buffer->number == e->bufnr)) {
        if (current_buffer == old_buf)
            mark_save_context();
        cursor_to_entry(e);
        view_mark_botline_stale();   // the window may have changed buffers
        view_scroll_to_cursor();
        if ((opt_derived.foldopen_flags & (FDO_QUICKFIX | FDO_ALL)) && typeahead_state.key_typed)
            fold_reveal_cursor_line();
        if (show_message) {
            char_u *msg = static_cast<char_u *>(mem_alloc(QF_LINE_SIZE));
            if (msg != nullptr) {
                std::snprintf(C_out(msg), QF_LINE_SIZE, "(%ld of %ld)%s%s: ", static_cast<long>(idx),
                              static_cast<long>(ql->count), e->deleted ? " (line deleted)" : "",
                              C(qf_type_text(e->type, e->nr)));
                size_t len = std::strlen(C(msg));
                const char_u *text = e->text;
                while (*text == ' ' || *text == '\t')
                    ++text;
                qf_text_one_line(static_cast<int>(QF_LINE_SIZE - len), msg + len, text);
                if (current_buffer == old_buf && current_window->cursor.lnum == old_lnum)
                    msg_state.msg_keep_scroll = 1;
                else if (!msgscroll_state.msg_lines_scrolled && opt_shortmess_has('O'))
                    msg_state.msg_keep_scroll = 0;
                buffer_state.fileinfo_pending = 0;   // this message says more than the file's
                char_u *shown = msg_show_truncated(0, 0, msg);
                msg_keep_set(0, shown);
                mem_free(msg);
            }
        }
        ql->current = e;
        ql->index = idx;
    }
    if (saved_swb != nullptr) {
        if (opt_global.p_swb == opt_empty_value)
            opt_global.p_swb = saved_swb;
        else
            opt_free_str(saved_swb);
    }
}

void qf_jump_to_entry(qf_stack_rec *qs, int dir, int n, int forceit)
{
    if (qs == nullptr)
        qs = &qf_global_stack;
    // A window's location lists live as long as a window or a command
    // holds them: the autocommands of the jump may close the window.
    int held = qs != &qf_global_stack;
    if (held)
        ++qs->refcount;
    jump_to_entry(qs, dir, n, forceit);
    if (held)
        qf_stack_release(&qs);
}

// ---- Jump commands ----

void ex_qf_goto(excmd_arg_rec *eap)
{
    qf_stack_rec *qs = qf_stack_for_command(is_location_command(eap));
    if (qs == nullptr)
        return;
    int32_t n;
    if (eap->address_count > 0)
        n = eap->last_line;
    else if (eap->command_index == CMD_cc || eap->command_index == CMD_ll)
        n = 0;
    else if (eap->command_index == CMD_clast || eap->command_index == CMD_llast)
        n = QF_LAST_ENTRY;
    else
        n = 1;
    qf_jump_to_entry(qs, 0, n, eap->bang);
}

void ex_qf_next_prev(excmd_arg_rec *eap)
{
    qf_stack_rec *qs = qf_stack_for_command(is_location_command(eap));
    if (qs == nullptr)
        return;
    int dir;
    switch (eap->command_index) {
    case CMD_cnext: case CMD_lnext:
        dir = 1;
        break;
    case CMD_cnfile: case CMD_lnfile:
        dir = 3;
        break;
    case CMD_cNfile: case CMD_cpfile: case CMD_lNfile: case CMD_lpfile:
        dir = -3;
        break;
    default:
        dir = -1;
        break;
    }
    qf_jump_to_entry(qs, dir, eap->address_count > 0 ? eap->last_line : 1, eap->bang);
}

// ---- Filling lists ----

// The stack a reading command fills: the current window's location list
// (created) or the quickfix list; NULL when out of memory.
static qf_stack_rec *stack_to_fill(const excmd_arg_rec *eap)
{
    return is_location_command(eap) ? qf_stack_of_window(current_window) : &qf_global_stack;
}

// TRUE for the forms that append ("caddfile") and for those that only
// read ("cgetfile").
static int is_add_form(const excmd_arg_rec *eap)
{
    return std::strstr(excmd_table[eap->command_index].name, "add") != nullptr;
}
static int is_get_form(const excmd_arg_rec *eap)
{
    return std::strstr(excmd_table[eap->command_index].name, "get") != nullptr;
}

// After a reading command: the plain forms jump to the first entry.
static void jump_after_read(const excmd_arg_rec *eap, qf_stack_rec *qs, int count)
{
    if (count > 0 && !is_add_form(eap) && !is_get_form(eap))
        qf_jump_to_entry(qs, 0, 0, eap->bang);
}

void ex_qf_from_file(excmd_arg_rec *eap)
{
    if (*eap->arg != '\0')
        set_string_option_direct(-1, OPT_FREE, 0, eap->arg, U("errorfile"));
    qf_stack_rec *qs = stack_to_fill(eap);
    if (qs == nullptr)
        return;
    int count = qf_read_errors(!is_add_form(eap), qs, opt_global.p_ef, current_buffer, nullptr, opt_global.p_efm, 0, 0);
    jump_after_read(eap, qs, count);
}

void ex_qf_from_buffer(excmd_arg_rec *eap)
{
    buffer_rec *buf = current_buffer;
    if (*eap->arg != '\0') {
        int32_t n = 0;
        const char_u *p = parse_decimal_within(eap->arg, INT32_MAX, &n);
        if (p == eap->arg || *skip_blanks(p) != '\0' || n <= 0 || (buf = buf_find_by_number(n)) == nullptr) {
            emsg_show("E474: Invalid argument");
            return;
        }
    }
    if (buf->line_store.block_file == nullptr) {
        emsg_show("E681: Buffer is not loaded");
        return;
    }
    linenr_t first = 1, last = buf->line_store.line_count;
    if (eap->address_count > 0) {
        first = eap->first_line;
        last = eap->last_line;
        if (first < 1 || last < 1 || first > buf->line_store.line_count || last > buf->line_store.line_count) {
            emsg_show("E16: Invalid range");
            return;
        }
    }
    qf_stack_rec *qs = stack_to_fill(eap);
    if (qs == nullptr)
        return;
    int count = qf_read_errors(!is_add_form(eap), qs, nullptr, buf, nullptr, opt_global.p_efm, first, last);
    jump_after_read(eap, qs, count);
}

void ex_qf_from_expr(excmd_arg_rec *eap)
{
    // The dispatcher has already cut the line at "|": the expression is
    // the whole argument, and the command after the bar stays where it is.
    tv_rec tv{};
    if (expr_eval_full(eap->arg, &tv, nullptr, 1) == FAIL)
        return;
    if ((tv.type == TV_STRING) || (tv.type == TV_LIST && tv.vval.list != nullptr)) {
        qf_stack_rec *qs = stack_to_fill(eap);
        if (qs != nullptr) {
            int count = qf_read_errors(!is_add_form(eap), qs, nullptr, nullptr, &tv, opt_global.p_efm, 0, 0);
            jump_after_read(eap, qs, count);
        }
    } else {
        emsg_show("E777: String or List expected");
    }
    clear_tv(&tv);
}

// ---- :make and :grep ----

int qf_grepprg_is_internal(int cmdidx)
{
    if (cmdidx != CMD_grep && cmdidx != CMD_grepadd && cmdidx != CMD_lgrep && cmdidx != CMD_lgrepadd)
        return 0;
    const char_u *gp = current_buffer->p_grepprg != nullptr && *current_buffer->p_grepprg != '\0'
                           ? current_buffer->p_grepprg
                           : opt_global.p_gp;
    return gp != nullptr && std::strcmp(C(gp), "internal") == 0;
}

// The base and step of the names made from a 'makeef' with "##".
static int16_t temp_name_base = -1;
static int16_t temp_name_step = 0;
// Steps between two such names.
constexpr int TEMP_NAME_STRIDE = 19;

// The name for the output of a program; *made tells whether the file was
// created here (exclusively, so that nobody else's file is used).
static char_u *make_temp_name(int *made)
{
    *made = 1;
    if (opt_global.p_mef == nullptr || *opt_global.p_mef == '\0') {
        char_u *name = os_temp_file_name();
        if (name == nullptr)
            emsg_show("E483: Can't get temp file name");
        return name;
    }
    const char *hashes = std::strstr(C(opt_global.p_mef), "##");
    if (hashes == nullptr) {
        *made = 0;
        return str_dup(opt_global.p_mef);
    }
    // the two numbers only make a name: kept positive, their wrap is harmless
    if (temp_name_base < 0)
        temp_name_base = static_cast<int16_t>(getpid() & 0x7FFF);
    else
        temp_name_step = static_cast<int16_t>((temp_name_step + TEMP_NAME_STRIDE) & 0x7FFF);
    size_t len = std::strlen(C(opt_global.p_mef)) + 16;
    auto *name = static_cast<char_u *>(mem_alloc(len));
    if (name == nullptr)
        return nullptr;
    for (int tries = 0; tries < 1000; ++tries) {
        std::snprintf(C_out(name), len, "%.*s%d%d%s", static_cast<int>(hashes - C(opt_global.p_mef)), C(opt_global.p_mef),
                      temp_name_base, temp_name_step, hashes + 2);
        int fd = open(C(name), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        if (errno != EEXIST)
            break;
        temp_name_step = static_cast<int16_t>((temp_name_step + TEMP_NAME_STRIDE) & 0x7FFF);
    }
    mem_free(name);
    emsg_show("E483: Can't get temp file name");
    return nullptr;
}

char_u *qf_temp_error_file_name(void)
{
    int made = 0;
    return make_temp_name(&made);
}

// Fires QuickFixCmdPre or QuickFixCmdPost with the command's name; FALSE
// when the command is to end.
static int fire_quickfix_event(int event, const char *name)
{
    au_fire_event(event, 0, U(name), nullptr, current_buffer);
    return !script_must_abort();
}

void ex_qf_make_grep(excmd_arg_rec *eap)
{
    const char *name = excmd_table[eap->command_index].name;
    if (!fire_quickfix_event(EVENT_QUICKFIXCMDPRE, name))
        return;
    int make = eap->command_index == CMD_make || eap->command_index == CMD_lmake;
    if (!make && qf_grepprg_is_internal(eap->command_index)) {
        ex_qf_jubgrep(eap);
        return;
    }
    // (before the error file is made or an old one deleted)
    if (excmd_refuse_restricted() || excmd_refuse_insecure())
        return;
    window_rec *wp = is_location_command(eap) ? current_window : nullptr;
    buf_write_all_if_autowrite();
    int made = 0;
    char_u *fname = make_temp_name(&made);
    if (fname == nullptr)
        return;
    if (!made)
        os_delete_file(fname);
    const char *shq = opt_global.p_shq != nullptr ? C(opt_global.p_shq) : "";
    size_t len = std::strlen(C(eap->arg)) + 2 * std::strlen(shq) + 1;
    auto *cmd = static_cast<char_u *>(mem_alloc(len));
    if (cmd == nullptr) {
        mem_free(fname);
        return;
    }
    std::snprintf(C_out(cmd), len, "%s%s%s", shq, C(eap->arg), shq);
    if (opt_global.p_sp != nullptr && *opt_global.p_sp != '\0') {
        // Without "%s" the name follows 'shellpipe' as a word of its own.
        char_u *pipe = std::strstr(C(opt_global.p_sp), "%s") != nullptr ? str_dup(opt_global.p_sp) : str_concat_new(opt_global.p_sp, U(" "));
        char_u *full = pipe != nullptr ? shell_append_redirection(cmd, pipe, fname) : nullptr;
        mem_free(pipe);
        mem_free(cmd);
        cmd = full;
        if (cmd == nullptr) {
            mem_free(fname);
            return;
        }
    }
    msg_begin();
    msg_put_str(U(":!"));
    msg_put_printable(cmd);
    shell_run_for_ex(cmd, 0);
    mem_free(cmd);
    int add = eap->command_index == CMD_grepadd || eap->command_index == CMD_lgrepadd;
    if (wp != nullptr && !win_pointer_valid(wp))
        wp = current_window;
    int count = qf_load_error_file(!add, wp, fname, make ? opt_global.p_efm : opt_global.p_gfm);
    fire_quickfix_event(EVENT_QUICKFIXCMDPOST, name);
    if (count > 0 && !eap->bang)
        qf_jump_to_entry(wp != nullptr ? qf_stack_of_window(wp) : &qf_global_stack, 0, 0, 0);
    os_delete_file(fname);
    mem_free(fname);
}

// ---- Lists as script values ----

int qf_list_to_script(window_rec *wp, list_rec *list)
{
    qf_stack_rec *qs = &qf_global_stack;
    if (wp != nullptr) {
        qs = qf_buffer_is_quickfix(wp->buffer) && wp->location_list_ref != nullptr ? wp->location_list_ref
                                                                                   : wp->location_list;
        if (qs == nullptr)
            return 0;
    }
    qf_list_rec *ql = qf_current_list(qs);
    if (ql == nullptr)
        return 0;
    qf_entry_rec *e = ql->first;
    for (int32_t i = 0; i < ql->count && !interrupt_flag; ++i, e = e->next) {
        dict_rec *d = dict_create();
        if (d == nullptr || !list_add_dict(list, d)) {
            if (d != nullptr)
                dict_destroy(d);
            return 0;
        }
        char_u type[2] = {e->type, 0};
        if (!dict_put_number_or_string(d, "bufnr", e->bufnr, nullptr)
            || !dict_put_number_or_string(d, "lnum", e->lnum, nullptr)
            || !dict_put_number_or_string(d, "col", e->col, nullptr)
            || !dict_put_number_or_string(d, "vcol", e->vcol, nullptr)
            || !dict_put_number_or_string(d, "nr", e->nr, nullptr)
            || !dict_put_number_or_string(d, "pattern", 0, e->pattern)
            || !dict_put_number_or_string(d, "text", 0, e->text)
            || !dict_put_number_or_string(d, "type", 0, type)
            || !dict_put_number_or_string(d, "valid", e->valid, nullptr))
            return 0;
    }
    return 1;
}

int qf_list_from_script(int action, list_rec *list, window_rec *wp)
{
    qf_stack_rec *qs = wp != nullptr ? qf_stack_of_window(wp) : &qf_global_stack;
    if (qs == nullptr)
        return 0;
    qf_entry_rec *last = nullptr;
    if (action == ' ' || qs->list_count == 0) {
        qf_list_begin(qs);
    } else if (action == 'r') {
        qf_list_free(qs, qs->current);
    } else {
        last = qf_last_entry(qs);
    }
    int32_t old_count = qs->lists[qs->current].count;   // the entries the window may show already
    int ok = 1;
    for (list_item_rec *item = list->first; item != nullptr; item = item->next) {
        if (item->value.type != TV_DICT || item->value.vval.dict == nullptr)
            continue;
        dict_rec *d = item->value.vval.dict;
        const char_u *fname = dict_member_string(d, U("filename"), 0);
        // A buffer number, as getqflist() gives it, names the file as well:
        // the entry then follows the buffer's line changes like any other.
        int32_t bufnr = dict_member_number(d, U("bufnr"));
        if (bufnr <= 0 || buf_find_by_number(bufnr) == nullptr)
            bufnr = 0;
        else
            fname = nullptr;
        linenr_t lnum = dict_member_number(d, U("lnum"));
        const char_u *pattern = dict_member_string(d, U("pattern"), 0);
        const char_u *type = dict_member_string(d, U("type"), 0);
        const char_u *text = dict_member_string(d, U("text"), 0);
        int has_file = bufnr != 0 || (fname != nullptr && *fname != '\0');
        int valid = has_file && (lnum != 0 || (pattern != nullptr && *pattern != '\0'));
        if (!qf_entry_append(qs, &last, nullptr, fname, text != nullptr ? text : U(""),
                             dict_member_number(d, U("vcol")), pattern, dict_member_number(d, U("nr")),
                             type != nullptr ? *type : 0, valid, lnum, dict_member_number(d, U("col")))) {
            ok = 0;
            break;
        }
        if (bufnr != 0)
            last->bufnr = static_cast<int32_t>(bufnr);
    }
    qf_list_rec *ql = &qs->lists[qs->current];
    ql->no_valid = 0;
    ql->current = ql->first;
    ql->index = ql->count > 0 ? 1 : 0;
    qf_window_refresh_appended(qs, old_count);
    return ok;
}
