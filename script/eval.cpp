// The expression evaluator: a recursive-descent parser that evaluates as
// it parses, one function per level of precedence, with a parse-only mode
// for branches that are not taken.
#include <cstring>

#include "core/charclass.h"
#include "core/main.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/register.h"
#include "excmd/cmdrange.h"
#include "pattern/regexp.h"
#include "script/eval.h"
#include "script/evalsvc.h"
#include "script/funcs.h"
#include "script/regcache.h"
#include "excmd/cmdrange.h"

static int expr_parse_or(char_u **arg, tv_rec *rettv, int evaluate);
static int expr_parse_and(char_u **arg, tv_rec *rettv, int evaluate);
static int expr_parse_compare(char_u **arg, tv_rec *rettv, int evaluate);
static int expr_parse_add(char_u **arg, tv_rec *rettv, int evaluate);
static int expr_parse_mul(char_u **arg, tv_rec *rettv, int evaluate);
static int expr_parse_unary(char_u **arg, tv_rec *rettv, int evaluate);
static int expr_parse_index(char_u **arg, tv_rec *rettv, int evaluate, int verbose);

// The cursor line passed to functions called from an expression.
static linenr_t call_line(void) { return current_window != nullptr ? current_window->cursor.lnum : 1; }

static void set_number(tv_rec *tv, int32_t n)
{
    tv->type = TV_NUMBER;
    tv->lock = 0;
    tv->vval.number = n;
}

// TRUE when the text is a decimal number alone, without a leading zero
// and of at most nine digits (so that it fits), or "0"; *number gets it.
[[gnu::always_inline]] static inline int decimal_alone(const char_u *p, int32_t *number)
{
    if (p[0] == '0' && p[1] == '\0') {
        *number = 0;
        return 1;
    }
    if (p[0] < '1' || p[0] > '9')
        return 0;
    int32_t n = p[0] - '0';
    int i = 1;
    for (; p[i] >= '0' && p[i] <= '9'; ++i) {
        if (i == 9)
            return 0;
        n = n * 10 + (p[i] - '0');
    }
    if (p[i] != '\0')
        return 0;
    *number = n;
    return 1;
}

int expr_eval_whole_end_rest(char_u *arg, char_u *p, int ret, tv_rec *rettv, char_u **nextcmd, int evaluate)
{
    if (ret == EVAL_FAIL || !excmd_char_ends_cmd(*p)) {
        if (ret != EVAL_FAIL && evaluate)
            clear_tv(rettv);
        if (!script_must_abort())
            emsg_show_str("E15: Invalid expression: %s", reinterpret_cast<const char *>(arg));
        if (evaluate && expr_failure_keeps_line()) {
            // Stopped inside by an exception or an error: the line goes on
            // after the expression.
            char_u *end = expr_end_after_abort(arg);
            if (end != nullptr)
                p = skip_blanks(end);
        }
        ret = EVAL_FAIL;
    }
    if (nextcmd != nullptr)
        *nextcmd = excmd_next_after_bar(p);
    return ret;
}

// One expression that must end where an Ex command ends. *nextcmd gets the
// command after a "|" or newline, else NULL. E15 names the whole text.
// With range, the bounds of a :for List that is a range() call.
[[gnu::always_inline]] static inline int eval_whole(char_u *arg, tv_rec *rettv, char_u **nextcmd, int evaluate,
                                                    expr_range_rec *range)
{
    char_u *p = skip_blanks(arg);
    if (range != nullptr)
        range->made = 0;
    int32_t number;
    if (evaluate && decimal_alone(p, &number) && value_state.expr_nest_depth < EXPR_MAX_NEST) {
        // A number alone ("let i += 1"): its value, as the parse gives it.
        set_number(rettv, number);
        if (nextcmd != nullptr)
            *nextcmd = nullptr;
        return EVAL_OK;
    }
    // A text met before runs from its kept parsed form when it has one.
    int ret;
    if (!evaluate
        || !((range != nullptr && expr_code_run_range(&p, rettv, &ret, range)) || expr_code_run(&p, rettv, &ret)))
        ret = expr_parse_ternary(&p, rettv, evaluate);
    return expr_eval_whole_end(arg, p, ret, rettv, nextcmd, evaluate);
}

int expr_number_alone(const char_u *text, int32_t *number) { return decimal_alone(text, number); }

int expr_eval_full(char_u *arg, tv_rec *rettv, char_u **nextcmd, int evaluate)
{
    return eval_whole(arg, rettv, nextcmd, evaluate, nullptr);
}

