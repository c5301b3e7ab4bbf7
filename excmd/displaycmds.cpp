// The Ex commands that act on the display and on message output:
// ":redir", ":redraw", ":redrawstatus", ":sleep", ":nohlsearch" and ":match".
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/term.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/session.h"
#include "pattern/regexp.h"
#include "syntax/highlight.h"
#include "pattern/search.h"
#include "script/evalsvc.h"

// Suspends search highlighting until the next search.
void ex_nohlsearch(excmd_arg_rec *)
{
    search_state.search_no_hlsearch = 1;
    screen_request_redraw_all(35);
}

// ":[N]match {group} /pattern/": the window's N-th extra highlight pattern
// (N 1 to 3); ":match", ":match none" clear it.
void ex_match(excmd_arg_rec *eap)
{
    // No count means slot 1. The range test comes before the decrement, so the arrays below are
    // indexed with 0 to 2.
    int slot = eap->address_count > 0 ? static_cast<int>(eap->last_line) : 1;
    if (slot > 3 || slot < 1) {
        eap->error_message = "E476: Invalid command";
        return;
    }
    slot--;
    window_rec *wp = current_window;
    // The old pattern goes before the argument is read. That makes a bare ":match" and "none"
    // clear the slot without further work, and a bad argument leaves it without a pattern.
    if (!eap->skip) {
        mem_free(wp->match_prog[slot].prog);
        wp->match_prog[slot].prog = nullptr;
        mem_free(wp->match_pattern[slot]);
        wp->match_pattern[slot] = nullptr;
        wp->match_highlight[slot] = 0;
        screen_request_redraw_win(wp, 35);
    }
    char_u *arg = eap->arg;
    if (excmd_char_ends_cmd(*arg)) {
        eap->next_command = excmd_next_after_bar(arg);
        return;
    }
    char_u *end;
    // The character after the four letters must be a blank or end the command, so a group whose
    // name merely starts with "none" is still looked up as a group.
    if (strncasecmp(reinterpret_cast<char *>(arg), "none", 4) == 0
        && (arg[4] == ' ' || arg[4] == '\t' || excmd_char_ends_cmd(arg[4]))) {
        end = arg + 4;
    } else {
        char_u *name_end = skip_to_blank(arg);
        if (!eap->skip) {
            int id = hl_group_id_by_name_len(arg, static_cast<int>(name_end - arg));
            if (id == 0) {
                emsg_show_str("E28: No such highlight group name: %s", reinterpret_cast<const char *>(arg));
                return;
            }
            wp->match_highlight[slot] = static_cast<int16_t>(id);
        }
        char_u *pat = skip_blanks(name_end);
        if (*pat == '\0') {
            emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(arg));
            return;
        }
        // Whatever character starts the pattern also closes it. The result points at that closing
        // character, or at the terminating zero when there is none.
        end = regex_skip_pattern(pat + 1, *pat, opt_global.p_magic, nullptr);
        if (!eap->skip) {
            // Testing *end first keeps end + 1 from reading past the terminating zero.
            if (*end != '\0' && !excmd_char_ends_cmd(*skip_blanks(end + 1))) {
                eap->error_message = "E488: Trailing characters";
                return;
            }
            if (*end != *pat) {
                emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(pat));
                return;
            }
            // For "/foo/" end is pat + 4, so 4 - 1 = 3 characters are copied from behind the
            // delimiter. The slot takes ownership of the copy once it has compiled; until then it
            // is freed here.
            char_u *text = str_dup_len(static_cast<size_t>(end - pat - 1), pat + 1);
            if (text == nullptr)
                return;
            wp->match_prog[slot].prog = regex_compile(text, opt_global.p_magic ? RE_MAGIC : 0);
            if (wp->match_prog[slot].prog == nullptr) {
                mem_free(text);
                emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(pat));
                return;
            }
            wp->match_pattern[slot] = text;
        }
        // Steps over the closing delimiter. An unclosed pattern gets this far when skipping, and
        // then end must stay on the zero.
        if (*end != '\0')
            end++;
    }
    eap->next_command = excmd_next_after_bar(end);
}

// Ends whichever redirection is active. File, register and variable have separate fields and each
// is tested or reset by itself, so a call with none active closes nothing.
void redir_stop(void)
{
    if (redir_state.redir_file != nullptr) {
        std::fclose(redir_state.redir_file);
        redir_state.redir_file = nullptr;
    }
    redir_state.redir_register = 0;
    // the text redirected to * or + goes to the clipboard once
    clipreg_send_pending();
    if (redir_state.redir_to_variable) {
        redir_to_var_end();
        redir_state.redir_to_variable = 0;
    }
}

