// Drawing one buffer line of a window into the rows it covers: the left
// columns (fold, sign and number columns, 'showbreak'), tabs, 'list'
// characters, unprintable bytes, wrapping, and the attributes of the
// Visual area, highlighted patterns, the cursor line and syntax.
#include "display/screen.h"

#include <cstdio>
#include <cstring>

#include "display/window.h"
#include "display/cursor.h"
#include "display/statusline.h"
#include "display/diff.h"
#include "display/popupmenu.h"
#include "display/fold.h"
#include "display/sign.h"
#include "excmd/quickfix.h"
#include "editing/normal.h"
#include "editing/visual.h"
#include "editing/insert.h"
#include "editing/typeahead.h"
#include "pattern/search.h"
#include "syntax/synengine.h"
#include "core/cells.h"
#include "core/linecells.h"
#include "core/charclass.h"
#include "core/option_vars.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "syntax/spell.h"
#include "excmd/cmdline.h"


// Reverses a NUL-terminated string in place.
void str_reverse_in_place(char_u *s)
{
    size_t n = strlen((char *)s);
    for (size_t i = 0; i < n / 2; i++) {
        char_u t = s[i];
        s[i] = s[n - 1 - i];
        s[n - 1 - i] = t;
    }
}

// The 'foldcolumn' cells of a line into buf (NUL-terminated).
void fold_column_text(int closed, linenr_t lnum, window_rec *wp, char_u *buf)
{
    int width = (int)wp->options.p_foldcolumn;
    memset(buf, ' ', (size_t)width);
    buf[width] = 0;
    fold_info_rec info = fold_info_for_line(lnum, wp);
    if (info.level <= 0 || width <= 0)
        return;
    int free_cell = width > 1 ? 1 : 0;
    int first_level = info.level - width - (closed ? 1 : 0) + 1 + free_cell;
    if (first_level < 1)
        first_level = 1;
    int i;
    int stopped_at_level = 0;
    for (i = 0; i + free_cell < width; i++) {
        int level = first_level + i;
        if (info.start == lnum && level >= info.lowlevel)
            buf[i] = '-';
        else if (first_level == 1)
            buf[i] = '|';
        else if (level <= 9)
            buf[i] = (char_u)('0' + level);
        else
            buf[i] = '>';
        if (level == info.level) {
            stopped_at_level = 1;
            break;
        }
    }
    if (closed)
        buf[stopped_at_level ? i : width - 1] = '+';
}

// Puts count cells of text at column col of a fold row counted from the
// window's left edge, or, in a 'rightleft' window, mirrored from its right
// edge: reversed with reversed, else in reading order.
static void fold_row_put(int rl, int width, int col, int count, int attr, const char_u *text, int reversed)
{
    if (!rl) {
        screen_line_put_text(col, count, attr, text);
        return;
    }
    for (int i = 0; i < count; i++) {
        int at = reversed ? width - 1 - (col + i) : width - col - count + i;
        screen_line_put_text(at, 1, attr, text + i);
    }
}

// Draws a closed fold as one row. In a 'rightleft' window the columns
// left of the text (fold column, signs, number) are mirrored to the right
// edge; the fold text is not reversed and starts at the left edge.
void screen_draw_fold_line(int fold_count, int row, linenr_t lnum, window_rec *wp)
{
    int width = wp->width;
    int rl = wp->options.p_rightleft;
    int col = 0;
    int fattr = highlight_state.hl_occasion_attrs[HLO_FOLDED];
    char_u buf[256];
    for (int c = 0; c < width; c++)
        screen_line_put_text(c, 1, fattr, (const char_u *)" ");
    if (wp == current_window && cmdline_global_state.cmdwin_type != 0) {
        char_u c = (char_u)cmdline_global_state.cmdwin_type;
        fold_row_put(rl, width, col++, 1, highlight_state.hl_occasion_attrs[HLO_NON_TEXT], &c, 1);
    }
    int fdc = (int)wp->options.p_foldcolumn;
    if (fdc > 0 && fdc < 200) {
        fold_column_text(1, lnum, wp, buf);
        int n = fdc < width - col ? fdc : width - col;
        fold_row_put(rl, width, col, n, highlight_state.hl_occasion_attrs[HLO_FOLD_COLUMN], buf, 1);
        col += n;
    }
    int left = col;
    if (win_has_sign_column(wp))
        col += 2;
    if (col > width)
        col = width;
    if (wp->options.p_number) {
        int w = win_number_column_width(wp);
        snprintf((char *)buf, sizeof buf, "%*ld ", w, (long)lnum);
        int n = (int)strlen((char *)buf);
        if (n > width - col)
            n = width - col;
        if (n > 0)
            fold_row_put(rl, width, col, n, fattr, buf, 0);
        col += n;
    }
    // The text and the fill: from the left-hand columns on, or in a
    // 'rightleft' window from the left edge up to the mirrored columns.
    int text_col = rl ? 0 : col;
    int text_end = rl ? width - col : width;
    // (a top line inside the fold shows the fold's own text, not one made
    // from the top line)
    char_u *text = fold_text_at_line(lnum, wp, buf, sizeof buf);
    int n = text != NULL ? (int)strlen((char *)text) : 0;
    if (n > text_end - text_col)
        n = text_end - text_col;
    if (n > 0)
        screen_line_put_text(text_col, n, fattr, text);
    text_col += n;
    if (text != buf)
        mem_free(text);
    char_u fc = (char_u)opt_derived.fillchars_fold;
    for (; text_col < text_end; text_col++)
        screen_line_put_text(text_col, 1, fattr, &fc);
    if (normal_state.visual_active && wp->buffer == current_window->buffer) {
        linenr_t a = current_window->cursor.lnum, b = normal_state.visual_start.lnum;
        linenr_t top = a < b ? a : b, bot = a < b ? b : a;
        if (lnum >= top && lnum + fold_count - 1 <= bot) {
            int va = highlight_state.hl_occasion_attrs[HLO_VISUAL];
            for (int c = rl ? 0 : left; c < (rl ? width - left : width); c++)
                screen_state.screen_attrs[screen_state.screen_line_buf + c] = (int16_t)va;
        }
    }
    screen_line_flush(wp->row + row, wp->col, width, 0, width);
    if (wp == current_window && wp->cursor.lnum >= lnum && wp->cursor.lnum < lnum + fold_count) {
        wp->cursor_line_row = row;
        wp->cursor_line_height = 1;
        wp->cursor_line_folded = 1;
        wp->valid_flags |= VALID_CHEIGHT | VALID_CROW;
    }
}

