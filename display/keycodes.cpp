// The table of terminal key codes, their recognition in input (replacing
// each by the special-key form), the payloads of GUI mouse and menu events,
// the <Key> notation both ways and the key-code listing of ":set".
#include "display/keycodes.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/termout.h"
#include "editing/keynames.h"
#include "editing/typeahead.h"
#include "platform/gui.h"
#include "script/eval.h"
#include "script/scriptid.h"
#include "syntax/highlight.h"

keycodes_state_rec keycodes_state;

// Frees what the state owns, then gives every member its start-up value.
void keycodes_state_reset(void)
{
    term_key_codes_free();
    keycodes_state = keycodes_state_rec{};
}

static constexpr int MOUSE_POS_OFFSET = 4257;   // GUI positions: a * 128 + b - 4257
static constexpr int LEADER_MAX = 48;

// ---- the table -----------------------------------------------------------

static int name_cmp(const char_u *a, const char_u *b)
{
    if (a[0] != b[0])
        return a[0] - b[0];
    return a[1] - b[1];
}

// The modifier length of a code: the part before ";*x" or before "O*x".
static int modifier_length(const char_u *code, int len)
{
    if (len > 4 && code[len - 3] == ';' && code[len - 2] == '*')
        return len - 3;
    if (len > 3 && (code[len - 3] == 'O' || code[len - 3] == 207) && code[len - 2] == '*')
        return len - 2;
    return 0;
}

// Adds (or, for a null or empty code, removes) the key code of a name.
void term_add_key_code(int use_8bit, const char_u *code, const char_u *name)
{
    if (code == nullptr || *code == 0) {
        term_del_key_code(name);
        return;
    }
    char_u *s = str_dup(code);
    if (s == nullptr)
        return;
    if (use_8bit && s[0] == 27 && (s[1] == '[' || s[1] == ']' || s[1] == 'O')) {
        s[0] = s[1] == '[' ? 155 : s[1] == ']' ? 157 : 143;
        memmove(s + 1, s + 2, strlen((const char *)s + 2) + 1);
    }
    if (keycodes_state.term_key_code_count == keycodes_state.term_key_code_room) {
        int room = keycodes_state.term_key_code_room + TERM_KEY_CODES_GROW;
        key_code_rec *n = (key_code_rec *)mem_alloc((uint32_t)room * sizeof(key_code_rec));
        if (n == nullptr) {
            mem_free(s);
            return;
        }
        if (keycodes_state.term_key_codes != nullptr) {
            memcpy(n, keycodes_state.term_key_codes, (size_t)keycodes_state.term_key_code_count * sizeof(key_code_rec));
            mem_free(keycodes_state.term_key_codes);
        }
        keycodes_state.term_key_codes = n;
        keycodes_state.term_key_code_room = (int16_t)room;
    }
    int i = 0;
    for (; i < keycodes_state.term_key_code_count; ++i) {
        int c = name_cmp(keycodes_state.term_key_codes[i].name, name);
        if (c == 0) {
            mem_free(keycodes_state.term_key_codes[i].code);
            break;
        }
        if (c > 0) {
            memmove(keycodes_state.term_key_codes + i + 1, keycodes_state.term_key_codes + i,
                    (size_t)(keycodes_state.term_key_code_count - i) * sizeof(key_code_rec));
            ++keycodes_state.term_key_code_count;
            break;
        }
    }
    if (i == keycodes_state.term_key_code_count)
        ++keycodes_state.term_key_code_count;
    key_code_rec *k = &keycodes_state.term_key_codes[i];
    k->name[0] = name[0];
    k->name[1] = name[1];
    k->code = s;
    k->len = (int16_t)strlen((const char *)s);
    k->modlen = (int16_t)modifier_length(s, k->len);
    keycodes_state.term_key_codes_changed = 1;
}

void term_del_key_code_at(int idx)
{
    mem_free(keycodes_state.term_key_codes[idx].code);
    --keycodes_state.term_key_code_count;
    memmove(keycodes_state.term_key_codes + idx, keycodes_state.term_key_codes + idx + 1,
            (size_t)(keycodes_state.term_key_code_count - idx) * sizeof(key_code_rec));
    keycodes_state.term_key_codes_changed = 1;
}

