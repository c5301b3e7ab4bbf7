// The GUI state and the GUI start-up and shut-down.
#pragma once

#include "platform.h"
#include "host/host.h"

struct excmd_arg_rec;

extern gui_state_rec gui_state;

void gui_preinit(int *argc, char **argv);
void gui_launch(void);
// 1 when the GUI could not start for want of any screen (no terminal to
// work on): the editor has nothing to show its text on or read keys from.
int gui_has_no_screen(void);
// Resets gui_state on the first call; 1.
int gui_state_reset(void);
// 1 when the GUI is not in use or is still starting.
int gui_not_active();
// Reads the GUI initialisation files and opens the GUI.
void gui_setup_shell();
void gui_apply_guioptions(const char_u *old_value);
void gui_pointer_follow_window(void);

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
