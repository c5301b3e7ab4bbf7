// Re-indenting lines by the indenters: the keys of 'cinkeys' and
// 'indentkeys' that ask for it while typing, the Lisp indenter, the
// 'indentexpr' evaluation and the "=" operator.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/keynames.h"
#include "editing/lineedit.h"
#include "editing/operator.h"
#include "editing/reindent.h"
#include "editing/typeahead.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "pattern/search.h"
#include "script/evalsvc.h"
#include "script/vvars.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"

static int has_indentexpr(void)
{
    return current_buffer->p_indentexpr != nullptr && *current_buffer->p_indentexpr != 0;
}

// Typing may re-indent: 'cindent' or 'indentexpr', and no 'paste'.
int reindent_keys_active(void) { return !opt_global.p_paste && (current_buffer->p_cindent || has_indentexpr()); }

// The "=word" item at look (after the "="): TRUE when key completes the
// word before the cursor; *end gets the end of the item.
static int reindent_word_matches(const char_u *look, int key, int try_match, int try_word, const char_u **end)
{
    int icase = *look == '~';
    if (icase)
        ++look;
    const char_u *p = look;
    while (*p != 0 && *p != ',')
        ++p;
    *end = p;
    size_t len = (size_t)(p - look);
    if (len == 0 || !(try_match || try_word))
        return 0;
    const char_u *line = ml_get_cursor_line();
    colnr_t col = current_window->cursor.col;
    auto same = [&](const char_u *a) {
        return icase ? strncasecmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(look), len) == 0
                     : std::strncmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(look), len) == 0;
    };
    int match = 0;
    const char_u *s = line + col;   // where the word starts in the line
    if (key == REINDENT_KEY_COMPLETED) {
        while (s > line && char_is_keyword(s[-1]))
            --s;
        if (s + len <= line + col && same(s))
            match = 1;
    } else if ((size_t)col >= len) {
        int last = p[-1];
        int key_fits = key == last || (icase && key > 0 && key < 256 && std::tolower(key) == std::tolower(last));
        s = line + col - len;
        if (key_fits && (s == line || !char_is_keyword(s[-1])) && same(s))
            match = 1;
    }
    // "0=word": only blanks before the word
    if (match && try_word && !try_match && skip_blanks(line) != s)
        match = 0;
    return match;
}

// 1 when an item of 'indentkeys' (with 'indentexpr') or 'cinkeys' asks for a
// re-indent when key is typed, at time when ('*' before it is inserted, '!'
// instead, ' ' after); line_is_blank: only blanks before the cursor.
int reindent_key_matches(int key, int when, int line_is_blank)
{
    const char_u *look = has_indentexpr() ? current_buffer->p_indentkeys : current_buffer->p_cinkeys;
    if (look == nullptr)
        return 0;
    while (*look != 0) {
        int try_match = when == '*' ? *look == '*' : when == '!' ? *look == '!' : *look != '*';
        if (*look == '*' || *look == '!')
            ++look;
        int try_word = 0;
        if (*look == '0') {
            try_word = try_match;
            if (!line_is_blank)
                try_match = 0;
            ++look;
        }
        if (*look == '^' && look[1] >= '?' && look[1] <= '_') {
            if (try_match && key == (look[1] ^ 0x40))
                return 1;
            look += 2;
        } else if (*look == 'o') {
            if (try_match && key == REINDENT_KEY_OPEN_BELOW)
                return 1;
            ++look;
        } else if (*look == 'O') {
            if (try_match && key == REINDENT_KEY_OPEN_ABOVE)
                return 1;
            ++look;
        } else if (*look == 'e') {
            colnr_t col = current_window->cursor.col;
            if (try_match && key == 'e' && col >= 4) {
                const char_u *line = ml_get_cursor_line();
                if (skip_blanks(line) == line + col - 4
                    && std::strncmp(reinterpret_cast<const char *>(line + col - 4), "else", 4) == 0)
                    return 1;
            }
            ++look;
        } else if (*look == ':') {
            if (try_match && key == ':' && cin_colon_makes_label())
                return 1;
            ++look;
        } else if (*look == '<') {
            int c;
            if (look[1] != 0 && look[2] == '>' && std::strchr("oOe0<>*:!", look[1]) != nullptr) {
                c = look[1];
            } else {
                int mods = 0;
                const char_u *p = look;
                c = key_parse_name(1, &mods, &p);
                if (c != 0 && mods != 0)
                    c = key_merge_modifiers(c, &mods);
            }
            if (try_match && c != 0 && key == c)
                return 1;
            while (*look != 0 && *look != '>')
                ++look;
            while (*look == '>')
                ++look;
        } else if (*look == '=' && look[1] != ',' && look[1] != 0) {
            const char_u *end;
            if (reindent_word_matches(look + 1, key, try_match, try_word, &end))
                return 1;
            look = end;
        } else {
            if (try_match && *look == key)
                return 1;
            if (*look != 0)
                ++look;
        }
        while (*look != 0 && *look != ',')
            ++look;
        if (*look == ',')
            ++look;
        while (*look == ' ')
            ++look;
    }
    return 0;
}