void term_del_key_code(const char_u *name)
{
    for (int i = 0; i < keycodes_state.term_key_code_count; ++i)
        if (name_cmp(keycodes_state.term_key_codes[i].name, name) == 0) {
            term_del_key_code_at(i);
            return;
        }
}

char_u *term_find_code_by_name(const char_u *name)
{
    for (int i = 0; i < keycodes_state.term_key_code_count; ++i)
        if (name_cmp(keycodes_state.term_key_codes[i].name, name) == 0)
            return keycodes_state.term_key_codes[i].code;
    return nullptr;
}

key_code_rec *term_key_code_at(int idx)
{
    if (idx < 0 || idx >= keycodes_state.term_key_code_count)
        return nullptr;
    return &keycodes_state.term_key_codes[idx];
}

void term_key_codes_free()
{
    for (int i = 0; i < keycodes_state.term_key_code_count; ++i)
        mem_free(keycodes_state.term_key_codes[i].code);
    mem_free(keycodes_state.term_key_codes);
    keycodes_state.term_key_codes = nullptr;
    keycodes_state.term_key_code_count = keycodes_state.term_key_code_room = 0;
    keycodes_state.term_key_codes_changed = 1;
}

static void rebuild_first_bytes()
{
    int n = 0;
    if (gui_state.in_use)
        keycodes_state.term_key_first_bytes[n++] = CSI;
    for (int i = 0; i < keycodes_state.term_key_code_count && n < 256; ++i) {
        char_u c = keycodes_state.term_key_codes[i].code[0];
        if (memchr(keycodes_state.term_key_first_bytes, c, (size_t)n) == nullptr)
            keycodes_state.term_key_first_bytes[n++] = c;
    }
    keycodes_state.term_key_first_bytes[n] = 0;
    keycodes_state.term_key_codes_changed = 0;
}

// ---- payloads --------------------------------------------------------------

// Reads count escaped values into dest; returns the bytes used, -1 when the
// text ends first.
int term_get_escaped_bytes(int count, char_u *dest, const char_u *text)
{
    return term_get_escaped_bytes_len(count, dest, text, -1);
}

int term_get_escaped_bytes_len(int count, char_u *dest, const char_u *text, int len)
{
    int i = 0;
    for (int n = 0; n < count; ++n) {
        if (len >= 0 ? i >= len : text[i] == 0)
            return -1;
        char_u c = text[i++];
        if (c == K_SPECIAL) {
            if (len >= 0 ? i + 1 >= len : (text[i] == 0 || text[i + 1] == 0))
                return -1;
            c = text[i] == KS_ZERO ? 0 : K_SPECIAL;
            i += 2;
        } else if (c == CSI && (len >= 0 ? i + 1 < len : text[i] != 0) && text[i] == KS_EXTRA
                   && text[i + 1] == KE_CSI) {
            i += 2;
        }
        dest[n] = c;
    }
    return i;
}

int term_get_long_bytes(const char_u *text, uint32_t *result)
{
    char_u b[4];
    int n = term_get_escaped_bytes(4, b, text);
    if (n < 0)
        return -1;
    *result = ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
    return n;
}

void int_to_bytes_be(uint32_t n, char_u *out)
{
    out[0] = (char_u)(n >> 24);
    out[1] = (char_u)(n >> 16);
    out[2] = (char_u)(n >> 8);
    out[3] = (char_u)n;
}

// ---- recognition ---------------------------------------------------------

static int read_decimal(const char_u *p, int len, int *i, int *val)
{
    int v = 0, any = 0;
    while (*i < len && p[*i] >= '0' && p[*i] <= '9') {
        v = v * 10 + (p[*i] - '0');
        if (v > 1000000)
            v = 1000000;
        ++*i;
        any = 1;
    }
    *val = v;
    return any;
}

