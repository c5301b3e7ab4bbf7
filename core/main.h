// The main routine, the start-up sequence, the main loop and the exits.
#pragma once

#include <cstdio>

#include "core.h"

// Start-up state read by the other subsystems.
extern int32_t startup_time;       // start time in seconds
extern int16_t startup_state;      // 2 before the screen, 1 starting, 0 done
extern int16_t silent_mode;        // Ex silent (batch) mode
extern int16_t restricted_mode;    // shell commands refused
extern int16_t readonly_mode;      // buffers loaded get 'readonly'
extern int16_t recovering_swap;    // "-r" / "-L"
extern int16_t ex_mode_flag;       // 0 off, 1 Ex mode, 2 full line editing
extern char_u *infofile_name_arg;  // "-i" name, or NULL
extern char_u *gui_rc_name_arg;    // "-U" name (or NONE/NORC), or NULL
extern int16_t arg_had_last;       // the last argument file was edited
extern int16_t swap_quit_chosen;   // Quit/Abort answered at the swap question

// Main-loop state.
extern int16_t insertmode_start_pending;
extern int16_t redraw_skip_once;
extern int16_t redraw_forced;
extern int16_t diff_scrollbind_pending;
extern int16_t cmdwin_result;
extern pos_rec cursormoved_last_pos;
extern int16_t exit_in_progress;
extern int16_t exiting_now;
extern int16_t interrupt_poll_count;

// The editor's main routine: the start-up sequence, then the main loop.
// Returns 0 only if the main loop ever returns.
int main_startup(int16_t argc, char **argv);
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
// Leaves the screen for exiting.
void main_exit_screen_prepare(void);
// Counters that make long loops poll for an interrupt.
void break_check_every200(void);
void break_check_every2000(void);
// 1 when the file or directory exists, else 0.
int path_exists(const char_u *name);
// The editing state as used to choose mappings.
int mode_for_mapping(void);
