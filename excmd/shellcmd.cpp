// Shell commands of the Ex commands: ":!cmd" with the "!" of the previous
// command, ":write !cmd" feeding lines to a command, the redirections of a
// command line, and the refusals in restricted mode, the sandbox and
// insecure places.
#include "excmd/shell.h"

#include <cstdio>
#include <cstring>

#include "core/dialog.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/msgscroll.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/lineedit.h"
#include "editing/operator.h"
#include "editing/typeahead.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "platform/os_services.h"
#include "storage/bufedit.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "script/funcs.h"
#include "storage/fileread.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"
#include "storage/filewrite.h"

static char_u *shell_prev_cmd;   // the last command run, for "!"

int excmd_refuse_restricted(void)
{
    if (!main_state.restricted_mode)
        return 0;
    emsg_show("E145: Shell commands not allowed in rjub");
    return 1;
}

int excmd_refuse_insecure(void)
{
    if (secure_level > 0) {
        secure_level = 2;
        emsg_show("E12: Command not allowed from exrc/jubrc in current dir or tag search");
        return 1;
    }
    if (sandbox_depth > 0) {
        emsg_show("E48: Not allowed in sandbox");
        return 1;
    }
    return 0;
}

char_u *shell_append_redirection(const char_u *cmd, const char_u *redir, const char_u *fname)
{
    char_u *quoted = shell_quote_word(fname);
    if (quoted == nullptr)
        return nullptr;
    const char *r = redir != nullptr ? reinterpret_cast<const char *>(redir) : ">";
    size_t len = std::strlen(reinterpret_cast<const char *>(cmd)) + std::strlen(r)
                 + std::strlen(reinterpret_cast<char *>(quoted)) + 3;
    char_u *line = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
    if (line != nullptr) {
        const char *percent = std::strstr(r, "%s");
        if (percent != nullptr) {
            std::snprintf(reinterpret_cast<char *>(line), len, "%s %.*s%s%s", reinterpret_cast<const char *>(cmd),
                          static_cast<int>(percent - r), r, reinterpret_cast<char *>(quoted), percent + 2);
        } else {
            std::snprintf(reinterpret_cast<char *>(line), len, "%s %s%s", reinterpret_cast<const char *>(cmd), r,
                          reinterpret_cast<char *>(quoted));
        }
    }
    mem_free(quoted);
    return line;
}

char_u *shell_build_redirected_cmd(const char_u *cmd, const char_u *infile, const char_u *outfile)
{
    if (infile == nullptr && outfile == nullptr)
        return str_dup(cmd);
    // The command goes in a subshell, so that the redirections apply to all
    // of it ("a; b", "a | b", "a && b"); the line break ends a comment.
    char_u *quoted = nullptr;
    if (infile != nullptr && (quoted = shell_quote_word(infile)) == nullptr)
        return nullptr;
    const char *c = reinterpret_cast<const char *>(cmd);
    size_t len = std::strlen(c) + (quoted != nullptr ? std::strlen(reinterpret_cast<char *>(quoted)) : 0) + 8;
    char_u *line = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
    if (line != nullptr)
        std::snprintf(reinterpret_cast<char *>(line), len, "(%s\n)%s%s", c, quoted != nullptr ? " <" : "",
                      quoted != nullptr ? reinterpret_cast<char *>(quoted) : "");
    mem_free(quoted);
    if (line == nullptr || outfile == nullptr)
        return line;
    char_u *full = shell_append_redirection(line, opt_global.p_srr, outfile);
    mem_free(line);
    return full;
}

int shell_run_for_ex(const char_u *cmd, int flags)
{
    if (excmd_refuse_restricted() || excmd_refuse_insecure())
        return -1;
    msg_put_char('\r');
    msg_put_char('\n');
    if (opt_global.p_warn && msg_state.msg_quiet_level == 0) {
        for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next)
            if (buf_is_modified(buf)) {
                msg_put_str("[No write since last change]\n");
                break;
            }
    }
    int result = os_run_shell(0x04 | flags, cmd);
    filestatus_state.timestamps_check_pending = 1;
    if (os_shell_waited_for_enter) {
        // The output was read on the terminal: no second prompt, and the
        // screen starts afresh, so that a message after the command (the
        // first error of ":make") stands alone on the command line.
        msgscroll_state.msg_enter_pending = 0;
        screen_clear_now();
        screen_request_redraw_all(50);
    }
    au_fire_event(EVENT_SHELLCMDPOST, 0, nullptr, nullptr, current_buffer);
    return result;
}

