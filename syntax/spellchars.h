// Spelling character tables: which bytes are word characters, which are
// upper case, how each folds to lower case and upper-cases; the case type
// of a word. Shared by the spell checker and the spell-file generator.
#pragma once

#include "core.h"

// The installed tables, indexed by byte.
extern char_u spell_isword[256];
extern char_u spell_isupper[256];
extern char_u spell_fold[256];
extern char_u spell_upper[256];
// Set once a spell file or affix file has installed tables.
extern int16_t spell_tables_set;

// Case types; the same bits as the word flags of a spell file.
constexpr int WF_ONECAP = 0x02;
constexpr int WF_ALLCAP = 0x04;
constexpr int WF_KEEPCAP = 0x80;

// The encoding name used in spell-file names.
const char *spell_encoding_name(void);
// Installs the default tables and forgets that tables were set.
void spell_init_char_tables(void);
// Tables from the FOL, LOW and UPP texts of an affix file: TRUE, or FALSE
// after E761 (texts of different lengths) or E763 (differs from installed).
int spell_tables_from_affix(const char_u *fol, const char_u *low, const char_u *upp);
// Tables from the character-flags section of a spell file: flags of the
// bytes 128 to 127 + count and their folded forms. TRUE, or FALSE after E763.
int spell_tables_from_flags(const char_u *flags, int count, const char_u *fold);
// Whether the byte at p is a word character (no MIDWORD handling).
int spell_is_word_char_nmw(const char_u *p);
// Folds len bytes of text into buf (size bytes) with a NUL after them;
// FALSE with buf empty when len is not below size.
int spell_casefold(int len, int size, char_u *buf, const char_u *text);
// The case type of the bytes up to end (the NUL when end is NULL): 0 all
// lower case, WF_ONECAP, WF_ALLCAP or WF_KEEPCAP (mixed).
int spell_captype(const char_u *word, const char_u *end);
