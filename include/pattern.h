// Public records of patterns and search.
#pragma once

#include "core.h"

// A compiled regular expression: this header, then in the same block the
// node program (its first byte the magic number, then the nodes).  The
// caller that compiled it frees it with mem_free.
struct regprog_rec {
    uint16_t first_char;     // byte every match begins with, 0 when unknown
    uint8_t anchored;        // 1: only the start of a line (or file) can match
    char_u *must_text;       // literal text every match contains, or NULL
    uint32_t must_len;       // its length
    uint16_t flags;          // REGPROG_ bits
    uint8_t zgroup_use;      // 0 no \z groups, 1 defines \z(, 2 uses \z1..\z9
    uint8_t has_start_set;   // 1: start_set holds every byte a match can begin with
    uint8_t start_set[32];   // bit c: a match may begin at the byte c (0: at a line end)
    char_u *req_text;        // literal text every match contains (inside the program), or NULL
    uint32_t req_len;        // its length
    uint32_t req_fold_at;    // ignoring case: the byte of it looked for first,
    uint8_t req_fold_count;  // its forms (0: more than two)
    uint8_t req_fold_bytes[2];
    uint32_t scan_id;        // tells this program's automaton from any other's
    uint32_t scan_slot;      // where its automaton was last found (a hint)
};

// Bits of regprog_rec.flags.
constexpr uint16_t REGPROG_IGNORE_CASE = 0x01;  // "\c" in the pattern
constexpr uint16_t REGPROG_MATCH_CASE = 0x02;   // "\C" in the pattern
constexpr uint16_t REGPROG_NEWLINE = 0x04;      // can match a line break
constexpr uint16_t REGPROG_LOOKBEHIND = 0x10;   // has "\@<=" or "\@<!"
constexpr uint16_t REGPROG_LITERAL = 0x20;      // the whole pattern is req_text, nothing else

// Flags of regex_compile.
constexpr int RE_MAGIC = 1;   // start at the magic level instead of nomagic
constexpr int RE_STRING = 2;  // "\n" is the byte 10, not a line break
constexpr int RE_STRICT = 4;  // a "[" without "]" is an error

// The result of a single-line match: the program, the ignore-case flag and
// the start and end of up to ten submatches (NULL: took no part).
struct regmatch_rec {
    regprog_rec *prog;
    const char_u *start_ptr[10];
    const char_u *end_ptr[10];
    int16_t ignore_case;
};

// A position of a multi-line match: line offset from the searched line
// (-1: the group took no part) and byte column.
struct regmatch_pos_rec {
    linenr_t lnum;
    colnr_t col;
};

// The result of a multi-line match.
struct regmmatch_rec {
    regprog_rec *prog;
    regmatch_pos_rec start_pos[10];
    regmatch_pos_rec end_pos[10];
    int16_t ignore_case;
    colnr_t max_col;        // above 0: start columns from here on are not tried
};

// Texts of the "\z(" groups of a match, shared by reference counting.
struct extmatch_rec {
    int32_t refcount;
    char_u *texts[10];      // [0] always NULL; NULL for a group without text
};

// One remembered pattern: the last search or the last substitute pattern.
struct search_pat_rec {
    char_u *text;            // owned; NULL when never set
    int16_t magic;           // compiled with the magic flag
    int16_t no_smartcase;    // 'smartcase' does not apply
    int16_t dir;             // '/' or '?' (row 0 only)
    int16_t offset_is_line;  // a line offset
    int16_t offset_at_end;   // 64 when the offset counts from the match end
    int32_t offset;
    int16_t secret;          // set while an encrypted buffer was loaded: not kept in the info file
};
