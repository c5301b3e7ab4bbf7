// Unit tests of the prompts' console forms, redirection and the
// 'verbosefile', plain output and the line-count report.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/dialog.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "core_test_support.h"

namespace {

// A file that can't be opened reads as an empty string, just as an empty file does.
std::string slurp(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct ConsoleCase {
    // Counts from 1 and picks the button shown in square brackets; 0 leaves all of them in round
    // ones.
    int def;
    const char *buttons;
    const char *text;     // the button list as shown
    const char *hotkeys;  // "?" stands for a button without a hot key
};

TEST(DialogConsole, TextAndHotKeys)
{
    // A single "&" makes the next letter the hot key, so "Save &All" shows as "Save (A)ll" and
    // answers to "a". Without one the first letter serves, as in "OK". A doubled "&&" shows as one
    // plain "&"; a button made of that alone gets no hot key.
    const ConsoleCase cases[] = {
        {1, "&Yes\n&No", "[Y]es, (N)o: ", "yn"},
        {2, "&Yes\n&No\n&Cancel", "(Y)es, [N]o, (C)ancel: ", "ync"},
        {1, "&Yes\n&No\nSave &All\n&Discard All\n&Cancel",
         "[Y]es, (N)o, Save (A)ll, (D)iscard All, (C)ancel: ", "ynadc"},
        {1, "OK", "[O]K: ", "o"},
        {0, "Tom &&Jerry\n&Quit", "(T)om &Jerry, (Q)uit: ", "tq"},
        {0, "&&\n&Edit", "&, (E)dit: ", "?e"},
    };
    for (const auto &c : cases) {
        // Messages are held before they are written, so the capture must be closed after
        // msg_plain_flush; otherwise the held text would come out later, in the wrong place.
        testing::internal::CaptureStderr();
        char_u *hot = dialog_build_console_text(c.def, U(c.buttons), U("Question text"));
        (msg_plain_flush(), testing::internal::GetCapturedStderr());
        ASSERT_NE(hot, nullptr) << c.buttons;
        std::string keys(reinterpret_cast<char *>(hot));
        // A button without a hot key is the byte 0xFF in the key string. The cast is needed
        // because plain char may be signed, and 0xFF would then compare as -1 and never match.
        for (auto &k : keys)
            if (static_cast<unsigned char>(k) == 0xFF)
                k = '?';
        EXPECT_EQ(keys, c.hotkeys) << c.buttons;
        // The full text puts the question between two line breaks ahead of the button list, while
        // dialog_text_tail gives the list alone.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(dialog_state.dialog_text)),
                  std::string("\nQuestion text\n") + c.text)
            << c.buttons;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(dialog_state.dialog_text_tail)), c.text);
        mem_free(hot);
    }
}

// Gives a test an open redirection file and zeroed columns, and clears the shared state again
// afterwards so that later tests don't write to a closed stream.
class Redirection : public ::testing::Test {
protected:
    void SetUp() override
    {
        core_test_reset();
        // The process id in the name keeps test processes that run at the same time off each
        // other's file.
        path = testing::TempDir() + std::to_string(getpid()) + "jub_redir_test.txt";
        std::remove(path.c_str());
        redir_state.redir_file = std::fopen(path.c_str(), "w");
        // Padding is worked out from the gap between redir_column and msg_cursor_col, so a column
        // left over from another test would add blanks here.
        redir_state.redir_column = 0;
        msg_state.msg_cursor_col = 0;
        msgscroll_state.redir_paused = 0;
    }
    void TearDown() override
    {
        // The stream is null when the open failed, and fclose must not be given null.
        if (redir_state.redir_file != nullptr)
            std::fclose(redir_state.redir_file);
        redir_state.redir_file = nullptr;
        std::remove(path.c_str());
        msg_state.msg_cursor_col = 0;
        core_test_reset();
    }
    std::string contents()
    {
        // The file is read through a second handle, which sees only what stdio has already written
        // out.
        std::fflush(redir_state.redir_file);
        return slurp(path);
    }
    std::string path;
};

