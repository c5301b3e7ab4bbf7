// Running a user function: the call record with its l: and a: scopes,
// the body handed to the executor line by line, ":return" (made pending
// by an enclosing ":try" with a finally clause) and the depth limit.
#include "script/funcs.h"
#include "script/debugger.h"

#include <cstddef>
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
#include "script/evalsvc.h"
#include "script/scriptid.h"
#include "script/value.h"
#include "script/vars.h"

func_call_rec *current_func_call;
int32_t func_call_depth;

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

// Adds a read-only variable holding a copy of tv; 0 when out of memory or
// the key is there already.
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

dict_rec *func_call_locals(func_call_rec *fc)
{
    if (fc->local_vars == nullptr)
        fc->local_vars = call_scope_new(&fc->local_scope_item);
    return fc->local_vars;
}

// Index of a:000 among the call's a: variables.
constexpr int ARG_ITEM_LIST = 1;

// Makes a:000 from the arguments after the named ones the first time it
// is needed; 0 when out of memory.
static int arg_list_ready(func_call_rec *fc)
{
    tv_rec *tv = &fc->arg_items[ARG_ITEM_LIST]->value;
    if (tv->vval.list != nullptr)
        return 1;
    list_rec *extra = list_create();
    if (extra == nullptr)
        return 0;
    ++extra->refcount;
    // Its items are the extra arguments, read-only as a:1, a:2, ... are.
    for (int i = FUNC_CALL_FIXED_ARGS + fc->function->arg_names.count; i < fc->arg_item_count; ++i)
        if (list_append_value(extra, &fc->arg_items[i]->value))
            extra->last->value.lock = VAR_FIXED;
    extra->lock = VAR_FIXED;
    tv->vval.list = extra;
    return 1;
}

dict_item_rec *func_call_arg_find(func_call_rec *fc, const char_u *key)
{
    JUB_ASSERT(fc->arg_vars == nullptr);
    // The keys differ from each other: the arguments, asked for most, come first.
    for (int n = 0; n < fc->arg_item_count; ++n) {
        int i = n + FUNC_CALL_FIXED_ARGS < fc->arg_item_count ? n + FUNC_CALL_FIXED_ARGS
                                                            : n + FUNC_CALL_FIXED_ARGS - fc->arg_item_count;
        dict_item_rec *item = fc->arg_items[i];
        if (item->key[0] == key[0] && std::strcmp(reinterpret_cast<const char *>(item->key),
                                                  reinterpret_cast<const char *>(key)) == 0)
            return i != ARG_ITEM_LIST || arg_list_ready(fc) ? item : nullptr;
    }
    return nullptr;
}

dict_rec *func_call_args(func_call_rec *fc)
{
    if (fc->arg_vars != nullptr)
        return fc->arg_vars;
    dict_rec *a = call_scope_new(&fc->arg_scope_item);
    if (a == nullptr)
        return nullptr;
    int have_list = arg_list_ready(fc);
    for (int i = 0; i < fc->arg_item_count; ++i) {
        if (i == ARG_ITEM_LIST && !have_list)
            continue;
        dict_item_rec *item = fc->arg_items[i];
        // A second argument of one name is refused (E685) and ends them.
        if (!add_call_var(a, item->key, &item->value) && i >= FUNC_CALL_FIXED_ARGS)
            break;
    }
    fc->arg_vars = a;
    return a;
}

// Room on the stack of a call for the a: variables of most functions.
constexpr size_t ARG_ITEMS_ROOM = 512;

// Bytes a variable with a key of len bytes takes, rounded up so that the
// next one is aligned.
static size_t arg_item_size(size_t len)
{
    size_t n = offsetof(dict_item_rec, key) + len + 1;
    return (n + alignof(dict_item_rec) - 1) & ~(alignof(dict_item_rec) - 1);
}

// Places a new read-only variable at *at (moved past it) as the call's next a: variable.
static dict_item_rec *add_arg_item(func_call_rec *fc, char_u **at, const char *key, size_t len)
{
    auto *item = reinterpret_cast<dict_item_rec *>(*at);
    std::memcpy(item->key, key, len + 1);
    item->flags = DI_FLAGS_RO;
    fc->arg_items[fc->arg_item_count++] = item;
    *at += arg_item_size(len);
    return item;
}

struct alignas(dict_item_rec) func_arg_layout_rec {
    size_t size;                                // bytes of the items, which follow the record
    int16_t count;                              // FUNC_CALL_FIXED_ARGS + the named arguments
    uint32_t offset[FUNC_CALL_MAX_ITEMS];       // of each item from the first
};

// The items of a layout.
static char_u *layout_items(func_arg_layout_rec *layout) { return reinterpret_cast<char_u *>(layout + 1); }

