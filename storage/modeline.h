// Modelines.
#pragma once

#include "storage.h"

// Scans the current buffer for modelines.
void modeline_check_buffer(int flags);
