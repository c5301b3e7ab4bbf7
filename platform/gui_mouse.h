// Mouse input, dropped files, menu commands and the Find/Replace dialogs.
#pragma once

#include "host/host.h"

extern int16_t gui_held_button;          // a press held back for a chord, -1 none
extern unsigned wingui_findreplace_msg;  // the Find/Replace message, 0 none

void wingui_on_button_down(int x, int y, int keys);
void wingui_on_mouse_move_or_up(int x, int y, int keys);
void wingui_pointer_by_message(unsigned msg, intptr_t lparam);
void wingui_on_drop_files(uintptr_t drop);
void wingui_on_menu_command(int id);
void wingui_on_find_replace(void);
void wingui_pointer_hide(int hide);
// Registers the Find/Replace message and prepares the find and replace buffers.
void wingui_findreplace_init(void);
// Empties the find buffer of the Find dialog.
void wingui_findreplace_clear(void);
