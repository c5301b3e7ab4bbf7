// Unit tests of the terminal key-code table, key-code recognition and the
// <Key> notation both ways.
#include <gtest/gtest.h>

#include <string>

#include "core/memory.h"
#include "display/keycodes.h"
#include "editing/keynames.h"
#include "platform/gui.h"

namespace {

using bytes = std::string;

// Feeds raw bytes to the key-code table, the recogniser and the <Key> notation and compares the
// bytes or names that come back. The table and the GUI flag are global, so the fixture empties the
// one and saves the other around each test, and a test sees just the codes it added itself. The
// match() helper works on a copy and writes the result back into its argument. The notation tests
// add no codes and need no fixture.
class KeyCodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        term_key_codes_free();
        saved_in_use_ = gui_state.in_use;
        gui_state.in_use = 0;
    }
    void TearDown() override
    {
        term_key_codes_free();
        gui_state.in_use = saved_in_use_;
    }
    void add(const char *code, const char *name, int eight_bit = 0)
    {
        term_add_key_code(eight_bit, (const char_u *)code, (const char_u *)name);
    }
    // Runs the recogniser on a copy of s in a buffer of the given room.
    int match(bytes &s, int room = 64)
    {
        char_u buf[128] = {};
        memcpy(buf, s.data(), s.size());
        int r = term_match_key_codes(100, (int)s.size(), buf, room);
        // Only a positive result is a new length. With 0 (no key code) or -1 (more bytes needed) s
        // stays as it was, so that a test can check it.
        if (r > 0)
            s.assign((const char *)buf, (size_t)r);
        return r;
    }
    int16_t saved_in_use_;
};

bytes K(int a, int b) { return bytes{(char)K_SPECIAL, (char)a, (char)b}; }

std::string notation(const char *s)
{
    char_u *res = nullptr;
    // The text comes back through res and is ours to free, so it is copied first. The copy ends at
    // the first NUL.
    term_replace_key_notation(1, 0, 0, &res, (const char_u *)s);
    std::string out((const char *)res);
    mem_free(res);
    return out;
}

std::string back_to_text(const std::string &b)
{
    char_u *t = map_translate_to_text(0, (const char_u *)b.c_str());
    std::string out((const char *)t);
    mem_free(t);
    return out;
}

}  // namespace

TEST_F(KeyCodes, AddStoresEightBitFormAndKeepsTableSorted)
{
    // With the eight-bit flag the leading ESC [ is stored as the one byte 0x9b. The expected
    // string is split in two because "\x9bA" would be read as one longer hex number.
    add("\033[A", "ku", 1);
    EXPECT_STREQ((const char *)term_find_code_by_name((const char_u *)"ku"), "\x9b" "A");
    add("\033OB", "kd");
    add("\033[C", "kr");
    add("\033[D", "kl");
    add("\033[A", "ku");   // replaces
    // Five calls leave four entries, since the second "ku" took the place of the first.
    ASSERT_EQ(keycodes_state.term_key_code_count, 4);
    const char *order[] = {"kd", "kl", "kr", "ku"};
    for (int i = 0; i < 4; ++i) {
        key_code_rec *k = term_key_code_at(i);
        EXPECT_EQ(std::string((const char *)k->name, 2), order[i]);
    }
    EXPECT_STREQ((const char *)term_find_code_by_name((const char_u *)"ku"), "\033[A");
    add("", "kd");   // an empty code removes the entry
    EXPECT_EQ(keycodes_state.term_key_code_count, 3);
    EXPECT_EQ(term_find_code_by_name((const char_u *)"kd"), nullptr);
}

TEST_F(KeyCodes, RecognisesCodesAndWaitsForMore)
{
    add("\033[A", "ku");
    // These two bytes begin a stored code, so the answer is to wait (-1); "abc" below can begin
    // none and gives 0.
    bytes s = "\033[";
    EXPECT_EQ(match(s), -1);
    s = "\033[Ax";
    // The result is the length of all the input after the replacement: three bytes of the key and
    // the "x".
    EXPECT_EQ(match(s), 4);
    EXPECT_EQ(s, K('k', 'u') + "x");
    s = "abc";
    EXPECT_EQ(match(s), 0);
}

