// The pattern compiler: a recursive-descent parser over a one-token
// tokenizer.  It runs twice over the text: the first pass only counts the
// bytes of the node program, the second writes them into a block of exactly
// that size.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/stackguard.h"
#include "pattern/regex_intern.h"
#include "pattern/regexp.h"

// Turns pattern text into a program of linked nodes, then derives hints from it about where a
// match can begin. Control runs from regex_compile down through regex_parse_alternatives, _branch,
// _concat, _piece and _atom, which pull tokens and emit, insert and link nodes as they return.
// While counting, the emitters hand back the address of regex_dummy and the link functions ignore
// it, so one parser serves both passes. Position, token history, magic level and counters are file
// statics: one compile must end before another starts, and regex_compile_reset must run before
// each pass. A parse failure travels up as a null pointer after rx_error has shown the message.
regex_state_rec regex_state;

// Releases what the state holds before overwriting it with a value-initialized record; assigning
// first would lose the three pointers.
void regex_state_reset(void)
{
    regex_extmatch_unref(regex_state.regex_extmatch_in);
    regex_extmatch_unref(regex_state.regex_extmatch_out);
    mem_free(regex_state.regsub_prev_text);
    regex_state = regex_state_rec{};
}
// One bit per character class. The bits follow the order of CLASS_LETTERS from 'd' on: 0x01 digit,
// 0x02 hex, 0x04 octal, 0x08 word, 0x10 head of word, 0x20 alpha, 0x40 lower, 0x80 upper.
// single_node_first computes the bit from the opcode, so the two orders must stay in step.
uint16_t regex_class_table[256];
static int16_t class_table_ready;

// Result flags of the parse functions.
enum : int {
    RXF_WORST = 0,
    // The item cannot match the empty string, as far as the parser can tell.
    RXF_HAS_WIDTH = 1,
    // The item is one node matching a single character, so a repeat can use the compact star, plus
    // or repeat_simple node instead of a loop of branches.
    RXF_SIMPLE = 2,
    // The sequence begins with a repeat; regex_set_hints then looks for a literal that a match
    // must contain.
    RXF_STARTS_REPEAT = 4,
    RXF_HAS_NEWLINE = 8,
    RXF_HAS_LOOKBEHIND = 0x10,
};

// ---- Compiler state (reset before each pass) ----
static char_u regex_dummy;        // the emit target while counting
// Doubles as the pass indicator: counting() compares it with the address of regex_dummy, so there
// is no separate flag to keep in step.
static char_u *regex_emit_ptr;    // &regex_dummy during the counting pass
static uint32_t regex_prog_size;
static int16_t regex_magic_level; // 1 very nomagic .. 4 very magic
static int16_t regex_string_mode;
static int16_t regex_strict_mode;
// The number the next group gets. It starts at 1 because number 0 belongs to the nodes that "\zs"
// and "\ze" emit.
static int16_t regex_group_count;
static int16_t regex_zgroup_count;
// Complex "{}" repeats so far; each takes its own opcode, rxop_repeat_complex + 0 to + 9, so the
// eleventh is an error.
static int16_t regex_complex_count;
// Set for a group number once its ")" has been read, which is what makes a back reference to it
// legal.
static char regex_group_closed[10];
// 1 after "\z(" was compiled, 2 after "\z1" to "\z9"; copied into the program's zgroup_use.
static int16_t regex_zgroup_state;
static int16_t regex_had_eol;
static int16_t regex_compile_flags;
// Nonzero while an atom inside "\%[]" is parsed: literals then stop after one byte, and groups and
// a nested "\%[]" are refused.
static int16_t regex_in_optional;

// ---- Tokenizer ----
static const char_u *regex_parse_pos;
// The last "@<=" or "@<!" of the pattern being compiled, or null: found once
// for the compile, not once for each back reference.
static const char_u *regex_last_lookbehind;
// The held tokens use -1 for "none". Byte 255 as a special token would have the same value, but
// neither BACKSLASH_TOGGLES nor LEVEL4_SPECIALS contains it, so the two cannot be confused.
static int regex_tok_cur = -1;
static int regex_tok_prev = -1;
static int regex_tok_prevprev = -1;
static int regex_tok_next = -1;
// True until the first token that counts is consumed; "^" and "*" change meaning there.
static int regex_at_start;
static int regex_prev_at_start;
static int regex_tok_len;
static int regex_after_backslash;

// A special token is its byte minus 256.
static constexpr int SP(int c) { return c - 256; }
// Strips the special mark, so that a caller can test for a character whether or not the current
// level made it special.
static int tok_plain(int t) { return t < 0 ? t + 256 : t; }

// The order is part of the opcode numbering, see class_opcode. Apart from the dot the letters come
// in pairs, a class and then its complement.
static const char CLASS_LETTERS[] = ".iIkKfFpPsSdDxXoOwWhHaAlLuU";
// Characters whose special meaning a backslash switches on or off. After other characters the
// backslash is dropped or, for r, t, e and b, names a control byte.
static const char BACKSLASH_TOGGLES[] = "%&()*+.123456789<=>?@ACDFHIKLMOPSUVWXZ[_acdfhiklmnopsuvwxz{|~";
static const char LEVEL4_SPECIALS[] = "!\"#%&'()+,-/:;<=>?@`{|";

static int counting(void) { return regex_emit_ptr == &regex_dummy; }

// letter must point into CLASS_LETTERS, since the opcode comes from its index: 'i' at index 1
// gives 23, 'd' at index 11 gives 33. Reordering the letters would silently select other opcodes.
static int class_opcode(const char *letter)
{
    return letter == CLASS_LETTERS ? static_cast<int>(rxop_any) : 22 + static_cast<int>(letter - CLASS_LETTERS);
}

// "" when the operator character c is special without a backslash at the
// current level, else a backslash (for the messages).
static const char *op_prefix(int c)
{
    if (regex_magic_level == 4 && std::strchr("()%@{=?+", c) != nullptr)
        return "";
    if (regex_magic_level >= 3 && (c == '*' || c == '['))
        return "";
    return "\\";
}

// Shows a compile error; always returns NULL.
static char_u *rx_error(const char *fmt, ...)
{
    // A longer message is cut by vsnprintf, which still terminates it.
    char buf[200];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    emsg_show(buf);
    // Callers up the parse chain see just a null pointer; this records that the user has already
    // been told.
    regex_state.regex_error_reported = 1;
    return nullptr;
}

void regex_class_table_init(void)
{
    // The table depends on no option, so it is filled once per process run.
    if (class_table_ready)
        return;
    for (int c = 0; c < 256; ++c) {
        uint16_t v = 0;
        // For example '7' gets 0x0F, being digit, hex, octal and word, while '8' gets 0x0B because
        // the octal bit 0x04 is missing. Bytes not named below, among them those from 128 up, stay
        // 0.
        if (c >= '0' && c <= '7')
            v = 0x0F;
        else if (c == '8' || c == '9')
            v = 0x0B;
        else if (c >= 'a' && c <= 'f')
            v = 0x7A;
        else if (c >= 'g' && c <= 'z')
            v = 0x78;
        else if (c >= 'A' && c <= 'F')
            v = 0xBA;
        else if (c >= 'G' && c <= 'Z')
            v = 0xB8;
        else if (c == '_')
            v = 0x18;
        else if (c == ' ' || c == '\t')
            v = RXC_WHITE;
        regex_class_table[c] = v;
    }
    class_table_ready = 1;
}

// An unset option counts as having no flags.
static int cpo_has(int flag) { return opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), flag) != nullptr; }

