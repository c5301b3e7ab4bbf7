// Least stand-ins for the script services used at start-up.
#include "script/vvars.h"

JUB_STANDIN void vvar_set_string(int, const char_u *, int) {}
JUB_STANDIN void script_startup_init(void) {}