TEST_F(KeyCodes, ModifiersInCodes)
{
    add("\033[1;*A", "ku");
    // The three bytes are ESC, [ and 1, the part of the code in front of ";*".
    ASSERT_EQ(term_key_code_at(0)->modlen, 3);
    // The number sent is the modifier bits plus one: 5 - 1 = 4, which is Ctrl, and 2 - 1 = 1 is
    // Shift.
    bytes s = "\033[1;5A";
    EXPECT_GT(match(s), 0);
    bytes want = bytes{(char)K_SPECIAL, (char)KS_MODIFIER, (char)MOD_MASK_CTRL} + K('k', 'u');
    EXPECT_EQ(s, want);
    s = "\033[1A";
    EXPECT_GT(match(s), 0);
    EXPECT_EQ(s, K('k', 'u'));
    // Shift folds into the shifted Up key.
    s = "\033[1;2A";
    EXPECT_GT(match(s), 0);
    EXPECT_EQ(s, K(KS_EXTRA, KE_S_UP));
}

TEST_F(KeyCodes, ReplacementNeverWritesPastTheCallersRoom)
{
    add("\033[1;*A", "ku");
    bytes s = "\033[1;5A";     // 6 bytes become 6: fits exactly
    EXPECT_GT(match(s, 6), 0);
    add("\033M", "k1");
    s = "\033Mab";             // 4 bytes would grow to 5 in a room of 4
    // A replacement that does not fit is answered like no match, and the input is left byte for
    // byte.
    EXPECT_EQ(match(s, 4), 0);
    EXPECT_EQ(s, "\033Mab");
}

TEST_F(KeyCodes, GuiMousePayload)
{
    gui_state.in_use = 1;
    keycodes_state.term_key_codes_changed = 1;
    // 155 251 'X', button, column 5 and row 2 in two bytes each.
    int col = 5 + 4257, row = 2 + 4257;
    // 4257 is 33 * 128 + 33, so both bytes are raised by 33: column 5 is sent as 33, 38 and row 2
    // as 33, 35.
    bytes s{(char)CSI, (char)KS_MOUSE, 'X', 0x20, (char)(col / 128), (char)(col % 128),
            (char)(row / 128), (char)(row % 128)};
    bytes cut = s.substr(0, 7);
    EXPECT_EQ(match(cut), -1);
    // Eight bytes shrink to the three of the key; the position leaves the input and is kept in
    // mouse_col and mouse_row.
    EXPECT_EQ(match(s), 3);
    EXPECT_EQ(s, K(KS_EXTRA, KE_LEFTMOUSE));
    EXPECT_EQ(keycodes_state.mouse_col, 5);
    EXPECT_EQ(keycodes_state.mouse_row, 2);
}

TEST_F(KeyCodes, EscapedBytesAndLongValues)
{
    const char_u text[] = {1, 155, 253, 79, 128, 255, 88, 0x10, 0};
    char_u out[4];
    // Counts the bytes read, not the values stored: 1 + 3 + 3 + 1 = 8 for four values.
    EXPECT_EQ(term_get_escaped_bytes(4, out, text), 8);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 155);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0x10);
    char_u be[5] = {};
    int_to_bytes_be(0x12345678, be);
    uint32_t v = 0;
    EXPECT_EQ(term_get_long_bytes(be, &v), 4);
    EXPECT_EQ(v, 0x12345678u);
    // The text ends after two of the four bytes asked for.
    EXPECT_EQ(term_get_escaped_bytes(4, out, (const char_u *)"ab"), -1);
}

