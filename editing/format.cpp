// Formatting text: the text width, breaking a line at blanks (while typing
// and for "gq"), joining and re-breaking paragraphs ("gq", "gw",
// 'formatexpr') and auto-formatting while typing.
#include <cassert>
#include <cstring>

#include "core/cells.h"
#include "core/dialog.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_complete.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "core/main.h"
#include "excmd/source.h"
#include "pattern/search.h"
#include "platform/os_services.h"
#include "script/evalsvc.h"
#include "script/vvars.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

// The widest text width used when none is set.
static constexpr int FORMAT_DEFAULT_WIDTH = 79;

// Auto-format appended a blank to the cursor line.
static int16_t format_added_space = 0;

static int is_blank(int c) { return c == ' ' || c == '\t'; }
static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

int format_text_width(int use_default)
{
    window_rec *wp = current_window;
    buffer_rec *buf = current_buffer;
    int width = static_cast<int>(buf->p_textwidth);
    if (width == 0 && buf->p_wrapmargin != 0) {
        // counted wide: the margin may be any Number
        int64_t w = static_cast<int64_t>(wp->width) - buf->p_wrapmargin;
        if (cmdline_global_state.cmdwin_type != 0)
            --w;
        w -= wp->options.p_foldcolumn;
        if (buf->first_sign != nullptr)
            --w;
        if (wp->options.p_number)
            w -= 8;
        width = w > MAXCOL ? MAXCOL : static_cast<int>(w < 0 ? 0 : w);
    }
    if (width < 0)
        width = 0;
    if (use_default && width == 0) {
        width = wp->width - 1;
        if (width > FORMAT_DEFAULT_WIDTH)
            width = FORMAT_DEFAULT_WIDTH;
    }
    return width;
}

// The screen column of the cursor with 'list' off (unless 'cpoptions' has
// 'L').
static int cursor_vcol_nolist(void)
{
    window_rec *wp = current_window;
    int16_t saved = wp->options.p_list;
    if (opt_global.p_cpo == nullptr || std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'L') == nullptr)
        wp->options.p_list = 0;
    int vcol = static_cast<int>(cursor_vcol());
    wp->options.p_list = saved;
    return vcol;
}

// ---- A long line broken step by step ----
//
// Every break copies the text after it into the new line: breaking a line
// of megabytes every few words would copy the rest of the line at each
// step. Instead the text the breaking does not need yet waits below the
// cursor line in lines of its own ("pieces") and comes back one piece at a
// time, so that a step copies a few pages at most. The text stays in the
// buffer all the while (a swap file written meanwhile has all of it, the
// pieces as lines of their own, each ending in a word); the pieces are
// joined back before the breaking ends, whatever ends it.

// Lines up to this long are broken as they are; longer ones in pieces of
// FORMAT_PIECE bytes, or four text widths when that is more.
static constexpr size_t FORMAT_PIECES_LINE = 32768;
static constexpr size_t FORMAT_PIECE = 1024;

struct format_pieces_rec {
    size_t piece;            // the size pieces are cut at (on to the end of a word)
    linenr_t ahead;          // pieces below the cursor line that come before the cursor
    linenr_t behind;         // pieces that come after the cursor
    size_t cursor_back;      // while pieces are ahead: the cursor's distance from the end of the last of them
    int held;                // the fatal exit is held back until the pieces are back
};

// The end of a piece of s from `from` on, at least want bytes long: after a
// word, before a blank (the break in a piece then never looks past its
// end, and a run of blanks lies in one piece whole); at most limit.
static size_t format_piece_end(const char_u *s, size_t from, size_t limit, size_t want)
{
    if (limit - from <= want)
        return limit;
    size_t b = from + want;
    while (b < limit && !(is_blank(s[b]) && !is_blank(s[b - 1])))
        ++b;
    return b;
}

