// Public records of the command line and Ex commands.
#pragma once

#include "core.h"

// One entry of an argument list.
struct arglist_entry_rec {
    char_u *name;            // the file name as given, owned by the list
    int32_t buffer_number;   // listed buffer made for the name, 0 when none
};

// An argument list: arglist_entry_rec items (growth step 5).
struct arglist_rec {
    grow_array_rec entries;
    int32_t ref_count;
};

// Argument flags of a row of the Ex command table.
constexpr uint32_t EX_RANGE_OK = 0x000001;      // a range may precede the command
constexpr uint32_t EX_BANG_OK = 0x000002;       // "!" may follow the name
constexpr uint32_t EX_ARG_OK = 0x000004;        // an argument may follow
constexpr uint32_t EX_FILE_EXPAND = 0x000008;   // special words and wildcards are expanded
constexpr uint32_t EX_ONE_NAME = 0x000010;      // the argument is one file name
constexpr uint32_t EX_RANGE_ALL = 0x000020;     // no range: the whole buffer
constexpr uint32_t EX_FOLD_WHOLE = 0x000040;    // widened to whole closed folds
constexpr uint32_t EX_ARG_NEEDED = 0x000080;    // an argument is required
constexpr uint32_t EX_BAR_SEPARATES = 0x000100; // "|" ends the argument
constexpr uint32_t EX_REGISTER_OK = 0x000200;   // a register name may begin the argument
constexpr uint32_t EX_COUNT_OK = 0x000400;      // a count may follow
constexpr uint32_t EX_QUOTE_LITERAL = 0x000800; // '"' starts no comment, trailing blanks kept
constexpr uint32_t EX_ZERO_OK = 0x001000;       // line 0 and a count of 0 accepted
constexpr uint32_t EX_CTRLV_KEPT = 0x002000;    // CTRL-V stays in the argument
constexpr uint32_t EX_COUNT_NOT_LINE = 0x004000; // the range is a count
constexpr uint32_t EX_PLUS_CMD_OK = 0x008000;   // "+command" may come first
constexpr uint32_t EX_BUFFER_ARG = 0x010000;    // the argument may name a buffer
constexpr uint32_t EX_UNLISTED_OK = 0x020000;   // unlisted buffers match too
constexpr uint32_t EX_PLUSPLUS_OK = 0x040000;   // "++opt" may come first
constexpr uint32_t EX_SANDBOX_OK = 0x080000;    // allowed in the sandbox
constexpr uint32_t EX_CMDWIN_OK = 0x100000;     // allowed in the command-line window
constexpr uint32_t EX_MODIFIES = 0x200000;      // changes the buffer text
constexpr uint32_t EX_PRINT_FLAGS = 0x400000;   // "l", "p" and "#" may follow the count

// Command index values beyond the table rows.
constexpr int EXCMD_COUNT = 504;
constexpr int EXCMD_NONE = EXCMD_COUNT;
constexpr int USERCMD_GLOBAL_INDEX = -1;
constexpr int USERCMD_LOCAL_INDEX = -2;

// Print flags after a command.
constexpr int PFLAG_LIST = 1;
constexpr int PFLAG_NUMBER = 2;
constexpr int PFLAG_PRINT = 4;

// An address that was not given.
constexpr int32_t EX_NO_ADDRESS = 0x7FFFFFFF;

struct excmd_arg_rec;
struct cond_plan_rec;
typedef void (*excmd_handler)(excmd_arg_rec *eap);

// One row of the Ex command table.
struct excmd_entry_rec {
    const char *name;
    excmd_handler handler;
    uint32_t flags;
};

// A stretch of a command's argument: byte offsets from its start, end
// excluded.
struct excmd_span_rec {
    int32_t start;
    int32_t end;
};

// The record built for every Ex command and passed to its handler.
struct excmd_arg_rec {
    char_u *arg;
    char_u *next_command;
    char_u *command_text;
    char_u **command_line;
    int32_t command_index;
    uint32_t arg_flags;
    int16_t skip;
    int16_t bang;
    int32_t address_count;
    linenr_t first_line;
    linenr_t last_line;
    int16_t print_flags;
    char_u *plus_command;
    linenr_t edit_line;
    int16_t append;
    int16_t filter;
    int32_t shift_amount;
    int16_t register_name;
    int16_t force_binary;      // 0 none, 1 "++bin", 2 "++nobin"
    int16_t read_edit;         // "++edit"
    int32_t force_fileformat;  // offset from command_text to the "++ff=" value, 0 none
    int32_t user_command_index;
    const char *error_message;
    void *line_getter;
    void *getter_cookie;
    void *cond_stack;
    // The condition plan of the line when the command is the first of a
    // kept line (a loop's or a function's), else NULL: read and written by
    // ":if", ":elseif" and ":while" only.
    cond_plan_rec *cond_plan;
    // The stretches of arg that file-name expansion put in (excmd_span_rec
    // items), kept for a shell command by the dispatcher while it runs;
    // NULL when not kept.
    grow_array_rec *expanded_spans;
};

// Split bits of cmdmod_rec.split.
constexpr int SPLIT_VERTICAL = 2;
constexpr int SPLIT_TOPLEFT = 4;
constexpr int SPLIT_BOTRIGHT = 8;
constexpr int SPLIT_BELOW = 0x20;
constexpr int SPLIT_ABOVE = 0x40;

