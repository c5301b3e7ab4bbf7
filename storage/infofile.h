// The info file.
#pragma once

#include "storage.h"

// Reads the info file; TRUE when it was opened and read.
int infofile_read(int info, int marks, int force, const char_u *name);
// Writes the info file, merging the old one.
void infofile_write(int force, const char_u *name);
