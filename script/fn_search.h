// The search functions' flag bits and the nested-pair search they share
// with other searches of the editor.
#pragma once

#include "core.h"

// Bits of the flag letters of search(), searchpos(), searchpair() and
// searchpairpos().
constexpr int SEARCHFN_NOMOVE = 0x01;   // "n": the cursor stays
constexpr int SEARCHFN_REPEAT = 0x02;   // "r": on to the outermost pair
constexpr int SEARCHFN_COUNT = 0x04;    // "m": the number of matches
constexpr int SEARCHFN_MARK = 0x08;     // "s": the previous-context mark
constexpr int SEARCHFN_START = 0x10;    // "c": a match at the cursor counts
constexpr int SEARCHFN_SUBPAT = 0x20;   // "p": the number of the group
constexpr int SEARCHFN_END = 0x40;      // "e": the cursor to the match's end

// Finds from the cursor, in direction dir (1 or -1), the end_pat (or
// start_pat backward) that closes the current nesting of start_pat ..
// end_pat pairs, mid_pat ("" for none) also matching at the outer level;
// a match for which the skip expression ("" for none) is true does not
// count.  Stops at line stop (0: none).  Gives the match's line (the count
// with SEARCHFN_COUNT), 0 when none, -1 after an error in the skip
// expression; the cursor is on the match unless SEARCHFN_NOMOVE;
// *match_pos (may be NULL) gets its line and column counted from 1.
int searchpair_core(int dir, int flags, linenr_t stop, pos_rec *match_pos, const char_u *skip, const char_u *end_pat,
                    const char_u *mid_pat, const char_u *start_pat);
