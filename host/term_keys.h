// The terminal back end's table of key sequences: the bytes a terminal
// sends for a key (cursor and function keys with their Shift, Ctrl and Alt
// forms, Home, End, Insert, Delete, PageUp, PageDown, the keypad, mouse
// reports) turned into the key messages the GUI's message loop handles:
// a key-down of a virtual key with the modifiers held, a character, an Alt
// character, or a mouse event. An ESC is the Escape key unless a whole
// key code follows it: Alt keys come only from reports that say so.
#pragma once

#include <cstdint>

// Virtual-key codes of the keys the table produces.
enum {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
    VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_PRINT = 0x2A, VK_INSERT = 0x2D,
    VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
};

// Modifier bits of an event (the keys held down).
constexpr int TERM_KEY_SHIFT = 0x02;
constexpr int TERM_KEY_CTRL = 0x04;
constexpr int TERM_KEY_ALT = 0x08;

enum term_key_kind {
    TERM_KEY_NONE,          // bytes consumed, nothing to deliver
    TERM_KEY_VK,            // key-down of the virtual key vk with mods
    TERM_KEY_CHAR,          // the character ch (a byte of the editor's code page),
                            // with Shift or Ctrl in mods where they add to it
    TERM_KEY_ALT_CHAR,      // the character ch typed with Alt (and mods)
    TERM_KEY_BELL,          // a character the code page cannot hold
    TERM_KEY_MOUSE,         // a mouse report
    TERM_KEY_PASTE_START,   // bracketed paste begins
    TERM_KEY_PASTE_END,
    TERM_KEY_FOCUS_IN,
    TERM_KEY_FOCUS_OUT,
};

enum term_mouse_action {
    TERM_MOUSE_PRESS, TERM_MOUSE_RELEASE, TERM_MOUSE_DRAG, TERM_MOUSE_MOVE,
    TERM_MOUSE_WHEEL_UP, TERM_MOUSE_WHEEL_DOWN,
};

struct term_key_event_rec {
    int kind;
    int vk;
    int mods;
    int ch;
    int button;     // mouse: 0 left, 1 middle, 2 right
    int action;     // mouse: term_mouse_action
    int row, col;   // mouse: cell, from 0
};

// Decodes the first key of len bytes. Returns the bytes it took, or 0 when
// the bytes are the start of a longer sequence and more must be read; with
// final set (no more bytes came within the escape time) a lone ESC is the
// Escape key and an unfinished sequence is taken byte by byte.
int term_keys_decode(const unsigned char *buf, int len, int final, term_key_event_rec *ev);