// Splits the cursor line after col into lines of the given ends (cuts[i]
// the end of piece i, the last one the line's length): the pieces go below
// it, marks move with their text. 1 done; 0 when memory ran out (nothing
// changed).
static int format_pieces_split(const char_u *text, size_t col, const size_t *cuts, linenr_t n)
{
    linenr_t lnum = current_window->cursor.lnum;
    linenr_t done = 0;
    // last piece first: when an insert fails, the text is still all there
    for (linenr_t i = n; i > 0; --i, ++done) {
        size_t from = i == 1 ? col : cuts[i - 2];
        char_u *p = str_dup_len(cuts[i - 1] - from, text + from);
        int ok = p != nullptr && ml_insert_line(lnum, p, 0, 0);
        mem_free(p);
        if (!ok)
            break;
    }
    char_u *head = done == n ? str_dup_len(col, text) : nullptr;
    if (head == nullptr) {
        while (done-- > 0)
            ml_remove_line(lnum + 1, 0);
        return 0;
    }
    ml_set_line(lnum, head, 0);
    mark_shift_lines(lnum + 1, MAXLNUM, n, 0);
    for (linenr_t i = n; i > 0; --i) {
        colnr_t from = static_cast<colnr_t>(i == 1 ? col : cuts[i - 2]);
        mark_shift_columns(lnum, from, i, -static_cast<int>(from));
    }
    chg_lines_range(lnum, static_cast<colnr_t>(col), lnum + 1, n);
    return 1;
}

// Joins the next count lines (pieces) to the end of the cursor line as they
// are; marks move with their text. 0 when memory ran out (nothing changed).
static int format_pieces_take(linenr_t count)
{
    if (count <= 0)
        return 1;
    linenr_t lnum = current_window->cursor.lnum;
    size_t total = 0;
    for (linenr_t l = lnum; l <= lnum + count; ++l)
        total += ulen(ml_get_in_curbuf(l));
    char_u *joined = static_cast<char_u *>(mem_alloc_line(total + 1));
    if (joined == nullptr)
        return 0;
    size_t len = 0;
    for (linenr_t l = lnum; l <= lnum + count; ++l) {
        const char_u *p = ml_get_in_curbuf(l);
        size_t n = ulen(p);
        std::memcpy(joined + len, p, n);
        if (l > lnum)
            mark_shift_columns(l, 0, lnum - l, static_cast<int>(len));
        len += n;
    }
    joined[len] = 0;
    colnr_t old_len = static_cast<colnr_t>(ulen(ml_get_in_curbuf(lnum)));
    ml_set_line(lnum, joined, 0);
    for (linenr_t i = 0; i < count; ++i)
        ml_remove_line(lnum + 1, 0);
    mark_shift_lines(lnum + 1, lnum + count, MAXLNUM, -count);
    chg_lines_range(lnum, old_len, lnum + count + 1, -count);
    return 1;
}

// Cuts the cursor line into pieces when it is long: the line keeps what
// the first breaks need; the pieces up to the cursor (and the blanks after
// it, and one more character) come back as the breaking goes on, those
// after it at the end. Nothing changes for a line of a few pieces.
static void format_pieces_start(format_pieces_rec *pc, int tw)
{
    *pc = format_pieces_rec{};
    pc->piece = static_cast<size_t>(tw) * 4 > FORMAT_PIECE ? static_cast<size_t>(tw) * 4 : FORMAT_PIECE;
    const char_u *line = ml_get_cursor_line();
    size_t len = ulen(line);
    if (len <= FORMAT_PIECES_LINE || len <= 4 * pc->piece)
        return;
    size_t cursor = static_cast<size_t>(current_window->cursor.col) < len ? static_cast<size_t>(current_window->cursor.col) : len;
    size_t upto = cursor + 1;
    while (upto < len && is_blank(line[upto - 1]))
        ++upto;
    if (upto > len)
        upto = len;
    char_u *text = str_dup_len(len, line);
    size_t *cuts = static_cast<size_t *>(lalloc_items(len / pc->piece + 3, sizeof(size_t), 0));
    if (text == nullptr || cuts == nullptr) {
        mem_free(text);
        mem_free(cuts);
        return;
    }
    size_t head = format_piece_end(text, 0, upto, 2 * pc->piece);
    linenr_t n = 0;
    for (size_t from = head; from < upto; from = cuts[n++])
        cuts[n] = format_piece_end(text, from, upto, pc->piece);
    linenr_t ahead = n;
    for (size_t from = upto; from < len; from = cuts[n++])
        cuts[n] = format_piece_end(text, from, len, pc->piece);
    if (n > 0 && format_pieces_split(text, head, cuts, n)) {
        pc->ahead = ahead;
        pc->behind = n - ahead;
        pc->cursor_back = upto - cursor;
        pc->held = 1;
        // the swap file is not written with the line in pieces
        os_hold_deadly_exit(1);
    }
    mem_free(text);
    mem_free(cuts);
}

