// Searching a buffer: the count-th match with wrap-around, the search
// commands with offsets and ";" chains, the case rule of search patterns,
// the remembered patterns, the character search and the info-file lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core_test_support.h"
#include "display/input.h"
#include "editing.h"
#include "option_fixture.h"
#include "pattern/regexp.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

namespace {

// Drives the search code on a private buffer and window that SetUp puts in place of the current
// ones and TearDown takes out again. A test fills the buffer with lines(), places the cursor,
// searches through cmd() or n() and compares the result, the cursor as "line:column" and often the
// last message. The remembered patterns in search_state carry over from one search to the next
// within a test, so the order of the calls matters: n() repeats whatever the search before it left
// behind.
class Search : public ::testing::Test {
protected:
    buffer_rec buf{};
    window_rec win{};
    buffer_rec *save_buf = nullptr;
    window_rec *save_win = nullptr;
    int16_t save_ws = 0, save_ic = 0, save_scs = 0;

    void SetUp() override
    {
        option_fixture_init();
        std::string args = "isk&jub magic& cpo& shm& ws& ic& scs& jubinfo&";
        opt_parse_set_args(0, reinterpret_cast<char_u *>(args.data()));
        interrupt_flag = 0;
        core_test_reset();
        // These are saved before the first ASSERT because gtest runs TearDown even when SetUp
        // fails fatally, and TearDown puts both pointers back.
        save_buf = current_buffer;
        save_win = current_window;
        // Must come before current_buffer is redirected, or buf would be copied onto itself and
        // have no keyword characters.
        std::memcpy(buf.keyword_chars, current_buffer->keyword_chars, sizeof buf.keyword_chars);
        buf.p_fileformat = const_cast<char_u *>(U("unix"));
        current_buffer = &buf;
        ASSERT_EQ(ml_create(&buf), 1);
        win.buffer = &buf;
        win.cursor = {1, 0, 0};
        current_window = &win;
        // Each row owns its text, so it is freed before the row is overwritten. Without this
        // reset, a pattern or offset of an earlier test would answer an n() or an empty pattern
        // here.
        for (auto &row : search_state.search_pat_table) {
            mem_free(row.text);
            row = {nullptr, 1, 0, '/', 0, 0, 0, 0};
        }
        search_state.search_last_used = 0;
    }
    void TearDown() override
    {
        ml_close_buffer(&buf, 1);
        current_buffer = save_buf;
        current_window = save_win;
        interrupt_flag = 0;
    }
    void lines(std::initializer_list<const char *> text)
    {
        linenr_t n = 0;
        for (const char *t : text)
            ASSERT_EQ(ml_insert_line(n++, const_cast<char_u *>(U(t)), 0, 0), 1);
        ASSERT_EQ(ml_remove_line(n + 1, 0), 1);
    }
    void cursor(linenr_t lnum, colnr_t col) { win.cursor = {lnum, col, 0}; }
    std::string at() const { return std::to_string(win.cursor.lnum) + ":" + std::to_string(win.cursor.col); }
    // Runs a search command with its text (NULL for n and N).
    int cmd(int dirc, const char *text, int options = SRCH_OPT | SRCH_MSG | SRCH_ECHO, int32_t count = 1)
    {
        // The command takes writable text, so it gets a copy of the literal. NULL must stay NULL:
        // it asks for a repeat, while "" would be a command with empty text. The result is 0 for a
        // failure, 1 for a match and 2 when a line offset was applied.
        std::string t = text != nullptr ? text : "";
        return search_slash_command(dirc, options, count, text != nullptr ? reinterpret_cast<char_u *>(t.data()) : nullptr,
                                    nullptr);
    }
    // Direction 0 without text reuses the remembered pattern, direction and offset, so after a "?"
    // search this moves backward.
    int n(int options = SRCH_OPT | SRCH_MSG) { return cmd(0, nullptr, options); }
};

}  // namespace

