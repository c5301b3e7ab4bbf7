// The operating-system entry of the editor and the platform start-up.
#pragma once

#include "core.h"

// The process entry: builds the argument vector (argument 0 is the program
// name), keeps the executable's full path and runs the editor's main
// routine; returns the exit status.
int os_main(int argc, char **argv);
// The program name of argv[0]: its last path component with a final
// extension cut off; a newly allocated string, null when out of memory.
char *os_program_name(const char *argv0);
// Full path of the executable (editor allocator), null when unknown.
// Set once at program entry and read by the file-name code.
extern char_u *exe_full_path;
// Keeps the instance handle given to the GUI.
void wingui_set_instance(int16_t instance);
// The operating-system initialisation, called by the main routine.
void os_platform_init(void);
// 1 always: the editor's output goes to the GUI or the terminal.
int os_output_is_terminal(int argc, char **argv);
// Switches a console's mouse reporting: nothing to do here.
void os_console_mouse(int on);
// The full process id (swap files and temporary names use it).
int32_t os_process_id(void);

// Flushes output, closes every line store deleting the swap files, ends
// the GUI and ends the program.
[[noreturn]] void os_exit(int status);
// 1 when name is an existing directory.
int os_is_directory(const char_u *name);

#include "core.h"

// Builds the upper-case and lower-case tables.
void os_init_case_tables(void);
// The value of the environment variable with the upper-cased name, or NULL.
char_u *os_getenv_upper(const char_u *name);
