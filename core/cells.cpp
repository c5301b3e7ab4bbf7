// Display cells of bytes, Tabs and lines in a window, and the virtual
// columns of buffer positions, as the line renderer draws them.
#include "core/cells.h"

#include <cstring>

#include "core/charclass.h"
#include "core/linecells.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/typeahead.h"
#include "editing/visual.h"
#include "storage/linestore.h"


// vcol + n, no further than MAXCOL: a line may be wider than a column can
// count (a few hundred thousand Tabs of a wide 'tabstop'); its columns from
// MAXCOL on are all MAXCOL.
static inline int cells_add(int vcol, int64_t n)
{
    int64_t v = (int64_t)vcol + n;
    return v > MAXCOL ? MAXCOL : v < -MAXCOL ? -MAXCOL : (int)v;
}

int byte_cells(int b)
{
    return char_class_table[b & 0xFF] & CT_CELL_MASK;
}

int ptr_cells(const char_u *p)
{
    return byte_cells(*p);
}

int char_cells(int c)
{
    if (c >= 0)
        return byte_cells(c & 0xFF);
    return byte_cells((-c) & 0xFF) + 2;
}

int str_cells(const char_u *s)
{
    return str_cells_len(MAXCOL, s);
}

int str_cells_len(int n, const char_u *s)
{
    int cells = 0;
    for (; n > 0 && *s; --n, ++s)
        cells = cells_add(cells, byte_cells(*s));
    return cells;
}

int win_byte_cells(int b, window_rec *win)
{
    // 'list' with "nbsp" in 'listchars' draws a non-breaking space as one
    // character, whatever 'isprint' says of it
    if (b == 160 && win->options.p_list && opt_derived.listchar_nbsp != 0)
        return 1;
    return byte_cells(b);
}

int win_char_tab_cells(int col, const char_u *p, window_rec *win)
{
    if (*p == '\t' && (!win->options.p_list || opt_derived.listchar_tab1 != 0)) {
        int ts = win->buffer->p_tabstop;
        return ts - (col % ts);
    }
    return win_byte_cells(*p, win);
}

int char_tab_cells(int col, const char_u *p)
{
    return win_char_tab_cells(col, p, current_window);
}

int char_wrap_cells(int col, const char_u *p)
{
    if (current_window->options.p_linebreak || *opt_global.p_sbr != 0)
        return win_char_wrap_cells(col, nullptr, p, current_window);
    return char_tab_cells(col, p);
}

int char_wrap_cells_adv(int col, char_u **pp)
{
    int n = char_wrap_cells(col, *pp);
    ++*pp;
    return n;
}

int line_cells(const char_u *text)
{
    int col = 0;
    char_u *p = const_cast<char_u *>(text);
    while (*p)
        col = cells_add(col, char_wrap_cells_adv(col, &p));
    return col;
}

int win_line_cells(int len, const char_u *text, window_rec *win)
{
    int col = 0;
    for (const char_u *p = text; *p && (len == MAXCOL || p < text + len); ++p)
        col = cells_add(col, win_char_wrap_cells(col, nullptr, p, win));
    return col;
}

static int is_breakat(int c)
{
    return opt_derived.breakat_table[c & 0xFF] != 0;
}

// Where virtual column col lies in its screen row of the window: the
// column counted from the row's first text cell; *rowlen gets the text
// cells of that row and *nextlen those of every row after the first
// ('showbreak' cells included).
static int wrap_row_offset(int col, window_rec *win, int *rowlen, int *nextlen)
{
    int first = win_width_of(win) - view_text_offset(win);
    int next = first + view_wrap_number_offset(win);
    *nextlen = next;
    if (col < first) {
        *rowlen = first;
        return col;
    }
    *rowlen = next;
    return next > 0 ? (col - first) % next : col - first;
}

