// The cell grid of the host screen: drawing into windows' cells, painting
// and invalid parts, the chrome (menu bar, scroll bars, toolbar), fonts and
// output statistics.
#include "host/host_state.h"

#include <algorithm>
#include <cstring>

static const host_color CHROME_BG = host_rgb(192, 192, 192);
static const host_color CHROME_FG = host_rgb(0, 0, 0);
static const host_color CHROME_GREY = host_rgb(128, 128, 128);
static const host_color CHROME_DARK = host_rgb(64, 64, 64);

static host_cell blank_cell(void)
{
    return host_cell{' ', 0, 0, host_rgb(0, 0, 0), host_rgb(255, 255, 255)};
}

host_cell *host_grid_cell(int col, int row)
{
    if (col < 0 || row < 0 || col >= host_s.cols || row >= host_s.rows) return nullptr;
    return &host_s.grid[(size_t)row * host_s.cols + col];
}

// Gives the grid a new size, keeping what fits.
void host_grid_resize(int cols, int rows)
{
    cols = host_clamp(cols, 1, HOST_MAX_COLS);
    rows = host_clamp(rows, 1, HOST_MAX_ROWS);
    std::vector<host_cell> g((size_t)cols * rows, blank_cell());
    for (int r = 0; r < rows && r < host_s.rows; r++)
        for (int c = 0; c < cols && c < host_s.cols; c++)
            if ((size_t)r * host_s.cols + c < host_s.grid.size())
                g[(size_t)r * cols + c] = host_s.grid[(size_t)r * host_s.cols + c];
    host_s.grid.swap(g);
    host_s.cols = cols;
    host_s.rows = rows;
}

static bool same(const host_cell &a, const host_cell &b)
{
    return a.ch == b.ch && a.bits == b.bits && a.attr == b.attr && a.fg == b.fg && a.bg == b.bg;
}

// Writes one cell of the screen (no statistics: the host's own drawing).
void host_put_cell(int col, int row, unsigned char ch, host_color fg, host_color bg, int bits)
{
    host_cell *c = host_grid_cell(col, row);
    if (c) *c = host_cell{ch, (unsigned char)bits, 0, fg, bg};
}

// Writes one cell for a drawing call, counting it.
static void draw_cell(int col, int row, const host_cell &v)
{
    host_cell *c = host_grid_cell(col, row);
    if (!c) return;
    host_s.stats.cells_drawn++;
    if (!same(*c, v)) host_s.stats.cells_changed++;
    *c = v;
}

static bool window_shown(const host_win *w)
{
    while (w) {
        if (!w->visible || w->minimized) return false;
        w = w->parent ? host_win_get(w->parent) : nullptr;
    }
    return true;
}

// The cells of a window's client area that a client pixel rectangle
// touches, clipped to the client area: first/last column and row (screen
// cells). False when nothing is left.
static bool cell_span(const host_win *w, const host_rect &r, int *c1, int *r1, int *c2, int *r2)
{
    host_rect sc = host_win_screen_client(w);
    int cw = sc.right - sc.left, ch = sc.bottom - sc.top;
    int left = std::max(r.left, 0), top = std::max(r.top, 0);
    int right = std::min(r.right, cw), bottom = std::min(r.bottom, ch);
    if (left >= right || top >= bottom) return false;
    *c1 = (sc.left + left) / HOST_CELL_W;
    *r1 = (sc.top + top) / HOST_CELL_H;
    *c2 = (sc.left + right - 1) / HOST_CELL_W;
    *r2 = (sc.top + bottom - 1) / HOST_CELL_H;
    return true;
}

// ------------------------------------------------------------- painting

void host_invalidate(host_hwnd hwnd, const host_rect *r)
{
    host_win *w = host_win_get(hwnd);
    if (!w) return;
    host_rect cr = host_get_client_rect(hwnd);
    host_rect v = r ? *r : cr;
    v.left = std::max(v.left, 0);
    v.top = std::max(v.top, 0);
    v.right = std::min(v.right, cr.right);
    v.bottom = std::min(v.bottom, cr.bottom);
    if (v.left >= v.right || v.top >= v.bottom) return;
    // a hidden window has nothing to paint; it is made invalid as a whole
    // when it is shown
    if (!w->visible) return;
    if (!w->has_invalid) {
        w->invalid = v;
        w->has_invalid = true;
        host_s.invalid_wins.insert(hwnd);
    } else {
        w->invalid.left = std::min(w->invalid.left, v.left);
        w->invalid.top = std::min(w->invalid.top, v.top);
        w->invalid.right = std::max(w->invalid.right, v.right);
        w->invalid.bottom = std::max(w->invalid.bottom, v.bottom);
    }
}

