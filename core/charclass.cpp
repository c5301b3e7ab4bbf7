// Character classes from 'isident', 'iskeyword', 'isfname' and 'isprint',
// the printable forms of bytes, and the common text scanners and number
// parsers.
#include "core/charclass.h"

#include <cctype>
#include <cstring>

#include "core/memory.h"
#include "core/option_vars.h"
#include "storage/buffer.h"

// The case tables start as the C locale's (ASCII letters only), so they
// are right before start-up rebuilds them from the system's case conversion.
constinit byte_map_rec case_upper_table = byte_map_shifted('a', 'z', 'A' - 'a');
constinit byte_map_rec case_lower_table = byte_map_shifted('A', 'Z', 'a' - 'A');

// Until the options are applied: bytes 32..126 print as themselves, the
// others in their two-cell caret form; identifier and file-name bytes are
// those of the default 'isident' and 'isfname'.
static constexpr struct initial_classes {
    char_u t[256];
    constexpr initial_classes() : t()
    {
        for (int c = 0; c < 256; ++c) {
            int alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            t[c] = (c >= ' ' && c <= '~') ? (CT_PRINT | 1) : 2;
            if (alnum || c == '_' || c >= 192)
                t[c] |= CT_IDENT;
            for (const char *f = "/.-_+,#$%~="; *f; ++f)
                if (c == *f)
                    t[c] |= CT_FNAME;
            if (alnum)
                t[c] |= CT_FNAME;
        }
    }
} initial_class_table;

char_u char_class_table[256] = {};
static int class_table_filled = [] {
    for (int c = 0; c < 256; ++c)
        char_class_table[c] = initial_class_table.t[c];
    return 1;
}();
static int16_t char_classes_ready;
static char_u transchar_buffer[7];

// Cells of an unprintable byte: the caret form, or the hex form with uhex.
static int nonprint_cells(void)
{
    return (opt_derived.display_flags & DY_UHEX) ? 4 : 2;
}

// Reads a character or a decimal number of a class part; -1 on error.
static int class_part_value(const char_u **pp)
{
    const char_u *p = *pp;
    if (std::isdigit(*p)) {
        int v = 0;
        while (std::isdigit(*p)) {
            v = v * 10 + (*p - '0');
            if (v > 1000)
                v = 1000;
            ++p;
        }
        *pp = p;
        return v;
    }
    if (*p == 0)
        return -1;
    *pp = p + 1;
    return *p;
}

// Applies one option value to the table or the keyword map (which -1:
// only reads it). Returns 0 when the value is malformed.
static int class_apply(const char_u *value, int which, buffer_rec *buf)
{
    const char_u *p = value;
    if (p == nullptr)
        return 1;
    while (*p) {
        int exclude = 0;
        int all_letters = 0;
        if (*p == '^' && p[1] != 0) {
            exclude = 1;
            ++p;
        }
        int c1, c2;
        if (*p == '@' && (p[1] == ',' || p[1] == 0)) {
            all_letters = 1;
            c1 = 1;
            c2 = 255;
            ++p;
        } else {
            c1 = class_part_value(&p);
            c2 = -1;
            if (*p == '-' && p[1] != 0) {
                ++p;
                c2 = class_part_value(&p);
            }
            if (c1 <= 0 || c1 >= 256 || (c2 < c1 && c2 != -1) || c2 >= 256)
                return 0;
            if (c2 == -1)
                c2 = c1;
        }
        if (*p != 0 && *p != ',')
            return 0;
        for (int c = c1; c <= c2 && which >= 0; ++c) {
            if (all_letters && !(c < 128 && std::isalpha(c)))
                continue;
            switch (which) {
            case 0:  // 'isident'
                if (exclude)
                    char_class_table[c] &= ~CT_IDENT;
                else
                    char_class_table[c] |= CT_IDENT;
                break;
            case 1:  // 'isprint'
                if (c < ' ' || c > '~') {
                    char_u keep = char_class_table[c] & ~(CT_CELL_MASK | CT_PRINT);
                    if (exclude)
                        char_class_table[c] = keep | static_cast<char_u>(nonprint_cells());
                    else
                        char_class_table[c] = keep | CT_PRINT | 1;
                }
                break;
            case 2:  // 'isfname'
                if (exclude)
                    char_class_table[c] &= ~CT_FNAME;
                else
                    char_class_table[c] |= CT_FNAME;
                break;
            case 3:  // 'iskeyword'
                if (exclude)
                    buf->keyword_chars[c >> 3] &= static_cast<uint8_t>(~(1 << (c & 7)));
                else
                    buf->keyword_chars[c >> 3] |= static_cast<uint8_t>(1 << (c & 7));
                break;
            }
        }
        if (*p == ',') {
            ++p;
            while (*p == ' ' || *p == '\t')
                ++p;
        }
    }
    return 1;
}

