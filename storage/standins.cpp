// Stand-ins for the services of text storage, buffers and autocommands that
// are not built yet. Each does the least its callers need and is declared in
// its owner's header; building the real function makes the link fail on the
// stand-in, which is deleted in the same change.
#include <cstring>

#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/mark.h"
#include "storage/modeline.h"

int16_t buffer_switch_lock;


char_u *buf_special_name(buffer_rec *buf)
{
    return buf->full_name == nullptr
               ? const_cast<char_u *>(reinterpret_cast<const char_u *>("[No Name]"))
               : nullptr;
}

