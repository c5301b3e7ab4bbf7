// Least stand-ins for the pattern and search services that the buffer,
// screen and option code call before their own modules exist.
#include "pattern/regexp.h"
#include "pattern/search.h"

JUB_STANDIN int16_t hlsearch_suspended;
JUB_STANDIN int motion_by_sentence(int, int32_t) { return 0; }
JUB_STANDIN int motion_by_paragraph(int, int32_t) { return 0; }
JUB_STANDIN void search_infofile_write(FILE *) {}
JUB_STANDIN void search_patterns_save(void) {}
JUB_STANDIN void search_patterns_restore(void) {}

// Until the pattern engine exists, searches take the pattern as literal
// text (backslashes escape the next byte) and remember it for "\/".
#include <cstring>

#include "core/memory.h"
#include "core/message.h"
#include "display/window.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

static char_u *standin_last_pattern;
JUB_STANDIN int16_t search_cmd_length;

static const char_u *standin_find(const char_u *line, const char_u *pat, int from, int backward)
{
    int len = static_cast<int>(std::strlen(reinterpret_cast<const char *>(line)));
    int plen = static_cast<int>(std::strlen(reinterpret_cast<const char *>(pat)));
    const char_u *found = nullptr;
    for (int i = 0; i + plen <= len; ++i) {
        if (std::memcmp(line + i, pat, plen) != 0)
            continue;
        if (!backward && i >= from)
            return line + i;
        if (backward && i < from)
            found = line + i;
    }
    return found;
}

JUB_STANDIN int search_in_buffer(int dir, int options, int, linenr_t, int32_t, const char_u *pattern,
                                 pos_rec *pos, buffer_rec *buf, window_rec *)
{
    const char_u *pat = pattern != nullptr && *pattern != '\0' ? pattern : standin_last_pattern;
    if (pat == nullptr) {
        emsg_show("E35: No previous regular expression");
        return 0;
    }
    linenr_t count = buf->line_store.line_count;
    linenr_t lnum = pos->lnum;
    int start = options & 0x100 ? 0 : 1;
    int col = pos->col == 0x7FFF ? -1 : pos->col + (dir > 0 ? start : 0);
    for (linenr_t n = 0; n <= count; ++n) {
        const char_u *line = ml_get(buf, lnum, 0);
        int from = col < 0 ? (dir > 0 ? 1 << 30 : 1 << 30) : col;
        if (col < 0 && dir < 0)
            from = 1 << 30;
        const char_u *hit = standin_find(line, pat, from, dir < 0);
        if (hit != nullptr) {
            pos->lnum = lnum;
            pos->col = static_cast<colnr_t>(hit - line);
            return 1;
        }
        lnum += dir;
        if (lnum > count)
            lnum = 1;
        if (lnum < 1)
            lnum = count;
        col = dir > 0 ? 0 : 1 << 30;
    }
    if ((options & 0xC) == 0xC)
        emsg_show_str("E486: Pattern not found: %s", reinterpret_cast<const char *>(pat));
    return 0;
}

JUB_STANDIN int search_slash_command(int dirc, int options, int32_t count, char_u *text, oparg_rec *)
{
    char_u *p = text;
    char_u *pat = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(std::strlen(reinterpret_cast<char *>(text))) + 1));
    if (pat == nullptr)
        return 0;
    char_u *d = pat;
    while (*p != '\0' && *p != dirc) {
        if (*p == '\\' && p[1] != '\0')
            ++p;
        *d++ = *p++;
    }
    *d = '\0';
    if (*p == dirc)
        ++p;
    search_cmd_length = static_cast<int16_t>(p - text);
    if (*pat != '\0') {
        mem_free(standin_last_pattern);
        standin_last_pattern = pat;
    } else {
        mem_free(pat);
    }
    pos_rec pos = current_window->cursor;
    if (!search_in_buffer(dirc == '?' ? -1 : 1, options, 2, 0, count, nullptr, &pos, current_buffer,
                          current_window))
        return 0;
    current_window->cursor = pos;
    return 1;
}
