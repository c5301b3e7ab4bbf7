// Remembered patterns and searching: the last search and substitute
// patterns with the offset of the last search, the case rule of search
// patterns, the search for the count-th match with wrap-around, the "/",
// "?", "n" and "N" commands with offsets and ";" chains, the character
// search in a line and the info-file lines of the patterns.
#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_complete.h"
#include "core/option_vars.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing.h"
#include "editing/farsi.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "pattern/regex_intern.h"
#include "pattern/regexp.h"
#include "pattern/search.h"
#include "storage/buffer.h"
#include "storage/infofile.h"
#include "storage/linestore.h"
#include "storage/mark.h"

search_state_rec search_state;

static int16_t search_save_level;
static search_pat_rec search_saved_table[2];
// The saved texts are still the patterns' own: a save copies them only when
// a pattern is about to change (most calls of a function change none).
static int16_t search_saved_shared;
static int16_t search_saved_last_used;
static int16_t search_saved_no_hlsearch;

// Gives the saved patterns their own copies of the texts before a text of
// the live ones is freed.
static void search_saved_own(void)
{
    if (!search_saved_shared)
        return;
    search_saved_shared = 0;
    for (int i = 0; i < 2; ++i)
        if (search_saved_table[i].text != nullptr)
            search_saved_table[i].text = str_dup(search_saved_table[i].text);
}

void search_state_reset(void)
{
    search_saved_own();
    for (int i = 0; i < 2; ++i)
        mem_free(search_state.search_pat_table[i].text);
    search_state = search_state_rec{};
}

// The pattern as shown in messages and whether it is a private copy.
static char_u *search_shown_pattern;
static int16_t search_shown_is_copy;

// The last "f", "F", "t" or "T".
static int16_t charsearch_last_char;
static int16_t charsearch_last_dir = 1;
static int16_t charsearch_last_till;

// Column of a closed fold's end: a search from there starts on the next line.
constexpr colnr_t SEARCH_FOLD_COL = MAXCOL - 2;

static const char TOP_BOT_MSG[] = "search hit TOP, continuing at BOTTOM";
static const char BOT_TOP_MSG[] = "search hit BOTTOM, continuing at TOP";
static void show_wrap_warning(const char *text);

static int cpo_has(int flag) { return opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), flag) != nullptr; }

static void set_shown_pattern(const char_u *pat)
{
    if (search_shown_is_copy)
        mem_free(search_shown_pattern);
    search_shown_is_copy = 0;
    search_shown_pattern = const_cast<char_u *>(pat);
    window_rec *wp = current_window;
    if (wp != nullptr && wp->options.p_rightleft && wp->options.p_rightleftcmd != nullptr
        && wp->options.p_rightleftcmd[0] == 's') {
        size_t n = std::strlen(reinterpret_cast<const char *>(pat));
        auto *r = static_cast<char_u *>(lalloc(static_cast<uint32_t>(n + 1), 0));
        if (r != nullptr) {
            for (size_t i = 0; i < n; ++i)
                r[i] = pat[n - 1 - i];
            r[n] = NUL;
            search_shown_pattern = r;
            search_shown_is_copy = 1;
        }
    }
}

void search_remember_pattern(int row, int magic, const char_u *text)
{
    search_pat_rec *sp = &search_state.search_pat_table[row];
    if (sp->text != text) {
        search_saved_own();
        mem_free(sp->text);
        sp->text = str_dup(text);
    }
    sp->magic = static_cast<int16_t>(magic);
    sp->no_smartcase = search_state.search_no_smartcase;
    sp->secret = static_cast<int16_t>(buf_any_encrypted_loaded());
    search_state.search_last_used = static_cast<int16_t>(row);
    if (opt_global.p_hls)
        screen_request_redraw_all(REDRAW_SCROLL);
    search_state.search_no_hlsearch = 0;
}

void search_set_last_pattern(int row, int magic, int set_last, const char_u *text)
{
    search_pat_rec *sp = &search_state.search_pat_table[row];
    search_saved_own();
    mem_free(sp->text);
    sp->text = (text == nullptr || *text == NUL) ? nullptr : str_dup(text);
    sp->magic = static_cast<int16_t>(magic);
    sp->no_smartcase = 0;
    sp->dir = '/';
    sp->offset_is_line = 0;
    sp->offset_at_end = 0;
    sp->offset = 0;
    sp->secret = static_cast<int16_t>(buf_any_encrypted_loaded());
    if (set_last)
        search_state.search_last_used = static_cast<int16_t>(row);
    if (search_save_level > 0) {
        search_pat_rec *saved = &search_saved_table[row];
        mem_free(saved->text);
        *saved = *sp;
        saved->text = sp->text != nullptr ? str_dup(sp->text) : nullptr;
        search_saved_last_used = search_state.search_last_used;
    }
    if (opt_global.p_hls && row == search_state.search_last_used
        && !search_state.search_no_hlsearch)
        screen_request_redraw_all(REDRAW_SCROLL);
}

