// The signals the editor answers: CTRL-C as a signal (SIGINT, where the
// terminal is not in raw mode) interrupts; SIGTERM, SIGHUP and every other
// signal whose default would end the program quietly (SIGQUIT, SIGUSR1,
// SIGALRM, ...) are deadly: they end the editor at its next interrupt poll
// or wait, its swap files kept; SIGXFSZ and SIGPIPE are ignored, so that a
// write past the file-size limit or into a closed pipe fails with an error
// instead of ending the program half-way.
//
// Every signal handled writes a byte into the wake pipe, whose read end
// every wait of the editor polls besides what it waits for: a wait never
// sleeps through a signal that came just before it began.
//
// A shell command runs in the editor's process group, as one job with it:
// a stop of the job stops both, and whatever continues the editor (the
// shell's "fg" or "bg", a SIGCONT sent to it alone) continues the command
// too. A command that stops on its own stops the editor with it, so that
// the shell sees the job stopped and its "fg" continues the whole job.
#include "host/host_state.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

static volatile sig_atomic_t break_pending;   // SIGINT came since it was last taken
static volatile sig_atomic_t deadly_pending;  // the deadly signal that came first
static volatile sig_atomic_t deadly_ms;       // the monotonic millisecond it came in (low bits)
static volatile sig_atomic_t deadly_acted;    // the swap files are safe since
static volatile sig_atomic_t child_pid;       // the shell command waited for, 0 none
static volatile sig_atomic_t continues;       // SIGCONT came this many times (wrapping)
static int wake_pipe[2] = {-1, -1};
static void (*restore_before_kill)(void);     // gives the terminal back (async-signal-safe)
static std::string exit_message;

// A repeat of the signal within this many milliseconds is the same
// request again (timeout(1) sends it to the program and to its process
// group).
constexpr unsigned DEADLY_REPEAT_MS = 2000;

// The signals that end the editor by the fatal exit, with the name each
// is reported by (without "SIG"): those whose default action ends the
// program, less the faults of the program itself (which leave by the
// crash path) and SIGINT, SIGPIPE and SIGXFSZ. The real-time signals are
// deadly too (named by host_signal_name).
static const struct {
    int sig;
    const char *name;
} deadly_signals[] = {
    {SIGHUP, "HUP"}, {SIGTERM, "TERM"}, {SIGQUIT, "QUIT"}, {SIGUSR1, "USR1"}, {SIGUSR2, "USR2"},
    {SIGALRM, "ALRM"}, {SIGXCPU, "XCPU"}, {SIGVTALRM, "VTALRM"}, {SIGPROF, "PROF"},
#ifdef SIGPWR
    {SIGPWR, "PWR"},
#endif
#ifdef SIGIO
    {SIGIO, "IO"},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, "STKFLT"},
#endif
};

// The monotonic clock in milliseconds, its low 31 bits (safe in a signal
// handler; differences are taken modulo 2^31).
static sig_atomic_t monotonic_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned long long ms = static_cast<unsigned long long>(ts.tv_sec) * 1000u + static_cast<unsigned long long>(ts.tv_nsec) / 1000000u;
    return static_cast<sig_atomic_t>(ms & 0x7FFFFFFFu);
}

// Makes the wake pipe readable (async-signal-safe).
static void wake(void)
{
    if (wake_pipe[1] >= 0) {
        ssize_t r = write(wake_pipe[1], "s", 1);
        (void)r;
    }
}

// Notes a deadly signal; 1 when it must end the program at once: the
// swap files were made safe after the first one, which came two seconds
// or more before (the exit itself hangs). A repeat before that is the
// same request again: nothing is lost by waiting for the first.
static int note_deadly_signal(int sig)
{
    if (!deadly_pending) {
        deadly_ms = monotonic_ms();
        deadly_pending = sig;
        return 0;
    }
    unsigned since = (static_cast<unsigned>(monotonic_ms()) - static_cast<unsigned>(deadly_ms)) & 0x7FFFFFFFu;
    return deadly_acted && since >= DEADLY_REPEAT_MS;
}

// Whether a signal came from the terminal's keyboard (CTRL-C, CTRL-\)
// rather than from kill().
static bool from_keyboard(const siginfo_t *info)
{
    return info != nullptr && info->si_code == SI_KERNEL;
}

static void on_break(int, siginfo_t *info, void *)
{
    int e = errno;
    // A CTRL-C typed while a shell command runs went to the command too:
    // it is the command's.
    if (!(child_pid != 0 && from_keyboard(info))) {
        break_pending = 1;
        wake();
    }
    errno = e;
}

static void on_deadly(int sig, siginfo_t *info, void *)
{
    int e = errno;
    // CTRL-\ typed while a shell command runs is the command's.
    if (sig == SIGQUIT && child_pid != 0 && from_keyboard(info)) {
        errno = e;
        return;
    }
    if (note_deadly_signal(sig)) {
        if (restore_before_kill != nullptr)
            restore_before_kill();
        signal(sig, SIG_DFL);
        raise(sig);
    }
    wake();
    errno = e;
}

static void on_child(int)
{
    int e = errno;
    wake();
    errno = e;
}

void host_note_continued(void)
{
    continues = (continues + 1) & 0x7FFFFFFF;
    wake();
}

static void on_continue(int)
{
    int e = errno;
    host_note_continued();
    errno = e;
}

