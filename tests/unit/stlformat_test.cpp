// The status-line format: items, flags joining, groups with widths, the
// cut and the fill to a maximum width, the highlight and tab-page tables,
// and formats with more items than the item table holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core_test_support.h"
#include "display/statusline.h"
#include "editing/typeahead.h"
#include "option_fixture.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

namespace {

// Fixture that renders formats for a real two-line buffer in an 80-column window. SetUp makes both
// current, fmt() renders into out and fills the two tables, and table() turns one of them into
// offsets. Each fmt() call overwrites out, hl and tabs, so a table has to be read before the next
// call.
class StlFormat : public ::testing::Test {
  protected:
    buffer_rec buf{};
    window_rec win{};
    buffer_rec *save_buf = nullptr;
    window_rec *save_win = nullptr;
    int16_t save_mode = 0;
    hl_item_rec hl[STL_MAX_ITEMS];
    hl_item_rec tabs[STL_MAX_ITEMS];
    char_u out[256];

    void SetUp() override
    {
        option_fixture_init();
        core_test_reset();
        save_buf = current_buffer;
        save_win = current_window;
        save_mode = typeahead_state.editor_mode;
        buf.p_fileformat = const_cast<char_u *>(U("unix"));
        buf.start_fileformat = 'u';
        buf.p_tabstop = 8;
        buf.p_modifiable = 1;
        buf.number = 3;
        // The line calls below take no buffer and work on the current one, so this has to be set
        // before them.
        current_buffer = &buf;
        ASSERT_EQ(ml_create(&buf), 1);
        ASSERT_EQ(ml_insert_line(0, const_cast<char_u *>(U("one")), 0, 0), 1);
        ASSERT_EQ(ml_insert_line(1, const_cast<char_u *>(U("\ttwo")), 0, 0), 1);
        ASSERT_EQ(ml_remove_line(3, 0), 1);
        buf.full_name = const_cast<char_u *>(U("/nowhere/dir/name.txt"));
        buf.display_name = const_cast<char_u *>(U("dir/name.txt"));
        win.buffer = &buf;
        win.width = 80;
        win.height = 20;
        win.topline = 1;
        // One past the last line: with topline 1 the whole buffer is visible, which gives "All"
        // for %P.
        win.bottom_line = 3;
        win.cursor = {2, 1, 0};
        current_window = &win;
        typeahead_state.editor_mode = MODE_NORMAL;
    }
    void TearDown() override
    {
        // The names are string literals, which must not be freed, so they are taken out before the
        // buffer is closed.
        buf.full_name = buf.display_name = nullptr;
        ml_close_buffer(&buf, 1);
        current_buffer = save_buf;
        current_window = save_win;
        typeahead_state.editor_mode = save_mode;
        statusline_state.print_page_number = 0;
    }
    std::string fmt(const char *f, int maxwidth = 0, int fill = 0, int *width = nullptr)
    {
        int w = stl_render_format(&win, out, sizeof out, U(f), 0, fill, maxwidth, hl, tabs);
        if (width != nullptr)
            *width = w;
        return reinterpret_cast<char *>(out);
    }
    // Pairs of offset in out and highlight or tab number, up to the entry whose start is null.
    std::vector<std::pair<int, int>> table(const hl_item_rec *t) const
    {
        std::vector<std::pair<int, int>> v;
        for (; t->start != nullptr; t++)
            v.emplace_back(static_cast<int>(t->start - out), t->userhl);
        return v;
    }
};

TEST_F(StlFormat, Items)
{
    statusline_state.print_page_number = 7;
    // Worked for the cursor on the 't' of "\ttwo": %c is 2, %v is 9 because the tab fills columns
    // 1 to 8, %o is 6 (4 bytes for "one" and its line end, then the second byte), and %b is 116,
    // hexadecimal 74.
    struct { const char *format, *expect; } cases[] = {
        {"%f|%F|%t", "dir/name.txt|/nowhere/dir/name.txt|name.txt"},
        {"%l/%L %c %v%V %n %o %O %b %B", "2/2 2 9-9 3 6 6 116 74"},
        {"%05l|%-3c|%3c|%p %P %N", "00002|2  |  2|100 All 7"},
        {"x%%", "x%"},
        {"a%Qb", "ab"},                 // not an item
    };
    for (auto &c : cases)
        EXPECT_EQ(fmt(c.format), c.expect) << c.format;
    win.cursor.col = 0;
    EXPECT_EQ(fmt("%c%V"), "1-8") << "on a tab: its last screen column";
}

TEST_F(StlFormat, FlagsJoinTheirNeighbours)
{
    buf.is_help = 1;
    buf.p_readonly = 1;
    buf.modified = 1;
    EXPECT_EQ(fmt("%h%m%r"), "[Help][+][RO]");
    // The upper-case flags bring a comma along, which is dropped when no text stands before them;
    // after a file name, as in the next check, it stays.
    EXPECT_EQ(fmt("%H%M%R"), "HLP,+,RO");
    EXPECT_EQ(fmt("%t%R"), "name.txt,RO");
    buf.p_modifiable = 0;
    EXPECT_EQ(fmt("%h%m%r"), "[Help][+-][RO]");
    EXPECT_EQ(fmt("%H%M%R"), "HLP,+-,RO");
    buf.is_help = buf.p_readonly = buf.modified = 0;
    buf.p_modifiable = 1;
    EXPECT_EQ(fmt("<%h%m%r%w>"), "<>");
}

TEST_F(StlFormat, GroupsKeepTheirWidths)
{
    EXPECT_EQ(fmt("[%-10.20(%t%m%)]"), "[name.txt  ]");
    EXPECT_EQ(fmt("[%10.20(%t%m%)]"), "[  name.txt]");
    buf.display_name = const_cast<char_u *>(U("a/very/long/directory/name.txt"));
    // The name is 30 wide and the group allows 20: '<' and the last 19 characters remain.
    EXPECT_EQ(fmt("[%-10.20(%f%m%)]"), "[</directory/name.txt]");
    // A group whose items all produced nothing disappears with its text.
    EXPECT_EQ(fmt("a%(<%m%r>%)b"), "ab");
    EXPECT_EQ(fmt("a%(<%l>%)b"), "a<2>b");
}

TEST_F(StlFormat, CutAndFilledToTheMaximumWidth)
{
    buf.display_name = const_cast<char_u *>(U("a/very/long/directory/name.txt"));
    int width = 0;
    // The whole is 33 wide, 30 for the name and 3 for "2,2". Cut to 20, it loses 14 characters at
    // the %< and gains the '<'; nothing is left for %= to fill.
    EXPECT_EQ(fmt("%<%f%=%l,%c", 20, 0, &width), "<rectory/name.txt2,2");
    EXPECT_EQ(width, 20);
    EXPECT_EQ(fmt("abcdefghij%<xyz", 5), "abcd>") << "the part before the cut point is too wide";
    // The text before %< stays, so of the 5 columns "ab" and '<' take 3 and the last two
    // characters the rest.
    EXPECT_EQ(fmt("ab%<cdefghij", 5), "ab<ij");
    EXPECT_EQ(fmt("a%=b", 6, '-', &width), "a----b");
    EXPECT_EQ(width, 6);
    statusline_state.print_page_number = 123456;
    // A number too wide for its field keeps its leading digits, then '>' and how many digits were
    // dropped: 12, with 3456 left out.
    EXPECT_EQ(fmt("%.4N"), "12>4");
    EXPECT_EQ(fmt("%.6N"), "123456");
}

TEST_F(StlFormat, HighlightAndTabPageTables)
{
    EXPECT_EQ(fmt("ab%1*cd%#NoSuchGroup#ef%*g%12*"), "abcdefg");
    // The unknown group at offset 4 and the plain %* at 6 both give 0, while %12* gives 1.
    EXPECT_EQ(table(hl), (std::vector<std::pair<int, int>>{{2, 1}, {4, 0}, {6, 0}, {7, 1}}));
    EXPECT_EQ(fmt("%1Ta%2Tb%X%5Xc%T"), "abc");
    // %X without a number closes the tab page of the %2T before it, hence -2; %5X names its own.
    // Closing entries are negative, and %T ends the labels with 0.
    EXPECT_EQ(table(tabs), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, -2}, {2, -5}, {3, 0}}));
    // Items cut away by the maximum width leave the tables.
    EXPECT_EQ(fmt("abcdef%1*gh", 4), "abc>");
    EXPECT_TRUE(table(hl).empty());
}

TEST_F(StlFormat, FormatsLongerThanTheItemTable)
{
    std::string many;
    for (int i = 0; i < 500; i++)
        many += "%1*%l";
    std::string got = fmt(many.c_str(), 60);
    EXPECT_LE(got.size(), 60u);
    // Strictly less, because the entry with the null start that ends the table needs a place too.
    EXPECT_LT(table(hl).size(), static_cast<size_t>(STL_MAX_ITEMS));
    std::string nested = std::string(200, '%');
    // Every second '%' becomes '(', which makes 100 nested group starts around a single "x".
    for (size_t i = 1; i < nested.size(); i += 2)
        nested[i] = '(';
    nested += "x";
    for (int i = 0; i < 100; i++)
        nested += "%)";
    got = fmt(nested.c_str());
    // Either "x" or nothing is accepted; what counts is that the deep nesting ends without stray
    // text.
    EXPECT_LE(got.size(), 1u);
    // A long literal text fills the buffer and no more.
    std::string text(1000, 'z');
    // 255 characters, as the last of the 256 bytes holds the terminating NUL.
    EXPECT_EQ(fmt(text.c_str()).size(), sizeof out - 1);
}

} // namespace
