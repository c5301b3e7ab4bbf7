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
