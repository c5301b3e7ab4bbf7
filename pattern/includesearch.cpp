// Searching through included files: the current buffer is read from a start
// line and every file an 'include' line names (found along 'path') is read
// in turn, depth first, each file once.  The matches of a keyword, a
// pattern or a 'define' line are listed, jumped to or given to Insert-mode
// completion; ":checkpath" lists the included files instead.
#include "pattern/includesearch.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fname_cursor.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/complete.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "excmd/docmd.h"
#include "excmd/tags.h"
#include "pattern/regexp.h"
#include "pattern/search.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"
#include "storage/mark.h"

// Levels of the file stack at first; the stack doubles when it is full.
constexpr int INCL_STACK_START = 50;
// A line of an included file is read up to this many bytes.
constexpr int INCL_LINE_MAX = 512;
// Room for a completed word with the words joined after it.
constexpr int INCL_WORD_MAX = 1025;

// One level of the file stack, or a file searched before.
struct incl_file_rec {
    FILE *fp;          // open while the level is live
    char_u *name;      // as found along 'path'
    char_u *full;      // the full name, to know a file again
    linenr_t lnum;     // the line last read
    int16_t matched;   // a match was found in it (check-path: it was listed)
};

// The state of one search.
struct incl_scan_rec {
    int kind, action, whole, skip_comments, dir;
    int32_t count;
    const char_u *text;   // the keyword (definitions, completion)
    int len;
    regmatch_rec keyword, incl, def;
    int incl_has_zs;      // the file name is what "\zs" starts
    incl_file_rec *files;
    int size;             // levels allocated
    int depth;            // the live level read; -1 the buffer itself
    int old_files;        // the files searched before are files[old_files..size)
    linenr_t lnum, end;   // the buffer line and the last one searched
    char_u *buf;          // a line of an included file
    const char_u *line;   // the line examined
    int shown;            // something was listed
    int match_count;      // matches listed (show-all)
    const char_u *prev_name;   // file of the previous match listed
    int prev_valid;       // prev_name is set
    int found;            // a match was taken
    int stop;             // the search ends
    int cont_line;        // the next line was read already (continued word)
    int sol;              // completion wants lines starting with the text
};

// The pattern of a buffer-local option, or its global value.
static const char_u *local_or_global(const char_u *local, const char_u *global)
{
    return local != nullptr && *local != '\0' ? local : global;
}

// The full name of the file the current line came from (names found
// beside it are relative to it).
static const char_u *scan_file_name(incl_scan_rec *st)
{
    return st->depth < 0 ? current_buffer->full_name : st->files[st->depth].full;
}

// Makes room for level depth + 1; forgets the oldest file searched before
// when the stack cannot grow.  FAIL when nothing could be done.
static int stack_make_room(incl_scan_rec *st)
{
    if (st->depth + 1 < st->old_files)
        return OK;
    size_t new_size = mem_size_mul(static_cast<size_t>(st->size), 2);
    auto *grown = new_size == 0 ? nullptr
                                : static_cast<incl_file_rec *>(lalloc_zeroed(new_size * sizeof(incl_file_rec), 0));
    if (grown != nullptr) {
        int moved = st->size - st->old_files;
        std::memcpy(grown, st->files, static_cast<size_t>(st->depth + 1) * sizeof(incl_file_rec));
        std::memcpy(grown + new_size - moved, st->files + st->old_files,
                    static_cast<size_t>(moved) * sizeof(incl_file_rec));
        mem_free(st->files);
        st->files = grown;
        st->old_files = static_cast<int>(new_size) - moved;
        st->size = static_cast<int>(new_size);
        return OK;
    }
    if (st->old_files >= st->size)
        return FAIL;
    // the oldest file searched before is the last entry
    incl_file_rec *oldest = &st->files[st->size - 1];
    mem_free(oldest->name);
    mem_free(oldest->full);
    std::memmove(st->files + st->old_files + 1, st->files + st->old_files,
                 static_cast<size_t>(st->size - 1 - st->old_files) * sizeof(incl_file_rec));
    ++st->old_files;
    return OK;
}

// The level (live or searched before) holding the file, or -1.
static int stack_find(incl_scan_rec *st, const char_u *full)
{
    for (int i = 0; i < st->size; ++i) {
        if (i > st->depth && i < st->old_files)
            continue;
        if (st->files[i].full != nullptr && path_name_compare(st->files[i].full, full) == 0)
            return i;
    }
    return -1;
}

