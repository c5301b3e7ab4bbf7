// Choice dialogs, prompts, the bell and the file browser.
#pragma once

#include "core.h"

int dialog_ask(int type, int def, const char_u *textfield, const char_u *buttons,
               const char_u *message, const char_u *title);
int prompt_yes_no(int direct, const char_u *question);

void bell_flush_typeahead(void);
