// The cursor and column helpers: stepping over line ends, moving to a
// screen column (with virtual editing and padding) and keeping the cursor
// inside its line.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "core/option_vars.h"
#include "core_test_support.h"
#include "display/cursor.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "option_fixture.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

namespace {

class CursorCol : public ::testing::Test {
  protected:
    buffer_rec buf{};
    window_rec win{};
    buffer_rec *save_buf = nullptr;
    window_rec *save_win = nullptr;
    uint16_t save_ve = 0;
    int16_t save_mode = 0;

    void SetUp() override
    {
        option_fixture_init();
        core_test_reset();
        save_buf = current_buffer;
        save_win = current_window;
        save_ve = opt_derived.virtualedit_flags;
        save_mode = typeahead_state.editor_mode;
        buf.p_fileformat = const_cast<char_u *>(U("unix"));
        buf.p_tabstop = 8;
        current_buffer = &buf;
        ASSERT_EQ(ml_create(&buf), 1);
        win.buffer = &buf;
        win.width = 80;
        win.height = 20;
        win.options.p_wrap = 1;
        win.cursor = {1, 0, 0};
        current_window = &win;
        typeahead_state.editor_mode = MODE_NORMAL;
    }
    void TearDown() override
    {
        ml_close_buffer(&buf, 1);
        mem_free(buf.change_list);
        current_buffer = save_buf;
        current_window = save_win;
        opt_derived.virtualedit_flags = save_ve;
        typeahead_state.editor_mode = save_mode;
    }
    void lines(std::initializer_list<const char *> text)
    {
        linenr_t n = 0;
        for (const char *t : text)
            ASSERT_EQ(ml_insert_line(n++, const_cast<char_u *>(U(t)), 0, 0), 1);
        ASSERT_EQ(ml_remove_line(n + 1, 0), 1);
    }
    std::string at(const pos_rec &p) const { return std::to_string(p.lnum) + ":" + std::to_string(p.col); }
    std::string line(linenr_t l) { return reinterpret_cast<char *>(ml_get_in_curbuf(l)); }
};

TEST_F(CursorCol, StepsOverLineEnds)
{
    lines({"ab", "", "cd"});
    pos_rec p = {1, 1, 0};
    EXPECT_EQ(pos_next_char(&p), 2);   // onto the NUL
    EXPECT_EQ(pos_next_char(&p), 1);
    EXPECT_EQ(at(p), "2:0");
    p = {1, 1, 0};
    EXPECT_EQ(pos_next_char_skip_eol(&p), 1);   // a line end is no position
    EXPECT_EQ(at(p), "2:0");
    p = {3, 0, 0};
    EXPECT_EQ(pos_prev_char_skip_eol(&p), 1);   // the empty line is one
    EXPECT_EQ(at(p), "2:0");
    p = {2, 0, 0};
    EXPECT_EQ(pos_prev_char_skip_eol(&p), 0);
    EXPECT_EQ(at(p), "1:1");
    p = {1, 0, 0};
    EXPECT_EQ(pos_prev_char(&p), -1);
    p = {3, 2, 0};
    EXPECT_EQ(pos_next_char(&p), -1);
}

TEST_F(CursorCol, ScreenColumnsOfTabsAndShortLines)
{
    lines({"\tabc", ""});
    static const struct {
        int vcol, col, ok;
    } cases[] = {{0, 0, 1}, {3, 0, 0}, {7, 0, 0}, {8, 1, 1}, {10, 3, 1}, {100, 3, 0}};   // inside the Tab: on it, but short
    for (const auto &c : cases) {
        win.cursor = {1, 0, 0};
        EXPECT_EQ(cursor_to_vcol(c.vcol), c.ok) << c.vcol;
        EXPECT_EQ(win.cursor.col, c.col) << c.vcol;
    }
    win.cursor = {2, 0, 0};
    cursor_to_vcol(5);   // an empty line: column 0
    EXPECT_EQ(win.cursor.col, 0);
    cursor_clamp_col();
    EXPECT_EQ(win.cursor.col, 0);
}

TEST_F(CursorCol, PaddingSplitsATabWithVirtualEditing)
{
    lines({"0123456789abcdef\tX"});
    opt_derived.virtualedit_flags = VE_ALL;
    EXPECT_EQ(cursor_to_vcol_padded(20), 1);
    EXPECT_EQ(line(1), "0123456789abcdef        X");
    EXPECT_EQ(win.cursor.col, 20);
    EXPECT_EQ(ml_get_cursor_line()[win.cursor.col], ' ');
}

TEST_F(CursorCol, TheEndOfLineWithPaddingSetsTheWantedColumn)
{
    std::string text(30, 'x');
    lines({text.c_str()});
    win.wanted_col = 3;
    cursor_to_vcol(MAXCOL);   // neither padding nor virtual editing
    EXPECT_EQ(win.wanted_col, 3);
    cursor_to_vcol_padded(MAXCOL);
    EXPECT_EQ(win.wanted_col, 29);
    EXPECT_EQ(win.cursor.col, 29);
    typeahead_state.editor_mode = MODE_INSERT;
    cursor_to_vcol_padded(MAXCOL);
    EXPECT_EQ(win.wanted_col, 30);
    EXPECT_EQ(win.cursor.col, 30);
}

TEST_F(CursorCol, TheCursorStaysOnItsLine)
{
    lines({"abc"});
    win.cursor = {5, 9, 0};
    cursor_clamp();
    EXPECT_EQ(at(win.cursor), "1:2");   // Normal mode: on the last character
    win.cursor.col = 9;
    typeahead_state.editor_mode = MODE_INSERT;
    cursor_clamp_col();
    EXPECT_EQ(win.cursor.col, 3);       // Insert mode: after it
    typeahead_state.editor_mode = MODE_NORMAL;
    cursor_back_from_eol();
    EXPECT_EQ(win.cursor.col, 2);
}

// The part of a line inside a Visual block of screen columns 2 to 4.
TEST_F(CursorCol, BlockLinesWithATabAndAShortLine)
{
    lines({"\tabc", "ab", "abcdefgh"});
    oparg_rec op{};
    op.block_start_vcol = 2;
    op.block_end_vcol = 4;
    op.inclusive = 1;
    op.op_kind = OPKIND_DELETE;
    block_line_rec bd{};
    block_line_prepare(&op, &bd, 1, 1);   // the Tab goes, five blanks come
    EXPECT_EQ(bd.lead_pad, 2);
    EXPECT_EQ(bd.tail_pad, 3);
    EXPECT_EQ(bd.text_col, 0);
    EXPECT_EQ(bd.text_len, 1);
    EXPECT_TRUE(bd.in_one_char);
    block_line_prepare(&op, &bd, 3, 1);   // plain text: the three characters
    EXPECT_EQ(bd.text_col, 2);
    EXPECT_EQ(bd.text_len, 3);
    EXPECT_EQ(bd.lead_pad + bd.tail_pad, 0);
    op.op_kind = OPKIND_YANK;
    block_line_prepare(&op, &bd, 1, 0);   // three blanks are copied
    EXPECT_EQ(bd.lead_pad, 3);
    EXPECT_EQ(bd.tail_pad, 0);
    EXPECT_EQ(bd.text_len, 0);
    EXPECT_TRUE(bd.in_one_char);
    op.block_start_vcol = 4;
    op.block_end_vcol = 6;
    block_line_prepare(&op, &bd, 2, 0);   // a short line stays rectangular
    EXPECT_TRUE(bd.line_short);
    EXPECT_EQ(bd.tail_pad, 3);
    op.op_kind = OPKIND_DELETE;
    block_line_prepare(&op, &bd, 2, 1);   // and is left alone by a delete
    EXPECT_EQ(bd.tail_pad, 0);
    EXPECT_EQ(bd.text_len, 0);
}

}  // namespace
