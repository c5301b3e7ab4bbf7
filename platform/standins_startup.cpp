// Least stand-ins for the platform services used at start-up.
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/gui.h"
#include "platform/os_entry.h"

JUB_STANDIN gui_state_rec gui_state;
JUB_STANDIN void gui_preinit(int *, char **)
{
    gui_state.in_use = 0;
    gui_state.starting = 0;
}
JUB_STANDIN void gui_launch(void) {}

JUB_STANDIN void os_exit(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}
JUB_STANDIN int os_is_directory(const char_u *name)
{
    struct stat st;
    return stat(reinterpret_cast<const char *>(name), &st) == 0 && S_ISDIR(st.st_mode);
}
