// Built-in functions that run script code over Lists and Dictionaries or
// treat functions and expressions as values: map(), filter(), sort(),
// call(), function(), eval(), string(), type(), islocked() and
// garbagecollect().
#include <cstring>

#include "core/charclass.h"
#include "core/hashtab.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/input.h"
#include "display/window.h"
#include "script/eval.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/funcs.h"
#include "script/let.h"
#include "script/value.h"
#include "script/vars.h"
#include "script/vvars.h"

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

static linenr_t cursor_line(void) { return current_window != nullptr ? current_window->cursor.lnum : 0; }

// While script code runs over a container's items, the container may not
// gain or lose items (the walk holds pointers to them): the fixed bit is
// set for the time, which ":unlockvar" leaves alone. The previous bit.
static uint8_t hold_items(uint8_t *lock)
{
    uint8_t had = *lock & VAR_FIXED;
    *lock |= VAR_FIXED;
    return had;
}
static void release_items(uint8_t *lock, uint8_t had)
{
    if (!had)
        *lock &= static_cast<uint8_t>(~VAR_FIXED);
}

// ---- map() and filter() ----

// Evaluates expr for one item with v:val a copy of its value: map()
// replaces the value, filter() sets *remove when the result is 0. 1 done.
static int map_filter_one(int map, int *remove, char_u *expr, tv_rec *value)
{
    tv_rec *val = vvar_value_of(VV_VAL);
    copy_tv(value, val);
    tv_rec result = {};
    int ok = 0;
    char_u *s = expr;
    if (expr_parse_ternary(&s, &result, 1) == EVAL_OK) {
        if (*s != 0) {
            emsg_show_str("E15: Invalid expression: %s", reinterpret_cast<const char *>(s));
            clear_tv(&result);
        } else if (map) {
            clear_tv(value);
            *value = result;
            value->lock = 0;
            ok = 1;
        } else {
            int error = 0;
            *remove = get_tv_number(&result, &error) == 0;
            clear_tv(&result);
            ok = !error;
        }
    }
    clear_tv(val);
    return ok;
}

static void map_filter_dict(int map, const char *fname, char_u *expr, dict_rec *d)
{
    tv_rec save_key;
    vvar_save(VV_KEY, &save_key);
    tv_rec *key = vvar_value_of(VV_KEY);
    key->type = TV_STRING;
    key->vval.string = nullptr;
    uint8_t had = hold_items(&d->lock);
    hash_freeze(&d->table);
    uint32_t todo = d->table.used;
    for (hash_item_rec *hi = d->table.array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        dict_item_rec *di = dict_item_of_key(hi->key);
        break_check_every200();
        if (interrupt_flag || check_var_readonly(di->flags, di->key) || check_value_lock(di->value.lock, U(fname)))
            break;
        key->vval.string = str_dup(di->key);
        int remove = 0;
        int ok = map_filter_one(map, &remove, expr, &di->value) && !msg_state.emsg_was_shown;
        if (ok && !map && remove) {
            if (check_item_removable(di, di->key))
                ok = 0;
            else
                dictitem_remove(d, di);
        }
        clear_tv(key);
        if (!ok)
            break;
    }
    hash_unfreeze(&d->table);
    release_items(&d->lock, had);
    restore_jubvar(VV_KEY, &save_key);
}

static void map_filter_list(int map, const char *fname, char_u *expr, list_rec *l)
{
    uint8_t had = hold_items(&l->lock);
    for (list_item_rec *li = l->first, *next; li != nullptr; li = next) {
        next = li->next;
        break_check_every200();
        if (interrupt_flag || check_value_lock(li->value.lock, U(fname)))
            break;
        int remove = 0;
        if (!map_filter_one(map, &remove, expr, &li->value) || msg_state.emsg_was_shown)
            break;
        if (!map && remove)
            list_item_delete(l, li);
    }
    release_items(&l->lock, had);
}

