// Unit tests of the kept parsed form of expressions: the second and third
// evaluation of a text (run from its parsed form) give what the first one
// (parsed from the text) gave: value, every message, the command after it
// and the side effects of the functions it calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/charclass.h"
#include "core_test_support.h"
#include "excmd/docmd.h"
#include "option_fixture.h"
#include "scratch_buffer.h"
#include "script/eval.h"
#include "script/value.h"
#include "script/vvars.h"

namespace {

const char defs[] = "let g:n = 7\n"
                    "let g:s = 'ab'\n"
                    "let g:l = [1, 2]\n"
                    "let g:d = {'k': 1}\n"
                    "let g:calls = 0\n"
                    "function! Twice(x)\n"
                    "  return a:x * 2\n"
                    "endfunction\n"
                    "function! Fail()\n"
                    "  return nosuch\n"
                    "endfunction\n"
                    "function! Count()\n"
                    "  let g:calls += 1\n"
                    "  return g:calls\n"
                    "endfunction\n"
                    "let g:F = function('Twice')\n";

// The lines of defs one by one, as a sourced file gives them.
static char_u *next_def_line(int, void *cookie, int)
{
    auto *p = static_cast<const char **>(cookie);
    const char *end = std::strchr(*p, '\n');
    if (end == nullptr)
        return nullptr;
    char_u *line = str_dup_len(static_cast<uint32_t>(end - *p), reinterpret_cast<const char_u *>(*p));
    *p = end + 1;
    return line;
}

struct ScriptCode : ::testing::Test {
    static inline window_rec win{};
    static void SetUpTestSuite()
    {
        option_fixture_init();
        char_classes_init(1, nullptr);
        script_startup_init();
        ASSERT_NE(scratch_buffer_open(&win, nullptr), nullptr);
        core_test_reset();
        const char *p = defs;
        excmd_run_lines(0, nullptr, next_def_line, &p);
        ASSERT_EQ(msg_state.msg_history_first, nullptr) << msg_state.msg_history_first->text;
    }
    static void TearDownTestSuite()
    {
        std::string cmd = "unlet g:n g:s g:l g:d g:calls g:F | delfunction Twice | delfunction Fail"
                          " | delfunction Count";
        excmd_run_lines(0, reinterpret_cast<char_u *>(cmd.data()), nullptr, nullptr);
        expr_code_clear();
        scratch_buffer_close(current_buffer);
        script_gc_collect();
    }
};

// What one evaluation did: its value (or failure), all its messages, the
// command after it and how often Count() ran.
static std::string outcome(const std::string &text)
{
    std::string set_calls = "let g:calls = 0";
    excmd_run_lines(0, reinterpret_cast<char_u *>(set_calls.data()), nullptr, nullptr);
    core_test_reset();
    std::string buf = text;
    tv_rec tv = {};
    char_u *next = nullptr;
    std::string out;
    if (expr_eval_full(reinterpret_cast<char_u *>(buf.data()), &tv, &next, 1)) {
        char_u numbuf[NUMBUFLEN];
        char_u *tofree = nullptr;
        char_u *s = tv2string(&tv, ++value_state.gc_copy_id, numbuf, &tofree);
        out = std::string("value ") + (s != nullptr ? reinterpret_cast<char *>(s) : "<null>");
        mem_free(tofree);
        clear_tv(&tv);
    } else {
        out = "failed";
    }
    for (msg_history_rec *m = msg_state.msg_history_first; m != nullptr; m = m->next)
        out += std::string(" | message ") + reinterpret_cast<char *>(m->text);
    out += std::string(" | next ") + (next != nullptr ? reinterpret_cast<char *>(next) : "<none>");
    tv_rec calls = {};
    std::string name = "g:calls";
    if (expr_get_variable(reinterpret_cast<char_u *>(name.data()), 7, &calls, 0))
        out += " | calls " + std::to_string(calls.vval.number);
    return out;
}

TEST_F(ScriptCode, LaterPassesAgreeWithTheText)
{
    const char *texts[] = {
        // Values of the kept shapes.
        "g:n * 3 + 1", "g:n . 'x' . g:s", "'item' . g:n . ','", "'it''s' . \"dq\" . '' . \"\"", "'a'.'b'.1",
        "(g:n + 1) * (g:n - 1)", "((g:n))", "-g:n", "!g:n", "- -g:n", "+g:s", "!-+g:n", "g:n % 0", "g:n / 0",
        "0x1F + 010 - 1", "1 . 2", "g:l + [3]", "g:n == 7", "g:s ==# 'AB'", "g:s ==? 'AB'", "g:s =~ '^a'",
        "g:s !~# 'A'", "g:l is g:l", "g:l isnot g:l", "g:n < 10 && g:s != ''", "g:n > 10 || g:n < 0",
        "1 && 2 && 0", "0 || 0 || 3", "g:n >= 7 | echo 1", "g:n\" comment", "  g:n  ",
        // Numbers on both sides of every operator.
        "g:n =~ 7", "g:n !~ 7", "g:n is 7", "g:n isnot 7", "g:n ># 6", "g:n <=? 7", "g:n != 7", "g:n >= 8",
        "2147483647 + 1", "-2147483647 - 2", "g:n - g:n", "1 + '2'", "'3' - g:n", "'3' < 12", "g:n * -1 + 7",
        // Calls, their order and what they leave.
        "Twice(g:n)", "Twice (3)", "Twice( Twice(2) )", "g:F(4)", "len(g:l) + strlen(g:s)",
        "Count() + Count() * 10", "0 && Count()", "1 || Count()", "Count() || Count()", "Count() && Count()",
        "Count() - Count() . Count()",
        // Errors, and where they leave the command after the expression.
        "nosuch + 1 | echo 1", "1 + nosuch | echo 2", "(nosuch) | echo 3", "( nosuch ) | echo 3",
        "Twice(nosuch) | echo 4", "Twice(1, nosuch ) | echo 4", "Nosuchfn(1) | echo 5", "g:l - 1 | echo 6",
        "Fail() + 1 | echo 7", "Fail() | echo 7", "Twice() | echo 8", "Twice(1, 2) | echo 8",
        "g:l * 2", "2 * g:l", "g:d . 'x'", "'x' . g:d", "g:l == 1", "-g:l", "g:l < g:l", "g:d == g:l",
        "g:F == 1", "!g:d | echo 9", "g:l && 1", "0 || g:l", "1 && g:l", "g:s =~ '\\('",
        "0 && nosuch", "1 || nosuch", "0 && Nosuchfn()", "Count() && nosuch", "Count() || nosuch || Count()",
        "Count() + nosuch", "Count() * nosuch | echo 10",
        // Subscripts: their bounds, their prefixes, their errors.
        "g:l[0]", "g:l[-1]", "g:l[1:]", "g:l[:0]", "g:l[5:]", "g:l[ 0 : 1 ]", "g:s[1]", "g:s[-1:]", "g:n[0]",
        "'abc'[1]", "(g:l)[1]", "Twice(3)[0]", "g:l[0][0]", "-g:l[1]", "!g:l[0] . g:s[0]", "g:d['k']",
        "g:l[g:l[0]]", "g:l[Count()] + Count()", "g:l[5] | echo 11", "g:d['x'] | echo 12", "g:d[1:2]",
        "g:F[0] | echo 13", "g:l[g:l] | echo 14", "g:l[nosuch] | echo 15", "g:l[0:nosuch]", "g:d[''] | echo",
        // "?:": the value not taken is only read.
        "g:n ? 1 : 2", "0 ? nosuch : 3", "1 ? 3 : nosuch", "g:l ? 1 : 2 | echo 16", "Count() ? Count() : Count()",
        "0 ? 1 : 0 ? 2 : 3", "g:n > 5 ? 'big' : 'small'", "1 ? nosuch : 2 | echo 17", "(1 ? 2 : 3) + 1",
        "1 ? g:l[0] : g:l[9]", "0 ? Count() : Count() . Count()", "g:n ? g:s : g:l",
        // Texts that stay with the text evaluator.
        "g:d.k", "\"a\\tb\"", "{'a': 1}", "[g:n]", "Twice(1)(2)", "&ts", "$HOME", "g:l [0]", "g:l[0] [0]",
        "g:l[0](1)", "g:n ? 1 :2", "g:n +", "g:n g:n", "(g:n", "1 == 2 == 3", "my_{'ab'}_var",
    };
    for (const char *t : texts) {
        expr_code_clear();
        std::string first = outcome(t);
        EXPECT_EQ(outcome(t), first) << "second pass of: " << t;
        EXPECT_EQ(outcome(t), first) << "third pass of: " << t;
    }
}

// One place holding texts of the same length in turn finds each its own
// parsed form.
TEST_F(ScriptCode, TextsTakingTurnsInOnePlace)
{
    const char *texts[] = {"g:n + 1", "g:n - 1", "g:n * 2", "g:n + 1"};
    const char *values[] = {"value 8", "value 6", "value 14", "value 8"};
    expr_code_clear();
    std::string buf(16, ' ');
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
            std::strcpy(buf.data(), texts[i]);
            tv_rec tv = {};
            char_u *next = nullptr;
            ASSERT_TRUE(expr_eval_full(reinterpret_cast<char_u *>(buf.data()), &tv, &next, 1)) << texts[i];
            EXPECT_EQ(std::string("value ") + std::to_string(tv.vval.number), values[i])
                << texts[i] << " pass " << pass;
            clear_tv(&tv);
        }
}

