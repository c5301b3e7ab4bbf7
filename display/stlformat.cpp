// The status-line format language shared by 'statusline', 'rulerformat',
// 'tabline', 'titlestring', 'iconstring' and the print header: %-items for
// names, flags, positions and values, expressions, groups with width limits,
// alignment, truncation points, highlight switches and tab-page labels.
#include "display/statusline.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "platform/os_services.h"
#include "script/evalsvc.h"
#include "script/let.h"
#include "storage/buffer.h"
#include "storage/fileformat.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"

// Kinds of the entries of the item table.
enum stl_kind : int16_t {
    STL_NORMAL = 0,   // an item that produced text
    STL_EMPTY = 1,    // an item that produced nothing
    STL_GROUP = 2,    // "%(": the start of a group
    STL_MIDDLE = 3,   // "%=": where fill goes to reach the width
    STL_HIGHLIGHT = 4,// "%N*" and "%#Group#"
    STL_TABPAGE = 5,  // "%NT" and "%NX"
    STL_TRUNC = 6,    // "%<": where a too wide result is cut
};

struct stl_item_rec {
    char_u *start;    // where the item starts in the output
    int minwid;       // group: minimum width (negative: fill on the right); highlight/tab: its value
    int maxwid;
    stl_kind kind;
};

constexpr int STL_WIDTH_LIMIT = 50;       // the largest minimum width of a field
constexpr int STL_NO_MAXWIDTH = 9999;     // a field's maximum width when none is given
constexpr int STL_NUMBER_ROOM = 20;       // bytes a number item needs free
constexpr int STL_TEXT_ROOM = 1025;       // the text of one item

// The value of the "N" item: the page being printed.
int32_t print_page_number;

static inline int is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// Moves the items from index `from` on by `delta` bytes, never before `floor`.
static void stl_items_shift(stl_item_rec *items, int from, int count, long delta, char_u *floor)
{
    for (int n = from; n < count; n++) {
        items[n].start += delta;
        if (items[n].start < floor)
            items[n].start = floor;
    }
}

// Bytes from s to skip so that at least `cells` cells are passed.
static int stl_skip_cells(const char_u *s, int cells)
{
    int n = 0;
    while (cells > 0 && s[n] != 0) {
        cells -= char_cells(s[n]);
        n++;
    }
    return n;
}

// The virtual column of wp's cursor as the ruler shows it: 'list' without a
// tab character in 'listchars' does not count tabs as "^I".
colnr_t stl_window_virtcol(window_rec *wp)
{
    window_rec *saved_cur = current_window;
    current_window = wp;
    view_ensure_virtcol_win(wp);
    current_window = saved_cur;
    colnr_t virtcol = wp->virtcol;
    if (wp->options.p_list && listchar_tab1 == 0) {
        int16_t saved_list = wp->options.p_list;
        wp->options.p_list = 0;
        int vc;
        pos_virtual_cols_ve(wp, &wp->cursor, nullptr, &vc, nullptr);
        virtcol = vc;
        wp->options.p_list = saved_list;
    }
    return virtcol;
}

// The file name an "f"/"F"/"t" item shows.
static void stl_file_name(window_rec *wp, int item, char_u *text)
{
    buffer_rec *buf = wp->buffer;
    char_u *special = buf->full_name == nullptr ? buf_special_name(buf) : nullptr;
    if (special != nullptr) {
        snprintf(reinterpret_cast<char *>(text), STL_TEXT_ROOM, "%s", reinterpret_cast<char *>(special));
    } else {
        const char_u *name = item == 'f' && buf->display_name != nullptr ? buf->display_name : buf->full_name;
        path_home_to_tilde(STL_TEXT_ROOM, 1, text, name, buf->is_help ? buf : nullptr);
        str_make_printable_inplace(STL_TEXT_ROOM, text);
    }
    if (item == 't') {
        char_u *tail = path_tail(text);
        memmove(text, tail, strlen(reinterpret_cast<char *>(tail)) + 1);
    }
}

