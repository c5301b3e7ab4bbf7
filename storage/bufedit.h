// Editing a file in the current window, and the checks that decide whether
// a changed buffer may be abandoned.
#pragma once

#include "storage.h"

struct excmd_arg_rec;

// Flags of edit_file_in_window.
constexpr int ECMD_HIDE = 0x01;     // hide the current buffer instead of unloading it
constexpr int ECMD_HELP = 0x02;     // the new buffer is a help buffer
constexpr int ECMD_OLDBUF = 0x04;   // keep the text of an old buffer
constexpr int ECMD_FORCEIT = 0x08;  // "!" given
constexpr int ECMD_ADDBUF = 0x10;   // only add the file to the buffer list

// Line argument: the position remembered for this window.
constexpr linenr_t ECMD_LAST = -1;

// Hand-overs between the buffer editing code and the buffer and tag
// commands around one edit: the buffer autocommands were entering, and
// whether a help window is kept for the file being edited.
extern buffer_rec *au_entering_buffer;
extern int16_t keep_help_flag;

// Puts a file (by name) or buffer (by number) into the current window: OK
// or FAIL.
int edit_file_in_window(int fnum, const char_u *short_name, const char_u *full,
                        excmd_arg_rec *eap, linenr_t lnum, int flags);
// 0 the file is the current one (cursor moved), -1 another file was edited,
// 1 failure, 2 refused with E37.
int edit_file_if_abandonable(int fnum, const char_u *full, const char_u *short_name,
                             int setpm, linenr_t lnum, int force);
int buf_write_if_autowrite(int force, buffer_rec *buf);
void buf_write_all_if_autowrite(void);
int buf_refuse_abandon_changed(int check_autowrite, int multi_win, int force, int all,
                               buffer_rec *buf);
int buf_may_abandon(int force, buffer_rec *buf);
// TRUE when leaving the buffer hides it ('bufhidden', 'hidden', ":hide").
int buf_should_hide(buffer_rec *buf);
// 'buftype' tests: a quickfix or location list; "nofile" or "acwrite" (no
// file behind the name); "nofile" or "nowrite" (never written); the last
// one also says E382.
int buf_type_is_quickfix(const buffer_rec *buf);
int buf_type_is_nofile(const buffer_rec *buf);
int buf_type_not_written(const buffer_rec *buf);
int buf_type_refuses_write(const buffer_rec *buf);
void buf_ask_save_changes(int several, buffer_rec *buf);
void buf_browse_save_name(buffer_rec *buf);
int buf_find_unsaved_any(int hidden_only);
int buf_require_file_name(void);
int buf_write_whole(int force, buffer_rec *buf);
