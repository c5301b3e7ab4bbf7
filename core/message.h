// Message output, message history and error messages.
#pragma once

#include "core.h"

extern int16_t msg_cursor_row;
extern int16_t msg_cursor_col;
extern int16_t cmdline_first_row;
extern int16_t msg_any_written;
extern int16_t msg_keep_scroll;
extern int16_t msg_no_enter_count;
extern int16_t msg_info_mode;   // plain output to stdout, no CR before LF
extern char_u *msg_kept_text;
extern int16_t msg_kept_attr;
extern int16_t emsg_on_screen;
extern int16_t emsg_was_shown;
extern int16_t exmode_exit_value;

// Shows a message; 1 when the caller may go on without waiting.
int msg_show(const char_u *s);
int msg_show_attr(int attr, const char_u *s);
void msg_put_str(const char_u *s);
void msg_put_str_attr(const char_u *s, int attr);
void msg_put_char(int c);
void msg_put_number(int32_t n);
// Error with one string argument; 1 when it was suppressed.
int emsg_show_str(const char_u *fmt, const char_u *arg);
// Shows an error; see the error function for the result.
int emsg_show(const char_u *s);
// Formats an error with two pointer arguments into io_buffer and shows it.
int emsg_show_fmt_ptr(const char *fmt, const void *a, const void *b);
void msg_show_warning(const char_u *s, int hl);
void msg_show_source_context(int attr);
extern int16_t msg_quiet_level;
extern int16_t msg_scrolled_ignore;
// Keeps a copy of text to be shown again after the next redraw.
void msg_keep_set(int attr, const char_u *text);
