// The host window system: a small set of window-system calls (windows and
// messages, painting, fonts, menus, toolbar, scroll bars, clipboard, dialogs,
// timers, drag and drop, processes) answered by an in-memory window system
// that draws into a grid of character cells. Two back ends show the grid:
// "headless" (virtual clock, input from a script, screen dumps) and
// "terminal" (the whole terminal is the main window).
//
// Geometry: every font has one fixed cell of HOST_CELL_W x HOST_CELL_H
// pixels, so pixel arithmetic of the callers runs unchanged and a pixel maps
// to exactly one cell. Window positions and sizes are in pixels; a window's
// client area starts at its top-left corner (no frame, no caption). The menu
// bar of a top-level window takes one row above its client area.

#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- basic types
typedef int host_hwnd;      // a window; 0 is none
typedef int host_hmenu;     // a menu; 0 is none
typedef int host_hfont;     // a font; 0 is none
typedef uint32_t host_color; // red in the low byte, then green, then blue
typedef intptr_t host_lresult;
typedef host_lresult (*host_wndproc)(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam);
typedef void (*host_timerproc)(host_hwnd hwnd, unsigned msg, unsigned id, uint32_t time);

constexpr int HOST_CELL_W = 8;                 // pixels per cell, horizontally
constexpr int HOST_CELL_H = 27;                // pixels per cell, vertically
constexpr int HOST_VBAR_W = HOST_CELL_W;       // a vertical scroll bar is one column
constexpr int HOST_HBAR_H = HOST_CELL_H;       // a horizontal scroll bar is one row
constexpr int HOST_MENU_H = HOST_CELL_H;       // the menu bar is one row
constexpr int HOST_TOOLBAR_H = HOST_CELL_H;    // the toolbar is one row

// The largest screen, in cells: every size the host takes (a terminal's,
// a script's, a window's) is clamped to it before any arithmetic, so that
// pixel numbers stay well inside an int. The editor's 'columns' and
// 'lines' go no further.
constexpr int HOST_MAX_COLS = 10000;
constexpr int HOST_MAX_ROWS = 1000;
constexpr int HOST_MAX_WIDTH = HOST_MAX_COLS * HOST_CELL_W;    // pixels
constexpr int HOST_MAX_HEIGHT = HOST_MAX_ROWS * HOST_CELL_H;   // pixels

// v limited to lo..hi.
constexpr int host_clamp(long long v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : static_cast<int>(v);
}

constexpr host_color host_rgb(int r, int g, int b)
{
    return static_cast<host_color>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}

// Two pixel numbers in the lparam of a size or mouse message: the first in
// the low 32 bits, the second in the high 32 bits (signed), so that a
// screen as wide as the host allows fits.
static_assert(sizeof(intptr_t) >= 8, "the lparam holds two 32-bit numbers");
constexpr intptr_t host_make_lparam(int lo, int hi)
{
    uint64_t high = static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32;
    return static_cast<intptr_t>(high | static_cast<uint32_t>(lo));
}
constexpr int host_lparam_lo(intptr_t lp)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(lp) & 0xFFFFFFFFu));
}
constexpr int host_lparam_hi(intptr_t lp)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(lp) >> 32));
}

struct host_rect {
    int left, top, right, bottom;   // pixels; right and bottom exclusive
};

struct host_point {
    int x, y;
};

