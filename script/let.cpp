// The assignment commands: ":let" with every kind of target (variables,
// List unpacking, compound operators, options, environment variables,
// registers, List and Dictionary items and ranges) and its listings,
// ":unlet", ":lockvar" and ":unlockvar".
#include "script/let.h"

#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/garray.h"
#include "core/hashtab.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/register.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/source.h"
#include "script/eval.h"
#include "script/evalsvc.h"
#include "script/funcs.h"
#include "script/scriptid.h"
#include "script/value.h"
#include "script/vars.h"
#include "storage/buffer.h"

static int16_t lock_nest_depth;

static const char e_letunexp[] = "E18: Unexpected characters in :let";
static const char e_invarg2[] = "E475: Invalid argument: %s";
static const char e_trailing[] = "E488: Trailing characters";

static const char *cstr(const char_u *s) { return reinterpret_cast<const char *>(s); }

static int is_ascii_alnum(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || char_is_decimal_digit(c);
}

// A new string: a followed by b.
static char_u *concat_texts(const char_u *a, const char_u *b)
{
    size_t na = std::strlen(cstr(a)), nb = std::strlen(cstr(b));
    char_u *r = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(na + nb + 1)));
    if (r != nullptr) {
        std::memcpy(r, a, na);
        std::memcpy(r + na, b, nb + 1);
    }
    return r;
}

// E734 with the operator character.
static void letwrong(const char_u *op)
{
    char_u o[2] = {op != nullptr ? op[0] : static_cast<char_u>('='), 0};
    emsg_show_str("E734: Wrong variable type for %s=", cstr(o));
}

int var_check_changedtick(const char_u *arg)
{
    if (arg[0] == 'b' && arg[1] == ':' && std::strncmp(cstr(arg), "b:changedtick", 13) == 0
        && !is_name_char(arg[13])) {
        emsg_show_str("E46: Cannot change read-only variable \"%s\"", cstr(arg));
        return 1;
    }
    return 0;
}

// ---- Skipping targets ----

// The end of one target: "@r", or a name with brackets after "$" or "&".
static char_u *let_skip_var_one(char_u *arg)
{
    if (*arg == '@' && arg[1] != 0)
        return arg + 2;
    return name_end_find(*arg == '$' || *arg == '&' ? arg + 1 : arg, nullptr, nullptr,
                         FNE_INCL_BR | FNE_CHECK_START);
}

char_u *let_skip_var_list(char_u *arg, int *var_count, int *semicolon)
{
    if (*arg != '[')
        return let_skip_var_one(arg);
    char_u *p = arg;
    for (;;) {
        p = skip_blanks(p + 1);
        char_u *s = let_skip_var_one(p);
        if (s == p) {
            emsg_show_str(e_invarg2, cstr(p));
            return nullptr;
        }
        ++*var_count;
        p = skip_blanks(s);
        if (*p == ']')
            break;
        if (*p == ';') {
            if (*semicolon == 1) {
                emsg_show("Double ; in list of variables");
                return nullptr;
            }
            *semicolon = 1;
        } else if (*p != ',') {
            emsg_show_str(e_invarg2, cstr(p));
            return nullptr;
        }
    }
    return p + 1;
}

// let_plain_name_length, kept inline for ":let".
static inline int plain_name_length(const char_u *arg)
{
    if (!is_name_start_char(*arg))
        return 0;
    const char_u *p = arg + 1;
    while (is_name_char(*p))
        ++p;
    // a name longer than any variable's may be (16-bit lengths) is none
    if (*p == '{' || *p == '[' || *p == '.' || p - arg > INT16_MAX)
        return 0;
    return static_cast<int>(p - arg);
}

int let_plain_name_length(const char_u *arg) { return plain_name_length(arg); }

static void assign_to_name(char_u *name, char_u *endp, tv_rec *rettv, int copy, const char_u *op);

void let_assign_plain_name(char_u *name, char_u *end, tv_rec *tv, int copy, const char_u *op)
{
    assign_to_name(name, end, tv, copy, op);
}

// ---- Parsing a target ----

void lvalue_clear(lvalue_rec *lp)
{
    clear_tv(&lp->container);
    value_init(&lp->container);
    mem_free(lp->expanded_name);
    lp->expanded_name = nullptr;
    mem_free(lp->new_key);
    lp->new_key = nullptr;
}

// One subscript of a target as read: ".key", "[expr]" or "[expr:expr]".
struct lvalue_subscript {
    tv_rec var1;                // the index or key
    tv_rec var2;                // the end of a range
    int empty1;                 // "[:...]": the range starts at 0
    int len;                    // the length of a ".key", -1 for "[expr]"
    char_u *key;                // the ".key"
};

// Reads the name of the target, expanding "{expr}" parts. Returns the end
// of the name, or NULL after an error.
static char_u *lvalue_parse_name(char_u *name, lvalue_rec *lp, int unlet, int quiet, int fne_flags)
{
    char_u *expr_start, *expr_end;
    char_u *p = name_end_find(name, &expr_start, &expr_end, fne_flags);
    if (expr_start == nullptr) {
        lp->name = name;
        return p;
    }
    if (unlet && !char_is_whitespace(*p) && !excmd_char_ends_cmd(*p) && *p != '[' && *p != '.') {
        emsg_show_str("E488: Trailing characters: %s", cstr(p));
        return nullptr;
    }
    lp->expanded_name = curly_name_expand(name, expr_start, expr_end, p);
    if (lp->expanded_name == nullptr) {
        if (!script_must_abort() && !quiet) {
            msg_state.emsg_next_is_severe = 1;
            emsg_show_str(e_invarg2, cstr(name));
        }
        return nullptr;
    }
    lp->name = lp->expanded_name;
    return p;
}

// Reads the second index of "[expr:expr]" (*pp after the ":"). Returns 0
// after an error, with the indexes cleared.
static int lvalue_read_range_end(char_u **pp, tv_rec *rettv, lvalue_rec *lp, int quiet, lvalue_subscript *sub)
{
    const char *err = nullptr;
    if (lp->target->type == TV_DICT)
        err = "E719: Cannot use [:] with a Dictionary";
    else if (rettv != nullptr && (rettv->type != TV_LIST || rettv->vval.list == nullptr))
        err = "E709: [:] requires a List value";
    if (err != nullptr) {
        if (!quiet)
            emsg_show(err);
        clear_tv(&sub->var1);
        return 0;
    }
    char_u *p = skip_blanks(*pp + 1);
    if (*p == ']') {
        lp->index2_empty = 1;
    } else {
        lp->index2_empty = 0;
        if (expr_parse_ternary(&p, &sub->var2, 1) == EVAL_FAIL) {
            clear_tv(&sub->var1);
            return 0;
        }
        if (get_tv_string_or_null(&sub->var2) == nullptr) {
            clear_tv(&sub->var1);
            clear_tv(&sub->var2);
            return 0;
        }
    }
    lp->is_range = 1;
    *pp = p;
    return 1;
}

