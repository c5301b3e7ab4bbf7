// Digraphs, keymaps and the Hebrew keyboard.
#pragma once

#include "core.h"
#include "storage.h"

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
// The character of the ordered pair c1 c2 alone (no reversed pair).
int digraph_lookup_exact(int c1, int c2, int meta);
// The number of built-in digraphs.
int digraph_builtin_count(void);
// Defines the digraphs of the argument of ":digraphs" ("ab 123 cd 45").
void digraph_define(const char_u *arg);
// Lists every digraph, built-in ones first (unless redefined).
void digraph_list(void);
// Lists one digraph in the column layout of the listing.
void digraph_print_entry(int c1, int c2, int result);
// Frees the user digraphs.
void digraph_free_all(void);

// Loads the keymap the current buffer's 'keymap' names (unloads it when
// empty); null when done, else the error text.
const char *keymap_option_changed(void);
// Loads the keymap of buf when it is the current buffer and its keymap
// was set while it was not loaded (keymap_state bit 1); errors are given.
void keymap_load_pending(buffer_rec *buf);
// Removes the current buffer's keymap and its language mappings.
void keymap_remove_all(void);
// Frees the pairs of buf's keymap (not its mappings).
void keymap_free_entries(buffer_rec *buf);

// The Hebrew letter (or punctuation) a typed key gives with 'hkmap'.
int hebrew_map_key(int key);