// ------------------------------------------------------------------- messages
enum : unsigned {
    HOST_WM_NULL = 0x0000,
    HOST_WM_CREATE = 0x0001,
    HOST_WM_DESTROY = 0x0002,
    HOST_WM_MOVE = 0x0003,
    HOST_WM_SIZE = 0x0005,          // wparam HOST_SIZE_*; lparam host_make_lparam(width, height) (client pixels)
    HOST_WM_SETFOCUS = 0x0007,
    HOST_WM_KILLFOCUS = 0x0008,
    HOST_WM_PAINT = 0x000F,
    HOST_WM_CLOSE = 0x0010,
    HOST_WM_QUERYENDSESSION = 0x0011,
    HOST_WM_QUIT = 0x0012,
    HOST_WM_ENDSESSION = 0x0016,    // wparam 1: the session really ends
    HOST_WM_ACTIVATEAPP = 0x001C,
    HOST_WM_WINDOWPOSCHANGING = 0x0046,
    HOST_WM_NCHITTEST = 0x0084,
    HOST_WM_KEYDOWN = 0x0100,       // wparam virtual key
    HOST_WM_KEYUP = 0x0101,
    HOST_WM_CHAR = 0x0102,          // wparam character (Windows-1252 byte)
    HOST_WM_DEADCHAR = 0x0103,
    HOST_WM_SYSKEYDOWN = 0x0104,    // a key with Alt held, and F10
    HOST_WM_SYSKEYUP = 0x0105,
    HOST_WM_SYSCHAR = 0x0106,
    HOST_WM_SYSDEADCHAR = 0x0107,
    HOST_WM_COMMAND = 0x0111,       // wparam command identifier (menu, toolbar)
    HOST_WM_SYSCOMMAND = 0x0112,    // wparam HOST_SC_*; lparam: see there
    HOST_WM_TIMER = 0x0113,         // wparam timer id; lparam the host_timerproc or 0
    HOST_WM_HSCROLL = 0x0114,       // wparam code; lparam thumb position | bar window << 16
    HOST_WM_VSCROLL = 0x0115,
    HOST_WM_MENUSELECT = 0x011F,    // wparam item id; lparam flags | menu << 16
    HOST_WM_MOUSEMOVE = 0x0200,     // wparam HOST_MK_*; lparam host_make_lparam(x, y) (client pixels)
    HOST_WM_LBUTTONDOWN = 0x0201,
    HOST_WM_LBUTTONUP = 0x0202,
    HOST_WM_LBUTTONDBLCLK = 0x0203,
    HOST_WM_RBUTTONDOWN = 0x0204,
    HOST_WM_RBUTTONUP = 0x0205,
    HOST_WM_RBUTTONDBLCLK = 0x0206,
    HOST_WM_MBUTTONDOWN = 0x0207,
    HOST_WM_MBUTTONUP = 0x0208,
    HOST_WM_MBUTTONDBLCLK = 0x0209,
    HOST_WM_MOUSEWHEEL = 0x020A,    // wparam HOST_MK_* | HOST_WHEEL_UP; lparam host_make_lparam(x, y) (client pixels)
    HOST_WM_DROPFILES = 0x0233,     // wparam the drop handle
    HOST_WM_USER = 0x0400,
};

// WM_SIZE kinds.
enum { HOST_SIZE_RESTORED = 0, HOST_SIZE_MINIMIZED = 1, HOST_SIZE_MAXIMIZED = 2 };
// Mouse key flags in the wparam of mouse messages.
enum { HOST_MK_LBUTTON = 0x01, HOST_MK_RBUTTON = 0x02, HOST_MK_SHIFT = 0x04,
       HOST_MK_CONTROL = 0x08, HOST_MK_MBUTTON = 0x10 };
// In the wparam of WM_MOUSEWHEEL: the wheel turned away from the user.
enum { HOST_WHEEL_UP = 0x10000 };
// Hit-test answers of WM_NCHITTEST.
enum { HOST_HT_CLIENT = 1, HOST_HT_BOTTOMLEFT = 16, HOST_HT_BOTTOMRIGHT = 17 };
// Scroll-bar codes of WM_HSCROLL and WM_VSCROLL.
enum { HOST_SC_MOUSEMENU = 0xF090,    // the menu bar was clicked
       HOST_SC_KEYMENU = 0xF100 };     // lparam: the menu's mnemonic, or 0 for the first
enum { HOST_SB_LINEUP = 0, HOST_SB_LINEDOWN = 1, HOST_SB_PAGEUP = 2, HOST_SB_PAGEDOWN = 3,
       HOST_SB_THUMBPOSITION = 4, HOST_SB_THUMBTRACK = 5, HOST_SB_TOP = 6,
       HOST_SB_BOTTOM = 7, HOST_SB_ENDSCROLL = 8 };

