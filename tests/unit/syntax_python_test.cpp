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
#include "syntax_test_support.h"
#include "syntax/highlight.h"
#include "syntax/synengine.h"
#include "syntax/synintern.h"

namespace {

std::string here_dir()
{
    std::string f = __FILE__;
    return f.substr(0, f.rfind('/') + 1);
}

std::string run_output(const std::string &cmd)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

std::vector<std::string> read_lines(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < all.size()) {
        size_t nl = all.find('\n', at);
        std::string l = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    return lines;
}

struct PythonSyntax : SyntaxBufferTest {
    void SetUp() override
    {
        SyntaxBufferTest::SetUp();
        if (HasFatalFailure())
            return;
        buf->p_synmaxcol = 0;
        std::ifstream script(here_dir() + "python_strings.jub");
        std::string line;
        while (std::getline(script, line))
            if (!line.empty() && line[0] != '"')
                excmd_run_string(U(line.c_str()));
    }
    void load(const std::vector<std::string> &lines)
    {
        while (buf->line_store.line_count > 1)
            ml_remove_line(1, 0);
        ml_set_line(1, const_cast<char_u *>(U(lines.empty() ? "" : lines[0].c_str())), 1);
        for (size_t i = 1; i < lines.size(); ++i)
            ml_insert_line((linenr_t)i, const_cast<char_u *>(U(lines[i].c_str())), 0, 0);
        ++buf->changedtick;
    }
    // "S", "C" or "." for every byte of every line, from the engine.
    std::vector<std::string> marks()
    {
        std::vector<std::string> out;
        for (linenr_t l = 1; l <= buf->line_store.line_count; ++l) {
            const char *text = (const char *)ml_get(buf, l, 0);
            std::string m;
            syn_start_at_line(l, &win);
            for (int col = 0; text[col] != 0; ++col) {
                syn_attr_at_column(col, nullptr, nullptr);
                const char *n = (const char *)hl_group_name_by_id(syn_cur_resolved_id);
                m += strcmp(n, "pyString") == 0 ? 'S' : strcmp(n, "pyComment") == 0 ? 'C' : '.';
            }
            out.push_back(m);
        }
        return out;
    }
};

}  // namespace

TEST_F(PythonSyntax, StringsAndCommentsMatchTheTokenizer)
{
    std::string dir = run_output("python3 -c 'import sysconfig; print(sysconfig.get_paths()[\"stdlib\"])' 2>/dev/null");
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
        std::string tokens = run_output("python3 '" + here_dir() + "python_tokens.py' '" + files[i] + "'");
        if (tokens.compare(0, 4, "SKIP") == 0) {
            ++skipped;
            continue;
        }
        std::vector<std::string> lines = read_lines(files[i]);
        std::vector<std::string> want;
        for (const std::string &l : lines)
            want.push_back(std::string(l.size(), '.'));
        size_t at = 0;
        while (at < tokens.size()) {
            size_t nl = tokens.find('\n', at);
            std::string t = tokens.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            at = nl == std::string::npos ? tokens.size() : nl + 1;
            char kind;
            int sl, sc, el, ec;
            if (sscanf(t.c_str(), "%c %d %d %d %d", &kind, &sl, &sc, &el, &ec) != 5)
                continue;
            for (int l = sl; l <= el && l <= (int)want.size(); ++l) {
                int from = l == sl ? sc : 0, to = l == el ? ec : (int)want[(size_t)l - 1].size();
                for (int c = from; c < to && c < (int)want[(size_t)l - 1].size(); ++c)
                    want[(size_t)l - 1][(size_t)c] = kind;
            }
        }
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
