// The GUI output interpreter drawing into the headless host: the cells and
// the dump show the default highlight groups' attribute numbers, bits and
// colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/host.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "platform/gui_font.h"
#include "syntax/highlight.h"

namespace {

// Sends terminal output codes through gui_output_bytes and reads the result back from the host's
// text window, so the interpreter, the highlight table and the host's cells are checked together.
// The fixture makes a main window with a text child, handles the queued messages, fills in the
// global gui_state by hand and loads the default groups; a test then only writes strings and
// compares cells or the text dump. gui_state and the host are shared by the whole process, so
// TearDown restores the one and resets the other. The colour probe draws the same way on the
// terminal back end, but only when its environment variable is set.
host_lresult plain_proc(host_hwnd hwnd, unsigned msg, uintptr_t wp, intptr_t lp)
{
    return host_def_window_proc(hwnd, msg, wp, lp);
}

class GuiDrawHost : public ::testing::Test {
protected:
    // The environment is set before host_init, and the windows exist before gui_state is changed.
    // The grid is 20 columns by 6 rows, and the windows are sized in whole cells to match.
    void SetUp() override
    {
        setenv("JUB_BACKEND", "headless", 1);
        unsetenv("JUB_SCRIPT");
        ASSERT_EQ(host_init(), 1);
        host_reset();
        host_register_class("DrawTest", 0, plain_proc);
        host_hwnd main = host_create_window("DrawTest", "Jub", HOST_WS_OVERLAPPEDWINDOW, 0, 0,
                                            20 * HOST_CELL_W, 6 * HOST_CELL_H, 0, 0);
        host_hwnd text = host_create_window("DrawTest", "text", HOST_WS_CHILD | HOST_WS_VISIBLE,
                                            0, 0, 20 * HOST_CELL_W, 6 * HOST_CELL_H, main, 0);
        host_set_text_window(text);
        host_show_window(main, 1);
        host_msg m;
        // Handles what creating and showing the windows put in the queue, so that no such message
        // is still waiting when a test draws.
        while (host_peek_message(&m, 0, 0, 0, 1))
            host_dispatch_message(&m);

        saved_ = gui_state;
        gui_state.in_use = 1;
        gui_state.has_focus = 1;
        gui_state.char_width = HOST_CELL_W;
        gui_state.char_height = HOST_CELL_H;
        gui_state.text_columns = 20;
        gui_state.text_rows = 6;
        // Black on white is the base the colour checks count on: plain text must read back with a
        // background of 255,255,255, and reversed text as white on black.
        gui_state.norm_pixel = gui_color_by_name((const char_u *)"Black");
        gui_state.back_pixel = gui_color_by_name((const char_u *)"White");
        gui_state.def_norm_pixel = gui_state.norm_pixel;
        gui_state.def_back_pixel = gui_state.back_pixel;
        // No real colour equals this value, so a background left by an earlier test cannot pass
        // for the current one.
        gui_state.dc_bk_color = INVALID_COLOR;
        gui_state.highlight = 0;
        gui_state.cursor_drawn = 0;
        gui_reset_scroll_region();
        // The tests look groups up by name, so the defaults must be loaded before any test body
        // runs.
        hl_init_defaults(1, 0);
    }
    // The windows made here go, so that later tests find an empty host.
    void TearDown() override
    {
        gui_state = saved_;
        host_reset();
    }

    void out(const std::string &s) { gui_output_bytes((int)s.size(), (const char_u *)s.data()); }
    // For attribute 3 this gives ESC, then "|3h"; off() gives the same with a capital H.
    static std::string on(int attr) { return "\033|" + std::to_string(attr) + "h"; }
    static std::string off(int attr) { return "\033|" + std::to_string(attr) + "H"; }
    // The result is one of two kinds: a group with colours gets a table number of ATTR_OFF or
    // more, while one with only bold or reverse gives the HL_ bits themselves.
    static int group_attr(const char *name)
    {
        return hl_group_attr(hl_group_id_by_name((const char_u *)name));
    }
    host_cell cell(int row, int col)
    {
        // Zeroed first, because the result of host_read_cell is not checked: a read that fills
        // nothing then compares as zeros and not as stray memory.
        host_cell c = {};
        host_read_cell(row, col, &c);
        return c;
    }
    gui_state_rec saved_;
};

constexpr host_color rgb(int r, int g, int b) { return host_rgb(r, g, b); }

}  // namespace

