// Terminal key codes: the table of codes, finding them in input and
// replacing them by the editor's special-key form, the payloads of GUI
// mouse and menu events, and the <Key> notation both ways.
#pragma once

#include "core.h"

// The special-key form: K_SPECIAL, a class byte, a key byte.
constexpr int K_SPECIAL = 128;
constexpr int CSI = 155;            // the lead byte in input from the GUI
constexpr int KS_MODIFIER = 252;
constexpr int KS_EXTRA = 253;
constexpr int KS_SPECIAL = 254;
constexpr int KS_ZERO = 255;
constexpr int KS_MOUSE = 251;
constexpr int KS_MENU = 250;
constexpr int KS_NETTERM_MOUSE = 247;
constexpr int KS_DEC_MOUSE = 246;
constexpr int KS_KEY = 242;
constexpr int KE_FILLER = 'X';

// Modifier bits.
constexpr int MOD_MASK_SHIFT = 0x02;
constexpr int MOD_MASK_CTRL = 0x04;
constexpr int MOD_MASK_ALT = 0x08;
constexpr int MOD_MASK_T = 0x10;
constexpr int MOD_MASK_2CLICK = 0x20;
constexpr int MOD_MASK_3CLICK = 0x40;
constexpr int MOD_MASK_4CLICK = 0x60;
constexpr int MOD_MASK_MULTI_CLICK = 0x60;

// The key code of a special key and its two bytes.
constexpr int TERMCAP2KEY(int a, int b) { return -(a + (b << 8)); }
constexpr int KEY2TERMCAP0(int k) { return (-k) & 0xff; }
constexpr int KEY2TERMCAP1(int k) { return ((-k) >> 8) & 0xff; }
constexpr bool IS_SPECIAL(int k) { return k < 0; }

// Keys of the extra class (class 253, key byte).
enum {
    KE_S_UP = 4, KE_S_DOWN = 5, KE_S_F1 = 6, KE_S_XF1 = 0x47,
    KE_NAME = 3,
    KE_IGNORE = '5', KE_TAB = '6', KE_XF1 = '9', KE_XF2 = ':', KE_XF3 = ';', KE_XF4 = '<',
    KE_XEND = '=', KE_ZEND = '>', KE_XHOME = '?', KE_ZHOME = '@',
    KE_XUP = 'A', KE_XDOWN = 'B', KE_XLEFT = 'C', KE_XRIGHT = 'D',
    KE_LEFTMOUSE_NM = 'E', KE_LEFTRELEASE_NM = 'F',
    KE_MOUSEDOWN = 'K', KE_MOUSEUP = 'L', KE_KINS = 'M', KE_KDEL = 'N', KE_CSI = 'O',
    KE_SNR = 'P', KE_PLUG = 'Q', KE_C_LEFT = 'S', KE_C_RIGHT = 'T', KE_C_HOME = 'U',
    KE_C_END = 'V', KE_X1MOUSE = 'W', KE_X1DRAG = 'X', KE_X1RELEASE = 'Y',
    KE_X2MOUSE = 'Z', KE_X2DRAG = '[', KE_X2RELEASE = '\\', KE_DROP = ']',
    KE_CURSORHOLD = '^', KE_NOP = '_', KE_CMDWIN = 'a',
    KE_PASTE_START = 'b', KE_PASTE_END = 'c',   // a terminal's bracketed paste
    KE_LEFTMOUSE = ',', KE_LEFTDRAG = '-', KE_LEFTRELEASE = '.',
    KE_MIDDLEMOUSE = '/', KE_MIDDLEDRAG = '0', KE_MIDDLERELEASE = '1',
    KE_RIGHTMOUSE = '2', KE_RIGHTDRAG = '3', KE_RIGHTRELEASE = '4',
};

// One terminal key code.
struct key_code_rec {
    char_u name[2];
    char_u *code;
    int16_t len;
    int16_t modlen;
};

constexpr int TERM_KEY_CODES_GROW = 20;

// The terminal key codes' state: the table, and the last mouse and menu
// event the codes reported.
struct keycodes_state_rec {
    key_code_rec *term_key_codes = nullptr;
    int16_t term_key_code_count = 0;
    int16_t term_key_code_room = 0;
    char_u term_key_first_bytes[257] = {};
    int16_t term_key_codes_changed = 1;

    int16_t mouse_row = 0, mouse_col = 0;
    int16_t term_mouse_last_button = 3;
    int16_t term_mouse_click_count = 1;
    int16_t term_mouse_last_flags = 0;
    uint32_t menu_event_item = 0;
};
extern keycodes_state_rec keycodes_state;

// Frees the key-code table and puts every member of keycodes_state back to
// its start-up value.
void keycodes_state_reset(void);

void term_add_key_code(int use_8bit, const char_u *code, const char_u *name);
void term_del_key_code(const char_u *name);
void term_del_key_code_at(int idx);
char_u *term_find_code_by_name(const char_u *name);
key_code_rec *term_key_code_at(int idx);
void term_key_codes_free();
// Finds a key code in buf (the unread typeahead when buf is null) and
// replaces it by the special-key form. In a caller's buffer the growth is
// limited to bufsize (the buffer's room): a key that would not fit is left
// alone. Returns 0 (none), -1 (more input needed) or the new length.
int term_match_key_codes(int max_offset, int buflen, char_u *buf, int bufsize);
char_u *term_replace_key_notation(int from_part, int keep_lt, int special, char_u **bufp,
                                  const char_u *from);
char_u *map_translate_to_text(int refuse_special, const char_u *str);
void term_list_key_codes();
void term_show_one_code(int printit, const char_u *code, const char_u *name);
int term_get_escaped_bytes(int count, char_u *dest, const char_u *text);
int term_get_long_bytes(const char_u *text, uint32_t *result);
void int_to_bytes_be(uint32_t n, char_u *out);
// term_get_escaped_bytes on a text of len bytes (-1: up to a NUL).
int term_get_escaped_bytes_len(int count, char_u *dest, const char_u *text, int len);
