// Recovery of a buffer from its swap file ("-r" and ":recover").
#pragma once

#include "storage.h"

void swap_recover_buffer(void);