// The end of the expanded stretch of arg that starts at s, or NULL when
// none starts there.
static const char_u *expanded_span_at(const grow_array_rec *spans, const char_u *arg, const char_u *s)
{
    if (spans == nullptr)
        return nullptr;
    const auto *span = static_cast<const excmd_span_rec *>(spans->data);
    for (int i = 0; i < spans->count; ++i)
        if (arg + span[i].start == s && span[i].end > span[i].start)
            return arg + span[i].end;
    return nullptr;
}

// Expands "!" in the argument to the previous command ("\!" is a plain
// "!"); with force the previous command comes first. What file-name
// expansion put in (the stretches in spans) is taken as it is: a name is
// never scanned for "!". The new command, or NULL after E34 or when out
// of memory.
static char_u *expand_previous_command(const char_u *arg, const grow_array_rec *spans, int force)
{
    grow_array_rec out;
    grow_array_init_sized(1, 80, &out);
    auto add = [&](const char_u *s, size_t n) {
        if (!grow_array_reserve(static_cast<int>(n) + 1, &out))
            return false;
        std::memcpy(static_cast<char_u *>(out.data) + out.count, s, n);
        out.count = static_cast<int32_t>(out.count + n);
        static_cast<char_u *>(out.data)[out.count] = '\0';
        return true;
    };
    add(reinterpret_cast<const char_u *>(""), 0);
    int insert_prev = force;
    for (const char_u *p = arg;;) {
        if (insert_prev) {
            if (shell_prev_cmd == nullptr) {
                emsg_show("E34: No previous command");
                grow_array_clear(&out);
                return nullptr;
            }
            if (!add(shell_prev_cmd, std::strlen(reinterpret_cast<char *>(shell_prev_cmd))))
                break;
        }
        insert_prev = 0;
        const char_u *s = p;
        while (*s != '\0') {
            const char_u *span_end = expanded_span_at(spans, arg, s);
            if (span_end != nullptr) {
                s = span_end;
                continue;
            }
            if (*s == '\\' && s[1] == '!' && expanded_span_at(spans, arg, s + 1) == nullptr) {
                add(p, static_cast<size_t>(s - p));
                p = s + 1;
                s += 2;
                continue;
            }
            if (*s == '!') {
                insert_prev = 1;
                break;
            }
            ++s;
        }
        add(p, static_cast<size_t>(s - p));
        if (!insert_prev)
            break;
        p = s + 1;
    }
    char_u *text = str_dup(static_cast<char_u *>(out.data));
    grow_array_clear(&out);
    return text;
}

// The command of ":!" and ":w !": "!" replaced by the previous command
// (which it then becomes), in 'shellquote'. The text to run (to be freed
// when it is not *cmd_out), or NULL.
static char_u *bang_command_text(const excmd_arg_rec *eap, int force, char_u **cmd_out)
{
    char_u *cmd = expand_previous_command(eap->arg, eap->expanded_spans, force);
    if (cmd == nullptr)
        return nullptr;
    mem_free(shell_prev_cmd);
    shell_prev_cmd = cmd;
    *cmd_out = cmd;
    if (operator_state.bang_redo_pending) {
        redobuf_add_literal(static_cast<int>(std::strlen(reinterpret_cast<char *>(cmd))), cmd);
        redobuf_add_key('\n');
        operator_state.bang_redo_pending = 0;
    }
    if (opt_global.p_shq == nullptr || *opt_global.p_shq == '\0')
        return cmd;
    size_t len = std::strlen(reinterpret_cast<char *>(cmd)) + 2 * std::strlen(reinterpret_cast<char *>(opt_global.p_shq)) + 1;
    char_u *run = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
    if (run != nullptr)
        std::snprintf(reinterpret_cast<char *>(run), len, "%s%s%s", reinterpret_cast<char *>(opt_global.p_shq),
                      reinterpret_cast<char *>(cmd), reinterpret_cast<char *>(opt_global.p_shq));
    return run;
}

