// Stand-ins for the services of the script language that are not built yet.
// Each does the least its callers need and is declared in its owner's header;
// building the real function makes the link fail on the stand-in, which is
// deleted in the same change.
#include "core/message.h"
#include "script/debugger.h"
#include "script/eval.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/funcs.h"
#include "script/scriptid.h"
#include "script/vars.h"
#include "script/value.h"
#include "script/vvars.h"

int16_t current_script_id = 0;
int script_or_function_running() { return 0; }
