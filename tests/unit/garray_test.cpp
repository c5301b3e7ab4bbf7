// Unit tests of the growing arrays: growth sizes, a million items, refused
// growth and the byte-string use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

// A million items appended one at a time: the counts go past 16 bits and
// every item is kept.
TEST(GrowArray, MillionItems)
{
    core_test_reset();
    grow_array_rec ga;
    grow_array_init_sized(sizeof(int32_t), 20, &ga);
    for (int32_t i = 0; i < 1000000; ++i) {
        ASSERT_EQ(grow_array_reserve(1, &ga), 1) << i;
        static_cast<int32_t *>(ga.data)[ga.count++] = i;
    }
    EXPECT_EQ(ga.count, 1000000);
    int32_t bad = 0;
    for (int32_t i = 0; i < ga.count; ++i)
        bad += static_cast<int32_t *>(ga.data)[i] != i;
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(msg_state.msg_history_count, 0);
    grow_array_clear(&ga);
}

// Growth that memory cannot give keeps the old block and its items.
TEST(GrowArray, RefusedGrowthKeepsOldBlock)
{
    core_test_reset();
    grow_array_rec ga;
    grow_array_init_sized(1 << 15, 1, &ga);
    ASSERT_EQ(grow_array_reserve(2, &ga), 1);
    void *old = ga.data;
    ga.count = 2;
    EXPECT_EQ(grow_array_reserve(INT32_MAX - 1, &ga), 0);  // past the 32-bit count
    EXPECT_EQ(ga.data, old);
    EXPECT_EQ(ga.capacity, 2);
    EXPECT_EQ(ga.count, 2);
    EXPECT_EQ(core_test_last_message().substr(0, 21), "E342: Out of memory! ");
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

    // A byte string past the 16-bit counts.
    grow_array_rec big;
    grow_array_init_sized(1, 1, &big);
    std::string text(100000, 'x');
    grow_array_append_str(&big, U(text.c_str()));
    grow_array_append_str(&big, U(text.c_str()));
    EXPECT_EQ(big.count, 200000);
    EXPECT_EQ(std::memcmp(static_cast<char_u *>(big.data) + 150000, "xxxx", 4), 0);
    grow_array_clear(&big);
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