// Gives the cursor line the indent indent_function computes.
void reindent_line_with(int (*indent_function)(void))
{
    insert_adjust_indent(1, indent_function());
    // an indent left alone on an empty line goes if nothing is typed
    if (*skip_blanks(ml_get_cursor_line()) == 0)
        lineedit_state.ai_indent_pending = 1;
}

// The indent 'indentexpr' gives line v:lnum; the current indent when it
// fails or is negative.
int indentexpr_eval(void)
{
    int use_sandbox = was_set_insecurely(reinterpret_cast<const char_u *>("indentexpr"), OPT_LOCAL);
    pos_rec saved = current_window->cursor;
    vvar_set_number(VV_LNUM, saved.lnum);
    if (use_sandbox)
        ++sandbox_depth;
    ++excmd_state.text_lock_depth;
    int32_t indent = expr_eval_number(current_buffer->p_indentexpr);
    --excmd_state.text_lock_depth;
    if (use_sandbox)
        --sandbox_depth;
    // the expression may have moved the cursor anywhere
    int mode = typeahead_state.editor_mode;
    typeahead_state.editor_mode = MODE_INSERT;
    current_window->cursor = saved;
    cursor_clamp();
    typeahead_state.editor_mode = mode;
    if (indent < 0)
        return indent_of_cursor_line();
    // held at MAXCOL, too wide to count: the setter refuses it
    return indent > MAXCOL ? MAXCOL : (int)indent;
}

// Re-indents the cursor line by 'indentexpr', or else by the C indenter.
void reindent_by_expr_or_c(void) { reindent_line_with(has_indentexpr() ? indentexpr_eval : cin_compute_indent); }

// Re-indents the cursor line after a line-wise change.
void reindent_line_now(void)
{
    if (opt_global.p_paste)
        return;
    if (current_buffer->p_lisp && current_buffer->p_autoindent)
        reindent_line_with(lisp_compute_indent);
    else if (reindent_keys_active())
        reindent_by_expr_or_c();
}

// ---- Lisp ----

constexpr int LISP_WORD_MAX = 512;

// TRUE when text starts with a word of 'lispwords' followed by a space.
static int lisp_word_in_lispwords(const char_u *text)
{
    char_u word[LISP_WORD_MAX];
    char_u *p = opt_global.p_lw;
    while (p != nullptr && *p != 0) {
        int len = opt_copy_part(LISP_WORD_MAX, ",", word, &p);
        if (len > 0 && std::strncmp(reinterpret_cast<const char *>(word), reinterpret_cast<const char *>(text), len) == 0
            && text[len] == ' ')
            return 1;
    }
    return 0;
}

static int is_blank(int c) { return c == ' ' || c == '\t'; }

static int vcol_at(linenr_t lnum, const char_u *line, const char_u *p)
{
    int start = 0;
    pos_rec pos = {lnum, (colnr_t)(p - line), 0};
    pos_virtual_cols(current_window, &pos, &start, nullptr, nullptr);
    return start;
}

// Counts the brackets of a Lisp line, outside strings and ';' comments.
static int lisp_bracket_balance(const char_u *p)
{
    int count = 0;
    for (; *p != 0; ++p) {
        if (*p == ';')
            break;
        if (*p == '\\') {
            if (p[1] != 0)
                ++p;
            continue;
        }
        if (*p == '"') {
            for (++p; *p != 0 && *p != '"'; ++p)
                if (*p == '\\' && p[1] != 0)
                    ++p;
            if (*p == 0)
                break;
            continue;
        }
        if (*p == '(' || *p == '[')
            ++count;
        else if (*p == ')' || *p == ']')
            --count;
    }
    return count;
}

