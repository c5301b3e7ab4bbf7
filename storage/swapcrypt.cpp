// Enciphering the text of a swap file's data blocks: the same stream
// cipher as encrypted files, started for every block from the key, the
// swap file's random salt, the block number and the block's own clear
// header and indexes, so that equal texts in two blocks (or the same
// block with other lines) do not give equal bytes. Only the texts are
// enciphered; the structure of the tree stays readable for recovery.
#include "storage/swapcrypt.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

#include "core/memory.h"
#include "storage/crypt.h"
#include "storage/swapfmt.h"

// Fills the salt with random bytes; when the system has none to give, a
// mix of the time, the process and a counter still differs per file.
static void swapcrypt_new_salt(char_u *salt)
{
    size_t got = 0;
    while (got < SWAP_SALT_LEN) {
        ssize_t n = getrandom(salt + got, SWAP_SALT_LEN - got, GRND_NONBLOCK);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got == SWAP_SALT_LEN)
        return;
    static uint32_t counter = 0;
    uint64_t mix = static_cast<uint64_t>(time(nullptr)) * 6364136223846793005ULL ^
                   (static_cast<uint64_t>(getpid()) << 32) ^ ++counter;
    for (int i = 0; i < SWAP_SALT_LEN; i++) {
        mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
        salt[i] = static_cast<char_u>(salt[i] ^ (mix >> 56));
    }
}

void swapcrypt_forget_key(bf_file_rec *bf)
{
    if (bf->crypt_key != nullptr) {
        memset(bf->crypt_key, 0, strlen(reinterpret_cast<char *>(bf->crypt_key)));
        mem_free(bf->crypt_key);
        bf->crypt_key = nullptr;
    }
    memset(bf->crypt_salt, 0, sizeof bf->crypt_salt);
}

int swapcrypt_set_key(bf_file_rec *bf, const char_u *key, const char_u *salt)
{
    static_assert(sizeof bf->crypt_salt == SWAP_SALT_LEN, "salt size");
    swapcrypt_forget_key(bf);
    if (key == nullptr || *key == 0)
        return 1;
    bf->crypt_key = str_dup(key);
    if (bf->crypt_key == nullptr)
        return 0;
    if (salt != nullptr)
        memcpy(bf->crypt_salt, salt, SWAP_SALT_LEN);
    else
        swapcrypt_new_salt(bf->crypt_salt);
    return 1;
}

int swapcrypt_same_key(const bf_file_rec *bf, const char_u *key)
{
    int none = key == nullptr || *key == 0;
    if (bf->crypt_key == nullptr)
        return none;
    return !none && strcmp(reinterpret_cast<const char *>(bf->crypt_key), reinterpret_cast<const char *>(key)) == 0;
}

// The parts of a data block: [0, *clear) header and indexes, [*clear,
// *text) free space, [*text, *end) the texts. The bounds come from the
// header alone (which is not enciphered) and are kept inside the block,
// so that a damaged block read back gives the same parts as when it was
// written, and never a range outside it. 0 for a block of another kind.
static int swapcrypt_parts(const char_u *d, size_t size, size_t *clear, size_t *text, size_t *end)
{
    uint16_t id = swap_get16(d);
    if ((id != SWAP_DATA_ID && id != SWAP_WIDE_ID) || size < DBW_HEADER_SIZE)
        return 0;
    uint64_t header = db_header_size(d);
    uint64_t indexes = header + static_cast<uint64_t>(db_count(d)) * db_index_size(d);
    uint64_t e = db_txt_end(d);
    uint64_t t = db_txt_start(d);
    e = e < header ? header : e > size ? size : e;
    t = t < header ? header : t > e ? e : t;
    if (indexes > t)
        indexes = t;
    *clear = static_cast<size_t>(indexes);
    *text = static_cast<size_t>(t);
    *end = static_cast<size_t>(e);
    return 1;
}

// Starts the cipher for a block: the key, the salt, the block number and
// the clear bytes of the block.
static void swapcrypt_start(const bf_file_rec *bf, int32_t nr, const char_u *d, size_t clear)
{
    crypt_init_keys(bf->crypt_key);
    for (int i = 0; i < SWAP_SALT_LEN; i++)
        crypt_update_keys(bf->crypt_salt[i]);
    for (int i = 0; i < 4; i++)
        crypt_update_keys(static_cast<int>((static_cast<uint32_t>(nr) >> (8 * i)) & 0xff));
    for (size_t i = 0; i < clear; i++)
        crypt_update_keys(d[i]);
}

// Enciphers (encode) or deciphers the texts of block nr in place.
static void swapcrypt_block(const bf_file_rec *bf, int32_t nr, char_u *data, size_t size, int encode)
{
    size_t clear, text, end;
    if (bf->crypt_key == nullptr || nr == 0 || !swapcrypt_parts(data, size, &clear, &text, &end))
        return;
    assert(clear <= text && text <= end && end <= size);
    crypt_state_rec saved;
    crypt_save_state(&saved);
    if (encode)
        memset(data + clear, 0, text - clear);   // what deleted lines left there
    swapcrypt_start(bf, nr, data, clear);
    if (encode)
        crypt_encode(data + text, end - text);
    else
        crypt_decode(data + text, end - text);
    crypt_restore_state(&saved);
}

void swapcrypt_encode_block(const bf_file_rec *bf, int32_t nr, char_u *data, size_t size)
{
    swapcrypt_block(bf, nr, data, size, 1);
}

void swapcrypt_decode_block(const bf_file_rec *bf, int32_t nr, char_u *data, size_t size)
{
    swapcrypt_block(bf, nr, data, size, 0);
}
