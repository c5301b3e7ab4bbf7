// Inserting and deleting screen rows: scrolling rows on the display
// instead of drawing them again.
#pragma once

#include "core.h"

struct window_rec;

int screen_insert_rows(int off, int row, int count, window_rec *wp, int end);
int screen_remove_rows(int off, int row, int count, window_rec *wp, int force, int end);
