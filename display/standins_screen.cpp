// Weak stand-ins for the services the screen calls before their own
// subsystems provide them; each real definition replaces its stand-in.
#include "display/standins_screen.h"

#include <cstdio>
#include <cstring>

#include "display/window.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "core/cells.h"
#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "editing/normal_rows.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"


// Gives the screen code simple answers in place of window layout, scrolling, folds, search
// highlighting, status line formats and the clipboard selection. Many functions do nothing or
// return 0, which callers read as "none" or "off". The two scrolling functions do real work: they
// choose a new topline for the current window from the cursor line and the measured line heights,
// then mark what depends on it as stale. The status line functions write plain text into the
// caller's buffer.
JUB_STANDIN void opt_clear_string_by_error(const char_u *) {}

// Window layout.
JUB_STANDIN void win_set_height(int height)
{
    current_window->height = (int16_t)height;
}
JUB_STANDIN void win_set_width(int width)
{
    current_window->width = (int16_t)width;
}
JUB_STANDIN int win_min_total_height(void)
{
    // The rows of the command line and one more.
    return (int)p_ch + 1;
}
// A single window takes the whole screen above the command line.
JUB_STANDIN void win_fit_shell_height(void)
{
    // Without a top frame there is no layout yet to size.
    if (top_frame != NULL)
        win_sizes_first();
}
JUB_STANDIN void win_fit_shell_width(void)
{
    if (top_frame != NULL)
        win_sizes_first();
}
JUB_STANDIN void win_update_last_status(int) {}

// Buffers.
JUB_STANDIN int buffer_syntax_failed(buffer_rec *) { return 0; }

// File names and strings.
JUB_STANDIN void str_make_printable(char_u *, int) {}

// Messages and the command line.

// Editing state.
JUB_STANDIN int popup_menu_shown(void) { return 0; }
JUB_STANDIN void qf_copy_location_lists(window_rec *, window_rec *) {}

// Scrolling the view.
JUB_STANDIN void view_cursor_line_to_top(int min_scroll, int)
{
    window_rec *wp = current_window;
    int so = (int)p_so;
    linenr_t top = wp->cursor.lnum;
    int used = line_screen_rows_cur(top);
    while (top > 1 && wp->cursor.lnum - top < so) {
        int n = line_screen_rows_cur(top - 1);
        if (used + n > wp->height)
            break;
        used += n;
        top--;
    }
    // Widens a small scroll to min_scroll lines. With topline 52, top 47 and min_scroll 8 the move
    // of 5 is too short, so top becomes 44.
    if (wp->topline - top < min_scroll) {
        top = wp->topline - min_scroll;
        if (top < 1)
            top = 1;
        if (top > wp->cursor.lnum)
            top = wp->cursor.lnum;
    }
    wp->topline = top;
    wp->topfill = 0;
    // The cursor's row and the bottom line were worked out from the old topline and must be
    // computed again; topline itself is now right.
    wp->valid_flags &= (int16_t)~(VALID_ROW | VALID_CROW | VALID_BOTLINE | VALID_BOTLINE_AP);
    wp->valid_flags |= VALID_TOPLINE;
}
JUB_STANDIN void view_cursor_line_to_bottom(int min_scroll, int)
{
    window_rec *wp = current_window;
    int so = (int)p_so;
    linenr_t bot = wp->cursor.lnum;
    // The line meant for the bottom lies 'scrolloff' lines below the cursor, or is the last line
    // of the buffer if that comes first.
    while (bot < wp->buffer->line_store.line_count && bot - wp->cursor.lnum < so)
        bot++;
    linenr_t top = bot;
    int used = line_screen_rows_cur(top);
    // Fills the window upwards from bot. With bot 53, a height of 10 and one-row lines, top ends
    // at 44.
    while (top > 1) {
        int n = line_screen_rows_cur(top - 1);
        if (used + n > wp->height)
            break;
        used += n;
        top--;
    }
    // 'scrolljump' only widens a scroll that is needed
    if (top > wp->topline && top - wp->topline < min_scroll && wp->topline + min_scroll <= wp->cursor.lnum)
        top = wp->topline + min_scroll;
    // Moves the view only towards the end of the buffer; a topline already at or past top stays.
    if (top > wp->topline) {
        wp->topline = top;
        wp->topfill = 0;
    }
    wp->valid_flags &= (int16_t)~(VALID_ROW | VALID_CROW | VALID_BOTLINE | VALID_BOTLINE_AP);
    wp->valid_flags |= VALID_TOPLINE;
}

