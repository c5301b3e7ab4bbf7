// "<sfile>" in a text: replaced by the script being sourced with its
// modifiers, kept after a backslash, and an error without a script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core_test_support.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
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
    msg_state.source_context_name = U("dir/plug.jub");
    EXPECT_EQ(expand("au <sfile> x"), "au dir/plug.jub x");
    EXPECT_EQ(expand("<sfile>:t and <sfile>:r"), "plug.jub and dir/plug");
    EXPECT_EQ(expand("a \\<sfile> b"), "a <sfile> b");
    EXPECT_EQ(expand("none here"), "none here");
    msg_state.source_context_name = nullptr;
    EXPECT_EQ(expand("<sfile>"), "<null>");
    EXPECT_EQ(core_test_last_message(), "E498: no :source file name to substitute for \"<sfile>\"");
    core_test_reset();
}

}  // namespace

namespace {

// Runs the file-name expansion of `command` (the text after its name) as
// the dispatcher would; the argument afterwards.
std::string expand_argument(int idx, const char *arg_text, int filter = 0)
{
    std::string text = std::string(excmd_table[idx].name) + " " + arg_text;
    auto *line = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(text.size() + 1)));
    std::memcpy(line, text.c_str(), text.size() + 1);
    excmd_arg_rec ea{};
    ea.command_index = static_cast<int32_t>(idx);
    ea.arg_flags = excmd_table[idx].flags;
    ea.command_text = line;
    ea.arg = line + std::strlen(excmd_table[idx].name) + 1;
    ea.filter = static_cast<int16_t>(filter);
    const char *error = nullptr;
    int ok = excmd_expand_filenames(&ea, &line, &error);
    std::string r = ok ? reinterpret_cast<char *>(ea.arg) : std::string("error: ") + (error ? error : "");
    mem_free(line);
    return r;
}

TEST(ExcmdWords, OneNameEnvironmentExpansionStaysWithinTheNameBuffer)
{
    core_test_reset();
    if (name_buffer == nullptr)   // the start-up allocates it in the editor
        name_buffer = static_cast<char_u *>(mem_alloc(NAME_BUFFER_SIZE));
    std::string longval(400, 'a');
    setenv("JUB_TEST_LONG", longval.c_str(), 1);
    setenv("JUB_TEST_SHORT", "abc", 1);
    EXPECT_EQ(expand_argument(CMD_write, "$JUB_TEST_SHORT/x"), "abc/x");
    // A value that does not fit is not written past the buffer.
    std::string r = expand_argument(CMD_write, "$JUB_TEST_LONG/x");
    EXPECT_LT(r.size(), static_cast<size_t>(NAME_BUFFER_SIZE));
    unsetenv("JUB_TEST_LONG");
    unsetenv("JUB_TEST_SHORT");
}

TEST(ExcmdWords, NamesInShellCommandsAreOneQuotedWord)
{
    core_test_reset();
    const std::pair<const char *, const char *> cases[] = {
        {"a$(touch x);b'c", "ls 'a$(touch x);b'\\''c'"},
        {"x`id`\ny", "ls 'x`id`\ny'"},
        {"plain", "ls 'plain'"},
    };
    for (const auto &c : cases) {
        msg_state.source_context_name = U(c.first);
        EXPECT_EQ(expand_argument(CMD_bang, "ls <sfile>"), std::string(c.second)) << c.first;
    }
    msg_state.source_context_name = nullptr;
}

}  // namespace
