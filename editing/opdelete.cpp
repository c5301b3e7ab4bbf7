// The operators that remove or rewrite text: delete (with the numbered and
// small-delete registers), change, replacing every character of an area,
// and the case operators g~ gu gU g?.
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/dialog.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/lineedit.h"
#include "editing/reindent.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

static window_rec *cw(void) { return current_window; }
static linenr_t last_line(void) { return current_buffer->line_store.line_count; }
static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

static int cpo_has(int c)
{
    return opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), c) != nullptr;
}

static int buffer_is_empty(void) { return (current_buffer->line_store.flags & ML_EMPTY) != 0; }

// Saves lines top+1 .. bot-1 for undo, with the bounds kept inside the buffer.
static int save_span(linenr_t top, linenr_t bot)
{
    if (top < 0)
        top = 0;
    if (bot > last_line() + 1)
        bot = last_line() + 1;
    return u_save_range(top, bot);
}

// With virtual editing a Tab at either end of a character-wise range is
// first split into spaces at the end's screen column.
static int virtual_split_ends(oparg_rec *oap)
{
    window_rec *wp = cw();
    if (char_at_pos(&oap->start) == '\t') {
        if (!u_save_cursor_line())
            return 0;
        int end_vcol = 0;
        if (oap->line_count == 1) {
            wp->cursor = oap->end;
            end_vcol = (int)cursor_vcol();
        }
        wp->cursor = oap->start;
        cursor_to_vcol_padded((int)cursor_vcol());
        oap->start = wp->cursor;
        if (oap->line_count == 1) {
            pos_to_vcol(end_vcol, &wp->cursor);
            oap->end = wp->cursor;
            wp->cursor = oap->start;
        }
    }
    if (char_at_pos(&oap->end) == '\t' && oap->end.coladd < oap->inclusive) {
        if (!save_span(oap->end.lnum - 1, oap->end.lnum + 1))
            return 0;
        wp->cursor = oap->end;
        cursor_to_vcol_padded((int)cursor_vcol());
        oap->end = wp->cursor;
    }
    wp->cursor = oap->start;
    return 1;
}

// Yanks the range into the registers a deletion fills; FALSE when the user
// declined to delete without a register.
static int delete_into_registers(oparg_rec *oap)
{
    int did_yank = 0;
    int named = oap->reg_name != 0;
    if (named) {
        reg_select(oap->reg_name, 1);
        did_yank = op_yank_range(oap, 1, 0);
    }
    if (!interrupt_flag && (named || oap->motion_kind == 1 || oap->line_count > 1 || oap->delete_into_reg1)) {
        reg_shift_numbered();
        did_yank |= op_yank_range(oap, 1, 0);
    }
    if (!interrupt_flag && !named && oap->motion_kind == 0 && oap->line_count == 1) {
        oap->reg_name = '-';
        reg_select('-', 1);
        did_yank |= op_yank_range(oap, 1, 0);
        oap->reg_name = 0;
    }
    // CTRL-C stopped a yank (the padding of many cells past a line's
    // end, a yank of many lines): nothing is deleted, without asking
    if (interrupt_flag)
        return 0;
    if (!did_yank) {
        int save_quiet = msg_state.msg_quiet_level;
        msg_state.msg_quiet_level = 0;
        int answer = prompt_yes_no(1, reinterpret_cast<const char_u *>("cannot yank; delete anyway"));
        msg_state.msg_quiet_level = (int16_t)save_quiet;
        if (answer != 'y') {
            emsg_show("E470: Command aborted");
            return 0;
        }
    }
    return 1;
}

