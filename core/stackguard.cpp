// How much of the machine stack is left: deep recursion in scripts
// (function calls, nested command runs) stops with an error before the
// stack runs out, whatever depth the options allow.
#include "core/stackguard.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

// Bytes of stack that must stay free below the current frame.
static constexpr size_t STACK_MARGIN_MIN = 512u * 1024;

// The lowest address of this thread's stack and its size, found once;
// 0 when the system does not say.
static uintptr_t stack_low;
static size_t stack_size;
static int stack_known;

// Finds the stack's extent from the thread attributes.
static void stack_find_extent(void)
{
    stack_known = 1;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void *addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
        stack_low = reinterpret_cast<uintptr_t>(addr);
        stack_size = size;
    }
    pthread_attr_destroy(&attr);
}

// TRUE when the stack below the caller is nearly used up (see
// stack_recursion_ends for nearer).
static int stack_space_low(int nearer)
{
    if (!stack_known)
        stack_find_extent();
    if (stack_low == 0 || stack_size == 0)
        return 0;
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (here < stack_low)
        return 1;
    // A quarter of the stack stays free (an eighth when nearer), at least
    // STACK_MARGIN_MIN.
    size_t margin = stack_size / (nearer ? 8 : 4);
    if (margin < STACK_MARGIN_MIN)
        margin = STACK_MARGIN_MIN;
    return here - stack_low < margin;
}

int stack_recursion_ends(int32_t depth, int32_t limit, int nearer)
{
    return depth >= limit || depth >= RECURSION_DEPTH_MAX || stack_space_low(nearer);
}
