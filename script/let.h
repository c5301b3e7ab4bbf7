// The assignment commands: ":let", ":unlet", ":lockvar" and ":unlockvar",
// and the assignment target that ":for" and ":redir => var" use too.
#pragma once

#include "core.h"
#include "excmd.h"
#include "script.h"
#include "script/eval.h"
#include "script/value.h"

// Nesting limit of locking a value deeply.
constexpr int LOCK_MAX_NEST = 100;

// One assignment target: a variable, a List item or range, or a
// Dictionary item (existing or new).
struct lvalue_rec {
    char_u *name;           // start of the name in the command text; NULL: none
    char_u *expanded_name;  // allocated name after curly-brace expansion
    tv_rec *target;         // the value assigned; NULL for a plain variable
    // The List or Dictionary last indexed, with a reference of its own: an
    // index expression may run a function that frees every other (unlets
    // the variable, removes the item that held it). For a key still to be
    // added target is this value. Released by lvalue_clear.
    tv_rec container;
    list_item_rec *list_item;
    list_rec *list;
    int16_t is_range;
    int32_t index1;
    int32_t index2;
    int16_t index2_empty;
    dict_rec *dict;
    dict_item_rec *dict_item;
    char_u *new_key;        // allocated key not yet in dict
};

void ex_let(excmd_arg_rec *eap);
// The plan of a line whose ":let" argument starts at arg (inside line),
// made when the argument is a name alone with its operator: plan->state
// stays LET_PLAN_UNTRIED while its expression is not kept yet.
void let_plan_make(const char_u *line, const char_u *arg, let_plan_rec *plan);
// TRUE when the plan can run now (what it kept still holds).
inline int let_plan_ready(const let_plan_rec *plan)
{
    if (plan->state == LET_PLAN_NUMBER)
        return value_state.expr_nest_depth < EXPR_MAX_NEST;   // else its error, by the general path
    return plan->state == LET_PLAN_CODE && expr_code_ref_holds(&plan->code);
}
// Runs the ":let" of line (a copy of the text the plan was made from) as
// ex_let does for a command neither skipped nor stopped, after
// let_plan_ready: *next_command as ex_let leaves it.
void let_plan_run(char_u *line, let_plan_rec *plan, char_u **next_command);
void ex_unlet(excmd_arg_rec *eap);
void ex_lockvar_variants(excmd_arg_rec *eap);

// Assigns tv to the target text (one target or a "[...]" list): with copy
// the caller keeps tv. semicolon and var_count come from
// let_skip_var_list; op is "=", "+", "-", "." or NULL (as "=").
int ex_let_vars(char_u *arg, tv_rec *tv, int copy, int semicolon, int var_count, const char_u *op);
// The text after the target (list); NULL after an error.
char_u *let_skip_var_list(char_u *arg, int *var_count, int *semicolon);
// The length of the variable name at arg when that name is all the target
// there parses to (no curly-brace part, index or key, nor a List of
// targets); 0 for any other target.
int let_plain_name_length(const char_u *arg);
// Assigns tv to the variable whose name is a name alone from name to end
// (see let_plain_name_length), as the general parse of such a target
// would; op as for ex_let_vars.
void let_assign_plain_name(char_u *name, char_u *end, tv_rec *tv, int copy, const char_u *op);
// Assigns to one target; the text after it, or NULL.
char_u *let_assign_one(char_u *arg, tv_rec *tv, int copy, const char_u *endchars, const char_u *op);
// Parses a target into lp; the text after it, or NULL.
char_u *lvalue_parse(char_u *name, tv_rec *rettv, lvalue_rec *lp, int unlet, int skip, int quiet,
                     int fne_flags);
// lvalue_parse that also adds to resolved (when not NULL) the target's text
// with every subscript written as the value its expression gave and a
// curly-brace name expanded: parsing that text again runs no user code.
char_u *lvalue_parse_resolved(char_u *name, tv_rec *rettv, lvalue_rec *lp, int unlet, int skip, int quiet,
                              int fne_flags, grow_array_rec *resolved);
void lvalue_clear(lvalue_rec *lp);
void lvalue_assign(lvalue_rec *lp, char_u *endp, tv_rec *rettv, int copy, const char_u *op);
// tv1 op= tv2; 1 done, 0 after E734.
int tv_apply_op(tv_rec *tv1, tv_rec *tv2, const char_u *op);
// Deletes a variable by name; with forceit a missing one is no error.
int var_delete_by_name(const char_u *name, int forceit);
void tv_lock_deep(tv_rec *tv, int deep, int lock);
int tv_is_locked(tv_rec *tv);
// TRUE after E46 when arg starts with the name b:changedtick.
int var_check_changedtick(const char_u *arg);
// Deletes every global variable whose name starts with "menutrans_".
void menutrans_vars_clear(void);
// 0: not saved; 2: all capitals (info file); 1: capital and lower case
// (session files).
int var_name_flavour(const char_u *name);
