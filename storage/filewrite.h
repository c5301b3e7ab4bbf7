// Writing lines of a buffer to a file: line ends, backups, 'patchmode',
// restoring the old file after a failure, and the file message.
#pragma once

#include <sys/stat.h>

#include "storage.h"

struct excmd_arg_rec;

// The state of one output stream.
struct file_write_info_rec {
    int32_t handle;
    char_u *buffer;
    int32_t length;
    uint16_t flags;   // WRITE_ENCRYPT
};

// file_write_info_rec.flags: the bytes are enciphered before they are written.
constexpr uint16_t WRITE_ENCRYPT = 0x1000;

// Size of the write buffer.
constexpr int WRITE_BUF_SIZE = 8192;

// Writes lines first..last of `buf` to `full` (or appends, or filters):
// OK or FAIL. A failed write keeps or restores the old file, or says that
// it may be lost.
int file_write_lines(linenr_t first, linenr_t last, int append, int filtering,
                     int reset_modified, int force, excmd_arg_rec *eap,
                     const char_u *full, const char_u *short_name, buffer_rec *buf);
// Writes info->buffer (info->length bytes) to info->handle: OK or FAIL.
int file_write_bytes(file_write_info_rec *info);
// OK unless the file changed since it was read and the user says not to write.
int file_changed_since_read(buffer_rec *buf, const struct stat *st);
