// Modeless selection and the clipboard selection.
#pragma once

#include "core.h"

// Initialises the clipboard record; available or not.
void clip_init_state(int available);
