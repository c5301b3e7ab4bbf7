// Dictionaries: reference-counted maps from string keys to values over the
// shared hash table, the key of each entry stored inside the entry.
#include <cstddef>
#include <cstring>

#include "core/garray.h"
#include "core/hashtab.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/input.h"
#include "script/value.h"

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Keys shorter than this are looked up from a local copy.
constexpr int DICT_LOOKUP_BUF = 200;

// The entry whose key a slot points at.
dict_item_rec *dict_item_of_key(char_u *key)
{
    return reinterpret_cast<dict_item_rec *>(key - offsetof(dict_item_rec, key));
}

// A new empty Dictionary (reference count 0) at the head of the chain of
// all Dictionaries; NULL when out of memory.
dict_rec *dict_create(void)
{
    // Each member is set here: the table's set-up clears its slots.
    dict_rec *d = static_cast<dict_rec *>(mem_alloc(sizeof(dict_rec)));
    if (d == nullptr)
        return nullptr;
    d->refcount = 0;
    hash_setup(&d->table);
    d->copy_id = 0;
    d->copy = nullptr;
    d->lock = 0;
    if (value_state.all_dicts_head != nullptr)
        value_state.all_dicts_head->chain_prev = d;
    d->chain_next = value_state.all_dicts_head;
    d->chain_prev = nullptr;
    value_state.all_dicts_head = d;
    return d;
}

// Drops one reference; the Dictionary is freed when none is left.
void dict_release(dict_rec *d)
{
    if (d == nullptr || d->refcount == REFCOUNT_FREEING)
        return;
    if (--d->refcount <= 0)
        dict_destroy(d);
}

// Frees the Dictionary and its entries whatever its count.
void dict_destroy(dict_rec *d)
{
    d->refcount = REFCOUNT_FREEING;
    if (d->chain_prev == nullptr)
        value_state.all_dicts_head = d->chain_next;
    else
        d->chain_prev->chain_next = d->chain_next;
    if (d->chain_next != nullptr)
        d->chain_next->chain_prev = d->chain_prev;
    dict_queue_free(d);
}

void dict_free_entries(dict_rec *d)
{
    hash_freeze(&d->table);
    uint32_t todo = d->table.used;
    for (hash_item_rec *hi = d->table.array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        dict_item_rec *item = dict_item_of_key(hi->key);
        hash_delete_item(&d->table, hi);
        dict_item_free(item);
        --todo;
    }
    hash_free_array(&d->table);
    mem_free(d);
}

// A new entry holding a copy of key, flags 0, value not set.
dict_item_rec *dict_item_new(const char_u *key)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(key));
    dict_item_rec *item = static_cast<dict_item_rec *>(
        mem_alloc(static_cast<uint32_t>(offsetof(dict_item_rec, key) + len + 1)));
    if (item == nullptr)
        return nullptr;
    std::memcpy(item->key, key, len + 1);
    item->flags = 0;
    return item;
}

// A new entry with the same key and a copy of the value.
dict_item_rec *dict_item_clone(dict_item_rec *org)
{
    dict_item_rec *item = dict_item_new(org->key);
    if (item != nullptr)
        copy_tv(&org->value, &item->value);
    return item;
}

// Releases the entry's value and frees it.
void dict_item_free(dict_item_rec *item)
{
    clear_tv(&item->value);
    mem_free(item);
}

// Adds the entry under its key; 0 when the key is there already (E685).
int dict_add_item(dict_rec *d, dict_item_rec *item) { return hash_add(&d->table, item->key); }

// Removes the entry from the Dictionary and frees it.
void dictitem_remove(dict_rec *d, dict_item_rec *item)
{
    hash_item_rec *hi = hash_find_key(&d->table, item->key);
    if (hash_item_is_empty(hi))
        emsg_show_str("E685: Internal error: %s", "dictitem_remove()");
    else
        hash_delete_item(&d->table, hi);
    dict_item_free(item);
}

// Adds an entry holding a copy of str as a String, or nr when str is NULL.
// 0 when out of memory or the key exists.
int dict_put_number_or_string(dict_rec *d, const char *key, int32_t nr, const char_u *str)
{
    dict_item_rec *item = dict_item_new(reinterpret_cast<const char_u *>(key));
    if (item == nullptr)
        return 0;
    item->value.lock = 0;
    if (str == nullptr) {
        item->value.type = TV_NUMBER;
        item->value.vval.number = nr;
    } else {
        item->value.type = TV_STRING;
        item->value.vval.string = str_dup(str);
    }
    if (!dict_add_item(d, item)) {
        dict_item_free(item);
        return 0;
    }
    return 1;
}

