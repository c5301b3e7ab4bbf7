// The signals the editor answers: CTRL-C as a signal (SIGINT, where the
// terminal is not in raw mode) interrupts; SIGTERM and SIGHUP end the
// editor at its next interrupt poll or input wait, its swap files kept;
// SIGXFSZ and SIGPIPE are ignored, so that a write past the file-size
// limit or into a closed pipe fails with an error instead of ending the
// program half-way.
#include "host/host_state.h"

#include <csignal>
#include <ctime>
#include <cstdio>
#include <string>

static volatile sig_atomic_t break_pending;   // SIGINT came since it was last taken
static volatile sig_atomic_t deadly_pending;  // SIGTERM or SIGHUP that came first
static volatile sig_atomic_t deadly_second;   // the monotonic second it came in
static std::string exit_message;

// A repeat of the signal within this many seconds is the same request
// again (timeout(1) sends it to the program and to its process group).
constexpr int DEADLY_REPEAT_SECONDS = 2;

// The monotonic clock in whole seconds (safe in a signal handler).
static sig_atomic_t monotonic_second(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<sig_atomic_t>(ts.tv_sec);
}

int host_note_deadly_signal(int sig)
{
    if (!deadly_pending) {
        deadly_second = monotonic_second();
        deadly_pending = sig;
        return 0;
    }
    return monotonic_second() - deadly_second >= DEADLY_REPEAT_SECONDS;
}

static void on_break(int)
{
    break_pending = 1;
}

// A second SIGTERM or SIGHUP that comes while the first is still not
// done with, and not straight after it (work that does not poll), ends
// the program at once, the default way.
static void on_deadly(int sig)
{
    if (host_note_deadly_signal(sig)) {
        signal(sig, SIG_DFL);
        raise(sig);
    }
}

void host_signals_init(void)
{
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    // no SA_RESTART: a read of standard input that waits ends at once, and
    // the caller polls
    sa.sa_handler = on_break;
    sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = on_deadly;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
}

int host_deadly_signal(void) { return deadly_pending; }

int host_take_break(void)
{
    if (!break_pending)
        return 0;
    break_pending = 0;
    return 1;
}

int host_poll_break(int read_input)
{
    int found = host_take_break() ? HOST_BREAK_SIGNAL : 0;
    if (!read_input || host_s.backend == nullptr) return found;
    host_be().poll();
    for (const host_msg &m : host_s.queue) {
        if ((m.message == HOST_WM_CHAR && m.wparam == 3)
            || ((m.message == HOST_WM_KEYDOWN || m.message == HOST_WM_SYSKEYDOWN)
                && (m.wparam == HOST_VK_CANCEL || m.translated == 3)))
            found |= HOST_BREAK_KEY;
    }
    return found;
}

void host_set_exit_message(const char *text)
{
    exit_message = text;
    if (host_s.backend != &host_terminal_backend) host_show_exit_message();
}

void host_show_exit_message(void)
{
    if (exit_message.empty()) return;
    fputs(exit_message.c_str(), stderr);
    fflush(stderr);
    exit_message.clear();
}
