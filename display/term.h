// Terminal selection and the builtin terminals.
#pragma once

#include "core.h"

// 1 for the GUI's terminal names ("builtin_gui", "gui").
int term_is_gui_name(const char_u *name);
