// Services the screen calls whose own subsystems are not built yet; each
// has a weak stand-in in display/standins_screen.cpp that the real
// definition replaces.
#pragma once

#include "display.h"
#include "display/scroll.h"
#include "editing/normal.h"
#include "excmd/cmdline.h"
#include "pattern/regexp.h"
#include "syntax/highlight.h"
#include "syntax/synengine.h"

// Windows: options, layout and sizes.
void opt_clear_string_by_error(const char_u *name);
void win_set_height(int height);
void win_set_width(int width);
int win_min_total_height(void);
void win_fit_shell_height(void);
void win_fit_shell_width(void);
void win_update_last_status(int morewin);

// Buffers: what the screen reads of a buffer record.
int buffer_syntax_failed(buffer_rec *buf);

// File names and strings.
void str_make_printable(char_u *s, int len);

// Messages, command line, prompts, start-up.
void msg_clear_cmdline(void);
extern int16_t cmdline_first_row;
void intro_draw(int colon);
void ui_sleep_ms(int32_t msec, int ignore_input);
void mem_report_out_of_memory(uint32_t size);
int script_must_abort(void);
extern int16_t interrupt_flag;

// Editing state.
extern int16_t reg_recording;
int popup_menu_shown(void);
void qf_copy_location_lists(window_rec *from, window_rec *to);

// Scrolling the view.
void view_cursor_line_to_top(int min_scroll, int always);
void view_cursor_line_to_bottom(int min_scroll, int set_topbot);

// Folds, diff, signs.
int fold_closed_at(linenr_t lnum, linenr_t *firstp, linenr_t *lastp);
int fold_closed_at_win(linenr_t lnum, linenr_t *firstp, linenr_t *lastp, window_rec *wp);
int fold_active(window_rec *wp);
int fold_closed_line_count(linenr_t lnum, window_rec *wp);
void fold_info_reset(void);
fold_info_rec fold_info_for_line(linenr_t lnum, window_rec *wp);
char_u *fold_text_for_line(linenr_t first, linenr_t last, window_rec *wp, char_u *buf, int len);
int diff_filler_above(window_rec *wp, linenr_t lnum);

// Highlighting, syntax, search patterns.
extern int16_t hl_need_update;
int hl_apply_highlight_option(void);
int hl_group_attr(int id);
int syn_sync_linebreaks(window_rec *wp);
void search_hl_begin(void);
void search_hl_end(void);
void search_hl_forget_last(void);
void search_hl_prepare_line(window_rec *wp, linenr_t lnum);
void search_hl_next_match(linenr_t lnum, colnr_t col, hl_pattern_rec *hp, window_rec *wp);

// Status-line formats and the title.
int stl_render_format(window_rec *wp, char_u *out, int outlen, const char_u *fmt, int fill,
                      int maxwidth, hl_item_rec *hltab, hl_item_rec *tabtab);
void stl_col_text(char *buf, int len, int col, int vcol);
void stl_position_text(window_rec *wp, char *buf, int len);
void title_refresh(void);
extern int16_t title_needs_update;

// Clipboard selection and the GUI.
void clip_clear_in_rows(int first_row, int end_row);
void clip_modeless_clear(void);
void clip_modeless_rows_scrolled(int rows);
int clip_autoselect_on(void);
void clip_update_visual_selection(void);
void gui_suspend_cursor_drawing(void);
