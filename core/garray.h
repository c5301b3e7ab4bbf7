// Growing arrays: a block of fixed-size items that grows in steps; also
// used as a growing byte string (item size 1).
#pragma once

#include "core.h"

void grow_array_init(grow_array_rec *ga);
void grow_array_init_sized(int item_size, int grow_step, grow_array_rec *ga);
int grow_array_reserve(int n, grow_array_rec *ga);
void grow_array_clear(grow_array_rec *ga);
void grow_array_clear_strings(grow_array_rec *ga);
void grow_array_append_str(grow_array_rec *ga, const char_u *s);
int grow_array_append_byte(int c, grow_array_rec *ga);