TEST_F(Redirection, PadsToTheMessageColumn)
{
    redir_copy_text(-1, U("abc\n"));
    // The line break left the file at column 0, so reaching column 10 takes ten blanks; "x" then
    // makes it 11.
    msg_state.msg_cursor_col = 10;
    redir_copy_text(-1, U("x"));
    EXPECT_EQ(contents(), "abc\n          x");
    EXPECT_EQ(redir_state.redir_column, 11);

    // a line break or CR at the start is not padded
    msg_state.msg_cursor_col = 20;
    // From column 11 to 20 would be nine blanks, but the text starts with a line break. The count
    // of 2 takes "\ny" and drops "z", which leaves column 1; a count of -1 takes the whole string.
    redir_copy_text(2, U("\nyz"));
    EXPECT_EQ(contents(), "abc\n          x\ny");
    EXPECT_EQ(redir_state.redir_column, 1);
}

TEST_F(Redirection, TabAdvancesToMultipleOfEight)
{
    // "ab" reaches column 2, the tab goes on to 8, and "c" ends at 9.
    redir_copy_text(-1, U("ab\tc"));
    EXPECT_EQ(redir_state.redir_column, 9);
    redir_copy_text(-1, U("\r"));
    EXPECT_EQ(redir_state.redir_column, 0);
}

TEST_F(Redirection, NothingWhilePausedAndSilentOutputKeepsColumn)
{
    msgscroll_state.redir_paused = 1;
    redir_copy_text(-1, U("Press ENTER"));
    msgscroll_state.redir_paused = 0;
    EXPECT_EQ(contents(), "");

    // With the quiet level raised, the text still reaches the redirection and moves the cursor by
    // its six letters, but no history entry is made.
    msg_state.msg_quiet_level = 1;
    msg_put_str("silent");
    EXPECT_EQ(msg_state.msg_cursor_col, 6);
    EXPECT_TRUE(msg_state.msg_history_last == nullptr);
    msg_state.msg_quiet_level = 0;
    EXPECT_EQ(contents(), "silent");
}

class VerboseFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        core_test_reset();
        saved = opt_global.p_vfile;
        path = testing::TempDir() + std::to_string(getpid()) + "jub_verbose_test.txt";
        std::remove(path.c_str());
        msg_state.msg_cursor_col = 0;
    }
    void TearDown() override
    {
        // The file is closed while the option still names it, and before it is removed.
        verbosefile_close();
        // Tests point the option at string storage that dies with them, so the old pointer has to
        // go back.
        opt_global.p_vfile = saved;
        std::remove(path.c_str());
        core_test_reset();
    }
    char_u *saved;
    std::string path;
};