// Many texts met in turn each keep their parsed form, also those whose
// hashes meet.
TEST_F(ScriptCode, ManyTextsInTurnAreAllKept)
{
    expr_code_clear();
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 100; ++i) {
            std::string buf = "g:n + " + std::to_string(i);
            char_u *p = reinterpret_cast<char_u *>(buf.data());
            tv_rec tv = {};
            int ret = 0;
            int ran = expr_code_run(&p, &tv, &ret);
            EXPECT_EQ(ran, pass > 0) << buf << " pass " << pass;
            if (ran && ret) {
                EXPECT_EQ(tv.vval.number, 7 + i) << buf;
                clear_tv(&tv);
            }
        }
}

// The common shapes get a parsed form on their second evaluation; forms
// whose reading depends on a value's type, or rare ones, never do.
TEST_F(ScriptCode, WhichTextsAreKept)
{
    struct {
        const char *text;
        int kept;
    } cases[] = {
        {"g:n * 3 + 1", 1}, {"(g:n + 1) % 3 == 2 && g:s !=# 'x'", 1}, {"Twice(g:n) . ','", 1},
        {"-'5' | echo", 1}, {"'a'.'b'", 1}, {"g:d.k", 0}, {"g:s.'x'", 0}, {"g:l[0]", 1}, {"g:n ? 1 : 2", 1},
        {"g:l[0].k", 0}, {"g:l[0](1)", 0}, {"g:l[0] [1]", 0}, {"g:n ? g:n : g:n ? 1 : 2", 1},
        {"\"a\\tb\"", 0}, {"[1]", 0}, {"g:F(1)(2)", 0}, {"1e3", 0}, {"g:n +", 0}, {"", 0},
    };
    for (auto &c : cases) {
        expr_code_clear();
        for (int pass = 0; pass < 2; ++pass) {
            std::string buf = c.text;
            char_u *p = reinterpret_cast<char_u *>(buf.data());
            tv_rec tv = {};
            int ret = 0;
            core_test_reset();
            int ran = expr_code_run(&p, &tv, &ret);
            EXPECT_EQ(ran, pass == 1 && c.kept) << c.text << " pass " << pass;
            if (ran && ret)
                clear_tv(&tv);
        }
    }
}

}  // namespace