// Reads the subscript at *pp into sub and moves *pp past it. Returns 0
// after an error (nothing left to clear).
static int lvalue_read_subscript(char_u **pp, tv_rec *rettv, lvalue_rec *lp, int quiet, lvalue_subscript *sub)
{
    *sub = {};
    sub->len = -1;
    if (!(lp->target->type == TV_LIST && lp->target->vval.list != nullptr)
        && !(lp->target->type == TV_DICT && lp->target->vval.dict != nullptr)) {
        if (!quiet)
            emsg_show("E689: Can only index a List or Dictionary");
        return 0;
    }
    if (lp->is_range) {
        if (!quiet)
            emsg_show("E708: [:] must come last");
        return 0;
    }
    char_u *p = *pp;
    if (*p == '.') {
        sub->key = p + 1;
        for (sub->len = 0; is_ascii_alnum(sub->key[sub->len]) || sub->key[sub->len] == '_'; ++sub->len)
            ;
        if (sub->len == 0) {
            if (!quiet)
                emsg_show("E713: Cannot use empty key for Dictionary");
            return 0;
        }
        *pp = sub->key + sub->len;
        return 1;
    }
    p = skip_blanks(p + 1);
    if (*p == ':') {
        sub->empty1 = 1;
    } else {
        if (expr_parse_ternary(&p, &sub->var1, 1) == EVAL_FAIL)
            return 0;
        if (get_tv_string_or_null(&sub->var1) == nullptr) {
            clear_tv(&sub->var1);
            return 0;
        }
    }
    if (*p == ':' && !lvalue_read_range_end(&p, rettv, lp, quiet, sub))
        return 0;
    if (*p != ']') {
        if (!quiet)
            emsg_show("E111: Missing ']'");
        clear_tv(&sub->var1);
        clear_tv(&sub->var2);
        return 0;
    }
    *pp = p + 1;
    return 1;
}

// Indexes a Dictionary target with sub's key. Returns 1 to go on with the
// item, 0 when the target is a key still to be added (*pp NULL when out of
// memory), -1 after an error.
static int lvalue_index_dict(char_u **pp, lvalue_rec *lp, int unlet, int quiet, lvalue_subscript *sub)
{
    char_u *key = sub->key;
    int len = sub->len;
    if (len == -1) {
        key = get_tv_string_or_empty(&sub->var1);
        if (*key == 0) {
            if (!quiet)
                emsg_show("E713: Cannot use empty key for Dictionary");
            clear_tv(&sub->var1);
            return -1;
        }
    }
    lp->list = nullptr;
    lp->dict = lp->target->vval.dict;
    lp->dict_item = dict_lookup(lp->dict, key, len);
    if (lp->dict_item == nullptr) {
        char_u *k = len == -1 ? str_dup(key) : str_dup_len(static_cast<uint32_t>(len), key);
        clear_tv(&sub->var1);
        char_u *p = *pp;
        if (*p == '[' || *p == '.' || unlet) {
            if (!quiet)
                emsg_show_str("E716: Key not present in Dictionary: %s",
                              cstr(k != nullptr ? k : reinterpret_cast<const char_u *>("")));
            mem_free(k);
            return -1;
        }
        lp->new_key = k;
        if (k == nullptr)
            *pp = nullptr;
        return 0;
    }
    clear_tv(&sub->var1);
    lp->target = &lp->dict_item->value;
    return 1;
}

// Indexes a List target with sub's index or range. Returns 0 when the
// index is out of range or the range is empty.
static int lvalue_index_list(lvalue_rec *lp, lvalue_subscript *sub)
{
    lp->index1 = sub->empty1 ? 0 : get_tv_number_or_zero(&sub->var1);
    clear_tv(&sub->var1);
    lp->dict = nullptr;
    lp->list = lp->target->vval.list;
    lp->list_item = list_item_at(lp->list, lp->index1);
    if (lp->list_item == nullptr && lp->index1 < 0) {
        lp->index1 = 0;
        lp->list_item = list_item_at(lp->list, 0);
    }
    if (lp->list_item == nullptr) {
        clear_tv(&sub->var2);
        return 0;
    }
    if (lp->is_range && !lp->index2_empty) {
        lp->index2 = get_tv_number_or_zero(&sub->var2);
        clear_tv(&sub->var2);
        if (lp->index2 < 0) {
            list_item_rec *ni = list_item_at(lp->list, lp->index2);
            if (ni == nullptr)
                return 0;
            lp->index2 = list_index_of_item(lp->list, ni);
        }
        if (lp->index1 < 0)
            lp->index1 = list_index_of_item(lp->list, lp->list_item);
        if (lp->index2 < lp->index1)
            return 0;
    }
    lp->target = &lp->list_item->value;
    return 1;
}

// Adds to text the subscript sub read with the value it gave: ".key", or
// "[...]" with a number for a List, a quoted key for a Dictionary.
static void lvalue_resolve_subscript(grow_array_rec *text, lvalue_rec *lp, lvalue_subscript *sub)
{
    if (sub->len >= 0) {
        grow_array_append_byte('.', text);
        for (int i = 0; i < sub->len; ++i)
            grow_array_append_byte(sub->key[i], text);
        return;
    }
    char_u buf[NUMBUFLEN + 2];
    grow_array_append_byte('[', text);
    if (lp->target->type == TV_DICT) {
        grow_array_append_byte('\'', text);
        for (const char_u *k = get_tv_string_or_empty(&sub->var1); *k != 0; ++k) {
            if (*k == '\'')
                grow_array_append_byte('\'', text);
            grow_array_append_byte(*k, text);
        }
        grow_array_append_byte('\'', text);
    } else {
        if (!sub->empty1) {
            std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "%ld",
                          static_cast<long>(get_tv_number_or_zero(&sub->var1)));
            grow_array_append_str(text, buf);
        }
        if (lp->is_range) {
            grow_array_append_byte(':', text);
            if (!lp->index2_empty) {
                std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "%ld",
                              static_cast<long>(get_tv_number_or_zero(&sub->var2)));
                grow_array_append_str(text, buf);
            }
        }
    }
    grow_array_append_byte(']', text);
}

char_u *lvalue_parse(char_u *name, tv_rec *rettv, lvalue_rec *lp, int unlet, int skip, int quiet,
                     int fne_flags)
{
    return lvalue_parse_resolved(name, rettv, lp, unlet, skip, quiet, fne_flags, nullptr);
}

