// The completion popup menu: where it goes (below or above the cursor
// line, as wide as its items need), which items it shows (scrolled to keep
// the selection in view with some context), and drawing its rows with the
// Pmenu colours and a scroll bar into the screen image.
#include "display/popupmenu.h"

#include <cstring>

#include "core/cells.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/window.h"
#include "excmd/docmd.h"
#include "excmd/tags.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/undo.h"
#include "syntax/highlight.h"

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

static popup_item_rec *popup_items;   // NULL while hidden
static int popup_size;
static int popup_selected = -1;
static int popup_first;
static int popup_height;
static int popup_width;        // cells of the text part, scroll bar not counted
static int popup_base_width;   // widest text
static int popup_kind_width;   // widest kind plus one, 0 without kinds
static int popup_has_scrollbar;
static int popup_row, popup_col;
static int popup_redraw_busy;

// Rows kept around the selection when scrolling, and rows paged at once.
constexpr int POPUP_CONTEXT_ROWS = 3;
constexpr int POPUP_PAGE_KEEP = 2;

int popup_menu_shown(void) { return popup_items != nullptr && !popup_redraw_busy; }

int popup_get_height(void) { return popup_height; }

int popup_get_selected(void) { return popup_selected; }

void popup_reset_first(void) { popup_first = 0; }

// Cells of a field, a Tab counting two.
static int field_cells(const char_u *s)
{
    int w = 0;
    for (; s != nullptr && *s != '\0'; ++s)
        w += *s == '\t' ? 2 : byte_cells(*s);
    return w;
}

// The preview window of the current tab page, NULL when there is none.
static window_rec *preview_window(void)
{
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (wp->options.p_previewwindow)
            return wp;
    return nullptr;
}

// One attempt at placing the menu (attempt counts from 0). Returns 1 when
// showing the selection resized the preview window: the place is stale.
static int place_menu_once(int count, int selected, popup_item_rec *items, int attempt)
{
    window_rec *wp = current_window;
    // the cursor position is taken as if the menu were not there
    popup_redraw_busy = 1;
    view_ensure_cursor_pos();
    popup_redraw_busy = 0;
    if (popup_items != nullptr)
        popup_hide();
    int row = wp->row + wp->cursor_row;
    int col = wp->col + wp->cursor_col;
    int line_height = wp->cursor_line_height > 0 ? wp->cursor_line_height : 1;
    int above_row = 0;
    int below_row = msg_state.cmdline_first_row;
    // the menu keeps off a preview window above or below the window
    window_rec *pvw = preview_window();
    if (pvw != nullptr && pvw != wp) {
        if (pvw->row < wp->row)
            above_row = pvw->row + pvw->height;
        else if (pvw->row > wp->row)
            below_row -= pvw->height + pvw->status_height + 1;
    }
    int limit = POPUP_MAX_ROWS;
    if (opt_global.p_ph > 0 && opt_global.p_ph < limit)
        limit = static_cast<int>(opt_global.p_ph);
    int height = count < limit ? count : limit;
    int prow;
    if (row + line_height + height <= below_row || row - above_row < (below_row - above_row) / 2) {
        prow = row + line_height;
        height = below_row - prow;
        if (height > count)
            height = count;
        if (height > limit)
            height = limit;
    } else {
        if (row < height) {
            prow = 0;
            height = row;
        } else {
            prow = row - height;
        }
    }
    if (height < 1 || (height == 1 && count > 1))
        return 0;
    if (prow < above_row && height > above_row + 4) {
        prow += above_row;
        height -= above_row;
    }
    int base = 0, kind = 0, extra = 0;
    for (int i = 0; i < count; ++i) {
        int w = field_cells(items[i].text);
        if (w > base)
            base = w;
        if (items[i].kind != nullptr && field_cells(items[i].kind) + 1 > kind)
            kind = field_cells(items[i].kind) + 1;
        if (items[i].extra != nullptr && field_cells(items[i].extra) + 1 > extra)
            extra = field_cells(items[i].extra) + 1;
    }
    popup_base_width = base;
    popup_kind_width = kind;
    int max_width = base;
    popup_has_scrollbar = height < count;
    if (popup_has_scrollbar)
        ++max_width;
    int def_width = max_width > POPUP_MIN_WIDTH ? max_width : POPUP_MIN_WIDTH;
    int columns = static_cast<int>(opt_global.p_co);
    int pcol, width;
    if (col < columns - POPUP_MIN_WIDTH || col < columns - max_width) {
        pcol = col;
        width = columns - pcol - popup_has_scrollbar;
        if (width > max_width + kind + extra + 1 && width > POPUP_MIN_WIDTH) {
            width = max_width + kind + extra + 1;
            if (width < POPUP_MIN_WIDTH)
                width = POPUP_MIN_WIDTH;
        }
    } else if (columns < def_width) {
        pcol = 0;
        width = columns - 1;
    } else {
        if (max_width > POPUP_MIN_WIDTH)
            max_width = POPUP_MIN_WIDTH;
        pcol = columns - max_width;
        width = max_width - popup_has_scrollbar;
    }
    popup_row = prow;
    popup_col = pcol;
    popup_width = width;
    popup_height = height;
    popup_items = items;
    popup_size = count;
    // the first item shown stays (popup_reset_first starts a new menu at
    // the top): the selection moves within the rows and scrolls them only
    // near their edges
    return popup_set_selected(selected, attempt);
}

