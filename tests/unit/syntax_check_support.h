// Shared helpers of the tests that hold syntax scripts against a language's
// own tools: running a helper program, reading a file's lines, putting them
// into the test buffer, and the per-byte marks of both sides ("C", "S",
// "N" or "." for every byte of every line).
#pragma once

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "syntax/synengine.h"
#include "syntax/synintern.h"

// The directory of the unit tests' sources, with a "/" at the end.
inline std::string syncheck_here_dir()
{
    std::string f = __FILE__;
    return f.substr(0, f.rfind('/') + 1);
}

// What a shell command writes to its standard output.
inline std::string syncheck_run_output(const std::string &cmd)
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

// The lines of a text, without their line ends (a CR before the LF goes too).
inline std::vector<std::string> syncheck_split_lines(const std::string &all)
{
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

inline std::vector<std::string> syncheck_read_lines(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return syncheck_split_lines(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// Makes the lines the whole text of the buffer.
inline void syncheck_load(buffer_rec *buf, const std::vector<std::string> &lines)
{
    while (buf->line_store.line_count > 1)
        ml_remove_line(1, 0);
    ml_set_line(1, const_cast<char_u *>(U(lines.empty() ? "" : lines[0].c_str())), 1);
    for (size_t i = 1; i < lines.size(); ++i)
        ml_insert_line((linenr_t)i, const_cast<char_u *>(U(lines[i].c_str())), 0, 0);
    ++buf->changedtick;
}

// The mark of every byte from the syntax engine: kind() of the name of the
// group that colours it.
inline std::vector<std::string> syncheck_engine_marks(buffer_rec *buf, window_rec *win,
                                                      const std::function<char(const char *)> &kind)
{
    std::vector<std::string> out;
    for (linenr_t l = 1; l <= buf->line_store.line_count; ++l) {
        const char *text = (const char *)ml_get(buf, l, 0);
        std::string m;
        syn_start_at_line(l, win);
        for (int col = 0; text[col] != 0; ++col) {
            syn_attr_at_column(col, nullptr, nullptr);
            m += kind((const char *)hl_group_name_by_id(syntax_state.syn_cur_resolved_id));
        }
        out.push_back(m);
    }
    return out;
}

// The mark of every byte from a tool's "KIND line col endline endcol" lines.
inline std::vector<std::string> syncheck_tool_marks(const std::vector<std::string> &lines, const std::string &tokens)
{
    std::vector<std::string> want;
    for (const std::string &l : lines)
        want.push_back(std::string(l.size(), '.'));
    for (const std::string &t : syncheck_split_lines(tokens)) {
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
    return want;
}
