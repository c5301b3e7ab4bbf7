// Evaluation services for the rest of the editor: option expressions and
// command arguments evaluated with the right guards around them (the
// sandbox, the text lock, error suppression, the running function set
// aside), calling script functions from native code, and storing text in
// variables (":redir => var").
#include <cassert>
#include <cstring>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/window.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "script/eval.h"
#include "script/evalsvc.h"
#include "script/except.h"
#include "script/funcs.h"
#include "script/let.h"
#include "script/value.h"
#include "script/vars.h"
#include "script/vvars.h"

// The target of ":redir => var", kept as its text: every append finds it
// again (the script may have unlet, replaced or locked what it named).
// The subscripts are those the first parse evaluated, written as values:
// an append runs no user code. NULL when none is active.
static char_u *redir_var_name;
// The running call whose l: or a: the target is in (NULL: another scope);
// appends made while other calls run still address that one's variables.
static func_call_rec *redir_call;
// That call has returned: its variables are gone.
static int16_t redir_call_ended;
// An append is being made: text output meanwhile (its error message, what
// a function in an index writes) is not appended.
static int16_t redir_busy;
// Counts the redirections begun, to know one ended and another begun by
// user code that an append ran.
static uint32_t redir_serial;

// The chains of running calls set aside, the last one first.
static func_call_rec *set_aside_head;

func_call_rec *funccall_detach(void)
{
    func_call_rec *fc = current_func_call;
    current_func_call = nullptr;
    if (fc != nullptr) {
        fc->set_aside_next = set_aside_head;
        set_aside_head = fc;
    }
    return fc;
}

void funccall_reattach(func_call_rec *fc)
{
    if (fc != nullptr) {
        assert(set_aside_head == fc);
        set_aside_head = fc->set_aside_next;
        fc->set_aside_next = nullptr;
    }
    current_func_call = fc;
}

func_call_rec *funccall_set_aside(void) { return set_aside_head; }

int expr_skip(char_u **arg)
{
    *arg = skip_blanks(*arg);
    tv_rec tv = {};
    return expr_parse_ternary(arg, &tv, 0) == EVAL_OK;
}

int expr_failure_keeps_line(void) { return script_must_abort() || except_state.try_level > 0; }

char_u *expr_end_after_abort(char_u *start)
{
    char_u *p = skip_blanks(start);
    ++msg_state.emsg_eval_skip_count;
    int ok = expr_skip(&p);
    --msg_state.emsg_eval_skip_count;
    return ok ? p : nullptr;
}

int expr_eval_bool(char_u *arg, int *error, char_u **nextcmd, int skip)
{
    tv_rec tv = {};
    int retval = 0;
    if (skip)
        ++msg_state.emsg_eval_skip_count;
    if (expr_eval_full(arg, &tv, nextcmd, !skip) == EVAL_FAIL) {
        *error = 1;
    } else {
        *error = 0;
        if (!skip) {
            retval = get_tv_number_quick(&tv, error) != 0;
            clear_tv(&tv);
        }
    }
    if (skip)
        --msg_state.emsg_eval_skip_count;
    return retval;
}

char_u *expr_eval_string_skip(char_u *arg, char_u **nextcmd, int skip)
{
    tv_rec tv = {};
    char_u *retval = nullptr;
    if (skip)
        ++msg_state.emsg_eval_skip_count;
    if (expr_eval_full(arg, &tv, nextcmd, !skip) == EVAL_OK && !skip) {
        retval = str_dup(get_tv_string_or_empty(&tv));
        clear_tv(&tv);
    }
    if (skip)
        --msg_state.emsg_eval_skip_count;
    return retval;
}

char_u *expr_eval_string_sandbox(const char_u *arg, char_u **nextcmd, int use_sandbox)
{
    func_call_rec *fc = funccall_detach();
    if (use_sandbox)
        ++sandbox_depth;
    ++excmd_state.text_lock_depth;
    char_u *retval = expr_eval_string(0, nextcmd, arg);
    if (use_sandbox)
        --sandbox_depth;
    --excmd_state.text_lock_depth;
    funccall_reattach(fc);
    return retval;
}

