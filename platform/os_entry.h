// The operating-system entry of the editor.
#pragma once

int os_main(int argc, char **argv);

#include "core.h"

// Flushes output, closes every line store deleting the swap files, ends
// the GUI and ends the program.
[[noreturn]] void os_exit(int status);
// 1 when name is an existing directory.
int os_is_directory(const char_u *name);

#include "core.h"

// Full path of the executable, kept by the program entry (NULL when unknown).
extern char_u *exe_full_path;
