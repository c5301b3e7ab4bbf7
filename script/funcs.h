// User functions and calling them: the references of Funcrefs, the names
// of functions and the records of running calls.
#pragma once

#include "core.h"
#include "script.h"

struct user_func_rec;

// Arguments a call takes at most.
constexpr int MAX_FUNC_ARGS = 20;
// Fixed variable slots of a call and the longest key they hold.
constexpr int FIXED_VAR_COUNT = 12;
constexpr int FIXED_VAR_KEY_LEN = 20;

// A variable slot inside a call record: an entry with room for its key.
struct fixed_var_rec {
    tv_rec value;
    uint8_t flags;
    char_u key[FIXED_VAR_KEY_LEN + 1];
};

// One running call of a user function (lives on the caller's stack).
struct func_call_rec {
    user_func_rec *function;
    int16_t line_index;
    int16_t returned;
    fixed_var_rec fixed_vars[FIXED_VAR_COUNT];
    dict_rec local_vars;               // l:
    dict_item_rec local_scope_item;
    dict_rec arg_vars;                 // a:
    dict_item_rec arg_scope_item;
    list_rec extra_args;               // a:000
    list_item_rec extra_arg_items[MAX_FUNC_ARGS];
    tv_rec *return_value;
    linenr_t breakpoint_line;
    int16_t debug_tick_seen;
    int16_t nesting_level;
    func_call_rec *caller;
};

// The innermost running call, NULL at top level.
extern func_call_rec *current_func_call;

// One more, one less reference to a numbered (dictionary) function.
void func_ref(const char_u *name);
void func_unref(const char_u *name);
// Length of a "<SID>", "<SNR>" or "s:" prefix of a function name, 0 when none.
int func_name_prefix_length(const char_u *name);
// The function a variable named by the first *lenp bytes refers to, or
// the name itself; *lenp gets the returned name's length.
char_u *funcref_resolve_name(char_u *name, int *lenp);
// Parses the arguments at *arg (at "("), evaluates them and calls the
// function; *arg moves past ")" and blanks. 1 done, 0 failed.
int func_call_parse_args(char_u *name, int len, tv_rec *rettv, char_u **arg, linenr_t firstline,
                         linenr_t lastline, int *doesrange, int evaluate, dict_rec *selfdict);
// Calls the function name (its first len bytes) with argc values; 1 done.
int func_call_dispatch(char_u *name, int len, tv_rec *rettv, int argc, tv_rec *argv,
                       linenr_t firstline, linenr_t lastline, int *doesrange, int evaluate,
                       dict_rec *selfdict);
// TRUE when an error, interrupt or exception is cancelling the script.
int script_must_abort(void);