// Evaluates a "%{expr}" item for wp, with wp and its buffer current and
// g:actual_curbuf naming the buffer that was current. A new string or NULL.
static char_u *stl_eval_item(window_rec *wp, const char_u *expr, int len, int use_sandbox)
{
    char_u *text = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len + 1), 1));
    if (text == nullptr)
        return nullptr;
    memcpy(text, expr, static_cast<size_t>(len));
    text[len] = 0;
    char nb[24];
    snprintf(nb, sizeof nb, "%d", current_buffer->number);
    var_set_string_by_name(reinterpret_cast<const char_u *>("g:actual_curbuf"), reinterpret_cast<char_u *>(nb));
    window_rec *saved_win = current_window;
    buffer_rec *saved_buf = current_buffer;
    current_window = wp;
    current_buffer = wp->buffer;
    char_u *result = expr_eval_string_sandbox(text, nullptr, use_sandbox);
    // The expression may have closed the window or wiped the buffer.
    current_window = win_pointer_valid(saved_win) ? saved_win : first_window;
    current_buffer = current_window->buffer == saved_buf ? saved_buf : current_window->buffer;
    var_delete_by_name(reinterpret_cast<const char_u *>("g:actual_curbuf"), 1);
    mem_free(text);
    return result;
}

// Formats number num into p (at least STL_NUMBER_ROOM bytes free): at least
// |minwid| wide (negative: left aligned), zero padded with zeropad, in hex
// with hex, after a "-" with dash. When its digits do not fit in maxwid, the
// last ones are dropped and ">" with their count appended. Returns the end.
static char_u *stl_put_number(char_u *p, long num, int minwid, int maxwid, int zeropad, int hex, int dash)
{
    int base = hex ? 16 : 10;
    int digits = 1;
    for (long n = num < 0 ? -num : num; n >= base; n /= base)
        digits++;
    int width = digits + (dash ? 1 : 0) + (num < 0 ? 1 : 0);
    int dropped = 0;
    if (width > maxwid) {
        // Keep width - d digits plus ">" plus the digits of d within maxwid.
        int d = 1;
        while (d < digits && width - d + 1 + (d >= 100 ? 3 : d >= 10 ? 2 : 1) > maxwid)
            d++;
        dropped = d;
        for (int i = 0; i < d; i++)
            num /= base;
        minwid = 0;
    }
    char fmt[16];
    snprintf(fmt, sizeof fmt, "%s%%%s*l%s", dash ? "-" : "", zeropad ? "0" : "", hex ? "X" : "d");
    int n = snprintf(reinterpret_cast<char *>(p), STL_NUMBER_ROOM, fmt, minwid, num);
    if (n >= STL_NUMBER_ROOM)
        n = STL_NUMBER_ROOM - 1;
    p += n;
    if (dropped > 0 && n + 4 < STL_NUMBER_ROOM)
        p += snprintf(reinterpret_cast<char *>(p), 5, ">%d", dropped);
    return p;
}

// A flag's text for the "m"/"M" item.
static const char *stl_modified_flag(buffer_rec *buf, int upper)
{
    static const char *const texts[8] = {"", "", "[+]", ",+", "[-]", ",-", "[+-]", ",+-"};
    int n = (buf_is_modified(buf) ? 2 : 0) + (upper ? 1 : 0) + (buf->p_modifiable ? 0 : 4);
    return texts[n];
}

