// User functions and calling them: the references of Funcrefs, the names
// of functions and the records of running calls.
#pragma once

#include "core.h"
#include "excmd.h"
#include "script.h"

// Flags of a user function.
constexpr int16_t user_func_flag_abort = 1;   // stop at the first error
constexpr int16_t user_func_flag_range = 2;   // handles a :call range itself
constexpr int16_t user_func_flag_dict = 4;    // needs a Dictionary as self

struct excmd_parse_hint_rec;

// The a: variables every call of a function starts with, laid out once:
// a:0, a:000, a:firstline, a:lastline and the named arguments, with their
// keys, flags and (for the first four) types, as a call places them.
struct func_arg_layout_rec;

// One user function, allocated with its name inline at the end.
struct user_func_rec {
    int16_t has_varargs;
    int16_t func_flags;
    int32_t call_count;        // calls of it running now
    grow_array_rec arg_names;  // char_u * per named argument
    grow_array_rec body_lines; // char_u * per line, NULL for a joined line
    int32_t script_id;
    int32_t ref_count;         // Funcref references (numbered functions)
    int16_t arg_names_clash;   // two named arguments share a name
    char_u *context_name;      // "function Name" while it runs, made at its first call
    excmd_parse_hint_rec *line_hints;   // one per body line, made at the first call, or NULL
    func_arg_layout_rec *arg_layout;    // the a: variables a call starts from, made at the first call, or NULL
    char_u func_name[1];       // the internal name, the key in user_func_table
};

// Every user function by its internal name.
// The user functions are data of the whole editor, in a table set up at
// start-up with the script's other tables (script/vvars.cpp).
extern hash_table_rec user_func_table;

// The internal code that starts the name of a script-local function.
constexpr char_u FUNC_SNR_CODE[3] = {0x80, 253, 'P'};
// Flags of func_name_translate.
constexpr int TFN_INT = 1;     // names that look like built-in ones are allowed
constexpr int TFN_QUIET = 2;   // no messages

// What a name naming a Dictionary member found: the Dictionary, a new key
// (allocated) when the member does not exist, or the existing item and its
// key (allocated). The Dictionary comes with a reference of its own (the
// index expressions of the name may have freed every other one); the
// record is ended with func_target_clear.
struct func_target_rec {
    dict_rec *dict;
    char_u *new_key;
    dict_item_rec *item;
    char_u *item_key;
};
// Releases what the record holds and empties it.
void func_target_clear(func_target_rec *fdp);
// After user code may have run: the item is looked up again by its key; a
// key no longer there becomes the new key.
void func_target_find_again(func_target_rec *fdp);

// Arguments a call takes at most.
constexpr int MAX_FUNC_ARGS = 20;
// The a: variables of a call before a: is made: a:0, a:000, a:firstline,
// a:lastline, then one per argument.
constexpr int FUNC_CALL_FIXED_ARGS = 4;
constexpr int FUNC_CALL_MAX_ITEMS = FUNC_CALL_FIXED_ARGS + MAX_FUNC_ARGS;
// One running call of a user function. The record lives for the call; its
// l: and a: Dictionaries and the List a:000 are ordinary reference-counted
// containers, so a value that still refers to one after the call returned
// (`let g:x = a:000`) keeps it alive. Most calls never use l: or a: as a
// whole: l: is made when a variable is first set or the scope is asked
// for, a: when the scope is asked for as a whole (`a:`) and otherwise read
// from arg_items, which stay the call's own. a:000 is made when first read.
struct func_call_rec {
    user_func_rec *function;
    int32_t line_index;
    int16_t returned;
    int16_t error_seen;                // an error ended the body ("abort")
    dict_rec *local_vars;              // l: or NULL, one reference held by the call
    dict_item_rec local_scope_item;
    dict_rec *arg_vars;                // a: or NULL, one reference held by the call
    dict_item_rec arg_scope_item;
    tv_rec *return_value;
    linenr_t breakpoint_line;
    int32_t debug_tick_seen;
    int32_t nesting_level;
    func_call_rec *caller;
    func_call_rec *set_aside_next;     // the innermost call of the chain set aside before this one's
    // The block stack of the run whose ":return" returned: a run other than
    // that one (":execute" held the ":return") takes the return up itself.
    const void *returned_by;
    int32_t arg_item_count;            // entries of arg_items
    // Last: a call clears the record up to here.
    dict_item_rec *arg_items[FUNC_CALL_MAX_ITEMS];   // read-only, in a: order
};

// The innermost running call, NULL at top level.
// The script context: read by variable lookups and ":return" on every line
// a function runs, kept a plain pointer.
extern func_call_rec *current_func_call;

// One more, one less reference to a numbered (dictionary) function.
void func_ref(const char_u *name);
void func_unref(const char_u *name);
// Length of a "<SID>", "<SNR>" or "s:" prefix of a function name, 0 when none.
int func_name_prefix_length(const char_u *name);
// The function a variable named by the first *lenp bytes refers to, or
// the name itself; *lenp gets the returned name's length. The name of a
// Funcref comes as a copy, also put in *tofree for the caller to free
// (NULL otherwise): the call may change or unlet the variable.
char_u *funcref_resolve_name(char_u *name, int *lenp, char_u **tofree);
// funcref_resolve_name with the caller's hint of where the name was found
// (see var_lookup_hinted); NULL hint: a plain look-up.
struct var_hint_rec;
char_u *funcref_resolve_name_hinted(char_u *name, int *lenp, var_hint_rec *hint, char_u **tofree);
// Parses the arguments at *arg (at "("), evaluates them and calls the
// function; *arg moves past ")" and blanks. 1 done, 0 failed.
int func_call_parse_args(char_u *name, int len, tv_rec *rettv, char_u **arg, linenr_t firstline,
                         linenr_t lastline, int *doesrange, int evaluate, dict_rec *selfdict);
