// Sourcing scripts.
#pragma once

#include "core.h"

// Sources the file found along 'runtimepath' (every one with all set).
int source_runtime(const char_u *name, int all);
