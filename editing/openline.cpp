// Opening a new line below or above the cursor line: Enter in Insert and
// Replace mode, the Normal commands "o" and "O". The new line gets its
// indent ('autoindent', 'smartindent', 'copyindent') and repeats the
// comment leader of the cursor line as 'comments' describes it.
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/option_vars.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/lineedit.h"
#include "editing/reindent.h"
#include "editing/typeahead.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

// Bytes of one 'comments' entry that count (the rest is cut off).
constexpr int COMMENT_PART_MAX = 50;

static int is_blank(int c) { return c == ' ' || c == '\t'; }
static const char_u *skip_blanks(const char_u *p)
{
    while (is_blank(*p))
        ++p;
    return p;
}
static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }
static int has_flag(const char_u *flags, int c)
{
    for (; *flags != 0 && *flags != ':'; ++flags)
        if (*flags == c)
            return 1;
    return 0;
}

int comment_leader_length(const char_u *line, char_u **flags, int above)
{
    int i = 0;
    while (is_blank(line[i]))
        ++i;
    int found = 0;
    char_u part[COMMENT_PART_MAX];
    while (line[i] != 0) {
        int matched = 0, nested = 0;
        char_u *list = current_buffer->p_comments;
        while (list != nullptr && *list != 0) {
            if (!found && flags != nullptr)
                *flags = list;
            opt_copy_part(COMMENT_PART_MAX, ",", part, &list);
            char_u *str = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(part), ':'));
            if (str == nullptr)
                continue;
            *str++ = 0;
            if (found && !has_flag(part, 'n'))
                continue;
            if (above && has_flag(part, 'O'))
                continue;
            if (is_blank(*str)) {
                if (i == 0 || !is_blank(line[i - 1]))
                    continue;
                while (is_blank(*str))
                    ++str;
            }
            size_t n = ulen(str);
            if (std::strncmp(reinterpret_cast<const char *>(str), reinterpret_cast<const char *>(line + i), n) != 0)
                continue;
            if (has_flag(part, 'b') && line[i + n] != 0 && !is_blank(line[i + n]))
                continue;
            i += (int)n;
            matched = 1;
            nested = has_flag(part, 'n');
            break;
        }
        if (!matched)
            break;
        while (is_blank(line[i]))
            ++i;
        found = 1;
        if (!nested)
            break;
    }
    return found ? i : 0;
}

// The string of the 'comments' entry at *list (up to COMMENT_PART_MAX
// bytes) into str and its flags into flags; *list moves to the next entry.
static void comment_entry(char_u **list, char_u *flags, char_u *str)
{
    char_u part[COMMENT_PART_MAX];
    opt_copy_part(COMMENT_PART_MAX, ",", part, list);
    char *colon = std::strchr(reinterpret_cast<char *>(part), ':');
    if (colon == nullptr) {
        flags[0] = 0;
        str[0] = 0;
        return;
    }
    *colon = 0;
    std::strcpy(reinterpret_cast<char *>(flags), reinterpret_cast<char *>(part));
    std::strcpy(reinterpret_cast<char *>(str), colon + 1);
}

// The line where the "/*" comment that ends at (lnum, col) starts, 0 when
// there is none.
static linenr_t comment_start_line(linenr_t lnum, colnr_t col)
{
    for (linenr_t l = lnum; l >= 1; --l) {
        const char_u *p = ml_get_in_curbuf(l);
        int end = l == lnum ? (int)col : (int)ulen(p);
        for (int c = end - 2; c >= 0; --c)
            if (p[c] == '/' && p[c + 1] == '*')
                return l;
    }
    return 0;
}

// TRUE when line lnum of the current buffer ends in a backslash.
static int line_ends_in_backslash(linenr_t lnum)
{
    const char_u *p = ml_get_in_curbuf(lnum);
    size_t n = ulen(p);
    return n > 0 && p[n - 1] == '\\';
}

