// What the text before the cursor of an Ex command line is: the completion
// kind and where the text to complete starts.
#pragma once

#include "core.h"
#include "excmd.h"

// Sets the completion kind and start for the command at text (the line
// from the current command on, cut at the cursor); NULL when that is
// final, else where the next command to look at starts.
char_u *excmd_completion_context(expand_rec *xp, char_u *text);

// The words of ":highlight" that may come here, which the highlight-group
// completion offers too: COMPL_HL_LINK for "link" and "clear",
// COMPL_HL_DEFAULT for "default" (0: group names only).
// A hand-over from the syntax command's completion to the command-line
// completion.
enum { COMPL_HL_LINK = 1, COMPL_HL_DEFAULT = 2 };
extern int16_t compl_highlight_words;
