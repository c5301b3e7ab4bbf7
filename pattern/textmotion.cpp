// Sentence and paragraph motions: "(" ")" "{" "}" and the section keys,
// with the macro lines of 'paragraphs' and 'sections'.
#include <cstring>

#include "core/main.h"
#include "core/option_vars.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

static linenr_t last_line_nr(void) { return current_buffer->line_store.line_count; }

static int cpo_flag(int c) { return opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), c) != nullptr; }

static int byte_at(const pos_rec &pos) { return ml_get_in_curbuf(pos.lnum)[pos.col]; }

static int is_blank(int c) { return c == ' ' || c == '\t'; }

// TRUE when text starts with a two-byte macro name listed in opt.
int line_has_listed_macro(const char_u *opt, const char_u *text)
{
    if (opt == nullptr)
        return 0;
    int t0 = text[0], t1 = t0 != 0 ? text[1] : 0;
    while (opt[0] != 0) {
        int first = opt[0] == t0 || (opt[0] == ' ' && (t0 == ' ' || t0 == 0));
        int second = opt[1] == t1 || ((opt[1] == ' ' || opt[1] == 0) && (t0 == 0 || t1 == ' ' || t1 == 0));
        if (first && second)
            return 1;
        if (opt[1] == 0)
            break;
        opt += 2;
    }
    return 0;
}

int line_starts_para_or_section(linenr_t lnum, int what, int both)
{
    char_u *s = ml_get_in_curbuf(lnum);
    if (*s == what || *s == '\f' || (both && *s == '}'))
        return 1;
    return *s == '.' && (line_has_listed_macro(opt_global.p_sect, s + 1) || (what == 0 && line_has_listed_macro(opt_global.p_para, s + 1)));
}

// One sentence step from pos in direction dir (see sentence_step); with
// punct the walk back over the previous sentence's end also passes its
// punctuation.
static int sentence_step_walk(pos_rec *pos, int dir, int more_counts, int punct)
{
    int (*step)(pos_rec *) = dir > 0 ? pos_next_char_skip_eol : pos_prev_char_skip_eol;
    int noskip = 0;
    if (byte_at(*pos) == 0) {
        while (step(pos) != -1 && byte_at(*pos) == 0) {
        }
        if (dir > 0)
            goto found;
    } else if (dir > 0 && pos->col == 0 && line_starts_para_or_section(pos->lnum, 0, 0)) {
        if (pos->lnum == last_line_nr())
            return 0;
        ++pos->lnum;
        goto found;
    } else if (dir < 0) {
        pos_prev_char_skip_eol(pos);
    }
    {
        // Back over the white space (and with punct the punctuation) that
        // ends the previous sentence, passing at most one of ".!?".
        int found_dot = 0;
        for (;;) {
            int c = byte_at(*pos);
            if (!is_blank(c) && !(punct && c != 0 && std::strchr(".!?)]\"'", c)))
                break;
            if (c != 0 && std::strchr(".!?", c)) {
                if (found_dot)
                    break;
                found_dot = 1;
            }
            pos_rec t = *pos;
            if (pos_prev_char_skip_eol(&t) == -1)
                break;
            if (dir > 0 && *ml_get_in_curbuf(t.lnum) == 0) {
                *pos = t;
                pos_next_char_skip_eol(pos);
                goto found;
            }
            *pos = t;
        }
        linenr_t start_lnum = pos->lnum;
        int cpo_j = cpo_flag('J');
        for (;;) {
            int c = byte_at(*pos);
            if (c == 0 || (pos->col == 0 && line_starts_para_or_section(pos->lnum, 0, 0))) {
                if (dir < 0 && pos->lnum != start_lnum)
                    ++pos->lnum;
                break;
            }
            if (c == '.' || c == '!' || c == '?') {
                pos_rec t = *pos;
                int r;
                do {
                    r = pos_next_char(&t);
                    c = byte_at(t);
                } while (r != -1 && c != 0 && std::strchr(")]\"'", c));
                if (r == -1 || c == 0 || (!cpo_j && is_blank(c))) {
                    *pos = t;
                    if (byte_at(*pos) == 0)
                        pos_next_char(pos);
                    break;
                }
                if (cpo_j && c == ' ') {
                    pos_rec u = t;
                    if (pos_next_char(&u) != -1 && byte_at(u) == ' ') {
                        *pos = t;
                        break;
                    }
                }
            }
            if (step(pos) == -1) {
                if (more_counts)
                    return 0;
                noskip = 1;
                break;
            }
        }
    }
found:
    while (!noskip && is_blank(byte_at(*pos)))
        if (pos_next_char_skip_eol(pos) == -1)
            break;
    return 1;
}

