// Least stand-ins for the highlighting services used at start-up.
#include "syntax/highlight.h"

JUB_STANDIN int16_t hl_occasion_attrs[HLO_COUNT];
JUB_STANDIN void hl_init_defaults(void) {}