// Fills the plan with the kept form of the condition at arg (no blank
// before it): TRUE when it has one now. A condition that never will have
// one (a number alone, which the evaluation takes without a form, or a
// text too long) is marked so.
static int cond_plan_take(const char_u *arg, cond_plan_rec *plan)
{
    int32_t number;
    int kept = decimal_alone(arg, &number) ? -1 : expr_code_ref_take(arg, &plan->code);
    if (kept < 0)
        plan->state = COND_PLAN_NONE;
    else if (kept > 0)
        plan->state = COND_PLAN_CODE;
    return kept > 0;
}

int expr_eval_condition(char_u *arg, int *error, char_u **nextcmd, int skip, cond_plan_rec *plan)
{
    // A skipped condition is only parsed, as it always is. (The argument
    // of a kept line's command starts after its blanks.)
    if (skip || plan == nullptr || plan->state == COND_PLAN_NONE || *arg == ' ' || *arg == '\t')
        return expr_eval_bool(arg, error, nextcmd, skip);
    // The kept form is checked every time: other texts may have put it out.
    if ((plan->state != COND_PLAN_CODE || !expr_code_ref_holds(&plan->code)) && !cond_plan_take(arg, plan))
        return expr_eval_bool(arg, error, nextcmd, 0);
    tv_rec tv = {};
    if (expr_eval_full_kept(arg, &tv, nextcmd, &plan->code) == EVAL_FAIL) {
        *error = 1;
        return 0;
    }
    *error = 0;
    int retval = get_tv_number_quick(&tv, error) != 0;
    clear_tv(&tv);
    return retval;
}

int expr_eval_walked_list(char_u *arg, tv_rec *rettv, char_u **nextcmd, int evaluate, expr_range_rec *range)
{
    return eval_whole(arg, rettv, nextcmd, evaluate, range);
}

int expr_nest_enter(void)
{
    // Every nested sub-expression comes through here: the depth is bounded
    // well inside the C stack, also across calls made by the expression.
    if (value_state.expr_nest_depth >= EXPR_MAX_NEST) {
        emsg_show("Expression nested too deep");
        return 0;
    }
    ++value_state.expr_nest_depth;
    ++value_state.eval_busy_depth;
    return 1;
}

void expr_nest_leave(void)
{
    --value_state.eval_busy_depth;
    --value_state.expr_nest_depth;
}

// Level 1: expr2 ? expr1 : expr1, nesting to the right. The entry of every
// sub-expression; no collection runs while one is being evaluated.
int expr_parse_ternary(char_u **arg, tv_rec *rettv, int evaluate)
{
    if (!expr_nest_enter())
        return EVAL_FAIL;
    int ret = expr_parse_or(arg, rettv, evaluate);
    if (ret == EVAL_OK && **arg == '?') {
        int result = 0;
        if (evaluate) {
            int error = 0;
            result = get_tv_number(rettv, &error) != 0;
            clear_tv(rettv);
            if (error)
                ret = EVAL_FAIL;
        }
        if (ret == EVAL_OK) {
            *arg = skip_blanks(*arg + 1);
            ret = expr_parse_ternary(arg, rettv, evaluate && result);
        }
        if (ret == EVAL_OK && **arg != ':') {
            emsg_show("E109: Missing ':' after '?'");
            if (evaluate && result)
                clear_tv(rettv);
            ret = EVAL_FAIL;
        }
        if (ret == EVAL_OK) {
            *arg = skip_blanks(*arg + 1);
            tv_rec var2 = {};
            ret = expr_parse_ternary(arg, &var2, evaluate && !result);
            if (ret == EVAL_FAIL) {
                if (evaluate && result)
                    clear_tv(rettv);
            } else if (evaluate && !result) {
                *rettv = var2;
            }
        }
    }
    expr_nest_leave();
    return ret;
}

// Levels 2 and 3 share this: operands joined by "||" (op '|') or "&&"
// (op '&'), evaluated only while the result is still open.
static int parse_logical(char_u **arg, tv_rec *rettv, int evaluate, int op,
                         int (*operand)(char_u **, tv_rec *, int))
{
    if (operand(arg, rettv, evaluate) == EVAL_FAIL)
        return EVAL_FAIL;
    if ((*arg)[0] != op || (*arg)[1] != op)
        return EVAL_OK;
    // "||" is decided by the first non-zero operand, "&&" by the first zero.
    int decided_value = op == '|';
    int result = !decided_value;
    int decided = 0;
    if (evaluate) {
        int error = 0;
        decided = (get_tv_number(rettv, &error) != 0) == decided_value;
        clear_tv(rettv);
        if (error)
            return EVAL_FAIL;
        if (decided)
            result = decided_value;
    }
    while ((*arg)[0] == op && (*arg)[1] == op) {
        *arg = skip_blanks(*arg + 2);
        tv_rec var2 = {};
        int eval2 = evaluate && !decided;
        if (operand(arg, &var2, eval2) == EVAL_FAIL)
            return EVAL_FAIL;
        if (expr_interrupted()) {
            if (eval2)
                clear_tv(&var2);
            return EVAL_FAIL;
        }
        if (eval2) {
            int error = 0;
            int n = get_tv_number(&var2, &error) != 0;
            clear_tv(&var2);
            if (error)
                return EVAL_FAIL;
            if (n == decided_value) {
                decided = 1;
                result = decided_value;
            }
        }
        if (evaluate)
            set_number(rettv, result);
    }
    return EVAL_OK;
}

