// The chained key buffers: the stuff buffer read before the typeahead, the
// redo buffers that '.' replays, their save slots, and the recording buffer
// that "q" fills with typed keys.
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/message.h"
#include "display/keycodes.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "editing/visual.h"

static int16_t redo_save_depth;
// The outermost save left the redo buffers in place: they are moved aside
// (and the redo buffer copied) only when one is about to change; until
// then the saved "old" redo buffer reads as empty.
static int16_t redo_save_pending;
static chainbuf_block_rec *redo_read_block;
static char_u *redo_read_pos;

// A block's text follows its header.
static char_u *block_text(chainbuf_block_rec *b) { return reinterpret_cast<char_u *>(b + 1); }

static constexpr int CHAINBUF_MIN_ROOM = 20;

void chainbuf_free(chainbuf_rec *buf)
{
    chainbuf_block_rec *b = buf->first;
    while (b != nullptr) {
        chainbuf_block_rec *next = b->next;
        mem_free(b);
        b = next;
    }
    buf->first = nullptr;
    buf->last = nullptr;
    buf->read_index = 0;
    buf->space = 0;
}

// All the text as a new string; null when empty (unless allow_empty) or out
// of memory.
char_u *chainbuf_contents(int allow_empty, chainbuf_rec *buf)
{
    if (buf->first == nullptr && !allow_empty)
        return nullptr;
    uint32_t n = 0;
    for (chainbuf_block_rec *b = buf->first; b != nullptr; b = b->next)
        n += (uint32_t)std::strlen(reinterpret_cast<char *>(block_text(b)));
    char_u *s = static_cast<char_u *>(lalloc(n + 1, 1));
    if (s == nullptr)
        return nullptr;
    char_u *p = s;
    for (chainbuf_block_rec *b = buf->first; b != nullptr; b = b->next) {
        size_t len = std::strlen(reinterpret_cast<char *>(block_text(b)));
        std::memcpy(p, block_text(b), len);
        p += len;
    }
    *p = 0;
    return s;
}

// Appends length bytes (negative: the whole string). Appended text goes
// behind the block that receives appends; after the buffer was closed for
// appending that is in front of the older text.
void chainbuf_append(int32_t length, const char_u *text, chainbuf_rec *buf)
{
    if (length < 0)
        length = (int32_t)std::strlen(reinterpret_cast<const char *>(text));
    if (length == 0)
        return;
    if (buf->first == nullptr) {
        buf->space = 0;
        buf->last = nullptr;
    }
    if (buf->read_index != 0) {
        char_u *t = block_text(buf->first);
        std::memmove(t, t + buf->read_index, std::strlen(reinterpret_cast<char *>(t + buf->read_index)) + 1);
        buf->read_index = 0;
    }
    if (buf->last != nullptr && buf->space >= length) {
        char_u *t = block_text(buf->last);
        size_t used = std::strlen(reinterpret_cast<char *>(t));
        std::memcpy(t + used, text, (size_t)length);
        t[used + (size_t)length] = 0;
        buf->space = buf->space - length;
        return;
    }
    int32_t room = length > CHAINBUF_MIN_ROOM ? length : CHAINBUF_MIN_ROOM;
    auto *b = static_cast<chainbuf_block_rec *>(lalloc((uint32_t)(sizeof(chainbuf_block_rec) + room + 1), 1));
    if (b == nullptr)
        return;
    buf->space = room - length;
    std::memcpy(block_text(b), text, (size_t)length);
    block_text(b)[length] = 0;
    if (buf->last == nullptr) {
        b->next = buf->first;
        buf->first = b;
    } else {
        b->next = buf->last->next;
        buf->last->next = b;
    }
    buf->last = b;
}

void chainbuf_append_number(int32_t number, chainbuf_rec *buf)
{
    char s[16];
    std::snprintf(s, sizeof s, "%ld", static_cast<long>(number));
    chainbuf_append(-1, reinterpret_cast<char_u *>(s), buf);
}

