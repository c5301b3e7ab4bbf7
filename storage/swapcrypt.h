// Enciphering the text of a swap file's data blocks with the buffer's key,
// so that an encrypted buffer keeps a swap file (and crash recovery)
// without its text reaching the disk in the clear.
#pragma once

#include <cstddef>

#include "storage.h"

constexpr int SWAP_SALT_LEN = 16;

// Makes key (copied; NULL or empty for none) the key of bf's data blocks
// from now on, with the given salt or, when salt is NULL, a fresh random
// one. 0 when memory ran out: bf then has no key.
int swapcrypt_set_key(bf_file_rec *bf, const char_u *key, const char_u *salt);
// 1 when bf's data blocks are enciphered with key (none and empty alike).
int swapcrypt_same_key(const bf_file_rec *bf, const char_u *key);
// Forgets bf's key, clearing its copy.
void swapcrypt_forget_key(bf_file_rec *bf);
// The form of block nr (size bytes at data, changed in place) written to
// disk: a data block's free space is cleared and its text enciphered; any
// other block stays as it is. Nothing without a key.
void swapcrypt_encode_block(const bf_file_rec *bf, int32_t nr, char_u *data, size_t size);
// Undoes swapcrypt_encode_block after block nr was read from disk.
void swapcrypt_decode_block(const bf_file_rec *bf, int32_t nr, char_u *data, size_t size);
