// The front of the pattern matcher: matching in a string and along buffer
// lines, the start-position loop with its first-character and must-have
// shortcuts, access to buffer lines, and the test of every single-position
// node.  The backtracking walk itself is in regengine.cpp.
#include <cctype>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/normal.h"
#include "editing/visual.h"
#include "pattern/regex_intern.h"
#include "pattern/regexp.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

// Sets up one match at a time in a shared global state, then walks start columns until the node
// program succeeds. The string entry points go through string_match and the buffer ones through
// buffer_match; both fill regex_engine_state and call regex_exec_driver, which rejects hopeless
// lines cheaply and hands candidate columns to regex_try_at. That runs the engine and turns the
// outcome into group positions and a line count. Whichever of regex_match_single and
// regex_match_multi is non-null selects string or buffer behaviour throughout, so the state must
// be filled before any helper here is used.
regex_engine_state_rec regex_engine_state;

// regex_text and regex_text_end lie outside the struct and keep their values here; string_match
// sets both before each string match.
void regex_engine_state_reset(void) { regex_engine_state = regex_engine_state_rec{}; }

// Single-line mode: the string, and its end as the empty line after it
// (null until first asked for).
static const char_u *regex_text;
static const char_u *regex_text_end;

// Line numbers are relative to the line where the match began, so 0 is that line. String mode has
// one real line, and any other number gives the empty string at the text's terminator, which keeps
// group pointers inside the caller's text.
const char_u *regex_get_line(linenr_t rel)
{
    if (regex_engine_state.regex_match_single != nullptr) {
        if (rel == 0)
            return regex_text;
        // measured only when asked for: a match at the start of a long
        // string costs nothing for the rest of it
        if (regex_text_end == nullptr && regex_text != nullptr)
            regex_text_end = regex_text + std::strlen(reinterpret_cast<const char *>(regex_text));
        return regex_text_end;
    }
    if (regex_engine_state.regex_first_lnum + rel < 1)
        return nullptr;
    // One step past the last line yields an empty line instead of null, so a pattern can consume
    // the line break that ends the buffer's last line and still have a readable position.
    if (rel > regex_engine_state.regex_max_line)
        return reinterpret_cast<const char_u *>("");
    return ml_get(regex_engine_state.regex_buf, regex_engine_state.regex_first_lnum + rel, 0);
}

// Callers must first check that regex_lnum is at most regex_max_line. That permits one step beyond
// the last line, after which the same check stops further moves.
void regex_next_line(void)
{
    regex_engine_state.regex_line = regex_get_line(++regex_engine_state.regex_lnum);
    regex_engine_state.regex_input = regex_engine_state.regex_line;
    // A repeat can cross a great many lines in one go, so the break check sits here; the loops
    // that call this look at interrupt_flag afterwards.
    break_check_every2000();
}

// Clearing is lazy: regex_try_at just raises the flag, and the arrays are wiped at the first call
// of the attempt. The flag drops at once, so a later call in the same attempt leaves positions
// stored since then alone.
void regex_clear_groups(void)
{
    if (!regex_engine_state.regex_need_clear)
        return;
    regex_engine_state.regex_need_clear = 0;
    if (regex_engine_state.regex_match_single != nullptr) {
        for (int i = 0; i < 10; ++i)
            regex_engine_state.regex_match_single->start_ptr[i] =
                regex_engine_state.regex_match_single->end_ptr[i] = nullptr;
    } else {
        for (int i = 0; i < 10; ++i) {
            // Unset is line -1, because 0 is a valid relative line number.
            regex_engine_state.regex_match_multi->start_pos[i] = {-1, -1};
            regex_engine_state.regex_match_multi->end_pos[i] = {-1, -1};
        }
    }
}

void regex_clear_zgroups(void)
{
    if (!regex_engine_state.regex_need_clear_z)
        return;
    regex_engine_state.regex_need_clear_z = 0;
    for (int i = 0; i < 10; ++i) {
        regex_engine_state.regex_zstart_ptr[i] = regex_engine_state.regex_zend_ptr[i] = nullptr;
        regex_engine_state.regex_zstart_pos[i] = regex_engine_state.regex_zend_pos[i] = {-1, -1};
    }
}

int regex_bytes_equal(int a, int b)
{
    // The mask keeps the table index within 0 to 255 even if a caller passes a byte that was
    // sign-extended.
    return a == b
           || (regex_engine_state.regex_ignore_case
               && case_lower_table[a & 0xFF] == case_lower_table[b & 0xFF]);
}

int regex_compare(const char_u *a, const char_u *b, int n)
{
    for (int i = 0; i < n; ++i)
        if (!regex_bytes_equal(a[i], b[i]))
            return 1;
    return 0;
}

// The bound comes first so that isalpha is not asked about bytes from 128 up, whose answer would
// depend on the locale.
static int is_ascii_alpha(int c) { return c < 128 && std::isalpha(c); }