// ":redir > file", ":redir @r", ":redir => var", ":redir END".
void ex_redir(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    if (strcasecmp(reinterpret_cast<char *>(arg), "END") == 0) {
        redir_stop();
        return;
    }
    if (*arg == '>') {
        // (no file is written from an insecure place or the sandbox; a
        // redirection under way goes on)
        if (excmd_refuse_insecure())
            return;
        // One ">" starts the file anew, ">>" adds to its end.
        const char *mode = "w";
        ++arg;
        if (*arg == '>') {
            ++arg;
            mode = "a";
        }
        arg = skip_blanks(arg);
        // The old file is closed before the new name is expanded and opened, so if either step
        // fails, output is no longer redirected at all.
        redir_stop();
        char_u *name = env_expand_vars_copy(arg);
        if (name == nullptr)
            return;
        excmd_halve_name_escapes(name);
        redir_state.redir_file = exfile_open(eap->bang, mode, name);
        mem_free(name);
        return;
    }
    if (*arg == '@') {
        redir_stop();
        ++arg;
        if (*arg == '\0')
            return;
        if (((*arg >= 'a' && *arg <= 'z') || (*arg >= 'A' && *arg <= 'Z')) || *arg == '*' || *arg == '"') {
            redir_state.redir_register = *arg++;
            if (arg[0] == '>' && arg[1] == '>') {
                arg += 2;
            } else if ((*arg == '\0' || (*arg == '>' && arg[1] == '\0'))
                       && ((redir_state.redir_register >= 'a' && redir_state.redir_register <= 'z')
                           || redir_state.redir_register == '*'
                           || redir_state.redir_register == '"')) {
                if (*arg == '>')
                    ++arg;
                reg_set_from_string(redir_state.redir_register, -1, 0,
                                    reinterpret_cast<const char_u *>(""));
            }
            if (*arg == '\0')
                return;
            // Text left over behind the name, as in "@ax", cancels the register chosen above, so
            // the error leaves no redirection running.
            redir_state.redir_register = 0;
        }
        emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(eap->arg));
        return;
    }
    if (arg[0] == '=' && arg[1] == '>') {
        arg += 2;
        int append = 0;
        if (*arg == '>') {
            ++arg;
            append = 1;
        }
        arg = skip_blanks(arg);
        redir_stop();
        // The flag is set when the variable was accepted; otherwise redir_stop would later finish
        // a redirection that never began.
        if (redir_to_var_begin(arg, append))
            redir_state.redir_to_variable = 1;
        return;
    }
    // No target was recognised, and redir_stop has not been called on this path, so a redirection
    // under way continues.
    emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(eap->arg));
}

// ":redraw": updates the screen now, all of it with "!", even while
// redrawing is held off.
void ex_redraw(excmd_arg_rec *eap)
{
    // Both holds on drawing, the block count and 'lazyredraw', are lifted for the draw and then
    // put back as they were, because a caller may still be counting on them.
    int16_t saved_block = redraw_block_count;
    int16_t saved_lz = opt_global.p_lz;
    redraw_block_count = 0;
    opt_global.p_lz = 0;
    view_scroll_to_cursor();
    // "!" takes precedence over an active Visual area when the level is chosen.
    screen_draw_pending(eap->bang ? 50 : normal_state.visual_active ? 20 : 0);
    if (statusline_state.title_needs_update)
        title_refresh();
    redraw_block_count = saved_block;
    opt_global.p_lz = saved_lz;
    msg_state.msg_line_has_text = 0;
    msg_state.msg_cursor_col = 0;
    // Without the flush the new screen could sit in the output buffer until later.
    term_flush_output();
}

// ":redrawstatus": redraws the status lines of the windows on the current
// buffer, of all windows with "!".
void ex_redrawstatus(excmd_arg_rec *eap)
{
    int16_t saved_block = redraw_block_count;
    int16_t saved_lz = opt_global.p_lz;
    redraw_block_count = 0;
    opt_global.p_lz = 0;
    // This decides which status lines are marked; the drawing itself happens below for both cases.
    if (eap->bang)
        screen_request_status_all();
    else
        screen_request_status_curbuf();
    screen_draw_pending(normal_state.visual_active ? 20 : 0);
    redraw_block_count = saved_block;
    opt_global.p_lz = saved_lz;
    term_flush_output();
}

// Longest single wait of a sleep, so that CTRL-C ends it soon.
constexpr int32_t SLEEP_STEP_MS = 1000;

// Shows the cursor and pending output before it waits, so the screen is current during the pause.
// A msec of zero or less skips the loop.
void sleep_interruptible(int64_t msec)
{
    term_cursor_show();
    term_flush_output();
    for (int64_t done = 0; !interrupt_flag && done < msec; done += SLEEP_STEP_MS) {
        // The last step is cut to what remains: 2500 ms is waited as 1000, 1000 and 500. Polling
        // after each step is what lets the loop condition see an interrupt.
        ui_sleep_ms(static_cast<int32_t>(msec - done < SLEEP_STEP_MS ? msec - done : SLEEP_STEP_MS), 1);
        ui_poll_interrupt();
    }
}

// ":[N]sleep [N][m]": waits N seconds (N milliseconds with "m").
void ex_sleep(excmd_arg_rec *eap)
{
    // The cursor is placed where the window has it, provided both its row and column are up to
    // date. Scrolled message lines push the window up: row 0, cursor row 3 and 5 scrolled lines
    // give -2, which is off the screen and is skipped.
    if (current_window->valid_flags & VALID_ROW && current_window->valid_flags & VALID_COL) {
        int row = current_window->row + current_window->cursor_row - msgscroll_state.msg_lines_scrolled;
        if (row >= 0)
            screen_place_cursor(row, current_window->col + current_window->cursor_col);
    }
    // The count starts as seconds and becomes milliseconds unless "m" follows: a count of 3 waits
    // 3000 ms, or 3 ms with "m". Sixty-four bits keep the multiplication from overflowing for
    // large line numbers.
    int64_t count = eap->address_count > 0 ? eap->last_line : 1;
    if (*eap->arg == '\0')
        count *= 1000;
    else if (*eap->arg != 'm') {
        emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(eap->arg));
        return;
    }
    sleep_interruptible(count);
}
