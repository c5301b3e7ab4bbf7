// Maps from a word-sized key to a pointer (see ptrmap.h).
#include "core/ptrmap.h"

#include <cassert>

#include "core/memory.h"

// The home slot of a key: the key's bits spread by a multiplication, so
// that addresses a fixed distance apart do not fill one run.
static size_t home_slot(const ptr_map_rec *map, uintptr_t key)
{
    uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return static_cast<size_t>(h) & (map->slot_count - 1);
}

// The slot holding key, or the empty slot where it would go.
static size_t find_slot(const ptr_map_rec *map, uintptr_t key)
{
    size_t i = home_slot(map, key);
    while (map->keys[i] != 0 && map->keys[i] != key)
        i = (i + 1) & (map->slot_count - 1);
    return i;
}

// Moves every key into a table of twice the slots (64 at first); 0 when
// memory is short (the table stays as it was).
static int grow(ptr_map_rec *map)
{
    size_t count = map->slot_count == 0 ? 64 : map->slot_count * 2;
    if (count > SIZE_MAX / 2 / sizeof(void *))
        return 0;
    auto *keys = static_cast<uintptr_t *>(mem_alloc_zeroed(count * sizeof(uintptr_t)));
    auto *values = static_cast<void **>(mem_alloc(count * sizeof(void *)));
    if (keys == nullptr || values == nullptr) {
        mem_free(keys);
        mem_free(values);
        return 0;
    }
    uintptr_t *old_keys = map->keys;
    void **old_values = map->values;
    size_t old_count = map->slot_count;
    map->keys = keys;
    map->values = values;
    map->slot_count = count;
    for (size_t i = 0; i < old_count; ++i)
        if (old_keys[i] != 0) {
            size_t j = find_slot(map, old_keys[i]);
            map->keys[j] = old_keys[i];
            map->values[j] = old_values[i];
        }
    mem_free(old_keys);
    mem_free(old_values);
    return 1;
}

int ptr_map_put(ptr_map_rec *map, uintptr_t key, void *value)
{
    assert(key != 0);
    if (map->count > 0) {
        size_t i = find_slot(map, key);
        if (map->keys[i] == key) {
            map->values[i] = value;
            return 1;
        }
    }
    // at most half full: the runs stay short
    if ((map->count + 1) * 2 > map->slot_count && !grow(map)
        && (map->slot_count == 0 || (map->count + 1) * 4 > map->slot_count * 3)) {
        map->incomplete = 1;
        return 0;
    }
    size_t i = find_slot(map, key);
    if (map->keys[i] == 0) {
        map->keys[i] = key;
        ++map->count;
    }
    map->values[i] = value;
    return 1;
}

void *ptr_map_get(const ptr_map_rec *map, uintptr_t key)
{
    if (map->count == 0 || key == 0)
        return nullptr;
    size_t i = find_slot(map, key);
    return map->keys[i] == key ? map->values[i] : nullptr;
}

void ptr_map_remove(ptr_map_rec *map, uintptr_t key)
{
    if (map->count == 0 || key == 0)
        return;
    size_t mask = map->slot_count - 1;
    size_t hole = find_slot(map, key);
    if (map->keys[hole] != key)
        return;
    // Each key after the hole in the run moves into it when its home slot
    // does not lie between the hole and the key (cyclically): then it is
    // still found from its home.
    for (size_t i = (hole + 1) & mask; map->keys[i] != 0; i = (i + 1) & mask) {
        size_t home = home_slot(map, map->keys[i]);
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            map->keys[hole] = map->keys[i];
            map->values[hole] = map->values[i];
            hole = i;
        }
    }
    map->keys[hole] = 0;
    --map->count;
}

void ptr_map_clear(ptr_map_rec *map)
{
    mem_free(map->keys);
    mem_free(map->values);
    *map = ptr_map_rec{};
}
