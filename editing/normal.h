// The Normal-mode dispatcher, its command table and handlers, the operator
// table and the routines the commands share.
#pragma once

#include "display.h"
#include "editing.h"

// Flag bits of the Normal-command table.
constexpr int NFLAG_CHAR_ARG = 0x001;
constexpr int NFLAG_CHAR_ARG_NO_OP = 0x002;
constexpr int NFLAG_CHAR_ARG_ALWAYS = 0x004;
constexpr int NFLAG_LANG = 0x008;
constexpr int NFLAG_SHIFT_SELECT = 0x010;
constexpr int NFLAG_SHIFT_MOD_SELECT = 0x020;
constexpr int NFLAG_STOP_SELECT = 0x040;
constexpr int NFLAG_RIGHTLEFT = 0x080;
constexpr int NFLAG_KEEP_REGISTER = 0x100;
constexpr int NFLAG_NOT_WHEN_LOCKED = 0x200;

constexpr int NORMAL_CMD_ROWS = 186;
extern const normal_cmd_entry_rec normal_cmd_table[NORMAL_CMD_ROWS];

// The Normal-mode state: pending operator and restart, Visual mode, the
// scroll binding and the "$" of a change.
struct normal_state_rec {
    int16_t op_pending = 0;            // an operator waits for its motion
    int16_t insert_restart_cmd = 0;    // 'i', 'a', 'R', 'V' or 0
    int32_t count_before_op_saved = 0;
    // Set while the first key of a command is read with no count, register,
    // operator or Visual area before it: a key that starts something new may
    // act here without cancelling anything.
    int16_t normal_awaiting_command = 0;
    int16_t insert_restart_mapped_len = 0;
    int16_t select_restore_pending = 0;
    int16_t cursorhold_done = 0;
    int16_t op_virtual_edit = 2;       // 0 no, 1 yes, 2 use 'virtualedit'

    // Visual mode.
    int16_t visual_active = 0;
    int16_t visual_select = 0;         // Select mode
    int16_t visual_mode_char = 0;      // 'v', 'V' or CTRL-V
    pos_rec visual_start = {};         // the other end of the Visual area
    int16_t visual_redo_busy = 0;      // a Visual operation is being repeated
    int16_t visual_reselect = 0;       // the next Visual command reselects

    int16_t scrollbind_synced = 0;
    colnr_t dollar_col = 0;            // screen column of the "$" of a change, 0: none
};
extern normal_state_rec normal_state;

// Puts every member of normal_state back to its start-up value (it owns
// nothing): for a clean start.
void normal_state_reset(void);

// Fills the Normal-command index; before the first Normal command.
void normal_cmd_index_build(void);
// The table row of a key, -1 when it has no command.
int normal_cmd_find(int key);
// Reads and executes one Normal-mode command.
void normal_execute_command(int toplevel, oparg_rec *oap);

// ---- Support routines ----
void oparg_cancel(oparg_rec *oap);
void oparg_cancel_beep(oparg_rec *oap);
int oparg_cancel_if_pending(oparg_rec *oap);
int oparg_cancel_if_pending_or_visual(oparg_rec *oap);
// The poll of a command's count loop: CTRL-C and the deadly signals are
// looked at every 200 calls; TRUE when the loop is to stop.
int normal_count_interrupted(void);
void normal_redo_prepare(int regname, int32_t count, int c1, int c2, int c3, int c4, int c5);
void normal_redo_prepare_cmd(cmdarg_rec *cap);
void visual_mode_end(void);
void visual_abort(void);
void visual_abort_clear_reselect(void);
void visual_warn_no_highlight(void);
// The keyword (or string) under or after the cursor: its length and a
// pointer into the line in *text, or 0 after E348/E349.
int word_under_cursor(int find_flags, char_u **text);
int word_at_position(linenr_t lnum, colnr_t col, int find_flags, char_u **text, window_rec *wp);
void normal_unshift_key(cmdarg_rec *cap);
// The show-command area.
int showcmd_add_char(int key);
void showcmd_add_char_place(int key);
void showcmd_remove(int count);
void showcmd_visual_size(void);
void showcmd_push(void);
void showcmd_pop(void);
void showcmd_draw(void);
void scrollbind_check(int check);
void scrollbind_sync_others(int32_t topline_diff, int32_t leftcol_diff);
// Where the current window is a scroll-bound diff window: the other bound
// diff windows that no longer stand at the lines matching its top line
// (their own top line moved: a command ran in them, a resize, a fold
// change) are aligned with it again. TRUE when any was.
int scrollbind_align_diff_windows(void);

#include "editing/cursorcol.h"