char_u *search_last_pattern_text(void)
{
    return search_state.search_pat_table[search_state.search_last_used].text;
}

void search_dir_reset(void) { search_state.search_pat_table[0].dir = '/'; }

void search_patterns_save(void)
{
    if (search_save_level++ != 0)
        return;
    for (int i = 0; i < 2; ++i)
        search_saved_table[i] = search_state.search_pat_table[i];
    search_saved_shared = 1;
    search_saved_last_used = search_state.search_last_used;
    search_saved_no_hlsearch = search_state.search_no_hlsearch;
}

void search_patterns_restore(void)
{
    if (search_save_level == 0 || --search_save_level != 0)
        return;
    for (int i = 0; i < 2; ++i) {
        // Shared: no text was changed, the live one is the saved one.
        JUB_ASSERT(!search_saved_shared || search_state.search_pat_table[i].text == search_saved_table[i].text);
        if (!search_saved_shared)
            mem_free(search_state.search_pat_table[i].text);
        search_state.search_pat_table[i] = search_saved_table[i];
        search_saved_table[i].text = nullptr;
    }
    search_saved_shared = 0;
    search_state.search_last_used = search_saved_last_used;
    search_state.search_no_hlsearch = search_saved_no_hlsearch;
}

// An upper-case ASCII letter outside backslash pairs.
static int pattern_has_uppercase(const char_u *p)
{
    for (; *p != NUL; ++p) {
        if (p[0] == '\\' && p[1] != NUL)
            ++p;
        else if (*p >= 'A' && *p <= 'Z')
            return 1;
    }
    return 0;
}

int search_ignore_case_for(const char_u *pattern)
{
    int ic = opt_global.p_ic;
    if (ic && !search_state.search_no_smartcase && opt_global.p_scs)
        ic = !pattern_has_uppercase(pattern);
    search_state.search_no_smartcase = 0;
    return ic;
}

int search_compile_pattern(int save, int use, int options, regmmatch_rec *rmp, const char_u *pattern)
{
    regex_state.regex_error_reported = 0;
    int magic = opt_global.p_magic;
    if (pattern == nullptr || *pattern == NUL) {
        int i = use == RE_LAST ? search_state.search_last_used : use;
        if (search_state.search_pat_table[i].text == nullptr) {
            emsg_show(use == RE_SUBST ? "E33: No previous substitute regular expression"
                                      : "E35: No previous regular expression");
            regex_state.regex_error_reported = 1;
            return 0;
        }
        pattern = search_state.search_pat_table[i].text;
        magic = search_state.search_pat_table[i].magic;
        search_state.search_no_smartcase = search_state.search_pat_table[i].no_smartcase;
    } else if (options & SRCH_HIST) {
        hist_add_entry(1, 1, NUL, pattern);
    }
    set_shown_pattern(pattern);
    if (!(options & SRCH_KEEP)) {
        if (save == RE_SEARCH || save == RE_BOTH)
            search_remember_pattern(RE_SEARCH, magic, pattern);
        if (save == RE_SUBST || save == RE_BOTH)
            search_remember_pattern(RE_SUBST, magic, pattern);
    }
    rmp->ignore_case = static_cast<int16_t>(search_ignore_case_for(pattern));
    rmp->max_col = 0;
    rmp->prog = regex_compile(pattern, magic ? RE_MAGIC : 0);
    return rmp->prog != nullptr;
}

void search_compile_last_for_hl(regmmatch_rec *rmp)
{
    if (search_state.search_pat_table[search_state.search_last_used].text == nullptr) {
        rmp->prog = nullptr;
        return;
    }
    ++msg_state.emsg_suppress_count;
    if (!search_compile_pattern(RE_SEARCH, RE_LAST, SRCH_KEEP, rmp, nullptr))
        rmp->prog = nullptr;
    --msg_state.emsg_suppress_count;
}

// The first group that took part in the match (0 when none).
static int first_submatch(const regmmatch_rec *rmp)
{
    for (int i = 1; i < 10; ++i)
        if (rmp->start_pos[i].lnum >= 0)
            return i;
    return 0;
}

static const char_u *line_of(buffer_rec *buf, linenr_t lnum)
{
    if (lnum < 1 || lnum > buf->line_store.line_count)
        return reinterpret_cast<const char_u *>("");
    return ml_get(buf, lnum, 0);
}

static int line_len(buffer_rec *buf, linenr_t lnum)
{
    return static_cast<int>(std::strlen(reinterpret_cast<const char *>(line_of(buf, lnum))));
}

// The column where the next match in the same line (of length len) is
// tried, or -1.
static int next_try_col(int len, const regmmatch_rec *rmp)
{
    regmatch_pos_rec s = rmp->start_pos[0], e = rmp->end_pos[0];
    int col;
    if (cpo_has('c')) {
        if (e.lnum != 0)
            return -1;
        col = e.col;
        if (col == s.col && col < len)
            ++col;
    } else {
        if (s.lnum != 0)
            return -1;
        col = s.col < len ? s.col + 1 : s.col;
    }
    // Nothing more is tried at the end of the line.
    return col >= len ? -1 : col;
}

