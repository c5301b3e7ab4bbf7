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

// Escapes in place: NUL and K_SPECIAL become their three-byte forms, the
// GUI's CSI lead byte starts a special key.

// ---- Storage ----
JUB_STANDIN int16_t au_busy;
JUB_STANDIN int16_t buffer_switch_lock;
