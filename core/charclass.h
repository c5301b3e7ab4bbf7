// Character classes, printable forms of bytes and text scanners.
#pragma once

#include "core.h"

struct buffer_rec;

// Bits of char_class_table.
constexpr char_u CT_CELL_MASK = 0x07;  // screen cells of the byte
constexpr char_u CT_PRINT = 0x10;      // shown as itself
constexpr char_u CT_IDENT = 0x20;      // 'isident'
constexpr char_u CT_FNAME = 0x40;      // 'isfname'

// Rebuilt when 'isfname', 'isident', 'iskeyword' or 'isprint' change and
// read by every character test of the editor: a plain table indexed directly.
extern char_u char_class_table[256];

int char_classes_init(int global, buffer_rec *buf);
int char_classes_rebuild(void);
// True when the value is a well-formed character-class option value.
int char_class_value_valid(const char_u *value);

int char_is_ident(int c);
int char_is_keyword(int c);
int ptr_is_keyword(const char_u *p);
int ptr_is_keyword_buf(const char_u *p, const buffer_rec *buf);
int char_is_fname(int c);
int char_is_printable(int c);
int char_prints_as_itself(int c);

// 1 when char_to_printable gives byte c itself.
int char_byte_shows_as_itself(int c);
// The count of bytes from p, at most max, before a NUL or a byte that
// char_to_printable does not give as itself.
size_t char_run_shown_as_itself(const char_u *p, size_t max);
char_u *char_to_printable(int c);
void char_nonprint_form(int c, char_u *out);
void char_hex_form(int c, char_u *out);
int hex_digit_char(int n);
char_u *str_printable_copy(const char_u *s);
void str_make_printable_inplace(int size, char_u *buf);
char_u *str_fold_case_copy(int len, int bufsize, char_u *buf, const char_u *text);

// Past the spaces and tabs at p. Inline: the parsers call it for nearly
// every token.
inline char_u *skip_blanks(const char_u *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return const_cast<char_u *>(p);
}
char_u *skip_to_blank(const char_u *p);
char_u *skip_to_blank_esc(const char_u *p);
char_u *skip_decimal_digits(const char_u *p);
char_u *skip_hex_digits(const char_u *p);
char_u *skip_to_decimal_digit(const char_u *p);
char_u *skip_to_hex_digit(const char_u *p);
int char_is_decimal_digit(int c);
int char_is_hex_digit(int c);
int hex_digit_value(int c);
int str_is_blank_line(const char_u *p);

int32_t parse_decimal_advance(char_u **text);
char_u *parse_decimal_clamped(const char_u *p, int32_t limit, int32_t *value);
char_u *parse_decimal_within(const char_u *p, int32_t limit, int32_t *value);
// The same for an optional "-" and the digits after it, held at
// -INT32_MAX..INT32_MAX; returns the end.
char_u *parse_signed_clamped(const char_u *p, int32_t *value);
void parse_number_any_base(int octal_mode, int hex_mode, uint32_t *unsigned_out,
                           int32_t *signed_out, int *length_out, int *prefix_out,
                           const char_u *text);
// The same for a number in the text (CTRL-A, ":sort n"), in 64 bits: a
// value too large stops at the largest one (UINT64_MAX unsigned, INT64_MAX
// and -INT64_MAX signed) instead of wrapping.
void parse_number_any_base64(int octal_mode, int hex_mode, uint64_t *unsigned_out,
                             int64_t *signed_out, int *length_out, int *prefix_out,
                             const char_u *text);

int backslash_is_escape(const char_u *p);
void halve_backslashes(char_u *p);
char_u *str_halve_backslashes_copy(char_u *s);

// Case tables of the code page (built at start-up).
// Constant-initialised and read by every case fold (the pattern matcher's
// inner loop among them): plain tables indexed directly.
extern byte_map_rec case_lower_table;
extern byte_map_rec case_upper_table;
