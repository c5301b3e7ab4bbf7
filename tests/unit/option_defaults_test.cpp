// Start-up defaults: every option gets a usable value, string values are
// never NULL, and the derived settings follow the defaults.
#include <gtest/gtest.h>

#include <cstring>

#include "core/charclass.h"
#include "core/option.h"
#include "core/option_intern.h"
#include "option_fixture.h"

TEST(OptionDefaults, EveryStringHasAValueAfterStartUp)
{
    option_fixture_init();
    for (int row = 0; opt_table[row].name != nullptr; ++row) {
        if (!(opt_table[row].flags & OPT_STRING) || opt_table[row].value == nullptr)
            continue;
        char_u **v = static_cast<char_u **>(get_varp(row));
        ASSERT_NE(v, nullptr) << opt_table[row].name;
        EXPECT_NE(*v, nullptr) << opt_table[row].name;
    }
    EXPECT_EQ(p_cp, 0);
    EXPECT_EQ(p_ts, 8);
    EXPECT_STREQ(reinterpret_cast<char *>(p_ff), "unix");
    EXPECT_STREQ(reinterpret_cast<char *>(current_buffer->p_fileformat), "unix");
    EXPECT_EQ(current_buffer->p_tabstop, 8);
    EXPECT_EQ(current_buffer->p_autoread, -1);
    EXPECT_EQ(current_window->options.p_wrap, 1);
    EXPECT_EQ(current_window->options_global.p_wrap, 1);
    EXPECT_STREQ(reinterpret_cast<char *>(current_window->options.p_foldmethod), "manual");
}

TEST(OptionDefaults, NocompatibleGivesSecondDefaultsButKeepsWhatWasSet)
{
    option_fixture_init();
    opt_set_compatible_from_arg(1);
    opt_table[OPT_IDX_COMPATIBLE].flags &= ~OPT_WAS_SET;
    p_hi = 5;
    opt_table[OPT_IDX_HISTORY].flags |= OPT_WAS_SET;
    opt_nocompatible_for_init_file(nullptr, nullptr);
    EXPECT_EQ(p_cp, 0);
    EXPECT_EQ(p_hi, 5);
    EXPECT_EQ(p_wc, 9);
    EXPECT_STREQ(reinterpret_cast<char *>(p_cpo), "aABceFs");
    EXPECT_STREQ(reinterpret_cast<char *>(p_qo), "'20,<50,s10,h");
    opt_table[OPT_IDX_HISTORY].flags &= ~OPT_WAS_SET;
    opt_set_compatible_from_arg(1);
    EXPECT_EQ(p_hi, 0);
    EXPECT_STREQ(reinterpret_cast<char *>(p_cpo),
                 "aAbBcCdDeEfFgHiIjJkKlLmMnoOpPqrRsStuvwWxXyZ$!%*-+<>");
    opt_set_compatible_from_arg(0);
    EXPECT_EQ(p_hi, 20);
    opt_table[OPT_IDX_COMPATIBLE].flags &= ~OPT_WAS_SET;
}
