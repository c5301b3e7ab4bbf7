// Normal commands that move by text structure: "%" (matching pair or a
// percentage of the file), "(" ")" (sentences) and "{" "}" (paragraphs).
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/cells.h"
#include "core/dialog.h"
#include "core/message.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/keys.h"
#include "editing/typeahead.h"
#include "editing/visual.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "syntax/spell.h"

// With 'selection' exclusive, a Visual area that ends on a character moved
// to by an inclusive motion takes one more column.
void visual_adjust_exclusive(cmdarg_rec *cap)
{
    if (normal_state.visual_active && cap->oparg->inclusive && opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'e'
        && ml_get_cursor_line()[current_window->cursor.col] != 0) {
        ++current_window->cursor.col;
        cap->oparg->inclusive = 0;
    }
}

void normal_percent(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    linenr_t old_lnum = wp->cursor.lnum;
    oap->inclusive = 1;
    if (cap->count > 0) {
        if (cap->count > 100) {
            oparg_cancel_beep(oap);
            return;
        }
        linenr_t count = current_buffer->line_store.line_count;
        oap->motion_kind = 1;
        mark_save_context();
        linenr_t lnum = count > 1000000 ? (count + 99) / 100 * cap->count : (count * cap->count + 99) / 100;
        wp->cursor.lnum = lnum > count ? count : lnum < 1 ? 1 : lnum;
        cursor_line_begin(1 | 4);
    } else {
        oap->motion_kind = 0;
        oap->delete_into_reg1 = 1;
        pos_rec *pos = find_matching_pair_simple(0, oap);
        if (pos == nullptr) {
            oparg_cancel_beep(oap);
            return;
        }
        mark_save_context();
        wp->cursor = *pos;
        wp->cursor.coladd = 0;
        wp->wanted_col_stale = 1;
        visual_adjust_exclusive(cap);
    }
    if (wp->cursor.lnum != old_lnum)
        normal_open_folds_for(cap, FDO_PERCENT);
}

// "(" ")" (sentences) and "{" "}" (paragraphs): character-wise exclusive,
// count_or_one in the table argument's direction.
static void text_structure_motion(cmdarg_rec *cap, int paragraph)
{
    oparg_rec *oap = cap->oparg;
    oap->motion_kind = 0;
    oap->inclusive = 0;
    oap->delete_into_reg1 = 1;
    current_window->wanted_col_stale = 1;
    int ok = paragraph ? motion_by_paragraph(cap->table_arg, 0, 0, cap->count_or_one, &oap->inclusive)
                       : motion_by_sentence(cap->table_arg, cap->count_or_one);
    if (!ok) {
        oparg_cancel_beep(oap);
        return;
    }
    current_window->cursor.coladd = 0;
    // ")" at the end of the buffer ends on the line end, where the cursor
    // may not rest outside Visual mode: it goes back onto the last
    // character and the range takes that in
    if (!paragraph) {
        colnr_t col = current_window->cursor.col;
        cursor_back_from_eol();
        if (current_window->cursor.col != col)
            oap->inclusive = 1;
    }
    normal_open_folds_for(cap, FDO_BLOCK);
}

void normal_sentence(cmdarg_rec *cap) { text_structure_motion(cap, 0); }

void normal_paragraph(cmdarg_rec *cap) { text_structure_motion(cap, 1); }

void normal_text_object(cmdarg_rec *cap, int include)
{
    oparg_rec *oap = cap->oparg;
    buffer_rec *buf = current_buffer;
    // while the object is found, "<" and ">" pair too
    static char_u object_pairs[] = "(:),{:},[:],<:>";
    char_u *saved_pairs = buf->p_matchpairs;
    buf->p_matchpairs = object_pairs;
    int32_t count = cap->count_or_one;
    int ok = 0;
    switch (cap->second_key) {
    case 'w': ok = textobj_word(count, include, 0, oap); break;
    case 'W': ok = textobj_word(count, include, 1, oap); break;
    case 'b': case '(': case ')': ok = textobj_block(count, include, '(', ')', oap); break;
    case 'B': case '{': case '}': ok = textobj_block(count, include, '{', '}', oap); break;
    case '[': case ']': ok = textobj_block(count, include, '[', ']', oap); break;
    case '<': case '>': ok = textobj_block(count, include, '<', '>', oap); break;
    case 't': ok = textobj_tag(count, include, oap); break;
    case 'p': ok = textobj_paragraph(count, include, 'p', oap); break;
    case 's': ok = textobj_sentence(count, include, oap); break;
    case '"': case '\'': case '`': ok = textobj_quote(count, include, cap->second_key, oap); break;
    default: break;
    }
    buf->p_matchpairs = saved_pairs;
    if (!ok)
        oparg_cancel_beep(oap);
    current_window->wanted_col_stale = 1;
    cursor_clamp_col();
}

