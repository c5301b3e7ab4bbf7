// Memory allocation, the shared work buffers and string functions.
#pragma once

#include "core.h"

void *lalloc(uint32_t size, int report);
void *mem_alloc(uint32_t size);
void *mem_alloc_zeroed(uint32_t size);
void mem_free(void *p);
char_u *str_dup(const char_u *s);
