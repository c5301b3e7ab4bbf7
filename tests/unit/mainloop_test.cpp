// The interrupt-poll counters, the patch list and the intro version.
#include <gtest/gtest.h>

#include <cstring>

#include "core/main.h"
#include "core/version.h"

// Stands in for the real time, which would otherwise trigger looks by itself; it moves only when
// the test moves it.
static uint64_t fake_ms;
static uint64_t fake_clock(void) { return fake_ms; }

TEST(MainLoop, PollCountersShareOneCounter)
{
    uint64_t (*real_clock)(void) = break_check_clock;
    break_check_clock = fake_clock;
    // Starting at the time of the last look makes the elapsed time zero, so at first only the
    // count matters.
    fake_ms = main_state.interrupt_poll_ms;
    main_state.interrupt_poll_count = 0;
    for (int i = 0; i < 199; ++i)
        break_check_every200();
    EXPECT_EQ(main_state.interrupt_poll_count, 199);
    break_check_every200();
    EXPECT_EQ(main_state.interrupt_poll_count, 0);
    // 150 stays below the first limit, and 1850 more calls of the other function reach 2000
    // because both add to the same count.
    for (int i = 0; i < 150; ++i)
        break_check_every200();
    for (int i = 0; i < 1850; ++i)
        break_check_every2000();
    EXPECT_EQ(main_state.interrupt_poll_count, 0);
    // slow steps: a call BREAK_CHECK_MS after the last look looks again,
    // whatever the count
    break_check_every2000();
    // One millisecond short of the interval, the call is only counted.
    fake_ms += BREAK_CHECK_MS - 1;
    break_check_every2000();
    EXPECT_EQ(main_state.interrupt_poll_count, 2);
    fake_ms += 1;
    break_check_every2000();
    EXPECT_EQ(main_state.interrupt_poll_count, 0);
    EXPECT_EQ(main_state.interrupt_poll_ms, fake_ms);
    break_check_clock = real_clock;
}

TEST(Version, PatchListAndIntroVersion)
{
    EXPECT_EQ(version_highest_patch(), 30);
    EXPECT_TRUE(version_has_patch(1));
    EXPECT_TRUE(version_has_patch(30));
    EXPECT_FALSE(version_has_patch(31));
    EXPECT_FALSE(version_has_patch(0));
    // The last number is the highest patch, so a new patch changes both expectations.
    EXPECT_STREQ(version_intro_text(), "7.0.30");
    EXPECT_NE(std::strstr(version_line(), " 7.0 (2006 May 7, compiled "), nullptr);
}
