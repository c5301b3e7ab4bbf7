// The file name under the cursor or in the Visual area.
#pragma once

#include "display.h"

// Options of the lookup.
constexpr int FNAME_REPORT = 1;    // report E446 and E447
constexpr int FNAME_IN_PATH = 2;   // search along 'path' and 'suffixesadd'
constexpr int FNAME_URL = 4;       // "://" may be part of the name
constexpr int FNAME_INCL = 8;      // 'includeexpr' is applied before searching
constexpr int FNAME_REL = 16;      // a relative name is also tried beside the current file
constexpr int FNAME_EXP = 32;      // environment variables and "~" in the name are expanded
constexpr int FNAME_FIND = 64;     // a name found nowhere is the path search's E345, not E447

// 1 when p starts with "://", 2 with ":\\", else 0.
int path_url_kind(const char_u *p);
// 1 when name starts with letters followed by a URL separator.
int path_has_url_scheme(const char_u *name);
// v:fname set to the len bytes of name while the buffer's 'includeexpr' is
// evaluated: its result (a new string) or NULL.
char_u *fname_apply_includeexpr(int len, const char_u *name);
// The len bytes of name, found along 'path' (the count-th match, relative
// to the current directory when below it) with FNAME_IN_PATH, else
// copied: a new string, or NULL. When nothing is found, the name that
// 'includeexpr' makes of it is searched for.
char_u *fname_find_in_path(int len, int options, const char_u *rel_name, int32_t count, const char_u *name);
// The file name at or after column col of line; a line number written
// after it goes to *lnum_out when that is given.  A new string or NULL.
char_u *fname_at_position(colnr_t col, int options, linenr_t *lnum_out, const char_u *rel_name, int32_t count,
                          const char_u *line);
// The file name under the cursor of the current window.
char_u *path_name_under_cursor(int options, linenr_t *lnum_out, int32_t count);
// The file name under the cursor, or the Visual text (which ends Visual
// mode), found along 'path': a new string or NULL.
char_u *fname_under_cursor_or_visual(int32_t count, linenr_t *lnum_out);
