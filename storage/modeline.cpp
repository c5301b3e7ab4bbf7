// Modelines: option settings near the top or bottom of a file, such as
// "jub: set ts=4 sw=4 :", applied as by ":setlocal" when the buffer is
// loaded. Options a modeline may not set are refused by the option code
// (E520), and expressions set from one run in the sandbox.
#include "storage/modeline.h"

#include <cstring>

#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "script/scriptid.h"
#include "script/vvars.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

constexpr int NUL = 0;

static int16_t modeline_depth;

static int is_blank(int c) { return c == ' ' || c == '\t'; }
static int is_digit(int c) { return c >= '0' && c <= '9'; }

// Whether a modeline starts at s ("ex:" only after a blank); prev is the
// character before s, -1 at the start of the line.
static int modeline_starts_at(const char_u *s, int prev)
{
    if ((prev != -1 && std::strncmp(reinterpret_cast<const char *>(s), "ex:", 3) == 0)
        || std::strncmp(reinterpret_cast<const char *>(s), "qo:", 3) == 0)
        return 1;
    if (std::strncmp(reinterpret_cast<const char *>(s), "jub", 3) != 0)
        return 0;
    int op = s[3];
    const char_u *e = s + (op == '<' || op == '=' || op == '>' ? 4 : 3);
    int32_t version = 0;
    for (; is_digit(*e); ++e)
        version = version > 100000 ? version : version * 10 + (*e - '0');
    if (*e != ':')
        return 0;
    return op == ':' || (is_digit(op) && VVAR_VERSION_NUMBER >= version)
           || (op == '<' && VVAR_VERSION_NUMBER < version) || (op == '>' && VVAR_VERSION_NUMBER > version)
           || (op == '=' && VVAR_VERSION_NUMBER == version);
}

// Applies the settings of one setting list; OK, or FAIL after an option
// was refused. The text is changed in place.
static int modeline_apply(char_u *s, int flags)
{
    for (;;) {
        while (is_blank(*s))
            ++s;
        if (*s == NUL)
            return OK;
        char_u *e = s;
        for (; *e != ':' && *e != NUL; ++e)
            if (e[0] == '\\' && e[1] == ':')
                std::memmove(e, e + 1, std::strlen(reinterpret_cast<char *>(e + 1)) + 1);
        int end = *e == NUL;
        if (std::strncmp(reinterpret_cast<char *>(s), "set ", 4) == 0
            || std::strncmp(reinterpret_cast<char *>(s), "se ", 3) == 0) {
            if (*e != ':')
                return OK;   // "set" without its closing ":" is no modeline
            end = 1;
            s = reinterpret_cast<char_u *>(std::strchr(reinterpret_cast<char *>(s), ' ')) + 1;
        }
        *e = NUL;
        if (*s != NUL) {
            int32_t saved_sid = current_script_id;
            current_script_id = AU_MODELINE_SID;
            int ok = opt_parse_set_args(OPT_MODELINE | OPT_LOCAL | flags, s);
            current_script_id = saved_sid;
            if (!ok)
                return FAIL;
        }
        if (end)
            return OK;
        s = e + 1;
    }
}

int modeline_parse_line(linenr_t lnum, int flags)
{
    const char_u *line = ml_get(current_buffer, lnum, 0);
    const char_u *s = line;
    int prev = -1;
    for (; *s != NUL; prev = *s, ++s)
        if ((prev == -1 || is_blank(prev)) && modeline_starts_at(s, prev))
            break;
    if (*s == NUL)
        return OK;
    while (*s++ != ':') {
    }
    char_u *copy = str_dup(s);
    if (copy == nullptr)
        return FAIL;
    const char_u *saved_name = msg_state.source_context_name;
    int32_t saved_line = msg_state.source_context_line;
    msg_state.source_context_name = reinterpret_cast<const char_u *>("modelines");
    msg_state.source_context_line = lnum;
    int result = modeline_apply(copy, flags);
    msg_state.source_context_name = saved_name;
    msg_state.source_context_line = saved_line;
    mem_free(copy);
    return result;
}

void modeline_check_buffer(int flags)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr || !buf->p_modeline || opt_global.p_mls <= 0 || modeline_depth > 0
        || buf->line_store.block_file == nullptr)
        return;
    ++modeline_depth;
    linenr_t count = opt_global.p_mls;
    linenr_t lnum = 1;
    // An option set by a modeline may run autocommands that wipe the
    // buffer out or make another one current: the scan stops then.
    for (; lnum <= buf->line_store.line_count && lnum <= count; ++lnum)
        if (modeline_parse_line(lnum, flags) == FAIL || !buf_exists(buf) || buf != current_buffer) {
            --modeline_depth;
            return;
        }
    for (lnum = buf->line_store.line_count; count > 0 && lnum > 0 && lnum > count
                                            && lnum > buf->line_store.line_count - count;
         --lnum)
        if (modeline_parse_line(lnum, flags) == FAIL || !buf_exists(buf) || buf != current_buffer)
            break;
    --modeline_depth;
}
