// Drawing a window: reuses rows that are still right, scrolls the display
// when lines came or went or the top line moved, and draws only the lines
// that changed; then the "@" or "~" rows after the last line.
#include "display/screen.h"

#include <cstring>

#include "display/window.h"
#include "display/redraw.h"
#include "display/rows.h"
#include "display/cursor.h"
#include "display/statusline.h"
#include "display/standins_screen.h"
#include "core/option.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "editing/normal_rows.h"
#include "storage/buffer.h"
#include "syntax/highlight.h"

static int draw_window_recursive;   // guard for the bottom-line check

// 1 when the window's buffer has a sign; the sign column is 2 cells then.
int win_has_sign_column(window_rec *wp)
{
    return wp->buffer != NULL && wp->buffer->first_sign != NULL;
}

// Copies count bytes into the line buffer at a column with one attribute.
void screen_line_put_text(int col, int count, int attr, const char_u *text)
{
    uint32_t off = (uint32_t)(screen_line_buf + col);
    for (int i = 0; i < count && col + i < screen_alloc_cols; i++) {
        screen_chars[off + (uint32_t)i] = text[i];
        screen_attrs[off + (uint32_t)i] = (int16_t)attr;
    }
}

// Fills window rows row..endrow: fold and sign columns, then c1 in the
// first text column and c2 in the rest, in the occasion's attribute.
void screen_draw_window_end(int c1, int c2, int row, int endrow, int hl, window_rec *wp)
{
    int attr = hl_occasion_attrs[hl];
    int n = 0;
    int fdc = (int)wp->options.p_foldcolumn;
    int rl = wp->options.p_rightleft;
    if (fdc > 0) {
        int c0 = rl ? wp->col + wp->width - fdc : wp->col;
        screen_paint_rect(wp->row + row, wp->row + endrow, c0, c0 + fdc, ' ', ' ',
                          hl_occasion_attrs[HLO_FOLD_COLUMN]);
        n += fdc;
    }
    if (win_has_sign_column(wp)) {
        int c0 = rl ? wp->col + wp->width - n - 2 : wp->col + n;
        screen_paint_rect(wp->row + row, wp->row + endrow, c0, c0 + 2, ' ', ' ',
                          hl_occasion_attrs[HLO_SIGN_COLUMN]);
        n += 2;
    }
    if (rl) {
        screen_paint_rect(wp->row + row, wp->row + endrow, wp->col, wp->col + wp->width - n - 1,
                          c2, c2, attr);
        screen_paint_rect(wp->row + row, wp->row + endrow, wp->col + wp->width - n - 1,
                          wp->col + wp->width - n, c1, c2, attr);
    } else {
        if (wp == current_window && cmdwin_type != 0) {
            screen_paint_rect(wp->row + row, wp->row + endrow, wp->col + n, wp->col + n + 1,
                              cmdwin_type, ' ', hl_occasion_attrs[HLO_NON_TEXT]);
            n++;
        }
        screen_paint_rect(wp->row + row, wp->row + endrow, wp->col + n, wp->col + wp->width,
                          c1, c2, attr);
    }
    view_set_empty_rows(row, wp);
}

// Prepares the :match patterns and the last search pattern for the window.
static void prepare_hl_patterns(window_rec *wp)
{
    for (int i = 0; i < 3; i++) {
        hl_pattern_rec *hp = &hl_patterns[i + 1];
        hp->rm = wp->match_prog[i];
        hp->attr = wp->match_highlight[i] != 0 ? (int16_t)hl_group_attr(wp->match_highlight[i]) : 0;
        hp->buf = wp->buffer;
        hp->lnum = 0;
        hp->first_lnum = 0;
    }
    hl_patterns[0].buf = wp->buffer;
    hl_patterns[0].lnum = 0;
    hl_patterns[0].first_lnum = 0;
}

// The rows the lines first..last take (closed folds one row).
static int rows_of_range(window_rec *wp, linenr_t first, linenr_t last)
{
    return line_range_screen_rows(wp, first, last);
}