// Level 2: expr3 || expr3 ...
static int expr_parse_or(char_u **arg, tv_rec *rettv, int evaluate)
{
    return parse_logical(arg, rettv, evaluate, '|', expr_parse_and);
}

// Level 3: expr4 && expr4 ...
static int expr_parse_and(char_u **arg, tv_rec *rettv, int evaluate)
{
    return parse_logical(arg, rettv, evaluate, '&', expr_parse_compare);
}

int expr_skip_logical_operand(char_u **arg, int op)
{
    tv_rec tv = {};
    return op == '|' ? expr_parse_and(arg, &tv, 0) : expr_parse_compare(arg, &tv, 0);
}

compare_op expr_compare_op_at(const char_u *p, int *len)
{
    *len = 2;
    switch (p[0]) {
    case '=':
        if (p[1] == '=')
            return CMP_EQUAL;
        if (p[1] == '~')
            return CMP_MATCH;
        break;
    case '!':
        if (p[1] == '=')
            return CMP_NEQUAL;
        if (p[1] == '~')
            return CMP_NOMATCH;
        break;
    case '>':
    case '<':
        if (p[1] == '=')
            return p[0] == '>' ? CMP_GEQUAL : CMP_SEQUAL;
        *len = 1;
        return p[0] == '>' ? CMP_GREATER : CMP_SMALLER;
    case 'i':
        if (p[1] != 's')
            break;
        if (p[2] == 'n' && p[3] == 'o' && p[4] == 't' && !char_is_ident(p[5])) {
            *len = 5;
            return CMP_ISNOT;
        }
        if (!char_is_ident(p[2]))
            return CMP_IS;
        break;
    default:
        break;
    }
    return CMP_NONE;
}

// Byte comparison of two texts, ASCII letters folded to upper case with ic.
static int compare_texts(const char_u *s1, const char_u *s2, int ic)
{
    for (;; ++s1, ++s2) {
        int c1 = *s1, c2 = *s2;
        if (ic) {
            if (c1 >= 'a' && c1 <= 'z')
                c1 -= 32;
            if (c2 >= 'a' && c2 <= 'z')
                c2 -= 32;
        }
        if (c1 != c2 || c1 == 0)
            return c1 - c2;
    }
}

// TRUE when the pattern matches in the text, -1 when it does not compile.
static int text_matches(const char_u *text, const char_u *pattern, int ic)
{
    char_u *save_cpo = opt_global.p_cpo;
    static char_u empty[1];
    opt_global.p_cpo = empty;
    regmatch_rec rm = {};
    rm.prog = regcache_compile(pattern);
    rm.ignore_case = static_cast<int16_t>(ic);
    int matched = -1;
    if (rm.prog != nullptr)
        matched = regex_match_in_string_nl(&rm, text, 0) != 0;
    opt_global.p_cpo = save_cpo;
    return matched;
}