void popup_place_menu(int count, int selected, popup_item_rec *items)
{
    JUB_ASSERT(count > 0 && items != nullptr);
    // a resized preview window changes the room: at most three attempts
    for (int attempt = 0; attempt < 3; ++attempt)
        if (!place_menu_once(count, selected, items, attempt))
            break;
}

// TRUE when buf is an unnamed scratch buffer that the preview may reuse.
static int is_preview_scratch(const buffer_rec *buf)
{
    const char *bt = reinterpret_cast<const char *>(buf->p_buftype);
    const char *bh = reinterpret_cast<const char *>(buf->p_bufhidden);
    return buf->full_name == nullptr && bt != nullptr && strcmp(bt, "nofile") == 0 && bh != nullptr
           && strcmp(bh, "wipe") == 0;
}

// Makes the current buffer hold text, split at NL, unmodified and not
// modifiable, with the cursor at its start.
static void fill_preview_buffer(const char_u *text)
{
    buffer_rec *buf = current_buffer;
    buf->p_modifiable = 1;
    while ((buf->line_store.flags & ML_EMPTY) == 0)
        if (ml_remove_line(1, 0) == FAIL)
            break;
    linenr_t lnum = 0;
    for (const char_u *p = text;;) {
        const char_u *nl = str_find_char('\n', p);
        size_t len = nl != nullptr ? static_cast<size_t>(nl - p) : strlen(reinterpret_cast<const char *>(p));
        char_u *line = str_dup_len(len, p);
        if (line == nullptr || ml_insert_line(lnum, line, 0, 0) == FAIL) {
            mem_free(line);
            break;
        }
        mem_free(line);
        ++lnum;
        if (nl == nullptr)
            break;
        p = nl + 1;
    }
    // the empty line a cleared buffer keeps goes after the text
    if (lnum > 0 && buf->line_store.line_count > lnum)
        ml_remove_line(buf->line_store.line_count, 0);
    buf->modified = 0;
    buf->p_modifiable = 0;
    current_window->cursor.lnum = 1;
    current_window->cursor.col = 0;
    current_window->topline = 1;
    screen_request_redraw_buf(REDRAW_WINDOW, buf);
}

// Shows info in the preview window, opening one of three rows when there
// is none, and comes back to the window being edited. repeat is the
// placing attempt. Returns 1 when the preview window was made or resized.
static int show_preview(const char_u *info, int repeat)
{
    // autocommands below may end the completion that owns info
    char_u *text = str_dup(info);
    if (text == nullptr)
        return 0;
    window_rec *old = current_window;
    int old_row = old->row, old_col = old->col, old_height = old->height, old_width = old->width;
    int32_t saved_size = tags_state.split_postponed_size;
    tags_state.split_postponed_size = 3;
    ++undo_state.u_sync_suppressed;
    int resized = win_prepare_preview(0);
    tags_state.split_postponed_size = saved_size;
    if (current_window->options.p_previewwindow && current_window != old) {
        window_rec *pvw = current_window;
        if (!is_preview_scratch(current_buffer)) {
            edit_file_in_window(0, nullptr, nullptr, nullptr, 1, ECMD_HIDE);
            if (current_window == pvw) {
                opt_set_value_by_name(0, OPT_LOCAL, nullptr, U("swapfile"));
                opt_set_value_by_name(0, OPT_LOCAL, U("nofile"), U("buftype"));
                opt_set_value_by_name(0, OPT_LOCAL, U("wipe"), U("bufhidden"));
                opt_set_value_by_name(0, OPT_LOCAL, nullptr, U("diff"));
            }
        }
        if (current_window == pvw && is_preview_scratch(current_buffer)) {
            fill_preview_buffer(text);
            linenr_t lines = current_buffer->line_store.line_count;
            int want = lines < opt_global.p_pvh ? static_cast<int>(lines) : static_cast<int>(opt_global.p_pvh);
            if (repeat == 0 && pvw->height < want) {
                win_set_height_cur(want);
                resized = 1;
            }
        }
        if (win_pointer_valid(old) && current_window != old) {
            popup_redraw_busy = 1;
            view_ensure_cursor_pos();
            screen_request_redraw(REDRAW_WINDOW);
            if (!resized)
                screen_draw_pending(0);
            win_make_current(0, old);
            if (resized)
                view_scroll_to_cursor();
            else
                screen_draw_pending(0);
            popup_redraw_busy = 0;
        }
    }
    --undo_state.u_sync_suppressed;
    mem_free(text);
    // autocommands may have moved the window being edited (or closed the
    // preview window again): the menu's place is stale then too
    if (!win_pointer_valid(old) || old->row != old_row || old->col != old_col || old->height != old_height
        || old->width != old_width)
        resized = 1;
    return resized;
}

