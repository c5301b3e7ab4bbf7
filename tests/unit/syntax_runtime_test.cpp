// The syntax scripts of runtime/syntax/ against the languages' own tools:
// the bytes the C, Python and JSON scripts mark as comments, strings and
// numbers are compared with what clang's raw lexer, Python's tokenize
// module and Python's json module report (tests/unit/syntax_tokens.py),
// over files found on this machine. By default a sample is checked and
// must agree on nearly every line; JUB_SYNCHECK_ALL=1 takes every file and
// prints the agreement figures (JUB_SYNCHECK_SHOW=1 also prints each
// differing line). Without python3 or clang a language is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::vector<std::string> split_lines(const std::string &all)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < all.size()) {
        size_t nl = all.find('\n', at);
        lines.push_back(all.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    return lines;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One language: its script, the tool's name for it, where its files are and
// how the script's group names map to the tool's kinds.
struct language_rec {
    const char *name;         // "c", "python", "json"
    const char *script;       // runtime/syntax/NAME.jub
    const char *find_files;   // shell command listing files, one a line
    const char *comment_groups, *string_groups, *number_groups;   // "|"-separated names
};

const language_rec languages[] = {
    {"c", "c",
     "ls /usr/include/*.h /usr/share/doc/*/examples/*.c 2>/dev/null",
     "|cComment|cCommentL|cTodo|", "|cString|cCharacter|cStrEsc|cStrFormat|cIncluded|", "|cNumber|cFloat|"},
    {"python", "python",
     "python3 -c 'import sysconfig,glob; print(\"\\n\".join(sorted(glob.glob(sysconfig.get_paths()[\"stdlib\"] + \"/*.py\"))))' 2>/dev/null",
     "|pythonComment|pythonTodo|", "|pythonString|pythonRawString|pythonStrEsc|", "|pythonNumber|pythonFloat|"},
    {"json", "json",
     "find /usr/share /usr/lib -xdev -name '*.json' -size -200k 2>/dev/null | sort",
     "|", "|jsonString|jsonStringKey|jsonStrEsc|jsonStrEscError|", "|jsonNumber|"},
};

struct RuntimeSyntax : SyntaxBufferTest {
    void load_script(const char *name)
    {
        buf->p_synmaxcol = 0;
        std::string cmd = "source " + here_dir() + "../../runtime/syntax/" + name + ".jub";
        excmd_run_string(U(cmd.c_str()));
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
    // "C", "S", "N" or "." for every byte of every line, from the engine.
    std::vector<std::string> marks(const language_rec &lang)
    {
        std::vector<std::string> out;
        for (linenr_t l = 1; l <= buf->line_store.line_count; ++l) {
            const char *text = (const char *)ml_get(buf, l, 0);
            std::string m;
            syn_start_at_line(l, &win);
            for (int col = 0; text[col] != 0; ++col) {
                syn_attr_at_column(col, nullptr, nullptr);
                std::string n = std::string("|") + (const char *)hl_group_name_by_id(syn_cur_resolved_id) + "|";
                m += std::strstr(lang.comment_groups, n.c_str()) ? 'C'
                     : std::strstr(lang.string_groups, n.c_str()) ? 'S'
                     : std::strstr(lang.number_groups, n.c_str()) ? 'N'
                                                                  : '.';
            }
            out.push_back(m);
        }
        return out;
    }
    // Checks the files of a language; returns the share of lines that agree.
    void check(const language_rec &lang, size_t line_budget, double least)
    {
        int all = getenv("JUB_SYNCHECK_ALL") != nullptr;
        int show = getenv("JUB_SYNCHECK_SHOW") != nullptr;
        std::vector<std::string> files = split_lines(run_output(lang.find_files));
        if (files.empty())
            GTEST_SKIP() << "no " << lang.name << " files or no tool on this machine";
        load_script(lang.script);
        if (all)
            line_budget = SIZE_MAX;
        size_t lines_done = 0, lines_agree = 0, bytes_marked = 0, bytes_agree = 0;
        int checked = 0, skipped = 0;
        size_t step = all ? 1 : std::max<size_t>(1, files.size() / 12);
        for (size_t i = 0; i < files.size() && lines_done < line_budget; i += step) {
            if (files[i].find('\'') != std::string::npos)
                continue;
            std::string tokens =
                run_output("python3 '" + here_dir() + "syntax_tokens.py' " + lang.name + " '" + files[i] + "' 2>/dev/null");
            if (tokens.empty() || tokens.compare(0, 4, "SKIP") == 0) {
                ++skipped;
                continue;
            }
            std::vector<std::string> lines = split_lines(read_file(files[i]));
            std::vector<std::string> want;
            for (const std::string &l : lines)
                want.push_back(std::string(l.size(), '.'));
            for (const std::string &t : split_lines(tokens)) {
                char kind;
                int sl, sc, el, ec;
                if (sscanf(t.c_str(), "%c %d %d %d %d", &kind, &sl, &sc, &el, &ec) != 5)
                    continue;
                for (int l = sl; l <= el && l <= (int)want.size(); ++l) {
                    std::string &w = want[(size_t)l - 1];
                    int from = l == sl ? sc : 0, to = l == el ? ec : (int)w.size();
                    for (int c = from; c < to && c < (int)w.size(); ++c)
                        w[(size_t)c] = kind;
                }
            }
            load(lines);
            std::vector<std::string> got = marks(lang);
            ++checked;
            for (size_t l = 0; l < want.size() && l < got.size(); ++l) {
                ++lines_done;
                for (size_t c = 0; c < want[l].size(); ++c)
                    if (want[l][c] != '.' || got[l][c] != '.') {
                        ++bytes_marked;
                        bytes_agree += want[l][c] == got[l][c];
                    }
                if (got[l] == want[l])
                    ++lines_agree;
                else if (show)
                    printf("%s:%zu\n  text %s\n  want %s\n  got  %s\n", files[i].c_str(), l + 1, lines[l].c_str(),
                           want[l].c_str(), got[l].c_str());
            }
        }
        double share = lines_done ? (double)lines_agree / (double)lines_done : 0;
        if (all)
            printf("%s: %d files (%d left out), %zu lines, %zu agree (%.2f%%); %zu marked bytes, %zu agree (%.2f%%)\n",
                   lang.name, checked, skipped, lines_done, lines_agree, 100 * share, bytes_marked, bytes_agree,
                   bytes_marked ? 100.0 * (double)bytes_agree / (double)bytes_marked : 0);
        ASSERT_GT(checked, 0) << lang.name;
        EXPECT_GE(share, least) << lang.name << ": " << lines_agree << " of " << lines_done << " lines agree";
    }
};

}  // namespace

TEST_F(RuntimeSyntax, CCommentsLiteralsAndNumbersMatchTheCompilersLexer) { check(languages[0], 2500, 0.99); }

TEST_F(RuntimeSyntax, PythonStringsCommentsAndNumbersMatchTokenize) { check(languages[1], 2500, 0.995); }

TEST_F(RuntimeSyntax, JsonStringsAndNumbersMatchTheJsonModule) { check(languages[2], 2500, 0.999); }