int expr_compare_values(tv_rec *v1, tv_rec *v2, compare_op type, int ic)
{
    int is_op = type == CMP_IS || type == CMP_ISNOT;
    int negate = type == CMP_NEQUAL || type == CMP_NOMATCH || type == CMP_ISNOT;
    if (is_op && v1->type != v2->type)
        return type == CMP_ISNOT;
    if (v1->type == TV_LIST || v2->type == TV_LIST) {
        if (is_op)
            return (v1->type == v2->type && v1->vval.list == v2->vval.list) != negate;
        if (v1->type != v2->type) {
            emsg_show("E691: Can only compare List with List");
            return -1;
        }
        if (type != CMP_EQUAL && type != CMP_NEQUAL) {
            emsg_show("E692: Invalid operation for Lists");
            return -1;
        }
        int equal = lists_equal(v1->vval.list, v2->vval.list, ic);
        // an interrupted walk gives no answer: the expression fails
        if (!equal && interrupt_flag)
            return -1;
        return equal != negate;
    }
    if (v1->type == TV_DICT || v2->type == TV_DICT) {
        if (is_op)
            return (v1->type == v2->type && v1->vval.dict == v2->vval.dict) != negate;
        if (v1->type != v2->type) {
            emsg_show("E735: Can only compare Dictionary with Dictionary");
            return -1;
        }
        if (type != CMP_EQUAL && type != CMP_NEQUAL) {
            emsg_show("E736: Invalid operation for Dictionary");
            return -1;
        }
        int equal = dicts_equal(v1->vval.dict, v2->vval.dict, ic);
        if (!equal && interrupt_flag)
            return -1;
        return equal != negate;
    }
    if (v1->type == TV_FUNC || v2->type == TV_FUNC) {
        if (v1->type != v2->type) {
            emsg_show("E693: Can only compare Funcref with Funcref");
            return -1;
        }
        if (type != CMP_EQUAL && type != CMP_NEQUAL && !is_op) {
            emsg_show("E694: Invalid operation for Funcrefs");
            return -1;
        }
        return tv_equal(v1, v2, 0) != negate;
    }
    if ((v1->type == TV_NUMBER || v2->type == TV_NUMBER) && type != CMP_MATCH && type != CMP_NOMATCH) {
        int32_t n1 = get_tv_number_or_zero(v1);
        int32_t n2 = get_tv_number_or_zero(v2);
        return expr_compare_numbers(type, n1, n2);
    }
    char_u buf1[NUMBUFLEN], buf2[NUMBUFLEN];
    const char_u *s1 = get_tv_string_buf_or_empty(v1, buf1);
    const char_u *s2 = get_tv_string_buf_or_empty(v2, buf2);
    if (type == CMP_MATCH || type == CMP_NOMATCH) {
        // A pattern that does not compile gives 0 for both operators.
        int matched = text_matches(s1, s2, ic);
        return matched < 0 ? 0 : matched != negate;
    }
    int i = compare_texts(s1, s2, ic);
    switch (type) {
    case CMP_IS:
    case CMP_EQUAL: return i == 0;
    case CMP_ISNOT:
    case CMP_NEQUAL: return i != 0;
    case CMP_GREATER: return i > 0;
    case CMP_GEQUAL: return i >= 0;
    case CMP_SMALLER: return i < 0;
    case CMP_SEQUAL: return i <= 0;
    default: return 0;
    }
}

// Level 4: expr5 with one comparison operator, "#" matching case and "?"
// ignoring it ('ignorecase' without either).
static int expr_parse_compare(char_u **arg, tv_rec *rettv, int evaluate)
{
    if (expr_parse_add(arg, rettv, evaluate) == EVAL_FAIL)
        return EVAL_FAIL;
    int len;
    compare_op type = expr_compare_op_at(*arg, &len);
    if (type == CMP_NONE)
        return EVAL_OK;
    int ic = opt_global.p_ic;
    if ((*arg)[len] == '?') {
        ic = 1;
        ++len;
    } else if ((*arg)[len] == '#') {
        ic = 0;
        ++len;
    }
    *arg = skip_blanks(*arg + len);
    tv_rec var2 = {};
    if (expr_parse_add(arg, &var2, evaluate) == EVAL_FAIL) {
        if (evaluate)
            clear_tv(rettv);
        return EVAL_FAIL;
    }
    if (!evaluate)
        return EVAL_OK;
    int n = expr_compare_values(rettv, &var2, type, ic);
    clear_tv(rettv);
    clear_tv(&var2);
    if (n < 0)
        return EVAL_FAIL;
    set_number(rettv, n);
    return EVAL_OK;
}

int expr_add_values(int op, tv_rec *rettv, tv_rec *var2)
{
    tv_rec var3 = {};
    int ok = 1;
    if (op == '.') {
        char_u buf1[NUMBUFLEN], buf2[NUMBUFLEN];
        char_u *s1 = get_tv_string_buf_or_empty(rettv, buf1);
        char_u *s2 = get_tv_string_buf(var2, buf2);
        if (s2 == nullptr) {
            ok = 0;
        } else {
            size_t n1 = std::strlen(reinterpret_cast<char *>(s1));
            size_t n2 = std::strlen(reinterpret_cast<char *>(s2));
            char_u *p = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(n1 + n2 + 1)));
            if (p != nullptr) {
                std::memcpy(p, s1, n1);
                std::memcpy(p + n1, s2, n2 + 1);
            }
            var3.type = TV_STRING;
            var3.vval.string = p;
        }
    } else if (op == '+' && rettv->type == TV_LIST && var2->type == TV_LIST) {
        ok = list_concat_new(rettv->vval.list, var2->vval.list, &var3);
        if (!ok)
            clear_tv(&var3);
    } else {
        int error = 0;
        int32_t n1 = get_tv_number_quick(rettv, &error);
        int32_t n2 = error ? 0 : get_tv_number_quick(var2, &error);
        ok = !error;
        set_number(&var3, expr_add_numbers(op, n1, n2));
    }
    clear_tv(rettv);
    clear_tv(var2);
    if (!ok)
        return 0;
    *rettv = var3;
    return 1;
}

int expr_interrupted(void)
{
    break_check_every2000();
    return interrupt_flag != 0;
}

