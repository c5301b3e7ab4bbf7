// The terminal output buffer, the terminal-code table and the output
// operations (cursor motion, scroll regions, colours, modes, screen size).
#pragma once

#include "display.h"

constexpr int TERM_OUT_BUF_SIZE = 1025;   // the output buffer
constexpr int TERM_OUT_MAX_HELD = 1023;   // never more bytes held than this
constexpr int TERM_OUT_STRING_ROOM = 1004; // a string write flushes first from here

// The terminal-code slots of term_codes.
enum {
    TC_NAME = 0, TC_CE, TC_AL, TC_CAL, TC_DL, TC_CDL, TC_CS, TC_CL, TC_CD, TC_UT, TC_DA,
    TC_DB, TC_VI, TC_VE, TC_VS, TC_ME, TC_MR, TC_MD, TC_SE, TC_SO, TC_CZH, TC_CZR, TC_UE,
    TC_US, TC_UNUSED1, TC_UNUSED2, TC_MS, TC_CM, TC_SR, TC_CRI, TC_VB, TC_KS, TC_KE, TC_TI,
    TC_TE, TC_BC, TC_CCS, TC_CCO, TC_CSF, TC_CSB, TC_XS, TC_MB, TC_CAF, TC_CAB, TC_LE,
    TC_ND, TC_CIS, TC_CIE, TC_TS, TC_FS, TC_CWP, TC_CWS, TC_CRV, TC_CSI, TC_CEI, TC_CV,
    TC_OP, TC_COUNT
};

// The state of the terminal output (see termout_state_reset).
struct termout_state_rec {
    char_u term_out_buf[TERM_OUT_BUF_SIZE] = {}; // output held until the next flush
    int16_t term_out_len = 0;                    // bytes held in it
    // The terminal codes by slot; an unset code is an empty string. The name
    // slot is the value of 'term' and 'ttytype'.
    char_u *term_codes[TC_COUNT] = {};
    char_u term_motion_buf[30] = {};             // the last code made from a code with arguments
    int16_t full_screen_active = 0;              // the screen is in use (not plain line output)
    int16_t term_full_screen_started = 0;        // the full-screen start code was sent
    int16_t term_cursor_hidden = 0;              // the cursor was made invisible
    int16_t term_insert_cursor_state = 2;        // the cursor shape sent: 1 Insert, 0 Normal, 2 not known
    int16_t term_input_mode = 0;                 // the console input mode last set, 0 the normal one
    int16_t term_has_scroll_region = 0;          // the terminal sets a scroll region
    int16_t term_mouse_kinds = 0;                // bits of the mouse codes the terminal knows
    int16_t term_resize_busy = 0;                // nesting of a screen size change
    // The screen size last known and the terminal's colour count.
    int32_t term_known_rows = 0, term_known_cols = 0;
    int16_t term_color_count = 0;
    // When set, sees every flushed piece of output (tests count bytes with it).
    void (*ui_write_tap)(const char_u *s, int len) = nullptr;
};
extern termout_state_rec termout_state;
// Puts the terminal output's state back to its start-up value (for a clean
// start; the codes point at tables and option values it does not own).
void termout_state_reset(void);
inline char_u *&p_term = termout_state.term_codes[TC_NAME];

// The code in a slot; never NULL.
char_u *term_code(int slot);

void term_put_byte(int c);
void term_put_string(const char_u *s);
void term_flush_output(void);
void term_out_discard(void);
void ui_write(char_u *s, int len);
char_u *term_format_motion(int a, int b, const char_u *code);
void term_goto(int row, int col);
void term_cursor_right(int n);
void term_insert_lines(int n);
void term_delete_lines(int n);
void term_set_scroll_region(int top_offset, window_rec *wp);
void term_scroll_region_reset(void);
void term_set_fg_color(int n);
void term_set_bg_color(int n);
void term_show_cursor(void);
void term_hide_cursor(void);
void term_cursor_very_visible(void);
void term_insert_cursor_codes(void);
void term_enter_full_screen(void);
int term_has_full_screen_code(void);
void term_leave_full_screen(void);
void term_set_input_mode(int mode);
int term_check_required_codes(int fill);
void term_limit_screen_size(void);
void term_limit_read_screen_size(void);
void term_apply_shell_size(void);
void term_set_shell_size(int width, int height, int mustset);
void term_shell_resized(void);
void term_update_mouse(void);
int ui_query_screen_size(void);
void ui_set_shell_size(int mustset);
void ui_shell_size_changed(void);
