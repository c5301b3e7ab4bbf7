// Ranges, the end of an argument, "+command" and "++opt", and the special
// file-name words of Ex command lines.
#pragma once

#include "excmd.h"

// Reads one address at *text_ref (blanks first) and moves past it; the
// line or EX_NO_ADDRESS; *text_ref becomes NULL after an error.
linenr_t excmd_get_address(int skip, int first_address, char_u **text_ref);
// Reads the decimal digits at *pp and moves past them; a number beyond
// 0x7FFFFFFF is held there.
int32_t excmd_read_number(char_u **pp);
// NULL, or "E16: Invalid range".
const char *excmd_check_range(excmd_arg_rec *eap);
// Unless EX_ZERO_OK, line numbers 0 become 1.
void excmd_fix_zero_lines(excmd_arg_rec *eap);
// Reads the "l", "p" and "#" flags at eap->arg.
void excmd_parse_print_flags(excmd_arg_rec *eap);
// The text after a range and the colons behind it.
char_u *excmd_skip_range(char_u *text);
// Ends the argument at an unescaped "|", newline or comment.
void excmd_split_at_bar(excmd_arg_rec *eap);
int excmd_char_ends_cmd(int c);
char_u *excmd_skip_to_next(char_u *text);
char_u *excmd_next_after_bar(char_u *text);
// "+command": its text, or NULL when the argument has none.
char_u *excmd_parse_plus_cmd(excmd_arg_rec *eap);
char_u *excmd_skip_to_blank(int remove_backslashes, char_u *text);
// TRUE when one "++opt" was read at eap->arg.
int excmd_parse_plusplus_opt(excmd_arg_rec *eap);
// Expands the special words of the argument in place; FALSE with
// *error_ref set (empty when already reported).
// Bytes a backslash escapes in a file name argument without wildcards: the
// backslash goes, the byte stays.
constexpr const char *EX_NAME_ESCAPED = " \t\"|\\`$*?[~";
// The bytes escaped in a file name put on an Ex command line for it to be
// read back as it is: those above, the special words' first bytes and a
// line break.
#define EX_LINE_NAME_ESCAPED " \t\"|\\`$*?[~%#<\n"
// Removes in place the backslashes that escape a byte of a file name
// argument: one before a byte of EX_NAME_ESCAPED or before a byte that is
// not a file-name character ('isfname'); "a\\!b" names "a!b".
void excmd_halve_name_escapes(char_u *name);
int excmd_expand_filenames(excmd_arg_rec *eap, char_u **command_line, const char **error_ref);
// Replaces length bytes at position by replacement in a new command line;
// the position after the replacement, or NULL when out of memory.
char_u *excmd_replace_in_line(int length, char_u **command_line, const char_u *replacement,
                              char_u *position, excmd_arg_rec *eap);
// The text of the special word at text (allocated), or NULL with
// *used_length bytes to pass; *error_ref set on an error.
char_u *excmd_eval_special_word(char_u *text, int *used_length, linenr_t *edit_line_ref,
                                const char **error_ref, char_u *text_start);
// TRUE when a special word ("%", "#", "<cword>", ...) begins at text.
int excmd_special_word_at(const char_u *text);
// ":make" and the grep commands: the command line rebuilt from 'makeprg'
// or 'grepprg' with the arguments; the new parse position (the start of
// the new line), after_name unchanged, or NULL when out of memory.
char_u *excmd_apply_program_option(excmd_arg_rec *eap, char_u *after_name, char_u **command_line);
// A copy of text as one single-quoted shell word.
char_u *shell_quote_word(const char_u *text);
