// The buffer commands and the buffer list display.
#pragma once

#include "excmd.h"

// Where buf_do_command starts counting.
constexpr int BUF_START_CURRENT = 0;
constexpr int BUF_START_FIRST = 1;  // with a count: the buffer with that number
constexpr int BUF_START_LAST = 2;
constexpr int BUF_START_MODIFIED = 3;

// Goes to, splits to, unloads, deletes or wipes out (the DOBUF_ action) the
// buffer count steps from the start in the direction (1 or -1): OK or FAIL
// after its message.
int buf_do_command(int action, int start, int dir, int count, int force);
// The ":buffer" family: go, or split for the names starting with "s", then
// act on the answer to an existing swap file.
void buf_go_by_command(int start, int dir, int count, excmd_arg_rec *eap);
// The number of the one buffer whose name matches the file pattern between
// pattern and pattern_end ("%" and "#" as themselves); -1 none (E94) or -2
// more than one (E93), after the message.
int buf_number_by_pattern(const char_u *pattern, const char_u *pattern_end, int unlisted);
// Unloads, deletes or wipes out the buffers of a range or of a list of
// numbers and patterns; NULL or an error message for the caller to give.
const char *buf_delete_many(int action, int address_count, int first, int last, char_u *arg,
                            int force);

void ex_buffer_goto(excmd_arg_rec *eap);
void ex_buffer_step(excmd_arg_rec *eap);
void ex_buffer_delete(excmd_arg_rec *eap);
void ex_buffer_list(excmd_arg_rec *eap);
// ":ball", ":sball", ":unhide" and ":sunhide": a window for each listed
// (loaded) buffer, up to the count.
void ex_buffer_all_windows(excmd_arg_rec *eap);
// The names of the listed buffers that the pattern (a regular expression)
// matches, newly allocated; option 2 shows the home directory as "~".
// FALSE when none matched.
int buf_complete_names(const char_u *pattern, int *count, char_u ***names, int options);
