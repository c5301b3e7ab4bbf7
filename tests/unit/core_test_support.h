// Shared helpers of the core-services unit tests: a clean message and
// error state before each test, and the newest history entry.
#pragma once

#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/message.h"

inline void core_test_reset(void)
{
    while (msg_history_drop_first())
        ;
    emsg_was_called = 0;
    emsg_was_shown = 0;
    emsg_quiet_level = 0;
    emsg_suppress_count = 0;
    emsg_eval_skip_count = 0;
    msg_quiet_level = 0;
    msg_keep_scroll = 0;
    msg_nesting_depth = 0;
    msg_history_blocked = 0;
    oom_reported = 0;
    source_context_forget();
    source_context_name = nullptr;
    source_context_line = 0;
}

inline std::string core_test_last_message(void)
{
    return msg_history_last != nullptr ? reinterpret_cast<char *>(msg_history_last->text) : "";
}

inline const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }
