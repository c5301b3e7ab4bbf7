// Typeahead and key input; the stuff, redo and recording buffers; the
// script-input and script-output files.
#pragma once

#include <cstdio>

#include "core.h"
#include "editing.h"

// Bits and values of the mode word.
constexpr int MODE_NORMAL = 0x01;
constexpr int MODE_VISUAL = 0x02;
constexpr int MODE_OP_PENDING = 0x04;
constexpr int MODE_CMDLINE = 0x08;
constexpr int MODE_INSERT = 0x10;
constexpr int MODE_LANGMAP = 0x20;
constexpr int MODE_REPLACE_FLAG = 0x40;
constexpr int MODE_VREPLACE_FLAG = 0x80;
constexpr int MODE_REPLACE = 0x50;
constexpr int MODE_VREPLACE = 0xD0;
constexpr int MODE_NORMAL_BUSY = 0x101;
constexpr int MODE_SELECT = 0x1000;

// The typed NUL as a key.
constexpr int KEY_NUL = -22783;

constexpr int SCRIPT_IN_LEVELS = 15;

// The typeahead's state: the mode word, the key state, the script files
// and the chained key buffers.
struct typeahead_state_rec {
    // What the editor is doing (the MODE_ values; 0x201 wait-for-Enter
    // prompt, 0x300 more prompt, 0x800 a question).
    int16_t editor_mode = MODE_NORMAL;

    FILE *script_in_files[SCRIPT_IN_LEVELS] = {};
    typeahead_rec script_in_saved[SCRIPT_IN_LEVELS] = {};
    int16_t script_in_level = 0;
    FILE *script_out_file = nullptr;
    // The start of a key's escaped form held back from the script-output
    // file until its three bytes are known.
    uint8_t script_out_held[3] = {};
    int16_t script_out_held_len = 0;

    typeahead_rec typeahead = {};

    // Key state.
    int16_t typeahead_pending_char = 0;   // returned before anything else
    int16_t key_pushed_back = -1;         // -1: none
    int16_t key_pushed_back_mods = 0;
    int16_t key_mod_mask = 0;             // modifier bits of the last key
    int16_t key_typed = 0;                // the last key came from the user
    int16_t key_stuffed = 0;              // the last key came from the stuff buffer
    int16_t key_noremap = 0;
    int16_t key_silent = 0;
    int16_t key_fetch_busy = 0;           // a key is being fetched
    int16_t no_mapping_count = 0;         // above 0: no mappings
    int16_t allow_keys_count = 0;         // above 0: key codes still recognised
    int16_t count_typing_flag = 0;        // a count is typed: '0' is not mapped
    int16_t normal_cmd_busy = 0;          // nesting of :normal
    int16_t paste_refused = 0;            // above 0: a prompt that takes no text waits
    int32_t recorded_key_len = 0;
    int32_t typed_since_sync = 0;
    int16_t typeahead_was_filled = 0;
    int16_t normal_end_char = 0;
    int16_t mappings_ready = 0;
    // Above 0 while a prompt hides what is typed: the keys are then neither
    // written to the script-output file nor recorded into a register.
    int16_t key_input_hidden = 0;
    // The key an interrupt gives was noted as typed: every key read while
    // the interrupt is pending gives it again, but it was typed once.
    int16_t interrupt_key_noted = 0;
    // Goes up by one each time typed keys are taken from the typeahead: what
    // one mapping produces without a typed key in between sees one value.
    int32_t map_tick = 0;

    // The chained key buffers.
    chainbuf_rec stuff_buffer = {}, redo_buffer = {}, old_redo_buffer = {};
    chainbuf_rec saved_redo_buffer = {}, saved_old_redo_buffer = {}, record_buffer = {};
    int16_t redo_blocked = 0;
};
extern typeahead_state_rec typeahead_state;

// Frees the typeahead's arrays and the chained key buffers and puts every
// member of typeahead_state back to its start-up value. The script files
// are not closed: it is for a clean start.
void typeahead_state_reset(void);

// A typeahead saved while a nested command runs with empty input.
struct ui_saved_input_rec;
struct typeahead_save_rec {
    typeahead_rec saved;
    int16_t fresh_allocated;
    chainbuf_rec stuff;
    ui_saved_input_rec *input;
};

