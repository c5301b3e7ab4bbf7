// Function calls in expressions: parsing and evaluating the arguments of a
// call before it is dispatched.
#include "core/charclass.h"
#include "core/message.h"
#include "script/eval.h"
#include "script/funcs.h"

// Reports a message about a call with the function's name (its first len bytes).
static void call_error(const char *fmt, char_u *name, int len)
{
    char_u c = name[len];
    name[len] = 0;
    emsg_show_str(fmt, reinterpret_cast<const char *>(name));
    name[len] = c;
}

// Parses up to MAX_FUNC_ARGS arguments after the "(" at *arg (a "," may
// come before the ")"), then calls the function. *arg moves past the ")"
// and the blanks after it. 1 done, 0 failed (E116, or E740 when there are
// too many arguments).
int func_call_parse_args(char_u *name, int len, tv_rec *rettv, char_u **arg, linenr_t firstline,
                         linenr_t lastline, int *doesrange, int evaluate, dict_rec *selfdict)
{
    tv_rec argvars[MAX_FUNC_ARGS + 1] = {};
    int argcount = 0;
    char_u *argp = *arg;
    int ret = EVAL_OK;
    while (argcount < MAX_FUNC_ARGS) {
        argp = skip_blanks(argp + 1);
        if (*argp == ')' || *argp == ',' || *argp == 0)
            break;
        if (expr_parse_ternary(&argp, &argvars[argcount], evaluate) == EVAL_FAIL) {
            ret = EVAL_FAIL;
            break;
        }
        ++argcount;
        if (*argp != ',')
            break;
    }
    if (*argp == ')')
        ++argp;
    else
        ret = EVAL_FAIL;
    if (ret == EVAL_OK)
        ret = func_call_dispatch(name, len, rettv, argcount, argvars, firstline, lastline, doesrange, evaluate,
                                 selfdict);
    else if (!script_must_abort())
        call_error(argcount == MAX_FUNC_ARGS ? "E740: Too many arguments for function %s"
                                             : "E116: Invalid arguments for function %s",
                   name, len);
    while (--argcount >= 0)
        clear_tv(&argvars[argcount]);
    *arg = skip_blanks(argp);
    return ret;
}
