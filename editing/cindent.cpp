// C indenting: 'cinoptions', the tests that classify a line of C-like code,
// the backward searches for comments, parentheses and braces, and the
// indent of the cursor line computed from the lines above it.
#include <cassert>
#include <cstdint>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/memory.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/lineedit.h"
#include "editing/reindent.h"
#include "editing/typeahead.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

// The 'cinoptions' values, in screen columns, read anew for each line.
struct cin_options_rec {
    int level;              // '>' indent inside a block
    int open_imag;          // 'e' a block whose "{" ends its line
    int no_brace;           // 'n' a statement after "if" without braces
    int first_open;         // 'f' a function's "{"
    int open_extra;         // '{' a "{" starting a line in a block
    int close_extra;        // '}' a "}" relative to its "{"
    int open_left_imag;     // '^' a block whose "{" is in column 0
    int case_label;         // ':' case labels
    int case_code;          // '=' statements after a case label
    int case_break;         // 'b' "break" lines align with the label
    int scope_decl;         // 'g' "public:" and the like
    int scope_code;         // 'h' statements after a scope declaration
    int param;              // 'p' old-style parameter declarations
    int func_type;          // 't' a return type on its own line
    int base_class;         // 'i' base-class lists, initialisers
    int continuation;       // '+' continuation lines
    int unclosed;           // '(' inside unclosed parentheses
    int unclosed2;          // 'u' one level deeper
    int unclosed_noignore;  // 'U'
    int unclosed_wrapped;   // 'W' the "(" ends its line
    int unclosed_whiteok;   // 'w' align just after the "("
    int matching_paren;     // 'm' ")" lines up with its "(" line
    int paren_prev;         // 'M' ")" takes the line above's indent
    int comment;            // '/' extra for a comment line
    int in_comment;         // 'c' text in a comment
    int in_comment2;        // 'C'
    int max_paren;          // ')' lines searched for a "("
    int max_comment;        // '*' lines searched for a comment start
    int nearer_brace;       // 'j'
    int keep_case_label;    // 'l'
};

static cin_options_rec cino;

static int is_blank(int c) { return c == ' ' || c == '\t'; }
static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }
static int starts(const char_u *p, const char *word)
{
    return std::strncmp(reinterpret_cast<const char *>(p), word, std::strlen(word)) == 0;
}
// The word at p, not followed by an identifier character.
static int starts_word(const char_u *p, const char *word)
{
    size_t n = std::strlen(word);
    return std::strncmp(reinterpret_cast<const char *>(p), word, n) == 0 && !char_is_ident(p[n]);
}
static char_u *skipw(const char_u *p) { return skip_blanks(p); }
static char_u *get_line(linenr_t lnum) { return ml_get_in_curbuf(lnum); }
static char_u *cursor_line(void) { return ml_get_in_curbuf(current_window->cursor.lnum); }
static pos_rec &cursor(void) { return current_window->cursor; }
static int last_byte_is(const char_u *l, int c)
{
    size_t n = ulen(l);
    return n > 0 && l[n - 1] == c;
}

// The screen column where the position starts in the current window.
static int pos_vcol(pos_rec pos)
{
    int start = 0;
    pos_virtual_cols(current_window, &pos, &start, nullptr, nullptr);
    return start;
}

// Reads 'cinoptions' of the current buffer; sw is its 'shiftwidth'.
static void cin_read_options(void)
{
    int sw = (int)current_buffer->p_shiftwidth;
    cino = cin_options_rec{};
    cino.level = sw;
    cino.case_label = sw;
    cino.case_code = sw;
    cino.scope_decl = sw;
    cino.scope_code = sw;
    cino.param = sw;
    cino.func_type = sw;
    cino.base_class = sw;
    cino.continuation = sw;
    cino.unclosed = sw * 2;
    cino.unclosed2 = sw;
    cino.in_comment = 3;
    cino.max_paren = 20;
    cino.max_comment = 70;
    const char_u *p = current_buffer->p_cinoptions;
    if (p == nullptr)
        return;
    while (*p != 0) {
        int letter = *p++;
        int negative = 0;
        if (*p == '-') {
            negative = 1;
            ++p;
        }
        long n = 0;
        while (char_is_decimal_digit(*p) && n < 100000)
            n = n * 10 + (*p++ - '0');
        while (char_is_decimal_digit(*p))
            ++p;
        long fraction = 0, divider = 1;
        if (*p == '.') {
            ++p;
            while (char_is_decimal_digit(*p) && divider < 100000) {
                fraction = fraction * 10 + (*p++ - '0');
                divider *= 10;
            }
            while (char_is_decimal_digit(*p))
                ++p;
        }
        if (*p == 's') {
            ++p;
            if (n == 0 && fraction == 0)
                n = sw;   // "s" alone and "0s" mean one 'shiftwidth'
            else {
                n *= sw;
                if (divider > 1)
                    n += (fraction * sw + divider / 2) / divider;
            }
        }
        // the values are 16-bit: a larger one is held at the limit
        if (n > INT16_MAX)
            n = INT16_MAX;
        int v = (int)(negative ? -n : n);
        switch (letter) {
        case '>': cino.level = v; break;
        case 'e': cino.open_imag = v; break;
        case 'n': cino.no_brace = v; break;
        case 'f': cino.first_open = v; break;
        case '{': cino.open_extra = v; break;
        case '}': cino.close_extra = v; break;
        case '^': cino.open_left_imag = v; break;
        case ':': cino.case_label = v; break;
        case '=': cino.case_code = v; break;
        case 'b': cino.case_break = v; break;
        case 'g': cino.scope_decl = v; break;
        case 'h': cino.scope_code = v; break;
        case 'p': cino.param = v; break;
        case 't': cino.func_type = v; break;
        case 'i': cino.base_class = v; break;
        case '+': cino.continuation = v; break;
        case '(': cino.unclosed = v; break;
        case 'u': cino.unclosed2 = v; break;
        case 'U': cino.unclosed_noignore = v; break;
        case 'W': cino.unclosed_wrapped = v; break;
        case 'w': cino.unclosed_whiteok = v; break;
        case 'm': cino.matching_paren = v; break;
        case 'M': cino.paren_prev = v; break;
        case '/': cino.comment = v; break;
        case 'c': cino.in_comment = v; break;
        case 'C': cino.in_comment2 = v; break;
        case ')': cino.max_paren = v; break;
        case '*': cino.max_comment = v; break;
        case 'j': cino.nearer_brace = v; break;
        case 'l': cino.keep_case_label = v; break;
        default: break;   // a comma or an unknown letter: ignored
        }
    }
}

// ---- Text scanning ----

// Past blanks and comments; a lone "/" is stepped over and ends the scan.
static char_u *cin_skip_comments(const char_u *p)
{
    while (*p != 0) {
        p = skipw(p);
        if (*p != '/')
            break;
        ++p;
        if (*p == '/') {
            p += ulen(p);
            break;
        }
        if (*p != '*')
            break;
        for (++p; *p != 0; ++p) {
            if (p[0] == '*' && p[1] == '/') {
                p += 2;
                break;
            }
        }
    }
    return const_cast<char_u *>(p);
}

// Nothing but blanks and comments at p; a comment, a "//" comment, starts
// at p.
static int cin_only_comment(const char_u *p) { return *cin_skip_comments(p) == 0; }
static int cin_starts_comment(const char_u *p) { return p[0] == '/' && (p[1] == '*' || p[1] == '/'); }
static int cin_starts_line_comment(const char_u *p) { return p[0] == '/' && p[1] == '/'; }

// Past adjacent string and character literals at p (on the NUL when a
// string runs to the line's end).
static const char_u *cin_literal_end(const char_u *p)
{
    for (;;) {
        if (*p == '\'') {
            const char_u *q = p + 1;
            if (*q == '\\') {
                ++q;
                if (char_is_decimal_digit(*q))
                    while (char_is_decimal_digit(*q))
                        ++q;
                else if (*q != 0)
                    ++q;
            } else if (*q != 0) {
                ++q;
            }
            if (*q == '\'') {
                p = q + 1;
                continue;
            }
        } else if (*p == '"') {
            for (++p; *p != 0; ++p) {
                if (p[0] == '\\' && p[1] != 0)
                    ++p;
                else if (*p == '"')
                    break;
            }
            if (*p == '"') {
                ++p;
                continue;
            }
        }
        break;
    }
    return p;
}

// Past adjacent string and character literals at p; on the line end, the
// last byte (so that a caller's step lands on the NUL).
static char_u *cin_skip_literal(const char_u *p)
{
    const char_u *end = cin_literal_end(p);
    if (*end == 0 && end > p)
        --end;
    return const_cast<char_u *>(end);
}

// Past blanks, comments and literals at p: the next byte of code, or the
// NUL.
static const char_u *cin_skip_to_code(const char_u *p)
{
    for (;;) {
        p = cin_literal_end(cin_skip_comments(p));
        const char_u *q = cin_skip_comments(p);
        if (q == p)
            return p;
        p = q;
    }
}

// TRUE when, outside comments and literals, find occurs where only blanks
// and comments (and the ignore text) follow.
static int cin_line_ends_in(const char_u *s, const char *find, const char *ignore)
{
    size_t len = std::strlen(find);
    const char_u *p = s;
    while (*p != 0) {
        p = cin_skip_to_code(p);
        if (std::strncmp(reinterpret_cast<const char *>(p), find, len) == 0) {
            const char_u *r = skipw(p + len);
            if (ignore != nullptr && starts(r, ignore))
                r = skipw(r + std::strlen(ignore));
            if (cin_only_comment(r))
                return 1;
        }
        if (*p != 0)
            ++p;
    }
    return 0;
}

