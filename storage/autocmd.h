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

int au_has_cursormoved(void);
// TRUE when the CursorHold event should fire now.
int au_cursorhold_wanted(void);
// Event numbers used by the window and screen code.
enum { EVENT_JUBRESIZED = 58, EVENT_WINENTER = 59, EVENT_WINLEAVE = 60, EVENT_TABLEAVE = 71, EVENT_TABENTER = 72 };
// The command-line window opens and closes.
enum { EVENT_CMDWINENTER = 19, EVENT_CMDWINLEAVE = 20 };

// More event numbers.
enum {
    EVENT_BUFFILEPOST = 5, EVENT_BUFFILEPRE = 6, EVENT_COLORSCHEME = 21,
    EVENT_FILECHANGEDRO = 27, EVENT_FILETYPE = 31, EVENT_FOCUSGAINED = 39,
    EVENT_FOCUSLOST = 40, EVENT_GUIENTER = 41, EVENT_MENUPOPUP = 45,
    EVENT_QUICKFIXCMDPOST = 46, EVENT_QUICKFIXCMDPRE = 47, EVENT_SESSIONLOADPOST = 48,
    EVENT_SYNTAX = 51, EVENT_TERMCHANGED = 52, EVENT_TERMRESPONSE = 53, EVENT_USER = 54,
    EVENT_ENCODINGCHANGED = 61, EVENT_REMOTEREPLY = 65, EVENT_SOURCEPRE = 67,
    EVENT_SPELLFILEMISSING = 68, EVENT_SHELLCMDPOST = 73, EVENT_SHELLFILTERPOST = 74,
};
// The number of events; as an event number it means "no such event".
constexpr int AU_EVENT_COUNT = 75;
// Group selectors: the default group, an error or unknown group, all groups.
constexpr int AU_GROUP_DEFAULT = -1;
constexpr int AU_GROUP_ERROR = -2;
constexpr int AU_GROUP_ALL = -3;
// The script id of commands set from a modeline.
constexpr int AU_MODELINE_SID = -1;
// Nested runs allowed before E218.
constexpr int AU_MAX_NESTING = 10;

// One row of the event-name table.
struct au_event_name_rec {
    const char *name;
    int16_t event;
};

struct regprog_rec;
struct au_cmd_rec;

// One pattern of one event with its commands.
struct au_pattern_rec {
    int32_t group;             // group index, -1 the default group
    char_u *pattern;           // as typed; NULL once removed
    int32_t pattern_length;
    regprog_rec *regprog;      // NULL for a buffer-local pattern
    int8_t allow_dirs;         // match full and short names, not the tail
    int8_t last;               // the last pattern of a running event
    au_cmd_rec *commands;
    au_pattern_rec *next;
    int32_t buffer_number;     // "<buffer=N>"; 0 file pattern; -1 removed
    // A buffer-local pattern's place among the patterns of its buffer
    // (buffer_rec.au_first_local), and its event.
    au_pattern_rec *local_next, *local_prev;
    int16_t event;
    // The place in its event's list, growing along it; for a buffer-local
    // pattern the next file pattern after it (NULL: none yet), so that a
    // walk for one buffer passes the other buffers' patterns at once.
    uint64_t seq;
    au_pattern_rec *next_file_pattern;
    au_pattern_rec *marked_next;   // the next pattern of its event marked last
};

// One command of a pattern.
struct au_cmd_rec {
    char_u *command;           // NULL once removed
    int8_t nested;
    int8_t last;               // the last command of a running pattern
    int32_t script_id;         // script that defined it
    au_cmd_rec *next;
};

// The autocommand code's state: the definitions and groups, and what the
// events being run share.
struct autocmd_state_rec {
    // The definitions, per event in definition order, and the groups.
    au_pattern_rec *au_first_patterns[AU_EVENT_COUNT] = {};
    grow_array_rec au_group_names = {0, 0, sizeof(char_u *), 10, nullptr};   // char_u * names; NULL for a deleted group
    int32_t au_current_group = AU_GROUP_DEFAULT;   // where new definitions go
    int16_t au_need_cleanup = 0;         // removed records await au_purge_deleted
    int16_t au_complete_groups = 0;      // event completion offers group names too

    int16_t au_blocked_count = 0;        // while above 0 no autocommand runs
    int16_t au_no_enter_count = 0;       // no BufEnter/WinEnter while above 0
    int16_t au_no_leave_count = 0;       // no BufLeave/WinLeave while above 0
    int16_t au_busy = 0;                 // non-zero while autocommands execute
    int16_t au_nesting_depth = 0;        // events running inside one another

