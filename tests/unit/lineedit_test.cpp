// The indent and line-editing primitives and the register store, on a
// buffer of a few lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core_test_support.h"
#include "scratch_buffer.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "editing/register.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/undo.h"

namespace {

using Text = std::vector<std::string>;

// Gives each test one buffer shown in win, with a tabstop of 8 and registers emptied of earlier
// text. The register store and p_ve are global and outlive a test, so saved_ve is taken at
// construction and put back in TearDown.
struct LineEditFixture : ::testing::Test {
    window_rec win{};
    buffer_rec *buf = nullptr;
    char_u *saved_ve = opt_global.p_ve;

    void SetUp() override
    {
        core_test_reset();
        buf = scratch_buffer_open(&win, nullptr);
        ASSERT_NE(buf, nullptr);
        buf->p_tabstop = 8;
        for (auto &r : register_state.reg_slots)   // what an earlier test left is freed
            reg_free_lines(&r);
        reg_init_all();
    }
    void TearDown() override
    {
        for (auto &r : register_state.reg_slots)
            reg_free_lines(&r);
        scratch_buffer_close(buf);
        // A test may leave p_ve pointing at its own string literal, which would change cursor
        // rules for the tests after it.
        opt_global.p_ve = saved_ve;
    }
    void set_text(const Text &t)
    {
        ml_set_line(1, const_cast<char_u *>(U(t[0].c_str())), 1);
        for (size_t i = 1; i < t.size(); ++i)
            ml_insert_line((linenr_t)i, const_cast<char_u *>(U(t[i].c_str())), 0, 0);
    }
    Text text() const
    {
        Text t;
        for (linenr_t l = 1; l <= buf->line_store.line_count; l++)
            t.emplace_back(reinterpret_cast<const char *>(ml_get(buf, l, 0)));
        return t;
    }
};

TEST(Indent, OfText)
{
    // Columns are counted up to the first non-blank: in the first row two spaces reach 2, the tab
    // goes to 8 and the last space makes 9. A text of blanks only counts in full, and blanks after
    // text do not count.
    struct { const char *text; int ts; int indent; } cases[] = {
        {"  \t x", 8, 9}, {"\t\t", 8, 16}, {"", 8, 0}, {"x  ", 8, 0}, {"   \tx", 4, 4}, {" \t", 4, 4},
    };
    for (auto &c : cases)
        EXPECT_EQ(indent_of_text(c.ts, U(c.text)), c.indent) << '"' << c.text << '"';
}

TEST_F(LineEditFixture, SetIndentByTheOptions)
{
    // The expected column is the number of indent bytes written. In the preserveindent row the old
    // indent is 10 columns wide, so it is kept and two spaces bring it to 12. INDENT_INSERT puts
    // four spaces before the old tab instead of replacing it.
    struct {
        const char *before; int size; int flags; int et; int pi; const char *after; int col;
    } cases[] = {
        {"    foo", 8, 0, 0, 0, "\tfoo", 1},
        {"    foo", 8, 0, 1, 0, "        foo", 8},
        {" \t  x", 12, 0, 0, 1, " \t    x", 6},
        {"\tfoo", 4, INDENT_INSERT, 0, 0, "    \tfoo", 4},
        {"\t\tx", 0, 0, 0, 0, "x", 0},
    };
    for (auto &c : cases) {
        set_text({c.before});
        buf->p_expandtab = (int16_t)c.et;
        buf->p_preserveindent = (int16_t)c.pi;
        win.cursor = pos_rec{1, 0, 0};
        EXPECT_TRUE(indent_set_cursor_line(c.size, c.flags)) << c.before;
        EXPECT_EQ(text(), Text{c.after}) << c.before;
        EXPECT_EQ(win.cursor.col, c.col) << c.before;
    }
    buf->p_expandtab = 0;
    buf->p_preserveindent = 0;
    set_text({"\tfoo"});
    // One tab is already 8 columns, so nothing changes and the result is false.
    EXPECT_FALSE(indent_set_cursor_line(8, 0));
}

// A refused undo save leaves the line and the cursor where they were.
TEST_F(LineEditFixture, SetIndentRefusedLeavesTheCursor)
{
    set_text({"    foo"});
    win.cursor = pos_rec{1, 5, 0};
    // INDENT_UNDO asks for an undo save before the line is touched, and a buffer that is not
    // modifiable refuses it.
    buf->p_modifiable = 0;
    EXPECT_FALSE(indent_set_cursor_line(8, INDENT_UNDO | INDENT_CHANGED));
    EXPECT_EQ(text(), Text{"    foo"});
    EXPECT_EQ(win.cursor.col, 5);
}

TEST_F(LineEditFixture, DeleteAtTheEndKeepsTheCursorOnText)
{
    set_text({"abc"});
    win.cursor = pos_rec{1, 2, 0};
    // Two bytes remain, so column 2 would be past the last character and the cursor steps back to
    // 1.
    EXPECT_EQ(line_delete_bytes_at_cursor(1, 1), 1);
    EXPECT_EQ(text(), Text{"ab"});
    EXPECT_EQ(win.cursor.col, 1);

    set_text({"abc"});
    win.cursor = pos_rec{1, 2, 0};
    // With "onemore" the cursor may stand one past the last character, so column 2 stays valid
    // after the same delete.
    opt_global.p_ve = const_cast<char_u *>(U("onemore"));
    EXPECT_EQ(line_delete_bytes_at_cursor(1, 1), 1);
    EXPECT_EQ(win.cursor.col, 2);
    EXPECT_EQ(line_delete_bytes_at_cursor(1, 1), 0);   // nothing under the cursor
}

TEST_F(LineEditFixture, LinesDeletedAndJoined)
{
    set_text({"a", "b", "c", "d"});
    win.cursor = pos_rec{2, 0, 0};
    lines_delete_at_cursor(5, 1);
    EXPECT_EQ(text(), (Text{"a"}));
    EXPECT_EQ(win.cursor.lnum, 1);
    set_text({"ab", "cd"});
    win.cursor = pos_rec{1, 0, 0};
    // No space is put between the lines, and the cursor lands where the second line's text begins,
    // after the two bytes of "ab".
    EXPECT_EQ(line_join_next_raw(), 1);
    EXPECT_EQ(text(), Text{"abcd"});
    EXPECT_EQ(win.cursor.col, 2);
}

// A delete that names a register that cannot be written deletes nothing
// and says so: the change operator then does not start Insert mode.
TEST_F(LineEditFixture, DeleteIntoAnInvalidRegisterFails)
{
    set_text({"one two"});
    oparg_rec op{};
    op.op_kind = OPKIND_DELETE;
    op.reg_name = '!';
    op.start = pos_rec{1, 0, 0};
    op.end = pos_rec{1, 2, 0};
    op.inclusive = 1;
    op.line_count = 1;
    // The range is inclusive and covers "one". The text is compared once after both operators, so
    // neither may have deleted it.
    EXPECT_EQ(op_delete_range(&op), 0);
    op.op_kind = OPKIND_CHANGE;
    EXPECT_EQ(op_change_text(&op), 0);
    EXPECT_EQ(text(), Text{"one two"});
}

TEST_F(LineEditFixture, RegisterTextKinds)
{
    int32_t width = -1;
    // The trailing newline makes the register linewise, and reading it gives that newline back.
    // The string returned is the caller's to free.
    reg_set_from_string('a', -1, 0, U("x\ny\n"));
    EXPECT_EQ(reg_type_of('a', &width), REG_LINEWISE);
    char_u *s = reg_contents_string('a', 0, 0);
    EXPECT_STREQ(reinterpret_cast<char *>(s), "x\ny\n");
    mem_free(s);

    reg_set_from_string('b', -1, 0, U("one"));
    // An upper-case name appends to the lower-case register; characterwise text is joined without
    // a line break.
    reg_set_from_string('B', -1, 0, U("two"));
    s = reg_contents_string('b', 0, 0);
    EXPECT_STREQ(reinterpret_cast<char *>(s), "onetwo");
    mem_free(s);
    // Nothing has been stored in c yet, and 0xFF is the type given for an empty register.
    EXPECT_EQ(reg_type_of('c', &width), 0xFF);

    reg_set_contents('c', U("ab\ncdef"), -1, 0, REG_BLOCKWISE, -1);
    EXPECT_EQ(reg_type_of('c', &width), REG_BLOCKWISE);
    // The block width is kept as one less than the columns covered: the longest line, "cdef",
    // takes 4.
    EXPECT_EQ(width, 3);
}

TEST_F(LineEditFixture, NumberedRegistersShift)
{
    for (const char *t : {"1st", "2nd", "3rd"}) {
        // The shift must come before the write, to move the old text out of register 1. After
        // three rounds 1 holds "3rd", 2 holds "2nd" and 3 holds "1st".
        reg_shift_numbered();
        reg_set_contents('1', U(t), -1, 1, REG_LINEWISE, 0);
    }
    char_u *s = reg_contents_string('3', 0, 0);
    EXPECT_STREQ(reinterpret_cast<char *>(s), "1st\n");
    mem_free(s);
    s = reg_contents_string('1', 0, 0);
    EXPECT_STREQ(reinterpret_cast<char *>(s), "3rd\n");
    mem_free(s);
}

TEST_F(LineEditFixture, RecordingStoresTheKeysAndAtAtNeedsAnEarlierRegister)
{
    EXPECT_EQ(reg_store_text('q', str_dup(U("dw"))), 1);
    // Recording into Q adds to q, so the keys read back as one run.
    EXPECT_EQ(reg_store_text('Q', str_dup(U("j"))), 1);
    char_u *s = reg_contents_string('q', 0, 0);
    EXPECT_STREQ(reinterpret_cast<char *>(s), "dwj");
    mem_free(s);
    // Zero means that no register has been executed yet, so '@' has nothing to repeat.
    register_state.last_exec_reg = 0;
    EXPECT_EQ(reg_execute_contents('@', 0, 0), 0);
    EXPECT_EQ(core_test_last_message(), "E748: No previously used register");
    EXPECT_EQ(reg_execute_contents('%', 0, 0), 0);
    EXPECT_EQ(core_test_last_message(), "E354: Invalid register name: '%'");
}

TEST_F(LineEditFixture, ListItemsAndCinwords)
{
    win.width = 80;
    char_u *saved_flp = buf->p_formatlistpat, *saved_cinw = buf->p_cinwords;
    buf->p_formatlistpat = const_cast<char_u *>(U("^\\s*\\d\\+[\\]:.)}\\t ]\\s*"));
    set_text({"  1. item", "1.", "text"});
    EXPECT_EQ(indent_of_list_item(1), 5);
    EXPECT_EQ(indent_of_list_item(2), -1);
    EXPECT_EQ(indent_of_list_item(3), -1);
    EXPECT_EQ(indent_of_list_item(4), -1);
    buf->p_cinwords = const_cast<char_u *>(U("if,else"));
    // The word must come first after any indent and end there: "else{" matches, while "elsewhere"
    // runs on.
    for (const char *yes : {"if (x)", "  else{", "if"})
        EXPECT_TRUE(cin_starts_with_cinword(U(yes))) << yes;
    for (const char *no : {"iffy", "elsewhere", "x if"})
        EXPECT_FALSE(cin_starts_with_cinword(U(no))) << no;
    buf->p_formatlistpat = saved_flp;
    buf->p_cinwords = saved_cinw;
}

TEST_F(LineEditFixture, ScreenRowsOfLines)
{
    win.width = 80;
    win.height = 24;
    win.options.p_wrap = 1;
    set_text({std::string(200, 'x'), "", std::string(80, 'y')});
    // 200 cells fill rows of 80, 80 and 40. An empty line still takes one row, and exactly 80
    // cells do not spill into a second.
    EXPECT_EQ(line_screen_rows_nofold(&win, 1), 3);
    EXPECT_EQ(line_screen_rows_nofold(&win, 2), 1);
    EXPECT_EQ(line_screen_rows_nofold(&win, 3), 1);
    // Column 79 is the last cell of the first row and column 80 the first cell of the second.
    EXPECT_EQ(line_screen_rows_to_col(1, 79, &win), 1);
    EXPECT_EQ(line_screen_rows_to_col(1, 80, &win), 2);
    EXPECT_EQ(line_screen_rows_to_col(1, 199, &win), 3);
    win.height = 2;
    EXPECT_EQ(line_screen_rows_win(1, 1, &win), 2);
    EXPECT_EQ(line_range_screen_rows(&win, 1, 3), 2 + 1 + 1);
    win.options.p_wrap = 0;
    EXPECT_EQ(line_screen_rows_win(1, 1, &win), 1);
}

// The clipboard's text ends each line with CR LF, except the last line of a
// character-wise register; a newline byte in a line is a NUL there.
TEST_F(LineEditFixture, ClipboardTextHasLineBreaksOfTheSystem)
{
    clipreg_store_text(REG_LINEWISE, nullptr, 4, U("a\nb\n"));
    char_u *text;
    int32_t len;
    // The length counts the added CR bytes, so four bytes stored come back as six.
    EXPECT_EQ(clipreg_get_text(&text, &len, nullptr), REG_LINEWISE);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(text), (size_t)len), "a\r\nb\r\n");
    mem_free(text);
    clipreg_store_text(REG_CHARWISE, nullptr, 3, U("x\ny"));
    EXPECT_EQ(clipreg_get_text(&text, &len, nullptr), REG_CHARWISE);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(text), (size_t)len), "x\r\ny");
    mem_free(text);
    clipreg_clear(nullptr);
    // A cleared register reports -1 instead of a type.
    EXPECT_EQ(clipreg_get_text(&text, &len, nullptr), -1);
}

}  // namespace
