// Visual mode state and its operations.
#pragma once

#include "editing.h"

extern int16_t visual_select;       // Select mode
extern int16_t visual_mode_char;    // 'v', 'V' or CTRL-V
extern pos_rec visual_start;        // the other end of the Visual area
extern int16_t visual_redo_busy;    // a Visual operation is being repeated
extern int16_t visual_reselect;     // the next Visual command reselects

void visual_abort(void);
void visual_abort_clear_reselect(void);
void visual_mode_end(void);
// The Visual area's text within one line; FALSE when it covers several.
int visual_text_for_command(oparg_rec *oap, char_u **text, int *len);
void visual_warn_no_highlight(void);
