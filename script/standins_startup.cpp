// Least stand-ins for the script services used at start-up.
#include "script/vvars.h"

JUB_STANDIN void vvar_set_string(int, const char_u *, int) {}
JUB_STANDIN void script_startup_init(void) {}

#include "script/debugger.h"

JUB_STANDIN int16_t debug_break_level = -1;
