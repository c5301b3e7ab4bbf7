// ":substitute", ":&", ":~", ":global" and ":vglobal", and the counters
// their report shows.
#pragma once

#include <cstdio>

#include "excmd.h"

// The state of ":s" and ":g": the last substitute string, the flags kept
// for ":&&" and the counters of the report.
struct subst_state_rec {
    char_u *subst_last_text = nullptr;  // the substitute string of the last ":s"
    int16_t subst_do_all = 0;           // "g"
    int16_t subst_do_ask = 0;           // "c"
    int16_t subst_do_count = 0;         // "n"
    int16_t subst_do_error = 1;         // "e" (on unless toggled)
    int16_t subst_do_print = 0;         // "p"
    int16_t subst_do_list = 0;          // "l"
    int16_t subst_do_number = 0;        // "#"
    int16_t subst_do_ic = 0;            // 0, 'i' or 'I'
    int32_t subst_count = 0;            // substitutions (or matches) so far
    int32_t subst_line_count = 0;       // lines with at least one of them
    int16_t global_need_line_begin = 0; // a ":s" under ":global" moved the cursor
};
extern subst_state_rec subst_state;
// Frees the last substitute string, then puts every member of subst_state
// back to its start-up value.
void subst_state_reset(void);

// Pass 2 of ":global": runs cmd on every marked line.
void global_execute(const char_u *cmd);
// The report after ":s" and ":g"; TRUE when a message was given.
int subst_report_counts(int count_only);

struct infofile_reader_rec;
// The last substitute string in the info file; reading gives TRUE at end
// of file.
void subst_info_write(FILE *fd);
int subst_info_read(int force, infofile_reader_rec *reader);