// The byte's other case for the one-byte searches, or the byte itself.
static int other_case(int c)
{
    if (!is_ascii_alpha(c))
        return c;
    // 'a' has a different upper form and gives 'A'; 'A' is its own upper form, so the lower table
    // is used and gives 'a'.
    return case_upper_table[c] != c ? case_upper_table[c] : case_lower_table[c];
}

// The first occurrence of c in s under the one-byte search rule.
static const char_u *find_byte(const char_u *s, int c)
{
    // The second byte is worked out once, before the loop. When case matters it equals c, and the
    // second comparison changes nothing.
    int c2 = regex_engine_state.regex_ignore_case ? other_case(c) : c;
    for (; *s != NUL; ++s)
        if (*s == c || *s == c2)
            return s;
    return nullptr;
}

static int in_operand(const char_u *set, int c)
{
    // strchr also finds the terminating NUL, so without this test the end of a line would count as
    // a member of every set.
    if (c == 0)
        return 0;
    const char *s = reinterpret_cast<const char *>(set);
    if (std::strchr(s, c) != nullptr)
        return 1;
    if (regex_engine_state.regex_ignore_case && is_ascii_alpha(c)) {
        int o = other_case(c);
        return o != c && std::strchr(s, o) != nullptr;
    }
    return 0;
}

static int is_keyword(const char_u *p)
{
    // Which bytes are keyword characters is a per-buffer matter. String matches use the current
    // buffer's rule too, because string_match stores it in regex_buf; the general test serves when
    // there is no buffer.
    return regex_engine_state.regex_buf != nullptr
               ? ptr_is_keyword_buf(p, regex_engine_state.regex_buf)
               : ptr_is_keyword(p);
}

// The comparison byte comes from the node's operand: '<' and '>' are strict, and any other value
// asks for equality. With n 7, a value of 7 passes just the equality form.
static int compare_number(int cmp, int32_t value, int32_t n)
{
    if (cmp == '<')
        return value < n;
    if (cmp == '>')
        return value > n;
    return value == n;
}

static int32_t input_col(void)
{
    return static_cast<int32_t>(regex_engine_state.regex_input - regex_engine_state.regex_line);
}

// The position of a mark of the current buffer, lnum 0 when not set.
static pos_rec mark_position(int name)
{
    pos_rec none = {0, 0, 0};
    if (current_buffer == nullptr)
        return none;
    pos_rec *p = mark_lookup(name, 0);
    if (p == nullptr || p == reinterpret_cast<pos_rec *>(-1))
        return none;
    return *p;
}

// Screen column of a byte column of a buffer line, from 0.
static int vcol_of(linenr_t lnum, colnr_t col, window_rec *wp)
{
    const char_u *line = ml_get(regex_engine_state.regex_buf, lnum, 0);
    return win_line_cells(col, line, wp);
}

// Tells whether a position lies in the selection. A running selection spans from its start to the
// window's cursor; otherwise the buffer's last finished one is used. May reload regex_line and
// regex_input, so callers must not hold older copies of these pointers across the call.
static int in_visual_area(linenr_t lnum, colnr_t col)
{
    if (regex_engine_state.regex_buf != current_buffer || regex_engine_state.regex_buf == nullptr)
        return 0;
    pos_rec top, bot;
    int mode;
    window_rec *wp =
        regex_engine_state.regex_win != nullptr ? regex_engine_state.regex_win : current_window;
    if (normal_state.visual_active && wp != nullptr) {
        top = normal_state.visual_start;
        bot = wp->cursor;
        mode = normal_state.visual_mode_char;
    } else {
        if (regex_engine_state.regex_buf->last_visual.start.lnum == 0)
            return 0;
        top = regex_engine_state.regex_buf->last_visual.start;
        bot = regex_engine_state.regex_buf->last_visual.end;
        mode = regex_engine_state.regex_buf->last_visual.mode;
    }
    if (mode == 0)
        return 0;
    // The cursor may stand before the place where the selection began, so the corners are put in
    // text order; the line range test below relies on that.
    if (bot.lnum < top.lnum || (bot.lnum == top.lnum && bot.col < top.col)) {
        pos_rec t = top;
        top = bot;
        bot = t;
    }
    if (lnum < top.lnum || lnum > bot.lnum)
        return 0;
    int exclusive = opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'e';
    if (mode == 'v') {
        if (lnum == top.lnum && col < top.col)
            return 0;
        if (lnum == bot.lnum && (exclusive ? col >= bot.col : col > bot.col))
            return 0;
        return 1;
    }
    if (mode == 'V')
        return 1;
    // Block-wise: by screen columns of the two corners.
    if (wp == nullptr)
        return 0;
    int c1 = vcol_of(top.lnum, top.col, wp), c2 = vcol_of(bot.lnum, bot.col, wp);
    // Ordering the corners by line says nothing about their columns. A block from screen column 8
    // on its top line to 3 on its bottom line needs left 3 and right 8.
    int left = c1 < c2 ? c1 : c2, right = c1 < c2 ? c2 : c1;
    // A corner at MAXCOL marks a block that reaches to the end of each line, so the right edge is
    // then not tested.
    int to_end = top.col == MAXCOL || bot.col == MAXCOL;
    const char_u *line = ml_get(regex_engine_state.regex_buf, lnum, 0);
    int v = win_line_cells(col, line, wp);
    // Other lines were fetched from the buffer since regex_line was set, and the old pointer may
    // no longer hold. Line and input are rebuilt from the line number and col, which equals the
    // input's column at the call.
    regex_engine_state.regex_line = regex_get_line(regex_engine_state.regex_lnum);
    regex_engine_state.regex_input = regex_engine_state.regex_line + col;
    if (v < left)
        return 0;
    if (!to_end && v > right - (exclusive ? 1 : 0))
        return 0;
    return 1;
}

