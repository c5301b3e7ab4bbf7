// Insert-mode completion.
#pragma once

#include "core.h"

// Mode-message texts of completion (NULL: none) and the extra's occasion.
extern const char_u *compl_mode_msg;
extern const char_u *compl_mode_msg_pre;
extern const char_u *compl_mode_msg_extra;
extern int16_t compl_mode_msg_extra_hl;
// Rebuilds the completion popup menu.
void compl_show_popup(void);
