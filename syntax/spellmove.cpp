// Moving to the next or previous badly spelled word ("]s", "[s",
// spellbadword()), and ":spellinfo".
#include <cstring>

#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/window.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "syntax/spell.h"
#include "syntax/synengine.h"

// Room after a line for the start of the next one.
constexpr size_t SPELL_LINE_EXTRA = SPELL_WORD_MAX + 2;

static const char top_bot_msg[] = "search hit TOP, continuing at BOTTOM";
static const char bot_top_msg[] = "search hit BOTTOM, continuing at TOP";

// The offset of the first non-blank of line.
static int first_non_blank(const char_u *line)
{
    int i = 0;
    while (line[i] == ' ' || line[i] == '\t')
        ++i;
    return i;
}

// Finds the next (dir 1) or previous (dir -1) marked word from the cursor
// of the window: with allwords any mark, else only bad words; with curline
// only in the cursor line. Moves the cursor there and returns the word's
// length with its mark in *attrp (when given); 0 when there is none.
int spell_find_next_bad(int dir, int allwords, int curline, int *attrp, window_rec *wp)
{
    if (spell_not_enabled(wp))
        return 0;
    int has_syntax = syn_window_has_items(wp);
    buffer_rec *buf = wp->buffer;
    linenr_t line_count = buf->line_store.line_count;
    linenr_t lnum = wp->cursor.lnum;
    pos_rec found_pos{0, 0, 0};
    int found_len = 0;
    int found_one = 0;
    int wrapped = 0;
    int capcol = -1;
    int skip = 0;
    char_u *wbuf = nullptr;
    size_t wbuf_len = 0;

    while (!interrupt_flag) {
        char_u *line = ml_get(buf, lnum, 0);
        size_t len = std::strlen(reinterpret_cast<char *>(line));
        if (wbuf_len < len + SPELL_LINE_EXTRA) {
            mem_free(wbuf);
            wbuf_len = len + SPELL_LINE_EXTRA;
            wbuf = static_cast<char_u *>(mem_alloc(wbuf_len));
            if (wbuf == nullptr)
                return 0;
        }
        if (lnum == 1)
            capcol = 0;
        if (capcol == 0)
            capcol = first_non_blank(line);
        int blank_line = line[first_non_blank(line)] == '\0';
        std::memcpy(wbuf, line, len + 1);
        if (lnum < line_count)
            spell_cat_line(wbuf, ml_get(buf, lnum + 1, 0), static_cast<int>(SPELL_WORD_MAX));

        const char_u *p = wbuf + skip;
        const char_u *endp = wbuf + len;
        int attr = HLO_COUNT;
        int crossed = 0;   // the last word checked went on into the next line
        while (p < endp) {
            if (dir < 0 && lnum == wp->cursor.lnum && !wrapped && p - wbuf >= wp->cursor.col)
                break;
            attr = HLO_COUNT;
            int wlen = spell_check_word_at(0, &capcol, &attr, p, wp);
            if (attr != HLO_COUNT && (allwords || attr == HLO_SPELL_BAD)) {
                colnr_t col = static_cast<colnr_t>(p - wbuf);
                if (dir < 0 || lnum != wp->cursor.lnum || wrapped
                    || (curline ? col + wlen : col) > wp->cursor.col) {
                    int can_spell = 1;
                    if (has_syntax)
                        syn_id_at_column(wp, lnum, col, 0, &can_spell);
                    if (can_spell) {
                        found_one = 1;
                        found_pos = pos_rec{lnum, col, 0};
                        if (dir > 0) {
                            wp->cursor = found_pos;
                            mem_free(wbuf);
                            if (attrp != nullptr)
                                *attrp = attr;
                            return wlen;
                        }
                        if (curline)
                            found_pos.col += static_cast<colnr_t>(wlen);
                        found_len = wlen;
                        if (attrp != nullptr)
                            *attrp = attr;
                    }
                } else {
                    found_one = 1;
                }
            }
            p += wlen;
            capcol -= wlen;
            crossed = p > endp;
        }
        if (dir < 0 && found_pos.lnum != 0) {
            wp->cursor = found_pos;
            mem_free(wbuf);
            return found_len;
        }
        if (curline)
            break;
        if (lnum == wp->cursor.lnum && wrapped)
            break;
        if (dir < 0) {
            if (lnum > 1) {
                --lnum;
            } else if (!opt_global.p_ws) {
                break;
            } else {
                lnum = line_count;
                wrapped = 1;
                if (!opt_shortmess_has('s'))
                    msg_show_warning(reinterpret_cast<const char_u *>(top_bot_msg), 1);
            }
            capcol = -1;
            skip = 0;
        } else {
            if (lnum < line_count) {
                ++lnum;
            } else if (!opt_global.p_ws) {
                break;
            } else {
                lnum = 1;
                wrapped = 1;
                if (!opt_shortmess_has('s'))
                    msg_show_warning(reinterpret_cast<const char_u *>(bot_top_msg), 1);
            }
            if (lnum == wp->cursor.lnum && !found_one)
                break;
            // The start of the next line that a word crossing the line end
            // already took is not checked again: the next line starts after
            // the blank that joined it (a line the crossing word did not
            // reach past skips nothing on the line after it).
            skip = crossed && attr == HLO_COUNT && p > endp + 1 ? static_cast<int>(p - endp - 1) : 0;
            --capcol;   // the blank that joined the lines
            if (blank_line)
                capcol = 0;
        }
        break_check_every200();
    }
    mem_free(wbuf);
    return 0;
}

// ":spellinfo": the file and INFO text of every language of the window.
void ex_spellinfo(excmd_arg_rec *)
{
    if (spell_not_enabled(current_window))
        return;
    grow_array_rec *ga = &spell_block_of(current_window)->spell_langs;
    for (int i = 0; i < ga->count && !interrupt_flag; ++i) {
        spell_lang_rec *lp = static_cast<spell_langp_rec *>(ga->data)[i].lang;
        msg_put_char('\n');
        msg_put_str(reinterpret_cast<const char_u *>("file: "));
        msg_put_str(lp->file_name != nullptr ? lp->file_name : reinterpret_cast<const char_u *>(""));
        if (lp->info_text != nullptr) {
            msg_put_char('\n');
            msg_put_str(lp->info_text);
        }
    }
}
