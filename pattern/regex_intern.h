// The node program shared by the pattern compiler, the matcher and the
// backtracking engine: opcodes, node access and the matcher's state.
#pragma once

#include "core.h"
#include "pattern.h"

struct buffer_rec;
struct window_rec;

constexpr int NUL = 0;

// First byte of every program.
constexpr char_u REGEX_MAGIC = 0x9C;
// A program must stay below this many bytes.
constexpr uint32_t REGEX_MAX_PROGRAM = 65280;
// The maximum of an unlimited repeat.
constexpr int32_t REGEX_UNLIMITED = 0x7FFF0000;

// Opcodes of the nodes.
enum : int {
    rxop_end = 0, rxop_bol = 1, rxop_eol = 2, rxop_branch = 3, rxop_back = 4,
    rxop_exact = 5, rxop_empty = 6, rxop_star = 7, rxop_plus = 8, rxop_ahead = 9,
    rxop_not_ahead = 10, rxop_behind = 11, rxop_not_behind = 12, rxop_atomic = 13,
    rxop_repeat_simple = 14, rxop_bow = 15, rxop_eow = 16, rxop_repeat_limits = 17,
    rxop_newline = 18, rxop_behind_pos = 19, rxop_any = 20, rxop_any_of = 21,
    rxop_any_but = 22,
    rxop_ident = 23, rxop_ident_nd = 24, rxop_keyword = 25, rxop_keyword_nd = 26,
    rxop_fname = 27, rxop_fname_nd = 28, rxop_print = 29, rxop_print_nd = 30,
    rxop_white = 31, rxop_nonwhite = 32, rxop_digit = 33, rxop_nondigit = 34,
    rxop_hex = 35, rxop_nonhex = 36, rxop_octal = 37, rxop_nonoctal = 38,
    rxop_word = 39, rxop_nonword = 40, rxop_head = 41, rxop_nonhead = 42,
    rxop_alpha = 43, rxop_nonalpha = 44, rxop_lower = 45, rxop_nonlower = 46,
    rxop_upper = 47, rxop_nonupper = 48,
    rxop_with_nl = 30,
    rxop_open = 80, rxop_close = 90, rxop_backref = 100, rxop_zopen = 110,
    rxop_zclose = 120, rxop_zref = 130, rxop_repeat_complex = 140,
    rxop_nopen = 150, rxop_nclose = 151,
    rxop_bof = 201, rxop_eof = 202, rxop_cursor = 203, rxop_lnum = 204, rxop_col = 205,
    rxop_vcol = 206, rxop_mark = 207, rxop_visual = 208,
};

// The program bytes behind a header.
inline char_u *regex_program(regprog_rec *prog) { return reinterpret_cast<char_u *>(prog + 1); }

inline int regex_op(const char_u *node) { return node[0]; }
inline char_u *regex_operand(char_u *node) { return node + 3; }
inline int regex_next_distance(const char_u *node) { return (node[1] << 8) | node[2]; }
// The node a node's link leads to, NULL when it has none.
char_u *regex_next_node(char_u *node);
// A 32-bit big-endian number of an operand.
inline int32_t regex_get_u32(const char_u *p)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
                                | (static_cast<uint32_t>(p[2]) << 8) | p[3]);
}

// Bits of regex_class_table.
constexpr uint16_t RXC_DIGIT = 0x01, RXC_HEX = 0x02, RXC_OCTAL = 0x04, RXC_WORD = 0x08,
                   RXC_HEAD = 0x10, RXC_ALPHA = 0x20, RXC_LOWER = 0x40, RXC_UPPER = 0x80,
                   RXC_WHITE = 0x100;
// A table built once at start-up and only read afterwards, not state: it
// stays a plain global so that the compiler and the engine index it directly.
extern uint16_t regex_class_table[256];
void regex_class_table_init(void);

// ---- Matcher state, set by the entry points and used by the engine ----

// The engine's state: the match being run (set by the entry points, read
// and moved by the engine on every node) and the scan's switch and
// counters. The members sit at fixed addresses as the separate globals
// did, so the engine's hot loops read them at the same cost.
struct regex_engine_state_rec {
    regmatch_rec *regex_match_single = nullptr;
    regmmatch_rec *regex_match_multi = nullptr;
    buffer_rec *regex_buf = nullptr;
    window_rec *regex_win = nullptr;
    linenr_t regex_first_lnum = 0;
    linenr_t regex_max_line = 0;
    int16_t regex_line_lbr = 0;
    int16_t regex_ignore_case = 0;
    colnr_t regex_max_col = 0;
    // The length of the first line when the caller knows it (-1: not
    // known), so that a start column is checked without measuring the line.
    int32_t regex_first_len = -1;
    const char_u *regex_line = nullptr;
    linenr_t regex_lnum = 0;
    const char_u *regex_input = nullptr;
    int16_t regex_need_clear = 0;
    int16_t regex_need_clear_z = 0;
    // Group positions of the running match ("\(" and "\z(").
    const char_u *regex_zstart_ptr[10] = {}, *regex_zend_ptr[10] = {};
    regmatch_pos_rec regex_zstart_pos[10] = {}, regex_zend_pos[10] = {};

    // The linear-time scan (below). 0 makes every match use the engine
    // alone (for comparing the two).
    int regex_scan_enabled = 1;
    // Times the automaton named a column where the engine then found no match.
    uint32_t regex_scan_misses = 0;
    // Automatons built (a program whose automaton is kept builds none).
    uint32_t regex_scan_builds = 0;
};
extern regex_engine_state_rec regex_engine_state;
// Puts every member of regex_engine_state back to its start-up value (for
// a clean start; the state owns nothing).
void regex_engine_state_reset(void);

// The text of a line relative to regex_first_lnum (see the definition).
const char_u *regex_get_line(linenr_t rel);
// Moves to the start of the next relative line.
void regex_next_line(void);
// Clears the group arrays when still marked for this attempt.
void regex_clear_groups(void);
void regex_clear_zgroups(void);
// The test of a single-position node at regex_input; 1 when it succeeds
// (advancing where the node consumes), 0 when it fails.
int regex_node_test(char_u *node);
// How many times the single-character node matches in a row, at most max.
int32_t regex_repeat_count(char_u *node, int32_t max);
// Whether a and b are equal bytes under the current case rule.
int regex_bytes_equal(int a, int b);
// Compares n bytes under the current case rule; 0 when equal.
int regex_compare(const char_u *a, const char_u *b, int n);
// Runs the engine from a node at regex_input; TRUE on a match.
int regex_run(char_u *node);
// Work arrays of the engine, made empty by the driver and released after.
void regex_engine_begin(void);
void regex_engine_end(void);

// ---- The linear-time scan in front of the engine ----

// Finds the literal every match must contain; gives the program its id.
void regex_scan_prepare(regprog_rec *prog);
// 0 when the line from col lacks the program's required literal; line_len
// is the line's length when known (-1: not known).
int regex_scan_required(regprog_rec *prog, const char_u *line, int32_t col, int32_t line_len);
// The first column from col where a match can start in the line (which is
// regex_line), -1 when none can, -2 when the program has no automaton.
int32_t regex_scan_start(regprog_rec *prog, const char_u *line, int32_t col, colnr_t max_col);