// Draws count filler rows of diff mode (lines other diff buffers have
// here) from window row row on.
void screen_draw_filler_rows(int row, int count, window_rec *wp)
{
    int width = wp->width;
    char_u fill = (char_u)opt_derived.fillchars_diff;
    for (int r = row; r < row + count && r < wp->height; r++) {
        int col = 0;
        int fdc = (int)wp->options.p_foldcolumn;
        if (fdc > 0) {
            int n = fdc < width ? fdc : width;
            for (int c = 0; c < n; c++)
                screen_line_put_text(col++, 1, highlight_state.hl_occasion_attrs[HLO_FOLD_COLUMN], (const char_u *)" ");
        }
        if (win_has_sign_column(wp))
            for (int c = 0; c < 2 && col < width; c++)
                screen_line_put_text(col++, 1, highlight_state.hl_occasion_attrs[HLO_SIGN_COLUMN], (const char_u *)" ");
        for (; col < width; col++)
            screen_line_put_text(col, 1, highlight_state.hl_occasion_attrs[HLO_DIFF_DELETE], &fill);
        screen_line_flush(wp->row + r, wp->col, width, 0, width);
    }
}

// The state of one highlighted pattern while a line is drawn.
static void hl_position(hl_pattern_rec *hp, linenr_t lnum, int col, window_rec *wp)
{
    hp->startcol = MAXCOL;
    hp->endcol = MAXCOL;
    if (hp->rm.prog == NULL)
        return;
    search_hl_next_match(lnum, (colnr_t)col, hp, wp);
    if (hp->lnum == 0 || hp->lnum > lnum)
        return;
    linenr_t end_lnum = hp->lnum + hp->rm.end_pos[0].lnum;
    if (end_lnum < lnum)
        return;
    hp->startcol = hp->lnum < lnum ? 0 : hp->rm.start_pos[0].col;
    hp->endcol = end_lnum > lnum ? MAXCOL : hp->rm.end_pos[0].col;
    if (hp->lnum == end_lnum && hp->endcol == hp->startcol)
        hp->endcol = (colnr_t)(hp->startcol + 1);
}

// The spelling state carried from one drawn line to the next: a good word
// that went on into the next line, and where a capital is needed there.
static linenr_t spell_cont_line = 0;
static colnr_t spell_cont_col = 0;
static linenr_t spell_capital_line = 0;
static int spell_capital_col = 0;
// The joined text of the line being drawn, reused while lines fit.
static char_u *spell_draw_buf = NULL;
static size_t spell_draw_size = 0;

// What the steps of drawing one buffer line share: the line and window, the
// attributes found for the line, the place reached and the cell being made.
struct draw_state_rec {
    window_rec *wp;
    buffer_rec *buf;
    linenr_t lnum;
    int startrow, endrow, nochange;
    int filler_row;    // the first row, of the filler rows above the line
    int width, list, wrap, ts;
    int attr_nontext, attr_special;
    int has_syntax;
    int area_start, area_end, area_attr;   // the Visual area in virtual columns
    int line_attr;
    int diff_attr, diff_text_start, diff_text_end;
    char_u *line;
    int has_spell;
    char_u *spell_text;
    colnr_t spell_join;        // where the next line's text starts in spell_text
    colnr_t spell_word_end;    // bytes before it are checked
    int spell_attr;            // the mark of the word checked last
    int cap_col;               // where a capital is needed, -1 nowhere
    int trailcol;
    int start_vcol, numw, cpo_n, fdc, signs;
    uint32_t lb;
    int row, col, vcol, text_start;
    int n_extra;
    const char_u *p_extra;
    int c_extra, extra_attr;
    char_u extra_buf[24];
    int eol_shown;
    int conceal_level;
    int conceal_prev;    // the byte before was concealed
    int vcol_more;       // cells of a concealed character beyond its one shown
    char_u *ptr;
    int first_row, precedes_armed, dollar_stop;
    // 'showbreak' while wrapping: its cells (0 without), the text cells of
    // the line's first row and of the rows after it, and whether the first
    // row drawn starts a row of the line that 'showbreak' begins (the
    // skipping counted its cells then)
    int sbr_cells, sbr_row0, sbr_rown, sbr_first;
    int sbr_before;  // 'showbreak' cells just counted before the next byte
    colnr_t known_byte;  // a byte right of the first column shown, with
    int known_vcol;      // its virtual column; 0 when none is known
    // the cell being made
    int c;
    int special;     // the cell shows a 'list' or transcribed character
    int cell_spell;  // the spelling mark of the cell's word
    int syn_attr, is_eol;
    colnr_t bytecol;
    // the last syntax attribute combined under a priority attribute
    int under_syn, under_prio, under_attr;
};

// Starts syntax for the line; sets has_syntax.
static void draw_line_syntax(draw_state_rec *st)
{
    window_rec *wp = st->wp;
    st->has_syntax = 0;
    if (syn_window_has_items(wp) && !syn_window_block(wp)->error_disabled) {
        int16_t saved = msg_state.emsg_was_called;
        msg_state.emsg_was_called = 0;
        syn_start_at_line(st->lnum, wp);
        st->has_syntax = !msg_state.emsg_was_called;
        if (!st->has_syntax)
            syn_window_block(wp)->error_disabled = 1;   // no more syntax for it
        msg_state.emsg_was_called = (int16_t)(msg_state.emsg_was_called | saved);
    }
}