TEST_F(Search, ForwardAndBackwardFromTheCursor)
{
    lines({"foo bar foo", "xx foo", "end"});
    cursor(1, 0);
    EXPECT_EQ(cmd('/', "foo"), 1);
    EXPECT_EQ(at(), "1:8");   // not the match under the cursor
    EXPECT_EQ(n(), 1);
    EXPECT_EQ(at(), "2:3");
    EXPECT_EQ(n(SRCH_OPT | SRCH_MSG | SRCH_REVERSE), 1);
    EXPECT_EQ(at(), "1:8");
    cursor(1, 0);
    // SRCH_START accepts a match right at the cursor, which the first search of this test skipped.
    EXPECT_EQ(cmd('/', "foo", SRCH_MSG | SRCH_START), 1);
    EXPECT_EQ(at(), "1:0");
    cursor(2, 0);
    EXPECT_EQ(cmd('?', "foo"), 1);   // from column 0 the line above
    EXPECT_EQ(at(), "1:8");
    EXPECT_EQ(n(), 1);
    EXPECT_EQ(at(), "1:0");
    cursor(1, 0);
    // Count 2 from 1:0 passes 1:8 and ends at 2:3.
    EXPECT_EQ(cmd('/', "foo", SRCH_OPT | SRCH_MSG, 2), 1);
    EXPECT_EQ(at(), "2:3");
}

TEST_F(Search, WrapAroundAndNotFound)
{
    lines({"foo", "bar", "foo"});
    cursor(3, 0);
    EXPECT_EQ(cmd('/', "foo"), 1);
    EXPECT_EQ(at(), "1:0");
    EXPECT_EQ(core_test_last_message(), "search hit BOTTOM, continuing at TOP");
    // SRCH_REVERSE turns the remembered forward direction around for this search, so from 1:0 it
    // wraps to the last line.
    EXPECT_EQ(n(SRCH_OPT | SRCH_MSG | SRCH_REVERSE), 1);
    EXPECT_EQ(at(), "3:0");
    EXPECT_EQ(core_test_last_message(), "search hit TOP, continuing at BOTTOM");
    cursor(2, 0);
    EXPECT_EQ(cmd('/', "bar"), 1);   // wraps back onto the only match
    EXPECT_EQ(at(), "2:0");

    EXPECT_EQ(cmd('/', "nothing"), 0);
    EXPECT_EQ(core_test_last_message(), "E486: Pattern not found: nothing");
    EXPECT_EQ(at(), "2:0");

    opt_global.p_ws = 0;
    cursor(3, 0);
    EXPECT_EQ(cmd('/', "foo"), 0);
    EXPECT_EQ(core_test_last_message(), "E385: search hit BOTTOM without match for: foo");
    EXPECT_EQ(cmd('?', "bar"), 1);
    cursor(1, 0);
    EXPECT_EQ(cmd('?', "foo"), 0);
    EXPECT_EQ(core_test_last_message(), "E384: search hit TOP without match for: foo");
    EXPECT_EQ(at(), "1:0");
    opt_global.p_ws = 1;
}

TEST_F(Search, EndOfLineDoesNotStayAndOffsets)
{
    lines({"ab", "foo foo", "c"});
    cursor(1, 1);
    EXPECT_EQ(cmd('/', "$"), 1);
    EXPECT_EQ(at(), "2:7");
    cursor(1, 0);
    EXPECT_EQ(cmd('/', "foo/e+1"), 1);
    EXPECT_EQ(at(), "2:3");   // one past the last o
    // The second "foo" covers columns 4 to 6, so one past its end is column 7, the length of the
    // line.
    EXPECT_EQ(n(), 1);        // the offset is taken back first: the next foo
    EXPECT_EQ(at(), "3:0");   // one past its end is the next line
    cursor(1, 0);
    EXPECT_EQ(cmd('/', "foo/e"), 1);
    EXPECT_EQ(at(), "2:2");
    cursor(1, 0);
    EXPECT_EQ(cmd('/', "foo/s-1"), 1);
    EXPECT_EQ(at(), "1:1");   // back across the line end
    cursor(1, 0);
    EXPECT_EQ(cmd('/', "foo/b+2"), 1);
    EXPECT_EQ(at(), "2:2");
    cursor(1, 0);
    EXPECT_EQ(cmd('/', "foo/+1"), 2);
    EXPECT_EQ(at(), "3:0");
    cursor(3, 0);
    EXPECT_EQ(cmd('?', "foo?-"), 2);
    EXPECT_EQ(at(), "1:0");
    EXPECT_EQ(search_state.search_pat_table[0].offset, -1);
    EXPECT_EQ(search_state.search_pat_table[0].offset_is_line, 1);
    cursor(1, 0);
    EXPECT_EQ(cmd('/', "/e"), 1);   // the last pattern with a new offset
    EXPECT_EQ(at(), "2:2");
    EXPECT_STREQ(reinterpret_cast<char *>(search_state.search_pat_table[0].text), "foo");
}

