// Built-in functions that search the current buffer from the cursor:
// search(), searchpos(), searchpair(), searchpairpos() and searchdecl().
// They never change the remembered search pattern; "w" and "W" change
// 'wrapscan' for the call only.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/normal.h"
#include "excmd/docmd.h"
#include "pattern/search.h"
#include "script/evalsvc.h"
#include "script/fn_handlers.h"
#include "script/fn_search.h"
#include "script/value.h"
#include "storage.h"
#include "storage/buffer.h"
#include "storage/mark.h"

static char_u empty_text[1];

// The flag letters that set bits (the others are "b", "w" and "W").
static const struct {
    char letter;
    int bit;
} search_flag_bits[] = {
    {'c', SEARCHFN_START}, {'e', SEARCHFN_END},    {'m', SEARCHFN_COUNT},  {'n', SEARCHFN_NOMOVE},
    {'p', SEARCHFN_SUBPAT}, {'r', SEARCHFN_REPEAT}, {'s', SEARCHFN_MARK},
};

static void report_bad_flags(const char_u *text)
{
    emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(text));
}

// Reads the flags argument into *flags: the direction (1 forward, -1 with
// "b"); "w" and "W" set 'wrapscan'.  An omitted argument is forward with
// no bits.  0 after a conversion error or an unknown letter (E475 with the
// rest of the flags from that letter).
static int search_flags_parse(tv_rec *tv, int *flags)
{
    *flags = 0;
    if (tv->type == TV_UNKNOWN)
        return 1;
    char_u nbuf[NUMBUFLEN];
    const char_u *p = get_tv_string_buf(tv, nbuf);
    if (p == nullptr)
        return 0;
    int dir = 1;
    for (; *p != 0; ++p) {
        switch (*p) {
        case 'b':
            dir = -1;
            continue;
        case 'w':
            opt_global.p_ws = 1;
            continue;
        case 'W':
            opt_global.p_ws = 0;
            continue;
        default:
            break;
        }
        int bit = 0;
        for (const auto &row : search_flag_bits)
            if (row.letter == static_cast<char>(*p))
                bit = row.bit;
        if (bit == 0) {
            report_bad_flags(p);
            return 0;
        }
        *flags |= bit;
    }
    return dir;
}

// The text of the flags argument, for the message of a forbidden mix.
static void report_flag_mix(tv_rec *tv)
{
    char_u nbuf[NUMBUFLEN];
    const char_u *p = get_tv_string_buf(tv, nbuf);
    report_bad_flags(p != nullptr ? p : empty_text);
}

// A stop line argument: FALSE for a negative one (or one that fails to
// convert), which ends the search with nothing found.
static int read_stop_line(tv_rec *tv, linenr_t *stop)
{
    int32_t n = get_tv_number(tv, nullptr);
    if (n < 0)
        return 0;
    *stop = n;
    return 1;
}

// search() and searchpos(): the line of the match (with "p" one more than
// the first group that took part), 0 when there is none.  *match gets the
// match's line and column counted from 1.
static int search_common(tv_rec *argvars, pos_rec *match, int *flags_out)
{
    window_rec *wp = current_window;
    int16_t save_ws = opt_global.p_ws;
    int retval = 0;
    int flags = 0;
    linenr_t stop = 0;
    char_u pbuf[NUMBUFLEN];
    const char_u *pat = get_tv_string_buf_or_empty(&argvars[0], pbuf);
    int dir = search_flags_parse(&argvars[1], &flags);
    *flags_out = flags;
    if (dir == 0)
        goto theend;
    if (argvars[1].type != TV_UNKNOWN && argvars[2].type != TV_UNKNOWN && !read_stop_line(&argvars[2], &stop))
        goto theend;
    if ((flags & (SEARCHFN_REPEAT | SEARCHFN_COUNT))
        || ((flags & SEARCHFN_NOMOVE) && (flags & SEARCHFN_MARK))) {
        report_flag_mix(&argvars[1]);
        goto theend;
    }
    {
        int options = SRCH_KEEP;
        if (flags & SEARCHFN_START)
            options |= SRCH_START | SRCH_AT_COL0;
        if (flags & SEARCHFN_END)
            options |= SRCH_END;
        pos_rec save_cursor = wp->cursor;
        pos_rec pos = wp->cursor;
        int sub = search_in_buffer(dir, options, RE_SEARCH, stop, 1, pat, &pos, current_buffer, wp);
        if (sub != 0) {
            retval = (flags & SEARCHFN_SUBPAT) ? sub : static_cast<int>(pos.lnum);
            if (flags & SEARCHFN_MARK)
                mark_save_context();
            wp->cursor = pos;
            match->lnum = pos.lnum;
            match->col = pos.col + 1;
            cursor_clamp();
        }
        if (flags & SEARCHFN_NOMOVE)
            wp->cursor = save_cursor;
        else if (wp->options.p_conceallevel != 0 && wp->cursor.lnum != save_cursor.lnum) {
            screen_redraw_line_now(save_cursor.lnum, wp);
            screen_redraw_line_now(wp->cursor.lnum, wp);
        }
    }
theend:
    opt_global.p_ws = save_ws;
    return retval;
}

