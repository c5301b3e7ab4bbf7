// Quickfix and location lists: the records of entries, lists and stacks,
// reading error files with an error format, jumping to entries, the
// quickfix window, and the built-in grep.
#pragma once

#include "excmd.h"

struct window_rec;
struct buffer_rec;
struct tv_rec;
struct list_rec;

// Lists a stack holds; starting one more drops the oldest.
constexpr int QF_STACK_SIZE = 10;
// The entry number that stands for the last entry (":clast").
constexpr int32_t QF_LAST_ENTRY = 0x7FFFFFFF;
// Bytes of one line of an error file, message or listing.
constexpr int QF_LINE_SIZE = IO_BUFFER_SIZE;

// Entry types beside the type characters: none, and a help-file entry.
constexpr char_u QF_TYPE_NONE = 0;
constexpr char_u QF_TYPE_HELP = 1;

// One entry of a list.
struct qf_entry_rec {
    qf_entry_rec *next;   // the last entry points to itself
    qf_entry_rec *prev;   // the first entry points to itself
    linenr_t lnum;        // 0: none
    int32_t bufnr;        // 0: no file
    int32_t col;          // 0: none
    int32_t nr;           // -1: none
    char_u *pattern;      // finds the line, or NULL
    char_u *text;         // the message; may hold newlines
    uint8_t vcol;         // col counts screen columns
    uint8_t deleted;      // the line of the entry was deleted
    char_u type;          // 'E', 'W', 'I' or another printable character, or QF_TYPE_
    uint8_t valid;        // recognised as an error location
};

// One list of a stack.
struct qf_list_rec {
    qf_entry_rec *first;
    qf_entry_rec *current;
    qf_entry_rec *last;   // the last of the count entries, so appending is quick
    int32_t count;        // entries; only these of the chain at first are meaningful
    int32_t index;        // 1-based number of current; 0 while filling without a valid entry
    int16_t no_valid;     // no entry is valid: all count as valid
};

// A stack of lists, the newest last.
struct qf_stack_rec {
    int16_t refcount;     // 1 at creation; a location-list window shows it with one more
    int16_t list_count;
    int16_t current;      // 0-based index of the current list
    int16_t window_stale; // entries moved with their lines since the window was filled
    qf_list_rec lists[QF_STACK_SIZE];
};

// The quickfix lists (its reference count is not used).
// A stack record like a window's location lists: windows and commands
// refer to it by address, so it stays a global with a fixed address.
extern qf_stack_rec qf_global_stack;

// ---- Lists and stacks ----

// A zeroed stack with reference count 1, or NULL.
qf_stack_rec *qf_stack_new(void);
// Takes the stack out of *field and drops a reference; frees it at 0.
void qf_stack_release(qf_stack_rec **field);
// The stack the location-list commands of wp work on, created when
// missing (the shown stack for a location-list window); NULL when out of memory.
qf_stack_rec *qf_stack_of_window(window_rec *wp);
// The current window's location list as the l-commands find it, or NULL
// (without creating it).
qf_stack_rec *qf_current_location_list(void);
// The stack of an l-command (NULL after E776) or of a c-command.
qf_stack_rec *qf_stack_for_command(int location);
// Starts a new empty list and makes it current.
void qf_list_begin(qf_stack_rec *qs);
// Appends an entry to the current list after *last (which becomes it);
// 1, or 0 when out of memory.
int qf_entry_append(qf_stack_rec *qs, qf_entry_rec **last, const char_u *dir, const char_u *fname,
                    const char_u *text, int vcol, const char_u *pattern, int32_t nr, int type, int valid,
                    linenr_t lnum, int32_t col);
// Frees the entries of list idx.
void qf_list_free(qf_stack_rec *qs, int idx);
// With a window: releases its location lists; without: frees every
// quickfix list.
void qf_free_window_lists(window_rec *wp);
// Gives window to a copy of window from's location lists.
void qf_copy_location_lists(window_rec *from, window_rec *to);
// Shifts the line numbers of the list entries of the current buffer.
void qf_adjust_for_lines(linenr_t line1, linenr_t line2, int32_t amount, int32_t amount_after,
                         window_rec *wp);