// Smart indent for a line opened next to saved (the cursor line); may
// change newindent and sets the smart-indent flags. no_si is set when a
// "{" added the extra indent for good.
static void open_smart_indent(int dir, const char_u *saved, int do_comments, int *newindent, int *no_si)
{
    window_rec *wp = current_window;
    pos_rec old_cursor = wp->cursor;
    linenr_t lnum = wp->cursor.lnum;
    const char_u *line = saved;
    int lead = do_comments ? comment_leader_length(line, nullptr, 0) : 0;
    const char_u *first = line;
    while (is_blank(*first))
        ++first;
    if (dir == 1) {
        if (lead == 0 && *first == '#') {
            while (lnum > 1 && *skip_blanks(ml_get_in_curbuf(lnum)) == '#')
                --lnum;
            *newindent = indent_of_line(lnum);
            line = ml_get_in_curbuf(lnum);
            lead = do_comments ? comment_leader_length(line, nullptr, 0) : 0;
        }
        if (lead > 0) {
            const char_u *p = skip_blanks(line);
            if (p[0] == '/' && p[1] == '*')
                ++p;
            if (*p == '*') {
                // the last "*/" counts; line is not read once other lines are
                const char_u *end = nullptr;
                for (const char_u *q = p; *q != 0; ++q)
                    if (q[0] == '*' && q[1] == '/')
                        end = q;
                if (end != nullptr) {
                    linenr_t start = comment_start_line(lnum, (colnr_t)(end - line));
                    if (start != 0)
                        *newindent = indent_of_line(start);
                }
            }
        } else {
            int len = (int)ulen(line);
            int k = len - 1;
            while (k >= 0 && is_blank(line[k]))
                --k;
            int last = k >= 0 ? line[k] : 0;
            if (last == '{' || last == ';') {
                --k;
                while (k >= 0 && is_blank(line[k]))
                    --k;
            }
            // a condition or call closed on this line: the line with its
            // "(" gives the indent and is the one tested for 'cinwords'
            // (saved is the start of the buffer line, so k is a column
            // of it as well)
            const char_u *test_line = line;
            if (k >= 0 && line[k] == ')') {
                wp->cursor.lnum = lnum;
                wp->cursor.col = (colnr_t)k;
                wp->cursor.coladd = 0;
                pos_rec *pos = find_matching_pair_simple(0, nullptr);
                if (pos != nullptr) {
                    *newindent = indent_of_line(pos->lnum);
                    test_line = ml_get_in_curbuf(pos->lnum);
                } else if (line != saved) {
                    test_line = ml_get_in_curbuf(lnum);   // the search may have read other lines
                }
            }
            if (last == '{') {
                lineedit_state.si_indent_done = 1;
                *no_si = 1;
            } else if (last != ';' && last != '}' && cin_starts_with_cinword(skip_blanks(test_line))) {
                lineedit_state.si_indent_done = 1;
            }
        }
    } else {
        if (lead == 0 && *first == '#') {
            // down over the "#" lines and the lines continuing them; a
            // continuation that runs to the end of the buffer gives no indent
            linenr_t count = current_buffer->line_store.line_count;
            int last_continued = 0;
            while (lnum < count && (*skip_blanks(ml_get_in_curbuf(lnum)) == '#' || last_continued)) {
                last_continued = line_ends_in_backslash(lnum);
                ++lnum;
            }
            *newindent = last_continued ? 0 : indent_of_line(lnum);
            line = ml_get_in_curbuf(lnum);
        }
        if (*skip_blanks(line) == '}')
            lineedit_state.si_indent_done = 1;
        else
            lineedit_state.si_may_indent_back = 1;
    }
    wp->cursor = old_cursor;
}

