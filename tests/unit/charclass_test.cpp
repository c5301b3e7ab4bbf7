// Character classes from the options, printable forms of bytes, the number
// parser and the backslash rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/option.h"
#include "option_fixture.h"

namespace {

// The result is copied into a std::string at once and the returned pointer is not freed here, so
// one call cannot change the text another check compares.
std::string printable(int c)
{
    return reinterpret_cast<char *>(char_to_printable(c));
}

// Sets an option through the set command; true when accepted.
bool set(const char *args)
{
    option_fixture_init();
    // The set parser takes a non-const pointer, so the argument is copied into a writable string
    // instead of casting away the const of a literal.
    std::string text(args);
    return opt_parse_set_args(0, reinterpret_cast<char_u *>(text.data())) == 1;
}

}  // namespace

TEST(CharClass, DefaultsMakeLatin1Printable)
{
    // Option values are global and outlive a test, so each test first sets the options it relies
    // on and does not count on the order in which tests run.
    ASSERT_TRUE(set("isp& isk&jub isi& isf& dy="));
    EXPECT_TRUE(char_is_printable('a'));
    EXPECT_FALSE(char_is_printable(1));
    EXPECT_FALSE(char_is_printable(127));
    EXPECT_FALSE(char_is_printable(0x9b));
    EXPECT_TRUE(char_is_printable(0xa1));
    EXPECT_TRUE(char_is_printable(0xff));
    EXPECT_EQ(byte_cells(0xe9), 1);
    // An unprintable byte is as wide as its printable form. 0x85 is shown as "~E", two cells,
    // while 0xe9 is shown as itself in one.
    EXPECT_EQ(byte_cells(0x85), 2);
    EXPECT_TRUE(char_is_keyword('_'));
    EXPECT_TRUE(char_is_keyword(0xe9));
    EXPECT_FALSE(char_is_keyword('-'));
    // Values beyond a byte are accepted but answered differently: 0x100 is neither a keyword nor
    // an identifier character, yet it does count as a file name character.
    EXPECT_FALSE(char_is_keyword(0x100));
    EXPECT_TRUE(char_is_fname('/'));
    EXPECT_FALSE(char_is_fname('\\'));
    EXPECT_FALSE(char_is_fname(':'));
    EXPECT_TRUE(char_is_fname(0x100));
    EXPECT_TRUE(char_is_ident('_'));
    EXPECT_FALSE(char_is_ident('.'));
    EXPECT_FALSE(char_is_ident(0x100));
    EXPECT_FALSE(char_is_ident(0));
}

TEST(CharClass, RangesExclusionsAndErrors)
{
    // "@" adds the letters and "~-255" the bytes 126 to 255, so 127 and 0x90 (144) become
    // printable.
    ASSERT_TRUE(set("isp=@,~-255"));
    EXPECT_TRUE(char_is_printable(127));
    EXPECT_EQ(byte_cells(0x90), 1);
    // A "^" part takes bytes away from what earlier parts added. 144 lies inside 128-159 and loses
    // its class, while 0xa0 (160), one past the range, keeps it.
    ASSERT_TRUE(set("isp=@,~-255,^128-159"));
    EXPECT_FALSE(char_is_printable(0x90));
    EXPECT_EQ(byte_cells(0x90), 2);
    EXPECT_TRUE(char_is_printable(0xa0));
    // "@-@" is the character itself, "@" alone all letters.
    ASSERT_TRUE(set("isf=@-@"));
    EXPECT_TRUE(char_is_fname('@'));
    EXPECT_FALSE(char_is_fname('a'));
    ASSERT_TRUE(set("isf=@"));
    EXPECT_FALSE(char_is_fname('@'));
    EXPECT_TRUE(char_is_fname('a'));
    // Malformed parts are refused and the old classes stay.
    ASSERT_TRUE(set("isk=a-c"));
    EXPECT_TRUE(char_is_keyword('b'));
    // The four refused forms are a zero, a range without an end, a range that runs backwards and
    // an end that does not fit a byte.
    EXPECT_FALSE(set("isk=0"));
    EXPECT_FALSE(set("isk=a-"));
    EXPECT_FALSE(set("isk=c-a"));
    EXPECT_FALSE(set("isk=1-256"));
    // After four refusals the classes of "a-c" must still be in force: 'b' is in, 'd' is out.
    EXPECT_TRUE(char_is_keyword('b'));
    EXPECT_FALSE(char_is_keyword('d'));
    ASSERT_TRUE(set("isp& isf& isk&"));
}

