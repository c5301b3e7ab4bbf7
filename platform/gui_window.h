// The main window and the text area.
#pragma once

#include "platform.h"
#include "host/host.h"

struct menu_item_rec;
struct window_rec;

// The GUI window layer's state: its windows, the message loop, the mouse,
// the menus, scroll bars, fonts, drawing and dialogs. gui_state holds what
// the rest of the editor reads of the GUI.
struct wingui_state_rec {
    // The main window and the text area.
    host_hwnd wingui_main_window = 0, wingui_text_area = 0;
    host_hmenu wingui_menu_bar = 0;
    unsigned wingui_last_msg = 0;          // the last message of either window
    uintptr_t wingui_last_wparam = 0;
    intptr_t wingui_last_lparam = 0;
    int16_t wingui_menu_bar_height = 0;
    int32_t wingui_text_area_x = -1, wingui_text_area_y = -1;   // pixels
    int16_t gui_resizing = 0;
    int32_t gui_pending_width = 0, gui_pending_height = 0;   // pixels
    // While above 0 mouse and menu events are not put into the input.
    int16_t gui_events_held = 0;

    // Start-up and shut-down.
    int16_t gui_launch_depth = 0;       // nesting of gui_launch
    int16_t gui_init_files_depth = 0;   // the GUI initialisation files are being read
    int16_t wingui_destroying = 0;      // the program destroys its own main window

    // The message loop, keys and the cursor blinking.
    int16_t wingui_dead_key_pending = 0;
    unsigned wingui_wait_timer = 0;
    int16_t wingui_wait_timed_out = 0;
    int16_t wingui_waiting = 0;          // inside wingui_wait_for_chars
    int16_t wingui_in_scroll_event = 0;  // a scroll-bar message is being handled
    int16_t wingui_activate_pending = 0;
    int16_t blink_state = 0;             // 0 off, 1 cursor hidden, 2 cursor shown
    int32_t blink_wait = 700, blink_on = 400, blink_off = 250;
    unsigned blink_timer = 0;

    // The mouse and the Find/Replace dialogs.
    int16_t gui_held_button = -1;          // a press held back for a chord, -1 none
    unsigned wingui_findreplace_msg = 0;   // the Find/Replace message, 0 none
    int16_t gui_last_mouse_row = 0, gui_last_mouse_col = 0;
    int16_t gui_last_mouse_button = -1, gui_click_count = 1;
    // The current window's top line and filler at the last press: a window that
    // scrolled in between makes the next press a single click.
    linenr_t gui_click_topline = 0;
    int16_t gui_click_topfill = 0;

    // Menus, the toolbar and the dialogs.
    menu_item_rec *menu_root = nullptr;   // the first top-level menu item
    int16_t menu_sys_loading = 0;         // the system menu file is being read
    int16_t menu_last_mode_bits = 0;      // the mode bits the menus are greyed for
    host_hwnd wingui_toolbar = 0;         // 0 when there is none
    int16_t wingui_dialog_base_x = 8, wingui_dialog_base_y = 16;
    int16_t wingui_dialog_showing = 0;    // set while the choice dialog waits for its answer

    // The window (index in the window list) and value of the last scroll-bar
    // movement, and whether scrolling is refused while a command waits for a key.
    int16_t scrollbar_event_window = 0;
    int32_t scrollbar_event_value = 0;
    int16_t scroll_disallowed = 0;

    // Fonts, drawing and the pointer shape.
    int16_t font_last_height = -12;
    logfont_rec *font_last_logfont = nullptr;   // the last font chosen in the dialog
    int16_t cursor_draw_allowed = 1;
    window_rec *gui_last_output_window = nullptr;
    int16_t shape_last_pointer = 0, shape_pointer_postponed = 0;
};
extern wingui_state_rec wingui_state;

// Frees the remembered font and puts every member of wingui_state back to
// its start-up value; the windows, timers and menus are not destroyed: it
// is for a clean start before the GUI opens.
void wingui_state_reset(void);

// Registers the classes and creates the windows; 1, or 0 on failure.
int wingui_open_windows(void);
host_lresult wingui_main_proc(host_hwnd hwnd, unsigned msg, uintptr_t wp, intptr_t lp);
host_lresult wingui_text_area_proc(host_hwnd hwnd, unsigned msg, uintptr_t wp, intptr_t lp);
// The client area has a new size in pixels.
void gui_resize_shell(int width, int height);
// Carries out a resize postponed during a screen update.
void gui_apply_pending_resize(void);
// Directions: 1 rows, 2 columns, 15 both.
void gui_fit_window_to_text(int must_set, int fit_to_screen, int direction);
int gui_read_shell_size(void);
void gui_on_new_shell_size(void);
void gui_position_components(int main_width);
int wingui_menu_bar_height_now(int fix_window);
void wingui_set_title(const char_u *title);
int wingui_get_window_origin(int *x, int *y);
void wingui_move_window(int x, int y);
void wingui_minimize();
int wingui_show_main_window(void);
void wingui_set_menu_bar(int on);
void wingui_draw_menu_bar(void);
void wingui_menu_item_grey(int grey, menu_item_rec *item);
void wingui_track_popup(int x, int y, menu_item_rec *item);
void wingui_focus_changed(int gained);
unsigned wingui_pixels_to_dialog_x(unsigned x);
unsigned wingui_pixels_to_dialog_y(unsigned y);
int wingui_text_width(const char_u *text, int len);
void wingui_center_window(host_hwnd parent, host_hwnd window);
