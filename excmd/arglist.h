// The argument list.
#pragma once

#include "excmd.h"

extern arglist_rec arglist_global;

void arglist_array_init(arglist_rec *list);
// Appends a name (ownership passes; NULL ignored); mode 1 or 2 also makes
// a listed buffer for it.
void arglist_add_name(arglist_rec *list, char_u *name, int mode);
// Start-up expansion of the wildcards of the global list.
void arglist_expand_wildcards(int16_t *buffer_numbers, int count);
// The name shown for an entry.
char_u *arglist_entry_name(arglist_entry_rec *entry);