// Takes back pieces ahead of the cursor: at least want bytes of them (all
// when want is 0). The cursor comes back with the last of them. 0 when
// memory ran out.
static int format_pieces_take_ahead(format_pieces_rec *pc, size_t want)
{
    window_rec *wp = current_window;
    size_t got = 0;
    linenr_t count = 0;
    while (count < pc->ahead && (want == 0 || got < want))
        got += ulen(ml_get_in_curbuf(wp->cursor.lnum + ++count));
    if (!format_pieces_take(count))
        return 0;
    pc->ahead -= count;
    if (pc->ahead == 0)
        wp->cursor.col = static_cast<colnr_t>(ulen(ml_get_cursor_line()) - pc->cursor_back);
    return 1;
}

// Takes every piece back; the cursor is where it was in the text. A
// deadly signal that came meanwhile ends the editor now.
static void format_pieces_end(format_pieces_rec *pc)
{
    if (pc->ahead > 0)
        format_pieces_take_ahead(pc, 0);
    if (pc->ahead == 0 && format_pieces_take(pc->behind))
        pc->behind = 0;
    if (pc->held) {
        pc->held = 0;
        os_hold_deadly_exit(0);
    }
}

// A break in the cursor line, found walking left from startcol: the
// column where the text that moves to the next line starts (the start of
// the blanks before it), 0 when there is none. *end_blanks gets the
// column after those blanks.
static int format_walk_to_break(int startcol, int wantcol, int leader_len, int c, int flags, int *end_blanks)
{
    window_rec *wp = current_window;
    int fo_blank = opt_formatoptions_has('b'), fo_vi = opt_formatoptions_has('v');
    int fo_one = opt_formatoptions_has('1');
    const char_u *line = ml_get_cursor_line();
    int foundcol = 0;
    wp->cursor.col = static_cast<colnr_t>(startcol);
    while ((!fo_blank && !fo_vi) || (flags & INSCHAR_FORMAT) || wp->cursor.lnum != insert_state.insert_start.lnum
           || wp->cursor.col >= insert_state.insert_start.col) {
        int col = wp->cursor.col;
        int cc = col == startcol && c != 0 ? c : line[col];
        if (is_blank(cc)) {
            *end_blanks = col + 1;
            while (col > 0 && is_blank(cc))
                cc = line[--col];
            if (col == 0 && is_blank(cc))
                break;   // only blanks before: no break here
            if (col < leader_len)
                break;   // not inside the comment leader
            if (fo_one) {
                // no break after a one-letter word
                if (col == 0)
                    break;
                if (is_blank(line[col - 1])) {
                    wp->cursor.col = static_cast<colnr_t>(col - 1);
                    continue;
                }
            }
            foundcol = col + 1;
            wp->cursor.col = static_cast<colnr_t>(col);
            if (foundcol <= wantcol)
                break;
        }
        if (wp->cursor.col == 0)
            break;
        --wp->cursor.col;
    }
    return foundcol;
}

// The break for the cursor at startcol (c the character typed there, 0
// for none), as the walk from the cursor finds it. The walk starts at the
// word after the first blanks past wantcol when it can: what lies further
// right only matters when nothing is found from there, and a long line
// is not walked from its end at every break.
static int format_find_break(int startcol, int wantcol, int leader_len, int c, int flags, int *end_blanks)
{
    const char_u *line = ml_get_cursor_line();
    int from = wantcol + 1;
    while (from < startcol && line[from] != 0 && !is_blank(line[from]))
        ++from;
    while (from < startcol && is_blank(line[from]))
        ++from;
    if (from < startcol) {
        int found = format_walk_to_break(from, wantcol, leader_len, 0, flags, end_blanks);
        if (found != 0)
            return found;
    }
    return format_walk_to_break(startcol, wantcol, leader_len, c, flags, end_blanks);
}

