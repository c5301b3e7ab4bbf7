// Running a user function: the call record with its l: and a: scopes,
// the body handed to the executor line by line, ":return" (made pending
// by an enclosing ":try" with a finally clause) and the depth limit.
#include "script/funcs.h"
#include "script/debugger.h"

#include <cstdio>
#include <cstring>

#include "core/main.h"
#include "core/memory.h"
#include "core/stackguard.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "display/redraw.h"
#include "excmd/cmdrange.h"
#include "excmd/docmd.h"
#include "script/condloop.h"
#include "script/except.h"
#include "script/eval.h"
#include "script/scriptid.h"
#include "script/value.h"
#include "script/vars.h"

func_call_rec *current_func_call;
int16_t func_call_depth;

// A new scope Dictionary held by the call, with its scope item.
static dict_rec *call_scope_new(dict_item_rec *scope_item)
{
    dict_rec *d = dict_create();
    if (d == nullptr)
        return nullptr;
    d->refcount = 1;
    scope_item_attach(d, scope_item);
    return d;
}

// Adds a read-only variable holding a copy of tv; 0 when out of memory.
static int add_call_var(dict_rec *d, const char_u *key, const tv_rec *tv)
{
    dict_item_rec *item = dict_item_new(key);
    if (item == nullptr)
        return 0;
    copy_tv(tv, &item->value);
    item->value.lock = VAR_FIXED;
    item->flags = DI_FLAGS_RO;
    if (!dict_add_item(d, item)) {
        dict_item_free(item);
        return 0;
    }
    return 1;
}

static int add_call_number(dict_rec *d, const char *key, int32_t n)
{
    tv_rec tv{};
    tv.type = TV_NUMBER;
    tv.vval.number = n;
    return add_call_var(d, reinterpret_cast<const char_u *>(key), &tv);
}

// Fills a: with a:0, a:000, a:firstline, a:lastline and the arguments.
static void set_arg_vars(func_call_rec *fc, int argc, tv_rec *argv, linenr_t firstline, linenr_t lastline)
{
    user_func_rec *fp = fc->function;
    dict_rec *a = fc->arg_vars;
    int named = fp->arg_names.count;
    add_call_number(a, "0", argc - named);
    list_rec *extra = list_create();
    if (extra != nullptr) {
        tv_rec tv{};
        tv.type = TV_LIST;
        tv.vval.list = extra;
        ++extra->refcount;
        for (int i = named; i < argc; ++i)
            list_append_value(extra, &argv[i]);
        extra->lock = VAR_FIXED;
        add_call_var(a, reinterpret_cast<const char_u *>("000"), &tv);
        list_release(extra);
    }
    add_call_number(a, "firstline", firstline);
    add_call_number(a, "lastline", lastline);
    for (int i = 0; i < argc; ++i) {
        char_u numname[NUMBUFLEN];
        const char_u *key;
        if (i < named) {
            key = static_cast<char_u **>(fp->arg_names.data)[i];
        } else {
            std::snprintf(reinterpret_cast<char *>(numname), sizeof numname, "%d", i - named + 1);
            key = numname;
        }
        if (!add_call_var(a, key, &argv[i]))
            break;
    }
}

// The verbose text of a value: its string() form, at most 80 cells.
static void verbose_value(tv_rec *tv)
{
    char_u numbuf[NUMBUFLEN];
    char_u *tofree = nullptr;
    char_u *s = tv2string(tv, 0, numbuf, &tofree);
    if (s != nullptr) {
        char_u buf[200];
        str_truncate_middle(80, buf, s);
        msg_put_str(buf);
    }
    mem_free(tofree);
}

