// Printing buffer lines as messages: ":print", ":number", ":#", ":list",
// ":z", and the print flags of other commands.
#pragma once

#include "excmd.h"

// Writes line lnum as a message: its number first when the window shows
// numbers or one is asked for, in list form when asked.
void print_line_text(linenr_t lnum, int with_number, int list_form);
// Starts a new message and prints the line with print_line_text.
void print_line_msg(linenr_t lnum, int with_number, int list_form);
// Prints the cursor line by the print flags a command was given.
void print_line_by_flags(int flags);
