// Character classes and printable forms.
#pragma once

#include "core.h"

int char_is_printable(int c);
int char_is_ident(int c);
