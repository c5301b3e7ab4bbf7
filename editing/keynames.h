// Key names in angle brackets (<Up>, <C-S-F4>, <t_k1>, <char-65>): the
// key-name, modifier, shifted-key and mouse-key tables and the conversions
// between names and key codes.
#pragma once

#include "core.h"

constexpr int KEY_NAME_ROWS = 131;
// The typed NUL.
int key_nul();

int key_parse_name(int prefer_keycodes, int *modifiers, const char_u **srcp);
int key_translate_name(int escape, char_u *dst, const char_u **srcp);
char_u *key_name_string(int key, int modifiers);
// Reads the key that the bytes from p (up to end) begin with: a K_SPECIAL
// triple as its key code, a modifier prefix before a key into *mods (else
// 0). *key is 0 when a modifier prefix ends the bytes. Returns the byte
// after the key.
const char_u *key_bytes_decode(const char_u *p, const char_u *end, int *key, int *mods);
int key_code_for_name(const char_u *name);
int key_name_table_index(int key);
const char_u *key_name_by_index(int idx);
int key_modifier_from_letter(int c);
int key_apply_modifiers(int key, int *modifiers);
int key_merge_modifiers(int c, int *modifiers);
int key_canonical_code(int key);
int key_mouse_button(int code, int *is_click, int *is_drag);
int key_mouse_from_button(int button, int is_click, int is_drag);

// The column of the mouse event being decoded (corrected for the variants
// of clicks that do not move the cursor).
// A hand-over from the key-code decoder to the key-name code while one
// mouse event is decoded.
extern int16_t pointer_col;