// Appends one key: special keys, NUL and 0x80 in their three-byte form,
// the GUI's lead byte escaped.
void chainbuf_append_key(int key, chainbuf_rec *buf)
{
    char_u s[4];
    if (key < 0 || key == K_SPECIAL || key == 0 || key == KEY_NUL) {
        s[0] = K_SPECIAL;
        if (key == K_SPECIAL) {
            s[1] = KS_SPECIAL;
            s[2] = KE_FILLER;
        } else if (key == 0 || key == KEY_NUL) {
            s[1] = KS_ZERO;
            s[2] = KE_FILLER;
        } else {
            s[1] = (char_u)KEY2TERMCAP0(key);
            s[2] = (char_u)KEY2TERMCAP1(key);
        }
        s[3] = 0;
    } else if (key == CSI) {
        s[0] = CSI;
        s[1] = KS_EXTRA;
        s[2] = KE_CSI;
        s[3] = 0;
    } else {
        s[0] = (char_u)key;
        s[1] = 0;
    }
    chainbuf_append(-1, s, buf);
}

// ---- The stuff buffer ----

void stuffbuf_add_string(const char_u *s) { chainbuf_append(-1, s, &typeahead_state.stuff_buffer); }
void stuffbuf_add_bytes(int32_t length, const char_u *s) { chainbuf_append(length, s, &typeahead_state.stuff_buffer); }
void stuffbuf_add_key(int key) { chainbuf_append_key(key, &typeahead_state.stuff_buffer); }
void stuffbuf_add_number(int32_t number) { chainbuf_append_number(number, &typeahead_state.stuff_buffer); }

// Appends a string key by key: a complete special key stays as it is, a
// lone 0x80, 0x9B or NUL is escaped.
void stuffbuf_add_escaped(const char_u *s)
{
    while (*s != 0) {
        if (s[0] == K_SPECIAL && s[1] != 0 && s[2] != 0) {
            stuffbuf_add_bytes(3, s);
            s += 3;
        } else {
            stuffbuf_add_key(*s++);
        }
    }
}

// The next byte of the stuff buffer, 0 when empty; advance consumes it.
int stuffbuf_read_byte(int advance)
{
    chainbuf_block_rec *b = typeahead_state.stuff_buffer.first;
    if (b == nullptr)
        return 0;
    char_u *t = block_text(b);
    int c = t[typeahead_state.stuff_buffer.read_index];
    if (advance && c != 0 && t[++typeahead_state.stuff_buffer.read_index] == 0) {
        typeahead_state.stuff_buffer.first = b->next;
        // the block that received appends is gone: append in front again
        if (typeahead_state.stuff_buffer.last == b) {
            typeahead_state.stuff_buffer.last = nullptr;
            typeahead_state.stuff_buffer.space = 0;
        }
        mem_free(b);
        typeahead_state.stuff_buffer.read_index = 0;
    }
    return c;
}

// Text stuffed from now on is read before the text already stuffed.
void stuffbuf_close_for_append(void)
{
    if (typeahead_state.stuff_buffer.first != nullptr) {
        typeahead_state.stuff_buffer.last = nullptr;
        typeahead_state.stuff_buffer.space = 0;
    }
}

int stuffbuf_is_empty(void) { return typeahead_state.stuff_buffer.first == nullptr; }

void set_pending_char(int key) { typeahead_state.typeahead_pending_char = (int16_t)key; }
void typeahead_keep_key(int key) { set_pending_char(key); }

// ---- Redo ----

// Sets the buffers aside for a save that was put off, before one changes.
static void redo_save_now(void)
{
    if (!redo_save_pending)
        return;
    redo_save_pending = 0;
    typeahead_state.saved_redo_buffer = typeahead_state.redo_buffer;
    typeahead_state.saved_old_redo_buffer = typeahead_state.old_redo_buffer;
    typeahead_state.redo_buffer = chainbuf_rec{};
    typeahead_state.old_redo_buffer = chainbuf_rec{};
    char_u *s = chainbuf_contents(0, &typeahead_state.saved_redo_buffer);
    if (s != nullptr) {
        chainbuf_append(-1, s, &typeahead_state.redo_buffer);
        mem_free(s);
    }
}

void redobuf_reset(void)
{
    if (typeahead_state.redo_blocked)
        return;
    redo_save_now();
    chainbuf_free(&typeahead_state.old_redo_buffer);
    typeahead_state.old_redo_buffer = typeahead_state.redo_buffer;
    typeahead_state.redo_buffer = chainbuf_rec{};
}

