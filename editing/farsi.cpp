// Farsi input: the editor's single-byte Farsi encoding, in which every
// shape of a letter has its own code; typed keys mapped to letters that
// take their shape from their neighbours ('fkmap'), F8 and F9, and the
// conversion of a buffer from and to the standard encoding.
#include <cstring>

#include "core/dialog.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/keycodes.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/farsi.h"
#include "editing/insert.h"
#include "editing/keys.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/docmd.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/undo.h"
#include "syntax/highlight.h"

// A shape table: code to code, 0 for a code the table does not change.
struct farsi_shape_rec {
    char_u to[256];
};

// One run of a shape table: from..from+count-1 go to to..to+count-1.
struct farsi_shape_run {
    uint8_t from, to, count;
};

template <size_t N>
static constexpr farsi_shape_rec farsi_build_shape(const farsi_shape_run (&runs)[N])
{
    farsi_shape_rec t{};
    for (const farsi_shape_run &r : runs)
        for (int i = 0; i < r.count; ++i)
            t.to[r.from + i] = static_cast<char_u>(r.to + i);
    return t;
}

// J: joined to the letter that follows.
static constexpr farsi_shape_run joined_runs[] = {
    {145, 144, 1}, {148, 147, 1}, {195, 131, 8}, {208, 139, 4}, {214, 143, 1}, {215, 146, 1},
    {216, 149, 5}, {221, 155, 1}, {222, 156, 1}, {224, 157, 1}, {225, 159, 1}, {255, 159, 1},
    {237, 236, 1}, {251, 236, 1}, {239, 238, 1}, {254, 238, 1},
};
// F: standing alone.
static constexpr farsi_shape_run standalone_runs[] = {
    {128, 252, 1}, {129, 248, 1}, {130, 193, 1}, {131, 195, 8}, {139, 208, 4}, {143, 214, 1},
    {144, 214, 1}, {145, 214, 1}, {146, 215, 1}, {147, 215, 1}, {148, 215, 1}, {149, 216, 5},
    {155, 221, 1}, {156, 222, 1}, {157, 224, 1}, {158, 224, 1}, {159, 225, 1}, {255, 225, 1},
    {236, 251, 1}, {237, 251, 1}, {238, 254, 1}, {239, 254, 1},
};
// R: joined to the letter before.
static constexpr farsi_shape_run right_runs[] = {
    {143, 144, 1}, {146, 147, 1}, {157, 158, 1}, {193, 130, 1}, {214, 145, 1}, {215, 148, 1},
    {225, 255, 1}, {248, 129, 1}, {251, 237, 1}, {252, 128, 1}, {254, 239, 1},
};
// U: not joined to the letter before.
static constexpr farsi_shape_run unjoin_runs[] = {
    {128, 252, 1}, {129, 248, 1}, {130, 193, 1}, {144, 143, 1}, {145, 214, 1}, {147, 146, 1},
    {148, 215, 1}, {158, 157, 1}, {237, 251, 1}, {239, 254, 1}, {255, 225, 1},
};
// L, M, E: leading, middle and ending forms of a joined run (conversion).
static constexpr farsi_shape_run leading_runs[] = {
    {129, 248, 1}, {130, 193, 1}, {144, 143, 1}, {145, 143, 1}, {147, 146, 1}, {148, 146, 1},
    {158, 157, 1}, {195, 131, 8}, {208, 139, 4}, {214, 143, 1}, {215, 146, 1}, {216, 149, 5},
    {221, 155, 1}, {222, 156, 1}, {224, 157, 1}, {225, 159, 1}, {255, 159, 1}, {237, 236, 1},
    {251, 236, 1}, {239, 238, 1}, {254, 238, 1},
};
static constexpr farsi_shape_run middle_runs[] = {
    {143, 144, 1}, {145, 144, 1}, {147, 147, 1}, {148, 147, 1}, {157, 158, 1}, {193, 130, 1},
    {195, 131, 8}, {208, 139, 4}, {214, 144, 1}, {215, 147, 1}, {216, 149, 5}, {221, 155, 1},
    {222, 156, 1}, {224, 158, 1}, {225, 159, 1}, {255, 159, 1}, {237, 236, 1}, {251, 236, 1},
    {239, 238, 1}, {254, 238, 1}, {248, 129, 1}, {252, 128, 1},
};
static constexpr farsi_shape_run ending_runs[] = {
    {131, 195, 8}, {139, 208, 4}, {143, 214, 1}, {144, 145, 1}, {146, 215, 1}, {147, 148, 1},
    {149, 216, 1}, {150, 217, 1}, {151, 218, 1}, {253, 218, 1}, {152, 219, 1}, {153, 220, 1},
    {155, 221, 1}, {156, 222, 1}, {157, 224, 1}, {158, 224, 1}, {159, 255, 1}, {236, 237, 1},
    {237, 251, 1}, {238, 239, 1}, {239, 254, 1}, {252, 128, 1}, {255, 225, 1},
};

