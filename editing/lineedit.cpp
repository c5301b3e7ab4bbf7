// The small edits every editing command rests on: measuring and setting a
// line's indent, inserting and deleting bytes and lines at the cursor, and
// reading the byte under the cursor. None of them saves for undo: their
// callers save the lines first.
#include <cassert>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/linecells.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "pattern/regexp.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

lineedit_state_rec lineedit_state;

// Gives every member its start-up value.
void lineedit_state_reset(void)
{
    lineedit_state = lineedit_state_rec{};
}

static window_rec *wp_cur(void) { return current_window; }
static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

// ---- Indent ----

int indent_of_text(int tabstop, const char_u *text)
{
    // Counted wide and held at MAXCOL, as the columns of a line are: a few
    // hundred thousand Tabs of a wide 'tabstop' pass any Number.
    int64_t count = 0;
    for (; (*text == ' ' || *text == '\t') && count < MAXCOL; ++text)
        count += *text == '\t' ? tabstop - count % tabstop : 1;
    return count > MAXCOL ? MAXCOL : static_cast<int>(count);
}

int indent_too_wide(int64_t indent)
{
    if (indent <= INDENT_MAX)
        return 0;
    emsg_show("E340: Line is becoming too long");
    return 1;
}

int indent_shift_width(void)
{
    return current_buffer->p_shiftwidth > 0 ? static_cast<int>(current_buffer->p_shiftwidth)
                                            : static_cast<int>(current_buffer->p_tabstop);
}

int indent_of_cursor_line(void) { return indent_of_line(wp_cur()->cursor.lnum); }

int indent_of_line(linenr_t lnum)
{
    return indent_of_text((int)current_buffer->p_tabstop, ml_get_in_curbuf(lnum));
}

int indent_of_buffer_line(linenr_t lnum, buffer_rec *buf)
{
    return indent_of_text((int)buf->p_tabstop, ml_get(buf, lnum, 0));
}

// Writes the indent into d: the first kept bytes of src, a tab that fills
// to the next stop, tabs, spaces. A width a count decides (":right 2000000000")
// can make the blanks gigabytes: they are written in pieces that poll for
// CTRL-C, FALSE when it came. The caller fetches the text that follows
// after this (the polls may have drawn the screen).
static int build_indent(char_u *d, const char_u *src, int kept, int fill_tab, int tabs, int spaces)
{
    std::memcpy(d, src, kept);
    d += kept;
    if (fill_tab)
        *d++ = '\t';
    return mem_fill_polled(d, '\t', (size_t)tabs) && mem_fill_polled(d + tabs, ' ', (size_t)spaces);
}