// TRUE when the line has an unmatched close byte outside comments and
// literals; the cursor column goes to the last one (0 when none).
static int cin_last_close(const char_u *l, int open, int close)
{
    int found = 0, depth = 0;
    cursor().col = 0;
    for (const char_u *p = l; *p != 0; ++p) {
        p = cin_skip_comments(p);
        if (*p == 0)
            break;
        p = cin_skip_literal(p);
        if (*p == open)
            ++depth;
        else if (*p == close) {
            if (depth > 0)
                --depth;
            else {
                cursor().col = (colnr_t)(p - l);
                found = 1;
            }
        }
        if (*p == 0)
            break;
    }
    return found;
}

// The column reached walking pos's line up to pos, jumping comments and
// literals: beyond pos when pos lies inside one.
static int cin_col_skipping_literals(const pos_rec *pos)
{
    const char_u *line = get_line(pos->lnum);
    const char_u *p = line;
    while (*p != 0 && (colnr_t)(p - line) < pos->col) {
        if (cin_starts_comment(p))
            p = cin_skip_comments(p);
        else {
            p = cin_skip_literal(p);
            ++p;
        }
    }
    return (int)(p - line);
}

// The first byte of stops in s outside comments, or the NUL.
static const char_u *cin_skip_to_any(const char_u *s, const char *stops)
{
    while (*s != 0 && std::strchr(stops, *s) == nullptr) {
        if (cin_starts_comment(s))
            s = cin_skip_comments(s);
        else
            ++s;
    }
    return s;
}

// ---- Line tests ----

static int cin_is_preproc(const char_u *s) { return *skipw(s) == '#'; }

// TRUE when the line, or one before it joined by backslashes, is a
// preprocessor line; *lnum (and *pp) move to that "#" line.
static int cin_in_preproc_continuation(char_u **pp, linenr_t *lnump)
{
    const char_u *line = *pp;
    linenr_t lnum = *lnump;
    int found = 0;
    for (;;) {
        if (cin_is_preproc(line)) {
            found = 1;
            *lnump = lnum;
            break;
        }
        if (lnum == 1)
            break;
        line = get_line(--lnum);
        if (!last_byte_is(line, '\\'))
            break;
    }
    *pp = get_line(*lnump);
    return found;
}

// The keyword at p, not part of a longer identifier ("else" also after a
// "}").
static int cin_starts_if(const char_u *p) { return starts_word(p, "if"); }
static int cin_starts_do(const char_u *p) { return starts_word(p, "do"); }
static int cin_starts_break(const char_u *p) { return starts_word(p, "break"); }
static int cin_starts_else(const char_u *p)
{
    if (*p == '}')
        p = cin_skip_comments(p + 1);
    return starts_word(p, "else");
}

// "default" and a single ":".
static int cin_line_is_default(const char_u *s)
{
    if (!starts_word(s, "default"))
        return 0;
    s = cin_skip_comments(s + 7);
    return s[0] == ':' && s[1] != ':';
}

// A case label: "case" and a single ":" outside literals and before any
// comment or string, or a default label.
static int cin_line_is_case(const char_u *s)
{
    s = cin_skip_comments(s);
    if (starts_word(s, "case")) {
        for (s += 4; *s != 0; ++s) {
            s = cin_skip_comments(s);
            if (*s == 0)
                break;
            if (*s == ':') {
                if (s[1] == ':')
                    ++s;
                else
                    return 1;
            }
            if (s[0] == '\'' && s[1] != 0 && s[2] == '\'')
                s += 2;
            else if (s[0] == '\'' && s[1] == '\\' && s[2] != 0 && s[3] == '\'')
                s += 3;
            else if (cin_starts_comment(s) || *s == '"')
                return 0;
        }
        return 0;
    }
    return cin_line_is_default(s);
}

// "public", "protected" or "private" and a single ":".
static int cin_line_is_scope_decl(const char_u *s)
{
    s = cin_skip_comments(s);
    size_t n;
    if (starts(s, "public"))
        n = 6;
    else if (starts(s, "protected"))
        n = 9;
    else if (starts(s, "private"))
        n = 7;
    else
        return 0;
    s = cin_skip_comments(s + n);
    return s[0] == ':' && s[1] != ':';
}

// An identifier followed by a single ":"; *pp moves past the ":".
static int cin_at_label(const char_u **pp)
{
    const char_u *s = *pp;
    if (!char_is_ident(*s))
        return 0;
    while (char_is_ident(*s))
        ++s;
    s = cin_skip_comments(s);
    *pp = s;
    if (*s != ':' || s[1] == ':')
        return 0;
    *pp = s + 1;
    return 1;
}

static pos_rec *cin_find_comment_start(int limit);
static int cin_terminator(const char_u *s, int incl_open, int incl_comma);

// TRUE when text, standing for the cursor line, is a goto label: an
// identifier and a single ":" after a line that ends a statement.
static int cin_text_is_label(const char_u *text)
{
    const char_u *s = cin_skip_comments(text);
    if (cin_line_is_default(s) || cin_line_is_scope_decl(s) || !cin_at_label(&s))
        return 0;
    pos_rec saved = cursor();
    while (cursor().lnum > 1) {
        --cursor().lnum;
        cursor().col = 0;
        pos_rec *start = cin_find_comment_start(cino.max_comment);
        if (start != nullptr)
            cursor() = *start;
        char_u *line = cursor_line();
        if (cin_is_preproc(line))
            continue;
        line = cin_skip_comments(line);
        if (*line == 0)
            continue;
        cursor() = saved;
        const char_u *l = line;
        return cin_terminator(line, 1, 0) || cin_line_is_scope_decl(line) || cin_line_is_case(line)
               || (cin_at_label(&l) && cin_only_comment(l));
    }
    cursor() = saved;
    return 1;
}

static int cin_line_is_label(void) { return cin_text_is_label(cursor_line()); }

// The byte that ends the statement of the line, or 0.
static int cin_terminator(const char_u *s, int incl_open, int incl_comma)
{
    int found_start = 0;
    s = cin_skip_comments(s);
    if (*s == '{' || (*s == '}' && !cin_starts_else(s)))
        found_start = *s;
    while (*s != 0) {
        s = cin_skip_literal(cin_skip_comments(s));
        if ((*s == ';' || (incl_open && *s == '{') || *s == '}' || (incl_comma && *s == ','))
            && cin_only_comment(s + 1))
            return *s;
        if (*s != 0)
            ++s;
    }
    return found_start;
}

// TRUE when the cursor line is an initialiser: "enum", or ending in "=".
static int cin_line_is_initializer(void)
{
    const char_u *s = cin_skip_comments(cursor_line());
    if (starts_word(s, "typedef"))
        s = cin_skip_comments(s + 7);
    if (starts_word(s, "enum"))
        return 1;
    return cin_line_ends_in(s, "=", "{");
}

// TRUE when line first_lnum (or *sp) looks like a function declaration,
// reading on over lines that end in ",".
static int cin_is_function_decl(char_u **sp, linenr_t first_lnum)
{
    linenr_t lnum = first_lnum;
    const char_u *s = sp == nullptr ? get_line(lnum) : *sp;
    int found = 0;
    s = cin_skip_to_any(s, "(;'\"");
    if (*s != '(')
        return 0;
    while (*s != 0 && *s != ';' && *s != '\'' && *s != '"') {
        if (*s == ')' && cin_only_comment(s + 1)) {
            // "#if defined(x) && \" continued is no declaration
            found = first_lnum <= 1 || !last_byte_is(get_line(first_lnum - 1), '\\');
            break;
        }
        if (*s == ',' && cin_only_comment(s + 1)) {
            if (lnum >= current_buffer->line_store.line_count)
                break;
            s = get_line(++lnum);
        } else if (cin_starts_comment(s))
            s = cin_skip_comments(s);
        else
            ++s;
    }
    if (sp != nullptr)
        *sp = get_line(first_lnum);
    return found;
}

// ---- Searches ----

// The kinds of comment mark the search for a comment's start stops at.
constexpr int8_t COMMENT_MARK_UNKNOWN = 0;
constexpr int8_t COMMENT_MARK_NONE = 1;    // none up to the buffer's start
constexpr int8_t COMMENT_MARK_OPEN = 2;    // a "/*"
constexpr int8_t COMMENT_MARK_CLOSE = 3;   // a "*/" (not the end of a "/*/")

// While "=" indents a run of lines, for each line above the one indented:
// the last comment mark at or above its end, so that a search for a
// comment's start reads each line once however far up the mark is.
struct comment_mark_memo_entry {
    int8_t kind;   // COMMENT_MARK_*
    pos_rec at;    // the "/*" of COMMENT_MARK_OPEN
};
static comment_mark_memo_entry *cin_comment_mark_entry(linenr_t lnum);

// The last comment mark of line before column col: its kind (0 for none),
// with *at set to the column of a "/*".
static int cin_comment_mark_before(const char_u *line, colnr_t col, colnr_t *at)
{
    while (col > 1) {
        --col;
        if (line[col] == '*' && line[col - 1] == '/') {
            *at = col - 1;
            return COMMENT_MARK_OPEN;
        }
        if (line[col] == '/' && line[col - 1] == '*' && !(col > 1 && line[col - 2] == '/'))
            return COMMENT_MARK_CLOSE;
    }
    return 0;
}