int32_t expr_eval_number(const char_u *text)
{
    char_u *copy = str_dup(text);
    if (copy == nullptr)
        return -1;
    char_u *p = skip_blanks(copy);
    tv_rec tv = {};
    int32_t retval = -1;
    ++msg_state.emsg_suppress_count;
    if (expr_parse_ternary(&p, &tv, 1) == EVAL_OK) {
        retval = get_tv_number(&tv, nullptr);
        clear_tv(&tv);
    }
    --msg_state.emsg_suppress_count;
    mem_free(copy);
    return retval;
}

tv_rec *expr_eval_new_value(char_u *arg, char_u **nextcmd)
{
    tv_rec *tv = value_new();
    if (tv != nullptr && expr_eval_full(arg, tv, nextcmd, 1) == EVAL_FAIL) {
        mem_free(tv);
        tv = nullptr;
    }
    return tv;
}

int foldexpr_eval_level(const char_u *text, int *cp)
{
    *cp = 0;
    char_u *copy = str_dup(text);
    if (copy == nullptr)
        return 0;
    int use_sandbox = current_window != nullptr && was_set_insecurely(reinterpret_cast<const char_u *>("foldexpr"), OPT_LOCAL);
    ++msg_state.emsg_suppress_count;
    if (use_sandbox)
        ++sandbox_depth;
    ++excmd_state.text_lock_depth;
    tv_rec tv = {};
    int32_t level = 0;
    if (expr_eval_full(copy, &tv, nullptr, 1) == EVAL_OK) {
        if (tv.type == TV_NUMBER) {
            level = tv.vval.number;
        } else if (tv.type == TV_STRING && tv.vval.string != nullptr) {
            const char_u *s = tv.vval.string;
            // an empty result is level 0: its NUL is no prefix to step over
            if (*s != 0 && !char_is_decimal_digit(*s) && *s != '-')
                *cp = *s++;
            s = skip_blanks(s);
            int neg = 0;
            if (*s == '-' || *s == '+')
                neg = *s++ == '-';
            uint32_t n = 0;
            while (char_is_decimal_digit(*s))
                n = n * 10 + static_cast<uint32_t>(*s++ - '0');
            level = static_cast<int32_t>(neg ? 0u - n : n);
        }
        clear_tv(&tv);
    }
    --msg_state.emsg_suppress_count;
    if (use_sandbox)
        --sandbox_depth;
    --excmd_state.text_lock_depth;
    mem_free(copy);
    return level;
}

// Sets the three file-name variables, evaluates the option and clears them.
static void run_file_expr(char_u *expr, int v2, const char_u *in, const char_u *second, const char_u *out)
{
    vvar_set_string(VV_FNAME_IN, in, -1);
    vvar_set_string(v2, second, -1);
    vvar_set_string(VV_FNAME_OUT, out, -1);
    char_u *copy = str_dup(expr != nullptr ? expr : reinterpret_cast<const char_u *>(""));
    if (copy != nullptr) {
        int error = 0;
        expr_eval_bool(copy, &error, nullptr, 0);
        mem_free(copy);
    }
    vvar_set_string(VV_FNAME_IN, nullptr, -1);
    vvar_set_string(v2, nullptr, -1);
    vvar_set_string(VV_FNAME_OUT, nullptr, -1);
}

void run_diffexpr(const char_u *origfile, const char_u *newfile, const char_u *outfile)
{
    run_file_expr(opt_global.p_dex, VV_FNAME_NEW, origfile, newfile, outfile);
}

void run_patchexpr(const char_u *origfile, const char_u *difffile, const char_u *outfile)
{
    run_file_expr(opt_global.p_pex, VV_FNAME_DIFF, origfile, difffile, outfile);
}

