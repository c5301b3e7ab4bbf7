// Folds: records, queries, opening and closing.
#pragma once

#include "display.h"

void fold_widen_visual_area(void);
int fold_active_in_win(window_rec *wp);
void fold_apply_foldclose(void);
void fold_reveal_cursor_line(void);

int fold_closed_at(linenr_t lnum, linenr_t *firstp, linenr_t *lastp);
int fold_closed_at_win(linenr_t lnum, linenr_t *firstp, linenr_t *lastp, window_rec *wp);
int fold_active(window_rec *wp);
int fold_closed_line_count(linenr_t lnum, window_rec *wp);
void fold_info_reset(void);
fold_info_rec fold_info_for_line(linenr_t lnum, window_rec *wp);
char_u *fold_text_for_line(linenr_t first, linenr_t last, window_rec *wp, char_u *buf, int len);