    // What "<afile>", "<abuf>" and "<amatch>" stand for while autocommands run.
    char_u *au_afile_name = nullptr;
    int32_t au_abuf_number = 0;
    char_u *au_amatch_name = nullptr;
};
extern autocmd_state_rec autocmd_state;

// Frees every definition and group name and puts every member of
// autocmd_state back to its start-up value; for a clean start, never
// while an event runs.
void autocmd_state_reset(void);

// Event names: the number of the name at text (75 when unknown), *end moved
// past it and one comma; the displayed name of a number; exists("##name").
int au_event_number(const char_u *text, const char_u **end);
const char *au_event_name(int event);
int au_event_name_exists(const char_u *name);
// Checks the event field of ":autocmd" and ":doautocmd": past it, or NULL
// after E215/E216.
char_u *au_skip_event_list(char_u *arg, int have_group);

// Groups by name: index, -2 when unknown or out of memory.
int au_group_find(const char_u *name);
int au_group_add(const char_u *name);
void au_group_delete(const char_u *name);
int au_group_exists(const char_u *name);
// ":augroup": with del_group delete, else select ("END": the default) or list.
void augroup_define_or_list(int del_group, char_u *arg);
// The group named by the first word of *argp (moved past it), -3 when the
// word is no group, -2 when out of memory.
int au_take_group_argument(char_u **argp);

// ":autocmd" and its work for one event (1 done, 0 failed).
void au_do_autocmd(int forceit, char_u *arg);
int au_define_for_event(int event, char_u *pat, int nested, char_u *cmd, int forceit, int group);
void au_show_pattern(int event, au_pattern_rec *ap);
// Removal only marks; au_purge_deleted frees once no autocommand runs.
void au_remove_pattern(au_pattern_rec *ap);
void au_remove_commands(au_pattern_rec *ap);
void au_purge_deleted(void);
// The first pattern of the event's list from ap on (ap included) that can
// match for the buffer numbered buffer_number: a file pattern (removed or
// not) or one of that buffer's own; NULL when none is left.
au_pattern_rec *au_next_for_buffer(int event, au_pattern_rec *ap, int buffer_number);
// Marks, from `first` to the end of the event's list, every pattern not
// last and the final one last (a walk of the event starts at first).
void au_mark_last_from(int event, au_pattern_rec *first);
// The first pattern of the event's list from `from` on that is marked last.
au_pattern_rec *au_first_marked_from(int event, const au_pattern_rec *from);

// 'eventignore': whether the event is ignored; whether every item is valid;
// appending an item, after a comma when the value is not empty (the old
// value returned), and putting the old value back.
int au_event_is_ignored(int event);
int au_eventignore_valid(void);
char_u *au_ignore_events_add(const char_u *what);
void au_ignore_events_restore(char_u *saved);

// exists("#group#event#pattern") and its shorter forms.
int au_exists_spec(const char_u *text);
// Completion names: groups then "END" (":augroup"); group names (when
// au_complete_groups) then event names (":autocmd", ":doautocmd"). NULL ends.
char_u *au_complete_group_name(int idx);
char_u *au_complete_event_name(int idx);

// Running events.
struct excmd_arg_rec;
int au_fire_event_result(int event, int force, const char_u *fname, const char_u *fname_io,
                         buffer_rec *buf, int16_t *result);
int au_apply_event(int event, int force, int group, const char_u *fname, const char_u *fname_io,
                   buffer_rec *buf, excmd_arg_rec *eap);
// ":doautocmd": 0 after an error or when the script must abort.
int au_run_doautocmd(int message, char_u *arg);
void ex_doautoall(excmd_arg_rec *eap);
// A buffer that got a file name without a file type: the "filetypedetect"
// BufRead autocommands, then the modelines.
void au_detect_filetype_if_unset(void);

// Running autocommands in another buffer for a while.
struct au_save_rec {
    buffer_rec *saved_buffer;
    buffer_rec *new_buffer;
    window_rec *saved_window;   // NULL when the current window was borrowed
    window_rec *new_window;
    pos_rec saved_cursor;
    linenr_t saved_topline;
    int16_t saved_topfill;
};
void au_switch_to_buffer(au_save_rec *save, buffer_rec *buf);
void au_switch_back(au_save_rec *save);

int au_has_cursorhold(void);
// Removes the buffer-local autocommands of a buffer being wiped out.
void au_remove_buffer_local(buffer_rec *buf);
