// The operator table and the operator record: the kinds of operators and
// their keys, clearing the record, and the part of one line that a Visual
// block covers.
#include <cstring>

#include "core/cells.h"
#include "display/window.h"
#include "editing/normal.h"
#include "storage/linestore.h"

// First key, second key (0 for one-key operators), always line-wise.
static constexpr signed char op_table[OP_TABLE_ROWS][3] = {
    {0, 0, 0},       {'d', 0, 0},     {'y', 0, 0},     {'c', 0, 0},     {'<', 0, 1},
    {'>', 0, 1},     {'!', 0, 1},     {'g', '~', 0},   {'=', 0, 1},     {'g', 'q', 1},
    {':', 0, 1},     {'g', 'U', 0},   {'g', 'u', 0},   {'J', 0, 1},     {'g', 'J', 1},
    {'g', '?', 0},   {'r', 0, 0},     {'I', 0, 0},     {'A', 0, 0},     {'z', 'f', 1},
    {'z', 'o', 1},   {'z', 'O', 1},   {'z', 'c', 1},   {'z', 'C', 1},   {'z', 'd', 1},
    {'z', 'D', 1},   {'g', 'w', 1},   {'g', '@', 0},
};

// The result is the matching row's index, so the order of op_table must agree with the OPKIND_
// values.
int op_kind_from_chars(int first, int second)
{
    // Here and for '~' the second key is ignored; the table itself holds '~' only after 'g'.
    if (first == 'r')
        return OPKIND_REPLACE;
    if (first == '~')
        return OPKIND_CASE_TOGGLE;
    for (int i = 0; i < OP_TABLE_ROWS; ++i)
        if (op_table[i][0] == (signed char)first && op_table[i][1] == (signed char)second)
            return i;
    return OPKIND_NONE;
}

// The kind indexes the table unchecked, here and in the next two, so it must lie from 0 to
// OP_TABLE_ROWS - 1.
int op_is_linewise(int kind) { return op_table[kind][2]; }
int op_first_char(int kind) { return op_table[kind][0]; }
int op_second_char(int kind) { return op_table[kind][1]; }

void oparg_clear(oparg_rec *oap) { std::memset(oap, 0, sizeof *oap); }

// Walks line lnum by screen cells to find the bytes between columns L and R, both inclusive, and
// the spaces standing in for characters cut at either edge. With for_delete the cut characters
// belong to the text and the pads are their cells outside the block; without it they are left out
// and the pads are their cells inside. text_start points into the fetched line, not to a copy.
void block_line_prepare(oparg_rec *op, block_line_rec *bd, linenr_t lnum, int for_delete)
{
    // The one field the caller passes in, so it has to survive the clearing.
    int to_line_end = bd->to_line_end;
    std::memset(bd, 0, sizeof *bd);
    bd->to_line_end = to_line_end;
    int L = op->block_start_vcol, R = op->block_end_vcol;
    char_u *line = ml_get_in_curbuf(lnum);
    char_u *p = line;
    char_u *prev = line;
    int vcol = 0, cells = 0;
    while (vcol < L && *p != 0) {
        cells = win_char_wrap_cells(vcol, nullptr, p, current_window);
        vcol += cells;
        if (*p == ' ' || *p == '\t') {
            bd->pre_blank_cells = bd->pre_blank_cells + cells;
            ++bd->pre_blank_chars;
        } else {
            // Only the run of blanks directly before the block counts.
            bd->pre_blank_cells = 0;
            bd->pre_blank_chars = 0;
        }
        prev = p;
        ++p;
    }
    bd->left_reach_vcol = vcol;
    bd->first_char_cells = cells;
    char_u *start = p;
    char_u *end = p;
    // The line ended left of the block: the text stays empty, and a yank pads the full width.
    if (vcol < L) {
        bd->right_reach_vcol = vcol;
        bd->line_short = 1;
        if (!for_delete || op->op_kind == OPKIND_BLOCK_APPEND)
            bd->tail_pad = R - L + 1;
    } else {
        bd->lead_pad = vcol - L;
        // From the cells right of L to those left of it: a Tab over columns 0-7 with L = 3 gives
        // 5, then 3.
        if (for_delete && bd->lead_pad != 0)
            bd->lead_pad = bd->first_char_cells - bd->lead_pad;
        bd->right_reach_vcol = vcol;
        int last_cells = cells;
        if (vcol > R) {
            bd->in_one_char = 1;
            if (op->op_kind == OPKIND_BLOCK_INSERT) {
                bd->tail_pad = bd->first_char_cells - bd->lead_pad;
            } else if (op->op_kind == OPKIND_BLOCK_APPEND) {
                bd->lead_pad = bd->lead_pad + R - L + 1;
                bd->tail_pad = bd->first_char_cells - bd->lead_pad;
            } else {
                // Tab over 0-7, L = 3, R = 5: a yank takes 3 spaces; a delete keeps 3 cells before
                // and 2 after.
                bd->lead_pad = R - L + 1;
                if (for_delete && op->op_kind != OPKIND_SHIFT_LEFT) {
                    bd->lead_pad = bd->first_char_cells - (vcol - L);
                    bd->tail_pad = vcol - R - 1;
                }
            }
            end = start;
        } else {
            char_u *before = p;
            int rv = vcol;
            while (rv <= R && *p != 0) {
                before = p;
                last_cells = win_char_wrap_cells(rv, nullptr, p, current_window);
                rv += last_cells;
                ++p;
            }
            bd->right_reach_vcol = rv;
            end = p;
            if (rv <= R && (!for_delete || op->op_kind == OPKIND_BLOCK_APPEND || op->op_kind == OPKIND_REPLACE)) {
                bd->line_short = 1;
                bd->tail_pad = ((op->op_kind == OPKIND_BLOCK_APPEND || normal_state.op_virtual_edit == 1)
                                             ? R - rv + op->inclusive : 0);
            } else if (rv > R) {
                bd->tail_pad = rv - R - 1;
                // Tab over 2-7 with R = 4: 3 cells lie past R, so a yank drops the Tab and pads 6
                // - 3 = 3 spaces.
                if (!for_delete && bd->tail_pad != 0) {
                    bd->tail_pad = last_cells - bd->tail_pad;
                    if (end > start)
                        end = before;
                }
            }
        }
        bd->last_char_cells = last_cells;
        // Step back so that the character cut by L is part of the deleted text.
        if (for_delete && bd->lead_pad != 0 && start > line && vcol != L) {
            start = prev;
            if (bd->in_one_char)
                end = start + 1;
        }
        bd->text_len = static_cast<int32_t>(end - start);
    }
    bd->text_col = static_cast<int32_t>(start - line);
    bd->text_start = start;
}
