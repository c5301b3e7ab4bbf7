// Quickfix and location lists.
#pragma once

#include "excmd.h"

struct qf_stack_rec;
struct window_rec;

// Reads an error file into a new list; negative when it cannot be read.
int qf_load_error_file(int new_list, window_rec *wp, const char_u *fname, const char_u *efm);
// Moves to an entry of a list (NULL: the quickfix list) and shows it.
void qf_jump_to_entry(qf_stack_rec *stack, int dir, int n, int forceit);


// Gives window to a copy of window from's location lists.
void qf_copy_location_lists(window_rec *from, window_rec *to);
// Shifts the line numbers of the list entries of the current buffer.
void qf_adjust_for_lines(linenr_t line1, linenr_t line2, int32_t amount, int32_t amount_after,
                         window_rec *wp);
