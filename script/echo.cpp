// The :echo family: ":echo" and ":echon" show values, ":echohl" sets their
// highlighting, ":echomsg" and ":echoerr" give them as a message or an
// error, ":execute" runs them as command lines.
#include <cstring>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/message.h"
#include "core/memory.h"
#include "display/input.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "display/termout.h"
#include "syntax/highlight.h"
#include "script/echo.h"
#include "script/eval.h"
#include "script/evalsvc.h"
#include "script/funcs.h"

int16_t echo_highlight_attr;

// Writes one value's display form; a line feed or carriage return first
// clears the rest of the screen after the message (once per command).
static void echo_text(const char_u *p, int *cleared)
{
    while (*p != 0 && !interrupt_flag) {
        if (*p == '\n' || *p == '\r' || *p == '\t') {
            if (*p != '\t' && !*cleared) {
                msg_clear_to_end();
                *cleared = 1;
            }
            msg_put_char_attr(*p, echo_highlight_attr);
            ++p;
        } else {
            p = msg_put_printable_run(echo_highlight_attr, p);
        }
    }
}

// Passes the expressions after one whose evaluation an exception ended,
// only parsing them, so that *arg ends where the command ends.
static void continue_after_abort(char_u **arg)
{
    *arg = skip_blanks(*arg);
    while (**arg != 0 && **arg != '|' && **arg != '\n') {
        char_u *end = expr_end_after_abort(*arg);
        if (end == nullptr)
            return;
        *arg = skip_blanks(end);
    }
}

// ":echo" shows its values separated by blanks as a new message; ":echon"
// joins them where the message is. Skipped commands only parse.
void ex_echo_variants(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    int echon = eap->command_index == CMD_echon;
    int skip = eap->skip != 0;
    int first = 1;
    int cleared = 0;
    if (skip)
        ++msg_state.emsg_eval_skip_count;
    while (*arg != 0 && *arg != '|' && *arg != '\n' && !interrupt_flag) {
        char_u *start = arg;
        tv_rec tv = {};
        if (expr_parse_ternary(&arg, &tv, !skip) == EVAL_FAIL) {
            if (!script_must_abort())
                emsg_show_str("E15: Invalid expression: %s", reinterpret_cast<const char *>(start));
            if (!skip && expr_failure_keeps_line() && (arg = expr_end_after_abort(start)) != nullptr)
                continue_after_abort(&arg);   // the line goes on
            if (arg == nullptr)
                arg = start;
            break;
        }
        // The value is no root of the collector: hold it off while the
        // output may wait for a key at the more prompt.
        ++value_state.eval_busy_depth;
        if (!skip) {
            if (first) {
                if (!echon)
                    msg_begin();
            } else if (!echon) {
                msg_put_char_attr(' ', echo_highlight_attr);
            }
            first = 0;
            char_u numbuf[NUMBUFLEN];
            char_u *tofree = nullptr;
            char_u *s = echo_string(&tv, ++value_state.gc_copy_id, numbuf, &tofree);
            if (s != nullptr)
                echo_text(s, &cleared);
            mem_free(tofree);
        }
        clear_tv(&tv);
        --value_state.eval_busy_depth;
        arg = skip_blanks(arg);
    }
    eap->next_command = excmd_next_after_bar(arg);
    if (skip) {
        --msg_state.emsg_eval_skip_count;
    } else {
        if (!cleared)
            msg_clear_to_end();
        if (!echon)
            msg_finish();
    }
}

// ":echohl": the highlight group of the following echoes ("None" or an
// unknown name: plain).
void ex_echohl(excmd_arg_rec *eap)
{
    int id = hl_group_id_by_name(eap->arg);
    echo_highlight_attr = static_cast<int16_t>(id == 0 ? 0 : hl_group_attr(id));
}

// ":echomsg", ":echoerr" and ":execute": the values' texts joined by
// blanks become a message, an error or command lines. Nothing happens when
// one expression fails.
void ex_echo_exec_variants(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    int ok = 1;
    grow_array_rec ga;
    grow_array_init_sized(1, 80, &ga);
    if (eap->skip)
        ++msg_state.emsg_eval_skip_count;
    while (*arg != 0 && *arg != '|' && *arg != '\n') {
        char_u *start = arg;
        tv_rec tv = {};
        if (expr_parse_ternary(&arg, &tv, !eap->skip) == EVAL_FAIL) {
            if (!script_must_abort())
                emsg_show_str("E15: Invalid expression: %s", reinterpret_cast<const char *>(start));
            if (!eap->skip && expr_failure_keeps_line() && (arg = expr_end_after_abort(start)) != nullptr)
                continue_after_abort(&arg);   // the line goes on
            if (arg == nullptr)
                arg = start;
            ok = 0;
            break;
        }
        if (!eap->skip) {
            const char_u *s = get_tv_string_or_empty(&tv);
            size_t len = std::strlen(reinterpret_cast<const char *>(s));
            // The joined text is counted in 32 bits; a longer one is out of memory.
            if (len > static_cast<size_t>(INT32_MAX - 2 - ga.count)
                || !grow_array_reserve(static_cast<int>(len) + 2, &ga)) {
                clear_tv(&tv);
                ok = 0;
                break;
            }
            char_u *data = static_cast<char_u *>(ga.data);
            if (ga.count > 0)
                data[ga.count++] = ' ';
            std::memcpy(data + ga.count, s, len + 1);
            ga.count = static_cast<int32_t>(ga.count + static_cast<int32_t>(len));
        }
        clear_tv(&tv);
        arg = skip_blanks(arg);
    }
    if (ok && ga.data != nullptr) {
        char_u *text = static_cast<char_u *>(ga.data);
        if (eap->command_index == CMD_echomsg) {
            msg_show_attr(echo_highlight_attr, text);
            term_flush_output();
        } else if (eap->command_index == CMD_echoerr) {
            int16_t saved = msg_state.emsg_was_shown;
            emsg_show(text);
            if (!script_must_abort())
                msg_state.emsg_was_shown = saved;
        } else {
            excmd_run_lines(EXRUN_NO_WAIT | EXRUN_VERBOSE_ERRORS, text,
                            reinterpret_cast<excmd_line_getter>(eap->line_getter), eap->getter_cookie);
        }
    }
    grow_array_clear(&ga);
    if (eap->skip)
        --msg_state.emsg_eval_skip_count;
    eap->next_command = excmd_next_after_bar(arg);
}
