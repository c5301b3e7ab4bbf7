// Function calls: parsing and evaluating the arguments of a call, the
// lookup of built-in functions by binary search, and the dispatch to a
// built-in or a user function with the checks of the call itself.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "editing/typeahead.h"
#include "pattern/search.h"
#include "script/eval.h"
#include "script/evalfunc.h"
#include "script/funcs.h"
#include "script/scriptid.h"
#include "script/value.h"
#include "script/vars.h"
#include "storage/autocmd.h"

// Reports a message about a call with the function's name (its first len bytes).
static void call_error(const char *fmt, char_u *name, int len)
{
    // The name usually sits inside longer text, so it is ended with a NUL for the message and the
    // byte is put back afterwards. The text must therefore be writable up to and including
    // name[len].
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
    // The extra element is for the TV_UNKNOWN end marker that func_call_dispatch stores after the
    // last argument.
    tv_rec argvars[MAX_FUNC_ARGS + 1];   // each cleared when it is reached
    int argcount = 0;
    char_u *argp = *arg;
    int ret = EVAL_OK;
    while (argcount < MAX_FUNC_ARGS) {
        // Each pass starts on the "(" or on the "," that ended the previous argument, and steps
        // over it. For "(1, 2)" the first pass reads 1 and stops at the ","; the second reads 2
        // and stops at the ")".
        argp = skip_blanks(argp + 1);
        if (*argp == ')' || *argp == ',' || *argp == 0)
            break;
        argvars[argcount] = tv_rec{};
        // A failed argument is not counted, so the cleanup in func_call_with_args does not touch
        // its slot.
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
    // Called after a parse error too, because it gives the message and clears the arguments read
    // so far.
    ret = func_call_with_args(name, len, rettv, ret, argcount, argvars, firstline, lastline, doesrange, evaluate,
                              selfdict);
    *arg = skip_blanks(argp);
    return ret;
}

// Takes over the values in argvars: they are cleared whether the call was made, failed or was
// refused, so the caller must not clear them again.
int func_call_with_args(char_u *name, int len, tv_rec *rettv, int args_ok, int argcount, tv_rec *argvars,
                        linenr_t firstline, linenr_t lastline, int *doesrange, int evaluate, dict_rec *selfdict)
{
    int ret = EVAL_FAIL;
    if (args_ok == EVAL_OK)
        ret = func_call_dispatch(name, len, rettv, argcount, argvars, firstline, lastline, doesrange, evaluate,
                                 selfdict);
    else if (!script_must_abort())
        call_error(argcount == MAX_FUNC_ARGS ? "E740: Too many arguments for function %s"
                                             : "E116: Invalid arguments for function %s",
                   name, len);
    while (--argcount >= 0)
        clear_tv(&argvars[argcount]);
    return ret;
}

// Internal names up to this length are built in a local buffer.
constexpr int FUNC_NAME_BUF = 40;

// Bytes to drop from the front of a script function's name: "<SID>Foo" and "<SNR>7_Foo" give 5,
// "s:Foo" gives 2 and "Foo" gives 0. Case is ignored only in the "<" forms.
int func_name_prefix_length(const char_u *name)
{
    if (name[0] == '<' && (strncasecmp(reinterpret_cast<const char *>(name) + 1, "SID>", 4) == 0
                           || strncasecmp(reinterpret_cast<const char *>(name) + 1, "SNR>", 4) == 0))
        return 5;
    if (name[0] == 's' && name[1] == ':')
        return 2;
    return 0;
}

int func_name_is_script_local(const char_u *name)
{
    // Index 3 tells "<SID>" from "<SNR>", which already carries a script number. It is read after
    // checking only for the "<", so such a name needs at least three characters before its NUL.
    return (name[0] == 's' && name[1] == ':') || (name[0] == '<' && (name[3] == 'D' || name[3] == 'd'));
}

int func_name_is_builtin(const char_u *name)
{
    // "len" passes, while "g:foo" and "lib#foo" are left to the user function lookup.
    return name[0] >= 'a' && name[0] <= 'z' && std::strchr(reinterpret_cast<const char *>(name), ':') == nullptr
           && std::strchr(reinterpret_cast<const char *>(name), '#') == nullptr;
}

void func_error_with_name(const char *fmt, const char_u *name)
{
    char_u *shown = nullptr;
    if (name[0] == FUNC_SNR_CODE[0] && name[1] == FUNC_SNR_CODE[1] && name[2] == FUNC_SNR_CODE[2]) {
        size_t len = std::strlen(reinterpret_cast<const char *>(name));
        // Five bytes of "<SNR>" replace the three of the code. With "7_Foo" after the code len is
        // 8, and 5 + 5 + 1 for the NUL makes 11, which is len + 3. Without memory the name is
        // shown as it is.
        shown = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len + 3)));
        if (shown != nullptr) {
            std::memcpy(shown, "<SNR>", 5);
            std::memcpy(shown + 5, name + 3, len - 2);
            name = shown;
        }
    }
    emsg_show_str(fmt, reinterpret_cast<const char *>(name));
    mem_free(shown);
}

