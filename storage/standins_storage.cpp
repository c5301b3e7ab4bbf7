// Least stand-ins for the services text storage calls before their own
// modules exist; every real definition replaces these at link time.
#include "core/dialog.h"
#include "display/cursor.h"
#include "script/vvars.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/mark.h"

JUB_STANDIN char_u *buf_special_name(buffer_rec *buf)
{
    return buf->full_name == nullptr ? const_cast<char_u *>(reinterpret_cast<const char_u *>("[No Name]")) : nullptr;
}

JUB_STANDIN int fname_matches_pattern(int, const char_u *, buffer_rec *) { return 0; }
JUB_STANDIN char_u *vvar_get_string(int) { return nullptr; }

JUB_STANDIN char_u *au_afile_name;
JUB_STANDIN int16_t au_abuf_number;
JUB_STANDIN char_u *au_amatch_name;
