// The headless back end: the screen stays in memory, time is a virtual
// clock, and the input comes from a script of steps (one taken whenever the
// editor waits with nothing queued), which also answers the dialogs.
#include "host/host_state.h"
#include "host/host_charset.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

// The script is read a line at a time, as the steps are taken: from the
// file named by JUB_SCRIPT, or from a text a test gives.
static FILE *script_file;
static std::string script_text;
static size_t text_pos;
static size_t lines_read;           // lines of the script read so far
static bool script_ended;           // nothing more is read
// The next step, read ahead (blank and comment lines skipped) and its line.
static bool have_next;
static std::string next_line;
static size_t next_line_no;
static size_t step_line_no;         // line of the step being taken
static int end_stage;
static bool wait_active;
static uint64_t wait_target;
static bool release_pending;
static int release_button;
static host_point release_pt;

// A script line may not be longer than this (a file without line breaks
// must not fill the memory).
constexpr size_t SCRIPT_LINE_MAX = 16u << 20;
// The longest "wait": a day of the virtual clock.
constexpr long long SCRIPT_WAIT_MAX = 24LL * 60 * 60 * 1000;
// While the editor starts, once the script is used up, this many waits with
// a time limit (the start's pauses) still just let the time pass before the
// end of the run is asked for.
constexpr int SCRIPT_END_TIMED_WAITS = 100;
static int end_timed_waits;
static bool editor_starting;

static void close_script(void)
{
    if (script_file) fclose(script_file);
    script_file = nullptr;
    script_text.clear();
    text_pos = 0;
    script_ended = true;
}

static void start_script(void)
{
    close_script();
    script_ended = false;
    lines_read = 0;
    have_next = false;
    step_line_no = 0;
    end_stage = 0;
    end_timed_waits = 0;
    wait_active = false;
    release_pending = false;
}

void host_script_set_text(const char *text)
{
    start_script();
    script_text = text ? text : "";
}

// Reads the script named by JUB_SCRIPT (none: an empty script).
void host_script_load(void)
{
    start_script();
    const char *name = getenv("JUB_SCRIPT");
    if (!name || !*name) return;
    script_file = fopen(name, "rb");
    if (!script_file)
        fprintf(stderr, "jub: cannot read the script \"%s\": %s\n", name, strerror(errno));
}

// The next byte of the script, EOF at its end.
static int script_byte(void)
{
    if (script_file) return getc(script_file);
    return text_pos < script_text.size() ? static_cast<unsigned char>(script_text[text_pos++]) : EOF;
}