// Builds the class table (when global) and the buffer's keyword map from
// the options. Returns 0 when an option value is malformed (the table may
// then be partly built), 1 otherwise.
int char_classes_init(int global, buffer_rec *buf)
{
    if (global) {
        int np = nonprint_cells();
        for (int c = 0; c < 256; ++c) {
            if (c >= ' ' && c <= '~')
                char_class_table[c] = CT_PRINT | 1;
            else if (opt_global.p_akm && c >= 127 && c <= 224)
                char_class_table[c] = CT_PRINT | 1;
            else
                char_class_table[c] = static_cast<char_u>(np);
        }
    }
    if (buf == nullptr) {
        // No buffer yet: only the global classes.
        if (global && (!class_apply(opt_global.p_isi, 0, buf) || !class_apply(opt_global.p_isp, 1, buf)
                       || !class_apply(opt_global.p_isf, 2, buf)))
            return 0;
        char_classes_ready = 1;
        return 1;
    }
    std::memset(buf->keyword_chars, 0, sizeof buf->keyword_chars);
    if (buf->p_lisp)
        buf->keyword_chars['-' >> 3] |= 1 << ('-' & 7);
    if (global) {
        if (!class_apply(opt_global.p_isi, 0, buf) || !class_apply(opt_global.p_isp, 1, buf)
            || !class_apply(opt_global.p_isf, 2, buf))
            return 0;
    }
    if (!class_apply(buf->p_iskeyword, 3, buf))
        return 0;
    char_classes_ready = 1;
    return 1;
}

// True when the value is a well-formed 'isident', 'iskeyword', 'isprint'
// or 'isfname' value; nothing is applied.
int char_class_value_valid(const char_u *value)
{
    return class_apply(value, -1, nullptr);
}

// Rebuilds everything for the current buffer.
int char_classes_rebuild(void)
{
    return char_classes_init(1, current_buffer);
}

int char_is_ident(int c)
{
    return c > 0 && (c >= 0x100 ? 0 : (char_class_table[c] & CT_IDENT) != 0);
}

int char_is_keyword(int c)
{
    if (c <= 0 || c >= 0x100 || current_buffer == nullptr)
        return 0;
    return (current_buffer->keyword_chars[c >> 3] >> (c & 7)) & 1;
}

int ptr_is_keyword(const char_u *p)
{
    return (current_buffer->keyword_chars[*p >> 3] >> (*p & 7)) & 1;
}

int ptr_is_keyword_buf(const char_u *p, const buffer_rec *buf)
{
    return (buf->keyword_chars[*p >> 3] >> (*p & 7)) & 1;
}

int char_is_fname(int c)
{
    return c > 0 && (c >= 0x100 || (char_class_table[c] & CT_FNAME) != 0);
}

int char_is_printable(int c)
{
    return c > 0 && (c >= 0x100 || (char_class_table[c] & CT_PRINT) != 0);
}

// Same test as char_is_printable: the byte is shown as itself.
int char_prints_as_itself(int c)
{
    return char_is_printable(c);
}

int char_byte_shows_as_itself(int c)
{
    c &= 0xFF;
    return (!char_classes_ready && c >= ' ' && c <= '~')
           || (char_classes_ready && (char_class_table[c] & CT_PRINT));
}

