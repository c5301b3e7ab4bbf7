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