TEST(CharClass, PrintableForms)
{
    ASSERT_TRUE(set("isp& dy="));
    EXPECT_EQ(printable('a'), "a");
    // Control bytes are shown as "^" and the byte with bit 0x40 flipped: 1 gives 'A', 0 gives '@'
    // and 127 gives '?'. A newline is the exception and shares the form of NUL.
    EXPECT_EQ(printable(1), "^A");
    EXPECT_EQ(printable(0), "^@");
    EXPECT_EQ(printable('\n'), "^@");
    EXPECT_EQ(printable(127), "^?");
    // For unprintable bytes from 128 up, 128 is taken off and the rest shown like a control byte
    // after "~": 0x9f leaves 0x1f, which becomes '_'.
    EXPECT_EQ(printable(128), "~@");
    EXPECT_EQ(printable(0x9f), "~_");
    EXPECT_EQ(printable(255), "\xff");
    ASSERT_TRUE(set("isp=@"));
    // 160 less 128 is 32, a plain blank that needs no flipping, so its form starts with "|"
    // instead of "~".
    EXPECT_EQ(printable(160), "| ");
    EXPECT_EQ(printable(255), "~?");
    ASSERT_TRUE(set("isp& dy=uhex"));
    EXPECT_EQ(printable(1), "<01>");
    // The width has to follow 'display' as well: "<01>" takes four cells, and clearing the option
    // brings back the two of "^A".
    EXPECT_EQ(byte_cells(1), 4);
    ASSERT_TRUE(set("dy="));
    EXPECT_EQ(byte_cells(1), 2);

    char_u buf[12] = "a\001b\177";
    str_make_printable_inplace(sizeof buf, buf);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "a^Ab^?");
    // Each replacement lengthens the text by one byte. Three bytes and the NUL take 4, after two
    // replacements 6, which fills the buffer; a third would need 7, so the last byte stays raw.
    char_u small[6] = "\001\001\001";
    str_make_printable_inplace(sizeof small, small);
    EXPECT_STREQ(reinterpret_cast<char *>(small), "^A^A\001");
    char_u *copy = str_printable_copy(reinterpret_cast<const char_u *>("x\033"));
    EXPECT_STREQ(reinterpret_cast<char *>(copy), "x^[");
    // The copy is allocated for the caller, who has to release it with mem_free().
    mem_free(copy);
}

// The run of bytes shown as themselves is looked at a word at a time: it
// must end where the byte rule ends it, whatever 'isprint' says of the bytes
// outside ' ' to '~', at NUL and at the bound (seeded random texts).
TEST(CharClass, RunShownAsItselfMatchesTheByteRule)
{
    // The last setting makes all bytes from 1 to 255 printable, so there only NUL or the bound can
    // end a run.
    const char *settings[] = {"isp&", "isp=@,~-255", "isp=@,161-255,^200-210", "isp=1-255"};
    // The fixed seed gives the same texts on each run, so the round number in a failure message is
    // enough to find the case again.
    std::mt19937 rng(20261215);
    for (const char *setting : settings) {
        ASSERT_TRUE(set(setting));
        for (int round = 0; round < 2000; ++round) {
            std::vector<char_u> text(1 + rng() % 40);
            for (char_u &c : text) {
                unsigned r = rng() % 16;
                // Of 16 draws, 12 give a byte from ' ' to '~', 3 any nonzero byte and 1 a NUL.
                // Runs thus often get several bytes long before something ends them.
                c = static_cast<char_u>(r < 12 ? ' ' + rng() % 95 : r < 15 ? 1 + rng() % 255 : 0);
            }
            text.push_back(0);
            // About a quarter of the rounds have a bound from 0 to the index of the closing NUL.
            // The others have none, so the NUL must stop the scan.
            size_t max = rng() % 4 == 0 ? rng() % text.size() : SIZE_MAX;
            size_t want = 0;
            while (want < max && text[want] != 0 && char_is_printable(text[want]))
                ++want;
            ASSERT_EQ(char_run_shown_as_itself(text.data(), max), want) << setting << " round " << round;
        }
    }
    ASSERT_TRUE(set("isp&"));
}

