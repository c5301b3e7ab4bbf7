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

// A position of a multi-line match: line offset from the searched line.
struct regmatch_pos_rec {
    linenr_t lnum;
    colnr_t col;
};

// The result of a multi-line match.
struct regmmatch_rec {
    regprog_rec *regprog;
    regmatch_pos_rec startpos[10];
    regmatch_pos_rec endpos[10];
    int16_t rmm_ic;
    colnr_t rmm_maxcol;
};