// The String or List that a run of "." or "+" builds in expr_parse_add: made
// there, so that nothing else holds it and the next operand is appended in
// place; the String grows by half again when it is full.
struct add_run_rec {
    char_u *text;   // the String built, NULL when none
    size_t len, cap;
    list_rec *list; // the List built, NULL when none
};

// Appends var2 to the run's String or List when rettv is it and var2 can
// be appended as it is; var2 is then cleared. 0 when it was not appended.
static int add_run_append(add_run_rec *run, int op, tv_rec *rettv, tv_rec *var2)
{
    if (op == '.' && run->text != nullptr && rettv->type == TV_STRING && rettv->vval.string == run->text
        && (var2->type == TV_STRING || var2->type == TV_NUMBER)) {
        char_u buf[NUMBUFLEN];
        char_u *s2 = get_tv_string_buf(var2, buf);
        size_t n2 = std::strlen(reinterpret_cast<char *>(s2));
        if (run->cap - run->len <= n2) {
            size_t cap = run->len + n2 + 1;
            cap += cap / 2;
            char_u *p = static_cast<char_u *>(mem_alloc(cap));
            if (p == nullptr)
                return 0;
            std::memcpy(p, run->text, run->len);
            mem_free(run->text);
            run->text = rettv->vval.string = p;
            run->cap = cap;
        }
        std::memcpy(run->text + run->len, s2, n2 + 1);
        run->len += n2;
        clear_tv(var2);
        return 1;
    }
    if (op == '+' && run->list != nullptr && rettv->type == TV_LIST && rettv->vval.list == run->list
        && run->list->refcount == 1 && var2->type == TV_LIST && var2->vval.list != run->list) {
        if (!list_extend_from(run->list, var2->vval.list, nullptr))
            return 0;
        clear_tv(var2);
        return 1;
    }
    return 0;
}

// Notes the value expr_add_values made for op as the run's.
static void add_run_note(add_run_rec *run, int op, const tv_rec *rettv)
{
    run->text = nullptr;
    run->list = nullptr;
    if (op == '.' && rettv->type == TV_STRING && rettv->vval.string != nullptr) {
        run->text = rettv->vval.string;
        run->len = std::strlen(reinterpret_cast<char *>(run->text));
        run->cap = run->len + 1;
    } else if (op == '+' && rettv->type == TV_LIST && rettv->vval.list != nullptr && rettv->vval.list->refcount == 1) {
        run->list = rettv->vval.list;
    }
}

// Level 5: expr6 + expr6, "-" and "." (left to right).
static int expr_parse_add(char_u **arg, tv_rec *rettv, int evaluate)
{
    if (expr_parse_mul(arg, rettv, evaluate) == EVAL_FAIL)
        return EVAL_FAIL;
    add_run_rec run = {nullptr, 0, 0, nullptr};
    for (;;) {
        int op = **arg;
        if (op != '+' && op != '-' && op != '.')
            break;
        // The left side must be text or a Number unless it is a List "+".
        if ((op != '+' || rettv->type != TV_LIST) && evaluate && get_tv_string_or_null(rettv) == nullptr) {
            clear_tv(rettv);
            return EVAL_FAIL;
        }
        *arg = skip_blanks(*arg + 1);
        tv_rec var2 = {};
        if (expr_parse_mul(arg, &var2, evaluate) == EVAL_FAIL) {
            if (evaluate)
                clear_tv(rettv);
            return EVAL_FAIL;
        }
        if (expr_interrupted()) {
            if (evaluate) {
                clear_tv(rettv);
                clear_tv(&var2);
            }
            return EVAL_FAIL;
        }
        if (!evaluate)
            continue;
        if (add_run_append(&run, op, rettv, &var2))
            continue;
        if (!expr_add_values(op, rettv, &var2))
            return EVAL_FAIL;
        add_run_note(&run, op, rettv);
    }
    return EVAL_OK;
}

// Level 6: expr7 * expr7, "/" and "%" (left to right).
static int expr_parse_mul(char_u **arg, tv_rec *rettv, int evaluate)
{
    if (expr_parse_unary(arg, rettv, evaluate) == EVAL_FAIL)
        return EVAL_FAIL;
    for (;;) {
        int op = **arg;
        if (op != '*' && op != '/' && op != '%')
            break;
        int32_t n1 = 0;
        if (evaluate) {
            int error = 0;
            n1 = get_tv_number(rettv, &error);
            clear_tv(rettv);
            if (error)
                return EVAL_FAIL;
        }
        *arg = skip_blanks(*arg + 1);
        tv_rec var2 = {};
        if (expr_parse_unary(arg, &var2, evaluate) == EVAL_FAIL)
            return EVAL_FAIL;
        if (expr_interrupted()) {
            if (evaluate)
                clear_tv(&var2);
            return EVAL_FAIL;
        }
        if (evaluate) {
            int error = 0;
            int32_t n2 = get_tv_number(&var2, &error);
            clear_tv(&var2);
            if (error)
                return EVAL_FAIL;
            set_number(rettv, expr_multiply_numbers(op, n1, n2));
        }
    }
    return EVAL_OK;
}