list_rec *spellsuggest_expr_eval(const char_u *badword, const char_u *expr)
{
    char_u *copy = str_dup(expr);
    if (copy == nullptr)
        return nullptr;
    // v:val holds the bad word itself (no copy) during the evaluation.
    tv_rec save_val;
    vvar_save(VV_VAL, &save_val);
    tv_rec *row = vvar_value_of(VV_VAL);
    row->type = TV_STRING;
    row->vval.string = const_cast<char_u *>(badword);
    if (opt_global.p_vbs <= 0)
        ++msg_state.emsg_suppress_count;
    char_u *p = skip_blanks(copy);
    tv_rec tv = {};
    list_rec *list = nullptr;
    if (expr_parse_ternary(&p, &tv, 1) == EVAL_OK) {
        if (tv.type == TV_LIST) {
            list = tv.vval.list;
            tv.vval.list = nullptr;
        }
        clear_tv(&tv);
    }
    if (opt_global.p_vbs <= 0)
        --msg_state.emsg_suppress_count;
    row->vval.string = nullptr;
    restore_jubvar(VV_VAL, &save_val);
    mem_free(copy);
    return list;
}

int spellsuggest_list_item(list_rec *l, char_u **pp)
{
    list_item_rec *li = l != nullptr ? l->first : nullptr;
    if (li == nullptr || li->next == nullptr)
        return -1;
    *pp = get_tv_string_or_empty(&li->value);
    return get_tv_number_or_zero(&li->next->value);
}

int script_call_function(const char_u *func, int argc, char_u **argv, int safe, tv_rec *rettv)
{
    tv_rec *argvars = static_cast<tv_rec *>(mem_alloc_zeroed(static_cast<uint32_t>((argc + 1) * sizeof(tv_rec))));
    if (argvars == nullptr)
        return 0;
    for (int i = 0; i < argc; ++i) {
        if (argv[i] == nullptr || *argv[i] == 0) {
            argvars[i].type = TV_STRING;
            argvars[i].vval.string = reinterpret_cast<char_u *>(const_cast<char *>(""));
            continue;
        }
        int32_t n = 0;
        int len = 0;
        parse_number_any_base(1, 1, nullptr, &n, &len, nullptr, argv[i]);
        if (len == static_cast<int>(std::strlen(reinterpret_cast<char *>(argv[i])))) {
            argvars[i].type = TV_NUMBER;
            argvars[i].vval.number = n;
        } else {
            argvars[i].type = TV_STRING;
            argvars[i].vval.string = argv[i];
        }
    }
    func_call_rec *fc = nullptr;
    if (safe) {
        fc = funccall_detach();
        ++sandbox_depth;
    }
    rettv->type = TV_UNKNOWN;
    char_u *name = str_dup(func);
    int doesrange = 0;
    linenr_t lnum = current_window != nullptr ? current_window->cursor.lnum : 1;
    int ret = name != nullptr
              && func_call_dispatch(name, static_cast<int>(std::strlen(reinterpret_cast<char *>(name))), rettv, argc,
                                    argvars, lnum, lnum, &doesrange, 1, nullptr);
    mem_free(name);
    if (safe) {
        --sandbox_depth;
        funccall_reattach(fc);
    }
    mem_free(argvars);   // the texts stay the caller's
    if (!ret)
        clear_tv(rettv);
    return ret;
}

int32_t script_call_number(const char_u *func, int argc, char_u **argv, int safe)
{
    tv_rec rettv = {};
    if (!script_call_function(func, argc, argv, safe, &rettv))
        return -1;
    int32_t n = get_tv_number(&rettv, nullptr);
    clear_tv(&rettv);
    return n;
}

list_rec *script_call_list(const char_u *func, int argc, char_u **argv, int safe)
{
    tv_rec rettv = {};
    if (!script_call_function(func, argc, argv, safe, &rettv))
        return nullptr;
    if (rettv.type != TV_LIST) {
        clear_tv(&rettv);
        return nullptr;
    }
    return rettv.vval.list;
}

void var_set_string_by_name(const char_u *name, const char_u *value)
{
    tv_rec tv = {};
    tv.type = TV_STRING;
    tv.vval.string = str_dup(value);
    if (tv.vval.string == nullptr)
        return;
    set_var(name, &tv, 0);
    clear_tv(&tv);
}

