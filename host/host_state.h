// Inner state of the host window system, shared by its source files only.
#pragma once

#include "host/host.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

struct host_win {
    host_hwnd id = 0;
    std::string cls;
    std::string title;
    uint32_t style = 0;
    unsigned class_style = 0;
    host_wndproc proc = nullptr;
    host_hwnd parent = 0;
    int ctrl_id = 0;
    int x = 0, y = 0, w = 0, h = 0;     // outer rectangle, parent-client pixels
    bool visible = false;
    bool minimized = false;
    host_hmenu menu = 0;                // menu bar of a top-level window
    int menu_rows_shown = 0;            // rows of the menu bar last told
    std::vector<host_hwnd> children;
    // the children whose own flag says visible, in the order of children
    // (handles grow with each window made): drawing, hit tests and dumps
    // walk only these, not the hidden bars of every other tab page
    std::set<host_hwnd> shown_children;
    // drawing context
    host_color text_color = 0, bk_color = host_rgb(255, 255, 255);
    int text_attr = 0;
    host_hfont font = 0;
    // invalid part, client pixels
    bool has_invalid = false;
    host_rect invalid{0, 0, 0, 0};
    // scroll bar
    bool vert = false;
    int sb_min = 0, sb_max = 0, sb_pos = 0;
    // toolbar
    std::vector<host_tb_button> buttons;
    std::map<int, std::string> labels;          // per image
    std::map<int, std::string> button_labels;   // per command identifier
    std::map<int, std::string> button_tips;
    bool accept_drop = false;
    int pointer_shape = 0;
};

struct host_menu_item {
    unsigned flags = 0;
    uintptr_t id = 0;      // command id, or the popup menu
    std::string text;
};

struct host_menu_rec {
    bool bar = false;
    // a deque: an entry taken out near either end moves few others (the
    // Buffers menu has an entry a buffer, and buffers go in order)
    std::deque<host_menu_item> items;
};

struct host_timer {
    host_hwnd hwnd;
    unsigned id;
    unsigned ms;
    host_timerproc proc;
    uint64_t due;
};

// A back end: what differs between showing the screen in a terminal and
// keeping it in memory for a script. The host waits, keeps time, shows
// what was drawn and talks to the person only through the record in use.
struct host_backend_rec {
    uint64_t (*clock)(void);                        // milliseconds since the host started
    void (*sleep)(uint32_t ms);
    void (*poll)(void);                             // takes the input that is there, without waiting
    void (*wait)(int timeout_ms);                   // waits for input (-1: no limit)
    void (*flush)(void);                            // makes what was drawn visible
    void (*set_title)(const char *title);           // of the main window
    int (*size)(int *cols, int *rows);              // the screen's own size; 0: it takes any size
    int (*minimize)(void);                          // 1 when it minimised the main window itself
    int (*dialog)(const host_dialog *dlg, int default_id);           // host_dialog_run
    int (*dialog_rows)(const host_dialog *dlg);                      // host_dialog_rows
    // a name for a file or font: buf holds the text the box starts with
    // and gets the answer; message (or null) stands above the box
    int (*ask_text)(const char *title, const char *message, char *buf, size_t size);
    int (*popup_menu)(host_hmenu menu, int x, int y, host_hwnd owner);  // host_track_popup_menu
    void (*release)(int new_row);                   // host_console_release
    void (*reclaim)(void);                          // host_console_reclaim
    int (*wait_return)(const char *prompt);         // host_console_wait_return
    void (*stop)(void);                             // host_shutdown
    void (*clipboard_text)(const char *text, size_t len);   // text put on the clipboard
};

extern const host_backend_rec host_headless_backend;
extern const host_backend_rec host_terminal_backend;

struct host_state_rec {
    const host_backend_rec *backend = nullptr;  // null until host_init chose
    const char *terminal_note = nullptr;   // the warning of a terminal found for a redirected stream
    bool batch = false;                  // no terminal is looked for when the streams are not one
    std::map<std::string, std::pair<unsigned, host_wndproc>> classes;
    std::map<host_hwnd, host_win> wins;
    // the windows with an invalid part (has_invalid), in creation order: a
    // wait for messages looks for one to paint without visiting every
    // window (there are two scroll bars for each window of each tab page)
    std::set<host_hwnd> invalid_wins;
    host_hwnd next_hwnd = 1;
    host_hwnd main_window = 0;          // the first top-level window
    host_hwnd text_window = 0;
    host_hwnd focus = 0;
    host_hwnd capture = 0;
    std::map<host_hmenu, host_menu_rec> menus;
    host_hmenu next_menu = 1;
    // a menu of the menu bar is open (the keys may move to its neighbours),
    // and where its title stands; the step the keys asked for when it
    // closed: 1 the next menu, -1 the one before, 0 none
    bool bar_menu_open = false;
    int bar_title_col = 0, bar_title_row = 0, bar_title_width = 0;
    int bar_step = 0;
    std::deque<host_msg> queue;
    bool quit_posted = false;
    int quit_code = 0;
    std::vector<host_timer> timers;
    unsigned next_timer = 1;
    uint64_t clock = 0;                 // virtual milliseconds (headless)
    int cur_mods = 0;                   // modifiers of the message being handled
    int buttons_down = 0;               // HOST_MK_ button bits
    host_point pointer{0, 0};           // screen pixels
    // the cell grid of the screen
    int cols = 80, rows = 25;
    std::vector<host_cell> grid;
    // the text cursor in text-area cells (row -1: none), its shape and size
    int caret_row = -1, caret_col = -1;
    int caret_shape = 0, caret_percent = 100;
    // set while the editor shows its drawing in the midst of its work (the
    // text cursor is taken off then and comes back when it waits for keys)
    bool flushing_busy = false;
    // chrome drawing held by the editor, and asked for while held
    int chrome_holds = 0;
    bool chrome_wanted = false;
    int beeps = 0;
    host_stats stats{};
    // clipboard
    bool clip_open = false;
    std::map<unsigned, std::string> clip;
    std::map<std::string, unsigned> clip_formats;
    // drops
    std::map<uintptr_t, std::pair<host_point, std::vector<std::string>>> drops;
    uintptr_t next_drop = 1;
    // fonts
    std::map<host_hfont, std::string> fonts;
    host_hfont next_font = 1;
    // processes: pid -> status (-2 while running)
    std::map<long, int> procs;
    // mouse: last press for double clicks, scroll-bar drag
    host_hwnd last_click_win = 0;
    unsigned last_click_msg = 0;
    host_point last_click_pt{-1, -1};
    uint64_t last_click_time = 0;
    host_hwnd sb_drag = 0;              // the scroll bar whose thumb is held
    // the toolbar button the pointer rests on (its tooltip is shown)
    host_hwnd tip_toolbar = 0;
    int tip_command = 0;
    std::deque<std::string> dialog_answers;   // headless "dialog" steps
};