// The Lisp indent of the cursor line: that of a line above at the same
// bracket level, else from the enclosing "(" or "[" and what follows it.
int lisp_compute_indent(void)
{
    window_rec *wp = current_window;
    pos_rec saved = wp->cursor;
    wp->cursor.col = 0;
    pos_rec open = {0, 0, 0};
    pos_rec *pos = find_matching_pair(nullptr, '(', 0, 0);
    if (pos != nullptr)
        open = *pos;
    // a "[" nearer than the "(" lies no further up than the "(" line
    pos = find_matching_pair(nullptr, '[', 0, open.lnum != 0 ? (int)(saved.lnum - open.lnum) : 0);
    if (pos != nullptr && (open.lnum == 0 || pos->lnum > open.lnum || (pos->lnum == open.lnum && pos->col > open.col)))
        open = *pos;
    int amount = 0;
    if (open.lnum != 0) {
        int vi_style = opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'p') != nullptr;
        // a line above on the same bracket level gives its indent
        amount = -1;
        int count = 0;
        for (linenr_t lnum = saved.lnum - 1; lnum >= open.lnum; --lnum) {
            if (line_is_blank(lnum))
                continue;
            count += lisp_bracket_balance(ml_get_in_curbuf(lnum));
            if (count == 0) {
                amount = indent_of_line(lnum);
                break;
            }
        }
        if (amount == -1) {
            const char_u *line = ml_get_in_curbuf(open.lnum);
            const char_u *that = line + open.col;
            if (vi_style && indent_of_line(open.lnum) == 0) {
                amount = 2;
            } else if (!vi_style && lisp_word_in_lispwords(that + 1)) {
                amount = vcol_at(open.lnum, line, that) + 2;
            } else {
                ++that;
                int first_try = vcol_at(open.lnum, line, that);
                while (is_blank(*that))
                    ++that;
                amount = vcol_at(open.lnum, line, that);
                if (*that != 0 && *that != ';') {
                    if (!vi_style && *that != '(' && *that != '[')
                        ++first_try;
                    if (vi_style || (*that != '"' && *that != '\'' && *that != '#' && !char_is_decimal_digit(*that))) {
                        int quoted = 0, depth = 0;
                        while (*that != 0 && (!is_blank(*that) || quoted || depth)
                               && !((*that == '(' || *that == '[') && !quoted && !depth && vi_style)) {
                            if (*that == '"')
                                quoted = !quoted;
                            if ((*that == '(' || *that == '[') && !quoted)
                                ++depth;
                            if ((*that == ')' || *that == ']') && !quoted)
                                --depth;
                            if (*that == '\\' && that[1] != 0)
                                ++that;
                            ++that;
                        }
                    }
                    while (is_blank(*that))
                        ++that;
                    amount = *that == 0 || *that == ';' ? first_try : vcol_at(open.lnum, line, that);
                }
            }
        }
    }
    wp->cursor = saved;
    return amount;
}

// ---- The "=" operator ----

// "=": every line of the operator's range gets the indenter's indent (an
// empty line none), saved for undo; the cursor ends on the first line.
void op_reindent_lines(oparg_rec *oap, int (*indenter)(void))
{
    window_rec *wp = current_window;
    if (!current_buffer->p_modifiable) {
        emsg_show("E21: Cannot make changes, 'modifiable' is off");
        return;
    }
    linenr_t start_lnum = wp->cursor.lnum;
    JUB_ASSERT(oap->line_count >= 1 && start_lnum + oap->line_count - 1 <= current_buffer->line_store.line_count);
    linenr_t first_changed = 0, last_changed = 0;
    int32_t i = oap->line_count;
    int32_t done = 0;
    // lines above the one indented are done: when there are more to come,
    // bracket searches may keep what they found there
    int memo = oap->line_count > 1 && (indenter == cin_compute_indent || indenter == lisp_compute_indent);
    if (memo) {
        matchpair_memo_begin(start_lnum, start_lnum + oap->line_count - 1);
        cin_memo_begin(start_lnum, start_lnum + oap->line_count - 1);
    }
    while (--i >= 0 && !interrupt_flag) {
        if (memo)
            matchpair_memo_line(wp->cursor.lnum);
        if (i > 1 && (i % 50 == 0 || i == oap->line_count - 1) && oap->line_count > opt_global.p_report)
            msg_show_fmt("%ld lines to indent... ", (long)i);
        // as of old, the first of several lines keeps its Lisp indent
        if (i != oap->line_count - 1 || oap->line_count == 1 || indenter != lisp_compute_indent) {
            int amount = *skip_blanks(ml_get_cursor_line()) == 0 ? 0 : indenter();
            if (indent_set_cursor_line(amount, INDENT_UNDO)) {
                if (first_changed == 0)
                    first_changed = wp->cursor.lnum;
                last_changed = wp->cursor.lnum;
            }
        }
        ++done;
        if (wp->cursor.lnum >= current_buffer->line_store.line_count)
            break;
        ++wp->cursor.lnum;
        wp->cursor.col = 0;
        break_check_every200();
    }
    if (memo) {
        matchpair_memo_end();
        cin_memo_end();
    }
    wp->cursor.lnum = start_lnum;
    cursor_line_begin(1 | 4);
    if (last_changed != 0)
        chg_lines_range(first_changed, 0, oap->on_visual ? start_lnum + oap->line_count : last_changed + 1, 0);
    else if (oap->on_visual)
        screen_request_redraw_curbuf(20);
    if (oap->line_count > opt_global.p_report) {
        if (done == 1)
            msg_show(reinterpret_cast<const char_u *>("1 line indented "));
        else
            msg_show_fmt("%ld lines indented ", (long)done);
    }
    current_buffer->changed_start_mark = oap->start;
    current_buffer->changed_end_mark = oap->end;
}