int win_linebreak_cells(int col, const char_u *p, window_rec *win)
{
    int width = win_width_of(win);
    if (!win->options.p_linebreak || !is_breakat(*p) || is_breakat(p[1]) || win->options.p_list
        || !win->options.p_wrap || width <= 0)
        return 0;
    int rowlen, nextlen;
    int colmax = col - wrap_row_offset(col, win, &rowlen, &nextlen) + rowlen;
    if (rowlen <= 0)
        return 0;
    // the break character, the ones after it and the word that follows
    int vcol = col;
    for (const char_u *s = p; s[1] != 0 && (is_breakat(s[1]) || s == p || !is_breakat(*s)); ++s) {
        vcol = cells_add(vcol, win_char_tab_cells(vcol, s, win));
        if (vcol >= colmax)
            return colmax - col;
    }
    return 0;
}

// Cells of the byte at p starting at virtual column col in the window, with
// 'linebreak' and 'showbreak' applied; *head gets the 'showbreak' cells put
// before it. The cells are those the line renderer draws: a break
// character that fills its row ends there, 'showbreak' included; a byte
// that starts a row after the first has 'showbreak' before it (a Tab then
// reaches its tab stop counted after it); a byte that goes on past the end
// of its row has 'showbreak' inside it.
int win_char_wrap_cells(int col, int *head, const char_u *p, window_rec *win)
{
    int size = win_char_tab_cells(col, p, win);
    int has_sbr = *opt_global.p_sbr != 0 && win->options.p_wrap;
    if (head != nullptr)
        *head = 0;
    if (!win->options.p_linebreak && !has_sbr)
        return size;
    int fill = win_linebreak_cells(col, p, win);
    if (fill > 0)
        size = fill;
    if (!has_sbr)
        return size;
    int sbr = str_cells(opt_global.p_sbr);
    int rowlen, nextlen;
    int rel = wrap_row_offset(col, win, &rowlen, &nextlen);
    if (rowlen <= 0)
        return size;
    int before = 0;
    if (rel == 0 && col != 0) {
        before = sbr;
        if (head != nullptr)
            *head = sbr;
        if (fill > 0)
            return size;
        if (*p == '\t' && (!win->options.p_list || opt_derived.listchar_tab1 != 0)) {
            int ts = win->buffer->p_tabstop;
            size = ts - (col + sbr) % ts;
        }
        rel = sbr;
    }
    if (fill == 0) {
        // what does not fit in the row goes on in the rows below, each
        // after its 'showbreak'
        int rest = size - (rowlen - rel);
        for (int per = nextlen - sbr; rest > 0 && per > 0; rest -= per)
            size += sbr;
    }
    return before + size;
}

// Virtual columns of a position in the window: start, cursor and end.
static void pos_virtual_cols_from(window_rec *win, const char_u *line, const char_u *p, int vcol,
                                  const pos_rec *pos, int *start, int *cursor, int *end);

void pos_virtual_cols(window_rec *win, const pos_rec *pos, int *start, int *cursor, int *end)
{
    const char_u *line = ml_get(win->buffer, pos->lnum, 0);
    // A long line starts the walk at the byte itself when its column is
    // remembered.
    int vcol = pos->col > 0 ? linecells_prefix(win, pos->lnum, line, pos->col) : -1;
    if (vcol >= 0) {
        int32_t len = linecells_length(win, pos->lnum, line);
        pos_virtual_cols_from(win, line, line + (pos->col < len ? pos->col : len), vcol, pos, start,
                              cursor, end);
        return;
    }
    pos_virtual_cols_in_line(win, line, pos, start, cursor, end);
}

// As pos_virtual_cols, for the given text of the position's line.
void pos_virtual_cols_in_line(window_rec *win, const char_u *line, const pos_rec *pos,
                              int *start, int *cursor, int *end)
{
    pos_virtual_cols_from(win, line, line, 0, pos, start, cursor, end);
}

