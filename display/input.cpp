// The typed-input buffer: window procedures append bytes to it, the
// typeahead takes them out; waits, interrupt polls and sleeps pump the GUI's
// messages, which is when bytes arrive.
#include "display/input.h"

#include <cassert>
#include <cstring>

#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "editing/typeahead.h"
#include "excmd/shell.h"
#include "platform/gui.h"
#include "platform/gui_loop.h"
#include "platform/gui_window.h"
#include "platform/os_services.h"

input_state_rec input_state;
int16_t interrupt_flag;

// Gives every member its start-up value.
void input_state_reset(void)
{
    mem_free(input_state.held);
    input_state = input_state_rec{};
}

// Adds n bytes after the held input; FALSE when out of memory.
static int ui_held_add(int32_t n, const char_u *bytes)
{
    if (n <= 0)
        return 1;
    char_u *p = (char_u *)mem_alloc((size_t)(input_state.held_len + n));
    if (p == nullptr)
        return 0;
    if (input_state.held_len > 0)
        memmove(p, input_state.held, (size_t)input_state.held_len);
    memmove(p + input_state.held_len, bytes, (size_t)n);
    mem_free(input_state.held);
    input_state.held = p;
    input_state.held_len += n;
    return 1;
}

// Moves held input into the buffer as far as it fits.
static void ui_held_refill(void)
{
    int32_t n = UI_INPUT_SIZE - input_state.ui_input_len;
    if (n > input_state.held_len)
        n = input_state.held_len;
    if (n <= 0)
        return;
    memmove(input_state.ui_input_buf + input_state.ui_input_len, input_state.held, (size_t)n);
    input_state.ui_input_len = (int16_t)(input_state.ui_input_len + n);
    input_state.held_len -= n;
    memmove(input_state.held, input_state.held + n, (size_t)input_state.held_len);
    if (input_state.held_len == 0) {
        mem_free(input_state.held);
        input_state.held = nullptr;
    }
}

// Appends n bytes, or nothing at all when they would not fit; while input
// is held they go after it.
void ui_input_append(int n, const char_u *bytes)
{
    if (n > 0 && input_state.held_len > 0) {
        ui_held_add(n, bytes);
        return;
    }
    if (n <= 0 || input_state.ui_input_len + n > UI_INPUT_SIZE)
        return;
    memmove(input_state.ui_input_buf + input_state.ui_input_len, bytes, (size_t)n);
    input_state.ui_input_len = (int16_t)(input_state.ui_input_len + n);
}

// Appends bytes one at a time; a byte 155 is stored with its escape 253 79
// or, when the three bytes do not fit, not at all: a lone 155 would make the
// following keys be misread.
void ui_input_append_escaped(int n, const char_u *bytes)
{
    static const char_u csi_escaped[3] = {155, 253, 79};
    for (int i = 0; i < n; ++i) {
        if (bytes[i] == 155)
            ui_input_append(3, csi_escaped);
        else
            ui_input_append(1, bytes + i);
    }
}

// Pumps pending window messages (stopping while the buffer is nearly full).
void ui_input_fill()
{
    wingui_pump_messages();
}

// Moves up to maximum bytes from the front into dest; returns the count.
// The CTRL-C typed as an interrupt is taken alone.
int ui_input_take(int maximum, char_u *dest)
{
    if (input_state.ui_input_len == 0 && gui_state.in_use && !gui_state.starting)
        ui_input_fill();
    int n = input_state.ui_input_len < maximum ? input_state.ui_input_len : maximum;
    if (n <= 0)
        return 0;
    if (input_state.break_key == UI_BREAK_AT_FRONT) {
        // the interrupt's CTRL-C goes alone: whoever drops what was typed
        // before it drops it too, and what follows it stays here
        n = 1;
        input_state.break_key = UI_BREAK_TAKEN;
    }
    memmove(dest, input_state.ui_input_buf, (size_t)n);
    input_state.ui_input_len = (int16_t)(input_state.ui_input_len - n);
    memmove(input_state.ui_input_buf, input_state.ui_input_buf + n, (size_t)input_state.ui_input_len);
    ui_held_refill();
    return n;
}