// map() and filter(): the expression of argument 2 evaluated for every
// item with v:val (and v:key); the first argument, changed in place.
static void map_filter_common(tv_rec *argvars, tv_rec *rettv, int map)
{
    const char *fname = map ? "map()" : "filter()";
    // map() changes every value: a locked container refuses it. filter()
    // only takes items away: a locked container lets it run up to a
    // locked item, but one whose items are being walked (by a map(),
    // filter() or sort() further out) must keep them all.
    int lock_mask = map ? VAR_LOCKED | VAR_FIXED : VAR_FIXED;
    list_rec *l = nullptr;
    dict_rec *d = nullptr;
    if (argvars[0].type == TV_LIST) {
        l = argvars[0].vval.list;
        if (l == nullptr || check_value_lock(l->lock & lock_mask, U(fname)))
            return;
    } else if (argvars[0].type == TV_DICT) {
        d = argvars[0].vval.dict;
        if (d == nullptr || check_value_lock(d->lock & lock_mask, U(fname)))
            return;
    } else {
        emsg_show_str("E712: Argument of %s must be a List or Dictionary", fname);
        return;
    }
    char_u buf[NUMBUFLEN];
    char_u *text = get_tv_string_buf(&argvars[1], buf);
    if (text != nullptr) {
        // The text is evaluated once per item; the value holding it may
        // change meanwhile.
        char_u *expr = str_dup(skip_blanks(text));
        if (expr != nullptr) {
            tv_rec save_val;
            vvar_save(VV_VAL, &save_val);
            int16_t saved_shown = msg_state.emsg_was_shown;
            msg_state.emsg_was_shown = 0;
            if (d != nullptr)
                map_filter_dict(map, fname, expr, d);
            else
                map_filter_list(map, fname, expr, l);
            restore_jubvar(VV_VAL, &save_val);
            msg_state.emsg_was_shown |= saved_shown;
            mem_free(expr);
        }
    }
    copy_tv(&argvars[0], rettv);
}

void f_map(tv_rec *argvars, tv_rec *rettv) { map_filter_common(argvars, rettv, 1); }
void f_filter(tv_rec *argvars, tv_rec *rettv) { map_filter_common(argvars, rettv, 0); }

// ---- sort() ----

// What one sort compares with: text (maybe ignoring case) or a function.
struct sort_info_rec {
    int ignore_case;
    char_u *func_name;   // NULL: by text
    int error;           // a result could not be had: keep the order
    char_u **keys;       // by text: the text of each item, by position
};

// By text: the items' texts compared as unsigned bytes, a to z as A to Z
// when ignoring case.
static int sort_compare_text(const sort_info_rec *si, int32_t a, int32_t b)
{
    const char_u *s1 = si->keys[a], *s2 = si->keys[b];
    if (!si->ignore_case)
        return std::strcmp(reinterpret_cast<const char *>(s1), reinterpret_cast<const char *>(s2));
    for (;; ++s1, ++s2) {
        int c1 = *s1 >= 'a' && *s1 <= 'z' ? *s1 - 32 : *s1;
        int c2 = *s2 >= 'a' && *s2 <= 'z' ? *s2 - 32 : *s2;
        if (c1 != c2 || c1 == 0)
            return c1 - c2;
    }
}

// Through the comparison function with copies of the two values: the
// sign of its Number; 999 when the call fails or gives no Number.
static int sort_compare_func(sort_info_rec *si, tv_rec *v1, tv_rec *v2)
{
    if (si->error)
        return 0;
    tv_rec argv[3] = {};
    copy_tv(v1, &argv[0]);
    copy_tv(v2, &argv[1]);
    tv_rec rettv = {};
    int doesrange = 0;
    int res;
    if (!func_call_dispatch(si->func_name, static_cast<int>(std::strlen(reinterpret_cast<char *>(si->func_name))),
                            &rettv, 2, argv, 0, 0, &doesrange, 1, nullptr)) {
        res = 999;
    } else {
        int32_t n = get_tv_number(&rettv, &si->error);
        res = si->error ? 999 : n == 999 ? 999 : n < 0 ? -1 : n > 0 ? 1 : 0;
    }
    clear_tv(&argv[0]);
    clear_tv(&argv[1]);
    clear_tv(&rettv);
    return res;
}

// Sorts the positions in idx (the items' original places) by merging: it
// never leaves the arrays, whatever the comparison answers.
static void merge_sort(sort_info_rec *si, list_item_rec **items, int32_t *idx, int32_t *tmp, int32_t n)
{
    for (int32_t width = 1; width < n; width *= 2) {
        for (int32_t lo = 0; lo < n; lo += 2 * width) {
            // an interrupt keeps the order (idx is whole after each pass)
            if (value_walk_interrupted()) {
                si->error = 1;
                return;
            }
            int32_t mid = lo + width < n ? lo + width : n;
            int32_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            int32_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                int c = si->func_name != nullptr ? sort_compare_func(si, &items[idx[i]]->value, &items[idx[j]]->value)
                                                 : sort_compare_text(si, idx[i], idx[j]);
                tmp[k++] = c <= 0 ? idx[i++] : idx[j++];
            }
            while (i < mid)
                tmp[k++] = idx[i++];
            while (j < hi)
                tmp[k++] = idx[j++];
        }
        std::memcpy(idx, tmp, static_cast<size_t>(n) * sizeof *idx);
    }
}

