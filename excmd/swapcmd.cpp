// The swap-file commands: ":swapname" shows it, ":preserve" writes the
// whole buffer into it and ":recover" rebuilds the buffer from one.
#include "core/main.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "excmd/cmdtable.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/recover.h"

// Shows the current buffer's swap-file name, or "No swap file".
void ex_swapname(excmd_arg_rec *)
{
    const bf_file_rec *bf = current_buffer->line_store.block_file;
    if (bf == nullptr || bf->name == nullptr)
        msg_show("No swap file");
    else
        msg_show(bf->name);
}

// Marks the current buffer preserved and writes all its text to the swap
// file, with "File preserved" or the error.
void ex_preserve(excmd_arg_rec *)
{
    current_buffer->flags |= BF_PRESERVED;
    ml_preserve_buffer(current_buffer, 1);
}

// Recovers the current buffer (named by the argument when there is one)
// from its swap file, unless its changes may not be dropped.
void ex_recover(excmd_arg_rec *eap)
{
    main_state.recovering_swap = 1;
    if (!buf_refuse_abandon_changed(opt_global.p_awa, 1, eap->bang, 0, current_buffer)
        && (*eap->arg == '\0' || buf_set_file_name(1, eap->arg, eap->arg, current_buffer) == OK))
        swap_recover_buffer();
    main_state.recovering_swap = 0;
}
