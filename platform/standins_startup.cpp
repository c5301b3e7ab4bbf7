// Least stand-ins for the platform services used at start-up.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gui.h"
#include "platform/os_entry.h"
#include "platform/os_services.h"
#include "storage/linestore.h"

// Closes every line store, deleting the swap files, then ends the program.
JUB_STANDIN void os_exit(int status)
{
    // Has to come before std::exit, which does not return to this function.
    ml_close_every_buffer(1);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}
// stat follows symbolic links, so a link to a directory counts as one. A name that cannot be
// examined gives 0, just like a plain file.
JUB_STANDIN int os_is_directory(const char_u *name)
{
    struct stat st;
    return stat(reinterpret_cast<const char *>(name), &st) == 0 && S_ISDIR(st.st_mode);
}

JUB_STANDIN void gui_apply_guioptions(const char_u *) {}
JUB_STANDIN void gui_pointer_follow_window(void) {}

JUB_STANDIN void os_init_case_tables(void) {}
// Looks up "path" as "PATH". The result points into the environment: the caller must not free it,
// and a later change to the environment may invalidate it. An unset variable gives NULL.
JUB_STANDIN char_u *os_getenv_upper(const char_u *name)
{
    char upper[NAME_BUFFER_SIZE];
    size_t i = 0;
    // Stops one byte short of the buffer to leave room for the terminator; a longer name is cut
    // and looked up in its cut form.
    for (; name[i] != '\0' && i + 1 < sizeof upper; ++i)
        upper[i] = static_cast<char>(std::toupper(name[i]));
    upper[i] = '\0';
    return reinterpret_cast<char_u *>(std::getenv(upper));
}

JUB_STANDIN int os_clipboard_own(void) { return 0; }
JUB_STANDIN void os_console_resize(void) {}
JUB_STANDIN void os_console_size_changed(void) {}
JUB_STANDIN int os_console_size_query(void) { return 1; }
JUB_STANDIN void os_set_console_mode(int) {}
JUB_STANDIN void os_restore_console_title(int) {}
JUB_STANDIN int os_console_title_settable(void) { return 1; }
// getcwd fails when the path and its terminator do not fit in len bytes; the result is then 0 and
// buf must not be read.
JUB_STANDIN int os_current_directory(char_u *buf, int len)
{
    return getcwd(reinterpret_cast<char *>(buf), static_cast<size_t>(len)) != nullptr;
}
// Passes on unlink's result: 0 means deleted and -1 means failure, the reverse of the 1-for-yes
// functions here.
JUB_STANDIN int os_delete_file(const char_u *name) { return unlink(reinterpret_cast<const char *>(name)); }
JUB_STANDIN int32_t os_file_attributes(const char_u *name)
{
    struct stat st;
    if (stat(reinterpret_cast<const char *>(name), &st) != 0)
        return -1;
    // Keeps the permission, set-id and sticky bits and drops the file type: 0100644 becomes 0644.
    // The result lies between 0 and 07777, so it cannot collide with the -1 for failure.
    return static_cast<int32_t>(st.st_mode & 07777);
}
JUB_STANDIN void os_hide_file(const char_u *) {}
JUB_STANDIN int os_is_device_name(const char_u *) { return 0; }
JUB_STANDIN int os_is_full_path(const char_u *name) { return name[0] == '/'; }
JUB_STANDIN void os_normalize_path_separators(char_u *) {}
JUB_STANDIN int os_rename_file(const char_u *from, const char_u *to)
{
    return std::rename(reinterpret_cast<const char *>(from), reinterpret_cast<const char *>(to));
}
JUB_STANDIN void os_host_name(char_u *buf, int len)
{
    if (gethostname(reinterpret_cast<char *>(buf), static_cast<size_t>(len)) != 0 && len > 0)
        buf[0] = '\0';
    // gethostname may leave a cut name unterminated, so the last byte is set in every case.
    if (len > 0)
        buf[len - 1] = '\0';
}
JUB_STANDIN int os_user_name(char_u *buf, int len)
{
    if (len > 0)
        buf[0] = '\0';
    return 0;
}
JUB_STANDIN int os_input_is_terminal(void) { return 1; }
JUB_STANDIN void os_set_window_title(const char_u *, const char_u *) {}

JUB_STANDIN void gui_scrollbar_create(int, window_rec *, scrollbar_rec *) {}
JUB_STANDIN int menu_name_marks_separator(const char_u *name)
{
    size_t n = std::strlen(reinterpret_cast<const char *>(name));
    // Testing n first keeps n - 1 from wrapping around on an empty name. "-sep-" passes and "-x"
    // does not; a lone "-" passes, since its first and last byte are the same.
    return n > 0 && name[0] == '-' && name[n - 1] == '-';
}
JUB_STANDIN void wingui_pointer_hide(void) {}
JUB_STANDIN void wingui_toolbar_show(int) {}
JUB_STANDIN void shape_refresh_pointer(int) {}
JUB_STANDIN const char *shape_parse_setting(int) { return nullptr; }
JUB_STANDIN int32_t print_page_number;
// NULL is the answer for no error; print_options is left untouched.
JUB_STANDIN const char *print_parse_printoptions(void) { return nullptr; }