// A name in level 7: a function call when "(" follows, else a variable.
static int parse_name_atom(char_u **arg, tv_rec *rettv, int evaluate)
{
    char_u *s = *arg;
    char_u *alias = nullptr;
    int len = name_length_expanded(arg, &alias, evaluate, 1);
    if (alias != nullptr)
        s = alias;
    int ret;
    if (len <= 0) {
        ret = EVAL_FAIL;
    } else if (**arg == '(') {
        char_u *funcref_name = nullptr;
        s = funcref_resolve_name(s, &len, &funcref_name);
        int doesrange = 0;
        ret = func_call_parse_args(s, len, rettv, arg, call_line(), call_line(), &doesrange, evaluate, nullptr);
        mem_free(funcref_name);
        // Only a call that ran can end the parse: a skipped command is
        // parsed to its end whatever is pending, so that the line is followed.
        if (evaluate && script_must_abort()) {
            if (ret == EVAL_OK)
                clear_tv(rettv);
            ret = EVAL_FAIL;
        }
    } else if (evaluate) {
        ret = expr_get_variable(s, len, rettv, 1);
    } else {
        ret = EVAL_OK;
    }
    mem_free(alias);
    return ret;
}

// Level 7: "!", "-" and "+" prefixes, one atom and its subscripts. The
// prefixes apply after the subscripts: -x[0] negates the item.
static int expr_parse_unary(char_u **arg, tv_rec *rettv, int evaluate)
{
    value_init(rettv);
    char_u *start_leader = *arg;
    while (**arg == '!' || **arg == '-' || **arg == '+')
        *arg = skip_blanks(*arg + 1);
    char_u *end_leader = *arg;

    int ret = EVAL_OK;
    switch (**arg) {
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
        int32_t n = 0;
        int len = 0;
        parse_number_any_base(1, 1, nullptr, &n, &len, nullptr, *arg);
        *arg += len;
        if (evaluate)
            set_number(rettv, n);
        break;
    }
    case '"':
        ret = expr_parse_dq_string(arg, rettv, evaluate);
        break;
    case '\'':
        ret = expr_parse_sq_string(arg, rettv, evaluate);
        break;
    case '[':
        ret = expr_parse_list_literal(arg, rettv, evaluate);
        break;
    case '{':
        ret = expr_parse_dict_literal(arg, rettv, evaluate);
        break;
    case '&':
        ret = expr_parse_option(arg, rettv, evaluate);
        break;
    case '$':
        ret = expr_parse_env_var(arg, rettv, evaluate);
        break;
    case '@':
        ++*arg;
        if (evaluate) {
            rettv->type = TV_STRING;
            rettv->vval.string = reg_contents_string(**arg, 1, 1);
        }
        if (**arg != 0)
            ++*arg;
        break;
    case '(':
        *arg = skip_blanks(*arg + 1);
        ret = expr_parse_ternary(arg, rettv, evaluate);
        if (**arg == ')') {
            ++*arg;
        } else if (ret == EVAL_OK) {
            emsg_show("E110: Missing ')'");
            if (evaluate)
                clear_tv(rettv);
            ret = EVAL_FAIL;
        }
        break;
    default:
        ret = EVAL_NOTDONE;
        break;
    }
    if (ret == EVAL_NOTDONE)
        ret = parse_name_atom(arg, rettv, evaluate);

    *arg = skip_blanks(*arg);
    if (ret == EVAL_OK)
        ret = expr_parse_subscripts(arg, rettv, evaluate, 1);

    if (ret == EVAL_OK && evaluate && end_leader > start_leader) {
        int error = 0;
        uint32_t val = static_cast<uint32_t>(get_tv_number(rettv, &error));
        clear_tv(rettv);
        if (error)
            return EVAL_FAIL;
        while (end_leader > start_leader) {
            --end_leader;
            if (*end_leader == '!')
                val = val == 0;
            else if (*end_leader == '-')
                val = 0u - val;
        }
        set_number(rettv, static_cast<int32_t>(val));
    }
    return ret;
}