// The same for the quickfix lists and every location list of every tab
// page, each stack once.
void qf_adjust_every_list(linenr_t line1, linenr_t line2, int32_t amount, int32_t amount_after);
// " error", " warning 12" and the like, in a static buffer.
const char_u *qf_type_text(int type, int32_t nr);
// Copies src into dst (size bytes) as one line.
void qf_text_one_line(int size, char_u *dst, const char_u *src);
// "error list 2 of 3; 7 errors", then the window follows.
void qf_report_list(qf_stack_rec *qs);
// The current list, or NULL when the stack has none or it is empty.
qf_list_rec *qf_current_list(qf_stack_rec *qs);
// The last entry of the current list (where appending goes on), or NULL
// when the stack has no list or the list is empty.
qf_entry_rec *qf_last_entry(qf_stack_rec *qs);

// ---- The quickfix window ----

window_rec *qf_window_for_stack(qf_stack_rec *qs);
buffer_rec *qf_buffer_for_stack(qf_stack_rec *qs);
// Refills the window that shows the stack after the list changed.
void qf_window_refresh(qf_stack_rec *qs);
// The same after entries were only appended to the current list, which
// had old_count of them: the window gets the lines of the new ones when
// it shows the old ones, else it is refilled.
void qf_window_refresh_appended(qf_stack_rec *qs, int32_t old_count);
// Moves the cursor of the window that shows the stack to the current
// entry; 1 when such a window is in the current tab page.
int qf_window_follow_index(int32_t old_index, qf_stack_rec *qs);
// For a window on a quickfix-type buffer: the current entry number of
// the list it shows (0 for any other window).
int32_t qf_current_index_for_window(window_rec *wp);
// TRUE when the buffer's 'buftype' is "quickfix".
int qf_buffer_is_quickfix(const buffer_rec *buf);

// ---- Reading with an error format ----

// Reads lines from a file, a String or List value, or lines first..last
// of buf into the stack's current list or a new one; the entry count, or
// -1 on failure.
int qf_read_errors(int new_list, qf_stack_rec *qs, const char_u *efile, buffer_rec *buf, tv_rec *tv,
                   const char_u *efm, linenr_t first, linenr_t last);
// Reads an error file into a new list; negative when it cannot be read.
int qf_load_error_file(int new_list, window_rec *wp, const char_u *fname, const char_u *efm);
// The buffer number recorded for a file named in an entry (0: none).
int qf_buffer_number_for_file(const char_u *dir, const char_u *fname);

// ---- Jumping and the commands ----

// Moves to an entry of a list (NULL: the quickfix list) and shows it:
// dir 0 (entry n, 0 the current one), 1 / -1 by entries, 3 / -3 by files.
void qf_jump_to_entry(qf_stack_rec *stack, int dir, int n, int forceit);
// TRUE when a grep command runs the built-in grep ('grepprg' "internal").
int qf_grepprg_is_internal(int cmdidx);
// A new name for the output of :make and :grep, or NULL.
char_u *qf_temp_error_file_name(void);

// Appends a Dictionary per entry of the current list of the window's
// location list (NULL: the quickfix list) to list; FALSE when there is none.
int qf_list_to_script(window_rec *wp, list_rec *list);
// Fills the quickfix list (wp NULL) or wp's location list from a List of
// Dictionaries: action ' ' a new list, 'a' appended, 'r' replaced; FALSE
// when an entry could not be added.
int qf_list_from_script(int action, list_rec *list, window_rec *wp);

void ex_qf_list(excmd_arg_rec *eap);
void ex_qf_age(excmd_arg_rec *eap);
void ex_qf_open_window(excmd_arg_rec *eap);
void ex_qf_window_toggle(excmd_arg_rec *eap);
void ex_qf_close_window(excmd_arg_rec *eap);
void ex_qf_goto(excmd_arg_rec *eap);
void ex_qf_next_prev(excmd_arg_rec *eap);
void ex_qf_make_grep(excmd_arg_rec *eap);
void ex_qf_from_file(excmd_arg_rec *eap);
void ex_qf_from_buffer(excmd_arg_rec *eap);
void ex_qf_from_expr(excmd_arg_rec *eap);
void ex_qf_jubgrep(excmd_arg_rec *eap);
void ex_qf_helpgrep(excmd_arg_rec *eap);
