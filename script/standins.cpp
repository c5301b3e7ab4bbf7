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

int exc_from_error_message(int severe, int *ignore, const char_u *msg)
{
    (void)severe, (void)ignore, (void)msg;
    return 0;
}

int16_t current_script_id = 0;
int script_or_function_running() { return 0; }

char_u *eval_global_var_string(const char_u *) { return nullptr; }
int eval_global_var_exists(const char_u *) { return 0; }

void vvar_set_string(int, const char_u *, int) {}
void script_startup_init(void) {}
int16_t debug_break_level = -1;
char_u *get_var_string_by_name(const char_u *) { return nullptr; }
void redir_to_var_append(int, const char_u *) {}

int script_must_abort(void) { return 0; }

char_u *vvar_get_string(int) { return nullptr; }

// Variables and functions: none exist yet.
dict_rec global_vars_dict;
grow_array_rec script_vars_table;
func_call_rec *current_func_call;

dict_item_rec *var_lookup(const char_u *, hash_table_rec **) { return nullptr; }

void func_ref(const char_u *) {}
void func_unref(const char_u *) {}
int func_name_prefix_length(const char_u *) { return 0; }
char_u *funcref_resolve_name(char_u *name, int *) { return name; }

// No function exists yet.
int func_call_dispatch(char_u *name, int len, tv_rec *rettv, int, tv_rec *, linenr_t, linenr_t,
                       int *, int evaluate, dict_rec *)
{
    if (!evaluate)
        return 1;
    rettv->type = TV_NUMBER;
    rettv->vval.number = 0;
    char_u c = name[len];
    name[len] = 0;
    emsg_show_str("E117: Unknown function: %s", reinterpret_cast<const char *>(name));
    name[len] = c;
    return 0;
}

pos_rec *pos_from_value(tv_rec *, int, int *) { return nullptr; }
void vvar_set_counts(int32_t, int32_t) {}
void vvar_set_register(int) {}
