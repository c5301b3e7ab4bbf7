// Lists: reference-counted, doubly linked sequences of values with a
// cached index, the watchers of :for loops, copying and joining (their
// equality is in valequal.cpp).
#include <cstring>

#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/input.h"
#include "script/value.h"

int value_walk_interrupted(void)
{
    break_check_every2000();
    return interrupt_flag != 0;
}

// A new empty List (reference count 0) at the head of the chain of all
// Lists; NULL when out of memory.
list_rec *list_create(void)
{
    list_rec *l = static_cast<list_rec *>(mem_alloc_zeroed(sizeof(list_rec)));
    if (l == nullptr)
        return nullptr;
    if (value_state.all_lists_head != nullptr)
        value_state.all_lists_head->chain_prev = l;
    l->chain_next = value_state.all_lists_head;
    value_state.all_lists_head = l;
    return l;
}

// Stores a new List in tv with one reference; 0 when out of memory.
int list_create_in_value(tv_rec *tv)
{
    list_rec *l = list_create();
    if (l == nullptr)
        return 0;
    tv->type = TV_LIST;
    tv->lock = 0;
    tv->vval.list = l;
    l->refcount = 1;
    return 1;
}

// Drops one reference; the List is freed when none is left. NULL and a
// List being freed are left alone.
void list_release(list_rec *l)
{
    if (l == nullptr || l->refcount == REFCOUNT_FREEING)
        return;
    if (--l->refcount <= 0)
        list_destroy(l);
}

// Lists and Dictionaries no longer in use whose items are still to be
// freed, linked through chain_next: freeing walks them from here, not by
// recursion, so that containers nested to any depth never run the machine
// stack out.
static list_rec *lists_to_free;
static dict_rec *dicts_to_free;
static int freeing_containers;   // the queues are being worked off

// Frees every queued container and what it holds, until both queues are
// empty. A call made while they are being worked off leaves the work to
// that outer call.
static void containers_free_queued(void)
{
    if (freeing_containers)
        return;
    freeing_containers = 1;
    while (lists_to_free != nullptr || dicts_to_free != nullptr) {
        if (lists_to_free != nullptr) {
            list_rec *l = lists_to_free;
            lists_to_free = l->chain_next;
            for (list_item_rec *item = l->first; item != nullptr; item = l->first) {
                l->first = item->next;
                list_item_free(item);
            }
            mem_free(l);
        } else {
            dict_rec *d = dicts_to_free;
            dicts_to_free = d->chain_next;
            dict_free_entries(d);
        }
    }
    freeing_containers = 0;
}

void list_destroy(list_rec *l)
{
    l->refcount = REFCOUNT_FREEING;
    if (l->chain_prev == nullptr)
        value_state.all_lists_head = l->chain_next;
    else
        l->chain_prev->chain_next = l->chain_next;
    if (l->chain_next != nullptr)
        l->chain_next->chain_prev = l->chain_prev;
    l->chain_next = lists_to_free;
    lists_to_free = l;
    containers_free_queued();
}

void dict_queue_free(dict_rec *d)
{
    d->chain_next = dicts_to_free;
    dicts_to_free = d;
    containers_free_queued();
}

// A new item whose value is not set; NULL when out of memory.
list_item_rec *list_item_new(void) { return static_cast<list_item_rec *>(mem_alloc(sizeof(list_item_rec))); }

// Releases the item's value and frees the item.
void list_item_free(list_item_rec *item)
{
    clear_tv(&item->value);
    mem_free(item);
}

// Unlinks one item and frees it.
void list_item_delete(list_rec *l, list_item_rec *item)
{
    list_unlink_range(l, item, item);
    list_item_free(item);
}

int32_t list_length(const list_rec *l) { return l != nullptr ? l->length : 0; }

// The item at index n (negative: from the end), or NULL; walks from the
// nearest of the first item, the last item and the cached one.
list_item_rec *list_item_at(list_rec *l, int32_t n)
{
    if (l == nullptr)
        return nullptr;
    if (n < 0)
        n += l->length;
    if (n < 0 || n >= l->length)
        return nullptr;
    list_item_rec *item;
    int32_t idx;
    if (l->cache_item != nullptr) {
        if (n < l->cache_index / 2) {
            item = l->first;
            idx = 0;
        } else if (n > (l->cache_index + l->length) / 2) {
            item = l->last;
            idx = l->length - 1;
        } else {
            item = l->cache_item;
            idx = l->cache_index;
        }
    } else if (n < l->length / 2) {
        item = l->first;
        idx = 0;
    } else {
        item = l->last;
        idx = l->length - 1;
    }
    for (; idx < n; ++idx)
        item = item->next;
    for (; idx > n; --idx)
        item = item->prev;
    l->cache_index = n;
    l->cache_item = item;
    return item;
}

