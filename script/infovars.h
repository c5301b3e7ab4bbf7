// Global variables kept between runs: all-capital names in the info file,
// capitalised names in session files; the "Last set from" line.
#pragma once

#include <cstdio>

#include "script.h"

struct infofile_reader_rec;

// Writes the variables section of the info file (with "!" in 'jubinfo').
void info_write_global_vars(FILE *fd);
// Reads one "!" line and the next; TRUE at end of file.
int info_read_global_var(int writing, infofile_reader_rec *reader);
// Writes a ":let" line per session variable; 1 done, 0 after a write error.
int session_write_global_vars(FILE *fd);
// Writes "Last set from" and the name of the script (home as "~") that
// set an item, as a verbose message; nothing for script id 0.
void msg_last_set_from(int script_id);
