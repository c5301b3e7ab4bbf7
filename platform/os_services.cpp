// Operating-system services: what the editor asks of the machine itself.
#include <cstdint>
#include <cstdio>

#include "platform/os_services.h"

// The largest free-memory figure reported: keeps the figures derived from
// it (free memory / 2048) and the callers' 32-bit arithmetic in range.
static constexpr uint64_t FREE_MEMORY_CAP = 0x7FFFFFFFu;

// The memory the machine has available without swapping (MemAvailable of
// /proc/meminfo), capped at FREE_MEMORY_CAP; the cap when it cannot be read.
uint32_t os_free_memory(void)
{
    FILE *f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr)
        return static_cast<uint32_t>(FREE_MEMORY_CAP);
    char line[128];
    uint64_t bytes = FREE_MEMORY_CAP;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        unsigned long long kb;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            bytes = static_cast<uint64_t>(kb) * 1024u;
            break;
        }
    }
    std::fclose(f);
    return static_cast<uint32_t>(bytes > FREE_MEMORY_CAP ? FREE_MEMORY_CAP : bytes);
}
