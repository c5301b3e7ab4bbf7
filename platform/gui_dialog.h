// The GUI's dialogs: the choice dialog and the file dialog.
#pragma once

#include "core.h"
#include "platform/gui_window.h"

// Largest number of buttons the choice dialog shows.
constexpr int WINGUI_DIALOG_MAX_BUTTONS = 30;

// The GUI's choice dialog (type 0-4 picks the icon; buttons separated by
// line breaks with "&" hot keys): the chosen button from 1, 0 when it was
// cancelled. With textfield (at least IO_BUFFER_SIZE bytes) the dialog has
// an edit field that starts with its text and leaves the edited text there.
int wingui_dialog(int type, int def, char_u *textfield, const char_u *buttons,
                  const char_u *message, const char_u *title);
// The file-open or file-save dialog; filter holds pairs of a name and
// patterns ("name\tpatterns\n"): an allocated name, or NULL when cancelled.
char_u *wingui_file_dialog(int save, const char_u *filter, const char_u *initdir,
                           const char_u *ext, const char_u *dflt, const char_u *title);
