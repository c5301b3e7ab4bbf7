// The GUI brought up on the headless host, and keys typed through the
// script reaching the input buffer in the editor's special-key form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/option_vars.h"
#include "display/input.h"
#include "host/host.h"
#include "platform/gui.h"
#include "platform/gui_loop.h"
#include "platform/gui_window.h"

namespace {

// Brings the GUI up once for the whole test program; later tests get the
// state it had then.
void start_gui()
{
    static bool launched;
    static gui_state_rec running;
    if (launched) {
        gui_state = running;
        return;
    }
    setenv("JUB_BACKEND", "headless", 1);
    unsetenv("JUB_SCRIPT");
    // An empty host, whatever windows earlier tests made in it.
    if (host_init())
        host_reset();
    opt_global.p_lines = 25;
    opt_global.p_co = 80;
    // what gui_launch does once the terminal "builtin_gui" is chosen
    gui_state.starting = 1;
    gui_setup_shell();
    gui_state.starting = 0;
    launched = true;
    running = gui_state;
}

// Each test leaves the GUI state as it found it, so tests of other areas
// run on after these in the same program see no GUI.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = gui_state; }
    void TearDown() override { gui_state = saved_; }
    gui_state_rec saved_;
};

// Types a script's keys and returns the bytes the input buffer got.
std::string typed(const char *keys)
{
    ui_input_clear();
    interrupt_flag = 0;
    std::string script = std::string("keys ") + keys + "\n";
    host_script_set_text(script.c_str());
    gui_wait_input(-1);
    // take the rest that is already queued
    while (gui_wait_input(0)) {
        if (ui_input_nearly_full()) break;
        host_msg m;
        if (!host_peek_message(&m, 0, 0, 0, 0)) break;
    }
    char_u buf[UI_INPUT_SIZE];
    int n = ui_input_take(UI_INPUT_SIZE, buf);
    return std::string((const char *)buf, (size_t)n);
}

}  // namespace

TEST_F(GuiTest, StartOpensTheWindowsAtTheScreenSize)
{
    start_gui();
    ASSERT_TRUE(gui_state.in_use);
    EXPECT_TRUE(gui_state.shell_created);
    EXPECT_TRUE(host_is_visible(wingui_state.wingui_main_window));
    EXPECT_EQ(host_get_text_window(), wingui_state.wingui_text_area);
    host_rect r = host_get_client_rect(wingui_state.wingui_text_area);
    EXPECT_EQ(r.right, 80 * gui_state.char_width);
    EXPECT_EQ(r.bottom, 25 * gui_state.char_height);
    EXPECT_EQ(gui_state.char_width, HOST_CELL_W);
    EXPECT_EQ(gui_state.char_height, HOST_CELL_H);
}

TEST_F(GuiTest, KeysBecomeInputBytes)
{
    start_gui();
    struct Case {
        const char *keys;
        std::string bytes;
    } cases[] = {
        {"ab", "ab"},
        {"<Esc>:<CR>", "\x1b:\r"},
        {"<Up>", "\x9bku"},
        {"<F13>", "\x9b" "F3"},
        {"<kPlus>", "\x9bK6"},
        {"<C-Up>", std::string("\x9b\xfc\x04\x9bku", 6)},
        {"<S-Tab>", "\x9bkB"},
        {"<C-^>", "\x1e"},
        {"<C-@>", std::string("\0", 1)},
        {"<C-_>", "\x1f"},
        {"<C-a>", "\x01"},
        {"\x9b", "\x9b\xfd\x4f"},
        {"<M-x>", "\xf8"},
    };
    for (auto &c : cases) EXPECT_EQ(typed(c.keys), c.bytes) << c.keys;
    // F10 is a key of its own only while it does not open the menu
    int8_t shown = gui_state.menu_shown;
    gui_state.menu_shown = 0;
    EXPECT_EQ(typed("<F10>"), "\x9bk;");
    gui_state.menu_shown = shown;
}

TEST_F(GuiTest, CtrlCInterruptsWhenItShould)
{
    start_gui();
    input_state.ctrl_c_interrupts = 1;
    EXPECT_EQ(typed("a<C-c>"), "\x03");
    EXPECT_TRUE(interrupt_flag);
    input_state.ctrl_c_interrupts = 0;
    EXPECT_EQ(typed("a<C-c>"), "a\x03");
}

TEST_F(GuiTest, SpecialKeyTableKnowsItsTwoByteCodes)
{
    EXPECT_TRUE(wingui_find_special_key((const char_u *)"ku"));
    EXPECT_TRUE(wingui_find_special_key((const char_u *)"KL"));
    EXPECT_FALSE(wingui_find_special_key((const char_u *)"xx"));
    int rows = 0;
    while (wingui_special_keys[rows].vk != 0) rows++;
    // The 58 keys of the window system and the two that frame a paste.
    EXPECT_EQ(rows, 60);
}

TEST_F(GuiTest, ResizeFollowsTheScreenInWholeCells)
{
    start_gui();
    host_script_set_text("resize 60 20\nkeys x\n");
    gui_wait_input(-1);
    ui_input_clear();
    EXPECT_EQ(gui_state.text_columns, 60 - (gui_state.left_bars_on + gui_state.right_bars_on));
    EXPECT_LE(gui_state.text_rows, 20);
}
