// Typeahead, key input and the script-input and script-output files.
#pragma once

#include <cstdio>

#include "core.h"

constexpr int SCRIPT_IN_LEVELS = 15;
extern FILE *script_in_files[SCRIPT_IN_LEVELS];
extern FILE *script_out_file;

// Saves the typeahead for a newly opened script-input file; 0 when out of
// memory.
int typeahead_push_for_script(void);
// FALSE for 0; otherwise TRUE when the typeahead changed since the count.
int typeahead_changed_since(int change_count);
// TRUE when the input buffer holds bytes or typeahead was just filled from it.
int typeahead_ui_input_pending();

// Empties the stuff buffer and the typeahead; with also_input also the
// input waiting in the user interface.
void typeahead_flush_all(int also_input);

// What the editor is doing (mode bits: 0x08 command-line editing; 0x201
// wait-for-Enter prompt, 0x300 more prompt).
extern int16_t editor_mode;

// The typeahead: the recogniser of key codes reads its unread part.
struct typeahead_rec {
    char_u *text;   // the buffer
    int16_t off;    // offset of the unread part
    int16_t len;    // length of the unread part
};
extern typeahead_rec typeahead;
// Removes count bytes at offset of the unread typeahead.
void typeahead_delete(int count, int offset);
// Inserts a string into the unread typeahead at offset; 0 on failure.
int typeahead_insert(const char_u *str, int noremap, int offset, int nottyped, int silent);

// Bits of the mode word.
constexpr int MODE_CMDLINE = 0x08;
constexpr int MODE_INSERT = 0x10;
// The next key, waiting when none is there.
int typeahead_get_key(void);
// 1 when a key can be read without waiting.
int typeahead_key_available(void);
// The stuff buffer: read before typed keys.
int stuffbuf_is_empty(void);
void stuffbuf_add_string(const char_u *s);
void stuffbuf_add_key(int key);

// Input state read by the message, prompt and window code.
extern int16_t key_mod_mask;       // modifier bits of the last key
extern int16_t no_mapping_count;   // above 0: no mappings
extern int16_t allow_keys_count;   // above 0: key codes still recognised
extern int16_t key_typed;          // the last key came from the user

// typeahead_get_key, or one key straight from the user interface.
int typeahead_get_key_or_raw(void);
// Keeps a key aside that the next typeahead flush does not discard.
void typeahead_keep_key(int c);
// Inserts a key at the front of the typeahead.
void typeahead_push_key(int key);
// Keep and give back the input while a nested command reads its own.
void typeahead_save_and_clear(void);
void typeahead_restore_saved(void);
// Keep and give back the redo buffers around the outermost autocommands.
void redobuf_save(void);
void redobuf_restore(void);
extern int16_t key_fetch_busy;     // a key is being fetched
// Escapes n fresh input bytes at p in place; returns their new length.
int typeahead_escape_input(int n, int flag, char_u *p);
// The idle work before the editor blocks for a key (swap-file sync,
// garbage collection).
void idle_before_wait(void);
