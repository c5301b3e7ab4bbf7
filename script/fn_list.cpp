// Built-in functions that create, query and change Lists and
// Dictionaries: add(), insert(), remove(), extend(), get(), has_key(),
// keys(), values(), items(), len(), empty(), count(), index(), max(),
// min(), range(), reverse(), join(), copy() and deepcopy().
#include <cstring>

#include "core/garray.h"
#include "core/hashtab.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/input.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"
#include "script/vars.h"

// The built-ins read their arguments from argvars, where type TV_UNKNOWN marks one that was not
// given, and leave the result in rettv. Many failure paths return without touching rettv, so the
// documented result 0 depends on the caller having set it to Number 0 beforehand. Functions that
// change a container in place, such as reverse() and extend(), hand back that same container with
// one more reference, not a copy. Dictionary walks share one pattern: a counter starts at
// table.used and drops only on occupied slots, which ends the loop without a bound on the array.
static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// The result becomes a new reference to the List l.
static void return_list(tv_rec *rettv, list_rec *l)
{
    rettv->type = TV_LIST;
    rettv->vval.list = l;
    // The result is a holder of its own beside whatever already refers to l; without this count,
    // clearing the result would give up a reference that belongs to someone else.
    ++l->refcount;
}

// Dictionary counterpart of return_list, with the same added reference.
static void return_dict(tv_rec *rettv, dict_rec *d)
{
    rettv->type = TV_DICT;
    rettv->vval.dict = d;
    ++d->refcount;
}

static void list_index_error(int32_t n) { emsg_show_long("E684: list index out of range: %ld", n); }

// add(list, value): appends a copy of the value; the List, or 1 on failure.
void f_add(tv_rec *argvars, tv_rec *rettv)
{
    // Set before the checks, so that an early return or a failed append already reports failure;
    // return_list overwrites it on success.
    rettv->vval.number = 1;
    list_rec *l = evalfunc_list_arg(&argvars[0], nullptr, "add()");
    if (l == nullptr)
        return;
    if (list_append_value(l, &argvars[1]))
        return_list(rettv, l);
}

// insert(list, value [, index]): a copy of the value before the item at
// the index (the length appends); the List, or 0 on failure.
void f_insert(tv_rec *argvars, tv_rec *rettv)
{
    list_rec *l = evalfunc_list_arg(&argvars[0], "insert()", "insert()");
    if (l == nullptr)
        return;
    // Without an index argument the value goes in front of the first item.
    int32_t before = 0;
    if (argvars[2].type != TV_UNKNOWN) {
        int error = 0;
        before = get_tv_number(&argvars[2], &error);
        if (error)
            return;
    }
    list_item_rec *item = nullptr;
    // The length is a valid position with no item behind it, so it is not looked up and item stays
    // null, which means append. With 3 items, index 3 appends and index 4 gives E684. An empty
    // List with the default index 0 also takes this path.
    if (before != l->length) {
        item = list_item_at(l, before);
        if (item == nullptr) {
            list_index_error(before);
            return;
        }
    }
    if (list_insert_value(l, &argvars[1], item))
        return_list(rettv, l);
}

// Moves the value of one entry into rettv. The checks for arguments, lock, key and removability
// come first, so a refused call leaves the Dictionary as it was.
static void remove_from_dict(tv_rec *argvars, tv_rec *rettv)
{
    // A third argument is the end of a range, which has a meaning only for Lists.
    if (argvars[2].type != TV_UNKNOWN) {
        emsg_show_str("E118: Too many arguments for function: %s", "remove()");
        return;
    }
    dict_rec *d = argvars[0].vval.dict;
    if (d == nullptr || check_value_lock(d->lock, U("remove() argument")))
        return;
    char_u *key = get_tv_string_or_null(&argvars[1]);
    if (key == nullptr)
        return;
    dict_item_rec *di = dict_lookup(d, key, -1);
    if (di == nullptr) {
        emsg_show_str("E716: Key not present in Dictionary: %s", reinterpret_cast<const char *>(key));
        return;
    }
    // The entry may be a variable that cannot go (a: and l: variables).
    if (check_item_removable(di, key))
        return;
    *rettv = di->value;
    // The plain assignment moved the value without copying what it points to. Resetting the entry
    // leaves rettv as the one holder; otherwise removing the entry would also release the string
    // or container that the result now uses.
    value_init(&di->value);
    dictitem_remove(d, di);
}