// Turns a decoded mouse button byte into a mouse key byte (class 253) and
// modifiers, keeping the press state between calls.
static int mouse_key_from_byte(int mouse_code, int *modifiers)
{
    int button = mouse_code & 3;
    int is_drag = 0, is_click = 0;
    if (button == 3) {
        if ((mouse_code & 0x43) == 0x43)
            is_drag = 1;
    } else {
        is_click = 1;
        keycodes_state.term_mouse_click_count = (int16_t)(((mouse_code & 0xc0) >> 6) + 1);
        keycodes_state.term_mouse_last_flags = (int16_t)mouse_code;
    }
    int use_button;
    if (is_click) {
        use_button = button;
        keycodes_state.term_mouse_last_button = (int16_t)button;
    } else {
        use_button = keycodes_state.term_mouse_last_button;
        if (!is_drag)
            keycodes_state.term_mouse_last_button = 3;
    }
    int mods = 0;
    if (keycodes_state.term_mouse_last_flags & 4)
        mods |= MOD_MASK_SHIFT;
    if (keycodes_state.term_mouse_last_flags & 16)
        mods |= MOD_MASK_CTRL;
    if (keycodes_state.term_mouse_last_flags & 8)
        mods |= MOD_MASK_ALT;
    if (keycodes_state.term_mouse_click_count == 2)
        mods |= MOD_MASK_2CLICK;
    else if (keycodes_state.term_mouse_click_count == 3)
        mods |= MOD_MASK_3CLICK;
    else if (keycodes_state.term_mouse_click_count == 4)
        mods |= MOD_MASK_4CLICK;
    *modifiers = mods;
    pointer_col = keycodes_state.mouse_col;
    int key = key_mouse_from_button(use_button, is_click, is_drag);
    keycodes_state.mouse_col = pointer_col;
    return key;
}

// Replaces slen bytes at tp + offset by the len bytes of repl. Returns the
// new total length, or 0 when the replacement does not fit.
static int replace_bytes(char_u *tp, int *total, int room, int offset, int slen,
                         const char_u *repl, int len, int in_typeahead)
{
    int diff = len - slen;
    if (in_typeahead) {
        if (diff < 0) {
            typeahead_delete(-diff, offset);
        } else if (diff > 0) {
            char_u tmp[8];
            memset(tmp, 'x', (size_t)diff);
            tmp[diff] = 0;
            if (!typeahead_insert(tmp, 0, offset, 0, 0))
                return 0;
        }
        tp = typeahead_state.typeahead.text + typeahead_state.typeahead.start;
        memcpy(tp + offset, repl, (size_t)len);
        *total = typeahead_state.typeahead.length;
        return *total;
    }
    if (*total + diff > room)
        return 0;   // no room: the key stays as it was
    memmove(tp + offset + len, tp + offset + slen, (size_t)(*total - offset - slen));
    memcpy(tp + offset, repl, (size_t)len);
    *total += diff;
    return *total;
}

// A key code being recognised at one offset of the input.
struct key_match_state {
    const char_u *p;            // where the code starts
    int left;                   // bytes from p to the end of the input
    int key_name[2];            // the two-byte name of the key
    int slen;                   // the bytes the code takes
    int modifiers;              // MOD_MASK_ bits
};

// Whether key code idx of the table, in its form with a modifier
// parameter ("ESC[1;5A" for "ESC[A"), is at st->p: 1 when it is (with
// slen and the modifiers set), 0 when not, -1 when more bytes are needed.
static int keycode_match_modified(key_match_state *st, int idx)
{
    key_code_rec *k = &keycodes_state.term_key_codes[idx];
    const char_u *p = st->p;
    int left = st->left;
    int klen = k->len;
    int m = k->modlen;
    if (m <= 0 || memcmp(p, k->code, (size_t)(m < left ? m : left)) != 0)
        return 0;
    if (left < m + 1)
        return -1;
    if (p[m] == k->code[klen - 1]) {
        st->slen = m + 1;
        return 1;
    }
    int semi = k->code[klen - 3] == ';' && k->code[klen - 2] == '*';
    if (semi && p[m] != ';')
        return 0;
    int j = klen - 2;
    while (j < left && p[j] >= '0' && p[j] <= '9')
        ++j;
    if (j >= left)
        return -1;
    if (p[j] != k->code[klen - 1])
        return 0;
    int nv = 0, jj = klen - 2;
    read_decimal(p, left, &jj, &nv);
    int bits = nv - 1;
    if (bits & 1)
        st->modifiers |= MOD_MASK_SHIFT;
    if (bits & 2)
        st->modifiers |= MOD_MASK_ALT;
    if (bits & 4)
        st->modifiers |= MOD_MASK_CTRL;
    if (bits & 8)
        st->modifiers |= MOD_MASK_T;
    st->slen = j + 1;
    return 1;
}