void host_win_validate(host_win *w)
{
    if (!w->has_invalid) return;
    w->has_invalid = false;
    host_s.invalid_wins.erase(w->id);
}

void host_begin_paint(host_hwnd hwnd, host_paint *ps)
{
    host_win *w = host_win_get(hwnd);
    ps->erase = 0;
    if (!w || !w->has_invalid) {
        ps->invalid = host_rect{0, 0, 0, 0};
        return;
    }
    ps->invalid = w->invalid;
    host_win_validate(w);
}

void host_end_paint(host_hwnd, const host_paint *) {}

void host_update_window(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    if (w && w->has_invalid && window_shown(w)) {
        host_send_message(hwnd, HOST_WM_PAINT, 0, 0);
        w = host_win_get(hwnd);
        if (w) host_win_validate(w);
    }
}

// ------------------------------------------------------ text-area drawing

static host_color text_color = 0, bk_color = host_rgb(255, 255, 255);
static int cell_attr, cell_bits;

static host_win *text_win(void)
{
    host_win *w = host_win_get(host_s.text_window);
    return w && window_shown(w) ? w : nullptr;
}

void host_set_text_color(int32_t c) { text_color = (host_color)c; }
void host_set_bk_color(int32_t c) { bk_color = (host_color)c; }

void host_set_cell_attr(int attr, int bits)
{
    cell_attr = attr;
    cell_bits = bits;
}

static host_rect as_rect(const host_rect_rec *r) { return host_rect{r->left, r->top, r->right, r->bottom}; }

// The cells a rectangle covers completely (a cell that it only touches, as
// a bar cursor does, is left alone).
static bool full_cells(const host_win *w, const host_rect &r, int *c1, int *r1, int *c2, int *r2)
{
    host_rect a{(r.left + HOST_CELL_W - 1) / HOST_CELL_W * HOST_CELL_W,
                (r.top + HOST_CELL_H - 1) / HOST_CELL_H * HOST_CELL_H,
                r.right / HOST_CELL_W * HOST_CELL_W, r.bottom / HOST_CELL_H * HOST_CELL_H};
    if (r.left < 0) a.left = 0;
    if (r.top < 0) a.top = 0;
    return cell_span(w, a, c1, r1, c2, r2);
}

void host_text_out(int x, int y, int flags, const host_rect_rec *clip, const unsigned char *text, int len)
{
    host_win *w = text_win();
    if (!w) return;
    host_s.stats.draw_calls++;
    if (flags & HOST_TEXT_CURSOR) return;   // the cursor is shown where host_cursor_drawn says
    host_rect sc = host_win_screen_client(w);
    int cw = sc.right - sc.left, chh = sc.bottom - sc.top;
    int bits = cell_bits | ((flags & HOST_TEXT_UNDERLINE) ? 0x08 : 0) | ((flags & HOST_TEXT_UNDERCURL) ? 0x10 : 0);
    host_cell v{0, (unsigned char)bits, (int16_t)cell_attr, text_color, bk_color};
    host_rect cl = clip ? as_rect(clip) : host_rect{0, 0, cw, chh};
    int row = y / HOST_CELL_H;
    int tcol1 = x / HOST_CELL_W, tcol2 = tcol1 + (len > 0 ? len : 0);
    if ((flags & HOST_TEXT_OPAQUE) && clip) {
        int c1, r1, c2, r2;
        if (cell_span(w, cl, &c1, &r1, &c2, &r2)) {
            host_cell b{' ', (unsigned char)bits, (int16_t)cell_attr, text_color, bk_color};
            int sr = (sc.top + y) / HOST_CELL_H, sc1 = (sc.left + x) / HOST_CELL_W;
            for (int r = r1; r <= r2; r++)
                for (int c = c1; c <= c2; c++)
                    if (r != sr || c < sc1 || c >= sc1 + (tcol2 - tcol1)) draw_cell(c, r, b);
        }
    }
    if (y < 0 || row * HOST_CELL_H >= chh) return;
    for (int i = 0; i < len; i++) {
        int col = tcol1 + i;
        int px = col * HOST_CELL_W, py = row * HOST_CELL_H;
        if (col < 0 || px >= cw) continue;
        if (px < cl.left || px >= cl.right || py < cl.top || py >= cl.bottom) continue;
        int gc = (sc.left + px) / HOST_CELL_W, gr = (sc.top + py) / HOST_CELL_H;
        v.ch = text[i];
        if (flags & HOST_TEXT_TRANSPARENT) {
            host_cell *old = host_grid_cell(gc, gr);
            if (old) v.bg = old->bg;
        }
        draw_cell(gc, gr, v);
    }
}

