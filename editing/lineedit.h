// Indent and line-editing primitives: the indent of a line, and bytes and
// lines inserted or deleted at the cursor.
#pragma once

#include "core.h"

// Flags of indent_set_cursor_line.
constexpr int INDENT_CHANGED = 1;   // report the change to the change tracking
constexpr int INDENT_INSERT = 2;    // put the indent in front of the whole old line
constexpr int INDENT_UNDO = 4;      // save the line for undo first

// The line-editing state.
struct lineedit_state_rec {
    // Autoindent state set by the line opener and the change operator and
    // used by Insert mode.
    int16_t ai_indent_pending = 0;    // autoindent was applied to the cursor line
    colnr_t ai_indent_col = 0;        // the column where it ends
    int16_t comment_end_pending = 0;
    int16_t si_indent_done = 0;
    int16_t si_may_indent = 0;        // a line-wise change may smart-indent
    int16_t si_may_indent_back = 0;

    // Virtual Replace: the buffer's line count when it began, and the lines
    // from the insert's start on that were saved for undo.
    linenr_t vr_orig_line_count = 0;
    linenr_t vr_changed_line_count = 0;
};
extern lineedit_state_rec lineedit_state;

// Puts every member of lineedit_state back to its start-up value (it owns
// nothing): for a clean start.
void lineedit_state_reset(void);

// The widest indent a line gets: half the Number's range, so that the
// screen columns of the text after it stay within a Number.
constexpr int INDENT_MAX = 0x3FFFFFFF;

// The indent of a text in screen columns (leading spaces and tabs); an
// indent of MAXCOL columns or more is MAXCOL, too wide to count.
int indent_of_text(int tabstop, const char_u *text);
int indent_of_cursor_line(void);
int indent_of_line(linenr_t lnum);
// TRUE, after "E340", when a line cannot have an indent that wide: an
// indent worked out from one wider than INDENT_MAX (or too wide to count)
// is not known either, so its line is left as it is.
int indent_too_wide(int64_t indent);
// The columns of one shift: 'shiftwidth', or 'tabstop' when it is 0.
int indent_shift_width(void);
// Sets the cursor line's indent to size columns (below 0: none); TRUE
// when it changed, FALSE (after E340) for a size beyond INDENT_MAX.
int indent_set_cursor_line(int64_t size, int flags);
// Gives the cursor line an indent of size columns copied from src as far
// as it goes; FALSE when out of memory or the size is beyond INDENT_MAX.
int indent_copy_from_text(int size, const char_u *src);

// The screen column where the text of a numbered-list item on line lnum
// starts ('formatlistpat'), -1 when the line is no such item.
int indent_of_list_item(linenr_t lnum);
// TRUE when the text starts with a word of 'cinwords'.
int cin_starts_with_cinword(const char_u *text);

// Inserts one byte at the cursor as typed (Replace modes overwrite). The
// cursor moves past it, except in reverse insertion (plain Insert mode with
// 'revins').
void line_insert_char_at_cursor(int c);
void line_insert_bytes_at_cursor(const char_u *s);
void line_insert_bytes_len_at_cursor(int len, const char_u *s);
// Inserts a string at the cursor in one replacement; its length, 0 when
// nothing was inserted.
int line_insert_str_at_cursor(const char_u *s);
// Deletes count bytes at the cursor; with fixpos the cursor stays on a
// character. 0 when there is nothing to delete or no memory.
int line_delete_bytes_at_cursor(int32_t count, int fixpos);
int line_delete_char_at_cursor(int fixpos);
// Cuts the cursor line at the cursor.
int line_truncate_at_cursor(int fixpos);
// Deletes up to count lines at the cursor line. With LINES_SAVE_UNDO they
// are saved for undo first, in pieces as they go, looking for CTRL-C
// between two pieces; with LINES_STOPPABLE too an interrupt stops the
// delete there, the lines deleted so far staying deleted.
constexpr int LINES_SAVE_UNDO = 1, LINES_STOPPABLE = 2;
void lines_delete_at_cursor(int32_t count, int flags);
// Joins the cursor line and the next one as they are (nothing inserted,
// nothing saved for undo); the cursor goes to the join.
int line_join_next_raw(void);
// The byte under the cursor (0 at the end of the line).
int char_under_cursor(void);
// Stores a byte at the cursor; the caller reports the change.
void put_char_under_cursor(int c);

// Flags of line_open_new.
constexpr int OPEN_DEL_SPACES = 1;   // drop the blanks at the start of the moved text
constexpr int OPEN_DO_COMMENTS = 2;  // repeat the comment leader
constexpr int OPEN_KEEP_TRAIL = 4;   // keep trailing blanks of the cut line
constexpr int OPEN_MARK_FIX = 8;     // marks in the moved text move with it

// Opens a new line below (dir 1) or above (dir -1) the cursor line; in
// Insert mode the text after the cursor moves to it. The cursor ends on the
// new line after its indent and leader. second_line_indent is the indent
// used when the cursor line has none. FALSE when out of memory.
int line_open_new(int dir, int flags, int second_line_indent);
// The bytes of the comment leader at the start of line (blanks, leaders
// and the blanks after them), 0 when none; *flags (when given) points to
// the 'comments' entry that matched.
int comment_leader_length(const char_u *line, char_u **flags, int above);
// Typing c, the last character of a three-part comment's end, right after
// the middle leader of an opened line: the middle leader becomes the end
// less c (c is inserted next as usual).
void comment_end_complete(int c);