// The replacement goes right-aligned under the end of the leader's text;
// the text before it becomes spaces.
static void leader_align_right(char_u *leader, int *len, const char_u *repl, size_t repl_len)
{
    int e = *len;
    while (e > 0 && is_blank(leader[e - 1]))
        --e;
    int start = e - (int)repl_len;
    if (start < 0)
        start = 0;
    std::memcpy(leader + start, repl, repl_len);
    if (start + (int)repl_len > *len) {
        *len = start + (int)repl_len;
        leader[*len] = 0;
    }
    for (int k = 0; k < start; ++k)
        if (!is_blank(leader[k]))
            leader[k] = ' ';
}

// The replacement goes left-aligned at the first non-blank; the other
// text becomes spaces (a character before a Tab goes).
static void leader_align_left(char_u *leader, int *len, const char_u *repl, size_t repl_len)
{
    int start = 0;
    while (start < *len && is_blank(leader[start]))
        ++start;
    int k = start;
    for (; k < *len; ++k) {
        if (is_blank(leader[k]))
            continue;
        if (leader[k + 1] == '\t') {
            std::memmove(leader + k, leader + k + 1, (size_t)(*len - k));
            --*len;
            --k;
        } else {
            leader[k] = ' ';
        }
    }
    // the replacement goes at the first non-blank, the rest stays
    if (start + (int)repl_len > *len) {
        std::memset(leader + *len, ' ', (size_t)(start + (int)repl_len - *len));
        *len = start + (int)repl_len;
        leader[*len] = 0;
    }
    std::memcpy(leader + start, repl, repl_len);
}

// Puts the replacement (the middle part of a three-part comment) in the
// leader, aligned and offset as its flags ask; the new indent follows the
// leader. TRUE when the leader then ends in a blank.
static int leader_put_replacement(char_u *leader, int *len, const char_u *repl, const char_u *repl_flags,
                                  int indent_on, int *newindent)
{
    size_t repl_len = ulen(repl);
    int align_right = 0, off = 0;
    for (const char_u *f = repl_flags; *f != 0; ++f) {
        if (*f == 'r')
            align_right = 1;
        else if (*f == 'l')
            align_right = 0;
        else if ((*f >= '0' && *f <= '9') || *f == '-')
            off = std::atoi(reinterpret_cast<const char *>(f)), f += *f == '-';
        if ((*f >= '0' && *f <= '9'))
            while (f[1] >= '0' && f[1] <= '9')
                ++f;
    }
    if (align_right)
        leader_align_right(leader, len, repl, repl_len);
    else
        leader_align_left(leader, len, repl, repl_len);
    if (indent_on)
        *newindent = indent_of_text((int)current_buffer->p_tabstop, leader);
    // the offset moves the leader; trailing spaces keep the text after
    // it where it was
    if (*newindent + off < 0) {
        off = -*newindent;
        *newindent = 0;
    } else {
        *newindent += off;
    }
    const char_u *after_indent = skip_blanks(leader);
    while (off > 0 && *len > 0 && leader[*len - 1] == ' ' &&
           std::strchr(reinterpret_cast<const char *>(after_indent), '\t') == nullptr) {
        leader[--*len] = 0;
        --off;
    }
    return *len > 0 && is_blank(leader[*len - 1]);
}

