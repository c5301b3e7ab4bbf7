// The message loop, keys and input waiting.
#pragma once

#include "core.h"

int gui_wait_input(int32_t msec);
void gui_set_blinking(int32_t wait, int32_t on, int32_t off);
int wingui_find_special_key(const char_u *name);
int wingui_pump_messages();
