// Key codes of the special keys the Normal commands know by name.
#pragma once

#include "display/input.h"
#include "display/keycodes.h"

// Gives names to the key codes that commands compare typed keys with. The KEY_ constants are plain
// control characters, the K_ ones negative codes packed from a class byte and a key byte, so the
// two groups cannot collide. Being constexpr, they can serve as case labels.
constexpr int KEY_CTRL_C = 3, KEY_BS_CHAR = 8, KEY_TAB = 9, KEY_NL = 10, KEY_CR = 13,
              KEY_CTRL_O = 15, KEY_CTRL_R = 18, KEY_CTRL_V = 22, KEY_CTRL_W = 23, KEY_ESC = 27, KEY_CTRL_BSL = 28;

constexpr int K_UP = TERMCAP2KEY('k', 'u'), K_DOWN = TERMCAP2KEY('k', 'd');
constexpr int K_LEFT = TERMCAP2KEY('k', 'l'), K_RIGHT = TERMCAP2KEY('k', 'r');
constexpr int K_S_UP = TERMCAP2KEY(KS_EXTRA, KE_S_UP), K_S_DOWN = TERMCAP2KEY(KS_EXTRA, KE_S_DOWN);
// The modified keys must equal the codes in shifted_key_table, since key_apply_modifiers produces
// those; Shift-Left is '#' '4' there too.
constexpr int K_S_LEFT = TERMCAP2KEY('#', '4'), K_S_RIGHT = TERMCAP2KEY('%', 'i');
constexpr int K_C_LEFT = TERMCAP2KEY(KS_EXTRA, KE_C_LEFT), K_C_RIGHT = TERMCAP2KEY(KS_EXTRA, KE_C_RIGHT);
constexpr int K_HOME = TERMCAP2KEY('k', 'h'), K_KHOME = TERMCAP2KEY('K', '1');
constexpr int K_S_HOME = TERMCAP2KEY('#', '2'), K_C_HOME = TERMCAP2KEY(KS_EXTRA, KE_C_HOME);
constexpr int K_END = TERMCAP2KEY('@', '7'), K_KEND = TERMCAP2KEY('K', '4');
constexpr int K_S_END = TERMCAP2KEY('*', '7'), K_C_END = TERMCAP2KEY(KS_EXTRA, KE_C_END);
constexpr int K_PAGEUP = TERMCAP2KEY('k', 'P'), K_KPAGEUP = TERMCAP2KEY('K', '3');
constexpr int K_PAGEDOWN = TERMCAP2KEY('k', 'N'), K_KPAGEDOWN = TERMCAP2KEY('K', '5');
constexpr int K_INS = TERMCAP2KEY('k', 'I'), K_KINS = TERMCAP2KEY(KS_EXTRA, KE_KINS);
constexpr int K_DEL = TERMCAP2KEY('k', 'D'), K_KDEL = TERMCAP2KEY(KS_EXTRA, KE_KDEL);
// Not the same as KEY_BS_CHAR: <BS> parses to this code when keycodes are preferred and to 8
// otherwise.
constexpr int K_BS = TERMCAP2KEY('k', 'b');
constexpr int K_S_TAB = TERMCAP2KEY('k', 'B');
constexpr int K_UNDO = TERMCAP2KEY('&', '8'), K_HELP = TERMCAP2KEY('%', '1');
// A parsed <xF1> becomes K_F1 through key_canonical_code, but a triple read by key_bytes_decode
// keeps the variant code, so both need a constant.
constexpr int K_F1 = TERMCAP2KEY('k', '1'), K_XF1 = TERMCAP2KEY(KS_EXTRA, KE_XF1);
constexpr int K_F8 = TERMCAP2KEY('k', '8'), K_F9 = TERMCAP2KEY('k', '9');
constexpr int K_KENTER = TERMCAP2KEY('K', 'A');
constexpr int K_IGNORE = TERMCAP2KEY(KS_EXTRA, KE_IGNORE);
constexpr int K_CURSORHOLD = TERMCAP2KEY(KS_EXTRA, KE_CURSORHOLD);
// Stuffed by q:, q/ and q? to open the command-line window.
constexpr int K_CMDWIN = TERMCAP2KEY(KS_EXTRA, KE_CMDWIN);
// Around text pasted into a terminal: the typeahead takes it literally.
constexpr int K_PASTE_START = TERMCAP2KEY(KS_EXTRA, KE_PASTE_START);
constexpr int K_PASTE_END = TERMCAP2KEY(KS_EXTRA, KE_PASTE_END);
constexpr int K_XF2 = TERMCAP2KEY(KS_EXTRA, KE_XF2);
constexpr int K_SELECT = TERMCAP2KEY(0xF5, KE_FILLER);
constexpr int K_VSCROLLBAR = TERMCAP2KEY(0xF9, KE_FILLER), K_HSCROLLBAR = TERMCAP2KEY(0xF8, KE_FILLER);
constexpr int K_MOUSEDOWN = TERMCAP2KEY(KS_EXTRA, KE_MOUSEDOWN), K_MOUSEUP = TERMCAP2KEY(KS_EXTRA, KE_MOUSEUP);
// For keys of the KS_EXTRA class that have no constant here.
constexpr int KX(int k) { return TERMCAP2KEY(KS_EXTRA, k); }