// The table must be sorted in strcmp() order, or names that are present will be missed. A size of
// 0 gives -1 at once.
int evalfunc_table_search(const evalfunc_entry_rec *table, int size, const char_u *name)
{
    int first = 0, last = size - 1;
    while (first <= last) {
        int x = first + ((unsigned)(last - first) >> 1);
        int cmp = std::strcmp(reinterpret_cast<const char *>(name), table[x].name);
        if (cmp < 0)
            last = x - 1;
        else if (cmp > 0)
            first = x + 1;
        else
            return x;
    }
    return -1;
}

int builtin_func_index(const char_u *name) { return evalfunc_table_search(evalfunc_table, evalfunc_table_size, name); }

char_u *funcref_resolve_name(char_u *name, int *lenp, char_u **tofree)
{
    return funcref_resolve_name_hinted(name, lenp, nullptr, tofree);
}

// When name is a variable holding a Funcref, gives the function's name and sets *lenp to its
// length; otherwise name and *lenp come back unchanged. A name found this way is a copy in
// *tofree, which the caller frees, so it stays valid if the variable changes during the call.
char_u *funcref_resolve_name_hinted(char_u *name, int *lenp, var_hint_rec *hint, char_u **tofree)
{
    *tofree = nullptr;
    char_u cc = name[*lenp];
    name[*lenp] = 0;
    dict_item_rec *v = hint != nullptr ? var_lookup_hinted(name, hint) : var_lookup(name, nullptr);
    name[*lenp] = cc;
    if (v == nullptr || v->value.type != TV_FUNC)
        return name;
    // A writable array and not a literal, since func_call_dispatch stores a NUL at name[len] even
    // for an empty name.
    static char_u no_name[1];
    if (v->value.vval.string == nullptr) {
        *lenp = 0;
        return no_name;
    }
    *tofree = str_dup(v->value.vval.string);
    if (*tofree == nullptr) {
        *lenp = 0;
        return no_name;
    }
    *lenp = static_cast<int>(std::strlen(reinterpret_cast<const char *>(*tofree)));
    return *tofree;
}

// CALL_OTHER makes the call fail without a message from func_call_dispatch.
enum call_failure { CALL_NONE, CALL_UNKNOWN, CALL_TOOMANY, CALL_TOOFEW, CALL_SCRIPT, CALL_DICT, CALL_OTHER };

// Calls a user function found for fname; the error of the call.
static call_failure call_user_func(const char_u *fname, tv_rec *rettv, int argc, tv_rec *argv, linenr_t firstline,
                                 linenr_t lastline, int *doesrange, dict_rec *selfdict)
{
    // Up to three lookups: the functions defined now, then again after the FuncUndefined event,
    // then after sourcing an autoload script, as either may define the function.
    user_func_rec *fp = user_func_find(fname);
    if (fp == nullptr && au_fire_event(EVENT_FUNCUNDEFINED, 0, fname, fname, nullptr) && !script_must_abort())
        fp = user_func_find(fname);
    if (fp == nullptr && autoload_source_for_name(fname, 1) && !script_must_abort())
        fp = user_func_find(fname);
    if (fp == nullptr)
        return CALL_UNKNOWN;
    // Nothing on this path sets it back to 0, so the caller has to do that before the call. It is
    // set even when a check below refuses the call.
    if (fp->func_flags & user_func_flag_range)
        *doesrange = 1;
    // set_arg_items relies on this check: it asserts that there is an argument for each named one.
    // With two names, one argument is too few, and three are too many unless the function takes
    // varargs.
    if (argc < fp->arg_names.count)
        return CALL_TOOFEW;
    if (!fp->has_varargs && argc > fp->arg_names.count)
        return CALL_TOOMANY;
    if ((fp->func_flags & user_func_flag_dict) && selfdict == nullptr)
        return CALL_DICT;
    // From here to the restores there must be no early return, or the saved patterns and redo
    // buffer stay behind.
    search_patterns_save();
    redobuf_save();
    // Counts the running calls, so a recursive inner call that ends cannot free the function under
    // the outer one.
    ++fp->call_count;
    user_func_call(fp, argc, argv, rettv, firstline, lastline,
                   (fp->func_flags & user_func_flag_dict) ? selfdict : nullptr);
    if (--fp->call_count <= 0 && char_is_decimal_digit(fp->func_name[0]) && fp->ref_count <= 0)
        func_free(fp);   // it lost its last reference while it ran
    redobuf_restore();
    search_patterns_restore();
    return CALL_NONE;
}