// The texts the items are compared by: a String's own text, else the
// string() form (the quotes of a String's form would put "a b" before
// "a"); 0 when out of memory.
static int sort_make_keys(sort_info_rec *si, list_item_rec **items, int32_t n)
{
    si->keys = static_cast<char_u **>(lalloc_items(static_cast<size_t>(n), sizeof(char_u *), 1));
    if (si->keys == nullptr)
        return 0;
    int ok = 1;
    for (int32_t i = 0; i < n; ++i) {
        // the text of Lists that share their parts can take for ever: an
        // interrupt keeps the order
        if (value_walk_interrupted()) {
            for (; i < n; ++i)
                si->keys[i] = nullptr;
            return 0;
        }
        char_u numbuf[NUMBUFLEN];
        char_u *tofree = nullptr;
        tv_rec *tv = &items[i]->value;
        char_u *s = tv->type == TV_STRING ? tv->vval.string : tv2string(tv, 0, numbuf, &tofree);
        si->keys[i] = tofree != nullptr ? tofree : str_dup(s != nullptr ? s : U(""));
        if (si->keys[i] == nullptr)
            ok = 0;
    }
    return ok;
}

static void sort_free_keys(sort_info_rec *si, int32_t n)
{
    if (si->keys == nullptr)
        return;
    for (int32_t i = 0; i < n; ++i)
        mem_free(si->keys[i]);
    mem_free(si->keys);
}

static void sort_items(sort_info_rec *si, list_rec *l)
{
    int32_t n = l->length;
    list_item_rec **items = static_cast<list_item_rec **>(lalloc_items(static_cast<size_t>(n), sizeof *items, 1));
    int32_t *idx = static_cast<int32_t *>(lalloc_items(static_cast<size_t>(n), 2 * sizeof(int32_t), 1));
    if (items != nullptr && idx != nullptr) {
        int32_t i = 0;
        for (list_item_rec *li = l->first; li != nullptr; li = li->next, ++i) {
            items[i] = li;
            idx[i] = i;
        }
        int ok = 1;
        uint8_t had = hold_items(&l->lock);
        if (si->func_name != nullptr) {
            if (sort_compare_func(si, &items[0]->value, &items[1]->value) == 999) {
                emsg_show("E702: Sort compare function failed");
                ok = 0;
            }
        } else {
            ok = sort_make_keys(si, items, n);
        }
        if (ok)
            merge_sort(si, items, idx, idx + n, n);
        release_items(&l->lock, had);
        if (ok) {
            // A comparison that failed keeps the order; so does a List
            // that gained items meanwhile.
            if (!si->error && l->length == n) {
                l->first = l->last = nullptr;
                l->length = 0;
                for (i = 0; i < n; ++i)
                    list_append_item(l, items[idx[i]]);
                l->cache_item = nullptr;
            }
        }
        sort_free_keys(si, n);
    }
    mem_free(items);
    mem_free(idx);
}

// sort(list [, how]): in place, by text, by text ignoring case (1) or
// through a comparison function; the List.
void f_sort(tv_rec *argvars, tv_rec *rettv)
{
    list_rec *l = evalfunc_list_arg(&argvars[0], "sort()", "sort()");
    if (l == nullptr)
        return;
    copy_tv(&argvars[0], rettv);
    if (l->length < 2)
        return;
    sort_info_rec si = {};
    char_u *name_copy = nullptr;
    if (argvars[1].type != TV_UNKNOWN) {
        if (argvars[1].type == TV_FUNC) {
            si.func_name = name_copy = str_dup(argvars[1].vval.string != nullptr ? argvars[1].vval.string : U(""));
            if (name_copy == nullptr)
                return;
        } else {
            int error = 0;
            int32_t n = get_tv_number(&argvars[1], &error);
            if (error)
                return;
            if (n == 1)
                si.ignore_case = 1;
            else if ((si.func_name = name_copy = str_dup(get_tv_string_or_empty(&argvars[1]))) == nullptr)
                return;
        }
    }
    sort_items(&si, l);
    mem_free(name_copy);
}

// ---- Functions and expressions as values ----

