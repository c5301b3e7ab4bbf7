// Stand-ins for the services the message scrolling, redirection and
// prompts call in subsystems that are not built yet. Each does the least
// its caller needs and is a weak definition: the owner's real one replaces
// it at link time.
#include <cstring>

#include "display/keycodes.h"
#include "display/mouse.h"
#include "editing/typeahead.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"

// ---- Mouse ----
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
