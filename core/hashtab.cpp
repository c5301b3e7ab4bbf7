// Hash tables: probing, insertion, removal with markers, and the resizing
// that keeps at least a third of the slots free.
#include "core/hashtab.h"

#include <cstring>

#include "core/memory.h"
#include "core/message.h"

char_u hash_removed_marker;

// The last stamp given to a table.
static uint64_t hash_last_stamp;

void hash_new_stamp(hash_table_rec *ht) { ht->stamp = ++hash_last_stamp; }

// Empties the table: 16 embedded slots, nothing allocated.
void hash_setup(hash_table_rec *ht)
{
    std::memset(ht, 0, sizeof *ht);
    ht->mask = HASH_SMALL_SIZE - 1;
    ht->array = ht->small_array;
    hash_new_stamp(ht);
}

// The key's hash: 0 for the empty string, else h = h * 101 + byte from the
// first byte on (modulo 2^32).
uint32_t hash_string_value(const char_u *key)
{
    uint32_t h = key[0];
    if (h != 0)
        for (const char_u *p = key + 1; *p != 0; ++p)
            h = h * 101 + *p;
    return h;
}

// The slot holding key, or the slot where it would be inserted (the first
// removed slot met on the way, else the empty slot that ends the probe).
hash_item_rec *hash_probe(hash_table_rec *ht, const char_u *key, uint32_t hash)
{
    uint32_t mask = ht->mask;
    uint32_t idx = hash & mask;
    hash_item_rec *hi = &ht->array[idx];
    hash_item_rec *freeitem = nullptr;
    const char *k = reinterpret_cast<const char *>(key);

    if (hi->key == nullptr)
        return hi;
    if (hi->key == &hash_removed_marker)
        freeitem = hi;
    else if (hi->hash == hash && std::strcmp(reinterpret_cast<char *>(hi->key), k) == 0)
        return hi;

    for (uint32_t perturb = hash;; perturb >>= 5) {
        idx = idx * 5 + perturb + 1;
        hi = &ht->array[idx & mask];
        if (hi->key == nullptr)
            return freeitem != nullptr ? freeitem : hi;
        if (hi->hash == hash && hi->key != &hash_removed_marker &&
            std::strcmp(reinterpret_cast<char *>(hi->key), k) == 0)
            return hi;
        if (hi->key == &hash_removed_marker && freeitem == nullptr)
            freeitem = hi;
    }
}

// hash_probe with the key's own hash; the caller tests the slot for emptiness.
hash_item_rec *hash_find_key(hash_table_rec *ht, const char_u *key)
{
    return hash_probe(ht, key, hash_string_value(key));
}

// Inserts a key that is not in the table yet. Returns 1, or 0 when the
// table cannot take it (nothing stored) or the key is already there (E685).
int hash_add(hash_table_rec *ht, char_u *key)
{
    uint32_t hash = hash_string_value(key);
    hash_item_rec *hi = hash_probe(ht, key, hash);
    if (!hash_item_is_empty(hi)) {
        emsg_show_str("E685: Internal error: %s", "hash_add()");
        return 0;
    }
    return hash_store_item(ht, hi, key, hash);
}

// Stores key in the slot found by hash_probe. Either the key is stored and
// 1 returned, or (a resize that failed before could still not be made, or
// the table is frozen and full) nothing is stored and 0 returned. A table
// that cannot grow after this key remembers it, so the next insertion is
// refused.
int hash_store_item(hash_table_rec *ht, hash_item_rec *hi, char_u *key, uint32_t hash)
{
    if (ht->grow_failed) {
        if (!hash_regrow(0, ht))
            return 0;
        // A resize moves the slots: find the key's place again.
        hi = hash_probe(ht, key, hash);
    }
    // A frozen table cannot grow: its last never-used slot stays free, for
    // a probe ends only at one.
    if (ht->locked > 0 && hi->key == nullptr && ht->filled >= ht->mask)
        return 0;
    ++ht->used;
    if (hi->key == nullptr)
        ++ht->filled;
    hi->key = key;
    hi->hash = hash;
    hash_new_stamp(ht);
    hash_regrow(0, ht);
    JUB_ASSERT(ht->used <= ht->filled && ht->filled <= ht->mask);
    return 1;
}

