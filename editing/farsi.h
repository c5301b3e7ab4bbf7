// Farsi input and the conversion of Farsi text between encodings.
#pragma once

#include "core.h"

// The code a typed key gives with 'fkmap' in Insert mode; the letters
// around the cursor are reshaped to join it.
int farsi_map_key(int key);
// The whole buffer from the standard Farsi encoding to the editor's, and
// back.
void farsi_convert_from_standard(void);
void farsi_convert_to_standard(void);

// Classes of the editor's Farsi codes.
int farsi_is_char(int c);
int farsi_is_digit(int c);
int farsi_is_range_byte(int c);
int farsi_joins_forward(int c);
int farsi_is_terminal_letter(int c);
int farsi_is_right_joined(int c);
int farsi_is_letter(int c);
int farsi_is_terminal_form(int c);
int farsi_is_letter_or_terminal(int c);
// The shapes of a letter: joined to the next (0 when it has none), alone,
// joined to the one before, not joined to the one before, and the leading,
// middle and ending forms of a joined run.
int farsi_joined_form(int c);
int farsi_standalone_form(int c);
int farsi_joined_right_form(int c);
int farsi_unjoin_right(int c);
int farsi_leading_form(int c);
int farsi_middle_form(int c);
int farsi_ending_form(int c);
// Replace mode with 'fkmap' and 'revins': a bell and the refusal, in Farsi.
void farsi_refuse_replace(void);
// The code a key typed on the command line gives with the Farsi keyboard;
// at is the character at the command-line cursor (null at the end), which
// may be reshaped. K_IGNORE when the key only changed that character.
int farsi_cmdline_key(int key, char_u *at);

// Reversals in place, for text typed in a right-to-left window with
// 'altkeymap' (farsi_reversal_wanted): len bytes; a whole string (special
// keys kept whole); every run of Farsi letters, digits and blanks (len 0:
// the whole string); the pattern's runs and the whole replacement of a
// ":substitute" argument starting with "/".
int farsi_reversal_wanted(void);
void farsi_reverse_range(size_t len, char_u *text);
void farsi_reverse_string(char_u *text);
void farsi_reverse_letter_runs(size_t len, char_u *text);
void farsi_reverse_subst_pattern(char_u *text);