// Virtual keys (the keyboard's key numbers; letters and digits are their
// upper-case ASCII codes).
enum : unsigned {
    HOST_VK_CANCEL = 0x03, HOST_VK_BACK = 0x08, HOST_VK_TAB = 0x09, HOST_VK_RETURN = 0x0D,
    HOST_VK_SHIFT = 0x10, HOST_VK_CONTROL = 0x11, HOST_VK_MENU = 0x12,
    HOST_VK_ESCAPE = 0x1B, HOST_VK_SPACE = 0x20, HOST_VK_PRIOR = 0x21, HOST_VK_NEXT = 0x22,
    HOST_VK_END = 0x23, HOST_VK_HOME = 0x24, HOST_VK_LEFT = 0x25, HOST_VK_UP = 0x26,
    HOST_VK_RIGHT = 0x27, HOST_VK_DOWN = 0x28, HOST_VK_PRINT = 0x2A,
    HOST_VK_INSERT = 0x2D, HOST_VK_DELETE = 0x2E, HOST_VK_HELP = 0x2F,
    HOST_VK_NUMPAD0 = 0x60, HOST_VK_MULTIPLY = 0x6A, HOST_VK_ADD = 0x6B,
    HOST_VK_SEPARATOR = 0x6C, HOST_VK_SUBTRACT = 0x6D, HOST_VK_DECIMAL = 0x6E,
    HOST_VK_DIVIDE = 0x6F, HOST_VK_F1 = 0x70, HOST_VK_F10 = 0x79, HOST_VK_F24 = 0x87,
    HOST_VK_OEM_1 = 0xBA, HOST_VK_OEM_PLUS = 0xBB, HOST_VK_OEM_COMMA = 0xBC,
    HOST_VK_OEM_MINUS = 0xBD, HOST_VK_OEM_PERIOD = 0xBE, HOST_VK_OEM_2 = 0xBF,
    HOST_VK_OEM_3 = 0xC0, HOST_VK_OEM_4 = 0xDB, HOST_VK_OEM_5 = 0xDC,
    HOST_VK_OEM_6 = 0xDD, HOST_VK_OEM_7 = 0xDE,
    // two numbers no keyboard uses (not among the makers' own keys)
    HOST_VK_PASTE_START = 0x97,     // text pasted into the terminal follows
    HOST_VK_PASTE_END = 0x98,       // the pasted text ended
    HOST_VK_NONE = 0xFF,            // a character that no key of the keyboard makes
};

struct host_msg {
    host_hwnd hwnd;
    unsigned message;
    uintptr_t wparam;
    intptr_t lparam;
    uint32_t time;      // host clock (milliseconds) when it was posted
    host_point pt;      // pointer position (main-window client pixels) when posted
    // Host bookkeeping: modifier keys held (1 Shift, 2 Ctrl, 4 Alt) and, for a
    // key-down message, the character it translates to (-1 none).
    int mods;
    int translated;
};

// ------------------------------------------------------------ the host itself

// Chooses and starts the back end (JUB_BACKEND, else terminal when standard
// input and output are terminals, else headless). Returns 1, or 0 when the
// back end could not start (the message is on standard error). Later calls
// only return 1.
int host_init(void);
// 1 once host_init was called and no back end could start (no terminal to
// work on, an unknown JUB_BACKEND): the editor has no screen and no keys.
int host_start_failed(void);
// Batch work (silent Ex mode, Ex lines piped in): with standard input or
// output not a terminal the headless back end is taken instead of looking
// for the controlling terminal.
void host_set_batch(int batch);
// The warning given when the terminal back end works on the controlling
// terminal instead of a redirected stream, or null.
const char *host_terminal_note(void);
// 1 when the main window's title is shown to the person (the terminal's
// title); 0 headless, where only the screen dumps show it.
int host_title_shown(void);
// The editor is starting (1) or has started (0): the headless back end lets
// the pauses of the start run their time after the script's last step, so
// that the start-up commands run before the end of the run is asked for.
void host_set_starting(int starting);
// Leaves the back end: the terminal is restored. Safe to call more than once.
void host_shutdown(void);
// The terminal is left for a while (a shell command): cooked mode, normal
// screen; with new_row a line break there first, so that what the command
// writes starts on a row of its own (not after the last prompt).
// host_console_reclaim takes it back and repaints. No effect headless.
void host_console_release(int new_row);
void host_console_reclaim(void);
// While the terminal is lent: shows the prompt after what a shell command
// printed and waits for Enter, so the output can be read. 1 when it waited;
// headless it shows nothing and returns 0.
int host_console_wait_return(const char *prompt);

