// The commands that end the editor, close windows and manage tab pages,
// with the checks that decide whether leaving is allowed: changed buffers,
// argument files not yet edited, the command-line window and the locks.
#include "excmd/quitcmd.h"

#include <cstdio>
#include <cstring>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "display/term.h"
#include "display/termout.h"
#include "excmd/shell.h"
#include "platform/os_services.h"
#include "storage/filecmds.h"
#include "display/window.h"
#include "excmd/arglist.h"
#include "excmd/cmdline.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "storage/autocmd.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "display/termout.h"

// What the command-line window gets from the quitting commands: CTRL-C
// abandons it, the ignore key goes back to editing the command line; the
// two others quit everything after it closed (with and without "!").
constexpr int CMDWIN_ABANDON_KEY = 3;
constexpr int CMDWIN_BACK_KEY = TERMCAP2KEY(KS_EXTRA, KE_IGNORE);
constexpr int CMDWIN_QUIT_ALL_FORCED_KEY = TERMCAP2KEY(KS_EXTRA, KE_XF1);
constexpr int CMDWIN_QUIT_ALL_KEY = TERMCAP2KEY(KS_EXTRA, KE_XF2);

// A null arg_list means the window has no list of its own and shares the global one, so callers
// get a usable list without testing for null.
static arglist_rec *window_arglist(void)
{
    return current_window->arg_list != nullptr ? current_window->arg_list : &arglist_global;
}

// TRUE when the current window is the only window of the only tab page.
static int only_one_window(void)
{
    // The tab pages are tested first: first_window and last_window describe the current tab page
    // alone, so being equal says nothing about windows elsewhere.
    return window_state.first_tabpage != nullptr && window_state.first_tabpage->next == nullptr && window_state.first_window == window_state.last_window;
}

// Meant to be called twice. With report 0 it only probes, so the caller can tell whether an exit
// is likely; with report 1 it asks or gives the error and arms the second try. Both calls go
// through the same tests first.
int exit_check_more_files(int report, int bang)
{
    int count = window_arglist()->entries.count;
    // The files after the current one, arg_index counting from 0: with 5 entries and index 1 this
    // is 5 - 1 - 1 = 3. An index past the end of the list makes it negative, which lets the quit
    // pass.
    int n = count - current_window->arg_index - 1;
    if (bang || !only_one_window() || count <= 1 || main_state.arg_had_last || n < 0
        || excmd_state.quit_again_count != 0)
        return OK;
    if (!report)
        return FAIL;
    // The question is put only when the buffer has a name; without one, even ":confirm" ends in
    // the E173 error below.
    if ((opt_global.p_cf || cmdmod.confirm) && current_buffer->full_name != nullptr) {
        char text[80];
        if (n == 1)
            std::snprintf(text, sizeof text, "1 more file to edit.  Quit anyway?");
        else
            std::snprintf(text, sizeof text, "%d more files to edit.  Quit anyway?", n);
        // Only answer 2 lets the quit go on; whatever else the dialog returns counts as a refusal.
        return dialog_yes_no(4, 2, reinterpret_cast<const char_u *>(text), nullptr) == 2 ? OK : FAIL;
    }
    if (n == 1)
        emsg_show("E173: 1 more file to edit");
    else
        emsg_show_long("E173: %ld more files to edit", n);
    // While this is nonzero the test at the top passes, so repeating the command gets through. A
    // declined dialog returns earlier and does not arm it: the next try asks again.
    excmd_state.quit_again_count = 2;
    return FAIL;
}

// Takes back the exiting_now that a quitting command set before its checks. Each refusal after
// that point must come through here, or the editor would go on as if it were ending. Calling it
// with the flag still clear does no harm to the flag.
void exit_request_cancel(void)
{
    main_state.exiting_now = 0;
    term_set_input_mode(2);
}

// The refusals every quitting command shares: FALSE when it must stop here.
static int quit_allowed_here(int cmdwin_key)
{
    // Inside the command-line window nothing is closed here: the key is left as that window's
    // result, and the command stops without a message.
    if (cmdline_global_state.cmdwin_type != 0) {
        main_state.cmdwin_result = static_cast<int16_t>(cmdwin_key);
        return 0;
    }
    if (text_edit_is_locked()) {
        text_edit_lock_report();
        return 0;
    }
    if (buffer_state.buffer_switch_lock > 0) {
        emsg_show("E788: Not allowed to edit another buffer now");
        return 0;
    }
    return 1;
}

