// Highlighting of the last search pattern ('hlsearch') and the :match
// patterns while a window is drawn: the matches are found line by line from
// the top of the window down, also those that start above a line and run
// into it.
#include <cstring>

#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/fold.h"
#include "pattern/regexp.h"
#include "pattern/search.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"

hl_pattern_rec hl_patterns[4];

// How far above a window's top line a match that runs into the window is
// looked for.
constexpr linenr_t SEARCH_HL_LINES_ABOVE_TOP = 50;

// Compiles the last search pattern into the first record when 'hlsearch'
// is on and not suspended by ":nohlsearch" or an error. Once per update.
void search_hl_begin(void)
{
    hl_pattern_rec *hp = &hl_patterns[0];
    mem_free(hp->rm.prog);
    hp->rm.prog = nullptr;
    if (opt_global.p_hls && !search_state.search_no_hlsearch) {
        search_compile_last_for_hl(&hp->rm);
        hp->attr = static_cast<int16_t>(highlight_state.hl_occasion_attrs[HLO_SEARCH]);
    }
}

// Frees the last search pattern's program.
void search_hl_end(void)
{
    mem_free(hl_patterns[0].rm.prog);
    hl_patterns[0].rm.prog = nullptr;
}

// Forgets where the records' matches were: drawing starts afresh.
void search_hl_forget_last(void)
{
    for (hl_pattern_rec &hp : hl_patterns) {
        hp.lnum = 0;
        hp.first_lnum = 0;
    }
}

// A pattern whose matching gave an error is not highlighted any more in
// this update, and 'hlsearch' stays off until the next search. A :match
// program belongs to the window: it goes with it.
static void search_hl_drop_after_error(hl_pattern_rec *hp, window_rec *wp)
{
    int i = static_cast<int>(hp - hl_patterns);
    if (i == 0) {
        mem_free(hp->rm.prog);
    } else if (wp != nullptr && i >= 1 && i <= 3 && wp->match_prog[i - 1].prog == hp->rm.prog) {
        mem_free(wp->match_prog[i - 1].prog);
        wp->match_prog[i - 1].prog = nullptr;
    }
    hp->rm.prog = nullptr;
    hp->lnum = 0;
    search_state.search_no_hlsearch = 1;
}

// Matches hp's pattern in line lnum from column col; the number of lines
// up to the end of the match plus one, 0 without a match or after an error.
static int32_t search_hl_match(hl_pattern_rec *hp, linenr_t lnum, colnr_t col, window_rec *wp)
{
    int16_t saved = msg_state.emsg_was_called;
    msg_state.emsg_was_called = 0;
    int32_t n = regex_match_in_buffer(lnum, col, hp->buf != nullptr ? hp->buf : wp->buffer, wp, &hp->rm);
    if (msg_state.emsg_was_called) {
        search_hl_drop_after_error(hp, wp);
        n = 0;
    }
    msg_state.emsg_was_called = static_cast<int16_t>(msg_state.emsg_was_called | saved);
    return n;
}

// Makes the match's lines count from the line where it starts: hp->lnum
// moves there.
static void search_hl_rebase(hl_pattern_rec *hp)
{
    linenr_t d = hp->rm.start_pos[0].lnum;
    hp->lnum += d;
    hp->rm.start_pos[0].lnum = 0;
    hp->rm.end_pos[0].lnum -= d;
}

// Before line lnum of wp is drawn: a pattern that can match a line break
// may have a match that starts above the line and covers it; find it by
// matching down from the first line it could start on.
void search_hl_prepare_line(window_rec *wp, linenr_t lnum)
{
    static const int order[4] = {0, 3, 2, 1};
    for (int i : order) {
        hl_pattern_rec *hp = &hl_patterns[i];
        if (hp->rm.prog == nullptr || hp->lnum != 0 || !regex_prog_may_match_newline(hp->rm.prog))
            continue;
        if (hp->first_lnum == 0) {
            linenr_t top = wp->topline > SEARCH_HL_LINES_ABOVE_TOP ? wp->topline - SEARCH_HL_LINES_ABOVE_TOP : 1;
            for (hp->first_lnum = lnum; hp->first_lnum > top; hp->first_lnum--)
                if (fold_closed_line_count(hp->first_lnum - 1, wp) != 0)
                    break;
        }
        colnr_t col = 0;
        while (hp->first_lnum < lnum && hp->rm.prog != nullptr) {
            if (search_hl_match(hp, hp->first_lnum, col, wp) > 0) {
                linenr_t start = hp->first_lnum;
                hp->first_lnum = start + hp->rm.end_pos[0].lnum;
                colnr_t end = hp->rm.end_pos[0].col;
                if (hp->rm.end_pos[0].lnum == 0 && end <= col)
                    end = col + 1;     // an empty match: step on
                col = end;
                if (hp->first_lnum >= lnum && start + hp->rm.start_pos[0].lnum < lnum) {
                    // It runs into the line: it is the current match there.
                    hp->lnum = start;
                    search_hl_rebase(hp);
                    break;
                }
            } else {
                hp->first_lnum++;
                col = 0;
            }
        }
    }
}

// Finds the match of hp in line lnum that is in effect at column col or
// comes after it; hp->lnum becomes 0 when there is none.
void search_hl_next_match(linenr_t lnum, colnr_t col, hl_pattern_rec *hp, window_rec *wp)
{
    if (hp->rm.prog == nullptr)
        return;
    if (hp->lnum != 0) {
        linenr_t end = hp->lnum + hp->rm.end_pos[0].lnum;
        if (end < lnum)
            hp->lnum = 0;
        else if (end > lnum || hp->rm.end_pos[0].col > col)
            return;     // still in effect
    }
    colnr_t from = 0;
    if (hp->lnum != 0) {
        int cpo_c = opt_global.p_cpo != nullptr && strchr(reinterpret_cast<const char *>(opt_global.p_cpo), 'c') != nullptr;
        int empty = hp->rm.end_pos[0].lnum == 0 && hp->rm.end_pos[0].col <= hp->rm.start_pos[0].col;
        if (hp->lnum < lnum) {
            from = hp->rm.end_pos[0].col;   // it came from an earlier line
        } else if (!cpo_c || empty) {
            const char_u *line = ml_get(hp->buf != nullptr ? hp->buf : wp->buffer, lnum, 0);
            from = hp->rm.start_pos[0].col;
            if (line[from] == 0) {
                hp->lnum = 0;
                return;
            }
            from++;
        } else {
            from = hp->rm.end_pos[0].col;
        }
    }
    for (;;) {
        hp->lnum = lnum;
        if (search_hl_match(hp, lnum, from, wp) == 0) {
            hp->lnum = 0;
            return;
        }
        const regmatch_pos_rec &s = hp->rm.start_pos[0];
        const regmatch_pos_rec &e = hp->rm.end_pos[0];
        if (s.lnum > 0 || s.col >= col || e.lnum > 0 || e.col > col) {
            search_hl_rebase(hp);
            return;
        }
        // A match that ends before the column: look again after its start.
        const char_u *line = ml_get(hp->buf != nullptr ? hp->buf : wp->buffer, lnum, 0);
        if (line[s.col] == 0) {
            hp->lnum = 0;
            return;
        }
        from = s.col + 1;
    }
}