// Gives the bare value for a single index and a new List for a range, even a range of one item.
// Nothing is unlinked until the indexes and the order of the range have been checked.
static void remove_from_list(tv_rec *argvars, tv_rec *rettv)
{
    list_rec *l = argvars[0].vval.list;
    if (l == nullptr || check_value_lock(l->lock, U("remove() argument")))
        return;
    int error = 0;
    int32_t idx = get_tv_number(&argvars[1], &error);
    if (error)
        return;
    list_item_rec *first = list_item_at(l, idx);
    if (first == nullptr) {
        list_index_error(idx);
        return;
    }
    if (argvars[2].type == TV_UNKNOWN) {
        // The item leaves the List before its memory is freed, so that no neighbour keeps a
        // pointer to it.
        list_unlink_range(l, first, first);
        *rettv = first->value;
        // Frees the item alone, not its value, because the value has just moved to rettv.
        mem_free(first);
        return;
    }
    int32_t end = get_tv_number(&argvars[2], &error);
    if (error)
        return;
    list_item_rec *last = list_item_at(l, end);
    if (last == nullptr) {
        list_index_error(end);
        return;
    }
    // The walk from first to last both counts the items and proves that last does not come before
    // first. In a List of 5, remove(l, 1, 3) stops with count 3, while remove(l, 3, 1) runs off
    // the end with li null and gives E16.
    int32_t count = 0;
    list_item_rec *li = first;
    for (; li != nullptr; li = li->next) {
        ++count;
        if (li == last)
            break;
    }
    if (li == nullptr) {
        emsg_show("E16: Invalid range");
        return;
    }
    // Created before the unlinking, so that a failure here leaves l whole instead of stranding the
    // items that were taken out.
    list_rec *removed = list_create();
    if (removed == nullptr)
        return;
    list_unlink_range(l, first, last);
    // The items themselves pass to the new List and no value is copied, so its ends and length
    // have to be filled in by hand.
    removed->first = first;
    removed->last = last;
    removed->length = count;
    // The outer links may still lead to former neighbours in l; cutting them keeps walks of the
    // new List within its own items.
    first->prev = nullptr;
    last->next = nullptr;
    return_list(rettv, removed);
}

// remove(list, idx [, end]) or remove(dict, key): the removed value, a
// List of the removed items, or 0.
void f_remove(tv_rec *argvars, tv_rec *rettv)
{
    if (argvars[0].type == TV_DICT)
        remove_from_dict(argvars, rettv);
    else if (argvars[0].type == TV_LIST)
        remove_from_list(argvars, rettv);
    else
        emsg_show_str("E712: Argument of %s must be a List or Dictionary", "remove()");
}

// Looks at the first letter of action only, which is enough because f_extend has already limited
// it to "keep", "force" or "error". With "keep" neither branch for an existing key applies, so the
// entry of d1 stays.
static void extend_dict(dict_rec *d1, dict_rec *d2, const char_u *action)
{
    // The loop holds a pointer into the array of d2, so the table stays frozen meanwhile. Leave
    // the loop with break, not return, so that hash_unfreeze is still reached.
    hash_freeze(&d2->table);
    uint32_t todo = d2->table.used;
    for (hash_item_rec *hi = d2->table.array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        dict_item_rec *src = dict_item_of_key(hi->key);
        dict_item_rec *di = dict_lookup(d1, src->key, -1);
        if (di == nullptr) {
            dict_item_rec *copy = dict_item_clone(src);
            // A clone that d1 did not take has no other owner and must be freed here.
            if (copy != nullptr && !dict_add_item(d1, copy))
                dict_item_free(copy);
        } else if (*action == 'e') {
            // The first duplicate ends the copying; entries added before it remain in d1.
            emsg_show_str("E737: Key already exists: %s", reinterpret_cast<const char *>(src->key));
            break;
        } else if (*action == 'f' && di != src) {
            // A read-only variable or a locked value is not overwritten.
            if (check_item_settable(di, di->key))
                break;
            // This order needs di and src to be different entries. When a Dictionary is extended
            // with itself, the lookup returns src, and clearing it would destroy the value about
            // to be copied; the condition above excludes that case.
            clear_tv(&di->value);
            copy_tv(&src->value, &di->value);
        }
    }
    hash_unfreeze(&d2->table);
}

