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
    uint16_t block_start_vcol;
    uint16_t block_end_vcol;
};
