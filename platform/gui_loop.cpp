// The message loop: taking and dispatching window messages, turning keys
// into the input bytes of the editor's special-key form, waiting for input
// with the 'updatetime' timer (CursorHold), and blinking the cursor.
#include "platform/gui_loop.h"

#include <cctype>

#include "core/main.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "editing/keynames.h"
#include "editing/mapping.h"
#include "editing/typeahead.h"
#include "host/host.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "platform/gui_menu.h"
#include "platform/gui_mouse.h"
#include "platform/gui_window.h"
#include "storage/autocmd.h"

static const int CSI = 0x9B;
static const int KS_MODIFIER = 0xFC, KS_EXTRA = 0xFD;
static const int KE_CSI = 0x4F, KE_CURSORHOLD = 0x5E;
static const int MOD_SHIFT = 0x02, MOD_CTRL = 0x04, MOD_ALT = 0x08;
static const int CHAR_ROOM = 40;

// A special key of two key-name bytes as the editor's negative key code.
static int special_key(int b1, int b2) { return -(b1 + (b2 << 8)); }

const wingui_special_key_rec wingui_special_keys[] = {
    {0x26, 'k', 'u'}, {0x28, 'k', 'd'}, {0x25, 'k', 'l'}, {0x27, 'k', 'r'},
    {0x70, 'k', '1'}, {0x71, 'k', '2'}, {0x72, 'k', '3'}, {0x73, 'k', '4'}, {0x74, 'k', '5'},
    {0x75, 'k', '6'}, {0x76, 'k', '7'}, {0x77, 'k', '8'}, {0x78, 'k', '9'}, {0x79, 'k', ';'},
    {0x7A, 'F', '1'}, {0x7B, 'F', '2'}, {0x7C, 'F', '3'}, {0x7D, 'F', '4'}, {0x7E, 'F', '5'},
    {0x7F, 'F', '6'}, {0x80, 'F', '7'}, {0x81, 'F', '8'}, {0x82, 'F', '9'},
    {0x83, 'F', 'A'}, {0x84, 'F', 'B'}, {0x85, 'F', 'C'}, {0x86, 'F', 'D'}, {0x87, 'F', 'E'},
    {0x2F, '%', '1'}, {0x08, 'k', 'b'}, {0x2D, 'k', 'I'}, {0x2E, 'k', 'D'}, {0x24, 'k', 'h'},
    {0x23, '@', '7'}, {0x21, 'k', 'P'}, {0x22, 'k', 'N'}, {0x2A, '%', '9'},
    {0x6B, 'K', '6'}, {0x6D, 'K', '7'}, {0x6F, 'K', '8'}, {0x6A, 'K', '9'}, {0x6C, 'K', 'A'},
    {0x6E, 'K', 'B'},
    {0x60, 'K', 'C'}, {0x61, 'K', 'D'}, {0x62, 'K', 'E'}, {0x63, 'K', 'F'}, {0x64, 'K', 'G'},
    {0x65, 'K', 'H'}, {0x66, 'K', 'I'}, {0x67, 'K', 'J'}, {0x68, 'K', 'K'}, {0x69, 'K', 'L'},
    {0x20, ' ', 0}, {0x09, 9, 0}, {0x1B, 27, 0}, {0x0A, 10, 0}, {0x0D, 13, 0},
    {0x97, KS_EXTRA, 'b'}, {0x98, KS_EXTRA, 'c'},   // the start and end of a terminal's paste
    {0, 0, 0},
};


int wingui_add_char_bytes(int c, int room, char_u *buf)
{
    if (c == CSI && room - 2 >= 3) {
        buf[0] = CSI;
        buf[1] = KS_EXTRA;
        buf[2] = KE_CSI;
        return 3;
    }
    buf[0] = (char_u)c;
    return 1;
}

void wingui_note_dead_key(void) { wingui_state.wingui_dead_key_pending = 1; }

