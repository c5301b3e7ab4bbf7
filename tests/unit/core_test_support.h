// Shared helpers of the core-services unit tests: a clean message and
// error state before each test, and the newest history entry.
#pragma once

#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/message.h"

inline void core_test_reset(void)
{
    msg_state_reset();
    memory_state.oom_reported = 0;
}

inline std::string core_test_last_message(void)
{
    return msg_state.msg_history_last != nullptr
               ? reinterpret_cast<char *>(msg_state.msg_history_last->text)
               : "";
}

inline const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }
