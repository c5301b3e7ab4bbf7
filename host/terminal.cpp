// The terminal back end: the whole terminal is the main window. Raw mode
// and the alternate screen while the editor runs, SGR colours, cells shown
// as Windows-1252 characters in UTF-8, SGR mouse reports, bracketed paste,
// focus reports; signals become window events; the terminal is restored on
// every way out, a crash included. Only changed cells are sent.
#include "host/host_state.h"
#include "host/host_charset.h"
#include "host/term_keys.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Besides the screen, mouse, paste and focus modes, keys with modifiers are
// asked for in a form that cannot be mistaken for typed keys (xterm's
// "modifyOtherKeys" and the "CSI u" form): Alt comes only from them. The
// mouse reports every move (1003), also with no button held: the host
// keeps such moves for the toolbar's tooltips and hands them to the editor
// only as WM_MOUSEMOVE, never as keys.
static const char ENTER_SEQ[] = "\033[?1049h\033[?1000h\033[?1002h\033[?1003h\033[?1006h\033[?2004h\033[?1004h\033[>4;2m\033[>1u\033[?25l\033[H\033[2J";
// Taking the terminal again while the modes above are still in force (a
// stop the editor did not see left them): only the cursor hidden and the
// screen cleared, so that nothing is pushed twice.
static const char REENTER_SEQ[] = "\033[?25l\033[H\033[2J";
static const char LEAVE_SEQ[] = "\033[0 q\033[0m\033[<u\033[>4m\033[?1004l\033[?2004l\033[?1006l\033[?1003l\033[?1002l\033[?1000l\033[?25h\033[?1049l";

static struct termios saved_tio, raw_tio;
static volatile sig_atomic_t term_active;   // raw mode and alternate screen are on
static volatile sig_atomic_t screen_taken;  // the enter sequence is in force on the terminal
static volatile sig_atomic_t keys_mode;     // the Enter prompt after a shell command reads keys
// The editor is to hold the terminal but stands in the background (it was
// continued there after a stop): it takes the terminal when it comes to
// the foreground.
static volatile sig_atomic_t want_terminal;
static bool started;
static bool hung_up;                         // the terminal is gone: write nothing
static int sig_pipe[2] = {-1, -1};
// Where keys are read and the screen is written: standard input and output,
// or the controlling terminal for whichever of them is not a terminal.
static int tty_in = 0, tty_out = 1;
static std::vector<host_cell> shown;         // what the terminal shows
static int shown_cols, shown_rows;
static bool shown_valid;
static int color_mode;                       // 3 true colour, 2 256 colours, 1 16 colours
static std::string pending_title;
static bool title_pending;
static bool title_ever_set;                  // the editor has given the window a title
static volatile sig_atomic_t title_pushed;   // the terminal's own title is saved on its stack
static const char TITLE_PUSH_SEQ[] = "\033[22;0t";
static const char TITLE_POP_SEQ[] = "\033[23;0t";
// What the terminal itself is known to hold between flushes: where its
// cursor stands (-1: unknown), whether it shows it, the cursor shape sent
// last (-1: none) and the colours and attributes in force.
static int term_row = -1, term_col = -1;
static bool term_cursor_on;
static int term_shape = -1;
static bool term_look_known;
static host_cell term_look;
static std::string inbuf;
static int key_code_wait = 1000;             // ms for the rest of a key code; -1: no limit
// ms that the bytes sent together with an ESC may come later than it: a
// terminal writes a key's code at once, a person takes longer for two keys
static const int ESC_REST_WAIT = 25;
static int rung_beeps;                       // host_s.beeps when the bell last rang

// How long the rest of a key's code is waited for once its start came.
void host_set_key_code_wait(int ms) { key_code_wait = ms; }

static void host_term_flush(void);

static void raw_write(const char *s, size_t n)
{
    while (n > 0) {
        ssize_t w = write(tty_out, s, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        s += w;
        n -= static_cast<size_t>(w);
    }
}

// Whether the editor's process group is the terminal's foreground one
// (async-signal-safe): only then may it change the terminal's modes, which
// from the background would stop it (SIGTTOU). A terminal without job
// control (not the controlling one) is always the editor's.
static bool in_foreground(void)
{
    pid_t fg = tcgetpgrp(tty_in);
    return fg < 0 || fg == getpgrp();
}

// Sets the terminal's modes (async-signal-safe). A signal that cuts the
// call short does not leave the old modes in force: a continue after a
// stop, above all, which comes as the call waits to be allowed.
static void set_modes(int when, const struct termios *tio)
{
    while (tcsetattr(tty_in, when, tio) != 0 && errno == EINTR) {
    }
}

// Leaves raw mode and the alternate screen (async-signal-safe). Input not
// read yet is dropped, unless keep_input: a stop keeps it for later.
static void term_leave(bool keep_input = false)
{
    if (!term_active) return;
    term_active = 0;
    // the terminal gets back the title it had before the editor's
    if (title_pushed && !hung_up) raw_write(TITLE_POP_SEQ, sizeof TITLE_POP_SEQ - 1);
    title_pushed = 0;
    if (!hung_up) raw_write(LEAVE_SEQ, sizeof LEAVE_SEQ - 1);
    screen_taken = 0;
    set_modes(keep_input ? TCSADRAIN : TCSAFLUSH, &saved_tio);
}

// Takes the terminal: raw mode and the alternate screen
// (async-signal-safe). In the background it is only wanted, and taken
// when a continue finds the editor in the foreground (handle_notes).
static void term_enter(void)
{
    if (term_active) return;
    if (!in_foreground()) {
        want_terminal = 1;
        return;
    }
    want_terminal = 0;
    // Keys typed before the editor was ready stay in the input queue.
    set_modes(TCSADRAIN, &raw_tio);
    if (screen_taken)
        raw_write(REENTER_SEQ, sizeof REENTER_SEQ - 1);
    else
        raw_write(ENTER_SEQ, sizeof ENTER_SEQ - 1);
    screen_taken = 1;
    term_active = 1;
    // the enter sequence hides the cursor and clears the screen
    term_row = term_col = -1;
    term_cursor_on = false;
    term_shape = -1;
    term_look_known = false;
    // back from a shell or a suspension: the editor's title again
    if (title_ever_set) title_pending = true;
}

static void notify(char c)
{
    if (sig_pipe[1] >= 0) {
        ssize_t r = write(sig_pipe[1], &c, 1);
        (void)r;
    }
}

static void on_signal(int sig)
{
    int e = errno;
    notify(sig == SIGWINCH ? 'W' : 'C');
    // (a shell command waited for is continued with the editor)
    if (sig == SIGCONT) host_note_continued();
    errno = e;
}

// Gives the terminal back as the person had it, whatever the editor was
// doing with it (async-signal-safe): before a crash, and before a second
// deadly signal ends the program.
static void term_restore_now(void)
{
    term_leave();
    if (keys_mode) {
        keys_mode = 0;
        set_modes(TCSANOW, &saved_tio);
    }
}

static void on_crash(int sig)
{
    term_restore_now();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Stops the program with the terminal restored; on continuing takes the
// terminal back (once in the foreground) and asks for a full repaint. The
// stop goes to the editor's whole process group, as CTRL-Z typed to a
// terminal in its usual mode does: a shell command the editor waits for,
// and a program that started the editor and waits for it, stop with it,
// so that the shell sees the job stopped and gets the terminal back.
static void stop_now(void)
{
    bool was = term_active || want_terminal;
    // the rest of a key code may be on its way
    term_leave(true);
    struct sigaction dfl{}, old{};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &dfl, &old);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &old, nullptr);
    // Continued to end (a deadly signal came while stopped, as "kill %1"
    // sends it with SIGCONT): the editor may stand in the background now,
    // where taking the terminal would stop it again. It stays the shell's.
    // Continued in the background ("bg"), it is taken at the "fg".
    if (was && !host_deadly_signal()) term_enter();
    notify('C');
}

