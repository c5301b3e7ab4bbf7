// Visual mode: its state lives with the dispatcher (editing/normal.h).
#pragma once

#include "editing/normal.h"

// The Visual area's text within one line; FALSE when it covers several.
int visual_text_for_command(oparg_rec *oap, char_u **text, int *len);
// With 'selection' exclusive and Visual mode active, an inclusive motion
// that ended on a character moves one further and becomes exclusive.
void visual_adjust_exclusive(cmdarg_rec *cap);
// Starts Visual (or Select) mode from a shifted cursor key.
void visual_start_by_keyboard(void);
