// Digraphs.
#pragma once

#include "core.h"

// Reads the two characters after CTRL-K (for_cmdline on the command line);
// the character they give, a special key, or 0 when cancelled.
int digraph_read_pair(int for_cmdline);
// The 'digraph' combination of a character, Backspace and a character;
// -1 resets it. The key to use.
int digraph_backspace_combine(int key);
