// Built-in script functions: the companions that other parts of the
// script language use.
#pragma once

#include "core.h"
#include "script.h"

// The position a value names with the rules of line() ("." the cursor,
// "'x" a mark, "$" the last line, in line mode "w0" and "w$"): a static
// record the next call overwrites, or NULL. *fnum gets the buffer number.
pos_rec *pos_from_value(tv_rec *tv, int line_mode, int *fnum);
