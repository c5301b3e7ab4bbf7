// The names of keys and their modifiers, and the tables that fold
// modifiers into keys and turn mouse button states into mouse keys.
#include "editing/keynames.h"

#include <cstring>
#include <strings.h>

#include "core/charclass.h"
#include "display/keycodes.h"
#include "display/term.h"

// Converts between key codes, their names in angle brackets and the byte triples that carry them
// in text. A code of zero or more is a plain character, a negative one packs a class byte and a
// key byte. Parsing looks up the name, maps variant keys to plain ones, folds Shift or Ctrl into a
// special key, then merges modifiers into a plain character; modifiers that cannot be folded go
// back to the caller as a mask. Naming a key runs the same tables backwards. Mouse keys have their
// own table, whose reverse lookup may also correct the shared pointer column.
int16_t pointer_col = 0;

int key_nul()
{
    // A special code rather than 0, because the parser uses 0 for "no key".
    return TERMCAP2KEY(KS_ZERO, KE_FILLER);
}

struct key_name_rec {
    int key;
    const char *name;
};

#define TC(a, b) TERMCAP2KEY((a), (b))
#define KE(k) TERMCAP2KEY(KS_EXTRA, (k))

// Order matters where a key or a name occurs twice, since both lookups take the first row that
// fits: 10 is written as "NL" though "LF" is read too, and "Tab" is read as 9, not as KE_TAB. The
// row with a null name ends the table.
static const key_name_rec key_name_table[] = {
    {' ', "Space"}, {9, "Tab"}, {10, "NL"}, {10, "NewLine"}, {10, "LineFeed"}, {10, "LF"},
    {13, "CR"}, {13, "Return"}, {13, "Enter"}, {27, "Esc"}, {CSI, "CSI"}, {'|', "Bar"},
    {'\\', "Bslash"}, {'<', "lt"},
    {TC('k', 'b'), "BS"}, {TC('k', 'b'), "BackSpace"}, {TC('k', 'D'), "Del"},
    {TC('k', 'D'), "Delete"}, {TC('k', 'u'), "Up"}, {TC('k', 'd'), "Down"},
    {TC('k', 'l'), "Left"}, {TC('k', 'r'), "Right"},
    {TC('k', '1'), "F1"}, {TC('k', '2'), "F2"}, {TC('k', '3'), "F3"}, {TC('k', '4'), "F4"},
    {TC('k', '5'), "F5"}, {TC('k', '6'), "F6"}, {TC('k', '7'), "F7"}, {TC('k', '8'), "F8"},
    {TC('k', '9'), "F9"}, {TC('k', ';'), "F10"},
    {TC('F', '1'), "F11"}, {TC('F', '2'), "F12"}, {TC('F', '3'), "F13"}, {TC('F', '4'), "F14"},
    {TC('F', '5'), "F15"}, {TC('F', '6'), "F16"}, {TC('F', '7'), "F17"}, {TC('F', '8'), "F18"},
    {TC('F', '9'), "F19"}, {TC('F', 'A'), "F20"}, {TC('F', 'B'), "F21"}, {TC('F', 'C'), "F22"},
    {TC('F', 'D'), "F23"}, {TC('F', 'E'), "F24"}, {TC('F', 'F'), "F25"}, {TC('F', 'G'), "F26"},
    {TC('F', 'H'), "F27"}, {TC('F', 'I'), "F28"}, {TC('F', 'J'), "F29"}, {TC('F', 'K'), "F30"},
    {TC('F', 'L'), "F31"}, {TC('F', 'M'), "F32"}, {TC('F', 'N'), "F33"}, {TC('F', 'O'), "F34"},
    {TC('F', 'P'), "F35"}, {TC('F', 'Q'), "F36"}, {TC('F', 'R'), "F37"},
    {TC('%', '1'), "Help"}, {TC('&', '8'), "Undo"}, {TC('k', 'I'), "Insert"},
    {TC('k', 'I'), "Ins"}, {TC('k', 'h'), "Home"}, {TC('K', '1'), "kHome"},
    {TC('@', '7'), "End"}, {TC('K', '4'), "kEnd"}, {TC('k', 'P'), "PageUp"},
    {TC('k', 'N'), "PageDown"}, {TC('K', '3'), "kPageUp"}, {TC('K', '5'), "kPageDown"},
    {TC('K', '6'), "kPlus"}, {TC('K', '7'), "kMinus"}, {TC('K', '8'), "kDivide"},
    {TC('K', '9'), "kMultiply"}, {TC('K', 'A'), "kEnter"}, {TC('K', 'B'), "kPoint"},
    {TC('K', 'C'), "k0"}, {TC('K', 'D'), "k1"}, {TC('K', 'E'), "k2"}, {TC('K', 'F'), "k3"},
    {TC('K', 'G'), "k4"}, {TC('K', 'H'), "k5"}, {TC('K', 'I'), "k6"}, {TC('K', 'J'), "k7"},
    {TC('K', 'K'), "k8"}, {TC('K', 'L'), "k9"},
    {KE(KE_TAB), "Tab"}, {KE(KE_CSI), "xCSI"}, {KE(KE_KDEL), "kDel"},
    {KE(KE_XUP), "xUp"}, {KE(KE_XDOWN), "xDown"}, {KE(KE_XLEFT), "xLeft"},
    {KE(KE_XRIGHT), "xRight"}, {KE(KE_XF1), "xF1"}, {KE(KE_XF2), "xF2"}, {KE(KE_XF3), "xF3"},
    {KE(KE_XF4), "xF4"}, {KE(KE_KINS), "kInsert"}, {KE(KE_XHOME), "xHome"},
    {KE(KE_ZHOME), "zHome"}, {KE(KE_XEND), "xEnd"}, {KE(KE_ZEND), "zEnd"},
    {KE(KE_LEFTMOUSE), "LeftMouse"}, {KE(KE_LEFTMOUSE_NM), "LeftMouseNM"},
    {KE(KE_LEFTDRAG), "LeftDrag"}, {KE(KE_LEFTRELEASE), "LeftRelease"},
    {KE(KE_LEFTRELEASE_NM), "LeftReleaseNM"}, {KE(KE_MIDDLEMOUSE), "MiddleMouse"},
    {KE(KE_MIDDLEDRAG), "MiddleDrag"}, {KE(KE_MIDDLERELEASE), "MiddleRelease"},
    {KE(KE_RIGHTMOUSE), "RightMouse"}, {KE(KE_RIGHTDRAG), "RightDrag"},
    {KE(KE_RIGHTRELEASE), "RightRelease"}, {KE(KE_MOUSEDOWN), "MouseDown"},
    {KE(KE_MOUSEUP), "MouseUp"}, {KE(KE_X1MOUSE), "X1Mouse"}, {KE(KE_X1DRAG), "X1Drag"},
    {KE(KE_X1RELEASE), "X1Release"}, {KE(KE_X2MOUSE), "X2Mouse"}, {KE(KE_X2DRAG), "X2Drag"},
    {KE(KE_X2RELEASE), "X2Release"}, {KE(KE_DROP), "Drop"}, {KE(KE_SNR), "SNR"},
    {KE(KE_PLUG), "Plug"},
    {TC(KS_MOUSE, KE_FILLER), "Mouse"}, {TC(KS_NETTERM_MOUSE, KE_FILLER), "NetMouse"},
    {TC(KS_DEC_MOUSE, KE_FILLER), "DecMouse"}, {TC(0xF3, KE_FILLER), "JsbMouse"},
    {TC(0xF1, KE_FILLER), "PtermMouse"},
    {TC(KS_ZERO, KE_FILLER), "Nul"},
    {0, nullptr},
};
// The extra row is the terminator; adding a name means raising KEY_NAME_ROWS as well.
static_assert(sizeof key_name_table / sizeof key_name_table[0] == KEY_NAME_ROWS + 1);

