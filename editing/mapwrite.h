// Writing mappings and abbreviations as commands into a setup, session or
// view file.
#pragma once

#include <cstdio>

#include "core.h"

struct buffer_rec;

// What map_put_escaped writes.
constexpr int MAP_ESC_LHS = 0;
constexpr int MAP_ESC_RHS = 1;
constexpr int MAP_ESC_OPTION = 2;

// Writes the mappings and abbreviations (buf's own, or the global ones for
// NULL) as ":map" commands; OK or FAIL.
int makemap(FILE *fd, buffer_rec *buf);
// Writes str so that reading it back as the part `what` of a command gives
// str again: special keys by name, the rest escaped; OK or FAIL.
int map_put_escaped(FILE *fd, const char_u *str, int what);