// The item's value as a Number; no item sets *error and gives -1.
int32_t list_number_at(list_rec *l, int32_t idx, int *error)
{
    list_item_rec *item = list_item_at(l, idx);
    if (item == nullptr) {
        if (error != nullptr)
            *error = 1;
        return -1;
    }
    return get_tv_number(&item->value, error);
}

// The index of item in the List, -1 when it is not in it.
int32_t list_index_of_item(const list_rec *l, const list_item_rec *item)
{
    if (l == nullptr)
        return -1;
    int32_t idx = 0;
    for (const list_item_rec *li = l->first; li != nullptr; li = li->next, ++idx)
        if (li == item)
            return idx;
    return -1;
}

// Links the item after the last one; the cache stays valid.
void list_append_item(list_rec *l, list_item_rec *item)
{
    if (l->last == nullptr) {
        l->first = l->last = item;
        item->prev = nullptr;
    } else {
        l->last->next = item;
        item->prev = l->last;
        l->last = item;
    }
    item->next = nullptr;
    ++l->length;
}

// Appends a copy of the value; 0 when out of memory.
int list_append_value(list_rec *l, const tv_rec *tv)
{
    list_item_rec *item = list_item_new();
    if (item == nullptr)
        return 0;
    copy_tv(tv, &item->value);
    list_append_item(l, item);
    return 1;
}

// Appends a new item of the given type with a zero value; NULL when out of memory.
static list_item_rec *append_new_item(list_rec *l, uint8_t type)
{
    list_item_rec *item = list_item_new();
    if (item == nullptr)
        return nullptr;
    item->value.type = type;
    item->value.lock = 0;
    item->value.vval.string = nullptr;
    list_append_item(l, item);
    return item;
}

// Appends a Dictionary item referring to d.
int list_add_dict(list_rec *l, dict_rec *d)
{
    list_item_rec *item = append_new_item(l, TV_DICT);
    if (item == nullptr)
        return 0;
    item->value.vval.dict = d;
    ++d->refcount;
    return 1;
}

// Appends a String item with a copy of s (len -1: all of it, else its
// first len bytes); a NULL s gives a NULL String. 0 when out of memory
// (an item whose String could not be copied stays, holding NULL).
int list_add_string(list_rec *l, const char_u *s, int len)
{
    list_item_rec *item = append_new_item(l, TV_STRING);
    if (item == nullptr)
        return 0;
    if (s == nullptr)
        return 1;
    item->value.vval.string = len < 0 ? str_dup(s) : str_dup_len(static_cast<uint32_t>(len), s);
    return item->value.vval.string != nullptr;
}

// Appends a Number item.
int list_add_number(list_rec *l, int32_t n)
{
    list_item_rec *item = append_new_item(l, TV_NUMBER);
    if (item == nullptr)
        return 0;
    item->value.vval.number = n;
    return 1;
}

// Inserts a copy of the value before the item, or appends it when the
// item is NULL; 0 when out of memory.
int list_insert_value(list_rec *l, const tv_rec *tv, list_item_rec *before)
{
    list_item_rec *ni = list_item_new();
    if (ni == nullptr)
        return 0;
    copy_tv(tv, &ni->value);
    if (before == nullptr) {
        list_append_item(l, ni);
        return 1;
    }
    ni->prev = before->prev;
    ni->next = before;
    if (before->prev == nullptr) {
        l->first = ni;
        ++l->cache_index;
    } else {
        before->prev->next = ni;
        l->cache_item = nullptr;
    }
    before->prev = ni;
    ++l->length;
    return 1;
}

// Inserts copies of l2's items before the item (or appends them); a List
// extended with itself doubles once. 0 at the first failure.
int list_extend_from(list_rec *l1, list_rec *l2, list_item_rec *before)
{
    int32_t todo = list_length(l2);
    list_item_rec *item = l2 != nullptr ? l2->first : nullptr;
    for (; todo > 0 && item != nullptr; --todo, item = item->next)
        if (!list_insert_value(l1, &item->value, before))
            return 0;
    return 1;
}

// tv gets a new List: a shallow copy of l1 extended by l2. 0 on failure.
int list_concat_new(list_rec *l1, list_rec *l2, tv_rec *tv)
{
    if (l1 == nullptr) {
        if (!list_create_in_value(tv))
            return 0;
    } else {
        list_rec *l = list_duplicate(l1, 0, 0);
        if (l == nullptr)
            return 0;
        tv->type = TV_LIST;
        tv->lock = 0;
        tv->vval.list = l;
    }
    return list_extend_from(tv->vval.list, l2, nullptr);
}

