// Unit tests of the typed-input buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/input.h"

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override { ui_input_clear(); }
    void TearDown() override { ui_input_clear(); }
    void fill(int n)
    {
        std::string s((size_t)n, 'a');
        ui_input_append(n, (const char_u *)s.data());
    }
};

}  // namespace

TEST_F(Input, AppendIsAllOrNothing)
{
    fill(250);
    EXPECT_TRUE(ui_input_nearly_full());
    fill(7);
    EXPECT_EQ(input_state.ui_input_len, 250);
    fill(6);
    EXPECT_EQ(input_state.ui_input_len, 256);
}

TEST_F(Input, TakeMovesFromTheFront)
{
    ui_input_append(5, (const char_u *)"abcde");
    char_u out[8] = {};
    EXPECT_EQ(ui_input_take(3, out), 3);
    EXPECT_EQ(std::string((const char *)out, 3), "abc");
    EXPECT_EQ(input_state.ui_input_len, 2);
    EXPECT_EQ(std::string((const char *)input_state.ui_input_buf, 2), "de");
}

TEST_F(Input, ByteCsiIsStoredEscapedOrNotAtAll)
{
    const char_u b[] = {'x', 155, 'y'};
    ui_input_append_escaped(3, b);
    const char_u want[] = {'x', 155, 253, 79, 'y'};
    ASSERT_EQ(input_state.ui_input_len, 5);
    EXPECT_EQ(memcmp(input_state.ui_input_buf, want, 5), 0);

    // Nearly full: the 155 does not fit with its escape, so it is not
    // stored at all, and the byte after it still is.
    ui_input_clear();
    fill(254);
    ui_input_append_escaped(2, (const char_u *)"\x9b" "z");
    EXPECT_EQ(input_state.ui_input_len, 255);
    EXPECT_EQ(input_state.ui_input_buf[254], 'z');
}

// Input given back after a nested command goes in front of what was
// typed meanwhile and not read: no key is lost or moved, also when the two
// together are more than the buffer holds; an interrupt typed meanwhile
// drops the saved input as it drops what was typed before it.
TEST_F(Input, RestorePutsSavedInputBeforeWhatCameMeanwhile)
{
    ui_input_append(3, (const char_u *)"abc");
    ui_saved_input_rec *rec = ui_input_save();
    EXPECT_TRUE(ui_input_is_empty());
    ui_input_append(2, (const char_u *)"xy");
    ui_input_restore(rec);
    EXPECT_EQ(input_state.ui_input_len, 5);
    EXPECT_EQ(std::string((const char *)input_state.ui_input_buf, 5), "abcxy");
    ui_input_restore(nullptr);

    ui_input_clear();
    std::string want;
    for (int i = 0; i < 500; ++i)
        want += (char)('a' + i % 26);
    ui_input_append(250, (const char_u *)want.data());
    rec = ui_input_save();
    ui_input_append(250, (const char_u *)want.data() + 250);
    ui_input_restore(rec);
    EXPECT_TRUE(ui_input_nearly_full());
    // a key that comes while input is held goes after it
    ui_input_append(1, (const char_u *)"!");
    // saved again (nested twice) and given back
    rec = ui_input_save();
    ui_input_restore(rec);
    std::string got;
    char_u out[100];
    for (int n; (n = ui_input_take(100, out)) > 0;)
        got.append((const char *)out, (size_t)n);
    EXPECT_EQ(got, want + "!");
    EXPECT_EQ(input_state.held_len, 0);

    ui_input_append(2, (const char_u *)"ab");
    rec = ui_input_save();
    ui_input_break_typed(0);
    ui_input_append(1, (const char_u *)"z");
    ui_input_restore(rec);
    ASSERT_EQ(input_state.ui_input_len, 2);
    EXPECT_EQ(std::string((const char *)input_state.ui_input_buf, 2), "\003z");
    interrupt_flag = 0;
}

// An interrupt drops what was typed before its CTRL-C and the CTRL-C
// itself; what was typed after it is kept, also when the drop is asked for
// again while the interrupt lasts.
TEST_F(Input, InterruptKeepsWhatWasTypedAfterItsKey)
{
    int16_t saved = interrupt_flag;
    ui_input_append(2, (const char_u *)"xy");
    ui_input_break_typed(0);
    EXPECT_EQ(interrupt_flag, 1);
    ui_input_append(3, (const char_u *)"abc");
    ui_input_drop_for_break(0);
    ASSERT_EQ(input_state.ui_input_len, 3);
    EXPECT_EQ(std::string((const char *)input_state.ui_input_buf, 3), "abc");
    ui_input_drop_for_break(0);
    EXPECT_EQ(input_state.ui_input_len, 3);

    // a read takes the CTRL-C alone (the typeahead it goes to is dropped
    // whole); once the interrupt is over, nothing is marked
    ui_input_break_over();
    EXPECT_EQ(input_state.break_key, UI_BREAK_NONE);
    ui_input_clear();
    ui_input_break_typed(0);
    ui_input_append(2, (const char_u *)"de");
    char_u out[4];
    EXPECT_EQ(ui_input_take(4, out), 1);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(input_state.break_key, UI_BREAK_TAKEN);
    EXPECT_EQ(ui_input_take(4, out), 2);
    interrupt_flag = saved;
}
