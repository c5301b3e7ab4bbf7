// Sourcing scripts.
#pragma once

#include <cstdio>

#include "core.h"
#include "excmd.h"
#include "excmd/docmd.h"

// Sources the file found along 'runtimepath' (every one with all set).
int source_runtime(const char_u *name, int all);

// The security levels are checked by commands, options and functions of
// every subsystem before they do something unsafe: globals of their own.
extern int16_t secure_level;   // not 0 while a local rc file runs with 'secure'

// 1 while a file is being sourced or a user function runs, else 0.
int script_or_function_running(void);

// Sources a file; 1 when it was opened and executed.
int source_file_run(int check_other, int init_file_kind, const char_u *name);
// The same for the file at path, taken as it is (nothing expanded); name is
// the one messages give.
int source_file_as_named(int check_other, int init_file_kind, const char_u *path, const char_u *name);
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

// The line getter of a sourced file: the next line with its continuation
// lines joined, or NULL at the end of the file or after ":finish".
char_u *source_next_line(int prompt, void *cookie, int indent);
// The breakpoint fields of a cookie of source_next_line: the file's name,
// its next breakpoint line and the debugger tick it was found at.
void source_debug_fields(void *cookie, const char_u **name, linenr_t **next_bp, int32_t **tick);
// The flag that ":finish" sets in the sourced file that the lines of
// getter come from (also through the lines kept for a loop), NULL when
// they come from elsewhere. (The executor clears it for a moment to pass
// over the rest of a block left by the ":finish".)
int16_t *source_finished_flag(excmd_line_getter getter, void *cookie);
// The first physical line of the next line source_next_line gives (read
// ahead and kept for it), NULL at the end of the file or when finished.
const char_u *source_peek_line(void *cookie);
// Performs ":finish" for the file that eap's line comes from; with reanimate
// the file is marked as not finished.
void source_finish(excmd_arg_rec *eap, int reanimate);
// A ":finish" of lines that a command of the run with cond_stack ran
// itself (":execute", a user command) passes that run's blocks too: it is
// made pending at the run's innermost ":try" whose ":finally" has not
// started, or the file stays finished. TRUE when the file of getter is
// finished now.
int source_finish_taken_up(excmd_line_getter getter, void *cookie, void *cond_stack);
// Calls callback for the files matching the blank-separated names in the
// directories of 'runtimepath' (only the first without all); true when one
// was found.
int runtime_search(int all, void *cookie, void (*callback)(const char_u *, void *), const char_u *names);
// The file name of script id, or the text for a place that is not a file
// (negative ids); NULL for an unknown id.
const char_u *script_name_of_id(int id);
