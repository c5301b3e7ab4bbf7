// Mouse messages of the text area turned into mouse keys in the input: a
// left and a right press joined into a middle press, repeated clicks
// counted, the focus following the pointer ('mousefocus'), the pointer
// shown, hidden and shaped.
#include "platform/gui_mouse.h"

#include <cstring>
#include <unistd.h>

#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "editing/typeahead.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/mouse.h"
#include "display/screen.h"
#include "display/selection.h"
#include "display/statusline.h"
#include "display/redraw.h"
#include "display/termout.h"
#include "display/window.h"
#include "excmd/arglist.h"
#include "platform/gui_draw.h"
#include "platform/gui_loop.h"
#include "platform/gui_menu.h"
#include "platform/os_entry.h"
#include "platform/os_services.h"
#include "storage/filestatus.h"
#include "editing/normal.h"
#include "platform/gui.h"
#include "platform/gui_cursor.h"
#include "platform/gui_window.h"

static int gui_held_x, gui_held_y, gui_held_keys;
static uint32_t gui_last_press_time;
static int gui_press_seen;   // a press came before: the time above means something
static intptr_t gui_last_move_lparam = -1;

// Mouse key codes: the buttons, a release, a drag, and the modifier bits.
constexpr int MOUSE_CODE_RELEASE = 3, MOUSE_CODE_DRAG = 0x43;
constexpr int MOUSE_POS_BASE = 33;   // added to both halves of a position
constexpr int MOUSE_MOD_SHIFT = 0x04, MOUSE_MOD_ALT = 0x08, MOUSE_MOD_CTRL = 0x10;

// Appends a mouse key with its code byte and cell to the input.
static void put_mouse_key(int code, int col, int row)
{
    char_u s[8];
    s[0] = CSI;
    s[1] = KS_MOUSE;
    s[2] = KE_FILLER;
    s[3] = (char_u)code;
    s[4] = (char_u)(col / 128 + MOUSE_POS_BASE);
    s[5] = (char_u)(col % 128 + MOUSE_POS_BASE);
    s[6] = (char_u)(row / 128 + MOUSE_POS_BASE);
    s[7] = (char_u)(row % 128 + MOUSE_POS_BASE);
    ui_input_append(8, s);
}

// The mode letter of 'mouse' for an event at a pixel row.
static int mouse_mode_letter(int button, int row, int modifiers, int is_drag)
{
    int mode = mode_for_mapping();
    int letter = ' ';
    if (mode & (MODE_VISUAL | MODE_SELECT))
        letter = 'v';
    else if (mode & MODE_INSERT)
        letter = 'i';
    else if (mode == MODE_HITRETURN || mode == MODE_SETWSIZE || mode == MODE_ASKMORE)
        letter = row < msg_state.msg_cursor_row ? 'r' : 'n';
    else if (mode & (MODE_NORMAL | MODE_OP_PENDING))
        letter = 'n';
    else if (mode & MODE_CMDLINE)
        letter = row >= msg_state.cmdline_first_row || button == 1 ? 'c' : ' ';
    // below the windows the mouse does not edit; the hit-Enter prompt's own
    // row takes a click as a key that ends the prompt
    if ((typeahead_state.editor_mode & (MODE_NORMAL | MODE_INSERT)) && typeahead_state.editor_mode != MODE_HITRETURN
        && window_state.top_frame != nullptr
        && row >= window_state.first_window->row + window_state.top_frame->height && !is_drag && !mouse_state.ui_drag_status_rows
        && !mouse_state.ui_drag_sep_cols)
        letter = ' ';
    if ((modifiers & MOUSE_MOD_CTRL) && (modifiers & MOUSE_MOD_SHIFT))
        letter = 'x';
    if (main_state.ex_mode_flag)
        letter = ' ';
    return letter;
}