// The modifiers of the command being executed.
struct cmdmod_rec {
    int16_t hide;       // ":hide" as a modifier
    int16_t browse;     // ":browse"
    int16_t split;      // SPLIT_ bits
    int32_t tab;        // ":tab": 1 + the tab page a new one goes after; 0 none
    int16_t confirm;    // ":confirm"
    int16_t keepalt;
    int16_t keepmarks;
    int16_t keepjumps;  // ":keepjumps": no jump-list or change-list entries
    int16_t lockmarks;  // ":lockmarks": marks are not adjusted
    int16_t emsg_silenced;   // error silence levels this command's ":silent!" added
    char_u *saved_eventignore;   // ":noautocmd": 'eventignore' to restore
};
// The command modifiers of the command being run, saved and restored as a
// whole by callers and read by commands of every subsystem.
extern cmdmod_rec cmdmod;

// One entry of a window's tag stack.
struct tag_stack_entry_rec {
    char_u *name;           // owned; NULL when not in use
    pos_rec origin;
    int32_t origin_buffer;
    int32_t match_index;
    int32_t match_buffer;
};

// The state of one command line being edited.
struct cmdline_state_rec {
    char_u *text;              // allocated, NUL-terminated; NULL when none
    int32_t buffer_size;       // bytes allocated for text
    int32_t length;            // bytes of text
    int32_t cursor;            // byte offset of the cursor
    int32_t cursor_col;        // screen cells to the cursor, prompt included
    int16_t first_char;        // ':', '/', '?', '=', '>' or 0
    int32_t indent;            // cells between the first character and the text
    char_u *prompt;            // shown before the text, NULL when none
    int16_t prompt_attr;
    int16_t overstrike;        // typed characters replace the ones under the cursor
    int16_t input_complete_kind;
    char_u *input_complete_arg;
    int16_t input_mode;        // input() is reading
    // While keys are typed in front of a long tail: gap unused bytes lie
    // in text at gap_at (the cursor) and the tail follows them, so that a
    // key does not move the tail. 0 when text is one plain string; the
    // line is made one string again before anything else reads it
    // (cmdline_close_gap()).
    int32_t gap;
    int32_t gap_at;
};

// One slot of a history ring.
struct hist_entry_rec {
    int32_t number;   // 0 for an empty slot
    char_u *text;     // the line; after its NUL the separator of a search entry
    int8_t secret;    // typed while an encrypted buffer was loaded: not kept in the info file
};

// The kinds of history.
constexpr int HIST_CMD = 0, HIST_SEARCH = 1, HIST_EXPR = 2, HIST_INPUT = 3, HIST_DEBUG = 4;
constexpr int HIST_TYPE_COUNT = 5;
// The most slots a history ring gets, whatever larger 'history' asks for.
constexpr int HIST_LENGTH_MAX = 100000;

// The completion state of one command line.
struct expand_rec {
    int16_t kind;          // XKIND_ value
    char_u *pattern;       // where the completed text starts in the line
    char_u *custom_func;
    int32_t custom_sid;
    int16_t backslash_mode;
    int32_t match_count;   // -1: no completion active
    char_u **matches;
};

// The completion kinds (the numbers are those of "-complete" of user commands).
constexpr int XKIND_UNSUCCESSFUL = -2, XKIND_NOTHING = 0, XKIND_COMMAND = 1, XKIND_FILE = 2,
              XKIND_DIR = 3, XKIND_OPTION = 4, XKIND_BOOL_OPTION = 5, XKIND_TAG = 6,
              XKIND_OPTION_VALUE = 7, XKIND_HELP = 8, XKIND_BUFFER = 9, XKIND_EVENT = 10,
              XKIND_MENU = 11, XKIND_SYNTAX = 12, XKIND_HIGHLIGHT = 13, XKIND_AUGROUP = 14,
              XKIND_VAR = 15, XKIND_MAPPING = 16, XKIND_TAG_LISTFILES = 17, XKIND_FUNCTION = 18,
              XKIND_USER_FUNC = 19, XKIND_EXPRESSION = 20, XKIND_MENUNAMES = 21,
              XKIND_USER_COMMANDS = 22, XKIND_USER_CMD_FLAGS = 23, XKIND_USER_NARGS = 24,
              XKIND_USER_COMPLETE = 25, XKIND_ENVIRONMENT = 26, XKIND_COLORS = 28,
              XKIND_COMPILER = 29, XKIND_CUSTOM = 30, XKIND_CUSTOMLIST = 31, XKIND_SHELLCMD = 32;
constexpr int XMODE_FREE = 1, XMODE_EXPAND_FREE = 2, XMODE_EXPAND_KEEP = 3, XMODE_NEXT = 4,
              XMODE_PREV = 5, XMODE_ALL = 6, XMODE_LONGEST = 7, XMODE_ALL_KEEP = 8;
constexpr int XOPT_LIST_NOTFOUND = 0x01, XOPT_HOME_REPLACE = 0x02, XOPT_USE_NL = 0x04,
              XOPT_NO_BEEP = 0x08, XOPT_ADD_SLASH = 0x10, XOPT_KEEP_ALL = 0x20, XOPT_SILENT = 0x40,
              XOPT_ESCAPE = 0x80;
