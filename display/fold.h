// Folds: records, queries, opening and closing.
#pragma once

#include "display.h"

void fold_widen_visual_area(void);
int fold_active_in_win(window_rec *wp);
void fold_apply_foldclose(void);
void fold_reveal_cursor_line(void);