// The Visual area (or the incremental search match) of the line in virtual
// columns, and its attribute.
static void draw_line_area(draw_state_rec *st)
{
    window_rec *wp = st->wp;
    linenr_t lnum = st->lnum;
    int area_start = -1, area_end = MAXCOL, area_attr = 0;
    if (normal_state.visual_active && wp->buffer == current_window->buffer) {
        pos_rec top = current_window->cursor, bot = normal_state.visual_start;
        if (top.lnum > bot.lnum || (top.lnum == bot.lnum && (top.col > bot.col
                                    || (top.col == bot.col && top.coladd > bot.coladd)))) {
            pos_rec t = top;
            top = bot;
            bot = t;
        }
        if (lnum >= top.lnum && lnum <= bot.lnum) {
            int excl = opt_global.p_sel != NULL && opt_global.p_sel[0] == 'e';
            if (normal_state.visual_mode_char == 22) {
                area_start = wp->old_visual_col1;
                area_end = wp->old_visual_col2;
            } else {
                int s, e;
                if (lnum > top.lnum || normal_state.visual_mode_char == 'V') {
                    area_start = 0;
                } else {
                    pos_virtual_cols_ve(wp, &top, &s, NULL, NULL);
                    area_start = s;
                }
                if (lnum < bot.lnum || normal_state.visual_mode_char == 'V') {
                    area_end = MAXCOL;
                } else if (excl && bot.col == 0 && bot.coladd == 0) {
                    area_start = -1;
                } else {
                    pos_virtual_cols_ve(wp, &bot, &s, NULL, &e);
                    area_end = excl ? s : e + 1;
                }
            }
            if (area_start >= 0)
                area_attr = highlight_state.hl_occasion_attrs[HLO_VISUAL];
        }
    } else if (cmdline_global_state.incsearch_shown && wp == current_window
               && lnum >= wp->cursor.lnum
               && lnum <= wp->cursor.lnum + cmdline_global_state.incsearch_match_lines) {
        // The match of an incremental search, from the cursor to its end.
        int s;
        area_start = 0;
        if (lnum == wp->cursor.lnum) {
            pos_virtual_cols_ve(wp, &wp->cursor, &s, NULL, NULL);
            area_start = s;
        }
        area_end = MAXCOL;
        if (lnum == wp->cursor.lnum + cmdline_global_state.incsearch_match_lines) {
            pos_rec end = {lnum, cmdline_global_state.incsearch_match_endcol, 0};
            pos_virtual_cols_ve(wp, &end, &s, NULL, NULL);
            area_end = s;
        }
        if (area_end <= area_start)
            area_end = area_start + 1;
        area_attr = highlight_state.hl_occasion_attrs[HLO_INC_SEARCH];
    }
    st->area_start = area_start;
    st->area_end = area_end;
    st->area_attr = area_attr;
}

// The cursor line, quickfix, diff and sign attributes of the whole line;
// draws the diff filler rows above it. Returns 0 when the filler rows used
// all the rows left.
static int draw_line_attrs(draw_state_rec *st)
{
    window_rec *wp = st->wp;
    linenr_t lnum = st->lnum;
    st->line_attr = 0;
    if (wp->options.p_cursorline && lnum == wp->cursor.lnum && !normal_state.visual_active)
        st->line_attr = highlight_state.hl_occasion_attrs[HLO_CURSOR_LINE];
    else if (qf_buffer_is_quickfix(st->buf) && lnum == qf_current_index_for_window(wp))
        st->line_attr = highlight_state.hl_occasion_attrs[HLO_SEARCH];   // the current entry of the list shown
    // diff mode: filler rows above the line, a changed or added line, and
    // the changed part of a changed line
    st->diff_attr = 0;
    st->diff_text_start = MAXCOL;
    st->diff_text_end = -1;
    if (wp->options.p_diff) {
        int filler = lnum == wp->topline ? wp->topfill : diff_filler_above(wp, lnum);
        if (filler > 0) {
            screen_draw_filler_rows(st->startrow, filler, wp);
            st->startrow += filler;
            if (st->startrow >= st->endrow)
                return 0;
        }
        int kind = diff_line_kind(lnum, wp);
        if (kind == -2) {
            st->diff_attr = highlight_state.hl_occasion_attrs[HLO_DIFF_ADD];
        } else if (kind == -1) {
            st->diff_attr = highlight_state.hl_occasion_attrs[HLO_DIFF_CHANGE];
            if (diff_changed_columns(lnum, wp, &st->diff_text_start, &st->diff_text_end))
                st->diff_attr = highlight_state.hl_occasion_attrs[HLO_DIFF_ADD];
        }
    }
    int sign_line = win_has_sign_column(wp) ? sign_type_at_line(lnum, SIGN_LINEHL, st->buf) : 0;
    if (sign_line != 0)
        st->line_attr = st->line_attr != 0 ? hl_attr_combine(sign_type_attr(sign_line, 1), st->line_attr)
                                           : sign_type_attr(sign_line, 1);
    return 1;
}

// Spelling: the line joined with the start of the next one, so that a
// word broken by the line end is checked whole.
static void draw_line_spell_setup(draw_state_rec *st)
{
    window_rec *wp = st->wp;
    buffer_rec *buf = st->buf;
    linenr_t lnum = st->lnum;
    syn_block_rec *spell_blk = spell_block_of(wp);
    st->has_spell = wp->options.p_spell && spell_blk->spell_langs.count > 0 && spell_blk->p_spl != NULL
                    && *spell_blk->p_spl != 0;
    st->spell_text = NULL;
    st->spell_join = 0;
    st->spell_word_end = 0;
    st->spell_attr = 0;
    st->cap_col = -1;
    if (st->has_spell) {
        size_t len = strlen((char *)st->line);
        size_t need = len + SPELL_WORD_MAX + 2;
        if (spell_draw_size < need) {
            mem_free(spell_draw_buf);
            spell_draw_buf = (char_u *)mem_alloc(need);
            spell_draw_size = spell_draw_buf != NULL ? need : 0;
        }
        st->spell_text = spell_draw_buf;
        st->has_spell = st->spell_text != NULL;
        if (st->has_spell) {
            memcpy(st->spell_text, st->line, len + 1);
            if (lnum < buf->line_store.line_count) {
                spell_cat_line(st->spell_text, ml_get(buf, lnum + 1, 0), SPELL_WORD_MAX);
                st->line = ml_get(buf, lnum, 0);
            }
            st->spell_join = (colnr_t)(len + 1);
            if (lnum == spell_cont_line)
                st->spell_word_end = spell_cont_col;
            spell_cont_line = 0;
            if (lnum == 1)
                st->cap_col = 0;
            else if (lnum == spell_capital_line)
                st->cap_col = spell_capital_col;
            spell_capital_line = 0;
            const char_u *q = st->line;
            while (*q == ' ' || *q == '\t')
                q++;
            if (*q == 0) {
                // after a blank line a sentence starts
                spell_capital_line = lnum + 1;
                spell_capital_col = 0;
            }
        }
    }
}