// Installs the editor's signal handling (once, before anything else):
// SIGINT is noted for host_poll_break; SIGTERM, SIGHUP and the other
// signals whose default ends the program quietly (SIGQUIT, SIGUSR1,
// SIGALRM, ...) for host_deadly_signal; SIGXFSZ and SIGPIPE are ignored,
// so that such a write fails with an error. A second deadly signal ends
// the program at once only when the swap files were made safe after the
// first (host_deadly_signal_acted) and two seconds have passed since it.
void host_signals_init(void);
// The deadly signal that came (the first), else 0.
int host_deadly_signal(void);
// The name of a signal without "SIG" ("TERM", "HUP", "RTMIN+3").
const char *host_signal_name(int sig);
// The swap files are safe after a deadly signal: the shell command still
// running is ended (SIGHUP and SIGTERM to it and what it started; not
// waited for), and a further deadly signal may end the program the
// default way.
void host_deadly_signal_acted(void);
// Polls for an interrupt: HOST_BREAK_SIGNAL when SIGINT came since the
// last call; with read_input, what the terminal has sent is taken into the
// message queue without waiting (the keys stay there for the editor) and
// HOST_BREAK_KEY is added when a CTRL-C is among the queued keys.
enum { HOST_BREAK_SIGNAL = 1, HOST_BREAK_KEY = 2 };
int host_poll_break(int read_input);
// Takes a SIGINT that came since the last look (1), for a back end that
// hands it to the editor as the interrupt key while it waits for input.
int host_take_break(void);
// Waits until the descriptor fd has input (or its end) or timeout_ms
// milliseconds passed (-1: no limit; fd -1: only the time): 1 when fd is
// ready, 0 when the time ran out or a signal came (SIGINT or a deadly one
// not taken yet ends the wait at once, also when it came before it).
int host_wait_fd(int fd, int timeout_ms);
// Waits for the child process pid to end: 1 with its wait status, -1 when
// it cannot be waited for. SIGINT sent to the editor meanwhile goes on to
// the child (one typed is the child's already). The child is continued
// whenever the editor is, and a child that stops on its own stops the
// editor's process group: the two are one job. 0 when a deadly signal came
// first: the child runs on, ended by host_deadly_signal_acted or
// host_end_child.
int host_wait_child(long pid, int *status);
// Ends the child a deadly signal left running (host_wait_child gave 0)
// without waiting for it.
void host_end_child(void);
// Sleeps ms milliseconds of real time; SIGINT or a deadly signal ends the
// sleep early.
void host_pause_ms(uint32_t ms);
// A message for standard error that the person sees after the editor is
// gone: the terminal back end writes it once the terminal is restored,
// the others at once.
void host_set_exit_message(const char *text);

// ------------------------------------------------------------ windows
enum { HOST_CS_DBLCLKS = 0x0008, HOST_CS_OWNDC = 0x0020 };
enum : uint32_t {
    HOST_WS_CHILD = 0x40000000, HOST_WS_VISIBLE = 0x10000000,
    HOST_WS_OVERLAPPEDWINDOW = 0x00CF0000,
    HOST_SBS_HORZ = 0x0000, HOST_SBS_VERT = 0x0001,
};

// Registers a window class; 1, or 0 when the name is empty. Registering an
// existing name again succeeds and keeps the first registration.
int host_register_class(const char *name, unsigned style, host_wndproc proc);
int host_class_registered(const char *name);
// Creates a window of a registered class (or of the built-in classes
// "SCROLLBAR" and "TOOLBAR"); sends WM_CREATE. 0 when the class is unknown.
host_hwnd host_create_window(const char *class_name, const char *title, uint32_t style,
                             int x, int y, int width, int height, host_hwnd parent, int id);
