// Least stand-ins for the editing services that start-up and the main loop
// call before their own modules exist.
#include <cstdio>
#include <cstring>

#include "editing/complete.h"
#include "editing/cursorcol.h"
#include "editing/farsi.h"
#include "editing/keymap.h"
#include "editing/keynames.h"
#include "editing/visual.h"

#include "core/dialog.h"
#include "core/main.h"
#include "display/input.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "platform/gui.h"
#include "platform/gui_loop.h"


// Waits for input and drops it; gives up like a failing input device
// after 1000 waits that brought nothing.


JUB_STANDIN void map_add_defaults(void) {}

// The typeahead holds nothing yet: the key comes straight from the user interface.

JUB_STANDIN int16_t dollar_col;
JUB_STANDIN void normal_run_keyword_cmd_for_window(int, int) {}
JUB_STANDIN int select_mode_wanted(int) { return 0; }

JUB_STANDIN int visual_text_for_command(oparg_rec *, char_u **, int *) { return 0; }

JUB_STANDIN int format_text_width(int flag) { return flag ? 79 : 0; }

JUB_STANDIN int reg_infofile_read(int, infofile_reader_rec *) { return 1; }
JUB_STANDIN void reg_infofile_write(FILE *) {}

JUB_STANDIN void map_clear_mode(int, int, int, buffer_rec *) {}
JUB_STANDIN int map_put_escaped(FILE *fd, const char_u *str, int)
{
    return std::fputs(reinterpret_cast<const char *>(str), fd) >= 0;
}

JUB_STANDIN const char *keymap_option_changed(void) { return nullptr; }

JUB_STANDIN void compl_show_popup(void) {}

JUB_STANDIN int farsi_is_char(int c) { return (c >= 128 && c <= 159) || (c >= 192 && c <= 225) || (c >= 236 && c <= 255); }
JUB_STANDIN int farsi_is_digit(int c) { return c >= 176 && c <= 185; }
JUB_STANDIN int farsi_is_range_byte(int c) { return c >= 128 && c <= 255; }

JUB_STANDIN int key_mouse_key(int, int, int) { return '5'; }

