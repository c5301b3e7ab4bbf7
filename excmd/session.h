// Session, view and setup files: ":mksession", ":mkview", ":loadview",
// ":mkexrc" and ":mkjubrc", and the line writers they share.
#pragma once

#include <cstdint>
#include <cstdio>

#include "excmd.h"

struct window_rec;
struct buffer_rec;

// Opens a file a command writes (also ":redir"): without force an existing
// file gives E189 unless mode starts with "a"; E190 when it cannot be
// opened; NULL after either.
FILE *exfile_open(int force, const char *mode, const char_u *name);
// Creates a directory; E739 and FALSE when that fails.
int dir_create_or_report(const char_u *name);
// Set while a session or view is written with "unix" in its options: the
// lines then end in LF alone instead of CR LF.
extern int16_t session_unix_eol;
// Writes the line end (CR LF, or LF while session_unix_eol is set); FALSE
// on error.
int session_write_eol(FILE *fd);
// Writes text and a line end; FALSE on error.
int session_write_line(FILE *fd, const char *text);
// The handler of ":mkexrc", ":mkjubrc", ":mksession" and ":mkview";
// refused (E12, E48) where no file may be written.
void ex_make_session_file(excmd_arg_rec *eap);
// ":loadview".
void ex_loadview(excmd_arg_rec *eap);
// The name of view c of the current buffer's file in 'viewdir' (an
// allocation), or NULL after E32.
char_u *view_file_name(int c);
