// Folds from fold levels kept up to date line by line: after every one of
// many random edits and undos, the folds of a window updated only around
// the changed lines equal those that reading every line again gives, for
// each method that gives levels.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/option_vars.h"
#include "display/fold.h"
#include "excmd/docmd.h"
#include "fold_test_support.h"
#include "storage/change.h"
#include "script/vvars.h"
#include "syntax/synengine.h"
#include "syntax/synintern.h"
#include "syntax_test_support.h"

namespace {

struct FoldLevelsFixture : ::testing::Test {
    window_rec win{};
    window_rec other{};
    buffer_rec *buf = nullptr;
    std::mt19937 rng{58};

    void SetUp() override
    {
        core_test_reset();
        script_startup_init();   // v:lnum for 'foldexpr'
        buf = syntax_test_buffer(&win, &other);
        ASSERT_NE(buf, nullptr);
        buf->p_synmaxcol = 3000;
        buf->p_shiftwidth = 2;
        buf->p_tabstop = 8;
        for (window_rec *wp : {&win, &other}) {
            wp->options.p_foldnestmax = 20;
            wp->options.p_foldenable = 1;
            wp->options.p_foldminlines = 1;
            wp->options.p_foldignore = const_cast<char_u *>(U("#"));
            wp->options.p_foldmarker = const_cast<char_u *>(U("{{{,}}}"));
        }
    }
    void TearDown() override
    {
        for (window_rec *wp : {&win, &other})
            fold_discard_all(wp);
        scratch_buffer_close(buf);
        syn_state_forget();
    }
    int pick(int n) { return (int)(rng() % (unsigned)n); }

    std::string random_line(const std::vector<const char *> &parts)
    {
        std::string s(pick(4) * 2, ' ');
        int n = pick(3);
        for (int i = 0; i < n; ++i) {
            s += parts[(size_t)pick((int)parts.size())];
            s += ' ';
        }
        return s;
    }

    // One random change, reported as the editor reports it.
    void edit(const std::vector<const char *> &parts)
    {
        scratch_random_edit(buf, &win, [this](int n) { return pick(n); },
                            [&]() { return random_line(parts); }, 3, 2);
        syn_cache_invalidate_changes(buf);
        buf->changed_valid = 0;
    }

    // Random edits with folds opened and closed in between: after each the
    // window updated around the changes has the folds of a full reading.
    void run_edits(const char *method, const std::vector<const char *> &parts, int edits)
    {
        std::vector<std::string> text;
        for (int i = 0; i < 300; ++i)
            text.push_back(random_line(parts));
        ml_set_line(1, const_cast<char_u *>(U(text[0].c_str())), 1);
        for (size_t i = 1; i < text.size(); ++i)
            ml_insert_line((linenr_t)i, const_cast<char_u *>(U(text[i].c_str())), 0, 0);
        ++buf->changedtick;
        int32_t saved_report = opt_global.p_report;
        opt_global.p_report = 100000;
        for (window_rec *wp : {&win, &other}) {
            wp->options.p_foldmethod = const_cast<char_u *>(U(method));
            fold_mark_win_stale(wp);
            fold_update_if_invalid(wp);
        }
        current_window = &win;
        for (int e = 1; e <= edits; ++e) {
            edit(parts);
            if (pick(4) == 0) {
                linenr_t l = 1 + pick((int)buf->line_store.line_count);
                int done = 0;
                fold_set_open_in_win(l, pick(2), &done, 0, &win);
            }
            fold_update_if_invalid(&win);
            other.folds_stale = 1;
            fold_update_if_invalid(&other);
            ASSERT_EQ(fold_shape(&win.folds, 0), fold_shape(&other.folds, 0))
                << method << ", edit " << e << ", " << buf->line_store.line_count << " lines";
        }
        // building every fold again keeps the open and closed ones
        std::string kept = fold_shape(&win.folds, 0, true);
        EXPECT_NE(kept, "") << method;
        win.folds_stale = 1;
        fold_update_if_invalid(&win);
        EXPECT_EQ(fold_shape(&win.folds, 0, true), kept);
        opt_global.p_report = saved_report;
    }
};

TEST_F(FoldLevelsFixture, IndentFoldsFollowEdits)
{
    run_edits("indent", {"a", "b", "#", "", "", "c d"}, 600);
}

TEST_F(FoldLevelsFixture, MarkerFoldsFollowEdits)
{
    run_edits("marker", {"a", "{{{", "}}}", "{{{2", "}}}2", "{{{1", "b", "x}}}{{{"}, 600);
}

TEST_F(FoldLevelsFixture, ExprFoldsFollowEdits)
{
    win.options.p_foldexpr = const_cast<char_u *>(
        U("getline(v:lnum)=~'^$'?-1:getline(v:lnum)=~'{'?'a1':getline(v:lnum)=~'}'?'s1'"
          ":getline(v:lnum)=~'>'?'>2':getline(v:lnum)=~'<'?'<2':getline(v:lnum)=~'='?'=':indent(v:lnum)/2"));
    other.options.p_foldexpr = win.options.p_foldexpr;
    run_edits("expr", {"a", "{", "}", ">", "<", "=", "", ""}, 250);
}

TEST_F(FoldLevelsFixture, SyntaxFoldsFollowEdits)
{
    excmd_run_string(U("syn region tBlock start=/{/ end=/}/ contains=ALL fold"));
    excmd_run_string(U("syn region tCom start=+/\\*+ end=+\\*/+ contains=tBlock fold"));
    excmd_run_string(U("syn sync fromstart"));
    run_edits("syntax", {"a", "{", "}", "/*", "*/", "b"}, 300);
}

}  // namespace
