// Unit tests of the allocator's limits.
#include <gtest/gtest.h>

#include "core/memory.h"

TEST(Memory, RefusesZeroAndOversizedRequests)
{
    EXPECT_EQ(lalloc(0, 0), nullptr);
    EXPECT_EQ(lalloc(MEM_MAX_ALLOC, 0), nullptr);
    void *p = lalloc(MEM_MAX_ALLOC - 1, 0);
    EXPECT_NE(p, nullptr);
    mem_free(p);
}