static void on_tstp(int)
{
    int e = errno;
    stop_now();
    errno = e;
}

static void restore_at_exit(void)
{
    term_leave();
    host_show_exit_message();
}

static void host_term_size(int *cols, int *rows)
{
    struct winsize ws;
    if (ioctl(tty_out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        *cols = host_clamp(ws.ws_col, 1, HOST_MAX_COLS);
        *rows = host_clamp(ws.ws_row, 1, HOST_MAX_ROWS);
    } else {
        *cols = 80;
        *rows = 24;
    }
}

// Finds the terminal to work on. Standard input and output are used when
// they are a terminal; for one that is not (output sent to a file or a
// pipe, input from a pipe) the controlling terminal is opened, and a
// warning says so. 0, with the reason on standard error, when there is no
// terminal at all.
static int open_terminal(void)
{
    int in_ok = isatty(0), out_ok = isatty(1);
    if (in_ok && out_ok) return 1;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "jub: %s is not a terminal and there is no terminal to use instead\n",
                out_ok ? "standard input" : "standard output");
        return 0;
    }
    if (!in_ok) tty_in = fd;
    if (!out_ok) tty_out = fd;
    // the warning is kept for ":messages" without the line end
    const char *w = !out_ok ? "Jub: Warning: Output is not to a terminal" : "Jub: Warning: Input is not from a terminal";
    host_s.terminal_note = w;
    raw_write(w, strlen(w));
    raw_write("\r\n", 2);
    // a moment to read it before the screen is taken over
    struct timespec pause{1, 0};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    return 1;
}

int host_term_start(void)
{
    if (started) return 1;
    if (!open_terminal()) return 0;
    if (tcgetattr(tty_in, &saved_tio) != 0) {
        fprintf(stderr, "jub: standard input is not a terminal\n");
        return 0;
    }
    raw_tio = saved_tio;
    raw_tio.c_iflag &= ~(tcflag_t)(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw_tio.c_oflag &= ~(tcflag_t)OPOST;
    raw_tio.c_lflag &= ~(tcflag_t)(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw_tio.c_cflag &= ~(tcflag_t)(CSIZE | PARENB);
    raw_tio.c_cflag |= CS8;
    raw_tio.c_cc[VMIN] = 0;
    raw_tio.c_cc[VTIME] = 0;
    if (pipe(sig_pipe) != 0) {
        fprintf(stderr, "jub: cannot make a pipe: %s\n", strerror(errno));
        return 0;
    }
    for (int fd : sig_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    const char *ct = getenv("COLORTERM"), *t = getenv("TERM");
    color_mode = ct && (strstr(ct, "truecolor") || strstr(ct, "24bit")) ? 3 : t && strstr(t, "256") ? 2 : 1;

    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_signal;
    for (int s : {SIGWINCH, SIGCONT}) sigaction(s, &sa, nullptr);
    sa.sa_handler = on_tstp;
    sigaction(SIGTSTP, &sa, nullptr);
    sa.sa_handler = on_crash;
    sa.sa_flags = SA_RESETHAND;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &sa, nullptr);
    // (SIGINT stays an interrupt, the deadly signals end the editor at its
    // next wait, SIGPIPE and SIGXFSZ are ignored: signals.cpp)
    host_signals_on_kill(term_restore_now);
    atexit(restore_at_exit);
    started = true;
    term_enter();
    shown_valid = false;
    return 1;
}

static void host_term_stop(void)
{
    if (!started) return;
    host_term_flush();
    term_leave();
}

// The terminal is lent to a shell command: cooked mode, normal screen,
// with new_row the cursor on a fresh row there.
static void term_release(int new_row)
{
    host_term_flush();
    int was_active = term_active;
    // Keys typed before the command started were typed for the editor:
    // they are taken now and wait for it, not dropped with the input the
    // terminal still holds when raw mode ends.
    if (was_active && !hung_up) {
        struct pollfd fd = {tty_in, POLLIN, 0};
        char buf[4096];
        ssize_t n;
        while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) && (n = read(tty_in, buf, sizeof buf)) > 0)
            inbuf.append(buf, static_cast<size_t>(n));
    }
    term_leave();
    if (was_active && new_row && !hung_up) raw_write("\r\n", 2);
}

// The terminal is taken back and shown again in full.
static void term_reclaim(void)
{
    if (!started) return;
    term_enter();
    shown_valid = false;
    host_term_flush();
}

// The output of a shell command stays until a key is typed. The terminal
// reads keys one by one, unechoed, meanwhile: Enter or Space only ends the
// wait, any other key is kept in the input and starts the next command.
// A signal ends the wait too: SIGINT as a key would, a deadly one for the
// editor to act on.
static int term_wait_return(const char *prompt)
{
    raw_write("\r\n", 2);
    raw_write(prompt, strlen(prompt));
    // a key typed before the command answers the prompt as one typed now
    if (!inbuf.empty()) {
        if (inbuf[0] == '\r' || inbuf[0] == '\n' || inbuf[0] == ' ') inbuf.erase(0, 1);
        return 1;
    }
    struct termios keys = raw_tio;
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    keys_mode = 1;
    set_modes(TCSADRAIN, &keys);
    for (;;) {
        if (host_deadly_signal() || host_take_break()) {
            // what comes next starts on a row of its own
            if (!hung_up) raw_write("\r\n", 2);
            break;
        }
        if (!host_wait_fd(tty_in, -1)) continue;
        char c = 0;
        ssize_t n = read(tty_in, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n == 1 && c != '\r' && c != '\n' && c != ' ')
            inbuf.append(1, c);
        if (n <= 0) hung_up = true;
        break;
    }
    set_modes(TCSADRAIN, &saved_tio);
    keys_mode = 0;
    return 1;
}

// Minimising the main window suspends the program until it is continued.
static int term_minimize(void)
{
    host_term_flush();
    stop_now();
    return 1;
}

// Text put on the clipboard goes to the terminal's clipboard too, as an
// OSC 52 sequence with the text in base64 (lines end in LF, characters in
// UTF-8), sent with the next flush; text beyond the limit is not sent.
static std::string pending_clipboard;
static bool clipboard_pending;

static void term_clipboard_text(const char *text, size_t len)
{
    std::string u;
    for (size_t i = 0; i < len; i++) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '\r' && i + 1 < len && text[i + 1] == '\n') continue;
        if (ch < 0x80) {
            u += static_cast<char>(ch);
            continue;
        }
        char b[4];
        int n = host_cp1252_to_utf8(ch, b);
        u.append(b, static_cast<size_t>(n));
    }
    if (u.size() > HOST_OSC52_MAX_BYTES) return;
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    pending_clipboard.clear();
    for (size_t i = 0; i < u.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(u[i])) << 16;
        if (i + 1 < u.size()) v |= static_cast<uint32_t>(static_cast<unsigned char>(u[i + 1])) << 8;
        if (i + 2 < u.size()) v |= static_cast<unsigned char>(u[i + 2]);
        pending_clipboard += digits[(v >> 18) & 63];
        pending_clipboard += digits[(v >> 12) & 63];
        pending_clipboard += i + 1 < u.size() ? digits[(v >> 6) & 63] : '=';
        pending_clipboard += i + 2 < u.size() ? digits[v & 63] : '=';
    }
    clipboard_pending = true;
}