// Starts the message area for a list, or a new line when something is on it.
static void list_new_line(incl_scan_rec *st)
{
    if (st->shown) {
        msg_put_char('\n');
    } else {
        st->shown = 1;
        if (msg_state.msg_quiet_level == 0) {
            msg_begin();
            msg_clear_to_end();
        }
    }
}

// The text an 'include' line names when no file was found: the first run
// of file-name characters after the match, with the double quote or the
// angle brackets around it, or else the whole rest of the line.
static void include_text(const char_u *p, const char_u **start, int *len)
{
    const char_u *q = p;
    while (*q != '\0' && !char_is_fname(*q))
        ++q;
    if (*q == '\0') {
        *start = p;
        *len = static_cast<int>(std::strlen(reinterpret_cast<const char *>(p)));
        return;
    }
    const char_u *e = q;
    while (char_is_fname(*e))
        ++e;
    if (q > p && (q[-1] == '"' || q[-1] == '<')) {
        int close = q[-1] == '"' ? '"' : '>';
        --q;
        if (*e == close)
            ++e;
    }
    *start = q;
    *len = static_cast<int>(e - q);
}

// A line of ":checkpath": the title first, the levels not listed yet, then
// the included name.
static void checkpath_list(incl_scan_rec *st, const char_u *name, const char_u *after, int already)
{
    if (!st->shown) {
        list_new_line(st);
        msg_put_title(reinterpret_cast<const char_u *>(
            st->action == INCL_SHOW_ALL ? "--- Included files in path ---" : "--- Included files not found in path ---"));
    }
    for (int i = 0; i <= st->depth; ++i) {
        if (st->files[i].matched)
            continue;
        msg_put_char('\n');
        for (int k = 0; k < i; ++k)
            msg_put_str("  ");
        msg_put_path_home(st->files[i].name);
        msg_put_str(" -->");
        st->files[i].matched = 1;
    }
    msg_put_char('\n');
    for (int k = 0; k <= st->depth; ++k)
        msg_put_str("  ");
    if (name != nullptr) {
        msg_put_path_home_attr(name, hl_attr_directory);
    } else {
        const char_u *s;
        int n;
        include_text(after, &s, &n);
        msg_put_str_len_attr(n, hl_attr_directory, s);
        if (st->action == INCL_SHOW_ALL)
            msg_put_str(already ? "  (Already listed)" : "  NOT FOUND");
    }
    term_flush_output();
}

// Looks up the file an include line names (the 'include' pattern has just
// matched line): lists it for ":checkpath" and makes the file the next
// level when it is new.
static void include_line_lookup(incl_scan_rec *st, const char_u *line)
{
    const char_u *rel = scan_file_name(st);
    int options = FNAME_IN_PATH | FNAME_INCL | FNAME_REL | FNAME_EXP;
    char_u *name;
    if (st->incl_has_zs)
        name = fname_find_in_path(static_cast<int>(st->incl.end_ptr[0] - st->incl.start_ptr[0]), options, rel, 1,
                                  st->incl.start_ptr[0]);
    else
        name = fname_at_position(static_cast<colnr_t>(st->incl.end_ptr[0] - line), options, nullptr, rel, 1, line);

    int already = 0;
    char_u *full = nullptr;
    if (name != nullptr) {
        full = path_full_copy(1, name);
        int i = full != nullptr ? stack_find(st, full) : -1;
        if (i >= 0 || full == nullptr) {
            already = 1;
            if (st->action == INCL_SHOW_ALL && st->kind != INCL_CHECK_PATH && i >= 0 && st->files[i].matched) {
                list_new_line(st);
                msg_put_path_home_attr(name, hl_attr_directory);
                msg_put_str(" (includes previously listed match)");
                st->prev_valid = 0;
            }
            mem_free(name);
            mem_free(full);
            name = full = nullptr;
        }
    }

    if (st->kind == INCL_CHECK_PATH && (st->action == INCL_SHOW_ALL || (name == nullptr && !already))) {
        const char_u *after = st->incl_has_zs ? st->incl.start_ptr[0] : st->incl.end_ptr[0];
        checkpath_list(st, name, after, already);
    }
    if (name == nullptr)
        return;

    FILE *fp = std::fopen(reinterpret_cast<const char *>(name), "r");
    if (fp == nullptr || stack_make_room(st) == FAIL) {
        if (fp != nullptr)
            std::fclose(fp);
        mem_free(name);
        mem_free(full);
        return;
    }
    ++st->depth;
    JUB_ASSERT(st->depth < st->old_files && st->old_files <= st->size);
    incl_file_rec *f = &st->files[st->depth];
    f->fp = fp;
    f->name = name;
    f->full = full;
    f->lnum = 0;
    f->matched = 0;
    if (st->action == INCL_EXPAND) {
        char msg[300];
        std::snprintf(msg, sizeof msg, "Scanning included file: %s", reinterpret_cast<const char *>(name));
        compl_scan_note(msg);
    } else if (p_verbose >= 5) {
        char msg[INCL_LINE_MAX + 40];
        std::snprintf(msg, sizeof msg, "Searching included file %s", reinterpret_cast<const char *>(name));
        msg_show_verbose(reinterpret_cast<char_u *>(msg));
    }
}