void user_func_call(user_func_rec *fp, int argc, tv_rec *argv, tv_rec *rettv, linenr_t firstline,
                    linenr_t lastline, dict_rec *selfdict)
{
    // 'maxfuncdepth' is the limit; a stack running out stops the call too.
    if (stack_recursion_ends(func_call_depth, opt_global.p_mfd, 0)) {
        emsg_show("E132: Function call depth is higher than 'maxfuncdepth'");
        clear_tv(rettv);
        rettv->type = TV_NUMBER;
        rettv->vval.number = -1;
        return;
    }
    auto *fc = static_cast<func_call_rec *>(mem_alloc_zeroed(sizeof(func_call_rec)));
    if (fc == nullptr)
        return;
    fc->local_vars = call_scope_new(&fc->local_scope_item);
    fc->arg_vars = call_scope_new(&fc->arg_scope_item);
    if (fc->local_vars == nullptr || fc->arg_vars == nullptr) {
        dict_release(fc->local_vars);
        dict_release(fc->arg_vars);
        mem_free(fc);
        return;
    }
    ++func_call_depth;
    break_check_every200();
    fc->caller = current_func_call;
    current_func_call = fc;
    fc->function = fp;
    fc->return_value = rettv;
    clear_tv(rettv);
    rettv->type = TV_NUMBER;
    rettv->vval.number = 0;
    fc->nesting_level = excmd_state.excmd_nest_depth;
    fc->breakpoint_line = breakpoint_next_line(0, fp->func_name, 0);
    fc->debug_tick_seen = debug_tick;

    if (selfdict != nullptr) {
        tv_rec self{};
        self.type = TV_DICT;
        self.vval.dict = selfdict;
        add_call_var(fc->local_vars, reinterpret_cast<const char_u *>("self"), &self);
    }
    set_arg_vars(fc, argc, argv, firstline, lastline);

    ++redraw_block_count;
    const char_u *saved_name = msg_state.source_context_name;
    int32_t saved_line = msg_state.source_context_line;
    char_u display[1040];
    user_func_display_name(display, sizeof display, fp);
    size_t len = std::strlen(reinterpret_cast<char *>(display)) + 12;
    int nested = saved_name != nullptr && std::strncmp(reinterpret_cast<const char *>(saved_name), "function ", 9) == 0;
    if (nested)
        len += std::strlen(reinterpret_cast<const char *>(saved_name));
    auto *context = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
    if (context != nullptr) {
        // "function Name", or "function Caller..Name" for a call inside one.
        const char *head = nested ? reinterpret_cast<const char *>(saved_name) : "function ";
        size_t head_len = std::strlen(head);
        size_t name_len = std::strlen(reinterpret_cast<char *>(display));
        std::memcpy(context, head, head_len);
        if (nested) {
            std::memcpy(context + head_len, "..", 2);
            head_len += 2;
        }
        std::memcpy(context + head_len, display, name_len + 1);
        msg_state.source_context_name = context;
        msg_state.source_context_line = 1;
        if (opt_global.p_vbs >= 12) {
            ++msg_state.msg_no_enter_count;
            verbose_begin_scroll();
            msg_begin();
            msg_put_str("calling ");
            msg_put_str(context);
            if (opt_global.p_vbs >= 14) {
                msg_put_char('(');
                for (int i = 0; i < argc; ++i) {
                    if (i > 0)
                        msg_put_str(", ");
                    if (argv[i].type == TV_NUMBER) {
                        msg_put_number(argv[i].vval.number);
                    } else {
                        verbose_value(&argv[i]);
                    }
                }
                msg_put_char(')');
            }
            verbose_end_scroll();
            --msg_state.msg_no_enter_count;
        }
    }
    int16_t saved_sid = current_script_id;
    current_script_id = fp->script_id;
    int saved_error = msg_state.emsg_was_shown;
    msg_state.emsg_was_shown = 0;

    excmd_run_lines(EXRUN_VERBOSE_ERRORS | EXRUN_NO_WAIT | EXRUN_REPEAT, nullptr, func_line_getter, fc);

    --redraw_block_count;
    if ((fc->error_seen || msg_state.emsg_was_shown) && (fp->func_flags & user_func_flag_abort)) {
        clear_tv(rettv);
        rettv->type = TV_NUMBER;
        rettv->vval.number = -1;
    }
    if (context != nullptr && opt_global.p_vbs >= 12) {
        ++msg_state.msg_no_enter_count;
        verbose_begin_scroll();
            msg_begin();
        msg_put_str(context);
        if (script_must_abort()) {
            msg_put_str(" aborted");
        } else if (rettv->type == TV_NUMBER) {
            char_u buf[NUMBUFLEN + 20];
            std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, " returning #%ld", static_cast<long>(rettv->vval.number));
            msg_put_str(buf);
        } else {
            msg_put_str(" returning ");
            verbose_value(rettv);
        }
        verbose_end_scroll();
        --msg_state.msg_no_enter_count;
    }
    msg_state.source_context_name = saved_name;
    msg_state.source_context_line = saved_line;
    mem_free(context);
    current_script_id = saved_sid;
    if (saved_name != nullptr && opt_global.p_vbs >= 12) {
        ++msg_state.msg_no_enter_count;
        verbose_begin_scroll();
            msg_begin();
        msg_put_str("continuing in ");
        msg_put_str(saved_name);
        verbose_end_scroll();
        --msg_state.msg_no_enter_count;
    }
    msg_state.emsg_was_shown |= saved_error;
    current_func_call = fc->caller;
    // The scopes live on while a value still refers to them.
    dict_release(fc->arg_vars);
    dict_release(fc->local_vars);
    mem_free(fc);
    --func_call_depth;
}