int indent_set_cursor_line(int64_t size, int flags)
{
    // An indent that wide leaves no room for the line's screen columns.
    if (indent_too_wide(size))
        return 0;
    int ts = (int)current_buffer->p_tabstop;
    char_u *old = ml_get_cursor_line();
    char_u *newline = nullptr;
    int ind_len = 0;
    int kept_len = 0;       // leading bytes of the old indent kept as they are
    int fill_tab = 0;       // a tab fills to the next stop after the kept bytes
    int tabs = 0, spaces = 0;
    int changed = 0;
    const char_u *p = old;

    // first pass: count and see whether anything changes
    int todo = size < 0 ? 0 : static_cast<int>(size);
    if (!current_buffer->p_expandtab) {
        int done = 0;
        if (!(flags & INDENT_INSERT) && current_buffer->p_preserveindent) {
            while (todo > 0 && (*p == ' ' || *p == '\t')) {
                if (*p == '\t') {
                    int tab_w = ts - done % ts;
                    if (todo < tab_w)
                        break;
                    todo -= tab_w;
                    done += tab_w;
                } else {
                    --todo;
                    ++done;
                }
                ++kept_len;
                ++p;
            }
            if (todo >= ts - done % ts && done % ts != 0) {
                fill_tab = 1;
                changed = 1;
                todo -= ts - done % ts;
            }
        }
        // the Tabs the line has, then the ones it gets (counted, not
        // stepped: a huge indent takes no longer than writing it)
        while (todo >= ts && *p == '\t') {
            ++tabs;
            ++p;
            todo -= ts;
        }
        if (todo >= ts) {
            changed = 1;
            tabs += todo / ts;
            todo %= ts;
        }
    }
    while (todo > 0 && *p == ' ') {
        ++spaces;
        ++p;
        --todo;
    }
    if (todo > 0) {
        changed = 1;
        spaces += todo;
        todo = 0;
    }
    if (!changed && *p != ' ' && *p != '\t' && !(flags & INDENT_INSERT))
        return 0;
    ind_len = kept_len + fill_tab + tabs + spaces;

    const char_u *kept = old;
    if (!(flags & INDENT_INSERT))
        while (*kept == ' ' || *kept == '\t')
            ++kept;
    colnr_t kept_start = (colnr_t)(kept - old);
    size_t rest = ulen(kept);
    newline = static_cast<char_u *>(mem_alloc_line((size_t)(ind_len + rest + 1)));
    if (newline == nullptr)
        return 0;
    // second pass: write
    if (!build_indent(newline, old, kept_len, fill_tab, tabs, spaces)) {
        mem_free(newline);
        return 0;
    }
    std::memcpy(newline + ind_len, ml_get_cursor_line() + kept_start, rest + 1);

    if ((flags & INDENT_UNDO) && !u_save_line_replace(wp_cur()->cursor.lnum)) {
        // the line stays as it was, and so does the cursor
        mem_free(newline);
        return 0;
    }
    ml_set_line(wp_cur()->cursor.lnum, newline, 0);
    if (flags & INDENT_CHANGED)
        chg_line_bytes(wp_cur()->cursor.lnum, 0);
    // the cursor that formatting keeps follows the text of its line
    if (saved_cursor.lnum == wp_cur()->cursor.lnum && saved_cursor.col >= kept_start)
        saved_cursor.col = (colnr_t)(saved_cursor.col + ind_len - kept_start);
    wp_cur()->cursor.col = (colnr_t)ind_len;
    return 1;
}

int indent_copy_from_text(int size, const char_u *src)
{
    if (indent_too_wide(size))
        return 0;
    int ts = (int)current_buffer->p_tabstop;
    int todo = size, done = 0, copied = 0;
    const char_u *s = src;
    while (todo > 0 && (*s == ' ' || *s == '\t')) {
        int w = *s == '\t' ? ts - done % ts : 1;
        if (*s == '\t' && todo < w)
            break;
        todo -= w;
        done += w;
        ++copied;
        ++s;
    }
    int fill_tab = 0;
    if (done % ts != 0 && todo >= ts - done % ts) {
        fill_tab = 1;
        todo -= ts - done % ts;
    }
    int tabs = todo / ts, spaces = todo % ts;
    int ind_len = copied + fill_tab + tabs + spaces;
    char_u *line = ml_get_cursor_line();
    size_t len = ulen(line);
    auto *n = static_cast<char_u *>(mem_alloc_line((size_t)(ind_len + len + 1)));
    if (n == nullptr)
        return 0;
    if (!build_indent(n, src, copied, fill_tab, tabs, spaces)) {
        mem_free(n);
        return 0;
    }
    std::memcpy(n + ind_len, ml_get_cursor_line(), len + 1);
    ml_set_line(wp_cur()->cursor.lnum, n, 0);
    wp_cur()->cursor.col = (colnr_t)ind_len;
    return 1;
}

int indent_of_list_item(linenr_t lnum)
{
    if (lnum > current_buffer->line_store.line_count)
        return -1;
    regmmatch_rec rm;
    std::memset(&rm, 0, sizeof rm);
    rm.prog = regex_compile(current_buffer->p_formatlistpat, RE_MAGIC);
    if (rm.prog == nullptr)
        return -1;
    rm.ignore_case = 0;
    int result = -1;
    if (regex_match_in_buffer(lnum, 0, current_buffer, current_window, &rm) != 0) {
        pos_rec pos = {lnum + rm.end_pos[0].lnum, rm.end_pos[0].col, 0};
        if (ml_get_in_curbuf(pos.lnum)[pos.col] != 0) {
            int start;
            pos_virtual_cols(current_window, &pos, &start, nullptr, nullptr);
            result = start;
        }
    }
    mem_free(rm.prog);
    return result;
}

