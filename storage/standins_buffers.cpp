// Stand-ins for services the buffer and file code calls before their own
// subsystems provide them. Each is weak: the real definition replaces it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "display/redraw.h"
#include "display/window.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"

// ---- Options.

JUB_STANDIN int opt_shortmess_has(int letter)
{
    const char *shm = p_shm != nullptr ? (const char *)p_shm : "filnxtToO";
    return strchr(shm, letter) != nullptr
           || (strchr(shm, 'a') != nullptr && strchr("rmfixlnw", letter) != nullptr);
}

// ---- Autocommands: none exist yet.

JUB_STANDIN int16_t au_blocked_count = 0;
JUB_STANDIN int au_fire_event(int event, int force, const char_u *fname,
                              const char_u *fname_io, buffer_rec *buf)
{
    (void)event;
    (void)force;
    (void)fname;
    (void)fname_io;
    (void)buf;
    return 0;
}
JUB_STANDIN int au_fire_event_cmdarg(int event, int force, const char_u *fname,
                                     const char_u *fname_io, buffer_rec *buf,
                                     excmd_arg_rec *eap)
{
    (void)eap;
    return au_fire_event(event, force, fname, fname_io, buf);
}
JUB_STANDIN int script_must_abort(void) { return 0; }

// ---- Buffer commands.

JUB_STANDIN void buf_set_listed(int listed)
{
    if (current_buffer != nullptr)
        current_buffer->p_buflisted = (int16_t)listed;
}
JUB_STANDIN int buf_apply_swap_choice(buffer_rec *previous)
{
    (void)previous;
    return 0;
}

// ---- Redraw requests.

JUB_STANDIN int16_t redraw_block_count = 0;
