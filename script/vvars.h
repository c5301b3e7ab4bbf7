// Predefined v: variables.
#pragma once

#include "core.h"

enum { VV_ERRMSG = 3, VV_WARNINGMSG = 4, VV_STATUSMSG = 5, VV_PROGNAME = 26 };
// v:swapname and v:swapchoice, set and read around the SwapExists event.
enum { VV_SWAPNAME = 45, VV_SWAPCHOICE = 46 };

// Replaces the String of a v: variable by a copy of len bytes of text
// (-1: all); NULL stores NULL.
void vvar_set_string(int idx, const char_u *text, int len);
// Sets up the g: and v: dictionaries and the v: variables.
void script_startup_init(void);
// The String value of a v: variable (NULL when empty).
char_u *vvar_get_string(int idx);

// Index of v:insertmode ("i", "r" or "v" while InsertEnter and
// InsertChange run).
enum { VV_INSERTMODE = 33 };
// Index of v:scrollstart.
enum { VV_SCROLLSTART = 44 };
// v:prevcount takes the old v:count, then v:count and v:count1 the counts.
void vvar_set_counts(int32_t count, int32_t count1);
// v:register becomes the register name ('"' for NUL or a blank).
void vvar_set_register(int name);