// A modifier is present when the bits under test_mask equal mask. For the single modifiers both
// are the same; the click counts share one field, so they must be compared as a value and not bit
// by bit.
static const struct {
    int test_mask;
    int mask;
    char letter;
} key_modifier_table[] = {
    {MOD_MASK_ALT, MOD_MASK_ALT, 'M'},
    {MOD_MASK_T, MOD_MASK_T, 'T'},
    {MOD_MASK_CTRL, MOD_MASK_CTRL, 'C'},
    {MOD_MASK_SHIFT, MOD_MASK_SHIFT, 'S'},
    {MOD_MASK_MULTI_CLICK, MOD_MASK_2CLICK, '2'},
    {MOD_MASK_MULTI_CLICK, MOD_MASK_3CLICK, '3'},
    {MOD_MASK_MULTI_CLICK, MOD_MASK_4CLICK, '4'},
    {MOD_MASK_ALT, MOD_MASK_ALT, 'A'},
    {0, 0, 0},
};

// Rows: modifier bit, modified key (class, key byte), base key.
struct shifted_key_rec {
    int mod;
    char_u m0, m1, b0, b1;
};

#define SH(m0, m1, b0, b1) {MOD_MASK_SHIFT, (char_u)(m0), (char_u)(m1), (char_u)(b0), (char_u)(b1)}
#define CT(m0, m1, b0, b1) {MOD_MASK_CTRL, (char_u)(m0), (char_u)(m1), (char_u)(b0), (char_u)(b1)}
// Shifted function keys are numbered upwards from KE_S_F1, with n one less than the number of the
// key: n = 9 is shifted F10, whose base is 'k' ';'.
#define SHF(n, b0, b1) SH(KS_EXTRA, KE_S_F1 + (n), b0, b1)