// Sends WM_DESTROY to the window (children first) and forgets it.
void host_destroy_window(host_hwnd hwnd);
int host_is_window(host_hwnd hwnd);
host_hwnd host_get_parent(host_hwnd hwnd);
// Moves and sizes a window. A top-level window in the terminal keeps the
// terminal's size (it receives WM_SIZE with it); elsewhere the size is taken.
// A changed client size sends WM_SIZE and makes the window invalid.
void host_move_window(host_hwnd hwnd, int x, int y, int width, int height);
void host_show_window(host_hwnd hwnd, int show);
int host_is_visible(host_hwnd hwnd);
// Position of a window relative to its parent's client area (the screen for
// a top-level window), and its outer size (menu bar included).
host_rect host_get_window_rect(host_hwnd hwnd);
// Client size of a window (pixels, from 0,0).
host_rect host_get_client_rect(host_hwnd hwnd);
// A point of a window's client area in screen pixels (below the menu bar
// of its top-level window, beside the windows it lies in).
host_point host_client_to_screen(host_hwnd hwnd, host_point pt);
void host_set_window_text(host_hwnd hwnd, const char *text);
const char *host_get_window_text(host_hwnd hwnd);
// The screen: its size in pixels (the terminal's, or the headless screen).
int host_screen_width(void);
int host_screen_height(void);
// 1 when the main window keeps the screen's size whatever it is given (a
// terminal's), 0 when it takes the size asked.
int host_main_window_keeps_size(void);
int host_is_minimized(host_hwnd hwnd);
// Minimises the window: the terminal suspends the program until continued.
void host_minimize(host_hwnd hwnd);
void host_set_foreground(host_hwnd hwnd);
host_hwnd host_set_focus(host_hwnd hwnd);
host_hwnd host_get_focus(void);
void host_set_capture(host_hwnd hwnd);
void host_release_capture(void);
// Pointer position in main-window client pixels.
host_point host_cursor_pos(void);
// Class word of the pointer shape; only remembered.
void host_set_pointer_shape(host_hwnd hwnd, int shape);
void host_show_pointer(int show);

// -------------------------------------------------------- messages and timers
// Takes the next message, waiting for one; 0 when it is WM_QUIT.
int host_get_message(host_msg *msg);
// Takes (remove 1) or looks at (remove 0) a waiting message for the window (0:
// any) in the message range (0, 0: all); 1 when one was there. Never waits.
int host_peek_message(host_msg *msg, host_hwnd hwnd, unsigned first, unsigned last, int remove);
// A key-down message whose key makes a character posts WM_CHAR (WM_SYSCHAR
// with Alt) with it; 1 when it did.
int host_translate_message(const host_msg *msg);
host_lresult host_dispatch_message(const host_msg *msg);
int host_post_message(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam);
host_lresult host_send_message(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam);
host_lresult host_def_window_proc(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam);
void host_post_quit_message(int code);
// Starts a timer (callback may be null: WM_TIMER goes to the window); the
// timer id, 0 when it cannot be made. Timers repeat until killed.
unsigned host_set_timer(host_hwnd hwnd, unsigned id, unsigned ms, host_timerproc proc);
int host_kill_timer(host_hwnd hwnd, unsigned id);
// Milliseconds since the host started (the virtual clock when headless).
uint32_t host_tick_count(void);
// Sleeps: the terminal waits for real; headless waits for real too and the
// virtual clock moves on by as much (timers that come due meanwhile fire
// at the next wait for a message).
void host_sleep_ms(uint32_t ms);
// State of a key for the message being handled: 0x8000 when held down.
int host_get_key_state(unsigned vk);
// The unshifted character that a virtual key makes, 0 when none.
int host_map_vk_to_char(unsigned vk);

// ------------------------------------------------------------------ painting
struct host_paint {
    host_rect invalid;  // the part to paint, in client pixels
    int erase;
};
// Starts painting: fills in the invalid rectangle and validates the window.
void host_begin_paint(host_hwnd hwnd, host_paint *ps);
void host_end_paint(host_hwnd hwnd, const host_paint *ps);
// Makes a rectangle (null: the client area) invalid; WM_PAINT follows when
// the queue is empty.
void host_invalidate(host_hwnd hwnd, const host_rect *r);
// Sends WM_PAINT now when the window has an invalid part.
void host_update_window(host_hwnd hwnd);
// The window whose client area the text-area drawing calls draw into, the
// dumps show as the text rows, and in whose cells the script's ROW COL
// count (the editor's text area).
void host_set_text_window(host_hwnd hwnd);
host_hwnd host_get_text_window(void);