static constexpr farsi_shape_rec joined_table = farsi_build_shape(joined_runs);
static constexpr farsi_shape_rec standalone_table = farsi_build_shape(standalone_runs);
static constexpr farsi_shape_rec right_table = farsi_build_shape(right_runs);
static constexpr farsi_shape_rec unjoin_table = farsi_build_shape(unjoin_runs);
static constexpr farsi_shape_rec leading_table = farsi_build_shape(leading_runs);
static constexpr farsi_shape_rec middle_table = farsi_build_shape(middle_runs);
static constexpr farsi_shape_rec ending_table = farsi_build_shape(ending_runs);

// A shape, or the code itself when the table leaves it.
static int shape(const farsi_shape_rec &t, int c)
{
    return c >= 0 && c < 256 && t.to[c] != 0 ? t.to[c] : c;
}

int farsi_joined_form(int c) { return c >= 0 && c < 256 ? joined_table.to[c] : 0; }
int farsi_standalone_form(int c) { return shape(standalone_table, c); }
int farsi_joined_right_form(int c) { return shape(right_table, c); }
int farsi_unjoin_right(int c) { return shape(unjoin_table, c); }
int farsi_leading_form(int c) { return shape(leading_table, c); }
int farsi_middle_form(int c) { return shape(middle_table, c); }
int farsi_ending_form(int c) { return shape(ending_table, c); }

static int in(int c, int lo, int hi) { return c >= lo && c <= hi; }

int farsi_is_char(int c) { return in(c, 128, 159) || in(c, 192, 225) || in(c, 236, 255); }
int farsi_is_digit(int c) { return in(c, 176, 185); }
int farsi_is_range_byte(int c) { return in(c, 128, 255); }
int farsi_joins_forward(int c)
{
    return in(c, 131, 144) || c == 146 || c == 147 || in(c, 149, 153) || in(c, 155, 159) || c == 212 || c == 213
           || c == 236 || c == 238 || c == 253;
}
int farsi_is_terminal_letter(int c)
{
    return c == 192 || c == 194 || in(c, 203, 207) || c == 223 || c == 249 || c == 250;
}
int farsi_is_right_joined(int c)
{
    return in(c, 128, 130) || c == 144 || c == 145 || c == 147 || c == 148 || c == 158 || c == 237 || c == 239
           || c == 255;
}
int farsi_is_letter(int c)
{
    return in(c, 131, 153) || in(c, 155, 159) || in(c, 195, 202) || in(c, 208, 222) || c == 224 || c == 225
           || in(c, 236, 239) || c == 251 || in(c, 253, 255);
}
int farsi_is_terminal_form(int c)
{
    return in(c, 128, 130) || c == 193 || in(c, 203, 207) || c == 223 || c == 248 || c == 249 || c == 252;
}
int farsi_is_letter_or_terminal(int c) { return farsi_is_letter(c) || farsi_is_terminal_form(c); }