// The token for the byte at regex_parse_pos, at the current level.
static int tok_classify(void)
{
    const char_u *p = regex_parse_pos;
    int c = *p;
    int level = regex_magic_level;
    switch (c) {
    case NUL:
        // The end of the pattern is token 0; it can be read repeatedly because skipping it moves
        // by no bytes.
        return 0;
    case '.':
    case '[':
    case '~':
        return level >= 3 ? SP(c) : c;
    case '*':
        // A star with nothing before it to repeat is a plain byte: at the start, after a leading
        // "^", or after "\(", "\&" or "\|". With regex_after_backslash set that last test is
        // bypassed, because the caller inverts the result: in "\(\*" the star must come out
        // special here to end up literal.
        if (level >= 3 && !regex_at_start && !(regex_prev_at_start && regex_tok_prev == SP('^'))
            && (regex_after_backslash
                || (regex_tok_prev != SP('(') && regex_tok_prev != SP('&') && regex_tok_prev != SP('|'))))
            return SP('*');
        return '*';
    case '^':
        // Below level 4 "^" is an anchor just where a line could begin: at the start or after
        // "\(", "\|", "\&", "\n" or "\%(". Elsewhere, as in "a^b", it is a plain byte.
        if (level >= 2
            && (regex_at_start || level == 4 || regex_tok_prev == SP('(') || regex_tok_prev == SP('|')
                || regex_tok_prev == SP('&') || regex_tok_prev == SP('n')
                || (tok_plain(regex_tok_prev) == '(' && regex_tok_prevprev == SP('%'))))
            return SP('^');
        return '^';
    case '$':
        if (level == 4)
            return SP('$');
        if (level >= 2) {
            // Looks ahead past "\c", "\C", "\m", "\M" and "\Z", which match no text, so the "$" in
            // "a$\c" is still at the end and an anchor. In "a$b" it is a plain byte.
            const char_u *q = p + 1;
            while (q[0] == '\\' && q[1] != NUL && std::strchr("cCmMZ", q[1]) != nullptr)
                q += 2;
            if (q[0] == NUL || (q[0] == '\\' && q[1] != NUL && std::strchr("|&)n", q[1]) != nullptr))
                return SP('$');
        }
        return '$';
    case '\\': {
        int c2 = p[1];
        // A lone backslash at the end of the pattern stands for itself.
        if (c2 == NUL)
            return '\\';
        if (std::strchr(BACKSLASH_TOGGLES, c2) != nullptr) {
            // What the character alone would give, with its status inverted.
            int save_at_start = regex_at_start, save_prev_at_start = regex_prev_at_start;
            // Classifies the next character as if the backslash were a token already consumed, so
            // "\*" at the start is not taken for a leading star. The history is put back
            // afterwards, since this is still only a peek.
            regex_prev_at_start = regex_at_start;
            regex_at_start = 0;
            ++regex_parse_pos;
            ++regex_after_backslash;
            int t = tok_classify();
            --regex_after_backslash;
            --regex_parse_pos;
            regex_at_start = save_at_start;
            regex_prev_at_start = save_prev_at_start;
            // At level 3, "\+" finds "+" plain and returns it special; at level 4 it finds "+"
            // special and returns it plain.
            return t < 0 ? tok_plain(t) : SP(t);
        }
        switch (c2) {
        case 'r':
            return 13;
        case 't':
            return 9;
        case 'e':
            return 27;
        case 'b':
            return 8;
        }
        // These two are not in BACKSLASH_TOGGLES. At level 1 the bare characters are plain, so the
        // backslash form supplies the anchors; at higher levels "\^" and "\$" are the literal
        // bytes.
        if (level == 1 && (c2 == '^' || c2 == '$'))
            return SP(c2);
        return c2;
    }
    default:
        if (level == 4 && std::strchr(LEVEL4_SPECIALS, c) != nullptr)
            return SP(c);
        return c;
    }
}

// The current token, read when none is held.
static int regex_tok_peek(void)
{
    if (regex_tok_cur == -1)
        regex_tok_cur = tok_classify();
    return regex_tok_cur;
}

// Consumes the current token.
static void regex_tok_skip(void)
{
    regex_tok_peek();
    const char_u *p = regex_parse_pos;
    regex_tok_len = (p[0] == '\\' && p[1] != NUL) ? 2 : (p[0] != NUL ? 1 : 0);
    regex_parse_pos += regex_tok_len;
    regex_prev_at_start = regex_at_start;
    regex_at_start = 0;
    regex_tok_prevprev = regex_tok_prev;
    regex_tok_prev = regex_tok_cur;
    regex_tok_cur = regex_tok_next;
    regex_tok_next = -1;
}

// Consumes a token that must not disturb the start-of-pattern rules.
static void regex_tok_skip_keep_start(void)
{
    int at_start = regex_at_start, prev = regex_tok_prev, prevprev = regex_tok_prevprev;
    regex_tok_skip();
    regex_at_start = at_start;
    regex_tok_prev = prev;
    regex_tok_prevprev = prevprev;
}

static int regex_tok_get(void)
{
    int t = regex_tok_peek();
    regex_tok_skip();
    return t;
}

// Undoes the last skip.
static void regex_tok_unget(void)
{
    regex_tok_next = regex_tok_cur;
    regex_tok_cur = regex_tok_prev;
    regex_tok_prev = regex_tok_prevprev;
    regex_at_start = regex_prev_at_start;
    regex_prev_at_start = 0;
    regex_parse_pos -= regex_tok_len;
}

static int tok_is_multi(int t)
{
    return t == SP('*') || t == SP('+') || t == SP('{') || t == SP('@') || t == SP('=') || t == SP('?');
}

// Both passes must start from the same state. A counter or level left over from the first would
// let the second emit a different number of bytes than were counted.
static void regex_compile_reset(int flags, const char_u *pattern)
{
    regex_parse_pos = pattern;
    regex_last_lookbehind = nullptr;
    // A plain byte search that ignores quoting, so it may also find the text inside a collection.
    for (const char_u *p = pattern; *p != NUL; ++p)
        if (p[0] == '@' && p[1] == '<' && (p[2] == '!' || p[2] == '='))
            regex_last_lookbehind = p;
    regex_tok_cur = regex_tok_prev = regex_tok_prevprev = regex_tok_next = -1;
    regex_at_start = 1;
    regex_prev_at_start = 0;
    regex_tok_len = 0;
    regex_after_backslash = 0;
    // The level starts at 3 or 2 from the flags; 1 and 4 are reached through "\V" and "\v" in the
    // pattern.
    regex_magic_level = (flags & RE_MAGIC) ? 3 : 2;
    regex_string_mode = (flags & RE_STRING) ? 1 : 0;
    regex_strict_mode = (flags & RE_STRICT) ? 1 : 0;
    regex_group_count = 1;
    regex_zgroup_count = 1;
    regex_complex_count = 0;
    std::memset(regex_group_closed, 0, sizeof regex_group_closed);
    regex_zgroup_state = 0;
    regex_had_eol = 0;
    regex_compile_flags = 0;
    regex_in_optional = 0;
    regex_prog_size = 0;
}

// ---- Emitters ----

static char_u *regex_emit_node(int op)
{
    char_u *ret = regex_emit_ptr;
    if (counting()) {
        regex_prog_size += 3;
        return ret;
    }
    *regex_emit_ptr++ = static_cast<char_u>(op);
    *regex_emit_ptr++ = 0;
    *regex_emit_ptr++ = 0;
    return ret;
}

static void regex_emit_byte(int b)
{
    if (counting())
        ++regex_prog_size;
    else
        *regex_emit_ptr++ = static_cast<char_u>(b);
}

static void regex_put_u32(uint32_t v)
{
    regex_emit_byte(static_cast<int>((v >> 24) & 0xFF));
    regex_emit_byte(static_cast<int>((v >> 16) & 0xFF));
    regex_emit_byte(static_cast<int>((v >> 8) & 0xFF));
    regex_emit_byte(static_cast<int>(v & 0xFF));
}

// Links are distances, not addresses. That lets a run of nodes be moved as a block without
// repairing the links inside it. A rxop_back node is the one kind whose distance counts backwards,
// which is how loops are closed.
char_u *regex_next_node(char_u *node)
{
    if (node == &regex_dummy)
        return nullptr;
    int d = regex_next_distance(node);
    if (d == 0)
        return nullptr;
    return regex_op(node) == rxop_back ? node - d : node + d;
}

// Sets the link of the last node of node's chain to target.
static void regex_link_tail(char_u *node, char_u *target)
{
    // While counting there are no nodes to walk, and a chain may not exist.
    if (node == &regex_dummy || node == nullptr)
        return;
    char_u *scan = node;
    // Overwrites the link of the last node, not of the node passed in, so calling it repeatedly on
    // the same head appends to the chain.
    for (char_u *t; (t = regex_next_node(scan)) != nullptr;)
        scan = t;
    // Stored as a positive 16-bit distance: 300 becomes the bytes 1 and 44.
    long d = regex_op(scan) == rxop_back ? scan - target : target - scan;
    scan[1] = static_cast<char_u>((d >> 8) & 0xFF);
    scan[2] = static_cast<char_u>(d & 0xFF);
}

// For a branch or complex repeat, links the end of its operand instead.
static void regex_link_operand_tail(char_u *node, char_u *target)
{
    if (node == &regex_dummy || node == nullptr)
        return;
    int op = regex_op(node);
    if (op != rxop_branch && (op < rxop_repeat_complex || op > rxop_repeat_complex + 9))
        return;
    regex_link_tail(regex_operand(node), target);
}

// Moves everything from opnd on up by three bytes and puts a node there.
static void regex_insert_node(int op, char_u *opnd)
{
    if (counting()) {
        regex_prog_size += 3;
        return;
    }
    std::memmove(opnd + 3, opnd, static_cast<size_t>(regex_emit_ptr - opnd));
    regex_emit_ptr += 3;
    opnd[0] = static_cast<char_u>(op);
    opnd[1] = opnd[2] = 0;
}

// Inserts a limits node before opnd and links it to opnd.
static void regex_insert_limits(int32_t minval, int32_t maxval, char_u *opnd)
{
    // 11 bytes are the 3 of the node and two limits of 4 bytes.
    if (counting()) {
        regex_prog_size += 11;
        return;
    }
    std::memmove(opnd + 11, opnd, static_cast<size_t>(regex_emit_ptr - opnd));
    regex_emit_ptr += 11;
    char_u *save = regex_emit_ptr;
    // The emitters write at regex_emit_ptr, so it is pointed at the gap for a moment and then
    // returned to the end of the program.
    regex_emit_ptr = opnd;
    regex_emit_node(rxop_repeat_limits);
    regex_put_u32(static_cast<uint32_t>(minval));
    regex_put_u32(static_cast<uint32_t>(maxval));
    regex_emit_ptr = save;
    regex_link_tail(opnd, opnd + 11);
}