extern host_state_rec host_s;

// The back end in use: the headless one until host_init chose.
inline const host_backend_rec &host_be(void)
{
    return host_s.backend ? *host_s.backend : host_headless_backend;
}

// window.cpp
host_win *host_win_get(host_hwnd hwnd);
host_rect host_win_screen_client(const host_win *w); // client area in screen pixels
host_hwnd host_hit_test(host_point screen_pt);
host_hwnd host_invalid_window(void);
// Makes a window valid: it has nothing left to paint.
void host_win_validate(host_win *w);
void host_check_menu_rows(host_win *w);
void host_post_key(const host_key_event &ev);
void host_post_char(int ch);
void host_mouse_event(int kind, int button, host_point screen_pt, int mods);
void host_set_screen_cells(int cols, int rows);
void host_close_request(void);
void host_end_session(void);
// Posts the end of the session once when a deadly signal came; 1 when it
// posted it now.
int host_end_session_on_signal(void);
// signals.cpp: the function that gives the terminal back before a second
// deadly signal ends the program the default way (async-signal-safe).
void host_signals_on_kill(void (*restore)(void));
// Notes that the editor was continued (SIGCONT), for a back end that
// handles that signal itself (async-signal-safe).
void host_note_continued(void);
// 1 when SIGINT came and was not taken yet.
int host_break_pending(void);
// As if SIGINT came: for a CTRL-C typed where only keys are read.
void host_post_break(void);
// The read end of the wake pipe, readable once a signal came; empties it.
int host_signal_fd(void);
void host_signal_drain(void);
// Writes the exit message kept by host_set_exit_message.
void host_show_exit_message(void);
std::string host_toolbar_label(const host_win *w, const host_tb_button &b);
int host_toolbar_button_cols(const host_win *w, const host_tb_button &b);
bool host_tooltip(std::string *text, int *col, int *row);
// messages.cpp
uint64_t host_now(void);
void host_post(host_hwnd hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam, int mods, int translated);
void host_fire_due_timers_until(uint64_t t);
int host_next_timer_due(uint64_t *due);
// draw.cpp
void host_grid_resize(int cols, int rows);
void host_draw_chrome(void);
void host_draw_chrome_child(host_hwnd hwnd);
void host_put_cell(int col, int row, unsigned char ch, host_color fg, host_color bg, int bits);
host_cell *host_grid_cell(int col, int row);
std::string host_menu_text(const std::string &t);
// Where the mnemonic (the byte after the last single "&") stands in
// host_menu_text of the text, -1 when it has none.
int host_menu_mnemonic_at(const std::string &t);
// The text after the first tab of a menu item's text ("" without one).
std::string host_menu_accel_text(const std::string &t);
// 1 when the menu bar of the main window has a menu with the mnemonic key.
int host_menu_bar_has_mnemonic(int key);
// Where an item of the menu bar stands: its row of the bar, its first cell
// and its width in cells (its text and a blank on each side).
struct host_menu_slot {
    int row, col, width;
};
// Places a menu bar's items on a bar `cols` cells wide: the items run left
// to right and a row that would pass the right edge wraps, so every item
// can be seen and reached. Fills slots (one per item) when not null and
// returns the bar's row count (0 without items); allocates nothing.
int host_menu_bar_place(const host_menu_rec &menu, int cols, host_menu_slot *slots);
// host_menu_bar_place with the places in a vector.
std::vector<host_menu_slot> host_menu_bar_layout(const host_menu_rec &menu, int cols);
// services.cpp
int host_open_menu_bar(host_hwnd hwnd, int key);
int host_menu_bar_click(host_point pt);
int host_menu_bar_open_at(int x, int y);
// headless.cpp
int host_script_step(void);   // takes one step; 0 when the script is used up
void host_script_load(void);
bool host_take_dialog_answer(std::string *answer);
int host_answer_number(const std::string &answer);
// terminal.cpp
int host_term_start(void);
// keys.cpp
int host_char_to_key(int ch, host_key_event *ev);
// mouse kinds for host_mouse_event
enum { HOST_MOUSE_PRESS = 1, HOST_MOUSE_DRAG = 2, HOST_MOUSE_RELEASE = 3, HOST_MOUSE_WHEEL = 4,
       HOST_MOUSE_MOVE = 5 };   // MOVE: no button is held