// The layout: the code a key gives; for the keys whose letter depends on
// the letter before, the joining form (the other is farsi_key_alone).
static int farsi_key_code(int key, int cmdline)
{
    static constexpr struct { char key; uint8_t code; } layout[] = {
        {'\'', 152}, {',', 223}, {';', 151}, {'A', 249}, {'C', 207}, {'D', 238}, {'G', 129},
        {'J', 128}, {'S', 236}, {'[', 135}, {']', 136}, {'a', 140}, {'b', 204}, {'c', 206},
        {'d', 159}, {'e', 134}, {'f', 131}, {'g', 153}, {'h', 130}, {'i', 158}, {'j', 133},
        {'k', 156}, {'l', 155}, {'m', 132}, {'n', 203}, {'N', 203}, {'o', 138}, {'p', 137},
        {'q', 142}, {'r', 150}, {'s', 139}, {'t', 149}, {'u', 144}, {'w', 141}, {'x', 212},
        {'X', 212}, {'v', 205}, {'V', 205}, {'y', 147}, {'z', 213},
        {' ', 160}, {'!', 163}, {'"', 187}, {'#', 174}, {'$', 164}, {'%', 165}, {'&', 172},
        {'(', 168}, {')', 169}, {'*', 232}, {'+', 171}, {'-', 173}, {'.', 166}, {'/', 175},
        {':', 186}, {'<', 190}, {'=', 189}, {'>', 188}, {'?', 191}, {'@', 167}, {'B', 161},
        {'E', 244}, {'F', 250}, {'H', 192}, {'I', 246}, {'K', 230}, {'L', 231}, {'M', 194},
        {'O', '['}, {'P', ']'}, {'Q', 247}, {'R', 243}, {'T', 242}, {'U', 240}, {'W', 245},
        {'Y', 241}, {'\\', 235}, {'^', 170}, {'_', 233}, {'`', 162}, {'|', 234},
    };
    if (key >= '0' && key <= '9')
        return 176 + key - '0';
    if (key == 'Z')
        return cmdline ? 213 : 253;
    for (const auto &row : layout)
        if (row.key == key)
            return row.code;
    return key;
}

// The form of G, J, h, i, u, y when the letter before does not join it.
static int farsi_key_alone(int key)
{
    switch (key) {
    case 'G': return 248;
    case 'J': return 252;
    case 'h': return 193;
    case 'i': return 157;
    case 'u': return 143;
    case 'y': return 146;
    default: return 0;
    }
}

// Digits typed in the current digit run (0: none).
static int16_t farsi_digit_mode = 0;

// The columns of the previous letter (reading order) and the next
// character: with 'revins' the one under the cursor and the one left of it.
static int prev_col(void) { return opt_global.p_ri ? current_window->cursor.col : current_window->cursor.col - 1; }
static int next_col(void) { return opt_global.p_ri ? current_window->cursor.col - 1 : current_window->cursor.col; }

static int char_at_col(int col)
{
    if (col < 0)
        return 0;
    const char_u *line = ml_get_cursor_line();
    return static_cast<size_t>(col) < std::strlen(reinterpret_cast<const char *>(line)) ? line[col] : 0;
}

// Puts code c at col of the cursor line, recording the change for redo as
// Delete (under the cursor) or Backspace (left of it) and the new code.
static void farsi_put_and_redo(int col, int c)
{
    if (col < 0 || c == 0 || char_at_col(col) == c || char_at_col(col) == 0)
        return;
    window_rec *wp = current_window;
    colnr_t saved = wp->cursor.col;
    wp->cursor.col = static_cast<colnr_t>(col);
    put_char_under_cursor(c);
    chg_line_bytes(wp->cursor.lnum, static_cast<colnr_t>(col));
    wp->cursor.col = saved;
    // a repeated insert takes the character away and types the new shape
    redobuf_add_key(col == saved ? K_DEL : K_BS);
    redobuf_add_key(c);
}

// The letter at col before a non-letter: its final (stand-alone) shape;
// the four- and three-form letters choose by the letter before them.
static void farsi_final_shape(int col, int before_col)
{
    int c = char_at_col(col);
    if (!farsi_is_char(c))
        return;
    int joined = farsi_joins_forward(char_at_col(before_col));
    int n;
    switch (c) {
    case 143: case 144: n = joined ? 145 : 214; break;
    case 146: case 147: n = joined ? 148 : 215; break;
    case 159: n = joined ? 255 : 225; break;
    case 236: n = joined ? 237 : 251; break;
    case 238: n = joined ? 239 : 254; break;
    default: n = farsi_standalone_form(c); break;
    }
    farsi_put_and_redo(col, n);
}

