// Least stand-ins for the screen services that start-up and the main loop
// call before their own modules exist.
#include "display/input.h"
#include "display/screen.h"
#include "display/term.h"
#include "display/window.h"

#include <cstring>

JUB_STANDIN int16_t interrupt_flag;
JUB_STANDIN void ui_poll_interrupt(void) {}

JUB_STANDIN void screen_write_text_len(int, int, int, const char_u *, int) {}
JUB_STANDIN void screen_erase_all(void) {}

JUB_STANDIN window_rec *first_window;
JUB_STANDIN window_rec *last_window;
JUB_STANDIN window_rec *current_window;
JUB_STANDIN frame_rec *top_frame;
JUB_STANDIN tabpage_rec *first_tabpage;
JUB_STANDIN tabpage_rec *current_tabpage;
JUB_STANDIN int16_t mouse_follow_pending;
JUB_STANDIN int startup_first_window(void) { return 1; }

JUB_STANDIN int term_is_gui_name(const char_u *name)
{
    const char *n = reinterpret_cast<const char *>(name);
    return std::strcmp(n, "builtin_gui") == 0 || std::strcmp(n, "gui") == 0;
}