// extend(list, list [, idx]) or extend(dict, dict [, action]): copies the
// second's items into the first; the first, or 0 on failure.
void f_extend(tv_rec *argvars, tv_rec *rettv)
{
    if (argvars[0].type == TV_LIST && argvars[1].type == TV_LIST) {
        list_rec *l1 = argvars[0].vval.list, *l2 = argvars[1].vval.list;
        if (l1 == nullptr || check_value_lock(l1->lock, U("extend()")) || l2 == nullptr)
            return;
        // A null item means append, as in f_insert; an index equal to the length is therefore
        // accepted without a lookup.
        list_item_rec *item = nullptr;
        if (argvars[2].type != TV_UNKNOWN) {
            int error = 0;
            int32_t before = get_tv_number(&argvars[2], &error);
            if (error)
                return;
            if (before != l1->length) {
                item = list_item_at(l1, before);
                if (item == nullptr) {
                    list_index_error(before);
                    return;
                }
            }
        }
        list_extend_from(l1, l2, item);
        return_list(rettv, l1);
    } else if (argvars[0].type == TV_DICT && argvars[1].type == TV_DICT) {
        dict_rec *d1 = argvars[0].vval.dict, *d2 = argvars[1].vval.dict;
        if (d1 == nullptr || check_value_lock(d1->lock, U("extend()")) || d2 == nullptr)
            return;
        // "force" applies when no action is given, so values from the second Dictionary replace
        // those in the first.
        const char_u *action = U("force");
        if (argvars[2].type != TV_UNKNOWN) {
            action = get_tv_string_or_null(&argvars[2]);
            if (action == nullptr)
                return;
            // The whole word is compared here because extend_dict checks just one letter: "fold"
            // would otherwise act as "force".
            if (std::strcmp(reinterpret_cast<const char *>(action), "keep") != 0
                && std::strcmp(reinterpret_cast<const char *>(action), "force") != 0
                && std::strcmp(reinterpret_cast<const char *>(action), "error") != 0) {
                emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(action));
                return;
            }
        }
        extend_dict(d1, d2, action);
        return_dict(rettv, d1);
    } else {
        emsg_show_str("E712: Argument of %s must be a List or Dictionary", "extend()");
    }
}

// get(list, idx [, default]) or get(dict, key [, default]).
void f_get(tv_rec *argvars, tv_rec *rettv)
{
    // Stays null for every kind of miss, so that a null container, a bad index and an absent key
    // all reach the same handling of the default below.
    tv_rec *found = nullptr;
    if (argvars[0].type == TV_LIST) {
        list_rec *l = argvars[0].vval.list;
        if (l != nullptr) {
            int error = 0;
            int32_t idx = get_tv_number(&argvars[1], &error);
            // An index that cannot be converted counts as a miss, so the default is used for it
            // too.
            list_item_rec *li = error ? nullptr : list_item_at(l, idx);
            if (li != nullptr)
                found = &li->value;
        }
    } else if (argvars[0].type == TV_DICT) {
        dict_rec *d = argvars[0].vval.dict;
        if (d != nullptr) {
            dict_item_rec *di = dict_lookup(d, get_tv_string_or_empty(&argvars[1]), -1);
            if (di != nullptr)
                found = &di->value;
        }
    } else {
        emsg_show_str("E712: Argument of %s must be a List or Dictionary", "get()");
    }
    if (found == nullptr && argvars[2].type != TV_UNKNOWN)
        found = &argvars[2];
    // The result gets a copy, since found points into the container or the arguments. With neither
    // a match nor a default, rettv keeps what the caller put there.
    if (found != nullptr)
        copy_tv(found, rettv);
}

void f_has_key(tv_rec *argvars, tv_rec *rettv)
{
    if (argvars[0].type != TV_DICT) {
        emsg_show("E715: Dictionary required");
        return;
    }
    dict_rec *d = argvars[0].vval.dict;
    // Only the number is written, so the type must already be Number. A null Dictionary has no
    // keys and keeps the preset value.
    if (d != nullptr)
        rettv->vval.number = dict_lookup(d, get_tv_string_or_empty(&argvars[1]), -1) != nullptr;
}

