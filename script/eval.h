// Evaluation services for other subsystems.
#pragma once

#include <cstdio>

#include "core.h"

// A newly allocated copy of the string value of g:name, or null when the
// variable does not exist.
char_u *eval_global_var_string(const char_u *name);
int eval_global_var_exists(const char_u *name);

#include "script.h"
#include "script/value.h"

int exc_from_error_message(int severe, int *ignore, const char_u *msg);

struct exc_state_rec;
struct dict_rec;
struct dict_item_rec;

// Save and clear, then restore, the error and exception state.
void exc_state_suspend(exc_state_rec *state);
void exc_state_resume(exc_state_rec *state);
// Evaluates an expression to a new string (a List joined with line
// breaks when join is set); NULL on failure.
char_u *expr_eval_string(int join, char_u **nextcmd, const char_u *expr);
// Evaluates an option expression (in the sandbox when asked).
char_u *expr_eval_string_sandbox(int use_sandbox, const char_u *expr);
// Evaluates 'foldexpr' for v:lnum; the level, and *c the leading character.
int foldexpr_eval_level(const char_u *expr, int *c);
// Detach and reattach the current function call.
void *funccall_detach(void);
void funccall_reattach(void *context);
// A script variable's value as a string, or NULL.
char_u *get_var_string_by_name(const char_u *name);
// Global variables in the info file.
void info_write_global_vars(FILE *fd);
// Shows "Last set from" and the script's name (nothing for 0).
void msg_last_set_from(int sid);
// Appends to the variable of a redirection to a variable.
void redir_to_var_append(int len, const char_u *text);
// 'diffexpr' and 'patchexpr' with the v:fname_ variables set.
void run_diffexpr(const char_u *in, const char_u *newf, const char_u *out);
void run_patchexpr(const char_u *in, const char_u *diff, const char_u *out);
// Initialises the w: or t: dictionary of a new window or tab page.
void scope_dict_init(dict_rec *dict, dict_item_rec *item);
// TRUE when a failed result must abort the running script.
int script_abort_on_failure(int result);
// Variables by name.
int var_delete_by_name(int quiet, const char_u *name);
void var_set_string_by_name(const char_u *name, const char_u *value);
void var_table_clear(hash_table_rec *table);
