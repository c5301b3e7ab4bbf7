// Unit tests of the host window system on its headless back end: the key
// notation, the script steps and the messages they make, timers on the
// virtual clock, mouse routing and the dumps.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msgscroll.h"
#include "host/host.h"
#include "host/host_state.h"

namespace {

// The messages in the order the windows got them. It is a global because the window procedure is a
// plain function with no argument for the fixture.
std::vector<host_msg> seen;

// A message is recorded before its default processing, so whatever that processing sends in turn
// is listed after it.
host_lresult record_proc(host_hwnd hwnd, unsigned msg, uintptr_t wp, intptr_t lp)
{
    host_msg m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wparam = wp;
    m.lparam = lp;
    seen.push_back(m);
    // Both are answered here and kept from the default processing. They are the two messages that
    // end a script's run.
    if (msg == HOST_WM_CLOSE || msg == HOST_WM_ENDSESSION) return 0;
    return host_def_window_proc(hwnd, msg, wp, lp);
}

// Each test starts with a visible main window of 10 by 6 cells and a text window over its first
// nine columns. Column 9 is left free for a scroll bar.
class Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The back end is chosen from the environment, so this has to be set before host_init.
        setenv("JUB_BACKEND", "headless", 1);
        unsetenv("JUB_SCRIPT");
        ASSERT_EQ(host_init(), 1);
        // Windows made by earlier tests go away here, before the class is registered and the new
        // windows are created.
        host_reset();
        seen.clear();
        // HOST_CS_DBLCLKS lets a repeated click arrive as a double-click message instead of a
        // second button-down.
        host_register_class("Main", HOST_CS_DBLCLKS, record_proc);
        main_ = host_create_window("Main", "Jub", HOST_WS_OVERLAPPEDWINDOW, 0, 0, 10 * HOST_CELL_W,
                                   6 * HOST_CELL_H, 0, 0);
        text_ = host_create_window("Main", "text", HOST_WS_CHILD | HOST_WS_VISIBLE, 0, 0, 9 * HOST_CELL_W,
                                   6 * HOST_CELL_H, main_, 0);
        // The host sends wheel turns to this window and draws text into its cells.
        host_set_text_window(text_);
        host_show_window(main_, 1);
        drain();
    }
    // Handles what is waiting (the first paints) and forgets it.
    static void drain()
    {
        // The last argument of the peek below takes the message off the queue; without it the loop
        // would meet the same message again and again.
        host_msg m;
        while (host_peek_message(&m, 0, 0, 0, 1)) host_dispatch_message(&m);
        seen.clear();
    }
    // Runs the loop until WM_QUIT, translating and dispatching; returns the
    // messages the windows got.
    std::vector<host_msg> run(const char *script)
    {
        // The list of seen messages is not cleared here, so a test that runs a second script and
        // wants only its messages clears the list first.
        host_script_set_text(script);
        host_msg m;
        while (host_get_message(&m)) {
            // Translating turns a key message into a character message that is queued behind it,
            // which is why the tests see KEYDOWN before CHAR.
            host_translate_message(&m);
            host_dispatch_message(&m);
        }
        return seen;
    }
    // Paint messages are left out, since they depend on what needs redrawing and not on the
    // script's steps.
    static std::vector<unsigned> kinds(const std::vector<host_msg> &v)
    {
        std::vector<unsigned> k;
        for (auto &m : v)
            if (m.message != HOST_WM_PAINT) k.push_back(m.message);
        return k;
    }
    host_hwnd main_ = 0, text_ = 0;
};

}  // namespace