void ui_input_clear()
{
    input_state.ui_input_len = 0;
    input_state.break_key = UI_BREAK_NONE;
    mem_free(input_state.held);
    input_state.held = nullptr;
    input_state.held_len = 0;
}

// CTRL-C was typed as an interrupt: what was typed before it is dropped,
// it goes first in the buffer, and what is typed after it follows. Inside
// a paste (a SIGINT comes as the key) what follows is the paste's rest:
// no place is kept, what waits is dropped as after a signal.
void ui_input_break_typed(int in_paste)
{
    ui_input_clear();
    interrupt_flag = 1;
    char_u b = 3;
    ui_input_append(1, &b);
    input_state.break_key = in_paste ? UI_BREAK_NONE : UI_BREAK_AT_FRONT;
}

// Takes the CTRL-C typed as the interrupt from the front of the buffer and
// nothing after it. 1 when the interrupt came from such a key (taken now or
// before): then nothing else that waits is the interrupt's to drop. 0 when
// it did not (a signal): the caller drops what waits.
int ui_input_take_break()
{
    if (input_state.break_key == UI_BREAK_AT_FRONT) {
        char_u b;
        ui_input_take(1, &b);
        assert(b == 3);
    }
    return input_state.break_key == UI_BREAK_TAKEN;
}

// Drops what was typed before an interrupt: a CTRL-C typed for it is taken
// with nothing after it (the keys typed before it went when it came); after
// a signal, what waits goes. A paste whose start went is read on to its end
// (a CTRL-C in it is text), waiting up to paste_wait ms at a time for its
// rest, or the rest of it would come as typed keys.
void ui_input_drop_for_break(int32_t paste_wait)
{
    char_u drop[160];
    // what waits (or comes next) is the rest of a paste
    int paste_rest = wingui_paste_open();
    for (;;) {
        if (ui_input_take_break() && !paste_rest)
            return;
        if (!ui_input_is_empty()) {
            ui_input_take((int)sizeof drop, drop);
            if (ui_input_is_empty())
                paste_rest = wingui_paste_open();
            continue;
        }
        // (a CTRL-C that comes meanwhile stands first: taken above)
        int open = wingui_paste_open();
        gui_wait_input(open ? paste_wait : 0);
        if (ui_input_is_empty() && !wingui_paste_open())
            return;
        paste_rest = open || wingui_paste_open();
    }
}

// The interrupt is over: a later one drops what waits again, unless a
// CTRL-C typed for it stands first.
void ui_input_break_over()
{
    if (input_state.break_key == UI_BREAK_TAKEN)
        input_state.break_key = UI_BREAK_NONE;
}

int ui_input_is_empty()
{
    return input_state.ui_input_len == 0;
}

int ui_input_nearly_full()
{
    return input_state.ui_input_len >= UI_INPUT_NEARLY_FULL || input_state.held_len > 0;
}

// Takes the waiting input (the buffer and what is held after it) aside and
// empties the buffer. Returns the record (owned by the caller, given back
// to ui_input_restore), or null when out of memory; the buffer is emptied
// in every case.
ui_saved_input_rec *ui_input_save()
{
    ui_saved_input_rec *rec = (ui_saved_input_rec *)mem_alloc(sizeof *rec);
    if (rec != nullptr) {
        int32_t len = input_state.ui_input_len;
        rec->len = 0;
        rec->break_key = input_state.break_key;
        rec->bytes = (char_u *)mem_alloc((uint32_t)(len + input_state.held_len) + 1);
        if (rec->bytes != nullptr) {
            memmove(rec->bytes, input_state.ui_input_buf, (size_t)len);
            if (input_state.held_len > 0)
                memmove(rec->bytes + len, input_state.held, (size_t)input_state.held_len);
            rec->len = len + input_state.held_len;
        }
    }
    ui_input_clear();
    return rec;
}