// Reads one line (its CR LF or LF taken off); false at the end of the
// script. A line holding a NUL byte or longer than SCRIPT_LINE_MAX ends the
// script with a message: what follows cannot be read as steps.
static bool read_line(std::string *line)
{
    if (script_ended) return false;
    line->clear();
    int c;
    while ((c = script_byte()) != EOF && c != '\n') {
        const char *why = c == 0 ? "a NUL byte" : line->size() >= SCRIPT_LINE_MAX ? "the line is too long" : nullptr;
        if (why) {
            fprintf(stderr, "jub: script line %zu: %s; the script ends here\n", lines_read + 1, why);
            close_script();
            return false;
        }
        line->push_back(static_cast<char>(c));
    }
    if (c == EOF && line->empty()) {
        close_script();
        return false;
    }
    lines_read++;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

// Reads ahead to the next step, skipping blank and comment lines; false
// when the script is used up.
static bool peek_step(void)
{
    while (!have_next) {
        if (!read_line(&next_line)) return false;
        size_t b = next_line.find_first_not_of(" \t");
        if (b == std::string::npos || next_line[b] == '#') continue;
        have_next = true;
        next_line_no = lines_read;
    }
    return true;
}

// Takes the step read ahead.
static std::string take_step(void)
{
    have_next = false;
    step_line_no = next_line_no;
    return std::move(next_line);
}

// A step's words, read left to right; blanks are spaces, tabs, line
// breaks, vertical tabs, form feeds and carriage returns.
struct step_words {
    const std::string &line;
    size_t pos;
};

static bool step_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Moves past the blanks at the reading position.
static void skip_blanks(step_words *in)
{
    while (in->pos < in->line.size() && step_blank(in->line[in->pos])) in->pos++;
}

// The byte at the reading position, or EOF at the end of the line.
static int peek_byte(const step_words *in)
{
    return in->pos < in->line.size() ? static_cast<unsigned char>(in->line[in->pos]) : EOF;
}

// The byte at the reading position, which it moves past; EOF at the end.
static int get_byte(step_words *in)
{
    int c = peek_byte(in);
    if (c != EOF) in->pos++;
    return c;
}

// Reads the next word into *w (blanks before it skipped); false, with *w
// unchanged, when none is left.
static bool next_word(step_words *in, std::string *w)
{
    skip_blanks(in);
    size_t from = in->pos;
    while (in->pos < in->line.size() && !step_blank(in->line[in->pos])) in->pos++;
    if (in->pos == from) return false;
    w->assign(in->line, from, in->pos - from);
    return true;
}

// The first word of a step.
static std::string step_word(const std::string &line)
{
    step_words in{line, 0};
    std::string w;
    next_word(&in, &w);
    return w;
}

static void step_error(const std::string &line, const char *why)
{
    fprintf(stderr, "jub: script line %zu: %s: %.200s\n", step_line_no, why, line.c_str());
}

// Reads a whole number in lo..hi as the next word; false when there is
// none, it is not a number or it is out of range.
static bool read_number(step_words *in, long long lo, long long hi, long long *v)
{
    std::string w;
    if (!next_word(in, &w)) return false;
    errno = 0;
    char *end;
    long long n = strtoll(w.c_str(), &end, 10);
    if (*end || end == w.c_str() || errno == ERANGE || n < lo || n > hi) return false;
    *v = n;
    return true;
}

// Reads ROW COL of a cell (of the text window; rows and columns may lie
// outside it, to reach the menu, toolbar and scroll bars) and gives its
// screen point; false when the numbers are missing or the cell is not on
// the screen.
static bool read_cell(step_words *in, host_point *pt)
{
    long long row, col;
    if (!read_number(in, -HOST_MAX_ROWS, HOST_MAX_ROWS, &row) ||
        !read_number(in, -HOST_MAX_COLS, HOST_MAX_COLS, &col))
        return false;
    host_win *w = host_win_get(host_s.text_window ? host_s.text_window : host_s.main_window);
    host_rect r = w ? host_win_screen_client(w) : host_rect{0, 0, 0, 0};
    long long x = r.left + col * HOST_CELL_W + HOST_CELL_W / 2, y = r.top + row * HOST_CELL_H + HOST_CELL_H / 2;
    if (x < 0 || y < 0 || x >= (long long)host_s.cols * HOST_CELL_W || y >= (long long)host_s.rows * HOST_CELL_H)
        return false;
    *pt = {static_cast<int>(x), static_cast<int>(y)};
    return true;
}

// Pasted text: "\n" is a line break (typed as CR), "\t" a tab, "\\" a
// backslash; UTF-8 becomes the cell code page (a character it has not, its
// bytes).
static void paste(const std::string &t)
{
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '\\' && i + 1 < t.size() && strchr("nt\\", t[i + 1])) {
            host_post_char(t[i + 1] == 'n' ? 13 : t[i + 1] == 't' ? 9 : '\\');
            i += 2;
            continue;
        }
        unsigned cp;
        int n = host_utf8_decode(reinterpret_cast<const unsigned char *>(t.data()) + i, static_cast<int>(t.size() - i), &cp);
        if (n <= 0) break;
        int b = host_unicode_to_cp1252(cp);
        if (b == '?' && cp != '?') {
            // as the terminal does: a character the code page has not
            // goes in as its UTF-8 bytes
            for (int k = 0; k < n; k++)
                host_post_char(static_cast<unsigned char>(t[i + static_cast<size_t>(k)]));
        } else {
            host_post_char(b);
        }
        i += static_cast<size_t>(n);
    }
}