int op_delete_range(oparg_rec *oap)
{
    window_rec *wp = cw();
    if (buffer_is_empty())
        return 1;
    if (oap->is_empty)
        return u_save_cursor_line();
    if (!current_buffer->p_modifiable) {
        emsg_show("E21: Cannot make changes, 'modifiable' is off");
        return 0;
    }
    oap->reg_name = (int16_t)reg_clipboard_default(oap->reg_name);

    if (oap->op_kind == OPKIND_DELETE && oap->motion_kind == 0 && !oap->on_visual && !oap->block_mode
        && oap->line_count > 1) {
        const char_u *p = ml_get_in_curbuf(oap->end.lnum) + oap->end.col;
        if (*p != 0 && oap->inclusive)
            ++p;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == 0 && cursor_in_indent(0))
            oap->motion_kind = 1;
    }

    if (oap->op_kind == OPKIND_DELETE && oap->motion_kind == 0 && oap->line_count == 1
        && *ml_get_in_curbuf(oap->start.lnum) == 0) {
        if (!normal_state.op_virtual_edit && cpo_has('E'))
            bell_ring();
        if (normal_state.op_virtual_edit) {
            current_buffer->changed_start_mark = oap->start;
            current_buffer->changed_end_mark = oap->start;
        }
        return 1;
    }

    if (oap->reg_name != '_') {
        if (oap->reg_name != 0 && !reg_name_is_valid(oap->reg_name, 1)) {
            // refused: nothing is deleted and the caller learns it
            bell_ring();
            return 0;
        }
        if (!delete_into_registers(oap))
            return 0;
    }

    linenr_t old_count = last_line();
    if (oap->block_mode) {
        if (!save_span(oap->start.lnum - 1, oap->end.lnum + 1))
            return 0;
        block_line_rec bd;
        std::memset(&bd, 0, sizeof bd);
        for (linenr_t lnum = wp->cursor.lnum; lnum <= oap->end.lnum; ++lnum) {
            block_line_prepare(oap, &bd, lnum, 1);
            if (bd.text_len == 0 && bd.lead_pad + bd.tail_pad == 0)
                continue;
            if (lnum == wp->cursor.lnum) {
                wp->cursor.col = (colnr_t)(bd.text_col + bd.lead_pad);
                wp->cursor.coladd = 0;
            }
            char_u *old = ml_get_in_curbuf(lnum);
            size_t oldlen = ulen(old);
            int pad = bd.lead_pad + bd.tail_pad;
            auto *n = static_cast<char_u *>(mem_alloc_line((size_t)(oldlen - bd.text_len + pad + 1)));
            if (n == nullptr)
                continue;
            std::memcpy(n, old, bd.text_col);
            std::memset(n + bd.text_col, ' ', pad);
            std::memcpy(n + bd.text_col + pad, old + bd.text_col + bd.text_len,
                        oldlen - bd.text_col - bd.text_len + 1);
            ml_set_line(lnum, n, 0);
        }
        cursor_clamp_col();
        chg_lines_range(wp->cursor.lnum, 0, oap->end.lnum + 1, 0);
        oap->line_count = 0;
    } else if (oap->motion_kind == 1) {
        if (oap->op_kind == OPKIND_CHANGE) {
            if (oap->line_count > 1) {
                linenr_t l = wp->cursor.lnum;
                ++wp->cursor.lnum;
                lines_delete_at_cursor(oap->line_count - 1, 1);
                wp->cursor.lnum = l;
            }
            if (!u_save_cursor_line())
                return 0;
            if (current_buffer->p_autoindent) {
                cursor_line_begin(0x01);
                lineedit_state.ai_indent_pending = 1;
                lineedit_state.ai_indent_col = wp->cursor.col;
            } else {
                // no virtual offset: typing starts at the line's start
                wp->cursor.col = 0;
                wp->cursor.coladd = 0;
            }
            line_truncate_at_cursor(0);
            if (oap->line_count > 1)
                u_forget_line_copy();
        } else {
            lines_delete_at_cursor(oap->line_count, LINES_SAVE_UNDO | LINES_STOPPABLE);
            cursor_line_begin(1 | 4);
            u_forget_line_copy();
        }
    } else {
        if (normal_state.op_virtual_edit && !virtual_split_ends(oap))
            return 0;
        if (oap->line_count == 1) {
            if (!u_save_cursor_line())
                return 0;
            if (cpo_has('$') && oap->op_kind == OPKIND_CHANGE && oap->end.lnum == wp->cursor.lnum && !oap->on_visual)
                change_end_show_dollar((colnr_t)(oap->end.col - !oap->inclusive));
            int32_t n = oap->end.col - oap->start.col + 1 - !oap->inclusive;
            if (normal_state.op_virtual_edit) {
                int32_t len = (int32_t)ulen(ml_get_cursor_line());
                if (oap->end.coladd != 0 && (int32_t)oap->end.col >= len - 1
                    && !(oap->start.coladd != 0 && (int32_t)oap->end.col >= len - 1))
                    ++n;
                if (n == 0 && oap->start.coladd != oap->end.coladd)
                    n = 1;
                if (char_under_cursor() != 0)
                    wp->cursor.coladd = 0;
            }
            line_delete_bytes_at_cursor(n, !normal_state.op_virtual_edit);
        } else {
            if (!save_span(wp->cursor.lnum - 1, wp->cursor.lnum + oap->line_count))
                return 0;
            line_truncate_at_cursor(1);
            linenr_t first = wp->cursor.lnum;
            colnr_t col = wp->cursor.col;
            if (oap->line_count > 2) {
                ++wp->cursor.lnum;
                lines_delete_at_cursor(oap->line_count - 2, 0);
            }
            wp->cursor.lnum = first + 1;
            wp->cursor.col = 0;
            line_delete_bytes_at_cursor(oap->end.col + 1 - !oap->inclusive, 0);
            wp->cursor = oap->start;
            (void)col;
            line_join_next_raw();
            wp->cursor = oap->start;
            cursor_clamp_col();
        }
    }

    msg_report_line_count(last_line() - old_count);
    current_buffer->changed_start_mark = oap->start;
    if (oap->block_mode) {
        current_buffer->changed_end_mark.lnum = oap->end.lnum;
        current_buffer->changed_end_mark.col = oap->start.col;
    } else {
        current_buffer->changed_end_mark = oap->start;
    }
    return 1;
}

