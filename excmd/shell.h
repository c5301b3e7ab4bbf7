// Running shell commands for Ex commands.
#pragma once

#include "excmd.h"

int shell_run_for_ex(const char_u *cmd, int flags);

// A new command line with the output redirected ('shellredir'), or NULL.
char_u *shell_append_redirection(const char_u *cmd, const char_u *redir, const char_u *fname);
// A new command line with input and output redirected, or NULL.
char_u *shell_build_redirected_cmd(const char_u *cmd, const char_u *infile, const char_u *outfile);

// ":!cmd" (address_count 0); force: ":!!".
void shell_bang_command(int address_count, excmd_arg_rec *eap, int force, int with_input, int with_output);
// Filters lines line1..line2 through cmd (with_input: they are its input;
// with_output: its output is read below line2 and, with input, replaces
// them). A failing command changes nothing.
void shell_filter_lines(linenr_t line1, linenr_t line2, excmd_arg_rec *eap, const char_u *cmd, int with_input,
                        int with_output);
// ":write !cmd": the range of lines is the command's input.
void shell_write_to_command(excmd_arg_rec *eap);