// Handles a line the 'include' pattern matched: lists it for ":checkpath"
// and makes the file it names the next level when it is new.
static void handle_include_line(incl_scan_rec *st)
{
    // 'includeexpr' may read buffer lines: work on a copy of a buffer line
    char_u *copy = nullptr;
    if (st->depth < 0) {
        copy = str_dup(st->line);
        if (copy == nullptr || !regex_match_in_string(&st->incl, copy, 0)) {
            mem_free(copy);
            return;
        }
    }
    include_line_lookup(st, copy != nullptr ? copy : st->line);
    mem_free(copy);
}

// Whether the text starts with the keyword (a definition, or a line in
// start-of-line completion); with whole no keyword character may follow.
static int starts_with_keyword(incl_scan_rec *st, const char_u *p)
{
    if (std::strlen(reinterpret_cast<const char *>(p)) < static_cast<size_t>(st->len))
        return 0;
    for (int i = 0; i < st->len; ++i) {
        int a = p[i], b = st->text[i];
        if (opt_global.p_ic) {
            a = std::tolower(a);
            b = std::tolower(b);
        }
        if (a != b)
            return 0;
    }
    return !(st->whole && char_is_keyword(p[st->len]));
}

// Whether the keyword pattern matches from col on, giving the match start;
// with skip_comments a match inside a comment does not count.
static int keyword_matches(incl_scan_rec *st, colnr_t col, const char_u **startp)
{
    const char_u *line = st->line;
    if (!regex_match_in_string(&st->keyword, line, col))
        return 0;
    *startp = st->keyword.start_ptr[0];
    if (!st->skip_comments)
        return 1;
    int matched = 1;
    if ((line[0] != '#' || std::strncmp(reinterpret_cast<const char *>(skip_blanks(line + 1)), "define", 6) != 0)
        && comment_leader_length(line, nullptr, 0) > 0)
        matched = 0;
    const char_u *p = skip_blanks(line);
    if (matched || (p[0] == '/' && p[1] == '*') || p[0] == '*') {
        for (p = line; *p != '\0' && p < *startp; ++p) {
            if (matched && p[0] == '/' && (p[1] == '*' || p[1] == '/')) {
                matched = 0;
                if (p[1] == '/')
                    break;
                ++p;
            } else if (!matched && p[0] == '*' && p[1] == '/') {
                matched = 1;
                ++p;
            }
        }
    }
    return matched;
}

// Removes the line feed and carriage return fgets leaves at the end.
static void strip_line_end(char_u *line)
{
    size_t n = std::strlen(reinterpret_cast<char *>(line));
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = '\0';
}

// Writes one matched line (and a definition's continuation lines).
static void show_match_line(incl_scan_rec *st, const char_u *line, linenr_t lnum, int number)
{
    // writing may redraw the screen, which reads buffer lines: keep a copy
    char_u *copy = str_dup(line);
    if (copy == nullptr)
        return;
    strip_line_end(copy);
    list_new_line(st);
    for (;;) {
        if (st->action == INCL_SHOW_ALL) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%3d: ", number);
            msg_put_str(buf);
            std::snprintf(buf, sizeof buf, "%4ld", static_cast<long>(lnum));
            msg_put_str_attr(buf, hl_attr_line_nr);
            msg_put_char(' ');
        }
        msg_put_line_listed(0, copy);
        term_flush_output();
        size_t n = std::strlen(reinterpret_cast<char *>(copy));
        if (st->kind != INCL_FIND_DEFINE || n == 0 || copy[n - 1] != '\\' || interrupt_flag)
            break;
        // the definition goes on in the next line
        mem_free(copy);
        copy = nullptr;
        if (st->depth >= 0) {
            if (file_read_line_bounded(INCL_LINE_MAX, st->files[st->depth].fp, st->buf))
                break;
            ++st->files[st->depth].lnum;
            copy = str_dup(st->buf);
        } else {
            if (lnum >= current_buffer->line_store.line_count)
                break;
            copy = str_dup(ml_get(current_buffer, lnum + 1, 0));
            st->lnum = lnum + 1;
        }
        ++lnum;
        if (copy == nullptr)
            break;
        strip_line_end(copy);
        msg_put_char('\n');
    }
    mem_free(copy);
}