int popup_set_selected(int index, int repeat)
{
    int resized = 0;
    popup_selected = index;
    if (index >= 0 && index < popup_size) {
        if (popup_first > index - 4) {
            if (popup_first > index - 2) {
                popup_first -= popup_height - POPUP_PAGE_KEEP;
                if (popup_first < 0)
                    popup_first = 0;
                else if (popup_first > index)
                    popup_first = index;
            } else {
                popup_first = index;
            }
        } else if (popup_first < index - popup_height + 5) {
            if (popup_first < index - popup_height + 1 + 2) {
                popup_first += popup_height - POPUP_PAGE_KEEP;
                if (popup_first < index - popup_height + 1)
                    popup_first = index - popup_height + 1;
            } else {
                popup_first = index - popup_height + 1;
            }
        }
        int context = popup_height / 2;
        if (context > POPUP_CONTEXT_ROWS)
            context = POPUP_CONTEXT_ROWS;
        if (popup_height > 2) {
            if (popup_first > index - context) {
                popup_first = index - context;
                if (popup_first < 0)
                    popup_first = 0;
            } else if (popup_first < index + context - popup_height + 1) {
                popup_first = index + context - popup_height + 1;
            }
        }
        const char_u *info = popup_items[index].info;
        if (info != nullptr && opt_global.p_lines > 10 && repeat <= 1
            && str_find_char('p', opt_global.p_cot) != nullptr)
            resized = show_preview(info, repeat);
        // autocommands of the preview may have ended the completion
        if (popup_items == nullptr)
            return 0;
    }
    if (popup_first > popup_size - popup_height)
        popup_first = popup_size - popup_height;
    if (popup_first < 0)
        popup_first = 0;
    if (!resized)
        popup_redraw();
    return resized;
}

// Writes len bytes of a field at col, a Tab shown as two blanks; stops
// before passing the menu width. Returns the column after it.
static int draw_field(const char_u *p, int row, int col, int attr, int *total)
{
    while (p != nullptr && *p != '\0') {
        int w = *p == '\t' ? 2 : byte_cells(*p);
        if (*total + w > popup_width)
            break;
        if (*p == '\t') {
            screen_write_text_len(2, row, col, reinterpret_cast<const char_u *>("  "), attr);
        } else {
            char_u one[2] = {*p, '\0'};
            screen_write_text_len(1, row, col, one, attr);
        }
        col += w;
        *total += w;
        ++p;
    }
    return col;
}

void popup_redraw(void)
{
    if (popup_items == nullptr || popup_redraw_busy)
        return;
    int attr_norm = highlight_state.hl_occasion_attrs[HLO_PMENU];
    int attr_sel = highlight_state.hl_occasion_attrs[HLO_PMENU_SEL];
    int attr_sbar = highlight_state.hl_occasion_attrs[HLO_PMENU_SBAR];
    int attr_thumb = highlight_state.hl_occasion_attrs[HLO_PMENU_THUMB];
    int thumb_height = 1, thumb_pos = 0;
    if (popup_has_scrollbar) {
        thumb_height = popup_height * popup_height / popup_size;
        if (thumb_height == 0)
            thumb_height = 1;
        thumb_pos = (popup_first * (popup_height - thumb_height) + (popup_size - popup_height) / 2)
                    / (popup_size - popup_height);
    }
    for (int i = 0; i < popup_height; ++i) {
        int idx = i + popup_first;
        if (idx >= popup_size)
            break;
        int row = popup_row + i;
        int attr = idx == popup_selected ? attr_sel : attr_norm;
        if (popup_col > 0)
            screen_write_char(' ', row, popup_col - 1, attr);
        const popup_item_rec *it = &popup_items[idx];
        int col = popup_col;
        int total = 0;
        for (int round = 1; round <= 3; ++round) {
            const char_u *p = round == 1 ? it->text : round == 2 ? it->kind : it->extra;
            col = draw_field(p, row, col, attr, &total);
            int n = round > 1 ? popup_kind_width + 1 : 1;
            if (round == 3 || (round == 2 && it->extra == nullptr)
                || (round == 1 && it->kind == nullptr && it->extra == nullptr) || popup_base_width + n >= popup_width)
                break;
            screen_paint_rect(row, row + 1, col, popup_col + popup_base_width + n, ' ', ' ', attr);
            col = popup_col + popup_base_width + n;
            total = popup_base_width + n;
        }
        if (col < popup_col + popup_width)
            screen_paint_rect(row, row + 1, col, popup_col + popup_width, ' ', ' ', attr);
        if (popup_has_scrollbar)
            screen_write_char(' ', row, popup_col + popup_width,
                              i >= thumb_pos && i < thumb_pos + thumb_height ? attr_thumb : attr_sbar);
    }
}

void popup_hide(void)
{
    popup_items = nullptr;
    popup_size = 0;
    screen_request_redraw_all(35);
    screen_request_status_all();
}
