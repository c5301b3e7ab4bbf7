// The report of a failed invariant check (JUB_ASSERT in the test build).
#include <cstdio>
#include <cstdlib>

#include "core.h"

void jub_assert_failed(const char *cond, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, cond);
    std::abort();
}