int32_t dict_length(const dict_rec *d) { return d != nullptr ? static_cast<int32_t>(d->table.used) : 0; }

// The entry for the first len bytes of key (len < 0: all of it), or NULL.
dict_item_rec *dict_lookup(dict_rec *d, const char_u *key, int len)
{
    char_u buf[DICT_LOOKUP_BUF];
    char_u *tofree = nullptr;
    const char_u *k = key;
    if (len >= 0) {
        if (len < DICT_LOOKUP_BUF) {
            std::memcpy(buf, key, static_cast<size_t>(len));
            buf[len] = 0;
            k = buf;
        } else {
            tofree = str_dup_len(static_cast<uint32_t>(len), key);
            if (tofree == nullptr)
                return nullptr;
            k = tofree;
        }
    }
    hash_item_rec *hi = hash_find_key(&d->table, k);
    mem_free(tofree);
    return hash_item_is_empty(hi) ? nullptr : dict_item_of_key(hi->key);
}

// The entry's value as text (an allocated copy with save), NULL when missing.
char_u *dict_member_string(dict_rec *d, const char_u *key, int save)
{
    dict_item_rec *item = dict_lookup(d, key, -1);
    if (item == nullptr)
        return nullptr;
    char_u *s = get_tv_string_or_empty(&item->value);
    return save ? str_dup(s) : s;
}

// The entry's value as a Number, 0 when missing.
int32_t dict_member_number(dict_rec *d, const char_u *key)
{
    dict_item_rec *item = dict_lookup(d, key, -1);
    return item != nullptr ? get_tv_number_or_zero(&item->value) : 0;
}

// A copy of the Dictionary with one reference (see list_duplicate).
dict_rec *dict_duplicate(dict_rec *orig, int deep, copy_id_t copy_id)
{
    if (orig == nullptr)
        return nullptr;
    dict_rec *copy = dict_create();
    if (copy == nullptr)
        return nullptr;
    if (copy_id != 0) {
        orig->copy_id = copy_id;
        orig->copy = copy;
    }
    uint32_t todo = orig->table.used;
    for (hash_item_rec *hi = orig->table.array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        // a deep copy of values that share their parts can take for ever
        if (value_walk_interrupted())
            break;
        dict_item_rec *src = dict_item_of_key(hi->key);
        dict_item_rec *item = dict_item_new(src->key);
        if (item == nullptr)
            break;
        if (deep) {
            if (!item_copy(&src->value, &item->value, deep, copy_id)) {
                mem_free(item);
                break;
            }
        } else {
            copy_tv(&src->value, &item->value);
        }
        if (!dict_add_item(copy, item)) {
            dict_item_free(item);
            break;
        }
        --todo;
    }
    ++copy->refcount;
    if (todo > 0) {
        // an interrupted copy is left to the garbage collector, as in
        // list_duplicate()
        if (!interrupt_flag)
            dict_release(copy);
        return nullptr;
    }
    return copy;
}

// The string() form: {'key': value, ...} in slot order; NULL on failure.
char_u *dict_to_string(tv_rec *tv, copy_id_t copy_id)
{
    dict_rec *d = tv->vval.dict;
    if (d == nullptr)
        return nullptr;
    grow_array_rec ga;
    grow_array_init_sized(1, 80, &ga);
    if (!grow_array_append_byte('{', &ga))
        return nullptr;
    uint32_t todo = d->table.used;
    int first = 1;
    int failed = 0;
    char_u numbuf[NUMBUFLEN];
    for (hash_item_rec *hi = d->table.array; todo > 0; ++hi) {
        if (hash_item_is_empty(hi))
            continue;
        if (value_walk_interrupted())
            break;
        --todo;
        dict_item_rec *item = dict_item_of_key(hi->key);
        char_u *key = quote_string_literal(item->key, 0);
        char_u *tofree = nullptr;
        char_u *s = key == nullptr ? nullptr : tv2string(&item->value, copy_id, numbuf, &tofree);
        // Half a text is no text: the failure of any entry, the last one
        // too, fails the whole (memory that ran out or an interrupt as well).
        failed = s == nullptr || interrupt_flag || (!first && !value_text_append(&ga, U(", "))) || !value_text_append(&ga, key)
                 || !value_text_append(&ga, U(": ")) || !value_text_append(&ga, s);
        first = 0;
        mem_free(key);
        mem_free(tofree);
        if (failed)
            break;
    }
    if (todo > 0 || failed) {
        grow_array_clear(&ga);
        return nullptr;
    }
    if (!grow_array_append_byte('}', &ga) || !grow_array_append_byte(0, &ga)) {
        grow_array_clear(&ga);
        return nullptr;
    }
    return static_cast<char_u *>(ga.data);
}