// On success regex_input stands after what was consumed, possibly on the next line; a test that
// consumes nothing leaves it in place. Cases that take one byte break out of the switch to the
// shared advance at the end, while position tests and multi-byte ones return directly.
int regex_node_test(char_u *node)
{
    int op = regex_op(node);
    int c = *regex_engine_state.regex_input;
    // Opcodes 50 to 78 are the base opcodes 20 to 48 that also accept a line break. The break is
    // tried first; failing that, 30 is subtracted and the byte gets the ordinary test, so 63 is
    // handled as rxop_digit, 33.
    if (op >= rxop_any + rxop_with_nl && op <= rxop_nonupper + rxop_with_nl) {
        // There are two kinds of line break: the end of a stored line, which moves to the next
        // line, and a '\n' byte inside a string when regex_line_lbr is set, which just advances
        // the input.
        if (!regex_engine_state.regex_line_lbr && c == NUL
            && regex_engine_state.regex_lnum <= regex_engine_state.regex_max_line) {
            regex_next_line();
            return 1;
        }
        if (regex_engine_state.regex_line_lbr && c == '\n') {
            ++regex_engine_state.regex_input;
            return 1;
        }
        op -= rxop_with_nl;
    }
    switch (op) {
    case rxop_bol: return regex_engine_state.regex_input == regex_engine_state.regex_line;
    case rxop_eol:
        return c == NUL;
    case rxop_bof:
        return regex_engine_state.regex_lnum == 0
               && regex_engine_state.regex_input == regex_engine_state.regex_line
               && (regex_engine_state.regex_match_single != nullptr
                   || regex_engine_state.regex_first_lnum <= 1);
    case rxop_eof:
        return c == NUL && regex_engine_state.regex_lnum == regex_engine_state.regex_max_line;
    case rxop_cursor:
        // The cursor belongs to a window, so this needs a buffer match with a window that shows
        // the same buffer. The window's line is absolute and is compared with first line plus
        // relative line.
        return regex_engine_state.regex_match_multi != nullptr
               && regex_engine_state.regex_win != nullptr
               && regex_engine_state.regex_win->buffer == regex_engine_state.regex_buf
               && regex_engine_state.regex_win->cursor.lnum
                      == regex_engine_state.regex_first_lnum + regex_engine_state.regex_lnum
               && regex_engine_state.regex_win->cursor.col == input_col();
    case rxop_mark: {
        // The first operand byte is the mark's name, the second the relation: a quote for exactly
        // at, '<' for before, anything else for after. An unset mark fails all three.
        const char_u *opnd = regex_operand(node);
        pos_rec m = mark_position(opnd[0]);
        if (m.lnum <= 0)
            return 0;
        linenr_t l = regex_engine_state.regex_first_lnum + regex_engine_state.regex_lnum;
        int32_t col = input_col();
        if (opnd[1] == '\'')
            return l == m.lnum && col == m.col;
        if (opnd[1] == '<')
            return l < m.lnum || (l == m.lnum && col < m.col);
        return l > m.lnum || (l == m.lnum && col > m.col);
    }
    case rxop_visual:
        return regex_engine_state.regex_match_multi != nullptr
               && in_visual_area(regex_engine_state.regex_first_lnum
                                     + regex_engine_state.regex_lnum,
                                 input_col());
    case rxop_lnum:
        // The operand holds the number in bytes 0 to 3, big-endian, and the comparison character
        // in byte 4; the two column tests use the same layout.
        return regex_engine_state.regex_match_multi != nullptr
               && compare_number(regex_operand(node)[4],
                                 regex_engine_state.regex_first_lnum
                                     + regex_engine_state.regex_lnum,
                                 regex_get_u32(regex_operand(node)));
    case rxop_col:
        // Patterns count columns from 1 and input_col from 0, so the first byte of a line is
        // compared as column 1.
        return compare_number(regex_operand(node)[4], input_col() + 1, regex_get_u32(regex_operand(node)));
    case rxop_vcol: {
        window_rec *wp =
            regex_engine_state.regex_win != nullptr ? regex_engine_state.regex_win : current_window;
        // Without any window there is no screen layout to measure by, and the byte column stands
        // in for the screen column.
        int v = wp != nullptr ? win_line_cells(input_col(), regex_engine_state.regex_line, wp)
                              : input_col();
        return compare_number(regex_operand(node)[4], v + 1, regex_get_u32(regex_operand(node)));
    }
    case rxop_bow:
        // The start-of-line test must come before the look at the previous byte, which at column 0
        // would lie outside the line.
        return c != NUL && is_keyword(regex_engine_state.regex_input)
               && (regex_engine_state.regex_input == regex_engine_state.regex_line
                   || !is_keyword(regex_engine_state.regex_input - 1));
    case rxop_eow:
        return regex_engine_state.regex_input != regex_engine_state.regex_line
               && is_keyword(regex_engine_state.regex_input - 1)
               && (c == NUL || !is_keyword(regex_engine_state.regex_input));
    case rxop_newline:
        if (!regex_engine_state.regex_line_lbr) {
            if (c != NUL || regex_engine_state.regex_lnum > regex_engine_state.regex_max_line)
                return 0;
            regex_next_line();
            return 1;
        }
        if (c != '\n')
            return 0;
        ++regex_engine_state.regex_input;
        return 1;
    case rxop_any:
        break;
    case rxop_any_of:
    case rxop_any_but:
        // in_operand returns exactly 0 or 1, so comparing it with the wanted result serves both
        // opcodes. The NUL test is separate because a negated set would otherwise accept the end
        // of the line.
        if (c == NUL || in_operand(regex_operand(node), c) != (op == rxop_any_of))
            return 0;
        break;
    case rxop_exact: {
        const char_u *opnd = regex_operand(node);
        // An empty literal succeeds at the end of a line and consumes nothing.
        if (opnd[0] == NUL)
            return c == NUL;
        // Most positions fail on the first byte, which is cheaper to test than measuring the
        // operand.
        if (!regex_bytes_equal(opnd[0], c))
            return 0;
        size_t len = std::strlen(reinterpret_cast<const char *>(opnd));
        if (len > 1) {
            // The operand has no NUL within len bytes, so text that ends early differs at its own
            // NUL and the comparison goes no further.
            if (regex_compare(opnd, regex_engine_state.regex_input, static_cast<int>(len)) != 0)
                return 0;
            regex_engine_state.regex_input += len;
            return 1;
        }
        break;
    }
    case rxop_ident:
    case rxop_ident_nd:
        if (!char_is_ident(c) || (op == rxop_ident_nd && char_is_decimal_digit(c)))
            return 0;
        break;
    case rxop_keyword:
    case rxop_keyword_nd:
        if (c == NUL || !is_keyword(regex_engine_state.regex_input)
            || (op == rxop_keyword_nd && char_is_decimal_digit(c)))
            return 0;
        break;
    case rxop_fname:
    case rxop_fname_nd:
        if (!char_is_fname(c) || (op == rxop_fname_nd && char_is_decimal_digit(c)))
            return 0;
        break;
    case rxop_print:
    case rxop_print_nd:
        if (c == NUL || ptr_cells(regex_engine_state.regex_input) != 1
            || (op == rxop_print_nd && char_is_decimal_digit(c)))
            return 0;
        break;
    case rxop_white:
        if (c != ' ' && c != '\t')
            return 0;
        break;
    case rxop_nonwhite:
        if (c == NUL || c == ' ' || c == '\t')
            return 0;
        break;
    default:
        if (op >= rxop_digit && op <= rxop_nonupper) {
            // From rxop_digit on, opcodes come in pairs, the class and then its negation, in the
            // order of the RXC_ bits. rxop_word is 39: (39 - 33) / 2 is 3, giving 0x08, RXC_WORD.
            // rxop_nonhex is 36: 3 / 2 is 1, giving 0x02, RXC_HEX, and the odd distance means
            // negated. New opcodes or bits must keep both orders in step.
            uint16_t bit = static_cast<uint16_t>(1u << ((op - rxop_digit) / 2));
            int positive = ((op - rxop_digit) % 2) == 0;
            if (positive ? !(regex_class_table[c] & bit) : (c == NUL || (regex_class_table[c] & bit)))
                return 0;
            break;
        }
        // These nodes match without consuming; any other opcode that gets here is no
        // single-position test and fails.
        if (op == rxop_empty || op == rxop_back || op == rxop_behind_pos)
            return 1;
        return 0;
    }
    // The end of a line is not a byte to consume. Classes tested above without their own NUL check
    // depend on this one to keep the input from running past the terminator.
    if (c == NUL)
        return 0;
    ++regex_engine_state.regex_input;
    return 1;
}