// What the line walk of one search holds fixed: the compiled pattern, where
// the search began and how the first line's matches are weighed against it.
struct search_walk_rec {
    regmmatch_rec *rm;
    buffer_rec *buf;
    window_rec *win;
    int options;
    int extra;
    pos_rec start;
};

// Forward, in the line the search starts in: steps past matches that lie
// before the start. Returns 0 when none is left after it, else 1 with the
// match in *ms, *me and *sub.
static int search_skip_before_start(search_walk_rec *w, linenr_t lnum, regmatch_pos_rec *ms, regmatch_pos_rec *me,
                                    int *sub)
{
    regmmatch_rec &rm = *w->rm;
    buffer_rec *buf = w->buf;
    int options = w->options, extra = w->extra;
    const pos_rec &start = w->start;
    // measured once: the matches before the start cost no more than the line
    int len = line_len(buf, lnum);
    for (;;) {
        if (ms->lnum != 0)
            break;
        const char_u *ptr = line_of(buf, lnum);
        int before;
        if ((options & SRCH_END) && me->lnum == 0)
            before = me->col - 1 < start.col + extra;
        else
            // a match at a line's end counts as on its last byte; an
            // empty line has none, its match is at the cursor
            before = ms->col - (ptr[ms->col] == NUL && ms->col > 0 ? 1 : 0) < start.col + extra;
        if (!before)
            break;
        int col = next_try_col(len, &rm);
        if (col < 0 || regex_match_in_buffer_len(lnum, static_cast<colnr_t>(col), len, buf, w->win, &rm) == 0)
            return 0;
        *ms = rm.start_pos[0];
        *me = rm.end_pos[0];
        *sub = first_submatch(&rm);
    }
    return 1;
}

// Backward: keeps the last match in the line that lies before the start
// (every match counts once the search has wrapped, `loop`). Returns 1 with
// it in *ms, *me and *sub, or 0 with them cleared when there is none.
static int search_last_before_start(search_walk_rec *w, linenr_t lnum, int loop, regmatch_pos_rec *ms,
                                    regmatch_pos_rec *me, int *sub)
{
    regmmatch_rec &rm = *w->rm;
    int options = w->options, extra = w->extra;
    const pos_rec &start = w->start;
    int ok = 0;
    regmatch_pos_rec best_s{}, best_e{};
    int best_sub = 0;
    int len = line_len(w->buf, lnum);
    for (;;) {
        int acceptable;
        if (loop || lnum + ms->lnum < start.lnum)
            acceptable = 1;
        else if (options & SRCH_END)
            acceptable = lnum + me->lnum < start.lnum
                         || (lnum + me->lnum == start.lnum && me->col - 1 + extra <= start.col);
        else
            acceptable = ms->col + extra <= start.col;
        if (!acceptable)
            break;
        ok = 1;
        best_s = *ms;
        best_e = *me;
        best_sub = *sub;
        int col;
        col = next_try_col(len, &rm);
        if (col < 0 || regex_match_in_buffer_len(lnum, static_cast<colnr_t>(col), len, w->buf, w->win, &rm) == 0)
            break;
        *ms = rm.start_pos[0];
        *me = rm.end_pos[0];
        *sub = first_submatch(&rm);
    }
    *ms = best_s;
    *me = best_e;
    *sub = best_sub;
    return ok;
}

// Puts the cursor on the match found in line `lnum`: its start, or its last
// character when the search asks for the end.
static void search_put_match(const search_walk_rec *w, linenr_t lnum, regmatch_pos_rec ms, regmatch_pos_rec me,
                             pos_rec *pos)
{
    if ((w->options & SRCH_END) && !(w->options & SRCH_NO_OFFSET)) {
        pos->lnum = lnum + me.lnum;
        pos->col = static_cast<colnr_t>(me.col - 1);
        if (me.col == 0 && pos->lnum > 1) {
            --pos->lnum;
            pos->col = static_cast<colnr_t>(line_len(w->buf, pos->lnum));
        }
        if (pos->col < 0)
            pos->col = 0;
    } else {
        pos->lnum = lnum + ms.lnum;
        pos->col = ms.col;
    }
    pos->coladd = 0;
}

// Says why a search found nothing (interrupted, not found, or which end it
// hit without wrapping; `lnum` is 0 when it ran off the top).
static void search_report_not_found(int options, linenr_t lnum)
{
    const char *shown = reinterpret_cast<const char *>(search_shown_pattern);
    if (interrupt_flag)
        emsg_show("Interrupted");
    else if ((options & SRCH_MSG) == SRCH_MSG) {
        if (opt_global.p_ws)
            emsg_show_str("E486: Pattern not found: %s", shown);
        else if (lnum == 0)
            emsg_show_str("E384: search hit TOP without match for: %s", shown);
        else
            emsg_show_str("E385: search hit BOTTOM without match for: %s", shown);
    }
}