int cin_starts_with_cinword(const char_u *text)
{
    const char_u *opt = current_buffer->p_cinwords;
    if (opt == nullptr)
        return 0;
    size_t size = ulen(opt) + 1;
    auto *word = static_cast<char_u *>(mem_alloc((uint32_t)size));
    if (word == nullptr)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    int found = 0;
    char_u *cursor = const_cast<char_u *>(opt);
    while (*cursor != 0 && !found) {
        int len = opt_copy_part((int)size, ",", word, &cursor);
        if (len > 0 && std::strncmp(reinterpret_cast<const char *>(word), reinterpret_cast<const char *>(text), len) == 0
            && (!char_is_keyword(text[len]) || !char_is_keyword(word[len - 1])))
            found = 1;
    }
    mem_free(word);
    return found;
}

int cursor_in_indent(int extra)
{
    const char_u *p = ml_get_cursor_line();
    size_t n = 0;
    while (p[n] == ' ' || p[n] == '\t')
        ++n;
    // (columns of any size: an indent of 70,000 blanks is no shorter than
    // its first 5,000)
    return static_cast<int64_t>(n) >= static_cast<int64_t>(wp_cur()->cursor.col) + extra;
}

// ---- Bytes at the cursor ----

// With a virtual offset the cursor first moves to its screen column,
// filling the gap with spaces.
static void virtual_gap_to_spaces(void)
{
    if (virtedit_in_effect() && wp_cur()->cursor.coladd > 0)
        cursor_to_vcol_padded((int)cursor_vcol());
}

// Puts byte c at byte col of line lnum (the cursor line) in the room the
// changed line keeps, so that a long line is not copied for every typed
// byte: before the byte there, or over it when `over` is set (a byte must
// be there then); 0 when it has no room to give (nothing changed).
static int put_byte_in_place(linenr_t lnum, colnr_t col, int c, int over)
{
    linecells_expect_splice(current_buffer, lnum, col, over, 1);
    size_t len;
    char_u *line = ml_room_line(lnum, over ? 0 : 1, &len);
    if (line == nullptr) {
        linecells_expect_splice(nullptr, 0, 0, 0, 0);
        return 0;
    }
    assert(over ? (size_t)col < len : (size_t)col <= len);
    if (!over)
        std::memmove(line + col + 1, line + col, len - (size_t)col + 1);
    line[col] = (char_u)c;
    ml_room_line_done(over ? len : len + 1);
    chg_line_bytes(lnum, col);
    return 1;
}

// Replace mode: byte c takes the place of the byte at col of line lnum
// (the cursor line), or goes after its end, in the room the changed line
// keeps, with what it replaced pushed for Backspace; 0 when it cannot be
// done that way (nothing changed): the caller makes a new line.
static int replace_char_in_place(linenr_t lnum, colnr_t col, int c)
{
    int old = char_under_cursor();
    // a replacement that Backspace could not undo is refused (done)
    if (!replace_stack_room(2))
        return 1;
    if (!put_byte_in_place(lnum, col, c, old != 0))
        return 0;
    replace_stack_push(0);
    if (old != 0)
        replace_stack_push(old);
    return 1;
}

