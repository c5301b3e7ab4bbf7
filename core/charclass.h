// Character classes and printable forms.
#pragma once

#include "core.h"

int char_is_printable(int c);
int char_is_ident(int c);

extern char_u case_upper_table[256];
extern char_u case_lower_table[256];

char_u *char_to_printable(int c);
int backslash_is_escape(const char_u *p);
