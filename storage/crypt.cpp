// File encryption: the traditional ZIP stream cipher (three 32-bit keys
// driven by a CRC-32 table), the 12-byte header that marks an encrypted
// file, and the key prompt with hidden input.
#include "storage/crypt.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "storage/buffer.h"

// One stream at a time: reading and writing never interleave.
static uint32_t crypt_keys[3];
// Entries are valid only after crc_table_make has run, which crypt_init_keys sees to before it
// seeds the keys.
static uint32_t crc_table[256];
static int16_t crc_table_ready;

// Builds the reflected CRC-32 table once.
static void crc_table_make(void)
{
    if (crc_table_ready)
        return;
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Each pass shifts one bit out and folds in the polynomial when that bit was 1. For n =
        // 128 seven plain shifts leave 1, and the eighth pass yields 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
    crc_table_ready = 1;
}

// One CRC-32 step of crc with a byte.
static uint32_t crc_step(uint32_t crc, int byte)
{
    // The mask keeps the index within the 256 entries, whatever the upper bits of crc hold.
    return crc_table[(crc ^ static_cast<uint32_t>(byte)) & 0xFF] ^ (crc >> 8);
}

// The order matters: each key is fed from the one just updated. The byte goes into key 0, the new
// low byte of key 0 into key 1, and the new top byte of key 1 into key 2. The unsigned arithmetic
// wraps at 32 bits, which the cipher relies on.
void crypt_update_keys(int plain)
{
    crypt_keys[0] = crc_step(crypt_keys[0], plain);
    crypt_keys[1] += crypt_keys[0] & 0xFF;
    crypt_keys[1] = crypt_keys[1] * 134775813U + 1;
    crypt_keys[2] = crc_step(crypt_keys[2], static_cast<int>(crypt_keys[1] >> 24));
}

// Only looks at the state: repeated calls give the same byte until crypt_update_keys moves the
// stream on.
int crypt_key_byte(void)
{
    // With t held to 16 bits the product below fits in 32 bits. If the low half of key 2 is
    // 0x7890, t is 0x7892 (30866), the product is 952740822 and the key byte is 171.
    uint32_t t = (crypt_keys[2] | 2) & 0xFFFF;
    return static_cast<int>(((t * (t ^ 1)) >> 8) & 0xFF);
}

void crypt_save_state(crypt_state_rec *st) { std::memcpy(st->keys, crypt_keys, sizeof crypt_keys); }

void crypt_restore_state(const crypt_state_rec *st) { std::memcpy(crypt_keys, st->keys, sizeof crypt_keys); }

void crypt_init_keys(const char_u *key)
{
    if (key == nullptr || *key == 0)
        return;
    crc_table_make();
    // Starting from fixed values makes the state depend on the key alone, so reader and writer
    // with the same key begin alike.
    crypt_keys[0] = 305419896U;
    crypt_keys[1] = 591751049U;
    crypt_keys[2] = 878082192U;
    for (const char_u *p = key; *p != 0; ++p)
        crypt_update_keys(*p);
}

void crypt_encode(char_u *data, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        // The key byte is taken before the update, and the update sees the plain byte, so both
        // must come before data[i] is overwritten.
        int k = crypt_key_byte();
        crypt_update_keys(data[i]);
        data[i] = static_cast<char_u>(data[i] ^ k);
    }
}

void crypt_decode(char_u *data, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        // Deciphering comes first here, because the state must advance with the plain byte just as
        // it did in crypt_encode.
        data[i] = static_cast<char_u>(data[i] ^ crypt_key_byte());
        crypt_update_keys(data[i]);
    }
}

// Sets the current buffer's own 'key' (its swap file follows the key).
static void set_buffer_key(const char_u *value)
{
    opt_set_string_value(OPT_IDX_KEY, value, OPT_LOCAL);
}

