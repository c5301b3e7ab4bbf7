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
void term_load_builtin(const char_u *name);
int term_set_by_name(const char_u *name);
void term_set_initial_name(const char_u *name);
int term_is_gui_name(const char_u *name);
int term_code_known(int fetch, const char_u *name);
int term_wants_8bit(const char_u *name);
int term_has_builtin_prefix(const char_u *name);
// The terminal input mode: 0 cooked, 1 raw, 2 raw with mouse.
void term_set_input_mode(int mode);
// The terminal's full-screen mode was entered.
extern int16_t term_full_screen_started;
// Shows the terminal cursor again.
void term_cursor_show(void);
// Takes the new GUI size into 'lines' and 'columns' and redraws.
void term_shell_resized(void);
// Keeps the screen at least 12 columns wide and tall enough for the windows.
void term_limit_screen_size(void);
// Asks the user interface for the screen size ('lines', 'columns'); 1 for OK.
int ui_query_screen_size(void);