// Parses the redirection target again and assigns text to it with op
// ("=" or "."); at the start (begin) it also learns whether the target is
// in the running call's scope and keeps the target's resolved text. 0 when
// that gave an error.
static int redir_assign(char_u *text, const char *op, int begin)
{
    // The parse may run user code that ends the redirection: it reads a copy.
    char_u *name = str_dup(redir_var_name);
    if (name == nullptr)
        return 0;
    tv_rec tv = {};
    tv.type = TV_STRING;
    tv.vval.string = text;
    int saved_called = msg_state.emsg_was_called;
    msg_state.emsg_was_called = 0;
    ++redir_busy;
    func_call_rec *saved_call = current_func_call;
    if (redir_call != nullptr)
        current_func_call = redir_call;
    lvalue_rec lv;
    grow_array_rec resolved;
    grow_array_init_sized(1, 40, &resolved);
    char_u *end = lvalue_parse_resolved(name, &tv, &lv, 0, 0, 0, FNE_CHECK_START, begin ? &resolved : nullptr);
    if (end == nullptr || lv.name == nullptr) {
        // An index out of the List's range fails without a message in ":let".
        if (!msg_state.emsg_was_called && lv.list != nullptr)
            emsg_show_long("E684: list index out of range: %ld", lv.index1);
        else if (!msg_state.emsg_was_called)
            emsg_show("E474: Invalid argument");
    } else if (*end != 0) {
        emsg_show("E488: Trailing characters");
    } else {
        if (begin && grow_array_append_byte(0, &resolved) && redir_var_name != nullptr) {
            mem_free(redir_var_name);
            redir_var_name = static_cast<char_u *>(resolved.data);
            grow_array_init_sized(1, 40, &resolved);
            const char_u *varname = nullptr;
            int scope = var_table_scope_letter(var_scope_table(lv.name, &varname));
            redir_call = scope == 'l' || scope == 'a' ? current_func_call : nullptr;
        }
        lvalue_assign(&lv, end, &tv, 1, reinterpret_cast<const char_u *>(op));
    }
    lvalue_clear(&lv);
    grow_array_clear(&resolved);
    current_func_call = saved_call;
    --redir_busy;
    mem_free(name);
    int failed = msg_state.emsg_was_called;
    msg_state.emsg_was_called = static_cast<int16_t>(saved_called || failed);
    return !failed;
}

int redir_to_var_begin(const char_u *name, int append)
{
    redir_to_var_end();
    if (!is_name_start_char(*name)) {
        emsg_show("E474: Invalid argument");
        return 0;
    }
    redir_var_name = str_dup(name);
    if (redir_var_name == nullptr)
        return 0;
    ++redir_serial;
    static char_u empty[1];
    if (!redir_assign(empty, append ? "." : "=", 1)) {
        redir_to_var_end();
        return 0;
    }
    return 1;
}

void redir_to_var_append(int len, const char_u *text)
{
    if (redir_var_name == nullptr || redir_busy > 0)
        return;
    if (redir_call_ended) {
        ++redir_busy;
        emsg_show_str("E121: Undefined variable: %s", reinterpret_cast<const char *>(redir_var_name));
        --redir_busy;
        redir_to_var_end();
        return;
    }
    char_u *copy = len == -1 ? str_dup(text) : str_dup_len(static_cast<uint32_t>(len), text);
    if (copy == nullptr)
        return;
    uint32_t serial = redir_serial;
    int ok = redir_assign(copy, ".", 0);
    mem_free(copy);
    // A redirection that the append's user code began is not ended for it.
    if (!ok && serial == redir_serial)
        redir_to_var_end();
}

void redir_to_var_call_ended(func_call_rec *fc)
{
    if (redir_var_name != nullptr && redir_call == fc) {
        redir_call = nullptr;
        redir_call_ended = 1;
    }
}

void redir_to_var_end(void)
{
    mem_free(redir_var_name);
    redir_var_name = nullptr;
    redir_call = nullptr;
    redir_call_ended = 0;
}
