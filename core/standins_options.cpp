// Weak stand-ins for what the option code uses of services that other
// subsystems provide; each does the least, and the owner's definition
// replaces it at link time. Also the default (empty) option hooks.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_intern.h"
#include "display/termout.h"


JUB_STANDIN int16_t current_script_id;
JUB_STANDIN int16_t sandbox_depth;
JUB_STANDIN int16_t secure_level;
JUB_STANDIN int16_t visual_active;
JUB_STANDIN pos_rec visual_start;


JUB_STANDIN int virtedit_in_effect(void) { return 0; }
JUB_STANDIN void hist_drop_key_setting(void) {}




JUB_STANDIN void opt_show_options(int, int) {}
JUB_STANDIN void opt_show_one(int, int) {}

JUB_STANDIN int win_min_lines_needed(void) { return 2; }
JUB_STANDIN int win_height_of(window_rec *) { return p_lines > 2 ? p_lines - 2 : 1; }
JUB_STANDIN int win_width_of(window_rec *) { return p_co; }

JUB_STANDIN const char *opt_hook_display(int, int) { return nullptr; }
JUB_STANDIN const char *opt_hook_editing(int, int) { return nullptr; }
JUB_STANDIN const char *opt_hook_excmd(int, int) { return nullptr; }
