// Redraw requests: raise a window's level and the pending level, never
// lower them, never draw.
#include "display/redraw.h"
#include "display/window.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "storage/buffer.h"
#include "platform/gui.h"

int16_t pending_redraw_level;
int16_t redraw_block_count = 0;
int16_t layout_change_lock = 0;

// Raises wp's level (and the pending level) to at least level; level 40
// and above also empties its row table.
void screen_request_redraw_win(window_rec *wp, int level)
{
    if (wp == NULL)
        return;
    if (wp->redraw_level >= level)
        return;
    wp->redraw_level = (int16_t)level;
    if (level >= 40)
        wp->rows_valid = 0;
    if (pending_redraw_level < level)
        pending_redraw_level = (int16_t)level;
}

void screen_request_redraw(int level)
{
    screen_request_redraw_win(current_window, level);
}

// The level every window of the current list has at least since the last
// walk of screen_request_redraw_all(): a request no higher changes nothing
// and needs no walk while no window was drawn (which lowers its level), no
// window list changed and the same tab page is current.
static int redraw_all_floor;
static uint32_t redraw_all_drawn, redraw_all_list;
static const tabpage_rec *redraw_all_tab;
static uint32_t windows_drawn;

void screen_forget_redraw_floor(void) { ++windows_drawn; }

void screen_request_redraw_all(int level)
{
    if (level <= redraw_all_floor && redraw_all_drawn == windows_drawn && redraw_all_list == win_list_change_count()
        && redraw_all_tab == window_state.current_tabpage)
        return;
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
        screen_request_redraw_win(wp, level);
    redraw_all_floor = level;
    redraw_all_drawn = windows_drawn;
    redraw_all_list = win_list_change_count();
    redraw_all_tab = window_state.current_tabpage;
}

void screen_request_redraw_curbuf(int level)
{
    screen_request_redraw_buf(level, current_buffer);
}

void screen_request_redraw_buf(int level, buffer_rec *buf)
{
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
        if (wp->buffer == buf)
            screen_request_redraw_win(wp, level);
}

// Everything is cleared and drawn again; the next attribute is sent in full.
void screen_request_clear(void)
{
    screen_request_redraw_all(50);
    screen_state.term_attr_active = gui_not_active() ? 11 : 64;
}

// The index of the first valid row-table entry covering lnum, or -1.
int win_row_find_line(window_rec *wp, linenr_t lnum)
{
    for (int i = 0; i < wp->rows_valid; i++) {
        win_row_rec *e = &wp->row_table[i];
        if (!e->valid)
            continue;
        if (e->lnum > lnum)
            break;
        if (e->last_lnum >= lnum)
            return i;
    }
    return -1;
}

// Adds one line to the current window's changed range and requests 10;
// with invalidate, the row entry covering it is no longer trusted.
void screen_request_redraw_lines(linenr_t lnum, int invalidate)
{
    window_rec *wp = current_window;
    if (wp == NULL)
        return;
    if (wp->changed_first == 0 || wp->changed_first > lnum)
        wp->changed_first = lnum;
    if (wp->changed_last == 0 || wp->changed_last < lnum)
        wp->changed_last = lnum;
    screen_request_redraw(10);
    if (invalidate) {
        int i = win_row_find_line(wp, lnum);
        if (i >= 0)
            wp->row_table[i].valid = 0;
        // nor are the rows a change of its bytes left as they were
        for (i = 0; i < wp->rows_valid; i++)
            if (wp->row_table[i].lnum == lnum)
                wp->row_table[i].kept = 0;
    }
}

void screen_redraw_curbuf_now(int level)
{
    screen_request_redraw_curbuf(level);
    screen_draw_pending(level);
}

void screen_request_status_all(void)
{
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
        if (wp->status_height != 0) {
            wp->status_dirty = 1;
            screen_request_redraw(10);
        }
}

void screen_request_status_curbuf(void)
{
    for (window_rec *wp = window_state.first_window; wp != NULL; wp = wp->next)
        if (wp->status_height != 0 && wp->buffer == current_buffer) {
            wp->status_dirty = 1;
            screen_request_redraw(10);
        }
}

// Marks the status lines of a frame tree: every child of a row, only the
// last child of a column.
void frame_status_redraw(frame_rec *frp)
{
    if (frp->kind == FRAME_LEAF) {
        if (frp->window != NULL)
            frp->window->status_dirty = 1;
    } else if (frp->kind == FRAME_ROW) {
        for (frame_rec *f = frp->first_child; f != NULL; f = f->next)
            frame_status_redraw(f);
    } else {
        frame_rec *f = frp->first_child;
        while (f != NULL && f->next != NULL)
            f = f->next;
        if (f != NULL)
            frame_status_redraw(f);
    }
}

// wp and every window after it are drawn again, with their status lines.
void screen_request_redraw_from_win(window_rec *wp)
{
    for (; wp != NULL; wp = wp->next) {
        screen_request_redraw_win(wp, 40);
        wp->status_dirty = 1;
    }
    statusline_state.mode_msg_dirty = 1;
}
