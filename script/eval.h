// Evaluation services for other subsystems.
#pragma once

#include "core.h"

// A newly allocated copy of the string value of g:name, or null when the
// variable does not exist.
char_u *eval_global_var_string(const char_u *name);
int eval_global_var_exists(const char_u *name);
