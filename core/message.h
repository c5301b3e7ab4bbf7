// Message output, the message history, and error and warning messages.
#pragma once

#include "core.h"

// Attribute bit asking that a whole string also enter the history.
constexpr int MSG_HIST = 0x1000;
// Entries above this count drop the oldest (the history holds one more).
constexpr int MSG_HISTORY_MAX = 100;
// A message given while this many are already being shown is dropped.
constexpr int MSG_MAX_NESTING = 3;

// The message and error state (fields in include/core.h).
extern msg_state_rec msg_state;

// Frees the history, the kept message and the last source context shown,
// and puts every field of msg_state back to its start-up value.
void msg_state_reset(void);

// Attributes of the 'highlight' occasions the messages use (kept up to
// date by the highlighting code): "e" error, "n" line number, "w" warning,
// "8" special key, "@" non-text, "t" title, "d" directory.
// Globals outside msg_state: they are copies the highlighting code refreshes
// when the highlights change, and msg_state_reset must not clear them.
extern int16_t hl_attr_error, hl_attr_line_nr, hl_attr_warning, hl_attr_special_key,
    hl_attr_non_text, hl_attr_title, hl_attr_directory;

// Whole messages: 1 when no wait-for-Enter prompt was needed.
int msg_show(const char_u *s);
int msg_show_attr(int attr, const char_u *s);
int msg_show_attr_keep(int attr, int keep, const char_u *s);
int msg_show_fmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int msg_show_fmt_attr(int attr, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int msg_show_verbose(const char_u *s);
int msg_show_verbose_fmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
char_u *msg_show_truncated(int force, int attr, char_u *s);
void msg_keep_set(int attr, const char_u *s);
// Keeps an echo (not a message: the history does not get it).
void msg_keep_echo(const char_u *s);
// Shows the kept message again and forgets it.
void msg_show_kept(void);

inline int msg_show(const char *s) { return msg_show(reinterpret_cast<const char_u *>(s)); }
inline int msg_show_attr(int attr, const char *s)
{
    return msg_show_attr(attr, reinterpret_cast<const char_u *>(s));
}

// Starting, ending and clearing.
void msg_begin(void);
void msg_begin_here(void);
int msg_finish(void);
void msg_check_last_line(void);
void msg_clear_to_end(void);
void msg_clear_to_end_force(void);
void msg_clear_cmdline(void);
void msg_advance_to_col(int col);

// Writers at the message position.
void msg_put_str_len_attr(int len, int attr, const char_u *s);
void msg_put_str(const char_u *s);
void msg_put_str_attr(const char_u *s, int attr);
void msg_put_title(const char_u *s);
void msg_put_char(int c);
void msg_put_char_attr(int c, int attr);
void msg_put_number(int32_t n);
void msg_put_path_home(const char_u *fname);
void msg_put_path_home_attr(const char_u *fname, int attr);
void msg_put_path_home_dir(const char_u *fname);
void msg_put_printable(const char_u *s);
void msg_put_printable_attr(const char_u *s, int attr);
int msg_put_printable_len(int len, const char_u *s);
int msg_put_printable_len_attr(int len, int attr, const char_u *s);
const char_u *msg_put_char_printable(int attr, const char_u *p);
// Writes the run of bytes from p that show as themselves in one piece, or
// else the printable form of the byte at p; returns where the next starts.
const char_u *msg_put_printable_run(int attr, const char_u *p);
int msg_put_special_keys(int flag, const char_u *s);
void msg_put_line_listed(int list, const char_u *line);
void msg_put_long_attr(int attr, const char_u *s);
void msg_put_long_len_attr(int len, int attr, const char_u *s);
void msg_put_stored_reply(const char_u *arg);

inline void msg_put_str(const char *s) { msg_put_str(reinterpret_cast<const char_u *>(s)); }
inline void msg_put_str_attr(const char *s, int attr)
{
    msg_put_str_attr(reinterpret_cast<const char_u *>(s), attr);
}

// Text conversion.
const char_u *key_printable_at(const char_u **pp, int flag);
void str_keys_to_printable(int size, char_u *dst, const char_u *src);
char_u *msg_truncate_copy(int force, const char_u *s);
void str_truncate_middle(int width, char_u *dst, const char_u *s);
char_u *msg_truncate_front(int force, char_u *s);

// History and ":messages".
void msg_history_add(int len, int attr, const char_u *s);
int msg_history_drop_first(void);
void ex_messages(void);

// Errors and warnings.
int emsg_show(const char_u *s);
int emsg_show_str(const char *fmt, const char *arg);
int emsg_show_str(const char_u *fmt, const char_u *arg);
int emsg_show_fmt_ptr(const char *fmt, const void *a, const void *b);
int emsg_show_long(const char *fmt, long n);
int emsg_bad_register(int regname);
int emsg_suppressed_now(void);
void msg_show_warning(const char_u *s, int highlight);
void msg_show_source_context(int attr);
void source_context_forget(void);

inline int emsg_show(const char *s) { return emsg_show(reinterpret_cast<const char_u *>(s)); }
inline void msg_show_warning(const char *s, int highlight)
{
    msg_show_warning(reinterpret_cast<const char_u *>(s), highlight);
}

