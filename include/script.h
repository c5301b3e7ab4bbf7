// Public records of the script language.
#pragma once

#include "core.h"

struct list_rec;
struct dict_rec;

// Types of a typed script value; 0 also ends a list of values.
constexpr uint8_t TV_UNKNOWN = 0;
constexpr uint8_t TV_NUMBER = 1;
constexpr uint8_t TV_STRING = 2;
constexpr uint8_t TV_FUNC = 3;
constexpr uint8_t TV_LIST = 4;
constexpr uint8_t TV_DICT = 5;

// A typed script value: type, lock and the value itself.
struct tv_rec {
    uint8_t type;
    uint8_t lock;
    union {
        int32_t number;
        char_u *string;     // NULL counts as empty
        list_rec *list;
        dict_rec *dict;
    } vval;
};
