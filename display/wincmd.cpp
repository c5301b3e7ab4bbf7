// The window commands: CTRL-W and a key (also ":wincmd") split, close, go
// to, move, exchange, rotate and resize windows.
#include "display/window.h"

#include <cstdio>

#include "core/dialog.h"
#include "core/message.h"
#include "core/memory.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fname_cursor.h"
#include "editing/cursorcol.h"
#include "editing/typeahead.h"
#include "storage/bufedit.h"
#include "display/redraw.h"
#include "editing/keys.h"
#include "editing/normal.h"
#include "excmd.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "excmd/tags.h"
#include "pattern/includesearch.h"
#include "storage/buffer.h"

// The control character of a key: ctrl_key('S') is CTRL-S.
static constexpr int ctrl_key(int c) { return c & 0x1f; }

// Keys allowed while the command-line window is open.
static int allowed_in_cmdwin(int key)
{
    switch (key) {
    case 'q': case ctrl_key('Q'): case 'c': case KEY_CTRL_C: case 'P': case 'T':
    case 't': case ctrl_key('T'): case 'b': case ctrl_key('B'): case 'p': case ctrl_key('P'):
    case '=': case '+': case '-': case '_': case ctrl_key('_'): case '>': case '<': case '|':
    case KEY_CR: case K_KENTER:
        return 1;
    default:
        return 0;
    }
}

// Runs an Ex command, with the count in front when one is given.
static void run_ex_counted(const char *cmd, int32_t count)
{
    char buf[64];
    if (count != 0)
        std::snprintf(buf, sizeof buf, "%ld%s", (long)count, cmd);
    else
        std::snprintf(buf, sizeof buf, "%s", cmd);
    excmd_run_string(reinterpret_cast<const char_u *>(buf));
}

// The count-th window (the last one when there are fewer), 1-based.
static window_rec *win_by_number(int32_t count)
{
    window_rec *wp = window_state.first_window;
    while (wp->next != NULL && --count > 0)
        wp = wp->next;
    return wp;
}

// CTRL-W f and F: the file name under the cursor (the count-th match in
// 'path') is edited in a new window; with F a line number written after the
// name becomes the cursor line.
static void split_edit_file_under_cursor(int key, int32_t count)
{
    linenr_t lnum = -1;
    char_u *name = fname_under_cursor_or_visual(count != 0 ? count : 1, &lnum);
    if (name == NULL)
        return;
    if (win_new_by_split(0, 0)) {
        current_window->options.p_scrollbind = 0;
        if (edit_file_in_window(0, name, NULL, NULL, ECMD_LAST, ECMD_HIDE) == OK && key == 'F' && lnum >= 0) {
            current_window->cursor.lnum = lnum;
            cursor_clamp();
            cursor_line_begin(1 | 4);
        }
    }
    mem_free(name);
}

// CTRL-W T: the window goes to a new tab page of its own. Refused where
// going to another tab page is (the command-line window: E11; locked text:
// E523). The autocommands of each step may close either tab page or the
// window: the window is closed in the old tab page only when the new one
// still holds its copy, and a tab page gone is not entered.
static void win_move_to_new_tab(int32_t count)
{
    if (text_edit_is_locked()) {
        text_edit_lock_report();
        return;
    }
    if (window_state.first_window == window_state.last_window) {
        msg_show("Already only one window");
        return;
    }
    window_rec *wp = current_window;
    tabpage_rec *oldtab = window_state.current_tabpage;
    tabpage_rec *newtab = tabpage_new_made((int)count);
    if (newtab == NULL || !tabpage_pointer_valid(newtab))
        return;
    tabpage_go_to(oldtab);
    if (window_state.current_tabpage == oldtab && current_window == wp && tabpage_pointer_valid(newtab))
        win_close_window(wp, 0);
    tabpage_go_to(newtab);
}

// The commands that make or close windows and follow tags end Visual mode
// first.
static void win_cmd_end_visual(int key)
{
    switch (key) {
    case 's': case 'S': case ctrl_key('S'): case 'v': case KEY_CTRL_V: case '^': case ctrl_key('^'):
    case 'n': case ctrl_key('N'): case 'q': case ctrl_key('Q'): case 'c': case KEY_CTRL_C: case 'z':
    case ctrl_key('Z'): case 'o': case KEY_CTRL_O: case 'r': case KEY_CTRL_R: case 'R':
    case ']': case ctrl_key(']'): case '}':
        if (normal_state.visual_active)
            visual_mode_end();
        normal_state.visual_reselect = 0;
        break;
    default:
        break;
    }
}

