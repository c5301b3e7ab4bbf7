// The command-line editor, its display, its history, Ex-mode line input
// and the command-line window.
#pragma once

#include <cstdio>

#include "core.h"
#include "excmd.h"

// The state of the command-line subsystem shared by every nesting level:
// the window, the histories, incremental search, completion and the lines
// kept for repeating. It is not in cmdline_state_rec because that record
// is one level of a nested command line, saved and restored whole around
// input() and the like; these values must live through that.
struct cmdline_global_state_rec {
    int16_t cmdwin_type = 0; // non-zero in the command-line window

    // ---- The editor ----
    cmdline_state_rec cmdline_saved_state{}; // the enclosing one
    int32_t cmdline_new_cursor = -1;         // set by setcmdpos(); -1 none
    int16_t cmdline_masked = 0;              // above 0: shown as "*"
    int16_t cmdline_hkmap = 0, cmdline_fkmap = 0;
    int16_t scrollbar_input_blocked = 0;
    int16_t cmdline_last_first_char = ':'; // the type of the line edited last

    // ---- Ex-mode input ----
    int16_t ex_indent_kept = 0; // "^ CTRL-D": no indent for this line only

    // ---- Histories ----
    hist_entry_rec *hist_lists[HIST_TYPE_COUNT] = {};
    int32_t hist_newest[HIST_TYPE_COUNT] = {-1, -1, -1, -1, -1};
    int32_t hist_counter[HIST_TYPE_COUNT] = {};
    int32_t hist_length = 0;
    int32_t hist_search_map_tick = -1;
    // Reading the info file: above 0 for a forced read (the lines read go
    // in front of the ones typed).
    int16_t infofile_hist_add_at_front = 0;

    // ---- Incremental search ----
    // While an incremental-search match is shown: the flag, the lines of
    // the match after the cursor line and its end column (for drawing it).
    int16_t incsearch_shown = 0;
    linenr_t incsearch_match_lines = 0;
    colnr_t incsearch_match_endcol = 0;

    // ---- Completion ----
    int32_t expand_match_index = -1;    // the match shown; -1 the typed text
    char_u *expand_orig_text = nullptr; // the text as typed
    int16_t cmdline_show_tail = 0;      // matches are listed by their last component

    // The last command line typed and executed (the ":" register), the one
    // typed and not yet done, and the line kept for repeating the ":"
    // operator.
    char_u *cmdline_last_executed = nullptr;
    char_u *cmdline_last_pending = nullptr;
    char_u *cmdline_repeat_copy = nullptr;
};
extern cmdline_global_state_rec cmdline_global_state;
// Frees the histories and the kept lines, then puts every member of
// cmdline_global_state back to its start-up value (for a clean start; the
// saved enclosing line is dropped without freeing, as it is only a copy).
void cmdline_global_state_reset(void);

// ---- The editor ----
extern cmdline_state_rec cmdline_state; // the line being edited

// Reads and edits one command line; a new string, or NULL when abandoned.
// first_char: ':', '/', '?', '=', '>', '@', 0, or -1 (0, and a typed
// CTRL-C keeps the interrupt set).
char_u *cmdline_edit_loop(int first_char, int indent, int32_t count);
// input() and the other prompts that nest a whole command line.
char_u *cmdline_get_input(int first_char, int prompt_attr, int complete_kind,
                          const char_u *complete_arg, const char_u *prompt);