// One cell of the screen: the byte (Windows-1252), its colours, and the
// attribute number and bits it was drawn with.
struct host_cell {
    unsigned char ch;
    unsigned char bits;     // 0x01 inverse, 0x02 bold, 0x04 italic, 0x08 underline, 0x10 undercurl, 0x20 standout
    int16_t attr;           // attribute number
    host_color fg, bg;
};
// The cell of the text area at a row and column; 0 when outside.
int host_read_cell(int row, int col, host_cell *out);

// Output statistics of this run: cells written by drawing calls, cells
// whose contents changed, drawing calls, bytes sent to the terminal, and
// redraws of everything the host shows around the text (menu bar,
// background, scroll bars, toolbar).
struct host_stats {
    uint64_t cells_drawn;
    uint64_t cells_changed;
    uint64_t draw_calls;
    uint64_t terminal_bytes;
    uint64_t chrome_draws;
};
host_stats host_get_stats(void);
void host_reset_stats(void);

// -------------------------------------------------------------------- menus
enum : unsigned { HOST_MF_STRING = 0x0000, HOST_MF_GRAYED = 0x0001, HOST_MF_DISABLED = 0x0002,
                  HOST_MF_ENABLED = 0x0000, HOST_MF_BYCOMMAND = 0x0000,
                  HOST_MF_POPUP = 0x0010, HOST_MF_BYPOSITION = 0x0400,
                  HOST_MF_SEPARATOR = 0x0800 };
host_hmenu host_create_menu(void);        // a menu bar
host_hmenu host_create_popup_menu(void);
void host_destroy_menu(host_hmenu menu);
// Inserts an item before position (or command id) `where`; -1 appends.
// With HOST_MF_POPUP, id is the popup menu. 1 or 0.
int host_insert_menu(host_hmenu menu, int where, unsigned flags, uintptr_t id, const char *text);
int host_append_menu(host_hmenu menu, unsigned flags, uintptr_t id, const char *text);
int host_delete_menu(host_hmenu menu, int where, unsigned flags);
int host_enable_menu_item(host_hmenu menu, int where, unsigned flags);
int host_menu_item_count(host_hmenu menu);
// The pop-up menu the item at a position opens, 0 when it opens none.
host_hmenu host_get_sub_menu(host_hmenu menu, int pos);
// Attaches a menu bar to a top-level window (0 removes it).
void host_set_menu(host_hwnd hwnd, host_hmenu menu);
host_hmenu host_get_menu(host_hwnd hwnd);
void host_draw_menu_bar(host_hwnd hwnd);
// Holds (1) or releases (0) the drawing of the menu bar, toolbar and
// scroll bars while a caller changes many of them; the release draws once
// when anything asked for it meanwhile. Holds nest.
void host_hold_chrome(int hold);
// Shows a popup menu at screen pixel (x, y); the chosen item's command
// arrives at the owner as WM_COMMAND. 1 when shown.
int host_track_popup_menu(host_hmenu menu, int x, int y, host_hwnd owner);

// ------------------------------------------------------------------ toolbar
// Messages of the built-in "TOOLBAR" class.
enum : unsigned { HOST_TB_ENABLEBUTTON = 0x0401, HOST_TB_INSERTBUTTON = 0x0415,
                  HOST_TB_DELETEBUTTON = 0x0416, HOST_TB_COMMANDTOINDEX = 0x0419 };
struct host_tb_button {
    int16_t image;      // image number
    int32_t command;    // command identifier sent with WM_COMMAND
    uint8_t state;      // 4: enabled
    uint8_t style;      // 1: separator
};
// Gives the label shown for a toolbar image (the cell grid shows no bitmaps).
void host_toolbar_set_label(host_hwnd toolbar, int image, const char *label);
// Gives the button of a command identifier a label of its own, shown
// instead of its image's, and the tooltip shown while the pointer rests on
// it (null or "": none). The texts go when the button is deleted.
void host_toolbar_set_button_text(host_hwnd toolbar, int command, const char *label, const char *tip);

// --------------------------------------------------------------- scroll bars
// A window of the class "SCROLLBAR" (SB_CTL): range, thumb and page size.
void host_set_scroll_range(host_hwnd bar, int min, int max, int redraw);
int host_set_scroll_pos(host_hwnd bar, int pos, int redraw);
int host_get_scroll_pos(host_hwnd bar);

