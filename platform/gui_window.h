// The main window and the text area.
#pragma once

#include "platform.h"
#include "host/host.h"

struct menu_item_rec;

extern host_hwnd wingui_main_window, wingui_text_area;
extern host_hmenu wingui_menu_bar;
extern unsigned wingui_last_msg;          // the last message of either window
extern uintptr_t wingui_last_wparam;
extern intptr_t wingui_last_lparam;
extern int16_t wingui_menu_bar_height;
extern int32_t wingui_text_area_x, wingui_text_area_y;   // pixels
extern int16_t gui_resizing;
extern int32_t gui_pending_width, gui_pending_height;   // pixels
// While above 0 mouse and menu events are not put into the input.
extern int16_t gui_events_held;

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