char_u *lvalue_parse_resolved(char_u *name, tv_rec *rettv, lvalue_rec *lp, int unlet, int skip, int quiet,
                              int fne_flags, grow_array_rec *resolved)
{
    std::memset(lp, 0, sizeof *lp);
    if (skip) {
        lp->name = name;
        return name_end_find(name, nullptr, nullptr, FNE_INCL_BR | fne_flags);
    }
    char_u *p = lvalue_parse_name(name, lp, unlet, quiet, fne_flags);
    if (resolved != nullptr && p != nullptr && lp->name != nullptr) {
        if (lp->expanded_name != nullptr) {
            grow_array_append_str(resolved, lp->expanded_name);
        } else {
            for (const char_u *c = name; c < p; ++c)
                grow_array_append_byte(*c, resolved);
        }
    }
    if (p == nullptr || (*p != '[' && *p != '.') || lp->name == nullptr)
        return p;

    char_u cc = *p;
    *p = 0;
    dict_item_rec *v = var_lookup(lp->name, nullptr);
    if (v == nullptr && !quiet)
        emsg_show_str("E121: Undefined variable: %s", cstr(lp->name));
    *p = cc;
    if (v == nullptr)
        return nullptr;

    lp->target = &v->value;
    while (*p == '[' || (*p == '.' && lp->target->type == TV_DICT)) {
        // The container is held before its subscript is read: that may run
        // user code, and only what the parse holds is still there after.
        tv_rec held;
        copy_tv(lp->target, &held);
        clear_tv(&lp->container);
        lp->container = held;
        lp->target = &lp->container;
        lvalue_subscript sub;
        if (!lvalue_read_subscript(&p, rettv, lp, quiet, &sub))
            return nullptr;
        if (resolved != nullptr)
            lvalue_resolve_subscript(resolved, lp, &sub);
        if (lp->target->type == TV_DICT) {
            int r = lvalue_index_dict(&p, lp, unlet, quiet, &sub);
            if (r < 0)
                return nullptr;
            if (r == 0)
                break;
        } else if (!lvalue_index_list(lp, &sub)) {
            return nullptr;
        }
    }
    return p;
}

// ---- Assigning ----

// The common "n += 1": what tv_apply_op does to two Numbers. FALSE when
// the values or the operator are not of that kind.
[[gnu::always_inline]] static inline int apply_op_numbers(tv_rec *tv1, const tv_rec *tv2, char_u op)
{
    if (tv1->type != TV_NUMBER || tv2->type != TV_NUMBER || (op != '+' && op != '-'))
        return 0;
    int32_t sum = expr_add_numbers(op, tv1->vval.number, tv2->vval.number);
    tv1->vval.string = nullptr;   // as clear_tv leaves it
    tv1->vval.number = sum;
    tv1->lock = 0;
    return 1;
}

int tv_apply_op(tv_rec *tv1, tv_rec *tv2, const char_u *op)
{
    if (apply_op_numbers(tv1, tv2, *op))
        return 1;
    if (tv2->type != TV_FUNC && tv2->type != TV_DICT) {
        switch (tv1->type) {
        case TV_LIST:
            if (*op != '+' || tv2->type != TV_LIST)
                break;
            if (tv1->vval.list != nullptr && tv2->vval.list != nullptr)
                list_extend_from(tv1->vval.list, tv2->vval.list, nullptr);
            return 1;
        case TV_NUMBER:
        case TV_STRING:
            if (tv2->type == TV_LIST)
                break;
            if (*op == '+' || *op == '-') {
                int32_t n = expr_add_numbers(*op, get_tv_number_or_zero(tv1), get_tv_number_or_zero(tv2));
                clear_tv(tv1);
                tv1->type = TV_NUMBER;
                tv1->vval.number = n;
            } else {
                char_u numbuf[NUMBUFLEN];
                const char_u *b = get_tv_string_buf_or_empty(tv2, numbuf);
                if (tv1->type == TV_STRING && tv1->vval.string != nullptr) {
                    // grown in place: appending in a loop stays linear
                    str_append(&tv1->vval.string, b, std::strlen(cstr(b)));
                    return 1;
                }
                char_u *s = concat_texts(get_tv_string_or_empty(tv1), b);
                clear_tv(tv1);
                tv1->type = TV_STRING;
                tv1->vval.string = s;
            }
            return 1;
        default:
            break;
        }
    }
    letwrong(op);
    return 0;
}

// 1 after E46, E741 or E742 when the target may not be changed: entry (a
// Dictionary entry or NULL) is read-only, or may not be removed when
// removing, or the lock bits forbid it. The message names the target as
// written.
static int target_refused(lvalue_rec *lp, char_u *endp, const dict_item_rec *entry, int removing, int lock)
{
    if (lock == 0 && entry == nullptr)
        return 0;
    char_u cc = *endp;
    *endp = 0;
    int refused = (entry != nullptr && (removing ? check_item_removable(entry, lp->name)
                                                 : check_var_readonly(entry->flags, lp->name)))
                  || check_value_lock(lock, lp->name);
    *endp = cc;
    return refused;
}

// The target is an existing entry of the v: Dictionary: the variable is
// set as by its name, keeping its type and its read-only rules.
static void assign_vvar_entry(dict_item_rec *entry, tv_rec *rettv, int copy, const char_u *op)
{
    char_u *name = concat_texts(reinterpret_cast<const char_u *>("v:"), entry->key);
    if (name == nullptr)
        return;
    assign_to_name(name, name + std::strlen(cstr(name)), rettv, copy, op);
    mem_free(name);
}

// 1 after E741 or E742 when tv is a List that is locked, or walked by a
// map(), filter() or sort(): "+=" would append to it in place.
static int shared_list_locked(const tv_rec *tv, const char_u *name)
{
    return tv->type == TV_LIST && tv->vval.list != nullptr && check_value_lock(tv->vval.list->lock, name);
}

// The assignment to a variable by its name (the text from name to endp),
// as lvalue_assign makes it for a target without subscripts.
static void assign_to_name(char_u *name, char_u *endp, tv_rec *rettv, int copy, const char_u *op)
{
    char_u cc = *endp;
    *endp = 0;
    if (var_check_changedtick(name)) {
    } else if (op != nullptr && *op != '=') {
        // A locked or read-only variable is refused before the operator
        // can change a List it shares in place.
        int in_vvars = 0;
        dict_item_rec *v = var_lookup_to_change(name, &in_vvars);
        if (v == nullptr) {
            emsg_show_str("E121: Undefined variable: %s", cstr(name));
        } else if (!check_var_readonly(v->flags, name) && !check_value_lock(v->value.lock, name)
                   && !shared_list_locked(&v->value, name)) {
            if (!in_vvars) {
                // What set_var would store for a variable of any scope but
                // v: (which converts to its own type): the value changed in
                // place.
                tv_apply_op(&v->value, rettv, op);
            } else {
                tv_rec tv = {};
                copy_tv(&v->value, &tv);
                if (tv_apply_op(&tv, rettv, op))
                    set_var(name, &tv, 0);
                clear_tv(&tv);
            }
        }
    } else {
        set_var(name, rettv, copy);
    }
    *endp = cc;
}

