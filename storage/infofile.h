// The info file: the state kept between runs (patterns, histories,
// registers, variables, marks, the buffer list), its line frame, the read
// and write drivers, and ":rjubinfo" / ":wjubinfo".
#pragma once

#include <cstdio>

#include "storage.h"

struct excmd_arg_rec;

// Size of the line buffer lines of the info file are read into.
constexpr int INFOFILE_LINE_SIZE = 512;
// Escaped values longer than this are written in the two-line long form.
constexpr size_t INFOFILE_LONG_VALUE = 256;
// Reports after which reading stops (E136).
constexpr int INFOFILE_MAX_ERRORS = 10;

// What every line reader is handed: the current line (with its LF) and
// the open file. len counts the bytes of the line read, a NUL among them
// included, so a line is copied whole.
struct infofile_reader_rec {
    char_u *line;
    FILE *fd;
    size_t len;
};

// TRUE when "-i NONE" was given: the file is neither read nor written.
int infofile_disabled(void);
// The file's name (an allocation): name itself when not empty, else the
// "-i" name, the "n" item of 'jubinfo' or "$HOME/_jubinfo".
char_u *infofile_name(const char_u *name);
// Reads the info file; TRUE when it was opened and read.
int infofile_read(int info, int marks, int force, const char_u *name);
// Writes the info file, merging the old one.
void infofile_write(int force, const char_u *name);
// Reads the next line into the reader; TRUE at end of file.
int infofile_next_line(infofile_reader_rec *reader);
// Writes the current line unchanged, a NUL in it included, ending it with
// a LF when it has none (the rest of an over-long line was dropped).
void infofile_copy_line(FILE *fd, const infofile_reader_rec *reader);
void infofile_skip_line(infofile_reader_rec *reader);
// Reports a bad line; TRUE when reading must stop (after E136).
int infofile_report_error(const char *prefix, const char *message, const char_u *line);
// The value of the current line from offset on, escapes undone (following
// the long form onto the next line); an allocation or NULL.
char_u *infofile_unescape_value(int offset, infofile_reader_rec *reader);
// Writes text escaped (long values in the long form) and a line end.
void infofile_write_escaped(FILE *fd, const char_u *text);
// ":rjubinfo" and ":wjubinfo" (refused, E12 or E48, where no file may be
// written).
void ex_info_file_rw(excmd_arg_rec *eap);
// Loads the marks of the current buffer's file once, when it is read.
void infofile_load_buffer_marks(void);

// The mark sections.
int infofile_read_filemark(int force, infofile_reader_rec *reader);
void infofile_write_filemarks(FILE *fd);
int infofile_write_mark_history(FILE *fd);
void infofile_merge_mark_history(int count, int at_eof, FILE *fd, infofile_reader_rec *reader);
int infofile_name_is_removable(const char_u *name);
// Every window's cursor becomes its buffer's last-cursor mark.
void infofile_store_last_cursors(void);
