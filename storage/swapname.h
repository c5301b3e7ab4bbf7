// Swap-file names, the existing-swap-file check and the listing of swap
// files.
#pragma once

#include "storage.h"
#include "core/main.h"

// The answer to the existing-swap-file question: 0 no question may be
// asked, 1 ask, 2 quit or abort, 3 recover.
// Set by the start-up and the buffer commands before a buffer is opened and
// read by the swap-file code deep below them: a hand-over across subsystems.
extern int16_t swap_exists_choice;

char_u *swap_find_name(buffer_rec *buf, char_u **dirp, const char_u *old_fname);
char_u *swap_make_name(const char_u *display_name, const char_u *full_name, buffer_rec *buf,
                       const char_u *dir_name);
char_u *swap_file_in_dir(const char_u *fname, const char_u *dir_name);
void swap_attention_message(buffer_rec *buf, const char_u *fname);
int swap_exists_event(buffer_rec *buf, const char_u *fname);
int swap_list_files(char_u **fname, int list, int nr);
int32_t swap_file_info(const char_u *fname);
