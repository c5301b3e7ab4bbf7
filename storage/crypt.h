// File encryption.
#pragma once

#include "storage.h"

// Asks for an encryption key; an allocated key, or NULL when cancelled.
char_u *crypt_ask_key(int store, int twice);
