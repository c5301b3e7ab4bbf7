// Choice dialogs, yes/no and number prompts, reading one key, the
// line-count report, the read-only warning, the bell and the file browser.
#pragma once

#include "core.h"

struct buffer_rec;

// The dialogs' state.
struct dialog_state_rec {
    char_u *dialog_text = nullptr;        // console text of the last choice dialog
    char_u *dialog_text_tail = nullptr;   // where its button list starts
    char_u *browse_last_dir = nullptr;    // directory of the last file browsed
};
extern dialog_state_rec dialog_state;

// Frees the texts and puts every member of dialog_state back to its
// start-up value.
void dialog_state_reset(void);

// Largest number of buttons examined for hot keys.
constexpr int DIALOG_MAX_BUTTONS = 30;

// A choice among buttons ("&" marks a hot key, buttons separated by line
// breaks): the chosen button's number from 1, def for Enter, 0 for Esc and
// CTRL-C (and when out of memory). A textfield (IO_BUFFER_SIZE bytes) is
// edited in the GUI's dialog.
int dialog_ask(int type, int def, char_u *textfield, const char_u *buttons,
               const char_u *message, const char_u *title);
// "&Yes\n&No": 2 yes, 3 no.
int dialog_yes_no(int type, int def, const char_u *message, const char_u *title);
// "&Yes\n&No\n&Cancel": 2 yes, 3 no, 4 cancel.
int dialog_yes_no_cancel(int type, int def, const char_u *message, const char_u *title);
// Yes, No, Save All, Discard All, Cancel: 2, 3, 5, 6, 4.
int dialog_yes_no_all(int type, int def, const char_u *message, const char_u *title);
// Builds and shows dialog_text; returns the allocated hot keys (one
// lower-cased byte per button), or NULL when out of memory.
char_u *dialog_build_console_text(int def, const char_u *buttons, const char_u *message);
void dialog_show_console_text(void);
// Stores the byte at p in *dst (lower-cased when asked); returns 1.
int dialog_hotkey_char(int lower, char_u *dst, const char_u *p);

// Asks "QUESTION (y/n)?" until 'y' or 'n'; Esc and CTRL-C count as 'n'.
int prompt_yes_no(int direct, const char_u *question);
// One key straight from the user interface: a byte, or a special key's
// negative code.
int ui_get_one_key(void);
// Reads a number typed at the message position.
int prompt_read_number(int colon, int *mouse_used);
// Prompts for a number and reads it; 0 when cancelled.
int ask_number(int *mouse_used);

void msg_report_line_count(int32_t n);
void warn_changing_readonly(int col);
void bell_ring(void);
void bell_flush_typeahead(void);

// The file or directory browser (flags 1 save, 2 directory): an allocated
// name, or NULL.
char_u *dialog_browse_file(int flags, buffer_rec *buf, const char_u *filter,
                           const char_u *initdir, const char_u *ext, const char_u *dflt,
                           const char_u *title);
