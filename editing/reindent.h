// Re-indenting a line by the indenters: the keys that ask for it, and the
// Lisp, expression and C indenters.
#pragma once

#include "core.h"

// Pseudo-keys of 'cinkeys' and 'indentkeys': a line opened below ("o"),
// above ("O").
constexpr int REINDENT_KEY_OPEN_BELOW = 257;
constexpr int REINDENT_KEY_OPEN_ABOVE = 258;
// A completion has just ended ("=word" items match the keyword before the
// cursor).
constexpr int REINDENT_KEY_COMPLETED = 259;

struct oparg_rec;

// 1 when typing may re-indent: 'cindent' or 'indentexpr' set, no 'paste'.
int reindent_keys_active(void);

// 1 when an item of 'indentkeys' (with 'indentexpr') or 'cinkeys' matches
// key at time when ('*' before inserting, '!' instead, ' ' after).
int reindent_key_matches(int key, int when, int line_is_blank);
// Sets the cursor line's indent to what indent_function gives; a line
// left blank holds only automatic indent.
void reindent_line_with(int (*indent_function)(void));
// The indent 'indentexpr' gives the cursor line (its current indent when
// the expression fails or gives a negative number).
int indentexpr_eval(void);
// The Lisp indent of the cursor line, in screen columns.
int lisp_compute_indent(void);
// The C indent of the cursor line, in screen columns.
int cin_compute_indent(void);
// Re-indents the cursor line by 'indentexpr', or by the C indenter when
// that is empty.
void reindent_by_expr_or_c(void);
// Re-indents the cursor line after a line-wise change: by the Lisp indenter
// with 'lisp' and 'autoindent', else as typing would.
void reindent_line_now(void);
// 1 when the cursor line, with the ':' just typed, is a case label, a scope
// declaration or a label (also when that ':' ends a "::").
int cin_colon_makes_label(void);
// The "=" operator without 'equalprg': every line of the operator's range
// gets the indent the indenter gives it.
void op_reindent_lines(oparg_rec *oap, int (*indenter)(void));
// While "=" indents lines first to last of the current buffer, the C
// indenter keeps what it read of the lines above the one it is at
// (matchpair_memo_final_line); cin_memo_end frees that.
void cin_memo_begin(linenr_t first, linenr_t last);
void cin_memo_end(void);
