// Matching pairs: the partner of a bracket ("%"), the other end of a C
// comment, the next directive of a preprocessor conditional, an unmatched
// bracket around the cursor; and the brief jump of 'showmatch'.
#include <cstring>

#include "core/option_vars.h"
#include "editing.h"
#include "core/cells.h"
#include "core/dialog.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/termout.h"
#include "editing/typeahead.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

static pos_rec match_result;

static int cpo_flag(int c) { return opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), c) != nullptr; }

static const char_u *skip_blanks(const char_u *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

int line_comment_column(const char_u *line)
{
    const char *text = reinterpret_cast<const char *>(line);
    if (!current_buffer->p_lisp) {
        const char *p = std::strstr(text, "//");
        return p == nullptr ? MAXCOL : (int)(p - text);
    }
    if (std::strchr(text, ';') == nullptr)
        return MAXCOL;
    // Lisp: the first ";" outside a string that is no character literal
    int in_str = 0;
    for (int i = 0; line[i] != 0; ++i) {
        if (line[i] == '"') {
            if (in_str) {
                if (line[i - 1] != '\\')
                    in_str = 0;
            } else if (i == 0 || (i >= 2 && line[i - 1] != '\\' && line[i - 2] != '#')) {
                in_str = 1;
            }
        } else if (line[i] == ';' && !in_str && (i < 2 || (line[i - 1] != '\\' && line[i - 2] != '#'))) {
            return i;
        }
    }
    return MAXCOL;
}

// The index just past the string or character literal of C code that
// starts at line[i]; i itself when none starts there. A string left open
// runs to the line's end.
static int code_literal_end(const char_u *line, int i)
{
    if (line[i] == '"') {
        for (++i; line[i] != 0 && line[i] != '"'; ++i)
            if (line[i] == '\\' && line[i + 1] != 0)
                ++i;
        return line[i] != 0 ? i + 1 : i;
    }
    if (line[i] == '\'' && line[i + 1] == '\\' && line[i + 2] != 0 && line[i + 3] == '\'')
        return i + 4;
    if (line[i] == '\'' && line[i + 1] != 0 && line[i + 2] == '\'')
        return i + 3;
    return i;
}

// 1 when the "/*" at col of line opens a comment, the line read as code
// from its start: not in a literal or after a "//", or after an earlier
// "/*" left open.
static int code_opens_comment_at(const char_u *line, int col)
{
    const char *text = reinterpret_cast<const char *>(line);
    int i = 0;
    while (i < col && line[i] != 0) {
        if (line[i] == '/' && line[i + 1] == '/')
            return 0;
        if (line[i] == '/' && line[i + 1] == '*') {
            const char *end = std::strstr(text + i + 2, "*/");
            if (end == nullptr)
                return 1;
            i = (int)(end - text) + 2;
        } else {
            int k = code_literal_end(line, i);
            i = k > i ? k : i + 1;
        }
    }
    return i == col;
}

// The last occurrence of the two bytes a b in line, -1 when none.
static int last_pair(const char_u *line, int a, int b)
{
    int found = -1;
    for (int i = 0; line[i] != 0; ++i)
        if (line[i] == a && line[i + 1] == b)
            found = i;
    return found;
}

// 1 when a C comment is open at the start of line lnum: the nearest line
// above holding "/*" or "*/" tells by the last of them.
static int code_line_starts_in_comment(linenr_t lnum)
{
    for (linenr_t l = lnum - 1; l >= 1; --l) {
        const char_u *line = ml_get_in_curbuf(l);
        int o = last_pair(line, '/', '*'), c = last_pair(line, '*', '/');
        if (o >= 0 || c >= 0)   // "/*/" holds both: it opens
            return o >= 0 && (c < 0 || c < o || c == o + 1) && code_opens_comment_at(line, o);
        if ((l & 1023) == 0) {
            ui_poll_interrupt();
            if (interrupt_flag)
                return 0;
        }
    }
    return 0;
}

// The column of the "//" that starts a comment on line lnum of C code,
// MAXCOL when there is none: outside strings, character literals and
// "/* */" comments. Text up to a "*/" with no "/*" before it on the line
// ends a comment from above; when the line read as code holds that "*/" in
// a literal or after a "//", it does so only while a comment is open above
// the line (else the "*/" is text of that literal or line comment; a quote
// or a "//" before it is text of the comment from above: a URL). *code_start is where the line's code
// starts: past such a "*/", else 0. *linep is the line's text; reading the
// lines above fetches it again.
static int code_comment_column(const char_u **linep, linenr_t lnum, int *code_start)
{
    const char_u *line = *linep;
    const char *text = reinterpret_cast<const char *>(line);
    const char *open = std::strstr(text, "/*"), *close = std::strstr(text, "*/");
    int i = (int)std::strspn(text, " \t");
    if (close != nullptr && (open == nullptr || close < open)) {
        int end = (int)(close - text), j = i, slashes = 0;
        while (j < end) {
            if (line[j] == '/' && line[j + 1] == '/')
                slashes = 1;
            int k = code_literal_end(line, j);
            j = k > j ? k : j + 1;
        }
        // a literal over the "*/", or a "//" before it: only the lines
        // above tell whether a comment is open, which the "*/" then ends
        if (j != end || slashes) {
            int from_above = code_line_starts_in_comment(lnum);
            *linep = line = ml_get_in_curbuf(lnum);
            text = reinterpret_cast<const char *>(line);
            j = from_above ? end : -1;
        }
        if (j == end)
            i = end + 2;
    }
    *code_start = i;
    while (line[i] != 0) {
        int c = line[i];
        if (c == '/' && line[i + 1] == '/')
            return i;
        if (c == '/' && line[i + 1] == '*') {
            const char *end = std::strstr(text + i + 2, "*/");
            if (end == nullptr)
                return MAXCOL;
            i = (int)(end - text) + 2;
        } else {
            int k = code_literal_end(line, i);
            i = k > i ? k : i + 1;
        }
    }
    return MAXCOL;
}

// Looks c up in 'matchpairs': sets *partner and *opening; FALSE when c is
// not listed.
static int matchpair_lookup(int c, int *partner, int *opening)
{
    const char_u *p = current_buffer->p_matchpairs;
    if (p == nullptr)
        return 0;
    while (p[0] != 0 && p[1] == ':' && p[2] != 0) {
        if (p[0] == c) {
            *partner = p[2];
            *opening = 1;
            return 1;
        }
        if (p[2] == c) {
            *partner = p[0];
            *opening = 0;
            return 1;
        }
        p += 3;
        if (*p != ',')
            break;
        ++p;
    }
    return 0;
}

// The directive word after the "#" of a line, or NULL when the line is no
// directive.
static const char_u *directive_word(linenr_t lnum, colnr_t *hash_col)
{
    const char_u *line = ml_get_in_curbuf(lnum);
    const char_u *p = skip_blanks(line);
    if (*p != '#')
        return nullptr;
    if (hash_col != nullptr)
        *hash_col = (colnr_t)(p - line);
    return skip_blanks(p + 1);
}

static pos_rec *preprocessor_search(oparg_rec *oap, int target, int dir)
{
    if (oap != nullptr)
        oap->motion_kind = 1;
    pos_rec &cur = current_window->cursor;
    if (target != '#') {
        const char_u *w = directive_word(cur.lnum, nullptr);
        if (w == nullptr)
            return nullptr;
        if (std::strncmp(reinterpret_cast<const char *>(w), "if", 2) == 0
            || std::strncmp(reinterpret_cast<const char *>(w), "el", 2) == 0)
            dir = 1;
        else if (std::strncmp(reinterpret_cast<const char *>(w), "endif", 5) == 0)
            dir = -1;
        else
            return nullptr;
    }
    linenr_t last = current_buffer->line_store.line_count;
    int depth = 0;
    for (linenr_t lnum = cur.lnum + dir; lnum >= 1 && lnum <= last && !interrupt_flag; lnum += dir) {
        colnr_t col;
        const char *w = reinterpret_cast<const char *>(directive_word(lnum, &col));
        if (w == nullptr)
            continue;
        int is_if = std::strncmp(w, "if", 2) == 0, is_el = std::strncmp(w, "el", 2) == 0;
        int is_endif = std::strncmp(w, "endif", 5) == 0;
        int hit = 0;
        if (dir > 0) {
            if (is_if)
                ++depth;
            else if (is_el && depth == 0)
                hit = 1;
            else if (is_endif) {
                if (depth == 0)
                    hit = 1;
                else
                    --depth;
            }
        } else {
            if (is_if) {
                if (depth == 0)
                    hit = 1;
                else
                    --depth;
            } else if (is_el && depth == 0 && target == '#')
                hit = 1;
            else if (is_endif)
                ++depth;
        }
        if (hit) {
            match_result.lnum = lnum;
            match_result.col = col;
            match_result.coladd = 0;
            return &match_result;
        }
    }
    return nullptr;
}

// The other end of a C comment from pos: forward the "/" of the next "*/",
// backward the "/" of the "/*" before.
static pos_rec *comment_search(pos_rec pos, int dir, int lenient)
{
    linenr_t last = current_buffer->line_store.line_count;
    const char_u *line = ml_get_in_curbuf(pos.lnum);
    if (dir > 0) {
        for (;;) {
            const char *p = std::strstr(reinterpret_cast<const char *>(line) + pos.col, "*/");
            if (p != nullptr) {
                match_result.lnum = pos.lnum;
                match_result.col = (colnr_t)(p - reinterpret_cast<const char *>(line)) + 1;
                match_result.coladd = 0;
                return &match_result;
            }
            if (pos.lnum >= last || interrupt_flag)
                return nullptr;
            line = ml_get_in_curbuf(++pos.lnum);
            pos.col = 0;
        }
    }
    // Backward: comments do not nest, so the start is the first "/*" after
    // the "*/" of the comment before (or the file's start); a "/*" after a
    // line comment does not count.
    int comment_col = line_comment_column(line);
    int depth = 0;
    pos_rec start = {0, 0, 0};
    for (;;) {
        if (pos.col == 0) {
            if (pos.lnum <= 1 || interrupt_flag)
                break;
            line = ml_get_in_curbuf(--pos.lnum);
            pos.col = (colnr_t)std::strlen(reinterpret_cast<const char *>(line));
            comment_col = line_comment_column(line);
            ui_poll_interrupt();
            continue;
        }
        --pos.col;
        if (pos.col == 0)
            continue;
        int c = line[pos.col], before = line[pos.col - 1];
        if (before == '/' && c == '*' && (int)pos.col < comment_col) {
            ++depth;
            start = {pos.lnum, (colnr_t)(pos.col - 1), 0};
        } else if (before == '*' && c == '/') {
            if (depth > 0)
                break;
            if (pos.col > 1 && line[pos.col - 2] == '/' && (int)pos.col <= comment_col) {
                start = {pos.lnum, (colnr_t)(pos.col - 2), 0};   // "/*/" opens a comment
                depth = 1;
                break;
            }
            if (!lenient)
                return nullptr;
        }
    }
    if (depth == 0)
        return nullptr;
    match_result = start;
    return &match_result;
}

// Parity of the backslashes directly before column col.
static int escaped_at(const char_u *line, colnr_t col)
{
    int n = 0;
    while (col > 0 && line[col - 1] == '\\') {
        ++n;
        --col;
    }
    return n & 1;
}

// Quote tracking of the line being scanned: whether double quotes count
// (computed once per line), whether the scan is inside a string, and
// whether it started inside one (-1: not decided yet).
struct quote_state {
    int tracking;   // -1: not computed for this line
    int in_quotes;
    int start_in_quotes;
};

// Counts the double quotes of the line (not between two single quotes,
// skipping the byte after a backslash) and decides whether they are
// tracked; an odd count is tracked only on continued lines. Quotes from
// column end on (a comment) do not count; nor, for C code (code set),
// those before column from (the end of a comment from above) and those in
// a "/* */" comment outside a string. It may fetch the line above, after
// which line is no longer valid.
static void quote_state_compute(quote_state *qs, const char_u *line, linenr_t lnum, colnr_t col, int dir, int end,
                                int from, int code)
{
    int count = 0, at_start = 0;
    // (the indent holds no quote)
    const char_u *p = line + std::strspn(reinterpret_cast<const char *>(line), " \t");
    if (code && p < line + from)
        p = line + from;
    for (; *p != 0 && p - line < end; ++p) {
        if (p == line + col + (dir < 0 ? 1 : 0))
            at_start = count & 1;
        if (code && (count & 1) == 0 && p[0] == '/' && p[1] == '*') {
            const char *close = std::strstr(reinterpret_cast<const char *>(p) + 2, "*/");
            if (close == nullptr) {
                p += std::strlen(reinterpret_cast<const char *>(p));
                break;
            }
            const char_u *after = reinterpret_cast<const char_u *>(close) + 2;
            // a start inside the comment is outside quotes
            if (line + col + (dir < 0 ? 1 : 0) > p && line + col + (dir < 0 ? 1 : 0) < after)
                at_start = 0;
            p = after - 1;
            continue;
        }
        if (*p == '"' && (p == line || p[-1] != '\'' || p[1] != '\''))
            ++count;
        if (*p == '\\' && p[1] != 0)
            ++p;
    }
    if ((count & 1) == 0) {
        qs->tracking = 1;
        return;
    }
    qs->tracking = 0;
    qs->in_quotes = 0;
    if (p > line && p[-1] == '\\') {
        qs->tracking = 1;
        if (qs->start_in_quotes < 0) {
            qs->in_quotes = 1;
            qs->start_in_quotes = 1;
        } else if (dir < 0) {
            qs->in_quotes = 1;
        }
    }
    if (lnum > 1) {
        const char_u *prev = ml_get_in_curbuf(lnum - 1);
        size_t len = std::strlen(reinterpret_cast<const char *>(prev));
        if (len > 0 && prev[len - 1] == '\\') {
            qs->tracking = 1;
            if (qs->start_in_quotes < 0) {
                qs->in_quotes = at_start;
                if (at_start)
                    qs->start_in_quotes = 1;
            } else if (dir > 0) {
                qs->in_quotes = 1;
            }
        }
    }
}

// ---- What backward scans found, while lines are indented ----
//
// A backward scan that reaches the end of line L-1 coming from line L with
// no partner open, outside quotes and comments, goes on from there in a
// way that only the text above line L decides. Its result is kept for L
// (in the table of its kind of scan), and a later scan that reaches the
// same place takes it. Only lines of the run being indented at or above
// the line it is at are kept: the text above them no longer changes.

// One kind of scan: the brackets, the escaping wanted, a stop at a brace
// in column 0; and per line L the line found (MEMO_UNKNOWN, MEMO_NONE,
// MEMO_PENDING while the scan that passed there runs) and its column.
struct memo_entry {
    linenr_t lnum;
    colnr_t col;
};
struct memo_kind {
    int find, partner, want_escaped, flags;   // flags: MATCH_BLOCK_STOP, MATCH_CODE
    memo_entry *lines;   // an entry for each line first..last, NULL while unused
};
constexpr linenr_t MEMO_UNKNOWN = -1;
constexpr linenr_t MEMO_NONE = 0;
constexpr linenr_t MEMO_PENDING = -2;
constexpr int MEMO_KINDS = 4;
static struct {
    buffer_rec *buf;        // NULL while no memo is kept
    linenr_t line_count;    // the buffer's when it began: any other ends its use
    linenr_t first, last;   // the lines entries are kept for
    linenr_t final_line;    // lines above it no longer change
    int plain, ignore_escapes, lisp;
    memo_kind kinds[MEMO_KINDS];
} memo;

void matchpair_memo_begin(linenr_t first, linenr_t last)
{
    matchpair_memo_end();
    memo.buf = current_buffer;
    memo.line_count = current_buffer->line_store.line_count;
    memo.first = first;
    memo.last = last;
    memo.final_line = 0;
    memo.plain = cpo_flag('%');
    memo.ignore_escapes = cpo_flag('M');
    memo.lisp = current_buffer->p_lisp;
}

void matchpair_memo_line(linenr_t lnum) { memo.final_line = lnum; }

linenr_t matchpair_memo_final_line(void)
{
    if (memo.buf == nullptr || memo.buf != current_buffer || memo.line_count != current_buffer->line_store.line_count)
        return 0;
    return memo.final_line;
}

void matchpair_memo_end(void)
{
    for (memo_kind &k : memo.kinds) {
        mem_free(k.lines);
        k = memo_kind{};
    }
    memo.buf = nullptr;
}

// The table for this kind of backward scan, made on first use; NULL when
// no memo is kept for it.
static memo_entry *memo_table(int find, int partner, int want_escaped, int flags)
{
    if (memo.buf == nullptr || memo.buf != current_buffer || memo.line_count != current_buffer->line_store.line_count
        || memo.plain != cpo_flag('%') || memo.ignore_escapes != cpo_flag('M') || memo.lisp != current_buffer->p_lisp)
        return nullptr;
    for (memo_kind &k : memo.kinds) {
        if (k.lines != nullptr) {
            if (k.find == find && k.partner == partner && k.want_escaped == want_escaped && k.flags == flags)
                return k.lines;
            continue;
        }
        size_t n = static_cast<size_t>(memo.last - memo.first) + 1;
        k.lines = static_cast<memo_entry *>(lalloc_items(n, sizeof(memo_entry), 0));
        if (k.lines == nullptr)
            return nullptr;
        for (size_t i = 0; i < n; ++i)
            k.lines[i] = {MEMO_UNKNOWN, 0};
        k.find = find;
        k.partner = partner;
        k.want_escaped = want_escaped;
        k.flags = flags;
        return k.lines;
    }
    return nullptr;
}

// The entry of line l in a table, NULL for a line no entry is kept for.
static memo_entry *memo_at(memo_entry *table, linenr_t l)
{
    return l >= memo.first && l <= memo.last ? &table[l - memo.first] : nullptr;
}

// Ends the pending entries of a scan between lines low and high: with its
// result (lnum MEMO_NONE for none), or forgotten when keep is 0.
static void memo_settle(memo_entry *table, linenr_t low, linenr_t high, int keep, linenr_t lnum, colnr_t col)
{
    if (table == nullptr || low == 0)
        return;
    for (linenr_t l = high; l >= low; --l) {
        memo_entry *e = memo_at(table, l);
        if (e != nullptr && e->lnum == MEMO_PENDING)
            *e = keep ? memo_entry{lnum, col} : memo_entry{MEMO_UNKNOWN, 0};
    }
}

// Takes a backward scan with partners open from a line end to known, the
// partner that a scan from there with none open stopped at, which closes
// the last one open (the caller counts it); line and the comment column
// follow. Sets *linep to NULL when known is a brace in column 0 that ends
// a scan (MATCH_BLOCK_STOP) with partners open. FALSE, leaving all as it
// was, when the quote state at known cannot be worked out again from its
// line alone (an odd count of quotes on a line ending in a backslash).
static int memo_jump(pos_rec *pos, const char_u **linep, memo_entry known, int flags, int *comment_col, int *code_start,
                     int lisp)
{
    const char_u *line = ml_get_in_curbuf(known.lnum);
    if ((flags & MATCH_BLOCK_STOP) && known.col == 0 && (line[0] == '{' || line[0] == '}')) {
        *linep = nullptr;
        return 1;
    }
    size_t len = std::strlen(reinterpret_cast<const char *>(line));
    if (len > 0 && line[len - 1] == '\\')
        return 0;
    *pos = {known.lnum, known.col, 0};
    *code_start = 0;
    *comment_col = lisp ? line_comment_column(line)
                   : (flags & MATCH_CODE) ? code_comment_column(&line, known.lnum, code_start) : MAXCOL;
    *linep = line;
    return 1;
}

// Moves pos over the C comment at it: backward from the "/" of a "*/" to
// the "/" of the "/*" before, forward from the "/" of a "/*" to the "/" of
// the "*/" after. Sets *linep to pos's line. FALSE when the other end is
// not found within the buffer, line_limit lines (counted in *traveled) or
// before an interrupt.
static int comment_skip(pos_rec *pos, const char_u **linep, int dir, int *traveled, int line_limit)
{
    linenr_t last = current_buffer->line_store.line_count;
    const char_u *line = *linep;
    long col = (long)pos->col + (dir < 0 ? -2 : 2);
    for (;;) {
        if (dir < 0) {
            for (; col >= 1; --col)
                if (line[col] == '*' && line[col - 1] == '/') {
                    pos->col = (colnr_t)(col - 1);
                    *linep = line;
                    return 1;
                }
            if (pos->lnum <= 1)
                return 0;
        } else {
            const char *end = std::strstr(reinterpret_cast<const char *>(line) + col, "*/");
            if (end != nullptr) {
                pos->col = (colnr_t)(end - reinterpret_cast<const char *>(line)) + 1;
                *linep = line;
                return 1;
            }
            if (pos->lnum >= last)
                return 0;
        }
        // counted as the scan counts: backward the lines entered, forward
        // the lines entered before this one
        if (interrupt_flag || (line_limit > 0 && (dir < 0 ? ++*traveled : (*traveled)++) > line_limit))
            return 0;
        pos->lnum += dir;
        line = ml_get_in_curbuf(pos->lnum);
        col = dir < 0 ? (long)std::strlen(reinterpret_cast<const char *>(line)) - 1 : 0;
        ui_poll_interrupt();
    }
}

// Scans from pos in direction dir for find, partner nesting, passing over
// quoted strings, character literals and (with 'lisp', or MATCH_CODE in
// flags for C) comments.
static pos_rec *bracket_scan(pos_rec pos, int find, int partner, int dir, int want_escaped, int flags, int line_limit)
{
    int lisp = current_buffer->p_lisp;
    int code = (flags & MATCH_CODE) != 0 && !lisp;
    int plain = code ? 0 : cpo_flag('%');
    int ignore_escapes = cpo_flag('M');
    linenr_t last = current_buffer->line_store.line_count;
    const char_u *line = ml_get_in_curbuf(pos.lnum);
    int depth = 0, traveled = 0;
    quote_state qs = {-1, 0, -1};
    int code_start = 0;   // past a comment from above on pos's line
    int comment_col = lisp ? line_comment_column(line) : code ? code_comment_column(&line, pos.lnum, &code_start) : MAXCOL;
    // in C code a backward search from inside a "//" comment starts at it
    if (code && dir < 0 && (int)pos.col > comment_col)
        pos.col = (colnr_t)comment_col;
    // with 'lisp', a search that starts in a comment stays in it
    int in_comment = lisp && comment_col != MAXCOL && (int)pos.col > comment_col;
    // the lines whose memo entries wait for this scan's result
    memo_entry *table = dir < 0 && !in_comment
                        ? memo_table(find, partner, want_escaped, flags & (MATCH_BLOCK_STOP | MATCH_CODE)) : nullptr;
    linenr_t pending_low = 0, pending_high = 0;
    for (;;) {
        if (dir < 0) {
            if (in_comment && (int)pos.col < comment_col)
                return nullptr;
            if (pos.col == 0) {
                if (pos.lnum == 1) {
                    memo_settle(table, pending_low, pending_high, 1, MEMO_NONE, 0);
                    return nullptr;
                }
                if (line_limit > 0 && ++traveled > line_limit) {
                    memo_settle(table, pending_low, pending_high, 0, 0, 0);
                    return nullptr;
                }
                line = ml_get_in_curbuf(--pos.lnum);
                pos.col = (colnr_t)std::strlen(reinterpret_cast<const char *>(line));
                qs.tracking = -1;
                ui_poll_interrupt();
                if (lisp || code) {
                    comment_col = lisp ? line_comment_column(line) : code_comment_column(&line, pos.lnum, &code_start);
                    if (comment_col != MAXCOL)
                        pos.col = (colnr_t)comment_col;
                }
            } else {
                --pos.col;
                // blanks match nothing: a run of them is passed at once,
                // the line's indent in one step
                if (pos.col > 0 && (line[pos.col] == ' ' || line[pos.col] == '\t')
                    && (line[pos.col - 1] == ' ' || line[pos.col - 1] == '\t')) {
                    if ((size_t)pos.col < std::strspn(reinterpret_cast<const char *>(line), " \t"))
                        pos.col = 0;
                    while (pos.col > 0 && (line[pos.col - 1] == ' ' || line[pos.col - 1] == '\t'))
                        --pos.col;
                }
            }
        } else {
            if (line[pos.col] == 0 || ((lisp || code) && comment_col != MAXCOL && (int)pos.col == comment_col)) {
                // forward the limit counts the lines entered before this one
                if (pos.lnum == last || in_comment || (line_limit > 0 && traveled++ > line_limit))
                    return nullptr;
                line = ml_get_in_curbuf(++pos.lnum);
                pos.col = 0;
                qs.tracking = -1;
                ui_poll_interrupt();
                if (lisp || code)
                    comment_col = lisp ? line_comment_column(line) : code_comment_column(&line, pos.lnum, &code_start);
            } else {
                ++pos.col;
            }
        }
        if (interrupt_flag) {
            memo_settle(table, pending_low, pending_high, 0, 0, 0);
            return nullptr;
        }
        if ((flags & MATCH_BLOCK_STOP) && pos.col == 0 && (line[0] == '{' || line[0] == '}')) {
            if (line[0] == find && depth == 0)
                break;
            memo_settle(table, pending_low, pending_high, 1, MEMO_NONE, 0);
            return nullptr;
        }
        if (plain)
            qs.tracking = 0;
        else if (qs.tracking < 0) {
            quote_state_compute(&qs, line, pos.lnum, pos.col, dir, code ? comment_col : MAXCOL, code_start, code);
            // it may have fetched the line above, which ends this one's loan
            line = ml_get_in_curbuf(pos.lnum);
        }
        if (qs.start_in_quotes < 0)
            qs.start_in_quotes = 0;
        int c = line[pos.col];
        if (c == 0) {
            if (pos.col == 0 || line[pos.col - 1] != '\\') {
                qs.in_quotes = 0;
                qs.start_in_quotes = 0;
                // backward, the end of a line is reached from the line below
                if (table != nullptr && depth == 0) {
                    linenr_t below = pos.lnum + 1;
                    memo_entry *slot = memo_at(table, below);
                    memo_entry known = slot != nullptr ? *slot : memo_entry{MEMO_UNKNOWN, 0};
                    if (known.lnum >= 0) {
                        memo_settle(table, pending_low, pending_high, 1, known.lnum, known.col);
                        if (known.lnum == MEMO_NONE
                            || (line_limit > 0 && traveled + (pos.lnum - known.lnum) > line_limit))
                            return nullptr;
                        match_result = {known.lnum, known.col, 0};
                        return &match_result;
                    }
                    if (slot != nullptr && known.lnum == MEMO_UNKNOWN && below <= memo.final_line) {
                        slot->lnum = MEMO_PENDING;
                        if (pending_high == 0)
                            pending_high = below;
                        pending_low = below;
                    }
                } else if (table != nullptr && line_limit == 0) {
                    // with partners open: a scan from here with none open
                    // found the "{" that closes the last of them, or none
                    memo_entry *slot = memo_at(table, pos.lnum + 1);
                    memo_entry known = slot != nullptr ? *slot : memo_entry{MEMO_UNKNOWN, 0};
                    if (known.lnum == MEMO_NONE) {
                        memo_settle(table, pending_low, pending_high, 1, MEMO_NONE, 0);
                        return nullptr;
                    }
                    if (known.lnum > 0 && memo_jump(&pos, &line, known, flags, &comment_col, &code_start, lisp)) {
                        if (line == nullptr) {   // a brace in column 0 ends the scan
                            memo_settle(table, pending_low, pending_high, 1, MEMO_NONE, 0);
                            return nullptr;
                        }
                        qs.tracking = -1;
                        qs.in_quotes = 0;
                        --depth;
                        continue;
                    }
                }
            }
            continue;
        }
        if (code && c == '/' && !qs.in_quotes
            && (dir < 0 ? pos.col > 0 && line[pos.col - 1] == '*' : line[pos.col + 1] == '*')) {
            linenr_t from = pos.lnum;
            if (!comment_skip(&pos, &line, dir, &traveled, line_limit)) {
                memo_settle(table, pending_low, pending_high, 0, 0, 0);
                return nullptr;
            }
            if (pos.lnum != from) {
                qs.tracking = -1;
                comment_col = code_comment_column(&line, pos.lnum, &code_start);
            }
            continue;
        }
        if (c == '"') {
            if (qs.tracking && !escaped_at(line, pos.col)) {
                qs.in_quotes = !qs.in_quotes;
                qs.start_in_quotes = 0;
            }
            continue;
        }
        if (c == '\'' && !plain && find != '\'' && partner != '\'') {
            if (dir < 0) {
                if (pos.col > 1 && line[pos.col - 2] == '\'') {
                    pos.col -= 2;
                    continue;
                }
                if (pos.col > 2 && line[pos.col - 2] == '\\' && line[pos.col - 3] == '\'') {
                    pos.col -= 3;
                    continue;
                }
            } else if (line[pos.col + 1] != 0) {
                if (line[pos.col + 1] == '\\' && line[pos.col + 2] != 0 && line[pos.col + 3] == '\'') {
                    pos.col += 3;
                    continue;
                }
                if (line[pos.col + 2] == '\'') {
                    pos.col += 2;
                    continue;
                }
            }
        }
        // a Lisp character literal such as #\( is no bracket
        if (lisp && std::strchr("{}()[]", c) != nullptr && pos.col > 1 && line[pos.col - 1] == '\\'
            && line[pos.col - 2] == '#')
            continue;
        if ((!qs.in_quotes || qs.start_in_quotes == 1) && (c == find || c == partner)
            && (ignore_escapes || escaped_at(line, pos.col) == want_escaped)) {
            if (c == partner && partner != find)
                ++depth;
            else if (depth == 0)
                break;
            else
                --depth;
        }
    }
    memo_settle(table, pending_low, pending_high, 1, pos.lnum, pos.col);
    match_result = pos;
    return &match_result;
}

pos_rec *find_matching_pair(oparg_rec *oap, int target, int flags, int line_limit)
{
    pos_rec pos = current_window->cursor;
    pos.coladd = 0;
    int plain = cpo_flag('%');
    int ignore_escapes = cpo_flag('M');
    int dir = (flags & MATCH_BACKWARD) ? -1 : (flags & MATCH_FORWARD) ? 1 : 0;
    const char_u *line = ml_get_in_curbuf(pos.lnum);
    int find = 0, partner = 0, backward = 0, want_escaped = 0;

    if (target == '/' || target == '*') {
        return comment_search(pos, dir > 0 ? 1 : -1, target == '/');
    } else if (target == '#') {
        return preprocessor_search(oap, target, dir);
    } else if (target != 0) {
        int opening;
        if (!matchpair_lookup(target, &partner, &opening))
            return nullptr;
        find = target;
        backward = opening;
    } else {
        if (!plain) {
            const char_u *p = skip_blanks(line);
            if (*p == '#' && pos.col <= (colnr_t)(p - line)) {
                const char *w = reinterpret_cast<const char *>(skip_blanks(p + 1));
                if (std::strncmp(w, "if", 2) == 0 || std::strncmp(w, "endif", 5) == 0 || std::strncmp(w, "el", 2) == 0)
                    return preprocessor_search(oap, 0, 0);
            }
            int c = line[pos.col];
            if (c == '/' && line[pos.col + 1] == '*') {
                pos.col += 1;
                return comment_search(pos, 1, 0);
            }
            if (c == '/' && pos.col > 0 && line[pos.col - 1] == '*')
                return comment_search(pos, -1, 0);
            if (c == '*' && line[pos.col + 1] == '/')
                return comment_search(pos, -1, 0);
            if (c == '*' && pos.col > 0 && line[pos.col - 1] == '/') {
                pos.col += 1;
                return comment_search(pos, 1, 0);
            }
        }
        if (line[pos.col] == 0 && pos.col > 0)
            --pos.col;
        int opening = 0;
        for (;; ++pos.col) {
            if (line[pos.col] == 0) {
                if (!plain && *skip_blanks(line) == '#')
                    return preprocessor_search(oap, 0, 0);
                return nullptr;
            }
            if (matchpair_lookup(line[pos.col], &partner, &opening))
                break;
        }
        // the bracket found is the one to nest; its partner is searched
        find = partner;
        partner = line[pos.col];
        backward = !opening;
        want_escaped = ignore_escapes ? 0 : escaped_at(line, pos.col);
    }
    // find: the byte searched for; partner: the one that nests.  In a
    // right-to-left window the brackets are mirrored.
    if (current_window->options.p_rightleft && std::strchr("()[]{}<>", partner) != nullptr)
        backward = !backward;
    return bracket_scan(pos, find, partner, backward ? -1 : 1, want_escaped, flags, line_limit);
}

pos_rec *find_matching_pair_simple(int target, oparg_rec *oap) { return find_matching_pair(oap, target, 0, 0); }

void showmatch_flash_match(int c)
{
    window_rec *wp = current_window;
    int partner, opening;
    if (!matchpair_lookup(c, &partner, &opening))
        return;
    // a closing byte, or an opening one when typing runs the other way
    if (opening == ((wp->options.p_rightleft != 0) == (opt_global.p_ri != 0)))
        return;
    pos_rec save = wp->cursor;
    if (wp->cursor.col > 0 && ml_get_cursor_line()[wp->cursor.col] != c)
        --wp->cursor.col;   // Insert mode leaves the cursor after the byte
    pos_rec *pos = find_matching_pair_simple(0, nullptr);
    wp->cursor = save;
    if (pos == nullptr) {
        bell_ring();
        return;
    }
    if (pos->lnum < wp->topline)
        return;
    if (!wp->options.p_wrap) {
        int vcol;
        pos_virtual_cols(wp, pos, &vcol, nullptr, nullptr);
        if (vcol < (int)wp->leftcol || vcol >= (int)wp->leftcol + wp->width)
            return;
    }
    pos_rec match = *pos;
    int32_t save_so = opt_global.p_so, save_siso = opt_global.p_siso;
    int16_t save_mode = typeahead_state.editor_mode;
    opt_global.p_so = 0;
    opt_global.p_siso = 0;
    screen_draw_pending(10);
    typeahead_state.editor_mode = 0x710;
    wp->cursor = match;
    screen_cursor_to_curwin();
    term_flush_output();
    if (cpo_flag('m'))
        ui_sleep_ms(opt_global.p_mat * 100, 1);
    else if (!typeahead_key_available())
        ui_sleep_ms(opt_global.p_mat * 100, 0);
    wp->cursor = save;
    opt_global.p_so = save_so;
    opt_global.p_siso = save_siso;
    typeahead_state.editor_mode = save_mode;
}