// Looks the code at st->p up in the terminal's key codes (a "K0".."K9"
// keypad code gives way to a later key with the same code). Returns 1
// when found, 0 when not, -1 when more bytes are needed. With 'cpoptions'
// "K" an incomplete code after the start is not waited for.
static int keycode_find_in_table(key_match_state *st, int offset, int cpo_k)
{
    const char_u *p = st->p;
    int left = st->left;
    int found = -1;
    for (int idx = 0; idx < keycodes_state.term_key_code_count; ++idx) {
        key_code_rec *k = &keycodes_state.term_key_codes[idx];
        int klen = k->len;
        if (cpo_k && offset != 0 && left < klen)
            continue;
        int n = left < klen ? left : klen;
        if (memcmp(p, k->code, (size_t)n) == 0) {
            if (left < klen)
                return -1;
            found = idx;
            if (k->name[0] == 'K' && k->name[1] >= '0' && k->name[1] <= '9') {
                for (int j = idx + 1; j < keycodes_state.term_key_code_count; ++j)
                    if (keycodes_state.term_key_codes[j].len == klen && memcmp(keycodes_state.term_key_codes[j].code, k->code, (size_t)klen) == 0) {
                        found = j;
                        break;
                    }
            }
            st->slen = klen;
            break;
        }
        int r = keycode_match_modified(st, idx);
        if (r < 0)
            return -1;
        if (r > 0) {
            found = idx;
            break;
        }
    }
    if (found < 0)
        return 0;
    st->key_name[0] = keycodes_state.term_key_codes[found].name[0];
    st->key_name[1] = keycodes_state.term_key_codes[found].name[1];
    return 1;
}

// The payload of an xterm-style mouse code: button byte and position (in
// the GUI escaped, two bytes each). A run of equal events counts as its
// last one. Returns the button byte, or -1 when more bytes are needed.
static int mouse_read_xterm(key_match_state *st)
{
    const char_u *p = st->p;
    int left = st->left;
    char_u bytes[6];
    int mouse_code = 0;
    for (;;) {
        if (gui_state.in_use) {
            int n = term_get_escaped_bytes_len(5, bytes, p + st->slen, left - st->slen);
            if (n < 0)
                return -1;
            mouse_code = bytes[0];
            keycodes_state.mouse_col = (int16_t)(bytes[1] * 128 + bytes[2] - MOUSE_POS_OFFSET);
            keycodes_state.mouse_row = (int16_t)(bytes[3] * 128 + bytes[4] - MOUSE_POS_OFFSET);
            st->slen += n;
        } else {
            if (left - st->slen < 3)
                return -1;
            mouse_code = p[st->slen];
            keycodes_state.mouse_col = (int16_t)(p[st->slen + 1] - 33);
            keycodes_state.mouse_row = (int16_t)(p[st->slen + 2] - 33);
            st->slen += 3;
        }
        // A run of equal events: only the last one counts.
        const char_u *q = p + st->slen;
        int qleft = left - st->slen;
        int code_len = gui_state.in_use ? 3 : 0;
        if (!gui_state.in_use) {
            char_u *mc = term_find_code_by_name((const char_u *)"\xfbX");
            code_len = mc != nullptr ? (int)strlen((const char *)mc) : 0;
        }
        int pay = gui_state.in_use ? 5 : 3;
        if (code_len > 0 && qleft >= code_len + pay && memcmp(q, p, (size_t)code_len) == 0
            && q[code_len] == mouse_code && q[code_len + 1] != 0 && q[code_len + 2] != 0) {
            st->slen += code_len;
            continue;
        }
        return mouse_code;
    }
}

// The payload of a netterm mouse code: "row,col" and a CR. Returns the
// button byte (0), or -1 when incomplete or malformed.
static int mouse_read_netterm(key_match_state *st)
{
    const char_u *p = st->p;
    int left = st->left;
    int i = st->slen, r, c;
    if (!read_decimal(p, left, &i, &r) || i >= left || p[i] != ',')
        return -1;
    ++i;
    if (!read_decimal(p, left, &i, &c) || i >= left || p[i] != 13)
        return -1;
    st->slen = i + 1;
    keycodes_state.mouse_row = (int16_t)(r - 1);
    keycodes_state.mouse_col = (int16_t)(c - 1);
    return 0;
}