void format_line_while_typing(int tw, int second_indent, int flags, int format_only, int c)
{
    assert(tw > 0);
    window_rec *wp = current_window;
    // a character that stays within the width breaks nothing: the line,
    // long as it may be, is not looked at
    if (c != 0 && cursor_vcol_nolist() + char_cells(c) <= tw)
        return;
    int save_char = 0;
    if (!current_buffer->p_autoindent && !(typeahead_state.editor_mode & MODE_VREPLACE_FLAG) && is_blank(char_under_cursor())) {
        save_char = char_under_cursor();
        put_char_under_cursor('x');
    }
    int do_comments = (flags & INSCHAR_DO_COMMENTS) != 0;
    int first_line = 1, no_leader = 0, broke = 0;
    int fo_white = opt_formatoptions_has('w');
    // Replace mode keeps what a break takes away on its stack, by columns
    // counted from the cursor: a line in pieces is broken away from it
    format_pieces_rec pieces = {};
    if (!(typeahead_state.editor_mode & (MODE_REPLACE_FLAG | MODE_VREPLACE_FLAG)))
        format_pieces_start(&pieces, tw);
    // (a deadly signal stops the breaking as an interrupt does while the
    // line is in pieces: they are taken back before the editor ends)
    while (!interrupt_flag && !(pieces.held && os_deadly_signal())) {
        // With pieces ahead of it the cursor lies beyond the end of the
        // line, past the text width: the break is looked for from the end.
        int in_line = pieces.ahead == 0;
        if (!in_line) {
            if (ulen(ml_get_cursor_line()) < 2 * pieces.piece)
                format_pieces_take_ahead(&pieces, pieces.piece);
            in_line = pieces.ahead == 0;
            size_t len = ulen(ml_get_cursor_line());
            if (!in_line)
                wp->cursor.col = static_cast<colnr_t>(len > 0 ? len - 1 : 0);
        }
        if (in_line) {
            int under = c != 0 ? c : char_under_cursor();
            if (cursor_vcol_nolist() + (under != 0 ? char_cells(under) : 1) <= tw)
                break;
        }
        if (no_leader)
            do_comments = 0;
        else if (!(flags & INSCHAR_FORMAT) && opt_formatoptions_has('c'))
            do_comments = 1;
        int leader_len = do_comments ? comment_leader_length(ml_get_cursor_line(), nullptr, 0) : 0;
        if (leader_len == 0)
            no_leader = 1;
        if (!(flags & INSCHAR_FORMAT) && leader_len == 0 && !opt_formatoptions_has('t'))
            break;
        int startcol = wp->cursor.col;
        if (startcol == 0)
            break;
        cursor_to_vcol(tw);
        int wantcol = wp->cursor.col;
        int end_foundcol = 0;
        int foundcol = format_find_break(startcol, wantcol, leader_len, in_line ? c : 0, flags, &end_foundcol);
        // the break lies further on: take back as much again
        if (foundcol == 0 && !in_line && format_pieces_take_ahead(&pieces, ulen(ml_get_cursor_line())))
            continue;
        if (foundcol == 0) {
            wp->cursor.col = static_cast<colnr_t>(startcol);
            break;
        }
        const char_u *line = ml_get_cursor_line();
        change_end_hide_dollar();
        int vreplace = (typeahead_state.editor_mode & MODE_VREPLACE_FLAG) != 0;
        int back_from = startcol;
        // In Replace mode the blanks dropped at the break go on the Replace
        // stack below the entries of the word that moves
        if (!vreplace && startcol > end_foundcol)
            replace_stack_set_keep(startcol - end_foundcol);
        // the characters after the break that move to the new line
        wp->cursor.col = static_cast<colnr_t>(foundcol);
        while (is_blank(line[wp->cursor.col]) && (!fo_white || static_cast<int>(wp->cursor.col) < startcol))
            ++wp->cursor.col;
        startcol -= static_cast<int>(wp->cursor.col);
        if (startcol < 0)
            startcol = 0;
        char_u *moved = nullptr;
        if (vreplace) {
            // Virtual Replace keeps the text after the cursor in its place:
            // the typed part that moves is copied and backspaced over (which
            // gives back what it replaced), then typed again on the new line
            moved = str_dup_len(static_cast<size_t>(startcol), line + wp->cursor.col);
            colnr_t to = fo_white ? wp->cursor.col : static_cast<colnr_t>(foundcol);
            wp->cursor.col = static_cast<colnr_t>(back_from);
            insert_backspace_to_col(to);
        } else if (!fo_white) {
            wp->cursor.col = static_cast<colnr_t>(foundcol);
        }
        int16_t saved_mode = typeahead_state.editor_mode;
        if (!(typeahead_state.editor_mode & MODE_INSERT))
            typeahead_state.editor_mode = MODE_INSERT;
        line_open_new(1, OPEN_DEL_SPACES | OPEN_MARK_FIX | (fo_white ? OPEN_KEEP_TRAIL : 0)
                             | (do_comments ? OPEN_DO_COMMENTS : 0),
                      (flags & INSCHAR_COM_LIST) ? second_indent : insert_state.insert_saved_indent);
        typeahead_state.editor_mode = saved_mode;
        insert_state.insert_saved_indent = 0;
        replace_stack_set_keep(0);
        if (first_line) {
            if (!(flags & INSCHAR_COM_LIST)) {
                if (second_indent < 0 && opt_formatoptions_has('n'))
                    second_indent = indent_of_list_item(wp->cursor.lnum - 1);
                if (second_indent >= 0)
                    indent_set_cursor_line(second_indent, INDENT_CHANGED);
            }
            first_line = 0;
        }
        if (vreplace) {
            if (moved != nullptr)
                line_insert_bytes_at_cursor(moved);
            mem_free(moved);
        } else {
            size_t len = ulen(ml_get_cursor_line());
            wp->cursor.col = static_cast<colnr_t>(wp->cursor.col + startcol);
            if (static_cast<size_t>(wp->cursor.col) > len)
                wp->cursor.col = static_cast<colnr_t>(len);
        }
        broke = 1;
        lineedit_state.ai_indent_pending = 0;
        lineedit_state.si_indent_done = lineedit_state.si_may_indent = lineedit_state.si_may_indent_back = 0;
        break_check_every200();
    }
    format_pieces_end(&pieces);
    if (save_char != 0)
        put_char_under_cursor(save_char);
    if (!format_only && broke)
        screen_request_redraw_curbuf(10);
}

