// Bounded formatting: printf-style formatting that never writes past the
// buffer it is given, with arguments from the call or from a script list.
#pragma once

#include <cstdarg>

#include "core.h"
#include "script.h"

int str_format_buf(char_u *buf, uint32_t size, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
int str_format_core(char_u *buf, uint32_t size, const char *fmt, va_list ap, tv_rec *tvs);
int32_t printf_get_number(tv_rec *tvs, int *idxp);
const char_u *printf_get_string(tv_rec *tvs, int *idxp);