// The payload of a DEC locator report "Pe;Pb;Pr;Pc&w". Returns the
// button byte; -1 when incomplete or malformed (*ok 0), or -1 with *ok 1
// for a report without a button, which becomes an ignored key.
static int mouse_read_dec(key_match_state *st, int *ok)
{
    const char_u *p = st->p;
    int left = st->left;
    int i = st->slen, v[5], nv = 0;
    *ok = 0;
    while (nv < 5) {
        if (!read_decimal(p, left, &i, &v[nv]))
            return -1;
        ++nv;
        if (i >= left)
            return -1;
        if (p[i] != ';')
            break;
        ++i;
    }
    if (nv < 4 || i + 1 >= left || p[i] != '&' || p[i + 1] != 'w')
        return -1;
    st->slen = i + 2;
    int pe = v[0], pb = v[1];
    keycodes_state.mouse_row = (int16_t)(v[2] - 1);
    keycodes_state.mouse_col = (int16_t)(v[3] - 1);
    *ok = 1;
    switch (pe) {
    case 2: return 0;
    case 4: return 1;
    case 6: return 2;
    case 3:
    case 5:
    case 7: return 3;
    case 1: {
        int b = -1;
        if (pb & 4) b = 0;
        if (pb & 2) b = 1;
        if (pb & 1) b = 2;
        if (b < 0) {
            st->key_name[0] = KS_EXTRA;
            st->key_name[1] = KE_IGNORE;
            return -1;
        }
        keycodes_state.term_mouse_last_button = (int16_t)b;
        return 0x43 | 0x20;
    }
    default:
        *ok = 0;
        return -1;
    }
}

// A mouse code of any kind: reads its payload and turns it into a mouse
// key. Returns 0, or -1 when more bytes are needed.
static int keycode_read_mouse(key_match_state *st)
{
    int mouse_code;
    if (st->key_name[0] == KS_MOUSE) {
        mouse_code = mouse_read_xterm(st);
        if (mouse_code < 0)
            return -1;
    } else if (st->key_name[0] == KS_NETTERM_MOUSE) {
        mouse_code = mouse_read_netterm(st);
        if (mouse_code < 0)
            return -1;
    } else {
        int ok;
        mouse_code = mouse_read_dec(st, &ok);
        if (!ok)
            return -1;
    }
    if (mouse_code >= 0) {
        st->key_name[1] = mouse_key_from_byte(mouse_code, &st->modifiers);
        st->key_name[0] = KS_EXTRA;
    }
    return 0;
}

// Reads what follows the code of a key that carries data: the GUI's
// scroll wheel position, a mouse event or a menu item. Returns 0, or -1
// when more bytes are needed.
static int keycode_read_payload(key_match_state *st)
{
    char_u bytes[6];
    const char_u *p = st->p;
    int left = st->left;
    int *key_name = st->key_name;
    if (gui_state.in_use && key_name[0] == KS_EXTRA
        && (key_name[1] == KE_MOUSEDOWN || key_name[1] == KE_MOUSEUP || key_name[1] == KE_X1MOUSE
            || key_name[1] == KE_X2MOUSE)) {
        int n = term_get_escaped_bytes_len(4, bytes, p + st->slen, left - st->slen);
        if (n < 0)
            return -1;
        keycodes_state.mouse_col = (int16_t)(bytes[0] * 128 + bytes[1] - MOUSE_POS_OFFSET);
        keycodes_state.mouse_row = (int16_t)(bytes[2] * 128 + bytes[3] - MOUSE_POS_OFFSET);
        st->slen += n;
    } else if (key_name[0] == KS_MOUSE || key_name[0] == KS_NETTERM_MOUSE || key_name[0] == KS_DEC_MOUSE) {
        return keycode_read_mouse(st);
    } else if (key_name[0] == KS_MENU) {
        int n = term_get_escaped_bytes_len(4, bytes, p + st->slen, left - st->slen);
        if (n < 0)
            return -1;
        keycodes_state.menu_event_item = ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8)
                          | bytes[3];
        st->slen += n;
    }
    return 0;
}

