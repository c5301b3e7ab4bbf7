// Unit tests of the maps from a word-sized key to a pointer: seeded random
// puts, replacements and removals against a reference map, over keys that
// crowd into long runs (addresses a page apart, small numbers) and over a
// hundred thousand keys, so that removal inside wrapped runs and every
// growth of the table are met.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "core/ptrmap.h"
#include "core_test_support.h"
#include "fuzz_support.h"

// Every key of the reference is in the map with its value, the counts
// agree, and `absent` (a key no kind makes: even, above 500, no multiple
// of a page) and 0 are not found.
static void expect_same(const ptr_map_rec &map, const std::unordered_map<uintptr_t, void *> &ref, uintptr_t absent)
{
    ASSERT_EQ(map.count, ref.size());
    for (const auto &[key, value] : ref)
        ASSERT_EQ(ptr_map_get(&map, key), value) << "key " << key;
    EXPECT_EQ(ptr_map_get(&map, absent), nullptr);
    EXPECT_EQ(ptr_map_get(&map, 0), nullptr);
}

TEST(PtrMap, RandomAgainstReference)
{
    core_test_reset();
    // key kinds: page-aligned addresses (the low bits all zero), small
    // numbers (buffer numbers), and words with every bit random
    const struct {
        const char *name;
        uintptr_t (*key)(std::mt19937 &);
    } kinds[] = {
        {"pages", [](std::mt19937 &g) { return static_cast<uintptr_t>(1 + g() % 3000) << 12; }},
        {"numbers", [](std::mt19937 &g) { return static_cast<uintptr_t>(1 + g() % 500); }},
        {"words", [](std::mt19937 &g) { return static_cast<uintptr_t>((uint64_t(g()) << 32 | g()) | 1); }},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::mt19937 gen(fuzz_seed(4242));
        ptr_map_rec map{};
        std::unordered_map<uintptr_t, void *> ref;
        for (int step = 0; step < fuzz_iterations(20000); ++step) {
            uintptr_t key = kind.key(gen);
            // more puts than removals at first, then the other way round:
            // the map grows, then empties through long runs
            unsigned put_share = step < 12000 ? 3 : 1;
            if (gen() % (put_share + 1) != 0) {
                void *value = reinterpret_cast<void *>(static_cast<uintptr_t>(gen()) | 1);
                ASSERT_EQ(ptr_map_put(&map, key, value), 1);
                ref[key] = value;
            } else {
                ptr_map_remove(&map, key);
                ref.erase(key);
            }
            ASSERT_EQ(ptr_map_get(&map, key), ref.count(key) ? ref[key] : nullptr) << "step " << step;
            if (step % 997 == 0)
                expect_same(map, ref, 600);
        }
        expect_same(map, ref, 600);
        EXPECT_EQ(map.incomplete, 0);
        ptr_map_clear(&map);
        EXPECT_EQ(map.count, 0u);
        EXPECT_EQ(ptr_map_get(&map, ref.empty() ? 1 : ref.begin()->first), nullptr);
    }
}

// A hundred thousand keys put, half taken out again, then the rest: the
// table grows through every size and ends empty; a key removed twice or
// never put changes nothing.
TEST(PtrMap, ManyKeys)
{
    core_test_reset();
    ptr_map_rec map{};
    constexpr uintptr_t n = 100000;
    for (uintptr_t i = 1; i <= n; ++i)
        ASSERT_EQ(ptr_map_put(&map, i * 64, reinterpret_cast<void *>(i)), 1);
    EXPECT_EQ(map.count, n);
    EXPECT_GE(map.slot_count, 2 * n);
    for (uintptr_t i = 1; i <= n; i += 2)
        ptr_map_remove(&map, i * 64);
    ptr_map_remove(&map, 64);
    ptr_map_remove(&map, 12345);
    EXPECT_EQ(map.count, n / 2);
    for (uintptr_t i = 1; i <= n; ++i)
        ASSERT_EQ(ptr_map_get(&map, i * 64), i % 2 == 0 ? reinterpret_cast<void *>(i) : nullptr) << i;
    for (uintptr_t i = 2; i <= n; i += 2)
        ptr_map_remove(&map, i * 64);
    EXPECT_EQ(map.count, 0u);
    ptr_map_clear(&map);
}
