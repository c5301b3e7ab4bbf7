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
    if (wp->options.p_list && opt_derived.listchar_tab1 == 0) {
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
    current_window = win_pointer_valid(saved_win) ? saved_win : window_state.first_window;
    current_buffer = current_window->buffer == saved_buf ? saved_buf : current_window->buffer;
    var_delete_by_name(reinterpret_cast<const char_u *>("g:actual_curbuf"), 1);
    mem_free(text);
    return result;
}

// Formats number num into p, which has room bytes free with its NUL (at
// least STL_NUMBER_ROOM; a wide minimum width uses more when there is room):
// at least |minwid| wide (negative: left aligned), zero padded with zeropad,
// in hex with hex, after a "-" with dash. When its digits do not fit in
// maxwid, the last ones are dropped and ">" with their count appended.
// Returns the end.
static char_u *stl_put_number(char_u *p, size_t room, long num, int minwid, int maxwid, int zeropad, int hex,
                              int dash)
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
    assert(room >= STL_NUMBER_ROOM);
    int n = snprintf(reinterpret_cast<char *>(p), room, fmt, minwid, num);
    if (n < 0)
        n = 0;
    if (static_cast<size_t>(n) >= room)
        n = static_cast<int>(room) - 1;
    p += n;
    if (dropped > 0 && static_cast<size_t>(n) + 4 < room)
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

// The state shared by the steps of stl_render_format.
struct stl_render_state {
    window_rec *wp;
    buffer_rec *buf;            // wp's buffer; re-read after an expression ran
    int use_sandbox;
    int fill;                   // the fill character
    int in_insert;              // Insert mode in wp: there is no character under the cursor
    int empty_line;             // the cursor line is empty
    int empty_buffer;           // the buffer has no lines
    const char_u *s;            // the next character of the format
    char_u *out;                // the result
    char_u *p;                  // where the next byte of the result goes
    char_u *end;                // where the NUL goes at the latest
    char_u *text;               // room for the text of one item
    int prev_was_item;          // the last item showed something
    int prev_was_flag;          // the last item was a flag
    int last_tab;               // the number of the last "%NT"
    int count;                  // entries used in items
    int depth;                  // groups open
    stl_item_rec items[STL_MAX_ITEMS];
    int groups[STL_MAX_ITEMS];  // the item index of each open group
};

// The width part of an item: "%0-N.M".
struct stl_field_width {
    int zeropad;
    int minwid;                 // limited to STL_WIDTH_LIMIT, negative when left aligned
    int maxwid;
    int given_width;            // N as written
};

// The value of one item: a text, a number or nothing.
struct stl_item_value {
    const char_u *str;
    char_u *owned;              // an evaluated result to free
    long num;
    int is_number;
    int is_flag;
    int hex;
    int replace_blanks;         // blanks in str become the fill character
};

// Copies plain text of the format up to the next "%".
static void stl_copy_literal(stl_render_state *st)
{
    st->prev_was_item = st->prev_was_flag = 0;
    while (*st->s != 0 && *st->s != '%' && st->p < st->end)
        *st->p++ = *st->s++;
}

// Ends the innermost group at "%)": drops it when none of its items showed
// anything and it has no minimum width, cuts it on the left to its maximum
// width or fills it to its minimum width.
static void stl_close_group(stl_render_state *st)
{
    stl_item_rec *items = st->items;
    int count = st->count;
    stl_item_rec *g = &items[st->groups[--st->depth]];
    char_u *t = g->start;
    *st->p = 0;
    int width = str_cells(t);
    int first_inside = st->groups[st->depth] + 1;
    if (count > first_inside && g->minwid == 0) {
        int n;
        for (n = first_inside; n < count; n++)
            if (items[n].kind == STL_NORMAL)
                break;
        if (n == count) {
            st->p = t;
            width = 0;
            for (n = first_inside; n < count; n++)
                items[n].start = t;
        }
    }
    if (width > g->maxwid) {
        int skip = stl_skip_cells(t, width - g->maxwid + 1);
        size_t rest = static_cast<size_t>(st->p - (t + skip));
        *t = '<';
        memmove(t + 1, t + skip, rest);
        st->p = t + 1 + rest;
        stl_items_shift(items, first_inside, count, -(skip - 1), t);
    } else if (abs(g->minwid) > width) {
        int pad = abs(g->minwid) - width;
        if (pad > st->end - st->p)
            pad = static_cast<int>(st->end - st->p);
        if (g->minwid < 0) {
            memset(st->p, st->fill, static_cast<size_t>(pad));
        } else {
            memmove(t + pad, t, static_cast<size_t>(st->p - t));
            memset(t, st->fill, static_cast<size_t>(pad));
            stl_items_shift(items, first_inside, count, pad, t);
        }
        st->p += pad;
    }
}