// Whether the single-character node matches the byte c (not a line break).
static int single_matches(char_u *node, int op, int c)
{
    switch (op) {
    case rxop_any:
        return c != NUL;
    case rxop_exact:
        return c != NUL && regex_bytes_equal(regex_operand(node)[0], c);
    case rxop_any_of:
    case rxop_any_but:
        return c != NUL && in_operand(regex_operand(node), c) == (op == rxop_any_of);
    case rxop_white:
        return c == ' ' || c == '\t';
    case rxop_nonwhite:
        return c != NUL && c != ' ' && c != '\t';
    default: {
        if (op >= rxop_digit && op <= rxop_nonupper) {
            uint16_t bit = static_cast<uint16_t>(1u << ((op - rxop_digit) / 2));
            return ((op - rxop_digit) % 2) == 0 ? (regex_class_table[c] & bit) != 0
                                                 : c != NUL && (regex_class_table[c] & bit) == 0;
        }
        const char_u *save = regex_engine_state.regex_input;
        // The remaining classes go through the full test, which moves the input; success counts
        // only if exactly one byte was taken, and the position is then put back for the caller to
        // advance.
        int ok = regex_node_test(node) && regex_engine_state.regex_input == save + 1;
        regex_engine_state.regex_input = save;
        return ok;
    }
    }
}