// The "/*" that starts the comment the cursor is in, at most limit lines
// up; NULL when the cursor is not in one. The lines above are walked for
// the nearest comment mark; during "=" the walk goes on past the limit to
// a line whose mark is known, and each line it passed keeps what it found.
static pos_rec *cin_comment_start_raw(linenr_t lnum, colnr_t col, int limit)
{
    static pos_rec found;
    colnr_t at = 0;
    int kind = cin_comment_mark_before(get_line(lnum), col, &at);
    if (kind != 0) {
        found = {lnum, at, 0};
        return kind == COMMENT_MARK_OPEN ? &found : nullptr;
    }
    comment_mark_memo_entry mark = {COMMENT_MARK_UNKNOWN, {0, 0, 0}};
    linenr_t l = lnum - 1;
    for (; l >= 1; --l) {
        comment_mark_memo_entry *e = cin_comment_mark_entry(l);
        if (e == nullptr ? lnum - l > limit : lnum - l > limit && interrupt_flag)
            break;   // past the limit with nothing to keep, or interrupted
        if (e != nullptr && e->kind != COMMENT_MARK_UNKNOWN) {
            mark = *e;
            break;
        }
        const char_u *line = get_line(l);
        kind = cin_comment_mark_before(line, (colnr_t)ulen(line), &at);
        if (kind != 0) {
            mark = {(int8_t)kind, {l, at, 0}};
            break;
        }
        if (l == 1)
            mark.kind = COMMENT_MARK_NONE;
    }
    if (mark.kind != COMMENT_MARK_UNKNOWN)
        for (linenr_t k = l < 1 ? 1 : l; k < lnum; ++k) {
            comment_mark_memo_entry *e = cin_comment_mark_entry(k);
            if (e != nullptr)
                *e = mark;
        }
    if (mark.kind != COMMENT_MARK_OPEN || lnum - mark.at.lnum > limit)
        return nullptr;
    found = mark.at;
    return &found;
}

static pos_rec *cin_find_comment_start(int limit)
{
    if (limit <= 0)
        return nullptr;
    for (;;) {
        pos_rec *pos = cin_comment_start_raw(cursor().lnum, cursor().col, limit);
        if (pos == nullptr)
            return nullptr;
        // a "/*" inside a string or after "//" starts no comment
        if (cin_col_skipping_literals(pos) <= (int)pos->col)
            return pos;
        limit = (int)(cursor().lnum - pos->lnum) - 1;
        if (limit <= 0)
            return nullptr;
    }
}

// The "//" at the start of the nearest non-empty line above the cursor.
static pos_rec *cin_find_prev_line_comment(void)
{
    static pos_rec found;
    for (linenr_t lnum = cursor().lnum - 1; lnum >= 1; --lnum) {
        const char_u *line = get_line(lnum);
        const char_u *p = skipw(line);
        if (cin_starts_line_comment(p)) {
            found = {lnum, (colnr_t)(p - line), 0};
            return &found;
        }
        if (*p != 0)
            break;
    }
    return nullptr;
}

// The unclosed "(" before the cursor within limit lines, not in a comment
// or literal.
static pos_rec *cin_find_open_paren(int limit, int comment_limit)
{
    static pos_rec found;
    pos_rec saved = cursor();
    pos_rec *pos = find_matching_pair(nullptr, '(', MATCH_CODE, limit);
    if (pos != nullptr) {
        found = *pos;
        pos = &found;
        if (cin_col_skipping_literals(pos) > (int)pos->col)
            pos = nullptr;
        else {
            cursor() = found;
            if (cin_find_comment_start(comment_limit) != nullptr)
                pos = nullptr;
        }
    }
    cursor() = saved;
    return pos;
}

// While "=" indents a run of lines, for a line where the search for the
// unclosed "{" went on after passing a "{" in a comment or literal: the
// column it went on from and the "{" that search ended at.
struct open_brace_memo_entry {
    int8_t state;            // OPEN_BRACE_*
    colnr_t col;             // the column the search went on from
    int comment_limit;       // the search's limit for a comment's start
    pos_rec found;           // lnum 0: no "{"
    linenr_t next_pending;   // the line marked pending before this one (0: none)
};
constexpr int8_t OPEN_BRACE_UNKNOWN = 0;
constexpr int8_t OPEN_BRACE_PENDING = 1;   // on the search going on
constexpr int8_t OPEN_BRACE_KNOWN = 2;
static open_brace_memo_entry *cin_open_brace_entry(linenr_t lnum);

// The unclosed "{" before the cursor; a "{" or "}" in column 0 ends the
// search, a "{" in a comment or literal is passed over.
static pos_rec *cin_find_open_brace(int comment_limit)
{
    static pos_rec found;
    pos_rec saved = cursor();
    pos_rec *pos;
    // the lines whose entries wait for this search's end, last marked first
    linenr_t pending = 0;
    int interrupted = 0;
    while ((pos = find_matching_pair(nullptr, '{', MATCH_BLOCK_STOP | MATCH_CODE, 0)) != nullptr) {
        found = *pos;
        pos = &found;
        cursor() = found;
        pos_rec *comment = nullptr;
        if (cin_col_skipping_literals(pos) == (int)pos->col
            && (comment = cin_find_comment_start(comment_limit)) == nullptr)
            break;
        // a brace in a comment: search on from before the comment's start
        if (comment != nullptr)
            cursor() = *comment;
        if (interrupt_flag) {
            pos = nullptr;
            interrupted = 1;
            break;
        }
        // from here on the search reads only the text up to the cursor:
        // a search that went on from this place before ended where it did
        open_brace_memo_entry *e = cin_open_brace_entry(cursor().lnum);
        if (e == nullptr)
            continue;
        if (e->state == OPEN_BRACE_KNOWN && e->col == cursor().col && e->comment_limit == comment_limit) {
            found = e->found;
            pos = found.lnum != 0 ? &found : nullptr;
            break;
        }
        if (e->state == OPEN_BRACE_UNKNOWN) {
            *e = {OPEN_BRACE_PENDING, cursor().col, comment_limit, {0, 0, 0}, pending};
            pending = cursor().lnum;
        }
    }
    while (pending != 0) {
        open_brace_memo_entry *e = cin_open_brace_entry(pending);
        assert(e != nullptr && e->state == OPEN_BRACE_PENDING);
        pending = e->next_pending;
        e->next_pending = 0;
        if (interrupted)
            e->state = OPEN_BRACE_UNKNOWN;
        else {
            e->state = OPEN_BRACE_KNOWN;
            e->found = pos != nullptr ? *pos : pos_rec{0, 0, 0};
        }
    }
    cursor() = saved;
    return pos;
}

// The ")" limit for a search from the cursor when the line being
// indented (start) is close below it.
static int cin_paren_limit(int limit, const pos_rec *start)
{
    long n = (long)start->lnum - (long)cursor().lnum;
    if (n > 0 && n < limit / 2)
        return limit - (int)n;
    return limit;
}

// TRUE when the text (after a "}") starts with "while" and a condition
// followed by ";": the "while" of a do-while.
static int cin_is_while_of_do(const char_u *p, linenr_t lnum)
{
    p = cin_skip_comments(p);
    if (*p == '}')
        p = cin_skip_comments(p + 1);
    if (!starts_word(p, "while"))
        return 0;
    pos_rec saved = cursor();
    cursor().lnum = lnum;
    cursor().col = 0;
    const char_u *line = cursor_line();
    p = reinterpret_cast<const char_u *>(std::strstr(reinterpret_cast<const char *>(line), "while"));
    p = p == nullptr ? line + ulen(line) : p + 5;
    while (*p != 0 && *p != '(')
        ++p;
    int found = 0;
    if (*p == '(') {
        cursor().col = (colnr_t)(p - line);
        pos_rec *pos = find_matching_pair(nullptr, 0, MATCH_CODE, cino.max_paren);
        if (pos != nullptr && *cin_skip_comments(ml_get_at_pos(pos) + 1) == ';')
            found = 1;
    }
    cursor() = saved;
    return found;
}

// For a cursor line ending in ";": TRUE when it ends the condition of a
// do-while; the cursor moves to the "while" line.
static int cin_ends_while_of_do(int terminated)
{
    if (terminated != ';')
        return 0;
    const char_u *line = cursor_line();
    const char_u *p = line;
    while (*p != 0) {
        p = cin_skip_to_code(p);
        if (*p == ')') {
            const char_u *s = skipw(p + 1);
            if (*s == ';' && cin_only_comment(s + 1)) {
                colnr_t i = (colnr_t)(p - line);
                cursor().col = i;
                pos_rec *pos = cin_find_open_paren(cino.max_paren, cino.max_comment);
                if (pos != nullptr) {
                    s = cin_skip_comments(get_line(pos->lnum));
                    if (*s == '}')
                        s = cin_skip_comments(s + 1);
                    if (starts_word(s, "while")) {
                        cursor().lnum = pos->lnum;
                        return 1;
                    }
                }
                line = cursor_line();
                p = line + i;
            }
        }
        if (*p != 0)
            ++p;
    }
    return 0;
}

// The reading of base-class lists and constructor initialisers, line by
// line from the first line after a line that ends them.
struct base_class_state {
    int class_or_struct, ctor_init, base_class;
    pos_rec col_pos;   // the first identifier of the list (lnum 0: none)
};

// TRUE when the line ends what lies above it for a base-class list: a "#"
// or empty line, or one holding "{" or "}" or ending in ";".
static int cin_base_class_stop_line(const char_u *line)
{
    const char_u *s = skipw(line);
    if (*s == '#' || *s == 0)
        return 1;
    while (*s != 0) {
        s = cin_skip_comments(s);
        if (*s == '{' || *s == '}' || (*s == ';' && cin_only_comment(s + 1)))
            return 1;
        if (*s != 0)
            ++s;
    }
    return 0;
}

