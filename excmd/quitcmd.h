// Quitting, closing windows and tab pages.
#pragma once

#include "excmd.h"

// OK when quitting may go on with argument files left; with report, E173
// (and a second quit passes) or the :confirm question.
int exit_check_more_files(int report, int bang);