// Reads the "0", "-", "N" and ".M" before an item's letter.
static void stl_parse_field_width(stl_render_state *st, stl_field_width *fw)
{
    const char_u *s = st->s;
    int left = 0;
    fw->zeropad = 0;
    fw->minwid = 0;
    fw->maxwid = STL_NO_MAXWIDTH;
    if (*s == '0') {
        fw->zeropad = 1;
        s++;
    }
    if (*s == '-') {
        left = 1;
        s++;
    }
    if (is_digit(*s)) {
        while (is_digit(*s) && fw->minwid < 10000)
            fw->minwid = fw->minwid * 10 + (*s++ - '0');
        while (is_digit(*s))
            s++;
    }
    if (*s == '.') {
        s++;
        fw->maxwid = 0;
        while (is_digit(*s) && fw->maxwid < 10000)
            fw->maxwid = fw->maxwid * 10 + (*s++ - '0');
        while (is_digit(*s))
            s++;
        if (fw->maxwid <= 0)
            fw->maxwid = STL_WIDTH_LIMIT;
    }
    fw->given_width = fw->minwid;
    if (fw->minwid > STL_WIDTH_LIMIT)
        fw->minwid = STL_WIDTH_LIMIT;
    if (left)
        fw->minwid = -fw->minwid;
    st->s = s;
}

// Records a highlight switch "%N*", a tab-page label "%NT"/"%NX" or the
// start of a group "%(" as item it. Returns 0 when the format has another
// kind of item here.
static int stl_control_item(stl_render_state *st, stl_item_rec *it, const stl_field_width *fw)
{
    switch (*st->s) {
    case '*':
        it->kind = STL_HIGHLIGHT;
        it->minwid = fw->given_width > 9 ? 1 : fw->given_width;
        break;
    case 'T':
        it->kind = STL_TABPAGE;
        it->minwid = fw->given_width;
        st->last_tab = fw->given_width;
        break;
    case 'X':
        it->kind = STL_TABPAGE;
        it->minwid = fw->given_width != 0 ? -fw->given_width : -st->last_tab;
        break;
    case '(':
        it->kind = STL_GROUP;
        it->minwid = fw->minwid;
        it->maxwid = fw->maxwid;
        st->groups[st->depth++] = st->count;
        break;
    default:
        return 0;
    }
    st->s++;
    st->count++;
    return 1;
}

// Records the "%#Group#" switch as item it; st->s is after the first "#".
static void stl_group_highlight(stl_render_state *st, stl_item_rec *it)
{
    const char_u *e = st->s;
    while (*st->s != 0 && *st->s != '#')
        st->s++;
    it->kind = STL_HIGHLIGHT;
    it->minwid = -hl_group_id_by_name_len(e, static_cast<int>(st->s - e));
    if (*st->s == '#')
        st->s++;
}

// Evaluates "%{expr}" (st->s is after the "{") into v: all digits make a
// number, other text a flag.
static void stl_expr_value(stl_render_state *st, stl_item_value *v)
{
    const char_u *e = st->s;
    while (*st->s != 0 && *st->s != '}')
        st->s++;
    if (*st->s != '}')
        return;
    v->owned = stl_eval_item(st->wp, e, static_cast<int>(st->s - e), st->use_sandbox);
    st->s++;
    st->buf = st->wp->buffer;
    if (v->owned != nullptr && *v->owned != 0) {
        const char_u *q = v->owned;
        while (is_digit(*q))
            q++;
        if (*q == 0) {
            v->num = atol(reinterpret_cast<char *>(v->owned));
            v->is_number = 1;
        } else {
            v->str = v->owned;
            v->is_flag = 1;
        }
    }
}

// The byte under wp's cursor for the "b"/"B" item.
static long stl_cursor_byte(stl_render_state *st)
{
    if (st->in_insert || st->empty_line)
        return 0;
    window_rec *wp = st->wp;
    long num = ml_get(st->buf, wp->cursor.lnum, 0)[wp->cursor.col];
    if (num == '\n')
        return 0;
    if (num == '\r' && buf_fileformat(st->buf) == EOL_MAC)
        return '\n';
    return num;
}

