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
struct var_hint_rec;

// A script variable's value as a string, or NULL.
char_u *get_var_string_by_name(const char_u *name);
// Appends to the variable of a redirection to a variable.
void redir_to_var_append(int len, const char_u *text);

// ---- The expression evaluator ----
// Every parser takes the text position (moved past what it consumed and
// the blanks after it), an out value and an evaluate flag: without it the
// text is only parsed. They return 1 done or 0 failed; on failure nothing
// is left in the out value.

// Results of the parsers; NOTDONE: the text is not this construct.
constexpr int EVAL_OK = 1;
constexpr int EVAL_FAIL = 0;
constexpr int EVAL_NOTDONE = 2;
// Flags of name_end_find.
constexpr int FNE_INCL_BR = 1;       // "[" and "." belong to the name
constexpr int FNE_CHECK_START = 2;   // the first character must start a name
// Sub-expressions nested one inside the other that the parser takes.
constexpr int EXPR_MAX_NEST = 1000;
// Expansions of one curly-brace name that hold braces again.
constexpr int CURLY_MAX_EXPANSIONS = 100;

int expr_eval_full(char_u *arg, tv_rec *rettv, char_u **nextcmd, int evaluate);
// TRUE when text is a decimal number alone that expr_eval_full takes
// without its parse (*number gets it).
int expr_number_alone(const char_u *text, int32_t *number);
// Runs the expression at *arg (to the end of the text) from its kept
// parsed form, made when the same text is met the second time. 1 when it
// ran, with *ret and *arg as expr_parse_ternary would leave them; 0 when
// the text has no parsed form (the caller parses it).
int expr_code_run(char_u **arg, tv_rec *rettv, int *ret);
// Fills *ref with the kept parsed form of text: 1 when it has one, 0 when
// it may have one later (met once, or not kept now), -1 when it never
// will (too long, or a form that has none). Nothing kept changes.
int expr_code_ref_take(const char_u *text, expr_code_ref_rec *ref);
// Per slot of the kept parsed forms, the fill whose parsed form it holds
// (0 when it holds none): what expr_code_ref_holds reads.
constexpr int EXPR_CODE_SLOTS = 1024;
extern uint64_t expr_code_made[EXPR_CODE_SLOTS];
// TRUE while the parsed form ref names is still kept.
inline int expr_code_ref_holds(const expr_code_ref_rec *ref)
{
    return ref->serial != 0 && expr_code_made[ref->slot] == ref->serial;
}
// As expr_eval_full, evaluating, for the text ref was taken from (at arg,
// no blank before it) while expr_code_ref_holds says so.
int expr_eval_full_kept(char_u *arg, tv_rec *rettv, char_u **nextcmd, const expr_code_ref_rec *ref);
// The end of expr_eval_full once the expression at arg was parsed (or run)
// up to p with result ret: a command after it or an error (E15). The
// result, *nextcmd as expr_eval_full leaves it. (_rest: for a result
// that is not a whole line's expression.)
int expr_eval_whole_end_rest(char_u *arg, char_u *p, int ret, tv_rec *rettv, char_u **nextcmd, int evaluate);
[[gnu::always_inline]] inline int expr_eval_whole_end(char_u *arg, char_u *p, int ret, tv_rec *rettv,
                                                      char_u **nextcmd, int evaluate)
{
    if (ret == EVAL_OK && *p == 0) {
        // The whole line was the expression: no command follows.
        if (nextcmd != nullptr)
            *nextcmd = nullptr;
        return ret;
    }
    return expr_eval_whole_end_rest(arg, p, ret, rettv, nextcmd, evaluate);
}
// As expr_eval_bool for the condition of a block command; with plan (the
// condition plan of a kept line, else NULL) an evaluated condition runs
// from the kept parsed form the plan holds, taken first when it holds none.
int expr_eval_condition(char_u *arg, int *error, char_u **nextcmd, int skip, cond_plan_rec *plan);
// The bounds of a range() whose List is only walked (by ":for").
struct expr_range_rec {
    int made;                     // range() succeeded: the bounds are set
    int64_t first, last, step;
};
// As expr_code_run for a text that is only a call of the built-in range():
// the List is not made, *range gets its bounds and rettv the Number 0.
// 0 for any other text.
int expr_code_run_range(char_u **arg, tv_rec *rettv, int *ret, expr_range_rec *range);
// As expr_eval_full for the List that ":for" walks: with range not NULL a
// call of range() that is the whole text fills *range instead of making
// the List (range->made is 0 when it was not such a call or it failed).
int expr_eval_walked_list(char_u *arg, tv_rec *rettv, char_u **nextcmd, int evaluate, expr_range_rec *range);
// Drops every kept parsed form.
void expr_code_clear(void);
int expr_parse_ternary(char_u **arg, tv_rec *rettv, int evaluate);
// Subscripts after a value: [expr], [expr:expr], .name and (args) on a
// Funcref, while no blank comes before them.
int expr_parse_subscripts(char_u **arg, tv_rec *rettv, int evaluate, int verbose);
// Applies a subscript to rettv (a String, Number, List or Dictionary, not
// a Funcref): var1 and var2 are its evaluated bounds (unset where empty1
// or empty2, or for a range only with range), key and keylen a ".name"
// key (NULL and -1 for none). Clears var1 and var2; after a failure rettv
// is as it was, for the caller to clear.
int expr_index_value(tv_rec *rettv, tv_rec *var1, tv_rec *var2, int range, int empty1, int empty2, char_u *key,
                     int keylen, int verbose);

