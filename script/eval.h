// Evaluation services for other subsystems.
#pragma once

#include "core.h"

// A newly allocated copy of the string value of g:name, or null when the
// variable does not exist.
char_u *eval_global_var_string(const char_u *name);
int eval_global_var_exists(const char_u *name);

#include "script.h"

int32_t get_tv_number(tv_rec *tv, int *error);
char_u *get_tv_string_or_null(tv_rec *tv);
int exc_from_error_message(int severe, int *ignore, const char_u *msg);
int script_gc_collect(void);