int wingui_find_special_key(const char_u *name)
{
    for (int i = 0; wingui_special_keys[i].vk != 0 && wingui_special_keys[i].b2 != 0; i++)
        if (wingui_special_keys[i].b1 == name[0] && wingui_special_keys[i].b2 == name[1]) return 1;
    return 0;
}

// The modifier bits of the keys held down for the message being handled.
static int held_modifiers(void)
{
    return ((host_get_key_state(HOST_VK_SHIFT) & 0x8000) ? MOD_SHIFT : 0) |
           ((host_get_key_state(HOST_VK_CONTROL) & 0x8000) ? MOD_CTRL : 0) |
           ((host_get_key_state(HOST_VK_MENU) & 0x8000) ? MOD_ALT : 0);
}

// Writes a key with the modifiers left over: the modifier prefix, then the
// special key or the character's bytes. Returns the byte count.
static int key_bytes(int key, int modifiers, char_u *buf, int room)
{
    int n = 0;
    if (modifiers != 0) {
        buf[n++] = CSI;
        buf[n++] = KS_MODIFIER;
        buf[n++] = (char_u)modifiers;
    }
    if (key < 0) {
        buf[n++] = CSI;
        buf[n++] = (char_u)((-key) & 0xFF);
        buf[n++] = (char_u)(((-key) >> 8) & 0xFF);
    } else {
        n += wingui_add_char_bytes(key, room - n, buf + n);
    }
    return n;
}

// Between the start and the end of a paste the characters are pasted
// text: a CTRL-C among them is no interrupt.
static int typing_paste;

// 1 while the start of a paste has gone into the input buffer and its end
// has not: whoever drops the input must read on to that end, or the rest
// of the paste would come as typed keys.
int wingui_paste_open(void) { return typing_paste; }

// Input is available: typed bytes wait in the input buffer, or the
// typeahead was just filled from it.
static int input_available(void) { return !ui_input_is_empty() || typeahead_ui_input_pending(); }

// The escaped CSI key stands for a typed byte 0x9B.
static int escape_csi(int key) { return key == CSI ? special_key(KS_EXTRA, KE_CSI) : key; }

// A key-down message: the special-key table, the control characters the
// keyboard does not make itself, or translation. 1 when the key message
// must not be dispatched (F10 with a mapping).
static int handle_key_down(const host_msg *msg)
{
    unsigned vk = (unsigned)msg->wparam;
    int alt = host_get_key_state(HOST_VK_MENU) & 0x8000;
    if (vk == HOST_VK_F10 && gui_state.menu_shown) {
        char_u f10[4] = {CSI, 'k', ';', 0};
        if (map_lookup_rhs(f10, mode_for_mapping(), 1, 0, 0) == nullptr) return 0;   // the platform opens the menu
    }
    for (int i = 0; wingui_special_keys[i].vk != 0; i++) {
        const wingui_special_key_rec &row = wingui_special_keys[i];
        if (row.vk != vk || (vk == HOST_VK_SPACE && alt)) continue;
        int mods = held_modifiers();
        int key = row.b2 == 0 ? row.b1 : special_key(row.b1, row.b2);
        key = key_apply_modifiers(key, &mods);
        key = escape_csi(key);
        char_u buf[CHAR_ROOM + 6];
        int n = key_bytes(key, mods, buf, CHAR_ROOM);
        ui_input_append(n, buf);
        if (vk == HOST_VK_PASTE_START || vk == HOST_VK_PASTE_END)
            typing_paste = vk == HOST_VK_PASTE_START;
        return vk == HOST_VK_F10;
    }
    int ctrl = host_get_key_state(HOST_VK_CONTROL) & 0x8000, shift = host_get_key_state(HOST_VK_SHIFT) & 0x8000;
    if (vk != 0xFF && ctrl && !shift && !alt) {
        int ch = host_map_vk_to_char(vk);
        char_u b;
        if (vk == '6' || ch == '^') b = 30;
        else if (vk == HOST_VK_OEM_MINUS) b = 31;
        else if (vk == '2' || ch == '@') b = 0;
        else {
            host_translate_message(msg);
            return 0;
        }
        ui_input_append(1, &b);
        return 0;
    }
    host_translate_message(msg);
    return 0;
}