static void host_term_set_title(const char *title)
{
    pending_title.clear();
    for (const char *p = title; *p; p++) {
        char u[4];
        int n = host_cp1252_to_utf8(static_cast<unsigned char>(*p), u);
        pending_title.append(u, static_cast<size_t>(n));
    }
    title_pending = true;
    title_ever_set = true;
}

// ------------------------------------------------------------------ output

static const unsigned char std16[16][3] = {
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

static int dist(int r1, int g1, int b1, int r2, int g2, int b2)
{
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

static int nearest_256(int r, int g, int b)
{
    static const int lv[6] = {0, 95, 135, 175, 215, 255};
    auto idx = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; i++)
            if (abs(lv[i] - v) < abs(lv[best] - v)) best = i;
        return best;
    };
    int ri = idx(r), gi = idx(g), bi = idx(b);
    int cube = 16 + 36 * ri + 6 * gi + bi;
    int cd = dist(r, g, b, lv[ri], lv[gi], lv[bi]);
    int grey = (r + g + b) / 3;
    int gidx = grey < 8 ? 0 : grey > 238 ? 23 : (grey - 8) / 10;
    int gv = 8 + 10 * gidx;
    return dist(r, g, b, gv, gv, gv) < cd ? 232 + gidx : cube;
}

static int nearest_16(int r, int g, int b)
{
    int best = 0;
    for (int i = 1; i < 16; i++)
        if (dist(r, g, b, std16[i][0], std16[i][1], std16[i][2]) <
            dist(r, g, b, std16[best][0], std16[best][1], std16[best][2]))
            best = i;
    return best;
}

static void color_sgr(std::string &out, host_color c, bool bg)
{
    int r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
    char buf[32];
    if (color_mode == 3) snprintf(buf, sizeof buf, ";%d;2;%d;%d;%d", bg ? 48 : 38, r, g, b);
    else if (color_mode == 2) snprintf(buf, sizeof buf, ";%d;5;%d", bg ? 48 : 38, nearest_256(r, g, b));
    else {
        int i = nearest_16(r, g, b);
        snprintf(buf, sizeof buf, ";%d", (i < 8 ? (bg ? 40 : 30) : (bg ? 100 : 90)) + (i & 7));
    }
    out += buf;
}

// The cell's colours are final (inverse is already in them); bold, italic
// and underline come from its bits.
static void cell_sgr(std::string &out, const host_cell &c)
{
    out += "\033[0";
    if (c.bits & 0x02) out += ";1";
    if (c.bits & 0x04) out += ";3";
    if (c.bits & (0x08 | 0x10)) out += ";4";
    color_sgr(out, c.fg, false);
    color_sgr(out, c.bg, true);
    out += "m";
}

static bool same_look(const host_cell &a, const host_cell &b)
{
    return a.bits == b.bits && a.fg == b.fg && a.bg == b.bg;
}

// Whether a cell drawn with look shows the same as cell: a blank shows
// only its background and underline.
static bool shows_alike(const host_cell &look, const host_cell &cell)
{
    if (same_look(look, cell)) return true;
    return cell.ch == ' ' && look.bg == cell.bg && !((look.bits | cell.bits) & (0x08 | 0x10));
}

// Up to this many unchanged cells are written again rather than jumped
// over: a cursor move takes at least six bytes.
static const int TERM_REWRITE_GAP = 4;

// Moves the terminal's cursor to a cell (from 0); a short stretch of
// unchanged cells to its right is written again instead.
static void term_move(std::string &out, int r, int c)
{
    if (r == term_row && c == term_col) return;
    if (r == term_row && term_col >= 0 && c > term_col && c - term_col <= TERM_REWRITE_GAP && term_look_known) {
        const host_cell *gap = &shown[static_cast<size_t>(r) * host_s.cols + term_col];
        int n = c - term_col, k = 0;
        while (k < n && gap[k].ch >= 32 && gap[k].ch < 127 && shows_alike(term_look, gap[k])) k++;
        if (k == n) {
            for (k = 0; k < n; k++) out += static_cast<char>(gap[k].ch);
            term_col = c;
            return;
        }
    }
    char buf[32];
    snprintf(buf, sizeof buf, "\033[%d;%dH", r + 1, c + 1);
    out += buf;
    term_row = r;
    term_col = c;
}

static void host_term_flush(void)
{
    if (!term_active || hung_up) return;
    std::string out;
    if (host_s.beeps != rung_beeps) {
        out += "\007";
        rung_beeps = host_s.beeps;
    }
    if (clipboard_pending) {
        out += "\033]52;c;" + pending_clipboard + "\007";
        pending_clipboard.clear();
        clipboard_pending = false;
    }
    if (title_pending) {
        std::string t;
        for (char ch : pending_title)
            if (static_cast<unsigned char>(ch) >= 32 && ch != 127) t += ch;
        if (!title_pushed) {
            out += TITLE_PUSH_SEQ;
            title_pushed = 1;
        }
        out += "\033]2;" + t + "\007";
        title_pending = false;
    }
    bool full = !shown_valid || shown_cols != host_s.cols || shown_rows != host_s.rows;
    if (full) {
        shown.assign(static_cast<size_t>(host_s.cols) * host_s.rows, host_cell{0, 0xFF, 0, 0, 0});
        shown_cols = host_s.cols;
        shown_rows = host_s.rows;
        shown_valid = true;
        out += "\033[0m\033[H\033[2J";
        term_row = term_col = 0;
        term_look_known = false;
    }
    // a tooltip lies over the grid; where it goes, the grid shows again
    std::string tip;
    int tip_col = 0, tip_row = -1;
    if (!host_tooltip(&tip, &tip_col, &tip_row)) tip_row = -1;
    for (int r = 0; r < host_s.rows; r++)
        for (int c = 0; c < host_s.cols; c++) {
            host_cell want = host_s.grid[static_cast<size_t>(r) * host_s.cols + c];
            if (r == tip_row && c >= tip_col && c < tip_col + static_cast<int>(tip.size()))
                want = host_cell{static_cast<unsigned char>(tip[static_cast<size_t>(c - tip_col)]), 0, 0,
                                 host_rgb(0, 0, 0), host_rgb(255, 255, 225)};
            host_cell &has = shown[static_cast<size_t>(r) * host_s.cols + c];
            if (want.ch == has.ch && shows_alike(want, has)) continue;
            // the last column of the last row is written too: the cursor
            // does not move on past it with automatic margins
            term_move(out, r, c);
            if (!term_look_known || !same_look(term_look, want)) {
                cell_sgr(out, want);
                term_look = want;
                term_look_known = true;
            }
            char u[4];
            int n = host_cp1252_to_utf8(want.ch, u);
            out.append(u, static_cast<size_t>(n));
            has = want;
            term_row = r;
            // after the last column the terminal waits to wrap: its place
            // is not known until the next move
            term_col = c + 1 < host_s.cols ? c + 1 : -1;
        }
    // the text cursor: moved, shaped, shown or hidden only where that changed
    host_win *cw = host_win_get(host_s.text_window);
    int crow = -1, ccol = -1;
    if (cw && host_s.caret_row >= 0) {
        host_rect sc = host_win_screen_client(cw);
        crow = sc.top / HOST_CELL_H + host_s.caret_row;
        ccol = sc.left / HOST_CELL_W + host_s.caret_col;
        if (crow < 0 || ccol < 0 || crow >= host_s.rows || ccol >= host_s.cols) crow = ccol = -1;
    }
    int cshape = host_s.caret_shape >= 0 && host_s.caret_shape <= 3 ? host_s.caret_shape : 0;
    if (crow >= 0) {
        char buf[48];
        term_move(out, crow, ccol);
        if (cshape != term_shape) {
            // block, underline or bar, steady
            static const char *const styles[] = {"2", "4", "6", "2"};
            snprintf(buf, sizeof buf, "\033[%s q", styles[cshape]);
            out += buf;
            term_shape = cshape;
        }
        if (!term_cursor_on) {
            out += "\033[?25h";
            term_cursor_on = true;
        }
    } else if (term_cursor_on && !host_s.flushing_busy) {
        // a cursor taken off only while the editor draws stays on
        out += "\033[?25l";
        term_cursor_on = false;
    }
    if (out.empty()) return;
    host_s.stats.terminal_bytes += out.size();
    raw_write(out.data(), out.size());
}

