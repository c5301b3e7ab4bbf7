// Expanding file-name patterns into the names of existing files: "*",
// "?", "[...]", "**" for any depth of directories, "~" and environment
// variables, and a whole name in backticks replaced by a command's output.
#pragma once

#include "core.h"

// Flags of the expansion.
constexpr int WILD_DIRS = 0x01;         // include directories
constexpr int WILD_FILES = 0x02;        // include files
constexpr int WILD_NOT_FOUND = 0x04;    // keep a pattern that matches nothing
constexpr int WILD_ADD_SLASH = 0x08;    // a separator after directory names
constexpr int WILD_KEEP_ALL = 0x10;     // no 'wildignore' and 'suffixes' processing
constexpr int WILD_SILENT = 0x20;       // backtick commands run silently
constexpr int WILD_EXEC = 0x40;         // only executables found along PATH
// A whole name in backticks is replaced by its command's output (or the
// value of "`=expr`"): only for names the user typed. Without it such a
// name is an ordinary name, so a name read from a file or a buffer never
// runs anything.
constexpr int WILD_BACKTICK = 0x80;

// TRUE when the text holds a wildcard or a backtick expansion.
int wild_has_wildcard(const char_u *text);
// Expands count patterns into *names_out (*count_out of them; free with
// wild_free_names). TRUE when at least one name resulted.
int wild_expand_names(int count, int flags, char_u ***names_out, int *count_out, char_u **patterns);
// The same without the 'wildignore' and 'suffixes' processing.
int wild_expand_generic(int count, int flags, char_u ***names_out, int *count_out, char_u **patterns);
// TRUE when the name ends in an entry of 'suffixes'.
int fname_has_listed_suffix(const char_u *name);
// The output of a shell command (input from infile when not NULL) in new
// memory, or NULL after an error.
char_u *shell_output_of_command(int options, const char_u *infile, const char_u *cmd);
void wild_free_names(int count, char_u **names);
