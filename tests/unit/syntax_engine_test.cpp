// The syntax engine and its state cache: group ids per column for small
// grammars, and the cache against a fresh parse from the first line after
// thousands of random edits and undos.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/option_vars.h"
#include "core_test_support.h"
#include "display/screen.h"
#include "excmd/docmd.h"
#include "syntax_test_support.h"
#include "storage/change.h"
#include "syntax/highlight.h"
#include "syntax/synengine.h"
#include "syntax/synintern.h"

namespace {

// Runs the syntax engine on a scratch buffer that two windows can show, and compares what it
// reports for each byte with expected letters or with a second parse. A test fills the buffer with
// set_text, defines a grammar through run, then reads a line back with names or ids. Both readers
// position the engine at the line start and step it column by column, taking the result from the
// shared syntax_state after each step. The random edit test also gives the second window a syntax
// block of its own, so that one text is parsed through two separate caches.
struct SyntaxFixture : ::testing::Test {
    window_rec win{};
    window_rec other{};
    buffer_rec *buf = nullptr;
    // Stays null except in the random edit test, and TearDown uses it to tell whether the second
    // window has a block to drop.
    syn_block_rec *own = nullptr;

    void SetUp() override
    {
        core_test_reset();
        buf = syntax_test_buffer(&win, &other);
        ASSERT_NE(buf, nullptr);
        // The column limit lies far beyond the short lines of the grammar table, so it cannot cut
        // off their highlighting; the last test sets its own limits.
        buf->p_synmaxcol = 3000;
        other.options.p_foldnestmax = 20;
        // The nesting limit for folds has to exceed the deepest level a test expects, which is 2
        // in FoldLevels.
        win.options.p_foldnestmax = 20;
    }
    void TearDown() override
    {
        // The second window's block goes first, while the buffer it was made for is still open.
        if (own != nullptr)
            syn_window_drop_own_block(&other);
        scratch_buffer_close(buf);
        syn_state_forget();
    }

    // Runs Ex commands in the window (its block takes the definitions).
    void run(window_rec *wp, const std::string &cmds)
    {
        current_window = wp;
        size_t at = 0;
        while (at < cmds.size()) {
            size_t nl = cmds.find('\n', at);
            std::string line = cmds.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            if (!line.empty())
                excmd_run_string(U(line.c_str()));
            // The last command may lack a newline. Without this break, npos + 1 would wrap to 0
            // and the loop would start again at the first command for ever.
            if (nl == std::string::npos)
                break;
            at = nl + 1;
        }
        // The first window becomes current again whichever window the commands ran in, so later
        // edits and commands do not land in the other one.
        current_window = &win;
    }
    void set_text(const std::vector<std::string> &lines)
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i == 0)
                ml_set_line(1, const_cast<char_u *>(U(lines[0].c_str())), 1);
            else
                ml_insert_line((linenr_t)i, const_cast<char_u *>(U(lines[i].c_str())), 0, 0);
        }
        ++buf->changedtick;
    }
    // The groups of every byte of a line after transparency, one letter per
    // byte: the letter after "t" of the group name, "." for none.
    std::string names(window_rec *wp, linenr_t lnum)
    {
        std::string out;
        const char *text = (const char *)ml_get(buf, lnum, 0);
        // The engine works forward from the start of the line, so this call comes before the
        // column steps, which then run upwards from 0.
        syn_start_at_line(lnum, wp);
        for (int col = 0; text[col] != 0; ++col) {
            syn_attr_at_column(col, nullptr, nullptr);
            const char_u *n = hl_group_name_by_id(syntax_state.syn_cur_resolved_id);
            // A group name of "tKey" gives 'K', and an empty name gives '.'. Groups in one grammar
            // need different second letters to be told apart here.
            out += *n ? (char)n[1] : '.';
        }
        return out;
    }
    // Like names, but returns the raw group ids before transparency is resolved, so two parses
    // that differ only in which transparent item is open still compare as different.
    std::vector<int> ids(window_rec *wp, linenr_t lnum)
    {
        std::vector<int> out;
        const char *text = (const char *)ml_get(buf, lnum, 0);
        syn_start_at_line(lnum, wp);
        for (int col = 0; text[col] != 0; ++col) {
            syn_attr_at_column(col, nullptr, nullptr);
            out.push_back(syntax_state.syn_cur_id);
        }
        return out;
    }
};

}  // namespace

