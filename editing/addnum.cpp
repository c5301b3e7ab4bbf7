// CTRL-A and CTRL-X: add to or subtract from the number or letter at or
// after the cursor, in the forms 'nrformats' allows (decimal, octal with a
// leading 0, hexadecimal with "0x", letters).
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/dialog.h"
#include "core/memory.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/undo.h"

static int hex_upper;   // the last letter removed from a hex number was upper case
static constexpr int CTRL_X = 24;

static int nrformats_has(const char *item)
{
    const char *nf = reinterpret_cast<const char *>(current_buffer->p_nrformats);
    return nf != nullptr && std::strstr(nf, item) != nullptr;
}

static int is_ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Replaces the bytes col..col+len of the cursor line with text.
static int replace_in_cursor_line(colnr_t col, int len, const char *text)
{
    linenr_t lnum = current_window->cursor.lnum;
    const char_u *old = ml_get_in_curbuf(lnum);
    size_t oldlen = std::strlen(reinterpret_cast<const char *>(old));
    size_t tlen = std::strlen(text);
    auto *line = static_cast<char_u *>(lalloc(oldlen - static_cast<size_t>(len) + tlen + 1, 1));
    if (line == nullptr)
        return 0;
    std::memcpy(line, old, col);
    std::memcpy(line + col, text, tlen);
    std::memcpy(line + col + tlen, old + col + len, oldlen - col - len + 1);
    ml_set_line(lnum, line, 0);
    chg_line_bytes(lnum, col);
    return 1;
}

int add_to_number(int command, uint32_t amount)
{
    int dohex = nrformats_has("hex"), dooct = nrformats_has("octal"), doalp = nrformats_has("alpha");
    window_rec *wp = current_window;
    const char_u *p = ml_get_cursor_line();
    int col = (int)wp->cursor.col;
    int start = -1;
    if (dohex) {
        int c = col;
        while (c > 0 && std::isxdigit(p[c]))
            --c;
        if ((p[c] == 'x' || p[c] == 'X') && c > 0 && p[c - 1] == '0' && std::isxdigit(p[c + 1]))
            start = c - 1;
    }
    if (start < 0) {
        int c = col;
        while (p[c] != 0 && !std::isdigit(p[c]) && !(doalp && is_ascii_letter(p[c])))
            ++c;
        while (c > 0 && std::isdigit(p[c]) && std::isdigit(p[c - 1]))
            --c;
        start = c;
    }
    int first = p[start];
    if (!(std::isdigit(first) || (doalp && is_ascii_letter(first))) || !u_save_cursor_line()) {
        bell_ring();
        return 0;
    }
    p = ml_get_cursor_line();
    if (!std::isdigit(first)) {
        int base = first >= 'a' ? 'a' : 'A';
        int pos = first - base;
        if (command == CTRL_X)
            pos = amount > (uint32_t)pos ? 0 : pos - (int)amount;
        else
            pos = amount > (uint32_t)(25 - pos) ? 25 : pos + (int)amount;
        char text[2] = {(char)(base + pos), 0};
        replace_in_cursor_line((colnr_t)start, 1, text);
        wp->cursor.col = (colnr_t)start;
        wp->wanted_col_stale = 1;
        return 1;
    }
    int negative = start > 0 && p[start - 1] == '-';
    // parse
    int kind = 0;   // 0 decimal, 'x' hex, 'o' octal
    int len = 0;
    uint64_t n = 0;
    char xchar = 'x';
    if (dohex && first == '0' && (p[start + 1] == 'x' || p[start + 1] == 'X') && std::isxdigit(p[start + 2])) {
        kind = 'x';
        xchar = (char)p[start + 1];
        len = 2;
        while (std::isxdigit(p[start + len])) {
            int d = p[start + len];
            uint64_t digit = (uint64_t)(std::isdigit(d) ? d - '0' : std::tolower(d) - 'a' + 10);
            n = n > (UINT64_MAX - digit) / 16 ? UINT64_MAX : n * 16 + digit;
            ++len;
        }
    } else {
        // Octal needs a digit other than 0 ("000" is decimal 0); the shared
        // reader decides as every other number reader does.
        int prefix = 0;
        parse_number_any_base64(dooct, 0, &n, nullptr, &len, &prefix, p + start);
        if (prefix == '0')
            kind = 'o';
    }
    if (kind != 0)
        negative = 0;
    // Numbers are 64 bits: a decimal one is a sign and a size up to
    // INT64_MAX, an octal or hexadecimal one 0..UINT64_MAX. A sum past
    // either end stops there instead of wrapping.
    uint64_t limit = kind == 0 ? (uint64_t)INT64_MAX : UINT64_MAX;
    if (n > limit)
        n = limit;
    int subtract = (command == CTRL_X) != negative;
    if (subtract) {
        if (amount <= n)
            n -= amount;
        else if (kind == 0) {
            n = amount - n;   // through zero: the sign turns
            negative = !negative;
        } else
            n = 0;
    } else {
        n = amount > limit - n ? limit : n + amount;
    }
    if (n > limit)
        n = limit;
    if (n == 0)
        negative = 0;
    // the last letter of the old number sets the case of the new digits;
    // the "x" of the prefix is one of them
    for (int i = 0; i < len; ++i)
        if (is_ascii_letter(p[start + i]))
            hex_upper = std::isupper(p[start + i]) != 0;
    int del_start = start, del_len = len;
    int had_minus = start > 0 && p[start - 1] == '-';
    if (had_minus && kind == 0) {
        --del_start;
        ++del_len;
    }
    char digits[40];
    if (kind == 'x')
        std::snprintf(digits, sizeof digits, hex_upper ? "%llX" : "%llx", (unsigned long long)n);
    else if (kind == 'o')
        std::snprintf(digits, sizeof digits, "%llo", (unsigned long long)n);
    else
        std::snprintf(digits, sizeof digits, "%llu", (unsigned long long)n);
    // leading zeros keep the old width, which is as long as the line lets it be
    int width = kind == 'x' ? len - 2 : kind == 'o' ? len - 1 : len;
    int dlen = (int)std::strlen(digits);
    size_t room = (size_t)(width > dlen ? width : dlen) + 4;
    char *text = static_cast<char *>(lalloc(room, 1));
    if (text == nullptr)
        return 0;
    int t = 0;
    if (negative)
        text[t++] = '-';
    if (kind == 'x') {
        text[t++] = '0';
        text[t++] = xchar;
    } else if (kind == 'o') {
        text[t++] = '0';
    }
    if (first == '0' && !(kind == 0 && dooct))
        for (int z = dlen; z < width; ++z)
            text[t++] = '0';
    std::memcpy(text + t, digits, (size_t)dlen + 1);
    int done = replace_in_cursor_line((colnr_t)del_start, del_len, text);
    size_t text_len = std::strlen(text);
    mem_free(text);
    if (!done)
        return 0;
    wp->cursor.col = (colnr_t)(del_start + (int)text_len - 1);
    wp->wanted_col_stale = 1;
    return 1;
}

void normal_add_to_number(cmdarg_rec *cap)
{
    if (oparg_cancel_if_pending_or_visual(cap->oparg))
        return;
    if (add_to_number(cap->cmd_key, (uint32_t)cap->count_or_one))
        normal_redo_prepare_cmd(cap);
}
