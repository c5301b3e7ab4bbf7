// "<sfile>" in a text: replaced by the script being sourced with its
// modifiers, kept after a backslash, and an error without a script.
#include <gtest/gtest.h>

#include <string>

#include "core_test_support.h"
#include "excmd/source.h"

namespace {

std::string expand(const char *text)
{
    char_u *r = sfile_expand_in_text(U(text));
    std::string s = r != nullptr ? reinterpret_cast<char *>(r) : "<null>";
    mem_free(r);
    return s;
}

TEST(ExcmdWords, SfileTakesTheSourcedScript)
{
    core_test_reset();
    source_context_name = U("dir/plug.jub");
    EXPECT_EQ(expand("au <sfile> x"), "au dir/plug.jub x");
    EXPECT_EQ(expand("<sfile>:t and <sfile>:r"), "plug.jub and dir/plug");
    EXPECT_EQ(expand("a \\<sfile> b"), "a <sfile> b");
    EXPECT_EQ(expand("none here"), "none here");
    source_context_name = nullptr;
    EXPECT_EQ(expand("<sfile>"), "<null>");
    EXPECT_EQ(core_test_last_message(), "E498: no :source file name to substitute for \"<sfile>\"");
    core_test_reset();
}

}  // namespace
