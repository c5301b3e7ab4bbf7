// Home directory, environment variables and file-name operations.
#pragma once

#include "core.h"

// Pointer after the last separator of name; "" for a NULL name.
char_u *path_tail(const char_u *name);
// Frees the previous home directory and takes $HOME again.
void home_dir_setup(void);
// 1 same file, 2 different, 4 neither name full, 6 one only, 7 equal names.
int path_compare_full(int check_names, const char_u *a, const char_u *b);
// A newly allocated copy of the text with environment variables expanded;
// null when that fails.
char_u *env_expand_copy(const char_u *text);