// The buffer's changes decide the outcome: refuse, ask, or close the window with or without
// freeing the buffer.
void win_close_checked(int bang, tabpage_rec *tp, window_rec *wp)
{
    buffer_rec *buf = wp->buffer;
    // Closing one of several windows on a changed buffer loses nothing, so with a window_count of
    // 2 there is no refusal and no question.
    int must_keep = buf_is_modified(buf) && buf->window_count <= 1;
    if (must_keep && !buf_should_hide(buf) && !bang) {
        if (!(opt_global.p_cf || cmdmod.confirm) || !opt_global.p_write) {
            emsg_show("E37: No write since last change (add ! to override)");
            return;
        }
        buf_ask_save_changes(0, buf);
        // A buffer that is still changed after the dialog was neither saved nor given up, so the
        // window stays open.
        if (buf_exists(buf) && buf_is_modified(buf))
            return;
        must_keep = 0;
    }
    window_state.mouse_follow_pending = 1;
    // With "!" on a changed buffer in its last window must_keep is still 1, so free_buf is 0: the
    // window goes, but the buffer and its changes are kept.
    int free_buf = !must_keep && !buf_should_hide(buf);
    if (tp == nullptr || tp == window_state.current_tabpage)
        win_close_window(wp, free_buf);
    else
        win_close_othertab(free_buf, tp, wp);
}

void ex_quit(excmd_arg_rec *eap)
{
    if (!quit_allowed_here(CMDWIN_ABANDON_KEY))
        return;
    int only = only_one_window();
    // The flag goes up before the checks that may ask or report, so a refusal below has to cancel
    // it. The probe with report 0 keeps it down when argument files will stop the quit anyway.
    if (exit_check_more_files(0, eap->bang) == OK && only)
        main_state.exiting_now = 1;
    // The order matters, as each check may ask or report and the first refusal ends the chain:
    // this buffer, then the argument files, then the other buffers, which count only when the
    // whole editor would end.
    if ((!buf_should_hide(current_buffer)
         && buf_refuse_abandon_changed(opt_global.p_awa, 0, eap->bang, 0, current_buffer))
        || exit_check_more_files(1, eap->bang) == FAIL
        || (only && buf_find_unsaved_any(eap->bang))) {
        exit_request_cancel();
        return;
    }
    if (only)
        main_exit(0);
    window_state.mouse_follow_pending = 1;
    // Unlike win_close_checked(), "!" frees the buffer here, even one that would otherwise be
    // hidden.
    win_close_window(current_window, !buf_should_hide(current_buffer) || eap->bang);
}

// Runs none of the checks, neither for changes nor for locks, and passes 1 where the other
// commands here pass 0.
void ex_cquit(excmd_arg_rec *) { main_exit(1); }

void ex_quit_every_window(excmd_arg_rec *eap)
{
    // The "!" is carried in the choice of key, because this command returns now and the quitting
    // is done after the command-line window has closed.
    if (!quit_allowed_here(eap->bang ? CMDWIN_QUIT_ALL_FORCED_KEY : CMDWIN_QUIT_ALL_KEY))
        return;
    // Argument files not yet edited are not consulted: only unsaved buffers can hold this command
    // back.
    main_state.exiting_now = 1;
    if (eap->bang || !buf_find_unsaved_any(0))
        main_exit(0);
    exit_request_cancel();
}

void ex_write_quit(excmd_arg_rec *eap)
{
    if (!quit_allowed_here(CMDWIN_ABANDON_KEY))
        return;
    int only = only_one_window();
    if (exit_check_more_files(0, eap->bang) == OK && only)
        main_state.exiting_now = 1;
    // CMD_wq writes even an unchanged buffer; the other command handled here writes only when
    // there are changes. A failed write keeps the window open.
    if ((eap->command_index == CMD_wq || buf_is_modified(current_buffer))
        && file_write_command(eap) == FAIL) {
        exit_request_cancel();
        return;
    }
    // The write is already done, so a refusal here leaves the file saved. The "!" covers the write
    // and the argument files but not other buffers: they are checked with 0, and unsaved changes
    // there still stop the exit.
    if (exit_check_more_files(1, eap->bang) == FAIL || (only && buf_find_unsaved_any(0))) {
        exit_request_cancel();
        return;
    }
    if (only)
        main_exit(0);
    window_state.mouse_follow_pending = 1;
    win_close_window(current_window, !buf_should_hide(current_buffer));
}

