// Printing buffer lines as messages: ":print", ":number", ":#", ":list",
// ":z", and the print flags of other commands.
#pragma once

#include "excmd.h"

// Writes line lnum as a message: its number first when the window shows
// numbers or one is asked for, in list form when asked.
void print_line_text(linenr_t lnum, int with_number, int list_form);
// Starts a new message and prints the line with print_line_text.
void print_line_msg(linenr_t lnum, int with_number, int list_form);
// The line Ex mode shows after a command moved the cursor: a message,
// which batch mode gives only with 'verbose'.
void print_line_ex_mode(linenr_t lnum);
// Shows a text a command was asked to show (":="): a message, or in batch
// mode a line of standard output.
void print_info_text(const char_u *text);
// Prints the cursor line by the print flags a command was given.
void print_line_by_flags(int flags);
