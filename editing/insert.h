// Insert mode.
#pragma once

#include "core.h"

// Saves a byte that Replace mode overwrites, for Backspace (0 marks the
// start of one typed character's bytes).
void replace_stack_push(int c);
