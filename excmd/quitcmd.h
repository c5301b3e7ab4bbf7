// Quitting, closing windows and tab pages.
#pragma once

#include "display.h"
#include "excmd.h"

// OK when quitting may go on with argument files left; with report, E173
// (and a second quit passes) or the :confirm question.
int exit_check_more_files(int report, int bang);

// Closes a window of the current tab page (tp NULL) or of tp, keeping a
// changed buffer shown nowhere else unless "!" (E37 or the save dialog).
void win_close_checked(int bang, tabpage_rec *tp, window_rec *wp);
// Closes the current tab page: the other windows as ":only" does, then the
// last one.
void tabpage_close_current(int bang);
// Closes every window of another tab page that may be closed.
void tabpage_close_given(int bang, tabpage_rec *tp);
