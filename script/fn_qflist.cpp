// Built-in functions that exchange quickfix and location lists with
// scripts: getqflist(), getloclist(), setqflist() and setloclist().
#include "core/message.h"
#include "display/window.h"
#include "excmd/quickfix.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"

// The window numbered n in the current tab page (0: the current one), or NULL.
static window_rec *window_by_number(tv_rec *tv)
{
    int32_t n = get_tv_number_or_zero(tv);
    if (n == 0)
        return current_window;
    if (n < 0)
        return nullptr;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (--n == 0)
            return wp;
    return nullptr;
}

// getqflist() and getloclist(nr): the entries of the current list.
void f_getloclist(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = 0;
    if (!list_create_in_value(rettv))
        return;
    window_rec *wp = nullptr;
    if (argvars[0].type != TV_UNKNOWN && (wp = window_by_number(&argvars[0])) == nullptr)
        return;
    qf_list_to_script(wp, rettv->vval.list);
}

// The part setqflist() and setloclist() share: the result is 0 when the
// list was set, else -1.
static void qf_set_list_common(window_rec *wp, tv_rec *list_arg, tv_rec *action_arg, tv_rec *rettv)
{
    rettv->vval.number = -1;
    if (list_arg->type != TV_LIST) {
        emsg_show("E714: List required");
        return;
    }
    int action = ' ';
    if (action_arg->type == TV_STRING) {
        const char_u *act = action_arg->vval.string;
        if (act == nullptr)
            return;
        if (*act == 'a' || *act == 'r')
            action = *act;
    }
    if (list_arg->vval.list != nullptr && qf_list_from_script(action, list_arg->vval.list, wp))
        rettv->vval.number = 0;
}

void f_setqflist(tv_rec *argvars, tv_rec *rettv)
{
    qf_set_list_common(nullptr, &argvars[0], &argvars[1], rettv);
}

void f_setloclist(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = -1;
    window_rec *wp = window_by_number(&argvars[0]);
    if (wp != nullptr)
        qf_set_list_common(wp, &argvars[1], &argvars[2], rettv);
}
