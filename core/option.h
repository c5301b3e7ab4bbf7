// The option table and the functions that look up, read, set and reset
// options: the row flags, the scope encoding, values by scope, defaults and
// the set command. The row numbers are in option_rows.h, the option variables
// in option_vars.h.
#pragma once

#include <cstdio>

#include "core.h"

struct buffer_rec;
struct window_rec;
struct win_options_rec;
struct syn_block_rec;
struct regprog_rec;

// Flag bits of an option row.
constexpr uint32_t OPT_BOOL = 0x1;
constexpr uint32_t OPT_NUM = 0x2;
constexpr uint32_t OPT_STRING = 0x4;
constexpr uint32_t OPT_ALLOCED = 0x8;        // current global value allocated
constexpr uint32_t OPT_EXPAND = 0x10;        // file name(s): $VAR and ~ expanded
constexpr uint32_t OPT_NODEFAULT = 0x40;     // skipped when resetting all options
constexpr uint32_t OPT_DEF_ALLOCED = 0x80;   // default_first allocated
constexpr uint32_t OPT_WAS_SET = 0x100;
constexpr uint32_t OPT_NO_MKRC = 0x200;
constexpr uint32_t OPT_FIRST_DEF = 0x400;    // first default always
constexpr uint32_t OPT_RESET_CP = 0x800;     // reset when 'compatible' goes on
constexpr uint32_t OPT_RSTAT = 0x1000;
constexpr uint32_t OPT_RWIN = 0x2000;
constexpr uint32_t OPT_RBUF = 0x4000;
constexpr uint32_t OPT_RALL = 0x6000;
constexpr uint32_t OPT_RCLR = 0x7000;
constexpr uint32_t OPT_COMMA = 0x8000;
constexpr uint32_t OPT_NODUP = 0x10000;
constexpr uint32_t OPT_FLAGLIST = 0x20000;
constexpr uint32_t OPT_SECURE = 0x40000;
constexpr uint32_t OPT_TRANSLATED = 0x80000;
constexpr uint32_t OPT_NOGLOB = 0x100000;
constexpr uint32_t OPT_NOWILD = 0x200000;    // none of "/\*?[|<>" allowed
constexpr uint32_t OPT_INSECURE = 0x400000;

// The largest 'tabstop', 'softtabstop' and 'shiftwidth' (and :retab
// argument): a Tab or shift wider than any screen is of no use and makes
// drawing one slow, or a shifted line huge.
constexpr int32_t OPT_TABSTOP_MAX = 9999;

// Characters refused in options with OPT_NOWILD.
constexpr const char *OPT_WILD_CHARS = "/\\*?[|<>";

// Scope index encoding.
constexpr uint16_t OPT_SCOPE_GLOBAL = 0;
constexpr uint16_t OPT_SCOPE_WIN = 0x2000;
constexpr uint16_t OPT_SCOPE_WIN_GL = 0x3000;
constexpr uint16_t OPT_SCOPE_BUF = 0x4000;
constexpr uint16_t OPT_SCOPE_BUF_GL = 0x5000;
constexpr uint16_t OPT_SCOPE_KIND = 0xF000;
constexpr uint16_t OPT_SCOPE_INDEX = 0x0FFF;

// Scope flags of the option functions (opt_flags).
constexpr int OPT_FREE = 1;
constexpr int OPT_GLOBAL = 2;
constexpr int OPT_LOCAL = 4;
constexpr int OPT_MODELINE = 8;
constexpr int OPT_WINONLY = 16;
constexpr int OPT_NOWIN = 32;

// Marks the value pointer of a window-only option.
// Only its address is used: a marker that no option value can equal.
extern int16_t opt_win_only_marker;
#define OPT_VALUE_WIN_ONLY (static_cast<void *>(&opt_win_only_marker))

// Rows of the table: 356 options, 54 terminal codes and the end row.
constexpr int OPT_OPTION_ROWS = 356;
constexpr int OPT_TERM_ROWS = 54;
constexpr int OPT_ROWS = OPT_OPTION_ROWS + OPT_TERM_ROWS;

