// Reading a file, standard input or the buffer's own lines into the
// current buffer, and the file message.
#pragma once

#include "storage.h"

struct excmd_arg_rec;

// Flags of file_read_into_buffer.
constexpr int READ_NEW = 0x01;     // the buffer is being loaded
constexpr int READ_FILTER = 0x02;  // filter output
constexpr int READ_STDIN = 0x04;   // standard input
constexpr int READ_BUFFER = 0x08;  // the buffer's own lines
constexpr int READ_DUMMY = 0x10;   // no messages, no naming of the buffer

// Bytes read at a time; an unfinished line is kept between reads up to
// the longest line the line store holds, a longer one is split there.
constexpr int READ_BUF_SIZE = 0x7FF0;

// Set by the file reader and read by the filter and write commands when
// they put the output back: a hand-over between two subsystems.
extern linenr_t read_no_eol_lnum;

// Reads into the current buffer after line `after`: OK, or FAIL when the
// file could not be read (lines appended before an error stay).
int file_read_into_buffer(linenr_t after, linenr_t skip, linenr_t count,
                          excmd_arg_rec *eap, int flags, const char_u *short_name,
                          const char_u *full_name);
// Shows "name" followed by `text` as a file message.
void file_message(buffer_rec *buf, const char_u *name, const char *text, int attr);
// Writes the quoted name ("name" and a blank) into dst (size bytes).
void file_message_name(char_u *dst, int size, const char_u *name, buffer_rec *buf);
// Appends the counts ("3L, 40C" or "3 lines, 40 characters") to dst.
void file_message_counts(char_u *dst, int size, int add_blank, long lines, long chars);
// What one read found, for its file message.
struct read_info_rec {
    int readonly;
    int noeol;
    int cr_missing;
    int split;
    int error;
    int format;
    long lines;
    long chars;
    int crypted;
};
// Builds the file message of a read: "name" [tags] and the counts.
void file_read_message_build(char_u *msg, int size, const char_u *name, buffer_rec *buf,
                             const read_info_rec *ri);
void file_read_mark_info(void);
int buf_name_from_file(const char_u *full, const char_u *short_name);
// Fills `eap` for re-reading `buf` with its own format; its command text
// is allocated and the caller frees it. OK or FAIL.
int file_read_arg_for_reload(excmd_arg_rec *eap, buffer_rec *buf);
void read_no_eol_shift(linenr_t count);
