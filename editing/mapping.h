// Mappings and abbreviations.
#pragma once

#include <cstdio>

// After a terminal change: re-translates mappings that start with key codes.
void map_recheck_key_codes();
// Adds the built-in default mappings.
void map_add_defaults(void);

// Removes all mappings (or abbreviations) of the modes, global or of buf.
void map_clear_mode(int modes, int local, int abbr, buffer_rec *buf);
// Writes a text escaped for an option argument; FALSE on a write error.
int map_put_escaped(FILE *fd, const char_u *str, int what);
// The right-hand side of a mapping of keys in a mode (exact match of the
// left-hand side when exact is set), buffer-local ones first; null when none.
char_u *map_lookup_rhs(const char_u *keys, int mode, int exact, int ign_mod, int abbr);
