// Unit tests of the allocator (limits, the free-memory reserve, release
// and retry, the out-of-memory report) and the string functions.
#include <gtest/gtest.h>

#include <string>

#include <cstdlib>
#include <vector>

#include "core/garray.h"
#include "core/main.h"
#include "display/input.h"
#include "core_test_support.h"

namespace {

int release_calls;
int release_result;
uint32_t free_memory;

int query_calls;
uint32_t fake_free_memory(void)
{
    ++query_calls;
    return free_memory;
}
int fake_release(void)
{
    ++release_calls;
    return release_calls <= release_result ? 1 : 0;
}

class Memory : public ::testing::Test {
protected:
    void SetUp() override
    {
        core_test_reset();
        saved_query = mem_free_memory_query;
        saved_release = mem_release_caches_fn;
        mem_free_memory_query = fake_free_memory;
        mem_free_reading_forget();
        mem_release_caches_fn = fake_release;
        release_calls = 0;
        release_result = 0;
        query_calls = 0;
        free_memory = 1u << 30;
    }
    void TearDown() override
    {
        mem_free_memory_query = saved_query;
        mem_release_caches_fn = saved_release;
        memory_state.oom_reported = 0;
    }
    uint32_t (*saved_query)(void);
    int (*saved_release)(void);
};

TEST_F(Memory, ZeroBytesIsAnInternalError)
{
    EXPECT_EQ(lalloc(0, 1), nullptr);
    EXPECT_EQ(core_test_last_message(), "E341: Internal error: lalloc(0, )");
    EXPECT_TRUE(msg_state.emsg_was_called);
}

// Only memory limits a request: blocks far past 64 KB are handed out
// silently, and a size whose computation overflowed is out of memory
// (E342, shown even under ":silent!") without asking the heap.
TEST_F(Memory, OnlyMemoryLimitsARequest)
{
    for (size_t size : {size_t{65520}, size_t{65536}, size_t{3} << 20}) {
        void *p = lalloc(size, 1);
        ASSERT_NE(p, nullptr) << size;
        mem_free(p);
    }
    EXPECT_EQ(msg_state.msg_history_count, 0);

    EXPECT_EQ(mem_size_mul(size_t{1} << 20, 24), size_t{24} << 20);
    EXPECT_EQ(mem_size_mul(SIZE_MAX / 2, 3), SIZE_MAX);
    EXPECT_EQ(mem_size_add(SIZE_MAX, 1), SIZE_MAX);
    msg_state.emsg_quiet_level = 1;
    EXPECT_EQ(lalloc_items(SIZE_MAX / 2, 3, 1), nullptr);
    EXPECT_EQ(msg_state.emsg_quiet_level, 0);
    EXPECT_EQ(core_test_last_message(), "E342: Out of memory!  (allocating 18446744073709551615 bytes)");
    EXPECT_EQ(release_calls, 0);  // nothing to release can make it fit
}

TEST_F(Memory, LineOfMaxLengthIsTooLong)
{
    EXPECT_EQ(mem_alloc_line(MEM_MAX_LINE), nullptr);
    EXPECT_EQ(core_test_last_message(), "E340: Line is becoming too long");
    void *p = mem_alloc_line(MEM_MAX_LINE - 1);
    EXPECT_NE(p, nullptr);
    mem_free(p);
}

TEST_F(Memory, ReserveIsCheckedOncePer8192Bytes)
{
    free_memory = 0;
    memory_state.alloc_bytes_since_check = 0;
    void *a = lalloc(MEM_CHECK_INTERVAL - 1, 1);  // below the interval: no check
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(release_calls, 0);
    void *b = lalloc(1, 1);  // reaches the interval: reserve missing
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(release_calls, 1);
    mem_free(a);
}

// With a wide margin the system is not asked at every check; the figure
// kept is lowered by what is handed out and read again once the margin is
// used up, and only a fresh answer refuses.
TEST_F(Memory, FreeMemoryFigureIsKeptWhileTheMarginLasts)
{
    memory_state.alloc_bytes_since_check = 0;
    std::vector<void *> held;
    for (int i = 0; i < 64; i++)  // 64 checks, 512 KB
        held.push_back(lalloc(MEM_CHECK_INTERVAL, 1));
    EXPECT_EQ(query_calls, 1);

    mem_free_reading_forget();
    query_calls = 0;
    free_memory = MEM_RESERVE + MEM_FREE_MARGIN + 2 * MEM_CHECK_INTERVAL;
    for (int i = 0; i < 7; i++)  // a reading lasts three checks here
        held.push_back(lalloc(MEM_CHECK_INTERVAL, 1));
    EXPECT_EQ(query_calls, 3);

    free_memory = MEM_RESERVE - 1;
    held.push_back(lalloc(MEM_CHECK_INTERVAL, 1));  // the kept figure does not know yet
    EXPECT_NE(held.back(), nullptr);
    EXPECT_EQ(release_calls, 0);
    held.push_back(lalloc(MEM_CHECK_INTERVAL, 1));
    EXPECT_NE(held.back(), nullptr);
    EXPECT_EQ(lalloc(MEM_CHECK_INTERVAL, 1), nullptr);  // read again: refused
    EXPECT_EQ(query_calls, 4);
    EXPECT_EQ(release_calls, 1);
    for (void *p : held)
        mem_free(p);
}

TEST_F(Memory, ReleaseThenRetrySucceeds)
{
    free_memory = 0;
    release_result = 1;  // the first release frees something
    memory_state.alloc_bytes_since_check = MEM_CHECK_INTERVAL - 1;
    void *p = lalloc(100, 1);
    // The block failed the reserve test, caches were released, and the
    // retry counts from 0 again so it is handed out without a new check.
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(release_calls, 1);
    EXPECT_EQ(msg_state.msg_history_count, 0);
    EXPECT_EQ(memory_state.alloc_releasing, 0);
    mem_free(p);
}

TEST_F(Memory, OutOfMemoryIsReportedOnceUntilNextWait)
{
    free_memory = 0;
    memory_state.alloc_bytes_since_check = MEM_CHECK_INTERVAL;
    EXPECT_EQ(lalloc(10, 1), nullptr);
    EXPECT_EQ(core_test_last_message(), "E342: Out of memory!  (allocating 10 bytes)");
    memory_state.alloc_bytes_since_check = MEM_CHECK_INTERVAL;
    EXPECT_EQ(lalloc(20, 1), nullptr);
    EXPECT_EQ(msg_state.msg_history_count, 1);
    memory_state.oom_reported = 0;  // what the typeahead reader does before waiting
    memory_state.alloc_bytes_since_check = MEM_CHECK_INTERVAL;
    EXPECT_EQ(lalloc(30, 1), nullptr);
    EXPECT_EQ(msg_state.msg_history_count, 2);

    // Without the report flag nothing is shown.
    memory_state.oom_reported = 0;
    memory_state.alloc_bytes_since_check = MEM_CHECK_INTERVAL;
    EXPECT_EQ(lalloc(40, 0), nullptr);
    EXPECT_EQ(msg_state.msg_history_count, 2);
}

TEST_F(Memory, FreeDoesNothingDuringFatalExit)
{
    void *p = mem_alloc(16);
    main_state.exiting_now = 1;
    mem_free(p);  // kept: a second free below must be valid
    main_state.exiting_now = 0;
    mem_free(p);
    mem_free(nullptr);
}

TEST(Strings, TrimTrailingBlanks)
{
    struct { const char *in, *out; } cases[] = {
        {"ab  ", "ab"}, {"ab\\ ", "ab\\ "}, {"ab\x16\t", "ab\x16\t"}, {"   ", " "}, {"", ""}, {"a\t \t", "a"},
    };
    for (auto &c : cases) {
        char_u buf[16];
        std::strcpy(reinterpret_cast<char *>(buf), c.in);
        str_trim_trailing_blanks(buf);
        EXPECT_STREQ(reinterpret_cast<char *>(buf), c.out) << "input '" << c.in << "'";
    }
}

TEST(Strings, CopyMaxAndDupLenPad)
{
    char_u dst[8];
    std::memset(dst, 'x', sizeof dst);
    str_copy_max(3, U("abcdef"), dst);
    EXPECT_STREQ(reinterpret_cast<char *>(dst), "abc");
    str_copy_max(5, U("ab"), dst);
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(dst[i], 0);
    char_u *p = str_dup_len(4, U("abcdef"));
    EXPECT_STREQ(reinterpret_cast<char *>(p), "abcd");
    mem_free(p);
}

// The copies of a pattern of any length, across the pieces the copying
// polls between, are the pattern again and again.
TEST(Strings, RepeatPolledMakesEveryCopy)
{
    struct { size_t len, count; } cases[] = {
        {1, 1}, {1, 3 * BREAK_CHECK_BYTES + 1}, {3, BREAK_CHECK_BYTES}, {7, 5},
        {BREAK_CHECK_BYTES + 7, 3}, {2 * BREAK_CHECK_BYTES, 2},
    };
    for (auto &c : cases) {
        std::vector<char_u> buf(c.len * c.count + 1, 0);
        for (size_t i = 0; i < c.len; ++i)
            buf[i] = static_cast<char_u>('a' + i % 23 + i / 23 % 3);
        ASSERT_EQ(mem_repeat_polled(buf.data(), c.len, c.count), 1);
        size_t bad = 0;
        for (size_t i = c.len; i < c.len * c.count; ++i)
            bad += buf[i] != buf[i % c.len];
        EXPECT_EQ(bad, 0u) << c.len << " bytes " << c.count << " times";
        EXPECT_EQ(buf[c.len * c.count], 0) << "written past the copies";
    }
}

// A pending interrupt stops a fill and a repeat after their first piece.
TEST(Strings, FillAndRepeatStopAtAnInterrupt)
{
    std::vector<char_u> buf(4 * BREAK_CHECK_BYTES, 'x');
    interrupt_flag = 1;
    EXPECT_EQ(mem_fill_polled(buf.data(), ' ', buf.size()), 0);
    EXPECT_EQ(buf[BREAK_CHECK_BYTES - 1], ' ');
    EXPECT_EQ(buf[BREAK_CHECK_BYTES], 'x');
    buf[0] = 'y';
    EXPECT_EQ(mem_repeat_polled(buf.data(), 1, buf.size()), 0);
    EXPECT_EQ(buf[buf.size() - 1], 'x');
    interrupt_flag = 0;
    EXPECT_EQ(mem_fill_polled(buf.data(), '-', buf.size()), 1);
    EXPECT_EQ(buf[buf.size() - 1], '-');
}

TEST(Strings, CopyPartOfOptionValue)
{
    char_u value[] = "a\\,b,  c";
    char_u *cursor = value;
    char_u buf[16];
    EXPECT_EQ(opt_copy_part(sizeof buf, ",", buf, &cursor), 3);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "a,b");
    EXPECT_STREQ(reinterpret_cast<char *>(cursor), "c");

