// Sourcing scripts.
#pragma once

#include <cstdio>

#include "core.h"

// Sources the file found along 'runtimepath' (every one with all set).
int source_runtime(const char_u *name, int all);

extern int16_t secure_level;   // not 0 while a local rc file runs with 'secure'

// Sources a file; 1 when it was opened and executed.
int source_file_run(int check_other, int init_file_kind, const char_u *name);
// Sources the first (or with all every) file found in 'runtimepath'.
int runtime_find_and_source(int all, const char_u *names);
// Sets v:ctype, v:lang and v:lc_time from the locale.
void locale_set_lang_vars(void);

// The name of the message locale, or NULL.
const char_u *locale_messages_name(void);

// Nesting depth of the sandbox: options and commands that are unsafe there
// are refused while it is above zero.
extern int16_t sandbox_depth;
// A new copy of text with "<sfile>" replaced, or NULL after an error.
char_u *sfile_expand_in_text(const char_u *text);
