// Stand-ins for services the buffer and file code calls before their own
// subsystems provide them. Each is weak: the real definition replaces it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <unistd.h>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "display/window.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"

// ---- Options.

JUB_STANDIN char_u opt_empty_value[1] = {0};
JUB_STANDIN char_u *p_ffs = (char_u *)"unix,dos";
JUB_STANDIN char_u *p_ff = (char_u *)"unix";
JUB_STANDIN int16_t p_bin = 0;
JUB_STANDIN int16_t p_eol = 1;
JUB_STANDIN int16_t p_bk = 0;
JUB_STANDIN int16_t p_wb = 1;
JUB_STANDIN char_u *p_bkc = (char_u *)"auto";
JUB_STANDIN char_u *p_bdir = (char_u *)".,/tmp";
JUB_STANDIN char_u *p_bex = (char_u *)"~";
JUB_STANDIN char_u *p_bsk = (char_u *)"";
JUB_STANDIN char_u *p_pm = (char_u *)"";
JUB_STANDIN int16_t p_ar = 0;
JUB_STANDIN int16_t p_aw = 0;
JUB_STANDIN int16_t p_awa = 0;
JUB_STANDIN int16_t p_write = 1;
JUB_STANDIN int16_t p_cf = 0;
JUB_STANDIN int16_t p_hid = 0;
JUB_STANDIN int16_t p_sol = 1;
JUB_STANDIN int32_t p_vbs = 0;

JUB_STANDIN void opt_free_str(char_u *value)
{
    if (value != nullptr && value != opt_empty_value)
        mem_free(value);
}

JUB_STANDIN void opt_check_buf_strings(buffer_rec *buf)
{
    (void)buf;
}

JUB_STANDIN void opt_copy_buf_values(buffer_rec *buf, int flags)
{
    if (buf == nullptr || (buf->options_initialised && !(flags & 2)))
        return;
    buf_free_option_values(buf, 1);
    opt_free_str(buf->p_fileformat);
    buf->p_fileformat = str_dup(p_ff);
    buf->p_binary = p_bin;
    buf->p_endofline = p_eol;
    buf->p_readonly = 0;
    buf->p_modifiable = 1;
    buf->p_swapfile = 1;
    buf->p_autoread = -1;
    buf->options_initialised = 1;
}

JUB_STANDIN int opt_shortmess_has(int letter)
{
    const char *shm = "filnxtToO";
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
JUB_STANDIN int fname_matches_pattern_list(const char_u *list, const char_u *short_name,
                                           const char_u *full)
{
    char pat[NAME_BUFFER_SIZE];
    const char *p = (const char *)list;
    while (p != nullptr && *p != 0) {
        const char *comma = strchr(p, ',');
        size_t len = comma != nullptr ? (size_t)(comma - p) : strlen(p);
        if (len > 0 && len < sizeof pat) {
            memcpy(pat, p, len);
            pat[len] = 0;
            if ((short_name != nullptr && fnmatch(pat, (const char *)short_name, 0) == 0)
                || (full != nullptr && fnmatch(pat, (const char *)full, 0) == 0))
                return 1;
        }
        p = comma != nullptr ? comma + 1 : nullptr;
    }
    return 0;
}

// ---- Dialogs: the default answer.

JUB_STANDIN int dialog_ask(int type, int def, const char_u *textfield, const char_u *buttons,
                           const char_u *message, const char_u *title)
{
    (void)type;
    (void)textfield;
    (void)buttons;
    (void)message;
    (void)title;
    return def;
}
JUB_STANDIN int dialog_yes_no_cancel(int type, int def, const char_u *message,
                                     const char_u *title)
{
    (void)type;
    (void)def;
    (void)message;
    (void)title;
    return 4;
}
JUB_STANDIN int dialog_yes_no_all(int type, int def, const char_u *message, const char_u *title)
{
    (void)type;
    (void)def;
    (void)message;
    (void)title;
    return 4;
}
JUB_STANDIN int prompt_yes_no(int direct, const char_u *question)
{
    (void)direct;
    (void)question;
    return 'y';
}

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

// ---- Main loop state.

JUB_STANDIN int16_t exiting_now = 0;
