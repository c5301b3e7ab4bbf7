// Digraphs.
#pragma once

#include "core.h"

// The character the ordered pair c1 c2 stands for (a user digraph first,
// then a built-in one), trying the reversed pair when the pair has none; with
// meta set, a space and a character give the character with bit 0x80. The
// second character when there is no digraph.
int digraph_lookup(int c1, int c2, int meta);
// Reads the two characters after CTRL-K (for_cmdline on the command line);
// the character they give, a special key, or 0 when cancelled.
int digraph_read_pair(int for_cmdline);
// The 'digraph' combination of a character, Backspace and a character;
// -1 resets it. The key to use.
int digraph_backspace_combine(int key);
