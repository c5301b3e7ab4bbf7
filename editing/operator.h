// The operators: delete, change, replace and case, yank and put, and the
// state the pending-operator executor keeps for Visual repetition.
#pragma once

#include "editing.h"

// The pending-operator executor's state.
struct operator_state_rec {
    // The last operated Visual area (for reselection) and the one "." repeats.
    int16_t resel_visual_mode = 0;
    colnr_t resel_visual_vcol = 0;
    int32_t resel_visual_line_count = 0;
    int16_t redo_visual_mode = 0;
    colnr_t redo_visual_vcol = 0;
    int32_t redo_visual_line_count = 0;
    int32_t redo_visual_count = 0;
    int16_t bang_redo_pending = 0;
    int16_t visual_mouse_drag = 0;
};
extern operator_state_rec operator_state;

// Puts every member of operator_state back to its start-up value (it owns
// nothing): for a clean start.
void operator_state_reset(void);

// Stuffs ":" and the range of the operator (and "!" with the program of
// = and gq) for the Ex-range, filter, reindent and format operators.
void op_colon_command(oparg_rec *oap);
// CTRL-A (command 1) and CTRL-X (24): adds to or subtracts amount from
// the number or letter at or after the cursor; FALSE after a bell.
int add_to_number(int command, uint32_t amount);
// g@: calls 'operatorfunc' with "char", "line" or "block".
void op_call_operatorfunc(oparg_rec *oap);

// Delete, change, replace and case.
int op_delete_range(oparg_rec *oap);
int op_change_text(oparg_rec *oap);
int op_replace_chars(int c, oparg_rec *oap);
void op_change_case(oparg_rec *oap);
// Changes the case of the character at pos by the operator kind; TRUE when
// it changed.
int case_change_char(int kind, pos_rec *pos);

// I and A on a Visual block: Insert mode on the first line, then the typed
// text into the other lines of the block.
void op_block_insert(oparg_rec *oap, int32_t count);
struct block_line_rec;
void block_insert_text(int is_insert, block_line_rec *bd, const char_u *text, oparg_rec *oap);

// Yank and put.
// Flags of op_put_register.
constexpr int PUT_FIXINDENT = 0x01;   // the put lines take the cursor line's indent
constexpr int PUT_CURSEND = 0x02;     // the cursor ends after the put text
constexpr int PUT_CURSLINE = 0x04;    // the cursor ends on the last put line's first non-blank
constexpr int PUT_LINE = 0x08;        // put line-wise whatever the register
constexpr int PUT_LINE_SPLIT = 0x10;  // split the cursor line before a line-wise put
constexpr int PUT_LINE_FORWARD = 0x20;// put after the last Visual area
int op_yank_range(oparg_rec *oap, int for_deletion, int show_message);
void op_put_register(int name, int direction, int flags, int32_t count);
// Moves the cursor back onto the last character when it stands on the end
// of its line.
void cursor_fix_line_end(void);

// Shift, join, format.
// "<" and ">": the lines of the operator (or the text of its block) move
// amount times 'shiftwidth'; the cursor goes to the first line when
// cursor_to_top is set, else to the last.
void op_shift_range(oparg_rec *oap, int cursor_to_top, int amount);
// The message of a shift when more lines than 'report' were shifted:
// "%ld lines >ed %d times" and its forms; the lines refused are not
// counted.
void shift_report(int right, linenr_t shifted, int amount);
// Shifts the cursor line's indent by amount steps, to a multiple of
// 'shiftwidth' with to_multiple. FALSE when the line was refused (an
// indent too wide, E340; out of memory; CTRL-C) and stays as it was.
int shift_line_indent(int left, int to_multiple, int amount);
// Shifts the part of the cursor line in the operator's block; FALSE when
// the line was refused as shift_line_indent refuses one.
int shift_block_line(int amount, oparg_rec *oap);
// Join: J and gJ (add_spaces 0), ":join", and the joins of "gq".
// Joins count lines (at least 2) from the cursor line into one, saving them
// for undo first with save_undo; FAIL when no line was joined.
int op_join_lines(int32_t count, int add_spaces, int save_undo);
// Joins the cursor line with the next (nothing saved for undo); FAIL on
// the last line or out of memory.
int join_with_next(int add_spaces);
// "gq" (restore_cursor 0) and "gw" (1): formats the lines into paragraphs.
void op_format_lines(oparg_rec *oap, int restore_cursor);
// "gq" with 'formatexpr'.
void op_format_with_expr(oparg_rec *oap);
// Evaluates 'formatexpr' with v:lnum, v:count and v:char; its number.
int formatexpr_call(linenr_t lnum, int32_t count, int ch);
// Formats count lines from the cursor line (-1: to the paragraph's end).
void format_paragraph_lines(int32_t count);
// TRUE when a paragraph starts at lnum (for auto-formatting).
int paragraph_starts_at(linenr_t lnum);