// The bytes that replace a recognised code: the modifiers first, then the
// key. Returns their count.
static int keycode_replacement(key_match_state *st, char_u *repl)
{
    int key = key_canonical_code(TERMCAP2KEY(st->key_name[0], st->key_name[1]));
    key = key_apply_modifiers(key, &st->modifiers);
    int rlen = 0;
    if (st->modifiers != 0) {
        repl[rlen++] = K_SPECIAL;
        repl[rlen++] = KS_MODIFIER;
        repl[rlen++] = (char_u)st->modifiers;
    }
    if (KEY2TERMCAP0(key) == KS_KEY) {
        repl[rlen++] = (char_u)KEY2TERMCAP1(key);
    } else {
        repl[rlen++] = K_SPECIAL;
        repl[rlen++] = (char_u)KEY2TERMCAP0(key);
        repl[rlen++] = (char_u)KEY2TERMCAP1(key);
    }
    return rlen;
}

// Finds a key code in buf[0..buflen) (the unread typeahead when buf is
// null) and replaces it. bufsize is the room of the caller's buffer.
int term_match_key_codes(int max_offset, int buflen, char_u *buf, int bufsize)
{
    int cpo_k = opt_global.p_cpo != nullptr && strchr((const char *)opt_global.p_cpo, 'K') != nullptr;
    if (keycodes_state.term_key_codes_changed)
        rebuild_first_bytes();

    int in_typeahead = buf == nullptr;
    char_u *tp;
    int total;
    if (in_typeahead) {
        tp = typeahead_state.typeahead.text + typeahead_state.typeahead.start;
        total = typeahead_state.typeahead.length;
    } else {
        tp = buf;
        total = buflen;
    }

    for (int offset = 0; offset < max_offset && offset < total; ++offset) {
        char_u *p = tp + offset;
        int left = total - offset;
        if (p[0] == K_SPECIAL) {
            offset += 2;
            continue;
        }
        if (strchr((const char *)keycodes_state.term_key_first_bytes, p[0]) == nullptr || p[0] == 0)
            continue;
        if (p[0] == 27 && (typeahead_state.editor_mode & MODE_INSERT) && !opt_global.p_ek)
            continue;

        key_match_state st = {p, left, {0, 0}, 0, 0};
        if (gui_state.in_use) {
            if (p[0] != CSI)
                continue;
            if (left < 3)
                return -1;
            st.key_name[0] = p[1];
            st.key_name[1] = p[2];
            st.slen = 3;
        } else {
            int r = keycode_find_in_table(&st, offset, cpo_k);
            if (r < 0)
                return -1;
            if (r == 0)
                continue;
        }
        if (keycode_read_payload(&st) < 0)
            return -1;
        char_u repl[8];
        int rlen = keycode_replacement(&st, repl);
        return replace_bytes(tp, &total, bufsize, offset, st.slen, repl, rlen, in_typeahead);
    }
    return 0;
}

// ---- key notation ----------------------------------------------------------

static int cpo_has(int c)
{
    return opt_global.p_cpo != nullptr && strchr((const char *)opt_global.p_cpo, c) != nullptr;
}