// Read from base to modified key when parsing and the other way when naming. End, Home, Left and
// Right have a Shift row before their Ctrl row, so with both modifiers set Shift is folded and
// Ctrl stays in the mask. A mod of 0 ends the table.
static const shifted_key_rec shifted_key_table[] = {
    SH('&', '9', '@', '1'), SH('&', '0', '@', '2'), SH('*', '1', '@', '4'),
    SH('*', '2', '@', '5'), SH('*', '3', '@', '6'), SH('*', '4', 'k', 'D'),
    SH('*', '5', 'k', 'L'), SH('*', '7', '@', '7'), CT(KS_EXTRA, KE_C_END, '@', '7'),
    SH('*', '9', '@', '9'), SH('*', '0', '@', '0'), SH('#', '1', '%', '1'),
    SH('#', '2', 'k', 'h'), CT(KS_EXTRA, KE_C_HOME, 'k', 'h'), SH('#', '3', 'k', 'I'),
    SH('#', '4', 'k', 'l'), CT(KS_EXTRA, KE_C_LEFT, 'k', 'l'), SH('%', 'a', '%', '3'),
    SH('%', 'b', '%', '4'), SH('%', 'c', '%', '5'), SH('%', 'd', '%', '7'),
    SH('%', 'e', '%', '8'), SH('%', 'f', '%', '9'), SH('%', 'g', '%', '0'),
    SH('%', 'h', '&', '3'), SH('%', 'i', 'k', 'r'), CT(KS_EXTRA, KE_C_RIGHT, 'k', 'r'),
    SH('%', 'j', '&', '5'), SH('!', '1', '&', '6'), SH('!', '2', '&', '7'),
    SH('!', '3', '&', '8'),
    SH(KS_EXTRA, KE_S_UP, 'k', 'u'), SH(KS_EXTRA, KE_S_DOWN, 'k', 'd'),
    SH(KS_EXTRA, KE_S_XF1, KS_EXTRA, KE_XF1), SH(KS_EXTRA, KE_S_XF1 + 1, KS_EXTRA, KE_XF2),
    SH(KS_EXTRA, KE_S_XF1 + 2, KS_EXTRA, KE_XF3), SH(KS_EXTRA, KE_S_XF1 + 3, KS_EXTRA, KE_XF4),
    SHF(0, 'k', '1'), SHF(1, 'k', '2'), SHF(2, 'k', '3'), SHF(3, 'k', '4'), SHF(4, 'k', '5'),
    SHF(5, 'k', '6'), SHF(6, 'k', '7'), SHF(7, 'k', '8'), SHF(8, 'k', '9'), SHF(9, 'k', ';'),
    SHF(10, 'F', '1'), SHF(11, 'F', '2'), SHF(12, 'F', '3'), SHF(13, 'F', '4'),
    SHF(14, 'F', '5'), SHF(15, 'F', '6'), SHF(16, 'F', '7'), SHF(17, 'F', '8'),
    SHF(18, 'F', '9'), SHF(19, 'F', 'A'), SHF(20, 'F', 'B'), SHF(21, 'F', 'C'),
    SHF(22, 'F', 'D'), SHF(23, 'F', 'E'), SHF(24, 'F', 'F'), SHF(25, 'F', 'G'),
    SHF(26, 'F', 'H'), SHF(27, 'F', 'I'), SHF(28, 'F', 'J'), SHF(29, 'F', 'K'),
    SHF(30, 'F', 'L'), SHF(31, 'F', 'M'), SHF(32, 'F', 'N'), SHF(33, 'F', 'O'),
    SHF(34, 'F', 'P'), SHF(35, 'F', 'Q'), SHF(36, 'F', 'R'),
    SH('k', 'B', KS_EXTRA, KE_TAB),
    {0, 0, 0, 0, 0},
};

