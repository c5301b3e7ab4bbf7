// Running a shell command: 'shell' started with
// 'shellcmdflag' and the command as one argument, never through a string
// the C library splits again; the caller waits for it to end. Restricted
// mode, the sandbox and an insecure place start no shell, whatever asked
// for it: the refusal is made here, where every shell command passes.
#include "platform/os_services.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/memory.h"
#include "core/msgscroll.h"
#include "core/message.h"
#include "script/vvars.h"
#include "core/option_vars.h"
#include "display/termout.h"
#include "excmd/docmd.h"
#include "host/host.h"
#include "platform/gui_window.h"

int16_t os_shell_waited_for_enter;
int16_t os_shell_end;

// Starts the shell with the flag and the command as one argument (no
// command: the shell alone), with the keyboard's signals, SIGPIPE and
// SIGXFSZ at their defaults; its process id, 0 when it could not be run,
// -1 when no process could be made. The editor is not copied for it (a
// copy of a large editor costs a fault on each page it writes afterwards).
static pid_t spawn_shell(const char *shell, const char *flag, const char_u *cmd)
{
    // An argument vector: the shell, its flag and the command as one
    // argument; nothing splits the command a second time.
    char *argv[4] = {const_cast<char *>(shell), nullptr, nullptr, nullptr};
    if (cmd != nullptr) {
        argv[1] = const_cast<char *>(flag);
        argv[2] = const_cast<char *>(reinterpret_cast<const char *>(cmd));
    }
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return -1;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    // the editor ignores these for its own writes; a command gets them
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    pid_t pid = -1;
    int err = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (err == 0)
        err = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    if (err == 0)
        err = posix_spawnp(&pid, shell, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (err == 0)
        return pid;
    return err == EAGAIN || err == ENOMEM ? -1 : 0;
}

int os_run_shell(int options, const char_u *cmd)
{
    os_shell_waited_for_enter = 0;
    os_shell_end = SHELL_END_NOT_RUN;
    // (E145, E12 or E48; nothing is started and the command fails)
    if (excmd_refuse_restricted() || excmd_refuse_insecure()) {
        vvar_set_number(VV_SHELL_ERROR, -1);
        return -1;
    }
    if (opt_global.p_vbs > 3) {
        const char_u *shown = cmd != nullptr ? cmd : opt_global.p_sh != nullptr ? opt_global.p_sh : reinterpret_cast<const char_u *>("");
        size_t len = std::strlen(reinterpret_cast<const char *>(shown)) + 40;
        char_u *text = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
        if (text != nullptr) {
            std::snprintf(reinterpret_cast<char *>(text), len, "Calling shell to execute: \"%s\"",
                          reinterpret_cast<const char *>(shown));
            msg_show_verbose(text);
            mem_free(text);
            msg_put_char('\n');
        }
    }
    // No shell to run: nothing is started, and the command fails.
    if (opt_global.p_sh == nullptr || *opt_global.p_sh == '\0') {
        emsg_show(reinterpret_cast<const char_u *>("E91: 'shell' option is empty"));
        vvar_set_number(VV_SHELL_ERROR, -1);
        return -1;
    }
    // 'shellxquote' goes around the whole command.
    char_u *quoted = nullptr;
    if (cmd != nullptr && opt_global.p_sxq != nullptr && *opt_global.p_sxq != '\0') {
        size_t len = std::strlen(reinterpret_cast<const char *>(cmd)) + 2 * std::strlen(reinterpret_cast<char *>(opt_global.p_sxq)) + 1;
        quoted = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
        if (quoted == nullptr)
            return -1;
        std::snprintf(reinterpret_cast<char *>(quoted), len, "%s%s%s", reinterpret_cast<char *>(opt_global.p_sxq),
                      reinterpret_cast<const char *>(cmd), reinterpret_cast<char *>(opt_global.p_sxq));
        cmd = quoted;
    }
    int saved_mode = termout_state.term_input_mode;
    term_flush_output();
    msg_plain_flush();
    std::fflush(stdout);
    if (options & 0x04)
        term_set_input_mode(0);
    const char *shell = reinterpret_cast<const char *>(opt_global.p_sh);
    const char *flag = opt_global.p_shcf != nullptr && *opt_global.p_shcf != '\0' ? reinterpret_cast<const char *>(opt_global.p_shcf) : "-c";
    int result = -1;
    // The output of a command that is shown starts on a row of its own,
    // not after the prompt of the one before.
    host_console_release(!(options & 0x10));
    pid_t pid = spawn_shell(shell, flag, cmd);
    if (pid == 0)
        result = 127;   // the shell could not be started, as a shell says
    if (pid > 0) {
        // The keys CTRL-C and CTRL-\ typed meanwhile are the command's
        // business; a deadly signal ends the editor at once, its swap files
        // kept, and the command after them.
        int status = 0;
        int got = os_wait_child(pid, &status);
        os_shell_end = SHELL_END_NOT_WAITED;
        if (got == 1) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
            os_shell_end = WIFEXITED(status) ? SHELL_END_EXITED : WIFSIGNALED(status) ? SHELL_END_SIGNAL
                                                                                     : SHELL_END_NOT_WAITED;
        }
    }
    // The command's output stays on the terminal until Enter is typed;
    // ":silent !cmd" goes straight back.
    if (cmd != nullptr && !(options & 0x10) && msg_state.msg_quiet_level == 0 && !os_deadly_signal())
        os_shell_waited_for_enter = static_cast<int16_t>(
            host_console_wait_return("Press ENTER or type command to continue"));
    // A deadly signal that ended the prompt ends the editor from here, the
    // terminal left to the shell.
    os_exit_on_deadly_signal();
    mem_free(quoted);
    host_console_reclaim();
    if (saved_mode == 2)
        term_set_input_mode(2);
    vvar_set_number(VV_SHELL_ERROR, result);
    if (result != 0 && !(options & 0x10) && msg_state.emsg_quiet_level == 0) {
        char text[40];
        std::snprintf(text, sizeof text, "shell returned %d", result);
        msg_put_str(text);
        msg_put_char('\n');
    }
    return result;
}

int os_wait_child(long pid, int *status)
{
    int got = host_wait_child(pid, status);
    if (got != 0)
        return got;
    os_exit_on_deadly_signal();
    // an exit under way goes on without the command
    host_end_child();
    return -1;
}

// Suspending the editor: the terminal back end stops the program until
// the shell continues it (the main window is minimised).
void os_suspend(void)
{
    host_minimize(wingui_state.wingui_main_window);
}
