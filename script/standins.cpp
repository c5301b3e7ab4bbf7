// Least stand-ins for the script services that values and expressions
// call before their own modules exist: no variables, no functions.
#include "core/garray.h"
#include "core/message.h"
#include "script/funcs.h"
#include "script/vars.h"
#include "script/vvars.h"

JUB_STANDIN dict_rec global_vars_dict;
JUB_STANDIN grow_array_rec script_vars_table;
JUB_STANDIN func_call_rec *current_func_call;

JUB_STANDIN dict_item_rec *var_lookup(const char_u *, hash_table_rec **) { return nullptr; }

JUB_STANDIN void func_ref(const char_u *) {}
JUB_STANDIN void func_unref(const char_u *) {}
JUB_STANDIN int func_name_prefix_length(const char_u *) { return 0; }
JUB_STANDIN char_u *funcref_resolve_name(char_u *name, int *) { return name; }

// No function exists yet.
JUB_STANDIN int func_call_dispatch(char_u *name, int len, tv_rec *rettv, int, tv_rec *, linenr_t,
                                   linenr_t, int *, int evaluate, dict_rec *)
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

#include "script/evalfunc.h"

JUB_STANDIN pos_rec *pos_from_value(tv_rec *, int, int *) { return nullptr; }
JUB_STANDIN void vvar_set_counts(int32_t, int32_t) {}
JUB_STANDIN void vvar_set_register(int) {}
