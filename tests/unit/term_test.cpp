// Unit tests of the builtin terminals and selecting them.
#include <gtest/gtest.h>

#include <string>

#include "core/msgscroll.h"
#include "core/main.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/keycodes.h"
#include "display/term.h"
#include "display/termout.h"
#include "platform/gui.h"

namespace {

// Selects builtin terminals by name and checks the codes this leaves in the shared table
// termout_state.term_codes. Before each test the fixture saves that table and the screen, option
// and GUI values around it, then empties every slot, because selecting a terminal fills empty
// slots and leaves a user's code alone. Tests set gui_state.in_use or startup_state first, call
// term_set_by_name, then read slots through code(). TearDown puts the saved values back, so no
// test sees another's terminal.
class Term : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pointers are saved, not the strings, so TearDown gives each slot back the very string it
        // had.
        for (int i = 0; i < TC_COUNT; ++i) {
            saved_[i] = termout_state.term_codes[i];
            termout_state.term_codes[i] = opt_empty_value;
        }
        saved_in_use_ = gui_state.in_use;
        saved_state_ = main_state.startup_state;
        saved_full_screen_ = termout_state.full_screen_active;
        saved_columns_ = opt_global.p_co;
        saved_lines_ = opt_global.p_lines;
        saved_showcmd_ = opt_derived.showcmd_column;
        saved_ruler_ = opt_derived.ruler_column;
        main_state.startup_state = 1;
    }
    void TearDown() override
    {
        for (int i = 0; i < TC_COUNT; ++i)
            termout_state.term_codes[i] = saved_[i];
        gui_state.in_use = saved_in_use_;
        main_state.startup_state = saved_state_;
        termout_state.full_screen_active = saved_full_screen_;
        // Selecting a terminal sizes the screen.
        opt_global.p_co = saved_columns_;
        opt_global.p_lines = saved_lines_;
        opt_derived.showcmd_column = saved_showcmd_;
        opt_derived.ruler_column = saved_ruler_;
        term_key_codes_free();
    }
    std::string code(int slot) { return (const char *)termout_state.term_codes[slot]; }
    char_u *saved_[TC_COUNT];
    int16_t saved_in_use_, saved_state_, saved_full_screen_, saved_showcmd_, saved_ruler_;
    int32_t saved_columns_, saved_lines_;
};

}  // namespace

TEST_F(Term, BuiltinGuiAndGuiGiveTheSameCodes)
{
    gui_state.in_use = 1;   // the GUI comes up
    ASSERT_EQ(term_set_by_name((const char_u *)"builtin_gui"), 1);
    // These are copies of the text, so they stay comparable after the slots are emptied below.
    std::string cm = code(TC_CM), ce = code(TC_CE), me = code(TC_ME);
    EXPECT_EQ(cm, "\033|%d;%dM");
    EXPECT_EQ(ce, "\033|$");
    EXPECT_EQ(me, "\033|31H");
    EXPECT_EQ(code(TC_ND), "\f");
    // Without emptying the slots again, the codes of the first selection would stay and the
    // comparison would hold whatever "gui" supplied.
    for (int i = 0; i < TC_COUNT; ++i)
        termout_state.term_codes[i] = opt_empty_value;
    ASSERT_EQ(term_set_by_name((const char_u *)"gui"), 1);
    EXPECT_EQ(code(TC_CM), cm);
    EXPECT_EQ(code(TC_CE), ce);
    EXPECT_EQ(code(TC_ME), me);
    EXPECT_TRUE(term_is_gui_name((const char_u *)"gui"));
    EXPECT_FALSE(term_is_gui_name((const char_u *)"dumb"));
}

TEST_F(Term, UserCodesSurviveAndEmptySlotsAreFilled)
{
    gui_state.in_use = 0;
    // Set before the selection, so the slot is no longer empty when "dumb" is applied.
    termout_state.term_codes[TC_CM] = (char_u *)"user";
    ASSERT_EQ(term_set_by_name((const char_u *)"dumb"), 1);
    EXPECT_EQ(code(TC_CM), "user");
    EXPECT_EQ(code(TC_CL), "\f");
    // Without the GUI the Backspace and Delete keys get their codes.
    EXPECT_STREQ((const char *)term_find_code_by_name((const char_u *)"kb"), "\b");
    EXPECT_STREQ((const char *)term_find_code_by_name((const char_u *)"kD"), "\177");
}

TEST_F(Term, UnknownNameListsTheBuiltinTerminals)
{
    main_state.startup_state = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(term_set_by_name((const char_u *)"vt100"), 0);
    // The comma operator runs the flush first, so message text still buffered is part of the
    // capture.
    std::string err = (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_NE(err.find("'vt100' not known. Available builtin terminals are:"), std::string::npos);
    EXPECT_NE(err.find("    gui\r\n"), std::string::npos);
    EXPECT_NE(err.find("    dumb\r\n"), std::string::npos);
    // An unknown name yields an entry with a null text, not a null pointer.
    EXPECT_EQ(term_find_builtin((const char_u *)"vt100")->text, nullptr);
}