void ex_close(excmd_arg_rec *eap)
{
    if (cmdline_global_state.cmdwin_type != 0) {
        main_state.cmdwin_result = CMDWIN_BACK_KEY;
        return;
    }
    // Does not use quit_allowed_here(), since the key for the command-line window differs and a
    // text lock is passed over without a report.
    if (text_edit_is_locked())
        return;
    if (buffer_state.buffer_switch_lock > 0) {
        emsg_show("E788: Not allowed to edit another buffer now");
        return;
    }
    win_close_checked(eap->bang, nullptr, current_window);
}

void ex_pclose(excmd_arg_rec *eap)
{
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (wp->options.p_previewwindow) {
            win_close_checked(eap->bang, nullptr, wp);
            // Returning at once is needed, as wp may be freed by the close and its next pointer
            // must not be followed. So at most one preview window is handled per call.
            return;
        }
}

void ex_only(excmd_arg_rec *eap)
{
    window_state.mouse_follow_pending = 1;
    win_keep_only_current(1, eap->bang);
}

void ex_hide(excmd_arg_rec *eap)
{
    if (*eap->arg != '\0' && *eap->arg != '|' && *eap->arg != '\n') {
        eap->error_message = "E474: Invalid argument";
        return;
    }
    // Set even when the command is skipped, so that the rest of the line is still parsed: for
    // ":hide | tabs" it points just after the bar.
    if (*eap->arg == '|' || *eap->arg == '\n')
        eap->next_command = eap->arg + 1;
    if (!eap->skip) {
        window_state.mouse_follow_pending = 1;
        // The 0 keeps the buffer, which is why no check for unsaved changes comes before it.
        win_close_window(current_window, 0);
    }
}

void tabpage_close_current(int bang)
{
    if (window_state.first_window != window_state.last_window)
        win_keep_only_current(1, bang);
    // Tested again because the step above may have left windows with changed buffers open; then
    // the current window stays too.
    if (window_state.first_window == window_state.last_window)
        win_close_checked(bang, nullptr, current_window);
    window_state.mouse_follow_pending = 1;
}

void tabpage_close_given(int bang, tabpage_rec *tp)
{
    // (while text is locked, as 'diffexpr' runs, no window closes in any
    // tab page)
    if (excmd_state.text_lock_depth > 0)
        return;
    // The tab page goes away with its last window, so tp is validated before each use. The cap of
    // 999 ends the loop should new windows keep appearing.
    for (int n = 0; n < 999 && tabpage_pointer_valid(tp); ++n) {
        window_rec *first = tp->first_window;
        win_close_checked(bang, tp, first);
        // The same first window after a close means it was refused. Trying again would repeat the
        // error, so the windows behind it stay as well.
        if (tabpage_pointer_valid(tp) && tp->first_window == first)
            break;
    }
    statusline_state.tabline_needs_redraw = 1;
}

void ex_tabclose(excmd_arg_rec *eap)
{
    if (cmdline_global_state.cmdwin_type != 0) {
        main_state.cmdwin_result = CMDWIN_BACK_KEY;
        return;
    }
    if (tabpage_count() == 1) {
        emsg_show("E784: Cannot close last tab page");
        return;
    }
    // Compared after closing: when the tab-page line comes or goes, the windows have to be fitted
    // to the changed number of rows.
    int old_rows = tabline_rows_needed();
    tabpage_rec *tp = window_state.current_tabpage;
    if (eap->address_count > 0) {
        tp = tabpage_by_number(static_cast<int>(eap->last_line));
        if (tp == nullptr) {
            bell_flush_typeahead();
            return;
        }
    }
    // Closing another tab page is guarded by the text lock test in tabpage_close_given(); the
    // current one needs both locks tested here, and nothing is reported when one is held.
    if (tp != window_state.current_tabpage)
        tabpage_close_given(eap->bang, tp);
    else if (!text_edit_is_locked() && buffer_state.buffer_switch_lock == 0)
        tabpage_close_current(eap->bang);
    if (tabline_rows_needed() != old_rows)
        win_fit_shell_height();
}

