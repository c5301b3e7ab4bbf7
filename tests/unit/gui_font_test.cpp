// Unit tests of font names ('guifont') and colour names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory.h"
#include "host/host.h"
#include "platform/gui.h"
#include "platform/gui_font.h"
#include "syntax/highlight.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "core/option_intern.h"

namespace {

// Checks the way from font names to logfont_rec and back, from colour names to colour values, and
// the setting of a font through 'guifont' or a font list. The tests that set fonts work on the
// global gui_state: they save in_use and norm_font, start with no font, free the fonts they made
// and then put the saved values back. canonical() gives the name built from a record, copying the
// allocated string so that it can be freed at once.
std::string canonical(const logfont_rec &lf)
{
    char_u *n = wingui_font_name_from_logfont(&lf);
    std::string s((const char *)n);
    mem_free(n);
    return s;
}

int pixels(double points) { return (int)(points * host_pixels_per_inch(1) / 72); }

}  // namespace

TEST(FontName, FaceAndOptions)
{
    logfont_rec lf;
    ASSERT_TRUE(font_parse_name(0, 0, (const char_u *)"Courier_New:h10", &lf));
    EXPECT_STREQ(lf.face_name, "Courier New");
    // Negative as in the Windows LOGFONT, where that means the height of the characters and not of
    // the cell.
    EXPECT_EQ(lf.height, -pixels(10));
    // Only the start of the name is compared. The points may not survive the rounding: 13 pixels
    // at 96 per inch are 9.75 points, not 10. Another character set is not checked.
    if (lf.char_set == 0) {
        EXPECT_EQ(canonical(lf).rfind("Courier_New:h", 0), 0u);
    }

    ASSERT_TRUE(font_parse_name(0, 0, (const char_u *)"Courier:h9.5", &lf));
    // Computed in tenths of a point with integers: at 96 pixels per inch, 95 * 96 / 720 gives 12.
    EXPECT_EQ(lf.height, -(95 * host_pixels_per_inch(1) / (10 * 72)));

    logfont_rec plain;
    ASSERT_TRUE(font_parse_name(0, 0, (const char_u *)"Courier", &plain));
    ASSERT_TRUE(font_parse_name(0, 0, (const char_u *)"Courier:b:i", &lf));
    // "b" and "i" are accepted but change nothing. The whole records are compared byte for byte,
    // so the parser must also fill the unused bytes the same way each time.
    EXPECT_EQ(memcmp(&lf, &plain, sizeof lf), 0);

    // The empty option between the two colons is skipped and does not fail the name.
    ASSERT_TRUE(font_parse_name(0, 0, (const char_u *)"Courier:u:s::cOEM", &lf));
    EXPECT_EQ(lf.underline, 1);
    EXPECT_EQ(lf.strike_out, 1);
    EXPECT_EQ(lf.char_set, 255);
    EXPECT_NE(canonical(lf).find(":u:s:cOEM"), std::string::npos);
}