// The column beyond the previous letter (the one before it in reading
// order).
static int farsi_before_prev_col(void) { return opt_global.p_ri ? prev_col() + 1 : prev_col() - 1; }

// Number punctuation kept inside a digit run.
static int farsi_is_number_char(int c)
{
    return farsi_is_digit(c) || c == 165 || c == 166 || c == 170 || c == 171 || c == 173 || c == 174 || c == 189;
}

// Starts or ends a run of digits (which go left to right); FALSE when the
// key is no part of one.
static int farsi_digit_run(int key)
{
    window_rec *wp = current_window;
    int rl = wp->options.p_rightleft != 0;
    int digit = key >= '0' && key <= '9';
    if (digit || (farsi_digit_mode > 0 && key != 0 && std::strchr(".+-^%#=", key) != nullptr)) {
        if (farsi_digit_mode == 0) {
            if (wp->cursor.col > 0) {
                farsi_final_shape(prev_col(), farsi_before_prev_col());
                farsi_put_and_redo(next_col(), farsi_unjoin_right(char_at_col(next_col())));
            }
            insert_state.insert_moved_by_key = 1;
            insert_prepare_change();
        } else if (!rl && char_at_col(wp->cursor.col) != 0) {
            ++wp->cursor.col;
        }
        ++farsi_digit_mode;
        opt_global.p_ri = 1;
        return 1;
    }
    if (farsi_digit_mode > 0) {
        insert_state.insert_moved_by_key = 1;
        insert_prepare_change();
        farsi_digit_mode = 0;
        if (rl) {
            while (farsi_is_number_char(char_at_col(wp->cursor.col)))
                ++wp->cursor.col;
        } else {
            while (wp->cursor.col > 0 && farsi_is_number_char(char_at_col(wp->cursor.col - 1)))
                --wp->cursor.col;
            if (!farsi_is_digit(char_at_col(wp->cursor.col)) && char_at_col(wp->cursor.col) != 0)
                ++wp->cursor.col;
        }
    }
    return 0;
}

int farsi_map_key(int key)
{
    if (key < 0 || key > 255)
        return key;
    window_rec *wp = current_window;
    int rl = wp->options.p_rightleft != 0;
    int in_run = farsi_digit_run(key);
    if (!in_run)
        opt_global.p_ri = !rl;
    if (key == KEY_NL || key == KEY_CR) {
        if (opt_global.p_ri && farsi_is_char(char_at_col(prev_col())))
            return key;
        farsi_final_shape(prev_col(), farsi_before_prev_col());
        return key;
    }
    if (key < ' ' || key > '~')
        return key;
    int letter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || std::strchr("&^;',[]{}", key) != nullptr;
    int prev = wp->cursor.col > 0 ? char_at_col(prev_col()) : 0;
    if (letter && !in_run && prev != 0)
        farsi_put_and_redo(prev_col(), farsi_joined_form(prev));
    int result;
    if (!letter || in_run) {
        if (!in_run)
            farsi_final_shape(prev_col(), farsi_before_prev_col());
        result = farsi_key_code(key, 0);
    } else {
        prev = char_at_col(prev_col());
        int alone = farsi_key_alone(key);
        if (key == 'h' && prev == 153) {
            // lam and alef make one ligature
            if (!opt_global.p_ri)
                --wp->cursor.col;
            line_delete_char_at_cursor(0);
            redobuf_add_key(K_BS);
            result = 154;
        } else if (key == 'G' && prev == 153) {
            // the lam stands alone before this alef: its shape is final
            farsi_put_and_redo(prev_col(), farsi_standalone_form(153));
            return 248;
        } else if (alone != 0) {
            if (farsi_joins_forward(prev)) {
                result = farsi_key_code(key, 0);
                farsi_put_and_redo(next_col(), farsi_unjoin_right(char_at_col(next_col())));
            } else {
                result = alone;
            }
        } else {
            result = farsi_key_code(key, 0);
        }
    }
    if (farsi_is_char(result) || farsi_is_digit(result)) {
        const char_u *line = ml_get_cursor_line();
        if (wp->cursor.col == 0 && *line != 0) {
            int under = line[0];
            if (!opt_global.p_ri) {
                if (!farsi_is_terminal_letter(result))
                    farsi_put_and_redo(0, farsi_joined_right_form(under));
            } else {
                farsi_put_and_redo(0, farsi_joined_form(under));
            }
        } else if (wp->cursor.col > 0) {
            int nc = next_col();
            if (farsi_joins_forward(result))
                farsi_put_and_redo(nc, farsi_joined_right_form(char_at_col(nc)));
            else if (farsi_is_terminal_letter(result))
                farsi_put_and_redo(nc, farsi_unjoin_right(char_at_col(nc)));
        }
    }
    return result;
}