void gui_send_mouse_event(int button, int x, int y, int repeated, int modifiers)
{
    int cw = gui_state.char_width > 0 ? gui_state.char_width : 1;
    int ch = gui_state.char_height > 0 ? gui_state.char_height : 1;
    int row = y >= 0 ? y / ch : -1, col = x / cw;
    int is_drag = button == MOUSE_CODE_DRAG;
    if (clip_state.state == 1) {
        // a modeless selection is being made: the event extends it
        clip_modeless_extend(button, col, row, repeated);
        return;
    }
    int letter = mouse_mode_letter(button, row, modifiers, is_drag);
    int used_by_selection = 0;
    if (!term_mouse_enabled_for(letter) || letter == 'c') {
        // where the mouse does not edit it makes a modeless selection
        if (normal_state.visual_active && (typeahead_state.editor_mode & MODE_NORMAL) && letter != 'x')
            return;
        int b = button;
        if (b == 0 && term_right_click_pops_menu() && (modifiers & MOUSE_MOD_SHIFT)
            && !(modifiers & MOUSE_MOD_CTRL))
            b = 2;
        if (b == 2) {
            if (clip_state.state == 0) {
                if (typeahead_state.editor_mode & MODE_CMDLINE)
                    clip_modeless_start(msg_state.msg_cursor_col, msg_state.msg_cursor_row, 0);
                else
                    clip_modeless_start(current_window->col + current_window->cursor_col,
                                        current_window->row + current_window->cursor_row, 0);
            }
            clip_modeless_extend(2, col, row, repeated);
            used_by_selection = 1;
        } else if (b == 0) {
            clip_modeless_start(col, row, repeated);
            used_by_selection = 1;
        }
        if (button == 1) {
            repeated = 0;
        } else if (!term_mouse_enabled_for(letter) || button == MOUSE_CODE_RELEASE) {
            return;
        } else {
            repeated = 0;
        }
    }
    if (clip_state.state != 0 && !used_by_selection)
        clip_modeless_clear();
    if (wingui_state.gui_events_held > 0)
        return;
    row = row < 0 ? -1 : ui_clamp_row(row);
    col = ui_clamp_col(col);
    if (is_drag && row == wingui_state.gui_last_mouse_row && col == wingui_state.gui_last_mouse_col)
        return;
    if (current_window->topline != wingui_state.gui_click_topline || current_window->topfill != wingui_state.gui_click_topfill)
        repeated = 0;
    int code;
    if (button == MOUSE_CODE_RELEASE || is_drag) {
        code = button;
    } else {
        if (repeated && button == wingui_state.gui_last_mouse_button && row == wingui_state.gui_last_mouse_row
            && col == wingui_state.gui_last_mouse_col) {
            if (++wingui_state.gui_click_count > 4)
                wingui_state.gui_click_count = 1;
        } else {
            wingui_state.gui_click_count = 1;
        }
        wingui_state.gui_last_mouse_button = (int16_t)button;
        wingui_state.gui_click_topline = current_window->topline;
        wingui_state.gui_click_topfill = current_window->topfill;
        code = ((button | 0x20) & 0x3f) | ((wingui_state.gui_click_count - 1) & 3) << 6;
    }
    code |= modifiers;
    // a drag above the text area reports row -1
    put_mouse_key(code, col, row);
    wingui_state.gui_last_mouse_row = (int16_t)(row < 0 ? 0 : row);
    wingui_state.gui_last_mouse_col = (int16_t)col;
}

// The modifiers of a mouse message: its key flags and the Alt key.
static int mouse_modifiers(int keys)
{
    int mods = 0;
    if (keys & HOST_MK_SHIFT)
        mods |= MOUSE_MOD_SHIFT;
    if (keys & HOST_MK_CONTROL)
        mods |= MOUSE_MOD_CTRL;
    if (host_get_key_state(HOST_VK_MENU) & 0x8000)
        mods |= MOUSE_MOD_ALT;
    return mods;
}

// Sends a press held back for a chord, at its own position.
static void send_held_press(void)
{
    if (wingui_state.gui_held_button < 0)
        return;
    int b = wingui_state.gui_held_button;
    wingui_state.gui_held_button = -1;
    gui_send_mouse_event(b, gui_held_x, gui_held_y, 0, mouse_modifiers(gui_held_keys));
}