int op_change_text(oparg_rec *oap)
{
    window_rec *wp = cw();
    colnr_t start_col = oap->motion_kind == 1 ? 0 : oap->start.col;
    if (oap->motion_kind == 1 && current_buffer->p_smartindent && !current_buffer->p_cindent && !opt_global.p_paste)
        lineedit_state.si_may_indent = 1;
    int ok = buffer_is_empty() ? u_save_cursor_line() : op_delete_range(oap);
    if (!ok)
        return 0;
    if (start_col > wp->cursor.col && *ml_get_cursor_line() != 0 && !normal_state.op_virtual_edit)
        cursor_next_char();
    size_t pre_len = 0;
    colnr_t block_col = 0;
    if (oap->block_mode) {
        if (normal_state.op_virtual_edit && (wp->cursor.coladd > 0 || char_under_cursor() == 0)) {
            cursor_to_vcol_padded((int)cursor_vcol());
            // (CTRL-C stopped the padding: the block's text is gone, no
            // insert follows)
            if (interrupt_flag)
                return 0;
        }
        pre_len = ulen(ml_get_cursor_line());
        block_col = wp->cursor.col;
    }
    // a line-wise change starts with the indent the indenters give it
    if (oap->motion_kind == 1)
        reindent_line_now();
    linenr_t count_before = last_line();
    int ret = insert_mode_run(0, 0, 1);

    // The typed text goes into the block's other lines, saved first; not
    // when the insert added or removed lines (formatting while typing):
    // the block's lines are no longer where they were.
    if (oap->block_mode && oap->end.lnum > oap->start.lnum && last_line() == count_before) {
        char_u *line = ml_get_in_curbuf(oap->start.lnum);
        size_t now = ulen(line);
        if (now > pre_len) {
            size_t ins_len = now - pre_len;
            char_u *ins = str_dup_len((uint32_t)ins_len, line + block_col);
            if (ins != nullptr && !save_span(oap->start.lnum, oap->end.lnum + 1)) {
                mem_free(ins);
                ins = nullptr;
            }
            if (ins != nullptr) {
                block_line_rec bd;
                std::memset(&bd, 0, sizeof bd);
                for (linenr_t lnum = oap->start.lnum + 1; lnum <= oap->end.lnum; ++lnum) {
                    block_line_prepare(oap, &bd, lnum, 1);
                    if (bd.line_short && !normal_state.op_virtual_edit)
                        continue;
                    char_u *old = ml_get_in_curbuf(lnum);
                    size_t oldlen = ulen(old);
                    int pad = bd.line_short && normal_state.op_virtual_edit ? oap->block_start_vcol - bd.left_reach_vcol : 0;
                    if (pad < 0)
                        pad = 0;
                    auto *n = static_cast<char_u *>(mem_alloc_line(oldlen + (size_t)pad + ins_len + 1));
                    if (n == nullptr)
                        continue;
                    // a block far out in virtual space pads its short
                    // lines up to it: CTRL-C stops the change there
                    if (!mem_fill_polled(n + bd.text_col, ' ', (size_t)pad)) {
                        mem_free(n);
                        break;
                    }
                    old = ml_get_in_curbuf(lnum);
                    std::memcpy(n, old, bd.text_col);
                    std::memcpy(n + bd.text_col + pad, ins, ins_len);
                    std::memcpy(n + bd.text_col + pad + ins_len, old + bd.text_col, oldlen - bd.text_col + 1);
                    ml_set_line(lnum, n, 0);
                }
                mem_free(ins);
                cursor_clamp_col();
                chg_lines_range(oap->start.lnum + 1, 0, oap->end.lnum + 1, 0);
            }
        }
    }
    return ret;
}

