// Least stand-ins for the platform services used at start-up.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/gui.h"
#include "platform/os_entry.h"
#include "storage/linestore.h"

JUB_STANDIN gui_state_rec gui_state;
JUB_STANDIN void gui_preinit(int *, char **)
{
    gui_state.in_use = 0;
    gui_state.starting = 0;
}
JUB_STANDIN void gui_launch(void) {}

// Closes every line store, deleting the swap files, then ends the program.
JUB_STANDIN void os_exit(int status)
{
    ml_close_every_buffer(1);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}
JUB_STANDIN int os_is_directory(const char_u *name)
{
    struct stat st;
    return stat(reinterpret_cast<const char *>(name), &st) == 0 && S_ISDIR(st.st_mode);
}

JUB_STANDIN void gui_apply_guioptions(const char_u *) {}
JUB_STANDIN void gui_pointer_follow_window(void) {}

JUB_STANDIN void os_init_case_tables(void) {}
JUB_STANDIN char_u *os_getenv_upper(const char_u *name)
{
    char upper[NAME_BUFFER_SIZE];
    size_t i = 0;
    for (; name[i] != '\0' && i + 1 < sizeof upper; ++i)
        upper[i] = static_cast<char>(std::toupper(name[i]));
    upper[i] = '\0';
    return reinterpret_cast<char_u *>(std::getenv(upper));
}