// What follows the first word cmd of a step and the blank after it.
static std::string step_rest(const std::string &line, const std::string &cmd)
{
    size_t at = line.find(cmd) + cmd.size();
    return at < line.size() ? line.substr(at + 1) : "";
}

// The answer for a dialog that comes up now: one given by an earlier
// "dialog" step, or else the next step when it is a "dialog" step (a dialog
// can come up before the editor first waits for input). False when none.
bool host_take_dialog_answer(std::string *answer)
{
    if (!host_s.dialog_answers.empty()) {
        *answer = host_s.dialog_answers.front();
        host_s.dialog_answers.pop_front();
        return true;
    }
    if (!peek_step() || step_word(next_line) != "dialog") return false;
    *answer = step_rest(take_step(), "dialog");
    return true;
}

// The number a "dialog N" answer starts with (0 when none), limited to
// -1..1,000,000 so that any text is harmless.
int host_answer_number(const std::string &answer)
{
    long long n = strtoll(answer.c_str(), nullptr, 10);
    return host_clamp(n, -1, 1000000);
}

static int button_of(const std::string &w)
{
    return w == "right" ? 1 : w == "middle" ? 2 : w == "left" ? 0 : -1;
}

// Takes one step of the script; 0 when it is used up (the end of the run
// has then been asked for).
int host_script_step(void)
{
    if (wait_active) {
        uint64_t due;
        if (host_next_timer_due(&due) && due <= wait_target) {
            if (due > host_s.clock) host_s.clock = due;
            host_fire_due_timers_until(host_s.clock);
            return 1;
        }
        host_s.clock = wait_target;
        wait_active = false;
        return 1;
    }
    bool more = peek_step();
    std::string cmd = more ? step_word(next_line) : "";
    if (release_pending && cmd != "drag" && cmd != "release") {
        release_pending = false;
        host_mouse_event(HOST_MOUSE_RELEASE, release_button, release_pt, 0);
        return 1;
    }
    if (!more) {
        switch (end_stage++) {
        case 0: host_close_request(); break;
        case 1: host_end_session(); break;
        case 2: host_post_quit_message(0); break;
        default:
            host_shutdown();
            fprintf(stderr, "jub: the script is used up and the editor goes on waiting\n");
            exit(1);
        }
        return 0;
    }
    std::string line = take_step();
    std::string rest = step_rest(line, cmd);
    step_words words{line, 0};
    step_words *in = &words;
    next_word(in, &cmd);
    if (cmd == "keys") {
        const char *p = rest.c_str();
        host_key_event ev;
        while (host_parse_key(&p, &ev)) host_post_key(ev);
    } else if (cmd == "paste") {
        paste(rest);
    } else if (cmd == "click" || cmd == "drag" || cmd == "release") {
        host_point pt;
        if (!read_cell(in, &pt)) {
            step_error(line, "expected ROW COL of a cell on the screen");
            return 1;
        }
        int button = 0, mods = 0;
        std::string w;
        while (next_word(in, &w)) {
            if (button_of(w) >= 0) button = button_of(w);
            else if (w == "shift") mods |= 1;
            else if (w == "ctrl") mods |= 2;
            else step_error(line, "unknown word");
        }
        if (cmd == "click") {
            host_mouse_event(HOST_MOUSE_PRESS, button, pt, mods);
            release_pending = true;
            release_button = button;
            release_pt = pt;
        } else if (cmd == "drag") {
            host_mouse_event(HOST_MOUSE_DRAG, release_button, pt, mods);
            release_pt = pt;
        } else {
            release_pending = false;
            host_mouse_event(HOST_MOUSE_RELEASE, release_button, pt, mods);
        }
    } else if (cmd == "move") {
        // move ROW COL: the pointer moves there with no button held
        host_point pt;
        if (!read_cell(in, &pt)) {
            step_error(line, "expected ROW COL of a cell on the screen");
            return 1;
        }
        host_mouse_event(HOST_MOUSE_MOVE, 0, pt, 0);
    } else if (cmd == "drop") {
        // drop ROW COL [shift] [ctrl] "NAME"...: names in double quotes, with
        // \n, \t, \" and \\ inside
        host_point pt;
        if (!read_cell(in, &pt)) {
            step_error(line, "expected ROW COL of a cell on the screen");
            return 1;
        }
        int mods = 0;
        std::vector<std::string> names;
        std::string w;
        skip_blanks(in);
        while (peek_byte(in) != EOF) {
            if (peek_byte(in) == '"') {
                get_byte(in);
                std::string n;
                int c;
                while ((c = get_byte(in)) != EOF && c != '"') {
                    if (c == '\\') {
                        c = get_byte(in);
                        c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
                    }
                    n += static_cast<char>(c);
                }
                if (c != '"' || n.empty()) {
                    step_error(line, "expected a quoted file name");
                    return 1;
                }
                names.push_back(n);
            } else if (next_word(in, &w)) {
                if (w == "shift") mods |= 1;
                else if (w == "ctrl") mods |= 2;
                else step_error(line, "unknown word");
            }
            skip_blanks(in);
        }
        if (names.empty()) {
            step_error(line, "expected a quoted file name");
            return 1;
        }
        std::vector<const char *> ptrs;
        for (auto &n : names) ptrs.push_back(n.c_str());
        host_win *m = host_win_get(host_s.main_window);
        host_rect r = m ? host_win_screen_client(m) : host_rect{0, 0, 0, 0};
        int saved = host_s.cur_mods;
        host_s.cur_mods = mods;
        host_drop_files(host_s.main_window, pt.x - r.left, pt.y - r.top, static_cast<int>(ptrs.size()), ptrs.data());
        host_s.cur_mods = saved;
    } else if (cmd == "wheel") {
        // wheel up|down ROW COL [shift] [ctrl]: the wheel turned over a cell
        std::string dir;
        host_point pt;
        if (!next_word(in, &dir) || (dir != "up" && dir != "down") || !read_cell(in, &pt)) {
            step_error(line, "expected up|down ROW COL of a cell on the screen");
            return 1;
        }
        int mods = 0;
        std::string w;
        while (next_word(in, &w)) {
            if (w == "shift") mods |= 1;
            else if (w == "ctrl") mods |= 2;
            else step_error(line, "unknown word");
        }
        host_mouse_event(HOST_MOUSE_WHEEL, dir == "up", pt, mods);
    } else if (cmd == "resize") {
        long long c, r;
        if (!read_number(in, 1, HOST_MAX_COLS, &c) || !read_number(in, 1, HOST_MAX_ROWS, &r)) {
            char why[64];
            snprintf(why, sizeof why, "expected COLS ROWS (1-%d and 1-%d)", HOST_MAX_COLS, HOST_MAX_ROWS);
            step_error(line, why);
            return 1;
        }
        host_set_screen_cells(static_cast<int>(c), static_cast<int>(r));
    } else if (cmd == "wait") {
        long long ms;
        if (!read_number(in, 0, SCRIPT_WAIT_MAX, &ms)) {
            step_error(line, "expected MS (0 to a day)");
            return 1;
        }
        wait_active = true;
        wait_target = host_s.clock + static_cast<uint64_t>(ms);
    } else if (cmd == "focus") {
        std::string w;
        next_word(in, &w);
        if (host_s.main_window && (w == "on" || w == "off"))
            host_post_message(host_s.main_window, w == "on" ? HOST_WM_SETFOCUS : HOST_WM_KILLFOCUS, 0, 0);
        else step_error(line, "expected on|off");
    } else if (cmd == "dialog") {
        host_s.dialog_answers.push_back(rest);
    } else if (cmd == "dump") {
        const char *dir = getenv("JUB_DUMP_DIR");
        std::string name;
        next_word(in, &name);
        if (name.empty() || name.find('/') != std::string::npos) step_error(line, "expected a plain NAME");
        else if (!host_dump(dir && *dir ? dir : ".", name.c_str())) step_error(line, "cannot write the dump");
    } else {
        step_error(line, "unknown step");
    }
    return 1;
}