// Greedy: takes as many as it can and leaves regex_input after the last one, possibly lines
// further down. A caller that wants to give some back must have saved the starting position.
int32_t regex_repeat_count(char_u *node, int32_t max)
{
    int op = regex_op(node);
    int32_t count = 0;
    int with_nl = 0;
    if (op == rxop_newline) {
        while (count < max) {
            if (!regex_engine_state.regex_line_lbr && *regex_engine_state.regex_input == NUL
                && regex_engine_state.regex_lnum <= regex_engine_state.regex_max_line) {
                regex_next_line();
                if (interrupt_flag)
                    break;
            } else if (regex_engine_state.regex_line_lbr
                       && *regex_engine_state.regex_input == '\n') {
                ++regex_engine_state.regex_input;
            } else {
                break;
            }
            ++count;
        }
        return count;
    }
    // For a lower-case class that accepts line breaks, on a buffer's last two lines "ab" and "c",
    // the count is 5: a, b, the break, c, and the break after the last line.
    if (op >= rxop_any + rxop_with_nl && op <= rxop_nonupper + rxop_with_nl) {
        with_nl = 1;
        op -= rxop_with_nl;
    }
    // A literal longer than one byte cannot be counted byte by byte, so it is turned into an
    // opcode that the check below rejects.
    if (op == rxop_exact && regex_operand(node)[0] != NUL && regex_operand(node)[1] != NUL)
        op = -1;
    if (op != rxop_any && op != rxop_exact && op != rxop_any_of && op != rxop_any_but
        && (op < rxop_ident || op > rxop_nonupper)) {
        emsg_show("E44: Corrupted regexp program");
        return 0;
    }
    // The node is tested as its base opcode below.
    char_u base[3] = {static_cast<char_u>(op), 0, 0};
    // Sets and literals need their operand, so the real node is kept. The others get a bare node
    // with the reduced opcode; with the original one, regex_node_test would take line breaks
    // itself, which this loop handles and counts.
    char_u *test = op == rxop_exact || op == rxop_any_of || op == rxop_any_but ? node : base;
    int test_op = op;
    while (count < max) {
        int c = *regex_engine_state.regex_input;
        if (c == NUL) {
            if (with_nl && !regex_engine_state.regex_line_lbr
                && regex_engine_state.regex_lnum <= regex_engine_state.regex_max_line) {
                regex_next_line();
                ++count;
                if (interrupt_flag)
                    break;
                continue;
            }
            break;
        }
        if (with_nl && regex_engine_state.regex_line_lbr && c == '\n') {
            ++regex_engine_state.regex_input;
            ++count;
            continue;
        }
        if (!single_matches(test, test_op, c))
            break;
        ++regex_engine_state.regex_input;
        ++count;
    }
    return count;
}

// ---- The start-position loop ----

