// Message scrolling, the more prompt and the wait-for-Enter prompt.
#pragma once

#include "core.h"

extern int16_t msg_enter_pending;   // the wait-for-Enter prompt is due

// Gives the wait-for-Enter prompt.
void msg_wait_enter(int keep);
