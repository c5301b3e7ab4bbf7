// Quickfix and location lists.
#pragma once

#include "excmd.h"

struct qf_stack_rec;
struct window_rec;

// Reads an error file into a new list; negative when it cannot be read.
int qf_load_error_file(int new_list, window_rec *wp, const char_u *fname, const char_u *efm);
// Moves to an entry of a list (NULL: the quickfix list) and shows it.
void qf_jump_to_entry(qf_stack_rec *stack, int dir, int n, int forceit);