// Pieces of the levels shared with the parsed form.
// Enters one more sub-expression (no collection runs inside one); 0 with
// "Expression nested too deep" when EXPR_MAX_NEST are open.
int expr_nest_enter(void);
void expr_nest_leave(void);
enum compare_op { CMP_NONE, CMP_EQUAL, CMP_NEQUAL, CMP_GREATER, CMP_GEQUAL, CMP_SMALLER, CMP_SEQUAL,
                  CMP_MATCH, CMP_NOMATCH, CMP_IS, CMP_ISNOT };
// The comparison operator at p and its length (without the case suffix).
compare_op expr_compare_op_at(const char_u *p, int *len);
// The result of comparing two evaluated operands, or -1 after an error.
int expr_compare_values(tv_rec *v1, tv_rec *v2, compare_op type, int ic);
// expr_compare_values of two Numbers, for any type but CMP_MATCH and
// CMP_NOMATCH.
inline int expr_compare_numbers(compare_op type, int32_t n1, int32_t n2)
{
    switch (type) {
    case CMP_IS:
    case CMP_EQUAL: return n1 == n2;
    case CMP_ISNOT:
    case CMP_NEQUAL: return n1 != n2;
    case CMP_GREATER: return n1 > n2;
    case CMP_GEQUAL: return n1 >= n2;
    case CMP_SMALLER: return n1 < n2;
    case CMP_SEQUAL: return n1 <= n2;
    default: return 0;
    }
}
// The sum (op '+') or difference (op '-') of two 32-bit Numbers, wrapping.
inline int32_t expr_add_numbers(int op, int32_t n1, int32_t n2)
{
    auto a = static_cast<uint32_t>(n1), b = static_cast<uint32_t>(n2);
    return static_cast<int32_t>(op == '+' ? a + b : a - b);
}
// The arithmetic of "*", "/" and "%" on 32-bit Numbers: products wrap, a
// division by 0 gives 2147483647 and a remainder by 0 gives 0; the
// smallest Number divided by -1 wraps to itself and leaves the remainder 0.
inline int32_t expr_multiply_numbers(int op, int32_t n1, int32_t n2)
{
    if (op == '*')
        return static_cast<int32_t>(static_cast<uint32_t>(n1) * static_cast<uint32_t>(n2));
    if (n2 == 0)
        return op == '/' ? INT32_MAX : 0;
    if (n2 == -1)
        return op == '/' ? static_cast<int32_t>(0u - static_cast<uint32_t>(n1)) : 0;
    return op == '/' ? n1 / n2 : n1 % n2;
}
// rettv op var2 for "+", "-" and "." into rettv; var2 is cleared. 0 (with
// both cleared) on failure.
int expr_add_values(int op, tv_rec *rettv, tv_rec *var2);
// Called for every item of a List or Dictionary and every operand of a
// chain of operators: every 2000th call looks for CTRL-C (and the deadly
// signals). 1 when an interrupt is pending: the expression then fails.
int expr_interrupted(void);
// Parses one operand of "||" (op '|') or "&&" (op '&') without evaluating.
int expr_skip_logical_operand(char_u **arg, int op);

// Atoms and names.
int expr_parse_dq_string(char_u **arg, tv_rec *rettv, int evaluate);
int expr_parse_sq_string(char_u **arg, tv_rec *rettv, int evaluate);
int expr_parse_list_literal(char_u **arg, tv_rec *rettv, int evaluate);
int expr_parse_dict_literal(char_u **arg, tv_rec *rettv, int evaluate);
int expr_parse_option(char_u **arg, tv_rec *rettv, int evaluate);
int expr_parse_env_var(char_u **arg, tv_rec *rettv, int evaluate);
int expr_get_variable(char_u *name, int len, tv_rec *rettv, int verbose);
// expr_get_variable with the reader's hint of where the name was found (see
// var_lookup_hinted); with a hint the name must end at len.
int expr_get_variable_hinted(char_u *name, int len, tv_rec *rettv, int verbose, var_hint_rec *hint);
int name_length_expanded(char_u **arg, char_u **alias, int evaluate, int verbose);
char_u *name_end_find(char_u *arg, char_u **expr_start, char_u **expr_end, int flags);
char_u *curly_name_expand(char_u *in_start, char_u *expr_start, char_u *expr_end, char_u *in_end);
int ident_length(char_u **arg);
int env_name_length(char_u **arg);
char_u *option_name_end(char_u **arg, int *opt_flags);
// The bytes that may stand in a name: letters, digits, "_", ":" and "#".
struct name_char_map {
    bool in_name[256];
};
inline constexpr name_char_map eval_name_chars = [] {
    name_char_map m{};
    for (int c = 0; c < 256; ++c)
        m.in_name[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                       || c == ':' || c == '#';
    return m;
}();
inline int is_name_char(int c) { return static_cast<unsigned>(c) < 256 && eval_name_chars.in_name[c]; }
// A name starts with a letter or "_".
inline int is_name_start_char(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
// Evaluates an expression to a new string (a List joined with line
// breaks when join is set); NULL on failure.
char_u *expr_eval_string(int join, char_u **nextcmd, const char_u *expr);
