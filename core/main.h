// The main routine, the start-up sequence, the main loop and the exits.
#pragma once

#include <cstdio>

#include "core.h"

// The state of start-up and the main loop, read by the other subsystems.
// main_state_reset puts every member back to its start-up value.
struct main_state_rec {
    // Start-up.
    int32_t startup_time = 0;         // start time in seconds
    int16_t startup_state = 2;        // 2 before the screen, 1 starting, 0 done
    int16_t silent_mode = 0;          // Ex silent (batch) mode
    int16_t restricted_mode = 0;      // shell commands refused
    int16_t readonly_mode = 0;        // buffers loaded get 'readonly'
    int16_t recovering_swap = 0;      // "-r" / "-L"
    int16_t ex_mode_flag = 0;         // 0 off, 1 Ex mode, 2 full line editing
    int16_t ex_lines_piped = 0;       // Ex mode (not silent) reads its lines from standard input
    char_u *infofile_name_arg = nullptr; // "-i" name, or NULL
    char_u *gui_rc_name_arg = nullptr;   // "-U" name (or NONE/NORC), or NULL
    int16_t arg_had_last = 0;         // the last argument file was edited
    int16_t swap_quit_chosen = 0;     // Quit/Abort answered at the swap question

    // The main loop.
    int16_t insertmode_start_pending = 0; // 'insertmode': Insert mode starts again when the loop is idle
    int16_t redraw_skip_once = 0;     // the next turn of the loop does not redraw
    int16_t redraw_forced = 0;        // the next turn redraws even with typeahead stuffed
    int16_t diff_scrollbind_pending = 0; // diff windows are scroll-bound again on the next turn
    int16_t cmdwin_result = 0;        // non-zero ends the loop of the command-line window
    pos_rec cursormoved_last_pos = {}; // the cursor when CursorMoved last fired
    int16_t exit_in_progress = 0;     // the exit sequence runs
    int16_t exiting_now = 0;          // the editor is leaving; no more prompts
    int16_t interrupt_poll_count = 0; // calls since the last look for an interrupt
    uint64_t interrupt_poll_ms = 0;   // when the counters last looked (coarse clock)
    size_t interrupt_poll_bytes = 0;  // bytes made since the last look for an interrupt
};
extern main_state_rec main_state;
// Puts the start-up and main-loop state back to its start-up values (for a
// clean start; it owns nothing to free).
void main_state_reset(void);

// The editor's main routine: the start-up sequence, then the main loop.
// Returns 0 only if the main loop ever returns.
int main_startup(int argc, char **argv);
// The entry the platform layer calls with the process arguments; the same
// as main_startup, returning the program's exit code.
int editor_main(int argc, char **argv);

// Start-up steps; each takes the start-up record.
void startup_exec_pre_commands(startup_params_rec *params);
void startup_source_rc_files(startup_params_rec *params);
void startup_open_windows(startup_params_rec *params);
void startup_edit_other_windows(startup_params_rec *params);
void startup_exec_commands(startup_params_rec *params);
void startup_read_stdin(void);
// Executes an environment variable's value as Ex commands; 1 when it was
// set and not empty.
int startup_exec_env_var(int compatible, const char_u *name);
// After a start-up load: exits with 1 on Quit, else applies the answer.
void startup_swap_check(void);

// The main loop; see the flags' meaning at the definition.
void main_loop_run(int16_t cmdwin, int16_t no_ex_mode);
// Exits after the exit events and the info file; never returns.
[[noreturn]] void main_exit(int16_t status);
// The end of the session: keeps the swap files of modified buffers, then
// main_exit, which then waits for no key.
[[noreturn]] void main_exit_preserving(int16_t status);
// Preserves all swap files after a fatal error whose message is in
// io_buffer, then main_exit(1).
[[noreturn]] void main_exit_fatal(void);
// main_exit_fatal that never waits for Enter after an error on the
// screen: for a signal that ends the editor.
[[noreturn]] void main_exit_fatal_now(void);
// Leaves the screen for exiting.
void main_exit_screen_prepare(void);
// Counters that make long loops poll for an interrupt: every 200th or
// 2000th call, and any call BREAK_CHECK_MS after the last look, so that a
// loop whose steps are slow (a line of megabytes each) still hears CTRL-C
// and the signals within a second.
constexpr uint64_t BREAK_CHECK_MS = 100;
// The milliseconds clock they read (monotonic, coarse); tests may replace it.
extern uint64_t (*break_check_clock)(void);
void break_check_every200(void);
void break_check_every2000(void);
// The milliseconds since the counters last looked for an interrupt (nothing
// is polled): work done in pieces that must not be cut ends a piece when
// the piece's share of BREAK_CHECK_MS is used, then polls.
uint64_t break_check_elapsed(void);
// The steps the next piece of such work may take, from this piece's: twice
// as many when all `piece` were taken in under a quarter of BREAK_CHECK_MS
// (up to 2^24), half as many (one at least) when they took over half of it,
// else as many. A piece that cannot stop half-way stays within a look.
int32_t break_check_next_piece(int32_t piece, int32_t taken, uint64_t took_ms);
// Counts the bytes of text a loop made; after every BREAK_CHECK_BYTES of
// them polls for CTRL-C (and the deadly signals). 1 when an interrupt is
// pending: a text a count made gigabytes long is built in pieces that poll.
constexpr size_t BREAK_CHECK_BYTES = static_cast<size_t>(1) << 20;
int break_check_bytes(size_t made);
// 1 when the file or directory exists, else 0.
int path_exists(const char_u *name);
// The editing state as used to choose mappings.
int mode_for_mapping(void);
