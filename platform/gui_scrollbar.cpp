// Scroll bars and 'guioptions': two vertical bars per window and one
// bottom bar kept in step with the windows, scroll-bar actions turned into
// scrolling, and the menu bar, toolbar and bars shown as 'guioptions' asks.
#include "platform/gui_scrollbar.h"

#include <cstring>

#include "core/cells.h"
#include "core/main.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/scroll.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "host/host.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "platform/gui_loop.h"
#include "platform/gui_menu.h"
#include "platform/gui_window.h"
#include "platform/os_entry.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

// Values flow two ways here. The refresh functions turn a window's topline, leftcol and buffer
// size into value, size and max, and send them to a platform bar only when they changed or force
// is set. In the other direction wingui_on_scroll turns a platform scroll code into a value,
// gui_scrollbar_moved limits and records it, and the two scroll-to functions move the window. The
// left record of a window holds the numbers for both of its vertical bars, while each bar keeps
// its own handle and range_shift. gui_apply_guioptions sets the flags that say which bars are on,
// and the refreshes read them.
constexpr int SB_LEFT = 0, SB_RIGHT = 1, SB_BOTTOM = 2;
constexpr int32_t SB_PLATFORM_MAX = 32767;   // the platform's 16-bit range
constexpr int TOOLBAR_ROW_PIXELS = 27;        // kept above the text for the toolbar

static int16_t scrollbar_next_ident;
// The current window at the last refresh. Which windows show bars depends on the current window,
// so a change here makes gui_refresh_scrollbars place the bars again.
static window_rec *scrollbar_last_curwin;
// Set by the bottom bar's refresh to the longest line on show; gui_hscroll_to_scrollbar moves the
// cursor there when the cursor's own line is too short for the new left column.
static linenr_t hbar_longest_line;
// Kept between messages so that an end-of-scroll code can tell whether it ends a thumb drag.
static int16_t wingui_last_scroll_code = -1;
// The -1 differs from both 0 and 1, so the first gui_apply_guioptions that gets as far as the
// window applies the menu and toolbar whatever is wanted.
static int16_t guiopt_menu_applied = -1, guiopt_toolbar_applied = -1;
static int16_t toolbar_wanted;

static int go_has(int c)
{
    return opt_global.p_go != nullptr && std::strchr(reinterpret_cast<const char *>(opt_global.p_go), c) != nullptr;
}

// ---- The platform bars ----

static void wingui_scrollbar_open(scrollbar_rec *sb, int vertical)
{
    // The bar starts as a 10 by 10 child of the main window and without a visible style; it
    // appears when it is later shown.
    sb->handle = host_create_window("SCROLLBAR", "Scrollbar",
                                    HOST_WS_CHILD | (vertical ? HOST_SBS_VERT : HOST_SBS_HORZ), 0,
                                    0, 10, 10, wingui_state.wingui_main_window, 0);
}

// The values set here are a valid one-step range until the first refresh. A null win marks the
// horizontal bar: gui_scrollbar_moved tells the two directions apart by sb->window, not by kind.
void gui_scrollbar_create(int kind, window_rec *win, scrollbar_rec *sb)
{
    sb->ident = scrollbar_next_ident++;
    sb->window = win;
    sb->kind = (int16_t)kind;
    sb->value = 0;
    sb->size = 1;
    sb->max = 1;
    sb->top_row = sb->height = sb->width = sb->status_height = 0;
    sb->range_shift = 0;
    wingui_scrollbar_open(sb, kind != SB_BOTTOM);
}

void wingui_scrollbar_destroy(scrollbar_rec *sb)
{
    if (sb->handle != 0)
        host_destroy_window((host_hwnd)sb->handle);
    // Zero marks the record as having no bar, so a second call does nothing and
    // scrollbar_by_handle cannot match it.
    sb->handle = 0;
}

static void wingui_scrollbar_set_value(scrollbar_rec *sb, int32_t value, int32_t size, int32_t max)
{
    (void)size;
    sb->range_shift = 0;
    // Halves the range until it fits 16 bits and counts the halvings in range_shift, which
    // wingui_on_scroll uses to scale positions back. With max 100000 and value 60000 the steps
    // give 50000 and 30000, then 25000 and 15000, with range_shift 2.
    while (max > SB_PLATFORM_MAX) {
        max = (max + 1) / 2;
        value >>= 1;
        ++sb->range_shift;
    }
    // The range is set without a redraw and the position with one, so the bar is painted once with
    // both new numbers.
    host_set_scroll_range((host_hwnd)sb->handle, 0, (int)max, 0);
    host_set_scroll_pos((host_hwnd)sb->handle, (int)value, 1);
}