int search_in_buffer(int dir, int options, int use, linenr_t stop_lnum, int32_t count, const char_u *pattern,
                     pos_rec *pos, buffer_rec *buf, window_rec *win)
{
    regmmatch_rec rm{};
    if (!search_compile_pattern(RE_SEARCH, use, options & (SRCH_HIST | SRCH_KEEP), &rm, pattern)) {
        if ((options & SRCH_MSG) && !regex_state.regex_error_reported)
            emsg_show_str("E383: Invalid search string: %s", reinterpret_cast<const char *>(search_shown_pattern));
        return 0;
    }
    int extra = (options & SRCH_START) ? 0 : 1;
    int16_t save_emsg = msg_state.emsg_was_called;
    msg_state.emsg_was_called = 0;
    linenr_t line_count = buf->line_store.line_count;
    int found = 0, submatch = 0, key_stopped = 0;
    linenr_t lnum = 0;
    // The matches come round again with 'wrapscan': once a step lands where
    // the first one did, the rest of the count is taken modulo the round.
    pos_rec first_found{};
    int32_t steps = 0;
    do {
        pos_rec start = *pos;
        int at_first_line = 1;
        // A start above line 1 (also an address below it) searches from
        // the start of line 1, which counts.
        if (pos->lnum <= 0) {
            pos->lnum = 1;
            pos->col = 0;
            at_first_line = 0;
        }
        lnum = pos->lnum;
        // Backward from column 0 the line above comes first, unless the
        // caller counts a match at the start itself (SRCH_AT_COL0).
        if (dir < 0 && start.col == 0 && !((options & SRCH_START) && (options & SRCH_AT_COL0))) {
            lnum = pos->lnum - 1;
            at_first_line = 0;
        }
        // A start below the last line (an address beyond it) has no first
        // line: backward the search starts at the last line, forward it
        // finds nothing before it wraps round to line 1, which it covers.
        if (lnum > line_count) {
            at_first_line = 0;
            if (dir < 0)
                lnum = line_count;
        }
        found = 0;
        search_walk_rec w{&rm, buf, win, options, extra, start};
        for (int loop = 0; loop <= 1; ++loop) {
            for (; lnum > 0 && lnum <= line_count; lnum += dir, at_first_line = 0) {
                if (stop_lnum != 0 && (dir > 0 ? lnum > stop_lnum : lnum < stop_lnum))
                    break;
                int32_t nmatched = regex_match_in_buffer(lnum, 0, buf, win, &rm);
                if (msg_state.emsg_was_called)
                    break;
                if (nmatched > 0) {
                    regmatch_pos_rec ms = rm.start_pos[0], me = rm.end_pos[0];
                    int sub = first_submatch(&rm);
                    int ok = 1;
                    if (dir > 0 && at_first_line)
                        ok = search_skip_before_start(&w, lnum, &ms, &me, &sub);
                    else if (dir < 0)
                        ok = search_last_before_start(&w, lnum, loop, &ms, &me, &sub);
                    if (ok) {
                        search_put_match(&w, lnum, ms, me, pos);
                        search_state.search_match_lines = me.lnum - ms.lnum;
                        search_state.search_match_end_col = me.col;
                        submatch = sub;
                        found = 1;
                        break;
                    }
                }
                break_check_every200();
                if (interrupt_flag)
                    break;
                if ((options & SRCH_PEEK) && ((lnum - pos->lnum) & 0x3F) == 0 && typeahead_key_available()) {
                    key_stopped = 1;
                    break;
                }
                if (loop && lnum == start.lnum)
                    break;
            }
            // (only the first round wraps around)
            if (loop == 1 || !opt_global.p_ws || stop_lnum != 0 || interrupt_flag || msg_state.emsg_was_called
                || key_stopped || found)
                break;
            lnum = dir < 0 ? line_count : 1;
            if (!opt_shortmess_has('s') && (options & SRCH_MSG))
                show_wrap_warning(dir < 0 ? TOP_BOT_MSG : BOT_TOP_MSG);
        }
        if (interrupt_flag || msg_state.emsg_was_called || key_stopped)
            break;
        if (found && count > 1) {
            ++steps;
            if (steps == 1)
                first_found = *pos;
            else if (pos->lnum == first_found.lnum && pos->col == first_found.col)
                count = (count - 1) % (steps - 1) + 1;
            break_check_every200();
            if (interrupt_flag)
                break;
        }
    } while (--count > 0 && found);
    mem_free(rm.prog);
    msg_state.emsg_was_called = static_cast<int16_t>(msg_state.emsg_was_called | save_emsg);
    if (!found) {
        search_report_not_found(options, lnum);
        return 0;
    }
    if (pos->lnum > line_count) {
        pos->lnum = line_count;
        int len = line_len(buf, line_count);
        pos->col = static_cast<colnr_t>(len > 0 ? len - 1 : 0);
    }
    return 1 + submatch;
}

