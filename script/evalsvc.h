// Evaluation services for other subsystems: option expressions, command
// arguments, calls of script functions from native code, and storing text
// in variables.
#pragma once

#include "core.h"
#include "script.h"

// Parses one expression at *arg without evaluating it; 1 when it parsed.
int expr_skip(char_u **arg);
// Where the expression at start ends, parsed again without evaluating it and
// with its errors not given: a command whose evaluation an exception or an
// abort ended goes on from there to the rest of its line (a "| catch").
// NULL when it does not parse.
char_u *expr_end_after_abort(char_u *start);
// TRUE when a command whose evaluation failed must still find where it
// ends: an exception or an abort stopped it, or an error inside ":try"
// (the line goes on to its ":catch").
int expr_failure_keeps_line(void);
// The expression's value as true or false; *error is set when it failed.
// With skip it is only parsed.
int expr_eval_bool(char_u *arg, int *error, char_u **nextcmd, int skip);
// A new string with the value's text; NULL on failure or when skipping.
char_u *expr_eval_string_skip(char_u *arg, char_u **nextcmd, int skip);
// For option expressions: the running function set aside, text changes
// locked, and with use_sandbox inside the sandbox. A new string or NULL.
char_u *expr_eval_string_sandbox(const char_u *arg, char_u **nextcmd, int use_sandbox);
// The value of one expression as a Number, -1 on failure; no messages and
// text after the expression ignored.
int32_t expr_eval_number(const char_u *text);
// A new heap value (free_tv), NULL on failure.
tv_rec *expr_eval_new_value(char_u *arg, char_u **nextcmd);
// The fold level of 'foldexpr' text; *cp gets a leading non-digit ("a1",
// ">2", "=") or NUL.
int foldexpr_eval_level(const char_u *text, int *cp);
// 'diffexpr' and 'patchexpr' with their v:fname_ variables.
void run_diffexpr(const char_u *origfile, const char_u *newfile, const char_u *outfile);
void run_patchexpr(const char_u *origfile, const char_u *difffile, const char_u *outfile);
// The List a 'spellsuggest' expression gives (with its reference), v:val
// holding the bad word; NULL when it is no List.
list_rec *spellsuggest_expr_eval(const char_u *badword, const char_u *expr);
// The score of a suggestion [word, score] and in *pp its word; -1 when
// the List is too short.
int spellsuggest_list_item(list_rec *l, char_u **pp);
// Calls a script function with text arguments (read as Numbers when they
// are numbers); with safe the call runs in the sandbox without the running
// function. 1 done, 0 failed.
int script_call_function(const char_u *func, int argc, char_u **argv, int safe, tv_rec *rettv);
int32_t script_call_number(const char_u *func, int argc, char_u **argv, int safe);
list_rec *script_call_list(const char_u *func, int argc, char_u **argv, int safe);
// Assigns a copy of text to a variable.
void var_set_string_by_name(const char_u *name, const char_u *value);
// ":redir => name" (append: "=>>"); 1 when the redirection started.
int redir_to_var_begin(const char_u *name, int append);
void redir_to_var_end(void);
// A call returns: a redirection to one of its variables has lost its target
// (the next append gives the error and ends it).
struct func_call_rec;
void redir_to_var_call_ended(func_call_rec *fc);
