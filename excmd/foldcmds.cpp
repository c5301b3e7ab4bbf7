// The fold commands of the command line: ":fold", ":foldopen",
// ":foldclose", ":folddoopen" and ":folddoclosed".
#include <cstring>

#include "display/fold.h"
#include "display/window.h"
#include "excmd/cmdtable.h"
#include "excmd/substitute.h"
#include "storage/linestore.h"

// Creates a fold over the range, provided that the check allows changing folds by hand.
void ex_fold(excmd_arg_rec *eap)
{
    if (fold_edit_allowed_check(1))
        fold_add_manual(eap->first_line, eap->last_line);
}

void ex_fold_open_close(excmd_arg_rec *eap)
{
    // Shared by both commands; any command index other than CMD_foldopen closes.
    fold_open_close_lines(eap->first_line, eap->last_line, eap->command_index == CMD_foldopen, eap->bang, 0);
}

void ex_fold_do(excmd_arg_rec *eap)
{
    // Lines are picked in a first pass and the command runs afterwards, so folds it opens or
    // closes don't alter the choice. The marks are cleared before and after.
    int want_closed = eap->command_index == CMD_folddoclosed;
    ml_unflag_all_lines();
    for (linenr_t l = eap->first_line; l <= eap->last_line; l++)
        if (fold_closed_at(l, nullptr, nullptr) == want_closed)
            ml_flag_line(l);
    global_execute(eap->arg);
    ml_unflag_all_lines();
}