// One byte forward, from the end of a line to the start of the next (the
// end itself counts as a position); -1 at the end of the buffer.
static int pos_inc(pos_rec *p, buffer_rec *buf)
{
    const char_u *line = line_of(buf, p->lnum);
    if (line[p->col] != NUL) {
        ++p->col;
        return line[p->col] != NUL ? 0 : 2;
    }
    if (p->lnum < buf->line_store.line_count) {
        p->col = 0;
        ++p->lnum;
        return 1;
    }
    return -1;
}

static int pos_dec(pos_rec *p, buffer_rec *buf)
{
    if (p->col > 0) {
        --p->col;
        return 0;
    }
    if (p->lnum > 1) {
        --p->lnum;
        p->col = static_cast<colnr_t>(line_len(buf, p->lnum));
        return 1;
    }
    return -1;
}

// The same, skipping the end-of-line positions.
static int pos_inc_skip_eol(pos_rec *p, buffer_rec *buf)
{
    int r = pos_inc(p, buf);
    if (r >= 1 && p->col != 0)
        r = pos_inc(p, buf);
    return r;
}

static int pos_dec_skip_eol(pos_rec *p, buffer_rec *buf)
{
    int r = pos_dec(p, buf);
    if (r == 1 && p->col != 0)
        r = pos_dec(p, buf);
    return r;
}

// Shows that the search went on at the other end of the file. Like the
// echo before it, it is no reason to wait for Enter when a typed search
// line that wrapped scrolled the screen: the redraw shows it again.
static void show_wrap_warning(const char *text)
{
    const char_u *s = reinterpret_cast<const char_u *>(text);
    msg_state.msg_scrolled_ignore++;
    msg_show_warning(s, 1);
    msg_state.msg_scrolled_ignore--;
    if (msgscroll_state.msg_lines_scrolled && !msgscroll_state.msg_enter_pending && msg_state.msg_quiet_level == 0)
        msg_keep_set(hl_attr_warning, s);
}

// Shows the search command on the command line, cut to fit the room before
// the shown command (a longer echo would wait for Enter): its start, "..."
// and its end.
static void echo_search(int dirc, const char_u *pat, const search_pat_rec *sp)
{
    if (msg_state.msg_quiet_level > 0 || msg_state.cmdline_silent)
        return;
    char off[40] = "";
    int k = 0;
    if (sp->offset_is_line || sp->offset_at_end || sp->offset != 0) {
        off[k++] = static_cast<char>(dirc);
        if (sp->offset_at_end)
            off[k++] = 'e';
        else if (!sp->offset_is_line)
            off[k++] = 's';
        if (sp->offset > 0 || sp->offset_is_line)
            off[k++] = '+';
        off[k] = NUL;
        if (sp->offset != 0 || sp->offset_is_line)
            std::snprintf(off + k, sizeof off - static_cast<size_t>(k), "%ld", static_cast<long>(sp->offset));
    }
    size_t plen = std::strlen(reinterpret_cast<const char *>(pat));
    size_t olen = std::strlen(off);
    char_u *text = static_cast<char_u *>(lalloc(plen + olen + 2, 0));
    if (text == nullptr)
        return;
    text[0] = static_cast<char_u>(dirc);
    std::memcpy(text + 1, pat, plen);
    std::memcpy(text + 1 + plen, off, olen + 1);
    // The echo stays on (or, after a typed line that wrapped, comes back
    // to) the last row, where the shown command begins at showcmd_column,
    // unless the command line has more rows.
    int room = (opt_global.p_ch > 1 ? static_cast<int>(opt_global.p_co) : opt_derived.showcmd_column) - 1;
    if (room < 1)
        room = 1;
    char_u *shown = text;
    char_u *cut = nullptr;
    if (str_cells(text) > room) {
        cut = static_cast<char_u *>(lalloc(static_cast<size_t>(room) + 1, 0));
        if (cut == nullptr) {
            mem_free(text);
            return;
        }
        str_truncate_middle(room, cut, text);
        shown = cut;
    }
    // A typed search line that wrapped scrolled the screen: the echo is
    // not a reason to wait for Enter.
    msg_begin();
    msg_state.msg_scrolled_ignore++;
    msg_put_printable(shown);   // a Tab is "^I", as the cells were counted
    msg_state.msg_scrolled_ignore--;
    msg_clear_to_end();
    term_flush_output();
    msg_state.msg_cursor_row = msg_state.cmdline_first_row;
    msg_state.msg_cursor_col = 0;
    msg_state.msg_line_has_text = 0;
    // shown again when scrolling the window clears the command line
    msg_keep_echo(shown);
    mem_free(cut);
    mem_free(text);
}

// The state shared by the steps of search_slash_command.
struct slash_search_state {
    search_pat_rec *spat;       // the last search pattern and its offset
    buffer_rec *buf;
    window_rec *win;
    int dirc;                   // '/' or '?'
    int options;                // SRCH_ flags
    char_u *pat;                // the rest of the command text
    char_u *copy;               // a copy of the pattern made for '?' in "/", to free
    int used;                   // bytes of the text used
    pos_rec pos;                // where the search is at
};

