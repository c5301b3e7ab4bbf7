// File encryption: the header of an encrypted file, the traditional
// stream cipher and the key prompt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage.h"

struct excmd_arg_rec;

// The bytes every encrypted file starts with (not enciphered).
constexpr const char *CRYPT_MAGIC = "JubCrypt~01!";
constexpr int CRYPT_MAGIC_LEN = 12;

// The cipher state, saved while another stream is used in between (the
// swap file's blocks are enciphered while a file is written or read).
struct crypt_state_rec {
    uint32_t keys[3];
};
void crypt_save_state(crypt_state_rec *st);
void crypt_restore_state(const crypt_state_rec *st);

// Sets the cipher state from a key (nothing for NULL or empty).
void crypt_init_keys(const char_u *key);
// The next key-stream byte.
int crypt_key_byte(void);
// Advances the cipher state with a plain byte.
void crypt_update_keys(int plain);
// Enciphers or deciphers len bytes in place.
void crypt_encode(char_u *data, size_t len);
void crypt_decode(char_u *data, size_t len);
// On the first block read: with the header, the key to decipher with (the
// header taken out of data and *size); NULL reads the data as it is. A new
// file without the header clears the buffer's 'key'. *skipped grows by
// the header's length.
char_u *crypt_check_header(int newfile, long *skipped, long *size, char_u *data, char_u *key);
// Asks for an encryption key; an allocated key, or NULL when cancelled.
// With store the buffer's 'key' is set and its value returned instead.
char_u *crypt_ask_key(int store, int twice);
// ":X".
void ex_X(excmd_arg_rec *eap);