// Lists a match of show-all, with the file name when it changed.
static void show_all_match(incl_scan_rec *st, linenr_t lnum)
{
    char_u *line = str_dup(st->line);   // the output below may redraw
    if (line == nullptr)
        return;
    const char_u *name = st->depth < 0 ? current_buffer->short_name : st->files[st->depth].name;
    if (!st->prev_valid || name != st->prev_name) {
        list_new_line(st);
        msg_put_path_home_attr(name != nullptr ? name : reinterpret_cast<const char_u *>("[No Name]"),
                               hl_attr_directory);
        st->prev_name = name;
        st->prev_valid = 1;
    }
    show_match_line(st, line, lnum, ++st->match_count);
    mem_free(line);
    for (int i = 0; i <= st->depth; ++i)
        st->files[i].matched = 1;
}

// Jumps to the match for go and split (in the preview window for the
// preview form); ends the search.
static void jump_to_match(incl_scan_rec *st, linenr_t lnum, colnr_t col)
{
    st->stop = 1;
    window_state.mouse_follow_pending = 1;
    int searched = current_buffer->number;   // the preview window may show another
    window_rec *remembered = nullptr;
    if (tags_state.split_postponed_size != 0) {
        remembered = current_window;
        win_prepare_preview(1);
    }
    if (st->action == INCL_SPLIT) {
        if (win_new_by_split(0, 0) == FAIL)
            return;
        current_window->options.p_scrollbind = 0;
    }
    if (st->depth < 0) {
        if (tags_state.split_postponed_size != 0) {
            if (edit_file_if_abandonable(searched, nullptr, nullptr, 1, lnum, 0) > 0)
                return;
        } else {
            mark_save_context();
        }
    } else {
        if (edit_file_if_abandonable(0, st->files[st->depth].name, nullptr, 1, lnum, 0) > 0)
            return;
    }
    current_window->cursor.lnum = lnum;
    current_window->cursor.col = col;
    current_window->cursor.coladd = 0;
    cursor_clamp();
    current_window->wanted_col_stale = 1;
    if (remembered != nullptr && win_pointer_valid(remembered) && remembered != current_window) {
        view_ensure_cursor_pos();
        screen_request_redraw(REDRAW_LINES);
        win_make_current(1, remembered);
    }
}

// The text a match gives completion: the keyword at the match or, when
// continuing an earlier completion, the typed text and the word after it
// (the first word of the next line when the line ends there).  Its length
// in word, 0 when the match gives nothing.
static int expand_word(incl_scan_rec *st, const char_u *start, int *continued, char_u *word)
{
    int typed = compl_include_typed_len();
    int adding = compl_include_adding();
    const char_u *p = start;
    if (adding) {
        p += typed;
        if (char_is_keyword(*p))
            return 0;
        while (*p != '\0' && !char_is_keyword(*p))
            ++p;
    }
    while (char_is_keyword(*p))
        ++p;
    int n = static_cast<int>(p - start);
    if (n >= INCL_WORD_MAX)
        n = INCL_WORD_MAX - 1;
    std::memcpy(word, start, static_cast<size_t>(n));
    word[n] = '\0';
    *continued = 0;
    if (adding && n == typed && !st->cont_line) {
        // the text goes on with the first word of the next line
        const char_u *next = nullptr;
        if (st->depth >= 0) {
            if (std::fgets(reinterpret_cast<char *>(st->buf), INCL_LINE_MAX, st->files[st->depth].fp) != nullptr) {
                ++st->files[st->depth].lnum;
                strip_line_end(st->buf);
                next = st->buf;
            }
        } else if (st->lnum < st->end) {
            next = ml_get(current_buffer, ++st->lnum, 0);
        }
        if (next == nullptr)
            return 0;
        st->line = next;
        st->cont_line = 1;
        int joined = compl_join_next_word(word, n, INCL_WORD_MAX, next);
        *continued = 1;
        if (joined == n)
            return 0;
        n = joined;
    }
    return n == typed ? 0 : n;
}