// Builds the leader for the new line from the first lead bytes of saved and
// the matching entry's flags; NULL when there is none (or no memory).
// *newindent, *extra_space and *comment_end are updated as the entry asks.
static char_u *open_make_leader(const char_u *saved, int lead, const char_u *entry, int dir, int indent_on,
                                int extra_len, int *newindent, const char_u **comment_end)
{
    char_u flags[COMMENT_PART_MAX], str[COMMENT_PART_MAX];
    char_u mflags[COMMENT_PART_MAX], middle[COMMENT_PART_MAX];
    char_u eflags[COMMENT_PART_MAX], end[COMMENT_PART_MAX];
    char_u *list = const_cast<char_u *>(entry);
    comment_entry(&list, flags, str);
    const char_u *repl = nullptr;
    int extra_space = 0, require_blank = 0;
    const char_u *repl_flags = flags;
    for (const char_u *f = flags; *f != 0; ++f) {
        if (*f == 'b') {
            require_blank = 1;
            continue;
        }
        if (*f == 's' || *f == 'm') {
            if (*f == 's' && dir == -1)
                return nullptr;
            if (*f == 's')
                require_blank = 0;
            char_u *mlist = list;
            if (*f == 's') {
                comment_entry(&mlist, mflags, middle);
                if (has_flag(mflags, 'b'))
                    require_blank = 1;
            }
            comment_entry(&mlist, eflags, end);
            if (has_flag(eflags, 'x') && end[0] != 0)
                lineedit_state.comment_end_pending = end[ulen(end) - 1];
            if (dir == 1 && end[0] != 0) {
                const char *found = std::strstr(reinterpret_cast<const char *>(saved + lead),
                                                reinterpret_cast<const char *>(end));
                if (found != nullptr) {
                    *comment_end = reinterpret_cast<const char_u *>(found);
                    return nullptr;
                }
            }
            if (*f == 's')
                repl = middle;
            if (lead > 0 && !is_blank(saved[lead - 1]) &&
                ((extra_len >= 0 && current_window->cursor.col == (colnr_t)lead) ||
                 (extra_len < 0 && saved[lead] == 0) || require_blank))
                extra_space = 1;
            break;
        }
        if (*f == 'e') {
            if (dir == 1) {
                *comment_end = skip_blanks(saved);
                return nullptr;
            }
            // the middle entry is the one just before the end entry
            char_u *scan = current_buffer->p_comments;
            char_u pflags[COMMENT_PART_MAX];
            middle[0] = 0;
            while (scan != nullptr && *scan != 0 && scan != entry) {
                comment_entry(&scan, pflags, middle);
            }
            repl = middle;
            extra_space = 1;
            if (has_flag(flags, 'x') && str[0] != 0)
                lineedit_state.comment_end_pending = str[ulen(str) - 1];
            break;
        }
        if (*f == 'f') {
            if (dir == -1)
                return nullptr;
            repl = reinterpret_cast<const char_u *>("");
            break;
        }
    }
    size_t repl_len = repl != nullptr ? ulen(repl) : 0;
    auto *leader = static_cast<char_u *>(mem_alloc((uint32_t)(lead + repl_len + 2)));
    if (leader == nullptr)
        return nullptr;
    std::memcpy(leader, saved, (size_t)lead);
    leader[lead] = 0;
    int len = lead;
    if (repl != nullptr) {
        if (leader_put_replacement(leader, &len, repl, repl_flags, indent_on, newindent))
            extra_space = 0;
    }
    if (extra_space) {
        leader[len++] = ' ';
        leader[len] = 0;
    }
    return leader;
}

// The state of opening one line shared between its steps.
struct open_line_rec {
    int dir, flags, second_line_indent;
    window_rec *wp;
    buffer_rec *buf;
    int vreplace, in_insert, in_replace;
    int do_si;                  // smart indenting
    int indent_on;              // 'autoindent' or smart indenting
    char_u *saved;              // the cursor line, cut at the cursor
    colnr_t col;                // the cursor column within it
    char_u *next_line;          // Virtual Replace: the line typed over next
    char_u *extra;              // the text that moves to the new line
    int first_char;             // its first non-blank, for smart indenting
    int trunc_line;             // the old line loses its trailing blanks
    int newindent, no_si;
    char_u *leader;             // the comment leader of the new line
    const char_u *comment_end;
    int newcol;                 // the cursor column in the new line
    size_t leader_len;
    size_t removed_bytes;       // blanks dropped from the start of extra
    int line_inserted;          // a line was inserted (not typed over)
    pos_rec old_cursor;         // the cursor before the line was opened
};

// Virtual Replace types Enter over the line below lnum when that line was
// there when Virtual Replace began and still is (a join may have taken it).
static int open_vr_overwrites_next(linenr_t lnum)
{
    return lnum < lineedit_state.vr_orig_line_count && lnum < current_buffer->line_store.line_count;
}

