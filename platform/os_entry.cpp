// Program entry on Linux: the arguments as the system gives them, the
// program name and the executable's path, then the editor's main routine;
// and the operating-system initialisation.
#include "platform/os_entry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <cctype>
#include <cstdlib>
#include <sys/stat.h>

#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/selection.h"
#include "host/host.h"
#include "storage/linestore.h"

char_u *exe_full_path;
static int16_t wingui_instance;

// The last component of argv[0], cut at its last "." unless the name
// starts with it.
char *os_program_name(const char *argv0)
{
    const char *tail = argv0 ? argv0 : "";
    for (const char *p = tail; *p; p++)
        if (*p == '/') tail = p + 1;
    size_t len = strlen(tail);
    const char *dot = strrchr(tail, '.');
    if (dot && dot > tail) len = static_cast<size_t>(dot - tail);
    char *name = static_cast<char *>(mem_alloc(static_cast<uint32_t>(len) + 1));
    if (name) {
        memcpy(name, tail, len);
        name[len] = 0;
    }
    return name;
}

// Opens the null device on each of standard input, output and error that
// the editor was started without, before it makes a descriptor of its own:
// the lowest free number would make that one standard input or output,
// and a read of "standard input" would wait on the editor's own pipe, a
// message on "standard error" would go into one of its files. A closed
// stream is then the null device: no input, output thrown away.
static void os_open_closed_std_streams(void)
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // (the lowest free number, unless a lower one could not be opened)
        int got;
        do
            got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        while (got < 0 && errno == EINTR);
        if (got >= 0 && got != fd) {
            dup2(got, fd);
            close(got);
        }
    }
}

int os_main(int argc, char **argv)
{
    os_open_closed_std_streams();
    host_signals_init();
    const char *exe = host_module_file_name();
    if (*exe) exe_full_path = str_dup(reinterpret_cast<const char_u *>(exe));
    char **args = static_cast<char **>(
        mem_alloc(static_cast<uint32_t>(sizeof(char *) * (static_cast<size_t>(argc) + 1))));
    char *name = args ? os_program_name(argc > 0 ? argv[0] : "") : nullptr;
    if (!name) {
        fputs("jub: out of memory at start-up\n", stderr);
        return 1;
    }
    args[0] = name;
    for (int i = 1; i < argc; i++) args[i] = argv[i];
    args[argc > 0 ? argc : 1] = nullptr;
    wingui_set_instance(1);
    int status = editor_main(argc > 0 ? argc : 1, args);
    host_shutdown();
    mem_free(name);
    mem_free(args);
    return status;
}

void wingui_set_instance(int16_t instance) { wingui_instance = instance; }

// Platform defaults: binary files and no error boxes are the Linux way
// already; the screen size, 'grepprg' and the clipboard.
void os_platform_init(void)
{
    opt_global.p_lines = 25;
    opt_global.p_co = 80;
    // The platform's grep is the default one, with the blank that keeps
    // ":set" from listing it as changed.
    opt_set_value_by_name(0, 0, (const char_u *)"grep -n ", (const char_u *)"grepprg");
    clip_init_state(1);
    clip_state.format = (int16_t)host_register_clipboard_format("JubClipboard2");
    host_register_clipboard_format("JubRawBytes");
}

int os_output_is_terminal(int, char **) { return 1; }

void os_console_mouse(int) {}

int32_t os_process_id(void) { return static_cast<int32_t>(getpid()); }

// Closes every line store, deleting the swap files, then ends the program.
void os_exit(int status)
{
    msg_plain_flush();
    ml_close_every_buffer(1);
    msg_plain_flush();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

int os_is_directory(const char_u *name)
{
    struct stat st;
    return stat(reinterpret_cast<const char *>(name), &st) == 0 && S_ISDIR(st.st_mode);
}

void os_init_case_tables(void)
{
    for (int c = 0; c < 256; c++) {
        case_upper_table[c] = static_cast<char_u>(toupper(c));
        case_lower_table[c] = static_cast<char_u>(tolower(c));
    }
}

char_u *os_getenv_upper(const char_u *name)
{
    char upper[NAME_BUFFER_SIZE];
    size_t i = 0;
    for (; name[i] != '\0' && i + 1 < sizeof upper; ++i)
        upper[i] = static_cast<char>(std::toupper(name[i]));
    upper[i] = '\0';
    return reinterpret_cast<char_u *>(std::getenv(upper));
}
