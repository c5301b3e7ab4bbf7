// Line-end formats of buffers: unix (LF), dos (CR LF) and mac (CR).
#pragma once

#include "storage.h"

struct excmd_arg_rec;

constexpr int EOL_UNKNOWN = -1;
constexpr int EOL_UNIX = 0;
constexpr int EOL_DOS = 1;
constexpr int EOL_MAC = 2;

// 0 with 'binary' or 'fileformat' "unix", 2 for "mac", else 1.
int buf_fileformat(const buffer_rec *buf);
// The format after "++ff=" and "++bin"/"++nobin" of `eap` (may be NULL).
int buf_fileformat_forced(const buffer_rec *buf, const excmd_arg_rec *eap);
// Sets 'fileformat' of the current buffer to the format's name.
void buf_set_fileformat(int format);
// The format named by the first letter of 'fileformats'.
int ff_default_from_list(void);
// The name of a format: "unix", "dos" or "mac".
const char *ff_name(int format);
