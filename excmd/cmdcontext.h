// What the text before the cursor of an Ex command line is: the completion
// kind and where the text to complete starts.
#pragma once

#include "core.h"
#include "excmd.h"

// Sets the completion kind and start for the command at text (the line
// from the current command on, cut at the cursor); NULL when that is
// final, else where the next command to look at starts.
char_u *excmd_completion_context(expand_rec *xp, char_u *text);

// ":highlight" may be followed by "link", "clear" or "default" here: the
// highlight-group completion offers these words too.
// A hand-over from the syntax command's completion to the command-line
// completion.
extern int16_t compl_highlight_words;