// Draws wp at its redraw level and resets the level.
void screen_draw_window(window_rec *wp)
{
    buffer_rec *buf = wp->buffer;
    int type = wp->redraw_level;
    int top_end = 0;                 // rows 0..top_end-1 are redrawn
    int mid_start = 999, mid_end = 0; // rows mid_start..mid_end-1 are redrawn
    int bot_start = 999;             // rows from here down are redrawn
    linenr_t mod_top = 0, mod_bot = 0;
    int top_to_mod = 0;
    linenr_t old_botline = wp->bottom_line;

    if (type >= 40) {
        wp->status_dirty = 1;
        wp->rows_valid = 0;
    }
    if (wp->height == 0) {
        wp->redraw_level = 0;
        return;
    }
    if (wp->width == 0) {
        screen_draw_vsep(0, wp);
        wp->redraw_level = 0;
        return;
    }
    prepare_hl_patterns(wp);
    fold_info_reset();

    int nrwidth = wp->options.p_number ? win_number_column_width(wp) : 0;
    if (nrwidth != wp->number_width_drawn) {
        type = 40;
        wp->number_width_drawn = (int16_t)nrwidth;
    } else if (buf->changed_valid && buf->changed_added != 0 && wp->changed_first != 0) {
        type = 40;
    } else {
        mod_top = wp->changed_first;
        mod_bot = wp->changed_last != 0 ? wp->changed_last + 1 : 0;
        wp->changed_first = wp->changed_last = 0;
        if (buf->changed_valid) {
            if (mod_top == 0 || buf->changed_first < mod_top) {
                mod_top = buf->changed_first;
                if (syn_window_has_items(wp)) {
                    mod_top -= syn_sync_linebreaks(wp);
                    if (mod_top < 1)
                        mod_top = 1;
                }
            }
            if (mod_bot == 0 || buf->changed_below > mod_bot)
                mod_bot = buf->changed_below;
            for (int i = 0; i < 4; i++)
                if (hl_patterns[i].rm.prog != NULL
                    && regex_prog_may_match_newline(hl_patterns[i].rm.prog))
                    top_to_mod = 1;
        }
        if (mod_top != 0 && mod_top < wp->topline) {
            if (mod_bot > wp->topline)
                mod_top = wp->topline;
            else if (syn_window_has_items(wp))
                top_end = 1;
        }
        if (mod_top != 0 && buf->changed_valid && buf->changed_added != 0 && wp->options.p_number)
            mod_bot = MAXLNUM;
    }

    if (type == 30) {
        int j = 0;
        top_end = 0;
        for (int i = 0; i < wp->rows_valid; i++) {
            if (j >= wp->redraw_top_rows) {
                top_end = j;
                break;
            }
            j += wp->row_table[i].rows;
        }
        if (top_end == 0)
            type = 40;
        else
            type = 10;
    }

    if ((type == 10 || type == 20 || type == 25 || type == 35) && wp->old_bottom_filler == 0
        && wp->bottom_filler == 0) {
        if (mod_top != 0 && mod_top == wp->topline) {
            // handled in the line loop
        } else if (wp->rows_valid > 0 && wp->row_table[0].valid
                   && (wp->topline < wp->row_table[0].lnum
                       || (wp->topline == wp->row_table[0].lnum && wp->topfill > wp->old_topfill))) {
            int j = 0;
            for (linenr_t ln = wp->topline; ln < wp->row_table[0].lnum; ln++) {
                linenr_t last = ln;
                fold_closed_at_win(ln, NULL, &last, wp);
                ln = last;
                if (++j >= wp->height - 2)
                    break;
            }
            int i = j < wp->height - 2 ? rows_of_range(wp, wp->topline, wp->row_table[0].lnum - 1) : 9999;
            if (i < wp->height - 2) {
                screen_pause_after_error(0);
                if (win_insert_rows(0, i, 0, wp == first_window, wp) != 1) {
                    mid_start = 0;
                    mid_end = wp->height;
                } else {
                    if (j > wp->height)
                        j = wp->height;
                    int n = wp->rows_valid + j;
                    if (n > wp->height)
                        n = wp->height;
                    for (int k = n - 1; k >= j; k--)
                        wp->row_table[k] = wp->row_table[k - j];
                    for (int k = 0; k < j; k++)
                        wp->row_table[k].valid = 0;
                    wp->rows_valid = (int16_t)n;
                    top_end = i;
                }
            } else {
                mid_start = 0;
                mid_end = wp->height;
            }
        } else {
            int j = -1;
            int row = 0;
            for (int i = 0; i < wp->rows_valid; i++) {
                if (wp->row_table[i].valid && wp->row_table[i].lnum == wp->topline) {
                    j = i;
                    break;
                }
                row += wp->row_table[i].rows;
            }
            if (j == -1) {
                mid_start = 0;
                mid_end = wp->height;
            } else {
                int del = row + (wp->topline == wp->row_table[0].lnum ? wp->old_topfill : 0)
                          - wp->topfill;
                int ok = 1;
                if (del > 0) {
                    screen_pause_after_error(0);
                    if (win_delete_rows(0, del, 0, wp == first_window, wp) == 1) {
                        bot_start = wp->height - del;
                    } else {
                        ok = 0;
                        mid_start = 0;
                        mid_end = wp->height;
                    }
                }
                if (ok) {
                    int k = 0;
                    int used = 0;
                    if (j > 0 || del > 0) {
                        for (int i = j; i < wp->rows_valid; i++) {
                            if (del > 0 && used + wp->row_table[i].rows > bot_start)
                                break;
                            used += wp->row_table[i].rows;
                            wp->row_table[k++] = wp->row_table[i];
                        }
                        wp->rows_valid = (int16_t)k;
                    }
                }
            }
        }
        if (mid_start == 0) {
            mid_end = wp->height;
            if (first_window == last_window) {
                screen_erase_all();
                wp->rows_valid = 0;
            }
        }
    } else {
        mid_start = 0;
        mid_end = wp->height;
    }
    if (type == 35) {
        mid_start = 0;
        mid_end = wp->height;
        type = 40;
    }

    // The Visual area: rows of the lines whose highlighting changed.
    int visual_here = visual_active && wp->buffer == current_window->buffer;
    if ((visual_here || wp->old_visual_mode != 0) && type != 40 && mid_start != 0) {
        linenr_t from, to;
        if (visual_here) {
            linenr_t a = current_window->cursor.lnum, b = visual_start.lnum;
            if (visual_mode_char != wp->old_visual_mode || type == 25) {
                from = a < b ? a : b;
                to = a < b ? b : a;
                if (wp->old_cursor_line != 0 && wp->old_cursor_line < from)
                    from = wp->old_cursor_line;
                if (wp->old_cursor_line > to)
                    to = wp->old_cursor_line;
                if (wp->old_visual_line != 0 && wp->old_visual_line < from)
                    from = wp->old_visual_line;
                if (wp->old_visual_line > to)
                    to = wp->old_visual_line;
            } else {
                linenr_t oc = wp->old_cursor_line != 0 ? wp->old_cursor_line : a;
                from = oc < a ? oc : a;
                to = oc < a ? a : oc;
                if (wp->old_visual_line != b) {
                    if (b < from)
                        from = b;
                    if (b > to)
                        to = b;
                    if (wp->old_visual_line != 0 && wp->old_visual_line < from)
                        from = wp->old_visual_line;
                    if (wp->old_visual_line > to)
                        to = wp->old_visual_line;
                }
            }
        } else {
            from = wp->old_cursor_line < wp->old_visual_line ? wp->old_cursor_line : wp->old_visual_line;
            to = wp->old_cursor_line < wp->old_visual_line ? wp->old_visual_line : wp->old_cursor_line;
        }
        if (from < wp->topline)
            from = wp->topline;
        if ((wp->valid_flags & VALID_BOTLINE) && to >= wp->bottom_line)
            to = wp->bottom_line - 1;
        if (from <= to) {
            int r = 0, first_row = -1;
            linenr_t ln = wp->topline;
            for (int i = 0; ln <= to && r < wp->height; i++, ln++) {
                if (ln == from)
                    first_row = r;
                r += (i < wp->rows_valid && wp->row_table[i].valid) ? wp->row_table[i].rows
                                                                     : line_screen_rows_filler(ln, 1, wp);
            }
            if (first_row >= 0) {
                if (mid_start > first_row)
                    mid_start = first_row;
                if (mid_end < r)
                    mid_end = r;
            }
        }
    }
    if (visual_here) {
        wp->old_visual_mode = visual_mode_char;
        wp->old_cursor_line = current_window->cursor.lnum;
        wp->old_visual_line = visual_start.lnum;
        wp->old_visual_start_col = visual_start.col;
        wp->old_wanted_col = current_window->wanted_col;
    } else {
        wp->old_visual_mode = 0;
        wp->old_cursor_line = 0;
        wp->old_visual_line = 0;
    }

    // The line loop.
    int saved_interrupt = interrupt_flag;
    interrupt_flag = 0;
    int row = 0;
    int srow = 0;
    linenr_t lnum = wp->topline;
    int idx = 0;
    int eof = 0;
    int not_fit = 0;
    int prev_folded = 0;
    while (1) {
        if (row >= wp->height)
            break;
        if (lnum > buf->line_store.line_count) {
            eof = 1;
            break;
        }
        srow = row;
        win_row_rec *e = idx < wp->rows_valid ? &wp->row_table[idx] : NULL;
        int has_entry = e != NULL && e->valid && e->lnum == lnum;
        int redraw = row < top_end || (row >= mid_start && row < mid_end)
                     || (top_to_mod && mod_top != 0 && lnum < mod_top) || !has_entry
                     || row + e->rows > bot_start
                     || (mod_top != 0 && lnum >= mod_top && lnum < mod_bot) || prev_folded;
        if (redraw && mod_top != 0 && lnum == mod_top && mod_bot != 0 && mod_bot != MAXLNUM
            && dollar_col == 0) {
            // Scrolling in the middle: compare the rows the old lines used
            // with the rows the new lines need.
            int old_rows = 0;
            int j = idx;
            int found = 0;
            while (j < wp->rows_valid) {
                win_row_rec *t = &wp->row_table[j];
                if (t->valid && t->lnum >= mod_bot) {
                    found = 1;
                    break;
                }
                old_rows += t->rows;
                j++;
            }
            if (found) {
                int new_rows = 0;
                for (linenr_t l = mod_top; l < mod_bot && l <= buf->line_store.line_count; l++) {
                    linenr_t last = l;
                    if (fold_closed_at_win(l, NULL, &last, wp))
                        new_rows += 1;
                    else if (l == wp->topline)
                        new_rows += line_screen_rows_win(l, 1, wp) + wp->topfill;
                    else
                        new_rows += line_screen_rows_filler(l, 1, wp);
                    l = last;
                    if (new_rows > wp->height - row - 2) {
                        new_rows = 9999;
                        break;
                    }
                }
                int xtra = old_rows - new_rows;
                if (new_rows == 9999) {
                    mod_bot = MAXLNUM;
                } else if (xtra > 0) {
                    if (row + xtra < wp->height - 2 && win_delete_rows(row, xtra, 0, 0, wp) == 1) {
                        if (bot_start > wp->height - xtra)
                            bot_start = wp->height - xtra;
                    } else {
                        mod_bot = MAXLNUM;
                    }
                } else if (xtra < 0) {
                    xtra = -xtra;
                    if (row + xtra < wp->height - 2
                        && win_insert_rows(row + old_rows, xtra, 0, 0, wp) == 1) {
                        if (top_end > row + old_rows)
                            top_end += xtra;
                    } else {
                        mod_bot = MAXLNUM;
                    }
                }
                if (mod_bot != MAXLNUM) {
                    // move the entries after the change to their new places
                    int new_idx = idx + (int)(mod_bot - mod_top);
                    int shift = new_idx - j;
                    if (shift > 0) {
                        int n = wp->rows_valid + shift;
                        if (n > wp->height)
                            n = wp->height;
                        for (int k = n - 1; k >= new_idx; k--)
                            wp->row_table[k] = wp->row_table[k - shift];
                        for (int k = j; k < new_idx && k < n; k++) {
                            wp->row_table[k].valid = 0;
                            wp->row_table[k].rows = 0;
                        }
                        wp->rows_valid = (int16_t)n;
                    } else if (shift < 0) {
                        int k;
                        for (k = new_idx; k - shift < wp->rows_valid; k++)
                            wp->row_table[k] = wp->row_table[k - shift];
                        wp->rows_valid = (int16_t)k;
                    }
                }
            } else {
                mod_bot = MAXLNUM;
            }
            e = idx < wp->rows_valid ? &wp->row_table[idx] : NULL;
        }
        if (redraw) {
            int fold_count = fold_closed_line_count(lnum, wp);
            if (fold_count != 0) {
                screen_draw_fold_line(fold_count, row, lnum, wp);
                if (idx >= wp->height)
                    break;
                win_row_rec *t = &wp->row_table[idx];
                t->lnum = lnum;
                t->valid = 1;
                t->folded = 1;
                t->last_lnum = lnum + fold_count - 1;
                t->rows = 1;
                row++;
                lnum += fold_count;
                idx++;
                prev_folded = 1;
                if (idx > wp->rows_valid)
                    wp->rows_valid = (int16_t)idx;
                continue;
            }
            prev_folded = 0;
            if (has_entry && lnum != wp->topline && !(display_flags & DY_LASTLINE)
                && row + line_screen_rows_win(lnum, 0, wp) > wp->height
                && diff_filler_above(wp, lnum) == 0) {
                not_fit = 1;
                break;
            }
            search_hl_prepare_line(wp, lnum);
            int endrow = screen_draw_buffer_line(lnum, srow, wp->height, mod_top == 0, wp);
            if (idx >= wp->height)
                break;
            win_row_rec *t = &wp->row_table[idx];
            t->lnum = lnum;
            t->valid = 1;
            t->folded = 0;
            t->last_lnum = lnum;
            idx++;
            if (idx > wp->rows_valid)
                wp->rows_valid = (int16_t)idx;
            if (endrow > wp->height) {
                if (dollar_col == 0)
                    t->rows = (int16_t)line_screen_rows_filler(lnum, 0, wp);
                row = endrow;
                not_fit = 1;
                break;
            }
            if (dollar_col == 0)
                t->rows = (int16_t)(endrow - srow);
            row = endrow;
            lnum++;
        } else {
            prev_folded = e->folded;
            row += e->rows;
            if (row > wp->height) {
                not_fit = 1;
                break;
            }
            lnum = e->last_lnum + 1;
            idx++;
        }
    }
    if (eof || not_fit)
        wp->rows_valid = (int16_t)idx;
    syn_parse_end_at(lnum);
    if (!interrupt_flag)
        interrupt_flag = (int16_t)saved_interrupt;

    // The end of the window.
    wp->empty_rows = 0;
    wp->bottom_filler_rows = 0;
    if (not_fit) {
        if (lnum == wp->topline) {
            wp->bottom_line = lnum + 1;
        } else if (display_flags & DY_LASTLINE) {
            int attr = hl_occasion_attrs[HLO_NON_TEXT];
            int c = wp->col + wp->width - 3;
            screen_write_text(wp->row + wp->height - 1, c < wp->col ? wp->col : c, attr,
                              (const char_u *)"@@@");
            view_set_empty_rows(srow, wp);
            wp->bottom_line = lnum;
        } else {
            screen_draw_window_end('@', ' ', srow, wp->height, HLO_NON_TEXT, wp);
            wp->bottom_line = lnum;
        }
    } else {
        screen_draw_vsep(row, wp);
        if (eof)
            wp->bottom_line = buf->line_store.line_count + 1;
        else if (dollar_col == 0)
            wp->bottom_line = lnum;
        screen_draw_window_end('~', ' ', row, wp->height, HLO_NON_TEXT, wp);
    }

    // Finish.
    wp->redraw_level = 0;
    wp->old_topfill = wp->topfill;
    wp->old_bottom_filler = wp->bottom_filler;
    if (dollar_col == 0) {
        wp->valid_flags |= VALID_BOTLINE | VALID_BOTLINE_AP;
        if (wp == current_window && wp->bottom_line != old_botline && !draw_window_recursive) {
            wp->valid_flags &= (int16_t)~VALID_BOTLINE_AP;
            view_scroll_to_cursor();
            if (wp->redraw_level != 0) {
                int16_t saved = buf->changed_valid;
                buf->changed_valid = 0;
                draw_window_recursive = 1;
                screen_draw_window(wp);
                draw_window_recursive = 0;
                buf->changed_valid = saved;
                pending_redraw_level = 0;
            }
        }
    }
}
