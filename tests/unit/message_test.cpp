// Unit tests of messages and errors: the history, shortening to fit,
// printable transcription, suppression levels and source context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/option_vars.h"
#include "core_test_support.h"
#include "display/statusline.h"

namespace {

// Copies the texts out of the linked history, oldest first, so a result stays usable after later
// messages drop entries from the list.
std::vector<std::string> history(void)
{
    std::vector<std::string> v;
    for (msg_history_rec *p = msg_state.msg_history_first; p != nullptr; p = p->next)
        v.push_back(reinterpret_cast<char *>(p->text));
    return v;
}

// Fixes the screen at 24 rows of 80 cells with the cursor at the start of the last row, so the
// widths the truncation tests expect can be worked out by hand. Tests change the message state
// directly and rely on the resets around them.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        core_test_reset();
        saved_shm = opt_global.p_shm;
        saved_debug = opt_global.p_debug;
        opt_global.p_lines = 24;
        opt_global.p_co = 80;
        opt_derived.showcmd_column = 69;
        msg_state.cmdline_first_row = 23;
        msg_state.msg_cursor_row = 23;
        msg_state.msg_cursor_col = 0;
    }
    void TearDown() override
    {
        // Tests point these two options at arrays on their own stack, which are gone by now, so
        // the saved pointers go back before anything reads the options again.
        opt_global.p_shm = saved_shm;
        opt_global.p_debug = saved_debug;
        mem_free(msg_state.msg_kept_text);
        msg_state.msg_kept_text = nullptr;
        core_test_reset();
    }
    char_u *saved_shm;
    char_u *saved_debug;
};

TEST_F(Messages, HistoryKeepsAtMost101)
{
    // One more than the limit, so exactly one entry is dropped: "message 1" goes and "message 2"
    // becomes the oldest.
    for (int i = 1; i <= 102; ++i)
        msg_history_add(-1, 0, U(("\nmessage " + std::to_string(i) + "\n\n").c_str()));
    auto h = history();
    ASSERT_EQ(h.size(), 101u);
    EXPECT_EQ(h.front(), "message 2");  // line breaks at both ends dropped
    EXPECT_EQ(h.back(), "message 102");

    // The blocked flag stops msg_history_add() itself, while the quiet level stops msg_show().
    // Neither text may follow "message 102".
    msg_state.msg_history_blocked = 1;
    msg_history_add(-1, 0, U("blocked"));
    msg_state.msg_history_blocked = 0;
    msg_state.msg_quiet_level = 1;
    msg_show(U("quiet"));
    msg_state.msg_quiet_level = 0;
    EXPECT_EQ(history().back(), "message 102");
}

