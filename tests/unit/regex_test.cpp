// The pattern engine: a table of (pattern, text, match, submatches) rows,
// checked a second time against the C library's POSIX matcher where the
// pattern has an extended-regex equivalent; compile errors; matching
// along buffer lines; the memory limit; substitution strings.
#include <gtest/gtest.h>

#include <regex.h>

#include <random>

#include <csignal>
#include <cstring>

#include <string>
#include <vector>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core_test_support.h"
#include "display/input.h"
#include "host/host.h"
#include "option_fixture.h"
#include "pattern/regex_intern.h"
#include "pattern/regexp.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

namespace {

// A group that took no part in the match.
const char *const UNSET = "<unset>";

// One expected result. Offsets count bytes from the start of the text, and the end is the byte
// after the match. `groups` may list fewer groups than the pattern has; the others go unchecked. A
// row may have an `ere` only where POSIX gives the same start, end and groups: "a\|ab" on "ab"
// ends at 1 here, since the first alternative that fits wins, but at 2 under the longest-match
// rule of POSIX, so that row has none.
struct Row {
    const char *pat;
    const char *text;
    int start;                        // -1: no match
    int end;
    std::vector<const char *> groups; // groups 1.. to check (UNSET: none)
    const char *ere = nullptr;        // the POSIX extended equivalent, or NULL
    int ic = 0;                       // the record asks to ignore case
};

void engine_setup()
{
    // The rows rely on these options (what counts as a keyword or file name character, for
    // instance), so they are set to known values before each test.
    option_fixture_init();
    // The options parser takes a writable string, which is why the text sits in a std::string.
    std::string args = "isp& isk&jub isi& isf& magic& mmp&";
    opt_parse_set_args(0, reinterpret_cast<char_u *>(args.data()));
    // A pending interrupt makes a match fail before it starts, so a flag left over from one test
    // would spoil the next.
    interrupt_flag = 0;
    core_test_reset();
}

// Patterns are compiled with RE_MAGIC: "*", "." and "[" are special as they stand, while "+", "(",
// "{" and "|" need a backslash unless "\v" comes first. Where start is -1 the end is not looked
// at. Alternatives are tried in order, with backtracking: for "\(a\|ab\)\(c\|bcd\)\(d*\)" on
// "abcd", "a" is taken, "c" fails at "b", "bcd" fits, and the third group is left empty, giving 0
// to 4 with "a", "bcd" and "". An empty string means a group that matched nothing, which differs
// from UNSET.
const Row ROWS[] = {
    // Literals and the magic levels.
    {R"(abc)", "xabcx", 1, 4, {}, "abc"},
    {R"(abc)", "ab", -1, 0, {}, "abc"},
    {R"()", "abc", 0, 0, {}, nullptr},
    {R"(b)", "abc", 1, 2, {}, "b"},
    {R"(a*)", "aaab", 0, 3, {}, "a*"},
    {R"(*a)", "x*a", 1, 3, {}, nullptr},
    {R"(^*)", "*x", 0, 1, {}, nullptr},
    {R"(\(*\))", "a*", 1, 2, {"*"}, nullptr},
    {R"(a\*)", "aa*", 1, 3, {}, nullptr},
    {R"(\Ma*)", "aaa", -1, 0, {}, nullptr},
    {R"(\Ma*)", "ba*", 1, 3, {}, nullptr},
    {R"(\Ma\*)", "aaab", 0, 3, {}, nullptr},
    {R"(\Ma.c)", "abc", -1, 0, {}, nullptr},
    {R"(\Ma.c)", "xa.c", 1, 4, {}, nullptr},
    {R"(\Ma\.c)", "abc", 0, 3, {}, nullptr},
    {R"(\M[ab])", "b[ab]", 1, 5, {}, nullptr},
    {R"(\M\[ab]\+)", "xbab", 1, 4, {}, nullptr},
    {R"(\M~)", "a~", 1, 2, {}, nullptr},
    {R"(\Ma\{2})", "aaa", 0, 2, {}, nullptr},
    {R"(\V.*)", "a.*b", 1, 3, {}, nullptr},
    {R"(\V\.\*)", "abc", 0, 3, {}, nullptr},
    {R"(\V[a])", "x[a]", 1, 4, {}, nullptr},
    {R"(\V^a)", "x^a", 1, 3, {}, nullptr},
    {R"(\V\^a)", "ab", 0, 1, {}, nullptr},
    {R"(\V\^a)", "ba", -1, 0, {}, nullptr},
    {R"(\Va$)", "a$", 0, 2, {}, nullptr},
    {R"(\Va\$)", "ba", 1, 2, {}, nullptr},
    {R"(\Va\+)", "baa", 1, 3, {}, nullptr},
    {R"(\v<\w+>)", "  foo bar", 2, 5, {}, nullptr},
    {R"(\<\w\+\>)", "  foo bar", 2, 5, {}, nullptr},
    {R"(\v\(a\))", "(a)", 0, 3, {}, "\\(a\\)"},
    {R"(\va\=)", "a=", 0, 2, {}, nullptr},
    {R"(\va!)", "a!", 0, 2, {}, "a!"},
    {R"(\v\<a)", "<a", 0, 2, {}, nullptr},
    {R"(\v#\%)", "x#%", 1, 3, {}, nullptr},
    {R"(x\vb+\ma+)", "xbba+", 0, 5, {}, nullptr},
    {R"(a\.c)", "abc a.c", 4, 7, {}, "a\\.c"},
    {R"(a.c)", "abc", 0, 3, {}, "a.c"},
    {R"(a\/b\\c\-)", "a/b\\c-", 0, 6, {}, nullptr},
    {R"(\r\t\e\b)", "x\r\t\x1b\b", 1, 5, {}, nullptr},
    {R"(foo$bar)", "foo$bar", 0, 7, {}, nullptr},
    {R"(foo$\|bar)", "xfoo", 1, 4, {}, nullptr},
    {R"(foo$\|bar)", "foo bar", 4, 7, {}, nullptr},
    {R"(a$\c)", "xA", 1, 2, {}, nullptr},
    {R"(x^)", "x^", 0, 2, {}, nullptr},
    {R"(\(^a\))", "ab", 0, 1, {"a"}, "(^a)"},
    {R"(b\|^a)", "ab", 0, 1, {}, nullptr},
    {R"(\%(^a\))", "ab", 0, 1, {}, nullptr},
    {R"(\v(^a|b$))", "cb", 1, 2, {"b"}, "(^a|b$)"},

    // Anchors and positions.
    {R"(^a)", "ba", -1, 0, {}, "^a"},
    {R"(^a)", "ab", 0, 1, {}, "^a"},
    {R"(a$)", "aba", 2, 3, {}, "a$"},
    {R"(^$)", "", 0, 0, {}, "^$"},
    {R"(^$)", "x", -1, 0, {}, "^$"},
    {R"(\_^a)", "ab", 0, 1, {}, nullptr},
    {R"(a\_$)", "ba", 1, 2, {}, nullptr},
    {R"(x\_^)", "x", -1, 0, {}, nullptr},
    {R"(\%^a)", "ab", 0, 1, {}, nullptr},
    {R"(\%^b)", "ab", -1, 0, {}, nullptr},
    {R"(a\%$)", "aba", 2, 3, {}, nullptr},
    {R"(\<foo\>)", "foobar foo", 7, 10, {}, nullptr},
    {R"(\<bar)", "foobar", -1, 0, {}, nullptr},
    {R"(foo\>)", "foo.", 0, 3, {}, nullptr},
    {R"(foo\>)", "foox foo", 5, 8, {}, nullptr},
    {R"(\>)", "ab c", 2, 2, {}, nullptr},
    {R"(\%3cx)", "xxx", 2, 3, {}, nullptr},
    {R"(\%<3c.)", "abc", 0, 1, {}, nullptr},
    {R"(\%>2c.)", "abc", 2, 3, {}, nullptr},
    {R"(\%2v.)", "abc", 1, 2, {}, nullptr},
    {R"(\%1l)", "abc", -1, 0, {}, nullptr},
    {R"(\%<9l)", "abc", -1, 0, {}, nullptr},
    {R"(\%#)", "abc", -1, 0, {}, nullptr},
    {R"(\%V)", "abc", -1, 0, {}, nullptr},
    {R"(\zsb)", "ab", 1, 2, {}, nullptr},
    {R"(foo\zsbar)", "foobar", 3, 6, {}, nullptr},
    {R"(foo\zebar)", "foobar foo", 0, 3, {}, nullptr},
    {R"(foo\zebar)", "foo foobar", 4, 7, {}, nullptr},
    {R"(\(a\)\zsb)", "ab", 1, 2, {"a"}, nullptr},
    {R"(a\zs)", "xa", 2, 2, {}, nullptr},
    {R"(a\zsb\zec)", "abc", 1, 2, {}, nullptr},

    // Multis.
    {R"(a*)", "", 0, 0, {}, "a*"},
    {R"(a*)", "baa", 0, 0, {}, "a*"},
    {R"(a\+)", "baaa", 1, 4, {}, nullptr},
    {R"(\va+)", "baaa", 1, 4, {}, "a+"},
    {R"(a\=)", "b", 0, 0, {}, nullptr},
    {R"(ab\=c)", "ac", 0, 2, {}, nullptr},
    {R"(ab\?c)", "abc", 0, 3, {}, nullptr},
    {R"(\vab?c)", "xabc", 1, 4, {}, "ab?c"},
    {R"(\vab?c)", "xac", 1, 3, {}, "ab?c"},
    {R"(a\{2,3})", "aaaa", 0, 3, {}, nullptr},
    {R"(\va{2,3})", "baaaa", 1, 4, {}, "a{2,3}"},
    {R"(\va{2})", "aaa", 0, 2, {}, "a{2}"},
    {R"(\va{2,})", "aaaaa", 0, 5, {}, "a{2,}"},
    {R"(\va{,2})", "aaa", 0, 2, {}, "a{0,2}"},
    {R"(\va{2,3}b)", "aab aaab", 0, 3, {}, "a{2,3}b"},
    {R"(\va{3}b)", "aab aaab", 4, 8, {}, "a{3}b"},
    {R"(a\{})", "aaa", 0, 3, {}, nullptr},
    {R"(a\{,})", "aaa", 0, 3, {}, nullptr},
    {R"(a\{-1,3})", "aaa", 0, 1, {}, nullptr},
    {R"(a\{-})", "aaa", 0, 0, {}, nullptr},
    {R"(a\{-1,})", "aaa", 0, 1, {}, nullptr},
    {R"(a\{-,2}b)", "aab", 0, 3, {}, nullptr},
    {R"(a\{-2,4}b)", "aaaab", 0, 5, {}, nullptr},
    {R"(a\{-2})", "aaa", 0, 2, {}, nullptr},
    {R"(a\{3,1})", "aaaa", 0, 3, {}, nullptr},
    {R"(a\{1,3\})", "aaaa", 0, 3, {}, nullptr},
    {R"(x\{0})", "x", 0, 0, {}, nullptr},
    {R"(\va{0}b)", "ab", 1, 2, {}, nullptr},
    {R"(x.*y)", "xaayby", 0, 6, {}, "x.*y"},
    {R"(x.\{-}y)", "xaayby", 0, 4, {}, nullptr},
    {R"(\vx.{-}y)", "xaayby", 0, 4, {}, nullptr},
    {R"(a*b)", "aaac", -1, 0, {}, "a*b"},
    {R"(a*b)", "aaab", 0, 4, {}, "a*b"},
    {R"(a*ab)", "aaab", 0, 4, {}, "a*ab"},
    {R"(\ca*B)", "AaAb", 0, 4, {}, nullptr},
    {R"(\(ab\)\{2,3})", "ababab", 0, 6, {"ab"}, nullptr},
    {R"(\v(ab){2,3})", "abababab", 0, 6, {"ab"}, "(ab){2,3}"},
    {R"(\v(ab){2})", "xabab", 1, 5, {"ab"}, "(ab){2}"},
    {R"(\(ab\)\{-2,3})", "ababab", 0, 4, {"ab"}, nullptr},
    {R"(\(ab\)\{-1,}c)", "ababc", 0, 5, {"ab"}, nullptr},
    {R"(\v(a|b){2}c)", "abc", 0, 3, {"b"}, "(a|b){2}c"},
    {R"(\v(a|bc){1,3}d)", "abcad", 0, 5, {"a"}, "(a|bc){1,3}d"},
    {R"(\(a*\)*b)", "aab", 0, 3, {}, nullptr},
    {R"(\(a*\)*b)", "aaaa", -1, 0, {}, nullptr},
    {R"(\(a*\)\+b)", "aab", 0, 3, {}, nullptr},
    {R"(\(\)*)", "x", 0, 0, {""}, nullptr},
    {R"(\v(a+)+b)", "aaab", 0, 4, {"aaa"}, "(a+)+b"},
    {R"([ab]*c)", "abbac", 0, 5, {}, "[ab]*c"},
    {R"(\v[ab]+c)", "xabbac", 1, 6, {}, "[ab]+c"},
    {R"(.*)", "abc", 0, 3, {}, ".*"},
    {R"(.\+b)", "abab", 0, 4, {}, nullptr},
    {R"(\d*5)", "12345", 0, 5, {}, nullptr},
    {R"(\(a\|ab\)\(c\|bcd\)\(d*\))", "abcd", 0, 4, {"a", "bcd", ""}, nullptr},
    {R"(\(fo*\)\@>o)", "fooo", -1, 0, {}, nullptr},
    {R"(\(fo*\)o)", "fooo", 0, 4, {"foo"}, nullptr},
    {R"(\(a*\)\@>b)", "aab", 0, 3, {"aa"}, nullptr},
    {R"(\v(a|ab)@>c)", "abc", -1, 0, {}, nullptr},

    // Alternatives and concats.
    {R"(foo\|bar)", "xbar", 1, 4, {}, nullptr},
    {R"(\vfoo|bar)", "xbar", 1, 4, {}, "foo|bar"},
    {R"(\va|b|c)", "xxc", 2, 3, {}, "a|b|c"},
    {R"(\(a\|b\)*c)", "ababc", 0, 5, {"b"}, nullptr},
    {R"(\v(a|b)*c)", "ababc", 0, 5, {"b"}, "(a|b)*c"},
    {R"(\v(cat|dog)s?)", "hotdogs", 3, 7, {"dog"}, "(cat|dog)s?"},
    {R"(a\|ab)", "ab", 0, 1, {}, nullptr},
    {R"(ab\|a)", "ab", 0, 2, {}, "ab|a"},
    {R"(\%(a\|b\)c)", "bc", 0, 2, {}, nullptr},
    {R"(\v%(x|y)+z)", "axyxz", 1, 5, {}, nullptr},
    {R"(\v(x|y)+z)", "axyxz", 1, 5, {"x"}, "(x|y)+z"},
    {R"(\|a)", "a", 0, 0, {}, nullptr},
    {R"(a\|)", "b", 0, 0, {}, nullptr},
    {R"(\(\)\|a)", "a", 0, 0, {""}, nullptr},
    {R"(.*Peter\&.*Bob)", "Bob and Peter", 0, 3, {}, nullptr},
    {R"(.*Peter\&.*Bob)", "Bob and Paul", -1, 0, {}, nullptr},
    {R"(foo\&...)", "xfoobar", 1, 4, {}, nullptr},
    {R"(\v.*a&.*b&c)", "cab", 0, 1, {}, nullptr},

    // Look-around.
    {R"(foo\(bar\)\@=)", "foobar", 0, 3, {"bar"}, nullptr},
    {R"(foo\(bar\)\@!)", "foobar foobaz", 7, 10, {UNSET}, nullptr},
    {R"(\(foo\)\@<=bar)", "foobar", 3, 6, {"foo"}, nullptr},
    {R"(\(foo\)\@<=bar)", "fobar", -1, 0, {}, nullptr},
    {R"(\(foo\)\@<!bar)", "foobar", -1, 0, {}, nullptr},
    {R"(\(foo\)\@<!bar)", "fobar", 2, 5, {}, nullptr},
    {R"(\v(foo)@<=bar)", "xfoobar", 4, 7, {}, nullptr},
    {R"(\(\d\+\)\@<=px)", "12px", 2, 4, {}, nullptr},
    {R"(\(a\)\@<=\1)", "aa", 1, 1, {"a"}, nullptr},
    {R"(\%(^\s*\)\@<=x)", "  x x", 2, 3, {}, nullptr},
    {R"(\(a\|ab\)\@<=c)", "abc", 2, 3, {}, nullptr},
    {R"(\v(<\w)@<!x)", "ax x", 3, 4, {}, nullptr},
    {R"(\v(\.)@!\w+)", ".ab", 1, 3, {}, nullptr},
    {R"(\v^(.*bad)@!.*$)", "good", 0, 4, {}, nullptr},
    {R"(\v^(.*bad)@!.*$)", "so bad", -1, 0, {}, nullptr},

    // Groups and back references.
    {R"(\(a\)\1)", "aa", 0, 2, {"a"}, nullptr},
    {R"(\(a\+\)b\1)", "aabaa", 0, 5, {"aa"}, nullptr},
    {R"(\(a\+\)b\1)", "aaba", 1, 4, {"a"}, nullptr},
    {R"(\(\w\+\) \1)", "the the cat", 0, 7, {"the"}, nullptr},
    {R"(\v^(\w+)\s+\1$)", "hey hey", 0, 7, {"hey"}, nullptr},
    {R"(\v(\w)(\w)\2\1)", "xabba", 1, 5, {"a", "b"}, nullptr},
    {R"(\(a\)\|b)", "b", 0, 1, {UNSET}, nullptr},
    {R"(\(x\)\=y)", "y", 0, 1, {UNSET}, nullptr},
    {R"(\(x\)\=\1y)", "y", 0, 1, {UNSET}, nullptr},
    {R"(\(\(a\)b\))", "ab", 0, 2, {"ab", "a"}, "((a)b)"},
    {R"(\(a\)\(b\)\(c\)\(d\)\(e\)\(f\)\(g\)\(h\)\(i\))", "abcdefghi", 0, 9,
     {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, nullptr},
    {R"(\v(a)(b)(c)(d)(e)(f)(g)(h)(i)\9)", "abcdefghii", 0, 10, {"a", "b", "c", "d", "e", "f", "g", "h", "i"},
     nullptr},
    {R"(\%(a\)\(b\))", "ab", 0, 2, {"b"}, nullptr},
    {R"(\v(a)%(b)(c))", "abc", 0, 3, {"a", "c"}, nullptr},
    {R"(\c\(a\)\1)", "aA", 0, 2, {"a"}, nullptr},
    {R"(\(a\)\1)", "aA", -1, 0, {}, nullptr},
    {R"(\v(a*)b\1c)", "aabaac abc", 0, 6, {"aa"}, nullptr},

    // Classes.
    {R"(\s\+)", "a \t b", 1, 4, {}, nullptr},
    {R"(\S\+)", "  ab ", 2, 4, {}, nullptr},
    {R"(\d\+)", "ab123c", 2, 5, {}, nullptr},
    {R"(\v\d+)", "ab123c", 2, 5, {}, "[0-9]+"},
    {R"(\D\+)", "12ab3", 2, 4, {}, nullptr},
    {R"(\x\+)", "zzBEEFzz", 2, 6, {}, nullptr},
    {R"(\X)", "abcz", 3, 4, {}, nullptr},
    {R"(\o\+)", "98765", 2, 5, {}, nullptr},
    {R"(\O)", "0128", 3, 4, {}, nullptr},
    {R"(\w\+)", "  a_1 ", 2, 5, {}, nullptr},
    {R"(\v\w+)", "- a_1 ", 2, 5, {}, "[[:alnum:]_]+"},
    {R"(\W)", "ab-c", 2, 3, {}, nullptr},
    {R"(\h\w*)", "9_ab1", 1, 5, {}, nullptr},
    {R"(\H)", "_a9", 2, 3, {}, nullptr},
    {R"(\a\+)", "12Ab3", 2, 4, {}, nullptr},
    {R"(\A)", "ab1", 2, 3, {}, nullptr},
    {R"(\l\+)", "ABcdE", 2, 4, {}, nullptr},
    {R"(\L)", "ab1", 2, 3, {}, nullptr},
    {R"(\u\+)", "abCDe", 2, 4, {}, nullptr},
    {R"(\U)", "AB1", 2, 3, {}, nullptr},
    {R"(\i\+)", "  ab_9 ", 2, 6, {}, nullptr},
    {R"(\I)", "9a", 1, 2, {}, nullptr},
    {R"(\k\+)", "  word1 ", 2, 7, {}, nullptr},
    {R"(\K)", "1a", 1, 2, {}, nullptr},
    {R"(\f\+)", " /tmp/a.txt ", 1, 11, {}, nullptr},
    {R"(\F)", "9/", 1, 2, {}, nullptr},
    {R"(\p\+)", "\x01" "ab", 1, 3, {}, nullptr},
    {R"(\P)", "1a", 1, 2, {}, nullptr},
    {R"(\p)", "\t", -1, 0, {}, nullptr},
    {R"(a\D)", "a", -1, 0, {}, nullptr},
    {R"(a\S)", "a", -1, 0, {}, nullptr},
    {R"(a.)", "a", -1, 0, {}, "a."},
    {R"(\s)", "\r", -1, 0, {}, nullptr},
    {R"(a\_s*)", "a", 0, 1, {}, nullptr},
    {R"(\_.\+)", "ab", 0, 2, {}, nullptr},
    {R"(\_x\+)", "zff", 1, 3, {}, nullptr},
    {R"(\ca\l)", "AB", -1, 0, {}, nullptr},

    // Collections.
    {R"([abc]\+)", "xxbcay", 2, 5, {}, nullptr},
    {R"(\v[abc]+)", "xxbcay", 2, 5, {}, "[abc]+"},
    {R"(\v[^abc]+)", "abxyc", 2, 4, {}, "[^abc]+"},
    {R"(\v[a-c]+)", "zabcd", 1, 4, {}, "[a-c]+"},
    {R"(\v[]a-]+)", "x]a-y", 1, 4, {}, "[]a-]+"},
    {R"(\v[^]]+)", "]]ab]", 2, 4, {}, "[^]]+"},
    {R"([a-c-e]\+)", "x-aecd", 1, 5, {}, nullptr},
    {R"(\v[-a]+)", "b-a-", 1, 4, {}, "[-a]+"},
    {R"(\v[a-]+)", "b-a-", 1, 4, {}, "[a-]+"},
    {R"(\v[^a-z]+)", "abC1d", 2, 4, {}, "[^a-z]+"},
    {R"(\v[0-9]{4}-[0-9]{2})", "on 2024-05-01", 3, 10, {}, "[0-9]{4}-[0-9]{2}"},
    {R"([[:alpha:][:digit:]_]\+)", "-ab9_-", 1, 5, {}, nullptr},
    {R"(\v[[:alpha:]]+)", "12Ab3", 2, 4, {}, "[[:alpha:]]+"},
    {R"(\v[[:alnum:]]+)", "-a1-", 1, 3, {}, "[[:alnum:]]+"},
    {R"(\v[[:space:]]+)", "a \t\nb", 1, 4, {}, "[[:space:]]+"},
    {R"(\v[[:upper:]])", "abC", 2, 3, {}, "[[:upper:]]"},
    {R"(\v[[:lower:]]+)", "ABcdE", 2, 4, {}, "[[:lower:]]+"},
    {R"(\v[[:punct:]]+)", "ab!?c", 2, 4, {}, "[[:punct:]]+"},
    {R"(\v[[:xdigit:]]+)", "zzf0Az", 2, 5, {}, "[[:xdigit:]]+"},
    {R"(\v[[:blank:]])", "a\tb", 1, 2, {}, "[[:blank:]]"},
    {R"(\v[[:cntrl:]])", "a\x01", 1, 2, {}, "[[:cntrl:]]"},
    {R"(\v[[:graph:]]+)", "  ab ", 2, 4, {}, "[[:graph:]]+"},
    {R"(\v[[:digit:]]+)", "x09y", 1, 3, {}, "[[:digit:]]+"},
    {R"([[:print:]]\+)", "\x01" "ab", 1, 3, {}, nullptr},
    {R"([[:tab:]])", "a\tb", 1, 2, {}, nullptr},
    {R"([[:return:]])", "a\rb", 1, 2, {}, nullptr},
    {R"([[:escape:]])", "a\x1b", 1, 2, {}, nullptr},
    {R"([[:backspace:]])", "a\bb", 1, 2, {}, nullptr},
    {R"([[:nonsense:]])", "n", -1, 0, {}, nullptr},
    {R"([[:nonsense:]])", "[n:]", 2, 4, {}, nullptr},
    {R"([[=e=]]\+)", "xe\xe8\xe9\xea\xebyE", 1, 6, {}, nullptr},
    {R"([[=)" "\xe9" R"(=]])", "e", 0, 1, {}, nullptr},
    {R"([[=y=]]\+)", "y\xfd\xff", 0, 3, {}, nullptr},
    {R"([[=x=]])", "yx", 1, 2, {}, nullptr},
    {R"([[.a.]])", "ba", 1, 2, {}, nullptr},
    {R"([a-[.c.]]\+)", "xabcd", 1, 4, {}, nullptr},
    {R"([\d65-\d67]\+)", "zABCD", 1, 4, {}, nullptr},
    {R"([\x41])", "zA", 1, 2, {}, nullptr},
    {R"([\u0041])", "zA", 1, 2, {}, nullptr},
    {R"([\U00000041])", "zA", 1, 2, {}, nullptr},
    {R"([\o101])", "zA", 1, 2, {}, nullptr},
    {R"([\e])", "a\x1b", 1, 2, {}, nullptr},
    {R"([\t])", "a\t", 1, 2, {}, nullptr},
    {R"([\r])", "a\r", 1, 2, {}, nullptr},
    {R"([\b])", "a\b", 1, 2, {}, nullptr},
    {R"([\]])", "a]", 1, 2, {}, nullptr},
    {R"([\^])", "a^", 1, 2, {}, nullptr},
    {R"([\-])", "a-", 1, 2, {}, nullptr},
    {R"([\\])", "a\\", 1, 2, {}, nullptr},
    {R"([\dz]\+)", "x\\dzq", 1, 4, {}, nullptr},
    {R"([\q])", "\\q", 0, 1, {}, nullptr},
    {R"([abc)", "x[abc", 1, 5, {}, nullptr},
    {R"(a[)", "a[", 0, 2, {}, nullptr},
    {R"(\M[ab])", "a", -1, 0, {}, nullptr},
    {R"(\c[A-C]\+)", "xabcd", 1, 4, {}, nullptr},
    {R"(\c[^a]\+)", "AAbB", 2, 4, {}, nullptr},
    {R"([a-c])", "B", -1, 0, {}, nullptr},
    {R"([a-c])", "B", 0, 1, {}, nullptr, 1},
    {R"([^a-z])", "b", -1, 0, {}, nullptr, 1},
    {R"(\_[a-z]\+)", "ab", 0, 2, {}, nullptr},
    {R"([\n]\+)", "ab", 2, 2, {}, nullptr},
    {R"([[]\+)", "a[[", 1, 3, {}, nullptr},
    {R"([^[]\+)", "[ab[", 1, 3, {}, nullptr},

    // Case.
    {R"(\cfoo)", "FOO", 0, 3, {}, nullptr},
    {R"(foo)", "FOO", 0, 3, {}, nullptr, 1},
    {R"(\CFOO)", "foo", -1, 0, {}, nullptr, 1},
    {R"(fo\co)", "FOO", 0, 3, {}, nullptr},
    {R"(\c\Cfoo)", "FOO", 0, 3, {}, nullptr},
    {R"(\cx\+)", "aXxX", 1, 4, {}, nullptr},
    {R"(\cX)", "ax", 1, 2, {}, nullptr},
    {R"(\c^FOO)", "foo", 0, 3, {}, nullptr},

    // Numbers as bytes, optional sequences.
    {R"(\%d65)", "zA", 1, 2, {}, nullptr},
    {R"(\%d300)", "a,", 1, 2, {}, nullptr},
    {R"(\%x41\+)", "zAA", 1, 3, {}, nullptr},
    {R"(\%u0041)", "A", 0, 1, {}, nullptr},
    {R"(\%U00000041)", "A", 0, 1, {}, nullptr},
    {R"(\%o101)", "A", 0, 1, {}, nullptr},
    {R"(\%o40)", "a b", 1, 2, {}, nullptr},
    {R"(\%d0)", "a\nb", 1, 2, {}, nullptr},
    {R"(\%x00)", "a\nb", 1, 2, {}, nullptr},
    {R"(\%d65\%d66)", "AB", 0, 2, {}, nullptr},
    {R"(\%[abc])", "abx", 0, 2, {}, nullptr},
    {R"(fu\%[nction])", "function", 0, 8, {}, nullptr},
    {R"(fu\%[nction])", "fun", 0, 3, {}, nullptr},
    {R"(fu\%[nction])", "fux", 0, 2, {}, nullptr},
    {R"(r\%[[eo]ad])", "road", 0, 4, {}, nullptr},
    {R"(\%[ab]c)", "xc", 1, 2, {}, nullptr},
    {R"(\v%[ab]c)", "abc", 0, 3, {}, nullptr},
    {R"(x\%[\d]y)", "x1y", 0, 3, {}, nullptr},

    // Combinations.
    {R"(\v(a|b)+(c|d)+)", "xabcdc", 1, 6, {"b", "c"}, "(a|b)+(c|d)+"},
    {R"(\v((a)|b)+)", "ab", 0, 2, {"b", "a"}, nullptr},
    {R"(\v(a(b(c)))d)", "abcd", 0, 4, {"abc", "bc", "c"}, "(a(b(c)))d"},
    {R"(\v(a*)(b*)c)", "aabbc", 0, 5, {"aa", "bb"}, "(a*)(b*)c"},
    {R"(\v(a*)(a)c)", "aaac", 0, 4, {"aa", "a"}, "(a*)(a)c"},
    {R"(\v(a+)(a+))", "aaaa", 0, 4, {"aaa", "a"}, "(a+)(a+)"},
    {R"(\v(a{-1,})(a+))", "aaaa", 0, 4, {"a", "aaa"}, nullptr},
    {R"(\v(.*)-(.*))", "ab-cd-ef", 0, 8, {"ab-cd", "ef"}, "(.*)-(.*)"},
    {R"(\v(.{-})-(.*))", "ab-cd-ef", 0, 8, {"ab", "cd-ef"}, nullptr},
    {R"(\v[a-c]{2}[0-9]+)", "zzab12x", 2, 6, {}, "[a-c]{2}[0-9]+"},
    {R"(\v^.{3}$)", "abc", 0, 3, {}, "^.{3}$"},
    {R"(\v^.{3}$)", "abcd", -1, 0, {}, "^.{3}$"},
    {R"(\v(ab|a)(bc|c))", "abc", 0, 3, {"ab", "c"}, "(ab|a)(bc|c)"},
    {R"(\v(x)?y\1)", "yx", 0, 1, {UNSET}, nullptr},
    {R"(\v(\d+)\.(\d+))", "v 10.25 ", 2, 7, {"10", "25"}, "([0-9]+)\\.([0-9]+)"},
    {R"(\v<(\w+)\s+\1>)", "is is it", 0, 5, {"is"}, nullptr},
    {R"(\v<(\w+)\s+\1>)", "this is", -1, 0, {}, nullptr},
    {R"(\v"[^"]*")", "say \"hi\" now", 4, 8, {}, "\"[^\"]*\""},
    {R"(\v\[[^]]*\])", "a[b]c]", 1, 4, {}, "\\[[^]]*\\]"},
    {R"(\v(foo|foobar)baz)", "foobarbaz", 0, 9, {"foobar"}, "(foo|foobar)baz"},
    {R"(\v(a|ab)(c|bcd)(d*))", "abcd", 0, 4, {"a", "bcd", ""}, nullptr},
    {R"(\v%(a|b)@<=c)", "bc", 1, 2, {}, nullptr},
    {R"(\v(a)@<!b)", "cb ab", 1, 2, {}, nullptr},
    {R"(\v(ab)@=a.)", "ac ab", 3, 5, {"ab"}, nullptr},
    {R"(\v(a+)@>a)", "aaa", -1, 0, {}, nullptr},
    {R"(\v((a+)@>|b)c)", "bc aac", 0, 2, {"b"}, nullptr},
    {R"(\v\s*$)", "ab  ", 2, 4, {}, "[[:blank:]]*$"},
    {R"(\v^\s*$)", "  x", -1, 0, {}, "^[[:blank:]]*$"},
    {R"(\v\d{2,}|\a{3})", "ab 7 xyz 42", 5, 8, {}, "[0-9]{2,}|[[:alpha:]]{3}"},
    {R"(\v(a|)+b)", "aab", 0, 3, {""}, nullptr},
    {R"(\v(ab)*c)", "ababc", 0, 5, {"ab"}, "(ab)*c"},
    {R"(\v(ab)*c)", "c", 0, 1, {UNSET}, "(ab)*c"},
    {R"(\v(a(b)?)+)", "aba", 0, 3, {"a", "b"}, nullptr},
    {R"(\v[[:upper:]][[:lower:]]+)", "hi There", 3, 8, {}, "[[:upper:]][[:lower:]]+"},
    {R"(\v[^[:space:]]+)", "  ab\tc", 2, 4, {}, "[^[:space:]]+"},
    {R"(\v\.\*\+)", "a.*+", 1, 4, {}, "\\.\\*\\+"},
    {R"(\v\$\^)", "x$^", 1, 3, {}, "\\$\\^"},
    // Loops whose body can match empty, and counted groups inside loops.
    {R"(\v(b?)*^)", "b", 0, 0, {}, nullptr},
    {R"(\v^(b|)*^)", "bb", 0, 0, {}, nullptr},
    {R"(\v(b*)+b)", "bb", 0, 2, {}, "(b*)+b"},
    {R"(\v([^a]*b*)+b)", "ccbbc", 0, 4, {}, "([^a]*b*)+b"},
    {R"(\v(([ab]+){1,2}.)+c)", "bbac", 0, 4, {}, "(([ab]+){1,2}.)+c"},
    {R"(\v(([ab]+){1}.)+c)", "bac", 0, 3, {}, "(([ab]+){1}.)+c"},
    {R"(\v(([ab]+){1,2}.){1,3}c)", "bbac", 0, 4, {}, "(([ab]+){1,2}.){1,3}c"},
    {R"(\v(a*){2})", "cbacb", 0, 0, {""}, "(a*){2}"},
    {R"(\v(b?[ab]*){2}.{1,2})", "ccbbab", 0, 2, {""}, "(b?[ab]*){2}.{1,2}"},
    {R"(\v(a|){3}b)", "ab", 0, 2, {""}, nullptr},
    // Groups set after a look-behind that then fails, or inside a negative
    // look-ahead that matched, do not survive.
    {R"(\v([ab]+c*%(c)@<!)*[ab]c{-}.?)", "aacaabaa", 0, 3, {"a"}, nullptr},
    {R"(\v%((a)b)@!a|a.)", "ab", 0, 2, {UNSET}, nullptr},
    {R"(\v(b)%(x)@<=|b)", "b", 0, 1, {UNSET}, nullptr},
};

class Regex : public ::testing::Test {
protected:
    void SetUp() override { engine_setup(); }
};

std::string group_text(const regmatch_rec &rm, int i)
{
    // A group that matched the empty string has two equal pointers that are not null and gives "",
    // so it stays distinct from one that took no part. The pointers lead into the matched text,
    // which must still exist here.
    if (rm.start_ptr[i] == nullptr || rm.end_ptr[i] == nullptr)
        return UNSET;
    return std::string(reinterpret_cast<const char *>(rm.start_ptr[i]),
                       static_cast<size_t>(rm.end_ptr[i] - rm.start_ptr[i]));
}

}  // namespace

TEST_F(Regex, TableOfMatches)
{
    for (const Row &r : ROWS) {
        SCOPED_TRACE(std::string("pattern ") + r.pat + " on \"" + r.text + "\"");
        regmatch_rec rm{};
        rm.prog = regex_compile(U(r.pat), RE_MAGIC);
        EXPECT_NE(rm.prog, nullptr) << core_test_last_message();
        // One pattern that does not compile is reported, and the rest of the table still runs.
        if (rm.prog == nullptr)
            continue;
        // Case is a property of the match record and not of the program; "\c" or "\C" in the
        // pattern overrides it, as the rows with ic 1 and "\C" show.
        rm.ignore_case = static_cast<int16_t>(r.ic);
        int found = regex_match_in_string(&rm, U(r.text), 0);
        EXPECT_EQ(found != 0, r.start >= 0);
        if (found && r.start >= 0) {
            // The record holds pointers into the very text that was passed in, so the difference
            // is the byte offset.
            EXPECT_EQ(rm.start_ptr[0] - U(r.text), r.start);
            EXPECT_EQ(rm.end_ptr[0] - U(r.text), r.end);
            for (size_t i = 0; i < r.groups.size(); ++i)
                EXPECT_EQ(group_text(rm, static_cast<int>(i + 1)), r.groups[i]) << "group " << i + 1;
        }
        mem_free(rm.prog);
        // No row may run into a limit. A flag set here would also make the rows after it fail.
        EXPECT_EQ(interrupt_flag, 0);
    }
}

// The same rows through the C library's matcher, where an equivalent
// extended pattern exists.
TEST_F(Regex, TableAgreesWithPosixMatcher)
{
    // Counted so that the test can tell that it really compared something.
    int checked = 0;
    for (const Row &r : ROWS) {
        if (r.ere == nullptr)
            continue;
        SCOPED_TRACE(std::string("pattern ") + r.ere + " on \"" + r.text + "\"");
        regex_t re;
        // The row's ic becomes a compile flag here, as POSIX ties case to the compiled pattern.
        ASSERT_EQ(regcomp(&re, r.ere, REG_EXTENDED | (r.ic ? REG_ICASE : 0)), 0);
        // Slot 0 is the whole match and slots 1 to 9 are the groups, as many as the engine allows.
        regmatch_t m[10];
        int found = regexec(&re, r.text, 10, m, 0) == 0;
        EXPECT_EQ(found, r.start >= 0);
        if (found && r.start >= 0) {
            EXPECT_EQ(m[0].rm_so, r.start);
            EXPECT_EQ(m[0].rm_eo, r.end);
            for (size_t i = 0; i < r.groups.size(); ++i) {
                // POSIX reports a group that took no part with offset -1; it is turned into UNSET
                // to compare with the same column of the table.
                std::string g = m[i + 1].rm_so < 0 ? UNSET
                                                   : std::string(r.text + m[i + 1].rm_so,
                                                                 static_cast<size_t>(m[i + 1].rm_eo - m[i + 1].rm_so));
                EXPECT_EQ(g, r.groups[i]) << "group " << i + 1;
            }
        }
        regfree(&re);
        ++checked;
    }
    // Without this floor the test would pass without comparing anything if the `ere` column were
    // emptied.
    EXPECT_GT(checked, 40);
}

namespace {

// Declared ahead because atoms and sequences call each other: a group holds a sequence, which is
// made of atoms.
std::string random_atom(std::mt19937 &r, int depth);

std::string random_sequence(std::mt19937 &r, int depth)
{
    std::string s;
    // One to four atoms, so neither a pattern nor an alternative is ever empty.
    for (int i = 1 + static_cast<int>(r() % 4); i > 0; --i)
        s += random_atom(r, depth);
    return s;
}

// An atom of the patterns both matchers read alike: letters, ".",
// collections, groups with alternatives, and a multi.
std::string random_atom(std::mt19937 &r, int depth)
{
    std::string a;
    // Three of the seven values give a letter, one each gives ".", "[ab]" and "[^a]", and the last
    // gives a group.
    switch (r() % 7) {
    case 0:
    case 1:
    case 2:
        a = std::string(1, "abc"[r() % 3]);
        break;
    case 3:
        a = ".";
        break;
    case 4:
        a = "[ab]";
        break;
    case 5:
        a = "[^a]";
        break;
    default:
        // Ends the recursion: groups are made at depth 0 and 1, so they nest two deep at most.
        // This "b" gets no multi.
        if (depth >= 2)
            return "b";
        a = "(" + random_sequence(r, depth + 1);
        if (r() % 2)
            a += "|" + random_sequence(r, depth + 1);
        a += ")";
    }
    // Each atom gets at most one multi, since a second one directly after it would be refused as
    // nested (E61, E62). Two of the seven choices are empty.
    const char *multis[] = {"*", "+", "?", "{1,2}", "{2}", "", ""};
    return a + multis[r() % 7];
}

}  // namespace

// Random patterns: the engine and the C library's matcher agree on whether
// and where a match starts (the end may differ: the first match that
// backtracking finds is not always the longest).
TEST_F(Regex, RandomPatternsAgreeWithPosixOnWhereTheMatchStarts)
{
    // The seed is fixed, so a failing pattern comes up again in the next run.
    std::mt19937 r(2026);
    int compared = 0;
    for (int it = 0; it < 4000; ++it) {
        std::string pat = random_sequence(r, 0), text;
        // The text has no more than seven letters out of the three that the patterns use, which
        // keeps matches frequent and backtracking short.
        for (int i = static_cast<int>(r() % 8); i > 0; --i)
            text += "abc"[r() % 3];
        regex_t re;
        // What the C library refuses cannot be compared and is skipped; the count at the end keeps
        // such skips from swallowing the test.
        if (regcomp(&re, pat.c_str(), REG_EXTENDED) != 0)
            continue;
        regmatch_t m[1];
        int posix = regexec(&re, text.c_str(), 1, m, 0) == 0;
        regfree(&re);
        // With "\v" the operators of these patterns are written as in an extended regular
        // expression, so the same string serves both matchers.
        std::string vpat = "\\v" + pat;
        regmatch_rec rm{};
        rm.prog = regex_compile(U(vpat.c_str()), RE_MAGIC);
        ASSERT_NE(rm.prog, nullptr) << vpat;
        int found = regex_match_in_string(&rm, U(text.c_str()), 0);
        long start = found ? rm.start_ptr[0] - U(text.c_str()) : -1;
        // The start was taken out of the record first, but it would survive this anyway: the
        // pointers lead into the text and not into the program.
        mem_free(rm.prog);
        EXPECT_EQ(found, posix) << vpat << " on \"" << text << "\"";
        // The ends are left out on purpose: "a|ab" on "ab" starts at 0 for both, but ends at 1 in
        // the engine and at 2 in POSIX.
        if (found && posix) {
            EXPECT_EQ(start, static_cast<long>(m[0].rm_so)) << vpat << " on \"" << text << "\"";
        }
        EXPECT_EQ(interrupt_flag, 0);
        ++compared;
    }
    EXPECT_GT(compared, 3000);
}

namespace {

// A pattern that must not compile, and the exact message. extmatch_mode is put into
// regex_extmatch_mode for the compile: 1 permits "\z(", and 2 permits "\z1" and its like. With 0,
// both are errors of their own (E66, E67).
struct ErrorRow {
    const char *pat;
    const char *message;
    int flags = RE_MAGIC;
    int extmatch_mode = 0;
};

std::string repeat(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

}  // namespace

// Each malformed pattern gives its message and no program.
TEST_F(Regex, CompileErrors)
{
    // Nine groups are the limit, as the table of matches shows, so the tenth is one too many, for
    // "\(" and "\z(" alike. A group with a count needs a counter of its own, and eleven of those
    // are refused.
    std::string ten_groups = repeat(R"(\(a\))", 10), ten_vgroups = R"(\v)" + repeat("(a)", 10);
    std::string ten_zgroups = repeat(R"(\z(a\))", 10), eleven = repeat(R"(\%(a\)\{1})", 11);
    // The length alone makes this one fail; the pattern is a plain literal.
    std::string too_long = std::string(70000, 'a');
    // Groups nested deeper than the program (or the stack) can hold: the
    // parser stops before the stack runs out.
    std::string deep_open = repeat(R"(\%()", 100000), deep_closed = repeat(R"(\%()", 8000) + "a" + repeat(R"(\))", 8000);
    // The same depth written with "%(", so that the limit on nesting is met under "\v" too.
    // Nesting 5000 deep still compiles in RunawayPatternsStop, while the closed 8000 above does
    // not.
    std::string deep_very = R"(\v)" + repeat("%(", 100000) + "a";
    // The rows borrow the c_str() of the strings above, which must stay alive and unchanged while
    // the table is used. The message quotes an operator as the pattern wrote it: "\*" where magic
    // is off, "*" where it is on.
    const ErrorRow rows[] = {
        {R"(a**)", "E61: Nested *"},
        {R"(a\*\*)", "E61: Nested \\*", 0},
        {R"(a\{2}*)", "E61: Nested *"},
        {R"(a*\=)", "E62: Nested \\="},
        {R"(\va+?)", "E62: Nested ?"},
        {R"(\va{1}{2})", "E62: Nested {"},
        {R"(\(a)", "E54: Unmatched \\("},
        {R"(a\))", "E55: Unmatched \\)"},
        {R"(\v(a)", "E54: Unmatched ("},
        {R"(\va))", "E55: Unmatched )"},
        {R"(\%(a)", "E53: Unmatched \\%("},
        {R"(\z(a)", "E52: Unmatched \\z(", RE_MAGIC, 1},
        {R"(\z(a\))", "E66: \\z( not allowed here"},
        {R"(\z1)", "E67: \\z1 et al. not allowed here"},
        {R"(\z1)", "E67: \\z1 et al. not allowed here", RE_MAGIC, 1},
        {R"(\zq)", "E68: Invalid character after \\z"},
        {R"(\%[])", "E70: Empty \\%[]"},
        {R"(\%[abc)", "E69: Missing ] after \\%["},
        {R"(\%[\(a\)])", "E369: invalid item in \\%[]"},
        {R"(\%[a\%[b]])", "E369: invalid item in \\%[]"},
        {R"(\%d)", "E678: Invalid character after \\%[dxouU]"},
        {R"(\%xg)", "E678: Invalid character after \\%[dxouU]"},
        {R"(\%d99999)", "E678: Invalid character after \\%[dxouU]"},
        {R"(\%q)", "E71: Invalid character after \\%"},
        {R"(\%5q)", "E71: Invalid character after \\%"},
        {R"([z-a])", "E16: Invalid range"},
        {R"(a\@x)", "E59: invalid character after \\@"},
        {R"(\va@<x)", "E59: invalid character after @"},
        {R"(\{2})", "E64: \\{ follows nothing"},
        {R"(\+a)", "E64: \\+ follows nothing"},
        {R"(\v+a)", "E64: + follows nothing"},
        {R"(a\|\=b)", "E64: \\= follows nothing"},
        {R"(a\{2,x})", "E554: Syntax error in \\{...}"},
        {R"(x\{1,3)", "E554: Syntax error in \\{...}"},
        {R"(\1\(a\))", "E65: Illegal back reference"},
        {R"(\(a\2\)\(b\))", "E65: Illegal back reference"},
        {R"(\_q)", "E63: invalid use of \\_"},
        {R"([abc)", "E769: Missing ] after ["},
        {R"(\M\[abc)", "E769: Missing ] after \\[", RE_STRICT},
        {ten_groups.c_str(), "E51: Too many \\("},
        {ten_vgroups.c_str(), "E51: Too many ("},
        {ten_zgroups.c_str(), "E50: Too many \\z(", RE_MAGIC, 1},
        {eleven.c_str(), "E60: Too many complex \\{...}s"},
        {too_long.c_str(), "E339: Pattern too long"},
        {deep_open.c_str(), "E339: Pattern too long"},
        {deep_closed.c_str(), "E339: Pattern too long"},
        {deep_very.c_str(), "E339: Pattern too long"},
    };
    for (const ErrorRow &r : rows) {
        SCOPED_TRACE(std::string("pattern ") + r.pat);
        // Clears the last message, so that a row cannot pass on the message of the row before it.
        core_test_reset();
        regex_state.regex_extmatch_mode = static_cast<int16_t>(r.extmatch_mode);
        // The compiler sets this flag when it reports an error, and it is checked below, so each
        // row starts with it off.
        regex_state.regex_error_reported = 0;
        int flags = r.flags;
        // An unclosed "[" is an error only with RE_STRICT; without it the bracket is a literal,
        // and "[abc" matches the text "[abc" in the table of matches.
        if (std::string(r.message).rfind("E769", 0) == 0)
            flags |= RE_STRICT;
        regprog_rec *prog = regex_compile(U(r.pat), flags);
        EXPECT_EQ(prog, nullptr);
        mem_free(prog);
        EXPECT_EQ(core_test_last_message(), r.message);
        EXPECT_EQ(regex_state.regex_error_reported, 1);
    }
    // The last row that ran decides the mode, so it is put back for whatever compiles next.
    regex_state.regex_extmatch_mode = 0;
    core_test_reset();
    EXPECT_EQ(regex_compile(nullptr, RE_MAGIC), nullptr);
    EXPECT_EQ(core_test_last_message(), "E38: Null argument");
    // "~" stands for the previous substitute string, so that string has to be missing for E33 to
    // come up. The text is owned by the state and is freed before the pointer is cleared.
    mem_free(regex_state.regsub_prev_text);
    regex_state.regsub_prev_text = nullptr;
    EXPECT_EQ(regex_compile(U("a~"), RE_MAGIC), nullptr);
    EXPECT_EQ(core_test_last_message(), "E33: No previous substitute regular expression");
}

// The header's start-up hints.
TEST_F(Regex, HintsOfTheCompiledProgram)
{
    // What a compiled program tells the matcher before it runs: the byte a match has to begin with
    // (0 when none is known), whether the match is tied to the start, and a literal that must
    // occur in the text. Of the two literals of equal length in ".*ab.*cd" the later one, "cd", is
    // kept. A group or a choice at the start gives no first byte, as in "\(foo\)" and "a\|b".
    struct {
        const char *pat;
        int first_char;
        int anchored;
        const char *must;
    } rows[] = {
        {"", 0, 0, nullptr},
        {"^foo", 'f', 1, nullptr},
        {R"(\(foo\))", 0, 0, nullptr},
        {".*foo", 0, 0, "foo"},
        {R"(foo\nbar)", 'f', 0, nullptr},
        {".*ab.*cd", 0, 0, "cd"},
        {R"(\<word)", 'w', 0, "word"},
        {R"(\%^x)", 'x', 1, nullptr},
        {R"(a\|b)", 0, 0, nullptr},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.pat);
        regprog_rec *prog = regex_compile(U(r.pat), RE_MAGIC);
        ASSERT_NE(prog, nullptr);
        EXPECT_EQ(prog->first_char, r.first_char);
        EXPECT_EQ(prog->anchored, r.anchored);
        if (r.must == nullptr)
            EXPECT_EQ(prog->must_text, nullptr);
        else
            EXPECT_EQ(std::string(reinterpret_cast<char *>(prog->must_text), prog->must_len), r.must);
        mem_free(prog);
    }
    regprog_rec *prog = regex_compile(U(R"(\%d300)"), RE_MAGIC);
    ASSERT_NE(prog, nullptr);
    // A number item keeps the low byte: 300 - 256 = 44, which is the comma that "\%d300" matches
    // in the table.
    EXPECT_EQ(prog->first_char, 44);
    mem_free(prog);
}

namespace {

// One string match; the whole match as text, or "-" for none.
std::string match_at(const char *pat, const char *text, int col, int flags = RE_MAGIC, int nl = 0, int ic = 0)
{
    regmatch_rec rm{};
    rm.prog = regex_compile(U(pat), flags);
    // A text of its own, so that a test that expects "-" cannot pass because the pattern failed to
    // compile.
    if (rm.prog == nullptr)
        return "compile error";
    rm.ignore_case = static_cast<int16_t>(ic);
    // The nl variant takes a line feed in the text for a line break; the plain one takes the
    // string as a single line.
    int found = nl ? regex_match_in_string_nl(&rm, U(text), col) : regex_match_in_string(&rm, U(text), col);
    std::string r = "-";
    if (found)
        r = std::to_string(rm.start_ptr[0] - U(text)) + ":" + group_text(rm, 0);
    mem_free(rm.prog);
    return r;
}

}  // namespace

TEST_F(Regex, StartColumnsLineBreaksAndThePreviousSubstitute)
{
    EXPECT_EQ(match_at("^b", "ab", 1), "-");   // "^" is the start of the line
    // The offset counts from the start of the string and not from the start column.
    EXPECT_EQ(match_at("b", "abab", 2), "3:b");
    // In a plain string match, "\n" matches at the end of the string and consumes nothing; the
    // line feed inside is an ordinary byte. The next call, with nl set, finds it at offset 1.
    EXPECT_EQ(match_at(R"(\n)", "a\nb", 0), "3:");
    EXPECT_EQ(match_at(R"(\n)", "a\nb", 0, RE_MAGIC, 1), "1:\n");
    EXPECT_EQ(match_at(R"(a\_s*b)", "a \n b", 0, RE_MAGIC, 1), "0:a \n b");
    // RE_STRING is a compile flag that makes "\n" match the line feed byte itself, even with the
    // plain match function.
    EXPECT_EQ(match_at(R"(a\nb)", "a\nb", 0, RE_MAGIC | RE_STRING), "0:a\nb");
    // A line feed inside the string does not make a new start of line for "^", not even in the nl
    // variant.
    EXPECT_EQ(match_at(R"(^b)", "a\nb", 0, RE_MAGIC, 1), "-");
    // The state owns this string, so the old one is freed before each replacement. "~" is resolved
    // at compile time or later from whatever is stored, so it has to be set before match_at()
    // compiles.
    mem_free(regex_state.regsub_prev_text);
    regex_state.regsub_prev_text = str_dup(U("xy"));
    EXPECT_EQ(match_at("a~", "zaxy", 0), "1:axy");
    EXPECT_EQ(match_at(R"(\Ma\~)", "zaxy", 0), "1:axy");
    // A multi after "~" repeats the whole stored text and not its last letter: "xy" is found
    // twice, and "z" ends the match.
    EXPECT_EQ(match_at("~*", "xyxyz", 0), "0:xyxy");
    mem_free(regex_state.regsub_prev_text);
    regex_state.regsub_prev_text = str_dup(U(""));
    EXPECT_EQ(match_at("a~", "ab a", 0), "3:a");   // empty: only at the end of a line
    mem_free(regex_state.regsub_prev_text);
    regex_state.regsub_prev_text = str_dup(U("q"));
    EXPECT_EQ(match_at("~\\+", "aqqq", 0), "1:qqq");
    mem_free(regex_state.regsub_prev_text);
    // Cleared after the free, so that later tests find no previous text instead of a freed one.
    regex_state.regsub_prev_text = nullptr;
    // Strings longer than a line: start columns beyond 32,767.
    std::string longtext = std::string(40000, 'a') + "bc";
    // The 40,000 a's put "bc" at offset 40000, which does not fit in 16 bits with a sign.
    // "\%40001c" counts columns from 1 and so names the same place.
    EXPECT_EQ(match_at("bc", longtext.c_str(), 0), "40000:bc");
    EXPECT_EQ(match_at("\\%40001cb", longtext.c_str(), 0), "40000:b");
    // Starting at 39990 leaves ten a's before the "b"; the a's in front of the start column are
    // not taken in.
    EXPECT_EQ(match_at("a*b", longtext.c_str(), 39990), "39990:aaaaaaaaaab");
    // Ignoring case, a byte after a repeat is found in either case.
    if (case_lower_table[0xC9] == 0xE9) {
        EXPECT_EQ(match_at("a*\xc9", "aa\xe9", 0, RE_MAGIC, 0, 1), "0:aa\xe9");
    }
}

// Runaway patterns end: a loop that consumes nothing stops, and a stack
// that outgrows 'maxmempattern' gives E363 and interrupts the caller, also
// at the default setting.
namespace {

// Pieces of the editor's own pattern language (very magic) for the
// comparison of the scan and the engine alone.
std::string scan_atom(std::mt19937 &r, int depth);

// One to three atoms, shorter than random_sequence(), because the engine has to get through each
// of these patterns by backtracking alone.
std::string scan_sequence(std::mt19937 &r, int depth)
{
    std::string s;
    for (int i = 1 + static_cast<int>(r() % 3); i > 0; --i)
        s += scan_atom(r, depth);
    return s;
}

std::string scan_atom(std::mt19937 &r, int depth)
{
    // Items that consume text. "~" is among them, so the callers store a previous substitute
    // string before they compile.
    static const char *const plain[] = {
        "a", "b", "c", "ab", "the", "A", "1", " ", "-", "_", ".", "\\d", "\\w", "\\s", "\\a", "\\l", "\\u",
        "\\x", "\\k", "\\i", "\\S", "\\W", "[a-c]", "[^ab]", "[[:upper:]1]", "%[ab]", "\\e", "~",
    };
    // Items that match a position and consume nothing; they are returned as they are, without a
    // multi.
    static const char *const zero[] = {"^", "$", "<", ">", "\\zs", "\\ze", "%^", "%$", "%>2c", "%<4c", "%3c"};
    // These come complete with their operators and also get no multi. A "\1" without a group
    // before it does not compile, so callers must expect a null program.
    static const char *const engine_only[] = {"\\1", "(a)@=", "(b)@!", "(a)@<=", "(c)@<!", "(ab)@>"};
    std::string a;
    int group = 0;
    // Of twenty values, eleven give a plain item, two a position, one an item for the engine and
    // six a group, or "b" once the depth is used up.
    unsigned k = r() % 20;
    if (k < 11) {
        a = plain[r() % (sizeof plain / sizeof plain[0])];
    } else if (k < 13) {
        return zero[r() % (sizeof zero / sizeof zero[0])];
    } else if (k == 13) {
        return engine_only[r() % (sizeof engine_only / sizeof engine_only[0])];
    } else if (depth >= 2) {
        // Ends the recursion at two levels of groups. This "b" may still get a multi from the
        // bounded part of the list.
        a = "b";
    } else {
        // Two of three groups are "%(" and do not capture, which helps to stay below the limit of
        // nine groups, where E51 would cost the whole pattern.
        a = (r() % 3 ? "%(" : "(") + scan_sequence(r, depth + 1);
        // Up to two more alternatives.
        for (int n = static_cast<int>(r() % 3); n > 0; --n)
            a += "|" + scan_sequence(r, depth + 1);
        a += ")";
        group = 1;
    }
    // unlimited repeats only of single items outside groups, so that the engine alone
    // (which backtracks) stays quick
    static const char *const multis[] = {"=", "?", "{1,3}", "{2}", "{-1,2}", "{,2}", "{2,1}", "", "", "",
                                         "*", "+", "{-}", "{3,}", "{-2,}"};
    size_t nm = sizeof multis / sizeof multis[0];
    // The 10 is the index of "*" in the list: the ten entries before it are bounded repeats or
    // none, and the five from there on are unlimited. A bounded multi added to the list has to go
    // in front of "*", and this number has to grow with it.
    return a + multis[r() % (depth > 0 || group ? 10 : nm)];
}

// Twenty numbers when there is a match, a start and an end offset for each of ten groups with -1
// for unset, and none at all without a match. Two results can then be compared as a whole.
struct ScanResult {
    int found = 0;
    std::vector<long> groups;
};

ScanResult scan_match(regprog_rec *prog, const std::string &text, int col, int ic, int scan)
{
    // A global switch: 1 lets the scan look at the text before the engine runs, 0 leaves the
    // engine alone. It is put back to 1 before returning, as other tests count on the scan.
    regex_engine_state.regex_scan_enabled = scan;
    regmatch_rec rm{};
    rm.prog = prog;
    rm.ignore_case = static_cast<int16_t>(ic);
    ScanResult res;
    res.found = regex_match_in_string(&rm, U(text.c_str()), col);
    if (res.found)
        for (int i = 0; i < 10; ++i) {
            res.groups.push_back(rm.start_ptr[i] ? rm.start_ptr[i] - U(text.c_str()) : -1);
            res.groups.push_back(rm.end_ptr[i] ? rm.end_ptr[i] - U(text.c_str()) : -1);
        }
    regex_engine_state.regex_scan_enabled = 1;
    return res;
}

}  // namespace

// Thousands of random patterns, on random and on real text: the scan in
// front of the engine (required literal, automaton) gives exactly what the
// engine alone gives, groups and "\zs"/"\ze" included.
TEST_F(Regex, ScanAgreesWithTheEngineAlone)
{
    // A literal and not a heap copy, so the end of the test sets the pointer to null and must not
    // free it. It gives "~" in the random patterns a text to stand for.
    regex_state.regsub_prev_text = reinterpret_cast<char_u *>(const_cast<char *>("b"));
    static const char *const real[] = {
        "The quick brown fox jumps over the lazy dog, 2024-05-17.",
        "    if (buf->b_ml.ml_line_count == 1 && *ml_get(1) == NUL) return FAIL;",
        "abc ab  cab the_theme THE Theatre 12 a1b2c3 -- end",
        "Copyright (C) 2026  GPL v3; see <https://example.org/ab?c=1&d=2>",
        "",
    };
    std::mt19937 r(4049);
    // The counter runs on over all tests, so only its growth from here is judged.
    uint32_t misses = regex_engine_state.regex_scan_misses;
    int compared = 0, matched = 0;
    for (int it = 0; it < 3000; ++it) {
        std::string pat = "\\v" + scan_sequence(r, 0);
        regprog_rec *prog = regex_compile(U(pat.c_str()), RE_MAGIC);
        // Drops the message of a pattern that did not compile; such patterns are expected and
        // skipped.
        core_test_reset();
        if (prog == nullptr)
            continue;
        // The first round takes one of the real lines, the other three make up to 13 characters
        // out of ten, with both cases of letters, a blank and a tab among them.
        for (int t = 0; t < 4; ++t) {
            std::string text;
            if (t == 0) {
                text = real[r() % (sizeof real / sizeof real[0])];
            } else {
                for (int i = static_cast<int>(r() % 14); i > 0; --i)
                    text += "abcAB1 _-\t"[r() % 10];
            }
            // Two of three matches start at column 0, the rest anywhere inside the text. The test
            // for an empty text comes first, as it keeps the remainder from dividing by zero.
            int col = text.empty() || r() % 3 ? 0 : static_cast<int>(r() % text.size());
            int ic = static_cast<int>(r() % 2);
            // The same program runs both times, so a difference can come only from the scan and
            // not from the compile.
            ScanResult fast = scan_match(prog, text, col, ic, 1), slow = scan_match(prog, text, col, ic, 0);
            SCOPED_TRACE(pat + " on \"" + text + "\" from " + std::to_string(col) + (ic ? " ignoring case" : ""));
            EXPECT_EQ(fast.found, slow.found);
            EXPECT_EQ(fast.groups, slow.groups);
            EXPECT_EQ(interrupt_flag, 0);
            // Otherwise one interrupted match would make all the later ones fail and hide where
            // the trouble began.
            interrupt_flag = 0;
            matched += slow.found;
            ++compared;
        }
        mem_free(prog);
    }
    // Only rare corners (a repeated item that can match empty) have the
    // automaton name a column the engine refuses; the engine then tries
    // every column as before.
    EXPECT_LT(regex_engine_state.regex_scan_misses - misses, 10u);
    // Four comparisons are made for each compiled pattern, so this asks for more than 2000 of the
    // 3000 patterns to compile. The next check makes sure that agreement is not just two matchers
    // finding nothing.
    EXPECT_GT(compared, 8000);
    EXPECT_GT(matched, 2000);
    regex_state.regsub_prev_text = nullptr;
}

// A syntax block tries many patterns on every line in turn: each keeps its
// automaton, so going round them again builds none.
TEST_F(Regex, ScanKeepsTheAutomatonsOfManyPatterns)
{
    std::vector<regprog_rec *> progs;
    std::string text;
    for (int i = 0; i < 24; ++i) {
        // "\>" keeps the numbers apart: without it the pattern for 1 would also match in "ab10".
        // Each pattern has its own place in the text and must be found there.
        progs.push_back(regex_compile(U(("[a-z]\\+" + std::to_string(i) + "\\>").c_str()), RE_MAGIC));
        ASSERT_NE(progs.back(), nullptr);
        text += " ab" + std::to_string(i);
    }
    auto round = [&] {
        for (regprog_rec *prog : progs)
            EXPECT_EQ(scan_match(prog, text, 0, 0, 1).found, 1);
    };
    // The first round may build automatons, so the counter is read after it; the two rounds that
    // follow must leave it as it is.
    round();
    uint32_t builds = regex_engine_state.regex_scan_builds;
    round();
    round();
    EXPECT_EQ(regex_engine_state.regex_scan_builds, builds);
    for (regprog_rec *prog : progs)
        mem_free(prog);
}

// Nested counted repeats backtrack exponentially in the engine; the scan
// answers at once that no match can start, with or without the byte that
// must follow them in the line.
TEST_F(Regex, NestedCountedRepeatsWithoutAMatchEndAtOnce)
{
    // Forty a's are more than one inner repeat can take (30), so several rounds of the outer one
    // are needed. In the third call 30 and 10 will do, and the "b" at the end completes the match.
    std::string as(40, 'a');
    EXPECT_EQ(match_at(R"(\(a\{1,30}\)\{1,30}b)", as.c_str(), 0), "-");
    // The byte is in the line but before all the a's, so a check for its mere presence does not
    // rule the match out; the automaton has to.
    EXPECT_EQ(match_at(R"(\(a\{1,30}\)\{1,30}b)", ("b" + as).c_str(), 0), "-");
    EXPECT_EQ(match_at(R"(\(a\{1,30}\)\{1,30}b)", (as + "b").c_str(), 0), "0:" + as + "b");
    // Here the repeats are unlimited, and the text has an item for the second group but no "b" to
    // follow it.
    EXPECT_EQ(match_at(R"(\(a*\)*\(a\|c\)\{2,}b)", (as + "c").c_str(), 0), "-");
    EXPECT_EQ(interrupt_flag, 0);
}

TEST_F(Regex, RunawayPatternsStop)
{
    // Groups nested as deep as a program may be compile and match without
    // recursion in the engine (the same nested deeper are E339 above).
    std::string nested = repeat(R"(\%()", 5000) + "x\\|b" + repeat(R"(\))", 5000);
    EXPECT_EQ(match_at(nested.c_str(), "abc", 0), "1:b");

    std::string as(30000, 'a');
    // "\(a*\)*" could go round for ever with an inner match of nothing. The search has to end with
    // no match and without an interrupt.
    EXPECT_EQ(match_at(R"(\(a*\)*b)", as.c_str(), 0), "-");
    EXPECT_EQ(interrupt_flag, 0);

    // engine_setup() set the option to its default, and the limits below are met with this value.
    EXPECT_EQ(opt_global.p_mmp, 1000);
    core_test_reset();
    // Where no match can start the scan says so before the engine runs;
    // with a back reference the engine runs and meets its memory limit.
    EXPECT_EQ(match_at(R"(\(a\|b\)*c\|d)", as.c_str(), 0), "-");
    EXPECT_EQ(interrupt_flag, 0);
    // "\1" is what differs from the call before: it takes the scan out of play, so the engine has
    // to keep a way back for each of the 30,000 a's.
    EXPECT_EQ(match_at(R"(\(a\|b\)*\1c\|d)", as.c_str(), 0), "-");
    EXPECT_EQ(core_test_last_message(), "E363: pattern uses more memory than 'maxmempattern'");
    // Besides the message, the limit sets the interrupt flag, so that a caller looping over lines
    // stops too.
    EXPECT_EQ(interrupt_flag, 1);
    // Reaching the limit is an error of its own and is not reported as running out of memory.
    EXPECT_EQ(memory_state.oom_reported, 0);

    // Has to be cleared first, or the next match would give "-" because of the flag and not
    // because of the limit.
    interrupt_flag = 0;
    core_test_reset();
    int32_t save = opt_global.p_mmp;
    // With the lowest limit even a pattern that does match, here the whole line, ends in E363 and
    // counts as no match.
    opt_global.p_mmp = 1;
    EXPECT_EQ(match_at(R"(\(a\|b\)*)", as.c_str(), 0), "-");
    EXPECT_EQ(core_test_last_message(), "E363: pattern uses more memory than 'maxmempattern'");
    opt_global.p_mmp = save;
    interrupt_flag = 0;

    // A pending interrupt stops a match before it starts.
    interrupt_flag = 1;
    EXPECT_EQ(match_at("a", "a", 0), "-");
    interrupt_flag = 0;
}

// Repeats nested in repeats that can all match empty, with a look-behind
// (so the engine runs alone): the walk tries exponentially many ways on a
// failing text. Short texts get their answer; on a longer one the walk has
// no bound of its own and runs until CTRL-C (a SIGINT here, taken at the
// engine's first poll) stops it, with no error of its own.
TEST_F(Regex, ExponentialBacktrackingRunsUntilInterrupted)
{
    const char *pat = R"P(\V\(\%(\[^[:print:][:alpha:]-]\{0,}\|\[\t\t]\{,3}\|\<\)\<\.\{2}\(\%d99\)\|\.\(\%(=1\)\@!\(\%(aBB\)\{,4}\%[cx]\)\{-0,4}\)\{,3}\%(]c<a:\)\@<=\)\{-}\(\%(\.\(\%(@bb\)\{}$.\)\{-1,}\){+c^\{1,}\>\|?\Ua\h\{}\)\[b]\%(\h\%(x<\)\{,4}\|\[d-zb-xc-d]\=\%(\[[:digit:][:punct:]\t]\{-1,}\)\{2,})*\|\<\%(a_[\)\{-2,}\))P";
    const char *line = "Jub is a modal, programmable text editor.";
    // The first 6 or 8 characters of the line are few enough for the walk to end by itself,
    // without a match and without an interrupt.
    for (int len : {6, 8}) {
        core_test_reset();
        EXPECT_EQ(match_at(pat, std::string(line, len).c_str(), 0), "-") << len;
        EXPECT_EQ(interrupt_flag, 0) << len;
    }
    // The pattern can match, so the "-" results around it are not just the sign of a pattern that
    // never fits.
    EXPECT_EQ(match_at(pat, "q ?xab_", 0), "2:?xab_");
    EXPECT_EQ(match_at(pat, "?xab1:;)*", 0), "0:?xab1:;)*");
    EXPECT_EQ(interrupt_flag, 0);

    // the editor's handlers for the while, the test program's after
    const int sigs[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};
    struct sigaction old[5];
    for (int i = 0; i < 5; ++i)
        sigaction(sigs[i], nullptr, &old[i]);
    // The editor's handlers have to be in place before the raise below; the default action of
    // SIGINT would end the test program.
    host_signals_init();
    core_test_reset();
    // raise() returns after the handler has run, so the signal is already noted when the match
    // starts, and the engine finds it when it polls. The longer text of 30 characters could not be
    // left to run to its end.
    raise(SIGINT);
    EXPECT_EQ(match_at(pat, std::string(line, 30).c_str(), 0), "-");
    EXPECT_EQ(interrupt_flag, 1);
    // An interrupt is not an error of the pattern, unlike E363, so no message is left.
    EXPECT_EQ(core_test_last_message(), "");
    // The flag and the five handlers are put back, or the tests after this one would run with the
    // editor's signal handling.
    interrupt_flag = 0;
    for (int i = 0; i < 5; ++i)
        sigaction(sigs[i], &old[i], nullptr);
}

// Three groups that may each take any part of a line, followed by their
// back references: every split of the text is tried at every start. The
// search takes its time (far below a second without the sanitizers) and
// finds the match the other alternative gives, with no error.
TEST_F(Regex, CubicBacktrackingFindsTheLaterMatch)
{
    core_test_reset();
    // The text has no digit, so the first alternative fails at every start after all its splits;
    // ";" at offset 101, after 100 a's and a blank, is what the second one finds.
    std::string text = std::string(100, 'a') + " ;";
    EXPECT_EQ(match_at(R"(\v(.*)(.*)(.*)\1\2\3\d|;)", text.c_str(), 0), "101:;");
    EXPECT_EQ(interrupt_flag, 0);
    EXPECT_EQ(core_test_last_message(), "");
}

// Matching along the lines of a buffer.
class RegexBuffer : public Regex {
protected:
    // The buffer under test is separate from the current one. Tests make it current only for calls
    // that work on the current buffer and then switch back.
    buffer_rec buf{};
    buffer_rec *save_buf = nullptr;

