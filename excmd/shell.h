// Running shell commands for Ex commands.
#pragma once

#include "core.h"

int shell_run_for_ex(const char_u *cmd, int flags);