TEST_F(Search, ChainsAndTheirErrors)
{
    lines({"bar", "foo", "bar", "foo bar"});
    cursor(1, 0);
    EXPECT_EQ(cmd('/', "foo/;/bar"), 1);
    EXPECT_EQ(at(), "3:0");
    // Starts from 3:0: "foo" is found at 4:0, then "bar" is searched backward from there. Forward
    // it would have been 4:4.
    EXPECT_EQ(cmd('/', "foo/;?bar"), 1);
    EXPECT_EQ(at(), "3:0");
    cursor(1, 0);
    // "foo" was already found at 2:0 when the error is seen, yet the cursor is back at its start.
    // The same holds when the second search of a chain finds nothing.
    EXPECT_EQ(cmd('/', "foo/;x"), 0);
    EXPECT_EQ(core_test_last_message(), "E386: Expected '?' or '/'  after ';'");
    EXPECT_EQ(at(), "1:0");
    EXPECT_EQ(cmd('/', "foo/;/nothing"), 0);
    EXPECT_EQ(at(), "1:0");
}

TEST_F(Search, CaseRulesAndRememberedPatterns)
{
    lines({"foo Foo FOO"});
    opt_global.p_ic = 1;
    opt_global.p_scs = 1;
    cursor(1, 0);
    EXPECT_EQ(cmd('/', "Foo"), 1);
    EXPECT_EQ(at(), "1:4");
    EXPECT_EQ(n(), 1);
    EXPECT_EQ(at(), "1:4");   // only "Foo", wrapping onto itself
    cursor(1, 0);
    EXPECT_EQ(cmd('/', R"(\Mfoo)"), 1);   // no upper-case letter outside a backslash pair
    EXPECT_EQ(at(), "1:4");
    EXPECT_EQ(search_ignore_case_for(U("a\\Ub")), 1);
    // The flag works for one call: it turns smartcase off for the first "aB" and is cleared by
    // that call, so the second "aB" minds case again.
    search_state.search_no_smartcase = 1;
    EXPECT_EQ(search_ignore_case_for(U("aB")), 1);
    EXPECT_EQ(search_state.search_no_smartcase, 0);
    EXPECT_EQ(search_ignore_case_for(U("aB")), 0);
    opt_global.p_ic = 0;
    opt_global.p_scs = 0;

    core_test_reset();
    for (auto &row : search_state.search_pat_table) {
        mem_free(row.text);
        row.text = nullptr;
    }
    EXPECT_EQ(n(), 0);
    EXPECT_EQ(core_test_last_message(), "E35: No previous regular expression");
    regmmatch_rec rm{};
    EXPECT_EQ(search_compile_pattern(RE_SEARCH, RE_SUBST, 0, &rm, nullptr), 0);
    EXPECT_EQ(core_test_last_message(), "E33: No previous substitute regular expression");

    search_set_last_pattern(RE_SUBST, 1, 1, U("FOO"));
    EXPECT_STREQ(reinterpret_cast<char *>(search_last_pattern_text()), "FOO");
    cursor(1, 0);
    // RE_LAST with an empty pattern takes the pattern used last, here the substitute one.
    // 'ignorecase' is off again, so only column 8 matches.
    EXPECT_EQ(search_in_buffer(1, SRCH_MSG, RE_LAST, 0, 1, U(""), &win.cursor, &buf, &win), 1);
    EXPECT_EQ(at(), "1:8");

    // Saves nest, and only the outermost restore brings the patterns back: after the first restore
    // "baz" is still there. "bar" outlives the second because search_set_last_pattern also reaches
    // the saved copy, which search_remember_pattern does not.
    search_patterns_save();
    search_patterns_save();
    search_set_last_pattern(RE_SEARCH, 1, 1, U("bar"));
    search_remember_pattern(RE_SEARCH, 1, U("baz"));
    search_patterns_restore();
    EXPECT_STREQ(reinterpret_cast<char *>(search_state.search_pat_table[0].text), "baz");
    search_patterns_restore();
    EXPECT_STREQ(reinterpret_cast<char *>(search_state.search_pat_table[0].text),
                 "bar"); // set from outside while saved
    EXPECT_EQ(search_state.search_last_used, 0);
}