// 1 when virtual column vcol (counted with the 'showbreak' cells of the
// rows before it) starts a row of the line after its first.
static int draw_line_sbr_row_start(const draw_state_rec *st, int vcol)
{
    if (vcol < st->sbr_row0)
        return 0;
    return vcol == st->sbr_row0 || (st->sbr_rown > 0 && (vcol - st->sbr_row0) % st->sbr_rown == 0);
}

// The rest of the line's state: trailing blanks, patterns, the first
// column shown, the left columns' sizes, concealing and the "$" mark.
static void draw_line_setup(draw_state_rec *st)
{
    window_rec *wp = st->wp;
    linenr_t lnum = st->lnum;
    st->trailcol = MAXCOL;
    if (st->list && opt_derived.listchar_trail) {
        int n = linecells_length(wp, lnum, st->line);
        if (n < 0)
            n = (int)strlen((char *)st->line);
        while (n > 0 && (st->line[n - 1] == ' ' || st->line[n - 1] == '\t'))
            n--;
        st->trailcol = n;
    }
    for (int i = 0; i < 4; i++)
        hl_position(&hl_patterns[i], lnum, 0, wp);

    st->start_vcol = st->wrap ? (lnum == wp->topline ? wp->skipcol : 0) : wp->leftcol;
    st->numw = wp->options.p_number ? win_number_column_width(wp) : 0;
    st->cpo_n = opt_global.p_cpo != NULL && strchr((char *)opt_global.p_cpo, 'n') != NULL;
    st->fdc = (int)wp->options.p_foldcolumn;
    st->signs = win_has_sign_column(wp);
    st->lb = (uint32_t)screen_state.screen_line_buf;

    st->row = st->startrow;
    st->col = 0;
    st->vcol = 0;
    st->text_start = 0;
    st->n_extra = 0;
    st->p_extra = NULL;
    st->c_extra = 0;
    st->extra_attr = 0;
    st->eol_shown = 0;
    // Concealed text: not on the cursor line of the current window while
    // its buffer can be changed.
    st->conceal_level = st->has_syntax ? (int)wp->options.p_conceallevel : 0;
    if (wp == current_window && lnum == wp->cursor.lnum && st->buf->p_modifiable)
        st->conceal_level = 0;
    st->conceal_prev = 0;
    st->vcol_more = 0;
    st->ptr = st->line;
    st->first_row = 1;
    st->precedes_armed = st->list && opt_derived.listchar_precedes && st->start_vcol > 0;
    st->sbr_cells = 0;
    st->sbr_first = 0;
    st->sbr_before = 0;
    if (st->wrap && opt_global.p_sbr != NULL && *opt_global.p_sbr != 0) {
        st->sbr_row0 = st->width - view_text_offset(wp);
        st->sbr_rown = st->sbr_row0 + view_wrap_number_offset(wp);
        if (st->sbr_row0 > 0) {
            st->sbr_cells = (int)strlen((char *)opt_global.p_sbr);
            st->sbr_first = st->start_vcol > 0 && draw_line_sbr_row_start(st, st->start_vcol);
        }
    }

    st->known_byte = 0;
    st->known_vcol = 0;
    // A change marked by "$" draws the cursor line only up to the cursor.
    st->dollar_stop = -1;
    if (normal_state.dollar_col != 0 && wp == current_window && lnum == wp->cursor.lnum) {
        pos_virtual_cols(wp, &wp->cursor, &st->dollar_stop, nullptr, nullptr);
        st->dollar_stop += wp->cursor.coladd;
    }
}

// The columns left of the text for one row; sets col and text_start.
static void draw_line_left_columns(draw_state_rec *st)
{
    window_rec *wp = st->wp;
    linenr_t lnum = st->lnum;
    int width = st->width;
    int col = 0;
    char_u tmp[40];
    if (wp == current_window && cmdline_global_state.cmdwin_type != 0) {
        tmp[0] = (char_u)cmdline_global_state.cmdwin_type;
        screen_line_put_text(col++, 1, st->attr_nontext, tmp);
    }
    if (st->fdc > 0) {
        char_u fbuf[256];
        fold_column_text(0, lnum, wp, fbuf);
        int n = st->fdc < width - col ? st->fdc : width - col;
        screen_line_put_text(col, n, highlight_state.hl_occasion_attrs[HLO_FOLD_COLUMN], fbuf);
        col += n;
    }
    if (st->signs && col < width) {
        int n = 2 < width - col ? 2 : width - col;
        int type = st->first_row ? sign_type_at_line(lnum, SIGN_TEXT, st->buf) : 0;
        const char_u *text = type != 0 ? sign_type_text(type) : nullptr;
        int sattr = highlight_state.hl_occasion_attrs[HLO_SIGN_COLUMN];
        if (text != nullptr && sign_type_attr(type, 0) != 0)
            sattr = sign_type_attr(type, 0);
        screen_line_put_text(col, n, sattr, text != nullptr ? text : (const char_u *)"  ");
        col += n;
    }
    if (st->numw > 0 && (st->first_row || !st->cpo_n) && col < width) {
        int nattr = highlight_state.hl_occasion_attrs[HLO_LINE_NR];
        if (wp->options.p_cursorline && lnum == wp->cursor.lnum)
            nattr = hl_attr_combine(nattr, highlight_state.hl_occasion_attrs[HLO_CURSOR_LINE]);
        // The number and a blank fit tmp: at most 10 digits or 'numberwidth'.
        int w = st->numw < (int)sizeof tmp - 2 ? st->numw : (int)sizeof tmp - 2;
        if (st->first_row) {
            snprintf((char *)tmp, sizeof tmp, "%*ld ", w, (long)lnum);
            if (st->wrap && lnum == wp->topline && wp->skipcol != 0)
                for (char_u *q = tmp; *q == ' '; q++)
                    *q = '-';
        } else {
            memset(tmp, ' ', (size_t)w + 1);
            tmp[w + 1] = 0;
        }
        // Read from the right in a 'rightleft' window: reversed here, the
        // number reads as usual on the screen.
        if (wp->options.p_rightleft)
            str_reverse_in_place(tmp);
        int n = (int)strlen((char *)tmp);
        if (n > width - col)
            n = width - col;
        screen_line_put_text(col, n, nattr, tmp);
        col += n;
    }
    if (st->sbr_cells > 0 && (!st->first_row || st->sbr_first)) {
        int n = st->sbr_cells;
        if (n > width - col)
            n = width - col;
        screen_line_put_text(col, n, st->attr_nontext, opt_global.p_sbr);
        col += n;
        // the skipping to the first column shown counts them itself
        if (!st->first_row) {
            st->vcol += n;
            st->sbr_before = n;
        }
    }
    st->col = col;
    st->text_start = col;
}

