// The main window and the text area: creating them, their window
// procedures, keeping the text area a whole number of cells, fitting the
// main window to 'lines' and 'columns', and small window operations.
#include "platform/gui_window.h"

#include <algorithm>
#include <cstring>

#include "core/main.h"
#include "core/memory.h"
#include "core/msgscroll.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/term.h"
#include "display/termout.h"
#include "editing/typeahead.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "platform/gui_font.h"
#include "platform/gui_loop.h"
#include "platform/gui_menu.h"
#include "platform/gui_mouse.h"
#include "platform/gui_scrollbar.h"
#include "syntax/highlight.h"

wingui_state_rec wingui_state;

void wingui_state_reset(void)
{
    mem_free(wingui_state.font_last_logfont);
    wingui_state = wingui_state_rec{};
}

// The host's largest screen is the largest 'columns' x 'lines'.
static_assert(HOST_MAX_COLS == SCREEN_MAX_COLUMNS && HOST_MAX_ROWS == SCREEN_MAX_LINES,
              "the host screen and the editor's screen have one limit");

static const int TOOLBAR_RESERVED = 27;   // pixels kept for the toolbar
static const int TOOLBAR_HEIGHT = 23;     // the toolbar's own height
static const int CORNER_LEFT_PIXELS = 48;

static bool go_has(int c) { return opt_global.p_go != nullptr && strchr((const char *)opt_global.p_go, c) != nullptr; }

// Pixels around the text area in the client area.
static int extra_width(void)
{
    return (gui_state.left_bars_on ? gui_state.vbar_width : 0) + (gui_state.right_bars_on ? gui_state.vbar_width : 0);
}

static int extra_height(void)
{
    return (gui_state.bottom_bar_on ? gui_state.hbar_height : 0) + (gui_state.menu_shown ? gui_state.menu_height : 0) +
           (go_has('T') ? TOOLBAR_RESERVED : 0);
}

int wingui_open_windows(void)
{
    // what was written before the screen comes first
    msg_plain_flush();
    if (!host_init()) return 0;
    if (host_terminal_note() != nullptr)
        msg_history_add(-1, 0, reinterpret_cast<const char_u *>(host_terminal_note()));
    fflush(stdout);
    gui_state.vbar_width = HOST_VBAR_W;
    gui_state.hbar_height = HOST_HBAR_H;
    gui_state.menu_height = 0;
    gui_state.dc_bk_color = INVALID_COLOR;
    if (!host_register_class("Jub", 0, wingui_main_proc)) return 0;
    wingui_state.wingui_main_window = host_create_window("Jub", "Jub MSWindows GUI", HOST_WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0);
    if (!wingui_state.wingui_main_window) return 0;
    if (!host_register_class("JubTextArea", HOST_CS_OWNDC | HOST_CS_DBLCLKS, wingui_text_area_proc)) return 0;
    wingui_state.wingui_text_area = host_create_window("JubTextArea", "Jub text area", HOST_WS_CHILD | HOST_WS_VISIBLE, 0, 0,
                                          100, 100, wingui_state.wingui_main_window, 0);
    if (!wingui_state.wingui_text_area) return 0;
    host_set_text_window(wingui_state.wingui_text_area);
    wingui_state.wingui_menu_bar = host_create_menu();
    host_drag_accept_files(wingui_state.wingui_main_window, 1);
    wingui_load_system_colors();
    hl_set_normal_gui_colors();
    gui_ensure_colors_differ();
    gui_state.def_norm_pixel = gui_state.norm_pixel;
    gui_state.def_back_pixel = gui_state.back_pixel;
    hl_update_all_attrs();
    wingui_dialog_base_units();
    wingui_create_toolbar();
    wingui_findreplace_init();
    return 1;
}

void wingui_focus_changed(int gained)
{
    gui_state.has_focus = (int16_t)gained;
    term_flush_output();
    gui_draw_cursor(1, 0);
    ui_focus_changed(gained);
}