// Reads line lnum into st (is_cursor: it is the cursor line, where a ","
// at its end ends the list); 0 when a "?" shows it is no such list.
static int cin_base_class_read_line(linenr_t lnum, int is_cursor, base_class_state *st)
{
    const char_u *line = get_line(lnum);
    const char_u *s = cin_skip_comments(line);
    while (*s != 0) {
        if (s[0] == ':') {
            if (s[1] == ':') {
                st->ctor_init = 0;
                s = cin_skip_comments(s + 2);
            } else if (st->ctor_init || st->class_or_struct) {
                st->base_class = 1;
                st->ctor_init = st->class_or_struct = 0;
                st->col_pos.lnum = 0;
                s = cin_skip_comments(s + 1);
            } else {
                s = cin_skip_comments(s + 1);
            }
        } else if (starts_word(s, "class") || starts_word(s, "struct")) {
            st->class_or_struct = 1;
            st->ctor_init = 0;
            s = cin_skip_comments(s + (*s == 'c' ? 5 : 6));
        } else {
            if (s[0] == '{' || s[0] == '}' || s[0] == ';') {
                st->base_class = st->ctor_init = st->class_or_struct = 0;
            } else if (s[0] == ')') {
                st->class_or_struct = 0;
                st->ctor_init = 1;
            } else if (s[0] == '?') {
                return 0;
            } else if (!char_is_ident(s[0])) {
                st->class_or_struct = 0;
                st->ctor_init = 0;
            } else if (st->col_pos.lnum == 0) {
                st->ctor_init = 0;
                if (st->base_class) {
                    st->col_pos.lnum = lnum;
                    st->col_pos.col = (colnr_t)(s - line);
                }
            }
            if (is_cursor && *s == ',' && cin_only_comment(s + 1))
                st->col_pos.lnum = 0;
            s = cin_skip_comments(s + 1);
        }
    }
    return 1;
}

// While "=" indents a run of lines, the reading of the lines above each
// line asked about, as it stands at that line's start: known, whether a
// "?" was met, and the state.
struct base_class_memo_entry {
    int8_t known, question;
    base_class_state st;
};
// While "=" indents a run of lines, for each position the walk back over
// the items of a list (see cin_list_walk_step) has been at: the position
// it ended at, for the list in the "{" on line scope.
struct list_walk_memo_entry {
    linenr_t scope;   // 0: not known; LIST_WALK_PENDING: on the walk going on
    linenr_t last;    // the walk's last position (its last line is the one above)
};
constexpr linenr_t LIST_WALK_PENDING = -1;
// What the C indenter keeps for the current "=" run, each table made on
// first use and holding an entry for each line first..last.
static struct {
    linenr_t first, last;                // the run's lines (first 0: no run)
    int base_class_failed, list_walk_failed, open_brace_failed;   // a table could not be made
    base_class_memo_entry *base_class;
    list_walk_memo_entry *list_walk;
    open_brace_memo_entry *open_brace;
    comment_mark_memo_entry *comment_mark;
    int comment_mark_failed;
} cin_memo;

void cin_memo_begin(linenr_t first, linenr_t last)
{
    cin_memo_end();
    cin_memo.first = first;
    cin_memo.last = last;
}

void cin_memo_end(void)
{
    mem_free(cin_memo.base_class);
    mem_free(cin_memo.list_walk);
    mem_free(cin_memo.open_brace);
    mem_free(cin_memo.comment_mark);
    cin_memo = {};
}

// *table of the current "=" run, zeroed when made; NULL when the lines
// above lnum may still change or memory is short.
template <typename T> static T *cin_memo_table(T **table, int *failed, linenr_t lnum)
{
    linenr_t final_line = matchpair_memo_final_line();
    if (cin_memo.first == 0 || *failed || final_line == 0 || lnum > final_line)
        return nullptr;
    if (*table == nullptr) {
        size_t n = static_cast<size_t>(cin_memo.last - cin_memo.first) + 1;
        *table = static_cast<T *>(lalloc_zeroed(mem_size_mul(n, sizeof(T)), 0));
        *failed = *table == nullptr;
    }
    return *table;
}

// The entry of line lnum in a memo table, NULL when none is kept for it.
template <typename T> static T *cin_memo_at(T *memo, linenr_t lnum)
{
    if (memo == nullptr || lnum < cin_memo.first || lnum > cin_memo.last)
        return nullptr;
    return &memo[lnum - cin_memo.first];
}

// The entry of line lnum in the open-brace memo: NULL unless lnum is
// above the line being indented in the current "=" run.
static open_brace_memo_entry *cin_open_brace_entry(linenr_t lnum)
{
    if (lnum <= 0 || lnum >= matchpair_memo_final_line())
        return nullptr;
    return cin_memo_at(cin_memo_table(&cin_memo.open_brace, &cin_memo.open_brace_failed, lnum), lnum);
}

// The entry of line lnum in the comment-mark memo: NULL unless lnum is
// above the line being indented in the current "=" run.
static comment_mark_memo_entry *cin_comment_mark_entry(linenr_t lnum)
{
    if (lnum <= 0 || lnum >= matchpair_memo_final_line())
        return nullptr;
    return cin_memo_at(cin_memo_table(&cin_memo.comment_mark, &cin_memo.comment_mark_failed, lnum), lnum);
}

// Base-class lists and constructor initialisers: TRUE when the cursor line
// belongs to one; *col_pos is where its first identifier is (lnum 0: none).
static int cin_is_base_class_line(pos_rec *col_pos)
{
    col_pos->lnum = 0;
    col_pos->col = 0;
    linenr_t lnum = cursor().lnum;
    const char_u *s = skipw(cursor_line());
    if (*s == '#')
        return 0;
    s = cin_skip_comments(s);
    if (*s == 0)
        return 0;
    base_class_memo_entry *memo = cin_memo_table(&cin_memo.base_class, &cin_memo.base_class_failed, lnum);
    // back to a line that ends a list (or to a line whose reading is
    // known), then down to the cursor line
    base_class_memo_entry *e = nullptr;
    while (lnum > 1 && !((e = cin_memo_at(memo, lnum)) != nullptr && e->known)
           && !cin_base_class_stop_line(get_line(lnum - 1)))
        --lnum;
    base_class_state st = {0, 0, 0, {0, 0, 0}};
    int question = 0;
    e = cin_memo_at(memo, lnum);
    if (e != nullptr && e->known) {
        st = e->st;
        question = e->question;
    }
    for (;; ++lnum) {
        e = cin_memo_at(memo, lnum);
        if (e != nullptr)
            *e = {1, static_cast<int8_t>(question), st};
        if (lnum == cursor().lnum)
            break;
        if (!question && !cin_base_class_read_line(lnum, 0, &st))
            question = 1;
    }
    if (question || !cin_base_class_read_line(lnum, 1, &st))
        return 0;
    *col_pos = st.col_pos;
    return st.base_class;
}

// The indent of a base-class or initialiser line: at its first identifier
// when known, else from the declaration's line; never below "i".
static int64_t cin_base_class_indent(const pos_rec *col_pos)
{
    int64_t amount;
    if (col_pos->lnum == 0) {
        amount = indent_of_cursor_line();
        pos_rec *pos;
        if (cin_last_close(cursor_line(), '(', ')')
            && (pos = cin_find_open_paren(cino.max_paren, cino.max_comment)) != nullptr)
            amount = indent_of_line(pos->lnum);
        if (!cin_line_ends_in(cursor_line(), ",", nullptr))
            amount += cino.base_class;
    } else {
        amount = pos_vcol(*col_pos);
    }
    if (amount < cino.base_class)
        amount = cino.base_class;
    return amount;
}

// The screen column after the first identifier of the cursor line (the
// declaration keywords skipped), 0 when there is none or nothing follows.
static int cin_first_identifier_col(void)
{
    const char_u *line = cursor_line();
    const char_u *p = skipw(line);
    auto word_len = [](const char_u *q) {
        size_t n = 0;
        while (q[n] != 0 && !is_blank(q[n]))
            ++n;
        return n;
    };
    size_t len = word_len(p);
    if (len == 6 && starts(p, "static")) {
        p = skipw(p + 6);
        len = word_len(p);
    }
    if (len == 6 && starts(p, "struct"))
        p = skipw(p + 6);
    else if (len == 4 && starts(p, "enum"))
        p = skipw(p + 4);
    else if ((len == 8 && starts(p, "unsigned")) || (len == 6 && starts(p, "signed"))) {
        const char_u *s = skipw(p + len);
        if ((starts(s, "int") && is_blank(s[3])) || (starts(s, "long") && is_blank(s[4]))
            || (starts(s, "short") && is_blank(s[5])) || (starts(s, "char") && is_blank(s[4])))
            p = s;
    }
    for (len = 0; char_is_ident(p[len]); ++len) {
    }
    if (len == 0 || !is_blank(p[len]) || cin_only_comment(p + len))
        return 0;
    p = skipw(p + len);
    return pos_vcol(pos_rec{cursor().lnum, (colnr_t)(p - line), 0});
}

// The screen column after the first "=" of line lnum; 0 without one, -1
// when the line above ends in a backslash.
static int cin_assignment_col(linenr_t lnum)
{
    if (lnum > 1 && last_byte_is(get_line(lnum - 1), '\\'))
        return -1;
    const char_u *line = get_line(lnum);
    const char_u *s = cin_skip_to_any(line, "=;{}\"'");
    if (*s != '=')
        return 0;
    s = skipw(s + 1);
    if (cin_only_comment(s))
        return 0;
    if (*s == '"')
        s = skipw(s + 1);
    return pos_vcol(pos_rec{lnum, (colnr_t)(s - line), 0});
}