// Formats fmt for window wp into out (outlen bytes with the NUL) and returns
// the width in cells. fill is the fill character (0: a blank); a maxwidth
// above 0 cuts or fills the result to that width. hltab and tabtab (each
// STL_MAX_ITEMS entries, or NULL) receive the highlight switches and the
// tab-page labels, ended by a NULL start. The expressions in the format run
// in the sandbox with use_sandbox. At most STL_MAX_ITEMS - 1 items are
// formatted: the rest of a longer format is dropped.
int stl_render_format(window_rec *wp, char_u *out, int outlen, const char_u *fmt, int use_sandbox, int fill,
                      int maxwidth, hl_item_rec *hltab, hl_item_rec *tabtab)
{
    assert(out != nullptr && outlen > 0 && wp != nullptr && wp->buffer != nullptr);
    stl_item_rec items[STL_MAX_ITEMS];
    int groups[STL_MAX_ITEMS];
    int count = 0, depth = 0;
    char_u *expr_fmt = nullptr;
    if (fmt[0] == '%' && fmt[1] == '!') {
        expr_fmt = expr_eval_string_sandbox(fmt + 2, nullptr, use_sandbox);
        fmt = expr_fmt != nullptr ? expr_fmt : reinterpret_cast<const char_u *>("");
    }
    char_u *text = static_cast<char_u *>(lalloc(STL_TEXT_ROOM, 1));
    if (text == nullptr) {
        out[0] = 0;
        mem_free(expr_fmt);
        if (hltab != nullptr)
            hltab[0].start = nullptr;
        if (tabtab != nullptr)
            tabtab[0].start = nullptr;
        return 0;
    }
    if (fill == 0)
        fill = ' ';
    buffer_rec *buf = wp->buffer;
    int in_insert = (editor_mode & MODE_INSERT) && wp == current_window;
    int empty_line = !in_insert && *ml_get(buf, wp->cursor.lnum, 0) == 0;
    int empty_buffer = (buf->line_store.flags & ML_EMPTY) != 0;

    char_u *p = out;
    char_u *end = out + outlen - 1;     // the NUL goes here at the latest
    int prev_was_item = 0, prev_was_flag = 0;
    int last_tab = 0;
    const char_u *s = fmt;
    while (*s != 0 && p < end) {
        if (*s != '%') {
            prev_was_item = prev_was_flag = 0;
            while (*s != 0 && *s != '%' && p < end)
                *p++ = *s++;
            continue;
        }
        s++;
        if (*s == 0)
            break;
        if (*s == '%') {
            *p++ = *s++;
            prev_was_item = prev_was_flag = 0;
            continue;
        }
        if (count >= STL_MAX_ITEMS - 1)
            break;
        stl_item_rec *it = &items[count];
        it->start = p;
        it->minwid = it->maxwid = 0;
        if (*s == '=') {
            s++;
            if (depth == 0) {
                it->kind = STL_MIDDLE;
                count++;
            }
            continue;
        }
        if (*s == '<') {
            s++;
            it->kind = STL_TRUNC;
            count++;
            continue;
        }
        if (*s == ')') {
            s++;
            if (depth < 1)
                continue;
            stl_item_rec *g = &items[groups[--depth]];
            char_u *t = g->start;
            *p = 0;
            int width = str_cells(t);
            int first_inside = groups[depth] + 1;
            if (count > first_inside && g->minwid == 0) {
                int n;
                for (n = first_inside; n < count; n++)
                    if (items[n].kind == STL_NORMAL)
                        break;
                if (n == count) {
                    p = t;
                    width = 0;
                    for (n = first_inside; n < count; n++)
                        items[n].start = t;
                }
            }
            if (width > g->maxwid) {
                int skip = stl_skip_cells(t, width - g->maxwid + 1);
                size_t rest = static_cast<size_t>(p - (t + skip));
                *t = '<';
                memmove(t + 1, t + skip, rest);
                p = t + 1 + rest;
                stl_items_shift(items, first_inside, count, -(skip - 1), t);
            } else if (abs(g->minwid) > width) {
                int pad = abs(g->minwid) - width;
                if (pad > end - p)
                    pad = static_cast<int>(end - p);
                if (g->minwid < 0) {
                    memset(p, fill, static_cast<size_t>(pad));
                } else {
                    memmove(t + pad, t, static_cast<size_t>(p - t));
                    memset(t, fill, static_cast<size_t>(pad));
                    stl_items_shift(items, first_inside, count, pad, t);
                }
                p += pad;
            }
            continue;
        }
        int zeropad = 0, minwid = 0, maxwid = STL_NO_MAXWIDTH, left = 0;
        if (*s == '0') {
            zeropad = 1;
            s++;
        }
        if (*s == '-') {
            left = 1;
            s++;
        }
        if (is_digit(*s)) {
            minwid = 0;
            while (is_digit(*s) && minwid < 10000)
                minwid = minwid * 10 + (*s++ - '0');
            while (is_digit(*s))
                s++;
        }
        if (*s == '.') {
            s++;
            maxwid = 0;
            while (is_digit(*s) && maxwid < 10000)
                maxwid = maxwid * 10 + (*s++ - '0');
            while (is_digit(*s))
                s++;
            if (maxwid <= 0)
                maxwid = STL_WIDTH_LIMIT;
        }
        int given_width = minwid;
        if (minwid > STL_WIDTH_LIMIT)
            minwid = STL_WIDTH_LIMIT;
        if (left)
            minwid = -minwid;
        if (*s == '*') {
            s++;
            it->kind = STL_HIGHLIGHT;
            it->minwid = given_width > 9 ? 1 : given_width;
            count++;
            continue;
        }
        if (*s == 'T' || *s == 'X') {
            it->kind = STL_TABPAGE;
            if (*s == 'T') {
                it->minwid = given_width;
                last_tab = given_width;
            } else {
                it->minwid = given_width != 0 ? -given_width : -last_tab;
            }
            s++;
            count++;
            continue;
        }
        if (*s == '(') {
            s++;
            it->kind = STL_GROUP;
            it->minwid = minwid;
            it->maxwid = maxwid;
            groups[depth++] = count++;
            continue;
        }
        int item = *s;
        if (item == 0)
            break;
        s++;
        const char_u *str = nullptr;
        char_u *owned = nullptr;
        long num = -1;
        int is_number = 0, is_flag = 0, hex = 0, replace_blanks = 1;
        text[0] = 0;
        switch (item) {
        case 'f':
        case 'F':
        case 't':
            stl_file_name(wp, item, text);
            str = text;
            replace_blanks = 0;
            break;
        case 'c':
            num = empty_line ? 0 : static_cast<long>(wp->cursor.col) + 1;
            is_number = 1;
            break;
        case 'v':
        case 'V': {
            long vcol = static_cast<long>(stl_window_virtcol(wp)) + 1;
            long col = empty_line ? 0 : static_cast<long>(wp->cursor.col) + 1;
            if (item == 'V' && vcol == col)
                break;
            num = vcol;
            is_number = 1;
            break;
        }
        case 'l':
            num = empty_buffer ? 0 : static_cast<long>(wp->cursor.lnum);
            is_number = 1;
            break;
        case 'L':
            num = static_cast<long>(buf->line_store.line_count);
            is_number = 1;
            break;
        case 'k':
            keymap_status_text(70, text, wp);
            str = text;
            replace_blanks = 0;
            break;
        case 'n':
            num = buf->number;
            is_number = 1;
            break;
        case 'o':
        case 'O': {
            int32_t off = empty_buffer ? -1 : ml_line_byte_offset(buf, wp->cursor.lnum, nullptr);
            num = off < 0 ? 0 : off + (empty_line ? 0 : static_cast<long>(wp->cursor.col)) + 1;
            hex = item == 'O';
            is_number = 1;
            break;
        }
        case 'b':
        case 'B': {
            num = 0;
            if (!in_insert && !empty_line) {
                num = ml_get(buf, wp->cursor.lnum, 0)[wp->cursor.col];
                if (num == '\n')
                    num = 0;
                else if (num == '\r' && buf_fileformat(buf) == EOL_MAC)
                    num = '\n';
            }
            hex = item == 'B';
            is_number = 1;
            break;
        }
        case 'r':
        case 'R':
            if (buf->p_readonly)
                str = reinterpret_cast<const char_u *>(item == 'r' ? "[RO]" : ",RO");
            is_flag = 1;
            break;
        case 'h':
        case 'H':
            if (buf->is_help)
                str = reinterpret_cast<const char_u *>(item == 'h' ? "[Help]" : ",HLP");
            is_flag = 1;
            break;
        case 'm':
        case 'M':
            str = reinterpret_cast<const char_u *>(stl_modified_flag(buf, item == 'M'));
            is_flag = 1;
            break;
        case 'y':
        case 'Y': {
            const char_u *ft = buf->p_filetype;
            size_t len = ft != nullptr ? strlen(reinterpret_cast<const char *>(ft)) : 0;
            if (len > 0 && len < (item == 'y' ? 67u : 68u)) {
                snprintf(reinterpret_cast<char *>(text), STL_TEXT_ROOM, item == 'y' ? "[%s]" : ",%s",
                         reinterpret_cast<const char *>(ft));
                if (item == 'Y')
                    for (char_u *q = text; *q != 0; q++)
                        *q = case_upper_table[*q];
                str = text;
            }
            is_flag = 1;
            break;
        }
        case 'w':
        case 'W':
            if (wp->options.p_previewwindow)
                str = reinterpret_cast<const char_u *>(item == 'w' ? "[Preview]" : ",PRV");
            is_flag = 1;
            break;
        case 'p': {
            linenr_t lines = buf->line_store.line_count;
            num = lines > 0 ? static_cast<long>(static_cast<int64_t>(wp->cursor.lnum) * 100 / lines) : 0;
            is_number = 1;
            break;
        }
        case 'P':
            stl_position_text(wp, reinterpret_cast<char *>(text), STL_TEXT_ROOM);
            str = text;
            break;
        case 'a':
            stl_arg_index_text(0, 0, reinterpret_cast<char *>(text), wp);
            text[70] = 0;
            str = text;
            replace_blanks = 0;
            break;
        case 'N':
            num = print_page_number;
            is_number = 1;
            break;
        case '{': {
            const char_u *e = s;
            while (*s != 0 && *s != '}')
                s++;
            if (*s != '}')
                break;
            owned = stl_eval_item(wp, e, static_cast<int>(s - e), use_sandbox);
            s++;
            buf = wp->buffer;
            if (owned != nullptr && *owned != 0) {
                const char_u *q = owned;
                while (is_digit(*q))
                    q++;
                if (*q == 0) {
                    num = atol(reinterpret_cast<char *>(owned));
                    is_number = 1;
                } else {
                    str = owned;
                    is_flag = 1;
                }
            }
            break;
        }
        case '#': {
            const char_u *e = s;
            while (*s != 0 && *s != '#')
                s++;
            it->kind = STL_HIGHLIGHT;
            it->minwid = -hl_group_id_by_name_len(e, static_cast<int>(s - e));
            if (*s == '#')
                s++;
            count++;
            continue;
        }
        default:
            // Not an item: skipped.
            continue;
        }
        it->kind = STL_NORMAL;
        if (str != nullptr && *str != 0) {
            const char_u *t = str;
            if (is_flag) {
                if (t[0] != 0 && t[1] != 0 && ((!prev_was_item && *t == ',') || (prev_was_flag && *t == ' ')))
                    t++;
                prev_was_flag = 1;
            } else {
                prev_was_flag = 0;
            }
            int width = str_cells(t);
            if (width > 0)
                prev_was_item = 1;
            if (width > maxwid) {
                while (width >= maxwid && *t != 0) {
                    width -= char_cells(*t);
                    t++;
                }
                *p++ = '<';
                width++;
            }
            if (minwid > 0) {
                for (; width < minwid && p < end; width++)
                    *p++ = static_cast<char_u>(width + 1 == minwid && fill == '-' && is_digit(*t) ? ' ' : fill);
                minwid = 0;
            } else {
                minwid = -minwid;
            }
            while (*t != 0 && p < end) {
                *p = *t++;
                if (replace_blanks && *p == ' ' && !(fill == '-' && is_digit(*t)))
                    *p = static_cast<char_u>(fill);
                p++;
            }
            for (; width < minwid && p < end; width++)
                *p++ = static_cast<char_u>(fill);
        } else if (is_number) {
            if (end - p < STL_NUMBER_ROOM) {
                mem_free(owned);
                break;
            }
            prev_was_item = 1;
            prev_was_flag = 0;
            p = stl_put_number(p, num, minwid, maxwid, zeropad, hex, item == 'V');
        } else {
            it->kind = STL_EMPTY;
        }
        mem_free(owned);
        count++;
    }
    *p = 0;
    mem_free(text);
    mem_free(expr_fmt);

    int width = str_cells(out);
    if (maxwidth > 0 && width > maxwidth) {
        int n;
        for (n = 0; n < count; n++)
            if (items[n].kind == STL_TRUNC)
                break;
        char_u *cut = count == 0 ? out : n < count ? items[n].start : items[0].start;
        if (width - str_cells(cut) >= maxwidth) {
            // The part before the cut point is too wide already: cut at the end.
            int cells = 0;
            char_u *q = out;
            while (*q != 0 && cells + char_cells(*q) <= maxwidth - 1)
                cells += char_cells(*q++);
            *q++ = '>';
            *q = 0;
            for (n = 0; n < count; n++)
                if (items[n].start >= q)
                    break;
            count = n;
            width = cells + 1;
        } else {
            int skip = stl_skip_cells(cut, width - maxwidth + 1);
            size_t rest = strlen(reinterpret_cast<char *>(cut + skip));
            *cut = '<';
            memmove(cut + 1, cut + skip, rest + 1);
            for (n = 0; n < count; n++)
                if (items[n].start > cut)
                    items[n].start = items[n].start - (skip - 1) < cut ? cut : items[n].start - (skip - 1);
            width = str_cells(out);
        }
    } else if (maxwidth > 0 && width < maxwidth) {
        int n;
        for (n = 0; n < count; n++)
            if (items[n].kind == STL_MIDDLE)
                break;
        size_t len = strlen(reinterpret_cast<char *>(out));
        if (n < count && static_cast<int>(len) + maxwidth - width < outlen) {
            int pad = maxwidth - width;
            char_u *at = items[n].start;
            memmove(at + pad, at, len + 1 - static_cast<size_t>(at - out));
            memset(at, fill, static_cast<size_t>(pad));
            stl_items_shift(items, n + 1, count, pad, out);
            width = maxwidth;
        }
    }

    int h = 0, tnum = 0;
    for (int n = 0; n < count; n++) {
        if (items[n].kind == STL_HIGHLIGHT && hltab != nullptr)
            hltab[h++] = {items[n].start, items[n].minwid};
        else if (items[n].kind == STL_TABPAGE && tabtab != nullptr)
            tabtab[tnum++] = {items[n].start, items[n].minwid};
    }
    if (hltab != nullptr)
        hltab[h].start = nullptr;
    if (tabtab != nullptr)
        tabtab[tnum].start = nullptr;
    return width;
}
