// Diff mode.
#pragma once

#include "display.h"

// TRUE when 'diffopt' has "horizontal".
int diff_prefers_horizontal(void);
// Prepares a window for diff mode; with add its buffer joins the diff.
void diff_prepare_window(window_rec *wp, int add);

// Filler lines shown above line lnum in wp.
int diff_filler_above(window_rec *wp, linenr_t lnum);