// The line getter of typed Ex command lines.
char_u *cmdline_typed_line_getter(int prompt, void *cookie, int indent);
// Bracketing a nested command line.
void cmdline_state_save(cmdline_state_rec *record);
void cmdline_state_restore(cmdline_state_rec *record);
cmdline_state_rec *cmdline_state_push(void);
void cmdline_state_restore_free(cmdline_state_rec *record);
// The innermost line being edited in Command-line mode, or NULL.
cmdline_state_rec *cmdline_current_state(void);
// Back ends of getcmdline(), getcmdpos(), setcmdpos() and getcmdtype().
char_u *cmdline_get_text_copy(void);
int cmdline_get_cursor_pos(void);
int cmdline_set_new_pos(int pos);
int cmdline_get_type_char(void);
int cmdline_in_replace_mode(void);
int cmdline_cursor_at_end(void);
// Makes the text of the line one string again after keys were typed into
// a gap (see cmdline_state_rec); nothing when there is no gap.
void cmdline_close_gap(cmdline_state_rec *st);
// The byte at offset i of the line being edited, a gap skipped.
static inline char_u cmdline_byte_at(const cmdline_state_rec *st, int32_t i)
{
    return st->text[st->gap > 0 && i >= st->gap_at ? i + st->gap : i];
}
// Inserting and deleting at the cursor.
int cmdline_put_text(const char_u *text, int len, int redraw);
void cmdline_delete_to(int offset);
void cmdline_insert_text(int literally, const char_u *text);
int cmdline_paste_register(int name, int literally);
int cmdline_check_abbr(int key);

// ---- Display ----
void cmdline_screen_row(void);
void cmdline_prompt_start_col(void);
// The largest cursor column: a cursor moves over the whole line, also past
// the end of the screen (a line longer than the screen is then shown a
// screenful of rows around the cursor), so that keys act where the cursor
// is shown and go in in the order typed.
long cmdline_cursor_col_limit(void);
// Recomputes cursor_col for the cursor's byte.
void cmdline_set_cursor_col(void);
void cmdline_draw_prompt(void);
void cmdline_draw_text(int start, int n);
void cmdline_draw(void);
// cmdline_draw() after a text was put in whole (a history entry, the
// matches of a completion): the text is not typed, so the cursor stays
// at its end, also past the end of the screen.
void cmdline_draw_put_text(void);
void cmdline_redraw(void);
// Places the screen cursor; a line that does not fit on the whole screen
// is first drawn again, the screenful of its rows that holds the cursor
// (nothing is done for it while the bytes of a register put wait).
void cmdline_place_cursor(void);
// The same, drawing a long line also while such bytes wait: the line as
// it ends.
void cmdline_place_cursor_now(void);
// 1 when the line is longer than the screen and the bytes of a register
// put wait: its screenful is drawn when they are in, by the cursor's
// placing.
int cmdline_draw_deferred(void);
// The row of the line shown on the first command-line row: above 0 only
// while a line longer than the screen shows a later part.
int cmdline_first_row_shown(void);
// 1 when the cursor lies past the last row of the screen where the line's
// output stopped at a full screen (the screen shows only the line's
// start): nothing typed there is drawn.
int cmdline_cursor_off_screen(void);
void cmdline_goto_start(int clear);
void cmdline_show_pending(int c, int shift);
void cmdline_hide_pending(void);
// The byte of the line at the cursor plus offset (Farsi input).
void cmd_pchar(int c, int offset);
int cmdline_char_at(int offset);

// ---- Ex-mode input and the command-line window ----
// The typed line of plain Ex mode after the prompt character, without its
// line end; NULL after an interrupt. With waiting_only the keys are those
// waiting to be read (batch Ex mode, where nothing is typed): the line
// also ends where they end.
char_u *ex_mode_read_typed_line(int prompt, int indent, int waiting_only);
// Opens the command-line window; the key the editor must handle next.
int cmdwin_open(void);
// The lines of an inline "<<" script up to its end marker, or NULL.
char_u *heredoc_read_lines(excmd_arg_rec *eap, const char_u *text);

// ---- Histories ----
extern const char *const hist_names[HIST_TYPE_COUNT];