static void wingui_scrollbar_place(scrollbar_rec *sb, int x, int y, int w, int h)
{
    host_move_window((host_hwnd)sb->handle, x, y, w, h);
    host_show_window((host_hwnd)sb->handle, 1);
}

static void wingui_scrollbar_show(scrollbar_rec *sb, int show)
{
    host_show_window((host_hwnd)sb->handle, show);
}

// The middle column of the current window decides, and show can only be turned off here, not on.
// With one side on, the windows spanning that column have bars. With both on, the side nearer the
// current window follows that rule and the other side serves the windows at the far screen edge.
// In 80 columns with the current window at column 41 and 39 wide, mid is 60: right bars go to
// windows spanning column 60, left bars to windows at column 0.
void gui_show_window_scrollbar(int kind, int show, window_rec *wp)
{
    window_rec *cw = current_window;
    int mid = cw->col + cw->width / 2;
    int contains = wp->col <= mid && mid <= wp->col + wp->width;
    if (gui_state.left_bars_on != gui_state.right_bars_on) {
        if (!contains)
            show = 0;
    } else if (mid > opt_global.p_co / 2) {
        if (kind == SB_LEFT ? wp->col != 0 : !contains)
            show = 0;
    } else {
        if (kind == SB_RIGHT ? wp->col + wp->width != opt_global.p_co : !contains)
            show = 0;
    }
    wingui_scrollbar_show(&wp->scrollbars[kind], show);
}

// ---- Keeping the bars in step ----

// The screen column at which the last character of a line starts.
static int line_last_col(linenr_t lnum)
{
    const char_u *p = ml_get(current_buffer, lnum, 0);
    int col = 0, last = 0;
    // last trails col by one character, so three one-cell characters give 2, and an empty line
    // gives 0.
    for (; *p != 0; ++p) {
        last = col;
        col += char_tab_cells(col, p);
    }
    return (int)(uint16_t)last;
}

void gui_refresh_bottom_scrollbar(int force)
{
    scrollbar_rec *sb = &gui_state.bottom_bar;
    window_rec *wp = current_window;
    if (!gui_state.bottom_bar_on)
        return;
    // During a drag the platform moves the thumb itself, and a wrapped window has nothing to
    // scroll sideways, so once the wrapped state has been sent there is no more to do.
    if (!force && (gui_state.drag_bar_kind == SB_BOTTOM || (wp->options.p_wrap && gui_state.hbar_last_wrap)))
        return;
    if (wp->cursor.lnum > current_buffer->line_store.line_count) {
        // No computed value is -1, so the next refresh that gets past the checks sees a difference
        // and updates the bar.
        sb->value = -1;
        return;
    }
    int32_t size = wp->width, value, max;
    if (wp->options.p_wrap) {
        value = 0;
        max = wp->width - 1;
    } else {
        value = wp->leftcol;
        linenr_t cl = wp->cursor.lnum;
        // The cursor must lie inside the shown lines and bottom_line at most one past the buffer's
        // end, so that the loop reads existing lines only. When this fails, or 'guioptions' has
        // "h", the cursor's line alone sets the range.
        if (!go_has('h') && wp->topline <= cl && cl < wp->bottom_line
            && wp->bottom_line <= current_buffer->line_store.line_count + 1) {
            max = 0;
            for (linenr_t l = wp->topline; l < wp->bottom_line; ++l) {
                int n = line_last_col(l);
                long d = l > cl ? l - cl : cl - l, dbest = hbar_longest_line > cl ? hbar_longest_line - cl
                                                                                  : cl - hbar_longest_line;
                if (n > max || (n == max && d < dbest)) {
                    max = n;
                    hbar_longest_line = l;
                }
            }
        } else {
            max = line_last_col(cl);
        }
        if (virtedit_in_effect() && (int32_t)wp->virtcol >= max)
            max = (int32_t)wp->virtcol;
        // Adds a window's width so that the last character can be scrolled to the left edge. With
        // a last column of 99, a width of 80 and a text offset of 4, max is 174 and size 76, and
        // the largest value, max - size + 1, is 99 again.
        max += wp->width - 1;
        int off = view_text_offset_cur();
        size -= off;
        max -= off;
    }
    if (value > max - size + 1)
        value = max - size + 1;
    // In a right-to-left window the bar runs the other way, so the value is mirrored within its
    // range; gui_scrollbar_moved mirrors it back. With max 174 and size 76, value 0 becomes 99 and
    // 99 becomes 0.
    if (wp->options.p_rightleft) {
        value = max + 1 - size - value;
        if (value < 0) {
            size += value;
            value = 0;
        }
    }
    if (!force && value == sb->value && size == sb->size && max == sb->max)
        return;
    sb->value = value;
    sb->size = size;
    sb->max = max;
    gui_state.hbar_last_wrap = wp->options.p_wrap;
    wingui_scrollbar_set_value(sb, value, size, max);
}