// call(func, arglist [, dict]): the function's result.
void f_call(tv_rec *argvars, tv_rec *rettv)
{
    if (argvars[1].type != TV_LIST) {
        emsg_show("E714: List required");
        return;
    }
    list_rec *l = argvars[1].vval.list;
    if (l == nullptr)
        return;
    char_u *name = argvars[0].type == TV_FUNC ? argvars[0].vval.string : get_tv_string_or_null(&argvars[0]);
    if (name == nullptr || *name == 0)
        return;
    dict_rec *selfdict = nullptr;
    if (argvars[2].type != TV_UNKNOWN) {
        if (argvars[2].type != TV_DICT) {
            emsg_show("E715: Dictionary required");
            return;
        }
        selfdict = argvars[2].vval.dict;
    }
    if (l->length > MAX_FUNC_ARGS) {
        emsg_show("E699: Too many arguments");
        return;
    }
    // The name is written to while the call looks it up: a copy, as the
    // value holding it may go away during the call.
    char_u *fname = str_dup(name);
    if (fname == nullptr)
        return;
    tv_rec argv[MAX_FUNC_ARGS + 1] = {};
    int argc = 0;
    for (list_item_rec *li = l->first; li != nullptr; li = li->next)
        copy_tv(&li->value, &argv[argc++]);
    int doesrange = 0;
    func_call_dispatch(fname, static_cast<int>(std::strlen(reinterpret_cast<char *>(fname))), rettv, argc, argv,
                       cursor_line(), cursor_line(), &doesrange, 1, selfdict);
    while (--argc >= 0)
        clear_tv(&argv[argc]);
    mem_free(fname);
}

// function(name): a Funcref to an existing function.
void f_function(tv_rec *argvars, tv_rec *rettv)
{
    char_u *s = get_tv_string_or_empty(&argvars[0]);
    if (*s == 0 || char_is_decimal_digit(*s)) {
        emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(s));
    } else if (!func_name_exists(s)) {
        emsg_show_str("E700: Unknown function: %s", reinterpret_cast<const char *>(s));
    } else {
        char_u *name = str_dup(s);
        if (name != nullptr) {
            rettv->type = TV_FUNC;
            rettv->vval.string = name;
        }
    }
}

// eval(string): the value of the expression.
void f_eval(tv_rec *argvars, tv_rec *rettv)
{
    char_u *text = get_tv_string_or_null(&argvars[0]);
    char_u *expr = text != nullptr ? str_dup(skip_blanks(text)) : nullptr;
    char_u *s = expr;
    if (s == nullptr || expr_parse_ternary(&s, rettv, 1) == EVAL_FAIL) {
        rettv->type = TV_NUMBER;
        rettv->vval.number = 0;
    } else if (*s != 0) {
        emsg_show("E488: Trailing characters");
    }
    mem_free(expr);
}

// string(expr): the form that reads back as the same value.
void f_string(tv_rec *argvars, tv_rec *rettv)
{
    char_u numbuf[NUMBUFLEN];
    char_u *tofree = nullptr;
    char_u *s = tv2string(&argvars[0], 0, numbuf, &tofree);
    rettv->type = TV_STRING;
    rettv->vval.string = tofree != nullptr ? tofree : s != nullptr ? str_dup(s) : nullptr;
}

void f_type(tv_rec *argvars, tv_rec *rettv)
{
    switch (argvars[0].type) {
    case TV_NUMBER: rettv->vval.number = 0; break;
    case TV_STRING: rettv->vval.number = 1; break;
    case TV_FUNC: rettv->vval.number = 2; break;
    case TV_LIST: rettv->vval.number = 3; break;
    case TV_DICT: rettv->vval.number = 4; break;
    default: emsg_show_str("E685: Internal error: %s", "f_type()"); break;
    }
}

// islocked(expr): 1 locked, 0 not, -1 no such variable.
void f_islocked(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = -1;
    char_u *text = str_dup(get_tv_string_or_empty(&argvars[0]));
    if (text == nullptr)
        return;
    lvalue_rec lv;
    char_u *end = lvalue_parse(text, nullptr, &lv, 0, 0, 0, FNE_CHECK_START);
    if (end != nullptr && lv.name != nullptr) {
        if (*end != 0) {
            emsg_show("E488: Trailing characters");
        } else if (lv.target == nullptr) {
            if (var_check_changedtick(lv.name)) {
                rettv->vval.number = 1;
            } else {
                dict_item_rec *v = var_lookup(lv.name, nullptr);
                if (v != nullptr)
                    rettv->vval.number = (v->flags & DI_FLAGS_LOCK) || tv_is_locked(&v->value);
            }
        } else if (lv.is_range) {
            emsg_show("E786: Range not allowed");
        } else if (lv.new_key != nullptr) {
            emsg_show_str("E716: Key not present in Dictionary: %s", reinterpret_cast<const char *>(lv.new_key));
        } else if (lv.list_item != nullptr) {
            rettv->vval.number = tv_is_locked(&lv.list_item->value);
        } else if (lv.dict_item != nullptr) {
            rettv->vval.number = tv_is_locked(&lv.dict_item->value);
        }
    }
    lvalue_clear(&lv);
    mem_free(text);
}

void f_garbagecollect(tv_rec *, tv_rec *) { script_gc_collect(); }
