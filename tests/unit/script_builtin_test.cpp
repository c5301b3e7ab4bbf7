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
    Outcome out = evaluate(text);
    if (!out.message.empty())
        out.value = out.message.substr(0, out.message.find(':'));
    return out;
}

struct ScriptBuiltin : ::testing::Test {
    static void SetUpTestSuite()
    {
        option_fixture_init();
        char_classes_init(1, nullptr);
        script_startup_init();
    }
    void TearDown() override
    {
        var_table_clear(&global_vars_dict.table);
        hash_setup(&global_vars_dict.table);
        script_gc_collect();
        EXPECT_EQ(all_lists_head, nullptr);
        EXPECT_EQ(all_dicts_head, nullptr);
    }
};

struct Case {
    const char *expr;
    const char *expect;   // string() form of the value, or "Ennn"
};

void run_cases(const Case *cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        Outcome out = evaluate_call(cases[i].expr);
        EXPECT_EQ(out.value, cases[i].expect) << "expression: " << cases[i].expr << "\nfirst message: " << out.message;
    }
}

// Every row is found by the binary search; the names are strictly
// ascending in byte order, so no row hides another.
TEST_F(ScriptBuiltin, TableIsSortedAndComplete)
{
    ASSERT_EQ(evalfunc_table_size, 213);
    for (int i = 0; i < evalfunc_table_size; ++i) {
        const evalfunc_entry_rec &e = evalfunc_table[i];
        EXPECT_EQ(builtin_func_index(U(e.name)), i) << e.name;
        EXPECT_LE(e.min_args, e.max_args) << e.name;
        EXPECT_NE(e.handler, nullptr) << e.name;
        if (i > 0) {
            EXPECT_LT(std::strcmp(evalfunc_table[i - 1].name, e.name), 0) << e.name;
        }
    }
    for (const char *missing : {"hasx", "has_keys", "highlight", "zzz", "a"})
        EXPECT_EQ(builtin_func_index(U(missing)), -1) << missing;
    // Names that share a handler.
    auto handler = [](const char *n) { return evalfunc_table[builtin_func_index(U(n))].handler; };
    EXPECT_EQ(handler("buffer_exists"), handler("bufexists"));
    EXPECT_EQ(handler("hlID"), handler("highlightID"));
    EXPECT_EQ(handler("getqflist"), handler("getloclist"));
}

// The argument counts of the rows, and the stubs of left-out features.
TEST_F(ScriptBuiltin, CountsAndStubs)
{
    static const Case cases[] = {
        {"hasx(1)", "E117"},          {"printf('%d')", "E119"},   {"max([1], 2)", "E118"},
        {"serverlist()", "''"},       {"iconv('a', 'x', 'y')", "''"}, {"remote_peek('x')", "-1"},
        {"server2client(1, 2)", "-1"}, {"cscope_connection()", "0"}, {"reltime()", "0"},
        {"test(1)", "0"},             {"remote_expr('a', 'b')", "''"}, {"libcallnr('a', 'b', 1)", "0"},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

}   // namespace
