// Message redirection and the 'verbosefile'.
#pragma once

#include "core.h"

void redir_copy_text(int len, const char_u *s);
void verbose_begin(void);
void verbose_end(void);