int visual_text_for_command(oparg_rec *oap, char_u **text, int *len)
{
    (void)oap;
    pos_rec s = normal_state.visual_start, e = current_window->cursor;
    if (s.lnum != e.lnum) {
        bell_ring();
        return 0;
    }
    char_u *line = ml_get_cursor_line();
    if (normal_state.visual_mode_char == 'V') {
        *text = line;
        *len = (int)std::strlen(reinterpret_cast<char *>(line));
    } else {
        if (e.col < s.col)
            std::swap(s, e);
        if (opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'e' && e.col > s.col)
            --e.col;
        *text = line + s.col;
        *len = line[e.col] == 0 ? (int)(e.col - s.col) : (int)(e.col - s.col + 1);
    }
    visual_mode_end();
    normal_state.visual_reselect = 0;
    screen_request_redraw_curbuf(REDRAW_VISUAL);
    return 1;
}

// Appends text to out as one shell word: in single quotes, where nothing
// is expanded, with a single quote written as '\''; the bytes the Ex
// command line itself would expand ("!" "%" "#" and the "<" of a special
// word such as "<cfile>") get a backslash. The word ends at a line break
// (a NUL in the text), which would end the Ex command and which no
// argument of a program can hold.
static int append_shell_word(char_u *out, const char_u *text, int len)
{
    int n = 0;
    out[n++] = '\'';
    for (int i = 0; i < len && text[i] != '\n'; ++i) {
        int c = text[i];
        if (c == '\'') {
            std::memcpy(out + n, "'\\''", 4);
            n += 4;
            continue;
        }
        if (c == '!' || c == '%' || c == '#' || (c == '<' && excmd_special_word_at(text + i)))
            out[n++] = '\\';
        out[n++] = (char_u)c;
    }
    out[n++] = '\'';
    out[n] = 0;
    return n;
}

int normal_keyword_text(oparg_rec *oap, char_u **text, int *len)
{
    if (normal_state.visual_active)
        return visual_text_for_command(oap, text, len);
    if (oparg_cancel_if_pending_or_visual(oap))
        return 0;
    *len = word_under_cursor(0x01, text);
    if (*len == 0) {
        oparg_clear(oap);
        return 0;
    }
    return 1;
}

void normal_keyword_program(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    char_u *ptr = nullptr;
    int len;
    if (!normal_keyword_text(oap, &ptr, &len))
        return;
    const char_u *kp = current_buffer->p_keywordprg;
    if (kp == nullptr || *kp == 0)
        kp = opt_global.p_kp;
    if (kp == nullptr)
        kp = reinterpret_cast<const char_u *>("");
    const char *prog = reinterpret_cast<const char *>(kp);
    int is_help = *prog == 0 || std::strcmp(prog, ":he") == 0 || std::strcmp(prog, ":help") == 0;
    int is_man = std::strcmp(prog, "man") == 0;
    int is_man_s = std::strcmp(prog, "man -s") == 0;
    size_t size = 5 * (size_t)len + 40 + std::strlen(prog);
    auto *buf = static_cast<char_u *>(lalloc(static_cast<uint32_t>(size), 1));
    if (buf == nullptr)
        return;
    char *b = reinterpret_cast<char *>(buf);
    if (is_help) {
        std::strcpy(b, "he! ");
        int n = 4;
        // (a line break would end the command: the text stops there)
        for (int i = 0; i < len && ptr[i] != '\n'; ++i) {
            if (ptr[i] == '\\' || ptr[i] == '|' || ptr[i] == '"')
                b[n++] = '\\';
            b[n++] = (char)ptr[i];
        }
        b[n] = 0;
    } else {
        b[0] = 0;
        if (cap->count > 0 && !is_man && !is_man_s)
            std::snprintf(b, size, ".,.+%ld", (long)(cap->count - 1));
        std::strcat(b, "! ");
        std::strcat(b, is_man_s && cap->count == 0 ? "man" : prog);
        std::strcat(b, " ");
        if (cap->count > 0 && (is_man || is_man_s)) {
            size_t n = std::strlen(b);
            std::snprintf(b + n, size - n, "%ld ", (long)cap->count);
        }
        append_shell_word(buf + std::strlen(b), ptr, len);
    }
    excmd_run_lines(0, buf, nullptr, nullptr);
    mem_free(buf);
}

