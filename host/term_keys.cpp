// Turns the key sequences of a terminal (xterm and its kin) into key
// events for the GUI's message loop.
#include "host/term_keys.h"

#include <cstring>

namespace {

// A CSI sequence's final byte (or "~" number) and its virtual key.
struct csi_key_rec {
    int final;      // final byte, or '~'
    int number;     // for '~': the first parameter
    int vk;
};

const csi_key_rec csi_keys[] = {
    {'A', 0, VK_UP}, {'B', 0, VK_DOWN}, {'C', 0, VK_RIGHT}, {'D', 0, VK_LEFT},
    {'H', 0, VK_HOME}, {'F', 0, VK_END}, {'E', 0, VK_NUMPAD0 + 5},
    {'P', 0, VK_F1}, {'Q', 0, VK_F1 + 1}, {'R', 0, VK_F1 + 2}, {'S', 0, VK_F1 + 3},
    {'~', 1, VK_HOME}, {'~', 2, VK_INSERT}, {'~', 3, VK_DELETE}, {'~', 4, VK_END},
    {'~', 5, VK_PRIOR}, {'~', 6, VK_NEXT}, {'~', 7, VK_HOME}, {'~', 8, VK_END},
    {'~', 11, VK_F1}, {'~', 12, VK_F1 + 1}, {'~', 13, VK_F1 + 2}, {'~', 14, VK_F1 + 3},
    {'~', 15, VK_F1 + 4}, {'~', 17, VK_F1 + 5}, {'~', 18, VK_F1 + 6}, {'~', 19, VK_F1 + 7},
    {'~', 20, VK_F1 + 8}, {'~', 21, VK_F1 + 9}, {'~', 23, VK_F1 + 10}, {'~', 24, VK_F1 + 11},
    {'~', 25, VK_F1 + 12}, {'~', 26, VK_F1 + 13}, {'~', 28, VK_HELP}, {'~', 29, VK_F1 + 15},
    {'~', 31, VK_F1 + 16}, {'~', 32, VK_F1 + 17}, {'~', 33, VK_F1 + 18}, {'~', 34, VK_F1 + 19},
};

// SS3 (ESC O x) keys: cursor, Home, End, F1-F4, the keypad's 5 and Enter.
// The rest of the application keypad is never asked for, so that Escape,
// "O" and a letter typed ahead stay those keys.
struct ss3_key_rec {
    int final;
    int vk;
};

const ss3_key_rec ss3_keys[] = {
    {'A', VK_UP}, {'B', VK_DOWN}, {'C', VK_RIGHT}, {'D', VK_LEFT}, {'H', VK_HOME},
    {'F', VK_END}, {'P', VK_F1}, {'Q', VK_F1 + 1}, {'R', VK_F1 + 2}, {'S', VK_F1 + 3},
    {'E', VK_NUMPAD0 + 5}, {'M', VK_SEPARATOR},
};

// The xterm modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl).
int mods_from_param(int m)
{
    if (m < 2)
        return 0;
    int b = m - 1, mods = 0;
    if (b & 1)
        mods |= TERM_KEY_SHIFT;
    if (b & 2)
        mods |= TERM_KEY_ALT;
    if (b & 4)
        mods |= TERM_KEY_CTRL;
    return mods;
}

void set_vk(term_key_event_rec *ev, int vk, int mods)
{
    ev->kind = TERM_KEY_VK;
    ev->vk = vk;
    ev->mods = mods;
}

void set_char(term_key_event_rec *ev, int c, int alt)
{
    ev->kind = alt ? TERM_KEY_ALT_CHAR : TERM_KEY_CHAR;
    ev->ch = c;
    ev->mods = alt ? TERM_KEY_ALT : 0;
}

// The code points of Windows-1252's bytes 0x80 to 0x9F (0: none).
const unsigned short cp1252_high[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// The Windows-1252 byte of a code point, or -1.
int cp1252_byte(unsigned cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return (int)cp;
    for (int i = 0; i < 32; ++i)
        if (cp1252_high[i] == cp)
            return 0x80 + i;
    return -1;
}

// Decodes a UTF-8 character; returns its length, 0 when incomplete, -1
// when the byte does not start a valid sequence.
int utf8_decode(const unsigned char *p, int len, unsigned *cp)
{
    int n;
    unsigned c = p[0];
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        c &= 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        c &= 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        c &= 0x07;
    } else {
        return -1;
    }
    for (int i = 1; i < n; ++i) {
        if (i >= len)
            return 0;
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        c = (c << 6) | (p[i] & 0x3F);
    }
    *cp = c;
    return n;
}

// A plain byte or character: control characters, DEL and text.
int decode_plain(const unsigned char *buf, int len, int final, term_key_event_rec *ev)
{
    int c = buf[0];
    if (c == 127 || c == 8) {
        // xterm sends DEL for Backspace; CTRL-H comes as the byte 8.
        if (c == 127)
            set_vk(ev, VK_BACK, 0);
        else
            set_char(ev, 8, 0);
        return 1;
    }
    if (c < 0x80) {
        set_char(ev, c, 0);
        return 1;
    }
    unsigned cp = 0;
    int n = utf8_decode(buf, len, &cp);
    if (n == 0 && !final)
        return 0;
    if (n <= 0) {
        set_char(ev, c, 0);   // not UTF-8: the byte itself
        return 1;
    }
    int b = cp1252_byte(cp);
    if (b < 0) {
        // No such character in the code page: its UTF-8 bytes go into the
        // text, as a UTF-8 file's are kept (this one, then each of the
        // others, which start no character, as itself).
        set_char(ev, c, 0);
        return 1;
    }
    set_char(ev, b, 0);
    return n;
}

// A character with the modifiers held, as terminals report it when asked
// (xterm's "modifyOtherKeys": ESC [ 27 ; m ; c ~, or ESC [ c ; m u): Ctrl
// makes a control character, Shift a capital, Alt an Alt character; Enter,
// Tab, Escape and Backspace keep the modifiers that change nothing in
// them. 0 for a code that is not a character.
int decode_modified_char(int c, int mods, term_key_event_rec *ev)
{
    if (c <= 0 || c > 0x10FFFF)
        return 0;
    if (c == 127 || c == 8) {
        set_vk(ev, VK_BACK, mods);
        return 1;
    }
    if ((mods & TERM_KEY_CTRL) && c >= 0x40 && c < 0x7F && c != 0x60) {
        c &= 0x1F;
        mods &= ~TERM_KEY_CTRL;
    } else if ((mods & TERM_KEY_CTRL) && (c == ' ' || c == '2')) {
        c = 0;
        mods &= ~TERM_KEY_CTRL;
    } else if ((mods & TERM_KEY_CTRL) && c == '?') {
        c = 127;
        mods &= ~TERM_KEY_CTRL;
    }
    if ((mods & TERM_KEY_SHIFT) && c >= 'a' && c <= 'z')
        c -= 32;
    if (c >= ' ' && c != 127)
        mods &= ~TERM_KEY_SHIFT;   // the character is the shifted one
    int b = cp1252_byte(static_cast<unsigned>(c));
    if (b < 0) {
        ev->kind = TERM_KEY_BELL;
        return 1;
    }
    set_char(ev, b, (mods & TERM_KEY_ALT) != 0);
    ev->mods = mods;
    return 1;
}

// SGR mouse report: ESC [ < b ; x ; y (M press, m release).
int decode_sgr_mouse(const unsigned char *buf, int len, term_key_event_rec *ev)
{
    int i = 3, v[3] = {0, 0, 0}, n = 0;
    while (n < 3) {
        if (i >= len)
            return 0;
        if (buf[i] < '0' || buf[i] > '9')
            return -1;
        while (i < len && buf[i] >= '0' && buf[i] <= '9') {
            if (v[n] < 100000)
                v[n] = v[n] * 10 + (buf[i] - '0');
            ++i;
        }
        if (i >= len)
            return 0;
        ++n;
        if (n < 3) {
            if (buf[i] != ';')
                return -1;
            ++i;
        }
    }
    if (buf[i] != 'M' && buf[i] != 'm')
        return -1;
    int b = v[0];
    ev->kind = TERM_KEY_MOUSE;
    ev->mods = ((b & 4) ? TERM_KEY_SHIFT : 0) | ((b & 8) ? TERM_KEY_ALT : 0)
               | ((b & 16) ? TERM_KEY_CTRL : 0);
    ev->col = v[1] - 1;
    ev->row = v[2] - 1;
    ev->button = b & 3;
    if (b & 64)
        ev->action = (b & 1) ? TERM_MOUSE_WHEEL_DOWN : TERM_MOUSE_WHEEL_UP;
    else if (b & 32)
        ev->action = (b & 3) == 3 ? TERM_MOUSE_MOVE : TERM_MOUSE_DRAG;
    else
        ev->action = buf[i] == 'M' ? TERM_MOUSE_PRESS : TERM_MOUSE_RELEASE;
    return i + 1;
}

// A mouse position too far out for the X10 protocol's bytes.
constexpr int X10_FAR_OUT = 0x7FFF;

// The button of the last press of an X10 mouse report: its release does
// not tell which button it was.
int x10_pressed_button;

// A coordinate byte of an X10 report (the cell from 1, plus 32), from 0.
// A terminal sends a byte below 33 for a cell it cannot express (beyond
// 223): taken as far out, the screen's edge.
int x10_coordinate(unsigned char byte)
{
    return byte < 33 ? X10_FAR_OUT : byte - 33;
}

// X10 mouse report: ESC [ M and three bytes, the button code, the column
// and the row, each plus 32 (cells from 1). The button code has the bits
// of the SGR form; 3 in its low bits is the release of any button.
// Its bytes are never below 0x20: such a byte (an ESC that starts the next
// key, a paste's start) means the report was cut short; what came of it is
// dropped and the rest is read as what it is.
int decode_x10_mouse(const unsigned char *buf, int len, term_key_event_rec *ev)
{
    for (int i = 3; i < len && i < 6; ++i)
        if (buf[i] < 0x20) {
            ev->kind = TERM_KEY_NONE;
            return i;
        }
    if (len < 6)
        return 0;
    int b = (buf[3] - 32) & 0xFF;
    ev->kind = TERM_KEY_MOUSE;
    ev->mods = ((b & 4) ? TERM_KEY_SHIFT : 0) | ((b & 8) ? TERM_KEY_ALT : 0)
               | ((b & 16) ? TERM_KEY_CTRL : 0);
    ev->col = x10_coordinate(buf[4]);
    ev->row = x10_coordinate(buf[5]);
    ev->button = b & 3;
    if (b & 64) {
        ev->action = (b & 1) ? TERM_MOUSE_WHEEL_DOWN : TERM_MOUSE_WHEEL_UP;
    } else if (b & 32) {
        ev->action = (b & 3) == 3 ? TERM_MOUSE_MOVE : TERM_MOUSE_DRAG;
    } else if ((b & 3) == 3) {
        ev->action = TERM_MOUSE_RELEASE;
        ev->button = x10_pressed_button;
    } else {
        ev->action = TERM_MOUSE_PRESS;
        x10_pressed_button = b & 3;
    }
    return 6;
}

// ESC [ ...: returns the length, 0 when incomplete, -1 when unknown.
int decode_csi(const unsigned char *buf, int len, term_key_event_rec *ev)
{
    if (len < 3)
        return 0;
    if (buf[2] == '<')
        return decode_sgr_mouse(buf, len, ev);
    if (buf[2] == 'M')
        return decode_x10_mouse(buf, len, ev);
    int i = 2, p[4] = {0, 0, 0, 0}, np = 0, have = 0;
    while (i < len && ((buf[i] >= '0' && buf[i] <= '9') || buf[i] == ';')) {
        if (buf[i] == ';') {
            if (np < 3)
                ++np;
            have = 0;
        } else {
            if (p[np] <= 0x10FFFF)
                p[np] = p[np] * 10 + (buf[i] - '0');
            have = 1;
        }
        ++i;
    }
    (void)have;
    if (i >= len)
        return 0;
    int fin = buf[i];
    if (fin < 0x40 || fin > 0x7E)
        return -1;
    int n = i + 1;
    if (fin == 'Z') {
        set_vk(ev, VK_TAB, TERM_KEY_SHIFT | mods_from_param(p[1]));
        return n;
    }
    if (fin == 'I' && np == 0 && p[0] == 0) {
        ev->kind = TERM_KEY_FOCUS_IN;
        return n;
    }
    if (fin == 'O' && np == 0 && p[0] == 0) {
        ev->kind = TERM_KEY_FOCUS_OUT;
        return n;
    }
    if (fin == 'u' && np <= 1)
        return decode_modified_char(p[0], mods_from_param(p[1]), ev) ? n : -1;
    if (fin == '~' && p[0] == 27 && np == 2)
        return decode_modified_char(p[2], mods_from_param(p[1]), ev) ? n : -1;
    if (fin == '~' && (p[0] == 200 || p[0] == 201)) {
        ev->kind = p[0] == 200 ? TERM_KEY_PASTE_START : TERM_KEY_PASTE_END;
        return n;
    }
    for (const auto &k : csi_keys) {
        if (k.final != fin)
            continue;
        if (fin == '~' && k.number != p[0])
            continue;
        int mods = mods_from_param(np >= 1 ? p[1] : 0);
        set_vk(ev, k.vk, mods);
        return n;
    }
    return -1;
}

}  // namespace

int term_keys_decode(const unsigned char *buf, int len, int final, term_key_event_rec *ev)
{
    memset(ev, 0, sizeof *ev);
    if (len <= 0)
        return 0;
    if (buf[0] != 27)
        return decode_plain(buf, len, final, ev);
    // An ESC starts a key's code only when the code follows in full; in
    // any other case it is the Escape key and what follows is typed text
    // (keys typed ahead, pasted or queued while the editor was busy).
    if (len == 1) {
        if (!final)
            return 0;
        set_char(ev, 27, 0);
        return 1;
    }
    if (buf[1] == '[') {
        int n = decode_csi(buf, len, ev);
        if (n > 0)
            return n;
        if (n == 0 && !final)
            return 0;
    } else if (buf[1] == 'O') {
        if (len < 3) {
            if (!final)
                return 0;
        } else {
            for (const auto &k : ss3_keys)
                if (k.final == buf[2]) {
                    set_vk(ev, k.vk, 0);
                    return 3;
                }
        }
    }
    memset(ev, 0, sizeof *ev);
    set_char(ev, 27, 0);
    return 1;
}
