// Insert mode.
#pragma once

#include "core.h"

// The Replace stack: the bytes Replace mode overwrote, for Backspace. A 0
// marks the start of one typed character's entry.
// Saves a byte; FALSE when the stack could not grow (nothing saved).
int replace_stack_push(int c);
// Makes room for n more bytes; FALSE (and the out-of-memory message) when
// the stack cannot grow.
int replace_stack_room(uint32_t n);
// Makes the next pushes go below the n top bytes (the entries of a word
// that a line break moves); 0 ends that.
void replace_stack_set_keep(int n);
// The top byte, -1 when empty.
int replace_stack_pop(void);
// Removes the n-th separating 0 from the top, joining two entries.
void replace_stack_join(int n);
// Pops bytes down to the next 0 and inserts them before the cursor.
void replace_stack_pop_insert(void);
void replace_stack_clear(void);
// Backspace in Replace mode: puts back what the last typed character
// overwrote, or deletes it when it was appended.
void replace_stack_backspace(void);

// The Insert-mode state.
struct insert_state_rec {
    // Where the current insert began.
    pos_rec insert_start = {};

    // The keys of the last insert as they stand in the redo buffer: the command
    // and its count in the first last_inserted_prefix_len bytes, the typed keys,
    // then the Esc that ended it.
    char_u *last_inserted_text = nullptr;
    int32_t last_inserted_prefix_len = 0;
    // Set by ":stopinsert": Insert mode ends before it reads the next key.
    int16_t stop_insert_requested = 0;
    // The cursor moved in Insert mode without typing (cursor keys, mouse,
    // CTRL-G j): the next typed key closes the undo step.
    int16_t insert_moved_by_key = 0;
    // The line whose bad word at the cursor was not marked while typing (the
    // screen sets it); it is drawn again when the insert ends or the cursor
    // moves. 0: none.
    linenr_t spell_deferred_line = 0;
    // Typing may still re-indent the cursor line ('cinkeys', 'indentkeys').
    int16_t insert_reindent_allowed = 0;
    // Indent kept by ^ CTRL-D for the next line.
    int insert_saved_indent = 0;
};
extern insert_state_rec insert_state;

// Frees the keys of the last insert and puts every member of insert_state
// back to its start-up value.
void insert_state_reset(void);
// A new copy of the typed keys of the last insert (the "." register),
// NULL when there was none.
char_u *insert_last_text_copy(void);
void insert_redraw_spell_line(void);
// A handler moved the cursor without typing: the insert so far is done
// (end_pos: where it ended, null for the cursor).
void insert_cursor_moved(pos_rec *end_pos);

// A character shown at the cursor while more keys are awaited ('^' after
// CTRL-V, '?' after CTRL-K, '"' after CTRL-R), in the SpecialKey colour when
// highlight is TRUE; hiding it puts the covered cell back.
void insert_show_pending_char(int c, int highlight);
void insert_hide_pending_char(void);

// The "$" that marks where a change ends ('cpoptions' "$"): shown over
// byte column col of the cursor line; while it shows, redrawing the cursor
// line stops at the cursor. Hiding it redraws the line.
void change_end_show_dollar(colnr_t col);
void change_end_hide_dollar(void);

// The character typed after CTRL-V (1..255, or a key), or CTRL-C when an
// interrupt was pending.
int insert_read_char_code(void);

// Sets (kind 1), increases (2) or decreases (3) the indent of the cursor
// line; the cursor keeps its place in the text.
void insert_adjust_indent(int kind, int amount);
// Whether reverse insertion applies: the mode is plain Insert (not Replace
// or Virtual Replace, not Normal) and 'revins' is set.
int insert_revins_active(void);
// Called before a key changes text; FALSE when the cursor line could not
// be saved for undo (the key then does nothing).
int insert_prepare_change(void);
// Before Insert or Replace mode starts on a virtual offset: the gap up to
// the cursor's screen column becomes real spaces, saved for undo first.
// FALSE when the save failed or CTRL-C stopped the padding (nothing
// changed).
int insert_pad_to_cursor(void);
// Enter typed in Insert mode; TRUE when the line could not be opened.
int insert_key_enter(int key);
// Backspaces to byte column col (Replace mode puts back what it overwrote).
void insert_backspace_to_col(colnr_t col);

// Formatting while typing. Flags of format_line_while_typing:
constexpr int INSCHAR_FORMAT = 1;        // formatting existing text, not typing
constexpr int INSCHAR_DO_COMMENTS = 2;   // repeat comment leaders on new lines
constexpr int INSCHAR_COM_LIST = 4;      // the second-line indent also with a leader
// Breaks the cursor line at blanks as long as it is wider than tw; c is the
// character about to be typed (0 when formatting).
void format_line_while_typing(int tw, int second_indent, int flags, int format_only, int c);
// Re-formats the paragraph after a change when 'formatoptions' has 'a'.
void format_auto_paragraph(int trailing_blank, int previous_line);
// Removes the blank auto-format added at the end of the line, once text
// follows it or the insert ends.
void format_remove_added_space(int end_of_insert);
// A vertical / the bottom scroll bar moved while inserting.
void insert_vscrollbar_moved(void);
void insert_hscrollbar_moved(void);

// The rest of the cursor line after the cursor waits on a line of its own
// below it while keys that act before the cursor type much text in front
// of it (an insert repeated for a count, a paste): each key would move the
// whole rest once more. The keys of a paste of len bytes are about to be
// typed at the cursor in Insert mode: the rest is set aside when it is
// long. insert_unpark_rest joins it back (the cursor stays where it is); a
// deadly signal that came meanwhile ends the editor then.
void insert_park_for_paste(size_t len);
int insert_rest_parked(void);
// TRUE when the rest of the cursor line of the current buffer waits on the
// line below it: a line opened now gets it in the end, as if it had moved
// along at once (with 'autoindent' or 'textwidth' it is set aside only
// when it does not start with a blank).
int insert_rest_parked_below(void);
void insert_unpark_rest(void);
