// Matching pairs as the indenters call them: the line limit in both
// directions, and where a line comment starts with and without 'lisp'.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/option.h"
#include "core/option_vars.h"
#include "core_test_support.h"
#include "display/input.h"
#include "editing.h"
#include "option_fixture.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

namespace {

class MatchPair : public ::testing::Test {
protected:
    buffer_rec buf{};
    window_rec win{};
    buffer_rec *save_buf = nullptr;
    window_rec *save_win = nullptr;

    void SetUp() override
    {
        option_fixture_init();
        std::string args = "cpo& mps&";
        opt_parse_set_args(0, reinterpret_cast<char_u *>(args.data()));
        interrupt_flag = 0;
        core_test_reset();
        save_buf = current_buffer;
        save_win = current_window;
        buf.p_matchpairs = const_cast<char_u *>(U("(:),{:},[:]"));
        current_buffer = &buf;
        ASSERT_EQ(ml_create(&buf), 1);
        win.buffer = &buf;
        win.cursor = {1, 0, 0};
        current_window = &win;
    }
    void TearDown() override
    {
        ml_close_buffer(&buf, 1);
        current_buffer = save_buf;
        current_window = save_win;
    }
    void lines(std::initializer_list<const char *> text)
    {
        linenr_t n = 0;
        for (const char *t : text)
            ASSERT_EQ(ml_insert_line(n++, const_cast<char_u *>(U(t)), 0, 0), 1);
        ASSERT_EQ(ml_remove_line(n + 1, 0), 1);
    }
    // Where the pair search from lnum:col ends, "none" when it fails.
    std::string find(linenr_t lnum, colnr_t col, int target, int limit, int flags = 0)
    {
        win.cursor = {lnum, col, 0};
        pos_rec *p = find_matching_pair(nullptr, target, flags, limit);
        return p == nullptr ? "none" : std::to_string(p->lnum) + ":" + std::to_string(p->col);
    }
};

TEST_F(MatchPair, LineLimitReadsOneLineUpAndTwoDown)
{
    lines({"(", "", "x", "", ")"});
    EXPECT_EQ(find(3, 0, '(', 1), "none");
    EXPECT_EQ(find(3, 0, '(', 2), "1:0");
    EXPECT_EQ(find(3, 0, ')', 1), "5:0");
    EXPECT_EQ(find(2, 0, ')', 1), "none");
    EXPECT_EQ(find(2, 0, ')', 0), "5:0");
}

// With MATCH_CODE brackets in C comments and literals do not count, in
// both directions, with the line limit counting the lines a comment spans.
TEST_F(MatchPair, CodeSkipsCommentsAndLiterals)
{
    lines({"f(a, /* ) */", "b /* (", ") */ // (", "c)"});
    EXPECT_EQ(find(4, 0, '(', 0, MATCH_CODE), "1:1");
    EXPECT_EQ(find(4, 0, '(', 2, MATCH_CODE), "none");
    EXPECT_EQ(find(4, 0, '(', 3, MATCH_CODE), "1:1");
    EXPECT_EQ(find(1, 1, 0, 0, MATCH_CODE), "4:1");
    EXPECT_EQ(find(1, 1, 0, 1, MATCH_CODE), "none");
    EXPECT_EQ(find(1, 1, 0, 2, MATCH_CODE), "4:1");
    EXPECT_EQ(find(4, 0, '(', 0), "3:8");
}

TEST_F(MatchPair, CodeCommentEdges)
{
    std::string args = "cpo+=%";
    opt_parse_set_args(0, reinterpret_cast<char_u *>(args.data()));
    // literals count as such whatever 'cpoptions' holds; a "//" in a string
    // or in a comment from above starts no comment; "*/" in a string ends none
    lines({"{", "s = \"}//\"; c = '}'; d = '\\}';", "/*", "http://y } */ x; // }", "t = \"*/ }\";", ""});
    EXPECT_EQ(find(6, 0, '{', 0, MATCH_CODE), "1:0");
    EXPECT_EQ(find(4, 20, '{', 0, MATCH_CODE), "1:0");
    EXPECT_EQ(find(1, 0, 0, 0, MATCH_CODE), "none");
}

TEST_F(MatchPair, LineCommentColumn)
{
    struct {
        int lisp;
        const char *line;
        int col;
    } rows[] = {
        {0, "a = b; // c", 7},
        {0, "a ; b", MAXCOL},
        {1, "(a ; b)", 3},
        {1, "(a \"; b\" ; c)", 9},
        {1, "(a #\\; b ; c)", 9},
        {1, ";; top", 0},
        {1, "(a \"b", MAXCOL},
    };
    for (const auto &r : rows) {
        buf.p_lisp = static_cast<int16_t>(r.lisp);
        EXPECT_EQ(line_comment_column(U(r.line)), r.col) << r.line;
    }
}

}  // namespace