// In mods Shift is 1, Ctrl 2 and Alt 4, so "<A-X>" gives 5. The last column is the character
// typed, or -1 for a key that types none. Ctrl keeps the low five bits of the character: '^' is
// 0x5E, which gives 0x1E or 30, and '@' is 0x40, which gives 0. With Ctrl the Shift bit is not
// reported, even for "<C-S-a>".
TEST(HostKeys, NotationTable)
{
    struct Case {
        const char *text;
        unsigned vk;
        int mods, ch;
    } cases[] = {
        {"a", 'A', 0, 'a'},
        {"A", 'A', 1, 'A'},
        {":", HOST_VK_OEM_1, 1, ':'},
        {"7", '7', 0, '7'},
        {"<Esc>", HOST_VK_ESCAPE, 0, 27},
        {"<cr>", HOST_VK_RETURN, 0, 13},
        {"<NL>", 0x0A, 0, 10},
        {"<C-a>", 'A', 2, 1},
        {"<C-S-a>", 'A', 2, 1},
        {"<C-^>", '6', 2, 30},
        {"<C-@>", '2', 2, 0},
        {"<C-_>", HOST_VK_OEM_MINUS, 2, 31},
        {"<C-[>", HOST_VK_OEM_4, 2, 27},
        {"<S-Tab>", HOST_VK_TAB, 1, 9},
        {"<M-x>", 'X', 4, 'x'},
        {"<A-X>", 'X', 5, 'X'},
        {"<F10>", HOST_VK_F10, 0, -1},
        {"<F24>", HOST_VK_F24, 0, -1},
        {"<S-Up>", HOST_VK_UP, 1, -1},
        {"<C-End>", HOST_VK_END, 2, -1},
        {"<lt>", HOST_VK_OEM_COMMA, 1, '<'},
        {"<Bar>", HOST_VK_OEM_5, 1, '|'},
        {"<k5>", HOST_VK_NUMPAD0 + 5, 0, '5'},
        {"<kPlus>", HOST_VK_ADD, 0, '+'},
        {"<BS>", HOST_VK_BACK, 0, 8},
        {"<Space>", HOST_VK_SPACE, 0, ' '},
        {"\xe9", HOST_VK_NONE, 0, 0xe9},
    };
    for (auto &c : cases) {
        const char *p = c.text;
        host_key_event ev;
        ASSERT_EQ(host_parse_key(&p, &ev), 1) << c.text;
        // The parser moves the pointer past what it has read, so standing at the end shows that
        // the whole notation was taken as one key.
        EXPECT_EQ(*p, 0) << c.text;
        EXPECT_EQ(ev.vk, c.vk) << c.text;
        EXPECT_EQ(ev.mods, c.mods) << c.text;
        EXPECT_EQ(ev.ch, c.ch) << c.text;
    }
}

TEST(HostKeys, UnknownNamesAndLoneBracketsAreCharacters)
{
    const char *p = "<Nope><";
    host_key_event ev;
    std::string got;
    while (host_parse_key(&p, &ev)) got += (char)ev.ch;
    // An unknown name is not skipped: its "<" becomes a character and reading goes on right after
    // it, which gives seven characters here.
    EXPECT_EQ(got, "<Nope><");
    p = "";
    // An empty text gives 0, the result that also ends the loop above.
    EXPECT_EQ(host_parse_key(&p, &ev), 0);
}

TEST(HostKeys, AMillionOpenBracketsAreAMillionCharacters)
{
    // Each "<" looks for its ">" only a notation's length ahead.
    std::string line(1000000, '<');
    // The real key at the end gives the brackets a ">" to find. The last of the million stands
    // right before "<Esc>" and must still be read as a character.
    line += "<Esc>";
    const char *p = line.c_str();
    host_key_event ev;
    size_t brackets = 0;
    while (host_parse_key(&p, &ev) && ev.ch == '<') brackets++;
    EXPECT_EQ(brackets, 1000000u);
    // The loop stops with the Esc event already read, so the event still holds that key.
    EXPECT_EQ(ev.vk, (unsigned)HOST_VK_ESCAPE);
    EXPECT_EQ(*p, 0);
}

TEST_F(Host, KeysBecomeKeyAndCharMessagesThenTheRunEnds)
{
    // The comment and the empty line make no messages. The end of the script asks the main window
    // to close and then ends the session.
    auto v = run("keys i<Esc>\n# a comment\n\nkeys <M-q>\n");
    // A key with Alt comes as the SYS pair of messages, the others as the plain pair.
    std::vector<unsigned> want = {HOST_WM_KEYDOWN,    HOST_WM_CHAR,    HOST_WM_KEYDOWN, HOST_WM_CHAR,
                                  HOST_WM_SYSKEYDOWN, HOST_WM_SYSCHAR, HOST_WM_CLOSE,   HOST_WM_ENDSESSION};
    EXPECT_EQ(kinds(v), want);
    // These indexes count the unfiltered messages; they match the list above because the first
    // paints were handled in SetUp.
    EXPECT_EQ(v[1].wparam, (uintptr_t)'i');
    EXPECT_EQ(v[3].wparam, (uintptr_t)27);
    EXPECT_EQ(v[5].wparam, (uintptr_t)'q');
    EXPECT_EQ(v[6].hwnd, main_);
}