void normal_join(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    if (normal_state.visual_active) {
        normal_operator(cap);
        return;
    }
    if (oparg_cancel_if_pending(oap))
        return;
    int32_t count = cap->count < 2 ? 2 : cap->count;
    linenr_t first = current_window->cursor.lnum;
    if (static_cast<int64_t>(first) + count - 1 > current_buffer->line_store.line_count) {
        oparg_cancel_beep(oap);
        return;
    }
    normal_redo_prepare(oap->reg_name, cap->count, cap->cmd_key, cap->second_key, 0, 0, 0);
    op_join_lines(count, cap->cmd_key == 'J', 1);
}

// Steps the cursor one character towards dir, over line ends; FALSE at the
// start or end of the buffer.
static int step_cursor(int dir)
{
    window_rec *wp = current_window;
    const char_u *line = ml_get_cursor_line();
    if (dir > 0) {
        if (line[wp->cursor.col] != 0 && line[wp->cursor.col + 1] != 0) {
            ++wp->cursor.col;
            return 1;
        }
        if (wp->cursor.lnum >= current_buffer->line_store.line_count)
            return 0;
        ++wp->cursor.lnum;
        wp->cursor.col = 0;
        return 1;
    }
    if (wp->cursor.col > 0) {
        --wp->cursor.col;
        return 1;
    }
    if (wp->cursor.lnum <= 1)
        return 0;
    --wp->cursor.lnum;
    colnr_t len = (colnr_t)std::strlen(reinterpret_cast<const char *>(ml_get_cursor_line()));
    wp->cursor.col = len > 0 ? len - 1 : 0;
    return 1;
}

// "[m" "]m" "[M" "]M" after the first pass: inside a method (two or more
// enclosing braces found) the walk starts at the brace before the last one
// found; each count steps to the next brace, jumping over whole blocks to
// the partner of a brace of the other kind.
// "[m" and "]M" stop at a brace of the searched kind; "]m" and "[M" at any
// brace on the last count.  FALSE when the bell is due.
static int bracket_method(cmdarg_rec *cap, int dir, int findc, pos_rec *prev, pos_rec *last, int *have)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    int same_kind = (findc == '{') == (cap->second_key == 'm');
    int flags = dir < 0 ? MATCH_BACKWARD : MATCH_FORWARD;
    int32_t n = cap->count_or_one;
    int found_any = last->lnum != 0;
    *have = 0;
    if (prev->lnum != 0) {
        wp->cursor = *prev;
        *last = *prev;
        *have = 1;
        if (same_kind)
            --n;
    }
    pos_rec result = *last;
    for (; n > 0; --n) {
        for (;;) {
            if (!step_cursor(dir)) {
                if (!*have)
                    return 0;
                n = 0;
                break;
            }
            int c = ml_get_cursor_line()[wp->cursor.col];
            if (c != '{' && c != '}')
                continue;
            if ((c == findc && same_kind) || (n == 1 && !same_kind)) {
                result = wp->cursor;
                *have = 1;
                n = 0;
            } else if (!found_any) {
                result = wp->cursor;
                *have = 1;
                found_any = 1;
            } else {
                pos_rec *pos = find_matching_pair(oap, findc, flags, 0);
                if (pos == nullptr) {
                    *have = 0;
                    n = 0;
                } else {
                    wp->cursor = *pos;
                    result = *pos;
                    *have = 1;
                }
            }
            break;
        }
        if (n == 0)
            break;
    }
    *last = result;
    return *have || !found_any;
}