// The text after a label or case label, or NULL when nothing follows.
static const char_u *cin_text_after_label(const char_u *l)
{
    for (; *l != 0; ++l) {
        if (*l == ':') {
            if (l[1] == ':')
                ++l;
            else if (!cin_line_is_case(l + 1))
                break;
        } else if (l[0] == '\'' && l[1] != 0 && l[2] == '\'') {
            l += 2;
        }
    }
    if (*l == 0)
        return nullptr;
    l = cin_skip_comments(l + 1);
    return *l == 0 ? nullptr : l;
}

// The screen column of the text after the label of line lnum, 0 when none.
static int cin_indent_after_label(linenr_t lnum)
{
    const char_u *l = get_line(lnum);
    const char_u *p = cin_text_after_label(l);
    if (p == nullptr)
        return 0;
    return pos_vcol(pos_rec{lnum, (colnr_t)(p - l), 0});
}

// The indent of line lnum ignoring a label; *text is its text after the
// label (valid until the next line is fetched).
static int cin_indent_skip_label(linenr_t lnum, const char_u **text)
{
    pos_rec saved = cursor();
    cursor().lnum = lnum;
    cursor().col = 0;
    const char_u *l = cursor_line();
    int amount;
    if (cin_line_is_case(l) || cin_line_is_scope_decl(l) || cin_line_is_label()) {
        amount = cin_indent_after_label(lnum);
        l = cin_text_after_label(cursor_line());
        if (l == nullptr)
            l = cursor_line();
    } else {
        amount = indent_of_cursor_line();
        l = cursor_line();
    }
    *text = l;
    cursor() = saved;
    return amount;
}

// Moves the cursor up to the "if" of an "else" (looking_for 1) or the "do"
// of a "while" (2) within the scope of the "{" on line scope.
static int cin_find_matching_if(int looking_for, linenr_t scope)
{
    int else_level = looking_for == 1 ? 1 : 0;
    int while_level = looking_for == 2 ? 1 : 0;
    while (cursor().lnum > scope + 1) {
        --cursor().lnum;
        cursor().col = 0;
        const char_u *look = cin_skip_comments(cursor_line());
        if (!(cin_starts_else(look) || cin_starts_if(look) || cin_starts_do(look)
              || cin_is_while_of_do(look, cursor().lnum)))
            continue;
        pos_rec *theirs = cin_find_open_brace(cino.max_comment);
        if (theirs == nullptr || theirs->lnum < scope)
            break;
        if (theirs->lnum > scope)
            continue;
        look = cin_skip_comments(cursor_line());
        if (cin_starts_else(look)) {
            const char_u *after = look;
            if (*after == '}')
                after = cin_skip_comments(after + 1);
            if (!cin_starts_if(cin_skip_comments(after + 4)))
                ++else_level;
            continue;
        }
        if (cin_is_while_of_do(look, cursor().lnum)) {
            ++while_level;
            continue;
        }
        look = cin_skip_comments(cursor_line());
        if (cin_starts_if(look)) {
            --else_level;
            if (else_level == 0 && looking_for == 1)
                while_level = 0;
        }
        if (cin_starts_do(look))
            --while_level;
        if (else_level <= 0 && while_level <= 0)
            return 1;
    }
    return 0;
}

// ---- The computation ----

// A comment line: placed by 'comments' against the opener at opener.
static int64_t cin_comment_indent(const char_u *theline, pos_rec opener, linenr_t cur_lnum)
{
    constexpr int COMMENT_PART_MAX = 50;
    char_u lead_start[COMMENT_PART_MAX], lead_middle[COMMENT_PART_MAX], lead_end[COMMENT_PART_MAX];
    int64_t amount = pos_vcol(opener);
    std::strcpy(reinterpret_cast<char *>(lead_start), "/*");
    std::strcpy(reinterpret_cast<char *>(lead_middle), "*");
    int start_align = 0, start_off = 0, placed = 0;
    char_u *p = current_buffer->p_comments;
    while (p != nullptr && *p != 0) {
        int align = 0, off = 0, what = 0;
        while (*p != 0 && *p != ':') {
            if (*p == 's' || *p == 'e' || *p == 'm')
                what = *p++;
            else if (*p == 'l' || *p == 'r')
                align = *p++;
            else if (char_is_decimal_digit(*p) || *p == '-') {
                int neg = *p == '-';
                if (neg)
                    ++p;
                int n = 0;
                while (char_is_decimal_digit(*p))
                    n = n * 10 + (*p++ - '0');
                off = neg ? -n : n;
            } else
                ++p;
        }
        if (*p == ':')
            ++p;
        opt_copy_part(COMMENT_PART_MAX, ",", lead_end, &p);
        size_t mid_len = ulen(lead_middle), end_len = ulen(lead_end), start_len = ulen(lead_start);
        auto has = [](const char_u *t, const char_u *lead, size_t n) {
            return std::strncmp(reinterpret_cast<const char *>(t), reinterpret_cast<const char *>(lead), n) == 0;
        };
        if (what == 's') {
            std::strcpy(reinterpret_cast<char *>(lead_start), reinterpret_cast<char *>(lead_end));
            start_off = off;
            start_align = align;
        } else if (what == 'm') {
            std::strcpy(reinterpret_cast<char *>(lead_middle), reinterpret_cast<char *>(lead_end));
        } else if (what == 'e') {
            if (has(theline, lead_middle, mid_len) && !has(theline, lead_end, end_len)) {
                placed = 1;
                if (cur_lnum > 1) {
                    const char_u *look = skipw(get_line(cur_lnum - 1));
                    if (has(look, lead_start, start_len))
                        amount = indent_of_line(cur_lnum - 1);
                    else if (has(look, lead_middle, mid_len))
                        return indent_of_line(cur_lnum - 1);
                    else if (!has(get_line(opener.lnum) + opener.col, lead_start, start_len))
                        continue;
                }
                if (start_off != 0)
                    return amount + start_off;
                if (start_align == 'r')
                    return amount + str_cells(lead_start) - str_cells(lead_middle);
                return amount;
            }
            if (!has(theline, lead_middle, mid_len) && has(theline, lead_end, end_len)) {
                amount = indent_of_line(cur_lnum - 1);
                if (off != 0)
                    return amount + off;
                if (align == 'r')
                    return amount + str_cells(lead_start) - str_cells(lead_middle);
                return amount;
            }
        }
    }
    if (placed)
        return amount;
    if (theline[0] == '*')
        return amount + 1;
    for (linenr_t lnum = cur_lnum - 1; lnum > opener.lnum; --lnum)
        if (*skipw(get_line(lnum)) != 0)
            return indent_of_line(lnum);
    const char_u *start = get_line(opener.lnum);
    const char_u *look = start + opener.col + 2;
    int nothing_after = *look == 0;
    if (!cino.in_comment2 && !nothing_after)
        opener.col = (colnr_t)(skipw(look) - start);
    amount = pos_vcol(opener);
    if (cino.in_comment2 || nothing_after)
        amount += cino.in_comment;
    return amount;
}

// Inside the unclosed "(" at paren.
static int64_t cin_paren_indent(const char_u *theline, pos_rec paren, pos_rec cur)
{
    int64_t amount;
    // the least column a line up may use; none found yet
    constexpr int64_t NO_MINIMUM = INT64_MAX;
    int64_t minimum = NO_MINIMUM;
    if (theline[0] == ')' && cino.paren_prev) {
        amount = indent_of_line(cur.lnum - 1);
    } else {
        amount = -1;
        for (linenr_t lnum = cur.lnum - 1; lnum > paren.lnum; --lnum) {
            char_u *l = skipw(get_line(lnum));
            if (cin_only_comment(l))
                continue;
            if (cin_in_preproc_continuation(&l, &lnum))
                continue;
            cursor().lnum = lnum;
            cursor().col = 0;
            pos_rec *pos = cin_find_comment_start(cino.max_comment);
            if (pos != nullptr) {
                lnum = pos->lnum + 1;
                continue;
            }
            pos = cin_find_open_paren(cin_paren_limit(cino.max_paren, &cur), cino.max_comment);
            if (pos != nullptr && pos->lnum == paren.lnum && pos->col == paren.col) {
                amount = indent_of_line(lnum);
                if (theline[0] == ')') {
                    if (minimum > amount)
                        minimum = amount;
                    amount = -1;
                }
                break;
            }
        }
        if (amount == -1) {
            int ignore_col = 0;
            const char_u *look;
            amount = cin_indent_skip_label(paren.lnum, &look);
            look = skipw(look);
            int look_paren = *look == '(';
            if (look_paren) {
                // "(void)" and the like before the "(" found are passed over
                colnr_t look_col = (colnr_t)(look - get_line(paren.lnum));
                pos_rec saved = cursor();
                cursor().lnum = paren.lnum;
                cursor().col = look_col;
                pos_rec *pos = find_matching_pair(nullptr, 0, MATCH_CODE, cino.max_paren);
                if (pos != nullptr && pos->lnum == paren.lnum && pos->col < paren.col)
                    ignore_col = (int)pos->col + 1;
                cursor() = saved;
            }
            if (theline[0] == ')' || cino.unclosed == 0
                || (!cino.unclosed_noignore && look_paren && ignore_col == 0)) {
                if (theline[0] != ')') {
                    minimum = NO_MINIMUM;
                    const char_u *l = get_line(paren.lnum);
                    if (cino.unclosed_wrapped && cin_line_ends_in(l, "(", nullptr)) {
                        int n = 1;
                        for (colnr_t col = 0; col < paren.col; ++col) {
                            if (l[col] == '(' || l[col] == '{')
                                ++n;
                            else if ((l[col] == ')' || l[col] == '}') && n > 1)
                                --n;
                        }
                        paren.col = 0;
                        amount += static_cast<int64_t>(n) * cino.unclosed_wrapped;
                    } else if (cino.unclosed_whiteok) {
                        ++paren.col;
                    } else {
                        colnr_t col = paren.col + 1;
                        while (is_blank(l[col]))
                            ++col;
                        paren.col = l[col] != 0 ? col : paren.col + 1;
                    }
                }
                if (paren.col > 0) {
                    int col = pos_vcol(paren);
                    if (minimum > col)
                        minimum = col;
                }
            }
            if (theline[0] == ')' && cino.matching_paren) {
                // lined up with the start of the "(" line
            } else if (cino.unclosed != 0 && (cino.unclosed_noignore || !look_paren || ignore_col != 0)) {
                const char_u *l = get_line(paren.lnum);
                int remembered = (int)paren.col;
                for (int col = (int)paren.col - 1; col >= ignore_col; --col) {
                    if (l[col] == '(') {
                        amount += cino.unclosed2;
                        remembered = col;
                    } else if (l[col] == ')') {
                        amount -= cino.unclosed2;
                        remembered = -1;
                    }
                }
                if (remembered < 0) {
                    amount += cino.unclosed;
                } else {
                    pos_rec saved = cursor();
                    cursor().lnum = paren.lnum;
                    cursor().col = (colnr_t)remembered;
                    amount += cin_find_open_paren(cino.max_paren, cino.max_comment) != nullptr ? cino.unclosed2
                                                                                               : cino.unclosed;
                    cursor() = saved;
                }
                if (amount > minimum)
                    amount = minimum;
            } else if (minimum < NO_MINIMUM) {
                amount = minimum;
            }
        }
    }
    if (cin_starts_comment(theline))
        amount += cino.comment;
    return amount;
}

