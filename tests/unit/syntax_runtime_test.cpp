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

// What the shell script has open at the end of the buffer's line l: the
// character that closes the innermost quote, substitution, parenthesis or
// here-document (as tests/unit/sh_open_lines.bash names them), or '.' for
// none; *in_backquotes tells whether a backquoted command is open at all.
static char sh_open_at_end(buffer_rec *buf, window_rec *win, linenr_t l, int *in_backquotes)
{
    const char *text = (const char *)ml_get(buf, l, 0);
    syn_start_at_line(l, win);
    syn_attr_at_column((int)strlen(text), nullptr, nullptr);   // past the end, where "$" ends items
    char kind = '.';
    *in_backquotes = 0;
    for (int k = 0; k < syntax_state.syn_state_stack.count; ++k) {
        const syn_state_item_rec *si = syn_stack_item(k);
        std::string name = (const char *)hl_group_name_by_id(si->group);
        char start = ((const char *)ml_get(buf, si->match_line, 0))[si->match_col];
        if (name == "shDQString")
            kind = start == '$' ? '\'' : '"';
        else if (name == "shSQString")
            kind = '\'';
        else if (name == "shSubst")
            kind = start == '`' ? '`' : ')';
        else if (name == "shArith" || name == "shParen")
            kind = ')';
        else if (name == "shParam")
            kind = '}';
        else if (name == "shHereDoc")
            kind = 'H';
        *in_backquotes |= kind == '`';
    }
    return kind;
}

// The shell script against bash: at the end of every line of a shell
// script bash, having read the script up to there, is inside a quote, a
// substitution or a here-document, or not. Where bash names a quote or a
// here-document, the script must have the same one open innermost; where
// it names a substitution or a parenthesis, one of those; where it names
// none, the script must have no quote or here-document open (a "$(...)"
// may be: bash names no substitution whose innermost open part is an
// "if"). bash reads a backquoted command whole before it parses it, so it
// names the backquote where the script has a quote of the command open. A
// region that runs on where bash closed it colours the rest of the file as
// a string.
TEST_F(RuntimeSyntax, ShellQuotesOpenAtLineEndsMatchBash)
{
    // Shell scripts: those of the system's commands, start-up scripts and
    // shared files, and always a sample of the constructs the script once
    // got wrong and those of the system's scripts with one of them (a
    // backquoted command with escaped double quotes inside a double-quoted
    // string).
    const char *scripts =
        "{ find /usr/bin /usr/sbin /etc/init.d -maxdepth 1 -type f; find /usr/share -mindepth 2 -maxdepth 2 -type f"
        " -name '*.sh'; } 2>/dev/null | xargs -d '\\n' awk 'FNR == 1 { if ($0 ~ /^#! ?\\/(usr\\/)?bin\\/(env )?(ba|da)?sh"
        "([ \\t]|$)/) print FILENAME; nextfile }' 2>/dev/null";
    std::vector<std::string> files = syncheck_split_lines(syncheck_run_output(std::string(scripts) + " | sort"));
    if (syncheck_run_output("bash -c 'echo ok' 2>/dev/null") != "ok\n")
        GTEST_SKIP() << "no bash on this machine";
    std::vector<std::string> chosen = syncheck_split_lines(syncheck_run_output(
        std::string(scripts) + " | xargs -d '\\n' grep -lE '\"[^\"`]*`[^`]*\\\\\"' 2>/dev/null | head -3"));
    chosen.insert(chosen.begin(), syncheck_here_dir() + "sh_quotes_sample.sh");
    size_t always = chosen.size();
    int all = getenv("JUB_SYNCHECK_ALL") != nullptr;
    size_t step = all ? 1 : std::max<size_t>(1, files.size() / 8);
    for (size_t i = 0; i < files.size(); i += step)
        if (std::find(chosen.begin(), chosen.end(), files[i]) == chosen.end())
            chosen.push_back(files[i]);
    load_script("sh");
    size_t budget = all ? SIZE_MAX : 800, lines_done = 0, lines_agree = 0, always_lines = 0, always_agree = 0;
    int checked = 0;
    for (size_t i = 0; i < chosen.size() && (i < always || lines_done - always_lines < budget); ++i) {
        if (chosen[i].find('\'') != std::string::npos)
            continue;
        std::string tokens =
            syncheck_run_output("bash '" + syncheck_here_dir() + "sh_open_lines.bash' '" + chosen[i] + "' 2>/dev/null");
        if (tokens.compare(0, 6, "LINES ") != 0)
            continue;
        std::vector<std::string> lines = syncheck_read_lines(chosen[i]);
        std::vector<char> want(lines.size() + 1, '.');
        for (const std::string &t : syncheck_split_lines(tokens)) {
            size_t l;
            char c;
            if (sscanf(t.c_str(), "O %zu %c", &l, &c) == 2 && l <= lines.size())
                want[l] = c;
        }
        syncheck_load(buf, lines);
        ++checked;
        for (size_t l = 1; l <= lines.size(); ++l) {
            int in_backquotes;
            char got = sh_open_at_end(buf, &win, (linenr_t)l, &in_backquotes);
            int agree = want[l] == '.' ? std::strchr("\"'`H", got) == nullptr
                        : want[l] == ')' || want[l] == '}' ? got == ')' || got == '}'
                        : want[l] == '`'                   ? in_backquotes
                                                           : got == want[l];
            ++lines_done;
            always_lines += i < always;
            if (agree) {
                ++lines_agree;
                always_agree += i < always;
            } else if (getenv("JUB_SYNCHECK_SHOW") != nullptr) {
                printf("%s:%zu: bash %c, syntax %c\n  %s\n", chosen[i].c_str(), l, want[l], got, lines[l - 1].c_str());
            }
        }
    }
    double share = lines_done ? (double)lines_agree / (double)lines_done : 0;
    printf("sh: %d files, %zu line ends, %zu agree (%.2f%%)\n", checked, lines_done, lines_agree, 100 * share);
    ASSERT_GT(checked, 0);
    EXPECT_EQ(always_agree, always_lines) << "the chosen files: " << always_agree << " of " << always_lines << " agree";
    EXPECT_GE(share, 0.99) << lines_agree << " of " << lines_done << " line ends agree";
}

TEST_F(RuntimeSyntax, CCommentsLiteralsAndNumbersMatchTheCompilersLexer) { check(languages[0], 2500, 0.99); }

TEST_F(RuntimeSyntax, PythonStringsCommentsAndNumbersMatchTokenize) { check(languages[1], 2500, 0.995); }

TEST_F(RuntimeSyntax, JsonStringsAndNumbersMatchTheJsonModule) { check(languages[2], 2500, 0.999); }

TEST_F(RuntimeSyntax, YamlStringsAndKeysMatchTheYamlScanner) { check(languages[3], 2500, 0.99); }