// ------------------------------------------------------------ the back end

static uint64_t headless_clock(void) { return host_s.clock; }

// Sleeping waits for real (a pause in batch mode is a pause) and moves the
// virtual clock on by as much; timers that come due meanwhile fire at the
// next wait for a message.
static void headless_sleep(uint32_t ms)
{
    host_pause_ms(ms);
    host_s.clock += ms;
}

static void headless_poll(void) {}

void host_set_starting(int starting) { editor_starting = starting != 0; }

// Waiting for input takes the next step of the script. After its last
// step, while the editor starts, a wait with a time limit lets that time
// pass (so that the start-up commands run before the run ends), a limited
// number of times.
static void headless_wait(int timeout)
{
    if (editor_starting && timeout >= 0 && !wait_active && !release_pending && !peek_step()
        && end_timed_waits < SCRIPT_END_TIMED_WAITS) {
        ++end_timed_waits;
        host_s.clock += static_cast<uint64_t>(timeout);
        host_fire_due_timers_until(host_s.clock);
        return;
    }
    host_script_step();
}

static void headless_nothing(void) {}
static void headless_release(int) {}

static void headless_set_title(const char *) {}

// The headless screen has no size of its own: it takes the main window's.
static int headless_size(int *, int *) { return 0; }

static int headless_minimize(void) { return 0; }
static int headless_wait_return(const char *) { return 0; }