TEST_F(GuiDrawHost, DefaultGroupsReachTheCells)
{
    int nontext = group_attr("NonText"), error = group_attr("ErrorMsg");
    int status = group_attr("StatusLine"), mode = group_attr("ModeMsg");
    // Both groups must have table numbers here. ModeMsg and StatusLine are left out, since theirs
    // are plain bits, as the cell checks below show.
    ASSERT_GE(nontext, ATTR_OFF);
    ASSERT_GE(error, ATTR_OFF);
    // Each line moves to a row and column with "M", switches the group on, draws and switches it
    // off again, so no highlight leaks into the next row.
    out("\033|0;0M" + on(nontext) + "~" + off(nontext));
    out("\033|1;0M" + on(mode) + "-- INSERT --" + off(mode));
    out("\033|2;0M" + on(error) + "E492: x" + off(error));
    out("\033|3;0M" + on(status) + "in" + off(status) + "z");

    host_cell c = cell(0, 0);
    EXPECT_EQ(c.ch, '~');
    EXPECT_EQ(c.attr, nontext);
    // attr keeps the number that was sent, while bits holds what that number stands for, here bold
    // alone.
    EXPECT_EQ(c.bits, HL_BOLD);
    EXPECT_EQ(c.fg, rgb(0, 0, 255));
    EXPECT_EQ(c.bg, rgb(255, 255, 255));

    // Column 3 is the "I" of "-- INSERT --", after two dashes and a space.
    c = cell(1, 3);
    EXPECT_EQ(c.ch, 'I');
    EXPECT_EQ(c.attr, HL_BOLD);
    EXPECT_EQ(c.bits, HL_BOLD);

    c = cell(2, 0);
    EXPECT_EQ(c.ch, 'E');
    EXPECT_EQ(c.attr, error);
    EXPECT_EQ(c.fg, rgb(255, 255, 255));
    EXPECT_EQ(c.bg, rgb(255, 0, 0));

    // Reverse: the colours are exchanged in the cell.
    c = cell(3, 0);
    EXPECT_EQ(c.attr, HL_INVERSE | HL_BOLD);
    EXPECT_EQ(c.fg, rgb(255, 255, 255));
    EXPECT_EQ(c.bg, rgb(0, 0, 0));
    // "in" fills columns 0 and 1, so the "z" at column 2 was drawn after the highlight went off
    // and must be plain.
    c = cell(3, 2);
    EXPECT_EQ(c.ch, 'z');
    EXPECT_EQ(c.attr, 0);
    EXPECT_EQ(c.bg, rgb(255, 255, 255));

    // The dump shows the same attribute numbers.
    char *dump = host_dump_text(1);
    ASSERT_NE(dump, nullptr);
    // The dump belongs to the caller. It is copied before it is freed, so that the failure
    // messages below can still print it.
    std::string d(dump);
    free(dump);
    // A dump line holds the row, the first and last column of a run, foreground/background in hex,
    // "a" with the attribute number, then letters for the bits.
    EXPECT_NE(d.find("0 0-0 0000ff/ffffff a" + std::to_string(nontext) + " b\n"), std::string::npos)
        << d;
    // "E492: x" has seven characters, hence columns 0-6. The newline right after the number also
    // proves that no bit letters follow.
    EXPECT_NE(d.find("2 0-6 ffffff/ff0000 a" + std::to_string(error) + "\n"), std::string::npos)
        << d;
    // Attribute 3 is reverse plus bold, shown as "rb", and the colours are listed already
    // exchanged.
    EXPECT_NE(d.find("3 0-1 ffffff/000000 a3 rb\n"), std::string::npos) << d;
}