void gui_refresh_scrollbars(int force)
{
    gui_refresh_bottom_scrollbar(force);
    if (!gui_state.left_bars_on && !gui_state.right_bars_on)
        return;
    window_rec *dw = gui_state.drag_window;
    int dk = gui_state.drag_bar_kind;
    // The dragged window is skipped in the loop below, so its opposite bar is brought into step
    // here from the left record. The window may have been closed during the drag, hence the check
    // before its bars are touched.
    if (!force && (dk == SB_LEFT || dk == SB_RIGHT) && gui_state.left_bars_on && gui_state.right_bars_on
        && dw != nullptr && win_pointer_valid(dw)) {
        scrollbar_rec *l = &dw->scrollbars[SB_LEFT];
        wingui_scrollbar_set_value(&dw->scrollbars[1 - dk], l->value, l->size, l->max);
    }
    // While this count is above zero gui_scrollbar_moved ignores movements, so placing and setting
    // bars cannot scroll a window. The loop below has no return, which keeps the count paired with
    // the decrement at the end.
    ++wingui_state.gui_events_held;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        if (wp->buffer == nullptr)
            continue;
        if (!force && (dk == SB_LEFT || dk == SB_RIGHT) && dw == wp)
            continue;
        scrollbar_rec *l = &wp->scrollbars[SB_LEFT];
        // Chosen so that the last line can reach the top of the window. For 100 lines and a height
        // of 20, max is 118 and the largest value 118 - 20 + 1 = 99, which stands for topline 100.
        int32_t max = wp->buffer->line_store.line_count + wp->height - 2;
        if (max < 0)
            max = 0;
        int32_t value = wp->topline - 1;
        int32_t size = wp->height;
        if (size > max + 1)
            size = max + 1;
        if (value > max - size + 1)
            value = max - size + 1;
        if (value < 0)
            value = 0;
        if (size < 1 || wp->bottom_line - 2 > max) {
            // A height of 0 no longer matches a window that has rows, so the bars are placed and
            // shown again once the window has a usable size.
            l->height = 0;
            if (gui_state.left_bars_on)
                gui_show_window_scrollbar(SB_LEFT, 0, wp);
            if (gui_state.right_bars_on)
                gui_show_window_scrollbar(SB_RIGHT, 0, wp);
            continue;
        }
        // The left record's geometry stands for both bars, even when only the right ones are on.
        // gui_apply_guioptions sets top_row to -1 to force this branch.
        if (force || l->top_row != wp->row || l->height != wp->height || l->status_height != wp->status_height
            || l->width != wp->width || current_window != scrollbar_last_curwin) {
            l->top_row = wp->row;
            l->height = wp->height;
            l->status_height = wp->status_height;
            l->width = wp->width;
            int ch = gui_state.char_height;
            int y = wp->row * ch + (gui_state.menu_shown ? gui_state.menu_height : 0)
                    + (go_has('T') ? TOOLBAR_ROW_PIXELS : 0);
            // beside the text rows only: the arrows stay off the status line
            int h = wp->height * ch;
            if (gui_state.left_bars_on) {
                wingui_scrollbar_place(&wp->scrollbars[SB_LEFT], gui_state.left_bar_x, y, gui_state.vbar_width, h);
                gui_show_window_scrollbar(SB_LEFT, 1, wp);
            }
            if (gui_state.right_bars_on) {
                wingui_scrollbar_place(&wp->scrollbars[SB_RIGHT], gui_state.right_bar_x, y, gui_state.vbar_width,
                                       h);
                gui_show_window_scrollbar(SB_RIGHT, 1, wp);
            }
        }
        if (!force && value == l->value && size == l->size && max == l->max)
            continue;
        l->value = value;
        l->size = size;
        l->max = max;
        // The bar under the user's thumb is left alone even when force is set; setting its
        // position would pull against the drag.
        if (gui_state.left_bars_on && !(dw == wp && dk == SB_LEFT))
            wingui_scrollbar_set_value(&wp->scrollbars[SB_LEFT], value, size, max);
        if (gui_state.right_bars_on && !(dw == wp && dk == SB_RIGHT))
            wingui_scrollbar_set_value(&wp->scrollbars[SB_RIGHT], value, size, max);
    }
    // Updated after the loop because each window in it must compare against the same earlier
    // value.
    scrollbar_last_curwin = current_window;
    --wingui_state.gui_events_held;
}

