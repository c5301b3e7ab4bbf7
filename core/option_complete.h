// Completion of ":set" arguments, the 'langmap' table and the option
// queries of the editing, file and info-file code.
#pragma once

#include "core.h"
#include "excmd.h"

struct regmatch_rec;
struct buffer_rec;

// Sets the completion kind and the start of the text to complete for the
// argument text of ":set" (opt_flags 0), ":setglobal" (OPT_GLOBAL) or
// ":setlocal" (OPT_LOCAL), and the backslash mode for file names.
void opt_set_completion_context(int opt_flags, char_u *text, expand_rec *xp);
// The option names (or, when none matches, the terminal code and key
// names) that the compiled pattern matches, newly allocated; 0 when out
// of memory.
int opt_expand_names(expand_rec *xp, regmatch_rec *rm, int *count, char_u ***names);
// The current value of the option being completed, escaped for the
// command line, as one allocated match; 0 when out of memory.
int opt_expand_value(int *count, char_u ***names);

// 'langmap': the identity table, and the table rebuilt from the value
// (E357 and E358 stop the parsing, the pairs before stay).
void langmap_init(void);
void langmap_parse(void);

// FALSE while 'paste' is on, else whether the letter is in the current
// buffer's 'formatoptions'.
int opt_formatoptions_has(int letter);
// Whether 'backspace' allows "i" (indent), "o" (eol) or "s" (start).
int opt_backspace_allows(int letter);
// Just after the letter at the start of an item of 'jubinfo' (the scan
// stops at the "n" item), NULL when absent; the number after it, -1 when
// absent or no digit follows.
const char_u *infofile_param_find(int letter);
int infofile_param_number(int letter);
// Remembers the buffer's 'endofline' and 'fileformat' after a read or a
// write; whether they changed since (a new empty buffer never did).
void opt_save_ff_state(buffer_rec *buf);
int opt_ff_state_changed(buffer_rec *buf);