TEST(KeyNotation, NamesToBytes)
{
    // Meta sets the top bit: 'a' 0x61 becomes 0xe1 and '<' 0x3c becomes 0xbc. Where no single byte
    // or key holds the modifier, as in <C-Up>, it goes in front as three bytes. Unknown names are
    // copied unchanged.
    struct { const char *text; bytes want; } cases[] = {
        {"<c-a><C-A>", "\x01\x01"},
        {"<S-a>", "A"},
        {"<M-a>", "\xe1"},
        {"<C-?>", "\x7f"},
        {"<S-Up>", K(KS_EXTRA, KE_S_UP)},
        {"<C-Up>", bytes{(char)K_SPECIAL, (char)KS_MODIFIER, 4} + K('k', 'u')},
        {"<S-Tab>", K('k', 'B')},
        {"<xUp>", K('k', 'u')},
        {"<char-0x41><char-0101><char-65>", "AAA"},
        {"<F10>", K('k', ';')},
        {"<Home>", K('k', 'h')},
        {"<C->>", bytes{(char)K_SPECIAL, (char)KS_MODIFIER, 4} + ">"},
        {"<M-<>", "\xbc"},
        {"<Q-x>", "<Q-x>"},
        {"<NoSuchKey>", "<NoSuchKey>"},
        {"\x16<Up>", "<Up>"},   // CTRL-V makes the next byte literal
        {"#0", K('k', ';')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(notation(c.text), c.want) << c.text;
}

TEST(KeyNotation, ParseName)
{
    int mods = -1;
    const char_u *p = (const char_u *)"<BS>x";
    EXPECT_EQ(key_parse_name(0, &mods, &p), 8);
    EXPECT_EQ(*p, 'x');
    p = (const char_u *)"<Del>";
    EXPECT_EQ(key_parse_name(1, &mods, &p), TERMCAP2KEY('k', 'D'));
    p = (const char_u *)"<C-@>";
    EXPECT_EQ(key_parse_name(0, &mods, &p), key_nul());
    const char_u *start = (const char_u *)"<C-char-65>";
    p = start;
    // A failed parse returns 0 and leaves the pointer at the '<', so the caller can take the text
    // literally.
    EXPECT_EQ(key_parse_name(0, &mods, &p), 0);
    EXPECT_EQ(p, start);
}

TEST(KeyNotation, BytesToNames)
{
    struct { bytes in; const char *want; } cases[] = {
        {K(KS_EXTRA, KE_S_UP), "<S-Up>"},
        {K('k', 'B'), "<S-Tab>"},
        {K(KS_EXTRA, KE_TAB), "<Tab>"},
        {bytes{(char)K_SPECIAL, (char)KS_MODIFIER, 6} + K('k', 'l'), "<C-S-Left>"},
        {K('k', '1'), "<F1>"},
        {"a b", "a\x16 b"},     // 'cpoptions' has "B": CTRL-V escapes
        {K(KS_SPECIAL, 'X'), "\x80"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(back_to_text(c.in), c.want) << c.want;
    EXPECT_STREQ((const char *)key_name_string(9, 0), "<Tab>");
    EXPECT_STREQ((const char *)key_name_string(1, 0), "<C-A>");
}

TEST(KeyNotation, RoundTrip)
{
    const char *texts[] = {"<C-S-Left>", "<F12>", "<S-F3>", "<PageDown>", "<M-x>", "<kEnter>"};
    // Bytes are compared, not texts, as one key can have several names: <xUp> gives the same bytes
    // as <Up>.
    for (const char *t : texts)
        EXPECT_EQ(notation(back_to_text(notation(t)).c_str()), notation(t)) << t;
}

TEST(KeyNames, MouseKeys)
{
    EXPECT_EQ(key_mouse_from_button(0, 1, 0), KE_LEFTMOUSE);
    EXPECT_EQ(key_mouse_from_button(2, 0, 1), KE_RIGHTDRAG);
    EXPECT_EQ(key_mouse_from_button(3, 0, 0), KE_IGNORE);
    // A click and a drag at once match no mouse key.
    EXPECT_EQ(key_mouse_from_button(1, 1, 1), KE_IGNORE);
    // 10005 is column 5 with 10000 added as a mark; the call takes the mark off and answers with
    // the _NM key.
    pointer_col = 10005;
    EXPECT_EQ(key_mouse_from_button(0, 1, 0), KE_LEFTMOUSE_NM);
    EXPECT_EQ(pointer_col, 5);
    pointer_col = 0;
}
