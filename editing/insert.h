// Insert mode.
#pragma once

#include "core.h"

// Saves a byte that Replace mode overwrites, for Backspace (0 marks the
// start of one typed character's bytes).
void replace_stack_push(int c);

// The keys of the last insert as they stand in the redo buffer: the command
// and its count in the first last_inserted_prefix_len bytes, the typed keys,
// then the Esc that ended it.
extern char_u *last_inserted_text;
extern int16_t last_inserted_prefix_len;
// A new copy of the typed keys of the last insert (the "." register),
// NULL when there was none.
char_u *insert_last_text_copy(void);
// The character typed after CTRL-V (1..255, or a key), or CTRL-C when an
// interrupt was pending.
int insert_read_char_code(void);