// Searched by key and by button state. The plain left click and release stand before their NM
// twins, which have the same state, so a search by state finds the plain key first.
static const struct {
    int key, button, is_click, is_drag;
} key_mouse_table[] = {
    {KE_LEFTMOUSE, 0, 1, 0}, {KE_LEFTMOUSE_NM, 0, 1, 0}, {KE_LEFTDRAG, 0, 0, 1},
    {KE_LEFTRELEASE, 0, 0, 0}, {KE_LEFTRELEASE_NM, 0, 0, 0},
    {KE_MIDDLEMOUSE, 1, 1, 0}, {KE_MIDDLEDRAG, 1, 0, 1}, {KE_MIDDLERELEASE, 1, 0, 0},
    {KE_RIGHTMOUSE, 2, 1, 0}, {KE_RIGHTDRAG, 2, 0, 1}, {KE_RIGHTRELEASE, 2, 0, 0},
    {KE_X1MOUSE, 0x300, 1, 0}, {KE_X1DRAG, 0x300, 0, 1}, {KE_X1RELEASE, 0x300, 0, 0},
    {KE_X2MOUSE, 0x400, 1, 0}, {KE_X2DRAG, 0x400, 0, 1}, {KE_X2RELEASE, 0x400, 0, 0},
    {KE_IGNORE, 3, 0, 1}, {KE_IGNORE, 3, 0, 0},
    {0, 0, 0, 0},
};

// Overwritten by the next key_name_string call. The longest result takes 26 bytes: "<", five
// modifiers of two bytes, a name of 13, ">" and the NUL.
static char_u key_name_buffer[40];

int key_modifier_from_letter(int c)
{
    // The table holds capitals, so <c-x> and <C-x> mean the same. Both 'M' and 'A' give Alt; an
    // unknown letter gives 0, which makes the parser refuse the name.
    if (c >= 'a' && c <= 'z')
        c -= 'a' - 'A';
    for (int i = 0; key_modifier_table[i].test_mask != 0; ++i)
        if (key_modifier_table[i].letter == c)
            return key_modifier_table[i].mask;
    return 0;
}

static int is_ascii_letter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int key_canonical_code(int key)
{
    // Plain characters, 0 for "no key" among them, and keys of other classes have no variants to
    // map.
    if (key >= 0 || KEY2TERMCAP0(key) != KS_EXTRA)
        return key;
    switch (KEY2TERMCAP1(key)) {
    case KE_XF1: return TERMCAP2KEY('k', '1');
    case KE_XF2: return TERMCAP2KEY('k', '2');
    case KE_XF3: return TERMCAP2KEY('k', '3');
    case KE_XF4: return TERMCAP2KEY('k', '4');
    case KE_S_XF1: return TERMCAP2KEY(KS_EXTRA, KE_S_F1);
    case KE_S_XF1 + 1: return TERMCAP2KEY(KS_EXTRA, KE_S_F1 + 1);
    case KE_S_XF1 + 2: return TERMCAP2KEY(KS_EXTRA, KE_S_F1 + 2);
    case KE_S_XF1 + 3: return TERMCAP2KEY(KS_EXTRA, KE_S_F1 + 3);
    case KE_XUP: return TERMCAP2KEY('k', 'u');
    case KE_XDOWN: return TERMCAP2KEY('k', 'd');
    case KE_XLEFT: return TERMCAP2KEY('k', 'l');
    case KE_XRIGHT: return TERMCAP2KEY('k', 'r');
    case KE_XHOME:
    case KE_ZHOME: return TERMCAP2KEY('k', 'h');
    case KE_XEND:
    case KE_ZEND: return TERMCAP2KEY('@', '7');
    default: return key;
    }
}