// A copy of the List with one reference; items are copied deeply with the
// deep flag (sharing copies by copy id), else shallowly. NULL for NULL, on
// failure or when interrupted.
list_rec *list_duplicate(list_rec *orig, int deep, copy_id_t copy_id)
{
    if (orig == nullptr)
        return nullptr;
    list_rec *copy = list_create();
    if (copy == nullptr)
        return nullptr;
    if (copy_id != 0) {
        orig->copy_id = copy_id;
        orig->copy = copy;
    }
    list_item_rec *item;
    for (item = orig->first; item != nullptr; item = item->next) {
        // a deep copy of Lists that share their parts can take for ever
        if (value_walk_interrupted())
            break;
        list_item_rec *ni = list_item_new();
        if (ni == nullptr)
            break;
        if (deep) {
            if (!item_copy(&item->value, &ni->value, deep, copy_id)) {
                mem_free(ni);
                break;
            }
        } else {
            copy_tv(&item->value, &ni->value);
        }
        list_append_item(copy, ni);
    }
    ++copy->refcount;
    if (item != nullptr) {
        // An interrupted copy of shared parts may have grown to gigabytes:
        // freeing it now would keep the user waiting for seconds. Nothing
        // refers to it, so the garbage collector frees it when the editor
        // is idle (or memory runs short).
        if (!interrupt_flag)
            list_release(copy);
        return nullptr;
    }
    return copy;
}

// Unlinks the items from first to last (in that order in the List)
// without freeing them; watchers on them move on.
void list_unlink_range(list_rec *l, list_item_rec *first, list_item_rec *last)
{
    for (list_item_rec *ip = first; ip != nullptr; ip = ip->next) {
        --l->length;
        list_watch_fix(l, ip);
        if (ip == last)
            break;
    }
    if (last->next == nullptr)
        l->last = first->prev;
    else
        last->next->prev = first->prev;
    if (first->prev == nullptr)
        l->first = last->next;
    else
        first->prev->next = last->next;
    l->cache_item = nullptr;
}

int value_text_append(grow_array_rec *ga, const char_u *s)
{
    int before = ga->count;
    size_t len = std::strlen(reinterpret_cast<const char *>(s));
    grow_array_append_str(ga, s);
    return static_cast<size_t>(ga->count - before) == len;
}

// Appends the items' texts joined by sep: the :echo form with the echo
// flag, else the string() form. 0 when an item has no text or memory ran
// out; an interrupt ends the join early with 1, keeping what was appended.
int list_join_into(grow_array_rec *ga, list_rec *l, const char_u *sep, int echo, copy_id_t copy_id)
{
    int first = 1;
    char_u numbuf[NUMBUFLEN];
    for (list_item_rec *item = l->first; item != nullptr; item = item->next) {
        // the text of Lists that share their parts can grow for ever
        if (value_walk_interrupted())
            break;
        if (!first && !value_text_append(ga, sep))
            return 0;
        first = 0;
        char_u *tofree = nullptr;
        char_u *s = echo ? echo_string(&item->value, copy_id, numbuf, &tofree)
                         : tv2string(&item->value, copy_id, numbuf, &tofree);
        // a text an interrupt cut short is not appended: every level of a
        // nested List would copy it again on the way out
        if (s != nullptr && interrupt_flag) {
            mem_free(tofree);
            break;
        }
        int ok = s != nullptr && value_text_append(ga, s);
        mem_free(tofree);
        if (!ok)
            return 0;
    }
    return 1;
}

// The string() form of a List value: "[" items joined by ", " "]".
char_u *list_to_string(tv_rec *tv, copy_id_t copy_id)
{
    if (tv->vval.list == nullptr)
        return nullptr;
    grow_array_rec ga;
    grow_array_init_sized(1, 80, &ga);
    if (!grow_array_append_byte('[', &ga)
        || !list_join_into(&ga, tv->vval.list, reinterpret_cast<const char_u *>(", "), 0, copy_id)
        || !grow_array_append_byte(']', &ga) || !grow_array_append_byte(0, &ga)) {
        grow_array_clear(&ga);
        return nullptr;
    }
    return static_cast<char_u *>(ga.data);
}

// ---- Watchers of :for loops ----

// Starts watching: lw->item is kept valid when items are removed.
void list_watch_add(list_rec *l, list_watch_rec *lw)
{
    lw->next = l->watchers;
    l->watchers = lw;
}

// Stops watching.
void list_watch_remove(list_rec *l, list_watch_rec *lw)
{
    for (list_watch_rec **lwp = &l->watchers; *lwp != nullptr; lwp = &(*lwp)->next)
        if (*lwp == lw) {
            *lwp = lw->next;
            return;
        }
}

// The item goes away: watchers on it move to the item after it.
void list_watch_fix(list_rec *l, list_item_rec *item)
{
    for (list_watch_rec *lw = l->watchers; lw != nullptr; lw = lw->next)
        if (lw->item == item)
            lw->item = item->next;
}