void lvalue_assign(lvalue_rec *lp, char_u *endp, tv_rec *rettv, int copy, const char_u *op)
{
    int compound = op != nullptr && *op != '=';
    if (lp->target == nullptr) {
        assign_to_name(lp->name, endp, rettv, copy, op);
        return;
    }
    dict_item_rec *entry = lp->dict != nullptr ? lp->dict_item : nullptr;
    if (entry != nullptr && &lp->dict->table == vvar_table_hash()) {
        assign_vvar_entry(entry, rettv, copy, op);
        return;
    }
    int lock = lp->new_key == nullptr ? lp->target->lock : lp->dict->lock;
    if (target_refused(lp, endp, entry, 0, lock))
        return;
    if (lp->is_range) {
        // A List assigned into a range of itself is read from a copy: the
        // items it gives are those it had, and appending cannot feed the loop.
        list_rec *src = rettv->vval.list;
        if (src == lp->list && (src = list_duplicate(src, 0, 0)) == nullptr)
            return;
        list_item_rec *ri = src->first;
        int refused = 0;
        while (ri != nullptr) {
            break_check_every2000();
            if (interrupt_flag)
                break;
            if (compound) {
                tv_apply_op(&lp->list_item->value, &ri->value, op);
            } else {
                clear_tv(&lp->list_item->value);
                copy_tv(&ri->value, &lp->list_item->value);
            }
            ri = ri->next;
            if (ri == nullptr || (!lp->index2_empty && lp->index2 == lp->index1))
                break;
            // Each further item must be free to change, and the List
            // itself to grow (the first item's lock was checked above).
            if (lp->list_item->next == nullptr
                && ((refused = target_refused(lp, endp, nullptr, 0, lp->list->lock)) || !list_add_number(lp->list, 0))) {
                ri = nullptr;
                break;
            }
            lp->list_item = lp->list_item->next;
            ++lp->index1;
            if ((refused = target_refused(lp, endp, nullptr, 0, lp->list_item->value.lock)))
                break;
        }
        if (src != rettv->vval.list)
            list_release(src);
        if (interrupt_flag || refused)
            return;
        if (ri != nullptr)
            emsg_show("E710: List value has more items than target");
        else if (lp->index2_empty ? (lp->list_item != nullptr && lp->list_item->next != nullptr)
                                  : lp->index1 != lp->index2)
            emsg_show("E711: List value has not enough items");
        return;
    }
    if (lp->new_key != nullptr) {
        if (compound) {
            letwrong(op);
            return;
        }
        dict_item_rec *di = dict_item_new(lp->new_key);
        if (di == nullptr)
            return;
        value_init(&di->value);
        if (!dict_add_item(lp->dict, di)) {
            mem_free(di);
            return;
        }
        lp->target = &di->value;
    } else if (compound) {
        if (!target_refused(lp, endp, nullptr, 0, lp->target->type == TV_LIST && lp->target->vval.list != nullptr
                                                      ? lp->target->vval.list->lock : 0))
            tv_apply_op(lp->target, rettv, op);
        return;
    } else {
        clear_tv(lp->target);
    }
    if (copy) {
        copy_tv(rettv, lp->target);
    } else {
        *lp->target = *rettv;
        lp->target->lock = 0;
        value_init(rettv);
    }
}

// The text of a value for an environment variable, option or register;
// NULL after an error.
static char_u *target_text(tv_rec *tv) { return get_tv_string_or_null(tv); }

// $NAME = value.
static char_u *let_env(char_u *arg, tv_rec *tv, const char_u *endchars, const char_u *op)
{
    char_u *name = ++arg;
    int len = env_name_length(&arg);
    if (len == 0) {
        emsg_show_str(e_invarg2, cstr(name - 1));
        return nullptr;
    }
    if (op != nullptr && (*op == '+' || *op == '-')) {
        letwrong(op);
        return nullptr;
    }
    if (endchars != nullptr && std::strchr(cstr(endchars), *skip_blanks(arg)) == nullptr) {
        emsg_show(e_letunexp);
        return nullptr;
    }
    char_u *arg_end = nullptr;
    char_u c1 = name[len];
    name[len] = 0;
    char_u *p = target_text(tv);
    char_u *tofree = nullptr;
    if (p != nullptr && op != nullptr && *op == '.') {
        int must_free = 0;
        char_u *s = env_get_with_defaults(name, &must_free);
        if (s != nullptr) {
            p = tofree = concat_texts(s, p);
            if (must_free)
                mem_free(s);
        }
    }
    if (p != nullptr) {
        env_set(name, p);
        const char *n = cstr(name);
        if (strcasecmp(n, "HOME") == 0)
            home_dir_setup();
        else if (filename_state.env_jub_derived && strcasecmp(n, "JUB") == 0)
            filename_state.env_jub_derived = 0;
        else if (filename_state.env_jubruntime_derived && strcasecmp(n, "JUBRUNTIME") == 0)
            filename_state.env_jubruntime_derived = 0;
        arg_end = arg;
    }
    name[len] = c1;
    mem_free(tofree);
    return arg_end;
}

// &option = value, &g:option, &l:option.
static char_u *let_option(char_u *arg, tv_rec *tv, const char_u *endchars, const char_u *op)
{
    int opt_flags = 0;
    char_u *p = option_name_end(&arg, &opt_flags);
    if (p == nullptr || (endchars != nullptr && std::strchr(cstr(endchars), *skip_blanks(p)) == nullptr)) {
        emsg_show(e_letunexp);
        return nullptr;
    }
    char_u *arg_end = nullptr;
    char_u c1 = *p;
    *p = 0;
    char_u *s = target_text(tv);
    int32_t n = s != nullptr ? get_tv_number_or_zero(tv) : 0;
    char_u *stringval = nullptr;
    int ok = s != nullptr;
    if (ok && op != nullptr && *op != '=') {
        int32_t numval = 0;
        int type = opt_get_value_by_name(arg, &numval, &stringval, opt_flags);
        int is_number = type == 1 || type == -1;
        int is_string = type == 0 || type == -2;
        if ((is_number && *op == '.') || (is_string && *op != '.')) {
            letwrong(op);
            ok = 0;
        } else if (is_number) {
            uint32_t a = static_cast<uint32_t>(numval), b = static_cast<uint32_t>(n);
            n = static_cast<int32_t>(*op == '+' ? a + b : a - b);
        } else if (is_string && stringval != nullptr) {
            s = concat_texts(stringval, s);
            mem_free(stringval);
            stringval = s;
        }
    }
    if (ok && s != nullptr) {
        opt_set_value_by_name(n, opt_flags, s, arg);
        arg_end = p;
    }
    *p = c1;
    mem_free(stringval);
    return arg_end;
}

