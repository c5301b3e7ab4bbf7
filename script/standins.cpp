// Stand-ins for the services of the script language that are not built yet.
// Each does the least its callers need and is declared in its owner's header;
// building the real function makes the link fail on the stand-in, which is
// deleted in the same change.
#include "core/message.h"
#include "script/debugger.h"
#include "script/eval.h"
#include "script/evalfunc.h"
#include "script/funcs.h"
#include "script/scriptid.h"
#include "script/vars.h"
#include "script/vvars.h"

int16_t current_script_id = 0;
int script_or_function_running() { return 0; }

int16_t debug_break_level = -1;

// The built-in functions: none yet.
const evalfunc_entry_rec evalfunc_table[1] = {{"", 0, 0, nullptr}};
const int evalfunc_table_size = 0;

pos_rec *pos_from_value(tv_rec *, int, int *) { return nullptr; }