// Line-wise ranges run from column 0 to the last character, with no
// virtual offset whatever cell the cursor was on; an exclusive end moves
// back one character.
static void char_range_of(oparg_rec *oap, pos_rec *start, pos_rec *end)
{
    *start = oap->start;
    *end = oap->end;
    if (oap->motion_kind == 1) {
        start->col = 0;
        start->coladd = 0;
        size_t len = ulen(ml_get_in_curbuf(end->lnum));
        end->col = (colnr_t)(len > 0 ? len - 1 : 0);
        end->coladd = 0;
    } else if (!oap->inclusive) {
        pos_prev_char_skip_eol(end);
    }
}

// Steps to the next position of a character-wise area ending at `end`.
// Line breaks are skipped, except on the end line: its NUL (where an area
// reaching past the line with virtual editing ends) is reached and never
// stepped over, so that the walk stays inside the area. -1 at the end.
static int area_next_pos(pos_rec *p, const pos_rec *end)
{
    if (p->lnum < end->lnum)
        return pos_next_char_skip_eol(p);
    if (p->lnum > end->lnum || ml_get_in_curbuf(p->lnum)[p->col] == 0)
        return -1;
    return pos_next_char(p);
}

// Visual r with virtual editing past the end of the line: the line is
// padded and the cells from the NUL at p (or from the start, when the area
// starts past the line) up to the end's screen column are replaced too.
// That many cells are written in pieces: CTRL-C leaves the line as it was.
static void replace_virtual_tail(int c, oparg_rec *oap, pos_rec p, int start_vcol, int end_vcol)
{
    int from;
    pos_virtual_cols(current_window, &p, &from, nullptr, nullptr);
    // an area that starts past the line: blanks up to its start
    int gap = 0;
    if (p.lnum == oap->start.lnum && start_vcol > from) {
        gap = start_vcol - from;
        from = start_vcol;
    }
    int n = end_vcol - from + 1;
    if (n <= 0)
        return;
    size_t len = ulen(ml_get_in_curbuf(p.lnum));
    auto *nl = static_cast<char_u *>(mem_alloc_line(len + (size_t)gap + (size_t)n + 1));
    if (nl == nullptr)
        return;
    if (!mem_fill_polled(nl + len, ' ', (size_t)gap) || !mem_fill_polled(nl + len + gap, c, (size_t)n)) {
        mem_free(nl);
        return;
    }
    std::memcpy(nl, ml_get_in_curbuf(p.lnum), len);
    nl[len + gap + n] = 0;
    ml_set_line(p.lnum, nl, 0);
}

