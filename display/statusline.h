// Status lines, the mode message, the ruler and the tab-page line.
#pragma once

#include "core.h"

// First screen column of the shown command ('showcmd') on the last row.
extern int16_t showcmd_column;
// The mode message must be redrawn.
extern int16_t mode_msg_redraw;