TEST(CharClass, NumbersInAnyBase)
{
    // With octal on, "017" is 1*8+7 = 15, but "08" is read as decimal because 8 is no octal digit.
    // "0x" without a hex digit yields only the "0", length 1. A hex argument of 2 reads "ff"
    // without any prefix.
    struct {
        const char *text;
        int octal, hex;
        int32_t value;
        int length, prefix;
    } cases[] = {
        {"0x1F", 1, 1, 31, 4, 'x'}, {"0X1f", 1, 1, 31, 4, 'X'}, {"017", 1, 1, 15, 3, '0'},
        {"017", 0, 1, 17, 3, 0},    {"08", 1, 1, 8, 2, 0},      {"-12", 1, 1, -12, 3, 0},
        {"0", 1, 1, 0, 1, 0},       {"000", 1, 1, 0, 3, 0},     {"0x", 1, 1, 0, 1, 0},
        {"ff", 0, 2, 255, 2, 0},    {"-0x10", 0, 1, -16, 5, 'x'}, {"0x10", 0, 0, 0, 1, 0},
        // the most negative number is read without overflow; one more wraps
        {"-2147483648", 1, 1, INT32_MIN, 11, 0}, {"2147483648", 1, 1, INT32_MIN, 10, 0},
    };
    for (auto &c : cases) {
        // The start values match no expected result, so an output that is left unwritten fails the
        // check.
        int32_t v = -99;
        int len = -1, prefix = -1;
        parse_number_any_base(c.octal, c.hex, nullptr, &v, &len, &prefix,
                              reinterpret_cast<const char_u *>(c.text));
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(len, c.length) << c.text;
        EXPECT_EQ(prefix, c.prefix) << c.text;
    }
    char_u text[] = "-42x";
    char_u *p = text;
    EXPECT_EQ(parse_decimal_advance(&p), -42);
    EXPECT_EQ(*p, 'x');

    // A number beyond the limit is held there, all its digits still read.
    struct {
        const char *text;
        int32_t limit;
        int32_t value;
        int length;
    } clamped[] = {
        {"32767,", INT16_MAX, 32767, 5},          {"32768,", INT16_MAX, 32767, 5},
        {"999999999999", INT16_MAX, 32767, 12},   {"2147483647", INT32_MAX, INT32_MAX, 10},
        {"2147483648x", INT32_MAX, INT32_MAX, 10}, {"x1", INT32_MAX, 0, 0},
        {"007", 9, 7, 3},
    };
    for (auto &c : clamped) {
        int32_t v = -1;
        const char_u *s = reinterpret_cast<const char_u *>(c.text);
        // The returned pointer is just past the last digit, so its distance from the start is the
        // number of digits read; "x1" has none and gives value 0.
        EXPECT_EQ(parse_decimal_clamped(s, c.limit, &v) - s, c.length) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }

    // The 64-bit reader of numbers in the text: past either end a number
    // stops at the largest one instead of wrapping.
    struct {
        const char *text;
        int octal, hex;
        uint64_t uvalue;
        int64_t value;
        int length;
    } wide[] = {
        {"99999999999", 1, 1, 99999999999u, 99999999999, 11},
        {"-4294967296", 1, 1, 4294967296u, -4294967296, 11},
        {"9223372036854775807", 0, 0, 9223372036854775807u, INT64_MAX, 19},
        {"9223372036854775808", 0, 0, 9223372036854775808u, INT64_MAX, 19},
        {"-99999999999999999999", 0, 0, UINT64_MAX, -INT64_MAX, 21},
        {"0xffffffffffffffff", 1, 1, UINT64_MAX, INT64_MAX, 18},
        {"0x1ffffffffffffffff", 1, 1, UINT64_MAX, INT64_MAX, 19},
        {"01777777777777777777777", 1, 0, UINT64_MAX, INT64_MAX, 23},
        {"ff", 0, 2, 255, 255, 2},
    };
    for (auto &c : wide) {
        uint64_t u = 1;
        int64_t v = -1;
        int len = -1;
        // The unsigned result is the magnitude without the sign and the signed one stops at
        // INT64_MAX before it is negated, so the low end is -INT64_MAX, not INT64_MIN. Digits past
        // the limit still count: "0x1ffffffffffffffff" has length 2+17 = 19.
        parse_number_any_base64(c.octal, c.hex, &u, &v, &len, nullptr, reinterpret_cast<const char_u *>(c.text));
        EXPECT_EQ(u, c.uvalue) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(len, c.length) << c.text;
    }
}

TEST(CharClass, BackslashesAndScanners)
{
    ASSERT_TRUE(set("isf&"));
    char_u a[] = "a\\ b";
    halve_backslashes(a);
    EXPECT_STREQ(reinterpret_cast<char *>(a), "a b");
    // The backslash before a blank was dropped above; before 'f' and '*' it stays, and below a
    // pair becomes one.
    char_u b[] = "dir\\file\\*";
    halve_backslashes(b);
    EXPECT_STREQ(reinterpret_cast<char *>(b), "dir\\file\\*");
    char_u c[] = "x\\\\y";
    halve_backslashes(c);
    EXPECT_STREQ(reinterpret_cast<char *>(c), "x\\y");
    const char_u *s = reinterpret_cast<const char_u *>("  ab\\ c d");
    EXPECT_EQ(skip_blanks(s) - s, 2);
    // In this text offset 4 is the backslash and 5 the blank after it. The plain scanner stops at
    // 5; the escape-aware one steps over the pair and stops at the blank at 7.
    EXPECT_EQ(skip_to_blank(s + 2) - s, 5);
    EXPECT_EQ(skip_to_blank_esc(s + 2) - s, 7);
    EXPECT_TRUE(str_is_blank_line(reinterpret_cast<const char_u *>(" \t\r\n")));
    EXPECT_FALSE(str_is_blank_line(reinterpret_cast<const char_u *>(" x")));
    EXPECT_EQ(hex_digit_value('F'), 15);
    char_u out[8];
    EXPECT_STREQ(reinterpret_cast<char *>(
                     str_fold_case_copy(3, sizeof out, out, reinterpret_cast<const char_u *>("ABCD"))),
                 "abc");
}