void f_search(tv_rec *argvars, tv_rec *rettv)
{
    pos_rec match = {0, 0, 0};
    int flags = 0;
    rettv->vval.number = search_common(argvars, &match, &flags);
}

void f_searchpos(tv_rec *argvars, tv_rec *rettv)
{
    pos_rec match = {0, 0, 0};
    int flags = 0;
    int n = search_common(argvars, &match, &flags);
    if (!list_create_in_value(rettv))
        return;
    list_rec *l = rettv->vval.list;
    list_add_number(l, n > 0 ? match.lnum : 0);
    list_add_number(l, n > 0 ? match.col : 0);
    if (flags & SEARCHFN_SUBPAT)
        list_add_number(l, n);
}

// Searches with 'cpoptions' empty, so that the patterns built here read
// the same whatever the user's 'cpoptions' says.
static int search_plain_cpo(int dir, int options, linenr_t stop, const char_u *pat, pos_rec *pos)
{
    char_u *saved_cpo = opt_global.p_cpo;
    opt_global.p_cpo = empty_text;
    int n = search_in_buffer(dir, options, RE_SEARCH, stop, 1, pat, pos, current_buffer, current_window);
    opt_global.p_cpo = saved_cpo;
    return n;
}

// "\(a\m\)\|\(b\m\)" or with c "\(a\m\)\|\(b\m\)\|\(c\m\)": a new text.
static char_u *alternatives_pattern(const char_u *a, const char_u *b, const char_u *c)
{
    size_t len = std::strlen(reinterpret_cast<const char *>(a)) + std::strlen(reinterpret_cast<const char *>(b))
                 + (c != nullptr ? std::strlen(reinterpret_cast<const char *>(c)) : 0) + 32;
    if (len > INT32_MAX)
        return nullptr;
    auto *p = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len), 1));
    if (p == nullptr)
        return nullptr;
    if (c == nullptr)
        std::snprintf(reinterpret_cast<char *>(p), len, "\\(%s\\m\\)\\|\\(%s\\m\\)", reinterpret_cast<const char *>(a),
                      reinterpret_cast<const char *>(b));
    else
        std::snprintf(reinterpret_cast<char *>(p), len, "\\(%s\\m\\)\\|\\(%s\\m\\)\\|\\(%s\\m\\)",
                      reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(b),
                      reinterpret_cast<const char *>(c));
    return p;
}

static int pos_equal(const pos_rec &a, const pos_rec &b) { return a.lnum == b.lnum && a.col == b.col; }

int searchpair_core(int dir, int flags, linenr_t stop, pos_rec *match_pos, const char_u *skip, const char_u *end_pat,
                    const char_u *mid_pat, const char_u *start_pat)
{
    assert(dir == 1 || dir == -1);
    window_rec *wp = current_window;
    int retval = 0;
    char_u *pair = alternatives_pattern(start_pat, end_pat, nullptr);
    char_u *full = *mid_pat == 0 ? nullptr : alternatives_pattern(start_pat, end_pat, mid_pat);
    char_u *skip_copy = *skip == 0 ? nullptr : str_dup(skip);
    if (pair == nullptr || (*mid_pat != 0 && full == nullptr) || (*skip != 0 && skip_copy == nullptr)) {
        mem_free(pair);
        mem_free(full);
        mem_free(skip_copy);
        return 0;
    }
    if (full == nullptr)
        full = pair;
    int options = SRCH_KEEP;
    if (flags & SEARCHFN_START)
        options |= SRCH_START | SRCH_AT_COL0;
    int nest = 1;
    const char_u *pat = full;
    pos_rec save_cursor = wp->cursor;
    pos_rec pos = wp->cursor;
    pos_rec first = {0, 0, 0}, last = {0, 0, 0};
    int wrapped = 0;
    for (;;) {
        break_check_every200();
        if (interrupt_flag)
            break;
        int n = search_plain_cpo(dir, options, stop, pat, &pos);
        if (n == 0 || (first.lnum != 0 && pos_equal(pos, first)))
            break;   // nothing more, or back at the first match
        // Around the buffer and at or past the first match again: every
        // match has been seen (with "r" and a middle pattern the first
        // match may never come again).  Forward, the same match as the
        // last one is found only by going round the buffer; round it a
        // second time the search would only repeat itself.
        if (last.lnum != 0 && (dir > 0 ? !pos_lt(last, pos) : pos_lt(last, pos))) {
            if (wrapped)
                break;
            wrapped = 1;
        }
        if (wrapped && (dir > 0 ? !pos_lt(pos, first) : !pos_lt(first, pos)))
            break;
        if (first.lnum == 0)
            first = pos;
        if (pos_equal(pos, last)) {
            // the same match again (a pattern ending in "\zs" searched
            // backward, or the only match left, found by going round the
            // buffer): step over it; at the buffer's edge there is nowhere
            // to step, and the search would find it for ever
            pos_rec here = pos;
            if (dir < 0)
                pos_prev_char_skip_eol(&pos);
            else
                pos_next_char_skip_eol(&pos);
            if (pos_equal(pos, here))
                break;
        }
        last = pos;
        // the match at the start position counts only once
        options &= ~(SRCH_START | SRCH_AT_COL0);
        if (skip_copy != nullptr) {
            pos_rec here = wp->cursor;
            wp->cursor = pos;
            int err = 0;
            // The search goes on in wp and its lines: the expression may not
            // change the text or the windows.
            ++excmd_state.text_lock_depth;
            int r = expr_eval_bool(skip_copy, &err, nullptr, 0);
            --excmd_state.text_lock_depth;
            wp->cursor = here;
            if (err) {
                wp->cursor = save_cursor;
                retval = -1;
                break;
            }
            if (r)
                continue;
        }
        if ((dir < 0 && n == 3) || (dir > 0 && n == 2)) {
            ++nest;
            pat = pair;
        } else if (--nest == 1) {
            pat = full;
        }
        if (nest == 0) {
            if (flags & SEARCHFN_COUNT)
                ++retval;
            else
                retval = static_cast<int>(pos.lnum);
            if (flags & SEARCHFN_MARK)
                mark_save_context();
            wp->cursor = pos;
            if (!(flags & SEARCHFN_REPEAT))
                break;
            nest = 1;
        }
    }
    if (match_pos != nullptr) {
        match_pos->lnum = wp->cursor.lnum;
        match_pos->col = wp->cursor.col + 1;
    }
    if ((flags & SEARCHFN_NOMOVE) || retval == 0)
        wp->cursor = save_cursor;
    // the skip expression may have changed the text under the cursor
    cursor_clamp();
    if (full != pair)
        mem_free(full);
    mem_free(pair);
    mem_free(skip_copy);
    return retval;
}