static int regex_try_at(int32_t col)
{
    regprog_rec *prog = regex_engine_state.regex_match_single != nullptr
                            ? regex_engine_state.regex_match_single->prog
                            : regex_engine_state.regex_match_multi->prog;
    regex_engine_state.regex_input = regex_engine_state.regex_line + col;
    regex_engine_state.regex_need_clear = 1;
    if (prog->zgroup_use == 1)
        regex_engine_state.regex_need_clear_z = 1;
    // The program's first byte is the magic number, so the first node sits one byte in.
    if (!regex_run(regex_program(prog) + 1))
        return 0;
    // If the run stored no group, the arrays still hold the results of an earlier match and are
    // wiped now, before group 0 is filled in.
    regex_clear_groups();
    if (regex_engine_state.regex_match_single != nullptr) {
        regmatch_rec *rm = regex_engine_state.regex_match_single;
        // The pattern itself can set the bounds of the match. Only a bound left unset is filled
        // from the start column or from where the engine stopped.
        if (rm->start_ptr[0] == nullptr)
            rm->start_ptr[0] = regex_text + col;
        if (rm->end_ptr[0] == nullptr)
            rm->end_ptr[0] = regex_engine_state.regex_input;
    } else {
        regmmatch_rec *rmp = regex_engine_state.regex_match_multi;
        if (rmp->start_pos[0].lnum < 0)
            rmp->start_pos[0] = {0, static_cast<colnr_t>(col)};
        if (rmp->end_pos[0].lnum < 0)
            rmp->end_pos[0] = {regex_engine_state.regex_lnum, static_cast<colnr_t>(input_col())};
        else
            regex_engine_state.regex_lnum = rmp->end_pos[0].lnum;
    }
    // Each successful match drops the previous external result, even when this program produces
    // none. Code that wants to keep one must hold its own reference.
    regex_extmatch_unref(regex_state.regex_extmatch_out);
    regex_state.regex_extmatch_out = nullptr;
    if (prog->zgroup_use == 1) {
        regex_clear_zgroups();
        linenr_t keep_lnum = regex_engine_state.regex_lnum;
        extmatch_rec *em = regex_extmatch_new();
        // Texts are copied because the line they come from need not outlive the match. Slot 0
        // stays unused, and if the allocation failed the loop is skipped and the result is null.
        for (int i = 1; em != nullptr && i < 10; ++i) {
            if (regex_engine_state.regex_match_single != nullptr) {
                if (regex_engine_state.regex_zstart_ptr[i] != nullptr
                    && regex_engine_state.regex_zend_ptr[i] != nullptr
                    && regex_engine_state.regex_zend_ptr[i]
                           >= regex_engine_state.regex_zstart_ptr[i])
                    em->texts[i] =
                        str_dup_len(static_cast<uint32_t>(regex_engine_state.regex_zend_ptr[i]
                                                          - regex_engine_state.regex_zstart_ptr[i]),
                                    regex_engine_state.regex_zstart_ptr[i]);
            } else if (regex_engine_state.regex_zstart_pos[i].lnum >= 0
                       && regex_engine_state.regex_zstart_pos[i].lnum
                              == regex_engine_state.regex_zend_pos[i].lnum
                       && regex_engine_state.regex_zend_pos[i].col
                              >= regex_engine_state.regex_zstart_pos[i].col) {
                const char_u *l = regex_get_line(regex_engine_state.regex_zstart_pos[i].lnum);
                if (l != nullptr)
                    em->texts[i] = str_dup_len(
                        static_cast<uint32_t>(regex_engine_state.regex_zend_pos[i].col
                                              - regex_engine_state.regex_zstart_pos[i].col),
                        l + regex_engine_state.regex_zstart_pos[i].col);
            }
        }
        regex_state.regex_extmatch_out = em;
        regex_engine_state.regex_lnum = keep_lnum;
    }
    return 1 + regex_engine_state.regex_lnum;
}

// Whether the program's must-have text occurs in s.
static int must_text_present(regprog_rec *prog, const char_u *s)
{
    while ((s = find_byte(s, prog->must_text[0])) != nullptr) {
        int eq = regex_engine_state.regex_ignore_case
                     ? strncasecmp(reinterpret_cast<const char *>(s),
                                   reinterpret_cast<const char *>(prog->must_text), prog->must_len)
                           == 0
                     : std::strncmp(reinterpret_cast<const char *>(s),
                                    reinterpret_cast<const char *>(prog->must_text), prog->must_len)
                           == 0;
        if (eq)
            return 1;
        ++s;
    }
    return 0;
}

