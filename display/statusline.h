// Status lines, vertical separators, the match bar, the mode message, the
// tab-page line, the ruler and the redraw permission tests.
#pragma once

#include "display.h"

extern int16_t mode_msg_dirty;          // the mode message must be drawn again
extern int16_t cmdline_clear_pending;   // the command-line area must be cleared
extern int16_t title_needs_update;

int screen_draw_mode_msg(void);
void screen_draw_pending_status(void);
void screen_draw_ruler(int always);
// Recomputes the window title and icon text and hands them to the window
// when they changed.
void title_refresh(void);
// Remembers a copy of str in *last when it differs from it (NULL and a text
// differ, two NULLs do not); 1 when it changed.
int title_store_if_changed(const char_u *str, char_u **last);
extern char_u *title_last_shown, *icon_last_shown;
// Shows the file-information message.
void buf_file_info_message(int level, int home_help, int no_truncate);
// Appends the argument-list position to buf; 1 when it did.
int stl_arg_index_text(int with_file, int size, char *buf, window_rec *wp);
// Another name some callers use for mode_msg_dirty.
inline int16_t &mode_msg_redraw = mode_msg_dirty;
extern int16_t mode_msg_shown;
extern int16_t tabline_needs_redraw;
extern char_u *compl_mode_msg, *compl_mode_msg_pre, *compl_mode_msg_extra;
extern int16_t compl_mode_msg_extra_hl;
// Which of 'iconstring' (0x01) and 'titlestring' (0x02) hold items.
extern int16_t title_icon_format_flags;
inline int16_t &title_format_flags = title_icon_format_flags;
extern int16_t wildmenu_state, wildmenu_saved_laststatus, wildmenu_saved_winminheight;
extern int16_t wildmenu_first_shown;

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
// The page being printed: the value of the "N" item.
extern int32_t print_page_number;
// The ruler's column text: "col" or "col-vcol".
void stl_col_text(char *buf, int len, int col, int vcol);
// "All", "Top", "Bot" or the percentage of the window's position.
void stl_position_text(window_rec *wp, char *buf, int len);