void shell_bang_command(int address_count, excmd_arg_rec *eap, int force, int with_input, int with_output)
{
    if (excmd_refuse_restricted() || excmd_refuse_insecure())
        return;
    if (address_count == 0)
        buf_write_all_if_autowrite();
    char_u *cmd = nullptr;
    char_u *run = bang_command_text(eap, force, &cmd);
    if (run == nullptr)
        return;
    if (address_count == 0) {
        msg_begin();
        msg_put_char(':');
        msg_put_char('!');
        msg_put_printable(cmd);
        msg_clear_to_end();
        shell_run_for_ex(run, 0);
    } else {
        shell_filter_lines(eap->first_line, eap->last_line, eap, run, with_input, with_output);
        au_fire_event(EVENT_SHELLFILTERPOST, 0, nullptr, nullptr, current_buffer);
    }
    if (run != cmd)
        mem_free(run);
}

// Reads the output file below line2 and, for a filter, deletes the old
// lines line1..line2 (their marks move to the new lines). FALSE when the
// output could not be read.
static int read_filter_output(linenr_t line1, linenr_t line2, excmd_arg_rec *eap, const char_u *otmp,
                              int with_input)
{
    linenr_t linecount = line2 - line1 + 1;
    buffer_rec *buf = current_buffer;
    linenr_t before = current_buffer->line_store.line_count;
    if (file_read_into_buffer(line2, 0, MAXLNUM, eap, READ_FILTER, otmp, otmp) == FAIL) {
        if (!script_must_abort()) {
            msg_put_char('\n');
            emsg_show_str("E485: Can't read file %s", reinterpret_cast<const char *>(otmp));
        }
        return 0;
    }
    // FilterReadPost went to another buffer (or wiped this one): the old
    // lines are not deleted from whatever buffer is current now. The
    // caller reports E135.
    if (current_buffer != buf || !buf_exists(buf))
        return 0;
    linenr_t read_count = current_buffer->line_store.line_count - before;
    if (with_input) {
        if (cmdmod.keepmarks || opt_global.p_cpo == nullptr || std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'R') == nullptr) {
            // (the folds and diff blocks take the old lines as deleted
            // and the new ones as inserted: moved over the folds between,
            // the folds of the old lines would no longer be in order)
            if (read_count >= linecount) {
                mark_shift_positions(line1, line2, linecount, 0);
            } else {
                if (read_count > 0)
                    mark_shift_positions(line1, line1 + read_count - 1, linecount, 0);
                mark_shift_positions(line1 + read_count, line2, MAXLNUM, 0);
            }
        }
        current_window->cursor.lnum = line1;
        current_window->cursor.col = 0;
        lines_delete_at_cursor(linecount, 1);
        current_buffer->changed_start_mark.lnum -= linecount;
        current_buffer->changed_end_mark.lnum -= linecount;
        if (read_no_eol_lnum != 0)
            read_no_eol_lnum -= linecount;
        if (current_buffer->changed_start_mark.lnum < 1)
            current_buffer->changed_start_mark.lnum = 1;
        if (current_buffer->changed_end_mark.lnum < 1)
            current_buffer->changed_end_mark.lnum = 1;
    } else {
        linecount = current_buffer->changed_end_mark.lnum - current_buffer->changed_start_mark.lnum + 1;
        current_window->cursor.lnum = current_buffer->changed_end_mark.lnum;
    }
    cursor_line_begin(1);
    if (linecount > opt_global.p_report) {
        if (with_input) {
            char text[80];
            std::snprintf(text, sizeof text, "%ld lines filtered", static_cast<long>(linecount));
            if (msg_show(text) && !msg_state.msg_keep_scroll)
                msg_keep_set(0, reinterpret_cast<const char_u *>(text));
        } else {
            msg_report_line_count(linecount);
        }
    }
    return 1;
}

// "shell returned N" for a command that ended with status N: a plain
// message, as after ":!", not an error (a filter such as "grep" ends with
// a non-zero status when it found nothing).
static void show_shell_status(int status)
{
    char text[40];
    std::snprintf(text, sizeof text, "shell returned %d", status);
    msg_show(text);
}