TEST_F(Search, GroupNumberStopLineAndKeptOffset)
{
    lines({"a?b1", "b2", "c3"});
    pos_rec pos = {1, 0, 0};
    // The result is one more than the number of the group that matched: "c" is the second group,
    // which gives 3. The "a" under the start position is skipped.
    EXPECT_EQ(search_in_buffer(1, 0, RE_SEARCH, 0, 1, U(R"(\(a\)\|\(c\))"), &pos, &buf, &win), 3);
    EXPECT_EQ(pos.lnum, 3);
    pos = {1, 0, 0};
    EXPECT_EQ(search_in_buffer(1, 0, RE_SEARCH, 2, 1, U("c"), &pos, &buf, &win), 0);
    EXPECT_EQ(pos.lnum, 1);
    pos = {1, 0, 0};
    EXPECT_EQ(search_in_buffer(1, SRCH_MSG, RE_SEARCH, 0, 1, U(R"(\(a)"), &pos, &buf, &win), 0);
    EXPECT_EQ(core_test_last_message(), "E54: Unmatched \\(");

    cmd('/', "b/e");
    cursor(1, 0);
    // With SRCH_KEEP the search obeys its own "+0", hence the result 2, but the stored offset
    // remains the "e" of the command before.
    EXPECT_EQ(cmd('/', "c/+0", SRCH_OPT | SRCH_MSG | SRCH_KEEP), 2);
    EXPECT_EQ(search_state.search_pat_table[0].offset_at_end, SRCH_END);
    EXPECT_EQ(search_state.search_pat_table[0].offset_is_line, 0);

    // Ex addresses learn how much of the text the search used.
    std::string t = R"(a\?b?+2|x)";
    cursor(1, 0);
    // Called directly because cmd() searches with a copy, which would hide a change to the text.
    // The 7 bytes used are "a\?b", the closing "?" and "+2"; the escaped "?" does not end the
    // pattern, and "|" is left for the caller.
    search_slash_command('?', SRCH_MSG, 1, reinterpret_cast<char_u *>(t.data()), nullptr);
    EXPECT_EQ(search_state.search_cmd_length, 7);
    EXPECT_EQ(t, R"(a\?b?+2|x)");
}

TEST_F(Search, CharacterSearchInTheLine)
{
    lines({"axbxcxd"});
    cursor(1, 0);
    EXPECT_EQ(search_char_in_line(0, 'x', 1, 3, nullptr, 0), 1);
    EXPECT_EQ(at(), "1:5");
    cursor(1, 0);
    EXPECT_EQ(search_char_in_line(0, 'x', 1, 4, nullptr, 0), 0);
    EXPECT_EQ(at(), "1:0");
    // The first argument 1 selects "t", which stops one column short of the character.
    EXPECT_EQ(search_char_in_line(1, 'x', 1, 1, nullptr, 0), 1);
    EXPECT_EQ(at(), "1:0");   // "tx" stops before the x right after the cursor
    EXPECT_EQ(search_char_in_line(0, 0, 1, 1, nullptr, 0), 1);
    EXPECT_EQ(at(), "1:0");   // ";" finds that same x again
    cursor(1, 6);
    oparg_rec oap{};
    EXPECT_EQ(search_char_in_line(0, 'b', -1, 1, &oap, 0), 1);
    EXPECT_EQ(at(), "1:2");
    EXPECT_EQ(oap.inclusive, 0);
    // Character 0 repeats the last search, and -1 reverses it, so this one runs forward. inclusive
    // becomes 1 even though the search fails.
    EXPECT_EQ(search_char_in_line(0, 0, -1, 1, &oap, 0), 0);   // "," reverses: no b after
    EXPECT_EQ(oap.inclusive, 1);
}

