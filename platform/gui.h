// The GUI state and the GUI start-up and shut-down.
#pragma once

#include "platform.h"
#include "host/host.h"

struct excmd_arg_rec;

extern gui_state_rec gui_state;
extern int16_t gui_launch_depth;       // nesting of gui_launch
extern int16_t gui_init_files_depth;   // the GUI initialisation files are being read
extern int16_t wingui_destroying;      // the program destroys its own main window

void gui_preinit(int *argc, char **argv);
void gui_launch(void);
// Resets gui_state on the first call; 1.
int gui_state_reset(void);
// 1 when the GUI is not in use or is still starting.
int gui_not_active();
// Reads the GUI initialisation files and opens the GUI.
void gui_setup_shell();
void gui_apply_guioptions(const char_u *old_value);
void gui_pointer_follow_window(void);

struct scrollbar_rec;
struct window_rec;

// Performs a main-window resize that arrived during a screen update.
void gui_apply_pending_resize(void);
// Resets the GUI scroll region to the whole text area.
void gui_on_new_shell_size(void);
// Copies the GUI's text rows and columns into 'lines' and 'columns'.
int gui_read_shell_size(void);
// Creates one of a window's scroll bars (kind 0 left, 1 right).
void gui_scrollbar_create(int kind, window_rec *wp, scrollbar_rec *sb);
// 1 when a menu name starts and ends with "-".
int menu_name_marks_separator(const char_u *name);
// Hides the mouse pointer until the mouse moves.
void wingui_pointer_hide(void);
void wingui_toolbar_show(int on);
// The mouse pointer shape for the current mode (-1) or a row.
void shape_refresh_pointer(int row);
// Parses 'guicursor' (2) or 'mouseshape' (1); an error text or NULL.
const char *shape_parse_setting(int which);
// Printing: the page being printed and 'printoptions'.
extern int32_t print_page_number;
const char *print_parse_printoptions(void);
// ":gui" and ":gjub".
void ex_gui_start(excmd_arg_rec *eap);
// Takes the GUI down at exit.
void gui_shutdown(void);
// The main window was closed: quits unless a changed buffer is kept.
void gui_close_request(void);
// The session ends: exits keeping the swap files.
void wingui_end_session(void);
void wingui_on_destroy(host_hwnd main_window);
void wingui_destroy_windows(void);
int gui_read_shell_size(void);
void gui_fit_window_to_text(int mustset, int fit_to_screen, int direction);
void gui_on_new_shell_size(void);
int gui_wait_input(int32_t msec);
void gui_refresh_scrollbars(int force);
void gui_apply_pending_resize(void);
void gui_scrollbar_create(int kind, struct window_rec *wp, scrollbar_rec *sb);
void wingui_scrollbar_destroy(scrollbar_rec *sb);
