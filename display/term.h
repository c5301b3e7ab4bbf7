// Terminal selection and the builtin terminals "gui" and "dumb".
#pragma once

#include "core.h"

// One row of the builtin terminal table: code 0 starts a terminal (text is
// its name), a positive code is a terminal-code slot, a negative one a key
// code whose name is the low and high byte of the negated value.
struct builtin_term_rec {
    int16_t code;
    const char *text;
};

extern const builtin_term_rec builtin_terms[];

const builtin_term_rec *term_find_builtin(const char_u *name);
const char_u *term_code_shown(int idx);
void term_load_builtin(const char_u *name);
int term_set_by_name(const char_u *name);
void term_set_initial_name(const char_u *name);
int term_is_gui_name(const char_u *name);
int term_code_known(int fetch, const char_u *name);
int term_wants_8bit(const char_u *name);
int term_has_builtin_prefix(const char_u *name);
// Shows the terminal cursor again.
void term_cursor_show(void);