// Copies the cursor line and cuts it at the cursor: in Insert mode the
// rest moves to the new line, in Virtual Replace mode it goes on the
// Replace stack. FALSE when out of memory.
static int open_cut_line(open_line_rec *st)
{
    st->saved = str_dup(ml_get_cursor_line());
    if (st->saved == nullptr)
        return 0;
    char_u *saved = st->saved;
    st->col = st->wp->cursor.col;
    if ((size_t)st->col > ulen(saved))
        st->col = (colnr_t)ulen(saved);
    if (st->vreplace) {
        linenr_t l = st->wp->cursor.lnum;
        st->next_line = str_dup(open_vr_overwrites_next(l) ? ml_get_in_curbuf(l + 1) : reinterpret_cast<const char_u *>(""));
        if (st->next_line == nullptr)
            return 0;
        // Backspace puts the rest of the line back
        replace_stack_push(0);
        replace_stack_push(0);
        for (char_u *p = saved + st->col; *p != 0; ++p)
            replace_stack_push(*p);
        saved[st->col] = 0;
    }
    if (st->in_insert) {
        st->extra = str_dup(saved + st->col);
        if (st->extra == nullptr)
            return 0;
        if (st->do_si)
            st->first_char = *skip_blanks(st->extra);
        saved[st->col] = 0;
    }
    return 1;
}

// The new line's indent from the old line's ('autoindent'), adjusted by
// smart indenting; then its comment leader and the cursor column after it.
static void open_indent_and_leader(open_line_rec *st)
{
    buffer_rec *buf = st->buf;
    char_u *saved = st->saved;
    u_forget_line_copy();
    lineedit_state.si_indent_done = 0;
    lineedit_state.ai_indent_col = 0;
    st->trunc_line = st->dir == 1 && lineedit_state.ai_indent_pending;
    if (st->indent_on) {
        st->newindent = indent_of_text((int)buf->p_tabstop, saved);
        if (st->newindent == 0)
            st->newindent = st->second_line_indent;
        if (!st->trunc_line && st->do_si && saved[0] != 0 && st->first_char != '{')
            open_smart_indent(st->dir, saved, st->flags & OPEN_DO_COMMENTS, &st->newindent, &st->no_si);
        lineedit_state.si_may_indent = (int16_t)st->do_si;
        lineedit_state.ai_indent_pending = 1;
    }
    lineedit_state.comment_end_pending = 0;
    char_u *entry = nullptr;
    int lead = (st->flags & OPEN_DO_COMMENTS) ? comment_leader_length(saved, &entry, st->dir == -1) : 0;
    if (lead > 0)
        st->leader = open_make_leader(saved, lead, entry, st->dir, st->indent_on,
                                      st->extra != nullptr ? (int)ulen(st->extra) : -1, &st->newindent,
                                      &st->comment_end);
    if (st->leader != nullptr) {
        char_u *leader = st->leader;
        st->newcol = (int)ulen(leader);
        if (st->newindent != 0 || lineedit_state.si_indent_done) {
            // the indent is set on its own below
            int b = 0;
            while (is_blank(leader[b]))
                ++b;
            std::memmove(leader, leader + b, ulen(leader + b) + 1);
            st->newcol -= b;
        }
        lineedit_state.si_indent_done = 0;
        lineedit_state.si_may_indent = 0;
    } else if (st->comment_end != nullptr && st->comment_end[0] == '*' && st->comment_end[1] == '/'
               && st->indent_on) {
        linenr_t start = comment_start_line(st->wp->cursor.lnum, (colnr_t)(st->comment_end - saved));
        if (start != 0)
            st->newindent = indent_of_line(start);
    }
}