// A line is walked to the byte holding the first column shown (or the "$"
// mark), from a remembered place of a long line, when its bytes are drawn
// in their plain cells: no syntax, spelling or 'list' non-breaking space,
// and no 'linebreak' or 'showbreak' adding cells as the rows wrap.
static void draw_line_seek(draw_state_rec *st)
{
    window_rec *wp = st->wp;
    if (st->start_vcol > 0 && !st->has_syntax && !st->has_spell
        && !(st->list && opt_derived.listchar_nbsp && byte_cells(160) != 1)) {
        int target = st->dollar_stop >= 0 && st->dollar_stop < st->start_vcol ? st->dollar_stop : st->start_vcol;
        if (st->known_vcol > target) {
            // back from the known byte while no Tab lies between
            const char_u *p = st->line + st->known_byte;
            int v = st->known_vcol;
            while (v > target && p > st->line && p[-1] != '\t')
                v -= byte_cells(*--p);
            if (v <= target) {
                st->ptr = (char_u *)p;
                st->vcol = v;
                return;
            }
        }
        colnr_t from = 0;
        int v = linecells_seek(wp, st->lnum, st->line, target, &from);
        if (v < 0 && (wp->options.p_linebreak || (st->wrap && opt_global.p_sbr != NULL && *opt_global.p_sbr != 0)))
            return;
        if (v < 0)
            v = 0;
        // the bytes wholly left of the target, in the cells the drawing
        // gives them
        const char_u *p = st->line + from;
        int tabs = !(st->list && opt_derived.listchar_tab1 == 0);
        while (*p != 0) {
            int n = *p == '\t' && tabs ? st->ts - v % st->ts : byte_cells(*p);
            if (v + n > target)
                break;
            v += n;
            p++;
        }
        st->ptr = (char_u *)p;
        st->vcol = v;
    }
}

// The rows a change of the line from byte kept on leaves as they were
// drawn, counted from its first row, when the line is drawn in plain cells
// that depend only on the bytes before them: those before the row of the
// change's first cell, and before the row above when the change starts a
// row, as that row's wrapping may have changed. Sets the row and the first
// column to draw from; 0 when every row is drawn.
static int draw_line_kept_rows(draw_state_rec *st, colnr_t kept)
{
    window_rec *wp = st->wp;
    if (!st->wrap || st->has_syntax || st->has_spell || st->list || wp->options.p_linebreak
        || wp->options.p_rightleft || wp->options.p_cursorcolumn || wp->options.p_diff
        || (opt_global.p_sbr != NULL && *opt_global.p_sbr != 0) || st->area_start >= 0 || st->line_attr != 0
        || st->dollar_stop >= 0 || popup_menu_shown())
        return 0;
    for (int i = 0; i < 4; i++)
        if (hl_patterns[i].rm.prog != NULL)
            return 0;
    // the cells before byte kept
    int v = linecells_prefix(wp, st->lnum, st->line, kept);
    if (v >= 0) {
        int32_t len = linecells_length(wp, st->lnum, st->line);
        if (kept > len)
            kept = len;
    } else {
        const char_u *p = st->line;
        for (v = 0; p < st->line + kept && *p != 0; p++)
            v += *p == '\t' ? st->ts - v % st->ts : byte_cells(*p);
        kept = (colnr_t)(p - st->line);
    }
    // the text cells of the first row and of the rows after it
    st->first_row = 0;
    draw_line_left_columns(st);
    int w1 = st->width - st->text_start;
    st->first_row = 1;
    draw_line_left_columns(st);
    int w0 = st->width - st->text_start;
    if (w0 <= 0 || w1 <= 0)
        return 0;
    int first = v - st->start_vcol;   // the change's first cell
    if (first <= w0)
        return 0;
    int rows = 1 + (first - w0) / w1;
    if ((first - w0) % w1 == 0)
        rows--;
    if (st->startrow + rows >= st->endrow)
        rows = st->endrow - st->startrow - 1;
    if (rows <= 0)
        return 0;
    st->row = st->startrow + rows;
    st->start_vcol += w0 + (rows - 1) * w1;
    st->first_row = 0;
    st->known_byte = kept;
    st->known_vcol = v;
    return rows;
}

// Checks the spelling of the word at bytecol when the last one checked has
// been passed, and sets cell_spell.
static void draw_line_spell_cell(draw_state_rec *st, int can_spell)
{
    window_rec *wp = st->wp;
    linenr_t lnum = st->lnum;
    colnr_t bytecol = st->bytecol;
    if (st->has_spell && bytecol >= st->spell_word_end) {
        st->spell_attr = 0;
        if (can_spell) {
            int occ = HLO_COUNT;
            // An unchanged line counts its good words as common ones.
            int n = spell_check_word_at(st->nochange, &st->cap_col, &occ, st->spell_text + bytecol, wp);
            st->spell_word_end = bytecol + (colnr_t)n;
            st->cap_col -= n;
            if (occ != HLO_COUNT && (typeahead_state.editor_mode & MODE_INSERT) && wp == current_window
                && lnum == wp->cursor.lnum && wp->cursor.col >= bytecol
                && wp->cursor.col <= st->spell_word_end) {
                // the word being typed is not marked yet
                insert_state.spell_deferred_line = lnum;
            } else if (occ != HLO_COUNT)
                st->spell_attr = highlight_state.hl_occasion_attrs[occ];
            else if (st->spell_word_end > st->spell_join) {
                spell_cont_line = lnum + 1;
                spell_cont_col = st->spell_word_end - st->spell_join;
            }
            if (st->cap_col >= 0 && st->spell_word_end + (colnr_t)st->cap_col >= st->spell_join) {
                spell_capital_line = lnum + 1;
                spell_capital_col = (int)(st->spell_word_end + (colnr_t)st->cap_col - st->spell_join);
            }
        } else {
            const char_u *e = spell_skip_word_chars(wp, st->spell_text + bytecol);
            st->spell_word_end = e > st->spell_text + bytecol ? (colnr_t)(e - st->spell_text) : bytecol + 1;
        }
    }
    st->cell_spell = st->has_spell && bytecol < st->spell_word_end ? st->spell_attr : 0;
}

