// Registers.
#pragma once

#include "editing.h"

// Marks all register slots empty.
void reg_init_all(void);