TEST_F(Messages, KeptMessageNotAddedTwice)
{
    msg_show(U("written"));
    msg_keep_set(0, U("written"));
    // Showing the kept text clears the field without freeing the text, so the pointer is held here
    // and freed by the test.
    char_u *kept = msg_state.msg_kept_text;
    msg_show(kept);  // shown again after a redraw
    EXPECT_EQ(msg_state.msg_kept_text, nullptr);
    mem_free(kept);
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(Messages, TruncateMiddle)
{
    // The dots take three cells and the rest is split between both ends: width 10 leaves 7, as 2
    // in front and 5 behind, and width 11 leaves 8, as 3 and 5. The split literal keeps "def" from
    // being read as part of the hex escape.
    struct { int width; const char *in, *out; } cases[] = {
        {10, "abcdefghijklmnopqrstuvwxyz", "ab...vwxyz"},
        {10, "abcdefghij", "abcdefghij"},  // fits
        {11, "abcdefghijklmnopqrstuvwxyz", "abc...vwxyz"},
        {9, "ab\x01" "defghijklm", "ab...jklm"},  // ^A takes two cells
        {2, "abcdef", "ab"},  // too narrow for "...": the front
        {0, "abcdef", ""},
    };
    for (auto &c : cases) {
        char_u out[64];
        str_truncate_middle(c.width, out, U(c.in));
        EXPECT_STREQ(reinterpret_cast<char *>(out), c.out) << c.in << " in " << c.width;
    }
}

TEST_F(Messages, ShortmessTruncation)
{
    // Distinct first and last bytes show whether both ends survive the cut.
    std::string longtext(100, 'x');
    longtext[0] = 'A';
    longtext[99] = 'Z';
    char_u shm_t[] = "T";
    opt_global.p_shm = shm_t;
    char_u *t = msg_truncate_copy(0, U(longtext.c_str()));
    ASSERT_NE(t, nullptr);  // room 69 on the last row: 68 cells used
    std::string s = reinterpret_cast<char *>(t);
    EXPECT_EQ(s.size(), 68u);
    EXPECT_EQ(s.front(), 'A');
    EXPECT_EQ(s.back(), 'Z');
    EXPECT_NE(s.find("..."), std::string::npos);
    mem_free(t);

    msg_state.msg_keep_scroll = 1; // messages scroll: left whole
    EXPECT_EQ(msg_truncate_copy(0, U(longtext.c_str())), nullptr);
    msg_state.msg_keep_scroll = 0;
    char_u shm_none[] = "";
    opt_global.p_shm = shm_none;
    EXPECT_EQ(msg_truncate_copy(0, U(longtext.c_str())), nullptr);

    // Cutting the front for "t": the start moves, its first byte is "<".
    char_u buf[128];
    // msg_truncate_front() works in place and returns a pointer into its argument, so it gets a
    // writable copy and there is nothing to free.
    std::strcpy(reinterpret_cast<char *>(buf), longtext.c_str());
    EXPECT_EQ(msg_truncate_front(0, buf), buf);  // no "t"
    char_u shm_small_t[] = "t";
    opt_global.p_shm = shm_small_t;
    char_u *front = msg_truncate_front(0, buf);
    // 100 bytes in 68 cells skip the first 32. The byte at offset 32 becomes "<", and the final
    // "Z" at offset 99 is front[67].
    EXPECT_EQ(front, buf + 100 - 68);
    EXPECT_EQ(front[0], '<');
    EXPECT_EQ(front[67], 'Z');
}

TEST_F(Messages, PrintableCellsAndSpecialKeys)
{
    // A length of -1 means up to the NUL: 1 + 2 + 1 + 2 cells. With length 2 only "a" and "^I"
    // count, giving 3.
    EXPECT_EQ(msg_put_printable_len_attr(-1, 0, U("a\tb\x01")), 6);  // ^I and ^A
    EXPECT_EQ(msg_put_printable_len_attr(2, 0, U("a\tb")), 3);
    EXPECT_EQ(msg_put_special_keys(0, U(" ")), 7);  // "<Space>"
    // A space between other characters stays one cell; a trailing one is spelled out, so "a "
    // takes 1 + 7.
    EXPECT_EQ(msg_put_special_keys(0, U("a b")), 3);
    EXPECT_EQ(msg_put_special_keys(0, U("a ")), 8);

    // A piece that does not fit is left out, the scan goes on.
    char_u out[4];
    // Four bytes hold three characters and the NUL. After "ab" the two-byte "^A" no longer fits,
    // but "c" does.
    str_keys_to_printable(sizeof out, out, U("ab\x01" "c"));
    EXPECT_STREQ(reinterpret_cast<char *>(out), "abc");
}

// The name shown for a buffer (status line, tab line) has its control
// characters in printable form.
TEST_F(Messages, DisplayNameIsPrintable)
{
    if (name_buffer == nullptr)   // the start-up allocates it in the editor
        name_buffer = static_cast<char_u *>(mem_alloc(NAME_BUFFER_SIZE));
    buffer_rec buf{};
    char_u name[] = "/odd\x01name";
    buf.full_name = name;
    buf_display_name(&buf);
    EXPECT_STREQ(reinterpret_cast<char *>(name_buffer), "/odd^Aname");
}

TEST_F(Messages, SilentErrorIsNotShown)
{
    msg_state.emsg_quiet_level = 1;
    EXPECT_EQ(emsg_show(U("E1: quiet")), 1);
    EXPECT_TRUE(msg_state.emsg_was_called);
    EXPECT_FALSE(msg_state.emsg_was_shown);
    EXPECT_TRUE(history().empty());
}

TEST_F(Messages, SuppressedErrorsAndDebug)
{
    msg_state.emsg_suppress_count = 1;
    emsg_show(U("E2: hidden"));
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(msg_state.emsg_was_called);

    // Formatted variants do not even format (or count as called).
    msg_state.emsg_was_called = 0;
    // The flag is cleared first because emsg_show() above set it even though the error was
    // suppressed.
    EXPECT_EQ(emsg_show_long("E3: %ld", 5L), 1);
    EXPECT_FALSE(msg_state.emsg_was_called);

    char_u debug_m[] = "m";
    // The suppress count is still 1 here; "m" in 'debug' gets the message shown all the same.
    opt_global.p_debug = debug_m;
    emsg_show(U("E4: given for debug"));
    EXPECT_EQ(core_test_last_message(), "E4: given for debug");
    EXPECT_FALSE(msg_state.emsg_was_shown); // shown, but not an error that stops anything
}

TEST_F(Messages, ErrorStopsGlobalAndFormats)
{
    msg_state.global_cmd_busy = 1;
    emsg_show_long("E5: number %ld", 42L);
    // An error raises the busy value from 1 to 2, which marks the running global command as
    // stopped.
    EXPECT_EQ(msg_state.global_cmd_busy, 2);
    msg_state.global_cmd_busy = 0;
    EXPECT_EQ(core_test_last_message(), "E5: number 42");
    EXPECT_TRUE(msg_state.emsg_was_shown);
    EXPECT_TRUE(msg_state.emsg_on_screen);
    EXPECT_EQ(msg_state.exmode_exit_value, 1);

    emsg_bad_register(1);
    EXPECT_EQ(core_test_last_message(), "E354: Invalid register name: '^A'");
    emsg_show_str("E6: %s here", "name");
    EXPECT_EQ(core_test_last_message(), "E6: name here");
}

TEST_F(Messages, SourceContextShownOncePerNameAndLine)
{
    char_u script[] = "/tmp/setup.jub";
    msg_state.source_context_name = script;
    msg_state.source_context_line = 12;
    emsg_show(U("E7: first"));
    emsg_show(U("E7: second"));
    msg_state.source_context_line = 15;
    emsg_show(U("E7: third"));
    // The name and line appear only when they change: the first error gives both, the second
    // neither, and the third only its new line number.
    std::vector<std::string> want = {
        "Error detected while processing /tmp/setup.jub:", "line   12:", "E7: first", "E7: second",
        "line   15:", "E7: third",
    };
    EXPECT_EQ(history(), want);

    source_context_forget();  // the Enter prompt: the context is shown again
    emsg_show(U("E7: fourth"));
    // Three more entries: the name, the line and the error itself, although neither name nor line
    // changed.
    EXPECT_EQ(history().size(), want.size() + 3);
}

TEST_F(Messages, WarningIsKept)
{
    msg_show_warning(U("W10: careful"), 1);
    ASSERT_NE(msg_state.msg_kept_text, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(msg_state.msg_kept_text), "W10: careful");
    EXPECT_EQ(msg_state.msg_kept_attr, hl_attr_warning);
    // A warning is kept for showing again, but does not count as an error.
    EXPECT_FALSE(msg_state.emsg_was_called);
}

}  // namespace