// ------------------------------------------------------------------- input

static bool in_paste;
static bool paste_after_cr;
static bool overlay_waiting;   // a dialog or menu waits: the mouse is only theirs
// Buttons (HOST_MK_ bits) whose press a dialog or menu took and whose
// release has not come yet: it is dropped when it comes, as the release
// of a click that closed the overlay must not reach the editor.
static int overlay_release_drop;

// Modifiers of the key table (0x02 Shift, 0x04 Ctrl, 0x08 Alt) as the
// host's (1 Shift, 2 Ctrl, 4 Alt).
static int host_mods(int m)
{
    return ((m & TERM_KEY_SHIFT) ? 1 : 0) | ((m & TERM_KEY_CTRL) ? 2 : 0) | ((m & TERM_KEY_ALT) ? 4 : 0);
}

// Hands one decoded terminal event to the windows.
static void deliver(const term_key_event_rec &ev)
{
    switch (ev.kind) {
    case TERM_KEY_VK:
        host_post_key(host_key_event{static_cast<unsigned>(ev.vk), host_mods(ev.mods), -1});
        break;
    case TERM_KEY_CHAR:
    case TERM_KEY_ALT_CHAR:
        if (in_paste) {
            // pasted text is typed; a line break is one CR
            if (ev.ch == 10 && paste_after_cr) {
                paste_after_cr = false;
                break;
            }
            paste_after_cr = ev.ch == 13;
            host_post_char(ev.ch == 10 ? 13 : ev.ch);
        } else {
            host_key_event k;
            host_char_to_key(ev.ch, &k);
            k.mods |= host_mods(ev.mods);
            host_post_key(k);
        }
        break;
    case TERM_KEY_BELL:
        host_beep();
        break;
    case TERM_KEY_MOUSE: {
        // a report may name any cell: it is taken at the screen's edge
        int col = host_clamp(ev.col, 0, host_s.cols - 1), row = host_clamp(ev.row, 0, host_s.rows - 1);
        host_point pt{col * HOST_CELL_W + HOST_CELL_W / 2, row * HOST_CELL_H + HOST_CELL_H / 2};
        int mods = host_mods(ev.mods);
        int button = ev.button == 1 ? 2 : ev.button == 2 ? 1 : 0;
        int bit = button == 1 ? HOST_MK_RBUTTON : button == 2 ? HOST_MK_MBUTTON : HOST_MK_LBUTTON;
        if (ev.action == TERM_MOUSE_PRESS) {
            overlay_release_drop = 0;
        } else if (ev.action == TERM_MOUSE_RELEASE && (overlay_release_drop & bit)) {
            overlay_release_drop &= ~bit;
            host_s.buttons_down &= ~bit;
            break;
        }
        if (overlay_waiting) {
            // A dialog or menu drawn on top takes the presses itself: the
            // toolbar, scroll bars or menu bar under it must not act on
            // them. Everything else of the mouse waits for nobody.
            if (ev.action == TERM_MOUSE_PRESS && button != 2) {
                host_s.pointer = pt;
                host_post(host_s.main_window, button == 1 ? HOST_WM_RBUTTONDOWN : HOST_WM_LBUTTONDOWN, 0,
                          0, mods, -1);
            }
            break;
        }
        switch (ev.action) {
        case TERM_MOUSE_PRESS: host_mouse_event(HOST_MOUSE_PRESS, button, pt, mods); break;
        case TERM_MOUSE_RELEASE: host_mouse_event(HOST_MOUSE_RELEASE, button, pt, mods); break;
        case TERM_MOUSE_DRAG: host_mouse_event(HOST_MOUSE_DRAG, button, pt, mods); break;
        case TERM_MOUSE_WHEEL_UP: host_mouse_event(HOST_MOUSE_WHEEL, 1, pt, mods); break;
        case TERM_MOUSE_WHEEL_DOWN: host_mouse_event(HOST_MOUSE_WHEEL, 0, pt, mods); break;
        case TERM_MOUSE_MOVE: host_mouse_event(HOST_MOUSE_MOVE, 0, pt, mods); break;
        default: break;
        }
        break;
    }
    // A paste goes to the editor between two keys of its own, which make
    // the editor take the text literally (see the typeahead).
    case TERM_KEY_PASTE_START:
        if (!in_paste) host_post_key(host_key_event{HOST_VK_PASTE_START, 0, -1});
        in_paste = true;
        paste_after_cr = false;
        break;
    case TERM_KEY_PASTE_END:
        if (in_paste) host_post_key(host_key_event{HOST_VK_PASTE_END, 0, -1});
        in_paste = false;
        break;
    case TERM_KEY_FOCUS_IN:
    case TERM_KEY_FOCUS_OUT:
        if (host_s.main_window)
            host_post_message(host_s.main_window, ev.kind == TERM_KEY_FOCUS_IN ? HOST_WM_SETFOCUS : HOST_WM_KILLFOCUS, 0, 0);
        break;
    default:
        break;
    }
}

// The bytes that end a paste.
static const char PASTE_END_SEQ[] = "\033[201~";

// Takes the first bytes of a paste from the input: every byte is text (an
// ESC, a control byte and a CTRL-C too, characters in UTF-8 as typed ones)
// until the paste's end. Returns the bytes taken, 0 when more must be read
// first (the start of the end or of a character).
static size_t paste_take(bool final)
{
    term_key_event_rec ev;
    memset(&ev, 0, sizeof ev);
    unsigned char c = static_cast<unsigned char>(inbuf[0]);
    if (c == 27) {
        size_t n = std::min(inbuf.size(), sizeof PASTE_END_SEQ - 1);
        if (inbuf.compare(0, n, PASTE_END_SEQ, n) == 0) {
            if (n == sizeof PASTE_END_SEQ - 1) {
                ev.kind = TERM_KEY_PASTE_END;
                deliver(ev);
                return n;
            }
            if (!final) return 0;
        }
    }
    if (c < 0x80) {
        ev.kind = TERM_KEY_CHAR;
        ev.ch = c;
        deliver(ev);
        return 1;
    }
    int used = term_keys_decode(reinterpret_cast<const unsigned char *>(inbuf.data()), static_cast<int>(inbuf.size()), final ? 1 : 0, &ev);
    if (used <= 0) return 0;
    deliver(ev);
    return static_cast<size_t>(used);
}

