// Status lines, the mode message, the ruler and the tab-page line.
#pragma once

#include "core.h"

// First screen column of the shown command ('showcmd') on the last row.
extern int16_t showcmd_column;
// The mode message must be redrawn.
extern int16_t mode_msg_redraw;
extern int16_t mode_msg_dirty;          // the mode message must be drawn again
extern int16_t cmdline_clear_pending;   // the command-line area must be cleared
extern int16_t title_needs_update;

int screen_draw_mode_msg(void);
void screen_draw_pending_status(void);
void screen_draw_ruler(int always);
void title_refresh(void);
// Shows the file-information message.
void buf_file_info_message(int level, int home_help, int no_truncate);


// 0 when 'lazyredraw' holds messages back now.
int screen_may_show_messages(void);
// Hands the window title and icon text to the window.
void title_send_to_window(void);