void wingui_process_message(void)
{
    host_msg msg;
    if (!host_get_message(&msg)) {
        // the session is over and the editor did not end it: end it now
        wingui_end_session();
        return;
    }
    if (msg.message == HOST_WM_KEYDOWN || msg.message == HOST_WM_SYSKEYDOWN) {
        unsigned vk = (unsigned)msg.wparam;
        if (wingui_state.wingui_dead_key_pending && vk != HOST_VK_SHIFT && vk != HOST_VK_CONTROL && vk != HOST_VK_MENU) {
            wingui_state.wingui_dead_key_pending = 0;
            if (!(vk >= 'A' && vk <= 'Z') || (host_get_key_state(HOST_VK_CONTROL) & 0x8000)) {
                host_msg space = msg;
                space.wparam = HOST_VK_SPACE;
                host_translate_message(&space);
                if (vk != HOST_VK_SPACE) host_post_message(msg.hwnd, msg.message, msg.wparam, msg.lparam);
                return;
            }
        }
        if (vk == HOST_VK_CANCEL) {
            ui_input_break_typed(typing_paste);
        } else if (handle_key_down(&msg)) {
            return;
        }
    }
    host_dispatch_message(&msg);
}

void wingui_typed_char(int c)
{
    char_u buf[CHAR_ROOM];
    int n = wingui_add_char_bytes(c, CHAR_ROOM, buf);
    if (n == 1 && buf[0] == 3 && input_state.ctrl_c_interrupts && !typing_paste)
        ui_input_break_typed(0);
    else
        ui_input_append(n, buf);
}

void wingui_alt_char(int c)
{
    int mods = MOD_ALT | ((host_get_key_state(HOST_VK_SHIFT) & 0x8000) ? MOD_SHIFT : 0) |
               ((host_get_key_state(HOST_VK_CONTROL) & 0x8000) ? MOD_CTRL : 0);
    int key = key_apply_modifiers(c, &mods);
    if (key >= 0 && key < 256 && !isalpha(key) && (isdigit(key) || ispunct(key) || isspace(key)))
        mods &= ~MOD_SHIFT;
    key = key_merge_modifiers(key, &mods);
    key = escape_csi(key);
    char_u buf[CHAR_ROOM + 6];
    int n = key_bytes(key, mods, buf, CHAR_ROOM);
    ui_input_append(n, buf);
}

int wingui_pump_messages()
{
    if (wingui_state.wingui_in_scroll_event) return 0;
    host_msg m;
    while (host_peek_message(&m, 0, 0, 0, 0)) {
        if (ui_input_nearly_full()) return 1;
        wingui_process_message();
    }
    return 0;
}

// Drops every waiting timer message of a window.
static void drop_timer_messages(host_hwnd hwnd)
{
    host_msg m;
    while (host_peek_message(&m, hwnd, HOST_WM_TIMER, HOST_WM_TIMER, 1)) {
    }
}

static void wingui_wait_timer_proc(host_hwnd hwnd, unsigned, unsigned id, uint32_t)
{
    host_kill_timer(hwnd, id);
    wingui_state.wingui_wait_timed_out = 1;
    drop_timer_messages(hwnd);
    if (id == wingui_state.wingui_wait_timer) wingui_state.wingui_wait_timer = 0;
}