// Translates <> notation, <SID>, <Leader>, terminal codes and CTRL-V and
// backslash escapes into internal bytes. Returns the new string (also in
// *bufp), or from itself with *bufp null when out of memory.
char_u *term_replace_key_notation(int from_part, int keep_lt, int special, char_u **bufp,
                                  const char_u *from)
{
    int do_lt = !cpo_has('<') || special;
    int do_key_code = !cpo_has('k');
    int do_backslash = !cpo_has('B');
    size_t flen = strlen((const char *)from);
    char_u *result = (char_u *)mem_alloc((uint32_t)(flen * 6 + 1));
    if (result == nullptr) {
        *bufp = nullptr;
        return (char_u *)from;
    }
    int dlen = 0;
    const char_u *src = from;
    if (from_part && src[0] == '#' && src[1] >= '0' && src[1] <= '9') {
        result[dlen++] = K_SPECIAL;
        result[dlen++] = 'k';
        result[dlen++] = src[1] == '0' ? ';' : src[1];
        src += 2;
    }
    while (*src != 0) {
        if (do_lt) {
            if (keep_lt && strncasecmp((const char *)src, "<lt>", 4) == 0) {
                memcpy(result + dlen, src, 4);
                dlen += 4;
                src += 4;
                continue;
            }
            if (strncasecmp((const char *)src, "<SID>", 5) == 0) {
                if (current_script_id <= 0) {
                    emsg_show((const char_u *)"E81: Using <SID> not in a script context");
                } else {
                    src += 5;
                    result[dlen++] = K_SPECIAL;
                    result[dlen++] = KS_EXTRA;
                    result[dlen++] = KE_SNR;
                    dlen += snprintf((char *)result + dlen, 12, "%d", (int)current_script_id);
                    result[dlen++] = '_';
                    continue;
                }
            }
            const char_u *s = src;
            int n = key_translate_name(1, result + dlen, &s);
            if (n > 0) {
                dlen += n;
                src = s;
                continue;
            }
        }
        if (do_key_code) {
            int matched = 0;
            for (int i = 0; i < keycodes_state.term_key_code_count; ++i) {
                key_code_rec *k = &keycodes_state.term_key_codes[i];
                if (k->len > 1 && strncmp((const char *)src, (const char *)k->code,
                                          (size_t)k->len) == 0) {
                    result[dlen++] = K_SPECIAL;
                    result[dlen++] = k->name[0];
                    result[dlen++] = k->name[1];
                    src += k->len;
                    matched = 1;
                    break;
                }
            }
            if (matched)
                continue;
        }
        if (do_lt) {
            const char *leader = nullptr;
            int llen = 0;
            if (strncasecmp((const char *)src, "<Leader>", 8) == 0) {
                leader = "mapleader";
                llen = 8;
            } else if (strncasecmp((const char *)src, "<LocalLeader>", 13) == 0) {
                leader = "maplocalleader";
                llen = 13;
            }
            if (leader != nullptr) {
                char_u *v = eval_global_var_string((const char_u *)leader);
                size_t vlen = v != nullptr ? strlen((const char *)v) : 0;
                // The result holds six bytes for each byte of the text; a
                // value of at most 48 bytes fits in the room of the name.
                if (v != nullptr && vlen > 0 && vlen <= LEADER_MAX) {
                    memcpy(result + dlen, v, vlen);
                    dlen += (int)vlen;
                } else {
                    result[dlen++] = '\\';
                }
                mem_free(v);
                src += llen;
                continue;
            }
        }
        if (*src == 22 || (do_backslash && *src == '\\')) {
            if (src[1] == 0) {
                if (from_part)
                    result[dlen++] = *src;
                ++src;
                continue;
            }
            ++src;
        }
        if (*src == K_SPECIAL) {
            result[dlen++] = K_SPECIAL;
            result[dlen++] = KS_SPECIAL;
            result[dlen++] = KE_FILLER;
        } else if (*src == CSI) {
            result[dlen++] = K_SPECIAL;
            result[dlen++] = KS_EXTRA;
            result[dlen++] = KE_CSI;
        } else {
            result[dlen++] = *src;
        }
        ++src;
    }
    result[dlen] = 0;
    *bufp = result;
    return result;
}

