// The buffers by full name: a chained hash table beside the buffer list, so
// that finding the buffer of a file (as reading compiler or grep output does
// for every line) does not walk the whole list.
#include "storage/buffer.h"

#include <cassert>
#include <cstdint>

#include "core/filename.h"
#include "core/memory.h"

static buffer_rec **index_slots;   // NULL until the first buffer is filed
static size_t index_slot_count;    // a power of two
static size_t index_filed_count;
// A named buffer could not be filed (short of memory): lookups walk the list.
static int index_incomplete;

// The slot for a hash value.
static buffer_rec **index_slot(uint32_t hash)
{
    return &index_slots[hash & (index_slot_count - 1)];
}

// The hash a name is filed under: of its first PATH_BUF_SIZE bytes only,
// as far as path_name_compare() looks, so that two long names the buffer
// list takes for one land in one chain.
static uint32_t name_hash(const char_u *full)
{
    uint32_t h = 0;
    for (int i = 0; i < PATH_BUF_SIZE && full[i] != 0; ++i)
        h = h * 101 + full[i];
    return h;
}

// Spreads the filed buffers over twice as many slots; keeps the table as it
// is when short of memory (the chains only grow longer).
static void index_grow(void)
{
    size_t count = index_slot_count == 0 ? 64 : index_slot_count * 2;
    if (count > SIZE_MAX / sizeof(buffer_rec *))
        return;
    buffer_rec **slots = (buffer_rec **)mem_alloc_zeroed(count * sizeof(buffer_rec *));
    if (slots == nullptr)
        return;
    buffer_rec **old = index_slots;
    size_t old_count = index_slot_count;
    index_slots = slots;
    index_slot_count = count;
    for (size_t i = 0; i < old_count; ++i) {
        buffer_rec *b = old[i];
        while (b != nullptr) {
            buffer_rec *next = b->name_next;
            buffer_rec **slot = index_slot(b->name_hash);
            b->name_next = *slot;
            *slot = b;
            b = next;
        }
    }
    mem_free(old);
}

void buf_index_remove(buffer_rec *buf)
{
    buf_names_remove(buf);
    if (!buf->name_filed)
        return;
    assert(index_slots != nullptr);
    for (buffer_rec **p = index_slot(buf->name_hash); *p != nullptr; p = &(*p)->name_next)
        if (*p == buf) {
            *p = buf->name_next;
            break;
        }
    buf->name_next = nullptr;
    buf->name_filed = 0;
    --index_filed_count;
}

void buf_index_refile(buffer_rec *buf)
{
    buf_index_remove(buf);
    buf_names_file(buf);
    if (buf->full_name == nullptr || *buf->full_name == '\0')
        return;
    if (index_filed_count >= index_slot_count)
        index_grow();
    if (index_slots == nullptr) {
        index_incomplete = 1;
        return;
    }
    buf->name_hash = name_hash(buf->full_name);
    buffer_rec **slot = index_slot(buf->name_hash);
    buf->name_next = *slot;
    *slot = buf;
    buf->name_filed = 1;
    ++index_filed_count;
}

// The first of the matches in list order: more than one non-dummy buffer
// with one name is rare, and then the list decides.
static buffer_rec *first_in_list(const char_u *full)
{
    for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
        if ((b->flags & BF_DUMMY) == 0 && !buf_name_differs(b, full))
            return b;
    return nullptr;
}

buffer_rec *buf_index_find(const char_u *full)
{
    if (full == nullptr || *full == '\0')
        return nullptr;
    if (index_slots == nullptr || index_incomplete)
        return first_in_list(full);
    buffer_rec *found = nullptr;
    uint32_t hash = name_hash(full);
    for (buffer_rec *b = *index_slot(hash); b != nullptr; b = b->name_next) {
        if (b->name_hash != hash || (b->flags & BF_DUMMY) != 0 || buf_name_differs(b, full))
            continue;
        if (found != nullptr)
            return first_in_list(full);
        found = b;
    }
    // Every rename refiled its buffer. (Checked while the list is short: the
    // walk would make each lookup of thousands of buffers as slow as no index.)
    assert(index_filed_count > 1000 || found == first_in_list(full));
    return found;
}
