// How much of the machine stack is left: deep recursion in scripts
// (function calls, nested command runs) stops with an error before the
// stack runs out, whatever depth the options allow.
#pragma once

#include <cstdint>

// Nested levels of one recursion at most, whatever 'maxfuncdepth' says
// (the depth counters are 16-bit); the stack usually ends a recursion
// before.
constexpr int32_t RECURSION_DEPTH_MAX = 30000;

// The lowest frame address a recursion may reach: [0] for a first check,
// [1] for a nearer one. UINTPTR_MAX until the stack's extent has been
// looked up, 0 when the system does not tell it.
extern uintptr_t stack_guard_floor[2];

// TRUE when the frame at here is below the floor of the check; finds the
// stack's extent first when it is not known yet.
int stack_space_low(uintptr_t here, int nearer);

// TRUE when the machine stack below the caller is nearly used up (with
// nearer: when less of it is left), so that a recursion without a depth
// limit of its own must not go deeper.
inline int stack_space_ends(int nearer)
{
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here < stack_guard_floor[nearer != 0] && stack_space_low(here, nearer);
}

// TRUE when a recursion now depth levels deep must not go deeper: it is
// at limit or at RECURSION_DEPTH_MAX, or the machine stack below the
// caller is nearly used up. With nearer, less of the stack must be left (a
// check that comes after another in the same recursion).
// Inline: every function call and every run of lines asks.
inline int stack_recursion_ends(int32_t depth, int32_t limit, int nearer)
{
    if (depth >= limit || depth >= RECURSION_DEPTH_MAX)
        return 1;
    return stack_space_ends(nearer);
}
