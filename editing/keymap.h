// Digraphs and keymaps.
#pragma once

#include "core.h"

// Loads or unloads the keymap after 'keymap' changed; an error text or NULL.
const char *keymap_option_changed(void);