// The "[type]"/",TYPE" flag of the "y"/"Y" item in st->text, or NULL.
static const char_u *stl_filetype_flag(stl_render_state *st, int item)
{
    const char_u *ft = st->buf->p_filetype;
    size_t len = ft != nullptr ? strlen(reinterpret_cast<const char *>(ft)) : 0;
    if (len == 0 || len >= (item == 'y' ? 67u : 68u))
        return nullptr;
    char_u *text = st->text;
    snprintf(reinterpret_cast<char *>(text), STL_TEXT_ROOM, item == 'y' ? "[%s]" : ",%s",
             reinterpret_cast<const char *>(ft));
    if (item == 'Y')
        for (char_u *q = text; *q != 0; q++)
            *q = case_upper_table[*q];
    return text;
}

// Finds the value of the item letter `item` into v. Returns 0 for a letter
// that is no item.
static int stl_item_value_of(stl_render_state *st, int item, stl_item_value *v)
{
    window_rec *wp = st->wp;
    buffer_rec *buf = st->buf;
    char_u *text = st->text;
    *v = {nullptr, nullptr, -1, 0, 0, 0, 1};
    text[0] = 0;
    switch (item) {
    case 'f':
    case 'F':
    case 't':
        stl_file_name(wp, item, text);
        v->str = text;
        v->replace_blanks = 0;
        break;
    case 'c':
        v->num = st->empty_line ? 0 : static_cast<long>(wp->cursor.col) + 1;
        v->is_number = 1;
        break;
    case 'v':
    case 'V': {
        long vcol = static_cast<long>(stl_window_virtcol(wp)) + 1;
        long col = st->empty_line ? 0 : static_cast<long>(wp->cursor.col) + 1;
        if (item == 'V' && vcol == col)
            break;
        v->num = vcol;
        v->is_number = 1;
        break;
    }
    case 'l':
        v->num = st->empty_buffer ? 0 : static_cast<long>(wp->cursor.lnum);
        v->is_number = 1;
        break;
    case 'L':
        v->num = static_cast<long>(buf->line_store.line_count);
        v->is_number = 1;
        break;
    case 'k':
        keymap_status_text(70, text, wp);
        v->str = text;
        v->replace_blanks = 0;
        break;
    case 'n':
        v->num = buf->number;
        v->is_number = 1;
        break;
    case 'o':
    case 'O': {
        int32_t off = st->empty_buffer ? -1 : ml_line_byte_offset(buf, wp->cursor.lnum, nullptr);
        v->num = off < 0 ? 0 : off + (st->empty_line ? 0 : static_cast<long>(wp->cursor.col)) + 1;
        v->hex = item == 'O';
        v->is_number = 1;
        break;
    }
    case 'b':
    case 'B':
        v->num = stl_cursor_byte(st);
        v->hex = item == 'B';
        v->is_number = 1;
        break;
    case 'r':
    case 'R':
        if (buf->p_readonly)
            v->str = reinterpret_cast<const char_u *>(item == 'r' ? "[RO]" : ",RO");
        v->is_flag = 1;
        break;
    case 'h':
    case 'H':
        if (buf->is_help)
            v->str = reinterpret_cast<const char_u *>(item == 'h' ? "[Help]" : ",HLP");
        v->is_flag = 1;
        break;
    case 'm':
    case 'M':
        v->str = reinterpret_cast<const char_u *>(stl_modified_flag(buf, item == 'M'));
        v->is_flag = 1;
        break;
    case 'y':
    case 'Y':
        v->str = stl_filetype_flag(st, item);
        v->is_flag = 1;
        break;
    case 'w':
    case 'W':
        if (wp->options.p_previewwindow)
            v->str = reinterpret_cast<const char_u *>(item == 'w' ? "[Preview]" : ",PRV");
        v->is_flag = 1;
        break;
    case 'p': {
        linenr_t lines = buf->line_store.line_count;
        v->num = lines > 0 ? static_cast<long>(static_cast<int64_t>(wp->cursor.lnum) * 100 / lines) : 0;
        v->is_number = 1;
        break;
    }
    case 'P':
        stl_position_text(wp, reinterpret_cast<char *>(text), STL_TEXT_ROOM);
        v->str = text;
        break;
    case 'a':
        stl_arg_index_text(0, 0, reinterpret_cast<char *>(text), wp);
        text[70] = 0;
        v->str = text;
        v->replace_blanks = 0;
        break;
    case 'N':
        v->num = statusline_state.print_page_number;
        v->is_number = 1;
        break;
    case '{':
        stl_expr_value(st, v);
        break;
    default:
        return 0;
    }
    return 1;
}