// Turns internal bytes back into text that term_replace_key_notation reads
// as the same bytes. New memory, or null.
char_u *map_translate_to_text(int refuse_special, const char_u *str)
{
    int cpo_lt = cpo_has('<'), cpo_k = cpo_has('k'), cpo_b = cpo_has('B');
    size_t len = strlen((const char *)str);
    size_t room = len * 12 + 64;
    char_u *res = (char_u *)mem_alloc((uint32_t)room);
    if (res == nullptr)
        return nullptr;
    size_t n = 0;
    const char_u *p = str, *end = str + len;
    while (*p) {
        if (n + 48 >= room)
            break;
        int c = *p;
        if (c == K_SPECIAL && p[1] != 0 && p[2] != 0) {
            if (p[1] == KS_SPECIAL) {
                res[n++] = K_SPECIAL;
                p += 3;
                continue;
            }
            if (p[1] == KS_ZERO) {
                p += 3;
                continue;
            }
            if (refuse_special && cpo_lt) {
                mem_free(res);
                return nullptr;
            }
            int key = 0, mods = 0;
            const char_u *next = key_bytes_decode(p, end, &key, &mods);
            if (key == 0)
                break;
            if (cpo_lt && !cpo_k && mods == 0) {
                // a terminal key (p is at its triple) as its code
                char_u nm[3] = {p[1], p[2], 0};
                char_u *code = term_find_code_by_name(nm);
                if (code != nullptr) {
                    size_t l = strlen((const char *)code);
                    memcpy(res + n, code, l);
                    n += l;
                    p = next;
                    continue;
                }
            }
            const char_u *nm = key_name_string(key, mods);
            size_t l = strlen((const char *)nm);
            memcpy(res + n, nm, l);
            n += l;
            p = next;
            continue;
        }
        if (c == ' ' || c == '\t' || c == 10 || c == 22 || (c == '<' && !cpo_lt)
            || (c == '\\' && !cpo_b))
            res[n++] = cpo_b ? 22 : '\\';
        res[n++] = (char_u)c;
        ++p;
    }
    res[n] = 0;
    return res;
}

// ---- listing -------------------------------------------------------------

static int code_cells(const char_u *code)
{
    int cells = 0;
    for (const char_u *p = code; *p; ++p)
        cells += (*p < 32 || *p == 127) ? 2 : 1;
    return cells;
}

// Shows one key code ("t_xx <Name>  code"); with printit clear only
// returns the width it would take.
void term_show_one_code(int printit, const char_u *code, const char_u *name)
{
    char_u line[160];
    int n = 0;
    if (name[0] > ' ' && name[0] < 127 && name[1] > ' ' && name[1] < 127) {
        line[n++] = 't';
        line[n++] = '_';
        line[n++] = name[0];
        line[n++] = name[1];
    } else {
        memcpy(line, "    ", 4);
        n = 4;
    }
    line[n++] = ' ';
    const char_u *kn = key_name_string(TERMCAP2KEY(name[0], name[1]), 0);
    if (!(kn[1] == 't' && kn[2] == '_')) {
        size_t l = strlen((const char *)kn);
        memcpy(line + n, kn, l);
        n += (int)l;
    }
    while (n < 17)
        line[n++] = ' ';
    line[n] = 0;
    if (!printit)
        return;
    msg_put_str(line);
    if (code == nullptr) {
        msg_put_str((const char_u *)"NULL");
        return;
    }
    char_u buf[8];
    for (const char_u *p = code; *p; ++p) {
        if (*p < 32 || *p == 127) {
            buf[0] = '^';
            buf[1] = (char_u)(*p ^ 0x40);
            buf[2] = 0;
        } else {
            buf[0] = *p;
            buf[1] = 0;
        }
        msg_put_str(buf);
    }
}

void term_list_key_codes()
{
    msg_put_str_attr((const char_u *)"\n--- Terminal keys ---", highlight_state.hl_occasion_attrs[HLO_TITLE]);
    static const int widths[] = {27, 40, 0};
    for (int pass = 0; pass < 3 && !interrupt_flag; ++pass) {
        int colw = widths[pass];
        int percol = colw ? ((int)opt_global.p_co + 2) / colw : 1;
        if (percol < 1)
            percol = 1;
        int items[512];
        int count = 0;
        for (int i = 0; i < keycodes_state.term_key_code_count && count < 512; ++i) {
            int w = 17 + code_cells(keycodes_state.term_key_codes[i].code);
            if ((pass == 0 && w <= 25) || (pass == 1 && w > 25 && w <= 38)
                || (pass == 2 && w > 38))
                items[count++] = i;
        }
        int rows = (count + percol - 1) / percol;
        for (int r = 0; r < rows && !interrupt_flag; ++r) {
            msg_put_char('\n');
            for (int c = 0; c < percol; ++c) {
                int k = c * rows + r;
                if (k >= count)
                    break;
                if (c > 0)
                    while (msg_state.msg_cursor_col < c * colw)
                        msg_put_char(' ');
                key_code_rec *kc = &keycodes_state.term_key_codes[items[k]];
                term_show_one_code(1, kc->code, kc->name);
            }
            ui_poll_interrupt();
        }
    }
}