void wingui_on_button_down(int x, int y, int keys)
{
    host_set_focus(wingui_state.wingui_main_window);
    int button;
    switch (wingui_state.wingui_last_msg) {
    case HOST_WM_LBUTTONDOWN: case HOST_WM_LBUTTONDBLCLK: button = 0; break;
    case HOST_WM_MBUTTONDOWN: case HOST_WM_MBUTTONDBLCLK: button = 1; break;
    case HOST_WM_RBUTTONDOWN: case HOST_WM_RBUTTONDBLCLK: button = 2; break;
    default: return;
    }
    uint32_t now = host_tick_count();
    int quick = gui_press_seen
                && now - gui_last_press_time < static_cast<uint32_t>(opt_global.p_mouset);
    gui_press_seen = 1;
    if (quick && ((button == 0 && wingui_state.gui_held_button == 2) || (button == 2 && wingui_state.gui_held_button == 0))) {
        // left and right together make the middle button
        gui_send_mouse_event(MOUSE_CODE_RELEASE, x, y, 0, 0);
        wingui_state.gui_held_button = -1;
        button = 1;
        quick = 0;
    } else if (!quick && !(button == 2 && term_right_click_pops_menu())) {
        send_held_press();
        wingui_state.gui_held_button = (int16_t)button;
        gui_held_x = x;
        gui_held_y = y;
        gui_held_keys = keys;
        gui_last_press_time = now;
        return;
    } else {
        send_held_press();
    }
    gui_send_mouse_event(button, x, y, quick, mouse_modifiers(keys));
    gui_last_press_time = now;
}

// The pointer moved with no button down: its shape, and a focus click on
// the window under it with 'mousefocus'.
static void gui_mouse_moved(int x, int y)
{
    if (!gui_state.in_use || gui_state.starting)
        return;
    int cw = gui_state.char_width > 0 ? gui_state.char_width : 1;
    int ch = gui_state.char_height > 0 ? gui_state.char_height : 1;
    if (x < 0 || y < 0 || window_state.first_window == nullptr)
        return;
    int row = y / ch, col = x / cw;
    window_rec *wp = ui_window_at_pos(&row, &col);
    if (!opt_global.p_mousef || wingui_state.gui_events_held != 0 || !(typeahead_state.editor_mode & (MODE_NORMAL | MODE_INSERT))
        || typeahead_state.editor_mode == MODE_HITRETURN || msgscroll_state.msg_lines_scrolled != 0 || window_state.mouse_follow_pending
        || !gui_state.has_focus || x > cw * opt_global.p_co || wp == nullptr || wp == current_window
        || y / ch < tabline_rows_needed())
        return;
    if (normal_state.op_pending) {
        char_u esc = 27;
        ui_input_append(1, &esc);
    }
    int c = wp->col == 0 ? -1 : wp->col + 10000;
    int r = wp->row + wp->height;
    put_mouse_key(0x20, c < 0 ? 0 : c, r);
    put_mouse_key(MOUSE_CODE_RELEASE, c < 0 ? 0 : c, r);
}

// The wheel turned over the text area: the key MouseDown (turned away from
// the user) or MouseUp, after the modifiers held, with the cell under the
// pointer in four escaped bytes.
void wingui_on_wheel(int x, int y, int keys)
{
    if (!gui_state.in_use || wingui_state.gui_events_held > 0)
        return;
    send_held_press();
    int cw = gui_state.char_width > 0 ? gui_state.char_width : 1;
    int ch = gui_state.char_height > 0 ? gui_state.char_height : 1;
    int row = ui_clamp_row(y < 0 ? 0 : y / ch), col = ui_clamp_col(x < 0 ? 0 : x / cw);
    int mods = ((keys & HOST_MK_SHIFT) ? MOD_MASK_SHIFT : 0) | ((keys & HOST_MK_CONTROL) ? MOD_MASK_CTRL : 0)
               | ((host_get_key_state(HOST_VK_MENU) & 0x8000) ? MOD_MASK_ALT : 0);
    if (mods != 0) {
        char_u m[3] = {CSI, KS_MODIFIER, (char_u)mods};
        ui_input_append(3, m);
    }
    char_u k[3] = {CSI, KS_EXTRA, (char_u)((keys & HOST_WHEEL_UP) ? KE_MOUSEDOWN : KE_MOUSEUP)};
    ui_input_append(3, k);
    char_u pos[4] = {(char_u)(col / 128 + MOUSE_POS_BASE), (char_u)(col % 128 + MOUSE_POS_BASE),
                     (char_u)(row / 128 + MOUSE_POS_BASE), (char_u)(row % 128 + MOUSE_POS_BASE)};
    ui_input_append_escaped(4, pos);
}