// "[(" "[{" "])" "]}" "[/" "]/" "[*" "]*" "[#" "]#": the unmatched bracket,
// the comment start or end, or the conditional directive, count times; and
// "[m" "]m" "[M" "]M", the start or end of a method.
static void bracket_unmatched(cmdarg_rec *cap, int dir, int key)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    pos_rec saved = wp->cursor;
    pos_rec last = {0, 0, 0}, prev = {0, 0, 0};
    int method = key == 'm' || key == 'M';
    int findc = method ? (dir < 0 ? '{' : '}') : key == '*' ? '/' : key;
    int flags = dir < 0 ? MATCH_BACKWARD : MATCH_FORWARD;
    for (int32_t n = method ? 9999 : cap->count_or_one; n > 0; --n) {
        pos_rec *pos = find_matching_pair(oap, findc, flags, 0);
        if (pos == nullptr)
            break;
        prev = last;
        last = *pos;
        wp->cursor = last;
        if (findc == '/' && dir > 0 && n > 1)
            ++wp->cursor.col;   // past the "*/" for the next comment
    }
    wp->cursor = saved;
    int have = last.lnum != 0;
    if (method) {
        int ok = bracket_method(cap, dir, findc, &prev, &last, &have);
        wp->cursor = saved;
        if (!ok) {
            oparg_cancel_beep(oap);
            return;
        }
    }
    if (!have) {
        if (!method)
            oparg_cancel_beep(oap);
        return;
    }
    mark_save_context();
    wp->cursor = last;
    wp->wanted_col_stale = 1;
    normal_open_folds_for(cap, FDO_BLOCK);
}

static void bracket_mark(cmdarg_rec *cap, int dir, int by_line);

int normal_bracket_motion(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    int dir = cap->table_arg;
    int key = cap->second_key;
    oap->motion_kind = 0;
    oap->inclusive = 0;
    current_window->cursor.coladd = 0;
    if ((dir < 0 && (key == '(' || key == '{')) || (dir > 0 && (key == ')' || key == '}'))
        || key == '/' || key == '*' || key == '#' || key == 'm' || key == 'M') {
        bracket_unmatched(cap, dir, key);
        return 1;
    }
    if (key == '\'' || key == '`') {
        bracket_mark(cap, dir, key == '\'');
        return 1;
    }
    if (key == 'c') {
        // "]c" "[c": the next or previous change of diff mode
        if (!diff_move_to_change(dir, cap->count_or_one))
            oparg_cancel_beep(oap);
        return 1;
    }
    if (key == 's' || key == 'S') {
        // "]s" "[s": the next or previous misspelled word of any kind,
        // "]S" "[S" only the bad ones
        mark_save_context();
        // (round the buffer with 'wrapscan': CTRL-C stops it)
        for (int32_t n = 0; n < cap->count_or_one && !normal_count_interrupted(); ++n)
            if (spell_find_next_bad(dir, key == 's', 0, nullptr, current_window) == 0) {
                oparg_cancel_beep(oap);
                return 1;
            }
        current_window->wanted_col_stale = 1;
        normal_open_folds_for(cap, FDO_SEARCH);
        return 1;
    }
    if (key == 'z') {
        // "[z" "]z": the start or end of the open fold the cursor is in
        if (!fold_move_to_fold(0, dir, cap->count_or_one))
            oparg_cancel_beep(oap);
        return 1;
    }
    if (key == '[' || key == ']') {
        // sections: "[[" "]]" stop at a "{" in column 0, "[]" "][" at a "}"
        int what = key == cap->cmd_key ? '{' : '}';
        int both = oap->op_kind != OPKIND_NONE && dir > 0 && what == '{';
        if (!motion_by_paragraph(dir, what, both, cap->count_or_one, &oap->inclusive)) {
            oparg_cancel_beep(oap);
            return 1;
        }
        if (oap->op_kind == OPKIND_NONE)
            cursor_line_begin(1 | 4);
        current_window->wanted_col_stale = 1;
        normal_open_folds_for(cap, FDO_BLOCK);
        return 1;
    }
    return 0;
}