TEST_F(GuiDrawHost, ClearingScrollingAndTheCursor)
{
    out("\033|C\033|0;0Mabcdef\033|1;0Mghijkl\033|2;0Mmnopqr");
    // Clears from column 3 to the end of row 0, so "abcdef" keeps only "abc".
    out("\033|0;3M\033|$");
    EXPECT_EQ(cell(0, 2).ch, 'c');
    EXPECT_EQ(cell(0, 3).ch, ' ');
    // Delete one row at row 0 within rows 0-2: the rows below move up.
    out("\033|0;2R\033|0;0M\033|d\033|0;5R");
    EXPECT_EQ(cell(0, 0).ch, 'g');
    EXPECT_EQ(cell(1, 0).ch, 'm');
    EXPECT_EQ(cell(2, 0).ch, ' ');
    // Insert two rows at row 0: the text moves down.
    out("\033|0;0M\033|2I");
    EXPECT_EQ(cell(2, 0).ch, 'g');
    EXPECT_EQ(cell(0, 0).ch, ' ');
}

// Not a test on its own: with JUB_COLOR_PROBE set, draws the default groups
// through the interpreter on the terminal back end and waits for a key.
// tests/terminal/highlight_colors.sh runs it in tmux and reads the colours.
TEST(GuiDrawColorProbe, Run)
{
    // Checked before anything else, so a normal run leaves the back end and gui_state alone.
    if (getenv("JUB_COLOR_PROBE") == nullptr)
        GTEST_SKIP() << "only run from the terminal test";
    setenv("JUB_BACKEND", "terminal", 1);
    ASSERT_EQ(host_init(), 1);
    host_register_class("DrawProbe", 0, plain_proc);
    host_hwnd main = host_create_window("DrawProbe", "Jub", HOST_WS_OVERLAPPEDWINDOW, 0, 0,
                                        host_screen_width(), host_screen_height(), 0, 0);
    host_rect rc = host_get_client_rect(main);
    host_hwnd text = host_create_window("DrawProbe", "text", HOST_WS_CHILD | HOST_WS_VISIBLE, 0,
                                        0, rc.right, rc.bottom, main, 0);
    host_set_text_window(text);
    host_show_window(main, 1);
    gui_state.in_use = 1;
    gui_state.has_focus = 1;
    gui_state.char_width = HOST_CELL_W;
    gui_state.char_height = HOST_CELL_H;
    // The division drops a partly visible cell, so the grid never reaches past the client area.
    gui_state.text_columns = (int16_t)(rc.right / HOST_CELL_W);
    gui_state.text_rows = (int16_t)(rc.bottom / HOST_CELL_H);
    wingui_load_system_colors();
    gui_state.dc_bk_color = INVALID_COLOR;
    gui_reset_scroll_region();
    hl_init_defaults(1, 0);
    // Builds one string that places the cursor, switches the group on, draws and switches it off,
    // so each row stands alone.
    auto show = [](int row, const char *group, const char *text) {
        int a = hl_group_attr(hl_group_id_by_name((const char_u *)group));
        std::string s = "\033|" + std::to_string(row) + ";0M\033|" + std::to_string(a) + "h" + text
                        + "\033|" + std::to_string(a) + "H";
        gui_output_bytes((int)s.size(), (const char_u *)s.data());
    };
    std::string clear = "\033|C";
    gui_output_bytes((int)clear.size(), (const char_u *)clear.data());
    show(0, "NonText", "~");
    show(1, "ModeMsg", "-- INSERT --");
    show(2, "ErrorMsg", "E492: Not an editor command");
    show(3, "StatusLine", "status");
    show(4, "Title", "title");
    show(5, "CursorLine", "underlined");
    // Must come before the loop below, which blocks while the script reads the screen.
    host_flush();
    host_msg m;
    // Ends at the first key, which is not dispatched, or when host_get_message returns 0.
    while (host_get_message(&m)) {
        if (m.message == HOST_WM_CHAR || m.message == HOST_WM_KEYDOWN)
            break;
        host_dispatch_message(&m);
    }
    host_shutdown();
}
