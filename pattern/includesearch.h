// Searching the current buffer and the files it includes for a keyword, a
// pattern or a definition; checking that every included file is found.
#pragma once

#include "core.h"

// What is looked for.
constexpr int INCL_FIND_ANY = 1;      // the keyword or pattern anywhere
constexpr int INCL_FIND_DEFINE = 2;   // only on lines matching 'define'
constexpr int INCL_CHECK_PATH = 3;    // only the included files

// What is done with the matches.
constexpr int INCL_SHOW = 1;          // list the count-th match
constexpr int INCL_GOTO = 2;          // jump to it
constexpr int INCL_SPLIT = 3;         // jump to it in a new window
constexpr int INCL_SHOW_ALL = 4;      // list every match
constexpr int INCL_EXPAND = 5;        // add the matched words to completion

// Searches the lines start..end of the current buffer and, recursively, the
// files they include for the len bytes of text (a keyword, "\<text\>" with
// whole, or a pattern); kind and action as above; the count-th match is
// the one shown or jumped to.  With skip_comments matches in comments do
// not count.  dir matters only for completion (a backward search adds its
// first match at the front).  Reports what it found or why not itself.
void search_keyword_in_includes(int dir, int len, int whole, int skip_comments, int kind, int32_t count,
                                int action, linenr_t start, linenr_t end, const char_u *text);

// The same for the identifier under the cursor, whole words, from line
// start to the end of the buffer.  0 when there is no identifier (the
// error was given).
int search_ident_in_includes(int kind, int action, int32_t count, int skip_comments, linenr_t start);