// Moves the cursor to the line of the "(" that the last unmatched ")" of
// the cursor line closes (with braces, else the "{" of a "}"). 1 when that
// line is a case label or scope declaration: the cursor is then put below
// it, for the scan to look at it next.
static int cin_back_to_open(int braces, const pos_rec *cur)
{
    cin_last_close(cursor_line(), '(', ')');
    pos_rec *pos = cin_find_open_paren(cin_paren_limit(cino.max_paren, cur), cino.max_comment);
    if (pos == nullptr && braces && cin_last_close(cursor_line(), '{', '}'))
        pos = cin_find_open_brace(cino.max_comment);
    if (pos == nullptr)
        return 0;
    cursor() = *pos;
    const char_u *l = cursor_line();
    if (!cin_line_is_case(l) && !cin_line_is_scope_decl(l))
        return 0;
    ++cursor().lnum;
    cursor().col = 0;
    return 1;
}

// Scan states inside braces.
enum { LOOK_INITIAL, LOOK_CASE, LOOK_SCOPEDECL, LOOK_ANY, LOOK_TERM, LOOK_UNTERM, LOOK_NOBREAK, LOOK_BASECLASS,
       LOOK_ENUM_OR_INIT };
enum { BRACE_IN_COL0, BRACE_AT_START, BRACE_AT_END };

// The state of the backward scan inside braces.
struct cin_scan_rec {
    const char_u *theline;   // the line being indented
    pos_rec cur;             // its position
    linenr_t scope;          // the line of the enclosing "{"
    int brace_kind;          // BRACE_IN_COL0, BRACE_AT_START or BRACE_AT_END
    int64_t amount;          // the indent found so far (counted wide)
    int state;               // what the scan is looking for (LOOK_...)
    int look_break;          // the line starts with "break" and 'cino' "b"
    int64_t scope_amount;    // the indent for a line right at the scope's start
    int while_level;         // "while" of do-while loops still to match
    int64_t cont_amount;     // indent of a continuation line, 0 from amount
    int continuation;        // the extra indent of a continuation line
    int theline_open;        // the line being indented starts with "{"
    list_walk_memo_entry *list_walk;   // the "=" run's list walk memo, or NULL
    linenr_t walk_low, walk_high;      // this walk's positions pending in it (0: none)
    linenr_t walk_last;                // this walk's latest position
};

// What a step of the scan tells the loop: look at the line above, stop
// the scan, or go on with the next step.
enum { SCAN_NEXT, SCAN_STOP, SCAN_ON };

// The indent of a continuation line.
static int64_t cin_scan_cont(const cin_scan_rec *s)
{
    return s->cont_amount > 0 ? s->cont_amount : s->amount + s->continuation;
}

// The indent of the "{" line itself: the brace's column when the brace
// starts its line, else the indent of the statement the brace ends.
static void cin_brace_line_amount(cin_scan_rec *s, pos_rec brace)
{
    linenr_t scope = s->scope;
    const char_u *start = get_line(scope);
    const char_u *look = skipw(start);
    if (*look == '{') {
        s->amount = pos_vcol(brace);
        s->brace_kind = *start == '{' ? BRACE_IN_COL0 : BRACE_AT_START;
        return;
    }
    cursor().lnum = scope;
    linenr_t lnum = scope;
    pos_rec *pos;
    if (cin_last_close(start, '(', ')') && (pos = cin_find_open_paren(cino.max_paren, cino.max_comment)) != nullptr)
        lnum = pos->lnum;
    cursor().lnum = scope;
    if (cino.keep_case_label && cin_line_is_case(skipw(get_line(scope))))
        s->amount = indent_of_line(scope);
    else {
        const char_u *l;
        s->amount = cin_indent_skip_label(lnum, &l);
    }
    s->brace_kind = BRACE_AT_END;
}

// The first indent inside the braces and what the scan looks for, by the
// kind of line being indented (case label, scope declaration, other).
static void cin_brace_scan_start(cin_scan_rec *s)
{
    if (s->brace_kind == BRACE_IN_COL0)
        s->amount = cino.open_left_imag;
    else if (s->brace_kind == BRACE_AT_END)
        s->amount += cino.open_imag;
    else {
        s->amount -= cino.open_extra;
        if (s->amount < 0)
            s->amount = 0;
    }
    s->look_break = 0;
    if (cin_line_is_case(s->theline)) {
        s->state = LOOK_CASE;
        s->amount += cino.case_label;
    } else if (cin_line_is_scope_decl(s->theline)) {
        s->state = LOOK_SCOPEDECL;
        s->amount += cino.scope_decl;
    } else {
        if (cino.case_break && cin_starts_break(s->theline))
            s->look_break = 1;
        s->state = LOOK_INITIAL;
        s->amount += cino.level;
    }
    s->scope_amount = s->amount;
    s->while_level = 0;
    s->cont_amount = 0;
    s->continuation = cino.continuation;
    s->theline_open = s->theline[0] == '{';
}

// The scan reached the "{" line; an enum or initializer list looks on
// above it for the start of its statement.
static int cin_scan_reached_scope(cin_scan_rec *s)
{
    if (s->state == LOOK_ENUM_OR_INIT) {
        if (cursor().lnum == 0 || cursor().lnum < s->scope - cino.max_paren) {
            s->amount = cin_scan_cont(s);
            return SCAN_STOP;
        }
        pos_rec *pos = cin_find_comment_start(cino.max_comment);
        if (pos != nullptr) {
            cursor().lnum = pos->lnum + 1;
            return SCAN_NEXT;
        }
        char_u *l = cursor_line();
        if (cin_in_preproc_continuation(&l, &cursor().lnum) || cin_only_comment(l))
            return SCAN_NEXT;
        int t = cin_terminator(l, 0, 1);
        if (s->brace_kind != BRACE_IN_COL0 || !cin_is_function_decl(&l, cursor().lnum)) {
            if (t == ',' || (t != ';' && cin_line_is_initializer()))
                return SCAN_STOP;
            if (t == 0 || t == '{')
                return SCAN_NEXT;
        }
        if (t != ';') {
            pos = nullptr;
            if (cin_last_close(l, '(', ')'))
                pos = cin_find_open_paren(cino.max_paren, cino.max_comment);
            if (pos == nullptr && cin_last_close(cursor_line(), '{', '}'))
                pos = cin_find_open_brace(cino.max_comment);
            if (pos != nullptr) {
                cursor().lnum = pos->lnum + 1;
                cursor().col = 0;
                return SCAN_NEXT;
            }
        }
        s->amount = cin_scan_cont(s);
    } else if (s->state == LOOK_UNTERM) {
        s->amount = cin_scan_cont(s);
    } else if (s->state != LOOK_TERM && s->state != LOOK_BASECLASS) {
        s->amount = s->scope_amount;
        if (s->theline_open)
            s->amount += cino.open_extra;
    }
    return SCAN_STOP;
}

// A case label or scope declaration above: the line being indented lines
// up with it or with the code after it. SCAN_ON for other lines.
static int cin_scan_label_line(cin_scan_rec *s, const char_u *l)
{
    int is_case = cin_line_is_case(l);
    if (!is_case && !cin_line_is_scope_decl(l))
        return SCAN_ON;
    if (s->state == LOOK_BASECLASS)
        return SCAN_STOP;
    if (s->while_level > 0)
        return SCAN_NEXT;
    if (s->state == LOOK_UNTERM || s->state == LOOK_ENUM_OR_INIT) {
        s->amount = cin_scan_cont(s);
        return SCAN_STOP;
    }
    if ((is_case && (s->state == LOOK_CASE || s->look_break)) || (!is_case && s->state == LOOK_SCOPEDECL)) {
        pos_rec *pos = cin_find_open_brace(cino.max_comment);
        if (pos == nullptr || pos->lnum == s->scope) {
            s->amount = indent_of_cursor_line();
            return SCAN_STOP;
        }
        return SCAN_NEXT;
    }
    int n = cin_indent_after_label(cursor().lnum);
    if (s->state == LOOK_TERM) {
        if (n != 0)
            s->amount = n;
        if (!s->look_break)
            return SCAN_STOP;
    }
    if (n != 0) {
        s->amount = n;
        const char_u *after = cin_text_after_label(cursor_line());
        if (after != nullptr && cin_starts_with_cinword(after))
            s->amount += s->theline_open ? cino.open_extra : cino.level + cino.no_brace;
        return SCAN_STOP;
    }
    s->scope_amount = indent_of_cursor_line() + (is_case ? cino.case_code : cino.scope_code);
    s->state = cino.case_break ? LOOK_NOBREAK : LOOK_ANY;
    return SCAN_NEXT;
}

