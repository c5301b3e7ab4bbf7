// Mappings and abbreviations.
#pragma once

#include <cstdio>

#include "core.h"

struct buffer_rec;

// After a terminal change: re-translates mappings that start with key codes.
void map_recheck_key_codes();
// Adds the built-in default mappings.
void map_add_defaults(void);
// TRUE when a language mapping (":lmap") exists, globally or for the
// current buffer.
int map_has_lang_mappings(void);
// Defines a mapping for the modes from a ":map" argument text.
void map_add_from_text(int mode, const char_u *text);

// The right-hand side of a mapping of keys in a mode (exact match of the
// left-hand side when exact is set), buffer-local ones first; null when none.
char_u *map_lookup_rhs(const char_u *keys, int mode, int exact, int ign_mod, int abbr);

struct mapping_rec;
// The global mapping lists by the hash of the first key.
extern mapping_rec *map_global_heads[256];
// The keys an "<expr>" mapping gives (a new string), or null.
char_u *map_eval_expr_rhs(mapping_rec *mp);

// Expands an abbreviation that ends before the cursor (col bytes of line)
// when key ends it; TRUE when one was expanded (it comes as typeahead).
int abbr_expand_before_cursor(int key, int col, int mincol, const char_u *line);