// What a text byte shows: a Tab, a 'list' character, a transcribed byte or
// the byte itself, with the cells that follow it in n_extra.
static void draw_line_text_byte(draw_state_rec *st, int b)
{
    int list = st->list;
    // with 'linebreak' a break character (a Tab too) fills the rest of
    // the row when the word after it does not fit, as the cursor counts it
    int fill = win_linebreak_cells((colnr_t)(st->vcol - st->sbr_before), st->ptr, st->wp) - st->sbr_before;
    if (b == '\t' && !(list && opt_derived.listchar_tab1 == 0)) {
        int n = fill > 0 ? fill : st->ts - st->vcol % st->ts;
        if (list) {
            st->c = opt_derived.listchar_tab1;
            st->c_extra = opt_derived.listchar_tab2;
            st->special = st->attr_special;
        } else {
            st->c = ' ';
            st->c_extra = ' ';
        }
        st->n_extra = n - 1;
        st->p_extra = NULL;
        st->extra_attr = st->special;
    } else if (b == 160 && list && opt_derived.listchar_nbsp) {
        st->c = opt_derived.listchar_nbsp;
        st->special = st->attr_special;
    } else if (b == ' ' && list && opt_derived.listchar_trail && st->bytecol >= st->trailcol) {
        st->c = opt_derived.listchar_trail;
        st->special = st->attr_special;
    } else if (b == '\t' || byte_cells(b) > 1) {
        const char_u *pf = char_to_printable(b);
        snprintf((char *)st->extra_buf, sizeof st->extra_buf, "%s", (const char *)pf);
        if (st->wp->options.p_rightleft)
            str_reverse_in_place(st->extra_buf);
        st->c = st->extra_buf[0];
        st->p_extra = st->extra_buf + 1;
        st->n_extra = (int)strlen((char *)st->extra_buf) - 1;
        st->special = st->attr_special;
        st->extra_attr = st->special;
    } else {
        st->c = b;
        if (fill > 1) {
            st->c_extra = ' ';
            st->p_extra = NULL;
            st->n_extra = fill - 1;
            st->extra_attr = 0;
        }
    }
}

// The outcomes of making the next cell.
enum { DRAW_CELL_READY, DRAW_CELL_SKIP, DRAW_CELL_DONE };

// Makes the next cell from the pending extra cells, the end of the line or
// the next text byte. Returns DRAW_CELL_SKIP when the byte takes no cell
// and DRAW_CELL_DONE past the end of the line.
static int draw_line_next_cell(draw_state_rec *st)
{
    st->special = 0;
    st->cell_spell = 0;
    st->syn_attr = 0;
    st->is_eol = 0;
    st->bytecol = (colnr_t)(st->ptr - st->line);
    int list = st->list;
    if (st->n_extra > 0) {
        st->sbr_before = 0;
        st->c = st->p_extra != NULL ? *st->p_extra++ : st->c_extra;
        st->n_extra--;
        st->special = st->extra_attr;
        return DRAW_CELL_READY;
    }
    if (*st->ptr == 0) {
        int visual_past_end = st->area_start >= 0 && normal_state.visual_mode_char != 22 && st->vcol >= st->area_start
                              && st->vcol < st->area_end && !st->eol_shown;
        if (!st->eol_shown && ((list && opt_derived.listchar_eol) || visual_past_end)) {
            st->c = list && opt_derived.listchar_eol ? opt_derived.listchar_eol : ' ';
            st->special = st->attr_nontext;
            st->eol_shown = 1;
            st->is_eol = 1;
            return DRAW_CELL_READY;
        }
        return DRAW_CELL_DONE;
    }
    int b = *st->ptr;
    int can_spell = 1;
    if (st->has_syntax) {
        st->syn_attr = syn_attr_at_column(st->bytecol, st->has_spell ? &can_spell : NULL, NULL);
        // a pattern matching past the line's end fetched the next
        // line, which ends this line's loan
        st->line = ml_get(st->buf, st->lnum, 0);
        st->ptr = st->line + st->bytecol;
    }
    if (st->conceal_level > 0 && syn_current_concealed()
        && !(st->area_start >= 0 && st->vcol >= st->area_start && st->vcol < st->area_end)) {
        // The first byte of a run shows one replacement character
        // (none at level 3 without the item's own); the others take
        // no cell. The virtual column counts them all.
        int cells = b == '\t' && !(list && opt_derived.listchar_tab1 == 0) ? st->ts - st->vcol % st->ts
                                                                           : win_byte_cells(b, st->wp);
        int cchar = syn_current_cchar();
        int shown = !st->conceal_prev && (st->conceal_level == 1 || cchar != 0) && st->conceal_level != 3;
        st->conceal_prev = 1;
        st->ptr++;
        if (!shown) {
            st->vcol += cells;
            return DRAW_CELL_SKIP;
        }
        st->c = cchar != 0 ? cchar : opt_derived.listchar_conceal != 0 ? opt_derived.listchar_conceal : ' ';
        st->special = highlight_state.hl_occasion_attrs[HLO_CONCEAL];
        st->vcol_more = cells - 1;
        return DRAW_CELL_READY;
    }
    st->conceal_prev = 0;
    draw_line_spell_cell(st, can_spell);
    draw_line_text_byte(st, b);
    st->sbr_before = 0;
    st->ptr++;
    return DRAW_CELL_READY;
}