// CTRL-W s: splits the window (a quickfix window gets a new empty one).
static void win_cmd_split(int32_t count)
{
    if (buf_type_is_quickfix(current_buffer))
        run_ex_counted("new", count);
    else
        win_new_by_split((int)count, 0);
}

// CTRL-W ^: splits and edits the alternate file, or buffer count.
static void win_cmd_split_alternate(int32_t count)
{
    char buf[40];
    if (count != 0)
        std::snprintf(buf, sizeof buf, "split #%ld", (long)count);
    else
        std::snprintf(buf, sizeof buf, "split #");
    excmd_run_string(reinterpret_cast<const char_u *>(buf));
}

// CTRL-W P: goes to the preview window.
static void win_cmd_goto_preview(void)
{
    window_rec *wp = window_state.first_window;
    while (wp != NULL && !wp->options.p_previewwindow)
        wp = wp->next;
    if (wp == NULL)
        emsg_show("E441: There is no preview window");
    else
        win_switch_to(wp);
}

// CTRL-W w and W: to window count, or the next (W: previous) one, going
// round.
static void win_cmd_cycle(int key, int32_t count, int32_t n1)
{
    if (window_state.first_window == window_state.last_window) {
        if (n1 != 1)
            bell_ring();
        return;
    }
    window_rec *wp;
    if (count != 0)
        wp = win_by_number(count);
    else if (key == 'W')
        wp = current_window->prev != NULL ? current_window->prev : window_state.last_window;
    else
        wp = current_window->next != NULL ? current_window->next : window_state.first_window;
    win_switch_to(wp);
}

// CTRL-W p: back to the window that was current before.
static void win_cmd_goto_previous(void)
{
    if (!win_pointer_valid(window_state.previous_window))
        bell_ring();
    else
        win_switch_to(window_state.previous_window);
}

// CTRL-W ] and CTRL-W }: the tag under the cursor in a new window of
// count lines (default: as tall as the split makes it), or in the preview
// window of count lines (default 'previewheight'). keyword_key is the
// Normal-mode command run for it.
static void win_cmd_tag_in_window(int preview, int keyword_cmd, int keyword_key, int32_t count)
{
    if (preview)
        tags_state.split_postponed_size = static_cast<int32_t>(count != 0 ? count : opt_global.p_pvh);
    else
        tags_state.split_postponed = static_cast<int32_t>(count != 0 ? count : -1);
    normal_run_keyword_cmd_for_window(keyword_cmd, keyword_key);
    tags_state.split_postponed = tags_state.split_postponed_size = 0;
}

// CTRL-W g and a second key: "]", "}" and CTRL-] use :tselect or :tjump
// for the tag in a new window; "f" and "F" edit the file under the cursor
// in a new tab page.
static void win_cmd_g(int second_key, int32_t count)
{
    int c = second_key;
    if (c == 0) {
        c = typeahead_get_key_unmapped();
        if (!typeahead_state.key_stuffed && c >= 0 && c < 256)
            c = opt_derived.langmap_chars[c];
    }
    if (c == ']' || c == ctrl_key(']') || c == '}') {
        if (normal_state.visual_active)
            visual_mode_end();
        normal_state.visual_reselect = 0;
        if (c == '}')
            win_cmd_tag_in_window(1, 'g', ctrl_key(']'), count);
        else
            win_cmd_tag_in_window(0, 'g', c, count);
    } else if (c == 'f' || c == 'F') {
        cmdmod.tab = 1;
        split_edit_file_under_cursor(c, count);
        cmdmod.tab = 0;
    } else {
        bell_ring();
    }
}

// CTRL-W Enter in a quickfix or location list window: the entry under the
// cursor opens in a new window.
static void win_cmd_split_list_entry(void)
{
    if (!buf_type_is_quickfix(current_buffer))
        return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "split +%ld%s", (long)current_window->cursor.lnum,
                  current_window->location_list_ref != NULL ? "ll" : "cc");
    excmd_run_string(reinterpret_cast<const char_u *>(buf));
}

// CTRL-W i and d: a new window on the line using (d: defining) the
// identifier under the cursor, searched in the included files too.
static void win_cmd_split_ident(int key, int32_t count, int32_t n1)
{
    search_ident_in_includes(key == 'd' || key == ctrl_key('D') ? INCL_FIND_DEFINE : INCL_FIND_ANY, INCL_SPLIT, n1,
                             count == 0, 1);
    current_window->wanted_col_stale = 1;
}

// A height or width changed by a count, held within the Number's range (the
// size set is then held to the screen).
static int win_size_plus(int size, int64_t delta)
{
    int64_t h = size + delta;
    return static_cast<int>(h > INT32_MAX ? INT32_MAX : h < 0 ? 0 : h);
}