int op_replace_chars(int c, oparg_rec *oap)
{
    window_rec *wp = cw();
    if (buffer_is_empty() || oap->is_empty)
        return 1;
    if (!save_span(oap->start.lnum - 1, oap->end.lnum + 1))
        return 0;
    if (oap->block_mode) {
        block_line_rec bd;
        std::memset(&bd, 0, sizeof bd);
        bd.to_line_end = wp->wanted_col == MAXCOL;
        for (linenr_t lnum = wp->cursor.lnum; lnum <= oap->end.lnum; ++lnum) {
            block_line_prepare(oap, &bd, lnum, 1);
            if (bd.text_len == 0 && (!normal_state.op_virtual_edit || bd.to_line_end))
                continue;
            int count = oap->block_end_vcol - oap->block_start_vcol + 1;
            if (bd.line_short && (!normal_state.op_virtual_edit || bd.to_line_end))
                count -= oap->block_end_vcol - bd.right_reach_vcol + 1;
            if (count < 0)
                count = 0;
            char_u *old = ml_get_in_curbuf(lnum);
            size_t oldlen = ulen(old);
            size_t after = bd.line_short ? 0 : oldlen - bd.text_col - bd.text_len;
            int tail = bd.line_short ? 0 : bd.tail_pad;
            // a line that ends before the block is padded up to it
            int lead = bd.lead_pad;
            if (bd.line_short && normal_state.op_virtual_edit && !bd.to_line_end && oap->block_start_vcol > bd.right_reach_vcol)
                lead = oap->block_start_vcol - bd.right_reach_vcol;
            auto *n = static_cast<char_u *>(
                mem_alloc_line((size_t)bd.text_col + (size_t)lead + (size_t)count + (size_t)tail + after + 1));
            if (n == nullptr)
                continue;
            // a wide block makes its lines in pieces: CTRL-C stops at a
            // line, which stays as it was
            char_u *d = n + bd.text_col;
            if (!mem_fill_polled(d, ' ', (size_t)lead) || !mem_fill_polled(d + lead, c, (size_t)count)) {
                mem_free(n);
                break;
            }
            old = ml_get_in_curbuf(lnum);
            std::memcpy(n, old, bd.text_col);
            d += lead + count;
            std::memset(d, ' ', tail);
            d += tail;
            std::memcpy(d, old + bd.text_col + bd.text_len, after);
            d[after] = 0;
            ml_set_line(lnum, n, 0);
        }
    } else if (!oap->is_empty) {   // an empty range changes nothing
        pos_rec start, end;
        char_range_of(oap, &start, &end);
        // the screen columns of the area's ends: splitting a Tab into
        // spaces keeps them
        int start_vcol, end_vcol;
        pos_virtual_cols_ve(wp, &oap->start, &start_vcol, nullptr, nullptr);
        pos_virtual_cols_ve(wp, &oap->end, &end_vcol, nullptr, nullptr);
        pos_rec p = start;
        while (p.lnum <= end.lnum) {
            char_u *line = ml_get(current_buffer, p.lnum, 1);
            if (line[p.col] != 0) {
                if (line[p.col] == '\t' && c != '\t') {
                    // a tab becomes spaces first, so that each cell is replaced
                    wp->cursor = p;
                    int v0 = vcol_of_cursor_line_col(p.col, 0);
                    int cells = char_tab_cells(v0, line + p.col);
                    size_t len = ulen(line);
                    auto *n = static_cast<char_u *>(mem_alloc_line((size_t)(len + cells)));
                    if (n != nullptr) {
                        std::memcpy(n, line, p.col);
                        std::memset(n + p.col, ' ', cells);
                        std::memcpy(n + p.col + cells, line + p.col + 1, len - p.col);
                        ml_set_line(p.lnum, n, 0);
                        if (end.lnum == p.lnum && end.col > p.col) {
                            end.col = (colnr_t)(end.col + cells - 1);
                        } else if (end.lnum == p.lnum && end.col == p.col) {
                            // the end was inside the Tab: its cell now
                            end.col = (colnr_t)(end.col + end.coladd);
                            end.coladd = 0;
                        }
                        // an area starting inside the Tab starts at its
                        // cell: the cells before it stay blanks
                        p.col = (colnr_t)(p.col + p.coladd);
                        p.coladd = 0;
                        line = ml_get(current_buffer, p.lnum, 1);
                    }
                }
                line[p.col] = (char_u)c;
            }
            if (p.lnum == end.lnum && (p.col >= end.col || line[p.col] == 0)) {
                if (normal_state.op_virtual_edit && oap->motion_kind != 1 && line[p.col] == 0 &&
                    p.lnum == oap->end.lnum)
                    replace_virtual_tail(c, oap, p, start_vcol, end_vcol);
                break;
            }
            if (area_next_pos(&p, &end) == -1)
                break;
        }
    }
    wp->cursor = oap->start;
    cursor_clamp_col();
    chg_lines_range(oap->start.lnum, oap->start.col, oap->end.lnum + 1, 0);
    current_buffer->changed_start_mark = oap->start;
    current_buffer->changed_end_mark = oap->end;
    return 1;
}

