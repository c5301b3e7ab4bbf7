// The undo commands: ":undo" (one step, or to undo state N), ":redo", and
// ":earlier" and ":later" by steps or by time.
#include "excmd/cmdtable.h"

#include <cstdio>

#include "core/charclass.h"
#include "core/message.h"
#include "storage/undo.h"

void ex_undo(excmd_arg_rec *eap)
{
    if (eap->address_count == 1)
        undo_time(eap->last_line, 0, 1);
    else
        u_undo_command(1);
}

void ex_redo(excmd_arg_rec *) { u_redo_command(1); }

void ex_undo_time_travel(excmd_arg_rec *eap)
{
    int32_t count = 1;
    int seconds = 0;
    const char_u *p = eap->arg;
    if (*p != '\0') {
        if (!char_is_decimal_digit(*p)) {
            emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(eap->arg));
            return;
        }
        // A count too large for a number means "as far as it goes".
        int64_t n = 0;
        while (char_is_decimal_digit(*p)) {
            n = n * 10 + (*p++ - '0');
            if (n > INT32_MAX)
                n = INT32_MAX;
        }
        if (*p == 's' || *p == 'm' || *p == 'h') {
            seconds = 1;
            n *= *p == 'm' ? 60 : *p == 'h' ? 3600 : 1;
            ++p;
        }
        count = static_cast<int32_t>(n > INT32_MAX ? INT32_MAX : n);
        if (*p != '\0') {
            emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(eap->arg));
            return;
        }
    }
    undo_time(eap->command_index == CMD_earlier ? -count : count, seconds, 0);
}
