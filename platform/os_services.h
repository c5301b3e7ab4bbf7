// Operating-system services.
#pragma once

#include "core.h"

void os_sleep_ms(int32_t msec);
void os_poll_interrupt();
