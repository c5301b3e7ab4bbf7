// Mouse input, dropped files, menu commands and the Find/Replace dialogs.
#pragma once

#include "core.h"
#include "host/host.h"
#include "platform/gui_window.h"

struct excmd_arg_rec;


// Puts a mouse key for button (0 left, 1 middle, 2 right, 3 release, 0x43
// drag) at a text-area pixel position into the input.
void gui_send_mouse_event(int button, int x, int y, int repeated, int modifiers);
// A Find/Replace action (1 find next, 3 replace, 4 replace all; 8 whole
// word, 16 match case) searching down or up.
void gui_find_replace_do(int flags, int down, const char_u *replace, const char_u *find);
// ":promptfind" and ":promptrepl".
void ex_promptfind(excmd_arg_rec *eap);
void ex_promptrepl(excmd_arg_rec *eap);
// Files dropped at a text-area pixel position: on the command line their
// names are typed (made literal); elsewhere they are edited. Takes over
// the allocated array of allocated names.
void gui_handle_drop(int x, int y, int modifiers, int count, char_u **names);
// Sets the pointer image for a pointer shape number.
void wingui_set_pointer_shape(int shape);

void wingui_on_button_down(int x, int y, int keys);
void wingui_on_mouse_move_or_up(int x, int y, int keys);
// wparam of WM_MOUSEWHEEL as keys.
void wingui_on_wheel(int x, int y, int keys);
void wingui_pointer_by_message(unsigned msg, intptr_t lparam);
void wingui_on_drop_files(uintptr_t drop);
void wingui_on_menu_command(int id);
void wingui_on_find_replace(void);
void wingui_pointer_hide(int hide);
// Registers the Find/Replace message and prepares the find and replace buffers.
void wingui_findreplace_init(void);
// Empties the find buffer of the Find dialog.
void wingui_findreplace_clear(void);
