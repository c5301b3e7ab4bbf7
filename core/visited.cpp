// The visited sets of directory searches ('path' search, "**" wildcards).
#include "core/visited.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "core/hashtab.h"
#include "core/memory.h"

// Room for the device and the inode in front of a key.
constexpr size_t KEY_HEAD_ROOM = 64;

int visited_add(hash_table_rec *ht, const char *key)
{
    const char_u *k = reinterpret_cast<const char_u *>(key);
    uint32_t hash = hash_string_value(k);
    // One probe serves both cases: a used slot means the key is known, an empty one is where the
    // copy goes, so the table must not change in between.
    hash_item_rec *hi = hash_probe(ht, k, hash);
    if (!hash_item_is_empty(hi))
        return 1;
    // The table owns the copy only once it is stored; if either step fails, the key is not noted
    // and the result is still 0.
    char_u *copy = str_dup(k);
    if (copy != nullptr && hash_store_item(ht, hi, copy, hash) == FAIL)
        mem_free(copy);
    return 0;
}

int visited_dir(hash_table_rec *ht, const char *dir, const char_u *rest, int star_depths)
{
    struct stat st;
    if (stat(*dir != '\0' ? dir : ".", &st) != 0)
        return 0;
    // Each byte of rest gives at most one byte of the key, so this size suffices.
    size_t size = std::strlen(reinterpret_cast<const char *>(rest)) + KEY_HEAD_ROOM;
    char *key = static_cast<char *>(mem_alloc(size));
    if (key == nullptr)
        return 0;
    int n = std::snprintf(key, KEY_HEAD_ROOM, "%llu:%llu:", static_cast<unsigned long long>(st.st_dev),
                          static_cast<unsigned long long>(st.st_ino));
    assert(n > 0 && static_cast<size_t>(n) < KEY_HEAD_ROOM);
    char *k = key + n;
    for (const char_u *w = rest; *w != '\0'; ++w) {
        *k++ = static_cast<char>(*w);
        if (star_depths && w[0] == '*' && w[1] == '*') {
            *k++ = '*';
            ++w;
            while (w[1] >= '0' && w[1] <= '9')
                ++w;
        }
    }
    *k = '\0';
    int seen = visited_add(ht, key);
    mem_free(key);
    return seen;
}
