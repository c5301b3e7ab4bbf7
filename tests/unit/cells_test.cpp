// Display cells and virtual columns: Tabs, 'list', unprintable bytes,
// 'showbreak' and 'linebreak', the cursor on a Tab and Visual blocks.
#include <gtest/gtest.h>

#include <string>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/option.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "option_fixture.h"

namespace {

bool set(const char *args)
{
    option_fixture_init();
    std::string text(args);
    return opt_parse_set_args(0, reinterpret_cast<char_u *>(text.data())) == 1;
}

struct cols {
    int start, cursor, end;
};

cols vcols(const char *line, int col)
{
    pos_rec pos{1, static_cast<colnr_t>(col), 0};
    cols c{-1, -1, -1};
    pos_virtual_cols_in_line(current_window, reinterpret_cast<const char_u *>(line), &pos,
                             &c.start, &c.cursor, &c.end);
    return c;
}

const char_u *U(const char *s)
{
    return reinterpret_cast<const char_u *>(s);
}

}  // namespace

TEST(Cells, TabsUnprintableBytesAndList)
{
    ASSERT_TRUE(set("ts=8 nolist lcs=eol:$ isp& dy= sbr= nolbr"));
    typeahead_state.editor_mode = 0x01;
    EXPECT_EQ(char_tab_cells(3, U("\t")), 5);
    EXPECT_EQ(char_tab_cells(8, U("\t")), 8);
    EXPECT_EQ(char_tab_cells(0, U("\001")), 2);
    EXPECT_EQ(char_cells(-('k' + 256 * 'u')), 3);
    EXPECT_EQ(str_cells(U("a\001b")), 4);
    EXPECT_EQ(str_cells_len(2, U("a\001b")), 3);
    EXPECT_EQ(line_cells(U("ab\tc\001")), 11);
    ASSERT_TRUE(set("list"));
    // 'list' without a Tab entry in 'listchars': the Tab shows as ^I.
    EXPECT_EQ(char_tab_cells(3, U("\t")), 2);
    EXPECT_EQ(line_cells(U("ab\tc\001")), 7);
    ASSERT_TRUE(set("lcs=tab:>-"));
    EXPECT_EQ(char_tab_cells(3, U("\t")), 5);
    ASSERT_TRUE(set("nolist lcs=eol:$ ts=4"));
    EXPECT_EQ(char_tab_cells(3, U("\t")), 1);
    ASSERT_TRUE(set("ts=8"));
}

TEST(Cells, VirtualColumnsOfPositions)
{
    ASSERT_TRUE(set("ts=8 nolist lcs=eol:$ sbr= nolbr sel=inclusive"));
    typeahead_state.editor_mode = 0x01;
    // "ab<Tab>c": the Tab covers columns 2..7; in Normal mode the cursor
    // sits on its last cell, in Insert mode on its first.
    cols t = vcols("ab\tc", 2);
    EXPECT_EQ(t.start, 2);
    EXPECT_EQ(t.end, 7);
    EXPECT_EQ(t.cursor, 7);
    EXPECT_EQ(vcols("ab\tc", 3).start, 8);
    typeahead_state.editor_mode = 0x10;
    EXPECT_EQ(vcols("ab\tc", 2).cursor, 2);
    typeahead_state.editor_mode = 0x01;
    // An unprintable byte takes two cells.
    cols u = vcols("a\001b", 1);
    EXPECT_EQ(u.start, 1);
    EXPECT_EQ(u.end, 2);
    EXPECT_EQ(vcols("a\001b", 2).start, 3);
    // An empty line: the NUL counts one cell.
    cols e = vcols("", 0);
    EXPECT_EQ(e.start, 0);
    EXPECT_EQ(e.end, 0);
    // With 'list' the Tab is two cells and the cursor on its first.
    ASSERT_TRUE(set("list"));
    cols l = vcols("ab\tc", 2);
    EXPECT_EQ(l.end, 3);
    EXPECT_EQ(l.cursor, 2);
    ASSERT_TRUE(set("nolist"));
}

TEST(Cells, ShowbreakAndLinebreak)
{
    ASSERT_TRUE(set("ts=8 nolist co=20 wrap sbr=>> nolbr"));
    current_window->width = 20;   // no screen here to give the window the new width
    // The first byte of a continuation line gets the 'showbreak' cells.
    int head = -1;
    EXPECT_EQ(win_char_wrap_cells(20, &head, U("x"), current_window), 3);
    EXPECT_EQ(head, 2);
    EXPECT_EQ(win_char_wrap_cells(5, &head, U("x"), current_window), 1);
    EXPECT_EQ(head, 0);
    // A Tab gains only whole multiples of 'tabstop' (none here).
    EXPECT_EQ(win_char_wrap_cells(20, &head, U("\t"), current_window), 4);
    EXPECT_EQ(head, 2);
    // With 'linebreak' a blank before a word that does not fit fills the
    // rest of the screen line.
    ASSERT_TRUE(set("sbr= lbr"));
    EXPECT_EQ(win_char_wrap_cells(15, nullptr, U(" abcdefgh"), current_window), 5);
    EXPECT_EQ(win_char_wrap_cells(5, nullptr, U(" abc"), current_window), 1);
    ASSERT_TRUE(set("nolbr co=80"));
}
