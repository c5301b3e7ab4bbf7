// Stand-ins for the services of text storage, buffers and autocommands that
// are not built yet. Each does the least its callers need and is declared in
// its owner's header; building the real function makes the link fail on the
// stand-in, which is deleted in the same change.
#include <cstring>

#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/crypt.h"
#include "storage/infofile.h"
#include "storage/mark.h"
#include "storage/modeline.h"

int16_t au_busy;
int16_t buffer_switch_lock;

int au_cursorhold_wanted(void) { return 0; }

int16_t au_blocked_count = 0;
int au_fire_event(int event, int force, const char_u *fname, const char_u *fname_io,
                  buffer_rec *buf)
{
    (void)event;
    (void)force;
    (void)fname;
    (void)fname_io;
    (void)buf;
    return 0;
}

int au_fire_event_cmdarg(int event, int force, const char_u *fname, const char_u *fname_io,
                         buffer_rec *buf, excmd_arg_rec *eap)
{
    (void)eap;
    return au_fire_event(event, force, fname, fname_io, buf);
}

void buf_set_listed(int listed)
{
    if (current_buffer != nullptr)
        current_buffer->p_buflisted = (int16_t)listed;
}

int16_t au_no_enter_count;
int16_t au_no_leave_count;
int au_has_cursormoved(void) { return 0; }
int au_has_cursormoved_insert(void) { return 0; }
int infofile_read(int, int, int, const char_u *) { return 0; }
void infofile_write(int, const char_u *) {}
char_u *crypt_ask_key(int, int) { return nullptr; }
void modeline_check_buffer(int) {}

char_u *buf_special_name(buffer_rec *buf)
{
    return buf->full_name == nullptr
               ? const_cast<char_u *>(reinterpret_cast<const char_u *>("[No Name]"))
               : nullptr;
}

int fname_matches_pattern(int, const char_u *, buffer_rec *) { return 0; }

char_u *au_afile_name;
int16_t au_abuf_number;
char_u *au_amatch_name;
