// Display cells of bytes and strings.
#pragma once

#include "core.h"

int byte_cells(int b);
int char_cells(int c);
int str_cells(const char_u *s);
