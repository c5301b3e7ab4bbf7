// Typed-input buffer and input waits.
#pragma once

#include "core.h"

extern int16_t interrupt_flag;   // CTRL-C was typed

// Polls the user interface for a typed CTRL-C.
void ui_poll_interrupt(void);