// ---- Scroll-bar actions ----

static scrollbar_rec *scrollbar_by_handle(int handle)
{
    // A destroyed bar also has handle 0, so a search for 0 could return a dead record.
    if (handle == 0)
        return nullptr;
    if (gui_state.bottom_bar.handle == handle)
        return &gui_state.bottom_bar;
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        for (int k = 0; k < 2; ++k)
            if (wp->scrollbars[k].handle == handle)
                return &wp->scrollbars[k];
    return nullptr;
}

// Takes its window from scrollbar_event_window, an index into the window list, and its target from
// scrollbar_event_value, both stored by gui_scrollbar_moved. An index past the end of the list
// returns 0 without scrolling.
int gui_scroll_to_scrollbar(void)
{
    window_rec *wp = window_state.first_window;
    for (int i = 0; wp != nullptr && i < wingui_state.scrollbar_event_window; ++i)
        wp = wp->next;
    if (wp == nullptr)
        return 0;
    // The bar counts from 0 and lines from 1, hence the + 1. A value of 49 with topline 30 gives
    // 20, which moves the text up by 20; a negative amount moves it down.
    int32_t amount = wingui_state.scrollbar_event_value + 1 - wp->topline;
    if (amount == 0)
        return 0;
    window_rec *old = current_window;
    linenr_t old_top = wp->topline;
    int old_fill = wp->topfill;
    pos_rec old_cursor = wp->cursor;
    // The view functions work on the current window and buffer, so the scrolled window takes their
    // place for a while. Both are restored before the drawing and before the return value is
    // worked out.
    current_window = wp;
    current_buffer = wp->buffer;
    int byfold = gui_state.drag_window == nullptr;
    if (amount < 0)
        view_scroll_text_down(-amount, byfold);
    else
        view_scroll_text_up(amount, byfold);
    // Cleared only after byfold was read, so the movement that ends a drag is still handled like
    // the drag, and the next one gets byfold set.
    if (gui_state.drag_bar_kind == -1)
        gui_state.drag_window = nullptr;
    if (wp->topline != old_top || wp->topfill != old_fill) {
        if (opt_global.p_so != 0) {
            view_move_cursor_into_margin();
            view_scroll_to_cursor();
        }
        // On a new line the cursor goes back to the column the user wanted, not to whatever column
        // the scrolling left it in.
        if (wp->cursor.lnum != old_cursor.lnum)
            cursor_to_vcol((int)wp->wanted_col);
        wp->scrollbind_line = wp->topline;
    }
    view_ensure_cursor_pos();
    current_window = old;
    current_buffer = old->buffer;
    if (wp->topline != old_top || wp->topfill != old_fill || wp->redraw_level > 0) {
        screen_request_redraw_win(wp, REDRAW_LINES);
        screen_draw_window_now(wp);
    }
    return wp == current_window
           && (wp->cursor.lnum != old_cursor.lnum || wp->cursor.col != old_cursor.col
               || wp->cursor.coladd != old_cursor.coladd);
}

