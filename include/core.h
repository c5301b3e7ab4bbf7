// Public records of start-up, options and core services, and the basic
// types every subsystem shares.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of text: NUL-terminated 8-bit strings.
typedef unsigned char char_u;
// Line numbers count from 1 and byte columns from 0; both are 32-bit.
typedef int32_t linenr_t;
typedef int32_t colnr_t;
// A column beyond the end of any line: "to the end of the line" in
// positions and wanted columns, "none" where a column may be absent. It
// leaves room below the type's limit so that small offsets added to it
// (one past the end, a window's width) cannot overflow; no line may reach
// it.
constexpr colnr_t MAXCOL = 0x7fff0000;

// Checks an invariant in the test build (JUB_CHECKS defined): a false
// condition is reported with its place and the program aborts. Elsewhere
// the condition is not evaluated.
[[noreturn]] void jub_assert_failed(const char *cond, const char *file, int line);
#ifdef JUB_CHECKS
#define JUB_ASSERT(cond) ((cond) ? (void)0 : jub_assert_failed(#cond, __FILE__, __LINE__))
#else
#define JUB_ASSERT(cond) ((void)0)
#endif

// The results of the functions that report success or failure.
constexpr int OK = 1;
constexpr int FAIL = 0;


// The largest screen: 'columns' and 'lines' never exceed these.
constexpr int32_t SCREEN_MAX_COLUMNS = 10000;
constexpr int32_t SCREEN_MAX_LINES = 1000;
// Sizes of the two shared work buffers.
constexpr int IO_BUFFER_SIZE = 1025;
constexpr int NAME_BUFFER_SIZE = 256;

// A table of one byte for each byte value (case conversion, 'langmap').
struct byte_map_rec {
    char_u t[256];
    constexpr char_u &operator[](size_t i) { return t[i]; }
    constexpr const char_u &operator[](size_t i) const { return t[i]; }
};

// The table that maps every byte to itself except the bytes first..last,
// which move by delta (a constant initializer for the tables above).
constexpr byte_map_rec byte_map_shifted(int first, int last, int delta)
{
    byte_map_rec m{};
    for (int i = 0; i < 256; i++)
        m.t[i] = static_cast<char_u>(i >= first && i <= last ? i + delta : i);
    return m;
}

// A position in a buffer.
struct pos_rec {
    linenr_t lnum;   // line number, from 1
    colnr_t col;     // byte column, from 0
    colnr_t coladd;  // virtual-column offset
};

// TRUE when a comes before b by line and byte column; the virtual-column
// offsets are not compared.
constexpr int pos_lt(const pos_rec &a, const pos_rec &b)
{
    return a.lnum < b.lnum || (a.lnum == b.lnum && a.col < b.col);
}

// The one general-purpose growing array (item block grown in steps).
struct grow_array_rec {
    int32_t count;      // items in use
    int32_t capacity;   // items that fit in the allocated block
    uint32_t item_size; // bytes per item
    int32_t grow_step;  // least number of items added when the block grows
    void *data;         // the block, or NULL
};

// One slot of a hash table.
struct hash_item_rec {
    uint32_t hash;  // the key's hash (valid when the slot holds a key)
    char_u *key;    // NULL: never used; &hash_removed_marker: removed; else the key
};

constexpr int HASH_SMALL_SIZE = 16;

// Open-addressing hash table of string keys stored inside their owners.
struct hash_table_rec {
    uint32_t mask;      // slot count - 1
    uint32_t used;      // slots holding a key
    uint32_t filled;    // slots holding a key or a removed mark
    int16_t locked;     // lock nesting: never resized while above 0
    int16_t grow_failed;
    // Set from one counter for all tables whenever a key is added or
    // removed or the table is set up or freed: a table with the stamp
    // seen before holds the same entries as then.
    uint64_t stamp;
    hash_item_rec *array;
    hash_item_rec small_array[HASH_SMALL_SIZE];
};

// The shared work buffers, allocated at start-up and never freed.
// Scratch space used by every subsystem: globals by design.
extern char_u *io_buffer;
extern char_u *name_buffer;

// Everything the command-line walk decides and the later start-up steps
// use; it lives on the main routine's stack for the whole start-up.
constexpr int STARTUP_MAX_COMMANDS = 10;