void host_fill_rect(const host_rect_rec *r, int32_t color)
{
    host_win *w = text_win();
    if (!w || !r) return;
    host_s.stats.draw_calls++;
    int c1, r1, c2, r2;
    if (!full_cells(w, as_rect(r), &c1, &r1, &c2, &r2)) return;
    host_cell b{' ', (unsigned char)cell_bits, (int16_t)cell_attr, text_color, (host_color)color};
    for (int row = r1; row <= r2; row++)
        for (int col = c1; col <= c2; col++) draw_cell(col, row, b);
}

// The hollow cursor: shown where host_cursor_drawn says; the cells keep
// their contents.
void host_frame_rect(const host_rect_rec *, int32_t) { host_s.stats.draw_calls++; }

void host_invert_rect(const host_rect_rec *r)
{
    host_win *w = text_win();
    if (!w || !r) return;
    host_s.stats.draw_calls++;
    int c1, r1, c2, r2;
    if (!cell_span(w, as_rect(r), &c1, &r1, &c2, &r2)) return;
    for (int row = r1; row <= r2; row++)
        for (int col = c1; col <= c2; col++) {
            host_cell v = *host_grid_cell(col, row);
            std::swap(v.fg, v.bg);
            draw_cell(col, row, v);
        }
}

void host_scroll_rect(const host_rect_rec *rr, int dy)
{
    host_win *w = text_win();
    if (!w || !rr) return;
    host_s.stats.draw_calls++;
    int c1, r1, c2, r2;
    if (!cell_span(w, as_rect(rr), &c1, &r1, &c2, &r2)) return;
    int drow = dy / HOST_CELL_H;
    if (drow == 0) return;
    // In place, each row before the row it comes from is overwritten: no
    // copy of the grid (which could fail when memory runs out).
    for (int i = 0; i <= r2 - r1; i++) {
        int row = drow > 0 ? r2 - i : r1 + i;
        int from = row - drow;
        if (from < r1 || from > r2) continue;
        for (int col = c1; col <= c2; col++) {
            const host_cell *src = host_grid_cell(col, from);
            if (src) {
                host_cell v = *src;
                draw_cell(col, row, v);
            }
        }
    }
}

void host_update_now() { host_update_window(host_s.text_window); }

void host_cursor_drawn(int row, int col, int shape, int percent)
{
    host_s.caret_row = row;
    host_s.caret_col = col;
    host_s.caret_shape = shape;
    host_s.caret_percent = percent;
}

void host_set_text_window(host_hwnd hwnd) { host_s.text_window = hwnd; }
host_hwnd host_get_text_window(void) { return host_s.text_window; }

void host_flush()
{
    host_s.flushing_busy = true;
    host_be().flush();
    host_s.flushing_busy = false;
}

int host_read_cell(int row, int col, host_cell *out)
{
    host_win *w = host_win_get(host_s.text_window);
    if (!w) return 0;
    host_rect sc = host_win_screen_client(w);
    if (col < 0 || row < 0 || col * HOST_CELL_W >= sc.right - sc.left || row * HOST_CELL_H >= sc.bottom - sc.top)
        return 0;
    host_cell *c = host_grid_cell(sc.left / HOST_CELL_W + col, sc.top / HOST_CELL_H + row);
    if (!c) return 0;
    *out = *c;
    return 1;
}

host_stats host_get_stats(void) { return host_s.stats; }

void host_reset_stats(void) { host_s.stats = host_stats{}; }

// -------------------------------------------------------------------- fonts

// Every font is the one cell: a few fixed-pitch faces and one variable-pitch
// face (which the font code refuses) are installed.
int host_enum_fonts(const char *face, int (*found)(const host_logfont *lf, void *data), void *data)
{
    static const struct {
        const char *face;
        uint8_t char_set, pitch;
    } faces[] = {{"Fixedsys", 0, 1}, {"Courier", 0, 1}, {"Courier New", 0, 1}, {"Terminal", 255, 1}, {"Arial", 0, 2}};
    int r = 1;
    for (auto &f : faces) {
        if (face && face[0] && strcmp(face, f.face) != 0) continue;
        host_logfont lf;
        memset(&lf, 0, sizeof lf);
        lf.height = -HOST_CELL_H;
        lf.width = HOST_CELL_W;
        lf.weight = 400;
        lf.char_set = f.char_set;
        lf.quality = 2;
        lf.pitch_and_family = f.pitch;
        strncpy(lf.face_name, f.face, sizeof lf.face_name - 1);
        r = found(&lf, data);
        if (r == 0) break;
    }
    return r;
}