int formatexpr_call(linenr_t lnum, int32_t count, int ch)
{
    buffer_rec *buf = current_buffer;
    vvar_set_number(VV_LNUM, lnum);
    vvar_set_number(VV_COUNT, count);
    char_u text[2] = {static_cast<char_u>(ch), 0};
    vvar_set_string(VV_CHAR, text, -1);
    int sandboxed = was_set_insecurely(reinterpret_cast<const char_u *>("formatexpr"), OPT_LOCAL);
    if (sandboxed)
        ++sandbox_depth;
    // The expression formats by changing the text itself: the buffer is
    // not locked. It may move or delete lines, so the cursor is made
    // valid again afterwards.
    int32_t r = expr_eval_number(buf->p_formatexpr);
    if (sandboxed)
        --sandbox_depth;
    vvar_set_string(VV_CHAR, nullptr, -1);
    cursor_clamp();
    return static_cast<int>(r);
}

void op_format_with_expr(oparg_rec *oap)
{
    if (oap->on_visual)
        screen_request_redraw_curbuf(20);
    formatexpr_call(oap->start.lnum, oap->line_count, 0);
}

// TRUE when formatting treats comment leaders as such: with "q", and for
// auto-formatting also with "c" (typing with "c" puts leaders in, which
// auto-formatting must not join into the text).
static int format_knows_leaders(int automatic)
{
    return opt_formatoptions_has('q') || (automatic && opt_formatoptions_has('c'));
}

// TRUE when line lnum is no paragraph text: blank after its comment leader,
// the end of a three-part comment, or a paragraph or section macro.
static int line_is_not_paragraph(linenr_t lnum, int use_comments, int *leader_len, char_u **leader_flags)
{
    const char_u *p = ml_get_in_curbuf(lnum);
    *leader_flags = nullptr;
    *leader_len = use_comments ? comment_leader_length(p, leader_flags, 0) : 0;
    int end_part = 0;
    if (*leader_len > 0 && *leader_flags != nullptr) {
        const char_u *f = *leader_flags;
        while (*f != 0 && *f != ':' && *f != 'e')
            ++f;
        end_part = *f == 'e';
    }
    const char_u *t = p + *leader_len;
    while (is_blank(*t))
        ++t;
    return *t == 0 || end_part || line_starts_para_or_section(lnum, 0, 0);
}

