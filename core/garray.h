// Growing arrays.
#pragma once

#include "core.h"

void grow_array_init(grow_array_rec *ga);
void grow_array_init_sized(int item_size, int grow_step, grow_array_rec *ga);
// Makes room for n more items; 1, or 0 when memory ran out (unchanged).
int grow_array_reserve(int n, grow_array_rec *ga);
void grow_array_clear(grow_array_rec *ga);