// keys() (mode 0), values() (1) and items() (2): a new List over the
// Dictionary's entries.
static void dict_list_common(tv_rec *argvars, tv_rec *rettv, int mode)
{
    if (argvars[0].type != TV_DICT) {
        emsg_show("E715: Dictionary required");
        return;
    }
    dict_rec *d = argvars[0].vval.dict;
    if (d == nullptr || !list_create_in_value(rettv))
        return;
    // The List belongs to rettv from the start, so breaking out of the loop after a failure loses
    // nothing: the caller gets the entries gathered so far.
    list_rec *l = rettv->vval.list;
    uint32_t todo = d->table.used;
    for (hash_item_rec *hi = d->table.array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        --todo;
        dict_item_rec *di = dict_item_of_key(hi->key);
        if (mode == 0) {
            if (!list_add_string(l, di->key, -1))
                break;
        } else if (mode == 1) {
            if (!list_append_value(l, &di->value))
                break;
        } else {
            tv_rec pair = {};
            if (!list_create_in_value(&pair))
                break;
            // The chain stops at the first failure, so a pair reaches l only when it holds both
            // key and value. For {'a': 1} the result is [['a', 1]].
            int ok = list_add_string(pair.vval.list, di->key, -1) && list_append_value(pair.vval.list, &di->value)
                     && list_append_value(l, &pair);
            // Drops the local reference in either case. A pair that was added lives on through the
            // reference held by l; one that was not added is released here.
            clear_tv(&pair);
            if (!ok)
                break;
        }
    }
}

void f_keys(tv_rec *argvars, tv_rec *rettv) { dict_list_common(argvars, rettv, 0); }
void f_values(tv_rec *argvars, tv_rec *rettv) { dict_list_common(argvars, rettv, 1); }
void f_items(tv_rec *argvars, tv_rec *rettv) { dict_list_common(argvars, rettv, 2); }

// len(): the bytes of a Number's or String's text, a List's length, a
// Dictionary's entry count.
void f_len(tv_rec *argvars, tv_rec *rettv)
{
    switch (argvars[0].type) {
    case TV_STRING:
    case TV_NUMBER:
        // A Number is measured by its decimal text, sign included: len(-12) is 3.
        rettv->vval.number =
            static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(get_tv_string_or_empty(&argvars[0]))));
        break;
    case TV_LIST: rettv->vval.number = list_length(argvars[0].vval.list); break;
    case TV_DICT: rettv->vval.number = dict_length(argvars[0].vval.dict); break;
    default: emsg_show("E701: Invalid type for len()"); break;
    }
}

void f_empty(tv_rec *argvars, tv_rec *rettv)
{
    // A null string, List or Dictionary counts as empty, just like one without contents.
    int n = 0;
    switch (argvars[0].type) {
    case TV_STRING:
    case TV_FUNC: n = argvars[0].vval.string == nullptr || *argvars[0].vval.string == 0; break;
    case TV_NUMBER: n = argvars[0].vval.number == 0; break;
    case TV_LIST: n = argvars[0].vval.list == nullptr || argvars[0].vval.list->first == nullptr; break;
    case TV_DICT: n = argvars[0].vval.dict == nullptr || argvars[0].vval.dict->table.used == 0; break;
    default: emsg_show_str("E685: Internal error: %s", "f_empty()"); break;
    }
    rettv->vval.number = n;
}

// count(list or dict, value [, ic [, start]]): the items equal to the value.
void f_count(tv_rec *argvars, tv_rec *rettv)
{
    int32_t n = 0;
    int ic = 0;
    int error = 0;
    if (argvars[0].type == TV_LIST) {
        list_rec *l = argvars[0].vval.list;
        if (l != nullptr) {
            list_item_rec *li = l->first;
            if (argvars[2].type != TV_UNKNOWN) {
                ic = get_tv_number(&argvars[2], &error);
                if (argvars[3].type != TV_UNKNOWN) {
                    int32_t idx = get_tv_number(&argvars[3], &error);
                    // With a bad index li becomes null, so the loop below does not run and the
                    // count is 0.
                    if (!error) {
                        li = list_item_at(l, idx);
                        if (li == nullptr)
                            list_index_error(idx);
                    }
                }
                if (error)
                    li = nullptr;
            }
            // An interrupt ends the walk early, and the items counted up to then become the
            // result.
            for (; li != nullptr && !value_walk_interrupted(); li = li->next)
                if (tv_equal(&li->value, &argvars[1], ic))
                    ++n;
        }
    } else if (argvars[0].type == TV_DICT) {
        dict_rec *d = argvars[0].vval.dict;
        if (d != nullptr) {
            if (argvars[2].type != TV_UNKNOWN) {
                ic = get_tv_number(&argvars[2], &error);
                if (argvars[3].type != TV_UNKNOWN)
                    emsg_show("E474: Invalid argument");
            }
            // If the ic argument could not be converted, zero entries to visit skips the walk.
            uint32_t todo = error ? 0 : d->table.used;
            for (hash_item_rec *hi = d->table.array; todo > 0 && !value_walk_interrupted(); ++hi) {
                if (hash_item_is_empty(hi))
                    continue;
                --todo;
                if (tv_equal(&dict_item_of_key(hi->key)->value, &argvars[1], ic))
                    ++n;
            }
        }
    } else {
        emsg_show_str("E712: Argument of %s must be a List or Dictionary", "count()");
    }
    rettv->vval.number = n;
}

