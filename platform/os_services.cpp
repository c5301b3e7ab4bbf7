// Operating-system services: what the editor asks of the machine itself.
#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "platform/gui_loop.h"
#include "platform/gui_window.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/msgscroll.h"
#include "display/input.h"
#include "platform/gui.h"
#include "platform/os_services.h"

// The largest free-memory figure reported: keeps the figures derived from
// it (free memory / 2048) and the callers' 32-bit arithmetic in range.
static constexpr uint64_t FREE_MEMORY_CAP = 0x7FFFFFFFu;

// The memory the machine has available without swapping (MemAvailable of
// /proc/meminfo), capped at FREE_MEMORY_CAP; the cap when it cannot be read.
uint32_t os_free_memory(void)
{
    FILE *f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr)
        return static_cast<uint32_t>(FREE_MEMORY_CAP);
    char line[128];
    uint64_t bytes = FREE_MEMORY_CAP;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        unsigned long long kb;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            bytes = static_cast<uint64_t>(kb) * 1024u;
            break;
        }
    }
    std::fclose(f);
    return static_cast<uint32_t>(bytes > FREE_MEMORY_CAP ? FREE_MEMORY_CAP : bytes);
}

int32_t os_time_seconds(void)
{
    static int64_t base_seconds;   // wall clock at host time 0
    static uint32_t last_tick;
    static int64_t wrapped_ms;     // the host's 32-bit milliseconds that wrapped
    static int started;
    uint32_t tick = host_tick_count();
    if (!started) {
        started = 1;
        base_seconds = static_cast<int64_t>(std::time(nullptr)) - tick / 1000;
    } else if (tick < last_tick) {
        wrapped_ms += static_cast<int64_t>(UINT32_MAX) + 1;
    }
    last_tick = tick;
    return static_cast<int32_t>(base_seconds + (wrapped_ms + tick) / 1000);
}

// Through the host, whose clock the editor's time follows: the pause is
// part of that time (a change after ":sleep 3" is three seconds younger).
// SIGINT ends the pause early, a deadly signal ends the editor.
void os_sleep_ms(int32_t msec)
{
    os_exit_on_deadly_signal();
    if (msec > 0)
        host_sleep_ms(static_cast<uint32_t>(msec));
    os_exit_on_deadly_signal();
}

int os_deadly_signal(void) { return host_deadly_signal(); }

void os_deadly_signal_acted(void) { host_deadly_signal_acted(); }

// Set once the fatal exit for a deadly signal runs.
static int deadly_exit_running;
// Above 0 while the fatal exit is held back (os_hold_deadly_exit).
static int deadly_exit_held;

int os_deadly_exit_held(void) { return deadly_exit_held > 0; }

void os_hold_deadly_exit(int on)
{
    if (on) {
        ++deadly_exit_held;
        return;
    }
    JUB_ASSERT(deadly_exit_held > 0);
    if (--deadly_exit_held == 0)
        os_exit_on_deadly_signal();
}

int os_deadly_exit_running(void) { return deadly_exit_running; }

