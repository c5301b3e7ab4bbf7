// Stand-ins for the services of the screen, windows, folds, the status line
// and the clipboard selection that are not built yet. Each does the least its
// callers need and is declared in its owner's header; building the real
// function makes the link fail on the stand-in, which is deleted in the same
// change.
#include <cstdio>

#include "core/garray.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/option_intern.h"
#include "display.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/mouse.h"
#include "display/redraw.h"
#include "display/selection.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"

int win_min_lines_needed(void) { return 2; }
int win_height_of(window_rec *) { return p_lines > 2 ? p_lines - 2 : 1; }
int win_width_of(window_rec *) { return p_co; }
const char *opt_hook_display(int, int) { return nullptr; }

int ui_mouse_jump(int flags, int button, int *past_line)
{
    (void)flags, (void)button, (void)past_line;
    return 0;
}

// Window layout.
void win_set_height(int height) { current_window->height = (int16_t)height; }
void win_set_width(int width) { current_window->width = (int16_t)width; }
int win_min_total_height(void) { return (int)p_ch + 1; }

// A single window takes the whole screen above the command line.
void win_fit_shell_height(void)
{
    if (top_frame != NULL)
        win_sizes_first();
}

void win_fit_shell_width(void)
{
    if (top_frame != NULL)
        win_sizes_first();
}

void win_update_last_status(int) {}

// No window is split or closed yet.
int win_new_by_split(int, int) { return 0; }
void win_close_window(window_rec *, int) { emsg_show("E444: Cannot close last window"); }
void win_layout_save_sizes(grow_array_rec *sizes) { grow_array_init_sized(2, 1, sizes); }
void win_layout_restore_sizes(grow_array_rec *) {}

// Folds, diff, signs: none yet.
int fold_closed_at(linenr_t, linenr_t *, linenr_t *) { return 0; }
int fold_closed_at_win(linenr_t, linenr_t *, linenr_t *, window_rec *) { return 0; }
int fold_active(window_rec *) { return 0; }
int fold_closed_line_count(linenr_t, window_rec *) { return 0; }
void fold_info_reset(void) {}
fold_info_rec fold_info_for_line(linenr_t, window_rec *)
{
    fold_info_rec r = {0, 0, 0};
    return r;
}

char_u *fold_text_for_line(linenr_t, linenr_t, window_rec *, char_u *buf, int len)
{
    snprintf((char *)buf, (size_t)len, "+--");
    return buf;
}

int diff_filler_above(window_rec *, linenr_t) { return 0; }
hl_pattern_rec hl_patterns[4];

// Status-line formats and the title.
int stl_render_format(window_rec *, char_u *out, int outlen, const char_u *fmt, int, int maxwidth,
                      hl_item_rec *hltab, hl_item_rec *tabtab)
{
    int n = snprintf((char *)out, (size_t)outlen, "%.*s", maxwidth, (const char *)fmt);
    hltab[0].start = NULL;
    tabtab[0].start = NULL;
    return n < outlen ? n : outlen - 1;
}

// Clipboard selection and the GUI.
void clip_modeless_clear(void) {}
int clip_autoselect_on(void) { return 0; }
void clip_update_visual_selection(void) {}

int16_t interrupt_flag;
int win_make_many(int, int) { return 1; }
void win_even_out_sizes(int, int, window_rec *) {}
int tabpage_make_many(int) { return 1; }
void tabpage_go_to_number(int) {}
int16_t title_needs_update;
void title_refresh(void) { title_needs_update = 0; }
void buf_file_info_message(int, int, int) {}
void term_update_mouse(void) {}
void fold_widen_visual_area(void) {}
int fold_active_in_win(window_rec *) { return 0; }
void fold_apply_foldclose(void) {}
void fold_reveal_cursor_line(void) {}
int diff_prefers_horizontal(void) { return 0; }
void diff_prepare_window(window_rec *, int) {}

void clip_clear_in_rows(int, int) {}
void clip_redraw_in_cells(int, int, int) {}
void clip_modeless_rows_scrolled(int) {}

void clip_init_state(int) {}
void title_send_to_window(void) {}
void win_cmdheight_changed(void) {}
void ui_focus_changed(int) {}

int16_t redraw_block_count = 0;
