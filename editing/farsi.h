// Farsi input and text conversion.
#pragma once

#include "core.h"

int farsi_is_char(int c);        // a Farsi letter
int farsi_is_digit(int c);       // a Farsi digit
int farsi_is_range_byte(int c);  // any byte 128-255