int case_change_char(int kind, pos_rec *pos)
{
    int c = char_at_pos(pos);
    if (kind == OPKIND_ROT13 && c >= 128)
        return 0;
    int nc = c;
    if (c >= 'a' && c <= 'z') {
        if (kind == OPKIND_ROT13)
            nc = (c - 'a' + 13) % 26 + 'a';
        else if (kind != OPKIND_CASE_LOWER)
            nc = c - 'a' + 'A';
    } else if (c >= 'A' && c <= 'Z') {
        if (kind == OPKIND_ROT13)
            nc = (c - 'A' + 13) % 26 + 'A';
        else if (kind != OPKIND_CASE_UPPER)
            nc = c - 'A' + 'a';
    }
    if (nc == c)
        return 0;
    ml_get(current_buffer, pos->lnum, 1)[pos->col] = (char_u)nc;
    return 1;
}

void op_change_case(oparg_rec *oap)
{
    if (!save_span(oap->start.lnum - 1, oap->end.lnum + 1))
        return;
    int changed = 0;
    if (oap->block_mode) {
        block_line_rec bd;
        std::memset(&bd, 0, sizeof bd);
        for (linenr_t lnum = oap->start.lnum; lnum <= oap->end.lnum; ++lnum) {
            block_line_prepare(oap, &bd, lnum, 0);
            pos_rec p = {lnum, bd.text_col, 0};
            for (int i = 0; i < bd.text_len; ++i, ++p.col)
                changed |= case_change_char(oap->op_kind, &p);
        }
        if (changed)
            chg_lines_range(oap->start.lnum, 0, oap->end.lnum + 1, 0);
    } else if (!oap->is_empty) {   // an empty range changes nothing
        pos_rec start, end;
        char_range_of(oap, &start, &end);
        pos_rec p = start;
        while (p.lnum <= end.lnum) {
            if (char_at_pos(&p) != 0)
                changed |= case_change_char(oap->op_kind, &p);
            if (p.lnum > end.lnum || (p.lnum == end.lnum && p.col >= end.col))
                break;
            if (area_next_pos(&p, &end) == -1)
                break;
        }
        if (changed)
            chg_lines_range(oap->start.lnum, start.col, oap->end.lnum + 1, 0);
    }
    if (!changed && oap->on_visual)
        screen_request_redraw_curbuf(20);
    current_buffer->changed_start_mark = oap->start;
    current_buffer->changed_end_mark = oap->end;
    if (oap->line_count > opt_global.p_report) {
        if (oap->line_count == 1)
            msg_show("1 line changed");
        else
            msg_show_fmt("%ld lines changed", (long)oap->line_count);
    }
}

// ---- Block insert and append ----

