// Least stand-ins for the editing services that start-up and the main loop
// call before their own modules exist.
#include <cstring>

#include "core/main.h"
#include "display/input.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "platform/gui.h"
#include "platform/gui_loop.h"

JUB_STANDIN FILE *script_in_files[SCRIPT_IN_LEVELS];
JUB_STANDIN FILE *script_out_file;
JUB_STANDIN int typeahead_push_for_script(void) { return 1; }

// Waits for input and drops it; gives up like a failing input device
// after 1000 waits that brought nothing.
JUB_STANDIN int typeahead_get_key(void)
{
    static int failures;
    if (gui_wait_input(-1)) {
        failures = 0;
        ui_input_clear();
        return 0;
    }
    if (++failures >= 1000) {
        std::strcpy(reinterpret_cast<char *>(io_buffer), "Jub: Error reading input, exiting...\n");
        main_exit_fatal();
    }
    return 0;
}
JUB_STANDIN int typeahead_key_available(void) { return 0; }
JUB_STANDIN int stuffbuf_is_empty(void) { return 1; }
JUB_STANDIN void stuffbuf_add_string(const char_u *) {}
JUB_STANDIN void stuffbuf_add_key(int) {}

JUB_STANDIN int16_t op_pending;
JUB_STANDIN int16_t visual_active;
JUB_STANDIN int16_t insert_restart_cmd;
JUB_STANDIN void normal_cmd_index_build(void) {}
JUB_STANDIN void normal_execute_command(int, oparg_rec *) { typeahead_get_key(); }
JUB_STANDIN void oparg_clear(oparg_rec *oap) { std::memset(oap, 0, sizeof *oap); }
JUB_STANDIN int insertmode_may_restart(void) { return 0; }
JUB_STANDIN void scrollbind_sync_others(int32_t, int32_t) {}

JUB_STANDIN void reg_init_all(void) {}
JUB_STANDIN void map_add_defaults(void) {}