// Lines the scan passes over: nested braces while looking for a label,
// bare labels, preprocessor and comment lines; a C++ base class list
// gives the indent. *lp becomes the line's text to look at.
static int cin_scan_skip_line(cin_scan_rec *s, char_u **lp)
{
    if (s->state == LOOK_CASE || s->state == LOOK_SCOPEDECL) {
        pos_rec *pos;
        if (cin_last_close(*lp, '{', '}') && (pos = cin_find_open_brace(cino.max_comment)) != nullptr) {
            cursor().lnum = pos->lnum + 1;
            cursor().col = 0;
        }
        return SCAN_NEXT;
    }
    if (cin_line_is_label()) {
        const char_u *after = cin_text_after_label(cursor_line());
        if (after == nullptr || cin_only_comment(after))
            return SCAN_NEXT;
    }
    *lp = cursor_line();
    if (cin_in_preproc_continuation(lp, &cursor().lnum) || cin_only_comment(*lp))
        return SCAN_NEXT;
    if (s->state != LOOK_TERM && cino.base_class > 0) {
        pos_rec col_pos;
        if (cin_is_base_class_line(&col_pos)) {
            if (s->state == LOOK_UNTERM)
                s->amount = cin_scan_cont(s);
            else if (s->theline_open) {
                s->state = LOOK_UNTERM;
                s->continuation = 0;
                return SCAN_NEXT;
            } else
                s->amount = cin_base_class_indent(&col_pos);
            return SCAN_STOP;
        }
        *lp = cursor_line();
    }
    if (s->state == LOOK_BASECLASS) {
        if (cin_terminator(*lp, 1, 0))
            return SCAN_STOP;
        return SCAN_NEXT;
    }
    return SCAN_ON;
}

// A statement above that starts with one of 'cinwords' (or "else"): the
// line being indented is its body, or the scan goes on past it to a "do"
// or to the "if" of the "else".
static int cin_scan_after_cinword(cin_scan_rec *s, int cur_amount)
{
    if (s->state == LOOK_UNTERM || s->state == LOOK_ENUM_OR_INIT) {
        s->amount = cin_scan_cont(s);
        return SCAN_STOP;
    }
    s->amount = cur_amount;
    if (s->theline_open)
        s->amount += cino.open_extra;
    if (s->state != LOOK_TERM) {
        s->amount += cino.level + cino.no_brace;
        return SCAN_STOP;
    }
    const char_u *l = skipw(cursor_line());
    if (cin_starts_do(l)) {
        if (s->while_level == 0)
            return SCAN_STOP;
        --s->while_level;
    }
    l = skipw(cursor_line());
    if (cin_starts_else(l) && s->while_level == 0) {
        if (*l == '}')
            cursor().col = (colnr_t)(l - cursor_line()) + 1;
        pos_rec *pos = cin_find_open_brace(cino.max_comment);
        if (pos == nullptr || !cin_find_matching_if(1, pos->lnum))
            return SCAN_STOP;
    }
    return SCAN_ON;
}

// A line above that ends without a terminator (t 0) or with a comma: an
// unfinished statement, a list item or the head of a block.
static int cin_scan_unterminated(cin_scan_rec *s, int t)
{
    if (cin_back_to_open(t == ',', &s->cur))
        return SCAN_NEXT;
    if (t == ',') {
        while (cursor().lnum > 1) {
            const char_u *above = get_line(cursor().lnum - 1);
            if (*above == 0 || !last_byte_is(above, '\\'))
                break;
            --cursor().lnum;
            cursor().col = 0;
        }
    }
    const char_u *text;
    int cur_amount = cin_indent_skip_label(cursor().lnum, &text);
    if (t != ',' && s->state != LOOK_TERM && s->theline_open) {
        s->amount = cur_amount;
        if (*skipw(text) != '{')
            s->amount += cino.open_extra;
        if (cino.base_class == 0)
            return SCAN_STOP;
        s->state = LOOK_BASECLASS;
        return SCAN_NEXT;
    }
    if (cin_starts_with_cinword(text) || cin_starts_else(skipw(text)))
        return cin_scan_after_cinword(s, cur_amount);
    if (s->state == LOOK_UNTERM)
        return SCAN_STOP;
    if (s->state == LOOK_ENUM_OR_INIT) {
        if (t == ',') {
            if (cino.base_class == 0)
                return SCAN_STOP;
            s->state = LOOK_BASECLASS;
            return SCAN_NEXT;
        }
        if (s->amount > cur_amount)
            s->amount = cur_amount;
        return SCAN_ON;
    }
    s->amount = cur_amount;
    if (s->state == LOOK_INITIAL && t == ',') {
        s->state = LOOK_ENUM_OR_INIT;
        s->cont_amount = cin_first_identifier_col();
    } else {
        if (s->state == LOOK_INITIAL && last_byte_is(cursor_line(), '\\'))
            s->cont_amount = cin_assignment_col(cursor().lnum);
        if (s->state != LOOK_TERM)
            s->state = LOOK_UNTERM;
    }
    return SCAN_ON;
}

// The "while (...);" that ends a do-while loop: its "do" is to be found.
static int cin_scan_do_while_end(cin_scan_rec *s)
{
    if (s->state == LOOK_UNTERM || s->state == LOOK_ENUM_OR_INIT) {
        s->amount = cin_scan_cont(s);
        return SCAN_STOP;
    }
    if (s->while_level == 0) {
        s->state = LOOK_TERM;
        s->amount = indent_of_cursor_line();
        if (s->theline_open)
            s->amount += cino.open_extra;
    }
    ++s->while_level;
    return SCAN_ON;
}

// Back from a terminated line to the start of the statement it ends,
// over parentheses and braces; its indent is the line's. An "else"
// without its "if" ends the scan there.
static int cin_scan_statement_start(cin_scan_rec *s)
{
    for (;;) {
        if (cin_back_to_open(0, &s->cur))
            return SCAN_ON;
        const char_u *text;
        s->amount = cin_indent_skip_label(cursor().lnum, &text);
        text = skipw(text);
        if (s->theline_open)
            s->amount += cino.open_extra;
        if (*text == '{')
            s->amount -= cino.open_extra;
        s->state = cino.keep_case_label && cin_line_is_case(skipw(cursor_line())) ? LOOK_ANY : LOOK_TERM;
        text = skipw(cursor_line());
        if (s->state == LOOK_TERM && s->while_level == 0 && *text != '}' && cin_starts_else(text)) {
            pos_rec *pos = cin_find_open_brace(cino.max_comment);
            if (pos == nullptr || !cin_find_matching_if(1, pos->lnum))
                return SCAN_STOP;
            return SCAN_ON;
        }
        cursor().col = 0;
        if (*cin_skip_comments(cursor_line()) != '}')
            return SCAN_ON;
        pos_rec *pos = cin_find_open_brace(cino.max_comment);
        if (pos == nullptr)
            return SCAN_ON;
        cursor() = *pos;
        const char_u *l = cin_skip_comments(cursor_line());
        if (*l != '}' && cin_starts_else(l)) {
            ++cursor().lnum;
            cursor().col = 0;
            return SCAN_ON;
        }
    }
}

// A line above that ends a statement (";" or "}").
static int cin_scan_terminated(cin_scan_rec *s)
{
    if (s->state == LOOK_NOBREAK && cin_starts_break(skipw(cursor_line()))) {
        s->state = LOOK_ANY;
        return SCAN_NEXT;
    }
    if (s->while_level > 0 && cin_starts_do(cin_skip_comments(cursor_line()))) {
        s->amount = indent_of_cursor_line();
        --s->while_level;
        return SCAN_NEXT;
    }
    if (s->state == LOOK_UNTERM || s->state == LOOK_ENUM_OR_INIT) {
        s->amount = cin_scan_cont(s);
        return SCAN_STOP;
    }
    if (s->state == LOOK_TERM) {
        if (!s->look_break && s->while_level == 0)
            return SCAN_STOP;
        return SCAN_NEXT;
    }
    return cin_scan_statement_start(s);
}

// A step of the walk back over the items of a list (LOOK_BASECLASS), which
// passes over lines until one ends it. Its course from a position (the
// cursor line; the next line looked at is the one above) depends only on
// that position, the lines above it and the list's "{", so while "=" runs
// a position met before leads straight to where that walk ended, and a new
// one waits in the memo until this walk ends.
static void cin_list_walk_step(cin_scan_rec *s)
{
    linenr_t at = cursor().lnum;
    list_walk_memo_entry *e = cin_memo_at(s->list_walk, at);
    if (e != nullptr && e->scope == s->scope) {
        at = e->last;
        cursor().lnum = at;
    } else if (e != nullptr) {
        JUB_ASSERT(e->scope != LIST_WALK_PENDING);
        *e = {LIST_WALK_PENDING, 0};
        if (s->walk_high == 0)
            s->walk_high = at;
        s->walk_low = at;
    }
    s->walk_last = at;
}

