// Operating-system services.
#pragma once

#include "core.h"

void os_sleep_ms(int32_t msec);
void os_poll_interrupt();
// Free bytes of memory (32-bit); 'maxmem' and 'maxmemtot' default to this
// divided by 2048.
uint32_t os_free_memory(void);
