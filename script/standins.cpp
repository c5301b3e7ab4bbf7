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

// Built-in functions whose subsystems do not serve them yet: each gives
// the "not available" result of its kind (an empty List
// or Dictionary, the Number 0 or its failure value) and reads nothing;
// those that would change files, run programs or queue input refuse first
// where that is not allowed.
static void set_empty_list(tv_rec *rettv) { list_create_in_value(rettv); }

void f_spellsuggest(tv_rec *, tv_rec *rettv) { set_empty_list(rettv); }