int32_t host_create_font(const host_logfont *lf)
{
    if (!lf) return 0;
    host_hfont f = host_s.next_font++;
    host_s.fonts[f] = lf->face_name;
    return f;
}

void host_delete_font(int32_t font) { host_s.fonts.erase(font); }

void host_font_metrics(int32_t, int *avg_width, int *height, int *overhang)
{
    *avg_width = HOST_CELL_W;
    *height = HOST_CELL_H;
    *overhang = 0;
}

int host_pixels_per_inch(int) { return 96; }

// The system colours: window text black on a white window, buttons and
// frames grey.
int32_t host_system_color(int index)
{
    switch (index) {
    case 5: return (int32_t)host_rgb(255, 255, 255);     // window
    case 8: case 9: case 18: case 19: return 0;          // window, caption, button text
    case 13: return (int32_t)host_rgb(0, 0, 128);        // highlight
    case 14: return (int32_t)host_rgb(255, 255, 255);    // highlighted text
    case 16: return (int32_t)host_rgb(128, 128, 128);    // button shadow
    case 17: return (int32_t)host_rgb(128, 128, 128);    // grey text
    default: return (int32_t)host_rgb(192, 192, 192);
    }
}

int host_choose_font(const char *, char *buf, size_t size)
{
    if (!buf || size == 0) return 0;
    buf[0] = 0;
    return host_be().ask_text("Font", nullptr, buf, size);
}

// ------------------------------------------------------------------ chrome


// The text of a menu item as shown: "&" markers dropped ("&&" is one "&"),
// the part after a tab left out.
std::string host_menu_text(const std::string &t)
{
    std::string s;
    for (size_t i = 0; i < t.size(); i++) {
        if (t[i] == '\t') break;
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') { s += '&'; i++; }
            continue;
        }
        s += t[i];
    }
    return s;
}

int host_menu_mnemonic_at(const std::string &t)
{
    int shown = 0, at = -1;
    for (size_t i = 0; i < t.size() && t[i] != '\t'; i++) {
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') i++;
            else if (i + 1 < t.size() && t[i + 1] != '\t') at = shown;
            else continue;
        }
        shown++;
    }
    return at;
}

std::string host_menu_accel_text(const std::string &t)
{
    size_t tab = t.find('\t');
    return tab == std::string::npos ? std::string() : t.substr(tab + 1);
}

// Text on the screen up to column limit; the cell at underline (counted
// from the text's start, -1 for none) is underlined.
static void put_text(int col, int row, const std::string &s, host_color fg, host_color bg, int limit,
                     int underline = -1)
{
    for (size_t i = 0; i < s.size() && col + (int)i < limit; i++)
        host_put_cell(col + (int)i, row, (unsigned char)s[i], fg, bg, (int)i == underline ? 0x08 : 0);
}

static void draw_bar(const host_win *w)
{
    host_rect r = host_win_screen_client(w);
    int c0 = r.left / HOST_CELL_W, r0 = r.top / HOST_CELL_H;
    int len = w->vert ? (r.bottom - r.top) / HOST_CELL_H : (r.right - r.left) / HOST_CELL_W;
    if (len <= 0) return;
    int track = len - 2, thumb = 0;
    int span = w->sb_max - w->sb_min;
    if (track >= 1) thumb = 1 + (span > 0 ? (int)((int64_t)(w->sb_pos - w->sb_min) * (track - 1) / span) : 0);
    for (int i = 0; i < len; i++) {
        unsigned char ch = ' ';
        host_color bg = CHROME_BG;
        if (i == 0 && len >= 2) ch = w->vert ? '^' : '<';
        else if (i == len - 1 && len >= 2) ch = w->vert ? 'v' : '>';
        else if (i == thumb) bg = CHROME_DARK;
        int col = w->vert ? c0 : c0 + i, row = w->vert ? r0 + i : r0;
        host_put_cell(col, row, ch, CHROME_FG, bg, 0);
    }
}

static void draw_toolbar(const host_win *w)
{
    host_rect r = host_win_screen_client(w);
    int c0 = r.left / HOST_CELL_W, r0 = r.top / HOST_CELL_H, limit = r.right / HOST_CELL_W;
    for (int c = c0; c < limit; c++) host_put_cell(c, r0, ' ', CHROME_FG, CHROME_BG, 0);
    int x = c0;
    for (auto &b : w->buttons) {
        // a button that does not fit whole is not shown, nor those after it
        int width = host_toolbar_button_cols(w, b);
        if (x + width - 1 > limit) break;
        if (b.style != 1)
            put_text(x, r0, "[" + host_toolbar_label(w, b) + "]", (b.state & 4) ? CHROME_FG : CHROME_GREY,
                     CHROME_BG, limit);
        x += width;
    }
}

