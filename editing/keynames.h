// Key names in angle-bracket notation.
#pragma once

#include "core.h"

char_u *key_name_string(int key, int modifiers);
