// Inserting and deleting screen rows: scrolling a window's rows on the
// display instead of drawing them again.
#pragma once

#include "display.h"

int win_insert_rows(int row, int count, int invalid, int mayclear, window_rec *wp);
int win_delete_rows(int row, int count, int invalid, int mayclear, window_rec *wp);
int win_scroll_prepare(int row, int count, int mayclear, int del, window_rec *wp);
int screen_insert_rows(int off, int row, int count, window_rec *wp, int end);
int screen_remove_rows(int off, int row, int count, window_rec *wp, int force, int end);
