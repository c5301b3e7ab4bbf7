// Hash tables: open addressing over NUL-terminated string keys that live
// inside their owners' records; small tables use the embedded 16 slots.
#pragma once

#include "core.h"

// One byte whose address marks a removed slot; it is never a key.
// Only its address is used, by every hash table alike.
extern char_u hash_removed_marker;

// A slot is empty for lookups when it never held a key or the key was removed.
inline int hash_item_is_empty(const hash_item_rec *hi)
{
    return hi->key == nullptr || hi->key == &hash_removed_marker;
}

void hash_setup(hash_table_rec *ht);
// Gives ht a stamp no table had before: for a caller that changes the
// entries other than through these functions.
void hash_new_stamp(hash_table_rec *ht);
uint32_t hash_string_value(const char_u *key);
hash_item_rec *hash_probe(hash_table_rec *ht, const char_u *key, uint32_t hash);
hash_item_rec *hash_find_key(hash_table_rec *ht, const char_u *key);
int hash_add(hash_table_rec *ht, char_u *key);
int hash_store_item(hash_table_rec *ht, hash_item_rec *hi, char_u *key, uint32_t hash);
void hash_delete_item(hash_table_rec *ht, hash_item_rec *hi);
void hash_freeze(hash_table_rec *ht);
void hash_unfreeze(hash_table_rec *ht);
int hash_regrow(int minitems, hash_table_rec *ht);
void hash_free_array(hash_table_rec *ht);
void hash_free_array_keys(int offset, hash_table_rec *ht);