void os_exit_on_deadly_signal(void)
{
    int sig = host_deadly_signal();
    // The exit itself polls while its autocommands run. (A quit that still
    // asks whether to save is no exit yet: the signal ends it.)
    if (sig == 0 || deadly_exit_running || main_state.exit_in_progress || deadly_exit_held > 0)
        return;
    deadly_exit_running = 1;
    // Continued in the background after a stop ("kill %1" sends SIGCONT
    // after the signal): what the exit writes on the terminal must not
    // stop the editor again before its swap files are safe.
    std::signal(SIGTTOU, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    // what was written so far goes out before the exit's message
    msg_plain_flush();
    char text[64];
    std::snprintf(text, sizeof text, "Jub: Caught deadly signal %s\n", host_signal_name(sig));
    host_set_exit_message(text);
    if (io_buffer != nullptr)
        std::snprintf(reinterpret_cast<char *>(io_buffer), IO_BUFFER_SIZE, "%s", text);
    main_exit_fatal_now();
}

// Polls for an interrupt: a SIGTERM or SIGHUP that came ends the editor
// (its swap files kept); SIGINT or a CTRL-C typed sets interrupt_flag. With
// the GUI its message pump takes the keys (and sees CTRL-C); without it
// the host is asked for what the terminal sent.
void os_poll_interrupt()
{
    os_exit_on_deadly_signal();
    int got = host_poll_break(!gui_state.in_use);
    if (got & HOST_BREAK_SIGNAL) {
        // no key marks where it came: what waits was typed before it
        interrupt_flag = 1;
        input_state.break_key = UI_BREAK_NONE;
    }
    if (gui_state.in_use)
        wingui_pump_messages();
    else if ((got & HOST_BREAK_KEY) && input_state.ctrl_c_interrupts)
        interrupt_flag = 1;
}

// Standard input as the lines of batch work read it: bytes read ahead,
// never through the C library's stream (whose read would take a signal
// for the end of the input).
static unsigned char stdin_ahead[4096];
static size_t stdin_ahead_pos, stdin_ahead_len;

int os_stdin_byte(void)
{
    // a line taken from what was read ahead is as good as waited for
    os_exit_on_deadly_signal();
    while (stdin_ahead_pos == stdin_ahead_len) {
        if (!host_wait_fd(0, -1)) {
            os_exit_on_deadly_signal();
            // a deadly signal the exit under way leaves alone: no more input
            if (host_deadly_signal())
                return OS_STDIN_END;
            if (host_take_break())
                return OS_STDIN_INTERRUPTED;
            continue;
        }
        ssize_t n = read(0, stdin_ahead, sizeof stdin_ahead);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return OS_STDIN_END;
        stdin_ahead_pos = 0;
        stdin_ahead_len = static_cast<size_t>(n);
    }
    return stdin_ahead[stdin_ahead_pos++];
}

int os_current_directory(char_u *buf, int len)
{
    return getcwd(reinterpret_cast<char *>(buf), static_cast<size_t>(len)) != nullptr;
}

void os_set_window_title(const char_u *title, const char_u *)
{
    wingui_set_title(title);
}

int os_window_title_shown(void) { return host_title_shown(); }

// There is no console title to restore: the terminal back end gives the
// terminal its own title back when it is left.
void os_restore_console_title(int) {}

void os_set_starting(int starting) { host_set_starting(starting); }

void os_set_batch(int batch) { host_set_batch(batch); }

int os_delete_file(const char_u *name) { return unlink(reinterpret_cast<const char *>(name)); }

// "/" is the only separator here; a backslash is part of a name.
void os_normalize_path_separators(char_u *) {}

// 1 when the file exists, is no directory and may be run.
static int is_runnable_file(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode) && access(path, X_OK) == 0;
}

int os_is_executable(const char_u *name)
{
    const char *n = reinterpret_cast<const char *>(name);
    if (*n == '\0')
        return 0;
    if (std::strchr(n, '/') != nullptr)
        return is_runnable_file(n);
    const char *path = std::getenv("PATH");
    if (path == nullptr)
        return 0;
    size_t nlen = std::strlen(n);
    for (const char *p = path;;) {
        const char *e = std::strchr(p, ':');
        size_t dlen = e == nullptr ? std::strlen(p) : static_cast<size_t>(e - p);
        // an empty entry is the current directory
        char *full = static_cast<char *>(mem_alloc(dlen + nlen + 3));
        if (full == nullptr)
            return 0;
        if (dlen == 0)
            std::memcpy(full, ".", 2);
        else {
            std::memcpy(full, p, dlen);
            full[dlen] = '\0';
        }
        std::strcat(full, "/");
        std::strcat(full, n);
        int found = is_runnable_file(full);
        mem_free(full);
        if (found)
            return 1;
        if (e == nullptr)
            return 0;
        p = e + 1;
    }
}