int wingui_wait_for_chars(int32_t msec)
{
    wingui_state.wingui_wait_timed_out = 0;
    if (msec > 0) {
        if (wingui_state.wingui_in_scroll_event) return 0;
        wingui_state.wingui_wait_timer = host_set_timer(0, 0, (unsigned)msec, wingui_wait_timer_proc);
    }
    wingui_state.wingui_waiting = 1;
    int focus = gui_state.has_focus;
    while (!wingui_state.wingui_wait_timed_out) {
        if (focus != gui_state.has_focus) {
            focus = gui_state.has_focus;
            if (focus) gui_start_blinking();
            else gui_stop_blinking();
        }
        if (wingui_state.wingui_activate_pending) {
            host_set_foreground(wingui_state.wingui_main_window);
            wingui_state.wingui_activate_pending = 0;
        }
        wingui_process_message();
        if (input_available()) {
            if (wingui_state.wingui_wait_timer != 0) {
                host_kill_timer(0, wingui_state.wingui_wait_timer);
                drop_timer_messages(wingui_state.wingui_main_window);
                wingui_state.wingui_wait_timer = 0;
            }
            wingui_state.wingui_waiting = 0;
            wingui_state.gui_held_button = -1;
            return 1;
        }
    }
    wingui_state.wingui_waiting = 0;
    return 0;
}

// The wait for the rest of a terminal key code: 'ttimeoutlen', else
// 'timeoutlen', and no limit when neither 'timeout' nor 'ttimeout' is on.
static void key_code_wait_from_options(void)
{
    int32_t ms = opt_global.p_ttm >= 0 ? opt_global.p_ttm : opt_global.p_tm;
    host_set_key_code_wait(!opt_global.p_to && !opt_global.p_ttimeout ? -1 : ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms));
}

int gui_wait_input(int32_t msec)
{
    key_code_wait_from_options();
    if (msec != 0) {
        // the user sees all that was written before the editor waits
        msg_plain_flush();
        menu_update_gui(0);
    }
    wingui_pump_messages();
    if (input_available()) return 1;
    if (msec == 0) return 0;
    if (msec > 0) {
        gui_start_blinking();
        int r = wingui_wait_for_chars(msec);
        gui_stop_blinking();
        return r;
    }
    gui_start_blinking();
    int r = wingui_wait_for_chars(opt_global.p_ut);
    if (!r) {
        if (au_cursorhold_wanted()) {
            char_u hold[3] = {CSI, KS_EXTRA, KE_CURSORHOLD};
            ui_input_append(3, hold);
            r = 1;
        } else {
            idle_before_wait();
            r = wingui_wait_for_chars(0);
        }
    }
    gui_stop_blinking();
    return r;
}

void gui_set_blinking(int32_t wait, int32_t on, int32_t off)
{
    wingui_state.blink_wait = wait;
    wingui_state.blink_on = on;
    wingui_state.blink_off = off;
}

static void wingui_blink_timer_proc(host_hwnd hwnd, unsigned, unsigned id, uint32_t)
{
    host_kill_timer(hwnd, id);
    drop_timer_messages(hwnd);
    if (wingui_state.blink_state == 2) {
        gui_erase_cursor();
        wingui_state.blink_state = 1;
        wingui_state.blink_timer = host_set_timer(0, 0, (unsigned)wingui_state.blink_off, wingui_blink_timer_proc);
    } else {
        gui_draw_cursor(1, 0);
        wingui_state.blink_state = 2;
        wingui_state.blink_timer = host_set_timer(0, 0, (unsigned)wingui_state.blink_on, wingui_blink_timer_proc);
    }
}

void gui_start_blinking(void)
{
    if (wingui_state.blink_timer) host_kill_timer(0, wingui_state.blink_timer);
    wingui_state.blink_timer = 0;
    if (wingui_state.blink_wait && wingui_state.blink_on && wingui_state.blink_off && gui_state.has_focus) {
        wingui_state.blink_timer = host_set_timer(0, 0, (unsigned)wingui_state.blink_wait, wingui_blink_timer_proc);
        wingui_state.blink_state = 2;
        gui_draw_cursor(1, 0);
    }
}

void gui_stop_blinking(void)
{
    if (wingui_state.blink_timer) {
        host_kill_timer(0, wingui_state.blink_timer);
        drop_timer_messages(wingui_state.wingui_main_window);
    }
    wingui_state.blink_timer = 0;
    if (wingui_state.blink_state == 1) gui_draw_cursor(1, 0);
    wingui_state.blink_state = 0;
}
