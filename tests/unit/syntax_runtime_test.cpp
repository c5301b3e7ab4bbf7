// The syntax scripts of runtime/syntax/ against the languages' own tools:
// the bytes the C, Python, JSON and YAML scripts mark as comments, strings,
// numbers and keys are compared with what clang's raw lexer, Python's
// tokenize module, Python's json module and PyYAML's scanner report
// (tests/unit/syntax_tokens.py), over files found on this machine: a
// sample of them, and the files that hold a construct a script once got
// wrong. By default a sample is checked and
// must agree on nearly every line; the agreement figures are printed, and
// JUB_SYNCHECK_ALL=1 takes every file (JUB_SYNCHECK_SHOW=1 also prints each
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
#include "syntax_check_support.h"
#include "syntax_test_support.h"
#include "syntax/highlight.h"
#include "syntax/synengine.h"
#include "syntax/synintern.h"

namespace {

// One language: its script, the tool's name for it, where its files are and
// how the script's group names map to the tool's kinds.
struct language_rec {
    const char *name;         // "c", "python", "json", "yaml"
    const char *script;       // runtime/syntax/NAME.jub
    const char *find_files;   // shell command listing files, one a line (sampled)
    const char *find_always;  // shell command listing files checked besides the sample
    const char *comment_groups, *string_groups, *number_groups, *key_groups;   // "|"-separated names
};

const language_rec languages[] = {
    {"c", "c",
     "ls /usr/include/*.h /usr/share/doc/*/examples/*.c 2>/dev/null",
     // Headers with a comment that starts on a #define line and ends on a later one.
     "grep -lP '^\\s*#\\s*define.*/\\*((?!\\*/).)*$' /usr/include/*.h 2>/dev/null | head -4",
     "|cComment|cCommentL|cTodo|", "|cString|cCharacter|cStrEsc|cStrFormat|cIncluded|", "|cNumber|cFloat|", "|"},
    {"python", "python",
     "python3 -c 'import sysconfig,glob; print(\"\\n\".join(sorted(glob.glob(sysconfig.get_paths()[\"stdlib\"] + \"/*.py\"))))' 2>/dev/null",
     "true",
     "|pythonComment|pythonTodo|", "|pythonString|pythonRawString|pythonStrEsc|", "|pythonNumber|pythonFloat|", "|"},
    {"json", "json",
     "find /usr/share /usr/lib -xdev -name '*.json' -size -200k 2>/dev/null | sort",
     "true",
     "|", "|jsonString|jsonStringKey|jsonStrEsc|jsonStrEscError|", "|jsonNumber|", "|"},
    // PyYAML reports no comments: they are not compared.
    {"yaml", "yaml",
     "find /usr/share /usr/lib /etc -xdev \\( -name '*.yaml' -o -name '*.yml' \\) -size -100k 2>/dev/null | sort",
     // The scanner's own example of every construct; files with apostrophes
     // in plain scalars and with block scalars.
     "ls /usr/share/doc/python3-yaml/examples/*/*.yaml 2>/dev/null; find /usr/share /usr/lib /etc -xdev \\( -name '*.yaml' -o -name '*.yml' \\) -size -100k 2>/dev/null | sort"
     " | xargs -d '\\n' grep -lE \"^[^#'\\\"]*: [^#'\\\"]*[a-z]'[a-z]|: [|>][-+]?$\" 2>/dev/null | head -4",
     "|", "|yamlString|yamlFlowString|yamlStrEsc|yamlBlockString|", "|", "|yamlKey|yamlFlowKey|"},
};

struct RuntimeSyntax : SyntaxBufferTest {
    void load_script(const char *name)
    {
        buf->p_synmaxcol = 0;
        std::string cmd = "source " + syncheck_here_dir() + "../../runtime/syntax/" + name + ".jub";
        excmd_run_string(U(cmd.c_str()));
    }
    // "C", "S", "N", "K" or "." for every byte of every line, from the engine.
    std::vector<std::string> marks(const language_rec &lang)
    {
        return syncheck_engine_marks(buf, &win, [&lang](const char *name) {
            std::string n = std::string("|") + name + "|";
            return std::strstr(lang.comment_groups, n.c_str())  ? 'C'
                   : std::strstr(lang.string_groups, n.c_str()) ? 'S'
                   : std::strstr(lang.number_groups, n.c_str()) ? 'N'
                   : std::strstr(lang.key_groups, n.c_str())    ? 'K'
                                                                : '.';
        });
    }
    // Checks the files of a language; returns the share of lines that agree.
    void check(const language_rec &lang, size_t line_budget, double least)
    {
        int all = getenv("JUB_SYNCHECK_ALL") != nullptr;
        int show = getenv("JUB_SYNCHECK_SHOW") != nullptr;
        std::vector<std::string> files = syncheck_split_lines(syncheck_run_output(lang.find_files));
        if (files.empty())
            GTEST_SKIP() << "no " << lang.name << " files or no tool on this machine";
        load_script(lang.script);
        if (all)
            line_budget = SIZE_MAX;
        size_t lines_done = 0, lines_agree = 0, bytes_marked = 0, bytes_agree = 0;
        int checked = 0, skipped = 0;
        size_t step = all ? 1 : std::max<size_t>(1, files.size() / 6);
        // The files always checked come first and do not count against the
        // budget of the sample.
        std::vector<std::string> chosen = syncheck_split_lines(syncheck_run_output(lang.find_always));
        size_t always = chosen.size();
        for (size_t i = 0; i < files.size(); i += step)
            if (std::find(chosen.begin(), chosen.begin() + (long)always, files[i]) == chosen.begin() + (long)always)
                chosen.push_back(files[i]);
        files = chosen;
        size_t always_lines = 0, always_agree = 0;
        for (size_t i = 0; i < files.size() && (i < always || lines_done - always_lines < line_budget); ++i) {
            if (files[i].find('\'') != std::string::npos)
                continue;
            std::string tokens =
                syncheck_run_output("python3 '" + syncheck_here_dir() + "syntax_tokens.py' " + lang.name + " '" + files[i] + "' 2>/dev/null");
            if (tokens.empty() || tokens.compare(0, 4, "SKIP") == 0) {
                ++skipped;
                continue;
            }
            std::vector<std::string> lines = syncheck_read_lines(files[i]);
            std::vector<std::string> want = syncheck_tool_marks(lines, tokens);
            syncheck_load(buf, lines);
            std::vector<std::string> got = marks(lang);
            ++checked;
            for (size_t l = 0; l < want.size() && l < got.size(); ++l) {
                ++lines_done;
                for (size_t c = 0; c < want[l].size(); ++c)
                    if (want[l][c] != '.' || got[l][c] != '.') {
                        ++bytes_marked;
                        bytes_agree += want[l][c] == got[l][c];
                    }
                always_lines += i < always;
                if (got[l] == want[l]) {
                    ++lines_agree;
                    always_agree += i < always;
                }
                else if (show)
                    printf("%s:%zu\n  text %s\n  want %s\n  got  %s\n", files[i].c_str(), l + 1, lines[l].c_str(),
                           want[l].c_str(), got[l].c_str());
            }
        }
        double share = lines_done ? (double)lines_agree / (double)lines_done : 0;
        printf("%s: %d files (%d left out), %zu lines, %zu agree (%.2f%%); %zu marked bytes, %zu agree (%.2f%%)\n",
                   lang.name, checked, skipped, lines_done, lines_agree, 100 * share, bytes_marked, bytes_agree,
                   bytes_marked ? 100.0 * (double)bytes_agree / (double)bytes_marked : 0);
        ASSERT_GT(checked, 0) << lang.name;
        // The files chosen for a construct the script once got wrong must
        // agree as closely as the best of the sample.
        EXPECT_GE((double)always_agree, 0.999 * (double)always_lines)
            << lang.name << ": " << always_agree << " of " << always_lines << " lines of the chosen files agree";
        EXPECT_GE(share, least) << lang.name << ": " << lines_agree << " of " << lines_done << " lines agree";
    }
};

}  // namespace

TEST_F(RuntimeSyntax, CCommentsLiteralsAndNumbersMatchTheCompilersLexer) { check(languages[0], 2500, 0.99); }

TEST_F(RuntimeSyntax, PythonStringsCommentsAndNumbersMatchTokenize) { check(languages[1], 2500, 0.995); }

TEST_F(RuntimeSyntax, JsonStringsAndNumbersMatchTheJsonModule) { check(languages[2], 2500, 0.999); }

TEST_F(RuntimeSyntax, YamlStringsAndKeysMatchTheYamlScanner) { check(languages[3], 2500, 0.99); }
