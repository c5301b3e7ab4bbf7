// Command-line completion inside expressions.
#pragma once

#include "core.h"
#include "excmd.h"

// Sets the completion kind and where the name being typed starts, for the
// argument of the command with index cmdidx (":let", ":call", others).
void expr_completion_context(expand_rec *xp, char_u *arg, int cmdidx);
// The idx-th name offered (0 starts over), NULL after the last: variable
// names (g:, b:, w:, t:, v:), function names with "(", or both.
char_u *varname_completion_next(expand_rec *xp, int idx);
char_u *func_name_completion(expand_rec *xp, int idx);
char_u *expr_name_completion(expand_rec *xp, int idx);