// ---- Typeahead storage ----
void typeahead_init(void);
// Inserts a NUL-terminated string at offset of the valid bytes; 0 on
// failure (E74 when the typeahead would pass 16-bit sizes).
int typeahead_insert(const char_u *str, int noremap, int offset, int not_typed, int silent);
// Removes count bytes at offset of the valid bytes.
void typeahead_delete(int count, int offset);
// Inserts one key in front, remappable and typed when key_typed is set.
void typeahead_push_key(int key);
// FALSE for 0; otherwise TRUE when the typeahead changed since the count.
int typeahead_changed_since(int change_count);
int typeahead_all_typed(void);
int typeahead_mapped_len(void);
// Records count bytes just taken from the typeahead as typed by the user.
void typeahead_note_typed(int count, const char_u *bytes);
int typeahead_alloc_fresh(void);
void typeahead_free_arrays(void);
// Keep and give back the input while a nested command reads its own.
void typeahead_save_and_clear(typeahead_save_rec *save);
void typeahead_restore_saved(typeahead_save_rec *save);
// The keys an "<expr>" mapping or abbreviation gives (a new string), or
// null; the expression runs with the typeahead saved away, so that what
// it reads or an error's flush leaves the keys waiting alone.
char_u *typeahead_eval_expr_rhs(mapping_rec *mp);
// Empties the stuff buffer and the mapped typeahead; with also_input also
// the typed keys and the input waiting in the user interface.
void typeahead_flush_all(int also_input);
// TRUE when the input buffer holds bytes or typeahead was just filled.
int typeahead_ui_input_pending(void);

// ---- Key getters ----
// The next key, waiting when none is there.
int typeahead_get_key(void);
// The next key, never mapped and with special keys read whole (the second
// key of CTRL-K, CTRL-G, CTRL-\\, CTRL-W g and the like).
int typeahead_get_key_unmapped(void);
// typeahead_get_key, or one key straight from the user interface.
int typeahead_get_key_or_raw(void);
// The next key without removing it, 0 when none is available now.
int typeahead_peek_key(void);
int typeahead_peek_any(void);
// 1 when a key can be read without waiting.
int typeahead_key_available(void);
// The next typeahead_get_key returns key.
void typeahead_push_back_key(int key);
// The next byte of the mapped key stream (advance: remove it and wait).
int typeahead_fetch(int advance);

// ---- Input and script files ----
int typeahead_read_input(char_u *buf, int max_length, int32_t wait_ms, int change_count);
// Escapes n fresh input bytes at p in place; returns their new length.
// Bytes from a script-input file (from_script) are typed text: a 0x80 or
// a 0x9B among them is that byte, never the lead of a special key.
int typeahead_escape_input(int n, int from_script, char_u *p);
void script_input_open(const char_u *name, int execute_now);
void script_input_close(void);
int script_input_active(void);
// 1 when keys wait in the typeahead (feedkeys()) or in an open file of
// keys (":source!"), to be read before anything typed. The stuff buffer
// does not count: what a command stuffs is for the mode it runs in.
// Nothing is read or waited for; a file of keys at its end is closed.
int typeahead_keys_waiting(void);
// Saves the typeahead for a newly opened script-input file; 0 when out of
// memory.
int typeahead_push_for_script(void);
// Writes a typed byte to the script-output file and counts it for the
// swap-file sync; 0 syncs at once.
void script_out_write_key(int byte);
// The idle work before the editor blocks for a key (swap-file sync,
// garbage collection).
void idle_before_wait(void);

// ---- Chained key buffers ----
void chainbuf_free(chainbuf_rec *buf);
char_u *chainbuf_contents(int allow_empty, chainbuf_rec *buf);
void chainbuf_append(int32_t length, const char_u *text, chainbuf_rec *buf);
void chainbuf_append_number(int32_t number, chainbuf_rec *buf);
void chainbuf_append_key(int key, chainbuf_rec *buf);

void stuffbuf_add_string(const char_u *s);
void stuffbuf_add_bytes(int32_t length, const char_u *s);
void stuffbuf_add_key(int key);
void stuffbuf_add_number(int32_t number);
void stuffbuf_add_escaped(const char_u *s);
int stuffbuf_read_byte(int advance);
void stuffbuf_close_for_append(void);
int stuffbuf_is_empty(void);
// The more prompt hands a typed ':' on this way.
void set_pending_char(int key);
// The same under the name the prompts use.
void typeahead_keep_key(int key);

void redobuf_reset(void);
void redobuf_add_string(const char_u *s);
void redobuf_add_key(int key);
void redobuf_add_number(int32_t number);
void redobuf_add_literal(int length, const char_u *s);
char_u *redobuf_contents(void);
// Keep and give back the redo buffers around autocommands and functions.
void redobuf_save(void);
void redobuf_restore(void);
int redobuf_read_key(int start, int old);
void redobuf_copy_rest_to_stuff(int old);
int redo_start(int32_t count, int old);
int redo_start_insert(void);
// 1 when the insert kept for redo typed nothing (its command, then Esc)
// and opens no line: repeating it for a count would change nothing.
int redo_insert_types_nothing(void);
// 1 when the insert kept for redo (not one opening a line) only typed
// characters (printable, Tab, any after CTRL-V), deleted before the cursor
// (Backspace, CTRL-W, CTRL-U) and, with breaks, typed Enter, and ended
// with Esc: keys that act on the text before the cursor.
int redo_insert_only_types(int breaks);
void redo_unblock(void);

// The recorded keys as a new string; empties the recording buffer.
char_u *recording_take_text(void);
