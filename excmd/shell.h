// Running shell commands for Ex commands.
#pragma once

#include "core.h"

int shell_run_for_ex(const char_u *cmd, int flags);

// A new command line with the output redirected ('shellredir'), or NULL.
char_u *shell_append_redirection(const char_u *cmd, const char_u *redir, const char_u *fname);
// A new command line with input and output redirected, or NULL.
char_u *shell_build_redirected_cmd(const char_u *cmd, const char_u *infile, const char_u *outfile);