void ex_tabonly(excmd_arg_rec *eap)
{
    if (cmdline_global_state.cmdwin_type != 0) {
        main_state.cmdwin_result = CMDWIN_BACK_KEY;
        return;
    }
    if (tabpage_count() == 1) {
        msg_show("Already only one tab page");
        return;
    }
    int old_rows = tabline_rows_needed();
    // A round closes one tab page: as many rounds as there are, and no
    // fewer than 1000 for those that autocommands may open meanwhile.
    int rounds = tabpage_count() > 1000 ? tabpage_count() : 1000;
    for (int n = 0; n < rounds && window_state.first_tabpage->next != nullptr && !interrupt_flag; ++n) {
        // The first tab page that is not the current one. The loop condition guarantees a second
        // page, so next is not null when the current page comes first.
        tabpage_rec *tp = window_state.first_tabpage == window_state.current_tabpage ? window_state.first_tabpage->next : window_state.first_tabpage;
        tabpage_close_given(eap->bang, tp);
        // A page that survived was refused, and the next round would pick the same one again.
        if (tabpage_pointer_valid(tp))
            break;
        break_check_every200();
    }
    if (tabline_rows_needed() != old_rows)
        win_fit_shell_height();
}

void ex_tab_goto(excmd_arg_rec *eap)
{
    switch (eap->command_index) {
    case CMD_tabfirst:
    case CMD_tabrewind:
        tabpage_go_to_number(1);
        break;
    case CMD_tablast:
        // (by its number: 9999 is a tab page of its own when there are that many)
        tabpage_go_to_number(tabpage_count());
        break;
    case CMD_tabprevious:
    case CMD_tabNext:
        // Negative numbers step back: ":3tabprevious" passes -3, and no count passes -1.
        tabpage_go_to_number(eap->address_count == 0 ? -1 : eap->last_line <= 0 ? 0 : -eap->last_line);
        break;
    default:
        tabpage_go_to_number(eap->address_count == 0 ? 0 : eap->last_line);
        break;
    }
}

// With one tab page there is nothing to move.
void ex_tabmove(excmd_arg_rec *eap)
{
    tabpage_move_current(eap->address_count > 0 ? static_cast<int>(eap->last_line) : TABPAGE_LAST);
}

void ex_tabs(excmd_arg_rec *)
{
    int n = 1;
    msg_begin();
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr && !interrupt_flag; tp = tp->next, ++n) {
        msg_put_char('\n');
        char title[40];
        std::snprintf(title, sizeof title, "Tab page %d", n);
        msg_put_str_attr(title, hl_attr_title);
        // The current tab page's windows hang off window_state, those of the other pages off their
        // own record.
        window_rec *wp = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
        for (; wp != nullptr; wp = wp->next) {
            msg_put_char('\n');
            msg_put_char(wp == current_window ? '>' : ' ');
            msg_put_char(' ');
            msg_put_char(buf_is_modified(wp->buffer) ? '+' : ' ');
            msg_put_char(' ');
            char_u *special = buf_special_name(wp->buffer);
            if (special != nullptr)
                msg_put_str(special);
            else
                msg_put_path_home(wp->buffer->short_name != nullptr ? wp->buffer->short_name
                                                                    : wp->buffer->full_name);
        }
    }
    msg_finish();
}

void ex_suspend(excmd_arg_rec *eap)
{
    if (excmd_refuse_restricted())
        return;
    if (!eap->bang)
        buf_write_all_if_autowrite();
    // The terminal and title are handed back before stopping. os_suspend() returns once the editor
    // is resumed, and since the screen may hold other output by then, title and windows are all
    // drawn anew.
    term_leave_full_screen();
    os_restore_console_title(3);
    os_suspend();
    statusline_state.title_needs_update = 1;
    term_enter_full_screen();
    screen_request_redraw_all(50);
}

void ex_shell(excmd_arg_rec *) { shell_run_for_ex(nullptr, 0); }