// Turns the bytes read into events. With final set no more bytes came in
// time: what waits is taken as it is.
static void parse_input(bool final)
{
    // Alt and a letter as terminals send it by default, ESC before the
    // letter, opens the menu of that mnemonic when the two bytes come
    // alone and together (see host_term_wait); otherwise they stay Escape
    // and the letter typed after it.
    if (!in_paste && inbuf.size() == 2 && inbuf[0] == 27 && isalnum(static_cast<unsigned char>(inbuf[1]))
        && !overlay_waiting && host_menu_bar_has_mnemonic(static_cast<unsigned char>(inbuf[1]))) {
        term_key_event_rec ev;
        memset(&ev, 0, sizeof ev);
        ev.kind = TERM_KEY_ALT_CHAR;
        ev.ch = static_cast<unsigned char>(inbuf[1]);
        ev.mods = TERM_KEY_ALT;
        inbuf.clear();
        deliver(ev);
        return;
    }
    while (!inbuf.empty()) {
        if (in_paste) {
            size_t used = paste_take(final);
            if (used == 0) break;
            inbuf.erase(0, used);
            continue;
        }
        term_key_event_rec ev;
        memset(&ev, 0, sizeof ev);
        int used = term_keys_decode(reinterpret_cast<const unsigned char *>(inbuf.data()), static_cast<int>(inbuf.size()), final ? 1 : 0, &ev);
        if (used <= 0) break;
        deliver(ev);
        inbuf.erase(0, static_cast<size_t>(used));
    }
}

// Bytes read that are not a whole key yet (the start of a key code, of a
// paste's end or of a character) wait in inbuf for their rest until
// code_due (term_clock; UINT64_MAX: no limit): a slow line may split a
// code between two reads, and a signal may come between them.
static bool code_pending;
static uint64_t code_due;

static uint64_t term_clock(void);

// The rest of the unfinished code in inbuf is waited for from now on:
// 'ttimeoutlen', a lone ESC only for the bytes sent with it.
static void code_wait_restart(void)
{
    code_pending = !inbuf.empty();
    if (!code_pending) return;
    int wait = key_code_wait;
    if (!in_paste && inbuf.size() == 1 && inbuf[0] == 27 && (wait < 0 || wait > ESC_REST_WAIT))
        wait = ESC_REST_WAIT;
    code_due = wait < 0 ? UINT64_MAX : term_clock() + static_cast<uint64_t>(wait);
}

// How often the editor, continued in the background, looks whether it
// stands in the foreground: "fg" sends no signal to a job that runs.
static const int FOREGROUND_POLL_MS = 100;

// Takes the terminal after a continue, and when the editor waiting in the
// background finds itself in the foreground: its modes and screen were
// the shell's meanwhile, also after a stop the editor did not see
// (SIGSTOP). In the background it stays the shell's.
static void term_continued(void)
{
    term_active = 0;
    term_enter();
}

// Counts the times the host's own parts were drawn again over the grid
// (after a continue or a resize note): an open dialog or menu, which lies
// on top of them, draws itself again.
static unsigned chrome_redrawn;

static void handle_notes(void)
{
    char c;
    bool resized = false, continued = false;
    while (read(sig_pipe[0], &c, 1) == 1) {
        if (c == 'W') resized = true;
        if (c == 'C') continued = true;
    }
    bool came_to_front = want_terminal && in_foreground();
    // (the terminal is not taken back only to end the editor)
    if ((continued || came_to_front) && started && !host_deadly_signal()) term_continued();
    if (resized || continued || came_to_front) {
        // the terminal may have changed its size meanwhile
        int cols, rows;
        host_term_size(&cols, &rows);
        host_set_screen_cells(cols, rows);
        shown_valid = false;
        chrome_redrawn++;
        // the time stopped does not count against a half-read code
        if (continued && code_pending) code_wait_restart();
    }
}

// Waits at most timeout milliseconds (-1: no limit; 0: only looks) for
// input or a signal and posts what came. A signal ends the wait but not a
// half-read code: its rest is waited for in the next calls, until its time
// is up. A poll (timeout 0) reads nothing while such a code waits for its
// rest, so that an interrupt taken meanwhile drops what came before the
// interrupt, never a code that is still coming. A SIGINT that came is
// posted as the CTRL-C interrupt key in the order of what was read.
static void host_term_wait(int timeout)
{
    // a key kept from the Enter prompt is taken without waiting
    if (!inbuf.empty() && !code_pending) {
        parse_input(false);
        code_wait_restart();
        timeout = 0;
    }
    // (in the background the terminal's keys are the shell's)
    bool look = !hung_up && !want_terminal;
    int wait = timeout;
    if (code_pending) {
        uint64_t now = term_clock();
        if (now >= code_due) {
            wait = 0;
        } else if (timeout == 0) {
            look = false;
        } else {
            uint64_t rest = code_due - now;
            if (timeout < 0 || rest < static_cast<uint64_t>(timeout))
                wait = static_cast<int>(std::min<uint64_t>(rest, INT_MAX));
        }
    }
    // waiting in the background, it looks now and then whether "fg" came
    if (want_terminal && (wait < 0 || wait > FOREGROUND_POLL_MS)) wait = FOREGROUND_POLL_MS;
    // A signal that came before the wait ends it at once: a deadly one
    // (the end of the session is posted for it once) and SIGINT, unless a
    // dialog or menu waits: it closes for it and leaves it to the editor.
    if (host_end_session_on_signal() || (!overlay_waiting && host_break_pending())) wait = 0;
    struct pollfd fds[3] = {{look ? tty_in : -1, POLLIN, 0}, {sig_pipe[0], POLLIN, 0}, {host_signal_fd(), POLLIN, 0}};
    bool grew = false;
    int ready = poll(fds, 3, wait);
    if (ready > 0 && (fds[2].revents & POLLIN)) host_signal_drain();
    if (ready > 0 && look && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buf[4096];
        ssize_t n = read(tty_in, buf, sizeof buf);
        if (n > 0) {
            inbuf.append(buf, static_cast<size_t>(n));
            grew = true;
        } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            if (fds[0].revents & (POLLHUP | POLLERR) || n < 0) {
                hung_up = true;
                host_end_session();
            }
        }
    }
    handle_notes();
    host_end_session_on_signal();
    // (a dialog or menu waiting closes for an interrupt and leaves it here)
    if (!overlay_waiting && host_take_break())
        host_post_key(host_key_event{HOST_VK_CANCEL, 0, -1});
    if (grew) {
        parse_input(false);
        code_wait_restart();
    }
    if (code_pending && (hung_up || term_clock() >= code_due)) {
        // no more came in time: what waits is taken as it is
        parse_input(true);
        code_pending = false;
    }
}

// ------------------------------------------------------ modal overlays


static void overlay_text(int col, int row, const std::string &s, host_color fg, host_color bg)
{
    for (size_t i = 0; i < s.size(); i++) host_put_cell(col + static_cast<int>(i), row, static_cast<unsigned char>(s[i]), fg, bg, 0);
}

// Takes the next input event for an overlay: a key (vk, character) or a
// press at a screen cell. False when the session ends meanwhile.
struct overlay_event {
    unsigned vk;
    int ch;
    int click_col, click_row;   // -1 when it is not a press
    bool resized;               // the screen changed its size or was drawn over: draw again
    bool pasted;                // the character is pasted text: it chooses nothing
};