// ---- Number readers ----

static int regex_read_hex(int maxlen)
{
    int n = 0, i = 0;
    for (; i < maxlen && char_is_hex_digit(regex_parse_pos[0]); ++i)
        n = (n << 4) + hex_digit_value(*regex_parse_pos++);
    return i == 0 ? -1 : n;
}

// Accepts up to 32767. A larger number is still read to its last digit but gives -1, like a
// missing one; resetting n to 0x10000 keeps the product small however many digits follow.
static int regex_read_decimal(void)
{
    int32_t n = 0;
    int i = 0;
    for (; char_is_decimal_digit(regex_parse_pos[0]); ++i) {
        n = n * 10 + (*regex_parse_pos++ - '0');
        if (n > 0x7FFF)
            n = 0x10000;   // overflowed 16 bits: stays negative below
    }
    if (i == 0 || n > 0x7FFF)
        return -1;
    return static_cast<int>(n);
}

static int regex_read_octal(void)
{
    int n = 0, i = 0;
    // Stopping once n reaches 32 keeps the value within a byte: "377" gives 255, while "400" stops
    // at 32 with the last "0" left in the pattern.
    for (; i < 3 && n < 32 && regex_parse_pos[0] >= '0' && regex_parse_pos[0] <= '7'; ++i)
        n = n * 8 + (*regex_parse_pos++ - '0');
    return i == 0 ? -1 : n;
}

// After a backslash in a collection, on the letter: "\d123" and friends.
// Without a number the position stays on the letter and the backslash is
// the member.
static int regex_coll_number(void)
{
    int n = -1;
    switch (*regex_parse_pos++) {
    case 'd':
        n = regex_read_decimal();
        break;
    case 'o':
        n = regex_read_octal();
        break;
    case 'x':
        n = regex_read_hex(2);
        break;
    case 'u':
        n = regex_read_hex(4);
        break;
    case 'U':
        n = regex_read_hex(8);
        break;
    }
    if (n < 0) {
        --regex_parse_pos;
        return '\\';
    }
    return n;
}

// ---- Collections ----

enum {
    // The values index CLASS_NAMES, so both lists must keep the same order.
    CC_NONE = -1, CC_ALNUM, CC_ALPHA, CC_BLANK, CC_CNTRL, CC_DIGIT, CC_GRAPH, CC_LOWER, CC_PRINT,
    CC_PUNCT, CC_SPACE, CC_UPPER, CC_XDIGIT, CC_TAB, CC_RETURN, CC_BACKSPACE, CC_ESCAPE
};
static const char *const CLASS_NAMES[] = {"alnum:]", "alpha:]", "blank:]", "cntrl:]", "digit:]", "graph:]",
                                          "lower:]", "print:]", "punct:]", "space:]", "upper:]", "xdigit:]",
                                          "tab:]", "return:]", "backspace:]", "escape:]"};

// "[:name:]" at *pp: the class, *pp moved past it; else CC_NONE.
static int get_char_class(const char_u **pp)
{
    const char_u *p = *pp;
    if (p[0] != '[' || p[1] != ':')
        return CC_NONE;
    for (int i = 0; i < static_cast<int>(sizeof CLASS_NAMES / sizeof CLASS_NAMES[0]); ++i) {
        size_t n = std::strlen(CLASS_NAMES[i]);
        if (std::strncmp(reinterpret_cast<const char *>(p + 2), CLASS_NAMES[i], n) == 0) {
            *pp = p + 2 + n;
            return i;
        }
    }
    return CC_NONE;
}