// TRUE when the comment leader flags (up to ':') hold c.
static int leader_has_flag(const char_u *flags, int c)
{
    for (; flags != nullptr && *flags != 0 && *flags != ':'; ++flags)
        if (*flags == c)
            return 1;
    return 0;
}

// TRUE when a line with the second leader may be joined to one with the
// first: same leaders, ignoring blanks, or a middle part after a start.
static int same_comment_leader(linenr_t lnum, int len1, char_u *flags1, int len2, char_u *flags2)
{
    if (len1 == 0)
        return len2 == 0;
    if (leader_has_flag(flags1, 'f'))
        return len2 == 0;
    if (leader_has_flag(flags1, 'e'))
        return 0;
    const char_u *line1 = ml_get_in_curbuf(lnum);
    if (leader_has_flag(flags1, 's')) {
        const char_u *t = line1 + len1;
        while (is_blank(*t))
            ++t;
        return *t != 0 && leader_has_flag(flags2, 'm');
    }
    // line1 may be changed by ml_get of the next line: copy its leader
    char_u *leader1 = str_dup_len(static_cast<size_t>(len1), line1);
    if (leader1 == nullptr)
        return 0;
    const char_u *line2 = ml_get_in_curbuf(lnum + 1);
    int i1 = 0;
    for (int i2 = 0; i2 < len2; ++i2) {
        if (is_blank(line2[i2]))
            continue;
        while (i1 < len1 && is_blank(leader1[i1]))
            ++i1;
        if (i1 >= len1 || leader1[i1] != line2[i2]) {
            mem_free(leader1);
            return 0;
        }
        ++i1;
    }
    while (i1 < len1 && is_blank(leader1[i1]))
        ++i1;
    mem_free(leader1);
    return i1 == len1;
}

// TRUE when line lnum ends in a blank.
static int line_ends_in_blank(linenr_t lnum)
{
    const char_u *p = ml_get_in_curbuf(lnum);
    size_t n = ulen(p);
    return n > 0 && is_blank(p[n - 1]);
}

int paragraph_starts_at(linenr_t lnum)
{
    if (lnum <= 1)
        return 1;
    int do_comments = format_knows_leaders(1);
    if (*ml_get_in_curbuf(lnum - 1) == 0)
        return 1;
    int len1, len2;
    char_u *flags1, *flags2;
    if (line_is_not_paragraph(lnum - 1, do_comments, &len1, &flags1))
        return 1;
    if (line_is_not_paragraph(lnum, do_comments, &len2, &flags2))
        return 1;
    if (opt_formatoptions_has('w') && !line_ends_in_blank(lnum - 1))
        return 1;
    if (opt_formatoptions_has('n') && indent_of_list_item(lnum) > 0)
        return 1;
    return !same_comment_leader(lnum - 1, len1, flags1, len2, flags2);
}

// Breaks the cursor line of a paragraph being formatted: with the cursor on
// its last non-blank, as if typing there in Insert mode.
static void format_break_paragraph_line(int do_comments, int second_indent)
{
    window_rec *wp = current_window;
    const char_u *line = ml_get_cursor_line();
    size_t n = ulen(line);
    wp->cursor.col = static_cast<colnr_t>(n > 0 ? n - 1 : 0);
    while (wp->cursor.col > 0 && is_blank(line[wp->cursor.col]))
        --wp->cursor.col;
    int16_t saved_mode = typeahead_state.editor_mode;
    int16_t saved_smd = opt_global.p_smd;
    typeahead_state.editor_mode = MODE_INSERT;
    opt_global.p_smd = 0;
    int tw = format_text_width(1);
    int flags = INSCHAR_FORMAT | (do_comments ? INSCHAR_DO_COMMENTS : 0);
    format_line_while_typing(tw, second_indent, flags, 1, 0);
    typeahead_state.editor_mode = saved_mode;
    opt_global.p_smd = saved_smd;
}

