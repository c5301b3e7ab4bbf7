// Registers.
#pragma once

#include <cstdio>

#include "editing.h"

// Marks all register slots empty.
void reg_init_all(void);

struct clip_rec;
struct infofile_reader_rec;

// The clipboard register.
void clipreg_clear(clip_rec *clip);
void clipreg_from_visual(clip_rec *clip);
void clipreg_store_text(int type, clip_rec *clip, int32_t len, const char_u *text);
// Registers in the info file; reading gives TRUE at end of file.
int reg_infofile_read(int force, infofile_reader_rec *reader);
void reg_infofile_write(FILE *fd);
// Sets or appends a register's contents (len -1: all of str).
void reg_set_from_string(int name, int32_t len, int append, const char_u *str);
// A new string with a register's contents (lines joined by newlines), the
// expression register's source text for "="; NULL when empty or invalid.
char_u *reg_contents_string(int regname, int allow_expr, int expr_src);

// Recording and executing registers.
extern int16_t recording_active;      // keys are being recorded
extern int16_t register_exec_busy;    // a register is being executed
