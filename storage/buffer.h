// The buffer list: finding, creating, numbering, entering, loading,
// unloading and wiping out buffers, and what a buffer remembers per window.
#pragma once

#include "storage.h"

struct excmd_arg_rec;

constexpr linenr_t MAXLNUM = 0x7FFFFFFF;

// Flags of buf_find_or_create.
constexpr int BLN_CURBUF = 1;  // may reuse an empty unnamed current buffer
constexpr int BLN_LISTED = 2;
constexpr int BLN_DUMMY = 4;

// Actions of buf_close_in_window and buf_set_current.
constexpr int DOBUF_GOTO = 0;
constexpr int DOBUF_SPLIT = 1;
constexpr int DOBUF_UNLOAD = 2;
constexpr int DOBUF_DEL = 3;
constexpr int DOBUF_WIPE = 4;

// The buffer list and what the buffer code remembers between commands.
struct buffer_state_rec {
    buffer_rec *buffer_list_head = nullptr;
    buffer_rec *buffer_list_tail = nullptr;
    int32_t next_buffer_number = 1;
    // The highest number a buffer gets; the counter starts again at 1 past
    // it (tests lower it to reach that end quickly).
    int32_t buffer_number_max = INT32_MAX;
    // Counts the buffer records freed: a pointer to a buffer kept aside is
    // still good while the count has not changed.
    uint32_t buffer_free_count = 0;
    int16_t fileinfo_pending = 0;       // the main loop shows the file info when it comes round
    int16_t filetype_already_set = 0;   // a file type was chosen in this run of autocommands: ":setfiletype" keeps it
    int16_t buffer_switch_lock = 0;     // above 0: switching buffers is not allowed
    // 'key' was set in this run (any value): until then no buffer can be
    // encrypted, and the question needs no walk over the buffers
    int16_t key_ever_set = 0;
};
extern buffer_state_rec buffer_state;

// Puts every member of buffer_state back to its start-up value; the
// buffers are not freed: for a clean start with no buffer yet.
void buffer_state_reset(void);

// The buffer the commands act on. It stays a global of its own: read on
// nearly every line of the editor (1100 uses in 160 files), kept a plain
// pointer like current_window. Entering a buffer sets it.
extern buffer_rec *current_buffer;
// How many buffers could not be made because every buffer number was
// held (each gave W14); a long command stops when it grows.
uint32_t buf_number_failures(void);

// The buffer named `full` (found or created; see the flags), or NULL when
// out of memory or autocommands aborted. The names are copied.
buffer_rec *buf_find_or_create(const char_u *full, const char_u *short_name,
                               linenr_t lnum, int flags);
// TRUE while `buf` is still in the buffer list.
int buf_exists(const buffer_rec *buf);
// Links the numbered `buf` in at the end of the buffer list, and takes it
// out again: every change of the list goes through these two, which keep
// the list's records findable by address and number.
void buf_list_append(buffer_rec *buf);
void buf_list_unlink(buffer_rec *buf);

// The table of buffers by full name. Whoever gives a buffer in the list
// another full or short name files it again; a buffer leaves the table
// before its record is freed.
// Files `buf` under its current names (out of the table without one).
void buf_index_refile(buffer_rec *buf);
// Takes `buf` out of the table.
void buf_index_remove(buffer_rec *buf);
// The first non-dummy buffer in list order whose full name is `full`, or
// NULL.
buffer_rec *buf_index_find(const char_u *full);
// The buffers by the pieces of their names (every three bytes in a row of
// the short and the full name, case folded, "\" as "/"): filed and taken
// out with the table by full name.
void buf_names_file(buffer_rec *buf);
void buf_names_remove(buffer_rec *buf);
// Whether buf has no short name or one that ends its full name (the
// short name then adds no pieces: a name relative to the current
// directory).
int buf_names_short_in_full(const buffer_rec *buf);
// A byte as the pieces are folded: ASCII letters in lower case, "\" as "/".
static inline int buf_names_fold(int c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 'a';
    return c == '\\' ? '/' : c;
}
// Calls visit(buf, arg) for every buffer whose short or full name may hold
// the first len bytes of text (more buffers than do, never fewer), until a
// call returns 1; visit must not rename, file or free buffers. 0 when the
// pieces cannot tell (text shorter than three bytes, or a buffer could not
// be filed): the caller then looks at every buffer.
int buf_names_walk(const char_u *text, size_t len, int (*visit)(buffer_rec *, void *), void *arg);
// TRUE while there are few enough buffers (a thousand) for the test build
// to check what the pieces found against a walk over every buffer.
int buf_names_checked(void);
// TRUE while a loaded buffer has a 'key' (its text must stay out of the info file).
int buf_any_encrypted_loaded(void);
// The buffer numbered n (0: the current window's alternate buffer) or NULL.
buffer_rec *buf_find_by_number(int n);
// The first non-dummy buffer whose full name is `full`, or NULL.
buffer_rec *buf_find_by_full_name(const char_u *full);
buffer_rec *buf_find_by_raw_name(const char_u *name);
// FALSE only when `full` is non-empty and names the buffer's file.
int buf_name_differs(const buffer_rec *buf, const char_u *full);
int buf_name_differs_current(const char_u *full);
// A new full path for `name` (NULL when out of memory); the caller frees it.
char_u *buf_full_path_of(const char_u *name);
// Makes *full a new full path and *short_name default to the given name.
void buf_expand_names(char_u **full, const char_u **short_name);