void format_paragraph_lines(int32_t count)
{
    assert(count > 0 || count == -1);
    window_rec *wp = current_window;
    buffer_rec *buf = current_buffer;
    size_t max_len = static_cast<size_t>(format_text_width(1)) * 3;
    int do_comments = format_knows_leaders(count < 0);
    int do_second = opt_formatoptions_has('2');
    int do_number = opt_formatoptions_has('n');
    int do_white = opt_formatoptions_has('w');
    int leader_len = 0, next_leader_len = 0;
    char_u *leader_flags = nullptr, *next_leader_flags = nullptr;
    int is_not_par = 1;
    if (wp->cursor.lnum > 1)
        is_not_par = line_is_not_paragraph(wp->cursor.lnum - 1, do_comments, &leader_len, &leader_flags);
    int next_is_not_par = line_is_not_paragraph(wp->cursor.lnum, do_comments, &next_leader_len, &next_leader_flags);
    int is_end_par = is_not_par || next_is_not_par;
    if (!is_end_par && do_white)
        is_end_par = !line_ends_in_blank(wp->cursor.lnum - 1);
    int prev_is_end_par = 0, next_is_start_par = 0;
    int advance = 1, first_par_line = 1, need_set_indent = 1, force_format = 0;
    int second_indent = -1;
    --wp->cursor.lnum;
    for (int32_t n = count; n != 0 && !interrupt_flag; --n) {
        if (advance) {
            ++wp->cursor.lnum;
            prev_is_end_par = is_end_par;
            is_not_par = next_is_not_par;
            leader_len = next_leader_len;
            leader_flags = next_leader_flags;
        }
        linenr_t lnum = wp->cursor.lnum;
        if (n == 1 || lnum == buf->line_store.line_count) {
            next_is_not_par = 1;
            next_leader_len = 0;
            next_leader_flags = nullptr;
        } else {
            next_is_not_par = line_is_not_paragraph(lnum + 1, do_comments, &next_leader_len, &next_leader_flags);
            if (do_number)
                next_is_start_par = indent_of_list_item(lnum + 1) > 0;
        }
        advance = 1;
        is_end_par = is_not_par || next_is_not_par || next_is_start_par;
        if (!is_end_par && do_white)
            is_end_par = !line_ends_in_blank(lnum);
        if (is_not_par) {
            if (count < 0)
                break;
        } else {
            if (first_par_line && (do_second || do_number) && prev_is_end_par && lnum < buf->line_store.line_count
                && leader_len == 0 && next_leader_len == 0) {
                if (do_second && *ml_get_in_curbuf(lnum + 1) != 0)
                    second_indent = indent_of_line(lnum + 1);
                else if (do_number)
                    second_indent = indent_of_list_item(lnum);
            }
            if (lnum >= buf->line_store.line_count
                || !same_comment_leader(lnum, leader_len, leader_flags, next_leader_len, next_leader_flags))
                is_end_par = 1;
            if (is_end_par || force_format) {
                if (need_set_indent)
                    indent_set_cursor_line(indent_of_cursor_line(), INDENT_CHANGED);
                format_break_paragraph_line(do_comments, second_indent);
                second_indent = -1;
                need_set_indent = is_end_par;
                if (is_end_par) {
                    if (count < 0)
                        break;
                    first_par_line = 1;
                }
                force_format = 0;
                // The break leaves the cursor on a line whose leader was
                // written anew (its indent in tabs and spaces): the join
                // below compares the next leader with this one
                if (!is_end_par)
                    line_is_not_paragraph(wp->cursor.lnum, do_comments, &leader_len, &leader_flags);
            }
            if (!is_end_par) {
                advance = 0;
                ++wp->cursor.lnum;
                wp->cursor.col = 0;
                if (count < 0 && !u_save_cursor_line())
                    break;
                if (next_leader_len > 0) {
                    line_delete_bytes_at_cursor(next_leader_len, 0);
                    mark_shift_columns(wp->cursor.lnum, 0, 0, -next_leader_len);
                }
                --wp->cursor.lnum;
                if (!join_with_next(1)) {
                    bell_flush_typeahead();
                    break;
                }
                first_par_line = 0;
                force_format = ulen(ml_get_cursor_line()) > max_len;
            }
        }
        break_check_every200();
    }
}