// The next "dialog N" step picks the N-th button (0: close), "dialog
// default" the default one. A dialog the script does not answer is
// cancelled: taking its default could write or delete a file nobody chose
// to.
static int headless_dialog(const host_dialog *dlg, int default_id)
{
    std::string a;
    if (!host_take_dialog_answer(&a)) return -2;
    // "dialog N TEXT": TEXT goes into the edit field first
    size_t sp = a.find(' ');
    if (sp != std::string::npos && dlg->edit_result && dlg->edit_size) {
        std::string text = a.substr(sp + 1);
        a = a.substr(0, sp);
        strncpy(dlg->edit_result, text.c_str(), dlg->edit_size - 1);
        dlg->edit_result[dlg->edit_size - 1] = 0;
    }
    if (a == "default") return default_id;   // as Enter would
    int n = host_answer_number(a);
    if (n <= 0) return -2;
    for (int i = 0; i < dlg->item_count; i++)
        if (dlg->items[i].kind == HOST_DLG_BUTTON && --n == 0) return dlg->items[i].id;
    return default_id;
}

// A "dialog NAME" step gives the name; none, "0" or one too long cancels.
static int headless_ask_text(const char *, const char *, char *buf, size_t size)
{
    std::string a;
    if (!host_take_dialog_answer(&a)) return 0;
    if (a.empty() || a == "0" || a.size() >= size) return 0;
    memcpy(buf, a.c_str(), a.size() + 1);
    return 1;
}

// The next "dialog N" step picks the N-th item that can be chosen.
static int headless_popup_menu(host_hmenu menu, int, int, host_hwnd owner)
{
    std::string a;
    if (!host_take_dialog_answer(&a)) return 1;
    int n = host_answer_number(a);
    std::vector<uintptr_t> ids;
    for (auto &i : host_s.menus[menu].items)
        if (!(i.flags & (HOST_MF_POPUP | HOST_MF_SEPARATOR | HOST_MF_GRAYED | HOST_MF_DISABLED))) ids.push_back(i.id);
    if (n >= 1 && static_cast<size_t>(n) <= ids.size()) host_post_message(owner, HOST_WM_COMMAND, ids[static_cast<size_t>(n) - 1], 0);
    return 1;
}

// The clipboard of a script stays inside the host.
static void headless_clipboard_text(const char *, size_t) {}

// The headless screen shows no dialog.
static int headless_dialog_rows(const host_dialog *) { return 0; }

const host_backend_rec host_headless_backend = {
    headless_clock,
    headless_sleep,
    headless_poll,
    headless_wait,
    headless_nothing,
    headless_set_title,
    headless_size,
    headless_minimize,
    headless_dialog,
    headless_dialog_rows,
    headless_ask_text,
    headless_popup_menu,
    headless_release,
    headless_nothing,
    headless_wait_return,
    headless_nothing,
    headless_clipboard_text,
};
