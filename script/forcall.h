// ":for" over Lists and ":call".
#pragma once

#include "core.h"
#include "excmd.h"
#include "script.h"

// One running ":for" loop: its targets and the List it walks.
struct for_info_rec {
    int16_t semicolon;       // the targets had a ";" (rest target)
    int16_t target_count;    // targets in "[...]", 0 for a single one
    list_watch_rec watcher;  // its item is the one for the next pass
    list_rec *list;          // holds one reference; NULL when the header failed or for a range
    int16_t range_walk;      // the Numbers of a range() are walked without a List
    int64_t range_next, range_last, range_step;
    // What a later pass needs of the header, kept at the second pass: its
    // text (NULL when not kept; in header_room when it fits), the offset of
    // the command after it (-1: none), and the length of the target when it
    // is a name alone (0: any other target).
    char_u *header;
    int32_t next_offset;
    int16_t target_length;
    char_u header_room[64];
};

// Parses "targets in expr"; *errp is cleared when the expression was
// evaluated. NULL only when out of memory.
for_info_rec *for_parse_header(char_u *arg, int *errp, char_u **nextcmdp, int skip);
// On a later pass of the loop whose header is arg: sets *nextcmdp to the
// command after the header, from what the second pass kept in fi when the
// text is the same, else by parsing the header again without evaluating
// it. fi may be NULL (nothing is kept then).
void for_header_again(for_info_rec *fi, char_u *arg, char_u **nextcmdp);
// Assigns the next item to the targets; 0 at the end or after an error.
int for_next_item(for_info_rec *fi, char_u *arg);
// Ends the loop's hold on its List and frees the record; NULL does nothing.
void for_info_free(for_info_rec *fi);

void ex_call(excmd_arg_rec *eap);
