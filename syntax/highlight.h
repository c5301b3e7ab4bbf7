// Highlight groups and attribute tables.
#pragma once

#include "core.h"

constexpr int HLO_COUNT = 40;
enum { HLO_SPECIAL_KEY = 0 };
// The attribute numbers of the 'highlight' occasions.
extern int16_t hl_occasion_attrs[HLO_COUNT];
// The default highlighting.
void hl_init_defaults(void);
