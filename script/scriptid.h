// The id of the script being executed.
#pragma once

#include "core.h"

// 0 outside scripts; negative for command-line and modeline commands.
// Read by every subsystem that remembers where a setting came from
// (options, mappings, autocommands, highlights, functions): a global of its own.
extern int32_t current_script_id;
