// The message loop, keys and input waiting.
#pragma once

#include "core.h"
#include "platform/gui_window.h"

// A row of the keys the GUI makes special keys of itself: the virtual key
// and the two key-name bytes (second 0: the character in the first).
struct wingui_special_key_rec {
    uint16_t vk;
    uint8_t b1, b2;
};
extern const wingui_special_key_rec wingui_special_keys[];

void wingui_process_message(void);
int wingui_pump_messages();
int wingui_wait_for_chars(int32_t msec);
int gui_wait_input(int32_t msec);
void wingui_typed_char(int c);
int wingui_paste_open(void);
void wingui_alt_char(int c);
int wingui_add_char_bytes(int c, int room, char_u *buf);
void wingui_note_dead_key(void);
int wingui_find_special_key(const char_u *name);
void gui_set_blinking(int32_t wait, int32_t on, int32_t off);
void gui_start_blinking(void);
void gui_stop_blinking(void);