void line_insert_char_at_cursor(int c)
{
    virtual_gap_to_spaces();
    window_rec *wp = wp_cur();
    linenr_t lnum = wp->cursor.lnum;
    colnr_t col = wp->cursor.col;
    if (!(typeahead_state.editor_mode & MODE_REPLACE_FLAG) && put_byte_in_place(lnum, col, c, 0)) {
        if (!insert_revins_active())
            ++wp->cursor.col;
        return;
    }
    if ((typeahead_state.editor_mode & (MODE_REPLACE_FLAG | MODE_VREPLACE_FLAG)) == MODE_REPLACE_FLAG
        && replace_char_in_place(lnum, col, c)) {
        if (!insert_revins_active())
            ++wp->cursor.col;
        return;
    }
    char_u *old = ml_get_cursor_line();
    size_t oldlen = ulen(old) + 1;
    size_t replaced = 0, inserted = 1;
    if (typeahead_state.editor_mode & MODE_REPLACE_FLAG) {
        if (typeahead_state.editor_mode & 0x80) {
            int save_list = wp->options.p_list;
            if (save_list && (opt_global.p_cpo == nullptr || std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'L') == nullptr))
                wp->options.p_list = 0;
            int v = vcol_of_cursor_line_col(col, 0);
            char_u one[2] = {(char_u)c, 0};
            int new_end = v + char_tab_cells(v, one);
            while (old[col + replaced] != 0 && v < new_end) {
                int w = char_tab_cells(v, old + col + replaced);
                if (old[col + replaced] == '\t' && v + w > new_end)
                    break;
                v += w;
                ++replaced;
                if (v > new_end)
                    inserted += (size_t)(v - new_end);
            }
            wp->options.p_list = (int16_t)save_list;
        } else if (old[col] != 0) {
            replaced = 1;
        }
        // a replacement that Backspace could not undo is refused
        if (!replace_stack_room((uint32_t)replaced + 1))
            return;
        replace_stack_push(0);
        for (size_t i = 0; i < replaced; ++i)
            replace_stack_push(old[col + i]);
    }
    auto *n = static_cast<char_u *>(mem_alloc_line((size_t)(oldlen + inserted - replaced)));
    if (n == nullptr)
        return;
    std::memcpy(n, old, col);
    n[col] = (char_u)c;
    for (size_t i = 1; i < inserted; ++i)
        n[col + i] = ' ';
    std::memcpy(n + col + inserted, old + col + replaced, oldlen - col - replaced);
    linecells_expect_splice(current_buffer, lnum, col, (colnr_t)replaced, (colnr_t)inserted);
    ml_set_line(lnum, n, 0);
    chg_line_bytes(lnum, col);
    if (!insert_revins_active())
        ++wp->cursor.col;
}

void line_insert_bytes_at_cursor(const char_u *s)
{
    while (*s != 0)
        line_insert_char_at_cursor(*s++);
}

void line_insert_bytes_len_at_cursor(int len, const char_u *s)
{
    for (int i = 0; i < len; ++i)
        line_insert_char_at_cursor(s[i]);
}

int line_insert_str_at_cursor(const char_u *s)
{
    virtual_gap_to_spaces();
    window_rec *wp = wp_cur();
    size_t slen = ulen(s);
    if (slen == 0)
        return 0;
    char_u *old = ml_get_cursor_line();
    size_t oldlen = ulen(old);
    colnr_t col = wp->cursor.col;
    auto *n = static_cast<char_u *>(mem_alloc_line((size_t)(oldlen + slen + 1)));
    if (n == nullptr)
        return 0;
    std::memcpy(n, old, col);
    std::memcpy(n + col, s, slen);
    std::memcpy(n + col + slen, old + col, oldlen - col + 1);
    linecells_expect_splice(current_buffer, wp->cursor.lnum, col, 0, (colnr_t)slen);
    ml_set_line(wp->cursor.lnum, n, 0);
    chg_line_bytes(wp->cursor.lnum, col);
    wp->cursor.col = (colnr_t)(col + slen);
    return (int)slen;
}

int line_delete_bytes_at_cursor(int32_t count, int fixpos)
{
    window_rec *wp = wp_cur();
    linenr_t lnum = wp->cursor.lnum;
    colnr_t col = wp->cursor.col;
    char_u *old = ml_get_cursor_line();
    int32_t oldlen = (int32_t)ulen(old);
    if (col >= oldlen)
        return 0;
    int32_t movelen = oldlen - col - count + 1;
    if (movelen <= 1) {
        if (col > 0 && fixpos && normal_state.insert_restart_cmd == 0
            && (opt_global.p_ve == nullptr || std::strstr(reinterpret_cast<char *>(opt_global.p_ve), "onemore") == nullptr)) {
            --wp->cursor.col;
            wp->cursor.coladd = 0;
        }
        count = oldlen - col;
        movelen = 1;
    }
    if (ml_cached_line_is_changed()) {
        linecells_expect_splice(current_buffer, lnum, col, count, 0);
        char_u *line = ml_get(current_buffer, lnum, 1);
        std::memmove(line + col, line + col + count, (size_t)movelen);
    } else {
        auto *n = static_cast<char_u *>(mem_alloc_line((size_t)(oldlen + 1 - count)));
        if (n == nullptr)
            return 0;
        std::memcpy(n, old, col);
        std::memcpy(n + col, old + col + count, (size_t)movelen);
        linecells_expect_splice(current_buffer, lnum, col, count, 0);
        ml_set_line(lnum, n, 0);
    }
    chg_line_bytes(lnum, wp->cursor.col);
    return 1;
}