void shell_filter_lines(linenr_t line1, linenr_t line2, excmd_arg_rec *eap, const char_u *cmd, int with_input,
                        int with_output)
{
    if (*cmd == '\0')
        return;
    buffer_rec *old_buffer = current_buffer;
    pos_rec cursor_save = current_window->cursor;
    current_window->cursor.lnum = line1;
    current_window->cursor.col = 0;
    char_u *itmp = nullptr, *otmp = nullptr, *cmd_line = nullptr;
    int waiting = 0;
    if ((with_input && (itmp = os_temp_file_name()) == nullptr)
        || (with_output && (otmp = os_temp_file_name()) == nullptr)) {
        emsg_show("E483: Can't get temp file name");
        goto done;
    }
    ++msg_state.msg_no_enter_count;
    waiting = 1;
    if (with_input && file_write_lines(line1, line2, 0, 1, 0, 1, eap, itmp, itmp, current_buffer) == FAIL) {
        msg_put_char('\n');
        --msg_state.msg_no_enter_count;
        waiting = 0;
        if (!script_must_abort())
            emsg_show_str("E482: Can't create file %s", reinterpret_cast<const char *>(itmp));
        goto done;
    }
    if (current_buffer != old_buffer)
        goto done;
    if (!with_output)
        msg_put_char('\n');
    cmd_line = shell_build_redirected_cmd(cmd, itmp, otmp);
    if (cmd_line == nullptr)
        goto done;
    {
        int status = os_run_shell(0x04 | 0x10, cmd_line);
        filestatus_state.timestamps_check_pending = 1;
        interrupt_flag = 0;
        // Whatever the exit value, a shell that ran gives its output (a
        // "not found" or "diff" and "grep" ending with 1 too). A filter
        // keeps the lines when the shell could not run or a signal ended
        // it (what it wrote may be cut short); ":read !" then reads what
        // there is.
        if (os_shell_end == SHELL_END_NOT_RUN || (with_input && os_shell_end != SHELL_END_EXITED)) {
            current_window->cursor = cursor_save;
            --msg_state.msg_no_enter_count;
            waiting = 0;
            show_shell_status(status);
            goto done;
        }
        // A command that ran gives its output, also when it ends with a
        // non-zero status (as "diff" or "grep" do).
        if (with_output && !u_save_range(line2, line2 + 1)) {
            current_window->cursor = cursor_save;
            goto done;
        }
        if (with_output) {
            if (!read_filter_output(line1, line2, eap, otmp, with_input) && current_buffer == old_buffer)
                current_window->cursor = cursor_save;
        } else if (current_buffer == old_buffer) {
            current_window->cursor = cursor_save;
        }
        --msg_state.msg_no_enter_count;
        waiting = 0;
        if (status != 0)
            show_shell_status(status);
    }
done:
    if (waiting)
        --msg_state.msg_no_enter_count;
    if (current_buffer != old_buffer)
        emsg_show("E135: *Filter* Autocommands must not change current buffer");
    mem_free(cmd_line);
    if (itmp != nullptr) {
        os_delete_file(itmp);
        mem_free(itmp);
    }
    if (otmp != nullptr) {
        os_delete_file(otmp);
        mem_free(otmp);
    }
}

void ex_bang(excmd_arg_rec *eap) { shell_bang_command(eap->address_count, eap, eap->bang, 1, 1); }

void shell_write_to_command(excmd_arg_rec *eap)
{
    if (excmd_refuse_restricted() || excmd_refuse_insecure())
        return;
    if (*eap->arg == '\0')
        return;
    char_u *tmp = os_temp_file_name();
    if (tmp == nullptr) {
        emsg_show("E483: Can't get temp file name");
        return;
    }
    if (file_write_lines(eap->first_line, eap->last_line, 0, 1, 0, 1, eap, tmp, tmp, current_buffer) == FAIL) {
        emsg_show_str("E482: Can't create file %s", reinterpret_cast<const char *>(tmp));
    } else {
        char_u *cmd = nullptr;
        char_u *run = bang_command_text(eap, 0, &cmd);
        char_u *line = run != nullptr ? shell_build_redirected_cmd(run, tmp, nullptr) : nullptr;
        if (line != nullptr) {
            shell_run_for_ex(line, 0);
            mem_free(line);
        }
        if (run != cmd)
            mem_free(run);
    }
    os_delete_file(tmp);
    mem_free(tmp);
}
