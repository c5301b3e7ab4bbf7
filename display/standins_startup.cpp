// Least stand-ins for the screen services that start-up and the main loop
// call before their own modules exist.
#include <cstring>

#include "core/memory.h"
#include "core/option.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/term.h"
#include "display/termout.h"
#include "display/window.h"
#include "excmd/arglist.h"
#include "storage/buffer.h"

JUB_STANDIN int16_t interrupt_flag;

JUB_STANDIN void screen_write_text_len(int, int, int, const char_u *, int) {}
JUB_STANDIN void screen_erase_all(void) {}
JUB_STANDIN void screen_arrays_resize(int) {}
JUB_STANDIN void screen_place_cursor(int, int) {}
JUB_STANDIN void screen_forget_cursor_pos(void) {}
JUB_STANDIN void screen_cursor_to_curwin(void) {}

JUB_STANDIN window_rec *first_window;
JUB_STANDIN window_rec *last_window;
JUB_STANDIN window_rec *current_window;
JUB_STANDIN frame_rec *top_frame;
JUB_STANDIN tabpage_rec *first_tabpage;
JUB_STANDIN tabpage_rec *current_tabpage;
JUB_STANDIN int16_t mouse_follow_pending;

// Makes the first window, frame and tab page around a new listed buffer,
// so that start-up has a current window and buffer.
JUB_STANDIN int startup_first_window(void)
{
    auto *wp = static_cast<window_rec *>(mem_alloc_zeroed(sizeof(window_rec)));
    auto *fr = static_cast<frame_rec *>(mem_alloc_zeroed(sizeof(frame_rec)));
    auto *tp = static_cast<tabpage_rec *>(mem_alloc_zeroed(sizeof(tabpage_rec)));
    if (wp == nullptr || fr == nullptr || tp == nullptr) {
        mem_free(wp);
        mem_free(fr);
        mem_free(tp);
        return 0;
    }
    first_window = last_window = current_window = wp;
    buffer_rec *buf = buf_find_or_create(nullptr, nullptr, 1, BLN_LISTED);
    if (buf == nullptr)
        return 0;
    current_buffer = buf;
    buf->window_count = 1;
    wp->buffer = buf;
    wp->frame = fr;
    wp->cursor.lnum = 1;
    wp->topline = 1;
    wp->arg_list = &arglist_global;
    fr->window = wp;
    fr->width = static_cast<int16_t>(p_co);
    fr->height = static_cast<int16_t>(p_lines - 1);
    tp->top_frame = fr;
    tp->first_window = tp->last_window = tp->current_window = wp;
    top_frame = fr;
    first_tabpage = current_tabpage = tp;
    return 1;
}
JUB_STANDIN void win_sizes_first(void) {}
JUB_STANDIN int win_count_current_tab(void)
{
    int n = 0;
    for (window_rec *wp = first_window; wp != nullptr; wp = wp->next)
        ++n;
    return n;
}
JUB_STANDIN void win_make_current(int, window_rec *wp)
{
    if (wp != nullptr) {
        current_window = wp;
        current_buffer = wp->buffer;
    }
}
JUB_STANDIN int win_make_many(int, int) { return 1; }
JUB_STANDIN void win_even_out_sizes(int, int, window_rec *) {}
JUB_STANDIN int tabpage_make_many(int) { return 1; }
JUB_STANDIN void tabpage_go_to_number(int) {}

JUB_STANDIN int16_t pending_redraw_level;
JUB_STANDIN void screen_request_redraw_all(int level)
{
    if (pending_redraw_level < level)
        pending_redraw_level = static_cast<int16_t>(level);
}
JUB_STANDIN void screen_redraw_curbuf_now(int) {}
JUB_STANDIN void screen_draw_pending(int) { pending_redraw_level = 0; }

JUB_STANDIN int16_t mode_msg_dirty;
JUB_STANDIN int16_t cmdline_clear_pending;
JUB_STANDIN int16_t title_needs_update;
JUB_STANDIN int screen_draw_mode_msg(void)
{
    mode_msg_dirty = cmdline_clear_pending = 0;
    return 0;
}
JUB_STANDIN void screen_draw_pending_status(void) {}
JUB_STANDIN void screen_draw_ruler(int) {}
JUB_STANDIN void title_refresh(void) { title_needs_update = 0; }
JUB_STANDIN void buf_file_info_message(int, int, int) {}

JUB_STANDIN void term_out_discard(void) {}
JUB_STANDIN void term_show_cursor(void) {}
JUB_STANDIN void term_cursor_very_visible(void) {}
JUB_STANDIN void term_enter_full_screen(void) {}
JUB_STANDIN void term_leave_full_screen(void) {}
JUB_STANDIN void term_set_input_mode(int) {}
JUB_STANDIN void term_update_mouse(void) {}

JUB_STANDIN void view_scroll_to_cursor(void) {}
JUB_STANDIN void view_ensure_cursor_pos(void) {}
JUB_STANDIN void view_sync_wanted_col(void) {}

JUB_STANDIN void fold_widen_visual_area(void) {}
JUB_STANDIN int fold_active_in_win(window_rec *) { return 0; }
JUB_STANDIN void fold_apply_foldclose(void) {}
JUB_STANDIN void fold_reveal_cursor_line(void) {}

JUB_STANDIN int diff_prefers_horizontal(void) { return 0; }
JUB_STANDIN void diff_prepare_window(window_rec *, int) {}
JUB_STANDIN int ui_query_screen_size(void) { return 1; }