void redobuf_add_string(const char_u *s)
{
    if (!typeahead_state.redo_blocked) {
        redo_save_now();
        chainbuf_append(-1, s, &typeahead_state.redo_buffer);
    }
}

void redobuf_add_key(int key)
{
    if (!typeahead_state.redo_blocked) {
        redo_save_now();
        chainbuf_append_key(key, &typeahead_state.redo_buffer);
    }
}

void redobuf_add_number(int32_t number)
{
    if (!typeahead_state.redo_blocked) {
        redo_save_now();
        chainbuf_append_number(number, &typeahead_state.redo_buffer);
    }
}

// Appends text so that Insert mode inserts it literally when replayed:
// control bytes, and a '0' or '^' that ends the text, get a CTRL-V; a final
// '0' is written as its decimal code.
void redobuf_add_literal(int length, const char_u *s)
{
    if (typeahead_state.redo_blocked)
        return;
    redo_save_now();
    if (length < 0)
        length = (int)std::strlen(reinterpret_cast<const char *>(s));
    while (length > 0) {
        int run = 0;
        while (run < length && s[run] >= 0x20 && s[run] <= 0x7E)
            ++run;
        if (run == length && (s[run - 1] == '0' || s[run - 1] == '^'))
            --run;
        if (run > 0)
            chainbuf_append(run, s, &typeahead_state.redo_buffer);
        s += run;
        length -= run;
        if (length == 0)
            break;
        int c = *s++;
        --length;
        if (c < 0x20 || c == 0x7F || (length == 0 && (c == '0' || c == '^')))
            chainbuf_append_key(22, &typeahead_state.redo_buffer);
        if (length == 0 && c == '0')
            chainbuf_append(3, reinterpret_cast<const char_u *>("048"), &typeahead_state.redo_buffer);
        else
            chainbuf_append_key(c, &typeahead_state.redo_buffer);
    }
}

char_u *redobuf_contents(void) { return chainbuf_contents(0, &typeahead_state.redo_buffer); }

void redobuf_save(void)
{
    if (redo_save_depth++ != 0)
        return;
    redo_save_pending = 1;
}

void redobuf_restore(void)
{
    if (redo_save_depth == 0 || --redo_save_depth != 0)
        return;
    if (redo_save_pending) {
        redo_save_pending = 0;   // nothing changed them
        return;
    }
    chainbuf_free(&typeahead_state.redo_buffer);
    chainbuf_free(&typeahead_state.old_redo_buffer);
    typeahead_state.redo_buffer = typeahead_state.saved_redo_buffer;
    typeahead_state.old_redo_buffer = typeahead_state.saved_old_redo_buffer;
    typeahead_state.saved_redo_buffer = chainbuf_rec{};
    typeahead_state.saved_old_redo_buffer = chainbuf_rec{};
}

// With start: positions at the start of the (old) redo buffer, FAIL when it
// is empty. Without: the next key, decoded, 0 at the end.
int redobuf_read_key(int start, int old)
{
    if (start) {
        redo_read_block = old ? (redo_save_pending ? nullptr : typeahead_state.old_redo_buffer.first)
                              : typeahead_state.redo_buffer.first;
        if (redo_read_block == nullptr)
            return 0;
        redo_read_pos = block_text(redo_read_block);
        return 1;
    }
    if (redo_read_block == nullptr || *redo_read_pos == 0)
        return 0;
    int c = *redo_read_pos;
    int used = 1;
    if (c == K_SPECIAL) {
        int b1 = redo_read_pos[1], b2 = redo_read_pos[2];
        c = b1 == KS_SPECIAL ? K_SPECIAL : b1 == KS_ZERO ? KEY_NUL : TERMCAP2KEY(b1, b2);
        used = 3;
    } else if (c == CSI) {
        used = 3;
    }
    redo_read_pos += used;
    if (*redo_read_pos == 0 && redo_read_block->next != nullptr) {
        redo_read_block = redo_read_block->next;
        redo_read_pos = block_text(redo_read_block);
    }
    return c;
}

void redobuf_copy_rest_to_stuff(int old)
{
    (void)old;
    int c;
    while ((c = redobuf_read_key(0, 0)) != 0)
        stuffbuf_add_key(c);
}