int func_call_finished(func_call_rec *fc)
{
    // An error that became an exception inside ":try" forces the abort:
    // the body goes on to its ":catch", which clears the error.
    if ((fc->function->func_flags & user_func_flag_abort) && msg_state.emsg_was_shown && !abort_is_forced())
        fc->error_seen = 1;
    return fc->error_seen || fc->returned;
}

int func_call_returned(void) { return current_func_call != nullptr && current_func_call->returned; }

char_u *func_line_getter(int, void *cookie, int)
{
    auto *fc = static_cast<func_call_rec *>(cookie);
    if (fc->debug_tick_seen != debug_tick) {
        fc->breakpoint_line = breakpoint_next_line(0, fc->function->func_name, msg_state.source_context_line);
        fc->debug_tick_seen = debug_tick;
    }
    if (func_call_finished(fc))
        return nullptr;
    grow_array_rec *lines = &fc->function->body_lines;
    auto **text = static_cast<char_u **>(lines->data);
    while (fc->line_index < lines->count && text[fc->line_index] == nullptr)
        ++fc->line_index;
    if (fc->line_index >= lines->count)
        return nullptr;
    char_u *line = str_dup(text[fc->line_index++]);
    msg_state.source_context_line = fc->line_index;
    debug_line_reached(0, fc->function->func_name, &fc->breakpoint_line, &fc->debug_tick_seen, fc->line_index);
    return line;
}

void pending_return_free(void *value) { free_tv(static_cast<tv_rec *>(value)); }

int func_return_or_pend(excmd_arg_rec *eap, int reenter, int is_cmd, tv_rec *value)
{
    func_call_rec *fc = current_func_call;
    auto *cs = static_cast<cond_stack_rec *>(eap->cond_stack);
    if (reenter)
        fc->returned = 0;
    int idx = cs != nullptr ? cond_stack_unwind(cs, 0, 1) : -1;
    if (idx >= 0 && (cs->flags[idx] & cond_try) && !(cs->flags[idx] & cond_finally_seen)) {
        cs->pending[idx] = pend_return;
        if (!is_cmd && !reenter) {
            cs->pending_value[idx] = value;
        } else {
            tv_rec *copy = nullptr;
            if (value != nullptr || reenter) {
                copy = value_new();
                if (copy == nullptr)
                    emsg_show("E41: Out of memory!");
                else
                    *copy = reenter ? *fc->return_value : *value;
            }
            cs->pending_value[idx] = copy;
            if (reenter) {
                fc->return_value->type = TV_NUMBER;
                fc->return_value->vval.number = 0;
            }
        }
        exc_report_pending(0, pend_return, cs->pending_value[idx]);
        return 0;
    }
    fc->returned = 1;
    if (!reenter && value != nullptr) {
        clear_tv(fc->return_value);
        *fc->return_value = *value;
        if (!is_cmd)
            mem_free(value);
    }
    return 1;
}

void ex_return(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    if (current_func_call == nullptr) {
        emsg_show("E133: :return not inside a function");
        return;
    }
    if (eap->skip)
        ++msg_state.emsg_eval_skip_count;
    eap->next_command = nullptr;
    int returning = 0;
    int evaluated = 0;
    if (*arg != 0 && *arg != '|' && *arg != '\n') {
        tv_rec rettv{};
        if (expr_eval_full(arg, &rettv, &eap->next_command, !eap->skip) == EVAL_OK) {
            evaluated = 1;
            if (!eap->skip)
                returning = func_return_or_pend(eap, 0, 1, &rettv);
            else
                clear_tv(&rettv);
        }
    }
    if (!evaluated && !eap->skip && !script_must_abort())
        returning = func_return_or_pend(eap, 0, 1, nullptr);
    if (returning)
        eap->next_command = nullptr;
    else if (eap->next_command == nullptr)
        eap->next_command = excmd_next_after_bar(arg);
    if (eap->skip)
        --msg_state.emsg_eval_skip_count;
}
