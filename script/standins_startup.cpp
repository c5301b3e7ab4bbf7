// Least stand-ins for the script services used at start-up.
#include "script/vvars.h"
#include "script/eval.h"

// Every function here ignores its input: setters store nothing and lookups give 0 or NULL, so a
// value set is not read back. They share no state and never call each other, so their order does
// not matter.
JUB_STANDIN void vvar_set_string(int, const char_u *, int) {}
JUB_STANDIN void script_startup_init(void) {}

#include "script/debugger.h"

JUB_STANDIN int16_t debug_break_level = -1;

JUB_STANDIN void exc_state_suspend(exc_state_rec *) {}
JUB_STANDIN void exc_state_resume(exc_state_rec *) {}
JUB_STANDIN char_u *expr_eval_string_sandbox(int, const char_u *) { return nullptr; }
// c must not be NULL, since it is written on every call; the caller then never reads an unset
// character.
JUB_STANDIN int foldexpr_eval_level(const char_u *, int *c)
{
    *c = 0;
    return 0;
}
// The NULL can go straight to funccall_reattach, which ignores its argument.
JUB_STANDIN void *funccall_detach(void) { return nullptr; }
JUB_STANDIN void funccall_reattach(void *) {}
JUB_STANDIN char_u *get_var_string_by_name(const char_u *) { return nullptr; }
JUB_STANDIN void info_write_global_vars(FILE *) {}
JUB_STANDIN void msg_last_set_from(int) {}
JUB_STANDIN void redir_to_var_append(int, const char_u *) {}
JUB_STANDIN void run_diffexpr(const char_u *, const char_u *, const char_u *) {}
JUB_STANDIN void run_patchexpr(const char_u *, const char_u *, const char_u *) {}
JUB_STANDIN void scope_dict_init(dict_rec *, dict_item_rec *) {}
JUB_STANDIN int script_abort_on_failure(int) { return 0; }
JUB_STANDIN int var_delete_by_name(int, const char_u *) { return 0; }
JUB_STANDIN void var_set_string_by_name(const char_u *, const char_u *) {}
JUB_STANDIN void var_table_clear(hash_table_rec *) {}

JUB_STANDIN int32_t vvar_get_number(int) { return 0; }
JUB_STANDIN void vvar_set_number(int, int32_t) {}
// The string passed in is neither kept nor freed, so it stays the caller's.
JUB_STANDIN char_u *vvar_set_cmdarg(excmd_arg_rec *, char_u *) { return nullptr; }