// The attribute of the highlighted pattern covering byte column bytecol of
// the line (a :match before the last search pattern), 0 for none.
static int draw_line_search_attr(draw_state_rec *st)
{
    colnr_t bytecol = st->bytecol;
    int search_attr = 0;
    for (int i = 0; i < 4; i++) {
        hl_pattern_rec *hp = &hl_patterns[i];
        if (hp->rm.prog == NULL)
            continue;
        if (hp->endcol != MAXCOL && bytecol >= hp->endcol)
            hl_position(hp, st->lnum, bytecol, st->wp);
        hp->attr_cur = (bytecol >= hp->startcol && bytecol < hp->endcol) ? hp->attr : 0;
    }
    for (int i = 1; i <= 3 && search_attr == 0; i++)
        search_attr = hl_patterns[i].attr_cur;
    if (search_attr == 0)
        search_attr = hl_patterns[0].attr_cur;
    return search_attr;
}

// The cell's attribute: area, then pattern, then line, then syntax, with
// the spelling mark, the 'list' marks at the edges and the cursor column.
static int draw_line_cell_attr(draw_state_rec *st)
{
    window_rec *wp = st->wp;
    colnr_t bytecol = st->bytecol;
    int special = st->special;
    int attr;
    int in_area = st->area_start >= 0 && st->vcol >= st->area_start && st->vcol < st->area_end;
    int search_attr = draw_line_search_attr(st);
    int cell_line_attr = st->line_attr;
    if (st->diff_attr != 0) {
        int d = bytecol >= st->diff_text_start && bytecol <= st->diff_text_end ? highlight_state.hl_occasion_attrs[HLO_DIFF_TEXT]
                                                                               : st->diff_attr;
        cell_line_attr = st->line_attr != 0 ? hl_attr_combine(d, st->line_attr) : d;
    }
    if (in_area)
        attr = st->area_attr;
    else if (search_attr != 0)
        attr = search_attr;
    else if (cell_line_attr != 0)
        attr = special != 0 ? hl_attr_combine(cell_line_attr, special) : cell_line_attr;
    else
        attr = special != 0 ? special : st->syn_attr;
    if (st->is_eol && !in_area && search_attr == 0 && cell_line_attr == 0)
        attr = st->attr_nontext;
    if (st->syn_attr != 0 && (in_area || search_attr != 0 || cell_line_attr != 0)) {
        // the chosen attribute has priority, syntax is combined under it:
        // what the chosen one leaves unset (a foreground) stays the syntax's
        if (st->syn_attr != st->under_syn || attr != st->under_prio) {
            st->under_syn = st->syn_attr;
            st->under_prio = attr;
            st->under_attr = hl_attr_combine(st->syn_attr, attr);
        }
        attr = st->under_attr;
    }
    if (st->cell_spell != 0) {
        // over the syntax attribute, under any other
        if (!in_area && search_attr == 0 && cell_line_attr == 0 && special == 0)
            attr = hl_attr_combine(attr, st->cell_spell);
        else
            attr = hl_attr_combine(st->cell_spell, attr);
    }
    if (st->precedes_armed && st->col == st->text_start) {
        st->c = opt_derived.listchar_precedes;
        attr = st->attr_nontext;
        st->precedes_armed = 0;
    }
    int more = *st->ptr != 0 || st->n_extra > 0 || (!st->eol_shown && st->list && opt_derived.listchar_eol);
    if (!st->wrap && st->col == st->width - 1 && st->list && opt_derived.listchar_extends && more) {
        st->c = opt_derived.listchar_extends;
        attr = st->attr_nontext;
    }
    if (wp->options.p_cursorcolumn && st->lnum != wp->cursor.lnum && st->vcol == wp->virtcol)
        attr = hl_attr_combine(attr, highlight_state.hl_occasion_attrs[HLO_CURSOR_COLUMN]);
    return attr;
}

// Sends a row of cells built in the line buffer. The cells are built in
// reading order from column 0; in a 'rightleft' window the first cell
// belongs at the window's right edge, so the cells are first put there in
// reverse order (the right-to-left copy takes them from the right end).
static void draw_line_flush(draw_state_rec *st, int cells, int clear_width)
{
    window_rec *wp = st->wp;
    int rl = wp->options.p_rightleft;
    if (rl && cells > 0 && cells <= st->width) {
        char_u *ch = screen_state.screen_chars + st->lb;
        int16_t *at = screen_state.screen_attrs + st->lb;
        for (int i = 0, j = cells - 1; i < j; i++, j--) {
            char_u c = ch[i];
            ch[i] = ch[j];
            ch[j] = c;
            int16_t a = at[i];
            at[i] = at[j];
            at[j] = a;
        }
        int shift = st->width - cells;
        if (shift > 0) {
            memmove(ch + shift, ch, (size_t)cells);
            memmove(at + shift, at, (size_t)cells * sizeof *at);
        }
    }
    screen_line_flush(wp->row + st->row, wp->col, cells, rl, clear_width);
}

// Puts a blank with attribute attr in cell col of the row being made.
static void draw_line_blank(draw_state_rec *st, int col, int attr)
{
    screen_state.screen_chars[st->lb + (uint32_t)col] = ' ';
    screen_state.screen_attrs[st->lb + (uint32_t)col] = (int16_t)attr;
}

// After the text: a pattern match covering the line break gets a cell; a
// diff or line attribute ('cursorline', a sign's line) goes on to the right
// edge; 'cursorcolumn' beyond the end of a shorter line gets its cell. Then
// flushes the last row and records the cursor line's rows; returns the row
// after it.
static int draw_line_end(draw_state_rec *st)
{
    window_rec *wp = st->wp;
    int width = st->width;
    if (!st->eol_shown) {
        st->bytecol = (colnr_t)(st->ptr - st->line);
        int search_attr = draw_line_search_attr(st);
        if (search_attr != 0 && st->col >= width) {
            screen_state.screen_attrs[st->lb + (uint32_t)(width - 1)] = (int16_t)search_attr;
        } else if (search_attr != 0) {
            draw_line_blank(st, st->col++, search_attr);
            st->vcol++;
        }
    }
    int fill_attr = st->line_attr;
    if (st->diff_attr != 0)
        fill_attr = st->line_attr != 0 ? hl_attr_combine(st->diff_attr, st->line_attr) : st->diff_attr;
    int cc_col = -1;   // the 'cursorcolumn' cell in this row
    if (wp->options.p_cursorcolumn && st->lnum != wp->cursor.lnum && !wp->options.p_rightleft
        && wp->virtcol >= st->vcol && st->col + (wp->virtcol - st->vcol) < width)
        cc_col = st->col + (wp->virtcol - st->vcol);
    int end = fill_attr != 0 ? width : cc_col + 1;
    for (; st->col < end; st->col++)
        draw_line_blank(st, st->col, st->col == cc_col
                                         ? hl_attr_combine(fill_attr, highlight_state.hl_occasion_attrs[HLO_CURSOR_COLUMN])
                                         : fill_attr);
    draw_line_flush(st, st->col, st->width);
    if (wp == current_window && st->lnum == wp->cursor.lnum) {
        // (the filler rows above the line are its rows too)
        wp->cursor_line_row = st->filler_row;
        wp->cursor_line_height = (st->row + 1 - st->filler_row);
        wp->cursor_line_folded = 0;
        wp->valid_flags |= VALID_CHEIGHT | VALID_CROW;
    }
    return st->row + 1;
}