// Reads the offset after the pattern at *pp: a line offset "+N", "-N" or
// "N", or "e", "s" or "b" with a character offset.
static void slash_parse_offset(slash_search_state *st, char_u **pp)
{
    search_pat_rec *spat = st->spat;
    char_u *p = *pp;
    spat->offset_is_line = 0;
    spat->offset_at_end = 0;
    spat->offset = 0;
    if (*p == '+' || *p == '-' || char_is_decimal_digit(*p)) {
        spat->offset_is_line = 1;
    } else if ((st->options & SRCH_OPT) && (*p == 'e' || *p == 's' || *p == 'b')) {
        if (*p == 'e')
            spat->offset_at_end = SRCH_END;
        ++p;
    }
    if (char_is_decimal_digit(*p) || *p == '+' || *p == '-') {
        if (char_is_decimal_digit(*p) || char_is_decimal_digit(p[1])) {
            int neg = *p == '-';
            if (*p == '+' || *p == '-')
                ++p;
            // held at the largest Number, so that it can be negated
            p = parse_decimal_clamped(p, INT32_MAX, &spat->offset);
            if (neg)
                spat->offset = -spat->offset;
        } else {
            spat->offset = *p == '-' ? -1 : 1;
            ++p;
        }
    }
    *pp = p;
}

// Reads the pattern up to the closing delimiter (cut there, *dircp set to
// it) and the offset after it. *searchstr becomes the copy of the pattern
// when one had to be made.
static void slash_parse_pattern(slash_search_state *st, const char_u **searchstr, char_u **dircp)
{
    char_u *pat = st->pat;
    char_u *p = pat;
    if (*pat != st->dirc) {
        char_u *c = nullptr;
        p = regex_skip_pattern(pat, st->dirc, opt_global.p_magic, &c);
        if (c != nullptr) {
            st->used += static_cast<int>(std::strlen(reinterpret_cast<char *>(pat)) - std::strlen(reinterpret_cast<char *>(c)));
            mem_free(st->copy);
            st->copy = c;
            pat = c;
            *searchstr = c;
        }
    }
    if (*p == st->dirc) {
        *dircp = p;
        *p++ = NUL;
    }
    slash_parse_offset(st, &p);
    st->used += static_cast<int>(p - pat);
    st->pat = p;
}

// With a character offset the search starts that many characters back
// (forward for a negative offset), so that a match right at the cursor is
// found again where the offset puts the cursor on.
static void slash_step_back_for_offset(slash_search_state *st)
{
    search_pat_rec *spat = st->spat;
    pos_rec *pos = &st->pos;
    if (spat->offset_is_line || spat->offset == 0 || pos->col >= SEARCH_FOLD_COL)
        return;
    int32_t c = spat->offset;
    if (c > 0) {
        while (c-- > 0)
            if (pos_dec(pos, st->buf) == -1) {
                pos->lnum = 0;
                pos->col = MAXCOL;
                break;
            }
    } else {
        while (c++ < 0)
            if (pos_inc(pos, st->buf) == -1) {
                pos->lnum = st->buf->line_store.line_count + 1;
                pos->col = 0;
                break;
            }
    }
}

// Moves the match position by the offset: lines (returns 2, linewise) or
// characters (returns 1).
static int slash_apply_offset(slash_search_state *st)
{
    search_pat_rec *spat = st->spat;
    pos_rec *pos = &st->pos;
    buffer_rec *buf = st->buf;
    if (spat->offset_is_line) {
        int64_t l = static_cast<int64_t>(pos->lnum) + spat->offset;
        if (l < 1)
            l = 1;
        if (l > buf->line_store.line_count)
            l = buf->line_store.line_count;
        pos->lnum = static_cast<linenr_t>(l);
        pos->col = 0;
        return 2;
    }
    if (pos->col < SEARCH_FOLD_COL) {
        int32_t c2 = spat->offset;
        if (c2 > 0) {
            while (c2-- > 0)
                if (pos_inc_skip_eol(pos, buf) == -1)
                    break;
        } else if (c2 < 0) {
            if (-static_cast<int64_t>(c2) <= pos->col) {
                pos->col = static_cast<colnr_t>(pos->col + c2);
            } else {
                while (c2++ < 0)
                    if (pos_dec_skip_eol(pos, buf) == -1)
                        break;
            }
        }
    }
    return 1;
}