void wingui_on_mouse_move_or_up(int x, int y, int keys)
{
    send_held_press();
    if (wingui_state.wingui_last_msg == HOST_WM_MOUSEMOVE) {
        if ((keys & (HOST_MK_LBUTTON | HOST_MK_RBUTTON | HOST_MK_MBUTTON)) == 0) {
            gui_mouse_moved(x, y);
            return;
        }
        host_set_capture(wingui_state.wingui_text_area);
        gui_send_mouse_event(MOUSE_CODE_DRAG, x, y, 0, mouse_modifiers(keys));
        return;
    }
    host_release_capture();
    gui_send_mouse_event(MOUSE_CODE_RELEASE, x, y, 0, mouse_modifiers(keys));
}

void wingui_pointer_hide(int hide)
{
    if (gui_state.pointer_hidden == hide)
        return;
    host_show_pointer(!hide);
    gui_state.pointer_hidden = (int16_t)hide;
}

void wingui_pointer_by_message(unsigned msg, intptr_t lparam)
{
    switch (msg) {
    case HOST_WM_MOUSEMOVE:
        if (lparam == gui_last_move_lparam)
            return;
        gui_last_move_lparam = lparam;
        wingui_pointer_hide(0);
        break;
    case HOST_WM_KILLFOCUS: case HOST_WM_SYSKEYUP: case HOST_WM_SYSCHAR:
    case HOST_WM_LBUTTONDOWN: case HOST_WM_LBUTTONUP: case HOST_WM_RBUTTONDOWN:
    case HOST_WM_RBUTTONUP: case HOST_WM_MBUTTONDOWN: case HOST_WM_MBUTTONUP:
        wingui_pointer_hide(0);
        break;
    case HOST_WM_KEYUP: case HOST_WM_CHAR:
        if (opt_global.p_mh)
            wingui_pointer_hide(1);
        break;
    default:
        break;
    }
}

void wingui_set_pointer_shape(int shape)
{
    if (shape == 1) {
        wingui_pointer_hide(1);
        return;
    }
    host_set_pointer_shape(wingui_state.wingui_text_area, shape);
    if (!opt_global.p_mh)
        wingui_pointer_hide(0);
}

void gui_pointer_follow_window(void)
{
    window_state.mouse_follow_pending = 0;
}

// ---- Dropped files ----

// A dropped name as the command line must take it: every character that
// could act as a key or as Ex syntax is made literal (a CTRL-V before
// control characters, a backslash before blanks, quotes, "|", "%", "#",
// backquotes, "$", wildcards and the backslash itself).
static void put_dropped_name(const char_u *name)
{
    static const char special[] = " \t\"|%#`$*?[{'\\!<";
    for (const char_u *p = name; *p != 0; ++p) {
        char_u buf[3];
        int n = 0;
        char_u seq[3];
        if (*p == '\n') {
            // a backslash keeps the line break from ending the command
            seq[0] = '\\';
            seq[1] = 0x16;
            seq[2] = *p;
            ui_input_append_escaped(3, seq);
            continue;
        }
        if (*p < 0x20 || *p == 0x7f)
            buf[n++] = 0x16;   // CTRL-V: the next byte is inserted as it is
        else if (std::strchr(special, *p) != nullptr)
            buf[n++] = '\\';
        buf[n++] = *p;
        ui_input_append_escaped(n, buf);
    }
}