void win_ctrl_w_dispatch(int key, int second_key, int32_t count)
{
    int32_t n1 = count != 0 ? count : 1;
    if (cmdline_global_state.cmdwin_type != 0 && !allowed_in_cmdwin(key)) {
        emsg_show("E11: Invalid in command-line window; <CR> executes, CTRL-C quits");
        return;
    }
    win_cmd_end_visual(key);
    switch (key) {
    case 's': case 'S': case ctrl_key('S'):
        win_cmd_split(count);
        break;
    case 'v': case KEY_CTRL_V:
        win_new_by_split((int)count, SPLIT_VERTICAL);
        break;
    case '^': case ctrl_key('^'):
        win_cmd_split_alternate(count);
        break;
    case 'n': case ctrl_key('N'):
        run_ex_counted("new", count);
        break;
    case 'q': case ctrl_key('Q'):
        excmd_run_string(reinterpret_cast<const char_u *>("quit"));
        break;
    case 'c': case KEY_CTRL_C:
        excmd_run_string(reinterpret_cast<const char_u *>("close"));
        break;
    case 'z': case ctrl_key('Z'):
        excmd_run_string(reinterpret_cast<const char_u *>("pclose"));
        break;
    case 'o': case KEY_CTRL_O:
        excmd_run_string(reinterpret_cast<const char_u *>("only"));
        break;
    case 'P':
        win_cmd_goto_preview();
        break;
    case 'w': case KEY_CTRL_W: case 'W':
        win_cmd_cycle(key, count, n1);
        break;
    case 'j': case ctrl_key('J'): case K_DOWN:
        win_goto_vertical_neighbour(0, n1);
        break;
    case 'k': case ctrl_key('K'): case K_UP:
        win_goto_vertical_neighbour(1, n1);
        break;
    case 'h': case ctrl_key('H'): case K_BS: case K_LEFT:
        win_goto_horizontal_neighbour(1, n1);
        break;
    case 'l': case ctrl_key('L'): case K_RIGHT:
        win_goto_horizontal_neighbour(0, n1);
        break;
    case 't': case ctrl_key('T'):
        win_switch_to(window_state.first_window);
        break;
    case 'b': case ctrl_key('B'):
        win_switch_to(window_state.last_window);
        break;
    case 'p': case ctrl_key('P'):
        win_cmd_goto_previous();
        break;
    case 'T':
        win_move_to_new_tab(count);
        break;
    case 'x': case ctrl_key('X'):
        win_exchange((int)count);
        break;
    case 'r': case KEY_CTRL_R:
        win_rotate(0, (int)n1);
        break;
    case 'R':
        win_rotate(1, (int)n1);
        break;
    case 'K':
        win_move_to_edge((int)count, SPLIT_TOPLEFT);
        break;
    case 'J':
        win_move_to_edge((int)count, SPLIT_BOTRIGHT);
        break;
    case 'H':
        win_move_to_edge((int)count, SPLIT_TOPLEFT | SPLIT_VERTICAL);
        break;
    case 'L':
        win_move_to_edge((int)count, SPLIT_BOTRIGHT | SPLIT_VERTICAL);
        break;
    case '=':
        win_even_out_sizes(0, 'b', NULL);
        break;
    case '+':
        win_set_height_cur(win_size_plus(current_window->height, n1));
        break;
    case '-':
        win_set_height_cur(win_size_plus(current_window->height, -static_cast<int64_t>(n1)));
        break;
    case '_': case ctrl_key('_'):
        win_set_height_cur(count != 0 ? (int)count : 9999);
        break;
    case '>':
        win_resize_width_cur(win_size_plus(current_window->width, n1));
        break;
    case '<':
        win_resize_width_cur(win_size_plus(current_window->width, -static_cast<int64_t>(n1)));
        break;
    case '|':
        win_resize_width_cur(count != 0 ? (int)count : 9999);
        break;
    case 'f': case 'F': case ctrl_key('F'):
        split_edit_file_under_cursor(key == 'F' ? 'F' : 'f', count);
        break;
    case 'g': case ctrl_key('G'):
        win_cmd_g(second_key, count);
        break;
    case ']': case ctrl_key(']'):
        win_cmd_tag_in_window(0, ctrl_key(']'), 0, count);
        break;
    case '}':
        win_cmd_tag_in_window(1, ctrl_key(']'), 0, count);
        break;
    case KEY_CR: case K_KENTER:
        win_cmd_split_list_entry();
        break;
    case 'i': case ctrl_key('I'): case 'd': case ctrl_key('D'):
        win_cmd_split_ident(key, count, n1);
        break;
    default:
        bell_ring();
        break;
    }
    window_state.mouse_follow_pending = 1;
}