    char_u value2[] = ".x,yz";  // a leading "." is taken whatever the set
    cursor = value2;
    EXPECT_EQ(opt_copy_part(3, ".,", buf, &cursor), 2);  // room for 2 bytes
    EXPECT_STREQ(reinterpret_cast<char *>(buf), ".x");
    EXPECT_STREQ(reinterpret_cast<char *>(cursor), "yz");
}

TEST(Strings, FindAndEscape)
{
    EXPECT_EQ(str_find_char(0, U("abc")), nullptr);
    const char_u *s = U("a.b.c");
    EXPECT_EQ(str_find_last_char('.', s), s + 3);
    EXPECT_EQ(str_find_any_of(s, U("cb")), s + 2);
    EXPECT_EQ(str_differs_len(3, U("ab\0x"), U("ab\0y")), 0);
    EXPECT_EQ(str_differs_len(4, U("ab\0x"), U("ab\0y")), 1);
    char_u *e = str_dup_escaped(U("a b|c"), U(" |"));
    EXPECT_STREQ(reinterpret_cast<char *>(e), "a\\ b\\|c");
    mem_free(e);
    char_u *up = str_dup_upper(U("abZ9"));
    EXPECT_STREQ(reinterpret_cast<char *>(up), "ABZ9");
    mem_free(up);
    EXPECT_TRUE(char_is_whitespace('\v'));
    EXPECT_FALSE(char_is_whitespace(0xA0));
}

}  // namespace