static bool next_overlay_event(overlay_event *ev)
{
    int cols = host_s.cols, rows = host_s.rows;
    unsigned redrawn = chrome_redrawn;
    ev->resized = false;
    ev->pasted = false;
    host_s.tip_toolbar = 0;   // no tooltip over a dialog or menu
    for (;;) {
        // CTRL-C typed or SIGINT closes it as Esc does; the interrupt
        // stays for the editor (each level of a menu closes in turn)
        if (host_break_pending()) {
            ev->vk = HOST_VK_ESCAPE;
            ev->ch = 27;
            ev->click_col = ev->click_row = -1;
            return true;
        }
        if (host_s.cols != cols || host_s.rows != rows || chrome_redrawn != redrawn) {
            ev->vk = 0;
            ev->ch = -1;
            ev->click_col = ev->click_row = -1;
            ev->resized = true;
            return true;
        }
        for (auto it = host_s.queue.begin(); it != host_s.queue.end(); ++it) {
            unsigned m = it->message;
            // The start and the end of a paste stay for the editor, which
            // may have taken the start already: it reads a paste up to its
            // end key. The text between them is the overlay's (dropped).
            if (m == HOST_WM_KEYDOWN && (it->wparam == HOST_VK_PASTE_START || it->wparam == HOST_VK_PASTE_END))
                continue;
            if (m == HOST_WM_KEYDOWN || m == HOST_WM_SYSKEYDOWN) {
                if (it->wparam == HOST_VK_CANCEL || it->translated == 3) {
                    host_s.queue.erase(it);
                    host_post_break();
                    break;   // taken at the top of the loop
                }
                ev->vk = static_cast<unsigned>(it->wparam);
                ev->ch = it->translated;
                ev->click_col = ev->click_row = -1;
                host_s.queue.erase(it);
                return true;
            }
            if (m == HOST_WM_CHAR) {
                // typed keys come as key-downs: characters only from a paste
                ev->vk = 0;
                ev->ch = static_cast<int>(it->wparam);
                ev->pasted = true;
                ev->click_col = ev->click_row = -1;
                host_s.queue.erase(it);
                return true;
            }
            if (m == HOST_WM_LBUTTONDOWN || m == HOST_WM_RBUTTONDOWN) {
                ev->vk = 0;
                ev->ch = -1;
                ev->click_col = it->pt.x / HOST_CELL_W;
                ev->click_row = it->pt.y / HOST_CELL_H;
                // the press is the overlay's, and so is its release: taken
                // from the queue when it came in the same read, else
                // dropped when it comes
                unsigned up = m == HOST_WM_LBUTTONDOWN ? HOST_WM_LBUTTONUP : HOST_WM_RBUTTONUP;
                int bit = m == HOST_WM_LBUTTONDOWN ? HOST_MK_LBUTTON : HOST_MK_RBUTTON;
                size_t at = static_cast<size_t>(it - host_s.queue.begin());
                auto rel = std::find_if(it + 1, host_s.queue.end(), [up](const host_msg &q) { return q.message == up; });
                if (rel != host_s.queue.end())
                    host_s.queue.erase(rel);
                else
                    overlay_release_drop |= bit;
                host_s.buttons_down &= ~bit;
                host_s.queue.erase(host_s.queue.begin() + static_cast<std::ptrdiff_t>(at));
                return true;
            }
            if (m == HOST_WM_ENDSESSION) return false;
        }
        if (host_break_pending()) continue;
        // other events wait until the overlay is gone
        if (hung_up) return false;
        host_term_flush();
        overlay_waiting = true;
        host_term_wait(-1);
        overlay_waiting = false;
    }
}

// Draws a box of text lines centred (or at a cell), returns its corner.
static void draw_box(int col, int row, int w, const std::vector<std::string> &lines, int highlight)
{
    const host_color fg = host_rgb(0, 0, 0), bg = host_rgb(192, 192, 192), hi = host_rgb(0, 0, 128);
    for (size_t i = 0; i < lines.size(); i++) {
        std::string l = lines[i];
        l.resize(static_cast<size_t>(w), ' ');
        bool h = static_cast<int>(i) == highlight;
        overlay_text(col, row + static_cast<int>(i), l, h ? host_rgb(255, 255, 255) : fg, h ? hi : bg);
    }
}

// What a dialog box shows, laid out for a screen width: the title, the
// message in lines that fit, the buttons.
struct dialog_layout {
    std::vector<std::string> lines;
    std::vector<int> buttons;          // item indexes
    std::vector<std::string> labels;
    std::vector<int> button_row, button_x;   // where each button goes in the rows of buttons
    int button_rows = 1;
    int edit = -1;                     // the item index of the edit field
};

// Cuts a message line into pieces of at most width bytes, at a blank when
// there is one.
static void wrap_line(const std::string &t, size_t width, std::vector<std::string> *out)
{
    size_t a = 0;
    do {
        size_t n = t.size() - a;
        if (n > width) {
            n = width;
            size_t sp = t.rfind(' ', a + width);
            if (sp != std::string::npos && sp > a) n = sp - a;
        }
        out->push_back(" " + t.substr(a, n));
        a += n;
        while (a < t.size() && n < t.size() && t[a] == ' ') a++;
    } while (a < t.size());
}

static void dialog_layout_build(const host_dialog *dlg, dialog_layout *lay)
{
    // one blank before each line and one after the widest
    size_t width = static_cast<size_t>(std::max(host_s.cols - 2, 1));
    lay->lines.push_back(std::string(" ") + (dlg->title ? dlg->title : ""));
    for (int i = 0; i < dlg->item_count; i++) {
        const host_dialog_item &it = dlg->items[i];
        if (it.kind == HOST_DLG_STATIC) {
            std::string t = it.text ? it.text : "";
            size_t a = 0, b;
            while ((b = t.find('\n', a)) != std::string::npos) {
                wrap_line(t.substr(a, b - a), width, &lay->lines);
                a = b + 1;
            }
            wrap_line(t.substr(a), width, &lay->lines);
        } else if (it.kind == HOST_DLG_EDIT) {
            lay->edit = i;
        } else if (it.kind == HOST_DLG_BUTTON) {
            lay->buttons.push_back(i);
            lay->labels.push_back(host_menu_text(it.text ? it.text : ""));
        }
    }
    // the buttons fill rows that fit the screen (or stand one to a row when
    // the dialog asks for a column): each is its label and three cells for
    // the brackets and a blank
    int x = 0;
    for (const std::string &label : lay->labels) {
        int bw = static_cast<int>(label.size()) + 3;
        if (x > 0 && (dlg->vertical || x + bw > static_cast<int>(width) + 1)) {
            ++lay->button_rows;
            x = 0;
        }
        lay->button_row.push_back(lay->button_rows - 1);
        lay->button_x.push_back(x);
        x += bw;
    }
}

// The title, the message lines, the edit field and the buttons' row.
static int host_term_dialog_rows(const host_dialog *dlg)
{
    dialog_layout lay;
    dialog_layout_build(dlg, &lay);
    return static_cast<int>(lay.lines.size()) + (lay.edit >= 0 ? 1 : 0) + lay.button_rows;
}

