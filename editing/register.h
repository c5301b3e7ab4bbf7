// Registers: the 38 stored slots, the computed registers, recording into a
// register and executing one.
#pragma once

#include <cstdio>

#include "editing.h"

// The registers' state: the slots, the selection, the expression register
// and recording.
struct register_state_rec {
    register_rec reg_slots[REG_SLOT_COUNT] = {};
    register_rec *reg_current = reg_slots; // the selected slot
    register_rec *reg_previous = nullptr;  // the slot written last: the unnamed register
    int16_t reg_append = 0;                // the selected name was upper case

    // The expression register's text.
    char_u *expr_reg_text = nullptr;

    // Recording and executing registers.
    int16_t recording_active = 0;      // keys are being recorded
    int16_t register_exec_busy = 0;    // a register is being executed
    int16_t recording_reg_name = 0;    // the register being recorded into
    int16_t last_exec_reg = 0;         // the register last executed, 0: none
    // The register being recorded into, 0 when not recording.
    int16_t reg_recording = 0;
};
extern register_state_rec register_state;

// Frees every slot's lines and the expression register's text and puts
// every member of register_state back to its start-up value.
void register_state_reset(void);

// Marks all register slots empty.
void reg_init_all(void);
// TRUE when the name can be read (or, for_writing, written).
int reg_name_is_valid(int name, int for_writing);
// Makes the slot of a name current (see the rules of the unnamed register).
void reg_select(int name, int for_writing);
// Frees the lines of the current slot.
void reg_free_current(void);
// TRUE when the named register is valid and line-wise.
int reg_is_linewise(int name);
// Frees slot 9, moves 1-8 to 2-9 and makes the emptied slot 1 current.
void reg_shift_numbered(void);
// A name of 0 becomes * with "unnamed" in 'clipboard'; * and + become 0
// while the clipboard is not available.
int reg_clipboard_default(int name);
// * and + give 0 while the clipboard is not available.
int reg_clipboard_refresh(int name);
// The text of a computed register in *text (allocated when *is_new_copy);
// FALSE for a name that is not computed.
int reg_special_contents(int name, int for_insert, int *is_new_copy, char_u **text);
// A saved copy of a register, taking its lines (take) or copying them, and
// its return to the slot.
register_rec *reg_copy_out(int name, int take);
void reg_restore(int name, register_rec *saved);
// Frees a register record's lines (not the record).
void reg_free_lines(register_rec *reg);

// The expression register: its text, set, evaluated (a new string, NULL on
// failure) and read on the command line ('=', or 0 after Esc).
void reg_expr_set(char_u *text);
char_u *reg_expr_source(void);
char_u *reg_expr_eval(void);
int reg_expr_input(void);

// Recording and executing registers.
// q: starts recording into name, or stops and stores the keys.
int reg_record_toggle(int name);
// Stores text (taken over) as the one line of a register, appended for A-Z.
int reg_store_text(int name, char_u *text);
// Puts the register's text in front of the typeahead (as_ex: as Ex lines).
int reg_execute_contents(int name, int as_ex, int add_cr);

// CTRL-R in Insert mode: stuffs the register's text as if typed; FALSE
// when it has none.
int reg_insert_in_insert_mode(int name, int as_literal);

struct excmd_arg_rec;
// :registers and :display: the registers the argument names (all without).
void ex_show_registers(excmd_arg_rec *eap);

struct clip_rec;
struct infofile_reader_rec;

// The clipboard register.
void clipreg_clear(clip_rec *clip);
void clipreg_from_visual(clip_rec *clip);
void clipreg_store_text(int type, clip_rec *clip, int32_t len, const char_u *text);
// The clipboard register's text with a CR LF after each line (none after the
// last of a character-wise one); its type, -1 when empty.
int clipreg_get_text(char_u **text, int32_t *len, clip_rec *clip);
// Copies a register into the clipboard register.
void clipreg_copy_from(const register_rec *src);
// After a yank into the clipboard register: the text goes to the system
// clipboard.
void clipreg_sync_out(void);
// Registers in the info file; reading gives TRUE at end of file.
int reg_infofile_read(int force, infofile_reader_rec *reader);
void reg_infofile_write(FILE *fd);
// Sets or appends a register's contents (len -1: all of str).
void reg_set_from_string(int name, int32_t len, int append, const char_u *str);
// The same with a type (255: line-wise when the text ends in a line break)
// and a block width (-1: the longest line).
void reg_set_contents(int name, const char_u *str, int32_t len, int append, int type, int block_len);
// Appends to a register as reg_set_from_string does, but text appended to
// * or + reaches the clipboard only with clipreg_send_pending (at the latest
// when the register is read): ":redir" appends every piece of a message,
// and sending the whole text each time would take time growing with the
// square of its length.
void reg_append_held(int name, int32_t len, const char_u *str);
// Sends the clipboard register when appended text waits for it.
void clipreg_send_pending(void);
// Fills reg from text cut at newlines, joining a character-wise last line.
void reg_fill_from_text(int type, int block_len, int32_t len, const char_u *text, register_rec *reg);
// The type of a register (0xFF when empty), the block width in *width.
int reg_type_of(int name, int32_t *width);
// A new string with a register's contents (lines joined by newlines), the
// expression register's source text for "="; NULL when empty or invalid.
char_u *reg_contents_string(int regname, int allow_expr, int expr_src);