// Folds Shift or Ctrl into a special key that has such a form.
int key_apply_modifiers(int key, int *modifiers)
{
    if (!(*modifiers & (MOD_MASK_SHIFT | MOD_MASK_CTRL | MOD_MASK_ALT)))
        return key;
    // Tab is a plain character and would leave at the next test, so its shifted form is handled
    // before the table.
    if (key == 9 && (*modifiers & MOD_MASK_SHIFT)) {
        *modifiers &= ~MOD_MASK_SHIFT;
        return TERMCAP2KEY('k', 'B');
    }
    if (key >= 0)
        return key;
    int k0 = KEY2TERMCAP0(key), k1 = KEY2TERMCAP1(key);
    // Folds at most one modifier: Up with Shift and Ctrl becomes shifted Up with Ctrl left in the
    // mask. No row has Alt, so Alt stays with a special key.
    for (int i = 0; shifted_key_table[i].mod != 0; ++i) {
        const shifted_key_rec &r = shifted_key_table[i];
        if (r.b0 == k0 && r.b1 == k1 && (*modifiers & r.mod)) {
            *modifiers &= ~r.mod;
            return TERMCAP2KEY(r.m0, r.m1);
        }
    }
    return key;
}

// Expects a plain character. Each modifier that is merged is cleared from the mask, the others
// stay: Shift with '1' changes nothing. The order counts: with Ctrl and Alt, 'a' becomes 'A', then
// 1, then 0x81; setting the high bit first would take it out of the range Ctrl accepts.
int key_merge_modifiers(int c, int *modifiers)
{
    if ((*modifiers & MOD_MASK_SHIFT) && is_ascii_letter(c) && c < 127) {
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        *modifiers &= ~MOD_MASK_SHIFT;
    }
    if ((*modifiers & MOD_MASK_CTRL) && ((c >= '?' && c <= '_') || is_ascii_letter(c))) {
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        *modifiers &= ~MOD_MASK_CTRL;
        // Flipping 0x40 turns 'A' (0x41) into 1 and '?' (0x3f) into 127. '@' would give 0, which
        // means "no key", so it becomes the typed NUL.
        c = c == '@' ? key_nul() : (c ^ 0x40);
    }
    // The NUL code made above is negative and must not get the high bit; Alt then remains in the
    // mask.
    if ((*modifiers & MOD_MASK_ALT) && c >= 0 && c < 0x80) {
        c |= 0x80;
        *modifiers &= ~MOD_MASK_ALT;
    }
    return c;
}

int key_name_table_index(int key)
{
    for (int i = 0; key_name_table[i].name != nullptr; ++i)
        if (key_name_table[i].key == key)
            return i;
    return -1;
}

const char_u *key_name_by_index(int idx)
{
    // The terminator row is out of range too, so a caller can count up from 0 until it gets null.
    if (idx < 0 || idx >= KEY_NAME_ROWS)
        return nullptr;
    return (const char_u *)key_name_table[idx].name;
}

