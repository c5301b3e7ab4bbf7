// Host windows, focus, keyboard state and the routing of keys and mouse
// events to windows, scroll bars and the toolbar.
#include "host/host_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

host_state_rec host_s;

static host_lresult scrollbar_proc(host_hwnd, unsigned, uintptr_t, intptr_t);
static host_lresult toolbar_proc(host_hwnd, unsigned, uintptr_t, intptr_t);

// The window record of a handle, null when there is none.
host_win *host_win_get(host_hwnd hwnd)
{
    auto it = host_s.wins.find(hwnd);
    return it == host_s.wins.end() ? nullptr : &it->second;
}

// Rows that the menu bar takes above a top-level window's client area.
static int menu_rows(const host_win *w)
{
    if (w->parent != 0 || w->menu == 0) return 0;
    auto it = host_s.menus.find(w->menu);
    if (it == host_s.menus.end()) return 0;
    int rows = host_menu_bar_place(it->second, w->w / HOST_CELL_W, nullptr);
    if (rows == 0) return 0;
    // the bar never takes the whole window: a row is left for the client
    int most = w->h / HOST_MENU_H - 1;
    return rows < most ? rows : (most > 1 ? most : 1);
}

// The client area of a window in screen pixels.
host_rect host_win_screen_client(const host_win *w)
{
    host_rect r;
    int bar = menu_rows(w) * HOST_MENU_H;
    if (w->parent == 0) {
        r.left = 0;
        r.top = bar;
    } else {
        const host_win *p = host_win_get(w->parent);
        host_rect pr = p ? host_win_screen_client(p) : host_rect{0, 0, 0, 0};
        r.left = pr.left + w->x;
        r.top = pr.top + w->y;
    }
    r.right = r.left + w->w;
    r.bottom = r.top + w->h - bar;
    if (w->parent != 0) {
        // a child shows no more than its parent's client area
        const host_win *p = host_win_get(w->parent);
        if (p) {
            host_rect pr = host_win_screen_client(p);
            if (r.right > pr.right) r.right = pr.right;
            if (r.bottom > pr.bottom) r.bottom = pr.bottom;
            if (r.right < r.left) r.right = r.left;
            if (r.bottom < r.top) r.bottom = r.top;
        }
    }
    return r;
}

// A menu bar that appeared or went away changes the client size: the
// window is told and repainted.
void host_check_menu_rows(host_win *w)
{
    int rows = menu_rows(w);
    if (rows == w->menu_rows_shown) return;
    w->menu_rows_shown = rows;
    host_rect cr = host_win_screen_client(w);
    int cw = cr.right - cr.left, ch = cr.bottom - cr.top;
    host_post(w->id, HOST_WM_SIZE, HOST_SIZE_RESTORED, host_make_lparam(cw, ch),
              host_s.cur_mods, -1);
    host_invalidate(w->id, nullptr);
    for (host_hwnd k : w->children) host_invalidate(k, nullptr);
}