// @r = value; "@@" is the unnamed register.
static char_u *let_register(char_u *arg, tv_rec *tv, const char_u *endchars, const char_u *op)
{
    ++arg;
    if (op != nullptr && (*op == '+' || *op == '-')) {
        letwrong(op);
        return nullptr;
    }
    if (endchars != nullptr && std::strchr(cstr(endchars), *skip_blanks(arg + 1)) == nullptr) {
        emsg_show(e_letunexp);
        return nullptr;
    }
    int regname = *arg == '@' ? '"' : *arg;
    char_u *p = target_text(tv);
    char_u *tofree = nullptr;
    if (p != nullptr && op != nullptr && *op == '.') {
        char_u *s = reg_contents_string(regname, 1, 1);
        if (s != nullptr) {
            p = tofree = concat_texts(s, p);
            mem_free(s);
        }
    }
    char_u *arg_end = nullptr;
    if (p != nullptr) {
        reg_set_from_string(regname, -1, 0, p);
        arg_end = arg + 1;
    }
    mem_free(tofree);
    return arg_end;
}

char_u *let_assign_one(char_u *arg, tv_rec *tv, int copy, const char_u *endchars, const char_u *op)
{
    if (*arg == '$')
        return let_env(arg, tv, endchars, op);
    if (*arg == '&')
        return let_option(arg, tv, endchars, op);
    if (*arg == '@')
        return let_register(arg, tv, endchars, op);
    if (!is_name_start_char(*arg) && *arg != '{') {
        emsg_show_str(e_invarg2, cstr(arg));
        return nullptr;
    }
    char_u *arg_end = nullptr;
    lvalue_rec lv;
    char_u *p = lvalue_parse(arg, tv, &lv, 0, 0, 0, FNE_CHECK_START);
    if (p != nullptr && lv.name != nullptr) {
        if (endchars != nullptr && std::strchr(cstr(endchars), *skip_blanks(p)) == nullptr) {
            emsg_show(e_letunexp);
        } else {
            lvalue_assign(&lv, p, tv, copy, op);
            arg_end = p;
        }
    }
    lvalue_clear(&lv);
    return arg_end;
}

// The targets of "[...]" one by one from the items of list, a copy made
// by ex_let_vars (a target's index expression may change the List given).
static int let_assign_items(char_u *arg, list_rec *list, const char_u *op)
{
    list_item_rec *item = list->first;
    while (*arg != ']') {
        arg = skip_blanks(arg + 1);
        arg = let_assign_one(arg, &item->value, 1, reinterpret_cast<const char_u *>(",;]"), op);
        item = item->next;
        if (arg == nullptr)
            return 0;
        arg = skip_blanks(arg);
        if (*arg == ';') {
            tv_rec rest = {};
            if (!list_create_in_value(&rest))
                return 0;
            for (; item != nullptr; item = item->next)
                list_append_value(rest.vval.list, &item->value);
            arg = let_assign_one(skip_blanks(arg + 1), &rest, 0, reinterpret_cast<const char_u *>("]"), op);
            clear_tv(&rest);
            return arg != nullptr;
        }
        if (*arg != ',' && *arg != ']') {
            emsg_show_str("E685: Internal error: %s", "ex_let_vars()");
            return 0;
        }
    }
    return 1;
}

int ex_let_vars(char_u *arg, tv_rec *tv, int copy, int semicolon, int var_count, const char_u *op)
{
    if (*arg != '[')
        return let_assign_one(arg, tv, copy, op, op) != nullptr;
    if (tv->type != TV_LIST || tv->vval.list == nullptr) {
        emsg_show("E714: List required");
        return 0;
    }
    int32_t n = list_length(tv->vval.list);
    if (semicolon == 0 && var_count < n) {
        emsg_show("E687: Less targets than List items");
        return 0;
    }
    if (var_count - semicolon > n) {
        emsg_show("E688: More targets than List items");
        return 0;
    }
    // The items are those the List has now: a copy is walked.
    list_rec *items = list_duplicate(tv->vval.list, 0, 0);
    if (items == nullptr)
        return 0;
    ++items->refcount;
    // Cut short by an interrupt or lack of memory: no item is assigned.
    int ok = list_length(items) == n && let_assign_items(arg, items, op);
    list_release(items);
    return ok;
}

// ---- Listing ----

// Lists the variables of one scope table.
static void let_list_scope(hash_table_rec *ht, const char *prefix, int list_all)
{
    if (ht == nullptr || ht->array == nullptr)
        return;
    uint32_t todo = ht->used;
    for (hash_item_rec *hi = ht->array; todo > 0 && !interrupt_flag; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        dict_item_rec *v = dict_item_of_key(hi->key);
        if (list_all || v->value.type != TV_STRING || v->value.vval.string != nullptr)
            var_list_one(v, prefix);
    }
}

static void let_list_globals(void) { let_list_scope(&vars_state.global_vars_dict.table, "", 1); }

static void let_list_buffer_vars(void)
{
    if (current_buffer == nullptr)
        return;
    if (current_buffer->scope_vars != nullptr)
        let_list_scope(&current_buffer->scope_vars->table, "b:", 1);
    char_u numbuf[NUMBUFLEN];
    std::snprintf(reinterpret_cast<char *>(numbuf), sizeof numbuf, "%ld",
                  static_cast<long>(current_buffer->changedtick));
    var_list_line(TV_NUMBER, numbuf, reinterpret_cast<const char_u *>("changedtick"), "b:");
}

static void let_list_window_vars(void)
{
    if (current_window != nullptr && current_window->scope_vars != nullptr)
        let_list_scope(&current_window->scope_vars->table, "w:", 1);
}

static void let_list_tab_vars(void)
{
    if (window_state.current_tabpage != nullptr && window_state.current_tabpage->scope_vars != nullptr)
        let_list_scope(&window_state.current_tabpage->scope_vars->table, "t:", 1);
}