// An Alt character for the editor, the menu or the platform, by 'winaltkeys'.
static host_lresult sys_char(host_hwnd hwnd, uintptr_t wp, intptr_t lp)
{
    const char *wak = opt_global.p_wak != nullptr ? (const char *)opt_global.p_wak : "menu";
    if (!gui_state.menu_shown || wak[0] == 'n') {
        wingui_alt_char((int)wp);
        return 0;
    }
    if (wak[0] == 'm') {
        if (!menu_has_mnemonic((int)wp)) {
            wingui_alt_char((int)wp);
            return 0;
        }
    }
    return host_def_window_proc(hwnd, HOST_WM_SYSCHAR, wp, lp);
}

host_lresult wingui_main_proc(host_hwnd hwnd, unsigned msg, uintptr_t wp, intptr_t lp)
{
    wingui_pointer_by_message(msg, lp);
    wingui_state.wingui_last_msg = msg;
    wingui_state.wingui_last_wparam = wp;
    wingui_state.wingui_last_lparam = lp;
    switch (msg) {
    case HOST_WM_DESTROY:
        wingui_on_destroy(hwnd);
        return 0;
    case HOST_WM_SIZE:
        if (wp != HOST_SIZE_MINIMIZED) {
            gui_resize_shell(host_lparam_lo(lp), host_lparam_hi(lp));
            wingui_menu_bar_height_now(1);
        }
        return 0;
    case HOST_WM_SETFOCUS:
    case HOST_WM_KILLFOCUS:
        wingui_focus_changed(msg == HOST_WM_SETFOCUS);
        return host_def_window_proc(hwnd, msg, wp, lp);
    case HOST_WM_CLOSE:
    case HOST_WM_QUERYENDSESSION:
        gui_close_request();
        return 0;
    case HOST_WM_ENDSESSION:
        if (wp) wingui_end_session();
        return 1;
    case HOST_WM_ACTIVATEAPP:
        host_def_window_proc(hwnd, msg, wp, lp);
        return 0;
    case HOST_WM_NCHITTEST: {
        host_lresult r = host_def_window_proc(hwnd, msg, wp, lp);
        if (r == HOST_HT_CLIENT) {
            host_point p = host_cursor_pos();
            r = p.x < CORNER_LEFT_PIXELS ? HOST_HT_BOTTOMLEFT : HOST_HT_BOTTOMRIGHT;
        }
        return r;
    }
    case HOST_WM_CHAR:
        wingui_typed_char((int)wp);
        return 0;
    case HOST_WM_DEADCHAR:
    case HOST_WM_SYSDEADCHAR:
        wingui_note_dead_key();
        return 0;
    case HOST_WM_SYSKEYUP:
        return gui_state.menu_shown ? host_def_window_proc(hwnd, msg, wp, lp) : 0;
    case HOST_WM_SYSCHAR:
        return sys_char(hwnd, wp, lp);
    case HOST_WM_COMMAND:
        wingui_on_menu_command((int)wp);
        return 0;
    case HOST_WM_HSCROLL:
    case HOST_WM_VSCROLL:
        wingui_on_scroll((int)((uint64_t)lp >> 16), (int)wp, (int)(int16_t)(lp & 0xFFFF));
        return 0;
    case HOST_WM_MENUSELECT:
        return 1;
    case HOST_WM_DROPFILES:
        wingui_on_drop_files(wp);
        return 0;
    default:
        if (msg == wingui_state.wingui_findreplace_msg && msg != 0) {
            wingui_on_find_replace();
            return host_def_window_proc(hwnd, msg, wp, lp);
        }
        return host_def_window_proc(hwnd, msg, wp, lp);
    }
}