// ---- Operators ----
constexpr int OPKIND_NONE = 0, OPKIND_DELETE = 1, OPKIND_YANK = 2, OPKIND_CHANGE = 3,
              OPKIND_SHIFT_LEFT = 4, OPKIND_SHIFT_RIGHT = 5, OPKIND_FILTER = 6,
              OPKIND_CASE_TOGGLE = 7, OPKIND_REINDENT = 8, OPKIND_FORMAT = 9, OPKIND_EX_RANGE = 10,
              OPKIND_CASE_UPPER = 11, OPKIND_CASE_LOWER = 12, OPKIND_JOIN = 13, OPKIND_JOIN_RAW = 14,
              OPKIND_ROT13 = 15, OPKIND_REPLACE = 16, OPKIND_BLOCK_INSERT = 17,
              OPKIND_BLOCK_APPEND = 18, OPKIND_FOLD_CREATE = 19, OPKIND_FOLD_OPEN = 20,
              OPKIND_FOLD_OPEN_ALL = 21, OPKIND_FOLD_CLOSE = 22, OPKIND_FOLD_CLOSE_ALL = 23,
              OPKIND_FOLD_DELETE = 24, OPKIND_FOLD_DELETE_ALL = 25, OPKIND_FORMAT_KEEP_CURSOR = 26,
              OPKIND_USER_FUNC = 27;
constexpr int OP_TABLE_ROWS = 28;

// The part of one line that a Visual block covers.
struct block_line_rec {
    int32_t lead_pad;
    int32_t tail_pad;
    int32_t text_len;
    char_u *text_start;
    int32_t text_col;
    int32_t left_reach_vcol;
    int32_t right_reach_vcol;
    int16_t line_short;
    int16_t to_line_end;
    int16_t in_one_char;
    int32_t pre_blank_cells;
    int32_t pre_blank_chars;
    int32_t last_char_cells;
    int32_t first_char_cells;
};

int op_kind_from_chars(int first, int second);
int op_is_linewise(int kind);
int op_first_char(int kind);
int op_second_char(int kind);
// Clears an operator record.
void oparg_clear(oparg_rec *oap);
void block_line_prepare(oparg_rec *op, block_line_rec *block, linenr_t lnum, int for_delete);

// Runs the pending operator once its motion is done (or on a Visual area).
void op_run_pending(int wanted_col, int clipboard_yank, cmdarg_rec *cap);

// ---- Handlers of the Normal-command table ----
void normal_unsupported_key(cmdarg_rec *cap);
void normal_add_to_number(cmdarg_rec *cap);
void normal_page_scroll(cmdarg_rec *cap);
void normal_escape(cmdarg_rec *cap);
void normal_half_page(cmdarg_rec *cap);
void normal_scroll_lines(cmdarg_rec *cap);
void normal_file_info(cmdarg_rec *cap);
void normal_backspace_key(cmdarg_rec *cap);
void normal_jump_newer(cmdarg_rec *cap);
void normal_move_down(cmdarg_rec *cap);
// Opens the folds at the cursor when 'foldopen' has the item (an FDO_ bit)
// or "all", the key was typed and no operator is pending.
void normal_open_folds_for(cmdarg_rec *cap, int item);
void normal_redraw_screen(cmdarg_rec *cap);
void normal_jump_older(cmdarg_rec *cap);
void normal_move_up(cmdarg_rec *cap);
void normal_visual_start(cmdarg_rec *cap);
void normal_redo(cmdarg_rec *cap);
void normal_ignore_key(cmdarg_rec *cap);
void normal_tag_pop(cmdarg_rec *cap);
void normal_window_cmd(cmdarg_rec *cap);
void normal_suspend(cmdarg_rec *cap);
void normal_ctrl_backslash(cmdarg_rec *cap);
void normal_keyword_command(cmdarg_rec *cap);
// The identifier under the cursor, or the Visual text of one line, for K
// and the tag keys; 0 when the command ends (the operator was cleared).
int normal_keyword_text(oparg_rec *oap, char_u **text, int *len);
void normal_alternate_file(cmdarg_rec *cap);
void normal_move_right(cmdarg_rec *cap);
void normal_operator(cmdarg_rec *cap);
void normal_register_prefix(cmdarg_rec *cap);
void normal_dollar(cmdarg_rec *cap);
void normal_percent(cmdarg_rec *cap);
void normal_repeat_subst(cmdarg_rec *cap);
void normal_goto_mark(cmdarg_rec *cap);
void normal_sentence(cmdarg_rec *cap);
void normal_char_search(cmdarg_rec *cap);
void normal_dot_repeat(cmdarg_rec *cap);
void normal_search_cmd(cmdarg_rec *cap);
void normal_line_begin(cmdarg_rec *cap);
void normal_colon(cmdarg_rec *cap);
void normal_execute_register(cmdarg_rec *cap);
void normal_insert_cmd(cmdarg_rec *cap);
void normal_word_back(cmdarg_rec *cap);
void normal_abbrev_op(cmdarg_rec *cap);
void normal_word_fwd(cmdarg_rec *cap);
void normal_goto_line(cmdarg_rec *cap);
void normal_screen_line(cmdarg_rec *cap);
void normal_join(cmdarg_rec *cap);
void normal_search_next(cmdarg_rec *cap);
void normal_open_line(cmdarg_rec *cap);
void normal_put(cmdarg_rec *cap);
void normal_enter_ex_mode(cmdarg_rec *cap);
void normal_replace_mode(cmdarg_rec *cap);
void normal_subst(cmdarg_rec *cap);
void normal_undo_line(cmdarg_rec *cap);
void normal_z_upper_prefix(cmdarg_rec *cap);
void normal_bracket(cmdarg_rec *cap);
// Selects the text object named by the second key (after "a" or "i").
void normal_text_object(cmdarg_rec *cap, int include);
// "K": runs 'keywordprg' on the word under the cursor or the Visual text,
// passed as one shell word.
void normal_keyword_program(cmdarg_rec *cap);
// The bracket motions after "[" or "]" (unmatched brackets, comments,
// conditionals, sections); FALSE for a key they do not know.
int normal_bracket_motion(cmdarg_rec *cap);
// The g commands g_ g0 g^ gm go ga gs; FALSE for another second key.
int normal_g_motion(cmdarg_rec *cap);
void normal_line_op_motion(cmdarg_rec *cap);
void normal_g_prefix(cmdarg_rec *cap);
void normal_move_left(cmdarg_rec *cap);
void normal_set_mark(cmdarg_rec *cap);
void normal_record(cmdarg_rec *cap);
void normal_replace_char(cmdarg_rec *cap);
void normal_undo(cmdarg_rec *cap);
void normal_z_prefix(cmdarg_rec *cap);
void normal_paragraph(cmdarg_rec *cap);
void normal_bar_column(cmdarg_rec *cap);
void normal_tilde(cmdarg_rec *cap);
void normal_mouse_wheel(cmdarg_rec *cap);
void normal_mouse_button(cmdarg_rec *cap);
void normal_no_op(cmdarg_rec *cap);
void normal_end_key(cmdarg_rec *cap);
void normal_home_key(cmdarg_rec *cap);
void normal_undo_key(cmdarg_rec *cap);
void normal_help_key(cmdarg_rec *cap);
void normal_select_key(cmdarg_rec *cap);
void normal_vscrollbar_key(cmdarg_rec *cap);
void normal_hscrollbar_key(cmdarg_rec *cap);
void normal_farsi_fkey(cmdarg_rec *cap);
void normal_cursor_hold(cmdarg_rec *cap);
// The g commands other than gg.
void normal_g_command(cmdarg_rec *cap);
// The g commands of the operators, put and ge gE; FALSE for other keys.
int normal_g_operator_command(cmdarg_rec *cap);

