// Maps from a word-sized key to a pointer: open addressing with linear
// probing over a power-of-two table, removal by shifting the rest of the
// run back (no marks left behind). The lists of buffers, windows and tab
// pages keep one beside them, so that asking whether a record is still
// there, or which buffer has a number, takes no walk of the list.
#pragma once

#include <cstddef>
#include <cstdint>

// Key 0 is never stored (it marks an empty slot). A map whose table could
// not grow (memory short) is "incomplete": it may lack keys, and its
// owner answers by walking the list until the map is filled again.
struct ptr_map_rec {
    uintptr_t *keys;     // NULL until the first key is stored
    void **values;
    size_t slot_count;   // a power of two, or 0
    size_t count;        // keys stored
    int incomplete;      // a put failed: the map may lack keys
};

// Stores value under key (replacing what it had); 1 done, 0 when memory
// was short (the map is then marked incomplete).
int ptr_map_put(ptr_map_rec *map, uintptr_t key, void *value);
// The value stored under key, or NULL.
void *ptr_map_get(const ptr_map_rec *map, uintptr_t key);
// Takes key out of the map (nothing when it is not there).
void ptr_map_remove(ptr_map_rec *map, uintptr_t key);
// Frees the table; the map is empty and complete again.
void ptr_map_clear(ptr_map_rec *map);

// The key of a record's address.
inline uintptr_t ptr_map_key(const void *p) { return reinterpret_cast<uintptr_t>(p); }
