// The autocommand commands ":autocmd", ":augroup" and ":doautocmd".
#include "core/message.h"
#include "excmd.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "storage/autocmd.h"
#include "storage/modeline.h"

// ":autocmd" and ":augroup"; a local rc file read with 'secure' may define
// no autocommands, which would run its commands later, outside the check.
void ex_autocmd_augroup(excmd_arg_rec *eap)
{
    if (secure_level > 0) {
        secure_level = 2;
        eap->error_message = "E12: Command not allowed from exrc/jubrc in current dir or tag search";
        return;
    }
    if (eap->command_index == CMD_autocmd)
        au_do_autocmd(eap->bang, eap->arg);
    else
        augroup_define_or_list(eap->bang, eap->arg);
}

// ":doautocmd": the events, then the modelines again (the commands may have
// changed options they set).
void ex_doautocmd(excmd_arg_rec *eap)
{
    au_run_doautocmd(1, eap->arg);
    modeline_check_buffer(0);
}
