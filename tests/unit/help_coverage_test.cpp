// The shipped help covers the tables: every Ex command, option and built-in
// function has a help tag, each option's documented default is the one in
// the option table, and every link in the help names a tag.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/option.h"
#include "excmd/cmdtable.h"
#include "script/evalfunc.h"

namespace {

const std::string doc_dir = std::string(JUB_SOURCE_DIR) + "/runtime/doc/";

// The whole of a file; empty when it cannot be read.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream ss(text);
    while (std::getline(ss, line))
        lines.push_back(line);
    return lines;
}

// The tag names of the shipped tags file.
std::set<std::string> help_tags()
{
    std::set<std::string> tags;
    for (const std::string &line : split_lines(read_file(doc_dir + "tags")))
        tags.insert(line.substr(0, line.find('\t')));
    return tags;
}

// The help files named in the tags file.
std::set<std::string> help_files()
{
    std::set<std::string> files;
    for (const std::string &line : split_lines(read_file(doc_dir + "tags"))) {
        size_t a = line.find('\t');
        size_t b = line.find('\t', a + 1);
        std::string f = line.substr(a + 1, b - a - 1);
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".txt") == 0)
            files.insert(f);
    }
    return files;
}

TEST(HelpCoverage, EveryCommandOptionAndFunctionHasATag)
{
    const std::set<std::string> tags = help_tags();
    ASSERT_GT(tags.size(), 100u);
    std::vector<std::string> missing;
    for (int i = 0; i < EXCMD_COUNT; ++i) {
        // ":*" cannot be written between stars: the help lookup turns it into ":star"
        std::string tag = std::strcmp(excmd_table[i].name, "*") == 0 ? ":star" : std::string(":") + excmd_table[i].name;
        if (!tags.count(tag))
            missing.push_back(tag);
    }
    for (const opt_entry_rec *e = opt_table_initial(); e->name != nullptr; ++e) {
        if (!tags.count(std::string("'") + e->name + "'"))
            missing.push_back(std::string("'") + e->name + "'");
        if (e->short_name != nullptr && !tags.count(std::string("'") + e->short_name + "'"))
            missing.push_back(std::string("'") + e->short_name + "'");
    }
    for (int i = 0; i < evalfunc_table_size; ++i)
        if (!tags.count(std::string(evalfunc_table[i].name) + "()"))
            missing.push_back(std::string(evalfunc_table[i].name) + "()");
    std::string list;
    for (const std::string &m : missing)
        list += m + " ";
    EXPECT_TRUE(missing.empty()) << missing.size() << " without a help tag: " << list;
}

// A default as the option list writes it: on/off, a number, or a string in
// double quotes with control characters as "^X".
std::string render_default(const opt_entry_rec *e, const opt_default_u &d)
{
    if (e->flags & OPT_BOOL)
        return d.number ? "on" : "off";
    if (e->flags & OPT_NUM)
        return std::to_string(d.number);
    std::string s = "\"";
    for (const char *p = d.text != nullptr ? d.text : ""; *p != '\0'; ++p) {
        if (static_cast<unsigned char>(*p) < ' ') {
            s += '^';
            s += static_cast<char>(*p + '@');
        } else {
            s += *p;
        }
    }
    return s + "\"";
}

TEST(HelpCoverage, DocumentedDefaultsAreTheTableDefaults)
{
    const std::vector<std::string> lines = split_lines(read_file(doc_dir + "options.txt"));
    ASSERT_FALSE(lines.empty());
    int checked = 0;
    for (const opt_entry_rec *e = opt_table_initial(); e->name != nullptr; ++e) {
        // terminal codes come from the terminal description, not the table
        if (e->name[0] == 't' && e->name[1] == '_')
            continue;
        const std::string tag = std::string("*'") + e->name + "'*";
        const std::string head = std::string("'") + e->name + "'";
        size_t i = 0;
        while (i < lines.size() && lines[i].find(tag) == std::string::npos)
            ++i;
        ASSERT_LT(i, lines.size()) << "no entry for " << head;
        // the entry's heading: from the line after the tags to the scope line
        std::string heading;
        for (size_t j = i + 1; j < lines.size() && j < i + 4; ++j) {
            heading += lines[j] + " ";
            if (lines[j].find("global") != std::string::npos || lines[j].find("local to") != std::string::npos)
                break;
        }
        ASSERT_EQ(heading.compare(0, head.size(), head), 0) << "entry of " << head << " starts: " << heading;
        const std::string first = render_default(e, e->default_first);
        const std::string second = render_default(e, e->default_second);
        std::string want;
        if ((e->flags & OPT_FIRST_DEF) || first == second)
            want = "(default " + first + ")";
        else
            want = "(default " + second + "; with 'compatible': " + first + ")";
        EXPECT_NE(heading.find(want), std::string::npos) << head << " should say " << want << " in: " << heading;
        ++checked;
    }
    EXPECT_EQ(checked, OPT_OPTION_ROWS);
}

TEST(HelpCoverage, EveryLinkNamesATag)
{
    const std::set<std::string> tags = help_tags();
    std::vector<std::string> dangling;
    for (const std::string &file : help_files()) {
        int in_example = 0;
        for (const std::string &line : split_lines(read_file(doc_dir + file))) {
            // example blocks hold text as typed, not links
            if (in_example && !line.empty() && line[0] != ' ' && line[0] != '\t')
                in_example = 0;
            if (in_example)
                continue;
            if (line.size() >= 1 && line.back() == '>' && (line.size() == 1 || line[line.size() - 2] == ' '))
                in_example = 1;
            for (size_t p = line.find('|'); p != std::string::npos; p = line.find('|', p + 1)) {
                if (p > 0 && line[p - 1] != ' ' && line[p - 1] != '\t' && line[p - 1] != '(')
                    continue;
                size_t q = line.find('|', p + 1);
                if (q == std::string::npos)
                    break;
                std::string name = line.substr(p + 1, q - p - 1);
                if (name.empty() || name.find_first_of(" \t\"*") != std::string::npos)
                    continue;
                if (!tags.count(name))
                    dangling.push_back(file + ": |" + name + "|");
                p = q;
            }
        }
    }
    std::string list;
    for (const std::string &d : dangling)
        list += d + "\n";
    EXPECT_TRUE(dangling.empty()) << list;
}

}  // namespace