int line_delete_char_at_cursor(int fixpos) { return line_delete_bytes_at_cursor(1, fixpos); }

int line_truncate_at_cursor(int fixpos)
{
    window_rec *wp = wp_cur();
    char_u *n = str_dup_len(wp->cursor.col, ml_get_cursor_line());
    if (n == nullptr)
        return 0;
    ml_set_line(wp->cursor.lnum, n, 0);
    chg_line_bytes(wp->cursor.lnum, wp->cursor.col);
    if (fixpos && wp->cursor.col > 0)
        --wp->cursor.col;
    return 1;
}

void lines_delete_at_cursor(int32_t count, int flags)
{
    if (count <= 0)
        return;
    window_rec *wp = wp_cur();
    linenr_t first = wp->cursor.lnum;
    if (count > current_buffer->line_store.line_count - first + 1)
        count = current_buffer->line_store.line_count - first + 1;
    // The pieces: each saved for undo, then deleted, held to a number of
    // lines that follows the time they take (break_check_next_piece).
    int32_t n = 0, piece = 256;
    if (flags & LINES_SAVE_UNDO)
        break_check_every200();
    while (n < count && !(current_buffer->line_store.flags & ML_EMPTY)) {
        int32_t c = flags & LINES_SAVE_UNDO ? (piece < count - n ? piece : count - n) : count - n;
        uint64_t started = break_check_clock();
        if ((flags & LINES_SAVE_UNDO)
            && !(flags & LINES_STOPPABLE ? u_save_lines_delete(first, c) : u_save_lines_delete_whole(first, c)))
            break;
        for (int32_t i = 0; i < c && !(current_buffer->line_store.flags & ML_EMPTY); ++i) {
            ml_remove_line(first, 1);
            ++n;
            if (first > current_buffer->line_store.line_count)
                break;
        }
        if (first > current_buffer->line_store.line_count || !(flags & LINES_SAVE_UNDO))
            break;
        piece = break_check_next_piece(piece, c, break_check_clock() - started);
        break_check_every200();
        if (interrupt_flag && (flags & LINES_STOPPABLE))
            break;
    }
    chg_lines_deleted_marks(first, n);
    wp->cursor.col = 0;
    cursor_clamp_line();
}

// Joins the cursor line and the next one without inserting anything; the
// caller saved both for undo.
int line_join_next_raw(void)
{
    window_rec *wp = current_window;
    linenr_t lnum = wp->cursor.lnum;
    if (lnum >= current_buffer->line_store.line_count)
        return 0;
    char_u *a = ml_get_in_curbuf(lnum);
    size_t alen = ulen(a);
    char_u *b = ml_get_in_curbuf(lnum + 1);
    size_t blen = ulen(b);
    auto *n = static_cast<char_u *>(mem_alloc_line((size_t)(alen + blen + 1)));
    if (n == nullptr)
        return 0;
    std::memcpy(n, ml_get_in_curbuf(lnum), alen);
    std::memcpy(n + alen, ml_get_in_curbuf(lnum + 1), blen + 1);
    ml_set_line(lnum, n, 0);
    mark_shift_columns(lnum + 1, 0, -1, (int)alen);
    ml_remove_line(lnum + 1, 1);
    chg_lines_deleted_marks(lnum + 1, 1);
    chg_line_bytes(lnum, (colnr_t)alen);
    wp->cursor.lnum = lnum;
    wp->cursor.col = (colnr_t)alen;
    return 1;
}

int char_under_cursor(void) { return ml_get_cursor_line()[wp_cur()->cursor.col]; }

int char_at_pos(pos_rec *pos) { return ml_get_in_curbuf(pos->lnum)[pos->col]; }

void put_char_under_cursor(int c)
{
    char_u *line = ml_get(current_buffer, wp_cur()->cursor.lnum, 1);
    line[wp_cur()->cursor.col] = (char_u)c;
}
