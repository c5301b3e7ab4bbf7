// ":echo" and ":echon": evaluate expressions and show their values.
#include "core/charclass.h"
#include "core/message.h"
#include "core/memory.h"
#include "display/input.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "script/echo.h"
#include "script/eval.h"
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
            p = msg_put_char_printable(echo_highlight_attr, p);
        }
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
            break;
        }
        // The value is no root of the collector: hold it off while the
        // output may wait for a key at the more prompt.
        ++eval_busy_depth;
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
            char_u *s = echo_string(&tv, ++gc_copy_id, numbuf, &tofree);
            if (s != nullptr)
                echo_text(s, &cleared);
            mem_free(tofree);
        }
        clear_tv(&tv);
        --eval_busy_depth;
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
