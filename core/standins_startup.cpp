// Least stand-ins for the core services that start-up calls before their
// own modules exist; every real definition replaces these at link time.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/filename.h"
#include "core/format.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"

JUB_STANDIN int32_t p_lines = 24;
JUB_STANDIN int32_t p_co = 80;
JUB_STANDIN int16_t p_cp = 1;
JUB_STANDIN int32_t p_ls = 1;
JUB_STANDIN int16_t p_im = 0;

JUB_STANDIN void opt_set_value_by_name(int32_t, int, const char_u *, const char_u *) {}
JUB_STANDIN void opt_set_compatible_from_arg(int value) { p_cp = static_cast<int16_t>(value); }
JUB_STANDIN void opt_set_default_number(int32_t, const char_u *) {}

JUB_STANDIN void opt_init_defaults(void) {}
JUB_STANDIN void opt_init_screen_defaults(void) {}
JUB_STANDIN void opt_init_late(void) {}
JUB_STANDIN void opt_nocompatible_for_init_file(const char_u *, const char_u *) {}