int gui_hscroll_to_scrollbar(void)
{
    window_rec *wp = current_window;
    if (wp->options.p_wrap || (int32_t)wp->leftcol == wingui_state.scrollbar_event_value)
        return 0;
    wp->leftcol = (colnr_t)wingui_state.scrollbar_event_value;
    // If the cursor's line ends left of the new left column, the cursor could not be shown there,
    // so it moves to the longest line. A new left column of 60 with a last character at column 20
    // is such a case. The stored line is used only if it is still on show, as it dates from the
    // last refresh.
    if (!go_has('h') && wp->topline <= hbar_longest_line && hbar_longest_line < wp->bottom_line
        && !virtedit_in_effect() && line_last_col(wp->cursor.lnum) < wingui_state.scrollbar_event_value) {
        wp->cursor.lnum = hbar_longest_line;
        wp->cursor.col = 0;
    }
    return cursor_into_visible_columns();
}

void gui_scrollbar_moved(int32_t value, int dragging, scrollbar_rec *sb)
{
    window_rec *cw = current_window;
    colnr_t old_left = cw->leftcol;
    linenr_t old_top = cw->topline;
    int old_fill = cw->topfill;
    if (sb == nullptr || wingui_state.gui_events_held > 0)
        return;
    // With the command-line window open, only its own vertical bars act; the bottom bar has a null
    // window and so fails this test too.
    if (cmdline_global_state.cmdwin_type != 0 && sb->window != current_window)
        return;
    if (dragging) {
        gui_state.drag_bar_kind = sb->kind;
        gui_state.drag_window = sb->window;
    } else {
        // drag_window stays set here on purpose: gui_scroll_to_scrollbar still reads it for this
        // last movement and then clears it.
        gui_state.drag_bar_kind = -1;
    }
    // From here on the left record is used, as the refresh keeps the numbers there. This must
    // follow the lines above, which need the kind of the bar that was really moved.
    if (sb->window != nullptr)
        sb = &sb->window->scrollbars[SB_LEFT];
    if (value > sb->max - sb->size + 1)
        value = sb->max - sb->size + 1;
    if (value < 0)
        value = 0;
    sb->value = value;
    // The new value is already recorded, but the window does not scroll while scrolling is
    // disallowed or other input waits.
    if (wingui_state.scroll_disallowed || typeahead_ui_input_pending())
        return;
    if (sb->window == nullptr && cw->options.p_rightleft) {
        value = sb->max + 1 - sb->size - value;
        if (value < 0)
            value = 0;
    }
    int mode = typeahead_state.editor_mode;
    if (sb->window != nullptr) {
        int idx = 0;
        window_rec *wp = window_state.first_window;
        for (; wp != nullptr && wp != sb->window; wp = wp->next)
            ++idx;
        if (wp == nullptr)
            return;
        wingui_state.scrollbar_event_window = (int16_t)idx;
        wingui_state.scrollbar_event_value = value;
        if (mode & MODE_INSERT) {
            insert_vscrollbar_moved();
            screen_cursor_to_curwin();
        } else if (mode & MODE_CMDLINE) {
            // Once messages have scrolled the screen up, the windows are partly covered, so the
            // scroll is skipped instead of drawing over the messages.
            if (msgscroll_state.msg_lines_scrolled == 0) {
                gui_scroll_to_scrollbar();
                cmdline_redraw();
            }
        } else if (mode & MODE_NORMAL) {
            gui_scroll_to_scrollbar();
            screen_cursor_to_curwin();
        }
        // Scrolling may stop short of the value asked for, so the record takes the topline
        // actually reached, and the right bar follows it.
        sb->value = wp->topline - 1;
        if (gui_state.left_bars_on && gui_state.right_bars_on)
            wingui_scrollbar_set_value(&wp->scrollbars[SB_RIGHT], sb->value, sb->size, sb->max);
    } else {
        wingui_state.scrollbar_event_value = value;
        if (mode & MODE_INSERT) {
            insert_hscrollbar_moved();
        } else if (mode & MODE_CMDLINE) {
            if (msgscroll_state.msg_lines_scrolled == 0) {
                gui_hscroll_to_scrollbar();
                cmdline_redraw();
            }
        } else if (mode & MODE_NORMAL) {
            gui_hscroll_to_scrollbar();
        }
        if (current_window->leftcol != old_left) {
            screen_draw_window_now(current_window);
            screen_cursor_to_curwin();
        }
    }
    // Bound windows follow only a real change in the direction of the bar that was used: leftcol
    // for the bottom bar, topline or filler lines for a vertical one.
    if (current_window->options.p_scrollbind
        && ((sb->window == nullptr && current_window->leftcol != old_left)
            || (sb->window == current_window
                && (current_window->topline != old_top || current_window->topfill != old_fill)))) {
        scrollbind_check(1);
        for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
            if (wp->redraw_level > 0)
                screen_draw_window_now(wp);
        screen_cursor_to_curwin();
    }
    // rows the scrolling moved took the cursor off (its drawing waits until
    // the rows are in place); it is drawn again now, not at the next key
    term_flush_output();
    gui_resume_cursor_drawing();
    gui_draw_cursor(0, 1);
}

