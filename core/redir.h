// Message redirection (":redir" to a file, a register or a variable) and
// the 'verbosefile', and the brackets around verbose trace messages.
#pragma once

#include <cstdio>

#include "core.h"

extern FILE *redir_file;              // ":redir" to a file, or NULL
extern int16_t redir_register;        // ":redir" to a register, or 0
extern int16_t redir_to_variable;     // ":redir" to a variable
extern int16_t redir_column;          // output column of redirected text
extern FILE *verbosefile_stream;      // the open 'verbosefile', or NULL
extern int16_t verbosefile_open_tried;
extern int16_t verbosefile_column;

// Copies len bytes (-1: all) of message text to the active redirections.
void redir_copy_text(int len, const char_u *s);
// Writes to the 'verbosefile', opening it first when needed.
void verbosefile_write(int len, const char_u *s);
// Opens the 'verbosefile' for appending, once: 1 when it is open or was
// tried before, 0 after E484.
int verbosefile_open(void);
// Closes the 'verbosefile' stream and allows a new attempt to open it.
void verbosefile_close(void);
// With 'verbosefile' set, the messages between these go only to the file.
void verbose_begin(void);
void verbose_end(void);
// As above around a run of trace lines; without 'verbosefile' the lines
// scroll instead of overwriting each other.
void verbose_begin_scroll(void);
void verbose_end_scroll(void);
// Ends any ":redir" redirection.
void redir_stop(void);
// Waits msec milliseconds on the host clock, keys typed meanwhile kept;
// CTRL-C ends the wait within a second.
void sleep_interruptible(int32_t msec);
