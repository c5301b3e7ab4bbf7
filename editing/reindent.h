// Re-indenting a line by the indenters: the keys that ask for it, and the
// Lisp, expression and C indenters.
#pragma once

#include "core.h"

// Pseudo-keys of 'cinkeys' and 'indentkeys': a line opened below ("o"),
// above ("O").
constexpr int REINDENT_KEY_OPEN_BELOW = 257;
constexpr int REINDENT_KEY_OPEN_ABOVE = 258;

// 1 when an item of 'indentkeys' (with 'indentexpr') or 'cinkeys' matches
// key at time when ('*' before inserting, '!' instead, ' ' after).
int reindent_key_matches(int key, int when, int line_is_blank);
// Sets the cursor line's indent to what indent_function gives; a line
// left blank holds only automatic indent.
void reindent_line_with(int (*indent_function)(void));
// The Lisp indent of the cursor line, in screen columns.
int lisp_compute_indent(void);
// The C indent of the cursor line, in screen columns.
int cin_compute_indent(void);
// Re-indents the cursor line by 'indentexpr', or by the C indenter when
// that is empty.
void reindent_by_expr_or_c(void);
