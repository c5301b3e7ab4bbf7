// Ex commands on whole lines through the editing engine, and running
// Normal-mode keys from a command.
#pragma once

#include "excmd.h"

// Hand-overs between the line commands and the code that runs what they
// queue (the mappings, the command-line reader).
extern int16_t normal_lock_count;   // above 0: ":normal" is not allowed
extern int16_t exec_from_register;  // ":@" runs the lines it queued

// Moves lines line1..line2 below dest; FALSE after E134 or an undo failure.
int ex_move_lines(linenr_t line1, linenr_t line2, linenr_t dest);
// Copies lines line1..line2 below dest.
void ex_copy_lines(linenr_t line1, linenr_t line2, linenr_t dest);
// Executes keys as Normal-mode commands (noremap: no mappings).
void normal_execute_keys(const char_u *keys, int noremap, int silent);
