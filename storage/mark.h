// Marks, the jump list and the change list: setting and looking up marks
// by name, moving in the lists, and keeping every stored position valid
// when lines come and go.
#pragma once

#include "storage.h"

struct excmd_arg_rec;
struct window_rec;

constexpr int FILE_MARK_COUNT = 36;          // A-Z then 0-9
constexpr int JUMP_LIST_SIZE = 100;

// The file marks belong to no buffer or window: editor-wide, read and
// written by the mark commands, the jumps and the info file.
// mark_pos_copy and saved_cursor are the positions the mark lookups hand
// back by pointer; they must outlive the call, so they are not locals.
extern filemark_rec file_marks[FILE_MARK_COUNT];
extern pos_rec mark_pos_copy;
extern pos_rec saved_cursor;
// Result of the lookups: the cursor was already put into another buffer.
// A constant address, not state.
extern pos_rec *const mark_jumped;

int mark_set_at_cursor(int name);
int mark_set_by_name(int name, int fnum, const pos_rec *pos);
// Remembers the cursor as the context mark and appends it to the jump list.
void mark_save_context(void);
void mark_restore_prev_context(void);
// CTRL-O (count < 0) and CTRL-I: a position, NULL or mark_jumped.
pos_rec *jumplist_move(int count);
void jumplist_cleanup(void);
// g; (count < 0) and g,: a position or NULL.
pos_rec *changelist_move(int count);
pos_rec *mark_lookup(int name, int may_change_file);
pos_rec *mark_get_pos(int name, int may_change_file, int *fnum);
// OK, or FAIL after E78, E20 or E19 (silent for a failed change of file).
int mark_validate(const pos_rec *pos);
pos_rec *mark_next_lowercase(int dir, int linewise, const pos_rec *pos);
// Gives fm, a mark naming a file by name, the number of the buffer for it
// (made when there is none); owner: the window whose jump list holds fm,
// NULL for a file mark.
void filemark_resolve_buffer(filemark_rec *fm, window_rec *owner);
void filemarks_connect_buffer(buffer_rec *buf);
void marks_clear_buffer(buffer_rec *buf);
// Lines line1..line2 move by amount (MAXLNUM: they were deleted); lines
// below line2 move by amount_after.
void mark_shift_lines(linenr_t line1, linenr_t line2, linenr_t amount, linenr_t amount_after);
// mark_shift_lines for the positions only (marks, list entries, signs,
// cursors and top lines), not the folds and diff blocks: for lines whose
// positions go to other lines that the edit makes, while the folds and
// blocks see the lines inserted and deleted.
void mark_shift_positions(linenr_t line1, linenr_t line2, linenr_t amount, linenr_t amount_after);
// Lines line1..line2 were copied below line dest (not inside them) and are
// about to be deleted; the buffer now has last_line lines (only checked).
// Every position and fold on the moved lines goes to the copies, those
// between the two places move by the count, the rest stay (also a position
// kept past the last line). The diff blocks are left to the
// caller, which shifts them for the copies and for the deletion.
void mark_move_lines(linenr_t line1, linenr_t line2, linenr_t dest, linenr_t last_line);
void mark_shift_columns(linenr_t lnum, colnr_t from_col, linenr_t line_amount, int col_amount);
// Gives the new window `to` a copy of the jump list of `from`.
void jumplist_copy(window_rec *from, window_rec *to);
void jumplist_free(window_rec *wp);
void mark_store_last_cursor(window_rec *wp);
// Edits buffer fnum in the current window (line 0: where it was left).
// opts: 1 set the context mark, 2 number 0 is the alternate file, 4 'switchbuf'.
int buf_edit_by_number(int fnum, linenr_t lnum, int opts, int force);

// The listings and :delmarks.
char_u *mark_line_text(int lead_len, const pos_rec *pos);
char_u *mark_text_for_listing(int lead_len, filemark_rec *fm);
void ex_marks(excmd_arg_rec *eap);
void ex_delmarks(excmd_arg_rec *eap);
void ex_jumps(excmd_arg_rec *eap);
void ex_changes(excmd_arg_rec *eap);