int farsi_cmdline_key(int key, char_u *at)
{
    if (key < 9 || key > 126)
        return key;
    int here = at != nullptr ? *at : 0;
    int letter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || std::strchr("&^;',[]{}", key) != nullptr;
    if (here == 153 && key == 'G') {
        *at = 220;
        return 248;
    }
    if (here == 153 && key == 'h') {
        *at = 154;
        return K_IGNORE;
    }
    if (!letter && at != nullptr && farsi_is_char(here)) {
        // the letter before a non-letter takes its final shape; the text
        // is typed right to left, so the letter before that one in reading
        // order follows it in the text, and the four- and three-form
        // letters stay joined to it when it joins forward
        int joined = farsi_joins_forward(at[1]);
        int n;
        switch (here) {
        case 143: case 144: n = joined ? 145 : 214; break;
        case 146: case 147: n = joined ? 148 : 215; break;
        case 159: n = joined ? 255 : 225; break;
        case 236: n = joined ? 237 : 251; break;
        case 238: n = joined ? 239 : 254; break;
        default: n = farsi_standalone_form(here); break;
        }
        *at = static_cast<char_u>(n);
    }
    int alone = farsi_key_alone(key);
    if (alone != 0 && !farsi_joins_forward(here))
        return alone;
    return farsi_key_code(key, 1);
}

// Replaces every pair a b in the buffer's lines by the bytes of with.
static void farsi_replace_pairs(int a, int b, const char *with)
{
    buffer_rec *buf = current_buffer;
    size_t wl = std::strlen(with);
    for (linenr_t l = 1; l <= buf->line_store.line_count; ++l) {
        const char_u *p = ml_get_in_curbuf(l);
        size_t len = std::strlen(reinterpret_cast<const char *>(p));
        int found = 0;
        for (size_t i = 0; i + 1 < len; ++i)
            found += p[i] == a && p[i + 1] == b;
        if (found == 0)
            continue;
        char_u *n = static_cast<char_u *>(lalloc(len + static_cast<size_t>(found) * wl + 1, 1));
        if (n == nullptr)
            return;
        size_t j = 0;
        for (size_t i = 0; i < len; ++i) {
            if (i + 1 < len && p[i] == a && p[i + 1] == b) {
                std::memcpy(n + j, with, wl);
                j += wl;
                ++i;
            } else {
                n[j++] = p[i];
            }
        }
        n[j] = 0;
        ml_set_line(l, n, 0);
    }
}

// Replaces every single byte a in the buffer's lines by the two bytes of
// with.
static void farsi_replace_byte(int a, const char *with)
{
    buffer_rec *buf = current_buffer;
    for (linenr_t l = 1; l <= buf->line_store.line_count; ++l) {
        const char_u *p = ml_get_in_curbuf(l);
        size_t len = std::strlen(reinterpret_cast<const char *>(p));
        size_t found = 0;
        for (size_t i = 0; i < len; ++i)
            found += p[i] == a;
        if (found == 0)
            continue;
        char_u *n = static_cast<char_u *>(lalloc(len + found + 1, 1));
        if (n == nullptr)
            return;
        size_t j = 0;
        for (size_t i = 0; i < len; ++i) {
            if (p[i] == a) {
                n[j++] = static_cast<char_u>(with[0]);
                n[j++] = static_cast<char_u>(with[1]);
            } else {
                n[j++] = p[i];
            }
        }
        n[j] = 0;
        ml_set_line(l, n, 0);
    }
}

