// ":substitute", ":&", ":~", ":global" and ":vglobal", and the counters
// their report shows.
#pragma once

#include <cstdio>

#include "excmd.h"

extern char_u *subst_last_text;      // the substitute string of the last ":s"
extern int16_t subst_do_all;         // "g"
extern int16_t subst_do_ask;         // "c"
extern int16_t subst_do_count;       // "n"
extern int16_t subst_do_error;       // "e" (on unless toggled)
extern int16_t subst_do_print;       // "p"
extern int16_t subst_do_list;        // "l"
extern int16_t subst_do_number;      // "#"
extern int16_t subst_do_ic;          // 0, 'i' or 'I'
extern int32_t subst_count;          // substitutions (or matches) so far
extern int32_t subst_line_count;     // lines with at least one of them
extern int16_t global_need_line_begin;   // a ":s" under ":global" moved the cursor

// Pass 2 of ":global": runs cmd on every marked line.
void global_execute(const char_u *cmd);
// The report after ":s" and ":g"; TRUE when a message was given.
int subst_report_counts(int count_only);

struct infofile_reader_rec;
// The last substitute string in the info file; reading gives TRUE at end
// of file.
void subst_info_write(FILE *fd);
int subst_info_read(int force, infofile_reader_rec *reader);