// index(list, value [, start [, ic]]): the first equal item's index, -1.
void f_index(tv_rec *argvars, tv_rec *rettv)
{
    // Set first, so that each early return below means "not found".
    rettv->vval.number = -1;
    list_rec *l = evalfunc_list_arg(&argvars[0], nullptr, nullptr);
    if (l == nullptr)
        return;
    list_item_rec *item = l->first;
    int32_t idx = 0;
    int ic = 0;
    if (argvars[2].type != TV_UNKNOWN) {
        int error = 0;
        item = list_item_at(l, get_tv_number(&argvars[2], &error));
        if (item == nullptr)
            return;
        // Taken from the cache that list_item_at has just filled, not from the argument, so that a
        // start counted from the end becomes a real position: in [5, 6, 5] a start of -1 gives idx
        // 2. Read it before anything else can look up an item in l.
        idx = l->cache_index;
        if (argvars[3].type != TV_UNKNOWN)
            ic = get_tv_number(&argvars[3], &error);
        if (error)
            return;
    }
    // item and idx must advance together, since idx is what gets returned.
    for (; item != nullptr && !value_walk_interrupted(); item = item->next, ++idx)
        if (tv_equal(&item->value, &argvars[1], ic)) {
            rettv->vval.number = idx;
            return;
        }
}

// max() and min(): the greatest or least Number among the items.
static void max_min_common(tv_rec *argvars, tv_rec *rettv, int domax)
{
    // Remains 0 for an empty or null container, which is then the result.
    int32_t n = 0;
    int error = 0;
    int first = 1;
    auto take = [&](tv_rec *tv) {
        int32_t i = get_tv_number(tv, &error);
        if (error)
            return;
        // The first Number is taken whatever its value, so the initial 0 never competes. For max()
        // of [-5, -2], n becomes -5 and then -2; without the flag the answer would be 0.
        if (first || (domax ? i > n : i < n))
            n = i;
        first = 0;
    };
    if (argvars[0].type == TV_LIST) {
        list_rec *l = argvars[0].vval.list;
        for (list_item_rec *li = l != nullptr ? l->first : nullptr; li != nullptr && !error; li = li->next)
            take(&li->value);
    } else if (argvars[0].type == TV_DICT) {
        dict_rec *d = argvars[0].vval.dict;
        uint32_t todo = d != nullptr ? d->table.used : 0;
        // The array is touched only when there are entries, which also covers a null d.
        for (hash_item_rec *hi = todo > 0 ? d->table.array : nullptr; todo > 0 && !error; ++hi) {
            if (hash_item_is_empty(hi))
                continue;
            --todo;
            take(&dict_item_of_key(hi->key)->value);
        }
    } else {
        emsg_show_str("E712: Argument of %s must be a List or Dictionary", domax ? "max()" : "min()");
    }
    // A value that is no Number makes the result 0, not the best of the items seen before it.
    rettv->vval.number = error ? 0 : n;
}

void f_max(tv_rec *argvars, tv_rec *rettv) { max_min_common(argvars, rettv, 1); }
void f_min(tv_rec *argvars, tv_rec *rettv) { max_min_common(argvars, rettv, 0); }

// range(expr [, max [, stride]]): a new List of Numbers.
int range_bounds(tv_rec *argvars, int64_t *first, int64_t *last, int64_t *step)
{
    int error = 0;
    // 64 bits: neither the end of range(n) nor a step may wrap around the
    // 32-bit range
    int64_t s = get_tv_number(&argvars[0], &error);
    int64_t e, st = 1;
    if (argvars[1].type == TV_UNKNOWN) {
        // A single argument is a count: range(4) turns into first 0 and last 3.
        e = s - 1;
        s = 0;
    } else {
        e = get_tv_number(&argvars[1], &error);
        if (argvars[2].type != TV_UNKNOWN)
            st = get_tv_number(&argvars[2], &error);
    }
    if (error)
        return 0;
    // With a stride of zero the loop in f_range would never advance.
    if (st == 0) {
        emsg_show("E726: Stride is zero");
        return 0;
    }
    // An end exactly one before the start, seen in the direction of the stride, is allowed and
    // gives an empty List. So range(0), with bounds 0 and -1, and range(2, 1) are empty, while
    // range(2, 0) gives E727. For a negative stride the test is mirrored: range(1, 2, -1) is
    // empty.
    if (st > 0 ? e + 1 < s : e - 1 > s) {
        emsg_show("E727: Start past end");
        return 0;
    }
    *first = s;
    *last = e;
    *step = st;
    return 1;
}