TEST(FontName, Failures)
{
    logfont_rec lf;
    // In order: an unknown option, an unknown character set, "*", a face that does not exist, and
    // a name of 32 characters, one more than a Windows LOGFONT face holds beside its NUL.
    const char *bad[] = {"Courier:x", "Courier:cFOO", "*", "NoSuchFaceAnywhere",
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"};
    for (const char *b : bad)
        EXPECT_FALSE(font_parse_name(1, 0, (const char_u *)b, &lf)) << b;
    EXPECT_EQ(wingui_font_by_name(1, (const char_u *)"NoSuchFaceAnywhere"), 0);
    ASSERT_TRUE(font_parse_name(0, 0, nullptr, &lf));
    EXPECT_STREQ(lf.face_name, "Fixedsys");
}

TEST(FontName, ListTakesFirstUsableFont)
{
    int16_t in_use = gui_state.in_use;
    int32_t font = gui_state.norm_font;
    gui_state.in_use = 1;
    // Starting from 0 proves that the font found below was set by this call, and keeps the font in
    // use out of the test.
    gui_state.norm_font = 0;
    EXPECT_TRUE(gui_set_font_list((const char_u *)"NoSuchFont,Fixedsys:h12"));
    EXPECT_NE(gui_state.norm_font, 0);
    EXPECT_GT(gui_state.char_width, 0);
    EXPECT_GT(gui_state.char_height, 0);
    // A list without a usable font must leave this handle in place, so it is still the test's to
    // free.
    int32_t kept = gui_state.norm_font;
    EXPECT_FALSE(gui_set_font_list((const char_u *)"NoSuchFont"));
    EXPECT_EQ(gui_state.norm_font, kept);   // the old font stays
    wingui_free_font(gui_state.norm_font);
    // Cleared so that the next call does not start from a freed font.
    gui_state.norm_font = 0;
    EXPECT_TRUE(gui_set_font_list((const char_u *)""));   // the default face
    wingui_free_font(gui_state.norm_font);
    gui_state.norm_font = font;
    gui_state.in_use = in_use;
}

TEST(Colors, NamesAndHex)
{
    EXPECT_EQ(gui_color_by_name((const char_u *)"#ff0000"), RGB_COLOR(255, 0, 0));
    EXPECT_EQ(gui_color_by_name((const char_u *)"#FF0000"), RGB_COLOR(255, 0, 0));
    // Exactly six hex digits are needed: four are too few, and the "g" in the next name is no
    // digit.
    EXPECT_EQ(gui_color_by_name((const char_u *)"#ff00"), INVALID_COLOR);
    EXPECT_EQ(gui_color_by_name((const char_u *)"#ff00g0"), INVALID_COLOR);
    EXPECT_EQ(gui_color_by_name((const char_u *)""), INVALID_COLOR);
    int32_t g = gui_color_by_name((const char_u *)"grey50");
    EXPECT_EQ(g, RGB_COLOR(0x7f, 0x7f, 0x7f));
    EXPECT_EQ(gui_color_by_name((const char_u *)"GREY50"), g);
    EXPECT_EQ(gui_color_by_name((const char_u *)"Grey50"), g);
    // Compared with the host's own answer, since a system colour has no fixed value.
    EXPECT_EQ(gui_color_by_name((const char_u *)"sys_window"), host_system_color(5));
    EXPECT_EQ(gui_color_by_name((const char_u *)"NoSuchColour"), INVALID_COLOR);
}

TEST(Colors, RgbAndBrightness)
{
    // Red comes out in the high byte, in the order the name is written.
    EXPECT_EQ(wingui_color_to_rgb(gui_color_by_name((const char_u *)"#123456")), 0x123456);
    EXPECT_EQ(gui_color_brightness(RGB_COLOR(255, 255, 255)), 255);
    EXPECT_EQ(gui_color_brightness(0), 0);
    // Equal parts must give back that same part, here 0x80 = 128, with nothing lost to rounding.
    EXPECT_EQ(gui_color_brightness(RGB_COLOR(0x80, 0x80, 0x80)), 128);
}

TEST(FontOption, GuifontAppliesWhileTheGuiRuns)
{
    int16_t in_use = gui_state.in_use;
    int32_t font = gui_state.norm_font;
    // Only the pointer is kept. The test puts its own allocated strings in its place, so the
    // original value is never freed here.
    char_u *gfn = opt_global.p_gfn;
    gui_state.in_use = 1;
    gui_state.norm_font = 0;
    opt_global.p_gfn = str_dup((const char_u *)"Courier:h10");
    // A null result means success; a failure returns the message text.
    EXPECT_EQ(opt_hook_platform(OPT_IDX_GUIFONT, 0), nullptr);
    EXPECT_NE(gui_state.norm_font, 0);
    mem_free(opt_global.p_gfn);
    opt_global.p_gfn = str_dup((const char_u *)"NoSuchFace");
    EXPECT_STREQ(opt_hook_platform(OPT_IDX_GUIFONT, 0), "E596: Invalid font(s)");
    // The dialog of the headless host is cancelled: the value applied last
    // comes back, without an error.
    mem_free(opt_global.p_gfn);
    opt_global.p_gfn = str_dup((const char_u *)"*");
    // "NoSuchFace" was refused, so the last value applied is still "Courier:h10".
    EXPECT_EQ(opt_hook_platform(OPT_IDX_GUIFONT, 0), nullptr);
    EXPECT_STREQ((const char *)opt_global.p_gfn, "Courier:h10");
    // The hook has changed the value, so the string is freed through p_gfn and not through an
    // earlier pointer.
    mem_free(opt_global.p_gfn);
    wingui_free_font(gui_state.norm_font);
    opt_global.p_gfn = gfn;
    gui_state.norm_font = font;
    gui_state.in_use = in_use;
}

// Starting the GUI without 'guifont' takes the Normal group's font name as
// the list; setting that font replaces the very name being read.
TEST(FontOption, NormalGroupsFontNameAsTheList)
{
    int16_t in_use = gui_state.in_use;
    int32_t font = gui_state.norm_font;
    gui_state.in_use = 1;
    gui_state.norm_font = 0;
    // 6 is the length of "Normal" without its NUL.
    hl_group_find_or_add((const char_u *)"Normal", 6);
    hl_set_normal_font_name((const char_u *)"Courier:h10");
    // The stored name itself is passed, not a copy, so the call must cope with that string being
    // replaced while it works.
    EXPECT_EQ(gui_set_font_list(hl_normal_font_name()), 1);
    EXPECT_NE(gui_state.norm_font, 0);
    wingui_free_font(gui_state.norm_font);
    gui_state.norm_font = font;
    gui_state.in_use = in_use;
}
