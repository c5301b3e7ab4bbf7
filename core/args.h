// Command-line arguments and the starting mode from the program name.
#pragma once

#include "core.h"

// Kinds of command-line error given to startup_usage_error.
enum {
    USAGE_UNKNOWN_OPTION = 0,
    USAGE_TOO_MANY_EDIT = 1,
    USAGE_ARG_MISSING = 2,
    USAGE_GARBAGE = 3,
    USAGE_TOO_MANY_CMDS = 4
};

// Sets the starting mode from the last component of argv[0].
void startup_mode_from_name(startup_params_rec *params);
// Walks the arguments once, filling params; returns only when every
// argument was accepted (every error ends the program).
void startup_parse_args(startup_params_rec *params);
// Reads a decimal number at arg[*idx] (one too large gives INT_MAX) and
// advances *idx past it; returns def and leaves *idx when no digit is there.
int startup_get_number_arg(int def, int *idx, const char *arg);
// Reports a command-line error of a kind (0-4) on stderr and exits with 1.
[[noreturn]] void startup_usage_error(int kind, const char *arg);
[[noreturn]] void startup_arg_missing(const char *arg);
// Prints the usage text on stdout and exits with 0.
[[noreturn]] void startup_usage(void);
void startup_usage_line(const char *line);
