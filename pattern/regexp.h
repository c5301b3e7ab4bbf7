// Regular expressions: compiling, matching and substitution text.
#pragma once

#include "core.h"
#include "pattern.h"

regprog_rec *regex_compile(const char_u *pattern, int flags);
int regex_match_in_string(regmatch_rec *rm, const char_u *text, colnr_t col);
int regsub_for_match(int copy, int magic, int backslash, char_u *dest, const char_u *source,
                     regmatch_rec *rm);

struct buffer_rec;
struct window_rec;

// Lines spanned by a match at lnum from col (0: none).
int32_t regex_match_in_buffer(linenr_t lnum, colnr_t col, buffer_rec *buf, window_rec *wp,
                              regmmatch_rec *rmp);
// regex_match_in_string with "\n" matching a line break.
int regex_match_in_string_nl(regmatch_rec *rm, const char_u *text, colnr_t col);
// 1 when the pattern can match a line break.
int regex_prog_may_match_newline(regprog_rec *prog);
