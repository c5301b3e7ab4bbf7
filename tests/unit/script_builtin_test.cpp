// Unit tests of the built-in functions: the table itself, and tables of
// calls with the string() form of their result or the number of the
// first error they give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/charclass.h"
#include "core/hashtab.h"
#include "core_test_support.h"
#include "option_fixture.h"
#include "script_eval_support.h"
#include "script/eval.h"
#include "script/evalfunc.h"
#include "script/value.h"
#include "script/vars.h"
#include "script/vvars.h"

namespace {

// The value of an expression, or the number of the first error it gave
// even when it still gave a value.
Outcome evaluate_call(const std::string &text)
{
    // The script errors a row expects are ordinary results here, so this only collects what came
    // out and judges nothing itself.
    Outcome out = evaluate(text);
    // A message wins over a value: a text starting "E684: " becomes "E684", so a row that expects
    // a value also fails when the call gave that value but complained on the way. Without a colon,
    // find() gives npos and the whole message is kept.
    if (!out.message.empty())
        out.value = out.message.substr(0, out.message.find(':'));
    return out;
}

// Initialisation is shared by the whole suite while cleaning is done after each test, so what one
// test leaves behind has to be undone in TearDown() before the next one starts.
struct ScriptBuiltin : ::testing::Test {
    // gtest calls this once, before the first test of the suite. Nothing here is repeated later,
    // so TearDown() must leave the interpreter usable and may not tear down what these calls
    // built.
    static void SetUpTestSuite()
    {
        option_fixture_init();
        char_classes_init(1, nullptr);
        script_startup_init();
    }
    void TearDown() override
    {
        // The global variables go first: a list or Dictionary that one of them still holds would
        // count as in use, survive the collection below and fail the checks.
        var_table_clear(&vars_state.global_vars_dict.table);
        // The cleared table is set up again because the next test uses it without another run of
        // SetUpTestSuite().
        hash_setup(&vars_state.global_vars_dict.table);
        // Containers that refer to themselves are not freed by reference counts alone, so a
        // collection has to run before the heads are looked at.
        script_gc_collect();
        // A list still linked here outlived both the clearing and the collection. The check runs
        // after all rows of a test, so a failure points to the test but not to the row; halve its
        // table to find the call.
        EXPECT_EQ(value_state.all_lists_head, nullptr);
        EXPECT_EQ(value_state.all_dicts_head, nullptr);
    }
};

// One row of a table: a script expression and the text it must give. Because string() quotes
// strings, the row also fixes the type: max(['8', '10']) expects 10, a Number, while a String
// result would need the quotes.
struct Case {
    const char *expr;
    const char *expect;   // string() form of the value, or "Ennn"
};

// Evaluates the rows in order, once each, with no reset in between. EXPECT_EQ lets the loop go on
// after a failure, so one run shows all the rows that are wrong.
void run_cases(const Case *cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        Outcome out = evaluate_call(cases[i].expr);
        // The full message is printed because out.value then holds only its number. The comparison
        // is by content, since out.value is a std::string.
        EXPECT_EQ(out.value, cases[i].expect) << "expression: " << cases[i].expr << "\nfirst message: " << out.message;
    }
}

// Every row is found by the binary search; the names are strictly
// ascending in byte order, so no row hides another.
TEST_F(ScriptBuiltin, TableIsSortedAndComplete)
{
    // A function added to or taken from the table needs this number changed too. It is an ASSERT,
    // so the checks of single rows are skipped when the size is off.
    ASSERT_EQ(evalfunc_table_size, 213);
    for (int i = 0; i < evalfunc_table_size; ++i) {
        const evalfunc_entry_rec &e = evalfunc_table[i];
        // Looking up each row's own name must lead back to that same row. With two equal names the
        // search could return only one index, so at least one of them would fail.
        EXPECT_EQ(builtin_func_index(U(e.name)), i) << e.name;
        EXPECT_LE(e.min_args, e.max_args) << e.name;
        EXPECT_NE(e.handler, nullptr) << e.name;
        // Row 0 has no row before it. strcmp() orders by byte value, so capitals and the
        // underscore come before small letters; sorting the table without regard to case would
        // break the search.
        if (i > 0) {
            EXPECT_LT(std::strcmp(evalfunc_table[i - 1].name, e.name), 0) << e.name;
        }
    }
    // Near misses: "has_keys" runs one letter past has_key, and "highlight" and "a" are mere
    // beginnings of highlightID and add. A lookup that compared only a prefix would accept them.
    for (const char *missing : {"hasx", "has_keys", "highlight", "zzz", "a"})
        EXPECT_EQ(builtin_func_index(U(missing)), -1) << missing;
    // Names that share a handler.
    auto handler = [](const char *n) { return evalfunc_table[builtin_func_index(U(n))].handler; };
    // The lambda above indexes the table with the result as it is, so give it only names that have
    // a row; others yield -1. Argument counts belong to the row, not to the shared handler.
    EXPECT_EQ(handler("buffer_exists"), handler("bufexists"));
    EXPECT_EQ(handler("hlID"), handler("highlightID"));
    EXPECT_EQ(handler("getqflist"), handler("getloclist"));
}