// Handles the lines that name no included file.  Returns 1 when the
// search goes on.
static int handle_other_line(incl_scan_rec *st)
{
    const char_u *line = st->line;
    linenr_t lnum = st->depth < 0 ? st->lnum : st->files[st->depth].lnum;
    colnr_t col = 0;
    for (;;) {
        const char_u *startp = nullptr;
        int matched;
        if (st->kind == INCL_FIND_DEFINE) {
            matched = st->def.prog != nullptr && regex_match_in_string(&st->def, line, 0);
            if (matched) {
                const char_u *p = st->def.end_ptr[0];
                while (*p != '\0' && !char_is_keyword(*p))
                    ++p;
                startp = p;
                matched = starts_with_keyword(st, p);
            }
        } else if (st->sol) {
            startp = skip_blanks(line);
            matched = starts_with_keyword(st, startp);
        } else {
            matched = st->keyword.prog != nullptr && keyword_matches(st, col, &startp);
        }
        if (!matched)
            return 1;

        colnr_t match_col = static_cast<colnr_t>(startp - line);
        switch (st->action) {
        case INCL_SHOW_ALL:
            st->found = 1;
            show_all_match(st, lnum);
            return 1;
        case INCL_EXPAND: {
            if (st->depth < 0 && lnum >= current_window->cursor.lnum) {
                st->stop = 1;
                return 0;
            }
            char_u word[INCL_WORD_MAX];
            int continued;
            int n = expand_word(st, startp, &continued, word);
            if (n > 0) {
                const char_u *fname = st->depth >= 0 ? st->files[st->depth].name : nullptr;
                if (!compl_add_include_match(n, fname, st->dir, continued, word)) {
                    st->stop = 1;
                    return 0;
                }
                st->found = 1;
                // only the first match of a backward search goes in front
                st->dir = 1;
            }
            if (st->cont_line || st->kind == INCL_FIND_DEFINE || st->sol || startp == st->keyword.end_ptr[0])
                return 1;
            col = static_cast<colnr_t>(st->keyword.end_ptr[0] - line);
            continue;
        }
        default:
            if (--st->count > 0)
                return 1;
            st->found = 1;
            if (st->depth < 0 && lnum == current_window->cursor.lnum && tags_state.split_postponed_size == 0) {
                emsg_show("E387: Match is on current line");
                if (st->action != INCL_SHOW) {
                    current_window->cursor.col = match_col;
                    current_window->wanted_col_stale = 1;
                }
                st->stop = 1;
                return 0;
            }
            if (st->action == INCL_SHOW) {
                show_match_line(st, line, lnum, 1);
                st->stop = 1;
                return 0;
            }
            jump_to_match(st, lnum, match_col);
            return 0;
        }
    }
}

// Reads the next line to examine into st->line; 0 at the end.
static int next_line(incl_scan_rec *st)
{
    while (st->depth >= 0) {
        incl_file_rec *f = &st->files[st->depth];
        // a longer line is cut: the rest of it is skipped
        if (!file_read_line_bounded(INCL_LINE_MAX, f->fp, st->buf)) {
            ++f->lnum;
            strip_line_end(st->buf);
            st->line = st->buf;
            return 1;
        }
        // this file is done: it joins the files searched before
        JUB_ASSERT(st->depth < st->old_files);
        std::fclose(f->fp);
        f->fp = nullptr;
        incl_file_rec done = *f;
        --st->old_files;
        st->files[st->old_files] = done;
        if (st->old_files != st->depth)
            std::memset(f, 0, sizeof *f);
        --st->depth;
    }
    if (st->lnum >= st->end)
        return 0;
    st->line = ml_get(current_buffer, ++st->lnum, 0);
    return 1;
}

// Compiles a pattern of an option (case respected).
static int compile_option_pattern(const char_u *pat, regmatch_rec *rm)
{
    rm->prog = regex_compile(pat, opt_global.p_magic ? RE_MAGIC : 0);
    rm->ignore_case = 0;
    return rm->prog != nullptr;
}

// The keyword pattern: "\<text\>" with whole, else the text itself.
static int compile_keyword(incl_scan_rec *st)
{
    size_t size = mem_size_add(static_cast<size_t>(st->len), 5);
    auto *pat = static_cast<char_u *>(lalloc(size, 1));
    if (pat == nullptr)
        return 0;
    std::snprintf(reinterpret_cast<char *>(pat), size, st->whole ? "\\<%.*s\\>" : "%.*s", st->len,
                  reinterpret_cast<const char *>(st->text));
    st->keyword.prog = regex_compile(pat, opt_global.p_magic ? RE_MAGIC : 0);
    st->keyword.ignore_case = static_cast<int16_t>(search_ignore_case_for(pat));
    mem_free(pat);
    return st->keyword.prog != nullptr;
}