static bool contains(const host_rect &r, host_point p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

static bool shown(const host_win *w)
{
    while (w) {
        if (!w->visible || w->minimized) return false;
        w = w->parent ? host_win_get(w->parent) : nullptr;
    }
    return true;
}

// The deepest visible window under a screen point, 0 when none.
host_hwnd host_hit_test(host_point pt)
{
    host_win *m = host_win_get(host_s.main_window);
    if (!m || !shown(m)) return 0;
    host_hwnd found = 0;
    host_win *cur = m;
    if (contains(host_win_screen_client(cur), pt)) found = cur->id;
    for (bool deeper = true; deeper && found;) {
        deeper = false;
        host_win *f = host_win_get(found);
        for (auto it = f->shown_children.rbegin(); it != f->shown_children.rend(); ++it) {
            host_win *c = host_win_get(*it);
            if (c && shown(c) && contains(host_win_screen_client(c), pt)) {
                found = c->id;
                deeper = true;
                break;
            }
        }
    }
    return found;
}

// ------------------------------------------------------------------ classes

int host_register_class(const char *name, unsigned style, host_wndproc proc)
{
    if (!name || !*name) return 0;
    if (!host_s.classes.count(name)) host_s.classes[name] = {style, proc};
    return 1;
}

int host_class_registered(const char *name)
{
    return name && host_s.classes.count(name) ? 1 : 0;
}

host_hwnd host_create_window(const char *class_name, const char *title, uint32_t style,
                             int x, int y, int width, int height, host_hwnd parent, int id)
{
    host_wndproc proc;
    unsigned cstyle = 0;
    std::string cls = class_name ? class_name : "";
    if (cls == "SCROLLBAR") proc = scrollbar_proc;
    else if (cls == "TOOLBAR") proc = toolbar_proc;
    else {
        auto it = host_s.classes.find(cls);
        if (it == host_s.classes.end()) return 0;
        cstyle = it->second.first;
        proc = it->second.second;
    }
    if (parent && !host_win_get(parent)) return 0;
    host_win w;
    w.id = host_s.next_hwnd++;
    w.cls = cls;
    w.title = title ? title : "";
    w.style = style;
    w.class_style = cstyle;
    w.proc = proc;
    w.parent = parent;
    w.ctrl_id = id;
    w.x = host_clamp(x, 0, HOST_MAX_WIDTH);
    w.y = host_clamp(y, 0, HOST_MAX_HEIGHT);
    w.w = host_clamp(width, 0, HOST_MAX_WIDTH);
    w.h = host_clamp(height, 0, HOST_MAX_HEIGHT);
    w.visible = (style & HOST_WS_VISIBLE) != 0;
    w.vert = cls == "SCROLLBAR" && (style & HOST_SBS_VERT);
    host_hwnd h = w.id;
    host_s.wins[h] = w;
    if (parent) {
        host_win *p = host_win_get(parent);
        p->children.push_back(h);
        if (w.visible) p->shown_children.insert(h);
    }
    else if (!host_s.main_window) {
        host_s.main_window = h;
        host_s.focus = h;
        int c, r;
        if (host_be().size(&c, &r)) {
            host_win *m = host_win_get(h);
            m->w = c * HOST_CELL_W;
            m->h = r * HOST_CELL_H;
        }
    }
    host_send_message(h, HOST_WM_CREATE, 0, 0);
    host_draw_chrome();
    return h;
}

// A child that stops covering part of the screen (hidden, moved, made
// smaller or destroyed): the other children of its parent under the screen
// rectangle it covered, was, paint that part again (the parent's own cells
// are drawn with the chrome). Otherwise the cells it drew, a scroll bar's
// arrows say, would stay on the text until that is drawn again.
static void uncover(const host_win *w, const host_rect &was)
{
    if (w->parent == 0 || was.left >= was.right || was.top >= was.bottom) return;
    host_win *p = host_win_get(w->parent);
    if (!p) return;
    for (host_hwnd k : p->shown_children) {
        host_win *s = host_win_get(k);
        if (k == w->id || !s) continue;
        host_rect sc = host_win_screen_client(s);
        host_rect r{was.left - sc.left, was.top - sc.top, was.right - sc.left, was.bottom - sc.top};
        host_invalidate(k, &r);   // (clipped to its client area)
    }
}

void host_destroy_window(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    if (!w) return;
    if (w->visible) uncover(w, host_win_screen_client(w));
    std::vector<host_hwnd> kids = w->children;
    for (host_hwnd k : kids) host_destroy_window(k);
    host_send_message(hwnd, HOST_WM_DESTROY, 0, 0);
    w = host_win_get(hwnd);
    if (!w) return;
    if (w->parent) {
        host_win *p = host_win_get(w->parent);
        if (p) {
            auto &c = p->children;
            for (size_t i = 0; i < c.size(); i++)
                if (c[i] == hwnd) { c.erase(c.begin() + i); break; }
            p->shown_children.erase(hwnd);
        }
    }
    for (size_t i = 0; i < host_s.timers.size();)
        if (host_s.timers[i].hwnd == hwnd) host_s.timers.erase(host_s.timers.begin() + i);
        else i++;
    for (auto it = host_s.queue.begin(); it != host_s.queue.end();)
        if (it->hwnd == hwnd) it = host_s.queue.erase(it);
        else ++it;
    host_win_validate(w);
    host_s.wins.erase(hwnd);
    if (host_s.main_window == hwnd) host_s.main_window = 0;
    if (host_s.text_window == hwnd) host_s.text_window = 0;
    if (host_s.focus == hwnd) host_s.focus = host_s.main_window;
    if (host_s.capture == hwnd) host_s.capture = 0;
    if (host_s.sb_drag == hwnd) host_s.sb_drag = 0;
    host_draw_chrome();
}

int host_is_window(host_hwnd hwnd) { return host_win_get(hwnd) ? 1 : 0; }

host_hwnd host_get_parent(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    return w ? w->parent : 0;
}

// Makes the screen grid as large as the main window (headless) and tells
// the main window its client size.
static void layout_main(host_win *m, bool send_size)
{
    int c = host_clamp((m->w + HOST_CELL_W - 1) / HOST_CELL_W, 1, HOST_MAX_COLS);
    int r = host_clamp((m->h + HOST_CELL_H - 1) / HOST_CELL_H, 1, HOST_MAX_ROWS);
    if (c != host_s.cols || r != host_s.rows) host_grid_resize(c, r);
    if (send_size) {
        host_rect cr = host_win_screen_client(m);
        int cw = cr.right - cr.left, ch = cr.bottom - cr.top;
        host_send_message(m->id, HOST_WM_SIZE, m->minimized ? HOST_SIZE_MINIMIZED : HOST_SIZE_RESTORED,
                          host_make_lparam(cw, ch));
    }
}

void host_move_window(host_hwnd hwnd, int x, int y, int width, int height)
{
    host_win *w = host_win_get(hwnd);
    if (!w) return;
    x = host_clamp(x, 0, HOST_MAX_WIDTH);
    y = host_clamp(y, 0, HOST_MAX_HEIGHT);
    width = host_clamp(width, 0, HOST_MAX_WIDTH);
    height = host_clamp(height, 0, HOST_MAX_HEIGHT);
    bool refused = false;   // the terminal keeps its own size
    int c, r;
    if (w->parent == 0 && hwnd == host_s.main_window && host_be().size(&c, &r)) {
        refused = width != c * HOST_CELL_W || height != r * HOST_CELL_H;
        width = c * HOST_CELL_W;
        height = r * HOST_CELL_H;
    }
    bool moved = w->x != x || w->y != y;
    bool sized = w->w != width || w->h != height;
    host_rect was = host_win_screen_client(w);
    w->x = x;
    w->y = y;
    w->w = width;
    w->h = height;
    if (w->parent == 0) {
        if (hwnd == host_s.main_window) {
            layout_main(w, sized || refused);
            w = host_win_get(hwnd);
            if (w && sized) {
                // the children too: the cells a smaller screen cut off
                // are shown again
                host_invalidate(hwnd, nullptr);
                for (host_hwnd k : w->children) host_invalidate(k, nullptr);
            }
        }
    } else {
        if (sized)
            host_send_message(hwnd, HOST_WM_SIZE, HOST_SIZE_RESTORED,
                              host_make_lparam(width, height));
        if (moved || sized) {
            host_invalidate(hwnd, nullptr);
            if (w->visible) uncover(w, was);
        }
    }
    // a child put back where it was changes nothing around the text
    if (w == nullptr || w->parent == 0 || moved || sized) host_draw_chrome();
}

void host_show_window(host_hwnd hwnd, int show)
{
    host_win *w = host_win_get(hwnd);
    if (!w) return;
    bool was = w->visible, was_minimized = w->minimized;
    w->visible = show != 0;
    if (show && w->minimized) w->minimized = false;
    if (host_win *p = w->parent ? host_win_get(w->parent) : nullptr) {
        if (w->visible) p->shown_children.insert(hwnd);
        else p->shown_children.erase(hwnd);
    }
    if (!was && show) host_invalidate(hwnd, nullptr);
    if (was && !show) {
        host_win_validate(w);
        uncover(w, host_win_screen_client(w));
    }
    // showing what is shown, or hiding what is hidden, changes nothing
    if (was != w->visible || was_minimized != w->minimized) host_draw_chrome();
}

int host_is_visible(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    return w && shown(w) ? 1 : 0;
}

host_rect host_get_window_rect(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    if (!w) return {0, 0, 0, 0};
    return {w->x, w->y, w->x + w->w, w->y + w->h};
}

host_rect host_get_client_rect(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    if (!w) return {0, 0, 0, 0};
    host_rect r = host_win_screen_client(w);
    return {0, 0, r.right - r.left, r.bottom - r.top};
}

host_point host_client_to_screen(host_hwnd hwnd, host_point pt)
{
    host_win *w = host_win_get(hwnd);
    if (!w) return pt;
    host_rect r = host_win_screen_client(w);
    return {pt.x + r.left, pt.y + r.top};
}

void host_set_window_text(host_hwnd hwnd, const char *text)
{
    host_win *w = host_win_get(hwnd);
    if (!w) return;
    w->title = text ? text : "";
    if (hwnd == host_s.main_window) host_be().set_title(w->title.c_str());
}

const char *host_get_window_text(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    return w ? w->title.c_str() : "";
}

// The largest screen: the terminal's size, or a generous headless screen.
int host_screen_width(void)
{
    int c, r;
    if (host_be().size(&c, &r)) return c * HOST_CELL_W;
    return 400 * HOST_CELL_W;
}

int host_screen_height(void)
{
    int c, r;
    if (host_be().size(&c, &r)) return r * HOST_CELL_H;
    return 200 * HOST_CELL_H;
}

int host_main_window_keeps_size(void)
{
    int c, r;
    return host_be().size(&c, &r) ? 1 : 0;
}

int host_is_minimized(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    return w && w->minimized ? 1 : 0;
}

void host_minimize(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    if (!w) return;
    if (hwnd == host_s.main_window && host_be().minimize()) return;
    w->minimized = true;
    host_send_message(hwnd, HOST_WM_SIZE, HOST_SIZE_MINIMIZED, 0);
}

void host_set_foreground(host_hwnd hwnd)
{
    host_win *w = host_win_get(hwnd);
    if (w && w->minimized) {
        w->minimized = false;
        layout_main(w, true);
        host_invalidate(hwnd, nullptr);
    }
}

host_hwnd host_set_focus(host_hwnd hwnd)
{
    host_hwnd old = host_s.focus;
    if (hwnd == old) return old;
    host_s.focus = hwnd;
    if (old && host_win_get(old)) host_send_message(old, HOST_WM_KILLFOCUS, (uintptr_t)hwnd, 0);
    if (hwnd) host_send_message(hwnd, HOST_WM_SETFOCUS, (uintptr_t)old, 0);
    return old;
}

host_hwnd host_get_focus(void) { return host_s.focus; }
void host_set_capture(host_hwnd hwnd) { host_s.capture = hwnd; }
void host_release_capture(void) { host_s.capture = 0; }

host_point host_cursor_pos(void)
{
    host_win *m = host_win_get(host_s.main_window);
    if (!m) return host_s.pointer;
    host_rect r = host_win_screen_client(m);
    return {host_s.pointer.x - r.left, host_s.pointer.y - r.top};
}

void host_set_pointer_shape(host_hwnd hwnd, int shape)
{
    host_win *w = host_win_get(hwnd);
    if (w) w->pointer_shape = shape;
}

void host_show_pointer(int) {}

static host_hwnd key_target(void)
{
    if (host_s.focus && host_win_get(host_s.focus)) return host_s.focus;
    return host_s.main_window;
}

// A key takes the tooltip away (until the pointer moves again).
void host_post_key(const host_key_event &ev)
{
    host_s.tip_toolbar = 0;
    host_hwnd t = key_target();
    if (!t) return;
    unsigned msg = (ev.mods & 4) || ev.vk == HOST_VK_F10 ? HOST_WM_SYSKEYDOWN : HOST_WM_KEYDOWN;
    host_post(t, msg, ev.vk, 1, ev.mods, ev.ch);
}

void host_post_char(int ch)
{
    host_s.tip_toolbar = 0;
    host_hwnd t = key_target();
    if (t) host_post(t, HOST_WM_CHAR, (uintptr_t)(ch & 255), 1, 0, -1);
}

// The first shown window with an invalid part, in creation order, 0 when
// none.
host_hwnd host_invalid_window(void)
{
    for (host_hwnd h : host_s.invalid_wins) {
        host_win *w = host_win_get(h);
        if (w && shown(w)) return h;
    }
    return 0;
}

host_lresult host_def_window_proc(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam)
{
    (void)wparam;
    (void)lparam;
    switch (msg) {
    case HOST_WM_CLOSE:
        host_destroy_window(hwnd);
        return 0;
    case HOST_WM_PAINT: {
        host_paint ps;
        host_begin_paint(hwnd, &ps);
        host_end_paint(hwnd, &ps);
        return 0;
    }
    case HOST_WM_NCHITTEST:
        return HOST_HT_CLIENT;
    case HOST_WM_SYSKEYDOWN:
        // F10 opens the first menu of the menu bar
        if (wparam == HOST_VK_F10) host_open_menu_bar(hwnd, 0);
        return 0;
    case HOST_WM_SYSCHAR:
        // Alt and a menu's mnemonic letter opens that menu
        host_open_menu_bar(hwnd, (int)wparam);
        return 0;
    case HOST_WM_SYSCOMMAND:
        if (wparam == HOST_SC_MOUSEMENU) host_menu_bar_open_at(host_lparam_lo(lparam), host_lparam_hi(lparam));
        if (wparam == HOST_SC_KEYMENU) host_open_menu_bar(hwnd, (int)lparam);
        return 0;
    case HOST_WM_QUERYENDSESSION:
        return 1;
    default:
        return 0;
    }
}

// ----------------------------------------------------------------- keyboard

int host_get_key_state(unsigned vk)
{
    int bit = vk == HOST_VK_SHIFT ? 1 : vk == HOST_VK_CONTROL ? 2 : vk == HOST_VK_MENU ? 4 : 0;
    if (bit) return (host_s.cur_mods & bit) ? 0x8000 : 0;
    if (vk == 1) return (host_s.buttons_down & HOST_MK_LBUTTON) ? 0x8000 : 0;
    if (vk == 2) return (host_s.buttons_down & HOST_MK_RBUTTON) ? 0x8000 : 0;
    if (vk == 4) return (host_s.buttons_down & HOST_MK_MBUTTON) ? 0x8000 : 0;
    return 0;
}

void host_beep(void) { host_s.beeps++; }

// --------------------------------------------------------------- scroll bars

void host_set_scroll_range(host_hwnd bar, int min, int max, int redraw)
{
    host_win *w = host_win_get(bar);
    if (!w) return;
    w->sb_min = min;
    w->sb_max = max < min ? min : max;
    if (w->sb_pos < w->sb_min) w->sb_pos = w->sb_min;
    if (w->sb_pos > w->sb_max) w->sb_pos = w->sb_max;
    if (redraw) host_draw_chrome_child(bar);
}

int host_set_scroll_pos(host_hwnd bar, int pos, int redraw)
{
    host_win *w = host_win_get(bar);
    if (!w) return 0;
    int old = w->sb_pos;
    if (pos < w->sb_min) pos = w->sb_min;
    if (pos > w->sb_max) pos = w->sb_max;
    w->sb_pos = pos;
    if (redraw) host_draw_chrome_child(bar);
    return old;
}

int host_get_scroll_pos(host_hwnd bar)
{
    host_win *w = host_win_get(bar);
    return w ? w->sb_pos : 0;
}

static host_lresult scrollbar_proc(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam)
{
    return host_def_window_proc(hwnd, msg, wparam, lparam);
}

// Length of a bar in cells and the cell of its thumb (from the bar's start).
static void bar_geometry(const host_win *w, int *len, int *thumb)
{
    host_rect r = host_win_screen_client(w);
    *len = w->vert ? (r.bottom - r.top) / HOST_CELL_H : (r.right - r.left) / HOST_CELL_W;
    int track = *len - 2;
    if (track < 1) { *thumb = 0; return; }
    int span = w->sb_max - w->sb_min;
    *thumb = 1 + (span > 0 ? (int)((int64_t)(w->sb_pos - w->sb_min) * (track - 1) / span) : 0);
}

static void post_scroll(host_win *bar, int code, int pos)
{
    unsigned msg = bar->vert ? HOST_WM_VSCROLL : HOST_WM_HSCROLL;
    host_post(bar->parent, msg, (uintptr_t)code,
              (intptr_t)((pos & 0xFFFF) | ((uint64_t)(uint32_t)bar->id << 16)), host_s.cur_mods, -1);
}

// The thumb value for a cell along the bar.
static int bar_value_at(const host_win *w, int cell)
{
    int len, thumb;
    bar_geometry(w, &len, &thumb);
    int track = len - 2;
    if (track <= 1) return w->sb_min;
    if (cell < 1) cell = 1;
    if (cell > track) cell = track;
    return w->sb_min + (int)((int64_t)(cell - 1) * (w->sb_max - w->sb_min) / (track - 1));
}

static void scrollbar_mouse(host_win *w, int kind, host_point pt)
{
    host_rect r = host_win_screen_client(w);
    int cell = w->vert ? (pt.y - r.top) / HOST_CELL_H : (pt.x - r.left) / HOST_CELL_W;
    if (kind == HOST_MOUSE_PRESS) {
        int len, thumb;
        bar_geometry(w, &len, &thumb);
        if (cell <= 0) post_scroll(w, HOST_SB_LINEUP, 0);
        else if (cell >= len - 1) post_scroll(w, HOST_SB_LINEDOWN, 0);
        else if (cell < thumb) post_scroll(w, HOST_SB_PAGEUP, 0);
        else if (cell > thumb) post_scroll(w, HOST_SB_PAGEDOWN, 0);
        else {
            host_s.sb_drag = w->id;
            return;
        }
        post_scroll(w, HOST_SB_ENDSCROLL, 0);
    } else if (kind == HOST_MOUSE_DRAG && host_s.sb_drag == w->id) {
        post_scroll(w, HOST_SB_THUMBTRACK, bar_value_at(w, cell));
    } else if (kind == HOST_MOUSE_RELEASE && host_s.sb_drag == w->id) {
        int v = bar_value_at(w, cell);
        post_scroll(w, HOST_SB_THUMBPOSITION, v);
        post_scroll(w, HOST_SB_ENDSCROLL, 0);
        host_s.sb_drag = 0;
    }
}

// ------------------------------------------------------------------- toolbar
// A row of cells: each button shows its label in brackets with a blank
// after it; a separator is two blank columns. A press posts WM_COMMAND with
// the button's command to the parent; the pointer resting on a button
// shows its tooltip in a one-line box under the row.

void host_toolbar_set_label(host_hwnd toolbar, int image, const char *label)
{
    host_win *w = host_win_get(toolbar);
    if (!w) return;
    w->labels[image] = label ? label : "";
    host_draw_chrome_child(toolbar);
}

void host_toolbar_set_button_text(host_hwnd toolbar, int command, const char *label, const char *tip)
{
    host_win *w = host_win_get(toolbar);
    if (!w) return;
    int key = command;
    if (label && *label) w->button_labels[key] = label;
    else w->button_labels.erase(key);
    if (tip && *tip) w->button_tips[key] = tip;
    else w->button_tips.erase(key);
    host_draw_chrome_child(toolbar);
}

static host_lresult toolbar_proc(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam)
{
    host_win *w = host_win_get(hwnd);
    switch (msg) {
    case HOST_TB_INSERTBUTTON: {
        const host_tb_button *b = (const host_tb_button *)lparam;
        if (!b) return 0;
        size_t pos = wparam > w->buttons.size() ? w->buttons.size() : wparam;
        w->buttons.insert(w->buttons.begin() + pos, *b);
        host_draw_chrome_child(hwnd);
        return 1;
    }
    case HOST_TB_DELETEBUTTON:
        if (wparam >= w->buttons.size()) return 0;
        w->button_labels.erase(w->buttons[wparam].command);
        w->button_tips.erase(w->buttons[wparam].command);
        w->buttons.erase(w->buttons.begin() + wparam);
        host_draw_chrome_child(hwnd);
        return 1;
    case HOST_TB_COMMANDTOINDEX:
        for (size_t i = 0; i < w->buttons.size(); i++)
            if (w->buttons[i].command == (int32_t)wparam) return (host_lresult)i;
        return -1;
    case HOST_TB_ENABLEBUTTON:
        for (auto &b : w->buttons)
            if (b.command == (int32_t)wparam) b.state = lparam ? (b.state | 4) : (b.state & ~4);
        host_draw_chrome_child(hwnd);
        return 1;
    case HOST_WM_SIZE: {
        // the toolbar is one row as wide as its parent's client area
        host_win *p = host_win_get(w->parent);
        host_rect pr = p ? host_win_screen_client(p) : host_rect{0, 0, 0, 0};
        if (w->x != 0 || w->y != 0 || w->w != pr.right - pr.left || w->h != HOST_TOOLBAR_H)
            host_move_window(hwnd, 0, 0, pr.right - pr.left, HOST_TOOLBAR_H);
        return 0;
    }
    default:
        return host_def_window_proc(hwnd, msg, wparam, lparam);
    }
}

// The label a toolbar button shows.
std::string host_toolbar_label(const host_win *w, const host_tb_button &b)
{
    auto own = w->button_labels.find(b.command);
    if (own != w->button_labels.end()) return own->second;
    auto it = w->labels.find(b.image);
    if (it != w->labels.end()) return it->second;
    return std::to_string(b.image);
}

// The columns a button takes, the blank after it included.
int host_toolbar_button_cols(const host_win *w, const host_tb_button &b)
{
    return b.style == 1 ? 2 : (int)host_toolbar_label(w, b).size() + 3;
}

// The button (not a separator) at a screen point of a toolbar; null when
// there is none.
static const host_tb_button *toolbar_button_at(const host_win *w, host_point pt)
{
    host_rect r = host_win_screen_client(w);
    int col = pt.x / HOST_CELL_W, x = r.left / HOST_CELL_W, limit = r.right / HOST_CELL_W;
    for (auto &b : w->buttons) {
        int width = host_toolbar_button_cols(w, b);
        if (x + width - 1 > limit) break;   // not shown
        if (b.style != 1 && col >= x && col < x + width - 1) return &b;
        x += width;
    }
    return nullptr;
}

static void toolbar_mouse(host_win *w, host_point pt)
{
    const host_tb_button *b = toolbar_button_at(w, pt);
    if (b && (b->state & 4))
        host_post(w->parent, HOST_WM_COMMAND, (uintptr_t)(uint32_t)b->command, 0, host_s.cur_mods, -1);
}

// The pointer is at pt (a press or none: no button is rested on).
static void toolbar_hover(const host_point *pt)
{
    host_s.tip_toolbar = 0;
    host_s.tip_command = 0;
    host_win *w = pt ? host_win_get(host_hit_test(*pt)) : nullptr;
    const host_tb_button *b = w && w->cls == "TOOLBAR" ? toolbar_button_at(w, *pt) : nullptr;
    if (b) {
        host_s.tip_toolbar = w->id;
        host_s.tip_command = b->command;
    }
}

// The tooltip shown now: its text and the screen cell it starts at (kept
// on the screen). False when none is shown.
bool host_tooltip(std::string *text, int *col, int *row)
{
    host_win *w = host_win_get(host_s.tip_toolbar);
    if (!w || !shown(w)) return false;
    auto tip = w->button_tips.find(host_s.tip_command);
    if (tip == w->button_tips.end()) return false;
    host_rect r = host_win_screen_client(w);
    int x = r.left / HOST_CELL_W;
    for (auto &b : w->buttons) {
        if (b.style != 1 && b.command == host_s.tip_command) {
            *text = " " + tip->second + " ";
            if ((int)text->size() > host_s.cols) text->resize((size_t)host_s.cols);
            *col = x + (int)text->size() > host_s.cols ? host_s.cols - (int)text->size() : x;
            *row = r.top / HOST_CELL_H + 1;
            return *row < host_s.rows;
        }
        x += host_toolbar_button_cols(w, b);
    }
    return false;
}

// --------------------------------------------------------------------- mouse

static int button_bit(int button)
{
    return button == 1 ? HOST_MK_RBUTTON : button == 2 ? HOST_MK_MBUTTON : HOST_MK_LBUTTON;
}

// The wheel goes to the text window wherever the pointer is: turned over a
// scroll bar, the toolbar or the menu bar it reaches the text cell nearest
// to the pointer. Nothing while the text window is hidden.
static void wheel(host_point pt, int up)
{
    host_win *w = host_win_get(host_s.text_window);
    if (!w || !shown(w)) return;
    host_rect r = host_win_screen_client(w);
    if (r.right <= r.left || r.bottom <= r.top) return;
    int x = host_clamp(pt.x, r.left, r.right - 1) - r.left, y = host_clamp(pt.y, r.top, r.bottom - 1) - r.top;
    uintptr_t keys = (uintptr_t)host_s.buttons_down | ((host_s.cur_mods & 1) ? HOST_MK_SHIFT : 0)
                     | ((host_s.cur_mods & 2) ? HOST_MK_CONTROL : 0) | (up ? HOST_WHEEL_UP : 0);
    host_post(w->id, HOST_WM_MOUSEWHEEL, keys, host_make_lparam(x, y), host_s.cur_mods, -1);
}

// A mouse event at a screen point: button 0 left, 1 right, 2 middle (for a
// wheel: 1 up, 0 down); mods 1 Shift, 2 Ctrl, 4 Alt. A point outside the
// screen is taken at the nearest edge. A move with no button held reaches
// the window under the pointer as WM_MOUSEMOVE (never a scroll bar's or
// the toolbar's, which only show the tooltip of the button under it).
void host_mouse_event(int kind, int button, host_point pt, int mods)
{
    pt.x = host_clamp(pt.x, 0, host_s.cols * HOST_CELL_W - 1);
    pt.y = host_clamp(pt.y, 0, host_s.rows * HOST_CELL_H - 1);
    host_s.pointer = pt;
    host_s.cur_mods = mods;
    if (kind == HOST_MOUSE_WHEEL) {
        wheel(pt, button);
        return;
    }
    toolbar_hover(kind == HOST_MOUSE_PRESS ? nullptr : &pt);
    if (kind == HOST_MOUSE_MOVE) {
        host_s.buttons_down = 0;
        if (host_s.sb_drag) return;
    }
    if (host_s.sb_drag) {
        host_win *bar = host_win_get(host_s.sb_drag);
        if (bar) {
            scrollbar_mouse(bar, kind, pt);
            if (kind == HOST_MOUSE_RELEASE) host_s.buttons_down &= ~button_bit(button);
            return;
        }
        host_s.sb_drag = 0;
    }
    if (kind == HOST_MOUSE_PRESS) host_s.buttons_down |= button_bit(button);
    host_hwnd target = host_s.capture ? host_s.capture : host_hit_test(pt);
    host_win *w = host_win_get(target);
    if (!w) {
        if (kind == HOST_MOUSE_PRESS) host_menu_bar_click(pt);
        if (kind == HOST_MOUSE_RELEASE) host_s.buttons_down &= ~button_bit(button);
        return;
    }
    if (w->cls == "SCROLLBAR") {
        if (button == 0) scrollbar_mouse(w, kind, pt);
        if (kind == HOST_MOUSE_RELEASE) host_s.buttons_down &= ~button_bit(button);
        return;
    }
    if (w->cls == "TOOLBAR") {
        if (kind == HOST_MOUSE_PRESS && button == 0) toolbar_mouse(w, pt);
        if (kind == HOST_MOUSE_RELEASE) host_s.buttons_down &= ~button_bit(button);
        return;
    }
    unsigned base = button == 1 ? HOST_WM_RBUTTONDOWN : button == 2 ? HOST_WM_MBUTTONDOWN : HOST_WM_LBUTTONDOWN;
    unsigned msg;
    if (kind == HOST_MOUSE_PRESS) {
        msg = base;
        uint64_t now = host_now();
        host_point cell{pt.x / HOST_CELL_W, pt.y / HOST_CELL_H};
        if ((w->class_style & HOST_CS_DBLCLKS) && host_s.last_click_win == target &&
            host_s.last_click_msg == base && host_s.last_click_pt.x == cell.x &&
            host_s.last_click_pt.y == cell.y && now - host_s.last_click_time <= 500) {
            msg = base + 2;
            host_s.last_click_win = 0;
        } else {
            host_s.last_click_win = target;
            host_s.last_click_msg = base;
            host_s.last_click_pt = cell;
            host_s.last_click_time = now;
        }
    } else if (kind == HOST_MOUSE_RELEASE) {
        msg = base + 1;
        host_s.buttons_down &= ~button_bit(button);
    } else {
        msg = HOST_WM_MOUSEMOVE;
    }
    host_rect r = host_win_screen_client(w);
    int x = pt.x - r.left, y = pt.y - r.top;
    uintptr_t keys = (uintptr_t)host_s.buttons_down | ((mods & 1) ? HOST_MK_SHIFT : 0) | ((mods & 2) ? HOST_MK_CONTROL : 0);
    host_post(target, msg, keys, host_make_lparam(x, y), mods, -1);
}

// ------------------------------------------------------------ session ends

// The user closes the main window.
void host_close_request(void)
{
    if (host_s.main_window) host_post_message(host_s.main_window, HOST_WM_CLOSE, 0, 0);
}

// The session ends: the main window is told so.
void host_end_session(void)
{
    if (host_s.main_window) host_post_message(host_s.main_window, HOST_WM_ENDSESSION, 1, 0);
    else host_post_quit_message(0);
}

int host_end_session_on_signal(void)
{
    static bool posted;
    if (posted || !host_deadly_signal()) return 0;
    posted = true;
    // before the keys typed ahead: none of them runs first
    host_end_session();
    if (host_s.main_window && !host_s.queue.empty()) {
        host_s.queue.push_front(host_s.queue.back());
        host_s.queue.pop_back();
    }
    return 1;
}

// The screen has a new size in cells (terminal resize, script "resize").
void host_set_screen_cells(int cols, int rows)
{
    cols = host_clamp(cols, 1, HOST_MAX_COLS);
    rows = host_clamp(rows, 1, HOST_MAX_ROWS);
    host_win *m = host_win_get(host_s.main_window);
    if (!m) {
        host_grid_resize(cols, rows);
        return;
    }
    // (a terminal's main window keeps the terminal's size whatever is asked)
    host_move_window(m->id, m->x, m->y, cols * HOST_CELL_W, rows * HOST_CELL_H);
}
