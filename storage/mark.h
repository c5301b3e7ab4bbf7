// Marks, the jump list and the change list.
#pragma once

#include "core.h"

// Remembers the cursor as the context mark and appends it to the jump list.
void mark_save_context(void);