// A name below the current directory is made relative to it.
static char_u *name_relative_to_cwd(char_u *name)
{
    char_u dir[1025];
    if (os_current_directory(dir, (int)sizeof dir) != OK)
        return name;
    const char_u *rest = path_after_directory(name, dir);
    if (rest == nullptr || rest == name || *rest == 0)
        return name;
    char_u *copy = str_dup(rest);
    if (copy == nullptr)
        return name;
    mem_free(name);
    return copy;
}

void gui_handle_drop(int x, int y, int modifiers, int count, char_u **names)
{
    if (typeahead_state.editor_mode & MODE_CMDLINE) {
        for (int i = 0; i < count; ++i) {
            names[i] = name_relative_to_cwd(names[i]);
            if (i > 0) {
                char_u blank = ' ';
                ui_input_append(1, &blank);
            }
            put_dropped_name(names[i]);
            mem_free(names[i]);
        }
        mem_free(names);
        return;
    }
    int cw = gui_state.char_width > 0 ? gui_state.char_width : 1;
    int ch = gui_state.char_height > 0 ? gui_state.char_height : 1;
    int row = y / ch, col = x / cw;
    if (row >= 0 && col >= 0 && window_state.first_window != nullptr) {
        window_rec *wp = ui_window_at_pos(&row, &col);
        if (wp != nullptr && wp != current_window)
            win_switch_to(wp);
    }
    for (int i = 0; i < count; ++i)
        names[i] = name_relative_to_cwd(names[i]);
    char_u *target = nullptr;
    if (modifiers & MOUSE_MOD_SHIFT)
        target = str_dup(names[0]);
    if (count == 1 && target != nullptr && os_is_directory(target)) {
        mem_free(names[0]);
        mem_free(names);
    } else {
        arglist_from_drop(count, names, (modifiers & MOUSE_MOD_CTRL) != 0);
    }
    if (target != nullptr) {
        // the directory dropped, or the directory of the file dropped
        if (!os_is_directory(target)) {
            char_u *tail = path_tail(target);
            if (tail > target)
                tail[-1] = 0;
            else
                target[0] = 0;
        }
        if (target[0] != 0 && chdir(reinterpret_cast<const char *>(target)) == 0)
            buf_names_follow_cwd();
        mem_free(target);
    }
    screen_draw_pending(REDRAW_WINDOW);
    menu_update_gui(0);
    screen_cursor_to_curwin();
    term_flush_output();
    gui_draw_cursor(0, 0);
}

void wingui_on_drop_files(uintptr_t drop)
{
    int count = host_drag_query_file(drop, -1, nullptr, 0);
    host_point pt = host_drag_query_point(drop);
    int x = pt.x - wingui_state.wingui_text_area_x, y = pt.y - wingui_state.wingui_text_area_y;
    visual_abort();
    char_u **names = count > 0 ? static_cast<char_u **>(lalloc_zeroed(mem_size_mul((size_t)count, sizeof(char_u *)), 1))
                               : nullptr;
    for (int i = 0; names != nullptr && i < count; ++i) {
        int len = host_drag_query_file(drop, i, nullptr, 0);
        names[i] = static_cast<char_u *>(mem_alloc((uint32_t)len + 1));
        if (names[i] == nullptr) {
            for (int j = 0; j < i; ++j)
                mem_free(names[j]);
            mem_free(names);
            names = nullptr;
            break;
        }
        host_drag_query_file(drop, i, reinterpret_cast<char *>(names[i]), (size_t)len + 1);
    }
    host_drag_finish(drop);
    if (names == nullptr)
        return;
    int mods = 0;
    if (host_get_key_state(HOST_VK_SHIFT) & 0x8000)
        mods |= MOUSE_MOD_SHIFT;
    if (host_get_key_state(HOST_VK_CONTROL) & 0x8000)
        mods |= MOUSE_MOD_CTRL;
    if (host_get_key_state(HOST_VK_MENU) & 0x8000)
        mods |= MOUSE_MOD_ALT;
    gui_handle_drop(x, y, mods, count, names);
    wingui_state.wingui_activate_pending = 1;
}