host_lresult wingui_text_area_proc(host_hwnd hwnd, unsigned msg, uintptr_t wp, intptr_t lp)
{
    wingui_pointer_by_message(msg, lp);
    wingui_state.wingui_last_msg = msg;
    wingui_state.wingui_last_wparam = wp;
    wingui_state.wingui_last_lparam = lp;
    int x = host_lparam_lo(lp), y = host_lparam_hi(lp);
    switch (msg) {
    case HOST_WM_PAINT: {
        if (host_is_minimized(wingui_state.wingui_main_window)) return 0;
        term_flush_output();
        host_paint ps;
        host_begin_paint(hwnd, &ps);
        host_rect r = ps.invalid;
        if (r.right > r.left && r.bottom > r.top) gui_repaint_pixels(r.left, r.top, r.right - r.left, r.bottom - r.top);
        host_end_paint(hwnd, &ps);
        return 0;
    }
    case HOST_WM_MOUSEMOVE:
    case HOST_WM_LBUTTONUP:
    case HOST_WM_RBUTTONUP:
    case HOST_WM_MBUTTONUP:
        wingui_on_mouse_move_or_up(x, y, (int)wp);
        return 0;
    case HOST_WM_LBUTTONDOWN:
    case HOST_WM_RBUTTONDOWN:
    case HOST_WM_MBUTTONDOWN:
    case HOST_WM_LBUTTONDBLCLK:
    case HOST_WM_RBUTTONDBLCLK:
    case HOST_WM_MBUTTONDBLCLK:
        wingui_on_button_down(x, y, (int)wp);
        return 0;
    case HOST_WM_MOUSEWHEEL:
        wingui_on_wheel(x, y, (int)wp);
        return 0;
    default:
        host_def_window_proc(hwnd, msg, wp, lp);
        return 0;
    }
}

// The main window's outer size at the last resize, and the room its client
// area had for the text at the last layout: a main window that keeps its
// own size (a terminal's) is laid out again at the same size when only the
// bars, the menu bar or the toolbar around the text changed.
static int shell_outer_width = -1, shell_outer_height = -1;
static int shell_room_cols = -1, shell_room_rows = -1;

void gui_position_components(int main_width)
{
    wingui_state.gui_events_held++;
    gui_state.menu_width = main_width;
    int left = gui_state.left_bars_on ? gui_state.vbar_width : 0;
    int top = go_has('T') ? TOOLBAR_RESERVED : gui_state.menu_shown ? gui_state.menu_height : 0;
    int w = gui_state.text_columns * gui_state.char_width, h = gui_state.text_rows * gui_state.char_height;
    host_move_window(wingui_state.wingui_text_area, left, top, w, h);
    if (go_has('T') && wingui_state.wingui_toolbar)
        host_send_message(wingui_state.wingui_toolbar, HOST_WM_SIZE, 0, host_make_lparam(w, TOOLBAR_HEIGHT));
    if (left != wingui_state.wingui_text_area_x || top != wingui_state.wingui_text_area_y) {
        host_invalidate(wingui_state.wingui_main_window, nullptr);
        wingui_state.wingui_text_area_x = left;
        wingui_state.wingui_text_area_y = top;
    }
    if (gui_state.bottom_bar_on && gui_state.bottom_bar.handle) {
        host_move_window(gui_state.bottom_bar.handle, left, top + h, w, gui_state.hbar_height);
        host_show_window(gui_state.bottom_bar.handle, 1);
    }
    gui_state.left_bar_x = 0;
    gui_state.right_bar_x = left + w;
    host_rect cr = host_get_client_rect(wingui_state.wingui_main_window);
    int cw = gui_state.char_width > 0 ? gui_state.char_width : 1;
    int ch = gui_state.char_height > 0 ? gui_state.char_height : 1;
    shell_room_cols = std::max(0, (cr.right - cr.left - extra_width()) / cw);
    shell_room_rows = std::max(0, (cr.bottom - cr.top - extra_height()) / ch);
    wingui_state.gui_events_held--;
}

