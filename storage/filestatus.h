// File names for backups and temporary files, moving files, file status,
// the check for files changed outside the editor, and reloading.
#pragma once

#include <cstdio>
#include <sys/stat.h>

#include "storage.h"

// The state of the check for files changed outside the editor and of
// reloading.
struct filestatus_state_rec {
    int16_t timestamps_check_pending = 0;   // check when the main loop comes round
    int16_t timestamps_checked = 0;         // checked since the main loop came round
    int16_t timestamp_check_blocked = 0;    // above 0: no check now
    int16_t timestamp_warned = 0;           // a change was reported in this check
    int16_t file_changed_shell_busy = 0;    // FileChangedShell autocommands run
    int16_t buf_reloading = 0;              // a buffer is being reloaded
};
extern filestatus_state_rec filestatus_state;

// Puts every member of filestatus_state back to its start-up value.
void filestatus_state_reset(void);

// `name` (NULL: the current directory) with `ext` added under the 8.3 name
// rules; a new allocation, NULL when out of memory.
char_u *name_with_extension(const char_u *name, const char_u *ext);
char_u *name_with_extension_swapped(const char_u *unused, const char_u *ext,
                                    const char_u *name);
// Pointer into `full` after `dir` and its separator, or NULL.
const char_u *path_after_directory(const char_u *full, const char_u *dir);
void buf_names_relative_to_cwd(int force);
// After a change of the current directory: the swap files keep their full
// names and the buffer names are made relative to the new directory.
void buf_names_follow_cwd(void);
// With 'autochdir' on and a file name for the current buffer: the file's
// directory becomes the current directory and the names follow.
void buf_autochdir(void);
// Reads as fgets() does: up to and with a line feed, or size - 1 bytes, and
// ends them with a NUL. A NUL byte in the file is kept in `buf` (the text
// ends there for a string reader) and never taken for the end of the line.
// Returns the count of bytes read, 0 at the end of the file.
size_t file_read_bytes(char_u *buf, size_t size, FILE *fd);
// Reads and drops the rest of the current line, up to and with its line feed.
void file_skip_line_rest(FILE *fd);
// Reads one line (with its LF) of at most size - 1 bytes; the rest of a
// longer line is dropped, never the next line. TRUE at end of file or on an
// error.
int file_read_line_bounded(int size, FILE *fd, char_u *buf);
// Moves `from` to `to`: 0 on success, -1 on failure. The target is never
// removed before the new file is in place.
int file_rename_or_copy(const char_u *from, const char_u *to);
void buf_store_file_status(buffer_rec *buf, const struct stat *st);
// TRUE when two file times are more than one second apart.
int time_differs(int32_t t1, int32_t t2);
// The path of a new empty temporary file created for this process only
// (mode 0600, inside a private directory removed at exit); NULL on failure.
char_u *os_temp_file_name(void);
// The process's private temporary directory, made on first use; NULL on failure.
const char *os_temp_dir(void);
void os_temp_dir_remove(void);

int buf_check_file_times_all(int focus);
int buf_check_file_changed(int focus, buffer_rec *buf);
void buf_reload_from_file(int old_mode, buffer_rec *buf);
int buf_differs_from_file(buffer_rec *buf);
int buf_move_lines(buffer_rec *from, buffer_rec *to);
