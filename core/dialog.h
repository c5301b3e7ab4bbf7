// Choice dialogs, prompts, the bell and the file browser.
#pragma once

#include "core.h"

int dialog_ask(int type, int def, const char_u *textfield, const char_u *buttons,
               const char_u *message, const char_u *title);
// "&Yes\n&No\n&Cancel": 2 yes, 3 no, 4 cancel.
int dialog_yes_no_cancel(int type, int def, const char_u *message, const char_u *title);
// Yes, No, Save All, Discard All, Cancel: 2, 3, 5, 6, 4.
int dialog_yes_no_all(int type, int def, const char_u *message, const char_u *title);
int prompt_yes_no(int direct, const char_u *question);

void bell_flush_typeahead(void);
// Reads a number typed at the message position.
int prompt_read_number(int colon, int *mouse_used);