// Searches the declaration of the name's first len bytes (search option
// bits in flags): from the start of the function ("{" in column 0 above the
// cursor, and the lines above it up to a blank line) when local, else from
// line 1; the cursor moves.  FALSE when none (the cursor stays).
int search_declaration(int len, int local, int this_block, int flags, const char_u *name);

// Motions shared with other commands.
void normal_cursor_to_mark(cmdarg_rec *cap, int line_wise, pos_rec *pos);
void normal_undo_time(cmdarg_rec *cap, int forward);
// A count after 32-bit arithmetic on counts (a digit typed, two counts
// multiplied): the value itself when it is above 0, else 999999999.
int32_t normal_count_wrapped(uint32_t value);
void scroll_keep_cursor(int up, int32_t count);

// ---- Others' state the dispatcher reads ----

// Runs CTRL-] (or g ], g CTRL-], g }) for a window command.
void normal_run_keyword_cmd_for_window(int key, int second);
// TRUE when a Visual start of this kind starts Select mode.
int select_mode_wanted(int letter);
// Starts Insert mode again after a Normal command (CTRL-O).
int insert_mode_run(int cmd, int startln, int32_t count);
// Runs Insert mode for a Normal command, keeping a pending restart.
void insert_mode_invoke(cmdarg_rec *cap, int key, int start_of_line);
// gf gF ([f ]f): edits the file under the cursor, for gF at the line
// number written after its name.
void normal_goto_file(cmdarg_rec *cap);
// gj gk g$ gv gV gh gH gt gT g< gq gw gf gF; FALSE for other keys.
int normal_g_screen_command(cmdarg_rec *cap);
// Moves the cursor count screen rows up (dir < 0) or down, keeping the
// wanted column; FALSE at the first or last line.
int normal_screen_line_move(oparg_rec *oap, int dir, int32_t count);
// o and O in Visual mode: the cursor goes to the other end of the area, for
// O in block mode to the other corner of the same line.
void visual_swap_corners(int key);
// gv: the buffer's previous Visual area again (in Select mode when select).
void visual_reselect_previous(cmdarg_rec *cap, int select);
// The g commands that start Insert mode (gI gi gR); FALSE for others.
int normal_g_insert_command(cmdarg_rec *cap);
