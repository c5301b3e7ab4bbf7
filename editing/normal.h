// The Normal-mode dispatcher, operators and their state.
#pragma once

#include "editing.h"

extern int16_t op_pending;            // an operator waits for its motion
extern int16_t visual_active;
extern int16_t insert_restart_cmd;    // 'I', 'R', 'V' or 0

// Fills the Normal-command index; before the first Normal command.
void normal_cmd_index_build(void);
// Reads and executes one Normal-mode command.
void normal_execute_command(int toplevel, oparg_rec *oap);
// Clears an operator record.
void oparg_clear(oparg_rec *oap);
// 1 when 'insertmode' is set and Insert mode may start again.
int insertmode_may_restart(void);
// Scrolls the other 'scrollbind' windows by a difference.
void scrollbind_sync_others(int32_t topline_diff, int32_t leftcol_diff);

extern int16_t dollar_col;            // column of the "$" of a change, 0: none
extern int16_t scrolloff_override;    // 1 or 2 while a Visual area is dragged

// Runs CTRL-] (or g ], g CTRL-], g }) for a window command.
void normal_run_keyword_cmd_for_window(int key, int second);
// The show-command area.
void showcmd_add_char(int key);
void showcmd_visual_size(void);
// TRUE when a Visual start of this kind starts Select mode.
int select_mode_wanted(int letter);
// The keyword (or string) under or after the cursor: its length and a
// pointer into the line in *text, or 0 after E348/E349.
int word_under_cursor(int find_flags, char_u **text);
// Checks scroll binding after 'scrollbind' was switched on.
void scrollbind_check(int check);