// Removes the key of a slot found earlier; the slot keeps a removed mark.
void hash_delete_item(hash_table_rec *ht, hash_item_rec *hi)
{
    JUB_ASSERT(ht->used > 0);
    --ht->used;
    hi->key = &hash_removed_marker;
    hash_new_stamp(ht);
    hash_regrow(0, ht);
    JUB_ASSERT(ht->used <= ht->filled && ht->filled <= ht->mask);
}

// Holds back resizing while callers walk the slots.
void hash_freeze(hash_table_rec *ht) { ++ht->locked; }

// Ends one freeze and applies a resize that was held back.
void hash_unfreeze(hash_table_rec *ht)
{
    --ht->locked;
    hash_regrow(0, ht);
}

// Resizes when the table is too full or mostly empty (minitems 0), or to
// hold minitems items. Returns 1 when the table is usable, 0 when a needed
// resize could not get its memory and the table is full.
int hash_regrow(int minitems, hash_table_rec *ht)
{
    uint64_t wanted;
    if (ht->locked > 0)
        return 1;
    if (minitems == 0) {
        if (ht->filled < HASH_SMALL_SIZE - 1 && ht->array == ht->small_array)
            return 1;
        uint32_t n = ht->mask + 1;
        if (ht->filled * 3 < n * 2 && n / 5 < ht->used)
            return 1;
        wanted = ht->used <= 1000 ? uint64_t{ht->used} * 4 : uint64_t{ht->used} * 2;
    } else {
        uint64_t m = static_cast<uint32_t>(minitems);
        if (m < ht->used)
            m = ht->used;
        wanted = m * 3 / 2;
    }

    // The slot count is a power of two that the 32-bit mask can hold.
    uint64_t slots = HASH_SMALL_SIZE;
    while (slots < wanted) {
        slots <<= 1;
        if (slots > (uint64_t{1} << 31))
            return 0;
    }

    hash_item_rec temp[HASH_SMALL_SIZE];
    hash_item_rec *oldarray = ht->array;
    hash_item_rec *newarray;
    if (slots == HASH_SMALL_SIZE) {
        newarray = ht->small_array;
        if (oldarray == ht->small_array) {
            std::memcpy(temp, ht->small_array, sizeof temp);
            oldarray = temp;
        }
    } else {
        newarray = static_cast<hash_item_rec *>(lalloc_items(slots, sizeof(hash_item_rec), 1));
        if (newarray == nullptr) {
            if (ht->filled < ht->mask)
                return 1;
            ht->grow_failed = 1;
            return 0;
        }
    }
    std::memset(newarray, 0, slots * sizeof(hash_item_rec));
    uint32_t newmask = static_cast<uint32_t>(slots - 1);

    uint32_t todo = ht->used;
    for (hash_item_rec *olditem = oldarray; todo > 0; ++olditem) {
        if (hash_item_is_empty(olditem))
            continue;
        uint32_t idx = olditem->hash & newmask;
        hash_item_rec *ni = &newarray[idx];
        if (ni->key != nullptr) {
            for (uint32_t perturb = olditem->hash;; perturb >>= 5) {
                idx = idx * 5 + perturb + 1;
                ni = &newarray[idx & newmask];
                if (ni->key == nullptr)
                    break;
            }
        }
        *ni = *olditem;
        --todo;
    }

    if (ht->array != ht->small_array)
        mem_free(ht->array);
    JUB_ASSERT(ht->locked == 0);   // the slots move: nobody may be walking them
    ht->array = newarray;
    ht->mask = newmask;
    ht->filled = ht->used;
    ht->grow_failed = 0;
    return 1;
}

// Frees the slot array unless it is the embedded one.
void hash_free_array(hash_table_rec *ht)
{
    hash_new_stamp(ht);
    if (ht->array != ht->small_array)
        mem_free(ht->array);
}

// Frees the owner of every key (the block offset bytes before the key),
// then the slot array.
void hash_free_array_keys(int offset, hash_table_rec *ht)
{
    uint32_t todo = ht->used;
    for (hash_item_rec *hi = ht->array; todo > 0; ++hi) {
        if (!hash_item_is_empty(hi)) {
            mem_free(hi->key - offset);
            --todo;
        }
    }
    hash_free_array(ht);
}