size_t char_run_shown_as_itself(const char_u *p, size_t max)
{
    size_t n = 0;
    if (char_classes_ready) {
        // NUL is never printable ('isprint' takes no 0), so the table ends
        // the run there; four bytes a turn while max is not near
        JUB_ASSERT(!(char_class_table[0] & CT_PRINT));
        while (n + 4 <= max) {
            if (!(char_class_table[p[n]] & CT_PRINT))
                return n;
            if (!(char_class_table[p[n + 1]] & CT_PRINT))
                return n + 1;
            if (!(char_class_table[p[n + 2]] & CT_PRINT))
                return n + 2;
            if (!(char_class_table[p[n + 3]] & CT_PRINT))
                return n + 3;
            n += 4;
        }
        while (n < max && (char_class_table[p[n]] & CT_PRINT))
            ++n;
    } else {
        while (n < max && p[n] >= ' ' && p[n] <= '~')
            ++n;
    }
    return n;
}

// Printable form of a byte or special key, in transchar_buffer (valid until
// the next call).
char_u *char_to_printable(int c)
{
    int i = 0;
    if (c < 0) {
        transchar_buffer[0] = '~';
        transchar_buffer[1] = '@';
        i = 2;
        c = (-c) & 0xFF;
    }
    c &= 0xFF;
    if (char_byte_shows_as_itself(c)) {
        transchar_buffer[i] = static_cast<char_u>(c);
        transchar_buffer[i + 1] = 0;
    } else {
        char_nonprint_form(c, transchar_buffer + i);
    }
    return transchar_buffer;
}

// Writes the unprintable form of byte c to out (at most 5 bytes with NUL).
void char_nonprint_form(int c, char_u *out)
{
    if (c == '\n')
        c = 0;
    else if (c == '\r' && current_buffer != nullptr && current_buffer->p_fileformat != nullptr
             && current_buffer->p_fileformat[0] == 'm')
        c = '\n';
    if (opt_derived.display_flags & DY_UHEX) {
        char_hex_form(c, out);
        return;
    }
    if (c < 0x80) {
        out[0] = '^';
        out[1] = static_cast<char_u>(c ^ 0x40);
        out[2] = 0;
    } else if (c < 0xA0 || c == 0xFF) {
        out[0] = '~';
        out[1] = static_cast<char_u>((c - 0x80) ^ 0x40);
        out[2] = 0;
    } else {
        out[0] = '|';
        out[1] = static_cast<char_u>(c - 0x80);
        out[2] = 0;
    }
}

// Writes "<xx>" with two lower-case hex digits.
void char_hex_form(int c, char_u *out)
{
    out[0] = '<';
    out[1] = static_cast<char_u>(hex_digit_char((c >> 4) & 0xF));
    out[2] = static_cast<char_u>(hex_digit_char(c & 0xF));
    out[3] = '>';
    out[4] = 0;
}

int hex_digit_char(int n)
{
    return n < 10 ? '0' + n : 'a' + n - 10;
}

// A new string with every byte in printable form; NULL when out of memory.
char_u *str_printable_copy(const char_u *s)
{
    size_t len = 1;
    for (const char_u *p = s; *p; ++p)
        len += std::strlen(reinterpret_cast<char *>(char_to_printable(*p)));
    char_u *res = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
    if (res == nullptr)
        return nullptr;
    char_u *d = res;
    for (const char_u *p = s; *p; ++p) {
        const char_u *t = char_to_printable(*p);
        size_t n = std::strlen(reinterpret_cast<const char *>(t));
        std::memcpy(d, t, n);
        d += n;
    }
    *d = 0;
    return res;
}

// Converts the string in buf (of size bytes) to printable form in place,
// stopping where the room would run out.
void str_make_printable_inplace(int size, char_u *buf)
{
    int len = static_cast<int>(std::strlen(reinterpret_cast<char *>(buf)));
    int room = size - len;
    char_u *p = buf;
    while (*p) {
        const char_u *t = char_to_printable(*p);
        int tl = static_cast<int>(std::strlen(reinterpret_cast<const char *>(t)));
        if (tl > 1) {
            room -= tl - 1;
            if (room <= 0)
                break;
            std::memmove(p + tl, p + 1, std::strlen(reinterpret_cast<char *>(p + 1)) + 1);
        }
        std::memcpy(p, t, tl);
        p += tl;
    }
}

// Lower-cased copy of the first len bytes of text, into buf (bufsize bytes)
// or new memory when buf is NULL; NULL when out of memory.
char_u *str_fold_case_copy(int len, int bufsize, char_u *buf, const char_u *text)
{
    char_u *res = buf;
    if (buf == nullptr) {
        res = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len + 1)));
        if (res == nullptr)
            return nullptr;
    } else if (len >= bufsize) {
        len = bufsize - 1;
    }
    int i = 0;
    for (; i < len && text[i]; ++i) {
        char_u c = text[i];
        char_u l = case_lower_table[c];
        res[i] = l != 0 ? l : static_cast<char_u>(std::tolower(c));
    }
    res[i] = 0;
    return res;
}

