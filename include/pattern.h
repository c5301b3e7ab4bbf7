// Public records of patterns and search.
#pragma once

#include "core.h"

// A compiled regular expression: header and node program.
struct regprog_rec;

// The result of a single-line match: the program, the ignore-case flag and
// the start and end of up to ten submatches.
struct regmatch_rec {
    regprog_rec *regprog;
    const char_u *startp[10];
    const char_u *endp[10];
    int16_t rm_ic;
};