// As pos_virtual_cols_in_line, the walk starting at p (a byte at or before
// the position's) at virtual column vcol.
static void pos_virtual_cols_from(window_rec *win, const char_u *line, const char_u *p, int vcol,
                                  const pos_rec *pos, int *start, int *cursor, int *end)
{
    const char_u *target = line + pos->col;
    int head = 0;
    int incr = 1;
    if ((!win->options.p_list || opt_derived.listchar_tab1 != 0) && !win->options.p_linebreak
        && *opt_global.p_sbr == 0) {
        int ts = win->buffer->p_tabstop;
        for (;;) {
            head = 0;
            if (*p == 0) {
                incr = 1;
                break;
            }
            incr = *p == '\t' ? ts - (vcol % ts) : win_byte_cells(*p, win);
            if (p >= target)
                break;
            vcol = cells_add(vcol, incr);
            ++p;
        }
    } else {
        for (;;) {
            head = 0;
            if (*p == 0) {
                incr = 1;
                break;
            }
            incr = win_char_wrap_cells(vcol, &head, p, win);
            if (p >= target)
                break;
            vcol = cells_add(vcol, incr);
            ++p;
        }
    }
    if (start != nullptr)
        *start = cells_add(vcol, head);
    if (end != nullptr)
        *end = cells_add(vcol, incr - 1);
    if (cursor != nullptr) {
        int on_tab_end = *p == '\t' && (typeahead_state.editor_mode & 0x01) && !win->options.p_list
                         && !virtedit_in_effect()
                         && !(normal_state.visual_active
                              && (*opt_global.p_sel == 'e'
                                  || (pos->lnum < normal_state.visual_start.lnum
                                      || (pos->lnum == normal_state.visual_start.lnum
                                          && pos->col <= normal_state.visual_start.col))));
        *cursor = on_tab_end ? cells_add(vcol, incr - 1) : cells_add(vcol, head);
    }
}

// As pos_virtual_cols, with the position's virtual offset when virtual
// editing is in effect.
void pos_virtual_cols_ve(window_rec *win, const pos_rec *pos, int *start, int *cursor,
                         int *end)
{
    if (!virtedit_in_effect()) {
        pos_virtual_cols(win, pos, start, cursor, end);
        return;
    }
    int s;
    pos_virtual_cols(win, pos, &s, nullptr, nullptr);
    s = cells_add(s, pos->coladd);
    if (start != nullptr)
        *start = s;
    if (cursor != nullptr)
        *cursor = s;
    if (end != nullptr)
        *end = s;
}

// The cursor column of a position in the current window with 'list' off.
int pos_virtual_col_nolist(const pos_rec *pos)
{
    int16_t save = current_window->options.p_list;
    current_window->options.p_list = 0;
    int c;
    pos_virtual_cols(current_window, pos, nullptr, &c, nullptr);
    current_window->options.p_list = save;
    return c;
}

static int pos_before(const pos_rec *a, const pos_rec *b)
{
    if (a->lnum != b->lnum)
        return a->lnum < b->lnum;
    if (a->col != b->col)
        return a->col < b->col;
    return a->coladd < b->coladd;
}

// Leftmost and rightmost virtual columns of the block between two positions.
void pos_range_virtual_cols(window_rec *win, const pos_rec *pos1, const pos_rec *pos2,
                            int *left, int *right)
{
    const pos_rec *first = pos1, *last = pos2;
    if (pos_before(pos2, pos1)) {
        first = pos2;
        last = pos1;
    }
    int s1, e1, s2, e2;
    pos_virtual_cols_ve(win, first, &s1, nullptr, &e1);
    pos_virtual_cols_ve(win, last, &s2, nullptr, &e2);
    *left = s1 < s2 ? s1 : s2;
    if (e2 > e1) {
        *right = e2;
        if (*opt_global.p_sel == 'e' && s2 - 1 >= e1)
            *right = s2 - 1;
    } else {
        *right = e1;
    }
}