// Applies fn to a copy of every line and stores the result.
static void farsi_each_line(void (*fn)(char_u *, size_t))
{
    buffer_rec *buf = current_buffer;
    for (linenr_t l = 1; l <= buf->line_store.line_count; ++l) {
        char_u *copy = str_dup(ml_get_in_curbuf(l));
        if (copy == nullptr)
            return;
        fn(copy, std::strlen(reinterpret_cast<char *>(copy)));
        ml_set_line(l, copy, 0);
    }
}

// A line in the standard encoding to the editor's: joined runs take their
// leading, middle and ending forms, other letters their stand-alone form.
static void farsi_line_from_standard(char_u *p, size_t len)
{
    size_t i = 0;
    while (i < len) {
        if (i + 1 < len && farsi_is_letter(p[i]) && farsi_is_letter_or_terminal(p[i + 1])) {
            p[i] = static_cast<char_u>(farsi_leading_form(p[i]));
            ++i;
            while (i < len && farsi_is_letter_or_terminal(p[i])) {
                p[i] = static_cast<char_u>(farsi_middle_form(p[i]));
                if (farsi_is_terminal_form(p[i]) || !farsi_is_char(p[i]))
                    break;
                ++i;
            }
            if (i >= len || !farsi_is_letter_or_terminal(p[i]) || !farsi_is_char(p[i]))
                p[i - 1] = static_cast<char_u>(farsi_ending_form(p[i - 1]));
            else
                ++i;
        } else {
            // a letter alone, also the last one of the line
            p[i] = static_cast<char_u>(farsi_standalone_form(p[i]));
            ++i;
        }
    }
}

static void farsi_line_to_standard(char_u *p, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        p[i] = static_cast<char_u>(farsi_standalone_form(p[i]));
}

// Shows a message stored in the Farsi encoding in the status-line colour.
static void farsi_message(const char *text)
{
    msg_show_attr(highlight_state.hl_occasion_attrs[HLO_STATUS_LINE], reinterpret_cast<const char_u *>(text));
}

void farsi_refuse_replace(void)
{
    bell_ring();
    emsg_show("\xcb\xdf\x8c\x9f\x9b\x9c \xff\x9c\x82\x83\x9f\x85\x8c\x84 REPLACE \xde\x82\x9b\xcd\x95\xce\xc1 "
              "REVERSE INSERT \xd1\xdf\xcd \x82\x83 \xff\x8b\xcd\x82\x95 \xcd\xcb \xcd\x82\x97 \xdd\x82\x98\x9c\x9d");
}

// Saves the whole buffer for undo before a conversion.
static int farsi_save_buffer(void)
{
    return u_save_range(0, current_buffer->line_store.line_count + 1);
}

void farsi_convert_from_standard(void)
{
    if (!farsi_save_buffer())
        return;
    farsi_each_line(farsi_line_from_standard);
    farsi_replace_pairs(0x82, 0x99, "\x9a");
    farsi_replace_pairs(0x81, 0x99, "\xf8\xdc");
    chg_lines_range(1, 0, current_buffer->line_store.line_count + 1, 0);
    screen_request_redraw(50);
    farsi_message("\xff\x8b\xcd\x82\x95 JUB \xe0\x83 \xd1\xcd\x98\xcb \xde\x82\x9f\x82\x84");
}

void farsi_convert_to_standard(void)
{
    if (!farsi_save_buffer())
        return;
    farsi_replace_byte(0x9a, "\x82\x99");
    farsi_each_line(farsi_line_to_standard);
    chg_lines_range(1, 0, current_buffer->line_store.line_count + 1, 0);
    screen_request_redraw(50);
    farsi_message("\xff\x8b\xcd\x82\x95 \xb3\xb3\xb4\xb2 \xcb\xcd\xc1\xcb\x9c\x82\x85\x8b\xc1 \xe0\x83 "
                  "\xd1\xcd\x98\xcb \xde\x82\x9f\x82\x84");
}

