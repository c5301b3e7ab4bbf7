// The syntax engine on real code: a syntax script for Python strings and
// comments marks exactly the bytes that Python's own tokenizer reports as
// STRING and COMMENT tokens, over files of the Python library on this
// machine (files with f-strings are left out). Without Python the test is
// skipped. JUB_PYCHECK_ALL=1 takes every file instead of a sample and
// prints the differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "excmd/docmd.h"
#include "syntax_check_support.h"
#include "syntax_test_support.h"
#include "syntax/highlight.h"
#include "syntax/synengine.h"
#include "syntax/synintern.h"

namespace {

struct PythonSyntax : SyntaxBufferTest {
    void SetUp() override
    {
        SyntaxBufferTest::SetUp();
        if (HasFatalFailure())
            return;
        buf->p_synmaxcol = 0;
        std::ifstream script(syncheck_here_dir() + "python_strings.jub");
        std::string line;
        while (std::getline(script, line))
            if (!line.empty() && line[0] != '"')
                excmd_run_string(U(line.c_str()));
    }
    void load(const std::vector<std::string> &lines) { syncheck_load(buf, lines); }
    // "S", "C" or "." for every byte of every line, from the engine.
    std::vector<std::string> marks()
    {
        return syncheck_engine_marks(buf, &win, [](const char *n) {
            return strcmp(n, "pyString") == 0 ? 'S' : strcmp(n, "pyComment") == 0 ? 'C' : '.';
        });
    }
};

}  // namespace

TEST_F(PythonSyntax, StringsAndCommentsMatchTheTokenizer)
{
    std::string dir = syncheck_run_output("python3 -c 'import sysconfig; print(sysconfig.get_paths()[\"stdlib\"])' 2>/dev/null");
    while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r'))
        dir.pop_back();
    if (dir.empty())
        GTEST_SKIP() << "no Python on this machine";
    std::vector<std::string> files;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 3 && n.compare(n.size() - 3, 3, ".py") == 0 && n.find('\'') == std::string::npos)
                files.push_back(dir + "/" + n);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    int all = getenv("JUB_PYCHECK_ALL") != nullptr;
    size_t line_budget = all ? SIZE_MAX : 8000, lines_done = 0;
    int checked = 0, skipped = 0, differing = 0;
    for (size_t i = 0; i < files.size() && lines_done < line_budget; i += all ? 1 : 7) {
        std::string tokens = syncheck_run_output("python3 '" + syncheck_here_dir() + "python_tokens.py' '" + files[i] + "'");
        if (tokens.compare(0, 4, "SKIP") == 0) {
            ++skipped;
            continue;
        }
        std::vector<std::string> lines = syncheck_read_lines(files[i]);
        std::vector<std::string> want = syncheck_tool_marks(lines, tokens);
        load(lines);
        std::vector<std::string> got = marks();
        ++checked;
        lines_done += lines.size();
        for (size_t l = 0; l < want.size() && l < got.size(); ++l) {
            if (got[l] != want[l]) {
                ++differing;
                ADD_FAILURE() << files[i] << ":" << l + 1 << "\n  text " << lines[l] << "\n  want "
                              << want[l] << "\n  got  " << got[l];
                break;
            }
        }
    }
    if (all)
        printf("checked %d files (%zu lines), %d with f-strings left out, %d differing\n", checked, lines_done,
               skipped, differing);
    EXPECT_GT(checked, 3);
}
