// Public records of the editing engine.
#pragma once

#include "core.h"

// The pending-operator record, kept by the command loop between commands.
struct oparg_rec {
    int16_t op_kind;             // 0: no operator pending
    int16_t reg_name;
    int16_t motion_kind;         // 0 character-wise, 1 line-wise
    int16_t forced_motion_kind;
    int16_t delete_into_reg1;
    int16_t inclusive;
    int16_t end_moved_back;
    pos_rec start;
    pos_rec end;
    pos_rec cursor_before;
    int32_t line_count;
    int16_t is_empty;
    int16_t on_visual;
    int16_t block_mode;
    colnr_t block_start_vcol;
    colnr_t block_end_vcol;
};

// The Normal-command argument record, built by the dispatcher for each
// command and handed to its handler.
struct cmdarg_rec {
    oparg_rec *oparg;            // the pending operator, kept by the caller
    int16_t cmd_key;             // the command key (CTRL-W for window commands)
    int16_t second_key;          // character argument, key after CTRL-W or g
    int16_t third_key;           // argument of g', g`, gr and g CTRL-\.
    int32_t count_before_op;     // count including one typed before the operator
    int32_t count;               // 0 when none was typed
    int32_t count_or_one;
    int16_t table_arg;           // the table row's argument
    int16_t result_flags;        // CA_NO_RESTART, CA_NO_ADJ_OP_END
    char_u *search_text;         // a pattern the handler built; freed after
};

constexpr int CA_NO_RESTART = 0x01;     // leave Insert mode and messages alone
constexpr int CA_NO_ADJ_OP_END = 0x02;  // the operator's end stays as it is

// One row of the Normal-command table.
struct normal_cmd_entry_rec {
    int16_t key;                        // a byte, or a special key (negative)
    void (*handler)(cmdarg_rec *cap);
    uint16_t flags;                     // NFLAG_ bits
    int16_t arg;                        // handed to the handler as table_arg
};

// A block of a chained key buffer: the link, then the NUL-terminated text.
struct chainbuf_block_rec {
    chainbuf_block_rec *next;
};

// A growable key buffer of chained blocks (stuff, redo, recording).
struct chainbuf_rec {
    chainbuf_block_rec *first;   // null when empty
    chainbuf_block_rec *last;    // receives appended text; null: in front of first
    int32_t read_index;          // bytes of first already read (stuff buffer)
    int32_t space;               // free bytes left in last
};

// The typeahead: keys waiting to be mapped and read.
struct typeahead_rec {
    char_u *text;                // NUL-terminated at start + length
    char_u *remap_flags;         // one flag byte per byte of text
    int32_t size;                // allocated size of both arrays
    int32_t start;               // index of the first valid byte
    int32_t length;              // valid bytes
    int32_t mapped_length;       // leading bytes from a mapping or not typed
    int32_t silent_length;       // leading bytes from a silent mapping
    int32_t no_abbrev_length;    // leading bytes that start no abbreviation
    int16_t change_count;        // bumped by every change; never 0
};

// One mapping or abbreviation.
struct mapping_rec {
    mapping_rec *next;
    char_u *lhs;
    int32_t lhs_len;
    char_u *rhs;
    int16_t modes;
    int16_t remap;               // 0 remap; -1 never; -2 script-local only
    int8_t silent;
    int8_t is_expr;
    int32_t script_id;
};

// One register: its lines (a NUL of the text held as a newline byte) and
// its kind.
struct register_rec {
    char_u **lines;              // null when the register is empty
    int32_t line_count;
    uint8_t type;                // REG_CHARWISE, REG_LINEWISE or REG_BLOCKWISE
    int32_t block_width;         // for a block: one less than its width in cells
    int8_t secret;               // made while an encrypted buffer was loaded: not kept in the info file
};

constexpr int REG_CHARWISE = 0, REG_LINEWISE = 1, REG_BLOCKWISE = 2;
constexpr int REG_SLOT_COUNT = 38;
constexpr int REG_SLOT_SMALL_DELETE = 36;
constexpr int REG_SLOT_CLIPBOARD = 37;
