// Public records of the command line and Ex commands.
#pragma once

#include "core.h"

// One entry of an argument list.
struct arglist_entry_rec {
    char_u *name;            // the file name as given, owned by the list
    int16_t buffer_number;   // listed buffer made for the name, 0 when none
};

// An argument list: arglist_entry_rec items (growth step 5).
struct arglist_rec {
    grow_array_rec entries;
    int16_t ref_count;
};

// The record built for every Ex command and passed to its handler.
struct excmd_arg_rec {
    char_u *arg;
    char_u *next_command;
    char_u *command_text;
    char_u **command_line;
    int16_t command_index;
    uint32_t arg_flags;
    int16_t skip;
    int16_t bang;
    int16_t address_count;
    linenr_t first_line;
    linenr_t last_line;
    int16_t print_flags;
    char_u *plus_command;
    linenr_t edit_line;
    int16_t append;
    int16_t filter;
    int16_t shift_amount;
    int16_t register_name;
    int16_t force_binary;      // 0 none, 1 "++bin", 2 "++nobin"
    int16_t read_edit;         // "++edit"
    int16_t force_fileformat;  // offset from command_text to the "++ff=" value, 0 none
    int16_t user_command_index;
    const char *error_message;
    void *line_getter;
    void *getter_cookie;
};
// The modifiers of the command being executed.
struct cmdmod_rec {
    int16_t browse;     // ":browse"
    int16_t confirm;    // ":confirm"
    int16_t keepjumps;  // ":keepjumps": no jump-list or change-list entries
    int16_t lockmarks;  // ":lockmarks": marks are not adjusted
};
extern cmdmod_rec cmdmod;

// One entry of a window's tag stack.
struct tag_stack_entry_rec {
    char_u *name;           // owned; NULL when not in use
    pos_rec origin;
    int16_t origin_buffer;
    int16_t match_index;
    int16_t match_buffer;
};
