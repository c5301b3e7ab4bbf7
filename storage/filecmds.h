// The commands that name the current buffer or write buffers.
#pragma once

#include "storage.h"

struct excmd_arg_rec;

// The back end of ":write", ":saveas", ":update" and ":wq": OK or FAIL.
int file_write_command(excmd_arg_rec *eap);
// OK when writing `full` may go on; may set eap->bang after a :confirm yes.
int file_check_overwrite(int other, const char_u *full, const char_u *short_name, buffer_rec *buf,
                         excmd_arg_rec *eap);
// TRUE (after E142) when 'write' is off.
int write_enabled_check(void);
// TRUE when the read-only buffer must not be written; may set *bang.
int buf_check_readonly(int16_t *bang, buffer_rec *buf);

void ex_file(excmd_arg_rec *eap);
void ex_update(excmd_arg_rec *eap);
void ex_write_variants(excmd_arg_rec *eap);
void ex_write_and_next(excmd_arg_rec *eap);
void ex_write_all(excmd_arg_rec *eap);
void ex_drop(excmd_arg_rec *eap);