// ---------------------------------------------------------------- clipboard
unsigned host_register_clipboard_format(const char *name);
enum : unsigned { HOST_CF_TEXT = 1 };
// The most text (UTF-8 bytes) the terminal back end hands to the terminal's
// clipboard in one OSC 52 sequence.
constexpr size_t HOST_OSC52_MAX_BYTES = 74994;
int host_open_clipboard(host_hwnd owner);
int host_close_clipboard(void);
int host_empty_clipboard(void);
int host_set_clipboard_data(unsigned format, const void *data, size_t len);
// The data of a format while the clipboard is open, null when absent.
const void *host_get_clipboard_data(unsigned format, size_t *len);
int host_clipboard_format_available(unsigned format);

// ------------------------------------------------------------------ dialogs
enum { HOST_DLG_BUTTON = 0x80, HOST_DLG_EDIT = 0x81, HOST_DLG_STATIC = 0x82 };
struct host_dialog_item {
    int kind;           // HOST_DLG_*
    int id;
    int is_default;     // the button that Enter presses
    const char *text;   // label, message or initial edit text
};
struct host_dialog {
    const char *title;
    int item_count;
    const host_dialog_item *items;
    char *edit_result;  // receives the edit field's text (when there is one)
    size_t edit_size;
    int top_row = -1;   // the row of the text area a box drawn over it starts at; -1 centres it
    int vertical = 0;   // the buttons stand in a column, one under the other
};
// Runs a modal dialog; the id of the button chosen, or -2 when it was
// closed (Esc, close). Headless: the next "dialog N [TEXT]" step picks the
// N-th button (0: close), TEXT going into the edit field; without one the
// default button is taken.
int host_dialog_run(host_hwnd owner, const host_dialog *dlg);
// The screen rows the dialog takes when the back end draws it as a box over
// the text (the terminal); 0 when it takes none (headless).
int host_dialog_rows(const host_dialog *dlg);
// The common file dialog: save 1 for saving; buf holds the name it starts
// with and gets the chosen one; 1, or 0 when cancelled. Headless:
// "dialog NAME" answers it.
int host_file_dialog(host_hwnd owner, int save, const char *title, const char *initial_dir,
                     const char *filter, char *buf, size_t size);
// A message box with one OK button (errors of the host itself).
void host_message_box(host_hwnd owner, const char *text, const char *title);

// ------------------------------------------------------------ drag and drop
void host_drag_accept_files(host_hwnd hwnd, int accept);
// A drop handle of WM_DROPFILES: its file count (index -1), or the length of
// the index-th name (copied into buf when it is not null).
int host_drag_query_file(uintptr_t drop, int index, char *buf, size_t size);
host_point host_drag_query_point(uintptr_t drop);
void host_drag_finish(uintptr_t drop);
// Drops files on the window at a client point (used by tests and back ends).
void host_drop_files(host_hwnd hwnd, int x, int y, int count, const char *const *names);

// ---------------------------------------------------------------- processes
// Starts argv[0] (searched in PATH) with the arguments; the process id, or
// -1 when it could not be started.
long host_process_start(const char *const *argv);
// 1 while the process runs; 0 once it ended (its status is then kept).
int host_process_running(long pid);
// The exit status of an ended process (-1 when killed or unknown).
int host_process_status(long pid);
// The full process id of this program.
long host_process_id(void);
// Sends sig to the process pid and to every process descended from it
// (what a shell command started), as a key typed on the terminal reaches
// them all; one of them that is stopped is continued after any signal but
// a stop, so that it acts on it.
void host_signal_process_tree(long pid, int sig);
// Full path of the running executable, or "" when unknown.
const char *host_module_file_name(void);
// Free memory in bytes (at most 2^31 - 1).
uint32_t host_free_memory(void);

// ------------------------------------------------------------ headless script
// Forgets every window, menu, message, timer and cell (tests).
void host_reset(void);
// Replaces the script (tests): the steps of a text, one per line.
void host_script_set_text(const char *text);
// Writes a dump of the current screen: DIR/NAME (full) and DIR/NAME.text.
int host_dump(const char *dir, const char *name);
// The full dump text and the text rows as they would be written.
char *host_dump_text(int full);   // allocated with malloc; the caller frees it