int hist_type_of_char(int c);
int hist_type_by_name(const char_u *name);
// Sizes every ring to 'history'; the new length.
int hist_resize(void);
// Adds a line (type 1: search patterns, with its separator).
void hist_add_entry(int type, int from_mapping, int separator, const char_u *text);
int hist_find_and_move(int type, const char_u *text, int move);
int hist_newest_number(int type);
int hist_slot_of(int type, int n);
const char_u *hist_get_entry(int type, int n);
int hist_clear_type(int type);
void hist_clear_all_of(int type);
int hist_delete_matching(int type, const char_u *pattern);
int hist_delete_index(int type, int n);
// After 'key' was set by a command line: the value leaves every copy of it.
void hist_drop_key_setting(void);
// An optional number, optionally ",number"; FALSE for a "," without one.
int list_range_parse(char_u **text, int32_t *first, int32_t *last);
void ex_history(excmd_arg_rec *eap);
// The histories in the info file: the sections written, and reading in
// three steps (make room for wanted lines, each history line, then the
// merge into the rings; see infofile_hist_add_at_front).
void hist_infofile_write(FILE *fd);
void hist_infofile_begin_read(int wanted);
void hist_infofile_read_line(const char_u *line);
void hist_infofile_merge(void);

// Grows the text buffer for a text of n bytes, keeping the text; 0 when
// that fails (the old buffer stays).
int cmdline_grow_buffer(int64_t n);

// ---- The wild menu and incremental search ----
// Takes the wild menu off the screen (the status line or row it used).
void cmdline_wildmenu_remove(void);
// With 'wildmenu' while file names or commands are completed: <Down> goes
// into the directory completed and <Up> to its parent, editing the line;
// the key to handle instead ('wildchar' to list the directory), or c.
int cmdline_wildmenu_dir_key(int c, expand_rec *xp);
// With 'wildmenu' while menu names are completed: Enter after a "." (a
// menu, not an item) becomes <Down>. Returns the key to use.
int cmdline_wildmenu_menu_enter(int c, const expand_rec *xp);
// With 'wildmenu' while menu names are completed: <Down> after a "."
// lists the submenu, <Up> goes back to the parent menu's items; both
// become 'wildchar'. Returns the key to use.
int cmdline_wildmenu_menu_key(int c, expand_rec *xp);

// The state of incremental search during one search line: whether it moved
// the view, whether a search waits for typed keys to stop, the view before
// it and the pattern searched for last.
struct incsearch_rec {
    int16_t done, deferred;
    pos_rec saved_cursor;
    colnr_t saved_wanted_col, saved_leftcol;
    linenr_t saved_topline, saved_botline;
    int16_t saved_topfill;
    char_u *last_text;
};
// At the start of a line: remembers the view.
void incsearch_begin(incsearch_rec *is);
// After a key: searches for the changed pattern when 'incsearch' applies
// and no more keys are waiting.
void incsearch_after_key(incsearch_rec *is, int32_t count);
// CTRL-L: the character after the match shown (0: none, nothing to add),
// -1 when incremental search does not apply.
int incsearch_ctrl_l(incsearch_rec *is);
// At the end of the line: the view goes back to where it was.
void incsearch_end(incsearch_rec *is);

// ---- Completion ----
void expand_rec_init(expand_rec *xp);
// Frees the matches (no completion active afterwards).
void expand_cleanup(expand_rec *xp);
// Works out what is completed at the cursor.
void cmdline_set_expand_context(expand_rec *xp);
// One completion step (an XMODE_ mode, XOPT_ options); 0 when there is
// nothing to complete (the key is then typed as a character).
int cmdline_complete_step(int mode, int options, expand_rec *xp);
// The expansion engine: a new string for the mode, or NULL. It takes over
// orig (the text as typed).
char_u *expand_one_result(expand_rec *xp, char_u *text, char_u *orig, int options, int mode);
// All matches of the text from the completion start to the byte column
// col: -2 after the bell or when no pattern could be made, 0 when nothing
// is completed here, -1 otherwise.
int compl_find_matches(int col, char_u ***matches, int *count, char_u *text, expand_rec *xp);
// Lists the matches (or shows the wild menu); -1 when listed, else 0 or -2
// as above.
int cmdline_show_matches(int wildmenu, expand_rec *xp);
// The pattern for len typed bytes of the kind, newly allocated.
char_u *compl_text_to_pattern(int len, int kind, const char_u *text);
// globpath(): the pattern expanded in every directory of a comma list, one
// name a line; NULL when nothing matched.
char_u *path_list_glob(const char_u *pattern, const char_u *path_list);
// The part of a match after the last unescaped separator.
char_u *compl_match_display_tail(char_u *match);