// Folds, diff, signs: none yet.
JUB_STANDIN int fold_closed_at(linenr_t, linenr_t *, linenr_t *) { return 0; }
JUB_STANDIN int fold_closed_at_win(linenr_t, linenr_t *, linenr_t *, window_rec *) { return 0; }
JUB_STANDIN int fold_active(window_rec *) { return 0; }
JUB_STANDIN int fold_closed_line_count(linenr_t, window_rec *) { return 0; }
JUB_STANDIN void fold_info_reset(void) {}
JUB_STANDIN fold_info_rec fold_info_for_line(linenr_t, window_rec *)
{
    // All zero stands for a line that is in no fold.
    fold_info_rec r = {0, 0, 0};
    return r;
}
JUB_STANDIN char_u *fold_text_for_line(linenr_t, linenr_t, window_rec *, char_u *buf, int len)
{
    snprintf((char *)buf, (size_t)len, "+--");
    return buf;
}
JUB_STANDIN int diff_filler_above(window_rec *, linenr_t) { return 0; }

// Highlighting, syntax, search patterns.
JUB_STANDIN int syn_sync_linebreaks(window_rec *) { return 0; }
JUB_STANDIN hl_pattern_rec hl_patterns[4];
JUB_STANDIN void search_hl_begin(void) {}
JUB_STANDIN void search_hl_end(void) {}
JUB_STANDIN void search_hl_forget_last(void) {}
JUB_STANDIN void search_hl_prepare_line(window_rec *, linenr_t) {}
JUB_STANDIN void search_hl_next_match(linenr_t, colnr_t, hl_pattern_rec *hp, window_rec *)
{
    hp->lnum = 0;
}

// Status-line formats and the title.
JUB_STANDIN int stl_render_format(window_rec *, char_u *out, int outlen, const char_u *fmt, int,
                                  int maxwidth, hl_item_rec *hltab, hl_item_rec *tabtab)
{
    // The format is copied as it is, cut at maxwidth, with its % items left unexpanded.
    int n = snprintf((char *)out, (size_t)outlen, "%.*s", maxwidth, (const char *)fmt);
    // A null start in the first entry marks both item lists as empty.
    hltab[0].start = NULL;
    tabtab[0].start = NULL;
    // snprintf returns the length it wanted to write. With outlen 10 and 15 characters of text it
    // returns 15, but 9 were stored, and 9 is the result.
    return n < outlen ? n : outlen - 1;
}
JUB_STANDIN void stl_col_text(char *buf, int len, int col, int vcol)
{
    // One number when both columns agree, else both, as in "5-9".
    if (col == vcol)
        snprintf(buf, (size_t)len, "%d", col);
    else
        snprintf(buf, (size_t)len, "%d-%d", col, vcol);
}
// "All", "Top", "Bot" or the percentage of the window's position.
JUB_STANDIN void stl_position_text(window_rec *wp, char *buf, int len)
{
    linenr_t above = wp->topline - 1;
    // bottom_line is the line just below the window, so below is 0 when the last line is shown.
    // With topline 51, bottom_line 71 and 100 lines, above is 50, below is 30 and the result is
    // "62%". For a large above the division comes first, as above * 100 could overflow a 32-bit
    // long.
    linenr_t below = wp->buffer->line_store.line_count - wp->bottom_line + 1;
    if (below <= 0)
        snprintf(buf, (size_t)len, "%s", above == 0 ? "All" : "Bot");
    else if (above <= 0)
        snprintf(buf, (size_t)len, "Top");
    else
        snprintf(buf, (size_t)len, "%2d%%",
                 above > 1000000L ? (int)(above / ((above + below) / 100L))
                                  : (int)(above * 100L / (above + below)));
}

// Clipboard selection and the GUI.
JUB_STANDIN void clip_modeless_clear(void) {}
JUB_STANDIN int clip_autoselect_on(void) { return 0; }
JUB_STANDIN void clip_update_visual_selection(void) {}

