// Regular expressions: compiling, matching and substitution text.
#pragma once

#include "core.h"
#include "pattern.h"

regprog_rec *regex_compile(const char_u *pattern, int flags);
int regex_match_in_string(regmatch_rec *rm, const char_u *text, colnr_t col);
int regsub_for_match(int copy, int magic, int backslash, char_u *dest, const char_u *source,
                     regmatch_rec *rm);