int wingui_on_scroll(int bar, int code, int pos)
{
    scrollbar_rec *sb = scrollbar_by_handle(bar);
    if (sb == nullptr)
        return 0;
    // Value, size and max come from rec, but handle and range_shift from sb, the bar that sent the
    // message.
    scrollbar_rec *rec = sb->window != nullptr ? &sb->window->scrollbars[SB_LEFT] : sb;
    int32_t value = rec->value;
    int dragging = 0;
    switch (code) {
    case HOST_SB_LINEUP: value -= 1; break;
    case HOST_SB_LINEDOWN: value += 1; break;
    // A page keeps two lines of the old view: a size of 20 moves by 18, and a size of 2 or less by
    // 1.
    case HOST_SB_PAGEUP: value -= rec->size > 2 ? rec->size - 2 : 1; break;
    case HOST_SB_PAGEDOWN: value += rec->size > 2 ? rec->size - 2 : 1; break;
    case HOST_SB_THUMBTRACK:
        // Undoes the halving in wingui_scrollbar_set_value: position 15000 with range_shift 2 is
        // value 60000. The low bits are lost, so a drag there moves in steps of 4.
        value = (int32_t)(int16_t)pos << sb->range_shift;
        dragging = 1;
        break;
    case HOST_SB_TOP: value = 0; break;
    // This lies beyond the largest valid value; gui_scrollbar_moved limits it to max - size + 1.
    case HOST_SB_BOTTOM: value = rec->max; break;
    // After a drag the final position is read from the bar itself. Since dragging stays 0, this
    // call also ends the drag state.
    case HOST_SB_ENDSCROLL:
        if (wingui_last_scroll_code == HOST_SB_THUMBTRACK)
            value = (int32_t)host_get_scroll_pos((host_hwnd)sb->handle) << sb->range_shift;
        break;
    default:
        return 0;
    }
    wingui_last_scroll_code = (int16_t)code;
    host_set_scroll_pos((host_hwnd)sb->handle, (int)(value >> sb->range_shift), 1);
    if (sb->window != nullptr) {
        scrollbar_rec *other = &sb->window->scrollbars[1 - sb->kind];
        host_set_scroll_pos((host_hwnd)other->handle, (int)(value >> sb->range_shift), 1);
    }
    int16_t old_in = wingui_state.wingui_in_scroll_event, old_dis = wingui_state.scroll_disallowed;
    wingui_state.wingui_in_scroll_event = 1;
    // Unless the editor is waiting for input, the movement is only recorded. Both flags are saved
    // and put back, so a nested scroll message leaves the outer one's settings intact.
    wingui_state.scroll_disallowed = (int16_t)(wingui_state.wingui_waiting ? 0 : 1);
    gui_scrollbar_moved(value, dragging, sb);
    wingui_state.wingui_in_scroll_event = old_in;
    wingui_state.scroll_disallowed = old_dis;
    return 0;
}

// ---- 'guioptions' ----

static void wingui_toolbar_show(int on)
{
    if (wingui_state.wingui_toolbar)
        host_show_window(wingui_state.wingui_toolbar, on);
}

void gui_hide_all_scrollbars(void)
{
    for (int kind = SB_LEFT; kind <= SB_BOTTOM; ++kind) {
        if (kind == SB_BOTTOM)
            wingui_scrollbar_show(&gui_state.bottom_bar, 0);
        else
            for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
                gui_show_window_scrollbar(kind, 0, wp);
        // The -1 matches neither wanted state, so gui_apply_guioptions goes through this tab
        // page's bars again when it is next current.
        window_state.current_tabpage->scrollbar_shown[kind] = -1;
    }
}