struct startup_params_rec {
    int32_t argc;                // argument count as received
    char **argv;                 // argument vector; element 0 is the program name
    int16_t easy_mode;           // easy mode was asked for (name or "-y")
    char_u *rc_file;             // the file of "-u", or NULL
    int32_t command_count;       // entries used in commands
    char_u *commands[STARTUP_MAX_COMMANDS];   // "+", "-c" and "-S" commands
    char command_allocated[STARTUP_MAX_COMMANDS]; // 1: commands[i] must be freed
    int32_t pre_command_count;   // entries used in pre_commands
    char_u *pre_commands[STARTUP_MAX_COMMANDS];   // "--cmd" commands
    int16_t edit_type;           // 0 nothing, 1 files, 2 stdin, 3 tag, 4 error file
    char_u *tag_name;            // the tag of "-t"
    char_u *error_file;          // the file of "-q" (NULL: 'errorfile')
    char_u *terminal_name;       // "-T" when not the GUI's (unused further)
    int16_t ask_for_key;         // "-x"
    int16_t no_swap_file;        // "-n"
    int16_t debug_break_level;   // -1, or 9999 after "-D"
    int32_t window_count;        // -1 none asked, 0 one per file, N windows
    int16_t window_layout;       // 0 none, 1 "-o", 2 "-O", 3 "-p"
    int16_t literal;             // "--literal": no wildcard expansion
    int16_t full_path_arg;       // a file argument named a drive (never on Linux)
    int16_t diff_mode;           // "-d" or the name "jubdiff"
};

// Edit kinds of startup_params_rec.edit_type.
enum { EDIT_NONE = 0, EDIT_FILE = 1, EDIT_STDIN = 2, EDIT_TAG = 3, EDIT_QF = 4 };

// One entry of the message history (":messages"), oldest first.
struct msg_history_rec {
    msg_history_rec *next;  // the next newer entry
    char_u *text;           // allocated copy of the message
    int16_t attr;           // highlight attribute
};

// The message and error state: where the next message character goes, what
// is kept for the next redraw, the history and what errors happened. All of
// it starts at zero or null (see msg_state_reset).
struct msg_state_rec {
    // Message position and state.
    int32_t msg_cursor_row, msg_cursor_col; // where the next message character goes
    int32_t cmdline_first_row;              // row where the command line starts
    int16_t msg_line_has_text;              // something is on the current message line
    int16_t msg_any_written;                // something written since the area was reset
    int16_t msg_keep_scroll;                // above 0: the next message starts a new line
    int16_t msg_may_overwrite;              // the message shown may be overwritten
    char_u *msg_kept_text;                  // allocated copy shown again after a redraw
    int16_t msg_kept_attr;                  // its attribute
    int16_t msg_kept_is_more;               // it is a line-count report
    int16_t msg_right_to_left;              // messages are written right to left
    int16_t msg_quiet_level;                // above 0: nothing is shown
    int16_t msg_no_enter_count;             // above 0: the Enter prompt is only made pending
    int16_t msg_nesting_depth;              // nesting of whole messages being shown
    int16_t msg_scrolled_ignore;            // scrolling does not make the Enter prompt pending
    int16_t msg_info_mode;                  // plain output goes to standard output

    // The history, oldest first.
    msg_history_rec *msg_history_first, *msg_history_last;
    int32_t msg_history_count;
    int16_t msg_history_blocked; // add nothing while set

    // Error state.
    int16_t emsg_was_called;           // any error call, also a suppressed one
    int16_t emsg_was_shown;            // an error was given or became an exception
    int16_t emsg_ever_shown;           // an error was shown since the start (never cleared)
    int16_t emsg_on_screen;            // an error message is on the screen
    int16_t exmode_exit_value;         // added to the exit status from Ex mode
    int16_t emsg_next_is_severe;       // the next error takes precedence in a try
    int16_t emsg_suppress_count;       // above 0: errors are not given
    int16_t emsg_eval_skip_count;      // above 0: expressions are only parsed
    int16_t emsg_quiet_level;          // above 0: errors go only to redirection
    int16_t cmdline_silent;            // the command line is not echoed
    int16_t global_cmd_busy;           // ":global" runs; errors raise it
    const char_u *source_context_name; // script or function being run, or null
    int32_t source_context_line;       // line within it
    char_u *source_context_last_name;  // allocated name last shown, or null
    int32_t source_context_last_line;  // line last shown
};

// A default value of an option row: the number itself for boolean and
// number options, the text for string options.
union opt_default_u {
    int32_t number;
    const char *text;
};

// One row of the option table.
struct opt_entry_rec {
    const char *name;          // full name; NULL ends the table
    const char *short_name;    // short name, or NULL
    uint32_t flags;            // type, behaviour and state bits (OPT_* in core/option.h)
    void *value;               // global value; NULL: hidden; OPT_VALUE_WIN_ONLY: window-only
    uint16_t scope;            // where the current value lives
    opt_default_u default_first;
    opt_default_u default_second;
    int32_t script_id;         // script that last set the global value
};
