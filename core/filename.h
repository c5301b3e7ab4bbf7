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
// Writes src with the home directory replaced by "~" into dst (size bytes).
void path_home_to_tilde(int size, int one, char_u *dst, const char_u *src, struct buffer_rec *buf);
// A new copy of the full path of name; NULL for NULL or when out of memory.
char_u *path_full_copy(int force, const char_u *name);
// Compares two file names: 0 when equal.
int path_name_compare(const char_u *a, const char_u *b);
