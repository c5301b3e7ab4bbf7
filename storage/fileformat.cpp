// Line-end formats: which one a buffer uses and setting it.
#include "storage/fileformat.h"

#include "core/memory.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "excmd.h"
#include "storage/buffer.h"

// Works out a buffer's line-end format from the first letter of an option value, with anything but
// "u" or "m" counting as dos, and stores a chosen format back as a name. 'binary' means unix
// unless the command overrides it.
static int ff_from_letter(int c)
{
    if (c == 'u')
        return EOL_UNIX;
    if (c == 'm')
        return EOL_MAC;
    return EOL_DOS;
}

int buf_fileformat(const buffer_rec *buf)
{
    if (buf->p_binary || buf->p_fileformat == nullptr)
        return EOL_UNIX;
    return ff_from_letter(buf->p_fileformat[0]);
}

int buf_fileformat_forced(const buffer_rec *buf, const excmd_arg_rec *eap)
{
    // force_fileformat is an offset into the command text: in "e ++ff=dos" it is 7, the "d".
    if (eap != nullptr && eap->force_fileformat != 0)
        return ff_from_letter(eap->command_text[eap->force_fileformat]);
    if (eap != nullptr && eap->force_binary == 1)
        return EOL_UNIX;
    if ((eap == nullptr || eap->force_binary == 0) && buf->p_binary)
        return EOL_UNIX;
    if (buf->p_fileformat == nullptr)
        return EOL_UNIX;
    return ff_from_letter(buf->p_fileformat[0]);
}

const char *ff_name(int format)
{
    return format == EOL_DOS ? "dos" : format == EOL_MAC ? "mac" : "unix";
}

void buf_set_fileformat(int format)
{
    buffer_rec *buf = current_buffer;
    // The copy is made first, so running out of memory leaves the old value in place.
    char_u *v = str_dup((const char_u *)ff_name(format));
    if (v == nullptr)
        return;
    opt_free_str(buf->p_fileformat);
    buf->p_fileformat = v;
    buf->p_textmode = format == EOL_DOS;
}

int ff_default_from_list(void)
{
    if (opt_global.p_ffs == nullptr)
        return EOL_UNIX;
    if (opt_global.p_ffs[0] == 'd')
        return EOL_DOS;
    if (opt_global.p_ffs[0] == 'm')
        return EOL_MAC;
    return EOL_UNIX;
}
