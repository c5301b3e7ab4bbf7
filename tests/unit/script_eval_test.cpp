// Unit tests of the expression evaluator: a table of expressions with the
// string() form of their value or the number of the first error, and the
// services built on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/charclass.h"
#include "core_test_support.h"
#include "option_fixture.h"
#include "script_eval_support.h"
#include "excmd/cmdtable.h"
#include "script/echo.h"
#include "script/eval.h"
#include "script/value.h"
#include "storage/buffer.h"

namespace {

// Checks the expression evaluator by giving it text and comparing the value, the messages and the
// text left over. The first tests go through evaluate(), which resets the message state, evaluates
// a writable copy and reports a value or an error number; the later ones call the parser, the
// string service and the echo command directly. The fixture prepares options, character classes
// and environment variables once, before the first test, and expectations depend on them. After
// each test it collects garbage and requires both container lists to be empty, so a leaked List or
// Dictionary fails the test that made it.
struct ScriptEval : ::testing::Test {
    static void SetUpTestSuite()
    {
        // Options must exist before the table runs: its rows expect &tabstop to be 8 and
        // &ignorecase to be 0.
        option_fixture_init();
        char_classes_init(1, nullptr);
        // The final 1 overwrites a value inherited from the environment, so that $JUBTEST_X . 'd'
        // gives 'abcd' wherever the tests are started.
        setenv("JUBTEST_X", "abc", 1);
        // The value is a curly-brace name that refers to this same variable. Expanding it gives
        // the same text again, which is the endless case that CurlyExpansionIsBounded needs.
        setenv("JUBTEST_LOOP", "{$JUBTEST_LOOP}", 1);
        // An inherited value would break the row that expects '' for a variable that is not set.
        unsetenv("JUBTEST_UNSET");
    }
    void TearDown() override
    {
        // Collection has to come before the checks, so that a container which merely waits for the
        // collector is not taken for a leak. What is still linked from the two heads afterwards
        // counts as left over.
        script_gc_collect();
        EXPECT_EQ(value_state.all_lists_head, nullptr);
        EXPECT_EQ(value_state.all_dicts_head, nullptr);
    }
};

// Strings keep their quotes in the expected text, which makes the type of the result visible. For
// example 1 . 2 . 3 expects '123' in quotes, while '1' . 2 + 3 first makes '12' and then adds 3,
// so it expects a plain 15. A String that spells an error number would be quoted too and cannot
// pass for a real error.
struct Case {
    const char *expr;
    // For a failure this is the first message up to its colon, as evaluate() cuts it. Later
    // messages of the same expression are not compared.
    const char *expect;   // string() form of the value, or "Ennn"
};

// Every operator and literal form, conversions and comparison rules.
const Case cases[] = {
    // Numbers and their forms.
    {"0", "0"}, {"42", "42"}, {"0x10", "16"}, {"0X1f", "31"}, {"0xFF", "255"}, {"010", "8"}, {"017", "15"},
    {"018", "18"}, {"019", "19"}, {"00", "0"}, {"007", "7"}, {"2147483647", "2147483647"},
    {"2147483648", "-2147483648"}, {"0x7fffffff", "2147483647"}, {"0xffffffff", "-1"}, {"0x", "E15"},
    {"0xg", "E15"}, {"1e3", "E15"}, {"   5  ", "5"}, {"", "E15"}, {"1 2", "E15"},
    // Addition, subtraction and concatenation, left to right.
    {"1 + 2", "3"}, {"1 - 2 - 3", "-4"}, {"1-2", "-1"}, {"'1' . 2 + 3", "15"}, {"1 . 2 . 3", "'123'"},
    {"1.5", "'15'"}, {"'ab' . 3", "'ab3'"}, {"3 . 'ab'", "'3ab'"}, {"'a' . 'b'", "'ab'"}, {"'' . ''", "''"},
    {"-1 . 2", "'-12'"}, {"'10' + 5", "15"}, {"'0x10' + 0", "16"}, {"'010' + 0", "8"}, {"'018' + 0", "18"},
    {"' 12' + 0", "0"}, {"'1e3' + 0", "1"}, {"'12abc' * 2", "24"}, {"'-5' - 1", "-6"}, {"'abc' + 1", "1"},
    {"'' + 1", "1"}, {"'-0x10' + 0", "-16"}, {"'+5' + 0", "0"}, {"'--5' + 0", "0"}, {"'0x1g' + 0", "1"},
    {"2147483647 + 1", "-2147483648"}, {"-2147483647 - 2", "2147483647"}, {"'5' . 5 + 5", "60"},
    {"[1] + [2]", "[1, 2]"}, {"[1] + []", "[1]"}, {"[] + []", "[]"}, {"[1] + [2] + [3]", "[1, 2, 3]"},
    {"[[1]] + [[2]]", "[[1], [2]]"}, {"[1] - 1", "E730"}, {"[1] - x", "E730"}, {"[1] . 'a'", "E730"},
    {"1 . [1]", "E730"}, {"'a' . {}", "E731"}, {"[1] + 1", "E745"}, {"1 + [1]", "E745"}, {"{} + 1", "E731"},
    {"{} . 1", "E731"}, {"1 - {}", "E728"}, {"'a' . [", "E697"},
    // Multiplication, division and remainder.
    {"2 * 3 + 4", "10"}, {"2 + 3 * 4", "14"}, {"(2 + 3) * 4", "20"}, {"12 / 4 / 3", "1"}, {"7 / 2", "3"},
    {"-7 / 2", "-3"}, {"7 / -2", "-3"}, {"-7 % 2", "-1"}, {"7 % -2", "1"}, {"7 % 3", "1"}, {"7 / 0", "2147483647"},
    {"-7 / 0", "2147483647"}, {"0 / 0", "2147483647"}, {"7 % 0", "0"}, {"-7 % 0", "0"},
    {"(-2147483647 - 1) / -1", "-2147483648"}, {"(-2147483647 - 1) % -1", "0"}, {"5 / -1", "-5"},
    {"5 % -1", "0"}, {"65536 * 65536", "0"}, {"65536 * 32768", "-2147483648"}, {"'6' * '7'", "42"},
    {"'8' / '0x2'", "4"}, {"[1] * 2", "E745"}, {"2 * [1]", "E745"}, {"{} * 1", "E728"}, {"1 % {}", "E728"},
    {"2 * 3 % 4", "2"}, {"10 - 4 / 2", "8"}, {"1 + 2 * 3 - 4 / 2 % 3", "5"},
    // Unary prefixes; they bind more loosely than subscripts.
    {"-5", "-5"}, {"- 5", "-5"}, {"--3", "3"}, {"- - 3", "3"}, {"+'12'", "12"}, {"+-+3", "-3"}, {"!0", "1"},
    {"!5", "0"}, {"!!5", "1"}, {"! 0", "1"}, {"!-1", "0"}, {"-!0", "-1"}, {"!''", "1"}, {"!'0x10'", "0"},
    {"!'abc'", "1"}, {"-[1][0]", "-1"}, {"-'12'[1]", "-2"}, {"-[1]", "E745"}, {"!{}", "E728"},
    {"-(-2147483647 - 1)", "-2147483648"}, {"-'abc'", "0"}, {"+[1]", "E745"},
    // The ternary operator, nesting to the right.
    {"1 ? 2 : 3", "2"}, {"0 ? 2 : 3", "3"}, {"0?1:2", "2"}, {"1 ? 2 : 3 ? 4 : 5", "2"}, {"0 ? 2 : 0 ? 4 : 5", "5"},
    {"0 ? 2 : 1 ? 4 : 5", "4"}, {"1 ? 0 ? 6 : 7 : 8", "7"}, {"1 ? 2", "E109"}, {"0 ? 1 : 2 ? 3", "E109"},
    {"'' ? 1 : 2", "2"}, {"'1' ? 'a' : 'b'", "'a'"}, {"'x' ? 1 : 2", "2"}, {"[] ? 1 : 2", "E745"},
    {"1 ? [1] : {}", "[1]"}, {"0 ? [1] : {}", "{}"}, {"0 ? x : 5", "5"}, {"1 ? 5 : x", "5"},
    {"1 ? 5 : [1][5]", "5"}, {"0 ? [1][5] : 6", "6"}, {"1 ? 2 : 'abc", "E115"}, {"1 ? 2 : (3", "E110"},
    {"1 ? 2 : ", "E15"}, {"1 ? : 3", "E121"},
    // || and &&: short-circuit, result 1 or 0, a single operand unchanged.
    {"1 || 0", "1"}, {"0 || 0", "0"}, {"0 || 'a'", "0"}, {"0 || '1'", "1"}, {"0 || 7", "1"}, {"1 && 1", "1"},
    {"1 && 0", "0"}, {"2 && 3", "1"}, {"0 && x", "0"}, {"1 || x", "1"}, {"0 && Undefined()", "0"},
    {"1 || Undefined()", "1"}, {"0 && [1][5]", "0"}, {"0 && {'a':1}.b", "0"}, {"1 || 1 / 0", "1"},
    {"'abc'", "'abc'"}, {"0 || x", "E121"}, {"1 && x", "E121"}, {"[] || 1", "E745"}, {"0 || []", "E745"},
    {"1 && {}", "E728"}, {"1 || 0 && 0", "1"}, {"0 && 0 || 1", "1"}, {"1 || 1 || 1", "1"}, {"0 || 0 || 1", "1"},
    {"1 && 1 && 0", "0"}, {"0 || 0 || 0", "0"}, {"1 && 1 && 1", "1"}, {"0 && x && y", "0"}, {"1 || x || y", "1"},
    {"0 && 0 ? 1 : 2", "2"}, {"1 == 1 && 2 == 2", "1"}, {"0 && {'': 1, 'a': 1, 'a': 2}", "0"},
    {"0 && 'abc", "E115"}, {"1 ||", "E15"},
    // Comparisons of Numbers.
    {"1 == 1", "1"}, {"1 == 2", "0"}, {"1 != 2", "1"}, {"1 != 1", "0"}, {"2 > 1", "1"}, {"1 > 2", "0"},
    {"2 >= 2", "1"}, {"1 >= 2", "0"}, {"1 < 2", "1"}, {"2 < 1", "0"}, {"2 <= 1", "0"}, {"1 <= 1", "1"},
    {"-1 < 0", "1"}, {"-2147483647 - 1 < 2147483647", "1"}, {"1 ==# 1", "1"}, {"1 ==? 1", "1"},
    {"1 + 2 == 3", "1"}, {"1 == 1 == 1", "E15"}, {"2 * 3 == 6 && 1", "1"}, {"1 . 2 == 12", "1"},
    {"1 is 1", "1"}, {"1 isnot 1", "0"}, {"1 is 2", "0"}, {"1 is#1", "1"}, {"1 isnot?2", "1"},
    {"1 island", "E15"},
    // A Number with a String compares as Numbers.
    {"'abc' == 0", "1"}, {"0 == 'abc'", "1"}, {"'10' == 10", "1"}, {"'8' == 010", "1"}, {"'010' == 8", "1"},
    {"'0x10' == 16", "1"}, {"' 12' == 12", "0"}, {"'1e3' == 1", "1"}, {"'12abc' == 12", "1"},
    {"'9' < 10", "1"}, {"1 is '1'", "0"}, {"1 isnot '1'", "1"},
    // Two Strings compare as unsigned bytes.
    {"'abc' == 'abc'", "1"}, {"'abc' ==# 'ABC'", "0"}, {"'abc' ==? 'ABC'", "1"}, {"'abc' == 'ABC'", "0"},
    {"'abc' != 'abc'", "0"}, {"'abc' !=? 'ABC'", "0"}, {"'abc' < 'abd'", "1"}, {"'abc' > 'abd'", "0"},
    {"'abd' >= 'abc'", "1"}, {"'ab' < 'abc'", "1"}, {"'' < 'a'", "1"}, {"'B' <? 'a'", "0"},
    {"'B' <# 'a'", "1"}, {"'B' < 'a'", "1"}, {"'10' == '010'", "0"}, {"'10' < '9'", "1"},
    {"\"\\xe9\" > 'a'", "1"}, {"'a' is 'a'", "1"}, {"'a' is 'A'", "0"}, {"'a' is? 'A'", "1"},
    {"'a' isnot 'a'", "0"}, {"'[' ==? '{'", "0"},
    // Lists.
    {"[1] == [1]", "1"}, {"[1] is [1]", "0"}, {"[1] isnot [1]", "1"}, {"[1] == 1", "E691"},
    {"1 == [1]", "E691"}, {"[1] == '1'", "E691"}, {"[1] < [2]", "E692"}, {"[1] >= [2]", "E692"},
    {"[1] != [2]", "1"}, {"[1] != [1]", "0"}, {"['a'] ==? ['A']", "1"}, {"['a'] ==# ['A']", "0"},
    {"[1, [2]] == [1, [2]]", "1"}, {"[1, [2]] == [1, [3]]", "0"}, {"[1] == ['1']", "0"}, {"[] == []", "1"},
    {"[1, 2] == [1]", "0"}, {"[1] is 1", "0"}, {"[1] isnot 1", "1"}, {"[1] =~ 'a'", "E691"},
    {"1 =~ [1]", "E691"}, {"[{}] == [{}]", "1"},
    // Pattern matches: magic, a newline in the text matches \n, a
    // pattern that does not compile matches for neither operator.
    {"'foobar' =~ 'o\\+b'", "1"}, {"'foobar' !~ 'o\\+b'", "0"}, {"'foobar' =~ '^f'", "1"},
    {"'foobar' =~ '^o'", "0"}, {"'foobar' !~ '^o'", "1"}, {"'foo.bar' =~ 'o.b'", "1"}, {"'FOO' =~ 'foo'", "0"},
    {"'FOO' =~? 'foo'", "1"}, {"'FOO' =~# 'foo'", "0"}, {"'FOO' !~? 'foo'", "0"}, {"10 =~ '^1'", "1"},
    {"'abc' =~ ''", "1"}, {"\"a\\nb\" =~ 'a\\nb'", "1"}, {"\"a\\nb\" =~ '^b'", "0"},
    {"'a' =~ '\\('", "0"}, {"'a' !~ '\\('", "0"}, {"'ab' =~ 'a' . 'b'", "1"}, {"'x' =~ 'a' || 1", "1"},
    // Dictionaries.
    {"{} == {}", "1"}, {"{'a': 1} == {'a': 1}", "1"}, {"{'a': 1} == {'a': 2}", "0"}, {"{'a': 1} == {'b': 1}", "0"},
    {"{'a': 'x'} ==? {'a': 'X'}", "1"}, {"{'a': 'x'} ==# {'a': 'X'}", "0"}, {"{'a': 1} != {}", "1"},
    {"{} == 1", "E735"}, {"{} == []", "E691"}, {"{} < {}", "E736"}, {"{} is {}", "0"}, {"{} isnot {}", "1"},
    {"{} is 1", "0"}, {"[] is {}", "0"}, {"[] isnot {}", "1"}, {"{} =~ 1", "E735"},
    // Double-quoted strings.
    {"\"abc\"", "'abc'"}, {"\"\"", "''"}, {"\"a\\tb\"", "'a\tb'"}, {"\"a\\nb\"", "'a\nb'"}, {"\"\\r\"", "'\r'"},
    {"\"\\b\\f\"", "'\b\f'"}, {"\"\\e\"", "'\x1b'"}, {"\"\\x41\"", "'A'"}, {"\"\\101\"", "'A'"},
    {"\"\\u0141\"", "'A'"}, {"\"\\U41\"", "'A'"}, {"\"\\x4a\"", "'J'"}, {"\"\\X4A\"", "'J'"}, {"\"\\x414\"", "'A4'"},
    {"\"\\1234\"", "'S4'"}, {"\"\\61\"", "'1'"}, {"\"\\7\"", "'\x07'"}, {"\"\\8\"", "'8'"}, {"\"\\x\"", "'x'"},
    {"\"\\xg\"", "'xg'"}, {"\"\\u\"", "'u'"}, {"\"\\q\"", "'q'"}, {"\"\\\\\"", "'\\'"}, {"\"\\\"\"", "'\"'"},
    {"\"'\"", "''''"}, {"\"\\<Esc>\"", "'\x1b'"}, {"\"\\<\"", "'<'"}, {"\"a\\<b\"", "'a<b'"},
    {"\"\\<nosuchkey>\"", "'<nosuchkey>'"}, {"\"abc", "E114"}, {"\"abc\\\"", "E114"}, {"\"a\" . \"b\"", "'ab'"},
    // Single-quoted strings.
    {"'it''s'", "'it''s'"}, {"''", "''"}, {"''''", "''''"}, {"'a\\nb'", "'a\\nb'"}, {"'a\"b'", "'a\"b'"},
    {"'abc", "E115"}, {"'it''s", "E115"},
    // List literals.
    {"[]", "[]"}, {"[ ]", "[]"}, {"[1, 2,]", "[1, 2]"}, {"[1,2]", "[1, 2]"}, {"[ 1 , 2 ]", "[1, 2]"},
    {"[1 2]", "E696"}, {"[1, 2", "E696"}, {"[1, 2,", "E697"}, {"[", "E697"}, {"[,]", "E15"},
    {"[[1], [2, [3]]]", "[[1], [2, [3]]]"}, {"[1, 'a', {}]", "[1, 'a', {}]"}, {"[1 + 1, 'a' . 'b']", "[2, 'ab']"},
    {"[x]", "E121"}, {"[1, ]", "[1]"},
    // Dictionary literals; {x} is a curly-brace name.
    {"{}", "{}"}, {"{ }", "{}"}, {"{'a': 1,}", "{'a': 1}"}, {"{ 'a' : 1 }", "{'a': 1}"}, {"{'a':1}", "{'a': 1}"},
    {"{'a': 1 'b': 2}", "E722"}, {"{'a': 1", "E722"}, {"{'a': 1,", "E723"}, {"{'a' 1}", "E720"},
    {"{1: 'x'}", "{'1': 'x'}"}, {"{'': 1}", "E713"}, {"{'a': 1, 'a': 2}", "E721"}, {"{[]: 1}", "E730"},
    {"{{}: 1}", "E731"}, {"{'k': 'v'}", "{'k': 'v'}"}, {"{'a': {'b': [1]}}", "{'a': {'b': [1]}}"},
    {"{'a': x}", "E121"}, {"{x}", "E121"}, {"{", "E15"}, {"{'a': 1}}", "E15"}, {"{-1: 2}", "{'-1': 2}"},
    // Subscripts of Strings and Numbers.
    {"'hello'[1]", "'e'"}, {"'hello'[-1]", "''"}, {"'hello'[1:3]", "'ell'"}, {"'hello'[-3:]", "'llo'"},
    {"'hello'[3:1]", "''"}, {"123[0]", "'1'"}, {"123[1:]", "'23'"}, {"'hello'[:1]", "'he'"},
    {"'hello'[:]", "'hello'"}, {"'hello'[5]", "''"}, {"'hello'[2:100]", "'llo'"}, {"'hello'[-100:1]", "'he'"},
    {"'hello'[1:-1]", "'ello'"}, {"'hello'[-2:-1]", "'lo'"}, {"'hello'[-1:-2]", "''"}, {"'hello'[5:]", "''"},
    {"'hello'['1']", "'e'"}, {"'hello'['x']", "'h'"}, {"'hello'[[]]", "E730"}, {"'hello'[1", "E111"},
    {"'hello'[1:2", "E111"}, {"-123[0]", "-1"}, {"'abc'[1][0]", "'b'"}, {"'ab' [1]", "E15"}, {"'ab'[ 1 ]", "'b'"},
    {"''[0]", "''"}, {"''[:]", "''"},
    // Subscripts of Lists.
    {"[1, 2, 3][-1]", "3"}, {"[1, 2, 3][0]", "1"}, {"[1, 2, 3][5]", "E684"}, {"[1, 2, 3][-4]", "E684"},
    {"[1, 2, 3][5:]", "[]"}, {"[1, 2, 3][1:]", "[2, 3]"}, {"[1, 2, 3][:-2]", "[1, 2]"}, {"[1, 2, 3][:]", "[1, 2, 3]"},
    {"[1, 2, 3][2:1]", "[]"}, {"[1, 2, 3][1:1]", "[2]"}, {"[1, 2, 3][-2:-1]", "[2, 3]"}, {"[1, 2, 3][0:10]", "[1, 2, 3]"},
    {"[1, 2, 3][-10:1]", "[]"}, {"[1, 2, 3][:-10]", "[]"}, {"[][0]", "E684"}, {"[][:]", "[]"},
    {"[[1, 2]][0][1]", "2"}, {"[1, 2][0:0]", "[1]"}, {"[1, 2, 3]['1']", "2"}, {"[1][{}]", "E731"},
    {"[1, [2, 3]][1][-1]", "3"}, {"[1, 2][1:0]", "[]"}, {"[1, 2][x]", "E121"},
    // Subscripts of Dictionaries.
    {"{'a': 1}.a", "1"}, {"{'a': 1}.b", "E716"}, {"{'a': 1}['a']", "1"}, {"{'a': 1}[1:2]", "E719"},
    {"{'a': 1}[:]", "E719"}, {"{'a': 1}['']", "E713"}, {"{'1': 'x'}[1]", "'x'"}, {"{'a': {'b': 2}}.a.b", "2"},
    {"{'a': [5]}.a[0]", "5"}, {"{'a': 1}. a", "E15"}, {"{'a': 1} .a", "E731"}, {"{'a_1': 2}.a_1", "2"},
    {"{'a': 1}.a . 'x'", "'1x'"}, {"{'a': 1}.a.b", "E121"}, {"{'a': 1}[[]]", "E730"}, {"{'ab': 1}['a' . 'b']", "1"},
    // Parentheses.
    {"(1)", "1"}, {"((1))", "1"}, {"( 1 + 2 ) * 2", "6"}, {"(1", "E110"}, {"(1 + 2", "E110"}, {"()", "E15"},
    {"(1)[0]", "'1'"}, {"([1, 2])[1]", "2"}, {"(1 + )", "E15"},
    // Options.
    {"&tabstop", "8"}, {"&ts", "8"}, {"&g:tabstop", "8"}, {"&l:tabstop", "8"}, {"&ts + 1", "9"}, {"&ts[0]", "'8'"},
    {"&ignorecase", "0"}, {"&nosuchoption", "E113"}, {"&", "E112"}, {"&1", "E112"}, {"&g:", "E112"},
    {"0 && &nosuchoption", "0"}, {"&ts == 8", "1"},
    // Environment variables.
    {"$JUBTEST_X", "'abc'"}, {"$JUBTEST_UNSET", "''"}, {"$", "''"}, {"$JUBTEST_X . 'd'", "'abcd'"},
    {"$JUBTEST_X[1]", "'b'"}, {"0 && $JUBTEST_UNSET", "0"},
    // Names, variables and calls (no variable or function is defined here).
    {"x", "E121"}, {"g:x", "E121"}, {"is", "E121"}, {"w:ownsyntax", "0"}, {"my_{'ab'}_var", "E121"},
    {"Undefined()", "E117"}, {"Undefined ()", "E117"}, {"f(,)", "E116"}, {"f(1,)", "E117"}, {"f(1", "E116"},
    {"f(1 2)", "E116"}, {"f(1, 2, 3)", "E117"}, {"0 && f(1, 2)", "0"}, {"0 && f(,)", "E116"},
    {"f(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)", "E117"},
    {"f(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21)", "E740"},
    {")", "E15"}, {"*", "E15"}, {"1 +", "E15"}, {"1 *", "E15"}, {"1 ==", "E15"}, {"1 +* 2", "E15"},
    // The end of the expression: a comment or a bar ends it.
    {"1 \" comment", "1"}, {"1 | echo", "1"}, {"'a|b'", "'a|b'"}, {"\"a\\\"|b\"", "'a\"|b'"},
};

// Runs each row through evaluate(). That call resets the message state first, so the error number
// of one row cannot come from the row before it, and rows can be added or moved freely.
TEST_F(ScriptEval, Table)
{
    for (const Case &c : cases) {
        Outcome out = evaluate(c.expr);
        // EXPECT lets the loop go on after a wrong row, so one run shows the whole set of
        // failures. The expression and the first message are printed because the rows share this
        // one check and could not be told apart otherwise.
        EXPECT_EQ(out.value, c.expect) << "expression: " << c.expr << "\nfirst message: " << out.message;
    }
    // Guards the table itself: if a large part of it were lost, the loop above would still pass
    // with the rows that remain.
    EXPECT_GE(sizeof cases / sizeof cases[0], 300u);
}

// Compares whole messages, where the table looks at the number alone. The row with index -4
// expects -1 in its text, which is -4 plus the List length 3. The row that ends in "ax" needs two
// expansions: the quoted text first gives {'a'}x, and that in turn gives ax.
TEST_F(ScriptEval, MessagesNameWhatFailed)
{
    // This local array hides the table of the same name above, so the loop below walks these rows
    // alone.
    struct {
        const char *expr;
        const char *message;
    } cases[] = {
        {"1 2", "E15: Invalid expression: 1 2"},
        {"{'a': 1}.bcd", "E716: Key not present in Dictionary: bcd"},
        {"{'a': 1}['zz']", "E716: Key not present in Dictionary: zz"},
        {"[1, 2, 3][5]", "E684: list index out of range: 5"},
        {"[1, 2, 3][-4]", "E684: list index out of range: -1"},
        {"my_{'ab'}_var", "E121: Undefined variable: my_ab_var"},
        {"a{'b'}c{'d'}", "E121: Undefined variable: abcd"},
        {"{'{''a''}'}x", "E121: Undefined variable: ax"},
        {"{'a': 1, 'a': 2}", "E721: Duplicate key in Dictionary: \"a\""},
        {"{'a': 1 'b': 2}", "E722: Missing comma in Dictionary: 'b': 2}"},
        {"[1 2]", "E696: Missing comma in List: 2]"},
        {"'abc", "E115: Missing quote: 'abc"},
        {"f(,)", "E116: Invalid arguments for function f"},
        {"&nosuch", "E113: Unknown option: nosuch"},
    };
    // The struct has no name, so the element type has to be deduced with auto. The expression is
    // added to the failure text to tell the rows apart.
    for (auto &c : cases)
        EXPECT_EQ(evaluate(c.expr).message, c.message) << c.expr;
}

// A name whose braces expand to braces again stops after a bounded number
// of expansions with an error.
TEST_F(ScriptEval, CurlyExpansionIsBounded)
{
    // Each expansion yields the text it started from, so without a limit this call would not come
    // back. The limit shows up as an ordinary E15, not as a crash or a cut-off name.
    Outcome out = evaluate("{$JUBTEST_LOOP}");
    EXPECT_EQ(out.value, "E15");
    EXPECT_EQ(out.message, "E15: Invalid expression: {$JUBTEST_LOOP}");
}

TEST_F(ScriptEval, SpecialVariablesAndNextCommand)
{
    // The tick is written straight into the buffer, so the 17 expected next shows that
    // b:changedtick follows this field.
    current_buffer->changedtick = 17;
    EXPECT_EQ(evaluate("b:changedtick").value, "17");
    Outcome out = evaluate("1 + 1 | echo 3");
    EXPECT_EQ(out.value, "2");
    // The rest starts directly after the bar and keeps its leading blank; skipping it is left to
    // whoever runs the next command.
    EXPECT_EQ(out.rest, " echo 3");
    // A newline ends the expression just as a bar does, and is itself not part of the rest.
    EXPECT_EQ(evaluate("1\n2").rest, "2");
    // evaluate() leaves the rest empty when it gets a null pointer, so this check accepts null as
    // well as a pointer to an empty text.
    EXPECT_EQ(evaluate("1").rest, "");
}

TEST_F(ScriptEval, ParseOnlyTouchesNothing)
{
    // Nearly each part would fail or matter if it were evaluated: x, y, z and f are undefined,
    // index 5 is beyond a List of two items, and the option is unknown. The text is a local array
    // because the parser takes a pointer to characters that are not const.
    char_u text[] = "[1, {'a': x}][5] . $NOSUCH . &nosuchoption ? f(y) : {z}";
    char_u *p = text;
    tv_rec tv = {};
    tv.type = TV_NUMBER;
    tv.vval.number = 99;
    core_test_reset();
    // The final 0 asks for parsing without evaluation. This is an ASSERT because the position
    // checked next means little once parsing has failed.
    ASSERT_EQ(expr_parse_ternary(&p, &tv, 0), EVAL_OK);
    // The parser moves p along. Reaching the terminating zero shows that the condition and both
    // branches of the ternary were consumed, although none of them was chosen.
    EXPECT_EQ(*p, 0);
    // An evaluated part would have left a trace here; the unknown option alone gives E113 in the
    // table.
    EXPECT_EQ(msg_state.msg_history_first, nullptr);
}

TEST_F(ScriptEval, EvalString)
{
    char_u *next = nullptr;
    // With 1 as the first argument a List is turned into lines: its items are joined with
    // newlines, the String item loses its quotes, and the nested List keeps its brackets.
    char_u *s = expr_eval_string(1, &next, U("[1, 'a', [2]] | x"));
    EXPECT_STREQ(reinterpret_cast<char *>(s), "1\na\n[2]");
    EXPECT_STREQ(reinterpret_cast<char *>(next), " x");
    // The returned string belongs to the caller and has to be freed.
    mem_free(s);
    core_test_reset();
    // With 0 a List is not converted. The result is then an empty string together with E730, not
    // null, so a caller that needs to know about this error has to look at the messages.
    s = expr_eval_string(0, nullptr, U("[1, 2]"));
    EXPECT_STREQ(reinterpret_cast<char *>(s), "");
    EXPECT_EQ(core_test_last_message(), "E730: using List as a String");
    mem_free(s);
    // An expression that cannot be parsed gives null instead, which separates it from the wrong
    // type above.
    EXPECT_EQ(expr_eval_string(0, nullptr, U("1 +")), nullptr);
}

// A skipped :echo (in a branch not taken) only parses: no value is made,
// no message given, and the command after "|" is found.
TEST_F(ScriptEval, SkippedEchoOnlyParses)
{
    // Four expressions stand before the bar, and each would give an error if evaluated: an index
    // out of range, a missing key, an undefined variable and a List used in a concatenation.
    char_u text[] = "[1][5] {'a': 1}.b x 'a' . [] | echo 2";
    excmd_arg_rec eap = {};
    eap.arg = text;
    eap.command_index = CMD_echo;
    // This flag is what marks the command as part of a branch not taken. Without it the first
    // expression would already report E684.
    eap.skip = 1;
    core_test_reset();
    ex_echo_variants(&eap);
    EXPECT_EQ(msg_state.msg_history_first, nullptr);
    // Stops here on null, since the next check reads through the pointer.
    ASSERT_NE(eap.next_command, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(eap.next_command), " echo 2");
    // The count has to be back at zero after the command. A value left behind would carry over
    // into the commands that follow.
    EXPECT_EQ(msg_state.emsg_eval_skip_count, 0);
}

}  // namespace