// "g_": to the last non-blank of the line count - 1 lines down.
static void g_last_non_blank(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    oap->motion_kind = 0;
    oap->inclusive = 1;
    wp->wanted_col = MAXCOL;
    if (cap->count_or_one > 1 && !cursor_lines_down(cap->count_or_one - 1, oap->op_kind == OPKIND_NONE)) {
        oparg_cancel_beep(oap);
        return;
    }
    char_u *line = ml_get_cursor_line();
    int col = (int)std::strlen(reinterpret_cast<char *>(line));
    if (col > 0)
        --col;
    while (col > 0 && (line[col] == ' ' || line[col] == '\t'))
        --col;
    wp->cursor.col = (colnr_t)col;
    wp->cursor.coladd = 0;
    wp->wanted_col_stale = 1;
}

// "g0", "g^", "gm": the first column of the screen row (or the window's
// left column without 'wrap'), the first non-blank from there, or half the
// text width further.
static void g_screen_row_start(cmdarg_rec *cap, int key)
{
    window_rec *wp = current_window;
    cap->oparg->motion_kind = 0;
    cap->oparg->inclusive = 0;
    int width1 = wp->width - view_text_offset(wp);
    int width2 = width1 + view_wrap_number_offset(wp);
    int col;
    if (wp->options.p_wrap && wp->width != 0) {
        int vcol = (int)cursor_vcol();
        col = width2 > 0 && vcol >= width1 ? width1 + (vcol - width1) / width2 * width2 : 0;
    } else {
        col = (int)wp->leftcol;
    }
    // the middle of a continuation row counts the 'showbreak' cells the
    // row starts with, as the cursor's screen columns do
    if (key == 'm')
        col += (width1 + (wp->options.p_wrap && col > 0 && opt_global.p_sbr != nullptr ? str_cells(opt_global.p_sbr) : 0)) / 2;
    cursor_to_vcol(col);
    if (key == '^') {
        char_u *line = ml_get_cursor_line();
        while (line[wp->cursor.col] == ' ' || line[wp->cursor.col] == '\t') {
            if (line[wp->cursor.col + 1] == 0)
                break;
            ++wp->cursor.col;
        }
    }
    wp->wanted_col_stale = 1;
}

// "go": to byte count (from 1) of the buffer, lines counted with their
// line break.
static void g_byte_offset(cmdarg_rec *cap)
{
    cap->oparg->motion_kind = 0;
    cap->oparg->inclusive = 0;
    // the line store's byte offsets count a dos line end as two bytes
    ml_goto_byte(cap->count_or_one);
    current_window->wanted_col_stale = 1;
}

static void show_cursor_statistics(void);

int normal_g_motion(cmdarg_rec *cap)
{
    switch (cap->second_key) {
    case '_':
        g_last_non_blank(cap);
        return 1;
    case '0': case '^': case 'm': case K_HOME: case K_KHOME:
        g_screen_row_start(cap, cap->second_key);
        return 1;
    case 'o':
        g_byte_offset(cap);
        return 1;
    case 'a':
        if (!oparg_cancel_if_pending(cap->oparg))
            excmd_run_lines(EXRUN_NO_WAIT, reinterpret_cast<const char_u *>("ascii"), nullptr, nullptr);
        return 1;
    case 7:   // CTRL-G
        if (!oparg_cancel_if_pending(cap->oparg))
            show_cursor_statistics();
        return 1;
    case 's':
        if (!oparg_cancel_if_pending(cap->oparg))
            sleep_interruptible(static_cast<int64_t>(cap->count_or_one) * 1000);
        return 1;
    default:
        return 0;
    }
}