// --- Scanners ------------------------------------------------------------

char_u *skip_to_blank(const char_u *p)
{
    while (*p && *p != ' ' && *p != '\t')
        ++p;
    return const_cast<char_u *>(p);
}

char_u *skip_to_blank_esc(const char_u *p)
{
    while (*p && *p != ' ' && *p != '\t') {
        if ((*p == '\\' || *p == 22) && p[1] != 0)
            ++p;
        ++p;
    }
    return const_cast<char_u *>(p);
}

char_u *skip_decimal_digits(const char_u *p)
{
    while (char_is_decimal_digit(*p))
        ++p;
    return const_cast<char_u *>(p);
}

char_u *skip_hex_digits(const char_u *p)
{
    while (char_is_hex_digit(*p))
        ++p;
    return const_cast<char_u *>(p);
}

char_u *skip_to_decimal_digit(const char_u *p)
{
    while (*p && !char_is_decimal_digit(*p))
        ++p;
    return const_cast<char_u *>(p);
}

char_u *skip_to_hex_digit(const char_u *p)
{
    while (*p && !char_is_hex_digit(*p))
        ++p;
    return const_cast<char_u *>(p);
}

int char_is_decimal_digit(int c)
{
    return c >= '0' && c <= '9';
}

int char_is_hex_digit(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_digit_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// True when only blanks come before the NUL, CR or LF.
int str_is_blank_line(const char_u *p)
{
    p = skip_blanks(p);
    return *p == 0 || *p == '\r' || *p == '\n';
}

// The decimal number (with an optional "-") at *text; *text moves past it.
int32_t parse_decimal_advance(char_u **text)
{
    char_u *p = *text;
    int neg = 0;
    if (*p == '-') {
        neg = 1;
        ++p;
    }
    uint32_t v = 0;
    while (char_is_decimal_digit(*p))
        v = v * 10 + static_cast<uint32_t>(*p++ - '0');
    *text = p;
    return static_cast<int32_t>(neg ? 0u - v : v);  // wraps, as 32 bits do
}

// The unsigned decimal number at p into *value, held at limit (at least 9)
// when larger; returns the position after its digits.
char_u *parse_decimal_clamped(const char_u *p, int32_t limit, int32_t *value)
{
    int32_t n = 0;
    for (; char_is_decimal_digit(*p); ++p) {
        int d = *p - '0';
        n = n > (limit - d) / 10 ? limit : n * 10 + d;
    }
    *value = n;
    return const_cast<char_u *>(p);
}

// The unsigned decimal number at p into *value, or -1 when it is above
// limit (a number that names nothing, such as a buffer number past the
// largest); returns the position after its digits.
char_u *parse_decimal_within(const char_u *p, int32_t limit, int32_t *value)
{
    int over = 0;
    int32_t n = 0;
    for (; char_is_decimal_digit(*p); ++p) {
        int d = *p - '0';
        if (n > (limit - d) / 10)
            over = 1;
        else
            n = n * 10 + d;
    }
    *value = over ? -1 : n;
    return const_cast<char_u *>(p);
}

char_u *parse_signed_clamped(const char_u *p, int32_t *value)
{
    int neg = *p == '-';
    char_u *end = parse_decimal_clamped(p + neg, INT32_MAX, value);
    if (neg)
        *value = -*value;
    return end;
}

// Reads the prefix of a number at text (after an optional "-"): sets *neg,
// *prefix ('0', 'x', 'X' or 0) and returns where the digits start.
static const char_u *number_prefix(int octal_mode, int hex_mode, const char_u *text, int *neg, int *prefix)
{
    const char_u *p = text;
    *neg = 0;
    *prefix = 0;
    if (*p == '-') {
        *neg = 1;
        ++p;
    }
    if (p[0] == '0' && p[1] != '8' && p[1] != '9') {
        if (hex_mode && (p[1] == 'x' || p[1] == 'X') && char_is_hex_digit(p[2])) {
            *prefix = p[1];
            p += 2;
        } else if (octal_mode) {
            const char_u *q = p + 1;
            int any_nonzero = 0;
            int all_octal = 1;
            for (; char_is_decimal_digit(*q); ++q) {
                if (*q > '7')
                    all_octal = 0;
                if (*q != '0')
                    any_nonzero = 1;
            }
            if (all_octal && any_nonzero)
                *prefix = '0';
        }
    }
    return p;
}

// Reads a decimal, octal or hexadecimal number. Modes: 0 off, 1 recognise
// the prefix, 2 force the base. Every output is optional.
void parse_number_any_base(int octal_mode, int hex_mode, uint32_t *unsigned_out,
                           int32_t *signed_out, int *length_out, int *prefix_out,
                           const char_u *text)
{
    int neg, prefix;
    const char_u *p = number_prefix(octal_mode, hex_mode, text, &neg, &prefix);
    uint32_t v = 0;
    if (prefix == '0' || octal_mode == 2) {
        while (*p >= '0' && *p <= '7')
            v = v * 8 + static_cast<uint32_t>(*p++ - '0');
    } else if (prefix == 'x' || prefix == 'X' || hex_mode == 2) {
        while (char_is_hex_digit(*p))
            v = v * 16 + static_cast<uint32_t>(hex_digit_value(*p++));
    } else {
        while (char_is_decimal_digit(*p))
            v = v * 10 + static_cast<uint32_t>(*p++ - '0');
    }
    if (prefix_out != nullptr)
        *prefix_out = prefix;
    if (length_out != nullptr)
        *length_out = static_cast<int>(p - text);
    if (signed_out != nullptr)
        *signed_out = static_cast<int32_t>(neg ? 0u - v : v);  // wraps, as 32 bits do
    if (unsigned_out != nullptr)
        *unsigned_out = v;
}

// One more digit d in base on v, stopping at UINT64_MAX.
static uint64_t number_add_digit(uint64_t v, unsigned base, unsigned d)
{
    return v > (UINT64_MAX - d) / base ? UINT64_MAX : v * base + d;
}

void parse_number_any_base64(int octal_mode, int hex_mode, uint64_t *unsigned_out,
                             int64_t *signed_out, int *length_out, int *prefix_out,
                             const char_u *text)
{
    int neg, prefix;
    const char_u *p = number_prefix(octal_mode, hex_mode, text, &neg, &prefix);
    uint64_t v = 0;
    if (prefix == '0' || octal_mode == 2) {
        while (*p >= '0' && *p <= '7')
            v = number_add_digit(v, 8, static_cast<unsigned>(*p++ - '0'));
    } else if (prefix == 'x' || prefix == 'X' || hex_mode == 2) {
        while (char_is_hex_digit(*p))
            v = number_add_digit(v, 16, static_cast<unsigned>(hex_digit_value(*p++)));
    } else {
        while (char_is_decimal_digit(*p))
            v = number_add_digit(v, 10, static_cast<unsigned>(*p++ - '0'));
    }
    if (prefix_out != nullptr)
        *prefix_out = prefix;
    if (length_out != nullptr)
        *length_out = static_cast<int>(p - text);
    if (signed_out != nullptr) {
        int64_t m = v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
        *signed_out = neg ? -m : m;
    }
    if (unsigned_out != nullptr)
        *unsigned_out = v;
}

// True when p is a backslash that escapes the next character: a blank, or
// a character that is neither NUL, "*", "?" nor a file-name character.
int backslash_is_escape(const char_u *p)
{
    if (p[0] != '\\')
        return 0;
    int c = p[1];
    if (c == ' ' || c == '\t')
        return 1;
    return c != 0 && c != '*' && c != '?' && !char_is_fname(c);
}

// Removes escaping backslashes in place.
void halve_backslashes(char_u *p)
{
    for (; *p; ++p)
        if (backslash_is_escape(p))
            std::memmove(p, p + 1, std::strlen(reinterpret_cast<char *>(p + 1)) + 1);
}

// A new copy with escaping backslashes removed; s itself when out of memory.
char_u *str_halve_backslashes_copy(char_u *s)
{
    char_u *copy = str_dup(s);
    if (copy == nullptr)
        return s;
    halve_backslashes(copy);
    return copy;
}