static void let_list_script_vars(void)
{
    if (current_script_id > 0 && current_script_id <= vars_state.script_vars_table.count)
        let_list_scope(&static_cast<script_vars_rec **>(
                            vars_state.script_vars_table.data)[current_script_id - 1]
                            ->vars.table,
                       "s:", 0);
}

static void let_list_func_vars(void)
{
    if (current_func_call != nullptr && current_func_call->local_vars != nullptr)
        let_list_scope(&current_func_call->local_vars->table, "l:", 0);
}

static void let_list_vvars(void) { let_list_scope(vvar_table_hash(), "v:", 0); }

// TRUE for the blanks skip_blanks() passes over.
static int is_blank(int c)
{
    return c == ' ' || c == '\t';
}

// Lists the variables named after ":let"; the text after them.
static char_u *let_list_args(excmd_arg_rec *eap, char_u *arg)
{
    int error = 0;
    while (!excmd_char_ends_cmd(*arg) && !interrupt_flag) {
        if (error || eap->skip) {
            arg = name_end_find(arg, nullptr, nullptr, FNE_INCL_BR | FNE_CHECK_START);
            if (!is_blank(*arg) && !excmd_char_ends_cmd(*arg)) {  // as in unlet_lock_args
                msg_state.emsg_next_is_severe = 1;
                emsg_show(e_trailing);
                break;
            }
        } else {
            char_u *name_start = arg;
            char_u *name = arg;
            char_u *tofree = nullptr;
            int len = name_length_expanded(&arg, &tofree, 1, 1);
            if (len <= 0) {
                if (len < 0 && !script_must_abort()) {
                    msg_state.emsg_next_is_severe = 1;
                    emsg_show_str(e_invarg2, cstr(arg));
                    break;
                }
                error = 1;
            } else {
                if (tofree != nullptr)
                    name = tofree;
                tv_rec tv = {};
                if (expr_get_variable(name, len, &tv, 1) == EVAL_FAIL) {
                    error = 1;
                } else {
                    char_u *subs = arg;
                    if (expr_parse_subscripts(&arg, &tv, 1, 1) == EVAL_FAIL) {
                        error = 1;
                    } else {
                        if (arg == subs && len == 2 && name[1] == ':') {
                            switch (*name) {
                            case 'g': let_list_globals(); break;
                            case 'b': let_list_buffer_vars(); break;
                            case 'w': let_list_window_vars(); break;
                            case 't': let_list_tab_vars(); break;
                            case 'v': let_list_vvars(); break;
                            case 's': let_list_script_vars(); break;
                            case 'l': let_list_func_vars(); break;
                            default: {
                                char_u shown[3] = {name[0], ':', 0};
                                emsg_show_str("E738: Can't list variables for %s", cstr(shown));
                                break;
                            }
                            }
                        } else {
                            char_u numbuf[NUMBUFLEN];
                            char_u *tf = nullptr;
                            char_u *s = echo_string(&tv, ++value_state.gc_copy_id, numbuf, &tf);
                            char_u *shown = nullptr;
                            if (arg == subs) {
                                shown = str_dup_len(static_cast<uint32_t>(len), name);
                            } else {
                                char_u *end = arg;
                                while (end > subs && char_is_whitespace(end[-1]))
                                    --end;
                                shown = str_dup_len(static_cast<uint32_t>(end - name_start), name_start);
                            }
                            var_list_line(tv.type, s != nullptr ? s : reinterpret_cast<const char_u *>(""),
                                          shown, "");
                            mem_free(shown);
                            mem_free(tf);
                        }
                        clear_tv(&tv);
                    }
                }
            }
            mem_free(tofree);
        }
        arg = skip_blanks(arg);
    }
    return arg;
}

// The ":let" argument at arg is a name alone with its operator after it
// ("n += 1"): the length of the name (*q at the operator), else 0.
[[gnu::always_inline]] static inline int plain_target(const char_u *arg, const char_u **q)
{
    int length = plain_name_length(arg);
    *q = skip_blanks(arg + length);
    const char_u *o = *q;
    return length > 0 && (*o == '=' || ((*o == '+' || *o == '-' || *o == '.') && o[1] == '=')) ? length : 0;
}

void let_plan_make(const char_u *line, const char_u *arg, let_plan_rec *plan)
{
    const char_u *q;
    int length = plain_target(arg, &q);
    const char_u *expr = length > 0 ? skip_blanks(q + (*q == '=' ? 1 : 2)) : nullptr;
    // ("b:changedtick" is refused by the general path; reading an autoload
    // name may source its script, which only the general path does.)
    if (expr == nullptr || expr - line > INT32_MAX
        || (length == 13 && std::memcmp(arg, "b:changedtick", 13) == 0)
        || std::memchr(arg, '#', static_cast<size_t>(length)) != nullptr) {
        plan->state = LET_PLAN_NONE;
        return;
    }
    if (expr_number_alone(expr, &plan->number)) {
        plan->state = LET_PLAN_NUMBER;
    } else {
        int kept = expr_code_ref_take(expr, &plan->code);
        if (kept == 0)
            return;   // not kept yet: tried again when the line runs again
        plan->state = kept > 0 ? LET_PLAN_CODE : LET_PLAN_NONE;
    }
    plan->name_start = static_cast<uint32_t>(arg - line);
    plan->name_end = static_cast<uint32_t>(arg - line + length);
    plan->expr_start = static_cast<uint32_t>(expr - line);
    plan->op = *q;
}

// The assignment of a plan's line (the name from name to end): what
// assign_to_name does, with the variable found through the plan's own
// hint when it can be changed in place.
static void plan_assign(let_plan_rec *plan, char_u *name, char_u *end, tv_rec *rettv, const char_u *op)
{
    char_u cc = *end;
    *end = '\0';
    // A hint never answers for a v: name (whose type is kept), so one that
    // holds finds a variable of another scope.
    int done;
    if (*op == '=') {
        done = rettv->type == TV_NUMBER && var_set_number_hinted(name, &plan->var_hint, rettv->vval.number);
    } else {
        dict_item_rec *v = var_hint_found(name, &plan->var_hint);
        done = v != nullptr && (v->flags & (DI_FLAGS_RO | DI_FLAGS_RO_SBX)) == 0 && v->value.lock == 0
               && (v->value.type != TV_LIST || v->value.vval.list == nullptr || v->value.vval.list->lock == 0);
        if (done && !apply_op_numbers(&v->value, rettv, *op))
            tv_apply_op(&v->value, rettv, op);
    }
    if (!done) {
        // Missing, read-only, locked, another type, or not kept: the
        // general way (with its errors), and the hint kept for next time.
        *end = cc;
        assign_to_name(name, end, rettv, 0, op);
        *end = '\0';
        if (!plan->var_hint.valid)
            var_lookup_hinted(name, &plan->var_hint);
    }
    *end = cc;
}