TEST_F(VerboseFile, VerboseMessagesGoOnlyToTheFile)
{
    opt_global.p_vfile = const_cast<char_u *>(U(path.c_str()));
    testing::internal::CaptureStderr();
    msg_show_verbose(U("trace line"));
    std::string err = (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_EQ(msg_state.msg_quiet_level, 0);
    EXPECT_EQ(err.find("trace line"), std::string::npos);
    EXPECT_EQ(core_test_last_message(), "");
    // Closing writes out what is still buffered, so it must come before the file is read. The
    // message is preceded by a line break, even at the start of the file.
    verbosefile_close();
    EXPECT_EQ(slurp(path), "\ntrace line");
}

TEST_F(VerboseFile, OpenFailureIsReportedOnceUntilClosed)
{
    // Opening for writing can create a file but not the missing directories above it, so this path
    // is sure to fail.
    std::string bad = testing::TempDir() + "no-such-dir/x/verbose";
    opt_global.p_vfile = const_cast<char_u *>(U(bad.c_str()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(verbosefile_open(), 0);
    EXPECT_EQ(verbosefile_open(), 1);   // tried before: not again
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_EQ(core_test_last_message(), "E484: Can't open file " + bad);

    // Closing also forgets the failed attempt. Without it the next open would again return 1
    // without trying, and the stream would stay null.
    verbosefile_close();
    opt_global.p_vfile = const_cast<char_u *>(U(path.c_str()));
    EXPECT_EQ(verbosefile_open(), 1);
    EXPECT_NE(redir_state.verbosefile_stream, nullptr);
}

// Standard error captured here is a file: plain lines, a carriage return
// (a move to the line start) left out.
TEST(PlainOutput, StandardErrorInLinesOrStandardOutputInInfoMode)
{
    core_test_reset();
    testing::internal::CaptureStderr();
    // The carriage return is missing from the output but still sets the column to 0, so "six" ends
    // at 3 rather than 6.
    msg_plain_write(-1, U("one\ntwo\rsix"));
    msg_plain_flush();
    EXPECT_EQ((msg_plain_flush(), testing::internal::GetCapturedStderr()), "one\ntwosix");
    EXPECT_EQ(msg_state.msg_cursor_col, 3);

    // Info mode sends the text to standard output. The count of 4 includes the line break, so
    // "a\nbc" is written.
    msg_state.msg_info_mode = 1;
    testing::internal::CaptureStdout();
    msg_plain_write(4, U("a\nbcdef"));
    msg_plain_flush();
    EXPECT_EQ((msg_plain_flush(), testing::internal::GetCapturedStdout()), "a\nbc");
    msg_state.msg_info_mode = 0;
    msg_state.msg_cursor_col = 0;
}

// The plain output is held and written in pieces; with both streams on one
// file what went to standard output and to standard error keeps its order,
// and nothing is lost past the room held at once.
TEST(PlainOutput, BothStreamsKeepTheirOrderWhenHeld)
{
    core_test_reset();
    std::string path = testing::TempDir() + "plain_order.txt";
    // Text still buffered by stdio would otherwise land in the test's file once the descriptors
    // are switched.
    std::fflush(stdout);
    std::fflush(stderr);
    int saved_out = dup(1), saved_err = dup(2);
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Both descriptors become copies of one open file and share its offset, so a write through
    // either goes after the last one instead of over it.
    dup2(fileno(f), 1);
    dup2(fileno(f), 2);
    std::string big(40000, 'x');
    msg_plain_write(-1, U("err1\n"));
    msg_state.msg_info_mode = 1;
    msg_plain_write(-1, U("out1\n"));
    msg_plain_write(-1, U(big.c_str()));
    msg_state.msg_info_mode = 0;
    // The carriage return is left out, so "err2" follows the last "x" directly.
    msg_plain_write(-1, U("\rerr2\n"));
    // The held text must go out while descriptors 1 and 2 still lead to the file.
    msg_plain_flush();
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    std::fclose(f);
    std::ifstream in(path);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "err1\nout1\n" + big + "err2\n");
    EXPECT_EQ(msg_state.msg_cursor_col, 0);
    std::remove(path.c_str());
}

// A change is reported when its size is above p_report, whatever its sign: 3 against 2 is shown,
// while 3 against 3 and -2 against 2 are not. A single line has its own wording.
TEST(LineCountReport, ThresholdAndTexts)
{
    struct {
        int32_t n;
        int32_t report;
        const char *shown;  // "" for nothing
    } cases[] = {
        {1, 0, "1 more line"},     {-1, 0, "1 line less"},
        {3, 2, "3 more lines"},    {-3, 2, "3 fewer lines"},
        {3, 3, ""},                {-2, 2, ""},
    };
    int32_t saved = opt_global.p_report;
    for (const auto &c : cases) {
        core_test_reset();
        mem_free(msg_state.msg_kept_text);
        // Cleared after the free because the pointer is freed again in the next round and after
        // the loop.
        msg_state.msg_kept_text = nullptr;
        opt_global.p_report = c.report;
        testing::internal::CaptureStderr();
        msg_report_line_count(c.n);
        (msg_plain_flush(), testing::internal::GetCapturedStderr());
        EXPECT_EQ(core_test_last_message(), c.shown) << c.n << " " << c.report;
    }
    opt_global.p_report = saved;
    mem_free(msg_state.msg_kept_text);
    msg_state.msg_kept_text = nullptr;
    core_test_reset();
}

}  // namespace

#include "host/host.h"
#include "host/host_state.h"
#include "platform/gui.h"

namespace {

// The GUI's own dialog on the headless host, answered by "dialog N" steps.
class GuiDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        core_test_reset();
        // Set before host_init, so that the headless host is the one brought up.
        setenv("JUB_BACKEND", "headless", 1);
        unsetenv("JUB_SCRIPT");
        ASSERT_EQ(host_init(), 1);
        host_reset();
        saved_go = opt_global.p_go;
        // The whole record is copied, so TearDown can undo whatever a test changes in it.
        saved_gui = gui_state;
        gui_state.in_use = 1;
        gui_state.starting = 0;
        opt_global.p_go = const_cast<char_u *>(U(""));
    }
    void TearDown() override
    {
        opt_global.p_go = saved_go;
        gui_state = saved_gui;
        host_reset();
        core_test_reset();
    }
    // Queues the answers as the script would when the editor waits.
    static void answers(const char *script)
    {
        // Steps run until none is left. The answers then wait in order, and each dialog takes the
        // next one.
        host_script_set_text(script);
        while (host_script_step())
            ;
    }
    char_u *saved_go;
    gui_state_rec saved_gui;
};

