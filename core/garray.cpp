// Growing arrays: items stored contiguously in one block from the
// allocator, grown by at least grow_step items at a time.
#include "core/garray.h"

#include <cstring>

#include "core/memory.h"

// Empties the array without touching item_size and grow_step.
void grow_array_init(grow_array_rec *ga)
{
    ga->count = 0;
    ga->capacity = 0;
    ga->data = nullptr;
}

// Empties the array and sets its item size and grow step.
void grow_array_init_sized(int item_size, int grow_step, grow_array_rec *ga)
{
    grow_array_init(ga);
    ga->item_size = static_cast<uint32_t>(item_size);
    ga->grow_step = grow_step;
}

// Makes room for n more items. Returns 1, or 0 when memory ran out (the
// array is then unchanged). Items beyond count read as zero.
int grow_array_reserve(int n, grow_array_rec *ga)
{
    JUB_ASSERT(ga->count >= 0 && ga->count <= ga->capacity && n >= 0);
    if (ga->capacity - ga->count >= n)
        return 1;
    if (n < ga->grow_step)
        n = ga->grow_step;
    // A large array grows by half its size at least, so that filling it
    // item by item costs no more than a constant per item.
    if (n < ga->count / 2)
        n = ga->count / 2;
    int64_t items = static_cast<int64_t>(ga->count) + n;
    // More items than the 32-bit counts hold cannot be had: out of memory.
    size_t size = items > INT32_MAX ? SIZE_MAX : mem_size_mul(static_cast<size_t>(items), ga->item_size);
    void *p = lalloc_zeroed(size, 1);
    if (p == nullptr)
        return 0;
    if (ga->data != nullptr) {
        std::memcpy(p, ga->data, static_cast<size_t>(ga->count) * ga->item_size);
        mem_free(ga->data);
    }
    ga->capacity = static_cast<int32_t>(items);
    ga->data = p;
    return 1;
}

// Frees the block and empties the array; harmless on a cleared array.
void grow_array_clear(grow_array_rec *ga)
{
    mem_free(ga->data);
    grow_array_init(ga);
}

// Frees each of the count strings of an array of string pointers, then the
// array's block.
void grow_array_clear_strings(grow_array_rec *ga)
{
    char_u **items = static_cast<char_u **>(ga->data);
    for (int i = 0; i < ga->count; ++i)
        mem_free(items[i]);
    grow_array_clear(ga);
}

// Appends the bytes of s without its NUL; nothing when room cannot be made.
void grow_array_append_str(grow_array_rec *ga, const char_u *s)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(s));
    if (len == 0)
        return;   // an empty array may have no data to copy to
    if (len > static_cast<size_t>(INT32_MAX - ga->count)) {
        mem_report_out_of_memory(SIZE_MAX);
        return;
    }
    if (grow_array_reserve(static_cast<int>(len), ga)) {
        std::memcpy(static_cast<char_u *>(ga->data) + ga->count, s, len);
        ga->count += static_cast<int32_t>(len);
    }
}

// Appends one byte; returns the result of making room for it.
int grow_array_append_byte(int c, grow_array_rec *ga)
{
    if (!grow_array_reserve(1, ga))
        return 0;
    static_cast<char_u *>(ga->data)[ga->count] = static_cast<char_u>(c);
    ++ga->count;
    return 1;
}