// Subscripts after an atom: [expr], [expr:expr], .name on a Dictionary and
// (args) on a Funcref, while no blank comes before them. A Funcref taken
// from a Dictionary is called with that Dictionary as self.
int expr_parse_subscripts(char_u **arg, tv_rec *rettv, int evaluate, int verbose)
{
    int ret = EVAL_OK;
    dict_rec *selfdict = nullptr;
    while (ret == EVAL_OK
           && (**arg == '[' || (**arg == '.' && rettv->type == TV_DICT)
               || (**arg == '(' && rettv->type == TV_FUNC))
           && !char_is_whitespace((*arg)[-1])) {
        if (**arg == '(') {
            tv_rec functv = *rettv;
            value_init(rettv);
            static char_u no_name[1];
            char_u *name = functv.vval.string != nullptr ? functv.vval.string : no_name;
            int len = static_cast<int>(std::strlen(reinterpret_cast<char *>(name)));
            int doesrange = 0;
            ret = func_call_parse_args(name, len, rettv, arg, call_line(), call_line(), &doesrange, evaluate,
                                       selfdict);
            clear_tv(&functv);
            // (parse only: the line is followed, see above)
            if (evaluate && script_must_abort()) {
                if (ret == EVAL_OK)
                    clear_tv(rettv);
                ret = EVAL_FAIL;
            }
            dict_release(selfdict);
            selfdict = nullptr;
        } else {
            dict_release(selfdict);
            selfdict = nullptr;
            if (rettv->type == TV_DICT && rettv->vval.dict != nullptr) {
                selfdict = rettv->vval.dict;
                ++selfdict->refcount;
            }
            if (expr_parse_index(arg, rettv, evaluate, verbose) == EVAL_FAIL) {
                if (evaluate)
                    clear_tv(rettv);
                ret = EVAL_FAIL;
            }
        }
    }
    dict_release(selfdict);
    return ret;
}

// Indexing a String or a Number's text: one byte, or the bytes n1 to n2.
static char_u *index_text(const char_u *s, int range, int32_t n1, int32_t n2)
{
    int32_t len = static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(s)));
    if (!range)
        return n1 < 0 || n1 >= len ? nullptr : str_dup_len(1, s + n1);
    if (n1 < 0) {
        n1 += len;
        if (n1 < 0)
            n1 = 0;
    }
    if (n2 < 0)
        n2 += len;
    else if (n2 >= len)
        n2 = len - 1;
    if (n1 >= len || n2 < 0 || n2 < n1)
        return nullptr;
    return str_dup_len(static_cast<uint32_t>(n2 - n1 + 1), s + n1);
}

// Indexing a List: a copy of one item, or a new List of the items n1 to n2.
static int index_list(tv_rec *rettv, int range, int empty1, int empty2, int32_t n1, int32_t n2, int verbose)
{
    list_rec *l = rettv->vval.list;
    int32_t len = list_length(l);
    if (n1 < 0)
        n1 += len;
    if (!empty1 && (n1 < 0 || n1 >= len)) {
        if (!range) {
            if (verbose)
                emsg_show_long("E684: list index out of range: %ld", static_cast<long>(n1));
            return EVAL_FAIL;
        }
        n1 = len;
    }
    tv_rec var1 = {};
    if (range) {
        if (n2 < 0)
            n2 += len;
        else if (n2 >= len)
            n2 = len - 1;
        if (!empty2 && (n2 < 0 || n2 + 1 < n1))
            n2 = -1;
        if (!list_create_in_value(&var1))
            return EVAL_FAIL;
        list_item_rec *item = n1 < len ? list_item_at(l, n1) : nullptr;
        for (; n1 <= n2 && item != nullptr; ++n1, item = item->next)
            list_append_value(var1.vval.list, &item->value);
    } else {
        copy_tv(&list_item_at(l, n1)->value, &var1);
    }
    clear_tv(rettv);
    *rettv = var1;
    return EVAL_OK;
}

// One subscript: "[expr]", "[expr:expr]" (either side may be left out) or
// ".name", applied to a String, Number, List or Dictionary.
static int expr_parse_index(char_u **arg, tv_rec *rettv, int evaluate, int verbose)
{
    if (rettv->type == TV_FUNC) {
        if (verbose)
            emsg_show("E695: Cannot index a Funcref");
        return EVAL_FAIL;
    }
    tv_rec var1 = {}, var2 = {};
    int range = 0, empty1 = 0, empty2 = 0;
    char_u *key = nullptr;
    int keylen = -1;
    if (**arg == '.') {
        key = *arg + 1;
        keylen = 0;
        while ((key[keylen] >= 'a' && key[keylen] <= 'z') || (key[keylen] >= 'A' && key[keylen] <= 'Z')
               || char_is_decimal_digit(key[keylen]) || key[keylen] == '_')
            ++keylen;
        if (keylen == 0)
            return EVAL_FAIL;
        *arg = skip_blanks(key + keylen);
    } else {
        *arg = skip_blanks(*arg + 1);
        if (**arg == ':') {
            empty1 = 1;
        } else if (expr_parse_ternary(arg, &var1, evaluate) == EVAL_FAIL) {
            return EVAL_FAIL;
        } else if (evaluate && get_tv_string_or_null(&var1) == nullptr) {
            clear_tv(&var1);
            return EVAL_FAIL;
        }
        if (**arg == ':') {
            range = 1;
            *arg = skip_blanks(*arg + 1);
            if (**arg == ']') {
                empty2 = 1;
            } else if (expr_parse_ternary(arg, &var2, evaluate) == EVAL_FAIL) {
                if (evaluate)
                    clear_tv(&var1);
                return EVAL_FAIL;
            } else if (evaluate && get_tv_string_or_null(&var2) == nullptr) {
                clear_tv(&var1);
                clear_tv(&var2);
                return EVAL_FAIL;
            }
        }
        if (**arg != ']') {
            if (verbose)
                emsg_show("E111: Missing ']'");
            if (evaluate) {
                clear_tv(&var1);
                clear_tv(&var2);
            }
            return EVAL_FAIL;
        }
        *arg = skip_blanks(*arg + 1);
    }
    if (!evaluate)
        return EVAL_OK;
    return expr_index_value(rettv, &var1, &var2, range, empty1, empty2, key, keylen, verbose);
}