static int class_has(int cls, int c)
{
    // NUL ends the member list in the program and therefore belongs to no class.
    if (c == 0)
        return 0;
    int ascii = c < 128;
    switch (cls) {
    case CC_ALNUM:
        // Or-ing in 0x20 maps upper case onto lower case, so one range test covers both.
        return ascii && ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'));
    case CC_ALPHA:
        return ascii && (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    case CC_BLANK:
        return c == ' ' || c == '\t';
    case CC_CNTRL:
        return c < 32 || c == 127;
    case CC_DIGIT:
        return c >= '0' && c <= '9';
    case CC_GRAPH:
        return c >= 33 && c <= 126;
    case CC_LOWER:
        return c >= 'a' && c <= 'z';
    case CC_PRINT:
        return char_is_printable(c);
    case CC_PUNCT:
        return c >= 33 && c <= 126 && !class_has(CC_ALNUM, c);
    case CC_SPACE:
        return (c >= 9 && c <= 13) || c == ' ';
    case CC_UPPER:
        return c >= 'A' && c <= 'Z';
    case CC_XDIGIT:
        return char_is_hex_digit(c);
    case CC_TAB:
        return c == 9;
    case CC_RETURN:
        return c == 13;
    case CC_BACKSPACE:
        return c == 8;
    case CC_ESCAPE:
        return c == 27;
    }
    return 0;
}

// Rows of the equivalence classes: the base letter, then its variants.
static const char *const EQUIV_ROWS[] = {
    "A\xC0\xC1\xC2\xC3\xC4\xC5", "C\xC7", "E\xC8\xC9\xCA\xCB", "I\xCC\xCD\xCE\xCF",
    "N\xD1", "O\xD2\xD3\xD4\xD5\xD6", "U\xD9\xDA\xDB\xDC", "Y\xDD",
    "a\xE0\xE1\xE2\xE3\xE4\xE5", "c\xE7", "e\xE8\xE9\xEA\xEB", "i\xEC\xED\xEE\xEF",
    "n\xF1", "o\xF2\xF3\xF4\xF5\xF6", "u\xF9\xFA\xFB\xFC", "y\xFD\xFF",
};

// "[=x=]" at *pp: x, *pp moved past it; else 0.
static int get_equi_class(const char_u **pp)
{
    const char_u *p = *pp;
    // The tests run left to right and stop at the first mismatch, so nothing beyond the
    // terminating NUL is read.
    if (p[0] == '[' && p[1] == '=' && p[2] != NUL && p[3] == '=' && p[4] == ']') {
        *pp = p + 5;
        return p[2];
    }
    return 0;
}

// "[.x.]" at *pp: x, *pp moved past it; else 0.
static int get_coll_element(const char_u **pp)
{
    const char_u *p = *pp;
    if (p[0] == '[' && p[1] == '.' && p[2] != NUL && p[3] == '.' && p[4] == ']') {
        *pp = p + 5;
        return p[2];
    }
    return 0;
}

// Emits the whole row that contains c, so "[=e=]" adds "e" and its four accented forms, as does
// "[=x=]" with one of those forms as x. A byte in no row, such as "b", is emitted alone.
static void emit_equi_class(int c)
{
    for (const char *row : EQUIV_ROWS)
        if (std::strchr(row, c) != nullptr) {
            for (const char *q = row; *q != NUL; ++q)
                regex_emit_byte(static_cast<char_u>(*q));
            return;
        }
    regex_emit_byte(c);
}

static const char COLL_ESCAPES[] = "]^-n\\";
static const char COLL_ABBREVS[] = "nrtebdoxuU";

// Whether the backslash at p introduces an escape in a collection; if not, it is a member itself.
// The option flag '\\' turns off both kinds, the flag 'l' just the letter abbreviations. coll_step
// and parse_collection both ask here, so they agree on where a collection ends.
static int coll_backslash_escapes(const char_u *p)
{
    return p[0] == '\\' && p[1] != NUL && !cpo_has('\\')
           && (std::strchr(COLL_ESCAPES, p[1]) != nullptr
               || (!cpo_has('l') && std::strchr(COLL_ABBREVS, p[1]) != nullptr));
}

// One element of a collection at p (a range's "-" with its end, an escape,
// a class or a byte): the position after it. p is not at NUL or "]".
static const char_u *coll_step(const char_u *p)
{
    // The byte after "-" is taken without looking at escapes: in "a-\]" the step covers "-\" and
    // the "]" then closes the collection, just as parse_collection reads it.
    if (*p == '-') {
        ++p;
        if (*p != ']' && *p != NUL && get_coll_element(&p) == 0)
            ++p;
    } else if (coll_backslash_escapes(p)) {
        p += 2;
    } else if (*p == '[') {
        if (get_char_class(&p) == CC_NONE && get_equi_class(&p) == 0 && get_coll_element(&p) == 0)
            ++p;
    } else {
        ++p;
    }
    return p;
}

// The positions of the pattern being compiled from which the walk over a
// collection's elements is known to reach its end without a "]": a bit a
// byte of the pattern, or null. The walk from a position depends on nothing
// else, so a walk that reaches a marked position ends there: a pattern of
// many unclosed "[" is read once, not once for each of them.
static uint8_t *coll_open_marks;
static const char_u *coll_marks_base;
static const char_u *coll_marks_end;

static int coll_marked(const char_u *p)
{
    size_t i = static_cast<size_t>(p - coll_marks_base);
    return (coll_open_marks[i >> 3] >> (i & 7)) & 1;
}

// The end of the collection whose text starts at text (after its "["): its
// "]", or the NUL of the pattern when it has none.
static const char_u *coll_end(const char_u *text)
{
    const char_u *p = text;
    // After an optional "^", a leading "]" or "-" is a member: the collection in "[]a]" closes at
    // the second "]".
    if (*p == '^')
        ++p;
    if (*p == ']' || *p == '-')
        ++p;
    const char_u *first = p;
    // Marks exist only during a compile and cover only its pattern. Text from elsewhere is walked
    // without them.
    int marks = coll_open_marks != nullptr && p >= coll_marks_base && p <= coll_marks_end;
    while (*p != NUL && *p != ']') {
        if (marks && coll_marked(p))
            return coll_marks_end;
        p = coll_step(p);
    }
    // A second walk is needed because the first could not know that it would fail. It stops at a
    // position already marked, since what follows was marked then.
    if (marks && *p == NUL)
        for (const char_u *q = first; *q != NUL && !coll_marked(q); q = coll_step(q)) {
            size_t i = static_cast<size_t>(q - coll_marks_base);
            coll_open_marks[i >> 3] = static_cast<uint8_t>(coll_open_marks[i >> 3] | (1u << (i & 7)));
        }
    return p;
}

char_u *regex_skip_collection(char_u *text) { return const_cast<char_u *>(coll_end(text)); }

// Finds the delimiter that ends a pattern, or the NUL. A delimiter inside a collection does not
// count: with "/" the text "[/]/x" ends at index 3. The returned pointer lies in the copy when one
// was made, and *copy then belongs to the caller; it should be null on entry, as a non-null value
// means that the text is already a private copy.
char_u *regex_skip_pattern(char_u *text, int delim, int magic, char_u **copy)
{
    int level = magic ? 3 : 2;
    char_u *p = text;
    for (; *p != NUL; ++p) {
        if (*p == delim)
            break;
        // At level 3 and up a bare "[" opens a collection, at lower levels "\[" does. If it has no
        // "]", the skip ends at the NUL and so does the pattern.
        if ((p[0] == '[' && level >= 3) || (p[0] == '\\' && p[1] == '[' && level <= 2)) {
            p = regex_skip_collection(p + (p[0] == '[' ? 1 : 2));
            if (*p == NUL)
                break;
        } else if (p[0] == '\\' && p[1] != NUL) {
            // With "?" as delimiter, "\?" means a plain "?", so its backslash is removed. That
            // needs a writable text, hence the copy made at the first one; "a\?b?" returns the
            // position of the last "?" in a copy reading "a?b?".
            if (delim == '?' && p[1] == '?' && copy != nullptr) {
                if (*copy == nullptr) {
                    char_u *dup = str_dup(text);
                    if (dup == nullptr) {
                        // Without memory for the copy the backslash stays, and the pair is stepped
                        // over.
                        ++p;
                        continue;
                    }
                    // Moves p to the same offset in the copy before anything is changed there.
                    p = dup + (p - text);
                    text = dup;
                    *copy = dup;
                }
                std::memmove(p, p + 1, std::strlen(reinterpret_cast<char *>(p + 1)) + 1);
            } else {
                ++p;
            }
            // After "\v" a bare "[" opens a collection, and after "\V" it no longer does.
            if (*p == 'v')
                level = 4;
            else if (*p == 'V')
                level = 1;
        }
    }
    return p;
}

// ---- The parser ----

static char_u *regex_parse_alternatives(int kind, int *flagp);
static char_u *regex_parse_atom(int *flagp);

// "[...]" after its "[" was read; extra is rxop_with_nl after "\_".
// NULL with *literal set when the "[" is a plain byte.
static char_u *parse_collection(int extra, int *flagp, int *literal)
{
    *literal = 0;
    // The end is looked up before anything is emitted, so an unclosed "[" can fall back to a
    // literal without undoing nodes.
    const char_u *lp = coll_end(regex_parse_pos);
    if (*lp != ']') {
        if (regex_strict_mode)
            return rx_error("E769: Missing ] after %s[", op_prefix('['));
        *literal = 1;
        return nullptr;
    }
    char_u *ret;
    // The last single member, which a following "-" can extend to a range; -1 when there is none,
    // as after a class, a finished range or "\n".
    int startc = -1;
    if (*regex_parse_pos == '^') {
        ret = regex_emit_node(rxop_any_but + extra);
        ++regex_parse_pos;
    } else {
        ret = regex_emit_node(rxop_any_of + extra);
    }
    if (*regex_parse_pos == ']' || *regex_parse_pos == '-') {
        // Remembered as a possible range start, so "[--/]" is the range from "-" to "/".
        startc = *regex_parse_pos;
        regex_emit_byte(*regex_parse_pos++);
    }
    while (*regex_parse_pos != NUL && *regex_parse_pos != ']') {
        const char_u *p = regex_parse_pos;
        if (*p == '-') {
            ++regex_parse_pos;
            p = regex_parse_pos;
            // "-" is a member of its own when it stands last, has nothing to start from or is
            // followed by "\n".
            if (*p == ']' || *p == NUL || startc == -1 || (p[0] == '\\' && p[1] == 'n')) {
                regex_emit_byte('-');
                startc = '-';
                continue;
            }
            int endc = get_coll_element(&regex_parse_pos);
            if (endc == 0) {
                if (*regex_parse_pos == '\\' && !cpo_has('\\') && regex_parse_pos[1] != NUL) {
                    ++regex_parse_pos;
                    // Without a number the backslash ends the range and the
                    // letter after it follows as a member.
                    endc = regex_coll_number();
                } else {
                    endc = *regex_parse_pos++;
                }
            }
            if (startc > endc)
                return rx_error("E16: Invalid range");
            // The start was emitted when it was read, so "a-d" adds just "bcd" here and "a-a" adds
            // nothing. The members are written out one by one, so a wide range makes a long node.
            for (int c = startc + 1; c <= endc; ++c)
                regex_emit_byte(c);
            startc = -1;
        } else if (coll_backslash_escapes(p)) {
            regex_parse_pos += 1;
            int c = *regex_parse_pos;
            if (c == 'n') {
                // "\n" is not stored as a member; it turns the node's opcode into the form that
                // also matches a line break. While counting there is no stored opcode to change,
                // and the size is unaffected either way.
                if (!counting())
                    ret[0] = static_cast<char_u>((ret[0] == rxop_any_of || ret[0] == rxop_any_of + rxop_with_nl)
                                                     ? rxop_any_of + rxop_with_nl
                                                     : rxop_any_but + rxop_with_nl);
                *flagp |= RXF_HAS_NEWLINE;
                ++regex_parse_pos;
                startc = -1;
            } else if (std::strchr("doxuU", c) != nullptr) {
                startc = regex_coll_number();
                // A member of value 0 would end the list early, so it is stored as 10.
                regex_emit_byte(startc == 0 ? 10 : startc);
            } else {
                ++regex_parse_pos;
                switch (c) {
                case 'e':
                    c = 27;
                    break;
                case 't':
                    c = 9;
                    break;
                case 'r':
                    c = 13;
                    break;
                case 'b':
                    c = 8;
                    break;
                }
                startc = c;
                regex_emit_byte(c);
            }
        } else if (*p == '[') {
            int cls = get_char_class(&regex_parse_pos);
            if (cls != CC_NONE) {
                // Starts at 1 because NUL cannot be stored in the list.
                for (int c = 1; c < 256; ++c)
                    if (class_has(cls, c))
                        regex_emit_byte(c);
                startc = -1;
            } else if (int eq = get_equi_class(&regex_parse_pos); eq != 0) {
                emit_equi_class(eq);
                startc = -1;
            } else if (int el = get_coll_element(&regex_parse_pos); el != 0) {
                startc = el;
                regex_emit_byte(el);
            } else {
                startc = '[';
                regex_emit_byte('[');
                ++regex_parse_pos;
            }
        } else {
            startc = *regex_parse_pos++;
            regex_emit_byte(startc);
        }
    }
    // The matching code in single_node_first searches this list with strchr and relies on the
    // terminator.
    regex_emit_byte(NUL);
    if (*regex_parse_pos != ']')
        return rx_error("E76: Too many [");
    // The collection was read byte by byte, so a token held from before is stale. Dropping it
    // makes the skip classify and consume the "]" itself.
    regex_tok_cur = -1;
    regex_tok_skip();
    *flagp |= RXF_HAS_WIDTH | RXF_SIMPLE;
    return ret;
}

// A literal starting with the token c (already consumed).
static char_u *parse_literal(int c, int *flagp)
{
    char_u *ret = regex_emit_node(rxop_exact);
    int len = 0;
    for (;;) {
        // Special tokens without a meaning of their own arrive here too and are stored as their
        // plain byte.
        regex_emit_byte(tok_plain(c));
        ++len;
        if (regex_in_optional)
            break;
        c = regex_tok_get();
        // A repeat binds to one character, so the byte before it is put back: "abc*" gives the
        // literal "ab" here, and the next atom is "c" alone, which is then simple enough for a
        // star node.
        if (c == 0 || tok_is_multi(regex_tok_peek()) || c < 0) {
            regex_tok_unget();
            break;
        }
    }
    regex_emit_byte(NUL);
    *flagp |= RXF_HAS_WIDTH;
    if (len == 1)
        *flagp |= RXF_SIMPLE;
    return ret;
}

// "\%[...]" after its "[".
static char_u *parse_optional_sequence(int *flagp)
{
    if (regex_in_optional)
        return rx_error("E369: invalid item in %s%%[]", op_prefix('%'));
    char_u *ret = nullptr, *lastnode = nullptr;
    for (;;) {
        int c = regex_tok_get();
        if (c == ']')
            break;
        if (c == 0)
            return rx_error("E69: Missing ] after %s%%[", op_prefix('%'));
        char_u *br = regex_emit_node(rxop_branch);
        if (ret == nullptr)
            ret = br;
        else
            regex_link_tail(lastnode, br);
        // The token was read to test for "]" and the end; regex_parse_atom has to read it itself.
        regex_tok_unget();
        int flags = 0;
        regex_in_optional = 1;
        lastnode = regex_parse_atom(&flags);
        regex_in_optional = 0;
        if (lastnode == nullptr)
            return nullptr;
    }
    if (ret == nullptr)
        return rx_error("E70: Empty %s%%[]", op_prefix('%'));
    char_u *lastbranch = regex_emit_node(rxop_branch);
    char_u *empty = regex_emit_node(rxop_empty);
    if (!counting()) {
        regex_link_tail(lastnode, empty);
        regex_link_tail(lastbranch, empty);
        // Walks branch, atom, branch, atom and gives each branch the empty one as its alternative,
        // so matching can stop after any atom. It ends at lastnode, the last atom, beyond which
        // there is no further optional branch.
        for (char_u *br = ret; br != lastnode;) {
            if (regex_op(br) == rxop_branch) {
                regex_link_tail(br, lastbranch);
                br = regex_operand(br);
            } else {
                br = regex_next_node(br);
            }
        }
    }
    *flagp &= ~RXF_HAS_WIDTH;
    // The width flag is taken away above because the whole sequence may match nothing.
    return ret;
}

// The items after "\%".
static char_u *parse_percent_item(int *flagp)
{
    // The level may or may not have made this character special, so just its plain value is
    // compared.
    int c = tok_plain(regex_tok_get());
    char_u *ret;
    int flags;
    switch (c) {
    case '(':
        if (regex_in_optional)
            return rx_error("E369: invalid item in %s%%[]", op_prefix('%'));
        ret = regex_parse_alternatives(3, &flags);
        if (ret != nullptr)
            *flagp |= flags & (RXF_HAS_WIDTH | RXF_STARTS_REPEAT | RXF_HAS_NEWLINE | RXF_HAS_LOOKBEHIND);
        return ret;
    case 'd':
    case 'o':
    case 'x':
    case 'u':
    case 'U': {
        int n = c == 'd' ? regex_read_decimal()
                : c == 'o' ? regex_read_octal()
                : regex_read_hex(c == 'x' ? 2 : c == 'u' ? 4 : 8);
        if (n < 0)
            return rx_error("E678: Invalid character after %s%%[dxouU]", op_prefix('%'));
        // The digits were read past the tokenizer, so the next token must be read afresh at the
        // new position.
        regex_tok_cur = -1;
        ret = regex_emit_node(rxop_exact);
        // A value of 0 would be the terminator of the literal and is stored as 10; larger values
        // keep their low byte.
        regex_emit_byte(n == 0 ? 10 : (n & 0xFF));
        regex_emit_byte(NUL);
        *flagp |= RXF_HAS_WIDTH;
        return ret;
    }
    case 'V':
        return regex_emit_node(rxop_visual);
    case '^':
        return regex_emit_node(rxop_bof);
    case '$':
        return regex_emit_node(rxop_eof);
    case '#':
        return regex_emit_node(rxop_cursor);
    case '[':
        return parse_optional_sequence(flagp);
    }
    if (char_is_decimal_digit(c) || c == '<' || c == '>' || c == '\'') {
        int cmp = c;
        uint32_t n = 0;
        if (c == '<' || c == '>')
            c = tok_plain(regex_tok_get());
        while (char_is_decimal_digit(c)) {
            uint32_t d = static_cast<uint32_t>(c - '0');
            n = n > (UINT32_MAX - d) / 10 ? UINT32_MAX : n * 10 + d;  // no wrap to a small number
            c = tok_plain(regex_tok_get());
        }
        // Covers "\%'m" and "\%<'m"; a quote that follows a nonzero number falls through to the
        // error.
        if (c == '\'' && n == 0) {
            int name = tok_plain(regex_tok_get());
            if (name == 0)
                return rx_error("E71: Invalid character after %s%%", op_prefix('%'));
            ret = regex_emit_node(rxop_mark);
            regex_emit_byte(name);
            regex_emit_byte(cmp);
            return ret;
        }
        if (c == 'l' || c == 'c' || c == 'v') {
            ret = regex_emit_node(c == 'l' ? rxop_lnum : c == 'c' ? rxop_col : rxop_vcol);
            regex_put_u32(n);
            regex_emit_byte(cmp);
            return ret;
        }
    }
    return rx_error("E71: Invalid character after %s%%", op_prefix('%'));
}

// Whether "@<=" or "@<!" stands at p or after it in the pattern being
// compiled (a back reference may then name a group the look-behind closes).
static int pattern_has_lookbehind_after(const char_u *p)
{
    return regex_last_lookbehind != nullptr && p <= regex_last_lookbehind;
}

// Consumes one atom and returns its first node, or null after an error. *flagp starts at the
// weakest claim, and each case adds what it can prove; cases that return without adding anything
// match no text or may match none.
static char_u *regex_parse_atom(int *flagp)
{
    *flagp = RXF_WORST;
    int c = regex_tok_get();
    char_u *ret;
    int flags;
    switch (c) {
    case SP('^'):
        return regex_emit_node(rxop_bol);
    case SP('$'):
        regex_had_eol = 1;
        return regex_emit_node(rxop_eol);
    case SP('<'):
        return regex_emit_node(rxop_bow);
    case SP('>'):
        return regex_emit_node(rxop_eow);
    case SP('_'): {
        // After "\_" the character is taken by its plain value, which makes "\_^" and "\_$"
        // anchors even in the middle of a pattern.
        c = tok_plain(regex_tok_get());
        if (c == '^')
            return regex_emit_node(rxop_bol);
        if (c == '$') {
            regex_had_eol = 1;
            return regex_emit_node(rxop_eol);
        }
        *flagp |= RXF_HAS_NEWLINE;
        if (c == '[') {
            int literal;
            ret = parse_collection(rxop_with_nl, flagp, &literal);
            if (literal)
                return parse_literal('[', flagp);
            return ret;
        }
        // The test for 0 is needed because strchr would find the terminator of CLASS_LETTERS and
        // yield a pointer past the last letter.
        const char *l = c != 0 ? std::strchr(CLASS_LETTERS, c) : nullptr;
        if (l == nullptr)
            return rx_error("E63: invalid use of \\_");
        *flagp |= RXF_HAS_WIDTH | RXF_SIMPLE;
        return regex_emit_node(class_opcode(l) + rxop_with_nl);
    }
    case SP('n'):
        // When the pattern is matched against a string a line break is an ordinary byte, so it
        // becomes a literal and can take the compact repeats.
        if (regex_string_mode) {
            ret = regex_emit_node(rxop_exact);
            regex_emit_byte('\n');
            regex_emit_byte(NUL);
            *flagp |= RXF_HAS_WIDTH | RXF_SIMPLE;
            return ret;
        }
        *flagp |= RXF_HAS_WIDTH | RXF_HAS_NEWLINE;
        return regex_emit_node(rxop_newline);
    case SP('('):
        if (regex_in_optional)
            return rx_error("E369: invalid item in %s%%[]", op_prefix('%'));
        ret = regex_parse_alternatives(1, &flags);
        if (ret != nullptr)
            *flagp |= flags & (RXF_HAS_WIDTH | RXF_STARTS_REPEAT | RXF_HAS_NEWLINE | RXF_HAS_LOOKBEHIND);
        return ret;
    // regex_parse_concat stops at these tokens and does not ask for an atom.
    case 0:
    case SP('|'):
    case SP('&'):
    case SP(')'):
        return rx_error("E473: Internal error");
    case SP('='):
    case SP('?'):
    case SP('@'):
    case SP('{'):
    case SP('*'):
    case SP('+'):
        return rx_error("E64: %s%c follows nothing", op_prefix(tok_plain(c)), tok_plain(c));
    case SP('~'): {
        if (regex_state.regsub_prev_text == nullptr)
            return rx_error("E33: No previous substitute regular expression");
        ret = regex_emit_node(rxop_exact);
        // The text goes in as a literal, so characters that are special in a pattern have no
        // special meaning in it. An empty text gives an empty literal without width.
        size_t len = std::strlen(reinterpret_cast<char *>(regex_state.regsub_prev_text));
        for (size_t i = 0; i < len; ++i)
            regex_emit_byte(regex_state.regsub_prev_text[i]);
        regex_emit_byte(NUL);
        if (len > 0)
            *flagp |= RXF_HAS_WIDTH;
        if (len == 1)
            *flagp |= RXF_SIMPLE;
        return ret;
    }
    case SP('1'):
    case SP('2'):
    case SP('3'):
    case SP('4'):
    case SP('5'):
    case SP('6'):
    case SP('7'):
    case SP('8'):
    case SP('9'): {
        int n = tok_plain(c) - '0';
        // In "\(a\1\)" group 1 is still open at "\1", which is an error unless a look-behind
        // follows later in the pattern.
        if (!regex_group_closed[n] && !pattern_has_lookbehind_after(regex_parse_pos))
            return rx_error("E65: Illegal back reference");
        return regex_emit_node(rxop_backref + n);
    }
    case SP('z'): {
        c = tok_plain(regex_tok_get());
        if (c == '(') {
            // Mode 1 permits defining external groups and mode 2 permits referring to them, so one
            // pattern cannot do both.
            if (regex_state.regex_extmatch_mode != 1)
                return rx_error("E66: \\z( not allowed here");
            if (regex_in_optional)
                return rx_error("E369: invalid item in %s%%[]", op_prefix('%'));
            ret = regex_parse_alternatives(2, &flags);
            if (ret != nullptr)
                *flagp |= flags & (RXF_HAS_WIDTH | RXF_STARTS_REPEAT | RXF_HAS_NEWLINE | RXF_HAS_LOOKBEHIND);
            regex_zgroup_state = 1;
            return ret;
        }
        if (c >= '1' && c <= '9') {
            if (regex_state.regex_extmatch_mode != 2)
                return rx_error("E67: \\z1 et al. not allowed here");
            regex_zgroup_state = 2;
            return regex_emit_node(rxop_zref + (c - '0'));
        }
        // "\zs" and "\ze" use the open and close nodes of group 0, which no "\(" can get.
        if (c == 's')
            return regex_emit_node(rxop_open);
        if (c == 'e')
            return regex_emit_node(rxop_close);
        return rx_error("E68: Invalid character after \\z");
    }
    case SP('%'):
        return parse_percent_item(flagp);
    case SP('['): {
        int literal;
        ret = parse_collection(0, flagp, &literal);
        if (literal)
            return parse_literal('[', flagp);
        return ret;
    }
    default:
        if (c < 0) {
            const char *l = std::strchr(CLASS_LETTERS, tok_plain(c));
            if (l != nullptr) {
                *flagp |= RXF_HAS_WIDTH | RXF_SIMPLE;
                return regex_emit_node(class_opcode(l));
            }
        }
        // Reached by plain bytes and by special tokens that name neither an operator nor a class.
        return parse_literal(c, flagp);
    }
}

// Reads the decimal count at the parse position; a count beyond
// REGEX_UNLIMITED - 1 stays there (no line is that long).
static int32_t regex_read_count(void)
{
    int32_t n = 0;
    while (char_is_decimal_digit(*regex_parse_pos)) {
        int d = *regex_parse_pos++ - '0';
        // The test is made before multiplying, so the sum cannot overflow and a finite count stays
        // distinct from REGEX_UNLIMITED.
        n = n > (REGEX_UNLIMITED - 1 - d) / 10 ? REGEX_UNLIMITED - 1 : n * 10 + d;
    }
    return n;
}

// Reads "\{n,m}" after its "{".
static int regex_read_limits(int32_t *minval, int32_t *maxval)
{
    int reverse = 0;
    if (*regex_parse_pos == '-') {
        ++regex_parse_pos;
        reverse = 1;
    }
    const char_u *first = regex_parse_pos;
    *minval = regex_read_count();
    if (*regex_parse_pos == ',') {
        ++regex_parse_pos;
        if (char_is_decimal_digit(*regex_parse_pos)) {
            *maxval = regex_read_count();
        } else {
            *maxval = REGEX_UNLIMITED;
        }
    } else if (char_is_decimal_digit(*first)) {
        *maxval = *minval;
    } else {
        *maxval = REGEX_UNLIMITED;
    }
    // Both "}" and "\}" close the limits.
    if (*regex_parse_pos == '\\')
        ++regex_parse_pos;
    if (*regex_parse_pos != '}') {
        rx_error("E554: Syntax error in %s{...}", op_prefix('{'));
        return 0;
    }
    regex_tok_cur = -1;
    regex_tok_skip();
    // The order of the two values carries the direction: minval above maxval means that a "-" was
    // given. So "{-1,3}" becomes 3 and 1, while "{5,2}" is just put right to 2 and 5.
    if ((!reverse && *minval > *maxval) || (reverse && *minval < *maxval)) {
        int32_t t = *minval;
        *minval = *maxval;
        *maxval = t;
    }
    return 1;
}

// Parses an atom and at most one repeat after it. A repeat wraps nodes already written, by
// inserting a node in front of them, so ret remains the head of the piece throughout.
static char_u *regex_parse_piece(int *flagp)
{
    int flags;
    char_u *ret = regex_parse_atom(&flags);
    if (ret == nullptr)
        return nullptr;
    int op = regex_tok_peek();
    if (!tok_is_multi(op)) {
        *flagp = flags;
        return ret;
    }
    // A repeat may match zero times, so the width claim is dropped here; "+" and "{}" with
    // positive limits set it again.
    int keep = flags & (RXF_HAS_NEWLINE | RXF_HAS_LOOKBEHIND);
    *flagp = RXF_STARTS_REPEAT | keep;
    regex_tok_skip();
    switch (op) {
    case SP('*'):
        if (flags & RXF_SIMPLE) {
            regex_insert_node(rxop_star, ret);
        } else {
            // Builds a loop: a branch whose operand ends in a back node pointing to that same
            // branch, and a second, empty branch as the way out. The back node must be added
            // before the second link call, which then finds it as the tail to aim at ret.
            regex_insert_node(rxop_branch, ret);
            regex_link_operand_tail(ret, regex_emit_node(rxop_back));
            regex_link_operand_tail(ret, ret);
            regex_link_tail(ret, regex_emit_node(rxop_branch));
            regex_link_tail(ret, regex_emit_node(rxop_empty));
        }
        break;
    case SP('+'):
        if (flags & RXF_SIMPLE) {
            regex_insert_node(rxop_plus, ret);
        } else {
            // The atom comes first and runs once unconditionally. After it, one branch holds a
            // back node to the atom and the other is empty.
            char_u *next = regex_emit_node(rxop_branch);
            regex_link_tail(ret, next);
            regex_link_tail(regex_emit_node(rxop_back), ret);
            regex_link_tail(next, regex_emit_node(rxop_branch));
            regex_link_tail(ret, regex_emit_node(rxop_empty));
        }
        *flagp = RXF_HAS_WIDTH | keep;
        break;
    case SP('='):
    case SP('?'): {
        // A branch holding the atom and an empty branch. The atom's tail is linked to the same
        // empty node, so both ways continue at the same place.
        regex_insert_node(rxop_branch, ret);
        regex_link_tail(ret, regex_emit_node(rxop_branch));
        char_u *next = regex_emit_node(rxop_empty);
        regex_link_tail(ret, next);
        regex_link_operand_tail(ret, next);
        break;
    }
    case SP('@'): {
        int lop;
        int c = tok_plain(regex_tok_get());
        if (c == '=')
            lop = rxop_ahead;
        else if (c == '!')
            lop = rxop_not_ahead;
        else if (c == '>')
            lop = rxop_atomic;
        else if (c == '<') {
            c = tok_plain(regex_tok_get());
            if (c == '=')
                lop = rxop_behind;
            else if (c == '!')
                lop = rxop_not_behind;
            else
                return rx_error("E59: invalid character after %s@", op_prefix('@'));
        } else {
            return rx_error("E59: invalid character after %s@", op_prefix('@'));
        }
        if (lop == rxop_behind || lop == rxop_not_behind) {
            // The position check has to stand before the end node, so that it is reached after the
            // operand has matched.
            regex_link_tail(ret, regex_emit_node(rxop_behind_pos));
            *flagp |= RXF_HAS_LOOKBEHIND;
        }
        // The end node lets the operand be matched as a program of its own. It is appended before
        // the insertion, which moves the finished operand up as one block.
        regex_link_tail(ret, regex_emit_node(rxop_end));
        regex_insert_node(lop, ret);
        break;
    }
    case SP('{'): {
        int32_t minval, maxval;
        if (!regex_read_limits(&minval, &maxval))
            return nullptr;
        if (flags & RXF_SIMPLE) {
            regex_insert_node(rxop_repeat_simple, ret);
            // The limits go in last and so stand in front: limits node, repeat node, operand.
            // sequence_first depends on this order.
            regex_insert_limits(minval, maxval, ret);
        } else {
            if (regex_complex_count >= 10)
                return rx_error("E60: Too many complex %s{...}s", op_prefix('{'));
            regex_insert_node(rxop_repeat_complex + regex_complex_count, ret);
            regex_link_operand_tail(ret, regex_emit_node(rxop_back));
            regex_link_operand_tail(ret, ret);
            // Moves the repeat node and its back node together, so the distance between them stays
            // right.
            regex_insert_limits(minval, maxval, ret);
            ++regex_complex_count;
        }
        // Both are tested because a "-" swaps them; the smaller one may be in maxval.
        if (minval > 0 && maxval > 0)
            *flagp = RXF_HAS_WIDTH | keep;
        break;
    }
    }
    int next = regex_tok_peek();
    // "a**" gets the E61 message and "a*\+" the E62 one; grouping is the way to repeat a repeat.
    if (tok_is_multi(next)) {
        if (next == SP('*'))
            return rx_error("E61: Nested %s*", op_prefix('*'));
        return rx_error("E62: Nested %s%c", op_prefix(tok_plain(next)), tok_plain(next));
    }
    return ret;
}

// Strings pieces together through their links until "|", "&", ")" or the end, which it leaves for
// its callers. Width, newline and look-behind claims are collected from the pieces, the
// leading-repeat claim from the first alone.
static char_u *regex_parse_concat(int *flagp)
{
    char_u *first = nullptr, *chain = nullptr;
    *flagp = RXF_WORST;
    for (;;) {
        int t = regex_tok_peek();
        if (t == 0 || t == SP('|') || t == SP('&') || t == SP(')'))
            break;
        // These set flags for the whole pattern wherever they stand and emit nothing; "\Z" is
        // accepted without setting a flag.
        if (t == SP('Z') || t == SP('c') || t == SP('C')) {
            if (t == SP('c'))
                regex_compile_flags |= REGPROG_IGNORE_CASE;
            else if (t == SP('C'))
                regex_compile_flags |= REGPROG_MATCH_CASE;
            regex_tok_skip_keep_start();
            continue;
        }
        if (t == SP('v') || t == SP('m') || t == SP('M') || t == SP('V')) {
            regex_magic_level = t == SP('v') ? 4 : t == SP('m') ? 3 : t == SP('M') ? 2 : 1;
            regex_tok_skip_keep_start();
            // A token held at this point was classified at the old level. In "\v(a)" the "(" is an
            // operator only because it is read after the change.
            regex_tok_cur = -1;
            regex_tok_next = -1;
            continue;
        }
        int flags;
        char_u *latest = regex_parse_piece(&flags);
        if (latest == nullptr)
            return nullptr;
        *flagp |= flags & (RXF_HAS_WIDTH | RXF_HAS_NEWLINE | RXF_HAS_LOOKBEHIND);
        if (chain == nullptr)
            *flagp |= flags & RXF_STARTS_REPEAT;
        else
            regex_link_tail(chain, latest);
        chain = latest;
        if (first == nullptr)
            first = latest;
    }
    if (first == nullptr)
        first = regex_emit_node(rxop_empty);
    return first;
}

// Parses concats joined by "\&". Those before the last become look-aheads, so they must match at
// the same place, and the last one decides the text matched.
static char_u *regex_parse_branch(int *flagp)
{
    char_u *ret = regex_emit_node(rxop_branch);
    char_u *chain = nullptr;
    *flagp = RXF_WORST | RXF_HAS_NEWLINE;
    for (;;) {
        int flags;
        char_u *latest = regex_parse_concat(&flags);
        if (latest == nullptr)
            return nullptr;
        *flagp |= flags & (RXF_HAS_WIDTH | RXF_STARTS_REPEAT | RXF_HAS_LOOKBEHIND);
        // The newline claim starts out set and survives only if each of the concats makes it.
        if (!(flags & RXF_HAS_NEWLINE))
            *flagp &= ~RXF_HAS_NEWLINE;
        if (chain != nullptr)
            regex_link_tail(chain, latest);
        if (regex_tok_peek() != SP('&'))
            break;
        regex_tok_skip();
        // Terminates the look-ahead operand before the node is inserted in front of it; latest
        // then names the look-ahead node, which the next concat is linked to.
        regex_link_tail(latest, regex_emit_node(rxop_end));
        regex_insert_node(rxop_ahead, latest);
        chain = latest;
    }
    return ret;
}

// kind: 0 the whole pattern, 1 "\(", 2 "\z(", 3 "\%(".
static char_u *regex_parse_alternatives(int kind, int *flagp)
{
    char_u *ret = nullptr;
    int parno = 0;
    *flagp = RXF_HAS_WIDTH;
    // Each group nests one level deeper on the machine stack: a pattern
    // that has counted its way to the size limit is too long whatever
    // follows, and one nested deeper than the stack allows is too long for
    // this machine.
    if (kind != 0 && ((counting() && regex_prog_size >= REGEX_MAX_PROGRAM) || stack_space_ends(0)))
        return rx_error("E339: Pattern too long");
    if (kind == 2) {
        if (regex_zgroup_count >= 10)
            return rx_error("E50: Too many \\z(");
        parno = regex_zgroup_count++;
        ret = regex_emit_node(rxop_zopen + parno);
    } else if (kind == 1) {
        if (regex_group_count >= 10)
            return rx_error("E51: Too many %s(", op_prefix('('));
        // Groups are numbered by their opening parenthesis, and nested groups advance the counter,
        // so the number is kept for the closing node.
        parno = regex_group_count++;
        ret = regex_emit_node(rxop_open + parno);
    } else if (kind == 3) {
        ret = regex_emit_node(rxop_nopen);
    }
    int flags;
    char_u *br = regex_parse_branch(&flags);
    if (br == nullptr)
        return nullptr;
    if (ret != nullptr)
        regex_link_tail(ret, br);
    else
        ret = br;
    for (;;) {
        if (!(flags & RXF_HAS_WIDTH))
            *flagp &= ~RXF_HAS_WIDTH;
        *flagp |= flags & (RXF_STARTS_REPEAT | RXF_HAS_NEWLINE | RXF_HAS_LOOKBEHIND);
        if (regex_tok_peek() != SP('|'))
            break;
        regex_tok_skip();
        br = regex_parse_branch(&flags);
        if (br == nullptr)
            return nullptr;
        regex_link_tail(ret, br);
    }
    char_u *ender = regex_emit_node(kind == 2   ? rxop_zclose + parno
                                    : kind == 1 ? rxop_close + parno
                                    : kind == 3 ? rxop_nclose
                                                : rxop_end);
    regex_link_tail(ret, ender);
    // The walk covers the open node, the branches and the closing node; the link call acts on the
    // branches alone.
    for (br = ret; br != nullptr; br = regex_next_node(br))
        regex_link_operand_tail(br, ender);
    if (kind != 0) {
        if (regex_tok_get() != SP(')')) {
            if (kind == 2)
                return rx_error("E52: Unmatched \\z(");
            if (kind == 3)
                return rx_error("E53: Unmatched %s%%(", op_prefix('%'));
            return rx_error("E54: Unmatched %s(", op_prefix('('));
        }
    } else if (regex_tok_peek() != 0) {
        if (regex_tok_peek() == SP(')'))
            return rx_error("E55: Unmatched %s)", op_prefix(')'));
        return rx_error("E488: Trailing characters");
    }
    if (kind == 1)
        regex_group_closed[parno] = 1;
    return ret;
}

// Fills the start-up hints of a freshly written program.
static void regex_set_hints(regprog_rec *prog, int flags)
{
    // The first byte of the program is the magic number; the first branch follows it.
    char_u *scan = regex_program(prog) + 1;
    char_u *nx = regex_next_node(scan);
    // With more than one alternative the next node is another branch, and no literal can be
    // demanded of each match.
    if (nx == nullptr || regex_op(nx) != rxop_end)
        return;
    scan = regex_operand(scan);
    if (regex_op(scan) == rxop_bol || regex_op(scan) == rxop_bof) {
        prog->anchored = 1;
        scan = regex_next_node(scan);
        if (scan == nullptr)
            return;
    }
    int op = regex_op(scan);
    if (op == rxop_exact) {
        // 0 means no known first byte, which is also what an empty literal yields.
        prog->first_char = *regex_operand(scan);
    } else if (op == rxop_bow || op == rxop_eow || op == rxop_empty || op == rxop_open || op == rxop_nopen
               || op == rxop_close || op == rxop_nclose) {
        char_u *n = regex_next_node(scan);
        if (n != nullptr && regex_op(n) == rxop_exact)
            prog->first_char = *regex_operand(n);
    }
    // Looks for the longest literal on the top-level chain without entering operands. On a tie the
    // later one wins: "x*bar.baz" gives "baz". must_text points into the program and shares its
    // lifetime.
    if (((flags & RXF_STARTS_REPEAT) || op == rxop_bow || op == rxop_eow) && !(flags & RXF_HAS_NEWLINE)) {
        char_u *longest = nullptr;
        size_t len = 0;
        for (; scan != nullptr; scan = regex_next_node(scan))
            if (regex_op(scan) == rxop_exact) {
                size_t l = std::strlen(reinterpret_cast<char *>(regex_operand(scan)));
                if (l >= len) {
                    longest = regex_operand(scan);
                    len = l;
                }
            }
        prog->must_text = longest;
        prog->must_len = static_cast<uint32_t>(len);
    }
}

// ---- The start-byte set: which bytes a match can begin with ----

static void set_add(uint8_t *set, int c)
{
    // Eight bytes of the character set per array byte: 65 sets bit 1 of byte 8.
    set[c >> 3] = static_cast<uint8_t>(set[c >> 3] | (1 << (c & 7)));
}

// Adds what one single-character node can match; 0 when it is not one
// whose bytes are known when compiling.
static int single_node_first(const char_u *node, uint8_t *set)
{
    int op = regex_op(node);
    const char_u *opnd = node + 3;
    switch (op) {
    case rxop_exact:
        if (opnd[0] == NUL)
            return 0;
        set_add(set, opnd[0]);
        return 1;
    case rxop_any:
        for (int c = 1; c < 256; ++c)
            set_add(set, c);
        return 1;
    case rxop_any_of:
    case rxop_any_but:
        // Starts at 1 because strchr would find the list's terminator for 0.
        for (int c = 1; c < 256; ++c)
            if ((std::strchr(reinterpret_cast<const char *>(opnd), c) != nullptr) == (op == rxop_any_of))
                set_add(set, c);
        return 1;
    case rxop_white:
    case rxop_nonwhite:
        for (int c = 1; c < 256; ++c)
            if ((c == ' ' || c == '\t') == (op == rxop_white))
                set_add(set, c);
        return 1;
    default:
        if (op >= rxop_digit && op <= rxop_nonupper) {
            // The opcodes alternate between a class and its complement, so half the distance
            // selects the table bit and an odd distance asks for the bytes without it.
            uint16_t bit = static_cast<uint16_t>(1u << ((op - rxop_digit) / 2));
            int positive = ((op - rxop_digit) % 2) == 0;
            for (int c = 1; c < 256; ++c)
                if (((regex_class_table[c] & bit) != 0) == positive)
                    set_add(set, c);
            return 1;
        }
        return 0;   // classes that follow the options, line breaks
    }
}

// Adds the bytes the node sequence from node can begin with: 0 when every
// path consumes a byte of the set first, else -1 (anything may start it).
static int sequence_first(char_u *node, uint8_t *set, int depth)
{
    // Limits the recursion through nested alternatives; giving up is harmless, as the program then
    // merely has no start set.
    if (depth > 20)
        return -1;
    while (node != nullptr) {
        int op = regex_op(node);
        char_u *next = regex_next_node(node);
        switch (op) {
        case rxop_eol:
            // An end-of-line anchor holds at the terminating NUL, so that byte stands for it in
            // the set.
            set_add(set, NUL);
            return 0;
        case rxop_bol:
        case rxop_bof:
        case rxop_bow:
        case rxop_eow:
        case rxop_empty:
        case rxop_nopen:
        case rxop_nclose:
        case rxop_eof:
        case rxop_cursor:
        case rxop_lnum:
        case rxop_col:
        case rxop_vcol:
        case rxop_mark:
        case rxop_visual:
            // These match no text, so the first byte is decided by what follows.
            node = next;
            continue;
        case rxop_branch:
            if (next == nullptr || regex_op(next) != rxop_branch) {
                node = regex_operand(node);
                continue;
            }
            // An alternative's operand links on to whatever follows the group, so an empty
            // alternative contributes the bytes found there.
            for (char_u *br = node; br != nullptr && regex_op(br) == rxop_branch; br = regex_next_node(br))
                if (sequence_first(regex_operand(br), set, depth + 1) != 0)
                    return -1;
            return 0;
        case rxop_star:
            if (!single_node_first(regex_operand(node), set))
                return -1;
            // The operand may be absent, so the bytes of what follows are added as well.
            node = next;
            continue;
        case rxop_plus:
            return single_node_first(regex_operand(node), set) ? 0 : -1;
        case rxop_repeat_limits: {
            if (next == nullptr || regex_op(next) != rxop_repeat_simple)
                return -1;
            int32_t lo = regex_get_u32(regex_operand(node)), hi = regex_get_u32(regex_operand(node) + 4);
            if (!single_node_first(regex_operand(next), set))
                return -1;
            // The smaller limit is the least number of repeats, whichever order a "-" left them
            // in. If it is 0, what follows can also start the match.
            if ((lo < hi ? lo : hi) > 0)
                return 0;
            node = regex_next_node(next);
            continue;
        }
        default:
            if ((op >= rxop_open && op <= rxop_close + 9) || (op >= rxop_zopen + 1 && op <= rxop_zclose + 9)) {
                node = next;
                continue;
            }
            return single_node_first(node, set) ? 0 : -1;
        }
    }
    // The end was reached without a byte being required.
    return -1;
}

// Fills the start-byte set, closed under case folding so that it also
// serves a match that ignores case.
static void regex_set_start_set(regprog_rec *prog)
{
    uint8_t set[32] = {};
    prog->has_start_set = 0;
    // The set is skipped when a stronger hint exists, so regex_set_hints must have run first. On
    // failure the partly filled local set is dropped.
    if (prog->first_char != 0 || prog->anchored || sequence_first(regex_program(prog) + 1, set, 0) != 0)
        return;
    for (int c = 1; c < 256; ++c)
        if (set[c >> 3] & (1 << (c & 7))) {
            // For "a\|B" the set grows from "a" and "B" to "a", "A", "b" and "B".
            set_add(set, case_lower_table[c]);
            set_add(set, case_upper_table[c]);
        }
    std::memcpy(prog->start_set, set, sizeof set);
    prog->has_start_set = 1;
}

static regprog_rec *regex_compile_passes(const char_u *pattern, int flags);

// Returns a program that the caller owns, or null. The collection marks live exactly as long as
// the compile, shared by both passes.
regprog_rec *regex_compile(const char_u *pattern, int flags)
{
    if (pattern == nullptr) {
        rx_error("E38: Null argument");
        return nullptr;
    }
    regex_class_table_init();
    size_t pattern_len = std::strlen(reinterpret_cast<const char *>(pattern));
    // One bit per byte and one for the NUL: a pattern of 8 bytes needs 2. If the allocation fails,
    // coll_end works without marks, only slower on unclosed "[".
    coll_open_marks = static_cast<uint8_t *>(lalloc_zeroed(pattern_len / 8 + 1, 0));
    coll_marks_base = pattern;
    coll_marks_end = pattern + pattern_len;
    regprog_rec *prog = regex_compile_passes(pattern, flags);
    mem_free(coll_open_marks);
    // A null pointer is what tells coll_end, also used by regex_skip_pattern, that no marks apply.
    coll_open_marks = nullptr;
    return prog;
}

// The two passes of regex_compile: the program's size is counted, then the
// program is written. Null after an error (given).
static regprog_rec *regex_compile_passes(const char_u *pattern, int flags)
{
    int f;
    regex_compile_reset(flags, pattern);
    regex_emit_ptr = &regex_dummy;
    regex_emit_byte(REGEX_MAGIC);
    if (regex_parse_alternatives(0, &f) == nullptr)
        return nullptr;
    // The check inside regex_parse_alternatives covers groups only; this one also stops a long
    // pattern without groups, before memory is requested.
    if (regex_prog_size >= REGEX_MAX_PROGRAM) {
        rx_error("E339: Pattern too long");
        return nullptr;
    }
    // Saved here because the reset for the second pass clears regex_prog_size.
    uint32_t size = regex_prog_size;
    auto *prog = static_cast<regprog_rec *>(lalloc(static_cast<uint32_t>(sizeof(regprog_rec)) + size + 1, 1));
    if (prog == nullptr)
        return nullptr;
    regex_compile_reset(flags, pattern);
    regex_emit_ptr = regex_program(prog);
    regex_emit_byte(REGEX_MAGIC);
    if (regex_parse_alternatives(0, &f) == nullptr) {
        mem_free(prog);
        return nullptr;
    }
    // The writing pass emits exactly what the counting pass counted.
    if (static_cast<uint32_t>(regex_emit_ptr - regex_program(prog)) != size) {
        mem_free(prog);
        rx_error("E473: Internal error");
        return nullptr;
    }
    // The block comes uninitialized and the hint functions set fields only where they find
    // something, so the defaults must be in place before them.
    prog->first_char = 0;
    prog->anchored = 0;
    prog->must_text = nullptr;
    prog->must_len = 0;
    prog->flags = static_cast<uint16_t>(regex_compile_flags | ((f & RXF_HAS_NEWLINE) ? REGPROG_NEWLINE : 0)
                                        | ((f & RXF_HAS_LOOKBEHIND) ? REGPROG_LOOKBEHIND : 0));
    prog->zgroup_use = static_cast<uint8_t>(regex_zgroup_state);
    regex_set_hints(prog, f);
    // Runs after regex_set_hints because it reads first_char and anchored.
    regex_set_start_set(prog);
    regex_scan_prepare(prog);
    return prog;
}

int regex_prog_may_match_newline(regprog_rec *prog) { return (prog->flags & REGPROG_NEWLINE) != 0; }
int regex_prog_has_lookbehind(regprog_rec *prog) { return (prog->flags & REGPROG_LOOKBEHIND) != 0; }
// Describes the most recent compile, not a given program, so it has to be asked before the next
// one resets it.
int regex_last_had_eol_anchor(void) { return regex_had_eol; }