// The new line's text: the leader and the moved text without its leading
// blanks (with 'autoindent'). nullptr when out of memory.
static char_u *open_new_text(open_line_rec *st)
{
    const char_u *moved = st->extra != nullptr ? st->extra : reinterpret_cast<const char_u *>("");
    if (st->extra != nullptr && st->in_replace)
        replace_stack_push(0);
    if (st->buf->p_autoindent || (st->flags & OPEN_DEL_SPACES)) {
        while (is_blank(*moved)) {
            if (st->in_replace)
                replace_stack_push(*moved);
            ++moved;
        }
    }
    // (a rest of the line set aside below comes after it: no autoindent
    // of an empty line then)
    if (*moved != 0 || (st->dir == 1 && insert_rest_parked_below()))
        lineedit_state.ai_indent_pending = 0;
    st->leader_len = st->leader != nullptr ? ulen(st->leader) : 0;
    auto *text = static_cast<char_u *>(mem_alloc_line((size_t)(st->leader_len + ulen(moved) + 1)));
    if (text == nullptr)
        return nullptr;
    if (st->leader_len > 0)
        std::memcpy(text, st->leader, st->leader_len);
    std::strcpy(reinterpret_cast<char *>(text + st->leader_len), reinterpret_cast<const char *>(moved));
    if (st->leader != nullptr)
        lineedit_state.ai_indent_pending = 1;
    else
        lineedit_state.comment_end_pending = 0;
    st->removed_bytes = (size_t)(moved - (st->extra != nullptr ? st->extra : moved));
    return text;
}

// Inserts the new line below or above (takes text); in Virtual Replace
// mode the next line is typed over instead. FALSE when the insert failed.
static int open_put_new_line(open_line_rec *st, char_u *text)
{
    window_rec *wp = st->wp;
    pos_rec old_cursor = st->old_cursor = wp->cursor;
    st->line_inserted = 1;
    if (st->dir == -1)
        --wp->cursor.lnum;
    if (st->vreplace && open_vr_overwrites_next(old_cursor.lnum)) {
        // the next line is typed over instead of a new one opened
        linenr_t l = wp->cursor.lnum + 1;
        // saved before it changes, also when it lies in the span counted as
        // saved: a join in this Virtual Replace may have moved other lines
        // there (a line saved already is not saved twice)
        if (!u_save_range(l - 1, l + 1)) {
            wp->cursor = old_cursor;
            mem_free(text);
            return 0;
        }
        if (l >= insert_state.insert_start.lnum + lineedit_state.vr_changed_line_count)
            ++lineedit_state.vr_changed_line_count;
        ml_set_line(l, text, 0);
        chg_line_bytes(l, 0);
        st->line_inserted = 0;
    } else if (!ml_insert_line(wp->cursor.lnum, text, 0, 0)) {
        wp->cursor = old_cursor;
        mem_free(text);
        return 0;
    } else {
        mem_free(text);
        mark_shift_lines(wp->cursor.lnum + 1, MAXLNUM, 1, 0);
    }
    return 1;
}

// The new line gets its indent ('copyindent' copies the old line's), one
// 'shiftwidth' more after a smart-indent brace.
static void open_set_indent(open_line_rec *st)
{
    buffer_rec *buf = st->buf;
    window_rec *wp = st->wp;
    if (st->newindent == 0 && !lineedit_state.si_indent_done)
        return;
    wp->cursor.lnum = wp->cursor.lnum + 1;
    if (lineedit_state.si_indent_done) {
        int sw = (int)buf->p_shiftwidth;
        if (sw <= 0)
            sw = (int)buf->p_tabstop;
        if (opt_global.p_sr)
            st->newindent -= st->newindent % sw;
        st->newindent += sw;
    }
    int before = (int)ulen(ml_get_cursor_line());
    if (buf->p_copyindent && !buf->p_expandtab) {
        buf->p_preserveindent = 1;
        indent_copy_from_text(st->newindent, st->saved);
    } else {
        indent_set_cursor_line(st->newindent, INDENT_INSERT);
    }
    int added = (int)ulen(ml_get_cursor_line()) - before;
    if (st->in_replace)
        for (int k = 0; k < added; ++k)
            replace_stack_push(0);
    st->newcol += added;
    lineedit_state.ai_indent_col = (colnr_t)st->newcol;
    if (st->no_si)
        lineedit_state.si_indent_done = 0;
}

