// The GUI state and the GUI start-up.
#pragma once

#include "platform.h"

extern gui_state_rec gui_state;

void gui_preinit(int *argc, char **argv);
void gui_launch(void);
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