// What the caller of a function holds while it runs: the arguments, the
// value being returned and the Dictionary of a member call. The function
// may collect garbage when no expression is being evaluated (":call",
// sort(), call(), 'completefunc'), and none of them need be reachable
// from a variable.
struct call_hold_rec {
    gc_root_rec root;
    // The arguments and rettv are only pointed at; the record owns none of them.
    tv_rec *argv;
    int argc;
    tv_rec *rettv;
    // Wraps the Dictionary so that it can be marked like the other values; it takes no reference
    // and is not cleared.
    tv_rec self;
};

static void call_hold_mark(copy_id_t copy_id, void *holder)
{
    auto *hold = static_cast<call_hold_rec *>(holder);
    for (int i = 0; i < hold->argc; ++i)
        gc_mark_value(copy_id, &hold->argv[i]);
    gc_mark_value(copy_id, hold->rettv);
    gc_mark_value(copy_id, &hold->self);
}

// Returns 1 when the function was run, and also when evaluate is 0 and the name gave no error; the
// function is then not looked up. argv needs room for one element beyond argc.
int func_call_dispatch(char_u *name, int len, tv_rec *rettv, int argc, tv_rec *argv, linenr_t firstline,
                       linenr_t lastline, int *doesrange, int evaluate, dict_rec *selfdict)
{
    char_u cc = name[len];
    name[len] = 0;
    call_failure error = CALL_NONE;
    char_u fname_buf[FUNC_NAME_BUF];
    char_u *fname = name;
    char_u *tofree = nullptr;
    int plen = func_name_prefix_length(name);
    if (plen > 0) {
        // Stays empty for "<SNR>", whose number is in the name. In script 7, "s:Foo" gets "7_", so
        // need is 3 + 2 + 3 + 1 = 9, and the result equals that for "<SNR>7_Foo".
        char_u idbuf[NUMBUFLEN] = "";
        if (func_name_is_script_local(name)) {
            if (current_script_id <= 0)
                error = CALL_SCRIPT;
            else
                std::snprintf(reinterpret_cast<char *>(idbuf), sizeof idbuf, "%ld_", static_cast<long>(current_script_id));
        }
        size_t idlen = std::strlen(reinterpret_cast<char *>(idbuf));
        size_t rest = std::strlen(reinterpret_cast<char *>(name + plen));
        size_t need = 3 + idlen + rest + 1;
        fname = need <= sizeof fname_buf ? fname_buf : (tofree = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(need))));
        if (fname == nullptr) {
            error = CALL_OTHER;
        } else {
            std::memcpy(fname, FUNC_SNR_CODE, 3);
            std::memcpy(fname + 3, idbuf, idlen);
            std::memcpy(fname + 3 + idlen, name + plen, rest + 1);
        }
    }
    if (evaluate && error == CALL_NONE) {
        // Set before the hold is registered, as marking reads rettv and user_func_call clears it.
        // It is also the result of a built-in that stores none.
        rettv->type = TV_NUMBER;
        rettv->vval.number = 0;
        call_hold_rec hold;
        hold.argv = argv;
        hold.argc = argc;
        hold.rettv = rettv;
        hold.self = tv_rec{};
        hold.self.type = TV_DICT;
        hold.self.vval.dict = selfdict;
        gc_root_hold_marked(&hold.root, call_hold_mark, &hold);
        if (func_name_is_builtin(fname)) {
            error = CALL_UNKNOWN;
            int i = builtin_func_index(fname);
            if (i >= 0) {
                if (argc < evalfunc_table[i].min_args) {
                    error = CALL_TOOFEW;
                } else if (argc > evalfunc_table[i].max_args) {
                    error = CALL_TOOMANY;
                } else {
                    // The handler is not given argc; this marker is how it can tell where the
                    // arguments end.
                    argv[argc].type = TV_UNKNOWN;
                    evalfunc_table[i].handler(argv, rettv);
                    error = CALL_NONE;
                }
            }
        } else {
            error = call_user_func(fname, rettv, argc, argv, firstline, lastline, doesrange, selfdict);
        }
        // The record is on the stack, so every path out of this block has to pass here.
        gc_root_release(&hold.root);
        abort_if_caused();
    }
    if (!script_must_abort()) {
        switch (error) {
        // The messages show the name as the caller wrote it, not fname, so name[len] is restored
        // only after them.
        case CALL_UNKNOWN: func_error_with_name("E117: Unknown function: %s", name); break;
        case CALL_TOOMANY: func_error_with_name("E118: Too many arguments for function: %s", name); break;
        case CALL_TOOFEW: func_error_with_name("E119: Not enough arguments for function: %s", name); break;
        case CALL_SCRIPT: func_error_with_name("E120: Using <SID> not in a script context: %s", name); break;
        case CALL_DICT: func_error_with_name("E725: Calling dict function without Dictionary: %s", name); break;
        default: break;
        }
    }
    name[len] = cc;
    mem_free(tofree);
    return error == CALL_NONE;
}
