// Unit tests of the growing arrays: growth sizes, the allocation limit and
// the byte-string use.
#include <gtest/gtest.h>

#include "core/garray.h"
#include "core_test_support.h"

TEST(GrowArray, GrowthSizes)
{
    core_test_reset();
    grow_array_rec ga;
    grow_array_init_sized(4, 10, &ga);

    EXPECT_EQ(grow_array_reserve(0, &ga), 1);  // nothing needed, nothing allocated
    EXPECT_EQ(ga.data, nullptr);
    EXPECT_EQ(ga.capacity, 0);

    EXPECT_EQ(grow_array_reserve(1, &ga), 1);  // grows by the step
    EXPECT_EQ(ga.capacity, 10);
    ga.count = 10;
    static_cast<int *>(ga.data)[9] = 42;

    EXPECT_EQ(grow_array_reserve(25, &ga), 1);  // more than the step: as asked
    EXPECT_EQ(ga.capacity, 35);
    EXPECT_EQ(static_cast<int *>(ga.data)[9], 42);  // items moved
    EXPECT_EQ(static_cast<int *>(ga.data)[34], 0);  // new room zeroed

    grow_array_clear(&ga);
    EXPECT_EQ(ga.data, nullptr);
    EXPECT_EQ(ga.count, 0);
    grow_array_clear(&ga);  // harmless twice
}

TEST(GrowArray, RefusedAtAllocationLimitKeepsOldBlock)
{
    core_test_reset();
    grow_array_rec ga;
    grow_array_init_sized(4, 1, &ga);
    ASSERT_EQ(grow_array_reserve(16379, &ga), 1);  // 65,516 bytes
    void *old = ga.data;
    ga.count = 16379;
    EXPECT_EQ(grow_array_reserve(1, &ga), 0);  // 65,520 bytes
    EXPECT_EQ(ga.data, old);
    EXPECT_EQ(ga.capacity, 16379);
    EXPECT_EQ(core_test_last_message(), "Exxx: farmalloc failed: lalloc(65520)");
    grow_array_clear(&ga);
}

TEST(GrowArray, ByteStringNotTerminated)
{
    core_test_reset();
    grow_array_rec ga;
    grow_array_init_sized(1, 100, &ga);
    grow_array_append_str(&ga, U("abc"));
    EXPECT_EQ(ga.count, 3);
    EXPECT_EQ(static_cast<char_u *>(ga.data)[3], 0);  // zero fill, not a NUL written
    EXPECT_EQ(grow_array_append_byte('d', &ga), 1);
    EXPECT_EQ(ga.count, 4);
    EXPECT_EQ(std::memcmp(ga.data, "abcd", 4), 0);

    // A byte array may not pass the 16-bit item count.
    grow_array_rec big;
    grow_array_init_sized(1, 1, &big);
    EXPECT_EQ(grow_array_reserve(40000, &big), 0);
    EXPECT_EQ(big.capacity, 0);
    grow_array_clear(&ga);
}

TEST(GrowArray, ClearStringsFreesItems)
{
    grow_array_rec ga;
    grow_array_init_sized(sizeof(char_u *), 4, &ga);
    ASSERT_EQ(grow_array_reserve(2, &ga), 1);
    static_cast<char_u **>(ga.data)[0] = str_dup(U("one"));
    static_cast<char_u **>(ga.data)[1] = str_dup(U("two"));
    ga.count = 2;
    grow_array_clear_strings(&ga);  // ASan reports a leak or a bad free
    EXPECT_EQ(ga.data, nullptr);
}
