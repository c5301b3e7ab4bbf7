// Stand-ins for the services the message scrolling, redirection and
// prompts call in subsystems that are not built yet. Each does the least
// its caller needs and is a weak definition: the owner's real one replaces
// it at link time.
#include <cstring>
#include <unistd.h>

#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/option.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/mouse.h"
#include "display/redraw.h"
#include "display/rows.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "platform/os_services.h"
#include "script/eval.h"
#include "script/vvars.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"

// ---- Screen ----
JUB_STANDIN void screen_write_char(int c, int row, int col, int attr)
{
    char_u text[2] = {static_cast<char_u>(c), 0};
    screen_write_text_len(1, row, col, text, attr);
}
JUB_STANDIN int screen_ensure_valid(int clear)
{
    (void)clear;
    return screen_valid();
}
JUB_STANDIN void screen_clear_now(void) { screen_erase_all(); }
JUB_STANDIN int screen_insert_rows(int off, int row, int count, window_rec *wp, int end)
{
    (void)off, (void)row, (void)count, (void)wp, (void)end;
    return 0;
}
JUB_STANDIN int screen_remove_rows(int off, int row, int count, window_rec *wp, int force, int end)
{
    (void)off, (void)row, (void)count, (void)wp, (void)force, (void)end;
    return 0;
}
JUB_STANDIN int screen_may_show_messages(void) { return 1; }

// ---- Terminal ----
JUB_STANDIN int16_t term_full_screen_started;
JUB_STANDIN int term_has_full_screen_code(void) { return 0; }
JUB_STANDIN void term_shell_resized(void) {}
JUB_STANDIN int ui_mouse_jump(int flags, int button, int *past_line)
{
    (void)flags, (void)button, (void)past_line;
    return 0;
}

// ---- Editing engine: keys straight from the user interface ----
JUB_STANDIN int16_t key_fetch_busy;

// Escapes in place: NUL and K_SPECIAL become their three-byte forms, the
// GUI's CSI lead byte starts a special key.
JUB_STANDIN int typeahead_escape_input(int n, int flag, char_u *p)
{
    (void)flag;
    int len = n;
    for (int i = 0; i < len; ++i) {
        if (p[i] == CSI) {
            p[i] = K_SPECIAL;
            i += 2;
        } else if (p[i] == K_SPECIAL || p[i] == 0) {
            std::memmove(p + i + 3, p + i + 1, static_cast<size_t>(len - i - 1));
            p[i + 1] = p[i] == 0 ? KS_ZERO : KS_SPECIAL;
            p[i + 2] = KE_FILLER;
            p[i] = K_SPECIAL;
            len += 2;
            i += 2;
        }
    }
    return len;
}

// ---- Storage ----
JUB_STANDIN int16_t au_busy;
JUB_STANDIN int16_t buffer_switch_lock;
