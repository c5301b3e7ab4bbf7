// Weak stand-ins for services of other areas that the GUI drawing, fonts,
// input buffer and key code depend on; each does the least and is replaced
// by the owner's real definition at link time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/filename.h"
#include "core/garray.h"
#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/selection.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "excmd/shell.h"
#include "excmd/source.h"
#include "host/host.h"
#include "platform/gui.h"
#include "platform/gui_cursor.h"
#include "platform/gui_loop.h"
#include "platform/gui_scrollbar.h"
#include "platform/gui_window.h"
#include "platform/os_services.h"
#include "script/eval.h"

// ---- GUI state and loop --------------------------------------------------
JUB_STANDIN void gui_refresh_scrollbars(int) {}
JUB_STANDIN void gui_refresh_bottom_scrollbar(int) {}
JUB_STANDIN shape_entry_rec shape_table[SHAPE_COUNT] = {};
JUB_STANDIN int shape_index_for_mode(int) { return 0; }
JUB_STANDIN void os_sleep_ms(int32_t msec)
{
    struct timespec ts = {msec / 1000, (long)(msec % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}
JUB_STANDIN void os_poll_interrupt() {}

// ---- screen ------------------------------------------------------------
JUB_STANDIN void clip_clear_in_rows(int, int) {}
JUB_STANDIN void clip_redraw_in_cells(int, int, int) {}
JUB_STANDIN void clip_modeless_rows_scrolled(int) {}

// ---- options -------------------------------------------------------------


// ---- core services ---------------------------------------------------------

// ---- typeahead, shell, scripts -----------------------------------------------
JUB_STANDIN int shell_run_for_ex(const char_u *, int) { return 0; }
JUB_STANDIN int source_runtime(const char_u *, int) { return 0; }
JUB_STANDIN char_u *eval_global_var_string(const char_u *) { return nullptr; }
JUB_STANDIN int eval_global_var_exists(const char_u *) { return 0; }