// Returns 0 for no match, otherwise the line count from regex_try_at. Checks run from cheapest to
// dearest, and those before regex_engine_begin may return directly; after it, every way out must
// pass regex_engine_end.
static int32_t regex_exec_driver(int32_t col)
{
    int32_t retval = 0;
    regprog_rec *prog = regex_engine_state.regex_match_single != nullptr
                            ? regex_engine_state.regex_match_single->prog
                            : regex_engine_state.regex_match_multi->prog;
    const char_u *line = (prog == nullptr) ? nullptr : regex_get_line(0);
    if (prog == nullptr || line == nullptr) {
        emsg_show("E38: Null argument");
        return 0;
    }
    if (regex_program(prog)[0] != REGEX_MAGIC) {
        emsg_show("E44: Corrupted regexp program");
        return 0;
    }
    // regex_max_col is an exclusive limit on the start column, and 0 means no limit.
    if (regex_engine_state.regex_max_col > 0 && col >= regex_engine_state.regex_max_col)
        return 0;
    // A column past the line's NUL begins no match (there is nothing to read
    // there): a caller may count it from a match that went on to a later line.
    int32_t known = regex_engine_state.regex_first_len;
    JUB_ASSERT(known < 0 || line[known] == NUL);
    // A column on the NUL itself is allowed, since an empty match can begin there. With unknown
    // length, memchr looks at col bytes only: in a line of 3 bytes, column 3 finds no NUL and goes
    // on, column 4 finds it and gives up.
    if (col > 0 && (known >= 0 ? col > known : memchr(line, NUL, (size_t)col) != nullptr))
        return 0;
    // A case rule written into the program overrides the one the caller passed; with neither flag
    // set, the caller's stays in force.
    if (prog->flags & REGPROG_IGNORE_CASE)
        regex_engine_state.regex_ignore_case = 1;
    else if (prog->flags & REGPROG_MATCH_CASE)
        regex_engine_state.regex_ignore_case = 0;
    // The literal every match contains (the must-have text at least):
    // most lines end here, before the engine's work arrays are touched.
    if (!regex_scan_required(prog, line, col, known))
        return 0;
    if (prog->req_len == 0 && prog->must_text != nullptr && !must_text_present(prog, line + col))
        return 0;
    regex_engine_begin();
    regex_engine_state.regex_line = line;
    regex_engine_state.regex_lnum = 0;
    int first = prog->first_char;
    // An anchored program gets one attempt, at col itself. first is 0 when no particular first
    // byte is known, and then the attempt is made regardless.
    if (prog->anchored) {
        int c = regex_engine_state.regex_line[col];
        if (first == 0 || c == first
            || (regex_engine_state.regex_ignore_case
                && case_lower_table[c] == case_lower_table[first & 0xFF]))
            retval = regex_try_at(col);
    } else {
        // The automaton names the first column where a match can start, or
        // tells that none can; the engine runs there.
        int32_t start = regex_scan_start(prog, regex_engine_state.regex_line, col,
                                         regex_engine_state.regex_max_col);
        // -1 is a definite no. The other negative answer, -2, means there is no automaton, and
        // control falls through to the loop over the columns.
        if (start == -1) {
            regex_engine_end();
            return 0;
        }
        if (start >= 0) {
            retval = regex_try_at(start);
            if (retval != 0 || interrupt_flag) {
                regex_engine_end();
                return retval;
            }
            // the two disagree: every column is tried as without the scan
            ++regex_engine_state.regex_scan_misses;
            // The failed attempt may have crossed into later lines, so the first line is fetched
            // again before columns are read from it. The loop then begins at the original col, not
            // at the column the automaton named.
            if (regex_engine_state.regex_lnum != 0) {
                regex_engine_state.regex_lnum = 0;
                regex_engine_state.regex_line = regex_get_line(0);
            }
        }
        while (!interrupt_flag) {
            if (first != 0) {
                const char_u *s = find_byte(regex_engine_state.regex_line + col, first);
                if (s == nullptr)
                    break;
                col = static_cast<int32_t>(s - regex_engine_state.regex_line);
            }
            // The jump to the first byte may have passed the limit, so it is tested again here,
            // and once more after the start set has moved col.
            if (regex_engine_state.regex_max_col > 0 && col >= regex_engine_state.regex_max_col)
                break;
            if (prog->has_start_set) {
                // Columns whose byte no match can begin with are passed over.
                const uint8_t *set = prog->start_set;
                int c;
                // The set is a bitmap with one bit per byte value: 'a' is 97, found in set[12] at
                // bit 1. The loop also has to stop at NUL, or it would run off the end of the
                // line.
                while (c = regex_engine_state.regex_line[col],
                       !(set[c >> 3] & (1 << (c & 7))) && c != NUL)
                    ++col;
                // Here the loop stopped at the NUL and no match can begin there, so the line is
                // exhausted. If the set does contain NUL, the end of the line is still tried.
                if (!(set[c >> 3] & (1 << (c & 7))))
                    break;
                if (regex_engine_state.regex_max_col > 0 && col >= regex_engine_state.regex_max_col)
                    break;
            }
            retval = regex_try_at(col);
            if (retval > 0)
                break;
            if (regex_engine_state.regex_lnum != 0) {
                regex_engine_state.regex_lnum = 0;
                regex_engine_state.regex_line = regex_get_line(0);
            }
            // Tested after the attempt, so that the column of the NUL gets its turn for patterns
            // that match empty text.
            if (regex_engine_state.regex_line[col] == NUL)
                break;
            ++col;
        }
    }
    regex_engine_end();
    return retval;
}

