// Memory allocation: the one allocator of the editor and its wrappers.
#include "core/memory.h"

#include <cstdlib>
#include <cstring>

char_u *io_buffer;
char_u *name_buffer;

// Returns a block of at least size bytes, or NULL when size is 0, reaches
// MEM_MAX_ALLOC or memory runs out. The caller owns the block.
void *lalloc(uint32_t size, int report)
{
    (void)report;
    if (size == 0 || size >= MEM_MAX_ALLOC)
        return nullptr;
    return std::malloc(size);
}

void *mem_alloc(uint32_t size) { return lalloc(size, 1); }

void *mem_alloc_zeroed(uint32_t size)
{
    void *p = mem_alloc(size);
    if (p != nullptr)
        std::memset(p, 0, size);
    return p;
}

// Frees a block from lalloc; NULL is allowed.
void mem_free(void *p) { std::free(p); }

// Returns a new copy of s owned by the caller, or NULL.
char_u *str_dup(const char_u *s)
{
    size_t n = std::strlen(reinterpret_cast<const char *>(s)) + 1;
    char_u *p = static_cast<char_u *>(lalloc(static_cast<uint32_t>(n), 1));
    if (p != nullptr)
        std::memcpy(p, s, n);
    return p;
}
