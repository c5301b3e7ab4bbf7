// The Ex command executor.
#pragma once

#include "excmd.h"

extern int16_t global_cmd_busy;   // above 0 while ":global" runs

// Executes one Ex command line.
int excmd_run_string(const char_u *text);
// Reads and executes Ex command lines until Ex mode is left.
void ex_mode_loop(int improved);
