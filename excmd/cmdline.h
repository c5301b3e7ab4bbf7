// The command-line editor, its history and the command-line window.
#pragma once

#include "core.h"

extern int16_t cmdwin_type;              // non-zero in the command-line window

// Recomputes cmdline_first_row.
void cmdline_screen_row(void);
// Adds a line to a history (type 1: search patterns).
void hist_add_entry(int type, int from_mapping, int separator, const char_u *text);
// History: drop a ":set key=" line; prepare reading the info file.
void hist_infofile_begin_read(int room);
// The part of a match after the last unescaped separator.
char_u *compl_match_display_tail(char_u *match);

// The line typed after the prompt character (":" and the like), without
// its line end; NULL when it was abandoned.
char_u *cmdline_typed_line_getter(int prompt, void *cookie, int indent);

// The last command line typed and executed (the ":" register), the one
// typed and not yet done, and the line kept for repeating the ":" operator.
extern char_u *cmdline_last_executed;
extern char_u *cmdline_last_pending;
extern char_u *cmdline_repeat_copy;
// Drops the history's cached key settings after 'cedit' or 'wildchar' changed.
void hist_drop_key_setting(void);
// The message position to the start of the command-line row (clear it).
void cmdline_goto_start(int clear);