void block_insert_text(int is_insert, block_line_rec *bd, const char_u *text, oparg_rec *oap)
{
    size_t text_len = ulen(text);
    int16_t save_mode = typeahead_state.editor_mode;
    typeahead_state.editor_mode = MODE_INSERT;
    for (linenr_t lnum = oap->start.lnum + 1; lnum <= oap->end.lnum; ++lnum) {
        block_line_prepare(oap, bd, lnum, 1);
        if (bd->line_short && is_insert)
            continue;
        char_u *old = ml_get_in_curbuf(lnum);
        size_t oldlen = ulen(old);
        int cells, spaces = 0, count = 0;
        size_t offset;
        if (is_insert) {
            cells = bd->first_char_cells;
            spaces = bd->lead_pad;
            if (spaces != 0)
                count = cells - 1;   // a tab is cut
            offset = (size_t)bd->text_col;
        } else {
            cells = bd->last_char_cells;
            if (!bd->line_short) {
                spaces = bd->tail_pad != 0 ? cells - bd->tail_pad : 0;
                if (spaces != 0)
                    count = cells - 1;
                offset = (size_t)(bd->text_col + bd->text_len - (spaces != 0));
            } else {
                if (!bd->to_line_end)
                    spaces = oap->block_end_vcol - bd->right_reach_vcol + 1;
                count = spaces;
                offset = (size_t)(bd->text_col + bd->text_len);
            }
        }
        if (spaces < 0)
            spaces = 0;
        if (offset > oldlen)
            offset = oldlen;
        auto *n = static_cast<char_u *>(mem_alloc_line(oldlen + text_len + (size_t)(count > 0 ? count : 0) + (size_t)cells + 2));
        if (n == nullptr)
            continue;
        // a short line pads up to a block far out in virtual space: CTRL-C
        // stops at a line, which stays as it was
        if (!mem_fill_polled(n + offset, ' ', (size_t)spaces)) {
            mem_free(n);
            break;
        }
        old = ml_get_in_curbuf(lnum);
        std::memcpy(n, old, offset);
        const char_u *rest = old + offset;
        size_t startcol = offset + spaces;
        std::memcpy(n + startcol, text, text_len);
        offset += text_len;
        if (spaces != 0 && !bd->line_short) {
            // the split character's other cells become spaces
            std::memset(n + offset + spaces, ' ', cells - spaces);
            ++rest;
            ++count;
        }
        if (spaces > 0)
            offset += count;
        std::memmove(n + offset, rest, ulen(rest) + 1);
        ml_set_line(lnum, n, 0);
        if (lnum == oap->end.lnum) {
            current_buffer->changed_end_mark.lnum = oap->end.lnum;
            current_buffer->changed_end_mark.col = (colnr_t)offset;
        }
    }
    chg_lines_range(oap->start.lnum + 1, 0, oap->end.lnum + 1, 0);
    typeahead_state.editor_mode = save_mode;
}

// Inserts n spaces at the cursor, which moves after them; FALSE when the
// line cannot be that long (E340), memory ran out or CTRL-C stopped the
// padding (the line stays as it was).
static int insert_spaces_at_cursor(int n)
{
    if (n <= 0)
        return 1;
    auto *spaces = static_cast<char_u *>(mem_alloc_line((size_t)n + 1));
    if (spaces == nullptr)
        return 0;
    int ok = mem_fill_polled(spaces, ' ', (size_t)n);
    spaces[n] = 0;
    ok = ok && line_insert_str_at_cursor(spaces) == n;
    mem_free(spaces);
    return ok;
}

// The bytes of the block line's text from its text column (insert) or
// after its text (append) to the end of the line.
static long block_text_after_len(const block_line_rec *bd, int is_insert, const char_u *line)
{
    size_t len = ulen(line);
    size_t at = (size_t)bd->text_col + (is_insert ? 0 : (size_t)bd->text_len);
    return (long)(len - (at > len ? len : at));
}

