// The id of the script being executed.
#pragma once

#include "core.h"

// 0 outside scripts; negative for command-line and modeline commands.
extern int16_t current_script_id;