// Lays out the a: variables every call of fp starts with; NULL when out
// of memory.
static func_arg_layout_rec *arg_layout_make(const user_func_rec *fp)
{
    static constexpr const char *fixed_keys[FUNC_CALL_FIXED_ARGS] = {"0", "000", "firstline", "lastline"};
    int named = fp->arg_names.count;
    JUB_ASSERT(named <= MAX_FUNC_ARGS);
    auto **names = static_cast<char_u **>(fp->arg_names.data);
    auto key_of = [&](int i) {
        return i < FUNC_CALL_FIXED_ARGS ? fixed_keys[i] : reinterpret_cast<const char *>(names[i - FUNC_CALL_FIXED_ARGS]);
    };
    size_t size = 0;
    for (int i = 0; i < FUNC_CALL_FIXED_ARGS + named; ++i)
        size += arg_item_size(std::strlen(key_of(i)));
    auto *layout = static_cast<func_arg_layout_rec *>(mem_alloc(sizeof(func_arg_layout_rec) + size));
    if (layout == nullptr)
        return nullptr;
    layout->size = size;
    layout->count = static_cast<int16_t>(FUNC_CALL_FIXED_ARGS + named);
    char_u *at = layout_items(layout);
    for (int i = 0; i < layout->count; ++i) {
        const char *key = key_of(i);
        size_t len = std::strlen(key);
        layout->offset[i] = static_cast<uint32_t>(at - layout_items(layout));
        auto *item = reinterpret_cast<dict_item_rec *>(at);
        std::memset(item, 0, arg_item_size(len));
        std::memcpy(item->key, key, len + 1);
        item->flags = DI_FLAGS_RO;
        item->value.type = i == ARG_ITEM_LIST ? TV_LIST : TV_NUMBER;
        item->value.lock = VAR_FIXED;
        at += arg_item_size(len);
    }
    return layout;
}

// Sets up the a: variables of the call: a:0, a:000 (its List made when
// first read), a:firstline, a:lastline and the arguments, in room when
// they fit (room_size bytes), else in a block returned in *block. 0 when
// out of memory.
static int set_arg_items(func_call_rec *fc, int argc, tv_rec *argv, linenr_t firstline, linenr_t lastline,
                         char_u *room, size_t room_size, char_u **block)
{
    JUB_ASSERT(argc <= MAX_FUNC_ARGS);
    user_func_rec *fp = fc->function;
    if (fp->arg_layout == nullptr && (fp->arg_layout = arg_layout_make(fp)) == nullptr)
        return 0;
    func_arg_layout_rec *layout = fp->arg_layout;
    int named = layout->count - FUNC_CALL_FIXED_ARGS;
    JUB_ASSERT(named == fp->arg_names.count && argc >= named);
    // a:1 to a:9 have one digit, a:10 to a:20 two.
    size_t need = layout->size;
    for (int i = named; i < argc; ++i)
        need += arg_item_size(i - named < 9 ? 1 : 2);
    char_u *at = room;
    if (need > room_size) {
        at = *block = static_cast<char_u *>(mem_alloc(need));
        if (at == nullptr)
            return 0;
    }
    std::memcpy(at, layout_items(layout), layout->size);
    for (int i = 0; i < layout->count; ++i)
        fc->arg_items[i] = reinterpret_cast<dict_item_rec *>(at + layout->offset[i]);
    fc->arg_item_count = layout->count;
    fc->arg_items[0]->value.vval.number = argc - named;
    fc->arg_items[ARG_ITEM_LIST]->value.vval.list = nullptr;
    fc->arg_items[2]->value.vval.number = firstline;
    fc->arg_items[3]->value.vval.number = lastline;
    at += layout->size;
    for (int i = 0; i < argc; ++i) {
        dict_item_rec *item;
        if (i < named) {
            item = fc->arg_items[FUNC_CALL_FIXED_ARGS + i];
        } else {
            char numname[3] = {};
            int n = i - named + 1;
            if (n <= 9) {
                numname[0] = static_cast<char>('0' + n);
            } else {
                numname[0] = static_cast<char>('0' + n / 10);
                numname[1] = static_cast<char>('0' + n % 10);
            }
            item = add_arg_item(fc, &at, numname, n <= 9 ? 1 : 2);
        }
        copy_tv_quick(&argv[i], &item->value);
        item->value.lock = VAR_FIXED;
    }
    return 1;
}

