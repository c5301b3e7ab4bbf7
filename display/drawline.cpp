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

// Draws a closed fold as one row.
void screen_draw_fold_line(int fold_count, int row, linenr_t lnum, window_rec *wp)
{
    int width = wp->width;
    int col = 0;
    int fattr = hl_occasion_attrs[HLO_FOLDED];
    char_u buf[256];
    if (wp == current_window && cmdwin_type != 0) {
        char_u c = (char_u)cmdwin_type;
        screen_line_put_text(col++, 1, hl_occasion_attrs[HLO_NON_TEXT], &c);
    }
    int fdc = (int)wp->options.p_foldcolumn;
    if (fdc > 0 && fdc < 200) {
        fold_column_text(1, lnum, wp, buf);
        int n = fdc < width - col ? fdc : width - col;
        screen_line_put_text(col, n, hl_occasion_attrs[HLO_FOLD_COLUMN], buf);
        col += n;
    }
    int left = col;
    for (int c = col; c < width; c++)
        screen_line_put_text(c, 1, fattr, (const char_u *)" ");
    if (win_has_sign_column(wp))
        col += 2;
    if (wp->options.p_number) {
        int w = win_number_column_width(wp);
        snprintf((char *)buf, sizeof buf, "%*ld ", w, (long)lnum);
        int n = (int)strlen((char *)buf);
        if (n > width - col)
            n = width - col;
        if (n > 0)
            screen_line_put_text(col, n, fattr, buf);
        col += n;
    }
    char_u *text = fold_text_for_line(lnum, lnum + fold_count - 1, wp, buf, sizeof buf);
    int n = text != NULL ? (int)strlen((char *)text) : 0;
    if (n > width - col)
        n = width - col;
    if (n > 0)
        screen_line_put_text(col, n, fattr, text);
    col += n;
    if (text != buf)
        mem_free(text);
    char_u fc = (char_u)fillchars_fold;
    for (; col < width; col++)
        screen_line_put_text(col, 1, fattr, &fc);
    if (visual_active && wp->buffer == current_window->buffer) {
        linenr_t a = current_window->cursor.lnum, b = visual_start.lnum;
        linenr_t top = a < b ? a : b, bot = a < b ? b : a;
        if (lnum >= top && lnum + fold_count - 1 <= bot) {
            int va = hl_occasion_attrs[HLO_VISUAL];
            for (int c = left; c < width; c++)
                screen_attrs[screen_line_buf + c] = (int16_t)va;
        }
    }
    screen_line_flush(wp->row + row, wp->col, width, 0, width);
    if (wp == current_window && wp->cursor.lnum >= lnum && wp->cursor.lnum < lnum + fold_count) {
        wp->cursor_line_row = (int16_t)row;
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
    char_u fill = (char_u)fillchars_diff;
    for (int r = row; r < row + count && r < wp->height; r++) {
        int col = 0;
        int fdc = (int)wp->options.p_foldcolumn;
        if (fdc > 0) {
            int n = fdc < width ? fdc : width;
            for (int c = 0; c < n; c++)
                screen_line_put_text(col++, 1, hl_occasion_attrs[HLO_FOLD_COLUMN], (const char_u *)" ");
        }
        if (win_has_sign_column(wp))
            for (int c = 0; c < 2 && col < width; c++)
                screen_line_put_text(col++, 1, hl_occasion_attrs[HLO_SIGN_COLUMN], (const char_u *)" ");
        for (; col < width; col++)
            screen_line_put_text(col, 1, hl_occasion_attrs[HLO_DIFF_DELETE], &fill);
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

// Draws line lnum of wp from window row startrow up to endrow (exclusive);
// returns the row after the last one used, above endrow when the line did
// not fit.
int screen_draw_buffer_line(linenr_t lnum, int startrow, int endrow, int nochange, window_rec *wp)
{
    if (endrow < startrow || screen_chars == NULL)
        return startrow;
    buffer_rec *buf = wp->buffer;
    int width = wp->width;
    int list = wp->options.p_list;
    int wrap = wp->options.p_wrap;
    int ts = (int)buf->p_tabstop;
    if (ts <= 0)
        ts = 8;
    int attr_nontext = hl_occasion_attrs[HLO_NON_TEXT];
    int attr_special = hl_occasion_attrs[HLO_SPECIAL_KEY];

    int has_syntax = 0;
    if (syn_window_has_items(wp) && !syn_window_block(wp)->error_disabled) {
        int16_t saved = msg_state.emsg_was_called;
        msg_state.emsg_was_called = 0;
        syn_start_at_line(lnum, wp);
        has_syntax = !msg_state.emsg_was_called;
        if (!has_syntax)
            syn_window_block(wp)->error_disabled = 1;   // no more syntax for it
        msg_state.emsg_was_called = (int16_t)(msg_state.emsg_was_called | saved);
    }

    // The Visual area in virtual columns.
    int area_start = -1, area_end = MAXCOL, area_attr = 0;
    if (visual_active && wp->buffer == current_window->buffer) {
        pos_rec top = current_window->cursor, bot = visual_start;
        if (top.lnum > bot.lnum || (top.lnum == bot.lnum && (top.col > bot.col
                                    || (top.col == bot.col && top.coladd > bot.coladd)))) {
            pos_rec t = top;
            top = bot;
            bot = t;
        }
        if (lnum >= top.lnum && lnum <= bot.lnum) {
            int excl = p_sel != NULL && p_sel[0] == 'e';
            if (visual_mode_char == 22) {
                area_start = wp->old_visual_col1;
                area_end = wp->old_visual_col2;
            } else {
                int s, e;
                if (lnum > top.lnum || visual_mode_char == 'V') {
                    area_start = 0;
                } else {
                    pos_virtual_cols_ve(wp, &top, &s, NULL, NULL);
                    area_start = s;
                }
                if (lnum < bot.lnum || visual_mode_char == 'V') {
                    area_end = MAXCOL;
                } else if (excl && bot.col == 0 && bot.coladd == 0) {
                    area_start = -1;
                } else {
                    pos_virtual_cols_ve(wp, &bot, &s, NULL, &e);
                    area_end = excl ? s : e + 1;
                }
            }
            if (area_start >= 0)
                area_attr = hl_occasion_attrs[HLO_VISUAL];
        }
    } else if (incsearch_shown && wp == current_window && lnum >= wp->cursor.lnum
               && lnum <= wp->cursor.lnum + incsearch_match_lines) {
        // The match of an incremental search, from the cursor to its end.
        int s;
        area_start = 0;
        if (lnum == wp->cursor.lnum) {
            pos_virtual_cols_ve(wp, &wp->cursor, &s, NULL, NULL);
            area_start = s;
        }
        area_end = MAXCOL;
        if (lnum == wp->cursor.lnum + incsearch_match_lines) {
            pos_rec end = {lnum, incsearch_match_endcol, 0};
            pos_virtual_cols_ve(wp, &end, &s, NULL, NULL);
            area_end = s;
        }
        if (area_end <= area_start)
            area_end = area_start + 1;
        area_attr = hl_occasion_attrs[HLO_INC_SEARCH];
    }
    int line_attr = 0;
    if (wp->options.p_cursorline && lnum == wp->cursor.lnum && !visual_active)
        line_attr = hl_occasion_attrs[HLO_CURSOR_LINE];
    else if (qf_buffer_is_quickfix(buf) && lnum == qf_current_index_for_window(wp))
        line_attr = hl_occasion_attrs[HLO_SEARCH];   // the current entry of the list shown
    // diff mode: filler rows above the line, a changed or added line, and
    // the changed part of a changed line
    int diff_attr = 0, diff_text_start = MAXCOL, diff_text_end = -1;
    if (wp->options.p_diff) {
        int filler = lnum == wp->topline ? wp->topfill : diff_filler_above(wp, lnum);
        if (filler > 0) {
            screen_draw_filler_rows(startrow, filler, wp);
            startrow += filler;
            if (startrow >= endrow)
                return endrow + 1;
        }
        int kind = diff_line_kind(lnum, wp);
        if (kind == -2) {
            diff_attr = hl_occasion_attrs[HLO_DIFF_ADD];
        } else if (kind == -1) {
            diff_attr = hl_occasion_attrs[HLO_DIFF_CHANGE];
            if (diff_changed_columns(lnum, wp, &diff_text_start, &diff_text_end))
                diff_attr = hl_occasion_attrs[HLO_DIFF_ADD];
        }
    }
    int sign_line = win_has_sign_column(wp) ? sign_type_at_line(lnum, SIGN_LINEHL, buf) : 0;
    if (sign_line != 0)
        line_attr = line_attr != 0 ? hl_attr_combine(sign_type_attr(sign_line, 1), line_attr)
                                   : sign_type_attr(sign_line, 1);

    char_u *line = ml_get(buf, lnum, 0);

    // Spelling: the line joined with the start of the next one, so that a
    // word broken by the line end is checked whole.
    syn_block_rec *spell_blk = spell_block_of(wp);
    int has_spell = wp->options.p_spell && spell_blk->spell_langs.count > 0 && spell_blk->p_spl != NULL
                    && *spell_blk->p_spl != 0;
    char_u *spell_text = NULL;
    colnr_t spell_join = 0;        // where the next line's text starts in spell_text
    colnr_t spell_word_end = 0;    // bytes before it are checked
    int spell_attr = 0;            // the mark of the word checked last
    int cap_col = -1;              // where a capital is needed, -1 nowhere
    if (has_spell) {
        size_t len = strlen((char *)line);
        size_t need = len + SPELL_WORD_MAX + 2;
        if (spell_draw_size < need) {
            mem_free(spell_draw_buf);
            spell_draw_buf = (char_u *)mem_alloc(need);
            spell_draw_size = spell_draw_buf != NULL ? need : 0;
        }
        spell_text = spell_draw_buf;
        has_spell = spell_text != NULL;
        if (has_spell) {
            memcpy(spell_text, line, len + 1);
            if (lnum < buf->line_store.line_count) {
                spell_cat_line(spell_text, ml_get(buf, lnum + 1, 0), SPELL_WORD_MAX);
                line = ml_get(buf, lnum, 0);
            }
            spell_join = (colnr_t)(len + 1);
            if (lnum == spell_cont_line)
                spell_word_end = spell_cont_col;
            spell_cont_line = 0;
            if (lnum == 1)
                cap_col = 0;
            else if (lnum == spell_capital_line)
                cap_col = spell_capital_col;
            spell_capital_line = 0;
            const char_u *q = line;
            while (*q == ' ' || *q == '\t')
                q++;
            if (*q == 0) {
                // after a blank line a sentence starts
                spell_capital_line = lnum + 1;
                spell_capital_col = 0;
            }
        }
    }
    int trailcol = MAXCOL;
    if (list && listchar_trail) {
        int n = linecells_length(wp, lnum, line);
        if (n < 0)
            n = (int)strlen((char *)line);
        while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t'))
            n--;
        trailcol = n;
    }
    for (int i = 0; i < 4; i++)
        hl_position(&hl_patterns[i], lnum, 0, wp);

    int start_vcol = wrap ? (lnum == wp->topline ? wp->skipcol : 0) : wp->leftcol;
    int numw = wp->options.p_number ? win_number_column_width(wp) : 0;
    int cpo_n = p_cpo != NULL && strchr((char *)p_cpo, 'n') != NULL;
    int fdc = (int)wp->options.p_foldcolumn;
    int signs = win_has_sign_column(wp);
    uint32_t lb = (uint32_t)screen_line_buf;

    int row = startrow;
    int col = 0;
    int vcol = 0;
    int text_start = 0;
    int n_extra = 0;
    const char_u *p_extra = NULL;
    int c_extra = 0;
    int extra_attr = 0;
    char_u extra_buf[24];
    int eol_shown = 0;
    // Concealed text: not on the cursor line of the current window while
    // its buffer can be changed.
    int conceal_level = has_syntax ? (int)wp->options.p_conceallevel : 0;
    if (wp == current_window && lnum == wp->cursor.lnum && buf->p_modifiable)
        conceal_level = 0;
    int conceal_prev = 0;    // the byte before was concealed
    int vcol_more = 0;       // cells of a concealed character beyond its one shown
    char_u *ptr = line;
    int first_row = 1;
    int precedes_armed = list && listchar_precedes && start_vcol > 0;

    // The columns left of the text for one row; sets col and text_start.
    auto left_columns = [&]() {
        col = 0;
        char_u tmp[40];
        if (wp == current_window && cmdwin_type != 0) {
            tmp[0] = (char_u)cmdwin_type;
            screen_line_put_text(col++, 1, attr_nontext, tmp);
        }
        if (fdc > 0) {
            char_u fbuf[256];
            fold_column_text(0, lnum, wp, fbuf);
            int n = fdc < width - col ? fdc : width - col;
            screen_line_put_text(col, n, hl_occasion_attrs[HLO_FOLD_COLUMN], fbuf);
            col += n;
        }
        if (signs && col < width) {
            int n = 2 < width - col ? 2 : width - col;
            int type = first_row ? sign_type_at_line(lnum, SIGN_TEXT, buf) : 0;
            const char_u *text = type != 0 ? sign_type_text(type) : nullptr;
            int sattr = hl_occasion_attrs[HLO_SIGN_COLUMN];
            if (text != nullptr && sign_type_attr(type, 0) != 0)
                sattr = sign_type_attr(type, 0);
            screen_line_put_text(col, n, sattr, text != nullptr ? text : (const char_u *)"  ");
            col += n;
        }
        if (numw > 0 && (first_row || !cpo_n) && col < width) {
            int nattr = hl_occasion_attrs[HLO_LINE_NR];
            if (wp->options.p_cursorline && lnum == wp->cursor.lnum)
                nattr = hl_attr_combine(nattr, hl_occasion_attrs[HLO_CURSOR_LINE]);
            // The number and a blank fit tmp: at most 10 digits or 'numberwidth'.
            int w = numw < (int)sizeof tmp - 2 ? numw : (int)sizeof tmp - 2;
            if (first_row) {
                snprintf((char *)tmp, sizeof tmp, "%*ld ", w, (long)lnum);
                if (wrap && lnum == wp->topline && wp->skipcol != 0)
                    for (char_u *q = tmp; *q == ' '; q++)
                        *q = '-';
            } else {
                memset(tmp, ' ', (size_t)w + 1);
                tmp[w + 1] = 0;
            }
            int n = (int)strlen((char *)tmp);
            if (n > width - col)
                n = width - col;
            screen_line_put_text(col, n, nattr, tmp);
            col += n;
        }
        if (!first_row && wrap && p_sbr != NULL && *p_sbr != 0) {
            int n = (int)strlen((char *)p_sbr);
            if (n > width - col)
                n = width - col;
            screen_line_put_text(col, n, attr_nontext, p_sbr);
            col += n;
            vcol += n;
        }
        text_start = col;
    };

    // A change marked by "$" draws the cursor line only up to the cursor.
    int dollar_stop = -1;
    if (dollar_col != 0 && wp == current_window && lnum == wp->cursor.lnum) {
        pos_virtual_cols(wp, &wp->cursor, &dollar_stop, nullptr, nullptr);
        dollar_stop += wp->cursor.coladd;
    }
    left_columns();
    // A long line is walked from a remembered place at or left of the first
    // column shown (or of the "$" mark) when its bytes are drawn in their
    // plain cells: no syntax, spelling or 'list' non-breaking space.
    if (start_vcol > 0 && !has_syntax && !has_spell && !(list && listchar_nbsp && byte_cells(160) != 1)) {
        int target = dollar_stop >= 0 && dollar_stop < start_vcol ? dollar_stop : start_vcol;
        colnr_t from = 0;
        int v = linecells_seek(wp, lnum, line, target, &from);
        if (v > 0) {
            ptr = line + from;
            vcol = v;
        }
    }
    while (1) {
        if (col >= width) {
            // The window is too narrow for any text after its left columns.
            screen_line_flush(wp->row + row, wp->col, width, wp->options.p_rightleft, width);
            if (row + 1 < endrow)
                screen_draw_window_end('@', ' ', row + 1, endrow, HLO_NON_TEXT, wp);
            screen_draw_vsep(row, wp);
            return endrow + 1;
        }
        if (dollar_stop >= 0 && n_extra == 0 && vcol >= dollar_stop) {
            // A change marked by "$": what follows the cursor stays on the
            // screen until the change ends.
            screen_line_flush(wp->row + row, wp->col, col, wp->options.p_rightleft, -width);
            return wp->options.p_cursorcolumn ? row + 1 : wp->height;
        }
        int c;
        int special = 0;     // the cell shows a 'list' or transcribed character
        int cell_spell = 0;  // the spelling mark of the cell's word
        int syn_attr = 0;
        int is_eol = 0;
        colnr_t bytecol = (colnr_t)(ptr - line);
        if (n_extra > 0) {
            c = p_extra != NULL ? *p_extra++ : c_extra;
            n_extra--;
            special = extra_attr;
        } else if (*ptr == 0) {
            int visual_past_end = area_start >= 0 && visual_mode_char != 22 && vcol >= area_start
                                  && vcol < area_end && !eol_shown;
            if (!eol_shown && ((list && listchar_eol) || visual_past_end)) {
                c = list && listchar_eol ? listchar_eol : ' ';
                special = attr_nontext;
                eol_shown = 1;
                is_eol = 1;
            } else {
                break;
            }
        } else {
            int b = *ptr;
            int can_spell = 1;
            if (has_syntax) {
                syn_attr = syn_attr_at_column(bytecol, has_spell ? &can_spell : NULL, NULL);
                // a pattern matching past the line's end fetched the next
                // line, which ends this line's loan
                line = ml_get(buf, lnum, 0);
                ptr = line + bytecol;
            }
            if (conceal_level > 0 && syn_current_concealed()
                && !(area_start >= 0 && vcol >= area_start && vcol < area_end)) {
                // The first byte of a run shows one replacement character
                // (none at level 3 without the item's own); the others take
                // no cell. The virtual column counts them all.
                int cells = b == '\t' && !(list && listchar_tab1 == 0) ? ts - vcol % ts : byte_cells(b);
                int cchar = syn_current_cchar();
                int shown = !conceal_prev && (conceal_level == 1 || cchar != 0) && conceal_level != 3;
                conceal_prev = 1;
                ptr++;
                if (!shown) {
                    vcol += cells;
                    continue;
                }
                c = cchar != 0 ? cchar : listchar_conceal != 0 ? listchar_conceal : ' ';
                special = hl_occasion_attrs[HLO_CONCEAL];
                vcol_more = cells - 1;
                goto cell_ready;
            }
            conceal_prev = 0;
            if (has_spell && bytecol >= spell_word_end) {
                spell_attr = 0;
                if (can_spell) {
                    int occ = HLO_COUNT;
                    // An unchanged line counts its good words as common ones.
                    int n = spell_check_word_at(nochange, &cap_col, &occ, spell_text + bytecol, wp);
                    spell_word_end = bytecol + (colnr_t)n;
                    cap_col -= n;
                    if (occ != HLO_COUNT && (editor_mode & MODE_INSERT) && wp == current_window
                        && lnum == wp->cursor.lnum && wp->cursor.col >= bytecol
                        && wp->cursor.col <= spell_word_end) {
                        // the word being typed is not marked yet
                        spell_deferred_line = lnum;
                    } else if (occ != HLO_COUNT)
                        spell_attr = hl_occasion_attrs[occ];
                    else if (spell_word_end > spell_join) {
                        spell_cont_line = lnum + 1;
                        spell_cont_col = spell_word_end - spell_join;
                    }
                    if (cap_col >= 0 && spell_word_end + (colnr_t)cap_col >= spell_join) {
                        spell_capital_line = lnum + 1;
                        spell_capital_col = (int)(spell_word_end + (colnr_t)cap_col - spell_join);
                    }
                } else {
                    const char_u *e = spell_skip_word_chars(wp, spell_text + bytecol);
                    spell_word_end = e > spell_text + bytecol ? (colnr_t)(e - spell_text) : bytecol + 1;
                }
            }
            cell_spell = has_spell && bytecol < spell_word_end ? spell_attr : 0;
            if (b == '\t' && !(list && listchar_tab1 == 0)) {
                int n = ts - vcol % ts;
                if (list) {
                    c = listchar_tab1;
                    c_extra = listchar_tab2;
                    special = attr_special;
                } else {
                    c = ' ';
                    c_extra = ' ';
                }
                n_extra = n - 1;
                p_extra = NULL;
                extra_attr = special;
            } else if (b == 160 && list && listchar_nbsp) {
                c = listchar_nbsp;
                special = attr_special;
            } else if (b == ' ' && list && listchar_trail && bytecol >= trailcol) {
                c = listchar_trail;
                special = attr_special;
            } else if (b == '\t' || byte_cells(b) > 1) {
                const char_u *pf = char_to_printable(b);
                snprintf((char *)extra_buf, sizeof extra_buf, "%s", (const char *)pf);
                c = extra_buf[0];
                p_extra = extra_buf + 1;
                n_extra = (int)strlen((char *)extra_buf) - 1;
                special = attr_special;
                extra_attr = special;
            } else {
                c = b;
                if (wp->options.p_linebreak && !list && breakat_table[b] && !breakat_table[ptr[1]]) {
                    int n = win_char_wrap_cells((colnr_t)vcol, NULL, ptr, wp) - 1;
                    if (n > 0) {
                        c_extra = ' ';
                        p_extra = NULL;
                        n_extra = n;
                        extra_attr = 0;
                    }
                }
            }
            ptr++;
        }
    cell_ready:
        if (vcol < start_vcol) {
            // cells left of the window: the rest of a wide Tab goes at once
            if (n_extra > 0 && p_extra == NULL) {
                int skip = start_vcol - vcol - 1 < n_extra ? start_vcol - vcol - 1 : n_extra;
                n_extra -= skip;
                vcol += skip;
            }
            vcol++;
            continue;
        }
        // The cell's attribute: area, then pattern, then line, then syntax.
        int attr;
        int in_area = area_start >= 0 && vcol >= area_start && vcol < area_end;
        int search_attr = 0;
        for (int i = 0; i < 4; i++) {
            hl_pattern_rec *hp = &hl_patterns[i];
            if (hp->rm.prog == NULL)
                continue;
            if (hp->endcol != MAXCOL && bytecol >= hp->endcol)
                hl_position(hp, lnum, bytecol, wp);
            hp->attr_cur = (bytecol >= hp->startcol && bytecol < hp->endcol) ? hp->attr : 0;
        }
        for (int i = 1; i <= 3 && search_attr == 0; i++)
            search_attr = hl_patterns[i].attr_cur;
        if (search_attr == 0)
            search_attr = hl_patterns[0].attr_cur;
        int cell_line_attr = line_attr;
        if (diff_attr != 0) {
            int d = bytecol >= diff_text_start && bytecol <= diff_text_end ? hl_occasion_attrs[HLO_DIFF_TEXT]
                                                                           : diff_attr;
            cell_line_attr = line_attr != 0 ? hl_attr_combine(d, line_attr) : d;
        }
        if (in_area)
            attr = area_attr;
        else if (search_attr != 0)
            attr = search_attr;
        else if (cell_line_attr != 0)
            attr = special != 0 ? hl_attr_combine(cell_line_attr, special) : cell_line_attr;
        else
            attr = special != 0 ? special : syn_attr;
        if (is_eol && !in_area && search_attr == 0 && cell_line_attr == 0)
            attr = attr_nontext;
        if (cell_spell != 0) {
            // over the syntax attribute, under any other
            if (!in_area && search_attr == 0 && cell_line_attr == 0 && special == 0)
                attr = hl_attr_combine(attr, cell_spell);
            else
                attr = hl_attr_combine(cell_spell, attr);
        }
        if (precedes_armed && col == text_start) {
            c = listchar_precedes;
            attr = attr_nontext;
            precedes_armed = 0;
        }
        int more = *ptr != 0 || n_extra > 0 || (!eol_shown && list && listchar_eol);
        if (!wrap && col == width - 1 && list && listchar_extends && more) {
            c = listchar_extends;
            attr = attr_nontext;
        }
        if (wp->options.p_cursorcolumn && lnum != wp->cursor.lnum && vcol == wp->virtcol)
            attr = hl_attr_combine(attr, hl_occasion_attrs[HLO_CURSOR_COLUMN]);
        screen_chars[lb + (uint32_t)col] = (char_u)c;
        screen_attrs[lb + (uint32_t)col] = (int16_t)attr;
        col++;
        vcol += 1 + vcol_more;
        vcol_more = 0;
        if (col >= width) {
            more = *ptr != 0 || n_extra > 0 || (!eol_shown && list && listchar_eol);
            if (!more)
                break;
            screen_line_flush(wp->row + row, wp->col, width, wp->options.p_rightleft, width);
            if (!wrap)
                return row + 1;
            if (wp->width == p_co && wp->row + row < screen_alloc_rows)
                screen_row_wraps[wp->row + row] = 1;
            row++;
            if (row >= endrow)
                return endrow + 1;
            first_row = 0;
            left_columns();
        }
    }
    if (diff_attr != 0)
        for (; col < width; col++) {
            screen_chars[lb + (uint32_t)col] = ' ';
            screen_attrs[lb + (uint32_t)col] = (int16_t)diff_attr;
        }
    screen_line_flush(wp->row + row, wp->col, col, wp->options.p_rightleft, width);
    if (wp == current_window && lnum == wp->cursor.lnum) {
        wp->cursor_line_row = (int16_t)startrow;
        wp->cursor_line_height = (int16_t)(row + 1 - startrow);
        wp->valid_flags |= VALID_CHEIGHT | VALID_CROW;
    }
    return row + 1;
}