void host_hold_chrome(int hold)
{
    if (hold) {
        host_s.chrome_holds++;
        return;
    }
    if (host_s.chrome_holds > 0 && --host_s.chrome_holds == 0 && host_s.chrome_wanted) {
        host_s.chrome_wanted = false;
        host_draw_chrome();
    }
}

// Redraws one scroll bar or the toolbar whose state changed, alone: the
// rest of the screen is as it was (a redraw of everything for each bar or
// button would cost the whole screen every time).
void host_draw_chrome_child(host_hwnd hwnd)
{
    if (host_s.chrome_holds > 0) {
        host_s.chrome_wanted = true;
        return;
    }
    host_win *c = host_win_get(hwnd);
    if (!c || c->parent != host_s.main_window || !window_shown(c)) return;
    if (c->cls == "SCROLLBAR") draw_bar(c);
    else if (c->cls == "TOOLBAR") draw_toolbar(c);
}

// Redraws everything the host itself shows: the menu bar, the background
// of the main window that no child covers, scroll bars and the toolbar.
void host_draw_chrome(void)
{
    if (host_s.chrome_holds > 0) {
        host_s.chrome_wanted = true;
        return;
    }
    host_win *m = host_win_get(host_s.main_window);
    if (!m) return;
    host_check_menu_rows(m);
    if (!window_shown(m)) return;
    host_s.stats.chrome_draws++;
    host_rect mc = host_win_screen_client(m);
    if (mc.top > 0) {
        int bar_rows = mc.top / HOST_MENU_H;
        for (int r = 0; r < bar_rows && r < host_s.rows; r++)
            for (int c = 0; c < host_s.cols; c++) host_put_cell(c, r, ' ', CHROME_FG, CHROME_BG, 0);
        auto it = host_s.menus.find(m->menu);
        if (it != host_s.menus.end()) {
            std::vector<host_menu_slot> slots = host_menu_bar_layout(it->second, m->w / HOST_CELL_W);
            for (size_t i = 0; i < slots.size(); i++) {
                const host_menu_item &item = it->second.items[i];
                if (slots[i].row >= bar_rows) break;
                put_text(slots[i].col + 1, slots[i].row, host_menu_text(item.text),
                         (item.flags & HOST_MF_GRAYED) ? CHROME_GREY : CHROME_FG, CHROME_BG, host_s.cols,
                         host_menu_mnemonic_at(item.text));
            }
        }
    }
    // cells of the main client area that no visible child covers, a row at
    // a time from the children's spans of cells (ends excluded): the work
    // goes with the rows and the uncovered cells, not with the whole screen
    struct cover { int top, bottom, left, right; };
    auto cells_to = [](int px, int cell) { return px > 0 ? (px + cell - 1) / cell : 0; };
    std::vector<cover> covers;
    for (host_hwnd k : m->shown_children) {
        host_win *c = host_win_get(k);
        if (!c) continue;
        host_rect r = host_win_screen_client(c);
        covers.push_back({std::max(0, r.top / HOST_CELL_H), cells_to(r.bottom, HOST_CELL_H),
                          std::max(0, r.left / HOST_CELL_W), cells_to(r.right, HOST_CELL_W)});
    }
    int row_end = std::min(host_s.rows, cells_to(mc.bottom, HOST_CELL_H));
    int col_end = std::min(host_s.cols, cells_to(mc.right, HOST_CELL_W));
    std::vector<std::pair<int, int>> spans;
    for (int row = mc.top / HOST_CELL_H; row < row_end; row++) {
        spans.clear();
        for (const cover &c : covers)
            if (row >= c.top && row < c.bottom && c.left < c.right) spans.push_back({c.left, c.right});
        std::sort(spans.begin(), spans.end());
        int col = 0;
        for (const auto &sp : spans) {
            for (; col < sp.first && col < col_end; col++) host_put_cell(col, row, ' ', CHROME_FG, CHROME_BG, 0);
            col = std::max(col, sp.second);
        }
        for (; col < col_end; col++) host_put_cell(col, row, ' ', CHROME_FG, CHROME_BG, 0);
    }
    for (host_hwnd k : m->shown_children) {
        host_win *c = host_win_get(k);
        if (!c) continue;
        if (c->cls == "SCROLLBAR") draw_bar(c);
        else if (c->cls == "TOOLBAR") draw_toolbar(c);
    }
}