// Size of the buffers that receive formatted option errors.
constexpr int OPT_ERRBUF_SIZE = 80;

// The option table and its indexes are built at start-up and then only
// read (every option lookup goes through them): plain globals like a table.
extern opt_entry_rec *opt_table;         // OPT_ROWS rows and the end row
// The rows as written, before start-up changed flags and defaults.
const opt_entry_rec *opt_table_initial(void);
extern int16_t opt_quick_index[27];
extern int16_t opt_first_term_index;
// (Declared with the option values too; see core/option_vars.h.)
extern char_u opt_empty_value[];         // the one shared empty string

// --- Table lookup ---------------------------------------------------------

// Row of the option with that full or short name, -1 when none.
int opt_find_index(const char_u *name);
// True when the row is a terminal-code option ("t_" name).
int opt_is_term_option(int row);
// The first terminal-code row.
int opt_first_term_row(void);
// True when the named option exists and was set.
int opt_was_set(const char_u *name);
// Marks the row whose value is at varp as holding an allocated value.
int opt_row_by_variable(const void *varp);
void opt_mark_allocated_by_variable(void *varp);
// The first default of 'highlight' (NULL when the row is missing).
const char_u *opt_highlight_default(void);

// --- Values by scope ------------------------------------------------------

void *get_varp(int row);
void *opt_varp_scoped(int row, int opt_flags);
uint32_t *opt_set_flags_word(int row, int opt_flags);
// Sets or clears the "set insecurely" bit of the values the scope names
// (neither OPT_GLOBAL nor OPT_LOCAL: the local and the global value).
void opt_set_insecure(int row, int opt_flags, int insecure);
void opt_set_script_id(int row, int opt_flags, int script_id);
// The script that last set the option's value in the scope (0: none).
int opt_get_script_id(int row, int opt_flags);
void opt_copy_string_to_global(int row, char_u **varp);
void opt_free_str(char_u *value);
void opt_clear_str(char_u **field);
void opt_check_str(char_u **field);
void opt_check_all_strings(void);
void opt_check_buf_strings(buffer_rec *buf);
void opt_check_win_strings(window_rec *win);
void opt_clear_win_strings(win_options_rec *set);
void win_copy_options(window_rec *from, window_rec *to);
void opt_copy_win_values(win_options_rec *from, win_options_rec *to);
constexpr int BCO_ENTER = 1;
constexpr int BCO_ALWAYS = 2;
constexpr int BCO_NOHELP = 4;
void opt_copy_buf_values(buffer_rec *buf, int flags);
void opt_reset_modifiable(void);
void opt_iminsert_from_buffer(void);
void opt_imsearch_from_buffer(void);
char_u *opt_equalprg_effective(void);

// --- Defaults ------------------------------------------------------------

void opt_init_defaults(void);
void opt_init_screen_defaults(void);
void opt_init_late(void);
void opt_init_title_icon(void);
void opt_guess_background(void);
void opt_set_default(int row, int opt_flags, int compatible);
void opt_set_all_defaults(int opt_flags);
void opt_set_default_by_name(const char_u *name, const char_u *text);
void opt_set_default_number(int32_t value, const char_u *name);
void opt_set_compatible_from_arg(int value);
void opt_compatible_changed(void);
void opt_nocompatible_for_init_file(const char_u *file, const char_u *variable);
void opt_apply_all_derived(void);
char_u *opt_expand_value_text(int row, const char_u *text);
void opt_clear_term_options(void);
void opt_term_values_to_defaults(void);
void opt_term_code_store(char_u **slot, char_u *code, int owned);
void term_stop_before_switch(void);
// The 'background' a terminal suggests: "dark" or "light".
const char *opt_term_background_guess(void);

// --- The set command -----------------------------------------------------

int opt_parse_set_args(int opt_flags, char_u *text);
void opt_mark_set(int row, int opt_flags, int whole_value);
int opt_key_code_from_name(const char_u *name);
int opt_key_from_text(const char_u *text);

