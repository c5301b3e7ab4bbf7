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

// Options of buffers and files.
extern char_u *p_ffs;     // 'fileformats'
extern char_u *p_ff;      // 'fileformat' (global value)
extern int16_t p_bin;     // 'binary'
extern int16_t p_eol;     // 'endofline'
extern int16_t p_bk;      // 'backup'
extern int16_t p_wb;      // 'writebackup'
extern char_u *p_bkc;     // 'backupcopy'
extern char_u *p_bdir;    // 'backupdir'
extern char_u *p_bex;     // 'backupext'
extern char_u *p_bsk;     // 'backupskip'
extern char_u *p_pm;      // 'patchmode'
extern int16_t p_ar;      // 'autoread'
extern int16_t p_aw;      // 'autowrite'
extern int16_t p_awa;     // 'autowriteall'
extern int16_t p_write;   // 'write'
extern int16_t p_cf; // 'confirm'
extern int16_t p_hid;     // 'hidden'
extern int16_t p_sol;     // 'startofline'
extern int32_t p_vbs; // 'verbose'

// The one shared empty string value.
extern char_u opt_empty_value[];

struct buffer_rec;
// Gives a buffer the global values of the buffer-local options.
void opt_copy_buf_values(buffer_rec *buf, int flags);
// Whether the letter is in 'shortmess' (or implied by its "a").
int opt_shortmess_has(int letter);
// Frees a string value unless it is opt_empty_value.
void opt_free_str(char_u *value);
void opt_check_buf_strings(buffer_rec *buf);

// Option values the messages, the allocator and the file names read.
extern int16_t p_eb;      // 'errorbells'
extern int16_t p_ic;      // 'ignorecase'
extern int16_t p_more;    // 'more'
extern int16_t p_ssl;     // 'shellslash'
extern int32_t p_ts;      // 'tabstop' (global value)
extern char_u *p_debug;   // 'debug'
extern char_u *p_hf;      // 'helpfile'
extern char_u *p_lcs;     // 'listchars'
extern char_u *p_shm;     // 'shortmess'
// Replaces the first default of a string option by a copy of the text.
void opt_set_default_by_name(const char_u *name, const char_u *text);
// After a terminal was set: each terminal code's value becomes its default.
void opt_term_values_to_defaults();
// The value of the named option: -3 unknown name, -2 hidden string, -1
// hidden number or boolean, 0 string (*string receives a new copy when
// string is not NULL), 1 number or boolean (*number receives it).
int opt_get_value_by_name(const char_u *name, int32_t *number, char_u **string, int opt_flags);
// Sets a string option's value directly (name, or row when name is NULL).
void set_string_option_direct(const char_u *name, int row, const char_u *value, int opt_flags,
                              int script_id);
// Start-up defaults: after the first window, with the screen size, late.
void opt_init_defaults(void);
void opt_init_screen_defaults(void);
void opt_init_late(void);
// Resets 'compatible' for a user initialisation file.
void opt_nocompatible_for_init_file(const char_u *fname, const char_u *varname);