// Stuffs the last change (old: the one before) for '.', with a new count
// when count is not 0; a numbered register 1-8 becomes the next one.
int redo_start(int32_t count, int old)
{
    if (!redobuf_read_key(1, old))
        return 0;
    int c = redobuf_read_key(0, 0);
    if (c == '"') {
        stuffbuf_add_string(reinterpret_cast<const char_u *>("\""));
        c = redobuf_read_key(0, 0);
        if (c >= '1' && c < '9')
            ++c;
        stuffbuf_add_key(c);
        c = redobuf_read_key(0, 0);
    }
    if (c == 'v') {
        normal_state.visual_start = current_window->cursor;
        normal_state.visual_active = 1;
        normal_state.visual_select = 0;
        normal_state.visual_reselect = 1;
        normal_state.visual_redo_busy = 1;
        c = redobuf_read_key(0, 0);
    }
    if (count != 0) {
        while (c >= '0' && c <= '9')
            c = redobuf_read_key(0, 0);
        stuffbuf_add_number(count);
    }
    stuffbuf_add_key(c);
    redobuf_copy_rest_to_stuff(old);
    return 1;
}

// Starts reading the redo buffer and reads up to the Insert command of
// the insert kept there; that command's key, 0 when there is none.
static int redobuf_read_to_insert_cmd(void)
{
    if (!redobuf_read_key(1, 0))
        return 0;
    int c;
    do {
        c = redobuf_read_key(0, 0);
        if (c == 0)
            return 0;
    } while (std::strchr("AaIiRrOo", c) == nullptr || c > 127 || c < 1);
    return c;
}

// Stuffs the text of the last insert for an Insert command with a count
// and blocks redo recording until Insert mode is done.
int redo_start_insert(void)
{
    int c = redobuf_read_to_insert_cmd();
    if (c == 0)
        return 0;
    stuffbuf_close_for_append();
    if (c == 'O' || c == 'o')
        stuffbuf_add_string(reinterpret_cast<const char_u *>("\n"));
    redobuf_copy_rest_to_stuff(0);
    typeahead_state.redo_blocked = 1;
    return 1;
}

int redo_insert_types_nothing(void)
{
    int c = redobuf_read_to_insert_cmd();
    if (c == 0 || c == 'O' || c == 'o')
        return 0;
    c = redobuf_read_key(0, 0);
    // Esc, or CTRL-L with 'insertmode'
    return c == 0 || ((c == 27 || c == 12) && redobuf_read_key(0, 0) == 0);
}

int redo_insert_only_types(int breaks)
{
    int c = redobuf_read_to_insert_cmd();
    if (c == 0 || c == 'O' || c == 'o')
        return 0;
    while ((c = redobuf_read_key(0, 0)) != 0) {
        if (c == KEY_ESC || c == 12)
            return redobuf_read_key(0, 0) == 0;
        if (c == KEY_CTRL_V) {
            // the next key typed as it is
            c = redobuf_read_key(0, 0);
            if (c <= 0)
                return 0;
            continue;
        }
        // printable, Tab, and the keys that delete before the cursor
        int types = (c >= ' ' && c <= '~') || (c >= 0xA0 && c <= 0xFF) || c == KEY_TAB || c == KEY_BS_CHAR
                    || c == K_BS || c == KEY_CTRL_W || c == 21 /* CTRL-U */;
        if (!types && !(breaks && c == KEY_CR))
            return 0;
    }
    return 0;
}

void redo_unblock(void) { typeahead_state.redo_blocked = 0; }

// ---- Recording ----

// The recorded keys without those of the command that ended the
// recording (and a CTRL-O that started it from Insert mode).
char_u *recording_take_text(void)
{
    char_u *s = chainbuf_contents(1, &typeahead_state.record_buffer);
    chainbuf_free(&typeahead_state.record_buffer);
    if (s == nullptr)
        return nullptr;
    size_t len = std::strlen(reinterpret_cast<char *>(s));
    if (len >= (size_t)typeahead_state.recorded_key_len) {
        len -= (size_t)typeahead_state.recorded_key_len;
        s[len] = 0;
    }
    if (normal_state.insert_restart_cmd != 0 && len > 0 && s[len - 1] == 15)
        s[len - 1] = 0;
    return s;
}