// The key returned may be the buffer's own 'key' or a separate allocation; a caller tells them
// apart by comparing with p_key, as read_lines_and_close does before freeing.
char_u *crypt_check_header(int newfile, long *skipped, long *size, char_u *data, char_u *key)
{
    if (*size >= CRYPT_MAGIC_LEN && std::memcmp(data, CRYPT_MAGIC, CRYPT_MAGIC_LEN) == 0) {
        if (key == nullptr || *key == 0) {
            key = current_buffer->p_key;
            // For a new file the answer is stored in the buffer, and the pointer that comes back
            // belongs to it.
            if (key == nullptr || *key == 0)
                key = crypt_ask_key(newfile, 0);
            if (key != nullptr && *key == 0) {
                // An empty key counts as none. It is freed only when it is not the buffer's own
                // string.
                if (key != current_buffer->p_key)
                    mem_free(key);
                key = nullptr;
            }
        }
        // Without a key the header stays in data, and the enciphered bytes are read as they are.
        if (key == nullptr)
            return nullptr;
        crypt_init_keys(key);
        *skipped += CRYPT_MAGIC_LEN;
        *size -= CRYPT_MAGIC_LEN;
        // Source and destination may overlap, hence memmove. A first block of 100 bytes leaves 88
        // in *size.
        std::memmove(data, data + CRYPT_MAGIC_LEN, static_cast<size_t>(*size));
        return key;
    }
    if (newfile && current_buffer->p_key != nullptr && *current_buffer->p_key != 0 && main_state.startup_state == 0)
        set_buffer_key(reinterpret_cast<const char_u *>(""));
    return key;
}

// Reads one hidden line: shown as "*", kept out of the histories, the
// registers and the script-output file.
static char_u *read_hidden_line(const char *prompt)
{
    ++cmdline_global_state.cmdline_masked;
    ++typeahead_state.key_input_hidden;
    ++typeahead_state.no_mapping_count;
    msg_state.cmdline_first_row = msg_state.msg_cursor_row;
    char_u *line = cmdline_get_input(0, 0, 0, nullptr, reinterpret_cast<const char_u *>(prompt));
    --typeahead_state.no_mapping_count;
    --typeahead_state.key_input_hidden;
    --cmdline_global_state.cmdline_masked;
    return line;
}

char_u *crypt_ask_key(int store, int twice)
{
    // While first is NULL the loop is at the first prompt; with twice set, a non-NULL first means
    // the repeat is awaited.
    char_u *first = nullptr;
    char_u *answer;
    for (;;) {
        answer = read_hidden_line(first == nullptr ? "Enter encryption key: " : "Enter same key again: ");
        if (answer == nullptr) {
            msgscroll_state.msg_enter_pending = 0;
            msg_state.msg_any_written = 0;
            if (first != nullptr) {
                std::memset(first, 0, std::strlen(reinterpret_cast<char *>(first)));
                mem_free(first);
            }
            return nullptr;
        }
        if (!twice)
            break;
        if (first == nullptr) {
            first = answer;
            continue;
        }
        if (std::strcmp(reinterpret_cast<char *>(first), reinterpret_cast<char *>(answer)) == 0)
            break;
        msg_show("Keys don't match!");
        msg_put_char('\n');
        std::memset(first, 0, std::strlen(reinterpret_cast<char *>(first)));
        std::memset(answer, 0, std::strlen(reinterpret_cast<char *>(answer)));
        mem_free(first);
        mem_free(answer);
        // Back to the first prompt: after a mismatch both entries have to be typed again.
        first = nullptr;
    }
    if (store) {
        set_buffer_key(answer);
        std::memset(answer, 0, std::strlen(reinterpret_cast<char *>(answer)));
        mem_free(answer);
        // From here the result is the buffer's string, which the caller must not free.
        answer = current_buffer->p_key;
    }
    msgscroll_state.msg_enter_pending = 0;
    msg_state.msg_any_written = 0;
    if (first != nullptr) {
        std::memset(first, 0, std::strlen(reinterpret_cast<char *>(first)));
        mem_free(first);
    }
    return answer;
}

void ex_X(excmd_arg_rec *)
{
    // The result can be dropped, since storing leaves nothing allocated for the caller. Cancelling
    // leaves the old 'key' in place.
    crypt_ask_key(1, 1);
}