void let_plan_run(char_u *line, let_plan_rec *plan, char_u **next_command)
{
    tv_rec rettv = {};
    int ok = EVAL_OK;
    if (plan->state == LET_PLAN_NUMBER) {
        rettv.type = TV_NUMBER;
        rettv.vval.number = plan->number;
        *next_command = nullptr;
    } else {
        // The plan stays where it is while the expression runs: only a
        // command that reads lines of its own stores lines beside it.
        ok = expr_eval_full_kept(line + plan->expr_start, &rettv, next_command, &plan->code);
    }
    if (ok != EVAL_OK)
        return;
    const char_u op[2] = {plan->op, 0};
    ++value_state.eval_busy_depth;
    plan_assign(plan, line + plan->name_start, line + plan->name_end, &rettv, op);
    --value_state.eval_busy_depth;
    clear_tv(&rettv);
}

void ex_let(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    int var_count = 0, semicolon = 0;
    // A name alone with the operator after it ("let n += 1") is assigned
    // without the general parse of the target, through the same steps.
    const char_u *q;
    int length = plain_target(arg, &q);
    int plain = length > 0;
    char_u *argend = arg + length;
    if (!plain) {
        argend = let_skip_var_list(arg, &var_count, &semicolon);
        if (argend == nullptr)
            return;
        if (argend > arg && argend[-1] == '.')
            --argend;
    }
    char_u *expr = plain ? arg + (q - arg) + (*q != '=')
                         : reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(argend), '='));
    if (expr == nullptr) {
        if (*arg == '[') {
            emsg_show("E474: Invalid argument");
        } else if (!excmd_char_ends_cmd(*arg)) {
            arg = let_list_args(eap, arg);
        } else if (!eap->skip) {
            let_list_globals();
            let_list_buffer_vars();
            let_list_window_vars();
            let_list_tab_vars();
            let_list_script_vars();
            let_list_func_vars();
            let_list_vvars();
        }
        eap->next_command = excmd_next_after_bar(arg);
        return;
    }
    char_u op[2] = {'=', 0};
    if (expr > argend && (expr[-1] == '+' || expr[-1] == '-' || expr[-1] == '.'))
        op[0] = expr[-1];
    expr = skip_blanks(expr + 1);
    tv_rec rettv = {};
    if (eap->skip)
        ++msg_state.emsg_eval_skip_count;
    int ok = expr_eval_full(expr, &rettv, &eap->next_command, !eap->skip);
    if (eap->skip) {
        --msg_state.emsg_eval_skip_count;
    } else if (ok == EVAL_OK) {
        ++value_state.eval_busy_depth;
        if (plain)
            let_assign_plain_name(arg, argend, &rettv, 0, op);
        else
            ex_let_vars(eap->arg, &rettv, 0, semicolon, var_count, op);
        --value_state.eval_busy_depth;
        clear_tv(&rettv);
    }
}

// ---- Unlet and lock ----

int var_delete_by_name(const char_u *name, int forceit)
{
    const char_u *varname = nullptr;
    hash_table_rec *ht = var_scope_table(name, &varname);
    if (ht != nullptr && *varname != 0 && ht->array != nullptr) {
        hash_item_rec *hi = hash_find_key(ht, varname);
        if (!hash_item_is_empty(hi)) {
            dict_item_rec *v = dict_item_of_key(hi->key);
            // A read-only, fixed or locked variable stays, and so does
            // every variable of a scope that is locked or whose entries a
            // map() or filter() walks.
            if (check_item_removable(v, name) || check_value_lock(scope_dict_of_table(ht)->lock, name))
                return 0;
            var_delete_item(ht, hi);
            return 1;
        }
    }
    if (forceit)
        return 1;
    emsg_show_str("E108: No such variable: \"%s\"", cstr(name));
    return 0;
}

// The marks of one (un)lock walk: a List or Dictionary reached during it
// has copy_id lock_mark_base + the depth it was walked to (LOCK_MAX_NEST + 1
// for no limit), so that one reached again by another path (a structure
// that holds itself) is walked again only to a greater depth.
static copy_id_t lock_mark_base;

// The mark of a walk to deep (negative: no limit).
static copy_id_t lock_mark(int deep)
{
    return lock_mark_base + static_cast<copy_id_t>(deep < 0 || deep > LOCK_MAX_NEST ? LOCK_MAX_NEST + 1 : deep);
}

// 1 when a container with the mark copy_id was walked to deep already in
// this walk; else gives it the mark of deep.
static int lock_seen(copy_id_t *copy_id, int deep)
{
    copy_id_t want = lock_mark(deep);
    if (*copy_id >= lock_mark_base && *copy_id <= lock_mark(-1) && *copy_id >= want)
        return 1;
    *copy_id = want;
    return 0;
}

static void lock_walk(tv_rec *tv, int deep, int lock)
{
    if (lock_nest_depth >= LOCK_MAX_NEST) {
        emsg_show("E743: variable nested too deep for (un)lock");
        return;
    }
    if (deep == 0)
        return;
    if (lock)
        tv->lock |= VAR_LOCKED;
    else
        tv->lock &= static_cast<uint8_t>(~VAR_LOCKED);
    if (tv->type == TV_LIST && tv->vval.list != nullptr) {
        list_rec *l = tv->vval.list;
        if (lock)
            l->lock |= VAR_LOCKED;
        else
            l->lock &= static_cast<uint8_t>(~VAR_LOCKED);
        if ((deep < 0 || deep > 1) && !lock_seen(&l->copy_id, deep)) {
            ++lock_nest_depth;
            for (list_item_rec *li = l->first; li != nullptr && !value_walk_interrupted(); li = li->next)
                lock_walk(&li->value, deep - 1, lock);
            --lock_nest_depth;
        }
    } else if (tv->type == TV_DICT && tv->vval.dict != nullptr) {
        dict_rec *d = tv->vval.dict;
        if (lock)
            d->lock |= VAR_LOCKED;
        else
            d->lock &= static_cast<uint8_t>(~VAR_LOCKED);
        if ((deep < 0 || deep > 1) && !lock_seen(&d->copy_id, deep)) {
            ++lock_nest_depth;
            uint32_t todo = d->table.used;
            for (hash_item_rec *hi = d->table.array; todo > 0 && !value_walk_interrupted(); ++hi) {
                if (hash_item_is_empty(hi))
                    continue;
                --todo;
                lock_walk(&dict_item_of_key(hi->key)->value, deep - 1, lock);
            }
            --lock_nest_depth;
        }
    }
}

