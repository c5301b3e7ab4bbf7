// The command-line editor's behaviour that depends on the screen: removing
// the wild menu, walking menus and directories with the cursor keys while
// it is shown, and incremental search.
#include <cstring>

#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"

void cmdline_wildmenu_remove(void)
{
    int16_t typed = key_typed;
    if (wildmenu_state == 2) {
        --msg_state.cmdline_first_row;
        cmdline_redraw();
    } else if (wildmenu_saved_laststatus != -1) {
        p_ls = wildmenu_saved_laststatus;
        p_wmh = wildmenu_saved_winminheight;
        win_update_last_status(0);
        cmdline_state_rec saved;
        cmdline_state_save(&saved);
        screen_draw_pending(REDRAW_LINES);
        cmdline_state_restore(&saved);
        cmdline_redraw();
        wildmenu_saved_laststatus = -1;
    } else {
        screen_request_status_all();
        screen_draw_pending_status();
    }
    key_typed = typed;
    wildmenu_state = 0;
}