// The key of a name (without "<"), ending at the first character that is
// not an identifier character; 0 when none.
int key_code_for_name(const char_u *name)
{
    // Tested first, as the two bytes after "t_" need not be identifier characters. A code the
    // terminal does not know gives 0, without a try at the table.
    if (name[0] == 't' && name[1] == '_' && name[2] != 0 && name[3] != 0) {
        char_u tc[3] = {name[2], name[3], 0};
        if (term_code_known(0, tc))
            return TERMCAP2KEY(name[2], name[3]);
        return 0;
    }
    int len = 0;
    while (name[len] != 0 && char_is_ident(name[len]))
        ++len;
    for (int i = 0; key_name_table[i].name != nullptr; ++i) {
        const char *tn = key_name_table[i].name;
        // Comparing lengths first keeps "F1" from matching the start of "F12".
        if ((int)strlen(tn) != len)
            continue;
        int j = 0;
        for (; j < len; ++j) {
            int a = name[j], b = (unsigned char)tn[j];
            // Only ASCII letters are folded, so the result does not depend on the locale.
            if (a >= 'A' && a <= 'Z')
                a += 'a' - 'A';
            if (b >= 'A' && b <= 'Z')
                b += 'a' - 'A';
            if (a != b)
                break;
        }
        if (j == len)
            return key_name_table[i].key;
    }
    return 0;
}

// Reads a number of <char-N>: decimal, hexadecimal (0x) or octal (0).
static int read_char_number(const char_u *p, const char_u **end)
{
    long n = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        while (1) {
            int c = *p, v;
            if (c >= '0' && c <= '9') v = c - '0';
            else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
            else break;
            n = n * 16 + v;
            // Held after every digit, so that a long row of digits cannot overflow n; once at the
            // limit it stays there.
            if (n > 0xffff) n = 0xffff;
            ++p;
        }
    } else if (p[0] == '0') {
        // An 8 or 9 ends an octal number: <char-0101> is 65, but <char-08> stops before the 8 and
        // the caller refuses it.
        while (*p >= '0' && *p <= '7') {
            n = n * 8 + (*p++ - '0');
            if (n > 0xffff) n = 0xffff;
        }
    } else {
        while (*p >= '0' && *p <= '9') {
            n = n * 10 + (*p++ - '0');
            if (n > 0xffff) n = 0xffff;
        }
    }
    *end = p;
    return (int)n;
}

// Parses a key name at *srcp ("<"...">"); returns the key (0 when the text
// is no key name, with nothing changed) and its remaining modifiers.
int key_parse_name(int prefer_keycodes, int *modifiers, const char_u **srcp)
{
    const char_u *src = *srcp;
    if (src[0] != '<')
        return 0;
    // Starts at the "<", so that without any dash the name begins right after it and the modifier
    // loop below has nothing to read.
    const char_u *last_dash = src;
    const char_u *bp = src + 1;
    for (; *bp == '-' || char_is_ident(*bp); ++bp) {
        if (*bp == '-') {
            last_dash = bp;
            // Steps over the character after the dash, which may be a ">" or "-" that would
            // otherwise end the scan or count as another dash.
            if (bp[1] != 0 && bp[2] == '>')
                ++bp;   // <C->> and <M-<>
        }
        if (bp[0] == 't' && bp[1] == '_' && bp[2] && bp[3])
            bp += 3;    // t_xx may hold any characters
    }
    if (*bp != '>')
        return 0;
    const char_u *end = bp;

    int mods = 0, key = 0;
    const char_u *name = last_dash + 1;
    // Taken only directly after the "<". In <C-char-65> the letters before the last dash are read
    // as modifiers, and 'h' is none, so the text is refused.
    if ((src[1] == 'c' || src[1] == 'C') && strncasecmp((const char *)src + 1, "char-", 5) == 0
        && src[6] >= '0' && src[6] <= '9') {
        const char_u *e;
        key = read_char_number(src + 6, &e);
        if (*e != '>')
            return 0;
        *modifiers = 0;
        *srcp = e + 1;
        return key;
    }
    // Dashes are skipped wherever they stand, so <CS-F4> is read like <C-S-F4>.
    for (const char_u *p = src + 1; p < last_dash; ++p) {
        if (*p == '-')
            continue;
        int m = key_modifier_from_letter(*p);
        if (m == 0)
            return 0;
        mods |= m;
    }
    // A single character is a key only behind a modifier: <C-x> is one, <x> goes to the table, is
    // not found there and remains ordinary text.
    if (mods != 0 && name + 1 == end) {
        key = *name;
    } else {
        key = key_code_for_name(name);
        // The name must reach the ">".
        if (key != 0) {
            const char_u *q = name;
            // A nonzero key assures that the four bytes of t_xx are there. Without this check
            // <t_k1x> would pass as <t_k1>.
            if (q[0] == 't' && q[1] == '_')
                q += 4;
            else
                while (char_is_ident(*q))
                    ++q;
            if (q != end)
                key = 0;
        }
        key = key_canonical_code(key);
    }
    if (key == 0)
        return 0;
    // Must come before the change to 8 and 127 below: <S-Del> becomes the shifted key here, while
    // Del turned into 127 first could no longer take Shift.
    key = key_apply_modifiers(key, &mods);
    if (!prefer_keycodes) {
        if (key == TERMCAP2KEY('k', 'b'))
            key = 8;
        else if (key == TERMCAP2KEY('k', 'D') || key == TERMCAP2KEY(KS_EXTRA, KE_KDEL))
            key = 127;
    }
    if (key >= 0)
        key = key_merge_modifiers(key, &mods);
    *modifiers = mods;
    *srcp = end + 1;
    return key;
}