// --- Setters -------------------------------------------------------------

void set_string_option_direct(int row, int opt_flags, int script_id,
                              const char_u *value, const char_u *name);
const char *opt_set_string_value(int row, const char_u *value, int opt_flags);
const char *opt_string_changed(int row, int allocated, int opt_flags, char_u *errbuf,
                               char_u *oldval, char_u **varp);
int opt_check_value_list(int list, const char *const *words, const char_u *value);
int opt_value_list_flags(int list, uint16_t *flags, const char *const *words,
                         const char_u *value);
const char *opt_illegal_char_error(int c, char_u *errbuf);
const char *opt_parse_chars_option(char_u **varp);
const char *opt_check_status_format(const char_u *text, char_u *errbuf);
const char *opt_parse_clipboard(void);
const char *opt_compile_spellcapcheck(syn_block_rec *block);
int opt_parse_wildmode(void);
const char *opt_cedit_changed(void);
void opt_title_changed(int icon);
void opt_breakat_table_fill(void);
int opt_fileformat_value_index(const char_u *text);

const char *opt_set_bool_value(int row, int value, int opt_flags, int16_t *varp);
const char *opt_set_number_value(int row, int errbuf_size, int opt_flags, char_u *errbuf,
                                 int32_t value, int32_t *varp);
void opt_request_redraw(uint32_t flags);
int opt_get_value_by_name(const char_u *name, int32_t *number, char_u **string,
                          int opt_flags);
int32_t opt_number_by_name(const char *name);
void opt_set_value_by_name(int32_t number, int opt_flags, const char_u *string,
                           const char_u *name);
char_u *opt_term_code_by_name(const char_u *name);
int was_set_insecurely(const char_u *name, int opt_flags);
void opt_compute_status_cols(void);
void opt_binary_changed(int old_value, int new_value, int opt_flags);
void opt_paste_changed(void);

// --- Queries used by other subsystems -------------------------------------

// Whether the letter is in 'shortmess' (or implied by its "a").
int opt_shortmess_has(int letter);

// The script id of a value set because the old one gave an error.
constexpr int OPT_SCRIPT_ID_ERROR = -5;
// Empties the string option of the given name (its global and any local
// value) after its value failed, marked as set by an error.
void opt_clear_string_by_error(const char_u *name);

// --- Listing ---------------------------------------------------------------

// Lists options (":set", ":set all", ":set termcap") of a kind in the given
// scope; shows one option at the message position.
void opt_show_options(int kind, int opt_flags);
void opt_show_one(int opt_flags, int row);
// Output between these two is informational (written also in batch mode);
// the first returns what the second restores.
struct opt_info_save_rec {
    int16_t silent;  // silent (batch) mode
    int16_t info;    // plain output went to standard output
};
opt_info_save_rec opt_info_output_begin(void);
void opt_info_output_end(opt_info_save_rec save);
// The value of a number or string option as text, into name_buffer.
void opt_value_to_text(int opt_flags, int row);
// True when varp is 'wildchar' or 'wildcharm' holding a key shown by name.
int opt_wildchar_as_key(const void *varp, int *key);
// True when the value at varp is the row's default (a null varp is).
int opt_is_default_value(int row, const void *varp);

// --- Writing into setup, session and view files -------------------------

// Writes a ":set" (opt_flags OPT_GLOBAL: the global values that differ from
// their defaults) or ":setlocal" (OPT_LOCAL) line per option; with
// local_only no ":set" line goes before a window option's local value.
// 1, or 0 when a write failed.
int opt_write_all_to_file(int opt_flags, int local_only, FILE *fd);
// The folding options of the current window as ":setlocal" lines.
int session_write_fold_options(FILE *fd);
int opt_write_set_string(int expand, char_u *const *varp, const char *name, const char *cmd, FILE *fd);
int opt_write_set_number(FILE *fd, const char *cmd, const char *name, const int32_t *varp);
int opt_write_set_bool(int value, const char *name, const char *cmd, FILE *fd);
