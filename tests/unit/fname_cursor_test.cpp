// The file name at a position of a line: where it starts and ends, the
// punctuation left out, the line number after it, and URLs.
#include <gtest/gtest.h>

#include <string>

#include "core/memory.h"
#include "core/option.h"
#include "display/fname_cursor.h"
#include "option_fixture.h"

namespace {

// The name at column col of line (no search along 'path'), "-" for none;
// the line number after it, when asked, goes to *lnum.
std::string at(const char *line, int col, int options = 0, linenr_t *lnum = nullptr)
{
    option_fixture_init();
    std::string set = "isf&";
    opt_parse_set_args(0, reinterpret_cast<char_u *>(set.data()));
    char_u *name = fname_at_position(static_cast<colnr_t>(col), options, lnum, nullptr, 1,
                                     reinterpret_cast<const char_u *>(line));
    if (name == nullptr)
        return "-";
    std::string r(reinterpret_cast<char *>(name));
    mem_free(name);
    return r;
}

}  // namespace

TEST(FnameAtPosition, NameAroundTheColumn)
{
    struct {
        const char *line;
        int col;
        const char *name;
    } rows[] = {
        {"see  a/b.c here", 3, "a/b.c"},     // from a blank: the name after it
        {"see  a/b.c here", 8, "a/b.c"},     // from inside: back to its start
        {"(x.h)", 0, "x.h"},                 // parentheses are no file-name bytes
        {"in x.h, then", 3, "x.h"},          // a trailing comma is punctuation
        {"up to ../..", 6, "../.."},         // two dots stay
        {"end:", 0, "end"},
        {"   ", 0, "-"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(at(r.line, r.col), r.name) << r.line;
}

TEST(FnameAtPosition, LineNumberAfterTheName)
{
    linenr_t lnum = -1;
    EXPECT_EQ(at("x.c:120: error", 0, 0, &lnum), "x.c");
    EXPECT_EQ(lnum, 120);
    lnum = -1;
    EXPECT_EQ(at("x.c, line 5", 0, 0, &lnum), "x.c");
    EXPECT_EQ(lnum, -1);
    lnum = -1;
    EXPECT_EQ(at("x.c 7", 0, 0, &lnum), "x.c");
    EXPECT_EQ(lnum, 7);
}

TEST(FnameAtPosition, UrlsWholeOnlyWhenAsked)
{
    EXPECT_EQ(at("go http://h/p now", 5, FNAME_URL), "http://h/p");
    EXPECT_EQ(at("go http://h/p now", 5), "http");
}