// After a resize under an overlay: the old picture at the new size, then
// the host's own parts at their new places (menu bar, toolbar, scroll
// bars) and what the editor paints again from its own screen image.
static void overlay_background_again(std::vector<host_cell> *saved, int old_cols, int old_rows)
{
    std::vector<host_cell> g(static_cast<size_t>(host_s.cols) * host_s.rows, host_cell{' ', 0, 0, 0, host_rgb(255, 255, 255)});
    for (int r = 0; r < host_s.rows && r < old_rows; r++)
        for (int c = 0; c < host_s.cols && c < old_cols; c++)
            g[static_cast<size_t>(r) * host_s.cols + c] = (*saved)[static_cast<size_t>(r) * old_cols + c];
    host_s.grid = g;
    host_draw_chrome();
    for (host_hwnd h : {host_s.main_window, host_s.text_window}) {
        if (!h) continue;
        host_invalidate(h, nullptr);
        host_update_window(h);
    }
    *saved = host_s.grid;
}

static int host_term_dialog(const host_dialog *dlg, int default_id)
{
    std::string text;
    bool has_edit = false;
    for (int i = 0; i < dlg->item_count; i++)
        if (dlg->items[i].kind == HOST_DLG_EDIT) {
            text = dlg->items[i].text ? dlg->items[i].text : "";
            has_edit = true;
        }
    int sel = 0;
    {
        dialog_layout first;
        dialog_layout_build(dlg, &first);
        for (size_t k = 0; k < first.buttons.size(); k++)
            if (dlg->items[first.buttons[k]].id == default_id) sel = static_cast<int>(k);
    }
    std::vector<host_cell> saved = host_s.grid;
    int saved_cols = host_s.cols, saved_rows = host_s.rows;
    int result = -2;
    for (;;) {
        if (host_s.cols != saved_cols || host_s.rows != saved_rows) {
            overlay_background_again(&saved, saved_cols, saved_rows);
            saved_cols = host_s.cols;
            saved_rows = host_s.rows;
        }
        dialog_layout lay;
        dialog_layout_build(dlg, &lay);
        std::vector<int> &buttons = lay.buttons;
        std::vector<std::string> &labels = lay.labels;
        std::vector<std::string> l = lay.lines;
        if (lay.edit >= 0) l.push_back(" > " + text + "_");
        size_t first_button_line = l.size();
        l.resize(l.size() + static_cast<size_t>(lay.button_rows));
        for (size_t k = 0; k < buttons.size(); k++)
            l[first_button_line + static_cast<size_t>(lay.button_row[k])] +=
                (static_cast<int>(k) == sel ? " [" : "  ") + labels[k] + (static_cast<int>(k) == sel ? "]" : " ");
        size_t w = 0;
        for (auto &x : l) w = std::max(w, x.size() + 1);
        if (static_cast<int>(w) > host_s.cols) w = static_cast<size_t>(host_s.cols);
        int col = (host_s.cols - static_cast<int>(w)) / 2;
        int top = (host_s.rows - static_cast<int>(l.size())) / 2;
        if (dlg->top_row >= 0) {
            host_win *tw = host_win_get(host_s.text_window);
            int base = tw ? host_win_screen_client(tw).top / HOST_CELL_H : 0;
            top = std::min(base + dlg->top_row, host_s.rows - static_cast<int>(l.size()));
        }
        if (top < 0) top = 0;
        host_s.grid = saved;
        draw_box(col, top, static_cast<int>(w), l, -1);
        overlay_event ev;
        if (!next_overlay_event(&ev)) break;
        if (ev.resized) continue;
        if (ev.click_row >= 0) {
            for (size_t k = 0; k < buttons.size(); k++) {
                int x = col + lay.button_x[k], bw = static_cast<int>(labels[k].size()) + 3;
                if (ev.click_row == top + static_cast<int>(first_button_line) + lay.button_row[k]
                    && ev.click_col >= x && ev.click_col < x + bw)
                    result = dlg->items[buttons[k]].id;
            }
            if (result != -2) break;
            continue;
        }
        if (ev.vk == HOST_VK_RETURN) {
            if (!buttons.empty()) result = dlg->items[buttons[static_cast<size_t>(sel)]].id;
            break;
        }
        if (ev.vk == HOST_VK_ESCAPE) break;
        if (ev.vk == HOST_VK_LEFT || ev.vk == HOST_VK_UP) sel = sel > 0 ? sel - 1 : sel;
        else if (ev.vk == HOST_VK_RIGHT || ev.vk == HOST_VK_DOWN || ev.vk == HOST_VK_TAB)
            sel = sel + 1 < static_cast<int>(buttons.size()) ? sel + 1 : sel;
        else if (lay.edit >= 0 && ev.vk == HOST_VK_BACK) {
            if (!text.empty()) text.pop_back();
        } else if (ev.ch >= 32) {
            if (lay.edit >= 0) text += static_cast<char>(ev.ch);
            else if (!ev.pasted)
                for (size_t k = 0; k < buttons.size(); k++) {
                    const char *t = dlg->items[buttons[k]].text;
                    const char *amp = t ? strchr(t, '&') : nullptr;
                    if (amp && tolower(static_cast<unsigned char>(amp[1])) == tolower(ev.ch)) {
                        result = dlg->items[buttons[k]].id;
                        goto done;
                    }
                }
        }
    }
done:
    if (host_s.cols != saved_cols || host_s.rows != saved_rows)
        overlay_background_again(&saved, saved_cols, saved_rows);
    host_s.grid = saved;
    if (has_edit && dlg->edit_result && dlg->edit_size && result != -2) {
        strncpy(dlg->edit_result, text.c_str(), dlg->edit_size - 1);
        dlg->edit_result[dlg->edit_size - 1] = 0;
    }
    host_term_flush();
    return result;
}

static int host_term_text_input(const char *title, const char *message, char *buf, size_t size)
{
    std::string start = buf;
    host_dialog_item items[4] = {{HOST_DLG_STATIC, 1, 0, message}, {HOST_DLG_EDIT, 2, 0, start.c_str()},
                                 {HOST_DLG_BUTTON, 3, 1, "&OK"}, {HOST_DLG_BUTTON, 4, 0, "&Cancel"}};
    host_dialog d{title, message != nullptr ? 4 : 3, message != nullptr ? items : items + 1, buf, size};
    return host_term_dialog(&d, 3) == 3 && buf[0] ? 1 : 0;
}

// How one level of an open menu ended: the whole menu is done (an item
// was chosen, or it was closed), or only this level closed and the menu
// it came from takes the keys again.
enum { POPUP_DONE, POPUP_BACK };

// One line of an open menu: its text, its accelerator text moved to the
// right edge, ">" for a sub-menu; *underline gets the mnemonic's cell.
static std::string popup_line(const host_menu_item &i, size_t text_w, size_t accel_w, int *underline)
{
    *underline = -1;
    if (i.flags & HOST_MF_SEPARATOR) return "";
    std::string t = " " + host_menu_text(i.text);
    int at = host_menu_mnemonic_at(i.text);
    if (at >= 0) *underline = at + 1;
    t.resize(text_w + 1, ' ');
    if (accel_w > 0) {
        std::string a = host_menu_accel_text(i.text);
        t += "  " + a + std::string(accel_w - a.size(), ' ');
    }
    return t + ((i.flags & HOST_MF_POPUP) ? " >" : "");
}

