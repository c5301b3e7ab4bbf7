// Finding a file along 'path' or a directory along 'cdpath', and changing
// the current directory through 'cdpath'.
#pragma once

#include "core.h"

// Options of the search.
constexpr int FFIND_REPORT = 0x01;     // give E344/E345 when nothing is found
constexpr int FFIND_DOT_REL = 0x10;    // "./" is relative to rel_file's directory
constexpr int FFIND_CPO_D = 0x20;      // with "d" in 'cpoptions' an entry "." or "./" is the
                                       // current directory (the tags search)
constexpr int FFIND_LITERAL = 0x40;    // the name is taken as it is: its caller expanded
                                       // "$" and "~" where that was wanted

// The first match of name (len bytes) along the comma- or blank-separated
// list of directories, in new memory, or NULL. An entry may hold "**" (with
// an optional depth) to search below it and end in ";" with stop
// directories to search upward. find_dir: directories instead of files.
char_u *find_in_path_or_cdpath(int len, int options, const char_u *rel_file, int find_dir,
                               const char_u *path_list, const char_u *name);
// The same, the nth match (1 the first; a file reached through several
// entries counts once).
char_u *find_nth_in_path_or_cdpath(int len, int options, const char_u *rel_file, int find_dir,
                                   const char_u *path_list, const char_u *name, int nth);
// The number of different matches the last search met, the one given back
// included: after a failed search for the nth, at least one tells that the
// name was found but has fewer matches.
int find_last_match_count(void);
// Changes the current directory to name found through 'cdpath': 0 on
// success, the operating system's failure, or -1 when nothing was found.
int chdir_via_cdpath(const char_u *name);