// Draws line lnum of wp from window row startrow up to endrow (exclusive),
// leaving the rows a change from byte kept on did not reach when kept > 0;
// returns the row after the last one used, above endrow when the line did
// not fit.
static int draw_buffer_line(linenr_t lnum, int startrow, int endrow, int nochange, colnr_t kept, window_rec *wp)
{
    if (endrow < startrow || screen_state.screen_chars == NULL)
        return startrow;
    draw_state_rec st_rec;
    draw_state_rec *st = &st_rec;
    st->wp = wp;
    st->buf = wp->buffer;
    st->lnum = lnum;
    st->startrow = startrow;
    st->filler_row = startrow;
    st->endrow = endrow;
    st->nochange = nochange;
    st->width = wp->width;
    st->list = wp->options.p_list;
    st->wrap = wp->options.p_wrap;
    st->ts = (int)st->buf->p_tabstop;
    if (st->ts <= 0)
        st->ts = 8;
    st->attr_nontext = highlight_state.hl_occasion_attrs[HLO_NON_TEXT];
    st->attr_special = highlight_state.hl_occasion_attrs[HLO_SPECIAL_KEY];
    st->under_syn = st->under_prio = st->under_attr = 0;

    draw_line_syntax(st);
    draw_line_area(st);
    if (!draw_line_attrs(st))
        return endrow + 1;
    st->line = ml_get(st->buf, lnum, 0);
    draw_line_spell_setup(st);
    draw_line_setup(st);
    if (kept > 0)
        draw_line_kept_rows(st, kept);
    draw_line_left_columns(st);
    draw_line_seek(st);
    int width = st->width;
    while (1) {
        if (st->col >= width) {
            // The window is too narrow for any text after its left columns:
            // a line that does not wrap ends in its one row, as its rows are
            // counted and as a closed fold does; one that wraps never ends.
            if (!st->wrap)
                return draw_line_end(st);
            draw_line_flush(st, width, width);
            if (st->row + 1 < endrow)
                screen_draw_window_end('@', ' ', st->row + 1, endrow, HLO_NON_TEXT, wp);
            screen_draw_vsep(st->row, wp);
            return endrow + 1;
        }
        if (st->dollar_stop >= 0 && st->n_extra == 0 && st->vcol >= st->dollar_stop) {
            // A change marked by "$": what follows the cursor stays on the
            // screen until the change ends.
            draw_line_flush(st, st->col, -width);
            return wp->options.p_cursorcolumn ? st->row + 1 : wp->height;
        }
        int got = draw_line_next_cell(st);
        if (got == DRAW_CELL_DONE)
            break;
        if (got == DRAW_CELL_SKIP)
            continue;
        if (st->vcol < st->start_vcol) {
            // cells left of the window: the rest of a wide Tab goes at once
            // (up to the next row, which 'showbreak' starts)
            int limit = st->start_vcol;
            if (st->sbr_cells > 0) {
                int next = st->vcol < st->sbr_row0 ? st->sbr_row0
                           : st->sbr_rown > 0 ? st->vcol + st->sbr_rown - (st->vcol - st->sbr_row0) % st->sbr_rown
                                              : limit;
                if (next < limit)
                    limit = next;
            }
            if (st->n_extra > 0 && st->p_extra == NULL) {
                int skip = limit - st->vcol - 1 < st->n_extra ? limit - st->vcol - 1 : st->n_extra;
                st->n_extra -= skip;
                st->vcol += skip;
            }
            st->vcol++;
            // a row skipped or the first one shown starts with 'showbreak'
            if (st->sbr_cells > 0 && st->vcol <= st->start_vcol && draw_line_sbr_row_start(st, st->vcol)) {
                st->vcol += st->sbr_cells;
                st->sbr_before = st->sbr_cells;
            }
            continue;
        }
        int attr = draw_line_cell_attr(st);
        screen_state.screen_chars[st->lb + (uint32_t)st->col] = (char_u)st->c;
        screen_state.screen_attrs[st->lb + (uint32_t)st->col] = (int16_t)attr;
        st->col++;
        st->vcol += 1 + st->vcol_more;
        st->vcol_more = 0;
        if (st->col >= width) {
            int more = *st->ptr != 0 || st->n_extra > 0 || (!st->eol_shown && st->list && opt_derived.listchar_eol);
            if (!more)
                break;
            draw_line_flush(st, width, width);
            if (!st->wrap)
                return st->row + 1;
            if (wp->width == opt_global.p_co && wp->row + st->row < screen_state.screen_alloc_rows)
                screen_state.screen_row_wraps[wp->row + st->row] = 1;
            st->row++;
            if (st->row >= endrow)
                return endrow + 1;
            st->first_row = 0;
            draw_line_left_columns(st);
        }
    }
    return draw_line_end(st);
}

int screen_draw_buffer_line(linenr_t lnum, int startrow, int endrow, int nochange, window_rec *wp)
{
    return draw_buffer_line(lnum, startrow, endrow, nochange, 0, wp);
}

int screen_draw_changed_line(linenr_t lnum, int startrow, int endrow, colnr_t kept, window_rec *wp)
{
    JUB_ASSERT(kept > 0);
    return draw_buffer_line(lnum, startrow, endrow, 0, kept, wp);
}