void host_signals_init(void)
{
    if (wake_pipe[0] < 0 && pipe(wake_pipe) == 0) {
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction sa{};
    // one handler at a time notes what came
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGINT);
    for (const auto &d : deadly_signals)
        sigaddset(&sa.sa_mask, d.sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        sigaddset(&sa.sa_mask, sig);
    // no SA_RESTART: a read of standard input that waits ends at once, and
    // the caller polls
    sa.sa_flags = SA_SIGINFO;
    sa.sa_sigaction = on_break;
    sigaction(SIGINT, &sa, nullptr);
    sa.sa_sigaction = on_deadly;
    for (const auto &d : deadly_signals)
        sigaction(d.sig, &sa, nullptr);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        sigaction(sig, &sa, nullptr);
    // A child that ends, stops or is continued wakes the wait for it; so
    // does a continue of the editor (the terminal back end notes it in its
    // own handler). The calls they cut short go on.
    struct sigaction child{};
    sigemptyset(&child.sa_mask);
    child.sa_flags = SA_RESTART;
    child.sa_handler = on_child;
    sigaction(SIGCHLD, &child, nullptr);
    child.sa_handler = on_continue;
    sigaction(SIGCONT, &child, nullptr);
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
}

void host_signals_on_kill(void (*restore)(void)) { restore_before_kill = restore; }

int host_deadly_signal(void) { return deadly_pending; }

const char *host_signal_name(int sig)
{
    for (const auto &d : deadly_signals)
        if (d.sig == sig)
            return d.name;
    static char rt[16];
    if (sig == SIGRTMIN)
        return "RTMIN";
    if (sig > SIGRTMIN && sig <= SIGRTMAX)
        std::snprintf(rt, sizeof rt, "RTMIN+%d", sig - SIGRTMIN);
    else
        std::snprintf(rt, sizeof rt, "%d", sig);
    return rt;
}

// Ends the shell command a deadly signal left running, and what it
// started, as the end of their terminal would: SIGHUP (an interactive
// shell ignores SIGTERM), then SIGTERM. It is not waited for.
static void end_child(void)
{
    long pid = child_pid;
    child_pid = 0;
    host_signal_process_tree(pid, SIGHUP);
    host_signal_process_tree(pid, SIGTERM);
}

void host_deadly_signal_acted(void)
{
    if (!deadly_pending)
        return;
    deadly_acted = 1;
    // nothing can be lost now
    end_child();
}

int host_take_break(void)
{
    if (!break_pending)
        return 0;
    break_pending = 0;
    return 1;
}

int host_break_pending(void) { return break_pending; }

void host_post_break(void) { break_pending = 1; }

int host_signal_fd(void) { return wake_pipe[0]; }

void host_signal_drain(void)
{
    char buf[64];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

int host_wait_fd(int fd, int timeout_ms)
{
    // a signal that came before the wait began ends it at once
    if (break_pending || deadly_pending)
        return 0;
    struct pollfd fds[2] = {{fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    int n = poll(fds, 2, timeout_ms);
    if (n > 0 && (fds[1].revents & POLLIN))
        host_signal_drain();
    // a signal that came with the input goes first: it was sent before
    if (break_pending || deadly_pending)
        return 0;
    return n > 0 && fd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

int host_wait_child(long pid, int *status)
{
    child_pid = static_cast<sig_atomic_t>(pid);
    sig_atomic_t seen_continues = continues;
    int result;
    for (;;) {
        // Continued: the command goes on too (it was stopped with the
        // editor, or by itself). Done before its state is asked, so that a
        // stop the two shared is not taken for one of the command's own.
        if (continues != seen_continues) {
            seen_continues = continues;
            host_signal_process_tree(pid, SIGCONT);
        }
        sig_atomic_t before = continues;
        pid_t got = waitpid(static_cast<pid_t>(pid), status, WNOHANG | WUNTRACED | WCONTINUED);
        if (got == static_cast<pid_t>(pid) && WIFCONTINUED(*status))
            continue;
        if (got == static_cast<pid_t>(pid) && WIFSTOPPED(*status)) {
            // The command stopped on its own: the job stops, the editor
            // with it (a stop and continue of the editor itself since the
            // call was the job's, and the continue is passed on above).
            // Where the editor cannot be stopped (no job control) it waits
            // for the command to be continued.
            if (continues == before)
                kill(0, SIGTSTP);
            continue;
        }
        if (got == static_cast<pid_t>(pid)) {
            result = 1;
            break;
        }
        if (got < 0 && errno != EINTR) {
            result = -1;
            break;
        }
        if (deadly_pending) {
            // the child runs on until the swap files are safe
            return 0;
        }
        // SIGINT sent to the editor interrupts what it runs: the command
        // (and what it started, as CTRL-C typed would)
        if (break_pending) {
            break_pending = 0;
            host_signal_process_tree(pid, SIGINT);
        }
        host_wait_fd(-1, -1);
    }
    child_pid = 0;
    return result;
}

void host_end_child(void) { end_child(); }

void host_pause_ms(uint32_t ms)
{
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (!break_pending && !deadly_pending) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long spent = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (spent >= static_cast<long long>(ms))
            return;
        host_wait_fd(-1, static_cast<int>(std::min<long long>(ms - spent, INT_MAX)));
    }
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
