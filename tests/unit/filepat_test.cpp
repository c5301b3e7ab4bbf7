// File patterns as regular expressions and the file-name lists of
// 'backupskip' and 'wildignore'.
#include <gtest/gtest.h>

#include <string>

#include "core/memory.h"
#include "core_test_support.h"
#include "core/option_vars.h"
#include "option_fixture.h"
#include "storage/autocmd.h"

namespace {

// Lets one EXPECT_EQ check either outcome: a converted pattern comes back as its regular
// expression, a refused one (null result) as "error: " plus the last message shown. Leave
// allow_dirs null when the flag does not matter.
std::string convert(const char *pat, int escapes, int *allow_dirs = nullptr)
{
    char_u *re = pat_file_glob_to_regex(escapes, U(pat), nullptr, allow_dirs);
    if (re == nullptr)
        return "error: " + core_test_last_message();
    // Copy first, then free: the returned string must not depend on memory that mem_free releases.
    std::string r = reinterpret_cast<char *>(re);
    mem_free(re);
    return r;
}

}  // namespace

TEST(FilePattern, ConvertsToRegularExpressions)
{
    option_fixture_init();
    std::string args = "isf&";
    opt_parse_set_args(0, reinterpret_cast<char_u *>(args.data()));
    core_test_reset();
    // Neither expected value is -1, so the check for 0 below also proves that the conversion
    // stored something.
    int dirs = -1;
    EXPECT_EQ(convert("*.{c,h}", 1, &dirs), R"(\.\(c\|h\)$)");
    EXPECT_EQ(dirs, 0);
    EXPECT_EQ(convert("foo.c", 1), R"(^foo\.c$)");
    EXPECT_EQ(convert("*", 1), ".*");
    EXPECT_EQ(convert("a**b?~", 1), R"(^a.*b.\~$)");
    EXPECT_EQ(convert("/tmp/*", 0, &dirs), R"(^[\/]tmp[\/])");
    EXPECT_EQ(dirs, 1);
    // An escaped star stays escaped, an escaped comma becomes a plain one, and the lone backslash
    // at the end is dropped.
    EXPECT_EQ(convert(R"(a\*b\,c\)", 1), R"(^a\*b,c$)");
    // With escapes at 0 the backslash is a path separator, so it becomes the same [\/] as a slash.
    EXPECT_EQ(convert(R"(dir\file)", 0, &dirs), R"(^dir[\/]file$)");
    EXPECT_EQ(dirs, 1);
    EXPECT_EQ(convert(R"(x\?)", 1), "^x?$");
    EXPECT_EQ(convert("a{b", 1), "error: E220: Missing }.");
    EXPECT_EQ(convert("}", 1), "error: E219: Missing {.");
}

TEST(FilePattern, ListsMatchTailsOrFullNamesIgnoringCase)
{
    option_fixture_init();
    const char_u *list = U("/nowhere/*,*.TXT,*~");
    EXPECT_TRUE(fname_matches_pattern_list(list, U("notes.txt"), U("/home/u/notes.txt")));
    EXPECT_TRUE(fname_matches_pattern_list(list, U("sub/a.c~"), U("/home/u/sub/a.c~")));
    EXPECT_TRUE(fname_matches_pattern_list(list, U("x.c"), U("/nowhere/x.c")));
    // The pattern with slashes is anchored at the start of the full name, so a "nowhere" deeper in
    // the path does not count.
    EXPECT_FALSE(fname_matches_pattern_list(list, U("x.c"), U("/home/nowhere/x.c")));
    EXPECT_FALSE(fname_matches_pattern_list(list, U("txt.c"), U("/home/u/txt.c")));
    // A pattern that cannot be converted matches nothing.
    EXPECT_FALSE(fname_matches_pattern_list(U("a{b"), U("x"), U("/x")));
}

TEST(AutocmdNames, EventNamesAliasesAndEventignore)
{
    option_fixture_init();
    const char_u *end = nullptr;
    // Any letter case; the end moves past one comma; unknown gives 75.
    EXPECT_EQ(au_event_number(U("bufreadpost,BufEnter"), &end), 9);
    EXPECT_STREQ(reinterpret_cast<const char *>(end), "BufEnter");
    EXPECT_EQ(au_event_number(U("BufCreate x"), &end), 0);
    // A mere prefix of an event name is unknown.
    EXPECT_EQ(au_event_number(U("BufRea"), &end), AU_EVENT_COUNT);
    // An event shows by its first name.
    EXPECT_STREQ(au_event_name(9), "BufRead");
    EXPECT_STREQ(au_event_name(17), "BufWrite");
    EXPECT_STREQ(au_event_name(0), "BufAdd");
    EXPECT_STREQ(au_event_name(61), "EncodingChanged");
    EXPECT_STREQ(au_event_name(AU_EVENT_COUNT), "Unknown");
    // Catches a number below the count that has no name in the table.
    for (int e = 0; e < AU_EVENT_COUNT; ++e)
        EXPECT_STRNE(au_event_name(e), "Unknown") << e;

    char_u *saved = opt_global.p_ei;
    struct { const char *value; int valid, ignores_bufread, ignores_user; } cases[] = {
        {"", 1, 0, 0},
        {"BufReadPost,User", 1, 1, 1},
        {"ALL", 1, 1, 1},
        {"allx", 0, 0, 0},
        {"Syntax,nosuch", 0, 0, 0},
    };
    // One unknown name makes the whole value invalid, and "allx" shows that "all" must be a
    // complete word.
    for (const auto &c : cases) {
        opt_global.p_ei = const_cast<char_u *>(U(c.value));
        EXPECT_EQ(au_eventignore_valid(), c.valid) << c.value;
        EXPECT_EQ(au_event_is_ignored(9), c.ignores_bufread) << c.value;
        EXPECT_EQ(au_event_is_ignored(54), c.ignores_user) << c.value;
    }
    opt_global.p_ei = saved;
}
