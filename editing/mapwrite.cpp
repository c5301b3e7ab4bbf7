// Writing mappings and abbreviations as commands: the ":map" lines of
// setup, session and view files, and the escaping of key strings that is
// shared with option values.
#include "editing/mapwrite.h"

#include <cstring>

#include "core/message.h"
#include "editing.h"
#include "display/keycodes.h"
#include "editing/keynames.h"
#include "editing/mapping.h"
#include "excmd/session.h"
#include "storage.h"

// The letter of each mode a mapping's modes are written as (0: the plain
// command); the second entry, when not -1, is a second line.
static int mode_letters(int modes, int *first, int *second)
{
    *second = -1;
    switch (modes) {
    case 0x01: *first = 'n'; break;
    case 0x02: *first = 'x'; break;
    case 0x04: *first = 'o'; break;
    case 0x08: *first = 'c'; break;
    case 0x10: *first = 'i'; break;
    case 0x20: *first = 'l'; break;
    case 0x1000: *first = 's'; break;
    case 0x1002: *first = 'v'; break;
    case 0x18: case 0x1007: *first = 0; break;
    case 0x05: *first = 'n'; *second = 'o'; break;
    case 0x1003: *first = 'n'; *second = 'v'; break;
    case 0x1006: *first = 'v'; *second = 'o'; break;
    default: return 0;
    }
    return 1;
}

// TRUE when the text holds a special key or a control character (a line
// break among them): map_put_escaped writes those by their <> names, which
// need "<" out of 'cpoptions' when the file is read.
static int has_special(const char_u *s)
{
    for (; *s != 0; ++s)
        if (*s == K_SPECIAL || *s < ' ')
            return 1;
    return 0;
}

int map_put_escaped(FILE *fd, const char_u *str, int what)
{
    if (*str == 0 && what == MAP_ESC_RHS)
        return std::fputs("<Nop>", fd) < 0 ? FAIL : OK;
    const char_u *end = str + std::strlen(reinterpret_cast<const char *>(str));
    for (const char_u *p = str; *p != 0; ++p) {
        int c = *p;
        if (c == K_SPECIAL && p[1] != 0 && p[2] != 0) {
            int modifiers = 0;
            const char_u *next = key_bytes_decode(p, end, &c, &modifiers);
            if (c == 0)
                break;
            p = next - 1;
            if (std::fputs(reinterpret_cast<const char *>(key_name_string(c, modifiers)), fd) < 0)
                return FAIL;
            continue;
        }
        if (c == '\n') {
            if (std::fputs(what == MAP_ESC_OPTION ? "\\\026\n" : "<NL>", fd) < 0)
                return FAIL;
            continue;
        }
        // A control character of a key sequence by its name: the file
        // is read with "<>" notation on, and a raw CR would end the line.
        if (what != MAP_ESC_OPTION && c < ' ') {
            if (std::fputs(reinterpret_cast<const char *>(key_name_string(c, 0)), fd) < 0)
                return FAIL;
            continue;
        }
        if (what == MAP_ESC_OPTION && (c == ' ' || c == '\t' || c == '"' || c == '\\')) {
            if (std::fputc('\\', fd) < 0)
                return FAIL;
        } else if (c < ' ' || c == 0x7F || c == '|' || (what != MAP_ESC_OPTION && c == '<')
                   || (what == MAP_ESC_LHS && c == ' ') || (what == MAP_ESC_RHS && c == ' ' && p == str)) {
            if (std::fputc(026, fd) < 0)
                return FAIL;
        }
        if (std::fputc(c, fd) < 0)
            return FAIL;
    }
    return OK;
}

// Writes one ":map" line of mp with the mode letter c (0: none).
static int write_one(FILE *fd, const mapping_rec *mp, int c, int abbrev, int local)
{
    if (c != 0 && std::fputc(c, fd) < 0)
        return FAIL;
    if (mp->remap != 0 && std::fputs("nore", fd) < 0)
        return FAIL;
    const char *word = abbrev ? "abbr" : mp->modes == 0x18 ? "map!" : "map";
    if (std::fputs(word, fd) < 0 || (local && std::fputs(" <buffer>", fd) < 0)
        || (mp->silent && std::fputs(" <silent>", fd) < 0) || (mp->is_expr && std::fputs(" <expr>", fd) < 0)
        || std::fputc(' ', fd) < 0 || map_put_escaped(fd, mp->lhs, MAP_ESC_LHS) == FAIL
        || std::fputc(' ', fd) < 0 || map_put_escaped(fd, mp->rhs, MAP_ESC_RHS) == FAIL
        || !session_write_eol(fd))
        return FAIL;
    return OK;
}

int makemap(FILE *fd, buffer_rec *buf)
{
    int cpo_saved = 0;
    for (int abbrev = 0; abbrev < 2; ++abbrev) {
        int heads = abbrev ? 1 : 256;
        for (int h = 0; h < heads; ++h) {
            mapping_rec *mp;
            if (abbrev)
                mp = static_cast<mapping_rec *>(buf != nullptr ? buf->local_abbreviations : abbr_global_list);
            else
                mp = static_cast<mapping_rec *>(buf == nullptr                      ? map_global_heads[h]
                                                : buf->local_mappings == nullptr ? nullptr
                                                                                 : buf->local_mappings[h]);
            for (; mp != nullptr; mp = mp->next) {
                if (mp->remap == -2)
                    continue;
                const char_u *r = mp->rhs;
                int snr = 0;
                for (; *r != 0 && !snr; ++r)
                    snr = r[0] == K_SPECIAL && r[1] == KS_EXTRA && r[2] == KE_SNR;
                if (snr)
                    continue;
                int first, second;
                if (!mode_letters(mp->modes, &first, &second)) {
                    emsg_show(reinterpret_cast<const char_u *>("E228: makemap: Illegal mode"));
                    return FAIL;
                }
                if (!cpo_saved && (has_special(mp->lhs) || has_special(mp->rhs) || *mp->rhs == 0)) {
                    if (!session_write_line(fd, "let s:cpo_save=&cpo") || !session_write_line(fd, "set cpo&jub"))
                        return FAIL;
                    cpo_saved = 1;
                }
                if (write_one(fd, mp, first, abbrev, buf != nullptr) == FAIL
                    || (second != -1 && write_one(fd, mp, second, abbrev, buf != nullptr) == FAIL))
                    return FAIL;
            }
        }
    }
    if (cpo_saved && (!session_write_line(fd, "let &cpo=s:cpo_save") || !session_write_line(fd, "unlet s:cpo_save")))
        return FAIL;
    return OK;
}
