// Indent and line-editing primitives.
#pragma once

#include "core.h"

char_u *skip_comma_and_blanks(char_u *p);