// One level of a menu drawn at a cell over the screen as it is. Up, Down
// and Tab move in it; Right and Enter open a sub-menu; Enter or an item's
// mnemonic runs the item; Left and Esc close a sub-menu, Esc the menu. In
// a menu of the menu bar, Right on an item without a sub-menu and Left in
// the menu itself close it and ask for the menu beside it (bar_step).
static int popup_level(host_hmenu menu, int col, int row, host_hwnd owner, int depth)
{
    auto mit = host_s.menus.find(menu);
    if (mit == host_s.menus.end()) return POPUP_DONE;
    std::vector<host_menu_item> items(mit->second.items.begin(), mit->second.items.end());
    if (items.empty()) return POPUP_DONE;
    size_t text_w = 0, accel_w = 0;
    for (auto &i : items) {
        text_w = std::max(text_w, host_menu_text(i.text).size());
        accel_w = std::max(accel_w, host_menu_accel_text(i.text).size());
    }
    std::vector<std::string> lines;
    std::vector<int> underline;
    size_t w = 0;
    for (auto &i : items) {
        int u;
        lines.push_back(popup_line(i, text_w, accel_w, &u));
        underline.push_back(u);
        w = std::max(w, lines.back().size() + 1);
    }
    for (auto &l : lines)
        if (l.empty()) l = std::string(w, '-');
    if (col + static_cast<int>(w) > host_s.cols) col = std::max(0, host_s.cols - static_cast<int>(w));
    if (row + static_cast<int>(lines.size()) > host_s.rows) row = std::max(0, host_s.rows - static_cast<int>(lines.size()));
    std::vector<host_cell> saved = host_s.grid;
    auto usable = [&](int k) {
        return !(items[static_cast<size_t>(k)].flags & (HOST_MF_SEPARATOR | HOST_MF_GRAYED | HOST_MF_DISABLED));
    };
    const int count = static_cast<int>(items.size());
    int sel = 0;
    while (sel < count && !usable(sel)) sel++;
    int saved_cols = host_s.cols, saved_rows = host_s.rows;
    bool bar = host_s.bar_menu_open && depth == 0;
    int end = POPUP_DONE;
    for (;;) {
        if (host_s.cols != saved_cols || host_s.rows != saved_rows) {
            if (depth > 0) {
                // the menu it came from draws again at the new size
                end = POPUP_BACK;
                break;
            }
            overlay_background_again(&saved, saved_cols, saved_rows);
            saved_cols = host_s.cols;
            saved_rows = host_s.rows;
        }
        host_s.grid = saved;
        draw_box(col, row, static_cast<int>(w), lines, sel);
        for (int k = 0; k < count; k++)
            if (!usable(k) && !(items[static_cast<size_t>(k)].flags & HOST_MF_SEPARATOR))
                for (int c = 0; c < static_cast<int>(w); c++) {
                    // a disabled item is greyed, as in the menu bar
                    host_cell *cell = host_grid_cell(col + c, row + k);
                    if (cell) cell->fg = host_rgb(128, 128, 128);
                }
        for (int k = 0; k < count; k++)
            if (underline[static_cast<size_t>(k)] >= 0) {
                host_cell *c = host_grid_cell(col + underline[static_cast<size_t>(k)], row + k);
                if (c) c->bits |= 0x08;
            }
        if (bar)
            for (int c = 0; c < host_s.bar_title_width; c++) {
                host_cell *cell = host_grid_cell(host_s.bar_title_col + c, host_s.bar_title_row);
                if (cell) {
                    cell->fg = host_rgb(255, 255, 255);
                    cell->bg = host_rgb(0, 0, 128);
                }
            }
        overlay_event ev;
        if (!next_overlay_event(&ev)) break;
        if (ev.resized) continue;
        int chosen = -1;
        if (ev.click_row >= 0) {
            int k = ev.click_row - row;
            if (ev.click_col >= col && ev.click_col < col + static_cast<int>(w) && k >= 0 && k < count && usable(k))
                chosen = k;
            if (chosen < 0) break;
        } else if (ev.vk == HOST_VK_ESCAPE) {
            end = depth > 0 ? POPUP_BACK : POPUP_DONE;
            break;
        } else if (ev.vk == HOST_VK_LEFT) {
            if (depth > 0) {
                end = POPUP_BACK;
                break;
            }
            if (bar) host_s.bar_step = -1;
            break;
        } else if (ev.vk == HOST_VK_UP) {
            for (int k = sel - 1; k >= 0; k--)
                if (usable(k)) { sel = k; break; }
        } else if (ev.vk == HOST_VK_DOWN || ev.vk == HOST_VK_TAB) {
            for (int k = sel + 1; k < count; k++)
                if (usable(k)) { sel = k; break; }
        } else if (ev.vk == HOST_VK_RIGHT) {
            if (sel < count && usable(sel) && (items[static_cast<size_t>(sel)].flags & HOST_MF_POPUP))
                chosen = sel;
            else if (host_s.bar_menu_open) {
                host_s.bar_step = 1;
                break;
            }
        } else if (ev.vk == HOST_VK_RETURN) {
            if (sel < count && usable(sel)) chosen = sel;
        } else if (ev.ch > ' ' && !ev.pasted) {
            for (int k = 0; k < count; k++) {
                int u = underline[static_cast<size_t>(k)];
                if (u >= 0 && usable(k)
                    && tolower(static_cast<unsigned char>(lines[static_cast<size_t>(k)][static_cast<size_t>(u)])) == tolower(ev.ch)) {
                    chosen = sel = k;
                    break;
                }
            }
        }
        if (chosen < 0) continue;
        const host_menu_item &it = items[static_cast<size_t>(chosen)];
        if (it.flags & HOST_MF_POPUP) {
            // the sub-menu opens beside its item, this menu staying drawn
            sel = chosen;
            host_s.grid = saved;
            draw_box(col, row, static_cast<int>(w), lines, sel);
            if (popup_level(static_cast<host_hmenu>(it.id), col + static_cast<int>(w), row + chosen, owner, depth + 1)
                == POPUP_BACK)
                continue;
            break;
        }
        host_post_message(owner, HOST_WM_COMMAND, it.id, 0);
        break;
    }
    if (host_s.cols != saved_cols || host_s.rows != saved_rows) {
        if (depth == 0) overlay_background_again(&saved, saved_cols, saved_rows);
    } else {
        host_s.grid = saved;
    }
    host_term_flush();
    return end;
}

static int host_term_popup(host_hmenu menu, int x, int y, host_hwnd owner)
{
    if (!host_s.menus.count(menu)) return 0;
    popup_level(menu, x / HOST_CELL_W, y / HOST_CELL_H, owner, 0);
    return 1;
}

// ------------------------------------------------------------ the back end

static uint64_t term_clock(void)
{
    static struct timespec start;
    static bool clock_started;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (!clock_started) {
        start = ts;
        clock_started = true;
    }
    return static_cast<uint64_t>(ts.tv_sec - start.tv_sec) * 1000 + (ts.tv_nsec - start.tv_nsec) / 1000000;
}

static void term_sleep(uint32_t ms)
{
    host_term_flush();
    host_pause_ms(ms);
}

static void term_poll(void) { host_term_wait(0); }

static int term_size(int *cols, int *rows)
{
    host_term_size(cols, rows);
    return 1;
}

const host_backend_rec host_terminal_backend = {
    term_clock,
    term_sleep,
    term_poll,
    host_term_wait,
    host_term_flush,
    host_term_set_title,
    term_size,
    term_minimize,
    host_term_dialog,
    host_term_dialog_rows,
    host_term_text_input,
    host_term_popup,
    term_release,
    term_reclaim,
    term_wait_return,
    host_term_stop,
    term_clipboard_text,
};
