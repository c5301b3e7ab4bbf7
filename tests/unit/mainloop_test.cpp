// The interrupt-poll counters, the patch list and the intro version.
#include <gtest/gtest.h>

#include <cstring>

#include "core/main.h"
#include "core/version.h"

TEST(MainLoop, PollCountersShareOneCounter)
{
    main_state.interrupt_poll_count = 0;
    for (int i = 0; i < 199; ++i)
        break_check_every200();
    EXPECT_EQ(main_state.interrupt_poll_count, 199);
    break_check_every200();
    EXPECT_EQ(main_state.interrupt_poll_count, 0);
    for (int i = 0; i < 150; ++i)
        break_check_every200();
    for (int i = 0; i < 1850; ++i)
        break_check_every2000();
    EXPECT_EQ(main_state.interrupt_poll_count, 0);
}

TEST(Version, PatchListAndIntroVersion)
{
    EXPECT_EQ(version_highest_patch(), 30);
    EXPECT_TRUE(version_has_patch(1));
    EXPECT_TRUE(version_has_patch(30));
    EXPECT_FALSE(version_has_patch(31));
    EXPECT_FALSE(version_has_patch(0));
    EXPECT_STREQ(version_intro_text(), "7.0.30");
    EXPECT_NE(std::strstr(version_line(), " 7.0 (2006 May 7, compiled "), nullptr);
}