    void SetUp() override
    {
        // Comes first because it sets the options, and the keyword table is then copied from the
        // current buffer.
        Regex::SetUp();
        save_buf = current_buffer;
        // A zeroed record has no keyword characters, and items such as "\k" and "\<" depend on
        // that table.
        std::memcpy(buf.keyword_chars, current_buffer->keyword_chars, sizeof buf.keyword_chars);
        buf.p_fileformat = const_cast<char_u *>(U("unix"));
        // The buffer is current while its line store is made and no longer than that.
        current_buffer = &buf;
        ASSERT_EQ(ml_create(&buf), 1);
        current_buffer = save_buf;
    }
    void TearDown() override
    {
        ml_close_buffer(&buf, 1);
        // A failed assertion can leave a test or a helper while buf is still current; this brings
        // the earlier buffer back before buf is gone.
        current_buffer = save_buf;
    }
    void lines(std::initializer_list<const char *> text)
    {
        // Inserting and removing lines works on the current buffer, hence the switch around it.
        buffer_rec *keep = current_buffer;
        current_buffer = &buf;
        linenr_t n = 0;
        for (const char *t : text)
            ASSERT_EQ(ml_insert_line(n++, const_cast<char_u *>(U(t)), 0, 0), 1);
        ASSERT_EQ(ml_remove_line(n + 1, 0), 1);
        current_buffer = keep;
    }
    // Matches from a line; "lines:startline,startcol-endline,endcol" or "0".
    std::string at(const char *pat, linenr_t lnum, colnr_t col = 0, window_rec *wp = nullptr, colnr_t max_col = 0)
    {
        // For a match in a buffer the record holds positions and not pointers into a text.
        regmmatch_rec rmp{};
        rmp.prog = regex_compile(U(pat), RE_MAGIC);
        if (rmp.prog == nullptr)
            return "compile error";
        // A limit of 0 means none.
        rmp.max_col = max_col;
        int32_t r = regex_match_in_buffer(lnum, col, &buf, wp, &rmp);
        // Can be freed before the positions are read, as the record holds those by value.
        mem_free(rmp.prog);
        if (r == 0)
            return "0";
        // The first number is how many lines the match touches, and line numbers count from the
        // line where the search began: "2:0,0-1,3" goes from that line's start to column 3 of the
        // next line.
        return std::to_string(r) + ":" + std::to_string(rmp.start_pos[0].lnum) + "," + std::to_string(rmp.start_pos[0].col)
               + "-" + std::to_string(rmp.end_pos[0].lnum) + "," + std::to_string(rmp.end_pos[0].col);
    }
};

TEST_F(RegexBuffer, MatchesAcrossLines)
{
    lines({"foo", "bar", "baz"});
    EXPECT_EQ(buf.line_store.line_count, 3);
    EXPECT_EQ(at(R"(foo\nbar)", 1), "2:0,0-1,3");
    // The first "o" of "foo" is followed by another "o", so the match starts at column 2 and takes
    // the line break as white space.
    EXPECT_EQ(at(R"(o\_s*b)", 1), "2:0,2-1,1");
    EXPECT_EQ(at(R"(f\_.\{-}z)", 1), "3:0,0-2,3");
    EXPECT_EQ(at(R"(\_[a-z]*)", 2), "3:0,0-2,0");   // with the last line break
    // "\ze" puts the end at the start of the second line, and the count follows that end, although
    // "baz" on the third line had to match too.
    EXPECT_EQ(at(R"(foo\n\zebar\nbaz)", 1), "2:0,0-1,0");
    EXPECT_EQ(at(R"(\%2l.*)", 2), "1:0,0-0,3");
    EXPECT_EQ(at(R"(\%2l)", 1), "0");
    EXPECT_EQ(at(R"(\%>1lb)", 3), "1:0,0-0,1");
    EXPECT_EQ(at(R"(\%^f)", 1), "1:0,0-0,1");
    EXPECT_EQ(at(R"(\%^b)", 2), "0");
    EXPECT_EQ(at(R"(z\%$)", 3), "1:0,2-0,3");
    EXPECT_EQ(at(R"(r\%$)", 2), "0");
    // The break after the last line can be matched too; the end is then column 0 of a line after
    // the last one.
    EXPECT_EQ(at(R"(baz\n)", 3), "2:0,0-1,0");
    EXPECT_EQ(at(R"(\(b\n\)\@<=c)", 2), "0");
    // The look-behind reaches back over the line break into the line before.
    EXPECT_EQ(at(R"(\(o\n\)\@<=b)", 2), "1:0,0-0,1");
    EXPECT_EQ(at(R"(\(o\nbar\n\)\@<=b)", 3), "0");   // two lines back: never
    EXPECT_EQ(at("b", 2, 1), "0");
}

TEST_F(RegexBuffer, BackReferencesSpanningLinesAndColumnLimits)
{
    lines({"ho", "bo", "ho", "bo", "abcdefx"});
    EXPECT_EQ(at(R"(\(o\nb\)o\nh\1)", 1), "4:0,1-3,1");
    // The reference succeeds as before, but the line after the last "bo" starts with "a" and not
    // "x".
    EXPECT_EQ(at(R"(\(o\nb\)o\nh\1o\nx)", 1), "0");
    // "x" is at column 6: with a limit of 5 it may not be a start, with 7 it may.
    EXPECT_EQ(at("x", 5, 0, nullptr, 5), "0");
    EXPECT_EQ(at("x", 5, 0, nullptr, 7), "1:0,6-0,7");
    EXPECT_EQ(at(R"(\(b\)o\n\(h\)o\n\2)", 2), "0");
}

// A column limit (what 'synmaxcol' gives the syntax patterns): no match
// may start at or after it. The scan in front of the engine stops there
// instead of reading the rest of the line, with exactly the results of the
// engine alone, for random patterns, lines and limits.
TEST_F(RegexBuffer, ScanStopsAtTheColumnLimit)
{
    std::mt19937 r(7411);
    std::vector<std::string> text;
    // Six random lines of up to 39 characters, some of them perhaps empty, and then one of real
    // words.
    for (int i = 0; i < 6; ++i) {
        std::string t;
        for (int n = static_cast<int>(r() % 40); n > 0; --n)
            t += "abcAB1 _-\t"[r() % 10];
        text.push_back(t);
    }
    text.push_back("the theme of the abc ab  cab and the end");
    buffer_rec *keep = current_buffer;
    current_buffer = &buf;
    // The empty line of the new store stays behind the inserted ones here; the line numbers picked
    // below stop at the last text and do not reach it.
    for (size_t i = 0; i < text.size(); ++i)
        ASSERT_EQ(ml_insert_line(static_cast<linenr_t>(i), const_cast<char_u *>(U(text[i].c_str())), 0, 0), 1);
    current_buffer = keep;
    // As in the string test, a literal for "~" that is set to null at the end and not freed.
    regex_state.regsub_prev_text = reinterpret_cast<char_u *>(const_cast<char *>("b"));
    int compared = 0, matched = 0;
    for (int it = 0; it < 1500; ++it) {
        std::string pat = "\\v" + scan_sequence(r, 0);
        if (pat.find("\\1") != std::string::npos)
            continue;   // a back reference without its group does not compile
        regprog_rec *prog = regex_compile(U(pat.c_str()), RE_MAGIC);
        core_test_reset();
        if (prog == nullptr)
            continue;
        for (int k = 0; k < 4; ++k) {
            linenr_t lnum = 1 + static_cast<linenr_t>(r() % text.size());
            int len = static_cast<int>(text[static_cast<size_t>(lnum - 1)].size());
            // The start may be the very end of the line, and the limit may be 0, which is no
            // limit, or lie up to two columns past the end, where it must change nothing.
            colnr_t col = r() % 3 ? 0 : static_cast<colnr_t>(r() % (len + 1));
            colnr_t max_col = static_cast<colnr_t>(r() % (len + 3));
            // Index 0 is the engine alone and index 1 the scan in front of it, the same order as
            // the values of the switch.
            std::string got[2];
            for (int scan = 0; scan < 2; ++scan) {
                regex_engine_state.regex_scan_enabled = scan;
                regmmatch_rec rmp{};
                rmp.prog = prog;
                rmp.max_col = max_col;
                int32_t n = regex_match_in_buffer(lnum, col, &buf, nullptr, &rmp);
                got[scan] = n == 0 ? "0"
                                   : std::to_string(n) + ":" + std::to_string(rmp.start_pos[0].lnum) + ","
                                         + std::to_string(rmp.start_pos[0].col) + "-" + std::to_string(rmp.end_pos[0].lnum)
                                         + "," + std::to_string(rmp.end_pos[0].col);
            }
            // The loop ends with the switch at 1 already; setting it again keeps that true if the
            // order of the loop is ever changed.
            regex_engine_state.regex_scan_enabled = 1;
            EXPECT_EQ(got[1], got[0]) << pat << " on line " << lnum << " from " << col << ", limit " << max_col;
            matched += got[0] != "0";
            ++compared;
        }
        mem_free(prog);
    }
    // With four comparisons for each pattern, more than 1000 of the 1500 have to compile.
    EXPECT_GT(compared, 4000);
    EXPECT_GT(matched, 1000);
    regex_state.regsub_prev_text = nullptr;
}

// "$" is looked for at the end of the line at once, and not at all past
// the column limit.
TEST_F(RegexBuffer, EndOfLineOnALongLine)
{
    // Long enough that trying each column in turn would be slow, while the wanted place is at the
    // very end.
    std::string long_line(200000, 'x');
    lines({long_line.c_str(), "y"});
    EXPECT_EQ(at("$", 1), "1:0,200000-0,200000");
    EXPECT_EQ(at("$", 1, 0, nullptr, 3000), "0");
    EXPECT_EQ(at("$\\n\\zsy", 1), "2:1,0-1,1");
    EXPECT_EQ(at("x\\{3}$", 1, 0, nullptr, 3000), "0");
    // Three x's before the end can only start at 199997, one column below the limit. The limit is
    // for the start alone: the match goes on to 200000.
    EXPECT_EQ(at("x\\{3}$", 1, 0, nullptr, 199998), "1:0,199997-0,200000");
    EXPECT_EQ(at("xy", 1, 0, nullptr, 3000), "0");
}

TEST_F(RegexBuffer, CursorMarksAndExternalGroups)
{
    lines({"one two", "three"});
    window_rec win{};
    win.buffer = &buf;
    win.cursor = {1, 4, 0};
    EXPECT_EQ(at(R"(\%#.)", 1, 0, &win), "1:0,4-0,5");
    EXPECT_EQ(at(R"(\%#.)", 1), "0");
    buffer_rec *keep = current_buffer;
    current_buffer = &buf;
    buf.named_marks[0] = {2, 2, 0};
    EXPECT_EQ(at(R"(\%'a.)", 2), "1:0,2-0,3");
    EXPECT_EQ(at(R"(\%<'a.)", 2), "1:0,0-0,1");
    EXPECT_EQ(at(R"(\%>'a.)", 2), "1:0,3-0,4");
    current_buffer = keep;

    // The mode matters for the compile only; it is set back at once so that nothing else is
    // compiled with it.
    regex_state.regex_extmatch_mode = 1;
    regmmatch_rec rmp{};
    rmp.prog = regex_compile(U(R"(\z(one\) \z(two\n\)\(t\))"), RE_MAGIC);
    regex_state.regex_extmatch_mode = 0;
    ASSERT_NE(rmp.prog, nullptr);
    EXPECT_EQ(rmp.prog->zgroup_use, 1);
    ASSERT_EQ(regex_match_in_buffer(1, 0, &buf, nullptr, &rmp), 2);
    ASSERT_NE(regex_state.regex_extmatch_out, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(regex_state.regex_extmatch_out->texts[1]), "one");
    EXPECT_EQ(regex_state.regex_extmatch_out->texts[2], nullptr); // spans two lines
    // Takes a reference of its own, so that the texts outlive whatever becomes of
    // regex_extmatch_out.
    extmatch_rec *kept = regex_extmatch_ref(regex_state.regex_extmatch_out);
    mem_free(rmp.prog);

    // Mode 2 compiles a pattern that uses the groups: "\z1" stands for the text that "\z(" caught
    // in the earlier match.
    regex_state.regex_extmatch_mode = 2;
    regmatch_rec rm{};
    rm.prog = regex_compile(U(R"(x\z1)"), RE_MAGIC);
    regex_state.regex_extmatch_mode = 0;
    ASSERT_NE(rm.prog, nullptr);
    // The second pattern finds the texts here at match time, so one program could follow different
    // start matches. "x\z1" now means "xone".
    regex_state.regex_extmatch_in = kept;
    EXPECT_TRUE(regex_match_in_string(&rm, U("xone"), 0));
    EXPECT_FALSE(regex_match_in_string(&rm, U("xtwo"), 0));
    // Cleared before the reference is given up, so that the state does not point to a freed
    // record.
    regex_state.regex_extmatch_in = nullptr;
    mem_free(rm.prog);
    // Two references are returned: the one taken above and the one the match itself left in
    // regex_extmatch_out.
    regex_extmatch_unref(kept);
    regex_extmatch_unref(regex_state.regex_extmatch_out);
    regex_state.regex_extmatch_out = nullptr;
}

namespace {

// Expands a substitute string for the match of pat in text; the counting
// call must agree with the copy.
std::string expand(const char *pat, const char *text, const char *sub, int magic = 1, int backslash = 0)
{
    regmatch_rec rm{};
    rm.prog = regex_compile(U(pat), RE_MAGIC);
    if (rm.prog == nullptr || !regex_match_in_string(&rm, U(text), 0)) {
        mem_free(rm.prog);
        return "no match";
    }
    // The call without copying writes nothing, hence the null buffer, and returns the size needed
    // with the NUL counted in.
    int n = regsub_for_match(0, magic, backslash, nullptr, U(sub), &rm);
    // Eight bytes more than needed, filled with '#', so that a NUL found at n - 1 must have been
    // written by the copy.
    std::string out(static_cast<size_t>(n) + 8, '#');
    int m = regsub_for_match(1, magic, backslash, reinterpret_cast<char_u *>(out.data()), U(sub), &rm);
    mem_free(rm.prog);
    EXPECT_EQ(n, m);
    EXPECT_EQ(out[static_cast<size_t>(n) - 1], '\0');
    // Cuts the string at its first NUL. If its length plus one is still n, the NUL was the last
    // byte and the count was exact.
    out.resize(std::strlen(out.c_str()));
    EXPECT_EQ(static_cast<int>(out.size()) + 1, n);
    return out;
}

}  // namespace

TEST_F(Regex, SubstitutionStrings)
{
    EXPECT_EQ(expand("xy", "axyb", "a&b"), "axyb");
    // Without magic the roles change: "&" is a plain character and "\&" is the match.
    EXPECT_EQ(expand("xy", "axyb", "a&b", 0), "a&b");
    EXPECT_EQ(expand("xy", "axyb", R"(a\&b)", 0), "axyb");
    EXPECT_EQ(expand("xy", "axyb", R"(a\&b)"), "a&b");
    EXPECT_EQ(expand(R"(\(foo\)\(bar\))", "foobar", R"(\2\1\0)"), "barfoofoobar");
    EXPECT_EQ(expand(R"(\(foo\))", "foo", R"(\u\1)"), "Foo");
    EXPECT_EQ(expand("ab", "ab", R"(\U&\E!)"), "AB!");
    // "\U" holds until it is ended, and "\l" changes one character on top of it: "ab" becomes
    // "AB", "C" becomes "c", and "D" stays upper case.
    EXPECT_EQ(expand("ab", "ab", R"(\Uab\lCD)"), "ABcD");
    EXPECT_EQ(expand("AB", "AB", R"(\L&x\uy)"), "abxY");
    EXPECT_EQ(expand("a", "a", R"(x\ry)"), "x\ry");
    EXPECT_EQ(expand("a", "a", R"(x\n\t\b\\\q)"), "x\n\t\b\\q");
    // With the backslash flag a pair of backslashes stays a pair, since another pass is to halve
    // it; without the flag, as in the line above, it becomes one.
    EXPECT_EQ(expand("a", "a", R"(x\\y\r)", 1, 1), "x\\\\y\r");
    // A group that took no part is put in as nothing and is no error.
    EXPECT_EQ(expand(R"(\(a\)\|b)", "b", R"([\1])"), "[]");
    EXPECT_EQ(expand("a", "a", "\x80\xfd\x35&"), "\x80\xfd\x35" "a");
    // The flag also doubles a backslash that comes from the matched text: "a\" is put in with two.
    EXPECT_EQ(expand("a\\\\", "a\\", "<&>", 1, 1), "<a\\\\>");
    // An expression: its value, a line feed turned into a carriage return.
    EXPECT_EQ(expand("a", "a", R"(\=1+2)"), "3");
    EXPECT_EQ(expand("a", "a", R"(\="x\ny")"), "x\ry");
    // An expression that fails puts in nothing, and the call still returns a proper size.
    EXPECT_EQ(expand("a", "a", R"(\=nosuchvar)"), "");
}

TEST_F(Regex, PreviousSubstituteStrings)
{
    mem_free(regex_state.regsub_prev_text);
    regex_state.regsub_prev_text = str_dup(U("abc"));
    // Kept in a std::string because the function may change its argument in place.
    std::string tt = "~~";
    char_u *r = regsub_expand_tilde(reinterpret_cast<char_u *>(tt.data()), 1);
    EXPECT_STREQ(reinterpret_cast<char *>(r), "abcabc");
    // The result becomes the new previous string, so a "~" in the next call stands for "abcabc"
    // and no longer for "abc".
    EXPECT_STREQ(reinterpret_cast<char *>(regex_state.regsub_prev_text), "abcabc");
    mem_free(r);
    // Without magic, "\~" is the previous string and a bare "~" is itself, the opposite of the
    // call above.
    std::string t = R"(x\~~)";
    r = regsub_expand_tilde(reinterpret_cast<char_u *>(t.data()), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(r), "xabcabc~");
    mem_free(r);
    mem_free(regex_state.regsub_prev_text);
    regex_state.regsub_prev_text = nullptr;
    std::string s = "a~b";
    // With no previous string, the "~" is taken out of the argument itself and the same pointer
    // comes back, so here it must not be freed, unlike the results above.
    r = regsub_expand_tilde(reinterpret_cast<char_u *>(s.data()), 1);
    EXPECT_EQ(r, reinterpret_cast<char_u *>(s.data()));   // in place
    EXPECT_STREQ(s.c_str(), "ab");
    EXPECT_STREQ(reinterpret_cast<char *>(regex_state.regsub_prev_text), "ab");
    mem_free(regex_state.regsub_prev_text);
    regex_state.regsub_prev_text = nullptr;
}

TEST_F(RegexBuffer, MultiLineGroupsInSubstituteStrings)
{
    lines({"foo", "bar"});
    regmmatch_rec rmp{};
    // The group holds "o", the line break and "b", so its text has to be put together from two
    // lines of the buffer.
    rmp.prog = regex_compile(U(R"(o\(o\nb\)a)"), RE_MAGIC);
    ASSERT_NE(rmp.prog, nullptr);
    ASSERT_EQ(regex_match_in_buffer(1, 0, &buf, nullptr, &rmp), 2);
    // The texts of the groups are read from lines after the match is over, so buf is made current
    // for these calls.
    buffer_rec *keep = current_buffer;
    current_buffer = &buf;
    char_u out[40];
    // As with a string match, the call without copying gives the size, and the one that copies
    // must return the same.
    int n = regsub_for_multiline_match(&rmp, 1, U(R"([\1])"), nullptr, 0, 1, 0);
    EXPECT_EQ(regsub_for_multiline_match(&rmp, 1, U(R"([\1])"), out, 1, 1, 0), n);
    // The break inside the group comes out as a carriage return, which stands for a line break in
    // a substitute string.
    EXPECT_STREQ(reinterpret_cast<char *>(out), "[o\rb]");
    // With the backslash flag the line break stays one (not escaped).
    regsub_for_multiline_match(&rmp, 1, U(R"(\U\1)"), out, 1, 1, 1);
    EXPECT_STREQ(reinterpret_cast<char *>(out), "O\rB");
    EXPECT_EQ(regex_submatch_text(1), nullptr);   // only while "\=" runs
    current_buffer = keep;
    mem_free(rmp.prog);
}
