// Autocommand events and firing them.
#pragma once

#include "storage.h"

struct excmd_arg_rec;

// Event numbers used by the buffer and file code.
enum {
    EVENT_BUFADD = 0, EVENT_BUFNEW = 1, EVENT_BUFDELETE = 2, EVENT_BUFWIPEOUT = 3,
    EVENT_BUFENTER = 4, EVENT_BUFLEAVE = 7, EVENT_BUFNEWFILE = 8,
    EVENT_BUFREADPOST = 9, EVENT_BUFREADPRE = 10, EVENT_BUFREADCMD = 11,
    EVENT_BUFUNLOAD = 12, EVENT_BUFHIDDEN = 13, EVENT_BUFWINENTER = 14,
    EVENT_BUFWINLEAVE = 15, EVENT_BUFWRITEPOST = 16, EVENT_BUFWRITEPRE = 17,
    EVENT_BUFWRITECMD = 18, EVENT_FILEAPPENDPOST = 22, EVENT_FILEAPPENDPRE = 23,
    EVENT_FILEAPPENDCMD = 24, EVENT_FILECHANGEDSHELL = 25,
    EVENT_FILECHANGEDSHELLPOST = 26, EVENT_FILEREADPOST = 28,
    EVENT_FILEREADPRE = 29, EVENT_FILEREADCMD = 30, EVENT_FILEWRITEPOST = 32,
    EVENT_FILEWRITEPRE = 33, EVENT_FILEWRITECMD = 34, EVENT_FILTERREADPOST = 35,
    EVENT_FILTERREADPRE = 36, EVENT_FILTERWRITEPOST = 37,
    EVENT_FILTERWRITEPRE = 38, EVENT_STDINREADPOST = 49, EVENT_STDINREADPRE = 50,
};

// While above 0 no autocommand runs.
extern int16_t au_blocked_count;

// SwapExists: an existing swap file was found while opening a buffer's swap file.
constexpr int EVENT_SWAPEXISTS = 66;
// FuncUndefined: a call of a user function that does not exist.
constexpr int EVENT_FUNCUNDEFINED = 64;
// TRUE when the event has an autocommand whose pattern matches the file.
int fname_matches_pattern(int event, const char_u *short_fname, buffer_rec *buf);

int au_fire_event(int event, int force, const char_u *fname, const char_u *fname_io,
                  buffer_rec *buf);
int au_fire_event_cmdarg(int event, int force, const char_u *fname,
                         const char_u *fname_io, buffer_rec *buf, excmd_arg_rec *eap);
// TRUE when the short or full name matches an item of a comma-separated
// list of file patterns.
int fname_matches_pattern_list(const char_u *list, const char_u *short_name,
                               const char_u *full);
// A file pattern up to pat_end (NULL: its end) as a new regular expression,
// NULL after an error; *allow_dirs (when given) tells whether the pattern
// names directories, so that full names must be matched.
char_u *pat_file_glob_to_regex(int backslash_escapes, const char_u *pat, const char_u *pat_end,
                               int *allow_dirs);
struct regprog_rec;
// Whether a file name matches a pattern (its text or its program), ignoring
// case: the full and short names with allow_dirs, else the tail.
int fname_matches_regprog(int allow_dirs, const char_u *pattern, regprog_rec *prog, const char_u *full,
                          const char_u *short_name, const char_u *tail);

// Events fired by Insert mode.
enum {
    EVENT_INSERTCHANGE = 42, EVENT_INSERTENTER = 43, EVENT_INSERTLEAVE = 44,
    EVENT_CURSORHOLDI = 63, EVENT_CURSORMOVEDI = 70,
};
// TRUE when CursorMovedI has an autocommand (Insert mode tracks the cursor
// only then).
int au_has_cursormoved_insert(void);

// Events fired by start-up, the main loop and exit.
enum {
    EVENT_CURSORHOLD = 62,
    EVENT_CURSORMOVED = 69,
    EVENT_JUBENTER = 55,
    EVENT_JUBLEAVE = 56,
    EVENT_JUBLEAVEPRE = 57,
};

extern int16_t au_no_enter_count;   // no BufEnter/WinEnter while above 0
extern int16_t au_no_leave_count;   // no BufLeave/WinLeave while above 0

int au_has_cursormoved(void);
// Non-zero while autocommands execute.
extern int16_t au_busy;
// TRUE when the CursorHold event should fire now.
int au_cursorhold_wanted(void);
// Event numbers used by the window and screen code.
enum { EVENT_JUBRESIZED = 58, EVENT_WINENTER = 59, EVENT_WINLEAVE = 60, EVENT_TABLEAVE = 71, EVENT_TABENTER = 72 };
// The command-line window opens and closes.
enum { EVENT_CMDWINENTER = 19, EVENT_CMDWINLEAVE = 20 };

// What "<afile>", "<abuf>" and "<amatch>" stand for while autocommands run.
extern char_u *au_afile_name;
extern int16_t au_abuf_number;
extern char_u *au_amatch_name;