// Puts the text of an item: a flag drops a leading "," or " " that would
// double a separator, a text wider than maxwid loses its start to a "<",
// a narrower one is filled to |minwid|.
static void stl_put_text(stl_render_state *st, const stl_item_value *v, int minwid, int maxwid)
{
    const char_u *t = v->str;
    char_u *p = st->p;
    char_u *end = st->end;
    int fill = st->fill;
    if (v->is_flag) {
        if (t[0] != 0 && t[1] != 0 && ((!st->prev_was_item && *t == ',') || (st->prev_was_flag && *t == ' ')))
            t++;
        st->prev_was_flag = 1;
    } else {
        st->prev_was_flag = 0;
    }
    int width = str_cells(t);
    if (width > 0)
        st->prev_was_item = 1;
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
        if (v->replace_blanks && *p == ' ' && !(fill == '-' && is_digit(*t)))
            *p = static_cast<char_u>(fill);
        p++;
    }
    for (; width < minwid && p < end; width++)
        *p++ = static_cast<char_u>(fill);
    st->p = p;
}

// Puts the value v of item letter `item` as item it. Returns 0 when a
// number no longer fits: the format ends there.
static int stl_put_item(stl_render_state *st, stl_item_rec *it, int item, stl_item_value *v,
                        const stl_field_width *fw)
{
    it->kind = STL_NORMAL;
    if (v->str != nullptr && *v->str != 0) {
        stl_put_text(st, v, fw->minwid, fw->maxwid);
    } else if (v->is_number) {
        if (st->end - st->p < STL_NUMBER_ROOM) {
            mem_free(v->owned);
            return 0;
        }
        st->prev_was_item = 1;
        st->prev_was_flag = 0;
        st->p = stl_put_number(st->p, static_cast<size_t>(st->end - st->p) + 1, v->num, fw->minwid, fw->maxwid, fw->zeropad, v->hex, item == 'V');
    } else {
        it->kind = STL_EMPTY;
    }
    mem_free(v->owned);
    st->count++;
    return 1;
}

// Formats the items of the format one by one into the result.
static void stl_format_items(stl_render_state *st)
{
    while (*st->s != 0 && st->p < st->end) {
        if (*st->s != '%') {
            stl_copy_literal(st);
            continue;
        }
        st->s++;
        if (*st->s == 0)
            break;
        if (*st->s == '%') {
            *st->p++ = *st->s++;
            st->prev_was_item = st->prev_was_flag = 0;
            continue;
        }
        if (st->count >= STL_MAX_ITEMS - 1)
            break;
        stl_item_rec *it = &st->items[st->count];
        it->start = st->p;
        it->minwid = it->maxwid = 0;
        if (*st->s == '=') {
            st->s++;
            if (st->depth == 0) {
                it->kind = STL_MIDDLE;
                st->count++;
            }
            continue;
        }
        if (*st->s == '<') {
            st->s++;
            it->kind = STL_TRUNC;
            st->count++;
            continue;
        }
        if (*st->s == ')') {
            st->s++;
            if (st->depth >= 1)
                stl_close_group(st);
            continue;
        }
        stl_field_width fw;
        stl_parse_field_width(st, &fw);
        if (stl_control_item(st, it, &fw))
            continue;
        int item = *st->s;
        if (item == 0)
            break;
        st->s++;
        if (item == '#') {
            stl_group_highlight(st, it);
            st->count++;
            continue;
        }
        stl_item_value v;
        if (!stl_item_value_of(st, item, &v))
            continue;   // not an item: skipped
        if (!stl_put_item(st, it, item, &v, &fw))
            break;
    }
    *st->p = 0;
}

// Cuts a result `width` cells wide to maxwidth: at the "%<" item (or the
// first item) with a "<", or at the end with a ">" when what comes before
// that point is too wide already. Returns the new width.
static int stl_truncate(stl_render_state *st, int maxwidth, int width)
{
    stl_item_rec *items = st->items;
    char_u *out = st->out;
    int n;
    for (n = 0; n < st->count; n++)
        if (items[n].kind == STL_TRUNC)
            break;
    char_u *cut = st->count == 0 ? out : n < st->count ? items[n].start : items[0].start;
    if (width - str_cells(cut) >= maxwidth) {
        int cells = 0;
        char_u *q = out;
        while (*q != 0 && cells + char_cells(*q) <= maxwidth - 1)
            cells += char_cells(*q++);
        *q++ = '>';
        *q = 0;
        for (n = 0; n < st->count; n++)
            if (items[n].start >= q)
                break;
        st->count = n;
        return cells + 1;
    }
    int skip = stl_skip_cells(cut, width - maxwidth + 1);
    size_t rest = strlen(reinterpret_cast<char *>(cut + skip));
    *cut = '<';
    memmove(cut + 1, cut + skip, rest + 1);
    for (n = 0; n < st->count; n++)
        if (items[n].start > cut)
            items[n].start = items[n].start - (skip - 1) < cut ? cut : items[n].start - (skip - 1);
    return str_cells(out);
}