// len is the text's length when the caller knows it, else -1: a caller that
// matches along one long text passes it, so that no match measures the text
// from its start again.
static int string_match(regmatch_rec *rm, const char_u *text, int32_t col, int lbr, int32_t len)
{
    JUB_ASSERT(len < 0 || text[len] == NUL);
    regex_engine_state.regex_match_single = rm;
    regex_engine_state.regex_match_multi = nullptr;
    regex_text = text;
    // The cached end belongs to the previous text and must be forgotten together with it.
    regex_text_end = nullptr;
    regex_engine_state.regex_line_lbr = static_cast<int16_t>(lbr);
    regex_engine_state.regex_win = nullptr;
    regex_engine_state.regex_buf = current_buffer;
    // With both numbers 0 the string is a single line, and when '\n' is not treated as a break, a
    // pattern may step once past its end onto the empty line.
    regex_engine_state.regex_first_lnum = 0;
    regex_engine_state.regex_max_line = 0;
    regex_engine_state.regex_max_col = 0;
    regex_engine_state.regex_ignore_case = rm->ignore_case;
    int32_t save_len = regex_engine_state.regex_first_len;
    regex_engine_state.regex_first_len = len;
    int r = regex_exec_driver(col) != 0;
    regex_engine_state.regex_first_len = save_len;
    regex_engine_state.regex_match_single = nullptr;
    return r;
}

// A '\n' in the text is an ordinary byte here; a line-break node matches at the end of the text
// instead.
int regex_match_in_string(regmatch_rec *rm, const char_u *text, int32_t col)
{
    return string_match(rm, text, col, 0, -1);
}

// Here '\n' bytes are the line breaks, and the end of the text no longer counts as one.
int regex_match_in_string_nl(regmatch_rec *rm, const char_u *text, int32_t col)
{
    return string_match(rm, text, col, 1, -1);
}

// A len of 0 or more must be the exact length of text, as both the assertion and the start-column
// check rely on it.
int regex_match_in_string_len(regmatch_rec *rm, const char_u *text, int32_t col, int32_t len, int lbr)
{
    return string_match(rm, text, col, lbr, len);
}

// len is the first line's length when the caller knows it, else -1. The
// length in force is put back after: a match may run inside another one.
static int32_t buffer_match(linenr_t lnum, colnr_t col, int32_t len, buffer_rec *buf, window_rec *wp,
                            regmmatch_rec *rmp)
{
    buffer_rec *save_buf = current_buffer;
    int32_t save_len = regex_engine_state.regex_first_len;
    // Mark lookup and the selection test work on the current buffer, so the buffer being searched
    // takes its place until the driver returns.
    current_buffer = buf;
    regex_engine_state.regex_match_single = nullptr;
    regex_engine_state.regex_match_multi = rmp;
    regex_engine_state.regex_buf = buf;
    regex_engine_state.regex_win = wp;
    regex_engine_state.regex_first_lnum = lnum;
    regex_engine_state.regex_max_line = buf->line_store.line_count - lnum;
    regex_engine_state.regex_line_lbr = 0;
    regex_engine_state.regex_ignore_case = rmp->ignore_case;
    regex_engine_state.regex_max_col = rmp->max_col;
    regex_engine_state.regex_first_len = len;
    int32_t r = regex_exec_driver(col);
    regex_engine_state.regex_first_len = save_len;
    regex_engine_state.regex_match_multi = nullptr;
    current_buffer = save_buf;
    return r;
}

// Returns 0 for no match, otherwise the number of lines the match covers, counted from lnum; the
// positions in rmp are relative to lnum as well.
int32_t regex_match_in_buffer(linenr_t lnum, colnr_t col, buffer_rec *buf, window_rec *wp, regmmatch_rec *rmp)
{
    return buffer_match(lnum, col, -1, buf, wp, rmp);
}

int32_t regex_match_in_buffer_len(linenr_t lnum, colnr_t col, int32_t len, buffer_rec *buf, window_rec *wp,
                                  regmmatch_rec *rmp)
{
    return buffer_match(lnum, col, len, buf, wp, rmp);
}

// The caller owns the one reference. The zeroed memory makes each text null until a group is
// copied into it; null is returned when the allocation fails.
extmatch_rec *regex_extmatch_new(void)
{
    auto *em = static_cast<extmatch_rec *>(lalloc_zeroed(sizeof(extmatch_rec), 1));
    if (em != nullptr)
        em->refcount = 1;
    return em;
}

// Passes null through, so a result can be shared without first checking that there is one.
extmatch_rec *regex_extmatch_ref(extmatch_rec *em)
{
    if (em != nullptr)
        ++em->refcount;
    return em;
}

// The object owns its texts, so the last reference frees them before the object itself; the
// pointer must not be used after giving up a reference.
void regex_extmatch_unref(extmatch_rec *em)
{
    if (em == nullptr || --em->refcount > 0)
        return;
    for (char_u *t : em->texts)
        mem_free(t);
    mem_free(em);
}