// searchpair() and searchpairpos(): the result of searchpair_core.
static int searchpair_common(tv_rec *argvars, pos_rec *match_pos)
{
    int16_t save_ws = opt_global.p_ws;
    int retval = 0;
    int flags = 0;
    int dir = 0;
    linenr_t stop = 0;
    char_u nbuf1[NUMBUFLEN], nbuf2[NUMBUFLEN], nbuf3[NUMBUFLEN], nbuf4[NUMBUFLEN];
    const char_u *skip = empty_text;
    const char_u *spat = get_tv_string_buf(&argvars[0], nbuf1);
    const char_u *mpat = get_tv_string_buf(&argvars[1], nbuf2);
    const char_u *epat = get_tv_string_buf(&argvars[2], nbuf3);
    if (spat == nullptr || mpat == nullptr || epat == nullptr)
        goto theend;
    dir = search_flags_parse(&argvars[3], &flags);
    if (dir == 0)
        goto theend;
    if ((flags & (SEARCHFN_END | SEARCHFN_SUBPAT)) || ((flags & SEARCHFN_NOMOVE) && (flags & SEARCHFN_MARK))) {
        report_flag_mix(&argvars[3]);
        goto theend;
    }
    if (argvars[3].type != TV_UNKNOWN && argvars[4].type != TV_UNKNOWN) {
        skip = get_tv_string_buf(&argvars[4], nbuf4);
        if (skip == nullptr)
            goto theend;
        if (argvars[5].type != TV_UNKNOWN && !read_stop_line(&argvars[5], &stop))
            goto theend;
    }
    retval = searchpair_core(dir, flags, stop, match_pos, skip, epat, mpat, spat);
theend:
    opt_global.p_ws = save_ws;
    return retval;
}

void f_searchpair(tv_rec *argvars, tv_rec *rettv) { rettv->vval.number = searchpair_common(argvars, nullptr); }

void f_searchpairpos(tv_rec *argvars, tv_rec *rettv)
{
    pos_rec match = {0, 0, 0};
    int n = searchpair_common(argvars, &match);
    if (!list_create_in_value(rettv))
        return;
    list_add_number(rettv->vval.list, n > 0 ? match.lnum : 0);
    list_add_number(rettv->vval.list, n > 0 ? match.col : 0);
}

// searchdecl(name [, global [, thisblock]]): 0 when the declaration of the
// name is found (the cursor is on it), 1 when not.
void f_searchdecl(tv_rec *argvars, tv_rec *rettv)
{
    int error = 0;
    int local = 1, this_block = 0;
    rettv->vval.number = 1;
    char_u nbuf[NUMBUFLEN];
    const char_u *name = get_tv_string_buf(&argvars[0], nbuf);
    if (argvars[1].type != TV_UNKNOWN) {
        local = get_tv_number(&argvars[1], &error) == 0;
        if (!error && argvars[2].type != TV_UNKNOWN)
            this_block = get_tv_number(&argvars[2], &error) != 0;
    }
    if (error || name == nullptr || *name == 0)
        return;
    size_t len = std::strlen(reinterpret_cast<const char *>(name));
    if (len > INT32_MAX / 2)
        return;
    if (search_declaration(static_cast<int>(len), local, this_block, SRCH_KEEP, name))
        rettv->vval.number = 0;
}
