// How much of the machine stack is left: deep recursion in scripts
// (function calls, nested command runs) stops with an error before the
// stack runs out, whatever depth the options allow.
#pragma once

#include <cstdint>

// Nested levels of one recursion at most, whatever 'maxfuncdepth' says
// (the depth counters are 16-bit); the stack usually ends a recursion
// before.
constexpr int32_t RECURSION_DEPTH_MAX = 30000;

// TRUE when a recursion now depth levels deep must not go deeper: it is
// at limit or at RECURSION_DEPTH_MAX, or the machine stack below the
// caller is nearly used up. With nearer, less of the stack must be left (a
// check that comes after another in the same recursion).
int stack_recursion_ends(int32_t depth, int32_t limit, int nearer);
