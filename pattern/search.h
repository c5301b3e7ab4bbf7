// Remembered patterns, searching and motions.
#pragma once

#include <cstdio>

#include "pattern.h"

extern int16_t hlsearch_suspended;   // ":nohlsearch" is in effect

// Moves count sentences forward (1) or backward (-1); FALSE when it cannot.
int motion_by_sentence(int dir, int32_t count);
// Moves count paragraphs forward (1) or backward (-1); FALSE when it cannot.
int motion_by_paragraph(int dir, int32_t count);
// Search patterns in the info file.
void search_infofile_write(FILE *fd);
// Keep and give back the remembered patterns around autocommands.
void search_patterns_save(void);
void search_patterns_restore(void);