// The argument counts of the rows, and the stubs of left-out features.
TEST_F(ScriptBuiltin, CountsAndStubs)
{
    // E117 is an unknown name, E119 too few arguments and E118 too many. The printf() row fails on
    // its count, unlike the E766 and E767 rows under Strings, which come from matching the format
    // with its arguments. The stub rows fix the type as well as the value: an empty String, -1 or
    // 0.
    static const Case cases[] = {
        {"hasx(1)", "E117"},          {"printf('%d')", "E119"},   {"max([1], 2)", "E118"},
        {"serverlist()", "''"},       {"iconv('a', 'x', 'y')", "''"}, {"remote_peek('x')", "-1"},
        {"server2client(1, 2)", "-1"}, {"cscope_connection()", "0"}, {"reltime()", "0"},
        {"test(1)", "0"},             {"remote_expr('a', 'b')", "''"}, {"libcallnr('a', 'b', 1)", "0"},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// Lists and Dictionaries: building, looking up, counting, ranges.
TEST_F(ScriptBuiltin, ListsAndDictionaries)
{
    // Negative indexes count from the end, so insert([1, 2], 3, -1) puts 3 before the last item.
    // An index equal to the length appends; one further is E684. remove() takes both ends of its
    // range. range(3, 2) is empty since the end is just one before the start, but range(2, 0) is
    // E727. The range ending at 2147483647 must stop there without the counter wrapping. The
    // items() row with three keys checks only the length, which does not depend on hash order.
    static const Case cases[] = {
        {"add(add([], 1), 2)", "[1, 2]"}, {"add(1, 2)", "E714"}, {"add([], [1])", "[[1]]"},
        {"insert([1, 2], 3)", "[3, 1, 2]"}, {"insert([1, 2], 3, 2)", "[1, 2, 3]"},
        {"insert([1, 2], 3, -1)", "[1, 3, 2]"}, {"insert([1, 2], 3, 5)", "E684"}, {"insert({}, 1)", "E686"},
        {"remove([1, 2, 3], 0, -1)", "[1, 2, 3]"}, {"remove([1, 2, 3], 1)", "2"}, {"remove([1, 2, 3], 1, 2)", "[2, 3]"},
        {"remove([1, 2, 3], 2, 0)", "E16"}, {"remove([1, 2, 3], 3)", "E684"}, {"remove([1, 2, 3], 0, 3)", "E684"},
        {"remove({'a': 1}, 'a', 1)", "E118"}, {"remove({'a': 1}, 'a')", "1"}, {"remove({'a': 1}, 'b')", "E716"},
        {"remove('x', 1)", "E712"},
        {"extend([1], [2, 3])", "[1, 2, 3]"}, {"extend([1, 2], [3], 0)", "[3, 1, 2]"}, {"extend([1], [2], 1)", "[1, 2]"},
        {"extend([1], [2], 2)", "E684"}, {"extend({'a': 1}, {'a': 2}, 'keep')", "{'a': 1}"},
        {"extend({'a': 1}, {'a': 2})", "{'a': 2}"}, {"extend({'a': 1}, {'a': 2}, 'error')", "E737"},
        {"extend({'a': 1}, {'a': 2}, 'Force')", "E475"}, {"extend({'a': 1}, {'b': 2})", "{'a': 1, 'b': 2}"},
        {"extend([1], {})", "E712"},
        {"get([1], 5, 'x')", "'x'"}, {"get([1], 5)", "0"}, {"get([1, 2], -1)", "2"}, {"get({'a': [1]}, 'a')", "[1]"},
        {"get({}, 'a', 3)", "3"}, {"get('x', 1)", "E712"},
        {"has_key({'a': 1}, 'a')", "1"}, {"has_key({'a': 1}, 'b')", "0"}, {"has_key([], 1)", "E715"},
        {"keys({'a': 1})", "['a']"}, {"values({'a': [1]})", "[[1]]"}, {"items({'a': 1})", "[['a', 1]]"},
        {"keys([])", "E715"}, {"len(items({'a': 1, 'b': 2, 'c': 3}))", "3"},
        {"len(123)", "3"}, {"len(-5)", "2"}, {"len('abc')", "3"}, {"len([1, [2]])", "2"}, {"len({'a': 1})", "1"},
        {"len(function('tr'))", "E701"},
        {"empty(0)", "1"}, {"empty('')", "1"}, {"empty([])", "1"}, {"empty({})", "1"}, {"empty('0')", "0"},
        {"empty([0])", "0"},
        {"count([1, 2, 1, '1'], 1)", "2"}, {"count(['a', 'A'], 'a', 1)", "2"}, {"count([1, 2, 1], 1, 0, 1)", "1"},
        {"count([1], 1, 0, 5)", "E684"}, {"count({'a': 1, 'b': 1}, 1, 0, 1)", "E474"}, {"count('x', 1)", "E712"},
        {"count({'a': 1, 'b': 1}, 1)", "2"},
        {"index([1, 2, 1], 1, -1)", "2"}, {"index([1, 2, 1], 1)", "0"}, {"index([1, 2], 3)", "-1"},
        {"index(['A'], 'a', 0, 1)", "0"}, {"index(['A'], 'a')", "-1"}, {"index([1], 1, 5)", "-1"}, {"index(1, 1)", "E714"},
        {"max([])", "0"}, {"min({})", "0"}, {"max([3, 7, 5])", "7"}, {"min([3, -7, 5])", "-7"}, {"max({'a': 4, 'b': 9})", "9"},
        {"max([1, [2]])", "E745"}, {"max('x')", "E712"}, {"max(['8', '10'])", "10"},
        {"range(0)", "[]"}, {"range(3)", "[0, 1, 2]"}, {"range(2, 4)", "[2, 3, 4]"}, {"range(-1)", "E727"},
        {"range(2, 0)", "E727"}, {"range(1, 5, 0)", "E726"}, {"range(3, 2)", "[]"}, {"range(2, 3, -1)", "[]"},
        {"range(5, 0, -2)", "[5, 3, 1]"}, {"range(2147483646, 2147483647)", "[2147483646, 2147483647]"},
        {"range([])", "E745"},
        {"reverse([1, 2, 3])", "[3, 2, 1]"}, {"reverse([])", "[]"}, {"reverse('x')", "E686"},
        {"join([1, 'a', [2]], '-')", "'1-a-[2]'"}, {"join([1, 2])", "'1 2'"}, {"join([])", "''"}, {"join('x')", "E714"},
        {"join([1, 2], [])", "E730"},
        {"copy([1, [2]])", "[1, [2]]"}, {"deepcopy({'a': [1]})", "{'a': [1]}"}, {"deepcopy(1, 2)", "E474"},
    };
    // The rows build their lists and Dictionaries from literals, so functions that change their
    // argument in place, such as add() and reverse(), cannot disturb a later row.
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// map(), filter(), sort() and values made of functions and expressions.
TEST_F(ScriptBuiltin, FunctionValues)
{
    // sort() compares text by default, hence 10 before 2. Strings take part without their quotes:
    // 'x' sorts after [2] because "x" follows "[", and 'a' comes before 'a b', which a closing
    // quote would reverse. Ties keep their order, as 'b' and 'B' do when case is ignored. repeat()
    // puts the same inner list in twice; deepcopy() keeps that sharing, so "is" gives 1, unless
    // its second argument is 1.
    static const Case cases[] = {
        {"map([1, 2], 'v:val * 2')", "[2, 4]"}, {"filter({'a': 1, 'b': 0}, 'v:val')", "{'a': 1}"},
        {"map({'a': 1}, 'v:key')", "{'a': 'a'}"}, {"map([1, 2], '1 2')", "E15"}, {"map([1, 2], 'v:val +')", "E15"},
        {"filter(range(10), 'v:val % 3 == 0')", "[0, 3, 6, 9]"}, {"filter([1, 2], '[]')", "E745"},
        {"map(1, '1')", "E712"}, {"map([[1], [2]], 'v:val[0]')", "[1, 2]"},
        {"map([deepcopy(repeat([[]], 2))], 'v:val[0] is v:val[1]')", "[1]"},
        {"map([deepcopy(repeat([[]], 2), 1)], 'v:val[0] is v:val[1]')", "[0]"},
        {"map(repeat([[]], 2), 'v:val is v:val')", "[1, 1]"},
        {"sort([3, 10, 2])", "[10, 2, 3]"}, {"sort(['b', 'A', 'a'], 1)", "['A', 'a', 'b']"},
        {"sort(['b', 'A', 'a'])", "['A', 'a', 'b']"}, {"sort(['b', 'a', 'B'], 1)", "['a', 'b', 'B']"},
        {"sort([[2], 'x', 1, {}])", "[1, [2], 'x', {}]"}, {"sort([])", "[]"}, {"sort('x')", "E686"},
        {"sort(['a b', 'a', \"a'\"])", "['a', 'a b', 'a''']"},
        {"sort([2, 1], [])", "E745"}, {"sort([2, 1], 'NoSuchCompare')", "E117"},
        {"call('len', [[1, 2]])", "2"}, {"call('len', range(21))", "E699"}, {"call('F', [], 1)", "E715"},
        {"call(function('add'), [[], 1])", "[1]"}, {"call('len', 1)", "E714"}, {"call('', [])", "0"},
        {"function('1abc')", "E475"}, {"function('NoSuch')", "E700"}, {"function('tr')", "function('tr')"},
        {"function('')", "E475"}, {"function('tr') == function('tr')", "1"}, {"function('tr') == 1", "E693"},
        {"function('tr')[0]", "E695"}, {"function('tr') < function('tr')", "E694"},
        {"function('len')([1, 2, 3])", "3"},
        {"eval('1 + 2')", "3"}, {"eval('1 2')", "E488"}, {"eval('')", "E15"}, {"eval(' [1]')", "[1]"},
        {"string('it''s')", "'''it''''s'''"}, {"string(function('tr'))", "'function(''tr'')'"},
        {"string([1, 'a'])", "'[1, ''a'']'"}, {"string({'a': 1})", "'{''a'': 1}'"},
        {"type(0)", "0"}, {"type('')", "1"}, {"type(function('tr'))", "2"}, {"type([])", "3"}, {"type({})", "4"},
        {"islocked('g:nosuch')", "-1"}, {"islocked('v:version')", "0"},
        {"islocked('v:errmsg')", "0"}, {"islocked('b:changedtick')", "E46"},
    };
    // Rows that stop halfway with an error count for TearDown() too: the lists made before the
    // error must be gone by then.
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// Strings: cutting, searching, converting, formatting and patterns.
TEST_F(ScriptBuiltin, Strings)
{
    // Backslashes are doubled for C++, so '\\(' is \( in the script. strpart() from -2 with length
    // 4 spends two bytes before the text and gives 'ab'. nr2char(321) keeps one byte: 321 - 256 =
    // 65, 'A'. match() with a start and no count lets ^ match at the start, so '^s' from 2 gives
    // 2. With count 2, 't' is found at 3 from the beginning, but from 1 only one is left, so -1. A
    // bad pattern gives E54 even with count 0.
    static const Case cases[] = {
        {"strlen('abc')", "3"}, {"strlen(-12)", "3"}, {"strlen([])", "E730"},
        {"strpart('abcdef', -2, 4)", "'ab'"}, {"strpart('abc', 5)", "''"}, {"strpart('abc', 1)", "'bc'"},
        {"strpart('abc', 1, 9)", "'bc'"}, {"strpart('abc', 1, -1)", "''"}, {"strpart('abc', -2147483647, 5)", "''"},
        {"stridx('abcabc', 'b', 2)", "4"}, {"stridx('abc', '', 1)", "1"}, {"stridx('abc', 'a', 3)", "-1"},
        {"stridx('abc', 'c', -5)", "2"}, {"stridx('abc', 'x')", "-1"},
        {"strridx('abcabc', 'b')", "4"}, {"strridx('abcabc', 'b', 3)", "1"}, {"strridx('abc', '')", "3"},
        {"strridx('abc', 'a', -1)", "-1"}, {"strridx('aaa', 'aa')", "1"},
        {"byteidx('abc', 3)", "3"}, {"byteidx('abc', 4)", "-1"}, {"byteidx('abc', -1)", "-1"},
        {"char2nr('A')", "65"}, {"char2nr('')", "0"}, {"char2nr(\"\\xff\")", "255"},
        {"nr2char(321)", "'A'"}, {"nr2char(0)", "''"},
        {"tolower('AbC-1')", "'abc-1'"}, {"toupper('aBc-1')", "'ABC-1'"},
        {"tr('hello', 'el', 'ip')", "'hippo'"}, {"tr('x', 'ab', 'c')", "E475"}, {"tr('abc', 'aa', 'xy')", "'xbc'"},
        {"escape('a b\\c', ' \\')", "'a\\ b\\\\c'"}, {"strtrans(\"a\\tb\")", "'a^Ib'"},
        {"repeat('ab', 3)", "'ababab'"}, {"repeat([1, 2], 2)", "[1, 2, 1, 2]"}, {"repeat('ab', -1)", "''"},
        {"repeat([1], 0)", "[]"}, {"repeat('', 5)", "''"}, {"repeat('ab', 2147483647)", "E342"},
        {"str2nr('0x1F', 16)", "31"}, {"str2nr('017', 8)", "15"}, {"str2nr('017')", "17"}, {"str2nr('  -12')", "-12"},
        {"str2nr('1', 2)", "E474"}, {"str2nr('1F', 16)", "31"}, {"str2nr('x')", "0"},
        {"printf('%d|%5.2s|%-4s|%x|%o|%c|%%', 42, 'abc', 'ab', 255, 8, 65)", "'42|   ab|ab  |ff|10|A|%'"},
        {"printf('%*d|%-*d|%.*s', 4, 7, 3, 1, 2, 'abc')", "'   7|1  |ab'"}, {"printf('%d', 1, 2)", "E767"},
        {"printf('%d %d', 1)", "E766"}, {"printf('%s', [1])", "E730"},
        {"substitute('abcabc', 'b', 'X', '')", "'aXcabc'"}, {"substitute('abcabc', 'b', 'X', 'g')", "'aXcaXc'"},
        {"substitute('abc', '\\(b\\)', '[\\1]', '')", "'a[b]c'"}, {"substitute('abc', 'x', 'y', 'g')", "'abc'"},
        {"split('  a  b ')", "['a', 'b']"}, {"split('a,,b', ',')", "['a', '', 'b']"}, {"split(',a', ',')", "['a']"},
        {"split(',a,', ',', 1)", "['', 'a', '']"}, {"split('abc', '\\zs')", "['a', 'b', 'c']"}, {"split('')", "[]"},
        {"split('', ',', 1)", "['']"}, {"split('a b', [])", "E730"}, {"split(\"a\\nb\", '\\n')", "['a', 'b']"},
        {"match('testing', 'ing')", "4"}, {"match('testing', 't', 0, 2)", "3"}, {"match('testing', '^t', 1)", "-1"},
        {"match('testing', '^s', 2)", "2"}, {"match('testing', 'x')", "-1"}, {"match('testing', 't', 9)", "-1"},
        {"match('ab', '\\(')", "E54"}, {"match('testing', 't', 1, 2)", "-1"},
        {"matchend('testing', 'ing')", "7"}, {"matchend('testing', 'ing', 2)", "7"},
        {"matchstr('testing', 'e.t')", "'est'"}, {"matchstr('testing', 'x')", "''"},
        {"matchlist('acd', '\\(a\\)\\?\\(b\\)\\?\\(c\\)\\?\\(.*\\)')", "['acd', 'a', '', 'c', 'd', '', '', '', '', '']"},
        {"matchlist('x', 'y')", "[]"},
        {"match(['a', 'b', 'ab'], 'b')", "1"}, {"match(['a', 'b', 'ab'], 'b', 0, 2)", "2"},
        {"match(['a', 'b', 'ab'], 'b', -1)", "2"}, {"matchstr(['x', 12], '2')", "12"}, {"matchend(['a', 'b'], 'z')", "-1"},
        // a count below one is never counted down to: no match
        {"match('testing', 't', 0, 0)", "-1"}, {"matchend('aaa', 'a', 0, -1)", "-1"},
        {"matchstr('aaa', 'a', 1, 0)", "''"}, {"matchlist('aaa', 'a', 0, -2147483648)", "[]"},
        {"match(['a', 'a'], 'a', 0, 0)", "-1"}, {"matchstr(['a'], 'a', 0, -1)", "''"}, {"match('ab', '\\(', 0, 0)", "E54"},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

}   // namespace
