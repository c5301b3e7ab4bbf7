// CTRL-W in Normal mode: the window command of the key typed after it.
#include "display/window.h"
#include "editing/normal.h"

void normal_window_cmd(cmdarg_rec *cap)
{
    if (!oparg_cancel_if_pending(cap->oparg))
        win_ctrl_w_dispatch(cap->second_key, 0, cap->count);
}
