// Unit tests of the hash tables: hashing, growth at the 15th key, removed
// slots, shrinking, freezing and a million keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <array>
#include <cstddef>
#include <vector>

#include "core/hashtab.h"
#include "core_test_support.h"

namespace {

// Keys live in the test's own storage, as they would in their owners.
struct Keys {
    std::vector<std::array<char_u, 16>> store;
    explicit Keys(int n) : store(static_cast<size_t>(n))
    {
        for (int i = 0; i < n; ++i)
            std::snprintf(reinterpret_cast<char *>(store[static_cast<size_t>(i)].data()), 16, "key%d", i);
    }
    char_u *operator[](int i) { return store[static_cast<size_t>(i)].data(); }
};

TEST(HashTable, HashValue)
{
    EXPECT_EQ(hash_string_value(U("")), 0u);
    EXPECT_EQ(hash_string_value(U("a")), 97u);
    EXPECT_EQ(hash_string_value(U("ab")), 97u * 101 + 98);
    EXPECT_EQ(hash_string_value(U("\xff\xff")), 255u * 101 + 255);  // bytes unsigned
}

TEST(HashTable, GrowsAtFifteenthKey)
{
    core_test_reset();
    Keys k(20);
    hash_table_rec ht;
    hash_setup(&ht);
    for (int i = 0; i < 14; ++i)
        ASSERT_EQ(hash_add(&ht, k[i]), 1);
    EXPECT_EQ(ht.array, ht.small_array);
    EXPECT_EQ(ht.mask, 15u);
    ASSERT_EQ(hash_add(&ht, k[14]), 1);
    EXPECT_NE(ht.array, ht.small_array);
    EXPECT_EQ(ht.mask, 63u);  // 15 * 4 = 60, next power of two
    for (int i = 0; i < 15; ++i) {
        hash_item_rec *hi = hash_find_key(&ht, k[i]);
        ASSERT_FALSE(hash_item_is_empty(hi));
        EXPECT_EQ(hi->key, k[i]);
    }
    EXPECT_TRUE(hash_item_is_empty(hash_find_key(&ht, k[15])));
    hash_free_array(&ht);
}

TEST(HashTable, DuplicateIsInternalError)
{
    core_test_reset();
    char_u a[] = "same", b[] = "same";
    hash_table_rec ht;
    hash_setup(&ht);
    ASSERT_EQ(hash_add(&ht, a), 1);
    EXPECT_EQ(hash_add(&ht, b), 0);
    EXPECT_EQ(ht.used, 1u);
    EXPECT_EQ(core_test_last_message(), "E685: Internal error: hash_add()");
}

TEST(HashTable, RemovedSlotIsReused)
{
    Keys k(4);
    hash_table_rec ht;
    hash_setup(&ht);
    ASSERT_EQ(hash_add(&ht, k[0]), 1);
    hash_item_rec *hi = hash_find_key(&ht, k[0]);
    hash_delete_item(&ht, hi);
    EXPECT_EQ(hi->key, &hash_removed_marker);
    EXPECT_EQ(ht.used, 0u);
    EXPECT_EQ(ht.filled, 1u);
    // The same key probes through the marker and takes it again.
    EXPECT_EQ(hash_find_key(&ht, k[0]), hi);
    ASSERT_EQ(hash_add(&ht, k[0]), 1);
    EXPECT_EQ(hi->key, k[0]);
    EXPECT_EQ(ht.filled, 1u);
}

TEST(HashTable, ShrinksNotBelowSixteenNorWhileFrozen)
{
    Keys k(40);
    hash_table_rec ht;
    hash_setup(&ht);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(hash_add(&ht, k[i]), 1);
    EXPECT_EQ(ht.mask, 63u);  // below two-thirds of 64

    hash_freeze(&ht);
    for (int i = 0; i < 38; ++i)
        hash_delete_item(&ht, hash_find_key(&ht, k[i]));
    EXPECT_EQ(ht.mask, 63u);  // locked: no resize
    hash_unfreeze(&ht);         // the held-back shrink happens now
    EXPECT_EQ(ht.mask, 15u);
    EXPECT_EQ(ht.array, ht.small_array);
    EXPECT_EQ(ht.filled, 2u);
    EXPECT_EQ(hash_find_key(&ht, k[39])->key, k[39]);
    hash_free_array(&ht);
}

// A frozen table cannot grow: it takes keys until one never-used slot is
// left, then refuses (0, nothing stored) while every key, stored or not,
// is still looked up to an end; a removed slot is taken again, and the
// unfreeze lets it grow.
TEST(HashTable, FrozenTableKeepsOneFreeSlot)
{
    core_test_reset();
    Keys k(20);
    hash_table_rec ht;
    hash_setup(&ht);
    hash_freeze(&ht);
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(hash_add(&ht, k[i]), 1) << i;
    EXPECT_EQ(ht.mask, 15u);
    EXPECT_EQ(hash_add(&ht, k[15]), 0);
    EXPECT_EQ(ht.used, 15u);
    EXPECT_EQ(ht.filled, 15u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(hash_item_is_empty(hash_find_key(&ht, k[i])), i >= 15) << i;
    hash_delete_item(&ht, hash_find_key(&ht, k[3]));
    EXPECT_EQ(hash_add(&ht, k[16]), 1);   // into the removed slot
    EXPECT_EQ(hash_add(&ht, k[17]), 0);
    hash_unfreeze(&ht);
    EXPECT_EQ(ht.mask, 63u);
    EXPECT_EQ(hash_add(&ht, k[17]), 1);
    hash_free_array(&ht);
}

// A million keys: the table grows past 4,096 slots without a message,
// every key is found, and removing them all shrinks it back.
TEST(HashTable, MillionKeys)
{
    core_test_reset();
    const int n = 1000000;
    Keys k(n);
    hash_table_rec ht;
    hash_setup(&ht);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(hash_add(&ht, k[i]), 1) << i;
    EXPECT_EQ(ht.used, static_cast<uint32_t>(n));
    EXPECT_GE(ht.mask + 1, static_cast<uint32_t>(n) * 3 / 2);
    EXPECT_FALSE(ht.grow_failed);
    EXPECT_EQ(msg_state.msg_history_count, 0);
    int missing = 0;
    for (int i = 0; i < n; ++i)
        missing += hash_find_key(&ht, k[i])->key != k[i];
    EXPECT_EQ(missing, 0);
    for (int i = 0; i < n; ++i)
        hash_delete_item(&ht, hash_find_key(&ht, k[i]));
    EXPECT_EQ(ht.used, 0u);
    EXPECT_LT(ht.mask, 1024u);
    hash_free_array(&ht);
}

TEST(HashTable, FreeArrayKeysFreesOwners)
{
    struct owner { int value; char_u key[8]; };
    hash_table_rec ht;
    hash_setup(&ht);
    for (int i = 0; i < 20; ++i) {
        owner *o = static_cast<owner *>(mem_alloc(sizeof(owner)));
        std::snprintf(reinterpret_cast<char *>(o->key), sizeof o->key, "o%d", i);
        ASSERT_EQ(hash_add(&ht, o->key), 1);
    }
    hash_free_array_keys(offsetof(owner, key), &ht);  // ASan checks the frees
}

}  // namespace