void gui_apply_guioptions(const char_u *old_value)
{
    (void)old_value;
    gui_state.menu_shown = 0;
    gui_state.left_bars_on = gui_state.right_bars_on = gui_state.bottom_bar_on = 0;
    toolbar_wanted = 0;
    int split = window_state.top_frame != nullptr && layout_has_vertical_split();
    for (const char_u *p = opt_global.p_go; p != nullptr && *p != 0; ++p) {
        switch (*p) {
        case 'l': gui_state.left_bars_on = 1; break;
        case 'L': if (split) gui_state.left_bars_on = 1; break;
        case 'r': gui_state.right_bars_on = 1; break;
        case 'R': if (split) gui_state.right_bars_on = 1; break;
        case 'b': gui_state.bottom_bar_on = 1; break;
        case 'm': gui_state.menu_shown = 1; break;
        case 'T': toolbar_wanted = 1; break;
        default: break;
        }
    }
    // The flags above are set even when there is no window to apply them to yet; a later call does
    // the rest.
    if (!gui_state.in_use || window_state.current_tabpage == nullptr || window_state.first_window == nullptr)
        return;
    int direction = 0, grow = 0;
    const int16_t wanted[3] = {gui_state.left_bars_on, gui_state.right_bars_on, gui_state.bottom_bar_on};
    for (int kind = SB_LEFT; kind <= SB_BOTTOM; ++kind) {
        // A bar kind is skipped only when both the whole window and this tab page already have the
        // wanted state, since each tab page has its own set of window bars.
        if (wanted[kind] == gui_state.scrollbars_applied[kind]
            && wanted[kind] == window_state.current_tabpage->scrollbar_shown[kind])
            continue;
        if (kind == SB_BOTTOM)
            wingui_scrollbar_show(&gui_state.bottom_bar, wanted[kind]);
        else
            for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
                // a bar to show is shown where the next refresh places it:
                // the screen may have changed since it was last placed (a
                // tab page entered after a resize; the left bar's place
                // stands for both)
                if (wanted[kind])
                    wp->scrollbars[SB_LEFT].top_row = -1;
                else
                    gui_show_window_scrollbar(kind, 0, wp);
            }
        // When only the tab page's state was behind, the room for the bars is already there, so no
        // new fit is asked for.
        if (wanted[kind] != gui_state.scrollbars_applied[kind]) {
            direction = kind == SB_BOTTOM ? 1 : 2;
            if (wanted[kind])
                grow = 1;
        }
        gui_state.scrollbars_applied[kind] = wanted[kind];
        window_state.current_tabpage->scrollbar_shown[kind] = wanted[kind];
    }
    if (gui_state.menu_shown != guiopt_menu_applied) {
        int32_t lines = opt_global.p_lines;
        wingui_set_menu_bar(gui_state.menu_shown);
        // Puts back the row count from before the menu change, so that the fit below works from
        // it.
        opt_global.p_lines = lines;
        guiopt_menu_applied = gui_state.menu_shown;
        direction = 1;
        if (gui_state.menu_shown)
            grow = 1;
    }
    if (toolbar_wanted != guiopt_toolbar_applied) {
        wingui_toolbar_show(toolbar_wanted);
        guiopt_toolbar_applied = toolbar_wanted;
        direction = 1;
        if (toolbar_wanted)
            grow = 1;
    }
    if (direction != 0) {
        int32_t cols = opt_global.p_co, rows = opt_global.p_lines;
        gui_fit_window_to_text(0, grow, direction);
        // A bar that took its room from the text area of a window that
        // cannot grow (a terminal) changed 'columns' or 'lines' without a
        // resize of the host window: the windows take the new size now,
        // not at the next redraw, which a command going through the tab
        // pages (":mksession", ":tabnext 2 | tabnext 1") does not wait for.
        if ((opt_global.p_co != cols || opt_global.p_lines != rows) && screen_state.screen_chars != nullptr)
            screen_arrays_resize(0);
    }
    // The first window starts right below the tab line, so a different row means the layout no
    // longer matches the rows the tab line needs.
    if (tabline_rows_needed() != window_state.first_window->row)
        win_fit_shell_height();
}
