// The home directory, environment variables and operations on file names;
// the file-name modifiers (":p", ":h", ":t", ":r", ":e", ":~", ":.", ":s").
#pragma once

#include "core.h"

struct buffer_rec;

// Separator of the entries of a path list ('path', 'runtimepath').
constexpr char_u PATH_LIST_SEP = ':';
// Size of the buffers file names are built in.
constexpr int PATH_BUF_SIZE = 256;

// What the file-name code found out about the environment.
struct filename_state_rec {
    char_u *home_dir = nullptr;         // the home directory, set up at start-up
    // $JUB and $JUBRUNTIME were set by the editor from its own location
    // (forgotten when the user sets them).
    int16_t env_jub_derived = 0, env_jubruntime_derived = 0;
    char_u *user_name_cache = nullptr;  // the user's login name once asked for
};
extern filename_state_rec filename_state;

// Frees the home directory and user name and puts every member of
// filename_state back to its start-up value; for a clean start.
void filename_state_reset(void);

// Home directory and environment.
void home_dir_setup(void);
void env_set(const char_u *name, const char_u *value);
char_u *env_get_with_defaults(const char_u *name, int *must_free);
// Empties JUB and JUBRUNTIME where they were derived, so that the next
// lookup derives them anew ('helpfile' changed).
void env_forget_derived(void);
char_u *env_runtime_dir_under(const char_u *dir);
char_u *env_nth_name(int n);
void env_expand_vars(int size, char_u *dst, const char_u *src);
void path_expand_stored_name(int size, char_u *dst, const char_u *src);
char_u *env_expand_vars_copy(const char_u *src);
void env_expand_into(int size, int esc, const char_u *startstr, char_u *dst, const char_u *src);
void path_home_to_tilde(int size, int one, char_u *dst, const char_u *src, buffer_rec *buf);
char_u *path_home_to_tilde_copy(buffer_rec *buf, const char_u *src);
// env_expand_vars_copy under the name some callers use.
char_u *env_expand_copy(const char_u *text);

// File-name operations.
char_u *path_tail(const char_u *fname);
char_u *path_tail_with_sep(const char_u *fname);
char_u *path_after_first_separator(const char_u *p);
char_u *path_skip_root(const char_u *fname);
int path_is_separator(int c);
int path_is_list_separator(int c);
void path_shorten_dirs(char_u *fname);
int path_dir_exists(const char_u *fname);
int path_name_compare(const char_u *a, const char_u *b);
int path_name_compare_len(int n, const char_u *a, const char_u *b);
int fname_compare_n(int n, const char_u *second, const char_u *first);
int path_compare_full(int checkname, const char_u *a, const char_u *b);
char_u *path_join(int add_sep, const char_u *fname, const char_u *dir);
char_u *str_concat_new(const char_u *a, const char_u *b);
void path_add_separator(char_u *name);
char_u *path_full_copy(int force, const char_u *fname);
int path_writable_kind(const char_u *fname);
int user_name_cached(int size, char_u *buf);
void str_sort_list(int count, char_u **list);
char_u *path_drop_dir_name(const char_u *base, char_u *tail, const char *name);

// Results of path_compare_full.
constexpr int FPC_SAME = 1;
constexpr int FPC_DIFF = 2;
constexpr int FPC_NOTX = 4;
constexpr int FPC_DIFFX = 6;
constexpr int FPC_SAMEX = 7;

// Validity bits of the modifiers' result.
constexpr int FNAME_VALID_FULL = 1;
constexpr int FNAME_VALID_HEAD = 2;

// File-name modifiers.
int fname_apply_modifiers(const char_u *src, int *usedlen, const char_u **fnamep, char_u **bufp,
                          int *fnamelen);
char_u *str_substitute_pattern(const char_u *text, const char_u *pat, const char_u *sub,
                               const char_u *flags);
