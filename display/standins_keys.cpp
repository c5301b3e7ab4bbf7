// Weak stand-ins for the services the key codes, the terminal selection and
// the input buffer use from the typeahead, mappings, terminal output,
// options and scripts; each does the least until its owner lands.
#include <cstring>

#include "core/main.h"
#include "core/option.h"
#include "display/termout.h"
#include "editing/mapping.h"
#include "editing/typeahead.h"
#include "platform/gui.h"
#include "script/scriptid.h"

JUB_STANDIN int16_t current_script_id = 0;
JUB_STANDIN void map_recheck_key_codes() {}
JUB_STANDIN int script_or_function_running() { return 0; }
