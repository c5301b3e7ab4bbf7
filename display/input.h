// The 256-byte typed-input buffer that the GUI fills and the typeahead
// empties, and the waits for input, interrupt polls and sleeps around it.
#pragma once

#include "core.h"

constexpr int UI_INPUT_SIZE = 256;
constexpr int UI_INPUT_NEARLY_FULL = 250;
constexpr int UI_INPUT_MAX_FAILURES = 1000;

// The typed-input state.
struct input_state_rec {
    char_u ui_input_buf[UI_INPUT_SIZE] = {};
    int16_t ui_input_len = 0;
    int16_t ui_input_failures = 0;
    int16_t ctrl_c_interrupts = 1;
    int16_t ctrl_c_mapped = 0;
    int16_t break_key = 0;   // UI_BREAK_*: the CTRL-C typed as an interrupt
    // Input given back after a nested command that did not fit in the
    // buffer: it refills the buffer as that empties, before anything that
    // comes later (mem_alloc'd; null when none).
    char_u *held = nullptr;
    int32_t held_len = 0;
};
extern input_state_rec input_state;

// Where the CTRL-C that was typed as an interrupt stands. The keys typed
// before it are dropped when it comes; the ones typed after it are the
// user's next keys and stay.
enum {
    UI_BREAK_NONE,       // no such key (a signal, or it is over)
    UI_BREAK_AT_FRONT,   // it is the first byte of the input buffer
    UI_BREAK_TAKEN       // it was taken: what follows it stays
};

// Puts every member of input_state back to its start-up value (freeing
// the held input): for a clean start.
void input_state_reset(void);

// CTRL-C was typed. A global of its own: every long loop in the editor,
// whatever its subsystem, polls it, and the input poll, the prompts and
// the interpreters set it.
extern int16_t interrupt_flag;

// Input held aside while a nested command reads input of its own.
struct ui_saved_input_rec {
    int32_t len;
    int16_t break_key;
    char_u *bytes;
};

void ui_input_append(int n, const char_u *bytes);
void ui_input_append_escaped(int n, const char_u *bytes);
int ui_input_take(int maximum, char_u *dest);
void ui_input_clear();
void ui_input_break_typed(int in_paste);
int ui_input_take_break();
void ui_input_drop_for_break(int32_t paste_wait);
void ui_input_break_over();
int ui_input_is_empty();
int ui_input_nearly_full();
void ui_input_fill();
ui_saved_input_rec *ui_input_save();
void ui_input_restore(ui_saved_input_rec *rec);
int ui_wait_for_input(int maximum, char_u *dest, int32_t wtime, int tb_change_cnt);
int ui_char_available();
void ui_sleep_ms(int32_t msec, int ignore_input);
void ui_poll_interrupt();
void ui_suspend_editor();
void shell_start_new();
void ui_input_read_error_exit();

constexpr int K_NOP = -(253 + 256 * 95);   // a key the Normal mode ignores
// The GUI gained or lost the focus: focus events and file times.
void ui_focus_changed(int gained);