// "function Name" for the function, made at its first call and kept with
// it; NULL when out of memory.
static const char_u *function_context(user_func_rec *fp)
{
    if (fp->context_name == nullptr) {
        char_u display[1040];
        user_func_display_name(display, sizeof display, fp);
        size_t len = std::strlen(reinterpret_cast<char *>(display));
        auto *s = static_cast<char_u *>(mem_alloc(len + 10));
        if (s == nullptr)
            return nullptr;
        std::memcpy(s, "function ", 9);
        std::memcpy(s + 9, display, len + 1);
        fp->context_name = s;
    }
    return fp->context_name;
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
    func_call_rec call;
    std::memset(&call, 0, offsetof(func_call_rec, arg_items));   // the items are set as they are added
    func_call_rec *fc = &call;
    fc->function = fp;
    alignas(dict_item_rec) char_u arg_room[ARG_ITEMS_ROOM];
    char_u *arg_block = nullptr;
    if (!set_arg_items(fc, argc, argv, firstline, lastline, arg_room, sizeof arg_room, &arg_block))
        return;
    if (selfdict != nullptr && func_call_locals(fc) == nullptr) {
        for (int i = 0; i < fc->arg_item_count; ++i)
            clear_tv(&fc->arg_items[i]->value);
        mem_free(arg_block);
        return;
    }
    ++func_call_depth;
    break_check_every200();
    fc->caller = current_func_call;
    current_func_call = fc;
    fc->return_value = rettv;
    clear_tv(rettv);
    rettv->type = TV_NUMBER;
    rettv->vval.number = 0;
    fc->nesting_level = excmd_state.excmd_nest_depth;
    fc->breakpoint_line = breakpoint_next_line(0, fp->func_name, 0);
    fc->debug_tick_seen = debugger_state.debug_tick;

    if (selfdict != nullptr) {
        tv_rec self{};
        self.type = TV_DICT;
        self.vval.dict = selfdict;
        add_call_var(fc->local_vars, reinterpret_cast<const char_u *>("self"), &self);
    }
    // Two arguments of one name: a: is made now, which reports it.
    if (fp->arg_names_clash)
        func_call_args(fc);

    ++redraw_block_count;
    const char_u *saved_name = msg_state.source_context_name;
    int32_t saved_line = msg_state.source_context_line;
    // "function Name", or "function Caller..Name" for a call inside one.
    const char_u *context = function_context(fp);
    char_u nested_room[200];
    char_u *nested_block = nullptr;
    if (context != nullptr && saved_name != nullptr && saved_name[0] == 'f'
        && std::strncmp(reinterpret_cast<const char *>(saved_name), "function ", 9) == 0) {
        size_t head_len = std::strlen(reinterpret_cast<const char *>(saved_name));
        size_t name_len = std::strlen(reinterpret_cast<const char *>(context + 9));
        size_t len = head_len + 2 + name_len + 1;
        char_u *nested = len <= sizeof nested_room ? nested_room
                                                  : (nested_block = static_cast<char_u *>(mem_alloc(len)));
        if (nested != nullptr) {
            std::memcpy(nested, saved_name, head_len);
            std::memcpy(nested + head_len, "..", 2);
            std::memcpy(nested + head_len + 2, context + 9, name_len + 1);
        }
        context = nested;
    }
    if (context != nullptr) {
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
    int32_t saved_sid = current_script_id;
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
    mem_free(nested_block);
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
    redir_to_var_call_ended(fc);
    current_func_call = fc->caller;
    // The scopes live on while a value still refers to them.
    dict_release(fc->arg_vars);
    dict_release(fc->local_vars);
    // a:0, a:firstline and a:lastline are read-only Numbers.
    if (fc->arg_items[ARG_ITEM_LIST]->value.vval.list != nullptr)
        clear_tv(&fc->arg_items[ARG_ITEM_LIST]->value);
    for (int i = FUNC_CALL_FIXED_ARGS; i < fc->arg_item_count; ++i)
        if (fc->arg_items[i]->value.type != TV_NUMBER)
            clear_tv(&fc->arg_items[i]->value);
    mem_free(arg_block);
    --func_call_depth;
}

int func_call_finished_abort(func_call_rec *fc)
{
    // An error that became an exception inside ":try" forces the abort:
    // the body goes on to its ":catch", which clears the error.
    if (msg_state.emsg_was_shown && !abort_is_forced())
        fc->error_seen = 1;
    return fc->error_seen || fc->returned;
}

int func_call_returned(void) { return current_func_call != nullptr && current_func_call->returned; }

const char_u *func_line_next(func_call_rec *fc)
{
    if (fc->debug_tick_seen != debugger_state.debug_tick) {
        fc->breakpoint_line = breakpoint_next_line(0, fc->function->func_name, msg_state.source_context_line);
        fc->debug_tick_seen = debugger_state.debug_tick;
    }
    if (func_call_finished(fc))
        return nullptr;
    grow_array_rec *lines = &fc->function->body_lines;
    auto **text = static_cast<char_u **>(lines->data);
    while (fc->line_index < lines->count && text[fc->line_index] == nullptr)
        ++fc->line_index;
    if (fc->line_index >= lines->count)
        return nullptr;
    const char_u *line = text[fc->line_index++];
    msg_state.source_context_line = fc->line_index;
    debug_line_reached(0, fc->function->func_name, &fc->breakpoint_line, &fc->debug_tick_seen, fc->line_index);
    return line;
}

const char_u *func_line_peek(func_call_rec *fc)
{
    if (func_call_finished(fc))
        return nullptr;
    const grow_array_rec *lines = &fc->function->body_lines;
    auto *const *text = static_cast<char_u *const *>(lines->data);
    for (int i = fc->line_index; i < lines->count; ++i)
        if (text[i] != nullptr)
            return text[i];
    return nullptr;
}

excmd_parse_hint_rec *func_line_hint(func_call_rec *fc)
{
    user_func_rec *fp = fc->function;
    JUB_ASSERT(fc->line_index >= 1 && fc->line_index <= fp->body_lines.count);
    if (fp->line_hints == nullptr) {
        // The body's lines stay as they are until the function is
        // redefined or deleted, which frees these with them.
        fp->line_hints = static_cast<excmd_parse_hint_rec *>(
            mem_alloc_zeroed(sizeof(excmd_parse_hint_rec) * static_cast<size_t>(fp->body_lines.count)));
        if (fp->line_hints == nullptr)
            return nullptr;
    }
    return &fp->line_hints[fc->line_index - 1];
}

char_u *func_line_getter(int, void *cookie, int)
{
    const char_u *line = func_line_next(static_cast<func_call_rec *>(cookie));
    return line != nullptr ? str_dup(line) : nullptr;
}

void pending_return_free(void *value) { free_tv(static_cast<tv_rec *>(value)); }

// func_return_or_pend, inline for ":return".
static inline int return_or_pend(excmd_arg_rec *eap, int reenter, int is_cmd, tv_rec *value)
{
    func_call_rec *fc = current_func_call;
    auto *cs = static_cast<cond_stack_rec *>(eap->cond_stack);
    if (reenter)
        fc->returned = 0;
    // With no block open there is nothing to unwind.
    int idx = cs != nullptr && cs->top >= 0 ? cond_stack_unwind(cs, 0, 1) : -1;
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
    fc->returned_by = cs;
    if (!reenter && value != nullptr) {
        clear_tv(fc->return_value);
        *fc->return_value = *value;
        if (!is_cmd)
            mem_free(value);
    }
    return 1;
}

int func_return_or_pend(excmd_arg_rec *eap, int reenter, int is_cmd, tv_rec *value)
{
    return return_or_pend(eap, reenter, is_cmd, value);
}

void ex_return(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    // Outside a function the value is only read, as when skipping: the
    // commands after it on the line still open and close their blocks
    // (":try | return | endtry" typed leaves no ":try" open).
    int skip = eap->skip;
    if (current_func_call == nullptr) {
        emsg_show("E133: :return not inside a function");
        skip = 1;
    }
    if (skip)
        ++msg_state.emsg_eval_skip_count;
    eap->next_command = nullptr;
    int returning = 0;
    int evaluated = 0;
    if (*arg != 0 && *arg != '|' && *arg != '\n') {
        tv_rec rettv{};
        if (expr_eval_full(arg, &rettv, &eap->next_command, !skip) == EVAL_OK) {
            evaluated = 1;
            if (!skip)
                returning = return_or_pend(eap, 0, 1, &rettv);
            else
                clear_tv(&rettv);
        }
    }
    // A failed value still returns, unless its error aborts the script:
    // inside ":try" the error's exception goes to the ":catch" of the
    // block, which the return would have left already.
    if (!evaluated && !skip)
        abort_if_caused();
    if (!evaluated && !skip && !script_must_abort())
        returning = return_or_pend(eap, 0, 1, nullptr);
    // The rest of the line stays, also when returning: the executor runs
    // none of it then, but passes it over when it closes a block that a
    // command's text (":execute") left open. Where a value that failed
    // ends is not known: its rest is dropped.
    int no_value = *arg == 0 || *arg == '|' || *arg == '\n';
    if (returning && !evaluated && !no_value)
        eap->next_command = nullptr;
    else if (eap->next_command == nullptr && !(returning && evaluated))
        eap->next_command = excmd_next_after_bar(arg);
    if (skip)
        --msg_state.emsg_eval_skip_count;
}