void tv_lock_deep(tv_rec *tv, int deep, int lock)
{
    // each walk has marks of its own, new ones
    lock_mark_base = value_state.gc_copy_id + 1;
    value_state.gc_copy_id = lock_mark(-1);
    lock_walk(tv, deep, lock);
}

int tv_is_locked(tv_rec *tv)
{
    return (tv->lock & VAR_LOCKED)
           || (tv->type == TV_LIST && tv->vval.list != nullptr && (tv->vval.list->lock & VAR_LOCKED))
           || (tv->type == TV_DICT && tv->vval.dict != nullptr && (tv->vval.dict->lock & VAR_LOCKED));
}

// Removes the target; 0 after an error.
static int lvalue_unlet(lvalue_rec *lp, char_u *name_end, int forceit)
{
    if (lp->target == nullptr) {
        char_u cc = *name_end;
        *name_end = 0;
        int ok = !var_check_changedtick(lp->name) && var_delete_by_name(lp->name, forceit);
        *name_end = cc;
        return ok;
    }
    // Removing an item changes its List or Dictionary: their lock counts
    // as much as the item's; a Dictionary entry may be a variable that
    // cannot go.
    int lock = lp->target->lock | (lp->list != nullptr ? lp->list->lock : lp->dict != nullptr ? lp->dict->lock : 0);
    if (target_refused(lp, name_end, lp->dict != nullptr ? lp->dict_item : nullptr, 1, lock))
        return 0;
    if (lp->is_range) {
        while (lp->list_item != nullptr && (lp->index2_empty || lp->index2 >= lp->index1)) {
            list_item_rec *next = lp->list_item->next;
            list_item_delete(lp->list, lp->list_item);
            lp->list_item = next;
            ++lp->index1;
        }
    } else if (lp->list != nullptr) {
        list_item_delete(lp->list, lp->list_item);
    } else {
        dictitem_remove(lp->dict, lp->dict_item);
    }
    return 1;
}

// Locks or unlocks the target to a depth; 0 after an error.
static int lvalue_lock(lvalue_rec *lp, char_u *name_end, int deep, int lock)
{
    if (deep == 0)
        return 1;
    if (lp->target == nullptr) {
        char_u cc = *name_end;
        *name_end = 0;
        int ok = 0;
        if (!var_check_changedtick(lp->name)) {
            dict_item_rec *v = var_lookup(lp->name, nullptr);
            if (v != nullptr) {
                if (lock)
                    v->flags |= DI_FLAGS_LOCK;
                else
                    v->flags &= static_cast<uint8_t>(~DI_FLAGS_LOCK);
                tv_lock_deep(&v->value, deep, lock);
                ok = 1;
            }
        }
        *name_end = cc;
        return ok;
    }
    if (lp->is_range) {
        for (list_item_rec *li = lp->list_item; li != nullptr && (lp->index2_empty || lp->index2 >= lp->index1);
             li = li->next, ++lp->index1)
            tv_lock_deep(&li->value, deep, lock);
    } else if (lp->list != nullptr) {
        tv_lock_deep(&lp->list_item->value, deep, lock);
    } else {
        tv_lock_deep(&lp->dict_item->value, deep, lock);
    }
    return 1;
}

// The names of ":unlet", ":lockvar" and ":unlockvar", each removed or
// (un)locked to the depth.
static void unlet_lock_args(excmd_arg_rec *eap, char_u *arg, int deep)
{
    int error = 0;
    do {
        lvalue_rec lv;
        char_u *name_end = lvalue_parse(arg, nullptr, &lv, 1, eap->skip || error, 0, FNE_CHECK_START);
        if (name_end == nullptr && !eap->skip && !error && expr_failure_keeps_line()) {
            // An error or an exception in an index: the name is parsed
            // again (only parsed), so that the line goes on after the names.
            lvalue_clear(&lv);
            error = 1;
            ++msg_state.emsg_eval_skip_count;
            name_end = lvalue_parse(arg, nullptr, &lv, 1, 1, 0, FNE_CHECK_START);
            --msg_state.emsg_eval_skip_count;
        }
        if (lv.name == nullptr)
            error = 1;
        if (name_end == arg && !eap->skip && !error) {
            // No name (":lockvar 5"): nothing is locked, not the whole scope.
            emsg_show("E471: Argument required");
            error = 1;
        }
        // Only blanks part the names: a CR or a form feed after one is
        // trailing text (the loop would make no progress over it).
        if (name_end == nullptr || (!is_blank(*name_end) && !excmd_char_ends_cmd(*name_end))) {
            if (name_end != nullptr) {
                msg_state.emsg_next_is_severe = 1;
                emsg_show(e_trailing);
            }
            lvalue_clear(&lv);
            break;
        }
        if (!error && !eap->skip) {
            int ok = eap->command_index == CMD_unlet
                         ? lvalue_unlet(&lv, name_end, eap->bang)
                         : lvalue_lock(&lv, name_end, deep, eap->command_index == CMD_lockvar);
            if (!ok)
                error = 1;
        }
        lvalue_clear(&lv);
        arg = skip_blanks(name_end);
    } while (!excmd_char_ends_cmd(*arg));
    eap->next_command = excmd_next_after_bar(arg);
}

void ex_unlet(excmd_arg_rec *eap) { unlet_lock_args(eap, eap->arg, 0); }

void ex_lockvar_variants(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    int deep = 2;
    if (eap->bang) {
        deep = -1;
    } else if (char_is_decimal_digit(*arg)) {
        deep = 0;
        while (char_is_decimal_digit(*arg) && deep < 10000)
            deep = deep * 10 + (*arg++ - '0');
        while (char_is_decimal_digit(*arg))
            ++arg;
        arg = skip_blanks(arg);
    }
    unlet_lock_args(eap, arg, deep);
}

void menutrans_vars_clear(void)
{
    hash_table_rec *ht = &vars_state.global_vars_dict.table;
    if (ht->array == nullptr || check_value_lock(vars_state.global_vars_dict.lock, reinterpret_cast<const char_u *>("g:")))
        return;
    hash_freeze(ht);
    uint32_t todo = ht->used;
    for (hash_item_rec *hi = ht->array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        if (std::strncmp(cstr(hi->key), "menutrans_", 10) == 0)
            var_delete_item(ht, hi);
    }
    hash_unfreeze(ht);
}

int var_name_flavour(const char_u *name)
{
    if (!(*name >= 'A' && *name <= 'Z'))
        return 0;
    for (const char_u *p = name + 1; *p != 0; ++p)
        if (*p >= 'a' && *p <= 'z')
            return 1;
    return 2;
}