// Opening below: the old line is cut at the cursor (trailing blanks go
// when its indent was only auto-indent). *blanks_cut gets the number of
// blanks cut.
static void open_cut_old_line(open_line_rec *st, int *blanks_cut)
{
    *blanks_cut = 0;
    if (st->dir != 1 || !(st->trunc_line || st->in_insert || st->vreplace))
        return;
    char_u *cut = str_dup_len((uint32_t)st->col, ml_get_cursor_line());
    if (cut == nullptr)
        return;
    if (st->trunc_line && !(st->flags & OPEN_KEEP_TRAIL)) {
        size_t n = ulen(cut);
        while (n > 0 && is_blank(cut[n - 1])) {
            cut[--n] = 0;
            ++*blanks_cut;
        }
    }
    ml_set_line(st->wp->cursor.lnum, cut, 0);
}

// The new line could not go in after the old line was cut in Insert
// mode: the old line gets its text back (the part before the cursor and
// the part that was to move).
static void open_uncut_old_line(open_line_rec *st)
{
    size_t head = ulen(st->saved), rest = ulen(st->extra);
    char_u *whole = static_cast<char_u *>(mem_alloc_line(head + rest + 1));
    if (whole == nullptr)
        return;
    std::memcpy(whole, st->saved, head);
    std::memcpy(whole + head, st->extra, rest + 1);
    ml_set_line(st->wp->cursor.lnum, whole, 0);
}

// The change recorded and marks in the moved text moved along (the old
// line was cut already, blanks_cut blanks with it). The cursor goes to
// the new line.
static void open_finish_old_line(open_line_rec *st, int blanks_cut)
{
    window_rec *wp = st->wp;
    if (st->dir != 1) {
        chg_lines_range(wp->cursor.lnum, 0, wp->cursor.lnum, 1);
        return;
    }
    if (st->in_replace)
        for (int k = 0; k < blanks_cut; ++k)
            replace_stack_join(0);
    if (st->line_inserted)
        chg_lines_range(wp->cursor.lnum, wp->cursor.col, wp->cursor.lnum + 1, 1);
    else
        chg_line_bytes(wp->cursor.lnum, wp->cursor.col);
    // marks in the moved text go with it, to where that text starts on the
    // new line (after its indent and comment leader); those on the blanks
    // dropped at the break stay behind
    if ((st->flags & OPEN_MARK_FIX) && st->extra != nullptr)
        mark_shift_columns(wp->cursor.lnum, static_cast<colnr_t>(st->col + st->removed_bytes), 1,
                           -(int)(st->col + st->removed_bytes) + st->newcol);
    ++wp->cursor.lnum;
}

// The indenters ('lisp', 'cindent', 'indentexpr') give the new line its
// indent.
static void open_reindent(open_line_rec *st)
{
    buffer_rec *buf = st->buf;
    int reindented = 0;
    if (st->leader_len == 0 && buf->p_lisp && buf->p_autoindent) {
        reindent_line_with(lisp_compute_indent);
        reindented = 1;
    } else if ((buf->p_cindent || (buf->p_indentexpr != nullptr && *buf->p_indentexpr != 0))
               && reindent_key_matches(st->dir == 1 ? REINDENT_KEY_OPEN_BELOW : REINDENT_KEY_OPEN_ABOVE, ' ',
                                       *skip_blanks(ml_get_cursor_line()) == 0)) {
        reindent_by_expr_or_c();
        reindented = 1;
    }
    if (reindented)
        lineedit_state.ai_indent_col = (colnr_t)(skip_blanks(ml_get_cursor_line()) - ml_get_cursor_line());
}