// "]'" "['" "]`" "[`": count times to the next or previous lower-case mark,
// by line for the quote (line-wise) and by position for the backquote.
static void bracket_mark(cmdarg_rec *cap, int dir, int by_line)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    pos_rec at = wp->cursor;
    for (int32_t n = cap->count_or_one; n > 0; --n) {
        const pos_rec *best = nullptr;
        for (const pos_rec &m : current_buffer->named_marks) {
            if (m.lnum == 0)
                continue;
            int after = by_line ? m.lnum > at.lnum : (m.lnum > at.lnum || (m.lnum == at.lnum && m.col > at.col));
            int before = by_line ? m.lnum < at.lnum : (m.lnum < at.lnum || (m.lnum == at.lnum && m.col < at.col));
            if (!(dir > 0 ? after : before))
                continue;
            if (best == nullptr
                || (dir > 0 ? (m.lnum < best->lnum || (!by_line && m.lnum == best->lnum && m.col < best->col))
                            : (m.lnum > best->lnum || (!by_line && m.lnum == best->lnum && m.col > best->col))))
                best = &m;
        }
        if (best == nullptr)
            break;
        at = *best;
    }
    mark_save_context();
    oap->motion_kind = (int16_t)by_line;
    oap->inclusive = 0;
    wp->cursor.lnum = at.lnum > current_buffer->line_store.line_count ? current_buffer->line_store.line_count : at.lnum;
    if (by_line) {
        cursor_line_begin(1 | 4);
    } else {
        wp->cursor.col = at.col;
        wp->cursor.coladd = 0;
        cursor_clamp_col();
    }
    wp->wanted_col_stale = 1;
}

// Counts the words and characters of at most len bytes of text into the
// totals; the end-of-line bytes count when the text ends first.  The bytes.
static long count_line_words(long len, int eol_bytes, long *words, long *chars, const char_u *text)
{
    long n = 0;
    int in_word = 0;
    for (; n < len && text[n] != 0; ++n) {
        int blank = text[n] == ' ' || text[n] == '\t' || (text[n] >= 9 && text[n] <= 13);
        if (blank && in_word)
            ++*words;
        in_word = !blank;
    }
    if (in_word)
        ++*words;
    *chars += n;
    if (n < len && text[n] == 0) {
        n += eol_bytes;
        *chars += eol_bytes;
    }
    return n;
}