// Fills a result `width` cells wide to maxwidth at the first "%=" item when
// the room (outlen bytes) allows. Returns the new width.
static int stl_fill_middle(stl_render_state *st, int maxwidth, int width, int outlen)
{
    stl_item_rec *items = st->items;
    char_u *out = st->out;
    int n;
    for (n = 0; n < st->count; n++)
        if (items[n].kind == STL_MIDDLE)
            break;
    size_t len = strlen(reinterpret_cast<char *>(out));
    if (n == st->count || static_cast<int64_t>(len) + maxwidth - width >= outlen)
        return width;
    int pad = maxwidth - width;
    char_u *at = items[n].start;
    memmove(at + pad, at, len + 1 - static_cast<size_t>(at - out));
    memset(at, st->fill, static_cast<size_t>(pad));
    stl_items_shift(items, n + 1, st->count, pad, out);
    return maxwidth;
}

// Hands the highlight switches to hltab and the tab-page labels to tabtab
// (either may be NULL), each ended by a NULL start.
static void stl_export_items(const stl_render_state *st, hl_item_rec *hltab, hl_item_rec *tabtab)
{
    int h = 0, tnum = 0;
    for (int n = 0; n < st->count; n++) {
        const stl_item_rec *it = &st->items[n];
        if (it->kind == STL_HIGHLIGHT && hltab != nullptr)
            hltab[h++] = {it->start, it->minwid};
        else if (it->kind == STL_TABPAGE && tabtab != nullptr)
            tabtab[tnum++] = {it->start, it->minwid};
    }
    if (hltab != nullptr)
        hltab[h].start = nullptr;
    if (tabtab != nullptr)
        tabtab[tnum].start = nullptr;
}

// Formats fmt for window wp into out (outlen bytes with the NUL) and returns
// the width in cells. fill is the fill character (0: a blank); a maxwidth
// above 0 cuts or fills the result to that width. hltab and tabtab (each
// STL_MAX_ITEMS entries, or NULL) receive the highlight switches and the
// tab-page labels, ended by a NULL start. The expressions in the format run
// in the sandbox with use_sandbox. At most STL_MAX_ITEMS - 1 items are
// formatted: the rest of a longer format is dropped. fmt is copied first:
// an expression in it may set the option that holds it.
int stl_render_format(window_rec *wp, char_u *out, int outlen, const char_u *fmt, int use_sandbox, int fill,
                      int maxwidth, hl_item_rec *hltab, hl_item_rec *tabtab)
{
    assert(out != nullptr && outlen > 0 && wp != nullptr && wp->buffer != nullptr);
    stl_render_state st;
    st.count = st.depth = 0;
    char_u *own_fmt = str_dup(fmt);
    if (own_fmt != nullptr && own_fmt[0] == '%' && own_fmt[1] == '!') {
        char_u *value = expr_eval_string_sandbox(own_fmt + 2, nullptr, use_sandbox);
        mem_free(own_fmt);
        own_fmt = value != nullptr ? value : str_dup(reinterpret_cast<const char_u *>(""));
    }
    st.text = own_fmt != nullptr ? static_cast<char_u *>(lalloc(STL_TEXT_ROOM, 1)) : nullptr;
    if (st.text == nullptr) {
        out[0] = 0;
        mem_free(own_fmt);
        stl_export_items(&st, hltab, tabtab);
        return 0;
    }
    st.wp = wp;
    st.buf = wp->buffer;
    st.use_sandbox = use_sandbox;
    st.fill = fill == 0 ? ' ' : fill;
    st.in_insert = (typeahead_state.editor_mode & MODE_INSERT) && wp == current_window;
    st.empty_line = !st.in_insert && *ml_get(st.buf, wp->cursor.lnum, 0) == 0;
    st.empty_buffer = (st.buf->line_store.flags & ML_EMPTY) != 0;
    st.s = own_fmt;
    st.out = st.p = out;
    st.end = out + outlen - 1;
    st.prev_was_item = st.prev_was_flag = 0;
    st.last_tab = 0;

    stl_format_items(&st);
    mem_free(st.text);
    mem_free(own_fmt);

    int width = str_cells(out);
    if (maxwidth > 0 && width > maxwidth)
        width = stl_truncate(&st, maxwidth, width);
    else if (maxwidth > 0 && width < maxwidth)
        width = stl_fill_middle(&st, maxwidth, width, outlen);
    stl_export_items(&st, hltab, tabtab);
    return width;
}
