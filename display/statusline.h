// Status lines, vertical separators, the match bar, the mode message, the
// tab-page line, the ruler and the redraw permission tests.
#pragma once

#include "display.h"

// The state of the status lines, mode message, tab-page line, wild menu and
// window title (see statusline_state_reset).
struct statusline_state_rec {
    int16_t mode_msg_dirty = 0;           // the mode message must be drawn again
    int16_t cmdline_clear_pending = 0;    // the command-line area must be cleared
    int16_t mode_msg_shown = 0;           // a mode message is on the screen
    int16_t tabline_needs_redraw = 0;     // the tab-page line must be drawn again
    int16_t format_failed = 0;            // a 'statusline', 'tabline' or 'rulerformat' failed while drawn
    // The completion mode's message, its prefix and extra text (not owned).
    char_u *compl_mode_msg = nullptr, *compl_mode_msg_pre = nullptr, *compl_mode_msg_extra = nullptr;
    int16_t compl_mode_msg_extra_hl = 0;  // the occasion of the extra text
    // The wild menu: 0 not shown, 1 in the status line, 2 in a row taken from
    // the messages; the option values it changed, -1 none.
    int16_t wildmenu_state = 0, wildmenu_saved_laststatus = -1, wildmenu_saved_winminheight = -1;
    int32_t wildmenu_first_shown = 0;     // the first match shown in the bar

    // The window title.
    int16_t title_needs_update = 0;       // title and icon are computed again
    char_u *title_last_shown = nullptr;   // the title last handed to the window (allocated), NULL none
    char_u *icon_last_shown = nullptr;    // the icon text likewise

    int32_t print_page_number = 0;        // the page being printed: the value of the "N" item
};
extern statusline_state_rec statusline_state;
// Puts the state back to its start-up value; the title texts kept are not
// freed (for a clean start).
void statusline_state_reset(void);

int screen_draw_mode_msg(void);
void screen_draw_pending_status(void);
void screen_draw_ruler(int always);
// Recomputes the window title and icon text and hands them to the window
// when they changed.
void title_refresh(void);
// Remembers a copy of str in *last when it differs from it (NULL and a text
// differ, two NULLs do not); 1 when it changed.
int title_store_if_changed(const char_u *str, char_u **last);
// Shows the file-information message.
void buf_file_info_message(int level, int home_help, int no_truncate);
// Appends the argument-list position to buf; 1 when it did.
int stl_arg_index_text(int with_file, int size, char *buf, window_rec *wp);

// Status lines and separators.
void screen_draw_status_line(window_rec *wp);
void screen_draw_status_custom(window_rec *wp);
void screen_draw_custom_line(int draw_ruler, window_rec *wp);
void screen_draw_vsep(int row, window_rec *wp);
int screen_status_fill(int is_curwin, int *attr);
int screen_vsep_fill(int *attr);
int win_status_joins_right(window_rec *wp);
int keymap_status_text(int len, char_u *buf, window_rec *wp);
void buf_display_name(buffer_rec *buf);
void screen_draw_match_bar(int num_matches, int match, int showtail, char_u **matches, void *xp);

// Mode message, tab-page line, ruler.
int screen_may_redraw_now(void);
int screen_may_show_messages(void);
// Hands the window title and icon text to the window.
void title_send_to_window(void);
void msg_goto_last_line(void);
void mode_msg_recording(int force);
void screen_draw_tabline(void);
void screen_draw_ruler_in(int always, window_rec *wp);
int win_number_column_width(window_rec *wp);
int tabline_rows_needed(void);

// Formats a 'statusline'-style format for wp into out (outlen bytes); the
// width in cells. fill 0 is a blank; maxwidth 0 is no limit; hltab and
// tabtab (STL_MAX_ITEMS entries or NULL) get the highlight switches and the
// tab-page labels. Expressions run in the sandbox with use_sandbox.
int stl_render_format(window_rec *wp, char_u *out, int outlen, const char_u *fmt, int use_sandbox, int fill,
                      int maxwidth, hl_item_rec *hltab, hl_item_rec *tabtab);
// The cursor's virtual column as the ruler shows it.
colnr_t stl_window_virtcol(window_rec *wp);
// The ruler's column text: "col" or "col-vcol".
void stl_col_text(char *buf, int len, int col, int vcol);
// "All", "Top", "Bot" or the percentage of the window's position.
void stl_position_text(window_rec *wp, char *buf, int len);
