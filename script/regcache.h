// Compiled patterns of the script's match functions and "=~", kept across
// calls so that a pattern used in a loop is compiled once.
#pragma once

#include "include/pattern.h"

// The program of pattern compiled with RE_MAGIC | RE_STRING and an empty
// 'cpoptions', NULL after an error (which was shown, as every time).  The
// cache owns the program: it stays valid until the next call, and the
// caller never frees it.
regprog_rec *regcache_compile(const char_u *pattern);
// Frees every kept program.
void regcache_clear(void);
