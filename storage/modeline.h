// Modelines.
#pragma once

#include "storage.h"

// Scans the first and last 'modelines' lines of the current buffer for
// modelines and applies them; flags go to the option setter (16: window-local
// options only).
void modeline_check_buffer(int flags);
// Applies the modeline of one line, if it has one: OK, or FAIL when an
// option was refused (the error names "modelines" and the line).
int modeline_parse_line(linenr_t lnum, int flags);
