// Diff mode.
#pragma once

#include "display.h"

// TRUE when 'diffopt' has "horizontal".
int diff_prefers_horizontal(void);
// Prepares a window for diff mode; with add its buffer joins the diff.
void diff_prepare_window(window_rec *wp, int add);

// Filler lines shown above line lnum in wp.
int diff_filler_above(window_rec *wp, linenr_t lnum);

// The line of wp's buffer that corresponds to line lnum of the current
// buffer; 0 when there is none.
linenr_t diff_matching_line(linenr_t lnum, window_rec *wp);
// TRUE when line lnum of wp is more than the context away from any change
// (the diff fold method folds it away).
int diff_line_folded(linenr_t lnum, window_rec *wp);
