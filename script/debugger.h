// The debugger and the script ids.
#pragma once

#include "core.h"

extern int16_t debug_break_level;   // -1, or the debugger's break level