// A running command that keeps a buffer across autocommands holds it:
// while held it is neither unloaded, deleted nor wiped out (the buffer
// commands give E937, a window that stops showing it only hides it).
// Holds nest; each buf_hold is undone by one buf_let_go.
void buf_hold(buffer_rec *buf);
void buf_let_go(buffer_rec *buf);
// TRUE while `buf` is held; with `report` E937 is given then.
int buf_is_held(const buffer_rec *buf, int report);

// A command that makes `buf` current for a moment in the window `win`
// (either may be NULL), keeping aside `kept`, the buffer current before,
// holds all three and locks buffer switching until buf_let_go_borrowed:
// the autocommands of the moment may free none of them nor show another
// buffer in the borrowed window.
void buf_hold_borrowed(buffer_rec *buf, buffer_rec *kept, window_rec *win);
void buf_let_go_borrowed(buffer_rec *buf, buffer_rec *kept, window_rec *win);

void buf_close_in_window(int action, buffer_rec *buf, window_rec *win);
// A window that stays open after `closed` was closed in it (autocommands
// stopped the close) shows it again while it holds its text, else another
// loaded buffer (entered when the window is current).
void buf_keep_window_showing(window_rec *win, buffer_rec *closed);
void buf_free_contents(buffer_rec *buf, int del, int wipe);
void buf_clear_text(buffer_rec *buf);
void buf_free_locals(buffer_rec *buf, int with_options);
void buf_free_option_values(buffer_rec *buf, int all);
void buf_clear_wininfo(buffer_rec *buf);
void buf_free_record(buffer_rec *buf);
void buf_wipe_out(buffer_rec *buf, int keep_autocmds);

void buf_set_current(buffer_rec *buf, int action);
void buf_enter(buffer_rec *buf);
// Loads the current buffer from its file (or standard input); OK or FAIL.
int buf_load_current(int read_stdin, excmd_arg_rec *eap);
// Sets the buffer's name to a copy of `full` (with its short name).
int buf_set_names(buffer_rec *buf, const char_u *full, const char_u *short_name);
// Names the buffer after a file, refusing (E95 with report) the file of
// another loaded buffer and wiping out an unloaded one; OK or FAIL.
int buf_set_file_name(int report, const char_u *full, const char_u *short_name, buffer_rec *buf);
// After the buffer got a new name (or lost it): the swap file moves to the
// new name and block 0 takes it, with the file's time, size and mode; the
// current window's argument, the title, the status lines and the file
// marks of the file follow. Every renaming of a buffer ends here.
void buf_name_changed(buffer_rec *buf);

void buf_wininfo_store(buffer_rec *buf, window_rec *win, linenr_t lnum, colnr_t col,
                       int copy_options);
buf_wininfo_rec *buf_wininfo_find(buffer_rec *buf);
// A window is closed: the records the buffers keep of it are retired (they
// name no window, so a later window at the same address finds none of
// them; the most recent one still serves a window new to the buffer).
void buf_wininfo_forget_window(window_rec *win);
pos_rec *buf_remembered_pos(buffer_rec *buf);
linenr_t buf_remembered_line(buffer_rec *buf);
void buf_remember_cursor(void);
void buf_restore_cursor(void);
void buf_restore_win_options(buffer_rec *buf);
// An allocated copy of buffer n's name with the home directory as "~".
char_u *buf_name_by_number(int n, int full, int help_tail);

// Sets 'buflisted' of the current buffer; a change fires BufAdd or
// BufDelete.
void buf_set_listed(int listed);
// The file becomes the current window's alternate file (unless ":keepalt"):
// its buffer, found or created unlisted, or NULL.
buffer_rec *buf_set_alternate_file(linenr_t lnum, const char_u *full, const char_u *short_name);
// The full name of the window's alternate buffer, or NULL (E23 when asked
// to report).
char_u *buf_get_alternate_name(int report);
// Acts on the answer to the existing-swap-file question after a load:
// Quit and Abort go back to `previous`, Recover reads the swap file.
int buf_apply_swap_choice(buffer_rec *previous);
// Quit or Abort was answered for the buffer loaded into the window `win`
// split for it: the window closes again.
void buf_close_window_after_swap_quit(window_rec *win);
// "[No Name]" and the other names of special buffers; NULL for a named
// normal buffer.
char_u *buf_special_name(buffer_rec *buf);

// TRUE when the buffer has changes not written.
int buf_is_modified(buffer_rec *buf);
