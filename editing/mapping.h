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

// hasmapto(): 1 when a mapping (abbreviation with abbr) in one of the modes
// given as letters ("nvxsoilc") has str (in "<>" notation) in its
// right-hand side, buffer-local ones first.
int map_exists_for_rhs(const char_u *str, const char_u *modechars, int abbr);
// The right-hand side of a mapping of keys in a mode (exact match of the
// left-hand side when exact is set), buffer-local ones first; null when none.
char_u *map_lookup_rhs(const char_u *keys, int mode, int exact, int ign_mod, int abbr);

struct mapping_rec;
// The global mapping lists by the hash of the first key.
// The global mappings are data of the whole editor, read on every typed
// key by the typeahead code: a plain hash-indexed table.
extern mapping_rec *map_global_heads[256];
// The keys an "<expr>" mapping gives (a new string), or null.
char_u *map_eval_expr_rhs(mapping_rec *mp);

// Expands an abbreviation that ends before the cursor (col bytes of line)
// when key ends it; TRUE when one was expanded (it comes as typeahead).
int abbr_expand_before_cursor(int key, int col, int mincol, const char_u *line);

// The worker behind the mapping and abbreviation commands. kind: 0 map,
// 1 unmap, 2 noremap. Returns 0 done, 1 invalid argument, 2 no such entry,
// 4 out of memory, 5 not unique (the message was given). Cuts arg.
int map_do_command(int kind, int modes, int abbrev, char_u *arg);
// The mode bits of a mapping command name; *cmdp moves past its mode letter.
int map_mode_from_cmdchar(int bang, const char_u **cmdp);
// Every mode bit a mapping can have.
constexpr int MAP_ALL_MODES = 0x103F;
// Removes the modes from every entry (buffer-local ones of buf when local).
void map_clear_mode(int modes, int local, int abbrev, buffer_rec *buf);
// ":mapclear" and ":abclear" with their mode variants.
void map_clear_cmd(int bang, int abbrev, const char_u *cmd, const char_u *arg);
// The global abbreviations.
// Data of the whole editor like the global mappings; the mapping code and
// the writer of setup and session files both walk it.
extern mapping_rec *abbr_global_list;

struct expand_rec;
struct regmatch_rec;
// Completion of the arguments of the mapping commands: the context (for
// the command at table row cmdidx; isabbrev for abbreviation commands,
// isunmap for the removing ones), and the matching option words and
// left-hand sides, sorted without repeats; 0 when out of memory.
void map_set_completion_context(expand_rec *xp, char_u *arg, int forceit, int isabbrev, int isunmap, int cmdidx);
int map_expand_names(regmatch_rec *rm, int *count, char_u ***matches);
// A copy of s in which every byte the typeahead reads as special is
// escaped, except whole three-byte special keys; NULL when out of memory.
char_u *str_escape_special_keys(const char_u *s);
