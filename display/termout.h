// The terminal output buffer and output operations.
#pragma once

#include "core.h"

void term_put_string(const char_u *s);
void term_flush_output();
// The number of terminal colours ('t_Co').
extern int16_t term_color_count;

// The screen is managed as a full screen.
extern int16_t full_screen_active;

void term_hide_cursor(void);

// The terminal-code slots of term_codes.
enum {
    TC_NAME = 0, TC_CE, TC_AL, TC_CAL, TC_DL, TC_CDL, TC_CS, TC_CL, TC_CD, TC_UT, TC_DA,
    TC_DB, TC_VI, TC_VE, TC_VS, TC_ME, TC_MR, TC_MD, TC_SE, TC_SO, TC_CZH, TC_CZR, TC_UE,
    TC_US, TC_UNUSED1, TC_UNUSED2, TC_MS, TC_CM, TC_SR, TC_CRI, TC_VB, TC_KS, TC_KE, TC_TI,
    TC_TE, TC_BC, TC_CCS, TC_CCO, TC_CSF, TC_CSB, TC_XS, TC_MB, TC_CAF, TC_CAB, TC_LE,
    TC_ND, TC_CIS, TC_CIE, TC_TS, TC_FS, TC_CWP, TC_CWS, TC_CRV, TC_CSI, TC_CEI, TC_CV,
    TC_OP, TC_COUNT
};
// The terminal codes by slot; an unset code is an empty string.
extern char_u *term_codes[TC_COUNT];
extern int16_t term_mouse_kinds;
extern int16_t term_has_scroll_region;
int term_check_required_codes(int fill);
void term_set_shell_size(int width, int height, int mustset);
void term_scroll_region_reset();
void term_stop_before_switch();
void term_out_discard(void);
void term_show_cursor(void);
void term_cursor_very_visible(void);
void term_enter_full_screen(void);
void term_leave_full_screen(void);
void term_set_input_mode(int mode);
void term_update_mouse(void);

// Full-screen mode, the cursor, the mouse mode and the input mode.
extern int16_t term_full_screen_started;
int term_has_full_screen_code(void);
void term_shell_resized(void);