// Key notation, for the script and tests: parses one key at *p (a character
// or a <Key> name), moving p past it. Fills the virtual key, the modifier
// bits (1 Shift, 2 Ctrl, 4 Alt) and the character the key translates to (-1
// none). 0 at the end of the text.
struct host_key_event {
    unsigned vk;
    int mods;
    int ch;
};
int host_parse_key(const char **p, host_key_event *ev);

// ---- Drawing in the text area of the main window ------------------------
// Positions are pixels of the text area; one cell is char_width x
// char_height pixels (the host reports one fixed cell for every font).
// Rectangles exclude their right and bottom edges.
struct host_rect_rec {
    int left, top, right, bottom;
};

// Flags of host_text_out.
constexpr int HOST_TEXT_OPAQUE = 0x01;      // fill the cells with the background colour
constexpr int HOST_TEXT_UNDERLINE = 0x02;   // a line along the bottom pixel row
constexpr int HOST_TEXT_UNDERCURL = 0x04;
constexpr int HOST_TEXT_TRANSPARENT = 0x08; // keep the cells' background
constexpr int HOST_TEXT_CURSOR = 0x10;      // the text cursor drawn over the cell:
                                            // the cell keeps its text and attribute

// Draws len bytes of text (Windows-1252) from pixel (x, y), clipped to clip
// when it is not null, in the current text and background colours.
void host_text_out(int x, int y, int flags, const host_rect_rec *clip,
                   const unsigned char *text, int len);
// The colours used by the next text output (platform colour values).
void host_set_text_color(int32_t color);
void host_set_bk_color(int32_t color);
// What the cells drawn next show besides their colours: the attribute
// number and its bits (0x01 inverse, 0x02 bold, 0x04 italic, 0x08
// underline, 0x10 undercurl, 0x20 standout), for dumps and the terminal.
void host_set_cell_attr(int attr, int bits);
void host_fill_rect(const host_rect_rec *r, int32_t color);
void host_frame_rect(const host_rect_rec *r, int32_t color);
void host_invert_rect(const host_rect_rec *r);
// Moves the pixels of r by dy rows of pixels (negative: up), clipped to r.
void host_scroll_rect(const host_rect_rec *r, int dy);
// Paints at once whatever the text area has to repaint.
void host_update_now();
// Makes everything drawn so far visible.
void host_flush();
// Sounds the bell (counted; dumps show the count).
void host_beep();
// How long a terminal waits for the rest of a key's code once its start
// came, in ms (-1: no limit); an unfinished code then counts as typed keys.
void host_set_key_code_wait(int ms);
// The text cursor was drawn at the cell (shape 0 block, 1 horizontal bar,
// 2 vertical bar, 3 hollow frame; percent: the bar's size); row -1: erased.
void host_cursor_drawn(int row, int col, int shape, int percent);

// ---- Fonts and colours -------------------------------------------------
// A logical font: what a font is asked for by, and what listing the
// installed fonts tells of each.
struct host_logfont {
    int16_t height;         // negative: character height in pixels
    int16_t width;
    int16_t escapement;
    int16_t orientation;
    int16_t weight;         // 400 normal
    uint8_t italic;
    uint8_t underline;
    uint8_t strike_out;
    uint8_t char_set;
    uint8_t out_precision;
    uint8_t clip_precision;
    uint8_t quality;
    uint8_t pitch_and_family;   // 1 fixed pitch, 2 variable pitch
    char face_name[32];
};
// Calls found(record, data) for every installed font of the face (every
// font when face is empty) until it returns 0; variable-pitch fonts have
// pitch_and_family bit 2 set. Returns the last value found() returned, or
// 1 when no font was listed.
int host_enum_fonts(const char *face, int (*found)(const host_logfont *lf, void *data),
                    void *data);
// Makes a font from a record: a non-zero handle, or 0 on failure.
int32_t host_create_font(const host_logfont *lf);
void host_delete_font(int32_t font);
// Average character width, height and overhang of a font, in pixels.
void host_font_metrics(int32_t font, int *avg_width, int *height, int *overhang);
// Pixels per logical inch of the screen, vertical or horizontal.
int host_pixels_per_inch(int vertical);
// The system colour of a platform colour index.
int32_t host_system_color(int index);
// The font dialog: the chosen font's name is copied into buf (size bytes);
// 1, or 0 when the user cancelled or the name does not fit.
int host_choose_font(const char *current, char *buf, size_t size);