static void scan_free(incl_scan_rec *st)
{
    if (st->files != nullptr) {
        for (int i = 0; i < st->size; ++i) {
            if (st->files[i].fp != nullptr)
                std::fclose(st->files[i].fp);
            mem_free(st->files[i].name);
            mem_free(st->files[i].full);
        }
        mem_free(st->files);
    }
    mem_free(st->keyword.prog);
    mem_free(st->incl.prog);
    mem_free(st->def.prog);
    mem_free(st->buf);
}

// The closing messages when nothing was taken.
static void report_end(incl_scan_rec *st)
{
    if (st->kind == INCL_CHECK_PATH) {
        if (!st->shown)
            msg_show(st->action == INCL_SHOW ? "All included files were found" : "No included files");
    } else if (!st->found && st->action != INCL_EXPAND) {
        if (interrupt_flag)
            emsg_show("Interrupted");
        else if (st->kind == INCL_FIND_DEFINE)
            emsg_show("E388: Couldn't find definition");
        else
            emsg_show("E389: Couldn't find pattern");
    }
    if (st->action == INCL_SHOW || st->action == INCL_SHOW_ALL)
        msg_finish();
}

void search_keyword_in_includes(int dir, int len, int whole, int skip_comments, int kind, int32_t count,
                                int action, linenr_t start, linenr_t end, const char_u *text)
{
    incl_scan_rec st{};
    st.kind = kind;
    st.action = action;
    st.whole = whole;
    st.skip_comments = skip_comments && kind != INCL_FIND_DEFINE;
    st.dir = dir;
    st.count = count;
    st.text = text;
    st.len = len;
    st.sol = action == INCL_EXPAND && compl_include_sol();
    st.buf = static_cast<char_u *>(lalloc(INCL_LINE_MAX + 1, 1));
    if (st.buf == nullptr)
        return;
    int ok = 1;
    if (kind != INCL_FIND_DEFINE && kind != INCL_CHECK_PATH && !st.sol)
        ok = compile_keyword(&st);
    const char_u *inc = local_or_global(current_buffer->p_include, opt_global.p_inc);
    if (ok && *inc != '\0') {
        ok = compile_option_pattern(inc, &st.incl);
        st.incl_has_zs = std::strstr(reinterpret_cast<const char *>(inc), "\\zs") != nullptr;
    }
    if (ok && kind == INCL_FIND_DEFINE)
        ok = compile_option_pattern(local_or_global(current_buffer->p_define, opt_global.p_def), &st.def);
    if (ok) {
        st.files = static_cast<incl_file_rec *>(lalloc_zeroed(INCL_STACK_START * sizeof(incl_file_rec), 1));
        ok = st.files != nullptr;
    }
    if (!ok) {
        scan_free(&st);
        return;
    }
    st.size = st.old_files = INCL_STACK_START;
    st.depth = -1;

    linenr_t last = current_buffer->line_store.line_count;
    st.end = end > last ? last : end;
    st.lnum = start > st.end ? st.end : start;
    if (st.lnum < 1)
        st.lnum = 1;
    st.line = ml_get(current_buffer, st.lnum, 0);

    while (!st.stop) {
        st.cont_line = 0;
        if (st.incl.prog != nullptr && regex_match_in_string(&st.incl, st.line, 0))
            handle_include_line(&st);
        else if (kind != INCL_CHECK_PATH && !handle_other_line(&st))
            break;
        break_check_every200();
        if (action == INCL_EXPAND && compl_include_poll())
            break;
        if (interrupt_flag)
            break;
        if (!st.cont_line && !next_line(&st))
            break;
    }
    report_end(&st);
    scan_free(&st);
}

int search_ident_in_includes(int kind, int action, int32_t count, int skip_comments, linenr_t start)
{
    char_u *ptr;
    int len = word_under_cursor(0x01, &ptr);
    if (len == 0)
        return 0;
    // the cursor line is read again while searching: keep the word
    char_u *word = str_dup_len(static_cast<size_t>(len), ptr);
    if (word == nullptr)
        return 0;
    search_keyword_in_includes(0, len, 1, skip_comments, kind, count, action, start, MAXLNUM, word);
    mem_free(word);
    return 1;
}
