// Operating-system services.
#pragma once

#include "core.h"

// Waits msec milliseconds; the editor's clock (os_time_seconds) moves on
// by as much. SIGINT ends the wait early, a deadly signal the editor.
void os_sleep_ms(int32_t msec);
// Polls for an interrupt (CTRL-C, SIGINT) and for SIGTERM and SIGHUP,
// which end the editor at once (os_exit_on_deadly_signal).
void os_poll_interrupt();
// When a deadly signal came (SIGTERM, SIGHUP, SIGQUIT, ...): shows "Jub:
// Caught deadly signal" and leaves by the fatal exit, which preserves the
// swap files. Returns only when none came or an exit is under way.
void os_exit_on_deadly_signal(void);
// The deadly signal that came, else 0.
int os_deadly_signal(void);
// Work that keeps part of the text aside for a while (a long line broken
// or typed into in parts) holds the fatal exit back with on = 1, so that
// the swap file is never written with the text torn; it checks
// os_deadly_signal() itself to stop early, puts the text together and
// lets go with on = 0: a deadly signal that came meanwhile ends the editor
// then. Nests.
void os_hold_deadly_exit(int on);
// 1 while the fatal exit is held back.
int os_deadly_exit_held(void);
// 1 once the fatal exit for a deadly signal runs.
int os_deadly_exit_running(void);
// The fatal exit made the swap files safe: a shell command still running
// is ended, and a deadly signal repeated from now on may end the editor.
void os_deadly_signal_acted(void);
// The next byte of standard input, waited for: OS_STDIN_END at its end (or
// a read error), OS_STDIN_INTERRUPTED when SIGINT came meanwhile (taken).
// A deadly signal ends the editor here, also with the byte read ahead.
enum { OS_STDIN_END = -1, OS_STDIN_INTERRUPTED = -2 };
int os_stdin_byte(void);
// Free bytes of memory (32-bit); 'maxmem' and 'maxmemtot' default to this
// divided by 2048.
uint32_t os_free_memory(void);
// The system clock in seconds: the wall clock when first asked, advanced by
// the host's clock since (the virtual clock of the headless back end).
int32_t os_time_seconds(void);

// Files.
int os_current_directory(char_u *buf, int len);
void os_normalize_path_separators(char_u *name);
// Runs a command through 'shell' and waits; the exit value. Refused, -1,
// in restricted mode (E145), an insecure place (E12) and the sandbox (E48).
// How it ended is left in os_shell_end.
int os_run_shell(int options, const char_u *cmd);
// How the last command of os_run_shell ended, told from the wait status
// (the exit value of a shell that ran says nothing: a command may end with
// any number): it exited by itself; it was not run (refused, no shell, the
// shell could not be started); a signal ended the shell; or it could not
// be waited for.
enum { SHELL_END_EXITED, SHELL_END_NOT_RUN, SHELL_END_SIGNAL, SHELL_END_NOT_WAITED };
extern int16_t os_shell_end;
// Waits for the child process pid to end: 1 with its wait status, -1 when
// it cannot be waited for or was left to end by itself. A deadly signal
// meanwhile ends the editor, its swap files kept, then the child.
int os_wait_child(long pid, int *status);
// Set by os_run_shell when the user already pressed Enter after the
// command's output on the terminal.
// A hand-over from the platform shell runner to the shell commands.
extern int16_t os_shell_waited_for_enter;
// Sets the title of the editor's window (the icon text is not shown).
void os_set_window_title(const char_u *title, const char_u *icon);
// 1 when a window title reaches the person (the terminal shows it).
int os_window_title_shown(void);
// Tells the window system that the start of the editor begins (1) or ends (0).
void os_set_starting(int starting);
// Batch work: no terminal is looked for when the standard streams are not one.
void os_set_batch(int batch);
void os_suspend(void);
// 1 when name is a program that can be run: a path to an executable file
// that is no directory, or such a file found along $PATH.
int os_is_executable(const char_u *name);
// Removes the file: 0 when done, -1 when not.
int os_delete_file(const char_u *name);
void os_restore_console_title(int which);

// The system clipboard. Owning it is never granted.
struct clip_rec;
int os_clipboard_own(clip_rec *cbd);
void os_clipboard_release(clip_rec *cbd);
// The system clipboard's text into the clipboard register.
void os_clipboard_fetch(clip_rec *cbd);
// The clipboard register (the Visual area when it is empty and the
// selection is offered) onto the system clipboard.
void os_clipboard_store(clip_rec *cbd);
