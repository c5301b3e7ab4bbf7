// Swap-file names, the existing-swap-file check and recovery.
#pragma once

#include "storage.h"
#include "core/main.h"

// 0 none, 1 ask, 2 quit (also abort), 3 open read-only, 4 edit anyway,
// 5 recover, 6 delete: the answer to the existing-swap-file question.
extern int16_t swap_exists_choice;

int swap_list_files(char_u *name, int list, int number);
void swap_recover_buffer(void);
