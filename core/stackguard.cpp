// How much of the machine stack is left: deep recursion in scripts
// (function calls, nested command runs) stops with an error before the
// stack runs out, whatever depth the options allow.
#include "core/stackguard.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

// Bytes of stack that must stay free below the current frame.
static constexpr size_t STACK_MARGIN_MIN = 512u * 1024;

uintptr_t stack_guard_floor[2] = {UINTPTR_MAX, UINTPTR_MAX};

// Sets the floors from the thread's stack: a quarter of the stack stays
// free (an eighth for a nearer check), at least STACK_MARGIN_MIN. Both 0
// when the system does not say where the stack is.
static void stack_find_extent(void)
{
    stack_guard_floor[0] = stack_guard_floor[1] = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void *addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr != nullptr && size != 0) {
        auto low = reinterpret_cast<uintptr_t>(addr);
        for (int nearer = 0; nearer <= 1; ++nearer) {
            size_t margin = size / (nearer ? 8 : 4);
            if (margin < STACK_MARGIN_MIN)
                margin = STACK_MARGIN_MIN;
            stack_guard_floor[nearer] = low + margin;
        }
    }
    pthread_attr_destroy(&attr);
}

int stack_space_low(uintptr_t here, int nearer)
{
    if (stack_guard_floor[0] == UINTPTR_MAX)
        stack_find_extent();
    return here < stack_guard_floor[nearer != 0];
}
