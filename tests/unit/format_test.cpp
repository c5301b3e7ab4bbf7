// Unit tests of the bounded formatter: agreement with the C library on the
// conversions both define, the bound, and script value lists.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "core/format.h"
#include "core_test_support.h"

namespace {

// Formats with both engines and compares text and length.
#define EXPECT_AS_LIBC(fmt, ...)                                                   \
    do {                                                                           \
        char want[128];                                                            \
        char_u got[128];                                                           \
        int wn = std::snprintf(want, sizeof want, fmt, __VA_ARGS__);               \
        int gn = str_format_buf(got, sizeof got, fmt, __VA_ARGS__);                \
        EXPECT_STREQ(reinterpret_cast<char *>(got), want) << "format " << fmt;     \
        EXPECT_EQ(gn, wn) << "format " << fmt;                                     \
    } while (0)

TEST(Format, AgreesWithLibcOnDefinedConversions)
{
    EXPECT_AS_LIBC("plain %s text", "");
    EXPECT_AS_LIBC("%d|%5d|%-5d|%05d|%+d|% d|%+05d|% 05d", 42, 42, 42, -42, 5, 5, 7, 7);
    EXPECT_AS_LIBC("%i|%d|%d|%d", -1, INT_MIN, INT_MAX, 0);
    EXPECT_AS_LIBC("%.3d|%8.3d|%-8.3d|%.0d|%5.0d", 7, -7, 7, 0, 0);
    // Precisions beyond the digits a number can have, with width and flags.
    EXPECT_AS_LIBC("%.50d|%-+55.40d", 1, -12);
    EXPECT_AS_LIBC("%#.40o|%#.35x|%.45u", 8u, 255u, 7u);
    EXPECT_AS_LIBC("%u|%o|%x|%X|%#x|%#X|%#o|%#o|%#x", 3000000000u, 8u, 255u, 255u, 255u, 255u, 8u, 0u, 0u);
    EXPECT_AS_LIBC("%#10x|%#-10x|%#010x|%#.5o|%#5o", 255u, 255u, 255u, 8u, 8u);
    EXPECT_AS_LIBC("%ld|%lu|%lx|%-12ld|%012ld", -123456789L, 4000000000UL, 0xdeadbeefUL, 99L, -99L);
    EXPECT_AS_LIBC("%lld|%llu", -9000000000LL, 18000000000ULL);
    EXPECT_AS_LIBC("%c|%3c|%-3c|", 'a', 'b', 'c');
    EXPECT_AS_LIBC("%s|%5s|%-5s|%.2s|%5.2s|%-5.2s|%.0s|", "abc", "abc", "abc", "abc", "abc", "abc", "abc");
    EXPECT_AS_LIBC("%*d|%-*d|%*d|%.*s|%.*d", 5, 1, 5, 2, -5, 3, 2, "xyz", 3, 4);
    EXPECT_AS_LIBC("100%% %s", "sure");
}

TEST(Format, BoundAndFullLength)
{
    char_u buf[5];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(str_format_buf(buf, sizeof buf, "%s", "0123456789"), 10);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "0123");

    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(str_format_buf(buf, 0, "%d", 12345), 5);  // nothing written, not even a NUL
    EXPECT_EQ(buf[0], 'x');

    EXPECT_EQ(str_format_buf(buf, 1, "abc"), 3);
    EXPECT_EQ(buf[0], 0);
}

// Formats with a script value list.
int format_tvs(char_u *buf, int size, const char *fmt, tv_rec *tvs, ...)
{
    va_list ap;
    va_start(ap, tvs);
    int n = str_format_core(buf, static_cast<uint32_t>(size), fmt, ap, tvs);
    va_end(ap);
    return n;
}

TEST(Format, OwnRules)
{
    char_u buf[64];
    // Formats the compiler cannot check: a variable holds them.
    const char *fmt = "%s|%q|%'d|%08.3d";
    const char *volatile null_string = nullptr;
    str_format_buf(buf, sizeof buf, fmt, null_string, 1234, 7);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "[NULL]|q|1234|     007");
    // A precision bounds the bytes read: the source need not be terminated.
    const char unterminated[3] = {'a', 'b', 'c'};
    str_format_buf(buf, sizeof buf, "%.3s!", unterminated);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "abc!");
    format_tvs(buf, sizeof buf, nullptr, nullptr);  // a NULL format is empty
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "");
}

TEST(Format, ScriptArgumentsMissingAndSurplus)
{
    core_test_reset();
    char_u text[] = "str";
    tv_rec one[2] = {};
    one[0].type = TV_NUMBER;
    one[0].vval.number = 7;
    char_u buf[64];

    format_tvs(buf, sizeof buf, "%d-%d", one);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "7-0");
    EXPECT_EQ(core_test_last_message(), "E766: Insufficient arguments for printf()");

    core_test_reset();
    tv_rec two[3] = {};
    two[0].type = TV_STRING;
    two[0].vval.string = text;
    two[1].type = TV_NUMBER;
    two[1].vval.number = 1;
    format_tvs(buf, sizeof buf, "<%5s>", two);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "<  str>");
    EXPECT_EQ(core_test_last_message(), "E767: Too many arguments to printf()");

    core_test_reset();
    tv_rec star[4] = {};
    star[0].type = TV_NUMBER;
    star[0].vval.number = -4;  // negative width: left justified
    star[1].type = TV_NUMBER;
    star[1].vval.number = 9;
    format_tvs(buf, sizeof buf, "[%*d]|%s", star);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "[9   ]|[NULL]");
    EXPECT_EQ(core_test_last_message(), "E766: Insufficient arguments for printf()");
}

}  // namespace