int expr_index_value(tv_rec *rettv, tv_rec *var1p, tv_rec *var2p, int range, int empty1, int empty2, char_u *key,
                     int keylen, int verbose)
{
    tv_rec &var1 = *var1p;
    tv_rec &var2 = *var2p;
    int32_t n1 = 0, n2 = -1;
    if (rettv->type != TV_DICT) {
        if (!empty1 && key == nullptr)
            n1 = get_tv_number_or_zero(&var1);
        if (range && !empty2)
            n2 = get_tv_number_or_zero(&var2);
        clear_tv(&var1);
        clear_tv(&var2);
    }
    switch (rettv->type) {
    case TV_NUMBER:
    case TV_STRING: {
        char_u *s = index_text(get_tv_string_or_empty(rettv), range, n1, n2);
        clear_tv(rettv);
        rettv->type = TV_STRING;
        rettv->vval.string = s;
        return EVAL_OK;
    }
    case TV_LIST:
        return index_list(rettv, range, empty1, empty2, n1, n2, verbose);
    case TV_DICT: {
        clear_tv(&var2);
        if (range) {
            if (verbose)
                emsg_show("E719: Cannot use [:] with a Dictionary");
            clear_tv(&var1);
            return EVAL_FAIL;
        }
        if (key == nullptr) {
            key = get_tv_string_or_empty(&var1);
            if (*key == 0) {
                if (verbose)
                    emsg_show("E713: Cannot use empty key for Dictionary");
                clear_tv(&var1);
                return EVAL_FAIL;
            }
        }
        dict_item_rec *item = rettv->vval.dict != nullptr ? dict_lookup(rettv->vval.dict, key, keylen) : nullptr;
        if (item == nullptr && verbose) {
            char_u *shown = keylen >= 0 ? str_dup_len(static_cast<uint32_t>(keylen), key) : nullptr;
            emsg_show_str("E716: Key not present in Dictionary: %s",
                          reinterpret_cast<const char *>(shown != nullptr ? shown : key));
            mem_free(shown);
        }
        tv_rec found = {};
        if (item != nullptr)
            copy_tv(&item->value, &found);
        clear_tv(&var1);
        if (item == nullptr)
            return EVAL_FAIL;
        clear_tv(rettv);
        *rettv = found;
        return EVAL_OK;
    }
    default:
        return EVAL_OK;
    }
}

// A new string with the text of the expression's value; with join, a List
// gives its items in :echo form joined by newlines. NULL on failure.
char_u *expr_eval_string(int join, char_u **nextcmd, const char_u *expr)
{
    // The parsers mark name ends in the text for a moment: work on a copy.
    char_u *text = str_dup(expr);
    if (text == nullptr)
        return nullptr;
    tv_rec tv = {};
    char_u *next = nullptr;
    char_u *result = nullptr;
    if (expr_eval_full(text, &tv, &next, 1) == EVAL_OK) {
        if (join && tv.type == TV_LIST) {
            grow_array_rec ga;
            grow_array_init_sized(1, 80, &ga);
            if (tv.vval.list != nullptr)
                list_join_into(&ga, tv.vval.list, reinterpret_cast<const char_u *>("\n"), 1,
                               ++value_state.gc_copy_id);
            if (grow_array_append_byte(0, &ga))
                result = static_cast<char_u *>(ga.data);
            else
                grow_array_clear(&ga);
        } else {
            result = str_dup(get_tv_string_or_empty(&tv));
        }
        clear_tv(&tv);
    }
    if (nextcmd != nullptr)
        *nextcmd = next != nullptr ? const_cast<char_u *>(expr) + (next - text) : nullptr;
    mem_free(text);
    return result;
}
