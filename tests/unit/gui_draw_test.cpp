// Unit tests of the GUI's interpreter of the terminal output codes: the
// output position, highlight and scroll region it leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "core/option_vars.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"

namespace {

// Feeds output codes to the interpreter and checks only the bookkeeping in gui_state: position,
// highlight and scroll region. A code is ESC, "|", up to two numbers with ";" between them, and a
// letter. The fixture starts each test at row 0, column 0 with no highlight and puts the whole
// gui_state back afterwards; within a test, each call goes on from where the last one stopped.
void out(const std::string &s)
{
    gui_output_bytes((int)s.size(), (const char_u *)s.data());
}

class GuiDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gui_state;
        gui_state.char_width = 8;
        gui_state.char_height = 27;
        // The grid takes its size from the options, so tests near the edge must compute their
        // columns from p_co.
        gui_state.text_rows = (int16_t)opt_global.p_lines;
        gui_state.text_columns = (int16_t)opt_global.p_co;
        gui_reset_scroll_region();
        gui_state.out_row = gui_state.out_col = 0;
        gui_state.highlight = 0;
    }
    void TearDown() override { gui_state = saved_; }
    gui_state_rec saved_;
};

}  // namespace

TEST_F(GuiDraw, CursorMotionThenTextAdvancesColumn)
{
    out("\033|10;5Mabc");
    EXPECT_EQ(gui_state.out_row, 10);
    EXPECT_EQ(gui_state.out_col, 8);
}

TEST_F(GuiDraw, HighlightOnAndOff)
{
    // Small numbers are bits: 8 with 2 added is 10, and taking 2 away leaves 8. 70 is a table
    // number and replaces the mask (adding it to 8 would give 78); switching it off leaves 0, not
    // the earlier 8.
    gui_state.highlight = 8;
    out("\033|2h");
    EXPECT_EQ(gui_state.highlight, 10);
    out("\033|2H");
    EXPECT_EQ(gui_state.highlight, 8);
    out("\033|70h");
    EXPECT_EQ(gui_state.highlight, 70);
    out("\033|70H");
    EXPECT_EQ(gui_state.highlight, 0);
}

TEST_F(GuiDraw, ScrollRegionTakesSmallerAndLarger)
{
    // "R" sets rows and "V" columns, and either order of the pair works: 9;3 gives 3 to 9.
    out("\033|9;3R\033|40;2V");
    EXPECT_EQ(gui_state.scroll_top, 3);
    EXPECT_EQ(gui_state.scroll_bottom, 9);
    EXPECT_EQ(gui_state.scroll_left, 2);
    EXPECT_EQ(gui_state.scroll_right, 40);
}

TEST_F(GuiDraw, ControlBytes)
{
    out("\033|3;7M\b");
    EXPECT_EQ(gui_state.out_col, 6);
    // A form feed moves one column right, so two of them go from 6 to 8.
    out("\f\f");
    EXPECT_EQ(gui_state.out_col, 8);
    out("\r");
    EXPECT_EQ(gui_state.out_col, 0);
    out("xy\n");
    EXPECT_EQ(gui_state.out_row, 4);
    EXPECT_EQ(gui_state.out_col, 0);
    // A LF on the region's last row scrolls instead of moving down.
    out("\033|2;4R\033|4;3M\n");
    EXPECT_EQ(gui_state.out_row, 4);
    // Other control bytes and a lone ESC are dropped.
    out("\001\033x");
    // The LF above left column 0, so 1 means that only the "x" was drawn.
    EXPECT_EQ(gui_state.out_col, 1);
}

TEST_F(GuiDraw, TextWrapsAtLastColumn)
{
    // With 80 columns this starts at column 78: "ab" fills the row and "cd" lands on row 3,
    // leaving column 2.
    std::string s = "\033|2;" + std::to_string(opt_global.p_co - 2) + "Mabcd";
    out(s);
    EXPECT_EQ(gui_state.out_row, 3);
    EXPECT_EQ(gui_state.out_col, 2);
}

TEST_F(GuiDraw, UnknownLetterShowsFollowingCharacters)
{
    out("\033|0;0M\033|12q");
    // "12q" drawn as text.
    EXPECT_EQ(gui_state.out_col, 3);
}

TEST_F(GuiDraw, CodeCutOffDropsRestOfChunk)
{
    // The letter is missing, so the digits are neither drawn nor kept for the next call.
    out("\033|0;0M\033|12");
    EXPECT_EQ(gui_state.out_col, 0);
    out("\033|5;");
    EXPECT_EQ(gui_state.out_row, 0);
}

TEST_F(GuiDraw, NumbersBeforeLettersWithoutThemAreIgnored)
{
    // Both letters are known but take no number, so nothing is drawn and the position stays at
    // 4;4.
    out("\033|4;4M\033|7$\033|3s");
    EXPECT_EQ(gui_state.out_row, 4);
    EXPECT_EQ(gui_state.out_col, 4);
}
