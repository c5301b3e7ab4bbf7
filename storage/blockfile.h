// The block file: paged storage behind each buffer's line store.
#pragma once

#include "core.h"

int bf_release_all_blocks(void);
