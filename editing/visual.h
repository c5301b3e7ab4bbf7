// Visual mode: its state lives with the dispatcher (editing/normal.h).
#pragma once

#include "editing/normal.h"

// The Visual area's text within one line; FALSE when it covers several.
int visual_text_for_command(oparg_rec *oap, char_u **text, int *len);
// With 'selection' exclusive and Visual mode active, an inclusive motion
// that ended on a character moves one further and becomes exclusive.
void visual_adjust_exclusive(cmdarg_rec *cap);
// The first and last screen columns of a Visual block with corners a and b
// (in any order); with 'selection' exclusive the column of the later corner
// is left out when it is right of the other one.
void visual_block_vcols(window_rec *wp, const pos_rec *a, const pos_rec *b, int *left, int *right);
// Starts Visual (or Select) mode from a shifted cursor key.
void visual_start_by_keyboard(void);