// Writes the bytes of the key name at *srcp into dst: the modifier prefix,
// then the special key or the byte. Returns the count, 0 for no key name.
int key_translate_name(int escape, char_u *dst, const char_u **srcp)
{
    // dst needs room for six bytes, a modifier triple and a key triple; no NUL is added. Keycodes
    // are preferred, so <BS> is written as its special key and not as byte 8.
    int mods = 0;
    int key = key_parse_name(1, &mods, srcp);
    if (key == 0)
        return 0;
    int n = 0;
    if (mods != 0) {
        dst[n++] = K_SPECIAL;
        dst[n++] = KS_MODIFIER;
        dst[n++] = (char_u)mods;
    }
    if (key < 0) {
        dst[n++] = K_SPECIAL;
        dst[n++] = (char_u)KEY2TERMCAP0(key);
        dst[n++] = (char_u)KEY2TERMCAP1(key);
    } else if (escape && key == K_SPECIAL) {
        // A bare K_SPECIAL byte would be taken for the start of a triple when the text is read
        // back.
        dst[n++] = K_SPECIAL;
        dst[n++] = KS_SPECIAL;
        dst[n++] = KE_FILLER;
    } else if (escape && key == CSI) {
        dst[n++] = K_SPECIAL;
        dst[n++] = KS_EXTRA;
        dst[n++] = KE_CSI;
    } else {
        dst[n++] = (char_u)key;
    }
    return n;
}

// The key the bytes from p begin with, its modifiers and the byte after it
// (see the header).
const char_u *key_bytes_decode(const char_u *p, const char_u *end, int *key, int *mods)
{
    *mods = 0;
    // The caller must pass at least one byte, as the last step reads *p unchecked.
    if (end - p >= 3 && p[0] == K_SPECIAL && p[1] == KS_MODIFIER) {
        *mods = p[2];
        p += 3;
        if (p == end) {
            *key = 0;
            return p;
        }
    }
    // A K_SPECIAL with fewer than two bytes after it is returned as a plain byte.
    if (end - p >= 3 && p[0] == K_SPECIAL) {
        *key = TERMCAP2KEY(p[1], p[2]);
        return p + 3;
    }
    *key = *p;
    return p + 1;
}