void op_format_lines(oparg_rec *oap, int restore_cursor)
{
    window_rec *wp = current_window;
    buffer_rec *buf = current_buffer;
    linenr_t old_count = buf->line_store.line_count;
    wp->cursor = oap->cursor_before;
    if (!u_save_range(oap->start.lnum - 1, oap->end.lnum + 1))
        return;
    wp->cursor = oap->start;
    if (oap->on_visual)
        screen_request_redraw_curbuf(20);
    buf->changed_start_mark = oap->start;
    if (restore_cursor)
        saved_cursor = oap->cursor_before;
    format_paragraph_lines(oap->line_count);
    if (oap->end_moved_back && wp->cursor.lnum < buf->line_store.line_count)
        ++wp->cursor.lnum;
    cursor_line_begin(1 | 4);
    msg_report_line_count(buf->line_store.line_count - old_count);
    buf->changed_end_mark = wp->cursor;
    // the joins and breaks reported their own changes; this covers the
    // blanks changed in place
    chg_lines_range(oap->start.lnum, 0, wp->cursor.lnum + 1, 0);
    if (restore_cursor) {
        wp->cursor = saved_cursor;
        saved_cursor.lnum = 0;
        // the line may have become shorter than where the cursor was
        cursor_clamp();
    }
}

void format_remove_added_space(int end_of_insert)
{
    if (!format_added_space)
        return;
    window_rec *wp = current_window;
    if (!is_blank(char_under_cursor())) {
        format_added_space = 0;
        return;
    }
    const char_u *line = ml_get_cursor_line();
    if (end_of_insert || line[wp->cursor.col + 1] != 0) {
        line_delete_char_at_cursor(0);
        format_added_space = 0;
    }
}

void format_auto_paragraph(int trailing_blank, int previous_line)
{
    if (!opt_formatoptions_has('a'))
        return;
    window_rec *wp = current_window;
    pos_rec pos = wp->cursor;
    format_remove_added_space(0);
    const char_u *line = ml_get_cursor_line();
    int at_end = line[wp->cursor.col] == 0;
    // After a blank typed at the end of the line the user may go on typing
    // a word: formatting now would drop the blank.  The same holds in front
    // of a blank (a word typed before the text of the line).  Between two
    // words the blank splits them, and the paragraph is formatted.
    if (*line != 0 && !trailing_blank && (at_end || is_blank(line[wp->cursor.col])) && wp->cursor.col > 0) {
        colnr_t col = wp->cursor.col - 1;
        if (opt_formatoptions_has('1') && !is_blank(line[col]) && col > 0)
            --col;
        if (is_blank(line[col]))
            return;
    }
    if (opt_formatoptions_has('c') && !opt_formatoptions_has('t')
        && comment_leader_length(line, nullptr, 0) == 0)
        return;
    // The key that asked for formatting may have changed nothing (a
    // Backspace at the start of the insert): the line is saved here. An
    // operator in Normal mode saved what it changed (and the line the
    // cursor landed on) itself.
    if ((typeahead_state.editor_mode & MODE_INSERT) && !insert_prepare_change())
        return;
    if (previous_line && !paragraph_starts_at(wp->cursor.lnum)) {
        --wp->cursor.lnum;
        if (!u_save_cursor_line()) {
            wp->cursor = pos;
            return;
        }
    }
    saved_cursor = pos;
    format_paragraph_lines(-1);
    wp->cursor = saved_cursor;
    saved_cursor.lnum = 0;
    if (wp->cursor.lnum > current_buffer->line_store.line_count) {
        wp->cursor.lnum = current_buffer->line_store.line_count;
        wp->cursor.col = static_cast<colnr_t>(ulen(ml_get_cursor_line()));
    } else {
        size_t len = ulen(ml_get_cursor_line());
        if (static_cast<size_t>(wp->cursor.col) > len)
            wp->cursor.col = static_cast<colnr_t>(len);
    }
    line = ml_get_cursor_line();
    if (!at_end && line[wp->cursor.col] == 0 && opt_formatoptions_has('w')) {
        size_t len = ulen(line);
        char_u *grown = static_cast<char_u *>(lalloc(len + 2, 1));
        if (grown != nullptr) {
            std::memcpy(grown, line, len);
            grown[len] = ' ';
            grown[len + 1] = 0;
            ml_set_line(wp->cursor.lnum, grown, 0);
            format_added_space = 1;
        }
    } else {
        format_remove_added_space(0);
    }
}