void op_block_insert(oparg_rec *oap, int32_t count)
{
    window_rec *wp = current_window;
    int is_insert = oap->op_kind == OPKIND_BLOCK_INSERT;
    block_line_rec bd;
    std::memset(&bd, 0, sizeof bd);
    bd.to_line_end = wp->wanted_col == MAXCOL;
    wp->cursor.lnum = oap->start.lnum;
    screen_request_redraw_curbuf(20);
    int padded = oap->block_mode && wp->cursor.coladd > 0;
    if (padded) {
        // the start line reaches the block only in virtual space: pad it
        uint16_t saved = opt_derived.virtualedit_flags;
        opt_derived.virtualedit_flags = VE_ALL;
        int ok = u_save_cursor_line();
        if (ok) {
            if (is_insert) {
                cursor_to_vcol_padded((int)cursor_vcol());
            } else {
                cursor_to_vcol_padded(oap->block_end_vcol + 1);
                if (wp->cursor.col > 0)
                    --wp->cursor.col;
            }
        }
        opt_derived.virtualedit_flags = saved;
        // (CTRL-C stopped the padding: no insert)
        if (!ok || interrupt_flag)
            return;
    }
    if (oap->block_mode)
        block_line_prepare(oap, &bd, oap->start.lnum, 1);
    if (!is_insert) {
        if (oap->block_mode && wp->cursor.coladd == 0) {
            wp->wanted_col_stale = 1;
            char_u *line = ml_get_cursor_line();
            while (line[wp->cursor.col] != 0 && wp->cursor.col < bd.text_col + bd.text_len)
                ++wp->cursor.col;
            if (bd.line_short && !bd.to_line_end) {
                if (!u_save_cursor_line() || !insert_spaces_at_cursor(bd.tail_pad))
                    return;
                bd.text_len = bd.text_len + bd.tail_pad;
            }
        } else {
            wp->cursor = oap->end;
            cursor_clamp_col();
            if (*ml_get_cursor_line() != 0 && oap->block_start_vcol != oap->block_end_vcol)
                cursor_next_char();
        }
    }
    if (!u_save_cursor_line())
        return;
    // The typed text is what the start line grew by where the insert
    // began. (Measured from the block's text column instead, a Tab that
    // the block's edge splits would be taken for typed text, or the
    // typed text lost: the insert goes before or after the whole Tab.)
    // Only when the text before that column changed too (CTRL-T, CTRL-W)
    // is it measured from the block's columns.
    colnr_t ins_col = wp->cursor.col;
    const char_u *start_text = ml_get_cursor_line();
    long pre_textlen = (long)ulen(start_text + ins_col);
    long pre_blocklen = oap->block_mode ? block_text_after_len(&bd, is_insert, start_text) : -1;
    char_u *before = str_dup_len((uint32_t)ins_col, start_text);
    linenr_t count_before = last_line();
    insert_mode_run(0, 0, count);

    // as for a block change: not into lines that formatting while typing
    // moved (the insert added or removed lines)
    if (oap->block_mode && wp->cursor.lnum >= oap->start.lnum && last_line() == count_before) {
        const char_u *first = ml_get_in_curbuf(oap->start.lnum);
        if (before != nullptr && std::strncmp(reinterpret_cast<const char *>(first),
                                              reinterpret_cast<const char *>(before), ins_col) == 0) {
            first += ins_col;
        } else {
            block_line_rec bd2;
            std::memset(&bd2, 0, sizeof bd2);
            bd2.to_line_end = bd.to_line_end;
            block_line_prepare(oap, &bd2, oap->start.lnum, 1);
            if (!bd.to_line_end || bd2.text_len < bd.text_len) {
                if (!is_insert) {
                    pre_blocklen += bd2.text_len - bd.text_len;
                    if (bd2.tail_pad)
                        --bd2.text_len;
                }
                bd.text_col = bd2.text_col;
                bd.text_len = bd2.text_len;
            }
            size_t len = ulen(first);
            size_t add = (size_t)bd.text_col + (is_insert ? 0 : bd.text_len);
            first += add > len ? len : add;
            pre_textlen = pre_blocklen;
        }
        long ins_len = (long)ulen(first) - pre_textlen;
        if (ins_len > 0) {
            char_u *ins = str_dup_len((uint32_t)ins_len, first);
            if (ins != nullptr) {
                if (save_span(oap->start.lnum, oap->end.lnum + 1))
                    block_insert_text(is_insert, &bd, ins, oap);
                // the start column; in a start line padded up to the block
                // it lies where the block's left edge now is
                wp->cursor.col = oap->start.col;
                wp->cursor.coladd = 0;
                if (padded && wp->cursor.lnum == oap->start.lnum)
                    pos_to_vcol_core(0, 0, oap->block_start_vcol, &wp->cursor);
                cursor_clamp_col();
                mem_free(ins);
            }
        }
    }
    mem_free(before);
}