// After the arguments of a call were taken (args_ok 0 when one failed or
// the ")" is missing): calls the function, or gives E116 (E740 with
// MAX_FUNC_ARGS of them). The arguments are cleared. 1 done, 0 failed.
int func_call_with_args(char_u *name, int len, tv_rec *rettv, int args_ok, int argcount, tv_rec *argvars,
                        linenr_t firstline, linenr_t lastline, int *doesrange, int evaluate, dict_rec *selfdict);
// Calls the function name (its first len bytes) with argc values; 1 done.
int func_call_dispatch(char_u *name, int len, tv_rec *rettv, int argc, tv_rec *argv,
                       linenr_t firstline, linenr_t lastline, int *doesrange, int evaluate,
                       dict_rec *selfdict);
// TRUE when an error, interrupt or exception is cancelling the script.
int script_must_abort(void);
// Turns a pending abort cause into a forced abort after a call.
void abort_if_caused(void);

// The internal name of the function named at *pp (moved past the name),
// allocated; NULL after an error or for a name that is no function.
char_u *func_name_translate(char_u **pp, int skip, int flags, func_target_rec *fdp);
// The user function of an internal name, or NULL.
user_func_rec *user_func_find(const char_u *name);
// Runs a user function with argc values; the result goes to rettv.
void user_func_call(user_func_rec *fp, int argc, tv_rec *argv, tv_rec *rettv, linenr_t firstline,
                    linenr_t lastline, dict_rec *selfdict);
// The idx-th user function name for completion (0 starts over), NULL
// after the last.
char_u *user_func_name_completion(expand_rec *xp, int idx);
// Frees a user function.
void func_free(user_func_rec *fp);
// TRUE when a function of this name (as typed) exists.
int func_name_exists(const char_u *name);
// Sources the autoload script of a name with "#"; TRUE when one was sourced.
int autoload_source_for_name(const char_u *name, int reload);
// TRUE for a name that starts with a lower-case letter and holds neither
// ":" nor "#": the name of a built-in function.
int func_name_is_builtin(const char_u *name);
// TRUE for a name written "s:" or "<SID>".
int func_name_is_script_local(const char_u *name);
// Reports a message about a function, a script-local one named "<SNR>...".
void func_error_with_name(const char *fmt, const char_u *name);
// The l: and a: Dictionaries of a running call, made when first asked
// for; NULL when out of memory.
dict_rec *func_call_locals(func_call_rec *fc);
dict_rec *func_call_args(func_call_rec *fc);
// The a: variable key of a call whose a: is not made yet, or NULL.
dict_item_rec *func_call_arg_find(func_call_rec *fc, const char_u *key);
// The running call is set aside while an option expression or an
// autocommand runs, and put back (in the reverse order). The chains set
// aside stay roots of the collector: funccall_set_aside() is the last one's
// innermost call, linked through set_aside_next; NULL when none.
func_call_rec *funccall_detach(void);
void funccall_reattach(func_call_rec *fc);
func_call_rec *funccall_set_aside(void);

// Running calls and the ":function" family.
// Checked against 'maxfuncdepth' by the calls and read by the sourcing code
// to tell whether a script or function runs.
extern int32_t func_call_depth;
void ex_function(excmd_arg_rec *eap);
void ex_endfunction(excmd_arg_rec *eap);
void ex_delfunction(excmd_arg_rec *eap);
void ex_return(excmd_arg_rec *eap);
// Returns from the running function, or makes the return pending at a
// ":try" with a finally clause; TRUE when the function returns now.
int func_return_or_pend(excmd_arg_rec *eap, int reenter, int is_cmd, tv_rec *value);
// Frees the value of a pending ":return".
void pending_return_free(void *value);
// The line getter of a function body; the cookie is the call record.
char_u *func_line_getter(int prompt, void *cookie, int indent);
// As func_line_getter, but the line is the body's own text (valid while
// the call runs), not a copy.
const char_u *func_line_next(func_call_rec *fc);
// The body line func_line_next would hand out next, without taking it;
// NULL at the end or when the call is finished.
const char_u *func_line_peek(func_call_rec *fc);
// The parse hint of the body line func_line_next handed out last, NULL
// when none could be made.
excmd_parse_hint_rec *func_line_hint(func_call_rec *fc);
// func_call_finished for a function with "abort".
int func_call_finished_abort(func_call_rec *fc);
// TRUE when the call has returned or must stop at an error (the executor
// asks before each line; it notes an error shown by the last line).
inline int func_call_finished(func_call_rec *fc)
{
    if (fc->function->func_flags & user_func_flag_abort)
        return func_call_finished_abort(fc);
    return fc->error_seen || fc->returned;
}
// TRUE when the running call's function has returned.
int func_call_returned(void);
// "function " and the display name, or NULL for a script-local one in buf.
char_u *user_func_display_name(char_u *buf, size_t size, const user_func_rec *fp);
// The autoload file name "autoload/a/b.jub" of "a#b#f"; allocated.
char_u *autoload_file_name(const char_u *name);
