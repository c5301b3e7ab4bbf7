// Option values as the listing shows them, and which values count as the
// default (the one 'compatible' selects).
#include <gtest/gtest.h>

#include <string>

#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "option_fixture.h"

namespace {

// Renders the row through opt_value_to_text, which leaves its text in name_buffer, and copies that
// into a string, so a result survives the next call.
std::string value_text(int row, int opt_flags = 0)
{
    option_fixture_init();
    opt_value_to_text(opt_flags, row);
    return reinterpret_cast<const char *>(name_buffer);
}

}  // namespace

TEST(OptionShow, DefaultFollowsCompatible)
{
    option_fixture_init();
    // opt_global outlives this test, so the setting is kept here and put back on the last line.
    int16_t save_cp = opt_global.p_cp;
    struct {
        int row;
        int16_t cp;
        int32_t value;
        int is_default;
    } cases[] = {
        {OPT_IDX_HISTORY, 0, 20, 1}, {OPT_IDX_HISTORY, 0, 0, 0},
        {OPT_IDX_HISTORY, 1, 0, 1},  {OPT_IDX_HISTORY, 1, 20, 0},
        {OPT_IDX_MORE, 0, 1, 1},     {OPT_IDX_MORE, 1, 1, 0},
    };
    for (auto &c : cases) {
        opt_global.p_cp = c.cp;
        // The value goes in by address and its type follows the option: 16 bits for the switch
        // 'more', 32 bits for the number 'history'.
        if (c.row == OPT_IDX_MORE) {
            int16_t v = static_cast<int16_t>(c.value);
            EXPECT_EQ(opt_is_default_value(c.row, &v), c.is_default) << c.cp;
        } else {
            EXPECT_EQ(opt_is_default_value(c.row, &c.value), c.is_default) << c.cp;
        }
    }
    opt_global.p_cp = 1;
    // For a string option the argument is the address of the text pointer, not the text itself.
    char_u *text = const_cast<char_u *>(reinterpret_cast<const char_u *>("aABceFs"));
    EXPECT_FALSE(opt_is_default_value(OPT_IDX_CPOPTIONS, &text));
    opt_global.p_cp = 0;
    EXPECT_TRUE(opt_is_default_value(OPT_IDX_CPOPTIONS, &text));
    EXPECT_TRUE(opt_is_default_value(OPT_IDX_CPOPTIONS, nullptr));
    opt_global.p_cp = save_cp;
}

TEST(OptionShow, WildcharAsKeyNameOrCharacter)
{
    int32_t save_wc = opt_global.p_wc;
    struct {
        int32_t value;
        const char *text;
    } cases[] = {{9, "<Tab>"}, {27, "<Esc>"}, {26, "^Z"}, {'x', "x"}};
    for (auto &c : cases) {
        opt_global.p_wc = c.value;
        EXPECT_EQ(value_text(OPT_IDX_WILDCHAR), c.text) << c.value;
    }
    opt_global.p_wc = save_wc;
    // The same 9 that shows as <Tab> from p_wc must be refused when it sits in another variable.
    int key = 0;
    int32_t other = 9;
    EXPECT_FALSE(opt_wildchar_as_key(&other, &key));
}