void gui_resize_shell(int width, int height)
{
    if (!gui_state.shell_created) return;
    if (screen_state.screen_update_active || wingui_state.gui_resizing) {
        wingui_state.gui_pending_width = width;
        wingui_state.gui_pending_height = height;
        return;
    }
    for (;;) {
        wingui_state.gui_resizing = 1;
        term_flush_output();
        int cw = gui_state.char_width > 0 ? gui_state.char_width : 1;
        int ch = gui_state.char_height > 0 ? gui_state.char_height : 1;
        int cols = (width - extra_width()) / cw, rows = (height - extra_height()) / ch;
        if (cols < 0) cols = 0;
        if (rows < 0) rows = 0;
        host_rect outer = host_get_window_rect(wingui_state.wingui_main_window);
        int outer_width = outer.right - outer.left, outer_height = outer.bottom - outer.top;
        if (outer_width == shell_outer_width && outer_height == shell_outer_height && shell_room_cols >= 0) {
            // Not resized: only what lies around the text changed. The
            // screen keeps its size where the room holds it (the window is
            // fitted to it next), unless the window keeps its own size and
            // the screen filled its room: then it fills the new room. A
            // smaller one (the size the user set, or one held at what the
            // windows need) is kept there too.
            int fixed = host_main_window_keeps_size();
            if (!(fixed && opt_global.p_co >= shell_room_cols) && opt_global.p_co < cols) cols = (int)opt_global.p_co;
            if (!(fixed && opt_global.p_lines >= shell_room_rows) && opt_global.p_lines < rows) rows = (int)opt_global.p_lines;
        }
        shell_outer_width = outer_width;
        shell_outer_height = outer_height;
        gui_state.text_columns = (int16_t)cols;
        gui_state.text_rows = (int16_t)rows;
        gui_position_components(width);
        gui_reset_scroll_region();
        if (typeahead_state.editor_mode == 0x300 || typeahead_state.editor_mode == 0x800) gui_state.out_row = gui_state.text_rows;
        if (!screen_valid() || gui_state.text_rows != opt_global.p_lines || gui_state.text_columns != opt_global.p_co)
            term_shell_resized();
        if (gui_state.text_rows != opt_global.p_lines || gui_state.text_columns != opt_global.p_co) {
            // The screen is not the window's size: smaller than what the
            // windows need (held there), or one the editor set that a
            // window keeping its own size (a terminal) did not take. The
            // text area is the screen's size, cut off by the window.
            gui_state.text_columns = opt_global.p_co;
            gui_state.text_rows = opt_global.p_lines;
            gui_position_components(width);
            gui_reset_scroll_region();
        }
        gui_refresh_scrollbars(1);
        gui_draw_cursor(0, 0);
        wingui_state.gui_resizing = 0;
        if (wingui_state.gui_pending_width == 0 && wingui_state.gui_pending_height == 0) break;
        width = wingui_state.gui_pending_width;
        height = wingui_state.gui_pending_height;
        wingui_state.gui_pending_width = wingui_state.gui_pending_height = 0;
    }
}

void gui_apply_pending_resize(void)
{
    if (wingui_state.gui_pending_width == 0 && wingui_state.gui_pending_height == 0) return;
    int w = wingui_state.gui_pending_width, h = wingui_state.gui_pending_height;
    wingui_state.gui_pending_width = wingui_state.gui_pending_height = 0;
    gui_resize_shell(w, h);
}

// Gives the main window a client size (the frame and caption take nothing here).
static void wingui_set_window_size(int width, int height, int direction)
{
    host_rect wr = host_get_window_rect(wingui_state.wingui_main_window);
    int x = wr.left, y = wr.top;
    int ww = width, wh = height + wingui_menu_bar_height_now(0);
    if ((direction & 2) && x + ww > host_screen_width()) {
        x = host_screen_width() - ww;
        if (x < 0) x = 0;
    }
    if ((direction & 1) && y + wh > host_screen_height()) {
        y = host_screen_height() - wh;
        if (y < 0) y = 0;
    }
    host_move_window(wingui_state.wingui_main_window, x, y, ww, wh);
    if (!gui_state.starting) wingui_menu_bar_height_now(1);
}

void gui_fit_window_to_text(int must_set, int fit_to_screen, int direction)
{
    if (!gui_state.shell_created) return;
    int cw = gui_state.char_width > 0 ? gui_state.char_width : 1;
    int ch = gui_state.char_height > 0 ? gui_state.char_height : 1;
    int width = cw * (int)opt_global.p_co + extra_width(), height = ch * (int)opt_global.p_lines + extra_height();
    if (fit_to_screen) {
        int maxw = host_screen_width(), maxh = host_screen_height() - wingui_menu_bar_height_now(0);
        if ((direction & 2) && width > maxw) {
            int c = (maxw - extra_width()) / cw;
            opt_global.p_co = c < 12 ? 12 : c;
        }
        if ((direction & 1) && height > maxh) {
            opt_global.p_lines = (maxh - extra_height()) / ch;
            term_limit_read_screen_size();
        }
        width = cw * (int)opt_global.p_co + extra_width();
        height = ch * (int)opt_global.p_lines + extra_height();
    }
    gui_state.text_columns = (int16_t)opt_global.p_co;
    gui_state.text_rows = (int16_t)opt_global.p_lines;
    (void)must_set;
    wingui_set_window_size(width, height, direction);
    // A main window that keeps its own size (a terminal's) told its size
    // back: the text area is still the screen's size, in its top-left
    // part, and the bars go beside it.
    gui_state.text_columns = opt_global.p_co;
    gui_state.text_rows = opt_global.p_lines;
    if (fit_to_screen) {
        wingui_pump_messages();
        host_rect wr = host_get_window_rect(wingui_state.wingui_main_window);
        if (wr.left < 0 || wr.top < 0) wingui_move_window(wr.left < 0 ? 0 : wr.left, wr.top < 0 ? 0 : wr.top);
    }
    gui_position_components(width);
    gui_refresh_scrollbars(1);
    gui_reset_scroll_region();
}