// F8 and F9 with 'altkeymap': F8 switches the Farsi keyboard and
// right-to-left display, F9 converts the buffer between the encodings.
void normal_farsi_fkey(cmdarg_rec *cap)
{
    if (!opt_global.p_akm)
        return;
    window_rec *wp = current_window;
    if (cap->cmd_key == K_F8) {
        if (wp->farsi_state & 2) {
            opt_global.p_fk = 0;
            excmd_run_string(reinterpret_cast<const char_u *>("set norl"));
        } else {
            opt_global.p_fk = 1;
            excmd_run_string(reinterpret_cast<const char_u *>("set rl"));
        }
        msg_show(reinterpret_cast<const char_u *>(""));
        wp->farsi_state = static_cast<int16_t>(wp->farsi_state ^ 2);
        return;
    }
    if (!wp->options.p_rightleft)
        return;
    int was_converted = wp->farsi_state & 1;
    wp->farsi_state = static_cast<int16_t>(wp->farsi_state ^ 1);
    if (was_converted)
        farsi_convert_to_standard();
    else
        farsi_convert_from_standard();
}

// ---- Reversals ----
//
// With 'altkeymap' in a right-to-left window Farsi is typed in reading
// order but shown mirrored: the text of patterns, substitute arguments and
// mappings typed that way is put into stored order before it is used.

void farsi_reverse_range(size_t len, char_u *text)
{
    for (size_t i = 0, j = len; i + 1 < j; ++i, --j) {
        char_u t = text[i];
        text[i] = text[j - 1];
        text[j - 1] = t;
    }
}

void farsi_reverse_string(char_u *text)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(text));
    if (len == 0)
        return;
    // a special key (three bytes from K_SPECIAL, which also stands for the
    // Farsi letter 128) is one unit: reversed byte by byte it would become
    // other keys, or a K_SPECIAL cut off at the end
    for (size_t i = 0; i < len; ++i)
        if (text[i] == K_SPECIAL && i + 2 < len) {
            farsi_reverse_range(3, text + i);   // turned back by the next step
            i += 2;
        }
    farsi_reverse_range(len, text);
}

// Bytes of a run that a reversal turns around: Farsi letters and digits and
// the blanks between them (the Farsi space too).
static int farsi_in_run(int c)
{
    return farsi_is_char(c) || farsi_is_digit(c) || c == ' ' || c == 160;
}

void farsi_reverse_letter_runs(size_t len, char_u *text)
{
    if (len == 0)
        len = std::strlen(reinterpret_cast<const char *>(text));
    size_t i = 0;
    while (i < len) {
        if (!farsi_in_run(text[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < len && farsi_in_run(text[j]))
            ++j;
        farsi_reverse_range(j - i, text + i);
        i = j;
    }
}

void farsi_reverse_subst_pattern(char_u *text)
{
    if (*text != '/')
        return;
    char_u *pat = text + 1;
    char_u *p = pat;
    while (*p != 0 && !(*p == '/' && p[-1] != '\\'))
        ++p;
    if (p > pat)
        farsi_reverse_letter_runs(static_cast<size_t>(p - pat), pat);
    if (*p == 0)
        return;
    char_u *rep = p + 1;
    const char_u *last = reinterpret_cast<const char_u *>(std::strrchr(reinterpret_cast<const char *>(rep), '/'));
    size_t len = last != nullptr ? static_cast<size_t>(last - rep) : std::strlen(reinterpret_cast<const char *>(rep));
    // the backslash goes after what it escapes, so that it is in front
    // again once the replacement is turned around
    for (size_t i = 0; i + 1 < len; ++i)
        if (rep[i] == '\\') {
            rep[i] = rep[i + 1];
            rep[i + 1] = '\\';
            ++i;
        }
    farsi_reverse_range(len, rep);
}

int farsi_reversal_wanted(void)
{
    return opt_global.p_akm && current_window != nullptr && current_window->options.p_rightleft;
}
