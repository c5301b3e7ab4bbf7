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