// The name of a key with modifiers, "<...>", in a static buffer.
char_u *key_name_string(int key, int modifiers)
{
    int n = 0;
    key_name_buffer[n++] = '<';
    // This class carries a plain character in its key byte; unpacked, it is named like any other
    // character.
    if (key < 0 && KEY2TERMCAP0(key) == KS_KEY)
        key = KEY2TERMCAP1(key);
    if (key < 0) {
        int k0 = KEY2TERMCAP0(key), k1 = KEY2TERMCAP1(key);
        // Splits a modified key into its base and modifier, so '#' '4' is written as <S-Left>.
        for (int i = 0; shifted_key_table[i].mod != 0; ++i) {
            const shifted_key_rec &r = shifted_key_table[i];
            if (r.m0 == k0 && r.m1 == k1) {
                modifiers |= r.mod;
                key = TERMCAP2KEY(r.b0, r.b1);
                break;
            }
        }
    } else {
        // Keys with a name of their own are left whole. An unprintable 0x81 loses its high bit to
        // Alt, then 1 becomes 'A' with Ctrl, giving <M-C-A>. 0xA0 is split even when printable, as
        // it would look like a space.
        if (key_name_table_index(key) < 0 && (!char_is_printable(key) || key == (' ' | 0x80))
            && (key & 0x80)) {
            key &= 0x7f;
            modifiers |= MOD_MASK_ALT;
        }
        if (key_name_table_index(key) < 0 && !char_is_printable(key) && key < 32) {
            key += '@';
            modifiers |= MOD_MASK_CTRL;
        }
    }
    // Stops at the 'A' row, so Alt is written once, as "M-". That row must stay in the table: the
    // loop has no other end.
    for (int i = 0; key_modifier_table[i].letter != 'A'; ++i) {
        if ((modifiers & key_modifier_table[i].test_mask) == key_modifier_table[i].mask) {
            key_name_buffer[n++] = (char_u)key_modifier_table[i].letter;
            key_name_buffer[n++] = '-';
        }
    }
    int idx = key_name_table_index(key);
    if (idx >= 0) {
        const char *nm = key_name_table[idx].name;
        size_t l = strlen(nm);
        memcpy(key_name_buffer + n, nm, l);
        n += (int)l;
    } else if (key < 0) {
        // A special key without a name gets the t_xx form, which the parser reads back if the
        // terminal knows the code.
        key_name_buffer[n++] = 't';
        key_name_buffer[n++] = '_';
        key_name_buffer[n++] = (char_u)KEY2TERMCAP0(key);
        key_name_buffer[n++] = (char_u)KEY2TERMCAP1(key);
    } else if (char_is_printable(key)) {
        key_name_buffer[n++] = (char_u)key;
    } else {
        // Printable form of the remaining byte.
        if (key < 32 || key == 127) {
            // Control characters got a name or Ctrl above, so what arrives here is 127, shown as
            // "^?".
            key_name_buffer[n++] = '^';
            key_name_buffer[n++] = (char_u)(key ^ 0x40);
        } else {
            key_name_buffer[n++] = (char_u)key;
        }
    }
    key_name_buffer[n++] = '>';
    key_name_buffer[n] = 0;
    return key_name_buffer;
}

// The button of a class-253 mouse key, with its click and drag values;
// 0 when the key is not a mouse key.
int key_mouse_button(int code, int *is_click, int *is_drag)
{
    // The left button is 0 as well, and without a match the two outputs are not written.
    for (int i = 0; key_mouse_table[i].key != 0; ++i)
        if (key_mouse_table[i].key == code) {
            *is_click = key_mouse_table[i].is_click;
            *is_drag = key_mouse_table[i].is_drag;
            return key_mouse_table[i].button;
        }
    return 0;
}

// The mouse key of a button state; the ignore key when none matches.
int key_mouse_from_button(int button, int is_click, int is_drag)
{
    for (int i = 0; key_mouse_table[i].key != 0; ++i) {
        if (key_mouse_table[i].button != button || key_mouse_table[i].is_click != is_click
            || key_mouse_table[i].is_drag != is_drag)
            continue;
        int key = key_mouse_table[i].key;
        // A column out of range marks a left click or release as the NM kind: 10012 becomes column
        // 12, a negative one becomes 0. The column is corrected in place, so a second call for the
        // same event would return the plain key.
        if (pointer_col < 0 || pointer_col > 10000) {
            pointer_col = (int16_t)(pointer_col < 0 ? 0 : pointer_col - 10000);
            if (key == KE_LEFTMOUSE)
                key = KE_LEFTMOUSE_NM;
            else if (key == KE_LEFTRELEASE)
                key = KE_LEFTRELEASE_NM;
        }
        return key;
    }
    return KE_IGNORE;
}