// The steps of opening a line; FALSE when one failed.
static int open_line_steps(open_line_rec *st)
{
    window_rec *wp = st->wp;
    if (!open_cut_line(st))
        return 0;
    open_indent_and_leader(st);
    char_u *text = open_new_text(st);
    if (text == nullptr)
        return 0;
    // In Insert mode the old line is cut before the new line goes in (the
    // text cut off is the new line's): its block then has the room it
    // gave up, and a long line broken step by step does not leave a block
    // behind for every piece.
    int blanks_cut = 0;
    int cut_first = st->dir == 1 && st->in_insert;
    if (cut_first)
        open_cut_old_line(st, &blanks_cut);
    if (!open_put_new_line(st, text)) {
        if (cut_first)
            open_uncut_old_line(st);
        return 0;
    }
    if (st->dir == 1 && !cut_first)
        open_cut_old_line(st, &blanks_cut);
    open_set_indent(st);
    if (st->in_replace)
        for (size_t k = 0; k < st->leader_len; ++k)
            replace_stack_push(0);
    wp->cursor = st->old_cursor;
    open_finish_old_line(st, blanks_cut);
    wp->cursor.col = (colnr_t)st->newcol;
    wp->cursor.coladd = 0;
    if (!opt_global.p_paste)
        open_reindent(st);
    if (st->vreplace) {
        // the new text is typed over the saved next line
        char_u *typed = str_dup(ml_get_cursor_line());
        if (typed != nullptr) {
            ml_set_line(wp->cursor.lnum, st->next_line, 0);
            st->next_line = nullptr;
            wp->cursor.col = 0;
            line_insert_bytes_at_cursor(typed);
            mem_free(typed);
        }
    }
    return 1;
}

int line_open_new(int dir, int flags, int second_line_indent)
{
    open_line_rec st = {};
    st.dir = dir;
    st.flags = flags;
    st.second_line_indent = second_line_indent;
    st.wp = current_window;
    st.buf = current_buffer;
    st.vreplace = (typeahead_state.editor_mode & MODE_VREPLACE_FLAG) != 0;
    st.in_insert = (typeahead_state.editor_mode & MODE_INSERT) != 0 && !st.vreplace;
    st.in_replace = (typeahead_state.editor_mode & MODE_REPLACE_FLAG) != 0 && !st.vreplace;
    st.do_si = !opt_global.p_paste && st.buf->p_smartindent && !st.buf->p_cindent;
    st.indent_on = st.buf->p_autoindent || st.do_si;
    int16_t saved_pi = st.buf->p_preserveindent;
    int ok = open_line_steps(&st);
    if (ok)
        st.buf->p_preserveindent = saved_pi;
    mem_free(st.next_line);
    mem_free(st.leader);
    mem_free(st.extra);
    mem_free(st.saved);
    return ok;
}

void comment_end_complete(int c)
{
    window_rec *wp = current_window;
    char_u *entry = nullptr;
    if (comment_leader_length(ml_get_cursor_line(), &entry, 0) == 0 || entry == nullptr)
        return;
    char_u flags[COMMENT_PART_MAX], middle[COMMENT_PART_MAX];
    char_u eflags[COMMENT_PART_MAX], end[COMMENT_PART_MAX];
    char_u *list = entry;
    comment_entry(&list, flags, middle);
    if (!has_flag(flags, 'm'))
        return;
    size_t mlen = ulen(middle);
    while (mlen > 0 && is_blank(middle[mlen - 1]))
        --mlen;
    comment_entry(&list, eflags, end);
    size_t elen = ulen(end);
    const char_u *line = ml_get_cursor_line();
    int col = (int)wp->cursor.col;
    while (col > 0 && is_blank(line[col - 1]))
        --col;
    col -= (int)mlen;
    if (col < 0 || elen == 0 || end[elen - 1] != c)
        return;
    while ((int)wp->cursor.col > col) {
        --wp->cursor.col;
        if (typeahead_state.editor_mode & MODE_REPLACE_FLAG)
            replace_stack_backspace();
        else
            line_delete_char_at_cursor(0);
    }
    for (size_t i = 0; i + 1 < elen; ++i)
        line_insert_char_at_cursor(end[i]);
}