// "g CTRL-G": the cursor's (or the Visual area's) place in the buffer by
// columns, lines, words and bytes.
static void show_cursor_statistics(void)
{
    buffer_rec *buf = current_buffer;
    window_rec *wp = current_window;
    linenr_t count = buf->line_store.line_count;
    if (buf->line_store.flags & 1) {   // empty buffer
        msg_show("--No lines in buffer--");
        return;
    }
    int eol = buf->p_fileformat != nullptr && std::strcmp(reinterpret_cast<char *>(buf->p_fileformat), "dos") == 0 ? 2 : 1;
    pos_rec first = wp->cursor, last = wp->cursor;
    int exclusive = opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'e';
    if (normal_state.visual_active) {
        if (normal_state.visual_start.lnum < first.lnum || (normal_state.visual_start.lnum == first.lnum && normal_state.visual_start.col < first.col))
            first = normal_state.visual_start;
        else
            last = normal_state.visual_start;
    }
    // a block: its screen columns, the right one the line end with "$"; as
    // for an operator, an exclusive selection leaves out the column of the
    // later corner when that corner is the right one
    oparg_rec block_op{};
    int block = normal_state.visual_active && normal_state.visual_mode_char != 'v' && normal_state.visual_mode_char != 'V';
    int to_eol = wp->wanted_col == MAXCOL;
    if (block) {
        int s1, e1, s2, e2;
        pos_virtual_cols(wp, &first, &s1, nullptr, &e1);
        pos_virtual_cols(wp, &last, &s2, nullptr, &e2);
        block_op.op_kind = OPKIND_YANK;
        block_op.block_start_vcol = s1 < s2 ? s1 : s2;
        block_op.block_end_vcol = e1;
        if (e2 > e1)
            block_op.block_end_vcol = exclusive && s2 >= 1 && e1 <= s2 - 1 ? s2 - 1 : e2;
        if (to_eol)
            block_op.block_end_vcol = MAXCOL;
    }
    if (normal_state.visual_active && exclusive && last.col > 0)
        --last.col;
    long words = 0, chars = 0, bytes = 0, cur_words = 0, cur_chars = 0, cur_bytes = 0;
    for (linenr_t l = 1; l <= count; ++l) {
        const char_u *line = ml_get_in_curbuf(l);
        if (normal_state.visual_active && l >= first.lnum && l <= last.lnum) {
            long from = 0, len = MAXCOL;
            if (normal_state.visual_mode_char == 'v') {
                if (l == first.lnum)
                    from = first.col;
                if (l == last.lnum)
                    len = (long)last.col - from + 1;
            } else if (block) {
                block_line_rec bd{};
                bd.to_line_end = (int16_t)to_eol;
                block_line_prepare(&block_op, &bd, l, 0);
                line = ml_get_in_curbuf(l);
                from = bd.text_start != nullptr ? (long)(bd.text_start - line) : 0;
                len = bd.text_len;
            }
            // the line break counts where the part reaches it ("v$" ends on it)
            long n = count_line_words(len, block ? 0 : eol, &cur_words, &cur_chars, line + from);
            if (l == count && buf->p_binary && !buf->p_endofline && !block && line[from + n - eol] == 0)
                n -= eol;   // the last line has no line break in the file
            cur_bytes += n;
        } else if (!normal_state.visual_active && l == wp->cursor.lnum) {
            cur_words = words;
            cur_chars = chars;
            cur_bytes = bytes + count_line_words((long)wp->cursor.col + 1, eol, &cur_words, &cur_chars, line);
        }
        bytes += count_line_words(MAXCOL, eol, &words, &chars, line);
    }
    if (buf->p_binary && !buf->p_endofline)
        bytes -= eol;
    // the characters are given too when they are not the bytes
    int chars_differ = cur_chars != cur_bytes || chars != bytes;
    char msg[300];
    if (normal_state.visual_active) {
        char cols[40] = "";
        if (block && !to_eol)
            std::snprintf(cols, sizeof cols, "%ld Cols; ",
                          (long)(block_op.block_end_vcol - block_op.block_start_vcol + 1));
        if (chars_differ)
            std::snprintf(msg, sizeof msg,
                          "Selected %s%ld of %ld Lines; %ld of %ld Words; %ld of %ld Chars; %ld of %ld Bytes", cols,
                          (long)(last.lnum - first.lnum + 1), (long)count, cur_words, words, cur_chars, chars,
                          cur_bytes, bytes);
        else
            std::snprintf(msg, sizeof msg, "Selected %s%ld of %ld Lines; %ld of %ld Words; %ld of %ld Bytes", cols,
                          (long)(last.lnum - first.lnum + 1), (long)count, cur_words, words, cur_bytes, bytes);
    } else {
        const char_u *line = ml_get_cursor_line();
        char col_now[40], col_all[40];
        // the cell the cursor is shown on (a Tab's last one)
        view_ensure_virtcol_win(wp);
        stl_col_text(col_now, sizeof col_now, (int)wp->cursor.col + 1, (int)wp->virtcol + 1);
        int len = (int)std::strlen(reinterpret_cast<const char *>(line));
        pos_rec end = {wp->cursor.lnum, (colnr_t)len, 0};
        int end_vcol;
        pos_virtual_cols(wp, &end, &end_vcol, nullptr, nullptr);
        stl_col_text(col_all, sizeof col_all, len, end_vcol);
        if (chars_differ)
            std::snprintf(msg, sizeof msg,
                          "Col %s of %s; Line %ld of %ld; Word %ld of %ld; Char %ld of %ld; Byte %ld of %ld", col_now,
                          col_all, (long)wp->cursor.lnum, (long)count, cur_words, words, cur_chars, chars,
                          cur_bytes, bytes);
        else
            std::snprintf(msg, sizeof msg, "Col %s of %s; Line %ld of %ld; Word %ld of %ld; Byte %ld of %ld",
                          col_now, col_all, (long)wp->cursor.lnum, (long)count, cur_words, words, cur_bytes, bytes);
    }
    char_u *saved_shm = opt_global.p_shm;
    static char_u empty[] = "";
    opt_global.p_shm = empty;
    msg_show(msg);
    opt_global.p_shm = saved_shm;
}