// One search of the command, with its offset. Returns 0 when it failed,
// else 1 or 2 (a line offset); *more is set when ";" follows.
static int slash_search_once(slash_search_state *st, int32_t count, oparg_rec *oap, int *more)
{
    search_pat_rec *spat = st->spat;
    char_u *pat = st->pat;
    const char_u *searchstr = pat;
    char_u *dircp = nullptr;
    if (pat == nullptr || *pat == NUL || *pat == st->dirc) {
        if (spat->text == nullptr) {
            emsg_show("E35: No previous regular expression");
            return 0;
        }
        searchstr = reinterpret_cast<const char_u *>("");
    }
    if (pat != nullptr && *pat != NUL)
        slash_parse_pattern(st, &searchstr, &dircp);
    if ((st->options & SRCH_ECHO) && !emsg_suppressed_now())
        echo_search(
            st->dirc,
            *searchstr != NUL
                ? searchstr
                : (search_state.search_pat_table[search_state.search_last_used].text != nullptr
                       ? search_state.search_pat_table[search_state.search_last_used].text
                       : reinterpret_cast<const char_u *>("")),
            spat);
    slash_step_back_for_offset(st);
    *more = st->pat != nullptr && *st->pat == ';';
    int options = st->options;
    // Farsi typed in a right-to-left window: its runs in stored order
    char_u *reversed = nullptr;
    if (*searchstr != NUL && farsi_reversal_wanted()) {
        reversed = str_dup(searchstr);
        if (reversed == nullptr)
            return 0;
        farsi_reverse_letter_runs(0, reversed);
        searchstr = reversed;
    }
    int c = search_in_buffer(st->dirc == '/' ? 1 : -1,
                             (options & (SRCH_PEEK | SRCH_KEEP | SRCH_START | SRCH_HIST | SRCH_MSG))
                                 | (*more ? 0 : (options & SRCH_NO_OFFSET)) | spat->offset_at_end,
                             RE_LAST, 0, count, searchstr, &st->pos, st->buf, st->win);
    mem_free(reversed);
    if (dircp != nullptr)
        *dircp = static_cast<char_u>(st->dirc);
    if (c == 0)
        return 0;
    if (spat->offset_at_end && oap != nullptr)
        oap->inclusive = 1;
    if (!(options & SRCH_NO_OFFSET) || *more)
        return slash_apply_offset(st);
    return 1;
}

// Runs the searches of the command one after another (";" between them)
// and puts the cursor on the last match. Returns 0 when one failed, else
// what the last one returned.
static int slash_search_all(slash_search_state *st, int32_t count, oparg_rec *oap)
{
    int retval;
    for (;;) {
        int more = 0;
        retval = slash_search_once(st, count, oap, &more);
        if (retval == 0)
            return 0;
        if (!(st->options & SRCH_OPT) || !more)
            break;
        ++st->pat;
        ++st->used;
        st->dirc = *st->pat;
        if (st->dirc != '?' && st->dirc != '/') {
            emsg_show("E386: Expected '?' or '/'  after ';'");
            return 0;
        }
        ++st->pat;
        ++st->used;
    }
    window_rec *win = st->win;
    if (st->options & SRCH_MARK)
        mark_save_context();
    if (win->options.p_cursorline && win->cursor.lnum != st->pos.lnum) {
        screen_request_redraw_lines(win->cursor.lnum, 0);
        screen_request_redraw_lines(st->pos.lnum, 0);
    }
    win->cursor = st->pos;
    win->wanted_col_stale = 1;
    return retval;
}

int search_slash_command(int dirc, int options, int32_t count, char_u *text, oparg_rec *oap)
{
    slash_search_state st;
    st.spat = &search_state.search_pat_table[RE_SEARCH];
    st.buf = current_buffer;
    st.win = current_window;
    st.options = options;
    st.pat = text;
    st.copy = nullptr;
    st.used = 0;
    search_pat_rec *spat = st.spat;
    if (spat->offset_is_line && cpo_has('o'))
        spat->offset = 0;
    search_pat_rec old = *spat;
    st.pos = st.win->cursor;

    if (dirc == 0)
        dirc = spat->dir;
    else
        spat->dir = static_cast<int16_t>(dirc);
    if (options & SRCH_REVERSE)
        dirc = dirc == '/' ? '?' : '/';
    st.dirc = dirc;
    // A closed fold is one line: the search starts after its end going
    // forward and before its start going back, so that it never lands in it.
    linenr_t fold_first, fold_last;
    if (fold_closed_at(st.pos.lnum, &fold_first, &fold_last)) {
        st.pos.lnum = dirc == '/' ? fold_last : fold_first;
        st.pos.col = dirc == '/' ? SEARCH_FOLD_COL : 0;
        st.pos.coladd = 0;
    }
    if (search_state.search_no_hlsearch && !(options & SRCH_KEEP)) {
        screen_request_redraw_all(REDRAW_SCROLL);
        search_state.search_no_hlsearch = 0;
    }

    int retval = slash_search_all(&st, count, oap);
    if (options & SRCH_KEEP) {
        spat->offset_is_line = old.offset_is_line;
        spat->offset_at_end = old.offset_at_end;
        spat->offset = old.offset;
    }
    search_state.search_cmd_length = static_cast<int32_t>(st.used);
    mem_free(st.copy);
    return retval;
}