// Finds the end of the sentence scan from pos in direction dir; 0 when a
// count that still has to go runs into the buffer's edge. The walk back
// over the end of the previous sentence passes its closing brackets and
// quotes both ways (a cursor on the ")" of "it.)" is still in the
// sentence that ends there); when going forward that walk took a quote
// that opens the cursor's own sentence, the end found is not past pos and
// the scan is made again from pos over blanks only.
static int sentence_step(pos_rec *pos, int dir, int more_counts)
{
    if (dir > 0) {
        pos_rec from = *pos;
        if (!sentence_step_walk(pos, dir, more_counts, 1))
            return 0;
        if (pos_lt(from, *pos))
            return 1;
        *pos = from;
        return sentence_step_walk(pos, dir, more_counts, 0);
    }
    return sentence_step_walk(pos, dir, more_counts, 1);
}

// A step depends on the position alone: one that moves nowhere would do
// so for every count left. With a count above one such a step means that
// the count was not used up where the steps ended (at the buffer's last
// sentence end, or its start), and the motion fails, as a step that runs
// into the buffer's edge does. The loop polls for an interrupt.
int motion_by_sentence(int dir, int32_t count)
{
    pos_rec pos = current_window->cursor;
    const int32_t total = count;
    while (--count >= 0) {
        pos_rec before = pos;
        if (!sentence_step(&pos, dir, count > 0))
            return 0;
        if (total > 1 && !pos_lt(before, pos) && !pos_lt(pos, before))
            return 0;
        break_check_every200();
        if (interrupt_flag)
            return 0;
    }
    mark_save_context();
    current_window->cursor = pos;
    return 1;
}

int motion_by_paragraph(int dir, int what, int both, int32_t count, int16_t *inclusive)
{
    linenr_t curr = current_window->cursor.lnum;
    linenr_t last = last_line_nr();
    while (--count >= 0) {
        int did_skip = 0;
        int first = 1;
        for (;;) {
            if (*ml_get_in_curbuf(curr) != 0)
                did_skip = 1;
            linenr_t fold_first, fold_last;
            if (first && fold_closed_at(curr, &fold_first, &fold_last))
                curr = dir > 0 ? fold_last : fold_first;
            if (!first && did_skip
                && (line_starts_para_or_section(curr, what, both)
                    || (what == 0 && cpo_flag('{') && *ml_get_in_curbuf(curr) == '{')))
                break;
            first = 0;
            curr += dir;
            if (curr < 1 || curr > last) {
                if (count > 0)
                    return 0;
                curr -= dir;
                break;
            }
        }
    }
    mark_save_context();
    if (both && *ml_get_in_curbuf(curr) == '}' && curr < last)
        ++curr;
    pos_rec &c = current_window->cursor;
    c.lnum = curr;
    c.coladd = 0;
    c.col = 0;
    if (curr == last && what != '}') {
        colnr_t len = (colnr_t)std::strlen(reinterpret_cast<char *>(ml_get_in_curbuf(curr)));
        if (len > 0) {
            c.col = len - 1;
            if (inclusive != nullptr)
                *inclusive = 1;
        }
    }
    return 1;
}

void skip_back_to_first_blank(pos_rec *pos)
{
    int r;
    while ((r = pos_prev_char_skip_eol(pos)) != -1) {
        if (!is_blank(byte_at(*pos))) {
            pos_next_char_skip_eol(pos);
            break;
        }
    }
}

int64_t sentence_count_left(int64_t count, pos_rec *back1, pos_rec *back2)
{
    const pos_rec &now = current_window->cursor;
    if (count > 2 && now.lnum == back2->lnum && now.col == back2->col)
        count = 2 - count % 2;
    *back2 = *back1;
    *back1 = now;
    break_check_every200();
    return count;
}

// Past the buffer's last sentence the steps come back to where they were
// two steps before; from there only the parity of the count left matters,
// so a huge count ends at once where the smallest one with that parity
// would. The loop polls for an interrupt.
void sentence_forward_to_white(int64_t count, int at_start)
{
    pos_rec back1 = {0, 0, 0}, back2 = {0, 0, 0};
    while (--count >= 0 && !interrupt_flag) {
        motion_by_sentence(1, 1);
        if (at_start)
            skip_back_to_first_blank(&current_window->cursor);
        if (count == 0 || at_start)
            pos_prev_char_skip_eol(&current_window->cursor);
        count = sentence_count_left(count, &back1, &back2);
        at_start = !at_start;
    }
}