TEST_F(Host, ModifierStateFollowsTheMessageBeingHandled)
{
    // The last line of a script needs no line break.
    host_script_set_text("keys <C-x>");
    host_msg m;
    ASSERT_TRUE(host_get_message(&m));
    EXPECT_EQ(m.message, (unsigned)HOST_WM_KEYDOWN);
    // As in the Win32 call, the bit 0x8000 says that the key is down. The state belongs to the
    // message just fetched, so Ctrl counts as held although nothing has been dispatched.
    EXPECT_NE(host_get_key_state(HOST_VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(host_get_key_state(HOST_VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(host_map_vk_to_char('X'), 'X');
    EXPECT_EQ(host_map_vk_to_char(HOST_VK_OEM_2), '/');
}

TEST_F(Host, PasteTypesCharactersWithLineBreaksAsCR)
{
    // The script contains a backslash and an "n", which paste turns into a CR. The two UTF-8 bytes
    // C3 A9 arrive as the single character 0xE9.
    auto v = run("paste a\\nb\xc3\xa9\n");
    std::string typed;
    for (auto &m : v)
        if (m.message == HOST_WM_CHAR) typed += (char)m.wparam;
    EXPECT_EQ(typed, "a\rb\xe9");
}

namespace {
std::vector<unsigned> fired;
void timer_cb(host_hwnd, unsigned, unsigned id, uint32_t time)
{
    // The id and the time are packed into one number, which can be taken apart as long as the
    // clock stays below 100000 ms.
    fired.push_back(id * 100000 + time);
}
}  // namespace

TEST_F(Host, WaitMovesTheVirtualClockThroughTimers)
{
    fired.clear();
    // Times are compared with this start value, so the test does not depend on where the virtual
    // clock stands.
    uint32_t t0 = host_tick_count();
    unsigned id = host_set_timer(0, 0, 300, timer_cb);
    ASSERT_NE(id, 0u);
    run("wait 1000\n");
    // A timer of 300 ms fires at 300, 600 and 900 within the 1000 ms; the next is due at 1200.
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], id * 100000 + t0 + 300);
    EXPECT_EQ(fired[2], id * 100000 + t0 + 900);
    EXPECT_EQ(host_tick_count(), t0 + 1000);
    // sleeping moves the virtual clock; the timer due meanwhile fires at the next wait
    host_sleep_ms(400);
    // The clock now stands past the firing due at 1200, but sleeping alone does not call the
    // timer.
    EXPECT_EQ(host_tick_count(), t0 + 1400);
    fired.clear();
    run("");
    // Only the firing due at 1200 is delivered; the one after it would come at 1500, later than
    // the clock's 1400.
    EXPECT_EQ(fired.size(), 1u);
    // a killed timer leaves nothing behind
    host_kill_timer(0, id);
    fired.clear();
    // The list still holds the messages of the runs before.
    seen.clear();
    run("wait 1000\n");
    EXPECT_TRUE(fired.empty());
}

TEST_F(Host, ClicksReleaseBeforeTheNextStepAndRepeatAsDoubleClicks)
{
    auto v = run("click 2 3\nclick 2 3\ndrag 4 5\nrelease 4 5\nclick 1 1 right shift\n");
    // A click is normally released before the next step. The second one is followed by a drag, so
    // its button stays down until the release step. Being on the same cell, it arrives as a double
    // click.
    std::vector<unsigned> want = {HOST_WM_LBUTTONDOWN, HOST_WM_LBUTTONUP, HOST_WM_LBUTTONDBLCLK,
                                  HOST_WM_MOUSEMOVE,   HOST_WM_LBUTTONUP, HOST_WM_RBUTTONDOWN,
                                  HOST_WM_RBUTTONUP,   HOST_WM_CLOSE,     HOST_WM_ENDSESSION};
    EXPECT_EQ(kinds(v), want);
    EXPECT_EQ(v[0].hwnd, text_);
    // Steps name the row first, while lparam takes x first, and the point is the middle of the
    // cell: column 3 gives 3 * 8 + 4 = 28, row 2 gives 2 * 27 + 13 = 67.
    EXPECT_EQ(v[0].lparam, host_make_lparam(3 * 8 + 4, 2 * 27 + 13));
    EXPECT_EQ(v[3].lparam, host_make_lparam(5 * 8 + 4, 4 * 27 + 13));
    // The button still held is what tells a drag from a plain move.
    EXPECT_TRUE(v[3].wparam & HOST_MK_LBUTTON);
    EXPECT_TRUE(v[5].wparam & HOST_MK_SHIFT);
}

TEST_F(Host, ScrollBarsTurnClicksIntoScrollMessagesAndTheWheelReachesTheText)
{
    host_hwnd bar = host_create_window("SCROLLBAR", "Scrollbar", HOST_WS_CHILD | HOST_SBS_VERT, 0, 0, 10, 10, main_, 0);
    // The bar fills column 9, the one the text window leaves free, over all six rows.
    host_move_window(bar, 9 * HOST_CELL_W, 0, HOST_CELL_W, 6 * HOST_CELL_H);
    host_show_window(bar, 1);
    host_set_scroll_range(bar, 0, 100, 0);
    host_set_scroll_pos(bar, 0, 1);
    seen.clear();
    // the wheel over the bar reaches the text cell beside it; with Shift
    // and Ctrl their flags go along
    auto v = run("click 5 9\nwheel up 2 9\nwheel down 3 4 shift\nwheel down 0 0 ctrl\n");
    std::vector<int> codes;
    std::vector<host_msg> wheels;
    for (auto &m : v) {
        if (m.message == HOST_WM_VSCROLL) {
            // Row 5 is the bar's bottom cell, its arrow down: the click gives one line down and
            // then the end of the scrolling.
            codes.push_back((int)m.wparam);
            EXPECT_EQ(m.hwnd, main_);
            // The message goes to the bar's parent, so the handle in the upper part of lparam is
            // what tells which bar was clicked.
            EXPECT_EQ((host_hwnd)(m.lparam >> 16), bar);
        }
        if (m.message == HOST_WM_MOUSEWHEEL) wheels.push_back(m);
    }
    std::vector<int> want = {HOST_SB_LINEDOWN, HOST_SB_ENDSCROLL};
    EXPECT_EQ(codes, want);
    ASSERT_EQ(wheels.size(), 3u);
    for (auto &m : wheels) EXPECT_EQ(m.hwnd, text_);
    EXPECT_EQ(wheels[0].wparam, (uintptr_t)HOST_WHEEL_UP);
    // Column 9 lies outside the text window, so x is pulled back to its last pixel, 9 * 8 - 1 =
    // 71.
    EXPECT_EQ(wheels[0].lparam, host_make_lparam(9 * HOST_CELL_W - 1, 2 * 27 + 13));
    // Turning down has no flag of its own, so just the modifier is left in wparam.
    EXPECT_EQ(wheels[1].wparam, (uintptr_t)HOST_MK_SHIFT);
    EXPECT_EQ(wheels[1].lparam, host_make_lparam(4 * 8 + 4, 3 * 27 + 13));
    EXPECT_EQ(wheels[2].wparam, (uintptr_t)HOST_MK_CONTROL);
    char *d = host_dump_text(1);
    EXPECT_NE(strstr(d, "scrollbar vertical col 9 rows 0-5 range 0-100 pos 0\n"), nullptr) << d;
    // The dump is allocated for the caller, who has to free it.
    free(d);
}

TEST_F(Host, ResizeSendsTheNewClientSize)
{
    auto v = run("resize 30 12\n");
    bool found = false;
    for (auto &m : v)
        if (m.message == HOST_WM_SIZE && m.hwnd == main_) {
            // The size is sent in pixels: 30 columns are 240 wide and 12 rows 324 high.
            EXPECT_EQ(m.lparam, host_make_lparam(30 * 8, 12 * 27));
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(Host, DumpsShowTextCursorAttributesAndChrome)
{
    host_hmenu bar = host_create_menu();
    host_append_menu(bar, HOST_MF_STRING, 100, "&Fi");
    host_append_menu(bar, HOST_MF_GRAYED, 101, "&Ed");  // both fit the bar's one row
    host_set_menu(main_, bar);
    drain();
    // Colours are held with red in the low byte, while the dump writes red first. So this red
    // appears as "ff0000" below.
    host_set_text_color(0x0000ff);
    host_set_bk_color(0xffffff);
    // The dump shows the attribute number as "a70" and the bits 0x02 as "b".
    host_set_cell_attr(70, 0x02);
    // Left, top, right and bottom in pixels: all nine columns of row 1.
    host_rect_rec clip = {0, 27, 9 * 8, 2 * 27};
    // The text starts at x = 8, which is column 1. Being opaque, it also fills the rest of the
    // clip rectangle with the background.
    host_text_out(8, 27, HOST_TEXT_OPAQUE, &clip, (const unsigned char *)"hi\xe9", 3);
    host_cursor_drawn(1, 2, 0, 100);
    host_beep();
    char *text = host_dump_text(0);
    // The menu bar takes one of the six rows, so five lines are left. Blanks at the end of a line
    // are dropped, and 0xE9 is written as UTF-8.
    EXPECT_STREQ(text, "\n hi\xc3\xa9\n\n\n\n");
    free(text);
    char *full = host_dump_text(1);
    std::string f = full;
    free(full);
    // The first two lines are 9 and 17 characters long, so 30 characters reach exactly to the end
    // of the word "text".
    EXPECT_EQ(f.substr(0, 30), "size 9x5\ncursor 1 2 block\ntext");
    EXPECT_NE(f.find("\n1 0-8 ff0000/ffffff a70 b\n"), std::string::npos) << f;
    EXPECT_NE(f.find("\n0 0-8 000000/ffffff\n"), std::string::npos) << f;
    EXPECT_NE(f.find("\ntitle Jub\nmenu Fi Ed(grey)\n"), std::string::npos) << f;
    EXPECT_NE(f.find("\nbeeps 1\n"), std::string::npos) << f;
    host_stats st = host_get_stats();
    // The whole opaque row counts as drawn, not just the three characters.
    EXPECT_EQ(st.cells_drawn, 9u);
}

TEST_F(Host, CursorCellsAndBarFillsLeaveTheTextAlone)
{
    host_set_text_color(0);
    host_set_bk_color(0xffffff);
    host_set_cell_attr(0, 0);
    host_text_out(0, 0, HOST_TEXT_OPAQUE, nullptr, (const unsigned char *)"ab", 2);
    // Text drawn as the cursor is shown over the cell but not stored in it, so the read below
    // still finds 'a'.
    host_text_out(0, 0, HOST_TEXT_CURSOR, nullptr, (const unsigned char *)"X", 1);
    // Two pixels wide, this is a bar cursor and covers no whole cell, so the cell keeps its
    // background.
    host_rect_rec bar = {0, 0, 2, 27};
    host_fill_rect(&bar, 0x00ff00);
    // These pixels are exactly columns 0 and 1 of row 1; cells that are covered whole do take the
    // new colour.
    host_rect_rec cells = {0, 27, 16, 54};
    host_fill_rect(&cells, 0x00ff00);
    host_cell c;
    ASSERT_TRUE(host_read_cell(0, 0, &c));
    EXPECT_EQ(c.ch, 'a');
    EXPECT_EQ(c.bg, 0xffffffu);
    ASSERT_TRUE(host_read_cell(1, 1, &c));
    EXPECT_EQ(c.bg, 0x00ff00u);
    // The text window has columns 0 to 8, so there is no cell to read at column 9.
    EXPECT_FALSE(host_read_cell(0, 9, &c));
}

TEST_F(Host, ScrollingMovesRowsWithinTheRectangle)
{
    host_set_cell_attr(0, 0);
    for (int r = 0; r < 4; r++) {
        // Each row starts with its own number, which shows afterwards where it went.
        char t[2] = {(char)('0' + r), 0};
        host_text_out(0, r * 27, 0, nullptr, (const unsigned char *)t, 1);
    }
    host_rect_rec r = {0, 27, 9 * 8, 4 * 27};   // rows 1-3
    // A negative distance moves the contents up, here by one row of 27 pixels.
    host_scroll_rect(&r, -27);
    std::string col;
    for (int row = 0; row < 4; row++) {
        host_cell c;
        host_read_cell(row, 0, &c);
        col += (char)c.ch;
    }
    // Row 0 lies outside the rectangle and stays. Rows 2 and 3 move up by one, and the last row
    // keeps its old "3", since scrolling does not clear the row it uncovers.
    EXPECT_EQ(col, "0233");
}

TEST_F(Host, DialogStepsAnswerTheNextDialog)
{
    // The second field is the id that host_dialog_run returns, and the 1 in the third makes "No"
    // the default button.
    host_dialog_item items[] = {{HOST_DLG_STATIC, 1, 0, "Save?"},
                                {HOST_DLG_BUTTON, 3, 0, "&Yes"},
                                {HOST_DLG_BUTTON, 4, 1, "&No"}};
    host_dialog d{"Question", 3, items, nullptr, 0};
    EXPECT_EQ(host_dialog_run(main_, &d), -2);   // no answer: cancelled
    host_script_set_text("dialog 1\ndialog 0\n");
    host_msg m;
    // the steps are taken while waiting; the close request comes after them
    ASSERT_TRUE(host_get_message(&m));
    EXPECT_EQ(m.message, (unsigned)HOST_WM_CLOSE);
    // Steps count the buttons from 1 and pass over the static text, so "dialog 1" is "Yes" with id
    // 3. The step 0 cancels, which gives -2.
    EXPECT_EQ(host_dialog_run(main_, &d), 3);
    EXPECT_EQ(host_dialog_run(main_, &d), -2);
    host_script_set_text("dialog default\n");
    // No message was fetched first: the dialog takes its answer from the script itself.
    EXPECT_EQ(host_dialog_run(main_, &d), 4);
    // a dialog that comes up before the editor waits takes the next step
    host_script_set_text("# answers\ndialog 2\nkeys x\n");
    EXPECT_EQ(host_dialog_run(main_, &d), 4);
    EXPECT_EQ(host_dialog_run(main_, &d), -2);   // "keys" is no answer: cancelled
}

TEST_F(Host, AltWithAMnemonicOpensThatMenuAndADialogStepChooses)
{
    host_hmenu bar = host_create_menu(), file = host_create_popup_menu(), edit = host_create_popup_menu();
    // The id given to an item comes back as the wparam of its command message.
    host_append_menu(file, HOST_MF_STRING, 100, "&Open");
    host_append_menu(edit, HOST_MF_STRING, 200, "&Undo");
    host_append_menu(edit, HOST_MF_SEPARATOR, 0, "");
    host_append_menu(edit, HOST_MF_GRAYED, 201, "&Redo");
    host_append_menu(edit, HOST_MF_STRING, 202, "&Copy");
    // For a submenu the id argument carries the handle of the popup menu instead.
    host_append_menu(bar, HOST_MF_POPUP, (uintptr_t)file, "&File");
    host_append_menu(bar, HOST_MF_POPUP, (uintptr_t)edit, "&Edit");
    host_set_menu(main_, bar);
    drain();
    // the default processing of Alt-e opens "Edit"; the second item that
    // can be chosen is "Copy"
    auto v = run("keys <M-e>\ndialog 2\n");
    bool got = false;
    for (auto &m : v)
        if (m.message == HOST_WM_COMMAND) {
            // The separator and the grey "Redo" are not counted, so the second choice after "Undo"
            // is "Copy" with id 202.
            EXPECT_EQ(m.wparam, 202u);
            got = true;
        }
    EXPECT_TRUE(got);
}

TEST_F(Host, StepsWithNumbersOutOfRangeAreRefusedNamingTheirLine)
{
    struct Case {
        const char *step;
        const char *error;   // what standard error says about line 2
    } cases[] = {
        {"resize 80 79536432", "expected COLS ROWS (1-10000 and 1-1000)"},
        {"resize 100000 100000", "expected COLS ROWS"},
        {"resize 0 5", "expected COLS ROWS"},
        {"resize 12x 5", "expected COLS ROWS"},
        {"click 79536432 0", "expected ROW COL of a cell on the screen"},
        {"click 0 -79536432", "expected ROW COL of a cell on the screen"},
        {"click 25 0", "expected ROW COL of a cell on the screen"},
        {"drag 99999999999999999999 0", "expected ROW COL of a cell on the screen"},
        {"wheel up 100000 -268435457", "expected up|down ROW COL of a cell on the screen"},
        {"wait -1", "expected MS"},
        {"wait 18446744073709551615", "expected MS"},
    };
    for (auto &c : cases) {
        std::string script = std::string("# line 1\n") + c.step + "\n";
        testing::internal::CaptureStderr();
        auto v = run(script.c_str());
        // Messages are buffered, so the comma expression flushes them before the captured text is
        // read.
        std::string err = (msg_plain_flush(), testing::internal::GetCapturedStderr());
        EXPECT_NE(err.find(std::string("script line 2: ") + c.error), std::string::npos) << c.step << ": " << err;
        // Mouse messages are numbered from HOST_WM_MOUSEMOVE up, and those that end the run lie
        // below. A refused step must not send the former.
        for (auto &m : v) EXPECT_LT(m.message, (unsigned)HOST_WM_MOUSEMOVE) << c.step;
        // The refused resize steps must leave the size that SetUp gave the window.
        host_rect r = host_get_client_rect(main_);
        EXPECT_EQ(r.right, 10 * HOST_CELL_W) << c.step;
        EXPECT_EQ(r.bottom, 6 * HOST_CELL_H) << c.step;
    }
    // The cells at the screen's corners (80 x 25 here) are still
    // reachable, and an absurd dialog answer is harmless.
    testing::internal::CaptureStderr();
    // Cells count from 0, so row 24 and column 79 are the last ones, and "click 25 0" above is the
    // first row too far.
    run("click 24 79\nclick 0 0\ndialog 99999999999999999999\n");
    EXPECT_EQ((msg_plain_flush(), testing::internal::GetCapturedStderr()), "");
}

TEST_F(Host, SizesFromTheWindowSystemAreClampedToTheLargestScreen)
{
    // The largest screen's width in pixels needs more than 16 bits.
    host_move_window(main_, 0, 0, INT_MAX, INT_MIN);
    host_rect r = host_get_client_rect(main_);
    // Too large a width is cut to the limit, and a negative height becomes 0.
    EXPECT_EQ(r.right, HOST_MAX_COLS * HOST_CELL_W);
    EXPECT_EQ(r.bottom, 0);
    bool sized = false;
    for (auto &m : seen)
        if (m.message == HOST_WM_SIZE && m.hwnd == main_) {
            // The size has to come back whole from lparam, including a width that does not fit in
            // 16 bits.
            EXPECT_EQ(host_lparam_lo(m.lparam), HOST_MAX_COLS * HOST_CELL_W);
            EXPECT_EQ(host_lparam_hi(m.lparam), 0);
            sized = true;
        }
    EXPECT_TRUE(sized);
    // The same with width and height exchanged, and with the position at its lowest.
    host_move_window(main_, INT_MIN, INT_MIN, 3 * HOST_CELL_W, INT_MAX);
    r = host_get_client_rect(main_);
    EXPECT_EQ(r.right, 3 * HOST_CELL_W);
    EXPECT_EQ(r.bottom, HOST_MAX_ROWS * HOST_CELL_H);
    // A child moved far away stays inside its parent, without overflow.
    host_move_window(text_, INT_MAX, INT_MIN, INT_MAX, INT_MAX);
    host_rect t = host_get_client_rect(text_);
    EXPECT_GE(t.right, 0);
    EXPECT_GE(t.bottom, 0);
    host_hwnd big = host_create_window("Main", "big", HOST_WS_CHILD, INT_MIN, INT_MAX, INT_MAX, INT_MIN, main_, 0);
    ASSERT_NE(big, 0);
    host_rect b = host_get_window_rect(big);
    // The right edge is a position plus a width, so the bound leaves room for the limit twice.
    EXPECT_LE(b.right, HOST_MAX_WIDTH * 2);
    EXPECT_GE(b.bottom, 0);
}

TEST_F(Host, AScriptWithoutLineBreaksEndsAtItsFirstLine)
{
    // An endless script of NUL bytes is refused at once, not read into memory.
    setenv("JUB_SCRIPT", "/dev/zero", 1);
    // The script is read while the variable is set, and the variable is removed right after so
    // that later tests do not load it again.
    host_script_load();
    unsetenv("JUB_SCRIPT");
    testing::internal::CaptureStderr();
    host_msg m;
    int closes = 0;
    // Nothing is typed in this run, so the messages need no translating.
    while (host_get_message(&m)) {
        if (m.message == HOST_WM_CLOSE) closes++;
        host_dispatch_message(&m);
    }
    // The whole output is compared, so a second message would fail the test as well.
    EXPECT_EQ((msg_plain_flush(), testing::internal::GetCapturedStderr()), "jub: script line 1: a NUL byte; the script ends here\n");
    // A refused script ends like any other, with one request to close.
    EXPECT_EQ(closes, 1);
}
