// Unit tests of reading an inline "<<" script block through a line getter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core_test_support.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"

namespace {

struct Lines {
    std::vector<std::string> lines;
    size_t next = 0;
};

char_u *next_line(int, void *cookie, int)
{
    auto *l = static_cast<Lines *>(cookie);
    if (l->next >= l->lines.size())
        return nullptr;
    return str_dup(U(l->lines[l->next++].c_str()));
}

// The block read after text, and how many lines the getter gave.
std::string read_block(const char *text, Lines &lines)
{
    excmd_arg_rec ea{};
    ea.line_getter = reinterpret_cast<void *>(next_line);
    ea.getter_cookie = &lines;
    char_u *r = heredoc_read_lines(&ea, U(text));
    std::string s = r == nullptr ? "(null)" : reinterpret_cast<char *>(r);
    mem_free(r);
    return s;
}

TEST(Heredoc, ReadsUpToTheMarker)
{
    Lines a{{"one", "  two", "EOF", "after"}};
    EXPECT_EQ(read_block("<< EOF", a), "one\n  two\n");
    EXPECT_EQ(a.next, 3u);   // the line after the marker is left
    Lines b{{"x", ".", "y"}};
    EXPECT_EQ(read_block("<<", b), "x\n");   // no marker text: a lone "."
    Lines c{{"x", "y"}};
    EXPECT_EQ(read_block("<<END", c), "x\ny\n");   // the input ends first
    Lines d{{"x"}};
    EXPECT_EQ(read_block("print 1", d), "(null)");
    EXPECT_EQ(d.next, 0u);
}

}  // namespace