void f_range(tv_rec *argvars, tv_rec *rettv)
{
    int64_t s, e, st;
    // The bounds are checked before the List is created, so after an error rettv holds no List.
    if (range_bounds(argvars, &s, &e, &st) && list_create_in_value(rettv)) {
        // i must stay 64 bits wide: with an end of 2147483647 it has to reach 2147483648 for the
        // loop to stop. Values inside the loop lie between the two bounds, so the cast below loses
        // nothing.
        for (int64_t i = s; st > 0 ? i <= e : i >= e; i += st) {
            break_check_every2000();
            // An interrupt or a failed append leaves the Numbers added so far as the result.
            if (interrupt_flag || !list_add_number(rettv->vval.list, static_cast<int32_t>(i)))
                break;
        }
    }
}

// reverse(list): the items in the opposite order, in place.
void f_reverse(tv_rec *argvars, tv_rec *rettv)
{
    list_rec *l = evalfunc_list_arg(&argvars[0], "reverse()", "reverse()");
    if (l == nullptr)
        return;
    // The old chain is held through li alone while l is reset to empty; last must be read before
    // it is cleared.
    list_item_rec *li = l->last;
    l->first = l->last = nullptr;
    l->length = 0;
    while (li != nullptr) {
        // Saved first because appending relinks li. For [1, 2, 3] the items are appended as 3, 2,
        // 1.
        list_item_rec *prev = li->prev;
        list_append_item(l, li);
        li = prev;
    }
    // The cached item has moved to another position, so its remembered index no longer fits: the
    // item at 0 in a List of 3 is now at 2.
    l->cache_item = nullptr;
    return_list(rettv, l);
}

// join(list [, sep]): the items' :echo forms joined by sep (" ").
void f_join(tv_rec *argvars, tv_rec *rettv)
{
    list_rec *l = evalfunc_list_arg(&argvars[0], nullptr, nullptr);
    if (l == nullptr)
        return;
    const char_u *sep = argvars[1].type == TV_UNKNOWN ? U(" ") : get_tv_string_or_null(&argvars[1]);
    // Made a String before the separator is checked, so that an unusable separator yields a null
    // String and not a Number.
    rettv->type = TV_STRING;
    rettv->vval.string = nullptr;
    if (sep == nullptr)
        return;
    grow_array_rec ga;
    grow_array_init_sized(1, 80, &ga);
    list_join_into(&ga, l, sep, 1, 0);
    // The text needs a closing zero byte. Once that is in place the buffer passes to rettv and
    // must not be cleared here; if it cannot be added, the buffer is freed and the result stays a
    // null String.
    if (grow_array_append_byte(0, &ga))
        rettv->vval.string = static_cast<char_u *>(ga.data);
    else
        grow_array_clear(&ga);
}

// The first 0 asks for a shallow copy, in which nested Lists and Dictionaries stay shared with the
// source; f_deepcopy passes 1 there.
void f_copy(tv_rec *argvars, tv_rec *rettv) { item_copy(&argvars[0], rettv, 0, 0); }

// deepcopy(value [, noref]): without noref a List or Dictionary met twice
// is copied once and shared as in the source.
void f_deepcopy(tv_rec *argvars, tv_rec *rettv)
{
    int noref = 0;
    if (argvars[1].type != TV_UNKNOWN)
        noref = get_tv_number(&argvars[1], nullptr);
    // Only 0 and 1 are accepted, and the check comes before any copying.
    if (noref < 0 || noref > 1) {
        emsg_show("E474: Invalid argument");
        return;
    }
    // Each tracked copy takes a new id, so that marks left by an earlier one are not mistaken for
    // its own; 0 turns tracking off. If a List holds the same inner List twice, the default makes
    // one inner copy used in both places, and noref 1 makes two.
    item_copy(&argvars[0], rettv, 1, noref == 0 ? ++value_state.gc_copy_id : 0);
}