// The walk over a list has ended at its latest position: the positions it
// passed lead there.
static void cin_list_walk_end(cin_scan_rec *s)
{
    if (s->walk_high == 0)
        return;
    for (linenr_t l = s->walk_low; l <= s->walk_high; ++l) {
        list_walk_memo_entry *e = cin_memo_at(s->list_walk, l);
        if (e->scope == LIST_WALK_PENDING)
            *e = {s->scope, s->walk_last};
    }
    s->walk_low = s->walk_high = 0;
}

// Looks at the line above the cursor for the scan inside braces.
static int cin_scan_line(cin_scan_rec *s)
{
    if (s->state == LOOK_BASECLASS && s->list_walk != nullptr)
        cin_list_walk_step(s);
    --cursor().lnum;
    cursor().col = 0;
    if (cursor().lnum <= s->scope)
        return cin_scan_reached_scope(s);
    pos_rec *pos = cin_find_comment_start(cino.max_comment);
    if (pos != nullptr) {
        cursor().lnum = pos->lnum + 1;
        cursor().col = 0;
        return SCAN_NEXT;
    }
    char_u *l = cursor_line();
    int r = cin_scan_label_line(s, l);
    if (r == SCAN_ON)
        r = cin_scan_skip_line(s, &l);
    if (r != SCAN_ON)
        return r;
    int t = cin_terminator(l, 0, 1);
    if (t == 0 || (s->state != LOOK_UNTERM && t == ','))
        r = cin_scan_unterminated(s, t);
    else if (cin_ends_while_of_do(t))
        r = cin_scan_do_while_end(s);
    else
        r = cin_scan_terminated(s);
    if (r == SCAN_ON && interrupt_flag)
        return SCAN_STOP;
    return r;
}

// Inside the "{" at brace; cur is the line being indented.
static int64_t cin_brace_indent(const char_u *theline, pos_rec brace, pos_rec cur)
{
    cin_scan_rec s = {};
    s.theline = theline;
    s.cur = cur;
    s.scope = brace.lnum;
    cin_brace_line_amount(&s, brace);
    if (theline[0] == '}')
        return s.amount + cino.close_extra;

    int looking_for = 0;
    if (cin_starts_else(theline))
        looking_for = 1;
    else if (cin_is_while_of_do(theline, cur.lnum))
        looking_for = 2;
    if (looking_for != 0) {
        cursor() = cur;
        if (cin_find_matching_if(looking_for, s.scope))
            return indent_of_cursor_line();
    }

    cin_brace_scan_start(&s);
    // a walk over a list's items ends on the line that stops it, except
    // when the line being indented opens a block: a base-class line then
    // sends it on, so such walks are not kept
    if (!s.theline_open)
        s.list_walk = cin_memo_table(&cin_memo.list_walk, &cin_memo.list_walk_failed, cur.lnum);
    cursor() = cur;
    int r;
    do
        r = cin_scan_line(&s);
    while (r != SCAN_STOP);
    JUB_ASSERT(s.walk_high == 0 || s.state == LOOK_BASECLASS);
    cin_list_walk_end(&s);
    if (cin_starts_comment(theline))
        s.amount += cino.comment;
    return s.amount;
}

// At top level: no enclosing brace or parenthesis.  A line ending in "{"
// heads a function or a block: the next line (a brace-less "while (x)",
// say) does not make it the type line of a declaration.
static int64_t cin_top_level_indent(const char_u *theline, pos_rec cur)
{
    if (theline[0] == '{')
        return cino.first_open;
    if (cur.lnum < current_buffer->line_store.line_count && !cin_only_comment(theline)
        && !cin_line_ends_in(theline, ":", nullptr) && !cin_line_ends_in(theline, ",", nullptr)
        && !cin_terminator(theline, 1, 1) && cin_is_function_decl(nullptr, cur.lnum + 1))
        return cino.func_type;
    int64_t amount = 0;
    cursor() = cur;
    while (cursor().lnum > 1) {
        --cursor().lnum;
        cursor().col = 0;
        pos_rec *pos = cin_find_comment_start(cino.max_comment);
        if (pos != nullptr) {
            cursor().lnum = pos->lnum + 1;
            continue;
        }
        if (cino.base_class != 0 && theline[0] != '{') {
            pos_rec col_pos;
            if (cin_is_base_class_line(&col_pos)) {
                amount = cin_base_class_indent(&col_pos);
                break;
            }
        }
        char_u *l = cursor_line();
        if (cin_in_preproc_continuation(&l, &cursor().lnum) || cin_only_comment(l))
            continue;
        int backslash = last_byte_is(l, '\\');
        if (cin_line_ends_in(l, ",", nullptr) || backslash) {
            if (cin_last_close(l, '(', ')') && (pos = cin_find_open_paren(cino.max_paren, cino.max_comment)) != nullptr)
                cursor() = *pos;
            while (!backslash && cursor().lnum > 1) {
                const char_u *above = get_line(cursor().lnum - 1);
                if (*above == 0 || !last_byte_is(above, '\\'))
                    break;
                --cursor().lnum;
                cursor().col = 0;
            }
            amount = indent_of_cursor_line();
            if (amount == 0)
                amount = cin_first_identifier_col();
            if (amount == 0)
                amount = cino.continuation;
            break;
        }
        if (cin_is_function_decl(nullptr, cur.lnum))
            break;
        l = cursor_line();
        if (*skipw(l) == '}' || cin_line_ends_in(l, "};", nullptr))
            break;
        if (cin_is_function_decl(&l, cursor().lnum)) {
            amount = cino.param;
            break;
        }
        if (cin_line_ends_in(l, ";", nullptr) && cursor().lnum > 1) {
            const char_u *above = get_line(cursor().lnum - 1);
            if (cin_line_ends_in(above, ",", nullptr) || last_byte_is(above, '\\'))
                break;
        }
        cin_last_close(cursor_line(), '(', ')');
        if ((pos = cin_find_open_paren(cino.max_paren, cino.max_comment)) != nullptr)
            cursor() = *pos;
        amount = indent_of_cursor_line();
        break;
    }
    if (cin_starts_comment(theline))
        amount += cino.comment;
    if (cur.lnum > 1 && last_byte_is(get_line(cur.lnum - 1), '\\')) {
        int col = cin_assignment_col(cur.lnum - 1);
        if (col > 0)
            amount = col;
        else if (col == 0)
            amount += cino.continuation;
    }
    return amount;
}

// The indent of line cur, whose text (a copy) is theline: preprocessor
// lines and labels, comments, parentheses, braces, or the top level.
static int64_t cin_compute(const char_u *theline, pos_rec cur)
{
    const char_u *linecopy_start = theline;
    theline = skipw(theline);
    cursor().col = 0;
    if (theline[0] == '#' && (*linecopy_start == '#' || reindent_key_matches('#', ' ', 1)))
        return 0;
    if (cin_line_is_label())
        return 0;
    pos_rec *pos;
    if (cin_starts_line_comment(theline) && (pos = cin_find_prev_line_comment()) != nullptr)
        return pos_vcol(*pos);
    if (!cin_starts_comment(theline) && (pos = cin_find_comment_start(cino.max_comment)) != nullptr)
        return cin_comment_indent(theline, *pos, cur.lnum);
    pos_rec paren = {0, 0, 0}, brace = {0, 0, 0};
    pos = cin_find_open_paren(cino.max_paren, cino.max_comment);
    if (pos != nullptr)
        paren = *pos;
    if (paren.lnum == 0 || cino.nearer_brace) {
        cursor() = cur;
        cursor().col = 0;
        pos = cin_find_open_brace(cino.max_comment);
        if (pos != nullptr)
            brace = *pos;
    }
    if (paren.lnum != 0 && brace.lnum != 0) {
        if (brace.lnum > paren.lnum || (brace.lnum == paren.lnum && brace.col > paren.col))
            paren.lnum = 0;
        else
            brace.lnum = 0;
    }
    cursor() = cur;
    cursor().col = 0;
    if (paren.lnum != 0)
        return cin_paren_indent(theline, paren, cur);
    if (brace.lnum != 0)
        return cin_brace_indent(theline, brace, cur);
    return cin_top_level_indent(theline, cur);
}

// The C indent of the cursor line, in screen columns (never negative).
int cin_compute_indent(void)
{
    cin_read_options();
    pos_rec cur = cursor();
    JUB_ASSERT(cur.lnum >= 1 && cur.lnum <= current_buffer->line_store.line_count);
    char_u *copy = str_dup(cursor_line());
    if (copy == nullptr)
        return indent_of_cursor_line();
    // a ")" being typed does not line up with its own "("
    if ((typeahead_state.editor_mode & MODE_INSERT) && (size_t)cur.col < ulen(copy) && copy[cur.col] == ')')
        copy[cur.col] = 0;
    int64_t amount = cin_compute(copy, cur);
    mem_free(copy);
    cursor() = cur;
    // counted wide: an indent too wide to count (MAXCOL) plus the offsets
    // of 'cinoptions' stays too wide, and the setter refuses it
    return amount < 0 ? 0 : amount > MAXCOL ? MAXCOL : static_cast<int>(amount);
}

// The test of the ':' item of 'cinkeys' and 'indentkeys'.
int cin_colon_makes_label(void)
{
    cin_read_options();
    char_u *copy = str_dup(cursor_line());
    if (copy == nullptr)
        return 0;
    auto is_label = [](const char_u *t) {
        return cin_line_is_case(t) || cin_line_is_scope_decl(t) || cin_text_is_label(t);
    };
    int found = is_label(copy);
    colnr_t col = cursor().col;
    if (!found && col > 2 && (size_t)col <= ulen(copy) && copy[col - 1] == ':' && copy[col - 2] == ':') {
        // "::" typed as the second ':' of a scoped name, read as one ':'
        copy[col - 1] = ' ';
        found = is_label(copy);
    }
    mem_free(copy);
    return found;
}
