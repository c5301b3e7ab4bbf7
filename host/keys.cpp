// The host keyboard: which key makes a character (a US layout), and the
// editor's <Key> notation as the headless script and tests write keys.
#include "host/host_state.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Punctuation keys: unshifted and shifted characters of each key.
static const struct {
    unsigned vk;
    char plain, shifted;
} punct_keys[] = {
    {HOST_VK_OEM_3, '`', '~'}, {HOST_VK_OEM_MINUS, '-', '_'}, {HOST_VK_OEM_PLUS, '=', '+'},
    {HOST_VK_OEM_4, '[', '{'}, {HOST_VK_OEM_6, ']', '}'}, {HOST_VK_OEM_5, '\\', '|'},
    {HOST_VK_OEM_1, ';', ':'}, {HOST_VK_OEM_7, '\'', '"'}, {HOST_VK_OEM_COMMA, ',', '<'},
    {HOST_VK_OEM_PERIOD, '.', '>'}, {HOST_VK_OEM_2, '/', '?'},
};
static const char shifted_digits[] = ")!@#$%^&*(";

int host_map_vk_to_char(unsigned vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return (int)vk;
    if (vk == HOST_VK_SPACE) return ' ';
    for (auto &k : punct_keys)
        if (k.vk == vk) return k.plain;
    return 0;
}

// The key that types a byte, as a keyboard (or a terminal) sends it. 1.
int host_char_to_key(int c, host_key_event *ev)
{
    c &= 255;
    ev->mods = 0;
    ev->ch = c;
    if (c >= 'a' && c <= 'z') ev->vk = (unsigned)(c - 32);
    else if (c >= 'A' && c <= 'Z') { ev->vk = (unsigned)c; ev->mods = 1; }
    else if (c >= '0' && c <= '9') ev->vk = (unsigned)c;
    else if (c == ' ') ev->vk = HOST_VK_SPACE;
    else if (c == 13) ev->vk = HOST_VK_RETURN;
    else if (c == 10) ev->vk = 0x0A;
    else if (c == 9) ev->vk = HOST_VK_TAB;
    else if (c == 27) ev->vk = HOST_VK_ESCAPE;
    else if (c == 127) { ev->vk = HOST_VK_BACK; ev->ch = 8; }
    else if (c == 0) { ev->vk = '2'; ev->mods = 2; }
    else if (c >= 1 && c <= 26) { ev->vk = (unsigned)(c + 64); ev->mods = 2; }
    else if (c == 28) { ev->vk = HOST_VK_OEM_5; ev->mods = 2; }
    else if (c == 29) { ev->vk = HOST_VK_OEM_6; ev->mods = 2; }
    else if (c == 30) { ev->vk = '6'; ev->mods = 2; }
    else if (c == 31) { ev->vk = HOST_VK_OEM_MINUS; ev->mods = 2; }
    else if (c >= 128) ev->vk = HOST_VK_NONE;
    else {
        ev->vk = HOST_VK_NONE;
        const char *d = strchr(shifted_digits, c);
        if (d) { ev->vk = (unsigned)('0' + (d - shifted_digits)); ev->mods = 1; }
        for (auto &k : punct_keys) {
            if (k.plain == c) ev->vk = k.vk;
            if (k.shifted == c) { ev->vk = k.vk; ev->mods = 1; }
        }
    }
    return 1;
}

// Named keys of the notation: the key and the character it types (-1 none).
static const struct {
    const char *name;
    unsigned vk;
    int ch;
} named_keys[] = {
    {"Esc", HOST_VK_ESCAPE, 27}, {"CR", HOST_VK_RETURN, 13}, {"Return", HOST_VK_RETURN, 13},
    {"Enter", HOST_VK_RETURN, 13}, {"NL", 0x0A, 10}, {"NewLine", 0x0A, 10},
    {"LF", 0x0A, 10}, {"LineFeed", 0x0A, 10}, {"Tab", HOST_VK_TAB, 9},
    {"BS", HOST_VK_BACK, 8}, {"BackSpace", HOST_VK_BACK, 8}, {"Space", HOST_VK_SPACE, ' '},
    {"Del", HOST_VK_DELETE, -1}, {"Delete", HOST_VK_DELETE, -1},
    {"Insert", HOST_VK_INSERT, -1}, {"Ins", HOST_VK_INSERT, -1},
    {"Home", HOST_VK_HOME, -1}, {"End", HOST_VK_END, -1},
    {"PageUp", HOST_VK_PRIOR, -1}, {"PageDown", HOST_VK_NEXT, -1},
    {"Up", HOST_VK_UP, -1}, {"Down", HOST_VK_DOWN, -1},
    {"Left", HOST_VK_LEFT, -1}, {"Right", HOST_VK_RIGHT, -1},
    {"Help", HOST_VK_HELP, -1}, {"Print", HOST_VK_PRINT, -1},
    {"kPlus", HOST_VK_ADD, '+'}, {"kMinus", HOST_VK_SUBTRACT, '-'},
    {"kMultiply", HOST_VK_MULTIPLY, '*'}, {"kDivide", HOST_VK_DIVIDE, '/'},
    {"kEnter", HOST_VK_SEPARATOR, 13}, {"kPoint", HOST_VK_DECIMAL, '.'},
};

