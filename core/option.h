// The option table, option values, defaults and :set.
#pragma once

#include "core.h"

// Option values read outside the option code.
extern int32_t p_lines;   // 'lines'
extern int32_t p_co;      // 'columns'
extern int16_t p_cp;      // 'compatible'

// Scope flags of the option functions.
enum { OPT_FREE = 1, OPT_GLOBAL = 2, OPT_LOCAL = 4 };

// Sets an option by name: a number/boolean from number, a string option
// from string; errors are reported.
void opt_set_value_by_name(int32_t number, int opt_flags, const char_u *string,
                           const char_u *name);
// 'compatible' for the argument walk and the program name; marks it set.
void opt_set_compatible_from_arg(int value);
// Stores a 32-bit value as the first default of the named option.
void opt_set_default_number(int32_t value, const char_u *name);
extern int32_t p_ls;      // 'laststatus'
extern int16_t p_im;      // 'insertmode'
extern int32_t p_ut;        // 'updatetime'
extern char_u *p_bg;        // 'background'
extern char_u *p_cpo;       // 'cpoptions'
extern char_u *p_hl;        // 'highlight'
extern char_u *p_gfn;       // 'guifont'
extern char_u *p_term;      // 'term'
extern char_u *p_tty;       // 'ttytype'
extern char_u *p_sh;        // 'shell'
extern int16_t p_ek;        // 'esckeys'

// Copies the next part of an option value, up to one of sep_chars, into buf
// (at most maxlen bytes with the NUL); moves *option past it, the separator
// and following blanks; returns the length copied.
int opt_copy_part(char_u **option, char_u *buf, int maxlen, const char *sep_chars);