int search_char_in_line(int till, int c, int dir, int32_t count, oparg_rec *oap, int stuffed)
{
    if (c != 0) {
        if (!stuffed) {
            charsearch_last_char = static_cast<int16_t>(c);
            charsearch_last_dir = static_cast<int16_t>(dir);
            charsearch_last_till = static_cast<int16_t>(till);
        }
    } else {
        if (charsearch_last_char == 0)
            return 0;
        c = charsearch_last_char;
        dir = dir < 0 ? -charsearch_last_dir : charsearch_last_dir;
        till = charsearch_last_till;
    }
    if (oap != nullptr)
        oap->inclusive = dir > 0;
    const char_u *line = line_of(current_buffer, current_window->cursor.lnum);
    int len = static_cast<int>(std::strlen(reinterpret_cast<const char *>(line)));
    int col = current_window->cursor.col;
    while (count-- > 0) {
        for (;;) {
            col += dir;
            if (col < 0 || col >= len)
                return 0;
            if (line[col] == c)
                break;
        }
    }
    if (till)
        col -= dir;
    current_window->cursor.col = static_cast<colnr_t>(col);
    return 1;
}

// ---- The info file ----

// Writes the search section: the 'hlsearch' state and the two remembered
// patterns; nothing when 'jubinfo' gives "/" the number 0.
void search_infofile_write(FILE *fd)
{
    if (infofile_param_number('/') == 0)
        return;
    std::fprintf(fd, "\n# hlsearch on (H) or off (h):\n~%c",
                 (search_state.search_no_hlsearch
                  || (p_jubinfo != nullptr
                      && std::strchr(reinterpret_cast<char *>(p_jubinfo), 'h') != nullptr))
                     ? 'h'
                     : 'H');
    for (int row = 0; row < 2; ++row) {
        const search_pat_rec *sp = &search_state.search_pat_table[row];
        if (sp->text == nullptr || sp->secret)
            continue;
        std::fprintf(fd, "\n# Last %sSearch Pattern:\n~", row == 0 ? "" : "Substitute ");
        std::fprintf(fd, "%c%c%c%c%ld%s%c", sp->magic ? 'M' : 'm', sp->no_smartcase ? 's' : 'S',
                     sp->offset_is_line ? 'L' : 'l', sp->offset_at_end ? 'E' : 'e',
                     static_cast<long>(sp->offset), search_state.search_last_used == row ? "~" : "",
                     row == 0 ? '/' : '&');
        infofile_write_escaped(fd, sp->text);
    }
}

static int16_t infofile_hlsearch_on = 1;

void search_infofile_read_line(const char_u *line, int force, infofile_reader_rec *reader)
{
    const char_u *p = line;
    int magic = 0, no_smartcase = 0, is_line = 0, at_end = 0, set_last = 0;
    int32_t offset = 0;
    if (p[0] == '~' && (p[1] == 'm' || p[1] == 'M')) {
        magic = p[1] == 'M';
        no_smartcase = p[2] == 's';
        is_line = p[3] == 'L';
        at_end = p[4] == 'E';
        p += 5;
        // a stored offset is held at the Number's range, never wrapped
        p = parse_signed_clamped(p, &offset);
    }
    if (p[0] == '~') {
        set_last = 1;
        ++p;
    }
    int row;
    if (p[0] == '/')
        row = 0;
    else if (p[0] == '&')
        row = 1;
    else {
        if (p[0] == 'h' || p[0] == 'H')
            infofile_hlsearch_on = p[0] == 'H';
        return;
    }
    ++p;
    if (!force && search_state.search_pat_table[row].text != nullptr)
        return;
    // The escaped value: CTRL-V n is a line break, CTRL-V x is x; it ends
    // at the line end only (a CR is part of the pattern). A long value
    // continues on the next line.
    char_u *val;
    if (reader != nullptr && line == reader->line && p[0] == 22 && char_is_decimal_digit(p[1])) {
        val = infofile_unescape_value(static_cast<int>(p - line), reader);
    } else {
        size_t n = std::strlen(reinterpret_cast<const char *>(p));
        val = static_cast<char_u *>(lalloc(static_cast<uint32_t>(n + 1), 1));
        if (val != nullptr) {
            size_t k = 0;
            for (size_t i = 0; i < n && p[i] != '\n'; ++i) {
                if (p[i] == 22 && i + 1 < n) {
                    ++i;
                    val[k++] = p[i] == 'n' ? '\n' : p[i];
                } else {
                    val[k++] = p[i];
                }
            }
            val[k] = NUL;
        }
    }
    if (val == nullptr)
        return;
    search_set_last_pattern(row, magic, set_last, val);
    mem_free(val);
    search_pat_rec *sp = &search_state.search_pat_table[row];
    sp->no_smartcase = static_cast<int16_t>(no_smartcase);
    sp->offset_is_line = static_cast<int16_t>(is_line);
    sp->offset_at_end = static_cast<int16_t>(at_end ? SRCH_END : 0);
    sp->offset = offset;
    if (set_last)
        search_state.search_no_hlsearch = static_cast<int16_t>(!infofile_hlsearch_on);
}
