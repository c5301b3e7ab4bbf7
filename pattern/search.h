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

struct buffer_rec;
struct window_rec;
struct oparg_rec;
// Bytes of the command text the last search command used (Ex addresses).
extern int16_t search_cmd_length;
// The "/", "?", "n" and "N" commands and Ex address searches: 0 not found,
// 1 found, 2 found and a line offset applied; the cursor moves.
int search_slash_command(int dirc, int options, int32_t count, char_u *text, oparg_rec *oap);
// The count-th match from *pos (which: 0 search, 1 substitute, 2 last
// used pattern for an empty one): 0 failed, else 1 + the first group.
int search_in_buffer(int dir, int options, int which, linenr_t stop_line, int32_t count,
                     const char_u *pattern, pos_rec *pos, buffer_rec *buf, window_rec *wp);