#include "platform/os_services.h"

TEST(SystemMemory, FreeMemoryFigureInRange)
{
    uint32_t free_bytes = os_free_memory();
    EXPECT_GT(free_bytes, MEM_RESERVE);  // a test machine has the reserve
    EXPECT_LE(free_bytes, 0x7FFFFFFFu);  // free / 2048 and sums stay in range
}

// The allocator's own release runs every registered release in order, once
// each however often it was registered, and reports whether any freed.
static std::string release_order;
static int release_a(void) { release_order += "a"; return 0; }
static int release_b(void) { release_order += "b"; return 1; }

TEST_F(Memory, RegisteredCacheReleasesRunInOrder)
{
    EXPECT_EQ(mem_register_cache_release(release_a), OK);
    EXPECT_EQ(mem_register_cache_release(release_b), OK);
    EXPECT_EQ(mem_register_cache_release(release_a), OK);
    release_order.clear();
    EXPECT_EQ(saved_release(), 1);
    EXPECT_NE(release_order.find("ab"), std::string::npos);
    EXPECT_EQ(release_order.find("aba"), std::string::npos);
}

#ifdef JUB_CHECKS
// The test build checks the invariants: a broken one names its condition.
TEST(Invariants, AFailedCheckReportsAndAborts)
{
    grow_array_rec ga = {};
    ga.count = 3;   // more items than room
    EXPECT_DEATH(grow_array_reserve(1, &ga), "invariant failed: ga->count >= 0 && ga->count <= ga->capacity");
}
#endif