// Characters that the notation writes by name.
static const struct {
    const char *name;
    int ch;
} named_chars[] = {{"lt", '<'}, {"Bslash", '\\'}, {"Bar", '|'}, {"Nul", 0}};

// The key of a name inside <>, without modifiers. 1 when the name is known.
static int lookup_name(const char *name, size_t len, host_key_event *ev)
{
    for (auto &k : named_keys)
        if (strlen(k.name) == len && strncasecmp(k.name, name, len) == 0) {
            ev->vk = k.vk;
            ev->mods = 0;
            ev->ch = k.ch;
            return 1;
        }
    for (auto &k : named_chars)
        if (strlen(k.name) == len && strncasecmp(k.name, name, len) == 0) return host_char_to_key(k.ch, ev);
    if ((name[0] == 'F' || name[0] == 'f') && len >= 2 && len <= 3 && isdigit((unsigned char)name[1]) &&
        (len == 2 || isdigit((unsigned char)name[2]))) {
        int n = atoi(std::string(name + 1, len - 1).c_str());
        if (n < 1 || n > 24) return 0;
        ev->vk = HOST_VK_F1 + (unsigned)(n - 1);
        ev->mods = 0;
        ev->ch = -1;
        return 1;
    }
    if ((name[0] == 'k' || name[0] == 'K') && len == 2 && isdigit((unsigned char)name[1])) {
        ev->vk = HOST_VK_NUMPAD0 + (unsigned)(name[1] - '0');
        ev->mods = 0;
        ev->ch = name[1];
        return 1;
    }
    return 0;
}

// Adds Ctrl to the key of a character, as the keyboard would make it.
static void add_ctrl(int c, host_key_event *ev)
{
    int u = toupper(c);
    if (u >= 'A' && u <= 'Z') {
        ev->vk = (unsigned)u;
        ev->mods = (ev->mods & ~1) | 2;
        ev->ch = u & 0x1F;
        return;
    }
    switch (c) {
    case '@': ev->vk = '2'; ev->mods = 2; ev->ch = 0; return;
    case '^': ev->vk = '6'; ev->mods = 2; ev->ch = 30; return;
    case '_': ev->vk = HOST_VK_OEM_MINUS; ev->mods = 2; ev->ch = 31; return;
    case '[': ev->vk = HOST_VK_OEM_4; ev->mods = 2; ev->ch = 27; return;
    case '\\': ev->vk = HOST_VK_OEM_5; ev->mods = 2; ev->ch = 28; return;
    case ']': ev->vk = HOST_VK_OEM_6; ev->mods = 2; ev->ch = 29; return;
    default: ev->mods |= 2; ev->ch = -1; return;
    }
}

// A <> notation is at most this long (four modifiers and the longest name
// fit with room to spare): the ">" is looked for no further, so that a
// line of many "<" is read in time proportional to its length.
constexpr int KEY_NOTATION_MAX = 32;

// The ">" that ends a notation starting at p ("<"), null when none is near.
static const char *notation_end(const char *p)
{
    for (int i = 1; i < KEY_NOTATION_MAX && p[i]; i++)
        if (p[i] == '>') return p + i;
    return nullptr;
}

int host_parse_key(const char **pp, host_key_event *ev)
{
    const char *p = *pp;
    if (!*p) return 0;
    if (*p == '<') {
        const char *end = notation_end(p);
        if (end && end > p + 1) {
            const char *q = p + 1;
            int mods = 0;
            // modifiers: a letter and "-" followed by more than the ">"
            while (end - q > 2 && q[1] == '-') {
                int m = toupper((unsigned char)q[0]);
                if (m == 'S') mods |= 1;
                else if (m == 'C') mods |= 2;
                else if (m == 'M' || m == 'A') mods |= 4;
                else break;
                q += 2;
            }
            size_t len = (size_t)(end - q);
            host_key_event k;
            bool ok = false;
            if (len == 1 && mods) {
                int c = (unsigned char)*q;
                if ((mods & 1) && c >= 'a' && c <= 'z') c -= 32;
                host_char_to_key(c, &k);
                if (mods & 2) add_ctrl(c, &k);
                if (mods & 4) k.mods |= 4;
                if ((mods & 1) && !(k.mods & 2)) k.mods |= 1;
                ok = true;
            } else if (lookup_name(q, len, &k)) {
                k.mods |= mods;
                if ((mods & 2) && k.vk == HOST_VK_RETURN) k.ch = 10;
                ok = true;
            }
            if (ok) {
                *ev = k;
                *pp = end + 1;
                return 1;
            }
        }
    }
    host_char_to_key((unsigned char)*p, ev);
    *pp = p + 1;
    return 1;
}
