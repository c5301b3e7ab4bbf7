// Message redirection (":redir" to a file, a register or a variable) and
// the 'verbosefile', and the brackets around verbose trace messages.
#pragma once

#include <cstdio>

#include "core.h"

// Where messages are copied to.
struct redir_state_rec {
    FILE *redir_file = nullptr;         // ":redir" to a file, or NULL
    int16_t redir_register = 0;         // ":redir" to a register, or 0
    int16_t redir_to_variable = 0;      // ":redir" to a variable
    int16_t redir_column = 0;           // output column of redirected text
    FILE *verbosefile_stream = nullptr; // the open 'verbosefile', or NULL
    int16_t verbosefile_open_tried = 0;
    int16_t verbosefile_column = 0;
};
extern redir_state_rec redir_state;
// Ends any ":redir" and closes the 'verbosefile', then puts every member of
// redir_state back to its start-up value.
void redir_state_reset(void);

// Copies len bytes (-1: all) of message text to the active redirections.
void redir_copy_text(int len, const char_u *s);
// Writes to the 'verbosefile', opening it first when needed.
void verbosefile_write(int len, const char_u *s);
// Opens the 'verbosefile' for appending, once: 1 when it is open or was
// tried before, 0 after E484.
int verbosefile_open(void);
// Closes the file in use and opens the one 'verbosefile' names at once,
// without a message. 1 when it is open (or the option is empty), 0 when it
// could not be opened.
int verbosefile_open_now(void);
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
void sleep_interruptible(int64_t msec);