TEST_F(GuiDialog, AnswersByButtonNumber)
{
    answers("dialog 3\ndialog 0\ndialog 2\n");
    testing::internal::CaptureStderr();
    // The result is a code, not the button number: the third button, Save All, gives 5, and a
    // closed dialog gives 4, the code for Cancel. dialog_ask below returns the plain button
    // number.
    EXPECT_EQ(dialog_yes_no_all(4, 1, U("Save changes?"), nullptr), 5);   // Save All
    EXPECT_EQ(dialog_yes_no_cancel(4, 1, U("Save changes?"), nullptr), 4); // closed
    EXPECT_EQ(dialog_ask(2, 1, nullptr,
                         U("&Open Read-Only\n&Edit anyway\n&Recover\n&Delete it\n&Quit\n&Abort"),
                         U("Swap file exists"), U("ATTENTION")),
              2);
    // no answer: cancelled, never the default button
    EXPECT_EQ(dialog_yes_no_cancel(4, 2, U("Save changes?"), nullptr), 4);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
}

TEST_F(GuiDialog, TextFieldKeepsItsText)
{
    char_u field[IO_BUFFER_SIZE] = "initial";
    // Presses OK without typing anything, so the buffer handed in must come back unchanged.
    answers("dialog 1\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog_ask(4, 1, field, U("&OK\n&Cancel"), U("Name?"), nullptr), 1);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_STREQ(reinterpret_cast<char *>(field), "initial");
}

TEST_F(GuiDialog, BrowserAnswerAndLastDirectory)
{
    // For the file browser the same step carries a path instead of a button number. The directory
    // part, "/tmp/some", is remembered, and a later cancel returns null and leaves it alone.
    answers("dialog /tmp/some/file.txt\n");
    testing::internal::CaptureStderr();
    char_u *name = dialog_browse_file(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(name), "/tmp/some/file.txt");
    EXPECT_STREQ(reinterpret_cast<char *>(dialog_state.browse_last_dir), "/tmp/some");
    mem_free(name);
    // cancelled
    answers("dialog 0\n");
    EXPECT_EQ(dialog_browse_file(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(dialog_state.browse_last_dir), "/tmp/some");
}

TEST(Browser, WithoutTheGuiE338)
{
    core_test_reset();
    gui_state_rec saved = gui_state;
    // With the GUI off the browser gives up at once: it returns null and reports the error.
    gui_state.in_use = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog_browse_file(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    (msg_plain_flush(), testing::internal::GetCapturedStderr());
    gui_state = saved;
    EXPECT_EQ(core_test_last_message(), "E338: Sorry, no file browser in console mode");
    core_test_reset();
}

}  // namespace

namespace {

// Without the GUI no key can come: every wait yields Enter, so the console
// dialog answers its default button.
TEST(DialogConsole, EnterTakesTheDefault)
{
    core_test_reset();
    gui_state_rec saved = gui_state;
    gui_state.in_use = 0;
    testing::internal::CaptureStderr();
    // The default button is turned into its result code: button 2 is No and gives 3, button 3 of
    // the next dialog is Save All and gives 5, and button 1 of the last is Yes and gives 2.
    EXPECT_EQ(dialog_yes_no_cancel(4, 2, U("Save changes?"), nullptr), 3);
    EXPECT_EQ(dialog_yes_no_all(4, 3, U("Save changes?"), nullptr), 5);
    EXPECT_EQ(dialog_yes_no(4, 1, U("Really?"), nullptr), 2);
    std::string err = (msg_plain_flush(), testing::internal::GetCapturedStderr());
    gui_state = saved;
    EXPECT_NE(err.find("Save changes?\n(Y)es, [N]o, (C)ancel: "), std::string::npos) << err;
    // The dialogs must leave both counters as they found them. A msg_no_enter_count left above 0
    // would hold back later waits for Enter.
    EXPECT_EQ(msg_state.msg_no_enter_count, 0);
    EXPECT_EQ(msgscroll_state.dialog_waiting, 0);
    core_test_reset();
}

}  // namespace

namespace {

TEST(WaitEnter, HeldBackOrGivenWithoutReachingTheRedirection)
{
    core_test_reset();
    gui_state_rec saved = gui_state;
    gui_state.in_use = 0;
    std::string path = testing::TempDir() + std::to_string(getpid()) + "jub_wait_enter_redir.txt";
    // A real file is open during the prompt, so the check at the end can tell whether the prompt
    // leaked into it.
    redir_state.redir_file = std::fopen(path.c_str(), "w");
    redir_state.redir_column = 0;

    // held back: only marked pending
    ++msg_state.msg_no_enter_count;
    msgscroll_state.msg_enter_pending = 0;
    // While msg_no_enter_count is above 0 the call returns without prompting and just sets the
    // pending flag; the decrement below lets the second call really wait.
    msg_wait_enter(0);
    EXPECT_EQ(msgscroll_state.msg_enter_pending, 1);
    --msg_state.msg_no_enter_count;

    // given: the key (Enter without the GUI) ends it
    msgscroll_state.msg_lines_left = 5;
    testing::internal::CaptureStderr();
    msg_wait_enter(0);
    std::string err = (msg_plain_flush(), testing::internal::GetCapturedStderr());
    EXPECT_NE(err.find("Press ENTER or type command to continue"), std::string::npos) << err;
    EXPECT_EQ(msgscroll_state.msg_enter_pending, 0);
    EXPECT_EQ(msgscroll_state.msg_enter_prompt_done, 1);
    EXPECT_EQ(msgscroll_state.msg_lines_left, -1);
    EXPECT_EQ(msgscroll_state.redir_paused, 0);

    // Closing writes out the buffered text before the file is searched, and the pointer is cleared
    // so that no later message uses the closed stream.
    std::fclose(redir_state.redir_file);
    redir_state.redir_file = nullptr;
    EXPECT_EQ(slurp(path).find("Press ENTER"), std::string::npos);
    std::remove(path.c_str());
    gui_state = saved;
    msg_state.msg_cursor_col = 0;
    core_test_reset();
}

}  // namespace

namespace {

// Makes a copy, so the result stays valid after the piece is freed. The piece must not be null.
std::string piece_text(const msg_scrollback_rec *mp) { return reinterpret_cast<const char *>(mp->text); }

// Pieces of one screen line are walked back to the line's start; a reset
// mark drops the saved pieces before the next one is saved.
TEST(ScrollBack, LinesOfPiecesAndTheirReset)
{
    // The list of pieces is global, and earlier tests may have left some in it.
    msg_scrollback_free();
    const char_u *text = U("first line\nsecond");
    // Marks where the unsaved text begins. A save takes the text from here up to the end it is
    // given, then moves this pointer to that end.
    const char_u *start = text;
    int col = 4;
    // The piece records the column it began at, 4; since it ends its line, col then goes back to
    // 0.
    msg_scrollback_save(0, 1, &col, text + 10, &start);   // "first line" ends its line
    EXPECT_EQ(col, 0);
    EXPECT_EQ(start, text + 10);
    msg_scrollback_save(7, 0, &col, text + 17, &start);   // "\nsecond" goes on
    const char_u *more = U(" part");
    start = more;
    col = 17;
    msg_scrollback_save(0, 0, &col, more + 5, &start);
    // The start already equals the end, so no piece is added; the last one, " part", gets its line
    // end set instead.
    msg_scrollback_save(0, 1, &col, more + 5, &start);    // nothing new: marks the line end

    msg_scrollback_rec *last = msgscroll_state.msg_scrollback_last;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(piece_text(last), " part");
    EXPECT_EQ(last->col, 17);
    EXPECT_TRUE(last->line_end);
    // The walk back from " part" stops at "\nsecond" because the piece before that one ends its
    // line. A line made of one piece is its own start, as checked below for "first line".
    msg_scrollback_rec *line = msg_scrollback_line_start(last);
    EXPECT_EQ(piece_text(line), "\nsecond");
    EXPECT_EQ(line->attr, 7);
    ASSERT_NE(line->prev, nullptr);
    EXPECT_EQ(msg_scrollback_line_start(line->prev), line->prev);
    EXPECT_EQ(piece_text(line->prev), "first line");
    EXPECT_EQ(line->prev->col, 4);

    // Nothing is freed yet. The next save drops the old pieces and clears the pending flag, so
    // "fresh" has no piece before it.
    msg_scrollback_mark_reset();
    const char_u *fresh = U("fresh");
    start = fresh;
    msg_scrollback_save(0, 1, &col, fresh + 5, &start);
    ASSERT_NE(msgscroll_state.msg_scrollback_last, nullptr);
    EXPECT_EQ(msgscroll_state.msg_scrollback_last->prev, nullptr);
    EXPECT_EQ(msgscroll_state.msg_scrollback_drop_pending, 0);
    msg_scrollback_free();
    EXPECT_EQ(msgscroll_state.msg_scrollback_last, nullptr);
}

}  // namespace
