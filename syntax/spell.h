// Spell checking.
#pragma once

#include "display.h"

// Length of the next bad word from the cursor (0: none), moving to it.
int spell_find_next_bad(window_rec *wp, int dir, int flags, int *occasion);
void spell_init_char_tables(void);
void spell_load_for_buffer(window_rec *wp);
// 1 when the option value is valid (and stored).
int spell_parse_mkspellmem(void);
int spell_parse_spellsuggest(void);
// Position after the word characters at text.
const char_u *spell_skip_word_chars(const char_u *text, window_rec *wp);