// A table of small grammars: the text and the group letter of each byte.
TEST_F(SyntaxFixture, GroupsPerColumn)
{
    // Each string in want has one letter per byte of the text line with the same index. In "string
    // with skip" the quote at column 2 opens the region, the skip pattern passes over the
    // backslash and quote at columns 4 and 5, and the quote at column 7 closes it: two dots, six
    // S, two dots. In "keepend ends inner items" the ")" at column 4 ends the outer region and
    // cuts off the inner one, so "c]" has no group.
    struct Case {
        const char *name;
        const char *defs;
        std::vector<std::string> text;
        std::vector<std::string> want;
    } cases[] = {
        {"keyword beats match and later match wins",
         "syn match tAny /[a-z]\\+/\nsyn match tBee /b[a-z]*/\nsyn keyword tKey bar",
         {"foo bar baz"},
         {"AAA.KKK.BBB"}},
        {"string with skip",
         "syn region tStr start=/\"/ skip=/\\\\\"/ end=/\"/",
         {"x \"a\\\"b\" y"},
         {"..SSSSSS.."}},
        {"region over lines with contained match",
         "syn region tCom start=+/\\*+ end=+\\*/+ contains=tTodo\nsyn match tTodo /TODO/ contained",
         {"a /* x", "TODO */ b", "TODO"},
         {"..CCCC", "TTTTCCC..", "...."}},
        {"matchgroup pieces",
         "syn region tBlk matchgroup=tBr start=/{/ end=/}/",
         {"a{bc}d"},
         {".BBBB."}},
        {"nextgroup with skipwhite",
         "syn match tFun /fn/ nextgroup=tName skipwhite\nsyn match tName /\\w\\+/ contained",
         {"fn  main x", "main"},
         {"FF..NNNN..", "...."}},
        {"oneline region without end is no match",
         "syn region tQ start=/'/ end=/'/ oneline",
         {"a 'b", "c' 'd'"},
         {"....", ".QQQ.."}},
        {"offsets shrink a match",
         "syn match tIn /<[a-z]*>/ms=s+1,me=e-1",
         {"x<abc>y"},
         {"..III.."}},
        {"keepend ends inner items",
         "syn region tOut start=/(/ end=/)/ keepend contains=tIn\nsyn region tIn start=/\\[/ end=/]/ contained",
         {"(a[b)c]"},
         {"OOIII.."}},
        {"cluster and TOP",
         "syn cluster tGrp contains=tNum\nsyn match tNum /\\d\\+/ contained\nsyn region tPar start=/(/ end=/)/ contains=@tGrp",
         {"1 (2 a)"},
         {"..PNPPP"}},
        {"transparent region takes the outer highlighting",
         "syn region tOut start=/</ end=/>/ contains=tT\nsyn region tT start=/(/ end=/)/ transparent contained contains=tNum\nsyn match tNum /\\d/ contained",
         {"<a(1)2>"},
         {"OOONOOO"}},
        {"ignore case keywords",
         "syn case ignore\nsyn keyword tKw Select\nsyn case match\nsyn keyword tExact From",
         {"SELECT from From"},
         {"KKKKKK......EEEE"}},
        {"keyword prefixes",
         "syn keyword tFn fu[nction]",
         {"f fu fun functions function"},
         {"..FF.FFF...........FFFFFFFF"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Definitions of the previous case would otherwise still match in this one.
        syn_block_clear(&buf->syntax_block);
        // Leaves the single line that set_text needs; its old text is overwritten there.
        while (buf->line_store.line_count > 1)
            ml_remove_line(1, 0);
        set_text(c.text);
        run(&win, c.defs);
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(names(&win, (linenr_t)i + 1), c.want[i]) << "line " << i + 1;
    }
}

// The cache against a fresh parse from line 1 after random edits: inserts,
// deletes, changed lines, joins and undo on a 3,000-line buffer.
TEST_F(SyntaxFixture, CacheMatchesFreshParseAfterRandomEdits)
{
    static const char *const fragments[] = {
        "/*", "*/", "{", "}", "\"", "\\\"", "x = 1;", "// c", "if (a)", "TODO", "while", "return 42;",
        "(", ")", "  ", "int y", "[", "]", "else"};
    // The seed is fixed and the sequence of mt19937 is set by the C++ standard, so the same edits
    // come up in each run and a reported edit number can be reached again.
    std::mt19937 rng(40);
    // Gives 0 to n - 1; n must be above 0, since it is the divisor.
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    auto random_line = [&]() {
        std::string s;
        // Zero to four fragments, so about one line in five is empty. Openers and closers are
        // drawn independently, which leaves many comments and blocks open across lines, and one
        // edit can change the state of many lines below it.
        int n = pick(5);
        for (int i = 0; i < n; ++i) {
            s += fragments[pick((int)(sizeof fragments / sizeof fragments[0]))];
            s += ' ';
        }
        return s;
    };
    std::vector<std::string> text;
    for (int i = 0; i < 3000; ++i)
        text.push_back(random_line());
    set_text(text);

    const std::string grammar =
        "syn keyword tKey if else while return int\n"
        "syn match tNum /\\<\\d\\+\\>/\n"
        "syn region tStr start=/\"/ skip=/\\\\\"/ end=/\"/ oneline\n"
        "syn region tCom start=+/\\*+ end=+\\*/+ contains=tTodo fold\n"
        "syn match tTodo /TODO/ contained\n"
        "syn match tLine +//.*+ contains=tTodo\n"
        "syn region tBlock matchgroup=tBrace start=/{/ end=/}/ contains=ALLBUT,tTodo fold\n"
        "syn region tParen start=/(/ end=/)/ contains=TOP transparent\n"
        "syn region tIdx start=/\\[/ end=/]/ contains=tNum keepend\n";
    run(&win, grammar + "syn sync fromstart");
    int32_t saved_report = opt_global.p_report;
    // Keeps the edits from reporting how many lines they added or removed. The option is global,
    // hence the saved value.
    opt_global.p_report = 100000;
    own = static_cast<syn_block_rec *>(mem_alloc_zeroed(sizeof(syn_block_rec)));
    // Must precede the run below, which defines the grammar in whatever block the window has at
    // that time.
    other.syntax_block = own;
    run(&other, grammar + "syn sync fromstart");

    auto fresh = [&](linenr_t last) {
        std::vector<std::vector<int>> all;
        syn_cache_clear_for_block(own);
        for (linenr_t l = 1; l <= last; ++l)
            all.push_back(ids(&other, l));
        return all;
    };
    auto edit = [&]() { scratch_random_edit(buf, &win, pick, random_line, 1, 3); };

    const int edits = 2000;
    for (int e = 1; e <= edits; ++e) {
        edit();
        // What a redraw does: hand over the change, draw a screenful.
        syn_cache_invalidate_changes(buf);
        // Cleared only after the cache has been told of the change.
        buf->changed_valid = 0;
        ++screen_state.screen_update_count;
        linenr_t count = buf->line_store.line_count;
        linenr_t top = 1 + pick((int)count);
        // At most 31 lines, fewer near the end: with 3000 lines and top at 2990, bot is 3000 and
        // 11 lines are drawn.
        linenr_t bot = std::min<linenr_t>(count, top + 30);
        std::vector<std::vector<int>> drawn;
        for (linenr_t l = top; l <= bot; ++l)
            drawn.push_back(ids(&win, l));
        syn_parse_end_at(bot + 1);
        if (e % 100 == 0) {
            auto truth = fresh(bot);
            for (linenr_t l = top; l <= bot; ++l)
                ASSERT_EQ(drawn[(size_t)(l - top)], truth[(size_t)(l - 1)]) << "edit " << e << " line " << l;
        }
    }
    opt_global.p_report = saved_report;
    linenr_t count = buf->line_store.line_count;
    auto truth = fresh(count);
    // The rounds above compare only the lines they drew; this pass covers the whole buffer,
    // including lines that no compared round reached.
    for (linenr_t l = 1; l <= count; ++l)
        ASSERT_EQ(ids(&win, l), truth[(size_t)(l - 1)]) << "line " << l;
}

// Syntax fold levels: the fold items open at each line start.
TEST_F(SyntaxFixture, FoldLevels)
{
    set_text({"int f()", "{", "    if (a) {", "        b();", "    }", "}", "int g() { }"});
    run(&win, "syntax region xBlock start=/{/ end=/}/ transparent fold");
    int want[] = {0, 0, 1, 2, 2, 1, 0};
    for (linenr_t l = 1; l <= 7; ++l)
        EXPECT_EQ(syn_fold_level_at_line(&win, l), want[l - 1]) << "line " << l;
}

// Columns at or beyond 'synmaxcol' get no syntax.
TEST_F(SyntaxFixture, SynmaxcolEndsHighlighting)
{
    set_text({"abcdefgh", "abcdefgh"});
    run(&win, "syntax match tAll /.*/");
    // Columns count from 0 here, so a limit of 4 keeps columns 0 to 3.
    buf->p_synmaxcol = 4;
    EXPECT_EQ(names(&win, 1), "AAAA....");
    // Zero means no limit, so all eight bytes are highlighted.
    buf->p_synmaxcol = 0;
    EXPECT_EQ(names(&win, 2), "AAAAAAAA");
}
