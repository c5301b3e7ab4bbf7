// The argument list.
#pragma once

#include "excmd.h"

struct window_rec;

// The global argument list is a list record of its own: windows point at it
// as they point at their local lists, so it needs a fixed address.
extern arglist_rec arglist_global;

void arglist_array_init(arglist_rec *list);
// Frees every name and the entry array.
void arglist_clear(arglist_rec *list);
// Gives the current window a new empty local list.
void arglist_new_local(void);
// Replaces the list by the names (taken over); reuse_current: the current
// buffer may serve the first one.
void arglist_set(arglist_rec *list, int count, char_u **names, int reuse_current);
// Inserts names (taken over) before index after; the first index or -1.
int arglist_insert(int count, char_u **names, int after);
// Splits a command argument in place into a list of far pointers.
int arglist_split_args(char_u *text, grow_array_rec *list);
// Splits a blank-separated list of file names (backslash escapes) into
// allocated names, a name with wildcards replaced by the files it matches
// (kept when nothing matches). OK, or FAIL when out of memory; the array
// and its names belong to the caller.
int fname_list_expand(char_u *text, int *count_out, char_u ***names_out);
// Parses file arguments: what 1 replaces, 2 inserts after `after`, 3 deletes.
int arglist_change(char_u *text, int what, int after);
// TRUE when the window shows the file of its current entry.
int arglist_is_editing_current(window_rec *wp);
// arglist_check_win_current for every window using the current list.
void arglist_check_all_windows(void);
// Appends a name (ownership passes; NULL ignored); mode 1 or 2 also makes
// a listed buffer for it.
void arglist_add_name(arglist_rec *list, char_u *name, int mode);
// The name shown for an entry: its buffer's short name (its full name when
// the file is not below the current directory), else the name as given.
char_u *arglist_entry_name(arglist_entry_rec *entry);
// The full name of the entry's buffer, or NULL when it has none.
char_u *arglist_entry_full_name(arglist_entry_rec *entry);

// Recomputes whether a window shows the current entry of its list.
void arglist_check_win_current(window_rec *wp);
// One window for each of the first count arguments (0: all of them),
// closing windows that show none where their buffer can be left.
void arglist_open_all_windows(int count, int force, int keep_tabs);
// Edits entry idx of the current window's list (E163-E165 when none).
void arglist_edit_index(excmd_arg_rec *eap, int idx);
// Path separators of all stored names after 'shellslash' changed.
void arglist_fix_slashes(void);
// Drops a reference to a list (never frees the global one).
void arglist_release(arglist_rec *list);
// Makes the file names of a text the current argument list; 1 or 0.
int arglist_replace_with(const char_u *text);
// ":next" with file arguments.
void ex_arg_next(excmd_arg_rec *eap);
// Dropped files become the argument list and the first is edited; the
// names (an allocated array of allocated names) are taken over.
void arglist_from_drop(int count, char_u **names, int split);
