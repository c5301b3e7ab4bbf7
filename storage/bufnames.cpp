// The buffers by the pieces of their names: for every three bytes in a row
// of a buffer's short or full name (case folded, "\" taken as "/"), the
// list of the buffers whose names hold them. A name that a pattern without
// wildcards must contain is then looked for among the buffers of its
// rarest three bytes instead of among all buffers, so that ":bwipe NAME",
// ":buffer NAME" and bufnr('NAME') over thousands of buffers do not each
// match every name.
#include "storage/buffer.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/ptrmap.h"

// One buffer in the list of a piece: the buffer and the place of the piece
// in the buffer's own array (name_grams), so that either side finds the
// other when the buffer leaves.
struct gram_post_rec {
    buffer_rec *buf;
    uint32_t entry;
};

// The buffers whose names hold one piece, in no order.
struct gram_list_rec {
    gram_post_rec *posts;
    uint32_t count;
    uint32_t room;
};

// The piece (three folded bytes, never 0) -> its gram_list_rec.
static ptr_map_rec grams_by_key;
// A buffer could not be filed in full (memory short): its pieces may be
// missing from the lists, which then cannot tell which buffers hold a text.
static int names_incomplete;

// The key of the three bytes at p.
static uint32_t gram_key(const char_u *p)
{
    return (uint32_t)buf_names_fold(p[0]) << 16 | (uint32_t)buf_names_fold(p[1]) << 8
           | (uint32_t)buf_names_fold(p[2]);
}

static gram_list_rec *gram_list(uint32_t key)
{
    return static_cast<gram_list_rec *>(ptr_map_get(&grams_by_key, key));
}

static int compare_keys(const void *a, const void *b)
{
    uint32_t x = *static_cast<const uint32_t *>(a), y = *static_cast<const uint32_t *>(b);
    return x < y ? -1 : x > y;
}

// Appends the keys of every piece of name to keys.
static size_t name_keys(const char_u *name, uint32_t *keys, size_t n)
{
    if (name == nullptr)
        return n;
    size_t len = std::strlen(reinterpret_cast<const char *>(name));
    for (size_t i = 0; i + 3 <= len; ++i)
        keys[n++] = gram_key(name + i);
    return n;
}

// Puts buf in the list of key as its entry number `entry`; 0 when memory
// was short.
static int gram_add(buffer_rec *buf, uint32_t key, uint32_t entry)
{
    gram_list_rec *list = gram_list(key);
    if (list == nullptr) {
        list = static_cast<gram_list_rec *>(mem_alloc_zeroed(sizeof(gram_list_rec)));
        if (list == nullptr)
            return 0;
        if (!ptr_map_put(&grams_by_key, key, list)) {
            mem_free(list);
            return 0;
        }
    }
    if (list->count == list->room) {
        uint32_t room = list->room == 0 ? 4 : list->room * 2;
        if (room < list->room)
            return 0;
        auto *posts = static_cast<gram_post_rec *>(lalloc_items(room, sizeof(gram_post_rec), 0));
        if (posts == nullptr)
            return 0;
        if (list->count > 0)
            std::memcpy(posts, list->posts, list->count * sizeof(gram_post_rec));
        mem_free(list->posts);
        list->posts = posts;
        list->room = room;
    }
    buf->name_grams[entry].key = key;
    buf->name_grams[entry].place = list->count;
    list->posts[list->count++] = gram_post_rec{buf, entry};
    return 1;
}

void buf_names_remove(buffer_rec *buf)
{
    for (int32_t i = 0; i < buf->name_gram_count; ++i) {
        name_gram_rec *g = &buf->name_grams[i];
        gram_list_rec *list = gram_list(g->key);
        assert(list != nullptr && g->place < list->count && list->posts[g->place].buf == buf);
        // the last buffer of the list takes the place this one leaves
        gram_post_rec last = list->posts[--list->count];
        if (g->place < list->count) {
            list->posts[g->place] = last;
            last.buf->name_grams[last.entry].place = g->place;
        }
        if (list->count == 0) {
            ptr_map_remove(&grams_by_key, g->key);
            mem_free(list->posts);
            mem_free(list);
        }
    }
    mem_free(buf->name_grams);
    buf->name_grams = nullptr;
    buf->name_gram_count = 0;
}

int buf_names_short_in_full(const buffer_rec *buf)
{
    if (buf->short_name == nullptr)
        return 1;
    if (buf->full_name == nullptr)
        return 0;
    size_t s = std::strlen(reinterpret_cast<const char *>(buf->short_name));
    size_t f = std::strlen(reinterpret_cast<const char *>(buf->full_name));
    return s <= f && std::strcmp(reinterpret_cast<const char *>(buf->full_name + f - s),
                                 reinterpret_cast<const char *>(buf->short_name)) == 0;
}

void buf_names_file(buffer_rec *buf)
{
    buf_names_remove(buf);
    // a short name at the end of the full name has no pieces of its own
    const char_u *short_name = buf_names_short_in_full(buf) ? nullptr : buf->short_name;
    size_t most = 0;
    if (short_name != nullptr)
        most += std::strlen(reinterpret_cast<const char *>(short_name));
    if (buf->full_name != nullptr)
        most += std::strlen(reinterpret_cast<const char *>(buf->full_name));
    if (most < 3)
        return;
    auto *keys = static_cast<uint32_t *>(lalloc_items(most, sizeof(uint32_t), 0));
    if (keys == nullptr) {
        names_incomplete = 1;
        return;
    }
    size_t n = name_keys(buf->full_name, keys, name_keys(short_name, keys, 0));
    if (n == 0) {
        mem_free(keys);
        return;
    }
    std::qsort(keys, n, sizeof(uint32_t), compare_keys);
    size_t distinct = 0;
    for (size_t i = 0; i < n; ++i)
        if (distinct == 0 || keys[distinct - 1] != keys[i])
            keys[distinct++] = keys[i];
    buf->name_grams = static_cast<name_gram_rec *>(lalloc_items(distinct, sizeof(name_gram_rec), 0));
    if (buf->name_grams == nullptr) {
        names_incomplete = 1;
    } else {
        // each piece counts once it is in its list: a buffer filed in part
        // is taken out of the lists it got into
        for (size_t i = 0; i < distinct; ++i) {
            if (!gram_add(buf, keys[i], static_cast<uint32_t>(i))) {
                names_incomplete = 1;
                break;
            }
            ++buf->name_gram_count;
        }
    }
    mem_free(keys);
}

int buf_names_checked(void)
{
    int n = 0;
    for (buffer_rec *bp = buffer_state.buffer_list_head; bp != nullptr && n <= 1000; bp = bp->next)
        ++n;
    return n <= 1000;
}

int buf_names_walk(const char_u *text, size_t len, int (*visit)(buffer_rec *, void *), void *arg)
{
    if (names_incomplete || len < 3)
        return 0;
    gram_list_rec *rarest = nullptr;
    for (size_t i = 0; i + 3 <= len; ++i) {
        gram_list_rec *list = gram_list(gram_key(text + i));
        if (list == nullptr)
            return 1;   // no name holds these three bytes
        if (rarest == nullptr || list->count < rarest->count)
            rarest = list;
    }
    for (uint32_t i = 0; i < rarest->count; ++i)
        if (visit(rarest->posts[i].buf, arg))
            break;
    return 1;
}
