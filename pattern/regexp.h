// Regular expressions: compiling, matching and substitution text.
#pragma once

#include "core.h"
#include "pattern.h"

struct buffer_rec;
struct window_rec;

// The state the pattern code keeps between calls.
struct regex_state_rec {
    // Set by every compile error (the search code gives no second message).
    int16_t regex_error_reported = 0;
    // Whether "\z(" (1) or "\z1".."\z9" (2) are allowed; 0 refuses both.
    int16_t regex_extmatch_mode = 0;
    // Texts "\z1".."\z9" refer to, set by the caller before matching, and
    // the "\z(" texts of the last successful match.
    extmatch_rec *regex_extmatch_in = nullptr;
    extmatch_rec *regex_extmatch_out = nullptr;
    // The previous substitute string ("~"), NULL until the first one.
    char_u *regsub_prev_text = nullptr;
    // Set when a match that failed hard (E363, no memory) raised
    // interrupt_flag to stop its caller; cleared by the next match that
    // starts without an interrupt.
    int16_t regex_interrupt_raised = 0;
};
extern regex_state_rec regex_state;
// Drops the "\z(" texts and the previous substitute string, then puts every
// member of regex_state back to its start-up value.
void regex_state_reset(void);

// Compiles a pattern (RE_ flags); NULL after an error, which was shown.
regprog_rec *regex_compile(const char_u *pattern, int flags);
// Matches in text from the column on; TRUE when it matched.
int regex_match_in_string(regmatch_rec *rm, const char_u *text, int32_t col);
// The same with a byte 10 in the text matching "\n" and the "\_x" items.
int regex_match_in_string_nl(regmatch_rec *rm, const char_u *text, int32_t col);
// Either of the two (lbr: the second) for a text of len bytes, the length
// known to the caller: for callers that match along one text many times.
int regex_match_in_string_len(regmatch_rec *rm, const char_u *text, int32_t col, int32_t len, int lbr);
// Matches along the buffer's lines from lnum and col; 0 for no match, else
// the lines from lnum to where the match ends, plus one.
int32_t regex_match_in_buffer(linenr_t lnum, colnr_t col, buffer_rec *buf, window_rec *wp,
                              regmmatch_rec *rmp);
// The same for a caller that knows the length of line lnum (len, the bytes
// before its NUL): a match after a match in a long line costs no measuring.
int32_t regex_match_in_buffer_len(linenr_t lnum, colnr_t col, int32_t len, buffer_rec *buf, window_rec *wp,
                                  regmmatch_rec *rmp);
// 1 when the pattern can match a line break.
int regex_prog_may_match_newline(regprog_rec *prog);
// 1 when the pattern has a look-behind.
int regex_prog_has_lookbehind(regprog_rec *prog);
// 1 when the last compiled pattern had an end-of-line anchor.
int regex_last_had_eol_anchor(void);

// The first unescaped delimiter of a pattern (or its end).  With '?' as
// the delimiter and copy given, "\?" becomes "?" in a fresh copy (*copy,
// the caller frees it) and the result points into that copy.
char_u *regex_skip_pattern(char_u *text, int delim, int magic, char_u **copy);
// The closing "]" of a collection whose "[" is just before text, or the end.
char_u *regex_skip_collection(char_u *text);

// Texts of "\z(" groups.
extmatch_rec *regex_extmatch_new(void);
extmatch_rec *regex_extmatch_ref(extmatch_rec *em);
void regex_extmatch_unref(extmatch_rec *em);

// ---- Substitution strings ----

// Replaces "~" (or "\~" without magic) by the previous substitute string;
// keeps the result as the new one.  Returns text itself or a new string.
char_u *regsub_expand_tilde(char_u *text, int magic);
// Expands source for a single-line match into dest; the length of the
// result with its NUL.  Writes only with copy; call first without.
int regsub_for_match(int copy, int magic, int backslash, char_u *dest, const char_u *source,
                     regmatch_rec *rm);
// The same for a match in the current buffer relative to lnum.
int regsub_for_multiline_match(regmmatch_rec *rmp, linenr_t lnum, const char_u *source,
                               char_u *dest, int copy, int magic, int backslash);
// The text of group n of the substitution being evaluated, as a new string.
char_u *regex_submatch_text(int n);