int gui_read_shell_size(void)
{
    opt_global.p_lines = gui_state.text_rows;
    opt_global.p_co = gui_state.text_columns;
    return 1;
}

void gui_on_new_shell_size(void) { gui_reset_scroll_region(); }

int wingui_menu_bar_height_now(int fix_window)
{
    int h;
    if (!gui_state.menu_shown || host_menu_item_count(wingui_state.wingui_menu_bar) <= 0 ||
        host_get_menu(wingui_state.wingui_main_window) != wingui_state.wingui_menu_bar)
        h = 0;
    else if (gui_state.starting)
        h = HOST_MENU_H;
    else {
        host_rect wr = host_get_window_rect(wingui_state.wingui_main_window), cr = host_get_client_rect(wingui_state.wingui_main_window);
        h = (wr.bottom - wr.top) - (cr.bottom - cr.top);
    }
    if (fix_window && h != wingui_state.wingui_menu_bar_height) {
        wingui_state.wingui_menu_bar_height = (int16_t)h;
        gui_fit_window_to_text(0, 0, 1);
    }
    return h;
}

void wingui_set_title(const char_u *title)
{
    host_set_window_text(wingui_state.wingui_main_window, title != nullptr ? (const char *)title : "JUB");
}

int wingui_get_window_origin(int *x, int *y)
{
    host_rect r = host_get_window_rect(wingui_state.wingui_main_window);
    *x = r.left;
    *y = r.top;
    return 1;
}

void wingui_move_window(int x, int y)
{
    host_rect r = host_get_window_rect(wingui_state.wingui_main_window);
    host_move_window(wingui_state.wingui_main_window, x, y, r.right - r.left, r.bottom - r.top);
}

void wingui_minimize() { host_minimize(wingui_state.wingui_main_window); }

int wingui_show_main_window(void)
{
    if (!host_is_visible(wingui_state.wingui_main_window)) host_show_window(wingui_state.wingui_main_window, 1);
    wingui_findreplace_clear();
    return 1;
}

void wingui_set_menu_bar(int on) { host_set_menu(wingui_state.wingui_main_window, on ? wingui_state.wingui_menu_bar : 0); }

void wingui_draw_menu_bar(void) { host_draw_menu_bar(wingui_state.wingui_main_window); }

void wingui_menu_item_grey(int grey, menu_item_rec *item) { wingui_menu_item_set_grey(item, grey); }

void wingui_track_popup(int x, int y, menu_item_rec *item)
{
    wingui_pointer_hide(0);
    host_track_popup_menu(menu_item_popup(item), x, y, wingui_state.wingui_main_window);
}

unsigned wingui_pixels_to_dialog_x(unsigned x)
{
    return wingui_state.wingui_dialog_base_x ? (uint16_t)(x * 4) / (uint16_t)wingui_state.wingui_dialog_base_x : x;
}

unsigned wingui_pixels_to_dialog_y(unsigned y)
{
    return wingui_state.wingui_dialog_base_y ? (uint16_t)(y * 8) / (uint16_t)wingui_state.wingui_dialog_base_y : y;
}

int wingui_text_width(const char_u *, int len) { return len * gui_state.char_width; }

// The host shows dialogs centred on the screen already.
void wingui_center_window(host_hwnd, host_hwnd) {}