// Puts saved input back in front of what came meanwhile and was not read
// (keys typed after it: they follow it); frees the record. An interrupt
// typed meanwhile dropped what was typed before it: the saved input too.
void ui_input_restore(ui_saved_input_rec *rec)
{
    if (rec == nullptr)
        return;
    if (rec->bytes != nullptr && input_state.break_key != UI_BREAK_AT_FRONT) {
        int32_t len = input_state.ui_input_len;
        char_u *later = (char_u *)mem_alloc((uint32_t)(len + input_state.held_len) + 1);
        if (later != nullptr) {
            memmove(later, input_state.ui_input_buf, (size_t)len);
            if (input_state.held_len > 0)
                memmove(later + len, input_state.held, (size_t)input_state.held_len);
            len += input_state.held_len;
            ui_input_clear();
            // the saved input goes first; the rest waits in the held input
            if (!ui_held_add(rec->len, rec->bytes) || !ui_held_add(len, later)) {
                // out of memory: the saved input at least
                ui_input_clear();
                ui_held_add(rec->len, rec->bytes);
            }
            ui_held_refill();
            mem_free(later);
        } else {
            ui_input_clear();
            ui_held_add(rec->len, rec->bytes);
            ui_held_refill();
        }
        input_state.break_key = rec->break_key;
    }
    mem_free(rec->bytes);
    mem_free(rec);
}

// Waits up to wtime milliseconds (-1: no limit, with CursorHold after
// 'updatetime') for input and moves up to maximum bytes into dest. Returns
// the count, 0 when nothing came.
int ui_wait_for_input(int maximum, char_u *dest, int32_t wtime, int tb_change_cnt)
{
    if (gui_not_active()) {
        // Every wait counts, short ones too: the Normal-mode loop of silent
        // Ex mode polls between keys, and what it gets is made up.
        if (++input_state.ui_input_failures >= UI_INPUT_MAX_FAILURES)
            ui_input_read_error_exit();
        dest[0] = 13;
        return 1;
    }
    if (input_state.ctrl_c_mapped && (wtime == -1 || wtime > 100))
        input_state.ctrl_c_interrupts = 0;
    int len = 0;
    if (gui_wait_input(wtime)) {
        if (!typeahead_changed_since(tb_change_cnt))
            len = ui_input_take(maximum, dest);
    }
    input_state.ctrl_c_interrupts = 1;
    return len;
}

int ui_char_available()
{
    if (!gui_state.in_use)
        return 0;
    ui_input_fill();
    return typeahead_ui_input_pending();
}

// Waits msec milliseconds; with the GUI and unless input is to be ignored
// the wait ends early when input arrives.
void ui_sleep_ms(int32_t msec, int ignore_input)
{
    msg_plain_flush();
    if (gui_state.in_use && !ignore_input)
        gui_wait_input(msec);
    else
        os_sleep_ms(msec);
}

void ui_poll_interrupt()
{
    os_poll_interrupt();
}

void ui_suspend_editor()
{
    if (gui_state.in_use)
        wingui_minimize();
}

void shell_start_new()
{
    if (opt_global.p_sh == nullptr || *opt_global.p_sh == 0) {
        emsg_show((const char_u *)"E91: 'shell' option is empty");
        return;
    }
    msg_show((const char_u *)"new shell started\n");
    shell_run_for_ex(nullptr, 0);
}

// Reading input failed for good: leave (normally in silent Ex mode).
void ui_input_read_error_exit()
{
    if (main_state.silent_mode)
        main_exit(0);
    strcpy((char *)io_buffer, "Jub: Error reading input, exiting...\n");
    main_exit_fatal();
}