TEST_F(Search, InfoFileLines)
{
    // After "~" come the flags: "M" magic, "S" smartcase, "L" line offset, "E" offset from the
    // end, then the number. The second "~" marks the pattern used last, and "/" selects the search
    // row where "&" selects the substitute row.
    search_infofile_read_line(U("~MSLE-2~/abc\n"), 0, nullptr);
    const search_pat_rec &r = search_state.search_pat_table[0];
    ASSERT_NE(r.text, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(r.text), "abc");
    EXPECT_EQ(r.magic, 1);
    EXPECT_EQ(r.no_smartcase, 0);   // "S": smartcase applies
    EXPECT_EQ(r.offset_is_line, 1);
    EXPECT_EQ(r.offset_at_end, SRCH_END);
    EXPECT_EQ(r.offset, -2);
    EXPECT_EQ(search_state.search_last_used, 0);
    search_infofile_read_line(U("&old\n"), 0, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(search_state.search_pat_table[1].text), "old");
    EXPECT_EQ(search_state.search_pat_table[1].magic, 0);
    search_infofile_read_line(U("/ignored\n"), 0, nullptr);   // the row is set already
    EXPECT_STREQ(reinterpret_cast<char *>(search_state.search_pat_table[0].text), "abc");
    // A CR belongs to the pattern: only the line end ends it.
    search_infofile_read_line(U("~MSle0~/a\rb\n"), 1, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(search_state.search_pat_table[0].text), "a\rb");
    search_infofile_read_line(U("~MSle0&c\r\n"), 1, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(search_state.search_pat_table[1].text), "c\r");
    // The argument 1 lets a line replace a row that is already set. These two lines put both rows
    // into a known state for the write below.
    search_infofile_read_line(U("~mSle0&old\n"), 1, nullptr);
    search_infofile_read_line(U("~MSle0~/abc\n"), 1, nullptr);

    search_set_last_pattern(RE_SEARCH, 1, 1, U("a\nb\x16"));
    search_state.search_no_hlsearch = 0;
    std::string args = "jubinfo=";
    opt_parse_set_args(0, reinterpret_cast<char_u *>(args.data()));
    char out[512] = {};
    // The stream gets one byte less than the array, so the zero at the end stays and out is always
    // a terminated string. The text is complete only after fclose has flushed it.
    FILE *fd = fmemopen(out, sizeof out - 1, "w");
    ASSERT_NE(fd, nullptr);
    search_infofile_write(fd);
    std::fclose(fd);
    // Each pattern must stay on one line, so a line break is written as \x16 and "n", and \x16
    // itself is doubled.
    EXPECT_EQ(std::string(out), "\n# hlsearch on (H) or off (h):\n~H"
                                "\n# Last Search Pattern:\n~MSle0~/a\x16nb\x16\x16\n"
                                "\n# Last Substitute Search Pattern:\n~mSle0&old\n");

    // "/0" in 'jubinfo' leaves the whole section out; any other number keeps it.
    for (const char *value : {"'20,/0,:0", "'20,/5"}) {
        args = std::string("jubinfo=") + value;
        opt_parse_set_args(0, reinterpret_cast<char_u *>(args.data()));
        char part[512] = {};
        fd = fmemopen(part, sizeof part - 1, "w");
        ASSERT_NE(fd, nullptr);
        search_infofile_write(fd);
        std::fclose(fd);
        // Index 5 is the digit after "/" in both values: "0" must give empty output, "5" must not.
        EXPECT_EQ(std::string(part).empty(), value[5] == '0') << value;
    }
    args = "jubinfo=";
    opt_parse_set_args(0, reinterpret_cast<char_u *>(args.data()));
}
