// The per-line syntax engine: a stack of the items open at the current
// position, advanced one column at a time. Keywords, match items and region
// starts are tried where the stack admits them; items are popped where
// their end is reached. The state lives in globals: one line of one buffer
// is parsed at a time.
#include <cstring>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/hashtab.h"
#include "pattern/regexp.h"
#include "storage/linestore.h"
#include "syntax/synintern.h"
#include "syntax/synengine.h"
#include "syntax/highlight.h"

// Colours a line by walking it from left to right with a stack of open syntax items, the innermost
// on top. syn_line_reset must run first with the stack as the previous line left it; then
// syn_attr_at_column or syn_parse_rest_of_line calls syn_column_attr once a column. That call
// pushes whatever starts at the column, picks the attribute from the topmost item covering it, and
// pops what ends before the next one. Between columns the best match ahead is kept in a second
// global, so the patterns need not all be run at each column. Several helpers call each other
// through these globals, so the order of pushes, end searches and pops matters.
syntax_state_rec syntax_state;

// Set once the column reaches the last character or the end of the line. syn_parse_rest_of_line
// stops on it, and syn_line_reset clears it.
static int16_t syn_line_done;
// Raised at each line reset and copied into a pattern when it is tried, so a next_start kept from
// another line is not mistaken for one of this line.
static uint64_t syn_line_serial;   // 64 bits: a serial is never handed out twice
// Set when a match was refused at the current column though the same pattern may still match one
// column on. The next syn_column_attr call then drops the kept match and searches again.
static int16_t syn_retry_next_col;
static int syn_cur_attr;
static int syn_cur_cchar;

// The best match found ahead in the line.
static struct {
    // A negative index makes syn_column_attr search again. Index 0 together with SYN_NO_COL means
    // the search was made and found nothing, so later columns do not repeat it. Since 0 is also a
    // real pattern index, col must be read along with it.
    int index;              // -1 none
    int col;                // SYN_NO_COL none
    syn_lpos_rec match_end;
    syn_lpos_rec hl_start;
    syn_lpos_rec hl_end;
    uint32_t flags;
    // Where the text matched by a region's start pattern ends. push_best_match uses it as the end
    // of the extra item that covers the start text.
    syn_lpos_rec region_start;
    syn_lpos_rec end_match_end;
    // The end pattern's index when that pattern has a highlight group of its own, otherwise 0.
    // syn_pop_ended_items reads 0 as "just pop".
    int end_index;
    // Holds a reference of its own, given up when a better match replaces it or in
    // syn_state_forget.
    extmatch_rec *ext;
} best = {-1, SYN_NO_COL, {}, {}, {}, 0, {}, {}, 0, nullptr};

static const char_u *cur_line_text()
{
    return ml_get(syntax_state.syn_cur_buffer, syntax_state.syn_cur_line, 0);
}

// The length of a line of buf, kept for the line last asked about: the
// engine asks at every column of the line it parses, and a long line must
// not be measured again each time. The kept length serves within one parse
// (syn_forget_line_len ends it) while the buffer's changedtick and the
// line's text pointer stay the same.
static struct {
    buffer_rec *buf;
    linenr_t lnum;
    int64_t tick;
    const char_u *text;
    int len;
} kept_len = {nullptr, 0, 0, nullptr, 0};

static int line_len(buffer_rec *buf, linenr_t lnum)
{
    const char_u *text = ml_get(buf, lnum, 0);
    // The text pointer and changedtick are both part of the key, so an edited or reloaded line is
    // measured again even when buffer and line number are the same.
    if (kept_len.buf != buf || kept_len.lnum != lnum || kept_len.tick != buf->changedtick || kept_len.text != text) {
        kept_len.buf = buf;
        kept_len.lnum = lnum;
        kept_len.tick = buf->changedtick;
        kept_len.text = text;
        kept_len.len = (int)strlen((const char *)text);
    }
    // Checks the kept length only up to 4096 bytes. Measuring longer lines here would bring back
    // the cost per column that the cache avoids.
    JUB_ASSERT(kept_len.len > 4096 || kept_len.len == (int)strlen((const char *)text));
    return kept_len.len;
}

void syn_forget_line_len()
{
    kept_len.buf = nullptr;
    kept_len.text = nullptr;
}

static int cur_line_len()
{
    return line_len(syntax_state.syn_cur_buffer, syntax_state.syn_cur_line);
}

static int pos_before(syn_lpos_rec a, syn_lpos_rec b)
{
    // Strictly before: two equal positions give 0. Ends are exclusive, so "not before the end" is
    // the test for an item that is over.
    return a.lnum < b.lnum || (a.lnum == b.lnum && a.col < b.col);
}

// An unset position (line 0) takes the limit; a later one is cut to it.
static void limit_pos_zero(syn_lpos_rec *pos, syn_lpos_rec limit)
{
    // With limit (5,10), an unset (0,0) becomes (5,10), (5,12) is cut to (5,10) and (5,7) stays.
    if (pos->lnum == 0 || pos_before(limit, *pos))
        *pos = limit;
}

static void limit_pos(syn_lpos_rec *pos, syn_lpos_rec limit)
{
    if (pos_before(limit, *pos))
        *pos = limit;
}

// ---- the stack ----

int syn_state_push(int pattern_index)
{
    // An item size of 0 is the mark of an invalidated stack, so the first push sets it up again.
    if (syntax_state.syn_state_stack.item_size == 0)
        syn_state_validate();
    // Growing the array may move the items. After a push, callers must fetch their item pointers
    // again rather than use older ones.
    if (!grow_array_reserve(1, &syntax_state.syn_state_stack))
        return 0;
    syn_state_item_rec *si = syn_stack_item(syntax_state.syn_state_stack.count++);
    // Zeroing leaves the new item without an end, a next group or captured text, and with its
    // positions unset. The caller fills in what it needs. A pattern index of -1 marks a keyword.
    memset(si, 0, sizeof *si);
    si->pattern_index = (int16_t)pattern_index;
    return 1;
}

static void syn_state_pop()
{
    int top = syntax_state.syn_state_stack.count - 1;
    if (top < 0)
        return;
    regex_extmatch_unref(syn_stack_item(top)->ext_match);
    --syntax_state.syn_state_stack.count;
    // Which patterns are admitted depends on the top item, so a match found under the old top
    // can't be kept.
    best.index = -1;
    // The index names the outermost keepend item, so once that item is gone no other needs
    // tracking. With index 2 and two items left after the pop, it goes back to -1.
    if (syntax_state.syn_keepend_index >= syntax_state.syn_state_stack.count)
        syntax_state.syn_keepend_index = -1;
}

void syn_state_clear()
{
    // The items own references to captured text, which must be released while the array still
    // holds them.
    for (int i = 0; i < syntax_state.syn_state_stack.count; ++i)
        regex_extmatch_unref(syn_stack_item(i)->ext_match);
    grow_array_clear(&syntax_state.syn_state_stack);
}

// Releases the open items, then every member back to its start-up value.
void syntax_state_reset(void)
{
    // Must come before the assignment, which would otherwise overwrite the array header and lose
    // the items and their references.
    syn_state_clear();
    syntax_state = syntax_state_rec{};
}

void syn_state_validate()
{
    syntax_state.syn_state_stack.item_size = sizeof(syn_state_item_rec);
    syntax_state.syn_state_stack.grow_step = 3;
}

void syn_state_invalidate()
{
    syn_state_clear();
    // Size 0 tells syn_state_push that the stack must be set up before use.
    syntax_state.syn_state_stack.item_size = 0;
    // This points at a list belonging to a pattern or keyword, so it must not outlive the
    // definitions.
    syntax_state.syn_pending_nextgroup = nullptr;
    syntax_state.syn_keepend_index = -1;
    syntax_state.syn_chain_from = 0;
}

// Forgets everything the engine holds (definitions changed or went away).
void syn_state_forget()
{
    syn_forget_line_len();
    syn_state_invalidate();
    regex_extmatch_unref(best.ext);
    best.ext = nullptr;
    best.index = -1;
}

// ---- matching ----

static int regex_at(linenr_t lnum, int col, syn_pattern_rec *sp, regmmatch_rec *rm)
{
    // A pattern without a compiled program never matches.
    if (sp->prog == nullptr)
        return 0;
    memset(rm, 0, sizeof *rm);
    rm->prog = sp->prog;
    rm->ignore_case = sp->ignore_case;
    int32_t smc = syntax_state.syn_cur_buffer->p_synmaxcol;
    // A column limit between 1 and MAXCOL - 1 is handed to the matcher; other values become 0.
    rm->max_col = (colnr_t)(smc > 0 && smc < MAXCOL ? smc : 0);
    if (regex_match_in_buffer(lnum, (colnr_t)col, syntax_state.syn_cur_buffer, syntax_state.syn_cur_window, rm) > 0) {
        rm->start_pos[0].lnum += lnum;
        rm->end_pos[0].lnum += lnum;
        return 1;
    }
    return 0;
}

static syn_lpos_rec start_offset_pos(const syn_pattern_rec *sp, const regmmatch_rec *rm, int idx, int extra)
{
    syn_lpos_rec r;
    int col;
    // The bit at idx + SPO_COUNT makes the offset count from the match end instead of its start.
    // Only then is extra added: for a match over columns 4 to 9 with extra -1 and offset 0 the
    // result is 8, the last matched character. Negative columns become 0, but nothing limits the
    // column to the line length.
    if (sp->offset_kinds & (1 << (idx + SPO_COUNT))) {
        r.lnum = rm->end_pos[0].lnum;
        col = rm->end_pos[0].col + extra;
    } else {
        r.lnum = rm->start_pos[0].lnum;
        col = rm->start_pos[0].col;
    }
    col += sp->offsets[idx];
    r.col = col < 0 ? 0 : col;
    return r;
}

static syn_lpos_rec end_offset_pos(const syn_pattern_rec *sp, const regmmatch_rec *rm, int idx, int extra)
{
    syn_lpos_rec r;
    int col;
    // The mirror of start_offset_pos: the plain bit idx makes the offset count from the match
    // start. For a match starting at column 4 with extra 1 and offset 0 the result is 5, just
    // behind its first character.
    if (sp->offset_kinds & (1 << idx)) {
        r.lnum = rm->start_pos[0].lnum;
        col = rm->start_pos[0].col + extra;
    } else {
        r.lnum = rm->end_pos[0].lnum;
        col = rm->end_pos[0].col;
    }
    col += sp->offsets[idx];
    if (col < 0) {
        // A match may end on the line after the last one. That line has no text to measure, so the
        // column is set to 0 before line_len could be asked about it.
        col = 0;
    } else if (r.lnum > syntax_state.syn_cur_buffer->line_store.line_count) {
        col = 0;
    } else {
        int len = line_len(syntax_state.syn_cur_buffer, r.lnum);
        if (col > len)
            col = len;
    }
    r.col = col;
    return r;
}

static int lc_column(const syn_pattern_rec *sp, int col)
{
    // Starts the search earlier so that a pattern can match leading context before col. An offset
    // of 3 at column 10 searches from 7, and at column 2 from 0.
    col -= sp->offsets[SPO_LC];
    return col < 0 ? 0 : col;
}

// The end of the region whose start pattern is at index, searched from
// start in start's line. match_end->lnum is 0 when there is none.
static void region_end_search(int index, syn_lpos_rec start, syn_lpos_rec *match_end, syn_lpos_rec *hl_end,
                              uint32_t *flags, syn_lpos_rec *end_match_end, int *end_index, extmatch_rec *ext)
{
    syn_block_rec *b = syntax_state.syn_cur_block;
    if (index < 0)
        return;
    // Only a region start has an end to look for. For other kinds match_end stays as the caller
    // set it.
    if (syn_pattern_at(b, index)->kind != SPTYPE_START) {
        *hl_end = start;
        return;
    }
    // The patterns of one region lie next to each other: its starts, at most one skip, then its
    // ends. The index may point at any of the starts, so the rest are stepped over to reach the
    // skip and the first end.
    while (index < b->patterns.count && syn_pattern_at(b, index)->kind == SPTYPE_START)
        ++index;
    syn_pattern_rec *skip = nullptr;
    if (index < b->patterns.count && syn_pattern_at(b, index)->kind == SPTYPE_SKIP)
        skip = syn_pattern_at(b, index++);
    int first_end = index;

    // Lets the skip and end patterns refer to text captured by the start match. The reference
    // taken here is released again after the loop, so no break may turn into a return.
    regex_extmatch_unref(regex_state.regex_extmatch_in);
    regex_state.regex_extmatch_in = regex_extmatch_ref(ext);

    int col = start.col;
    int had_match = 0;
    regmmatch_rec rm, best_rm;
    memset(&best_rm, 0, sizeof best_rm);
    // Each round finds the nearest end from col. If a skip match begins no later, col moves behind
    // it and the search is repeated.
    for (;;) {
        int best_idx = -1;
        for (int i = first_end; i < b->patterns.count; ++i) {
            syn_pattern_rec *sp = syn_pattern_at(b, i);
            if (sp->kind != SPTYPE_END)
                break;
            // The comparison is strict, so of two end patterns that match at the same column the
            // one defined first wins.
            if (regex_at(start.lnum, lc_column(sp, col), sp, &rm)
                && (best_idx == -1 || rm.start_pos[0].col < best_rm.start_pos[0].col)) {
                best_idx = i;
                best_rm = rm;
            }
        }
        if (best_idx == -1)
            break;
        // A skip also wins a tie. Take a skip for a backslash and quote at columns 5 and 6, and an
        // end for a quote, found at 6: the skip starts at 5, so col becomes 7 and the quote at 6
        // does not close the region.
        if (skip != nullptr && regex_at(start.lnum, lc_column(skip, col), skip, &rm)
            && rm.start_pos[0].col <= best_rm.start_pos[0].col) {
            syn_lpos_rec pos = end_offset_pos(skip, &rm, SPO_ME, 1);
            // The skipped text runs into a later line, so this line holds no end.
            if (pos.lnum > start.lnum)
                break;
            int len = line_len(syntax_state.syn_cur_buffer, start.lnum);
            // A skip that does not get past col would be found again for ever, so at least one
            // column is stepped over.
            if (pos.col <= col)
                ++col;
            else if (pos.col <= rm.end_pos[0].col)
                col = pos.col;
            else
                for (col = rm.end_pos[0].col; col < len && col < pos.col; ++col)
                    ;
            // Skipping used up the line, so the region stays open.
            if (col >= len)
                break;
            continue;
        }
        syn_pattern_rec *sp = syn_pattern_at(b, best_idx);
        *match_end = end_offset_pos(sp, &best_rm, SPO_ME, 1);
        // Leading context and offsets can place the end before the search start. It is pulled up
        // to start so that the region never ends before it began.
        if (match_end->lnum == start.lnum && match_end->col < start.col)
            match_end->col = start.col;
        *end_match_end = end_offset_pos(sp, &best_rm, SPO_HE, 1);
        if (end_match_end->lnum == start.lnum && end_match_end->col < start.col)
            end_match_end->col = start.col;
        limit_pos(end_match_end, *match_end);
        // The end has its own highlight group. The region's body then stops where the end text
        // begins, and end_match_end keeps the real end. For a closing bracket at column 7,
        // match_end becomes 7 and end_match_end 8, and end_index tells syn_pop_ended_items to show
        // the bracket as an item of its own.
        if (sp->match_group != sp->ref.group && sp->match_group != 0) {
            *end_index = best_idx;
            // Chooses whether the region-end offset counts from the end or the start of the
            // matched end text.
            if (sp->offset_kinds & (1 << (SPO_RE + SPO_COUNT))) {
                hl_end->lnum = best_rm.end_pos[0].lnum;
                hl_end->col = best_rm.end_pos[0].col;
            } else {
                hl_end->lnum = best_rm.start_pos[0].lnum;
                hl_end->col = best_rm.start_pos[0].col;
            }
            hl_end->col += sp->offsets[SPO_RE];
            if (hl_end->lnum == start.lnum && hl_end->col < start.col)
                hl_end->col = start.col;
            limit_pos(hl_end, *match_end);
            *match_end = *hl_end;
        } else {
            *end_index = 0;
            *hl_end = *end_match_end;
        }
        *flags = sp->flags;
        had_match = 1;
        break;
    }
    // Callers test the line number for 0 to see that the region goes on.
    if (!had_match)
        match_end->lnum = 0;
    regex_extmatch_unref(regex_state.regex_extmatch_in);
    regex_state.regex_extmatch_in = nullptr;
}

// Finds the end of the open region at stack index idx from col.
void syn_item_find_end(int idx, int col, int force)
{
    syn_state_item_rec *si = syn_stack_item(idx);
    // Keywords get their end when they are pushed and have no pattern to search with.
    if (si->pattern_index < 0)
        return;
    // An end already known to be on this line or a later one is kept unless the caller forces a
    // new search.
    if (!force && si->match_end.lnum >= syntax_state.syn_cur_line)
        return;
    syn_lpos_rec start = {syntax_state.syn_cur_line, col};
    syn_lpos_rec match_end = {}, hl_end = {}, eme = {};
    int end_index = 0;
    // A found end also replaces the item's flags with those of the end pattern.
    region_end_search(si->pattern_index, start, &match_end, &hl_end, &si->flags, &eme, &end_index,
                      si->ext_match);
    if (match_end.lnum == 0) {
        if (syn_pattern_at(syntax_state.syn_cur_block, si->pattern_index)->flags & HL_ONELINE) {
            si->has_end = 1;
            si->match_end.lnum = syntax_state.syn_cur_line;
            si->match_end.col = cur_line_len();
        } else {
            si->has_end = 0;
            si->match_end.lnum = 0;
        }
        si->hl_end = si->match_end;
    } else {
        si->match_end = match_end;
        si->hl_end = hl_end;
        si->end_match_end = eme;
        si->has_end = 1;
        si->end_index = (int16_t)end_index;
    }
}

// Limits the ends of the items inside a keepend item to its end.
void syn_apply_keepend()
{
    if (syntax_state.syn_keepend_index < 0)
        return;
    // Starts at the topmost extend item above the keepend item, or at the keepend item itself if
    // there is none. Thus an extend item is not cut by a keepend item below it.
    int i = syntax_state.syn_state_stack.count - 1;
    for (; i > syntax_state.syn_keepend_index; --i)
        if (syn_stack_item(i)->flags & HL_EXTEND)
            break;
    syn_lpos_rec maxpos = {0, 0}, maxpos_h = {0, 0};
    for (; i < syntax_state.syn_state_stack.count; ++i) {
        syn_state_item_rec *si = syn_stack_item(i);
        // The limit comes from items further out. If a keepend item ends at (8,20), an inner end
        // at (8,25) is cut to (8,20), and an item still open gets that end and counts as closed.
        if (maxpos.lnum != 0) {
            limit_pos_zero(&si->match_end, maxpos);
            limit_pos_zero(&si->hl_end, maxpos_h);
            limit_pos_zero(&si->end_match_end, maxpos);
            si->has_end = 1;
        }
        // An inner keepend item can only tighten the limits. The match end and the highlight end
        // are tracked apart because they may differ.
        if (si->has_end && (si->flags & HL_KEEPEND)) {
            if (maxpos.lnum == 0 || pos_before(si->match_end, maxpos))
                maxpos = si->match_end;
            if (maxpos_h.lnum == 0 || pos_before(si->hl_end, maxpos_h))
                maxpos_h = si->hl_end;
        }
    }
}

// Group, attribute and contains list of the stack entry idx.
void syn_keyword_set_attr(int idx)
{
    syn_state_item_rec *si = syn_stack_item(idx);
    JUB_ASSERT(si->pattern_index < 0);
    si->resolved_group = si->group;
    // A keyword carries no contains list of its own.
    si->contains = nullptr;
    // A transparent keyword takes the colour and resolved group of the item below it, but group
    // keeps its own value, which is what synID() reports when not resolving. At the bottom of the
    // stack there is nothing to take, so both become 0.
    if (!(si->flags & HL_TRANSP)) {
        si->attr = (int16_t)hl_group_attr(si->group);
    } else if (idx == 0) {
        si->attr = 0;
        si->resolved_group = 0;
    } else {
        si->attr = syn_stack_item(idx - 1)->attr;
        si->resolved_group = syn_stack_item(idx - 1)->resolved_group;
    }
}

void syn_item_set_attr(int idx)
{
    syn_state_item_rec *si = syn_stack_item(idx);
    if (si->pattern_index < 0)
        return;
    syn_pattern_rec *sp = syn_pattern_at(syntax_state.syn_cur_block, si->pattern_index);
    // HL_MATCH marks an item that stands for the start or end text of a region. It uses the match
    // group and can contain nothing.
    si->group = (si->flags & HL_MATCH) ? sp->match_group : sp->ref.group;
    si->attr = (int16_t)hl_group_attr(si->group);
    si->resolved_group = si->group;
    si->contains = (si->flags & HL_MATCH) ? nullptr : sp->contains;
    // The item below must have its attributes set already, because a transparent item copies its
    // colour and highlight range from there.
    if ((sp->flags & HL_TRANSP) && !(si->flags & HL_MATCH)) {
        if (idx == 0) {
            si->attr = 0;
            si->resolved_group = 0;
            // With nothing below and no list of its own, a transparent item lets everything in.
            if (si->contains == nullptr)
                si->contains = SYN_ID_ALL;
        } else {
            syn_state_item_rec *below = syn_stack_item(idx - 1);
            si->attr = below->attr;
            si->resolved_group = below->resolved_group;
            si->hl_start = below->hl_start;
            si->hl_end = below->hl_end;
            if (si->contains == nullptr) {
                // Marks that the contains list was borrowed from the item below and is not the
                // pattern's own.
                si->flags |= HL_TRANS_CONT;
                si->contains = below->contains;
            }
        }
    }
}

static void push_best_match()
{
    syn_pattern_rec *sp = syn_pattern_at(syntax_state.syn_cur_block, best.index);
    if (syn_state_push(best.index)) {
        int top = syntax_state.syn_state_stack.count - 1;
        syn_state_item_rec *si = syn_stack_item(top);
        si->hl_start = best.hl_start;
        si->match_col = syntax_state.syn_cur_col;
        si->match_line = syntax_state.syn_cur_line;
        si->flags = sp->flags;
        si->cchar = sp->cchar;
        // An item inside concealed text is concealed too.
        if (top > 0)
            si->flags |= syn_stack_item(top - 1)->flags & HL_CONCEAL;
        si->next_group = sp->next_group;
        si->ext_match = regex_extmatch_ref(best.ext);
        // The end of a region that may span lines is searched only now, from behind its start
        // text. Matches and one-line regions got their end in find_best_match already.
        if (sp->kind == SPTYPE_START && !(sp->flags & HL_ONELINE)) {
            syn_item_find_end(top, best.match_end.col, 1);
            syn_apply_keepend();
        } else {
            si->match_end = best.match_end;
            si->hl_end = best.hl_end;
            si->has_end = 1;
            si->flags |= best.flags;
            si->end_match_end = best.end_match_end;
            si->end_index = (int16_t)best.end_index;
        }
        // Only the outermost keepend item is recorded, since syn_apply_keepend works from there up
        // to the top.
        if (syntax_state.syn_keepend_index < 0 && (si->flags & HL_KEEPEND))
            syntax_state.syn_keepend_index = (int16_t)top;
        // Needed again here because this item may just have become the keepend item, and the other
        // branch has not applied any limit yet.
        syn_apply_keepend();
        syn_item_set_attr(top);
        uint32_t saved = syn_stack_item(top)->flags & (HL_CONCEAL | HL_CONCEALENDS);
        // A region with a match group gets a second item on top that covers just the start text.
        // For a quoted string starting at column 3, that item spans columns 3 to 4; when it is
        // popped, the region below shows through until its own end.
        if (sp->kind == SPTYPE_START && sp->match_group != 0 && syn_state_push(best.index)) {
            top = syntax_state.syn_state_stack.count - 1;
            si = syn_stack_item(top);
            si->hl_start = best.hl_start;
            si->match_col = syntax_state.syn_cur_col;
            si->match_line = syntax_state.syn_cur_line;
            si->match_end = best.region_start;
            si->hl_end = best.region_start;
            si->has_end = 1;
            si->end_index = 0;
            si->flags = HL_MATCH | saved;
            // Conceals the start text only; the region's body below keeps its own flags.
            if (si->flags & HL_CONCEALENDS)
                si->flags |= HL_CONCEAL;
            si->next_group = nullptr;
            syn_apply_keepend();
            syn_item_set_attr(top);
        }
    }
    // The top of the stack has changed, so the next search must use the new contains list.
    best.index = -1;
}

// Pops the items that end at the current position.
void syn_pop_ended_items()
{
    if (syntax_state.syn_state_stack.count == 0)
        return;
    syn_lpos_rec here = {syntax_state.syn_cur_line, syntax_state.syn_cur_col};
    syn_state_item_rec *si = syn_stack_item(syntax_state.syn_state_stack.count - 1);
    for (;;) {
        // Stops at the first item that is still open here. Items below it are not looked at.
        if (!(si->has_end && !pos_before(here, si->match_end)))
            break;
        // The body is over but its end text still has to be shown. The item is turned into the end
        // pattern instead of being popped: with match_end 7 and end_match_end 8 it covers column 7
        // and is popped at 8. Clearing end_index keeps this from happening twice.
        if (si->end_index != 0 && pos_before(here, si->end_match_end)) {
            si->pattern_index = si->end_index;
            si->end_index = 0;
            si->match_end = si->end_match_end;
            si->hl_end = si->end_match_end;
            si->flags |= HL_MATCH;
            if (si->flags & HL_CONCEALENDS)
                si->flags |= HL_CONCEAL;
            syn_item_set_attr(syntax_state.syn_state_stack.count - 1);
            syntax_state.syn_pending_nextgroup = nullptr;
            // Records a search that found nothing, so no pattern starts inside the end text.
            // Popping the item later allows searching again.
            best.index = 0;
            best.col = SYN_NO_COL;
            break;
        }
        syntax_state.syn_pending_nextgroup = si->next_group;
        syntax_state.syn_pending_skip_flags = si->flags;
        // At the end of the line the next group is lost unless the item may skip a line break or
        // an empty line.
        if (!(syntax_state.syn_pending_skip_flags & (HL_SKIPNL | HL_SKIPEMPTY)) && cur_line_text()[syntax_state.syn_cur_col] == 0)
            syntax_state.syn_pending_nextgroup = nullptr;
        // Read before the pop, since the item is gone afterwards.
        int had_extend = (si->flags & HL_EXTEND) != 0;
        syn_state_pop();
        if (syntax_state.syn_state_stack.count == 0)
            break;
        if (had_extend && syntax_state.syn_keepend_index >= 0) {
            // The extend item may have run past the ends below it, so these are searched again
            // from here. That call comes back into this function and may empty the stack.
            syn_line_start_ends(0);
            if (syntax_state.syn_state_stack.count == 0)
                break;
        }
        si = syn_stack_item(syntax_state.syn_state_stack.count - 1);
        // The contained item may have covered what looked like the region's end, so the end is
        // searched anew from the current column. Keepend regions and start or end text hold on to
        // the end they have.
        if (si->pattern_index >= 0 && syn_pattern_at(syntax_state.syn_cur_block, si->pattern_index)->kind == SPTYPE_START
            && !(si->flags & (HL_MATCH | HL_KEEPEND))) {
            syn_item_find_end(syntax_state.syn_state_stack.count - 1, syntax_state.syn_cur_col, 1);
            syn_apply_keepend();
            si = syn_stack_item(syntax_state.syn_state_stack.count - 1);
            // The popped item took in the line end, so the region below must not be closed by an
            // end found at that same spot.
            if ((syntax_state.syn_pending_skip_flags & HL_HAS_EOL) && syntax_state.syn_keepend_index < 0
                && cur_line_text()[syntax_state.syn_cur_col] == 0)
                break;
        }
    }
}

// At a line start (start_of_line) or after an extend item ended: the ends
// of continuing regions and keepend items are found again.
void syn_line_start_ends(int start_of_line)
{
    int count = syntax_state.syn_state_stack.count;
    if (start_of_line) {
        for (int i = 0; i < count; ++i) {
            syn_state_item_rec *si = syn_stack_item(i);
            // A match or keyword never goes on past its line: one still
            // on the stack (under an item that went on) has ended.
            if ((si->pattern_index < 0
                 || syn_pattern_at(syntax_state.syn_cur_block, si->pattern_index)->kind == SPTYPE_MATCH)
                && si->match_end.lnum < syntax_state.syn_cur_line) {
                si->flags |= HL_MATCHCONT;
                si->match_end.lnum = 0;
                si->match_end.col = 0;
                si->hl_end = si->match_end;
                si->has_end = 1;
            }
        }
    }
    int i = count - 1;
    if (syntax_state.syn_keepend_index >= 0)
        for (; i > syntax_state.syn_keepend_index; --i)
            if (syn_stack_item(i)->flags & HL_EXTEND)
                break;
    int seen_keepend = 0;
    for (; i < syntax_state.syn_state_stack.count; ++i) {
        syn_state_item_rec *si = syn_stack_item(i);
        // At a line start only keepend items and the top item are searched. The others get their
        // end when the item above them is popped. After an extend item, everything above a keepend
        // item is searched too.
        if ((si->flags & HL_KEEPEND) || (seen_keepend && !start_of_line)
            || (i == syntax_state.syn_state_stack.count - 1 && start_of_line)) {
            si->hl_start.col = 0;
            si->hl_start.lnum = syntax_state.syn_cur_line;
            // At a line start an end already known on this or a later line is kept; after an
            // extend item the search is forced.
            if (!(si->flags & HL_MATCHCONT))
                syn_item_find_end(i, syntax_state.syn_cur_col, !start_of_line);
            if (!start_of_line && (si->flags & HL_KEEPEND))
                seen_keepend = 1;
        }
    }
    // Limits must be in place before popping, or an inner item could outlive its keepend item.
    syn_apply_keepend();
    syn_pop_ended_items();
}

void syn_line_reset()
{
    syn_forget_line_len();
    syn_line_done = 0;
    syntax_state.syn_cur_col = 0;
    // The current line number must already be set, because the ends of continuing regions are
    // searched in that line.
    if (syntax_state.syn_state_stack.count > 0)
        syn_line_start_ends(1);
    // The kept match belongs to the previous line or to the stack as it was before the pops.
    best.index = -1;
    ++syn_line_serial;
}

// The keyword at col (a keyword starts there); its group or 0.
static int keyword_at(const char_u *line, int col, const syn_state_item_rec *cur, int *endcol, uint32_t *flags,
                      int16_t **next_group, int *cchar)
{
    syn_block_rec *b = syntax_state.syn_cur_block;
    const char_u *kwp = line + col;
    int len = 0;
    // The caller has checked the first character, so it is counted without a test. The terminating
    // zero is no keyword character and ends the loop.
    do
        ++len;
    while (ptr_is_keyword_buf(kwp + len, syntax_state.syn_cur_buffer));
    // Longer words can't be stored as keywords, and the test also keeps the copy within the
    // buffer.
    if (len > SYN_KEYWORD_MAX)
        return 0;
    char_u keyword[SYN_KEYWORD_MAX + 1];
    memcpy(keyword, kwp, (size_t)len);
    keyword[len] = 0;
    // The first round looks up the word as written, the second with its case folded in the table
    // that ignores case. A case-matching keyword is therefore preferred.
    for (int round = 1; round <= 2; ++round) {
        hash_table_rec *ht = round == 1 ? &b->keywords : &b->keywords_nocase;
        if (ht->array == nullptr || ht->used == 0)
            continue;
        if (round == 2)
            str_fold_case_copy(len, (int)sizeof keyword, keyword, kwp);
        hash_item_rec *hi = hash_find_key(ht, keyword);
        if (hash_item_is_empty(hi))
            continue;
        // One word may be defined several times. The first definition that is admitted here wins.
        for (syn_keyword_rec *kw = syn_keyword_of_key(hi->key); kw != nullptr; kw = kw->next) {
            int ok;
            // A pending next group shuts out everything not in its list. Without one, the top
            // level takes keywords that are not contained, and an open item goes by its contains
            // list.
            if (syntax_state.syn_pending_nextgroup != nullptr)
                ok = syn_list_admits(0, &kw->ref, syntax_state.syn_pending_nextgroup, nullptr);
            else if (cur == nullptr)
                ok = !(kw->flags & HL_CONTAINED);
            else
                ok = syn_list_admits(kw->flags & HL_CONTAINED, &kw->ref, cur->contains, cur);
            if (ok) {
                *endcol = col + len;
                *flags = kw->flags;
                *next_group = kw->next_group;
                *cchar = kw->cchar;
                return kw->ref.group;
            }
        }
    }
    return 0;
}

// An open item with pattern idx started here before, or idx matched here
// with zero width already.
static int matched_here_before(int idx, const grow_array_rec *zero_width)
{
    // Without this test a region that may contain itself would be pushed again and again at one
    // column.
    for (int i = syntax_state.syn_state_stack.count - 1; i >= 0; --i) {
        syn_state_item_rec *si = syn_stack_item(i);
        if (si->match_col == syntax_state.syn_cur_col && si->match_line == syntax_state.syn_cur_line
            && si->pattern_index == idx)
            return 1;
    }
    for (int i = 0; i < zero_width->count; ++i)
        if (static_cast<int *>(zero_width->data)[i] == idx)
            return 1;
    return 0;
}

// Looks for the best pattern match at or after the current column.
static void find_best_match(int syncing, int drawing, const syn_state_item_rec *cur, const grow_array_rec *zw)
{
    syn_block_rec *b = syntax_state.syn_cur_block;
    // Stays this way when no pattern matches, which records that the search was made.
    best.index = 0;
    best.col = SYN_NO_COL;
    regmmatch_rec rm;
    // Runs from the last pattern to the first, and a later find must start strictly earlier to
    // win. If patterns 2 and 5 both match at column 8, 5 is tried first and stays the best, so the
    // later definition has priority.
    for (int idx = b->patterns.count - 1; idx >= 0; --idx) {
        syn_pattern_rec *sp = syn_pattern_at(b, idx);
        // Sync patterns are used only when syncing and the others only when not. Patterns flagged
        // for display only are passed over unless drawing.
        if (sp->sync != syncing || (!drawing && (sp->flags & HL_DISPLAY))
            || (sp->kind != SPTYPE_MATCH && sp->kind != SPTYPE_START))
            continue;
        // tried before in this line and its next match is no nearer
        if (sp->line_tried == syn_line_serial && sp->next_start >= best.col)
            continue;
        int admitted;
        if (syntax_state.syn_pending_nextgroup != nullptr)
            admitted = syn_list_admits(0, &sp->ref, syntax_state.syn_pending_nextgroup, nullptr);
        else if (cur == nullptr)
            admitted = !(sp->flags & HL_CONTAINED);
        else
            admitted = syn_list_admits(sp->flags & HL_CONTAINED, &sp->ref, cur->contains, cur);
        if (!admitted)
            continue;
        // Marked only once the pattern is admitted, so one that was shut out is still tried when
        // the stack changes.
        sp->line_tried = syn_line_serial;
        if (!regex_at(syntax_state.syn_cur_line, lc_column(sp, syntax_state.syn_cur_col), sp, &rm)) {
            sp->next_start = SYN_NO_COL;
            continue;
        }
        syn_lpos_rec pos = start_offset_pos(sp, &rm, SPO_MS, -1);
        // With leading context or offsets the real start may fall on a later line; this line then
        // has no match to offer.
        if (pos.lnum > syntax_state.syn_cur_line) {
            sp->next_start = SYN_NO_COL;
            continue;
        }
        int startcol = pos.col;
        sp->next_start = startcol;
        if (startcol >= best.col)
            continue;
        // The pattern is refused at this column but could start at the next one, so a new search
        // is asked for there.
        if (matched_here_before(idx, zw)) {
            syn_retry_next_col = 1;
            continue;
        }
        syn_lpos_rec endpos = {rm.end_pos[0].lnum, rm.end_pos[0].col};
        syn_lpos_rec hl_start = start_offset_pos(sp, &rm, SPO_HS, -1);
        syn_lpos_rec region_start = end_offset_pos(sp, &rm, SPO_RS, 0);
        // Takes over the captured text, so the next regex call can't replace it. From here on,
        // every way out must hand ext to best or release it.
        extmatch_rec *ext = regex_state.regex_extmatch_out;
        regex_state.regex_extmatch_out = nullptr;
        uint32_t flags = 0;
        syn_lpos_rec eme = {0, 0};
        int end_index = 0;
        syn_lpos_rec hl_end = {0, 0};
        // A one-line region may start only if its end is in the same line, so the end is looked
        // for before the match counts.
        if (sp->kind == SPTYPE_START && (sp->flags & HL_ONELINE)) {
            syn_lpos_rec s = endpos;
            region_end_search(idx, s, &endpos, &hl_end, &flags, &eme, &end_index, ext);
            if (endpos.lnum == 0) {
                regex_extmatch_unref(ext);
                continue;
            }
        } else if (sp->kind == SPTYPE_MATCH) {
            hl_end = end_offset_pos(sp, &rm, SPO_HE, 0);
            endpos = end_offset_pos(sp, &rm, SPO_ME, 0);
            // Offsets can put the end before the start. With startcol 6 and an end at 5, the match
            // is refused in normal parsing, but accepted with syncing 1, since 5 + 1 is not below
            // 6.
            if (endpos.lnum == syntax_state.syn_cur_line && endpos.col + syncing < startcol) {
                if (rm.start_pos[0].col == rm.end_pos[0].col && rm.start_pos[0].lnum == rm.end_pos[0].lnum)
                    syn_retry_next_col = 1;
                regex_extmatch_unref(ext);
                continue;
            }
        }
        syn_lpos_rec startpos = {syntax_state.syn_cur_line, startcol};
        // Highlighting can't begin before the item itself does.
        if (hl_start.lnum == syntax_state.syn_cur_line && hl_start.col < startcol)
            hl_start.col = startcol;
        (void)startpos;
        // Regions that may span lines have no highlight end yet and take the end of the start text
        // for now.
        limit_pos_zero(&hl_end, endpos);
        best.index = idx;
        best.col = startcol;
        best.match_end = endpos;
        best.hl_end = hl_end;
        best.hl_start = hl_start;
        best.flags = flags;
        best.region_start = region_start;
        best.end_match_end = eme;
        best.end_index = end_index;
        regex_extmatch_unref(best.ext);
        best.ext = ext;
    }
}

// The attribute of the current column; advances the stack over it.
int syn_column_attr(int syncing, int drawing, int *can_spell)
{
    syn_block_rec *b = syntax_state.syn_cur_block;
    const char_u *line = cur_line_text();
    int len = cur_line_len();
    if (syntax_state.syn_cur_col > len)
        syntax_state.syn_cur_col = len;
    // Behind the last character only an item that starts at the line end can still be opened,
    // which lets a region carry on into the next line. An empty line goes through the full code at
    // column 0 instead.
    if (line[syntax_state.syn_cur_col] == 0 && syntax_state.syn_cur_col != 0) {
        if (best.index >= 0 && best.col >= syntax_state.syn_cur_col && best.col != SYN_NO_COL)
            push_best_match();
        syn_line_done = 1;
        syntax_state.syn_line_start_saved = 0;
        return 0;
    }
    // Tells the caller that this is the last column: in a line of two characters it is set at
    // column 1.
    if (line[syntax_state.syn_cur_col] == 0 || line[syntax_state.syn_cur_col + 1] == 0) {
        syn_line_done = 1;
        syntax_state.syn_line_start_saved = 0;
    }
    if (syn_retry_next_col) {
        best.index = -1;
        syn_retry_next_col = 0;
    }
    int do_keywords = !syncing && syn_block_has_keywords(b);
    grow_array_rec zero_width;
    // Lists the patterns that matched here with zero width. It lasts for this column only.
    grow_array_init_sized(sizeof(int), 10, &zero_width);

    syn_state_item_rec *cur = nullptr;
    int found;
    // Repeats as long as something was found, so items nested inside each other can all start at
    // one column.
    do {
        found = 0;
        int keep_next = 0;
        int group = 0;
        line = cur_line_text();
        cur = syntax_state.syn_state_stack.count > 0 ? syn_stack_item(syntax_state.syn_state_stack.count - 1) : nullptr;
        // An item without a contains list lets nothing in, unless some group names its containers
        // itself.
        if (b->containedin_used || cur == nullptr || cur->contains != nullptr) {
            // A keyword can start only where the character before it is not a keyword character,
            // so a word is never matched from its middle.
            if (do_keywords && ptr_is_keyword_buf(line + syntax_state.syn_cur_col, syntax_state.syn_cur_buffer)
                && (syntax_state.syn_cur_col == 0 || !ptr_is_keyword_buf(line + syntax_state.syn_cur_col - 1, syntax_state.syn_cur_buffer))) {
                int endcol = 0, cchar = 0;
                uint32_t flags = 0;
                int16_t *next_group = nullptr;
                group = keyword_at(line, syntax_state.syn_cur_col, cur, &endcol, &flags, &next_group, &cchar);
                if (group != 0 && syn_state_push(-1)) {
                    int top = syntax_state.syn_state_stack.count - 1;
                    syn_state_item_rec *si = syn_stack_item(top);
                    si->match_col = syntax_state.syn_cur_col;
                    si->match_line = syntax_state.syn_cur_line;
                    si->hl_start = {syntax_state.syn_cur_line, 0};
                    si->match_end = {syntax_state.syn_cur_line, endcol};
                    si->hl_end = si->match_end;
                    si->has_end = 1;
                    si->end_index = 0;
                    si->flags = flags;
                    si->cchar = (char_u)cchar;
                    if (top > 0)
                        si->flags |= syn_stack_item(top - 1)->flags & HL_CONCEAL;
                    si->group = (int16_t)group;
                    // Must follow the setting of group and flags, which it reads.
                    syn_keyword_set_attr(top);
                    si->next_group = next_group;
                    syn_apply_keepend();
                    cur = syn_stack_item(syntax_state.syn_state_stack.count - 1);
                }
            }
            // Patterns are tried only if no keyword was found, so a keyword wins over a match or
            // region at the same column.
            if (group == 0 && b->patterns.count > 0) {
                if (best.index < 0 || best.col < syntax_state.syn_cur_col)
                    find_best_match(syncing, drawing, cur, &zero_width);
                if (best.index >= 0 && best.col == syntax_state.syn_cur_col) {
                    syn_pattern_rec *sp = syn_pattern_at(b, best.index);
                    // A zero-width match that has a next group is not pushed. It only makes that
                    // group pending, and its index is listed so that the next round does not find
                    // it for ever.
                    if (best.match_end.lnum == syntax_state.syn_cur_line && best.match_end.col == syntax_state.syn_cur_col
                        && sp->next_group != nullptr) {
                        syntax_state.syn_pending_nextgroup = sp->next_group;
                        syntax_state.syn_pending_skip_flags = sp->flags;
                        keep_next = 1;
                        if (grow_array_reserve(1, &zero_width))
                            static_cast<int *>(zero_width.data)[zero_width.count++] = best.index;
                        best.index = -1;
                    } else {
                        push_best_match();
                        cur = syntax_state.syn_state_stack.count > 0 ? syn_stack_item(syntax_state.syn_state_stack.count - 1) : nullptr;
                    }
                    found = 1;
                }
            }
        }
        if (syntax_state.syn_pending_nextgroup != nullptr && !keep_next) {
            if (!found) {
                line = cur_line_text();   // matching may have read other lines
                int c = line[syntax_state.syn_cur_col];
                // The text here may be skipped while waiting for the next group. Leaving the loop
                // keeps the group pending for the next column.
                if (((syntax_state.syn_pending_skip_flags & HL_SKIPWHITE) && (c == ' ' || c == '\t'))
                    || ((syntax_state.syn_pending_skip_flags & HL_SKIPEMPTY) && line[0] == 0))
                    break;
            }
            // Nothing from the list started here, or its item has just been pushed. The
            // restriction ends, and another round tries what the list kept out, unless a
            // zero-width match was made at this column.
            syntax_state.syn_pending_nextgroup = nullptr;
            best.index = -1;
            if (zero_width.count == 0)
                found = 1;
        }
    } while (found);

    syn_cur_attr = 0;
    syntax_state.syn_cur_id = 0;
    syntax_state.syn_cur_resolved_id = 0;
    syntax_state.syn_cur_flags = 0;
    syn_cur_cchar = 0;
    if (syntax_state.syn_state_stack.count > 0) {
        syn_lpos_rec here = {syntax_state.syn_cur_line, syntax_state.syn_cur_col};
        syn_state_item_rec *si = nullptr;
        for (int i = syntax_state.syn_state_stack.count - 1; i >= 0; --i) {
            si = syn_stack_item(i);
            if (!pos_before(here, si->hl_start) && (si->hl_end.lnum == 0 || pos_before(here, si->hl_end))) {
                syn_cur_attr = si->attr;
                syntax_state.syn_cur_id = si->group;
                syntax_state.syn_cur_resolved_id = si->resolved_group;
                syntax_state.syn_cur_flags = si->flags;
                syn_cur_cchar = si->cchar;
                break;
            }
        }
        if (can_spell != nullptr) {
            syn_group_ref_rec ref = {0, 0, nullptr};
            // Without a spell cluster, text is checked unless the mode forbids it or the item
            // admits the no-spell cluster. If both clusters exist, the no-spell one has the last
            // word.
            if (b->spell_cluster == 0) {
                if (b->nospell_cluster == 0 || syntax_state.syn_cur_resolved_id == 0) {
                    *can_spell = b->spell_mode != 2;
                } else {
                    ref.group = b->nospell_cluster;
                    *can_spell = !syn_list_admits(0, &ref, si->contains, si);
                }
            } else if (syntax_state.syn_cur_resolved_id == 0) {
                *can_spell = b->spell_mode == 1;
            } else {
                ref.group = b->spell_cluster;
                *can_spell = syn_list_admits(0, &ref, si->contains, si);
                if (b->nospell_cluster != 0) {
                    ref.group = b->nospell_cluster;
                    if (syn_list_admits(0, &ref, si->contains, si))
                        *can_spell = 0;
                }
            }
        }
        // When syncing, syn_parse_rest_of_line does the popping itself, as it must see the top
        // item first.
        if (!syncing) {
            syn_pop_ended_items();
            if (syntax_state.syn_state_stack.count > 0 && cur_line_text()[syntax_state.syn_cur_col] != 0) {
                // Items ending just behind this column are popped now, so the stack is right for
                // the next one: a keyword with its end at column 5 goes at column 4. The column is
                // put back because the caller advances it.
                ++syntax_state.syn_cur_col;
                syn_pop_ended_items();
                --syntax_state.syn_cur_col;
            }
        }
    } else if (can_spell != nullptr) {
        *can_spell = b->spell_mode == 0 ? b->spell_cluster == 0 : b->spell_mode == 1;
    }
    line = cur_line_text();
    // Same rule as in syn_pop_ended_items, applied also to a next group that became pending
    // without a pop.
    if (syntax_state.syn_pending_nextgroup != nullptr && (line[syntax_state.syn_cur_col] == 0 || line[syntax_state.syn_cur_col + 1] == 0)
        && !(syntax_state.syn_pending_skip_flags & (HL_SKIPNL | HL_SKIPEMPTY)))
        syntax_state.syn_pending_nextgroup = nullptr;
    grow_array_clear(&zero_width);
    regex_extmatch_unref(regex_state.regex_extmatch_out);
    regex_state.regex_extmatch_out = nullptr;
    return syn_cur_attr;
}

// Parses the rest of the current line; when syncing, 1 as soon as a sync
// point is open on top.
int syn_parse_rest_of_line(int syncing)
{
    while (!syn_line_done) {
        syn_column_attr(syncing, 0, nullptr);
        if (syncing && syntax_state.syn_state_stack.count > 0) {
            syn_state_item_rec *si = syn_stack_item(syntax_state.syn_state_stack.count - 1);
            // Tested before popping, because a sync item may end at this very column and would be
            // missed afterwards.
            if (si->pattern_index >= 0
                && (syn_pattern_at(syntax_state.syn_cur_block, si->pattern_index)->flags & (HL_SYNC_HERE | HL_SYNC_THERE)))
                return 1;
            int prev = syntax_state.syn_cur_col;
            if (cur_line_text()[syntax_state.syn_cur_col] != 0)
                ++syntax_state.syn_cur_col;
            syn_pop_ended_items();
            syntax_state.syn_cur_col = prev;
        }
        ++syntax_state.syn_cur_col;
    }
    return 0;
}

// The attribute of column col of the prepared line; columns must not go
// back between calls.
int syn_attr_at_column(int col, int *can_spell, uint32_t *flags_out)
{
    syn_block_rec *b = syntax_state.syn_cur_block;
    if (b == nullptr || b->cache == nullptr)
        return 0;
    int32_t smc = syntax_state.syn_cur_buffer->p_synmaxcol;
    // With a limit of 200, columns 0 to 199 are parsed and column 200 drops the stack and gives no
    // attribute.
    if (smc > 0 && col >= smc) {
        syn_state_clear();
        syntax_state.syn_cur_id = 0;
        syntax_state.syn_cur_resolved_id = 0;
        return 0;
    }
    if (!syn_state_valid())
        syn_state_validate();
    // If col was passed already, the loop does not run and the last attribute is returned again.
    int attr = syn_cur_attr;
    // Every column up to col goes through the engine, because each one depends on the stack left
    // by the one before. Afterwards the current column is col + 1.
    while (syntax_state.syn_cur_col <= col) {
        attr = syn_column_attr(0, 1, can_spell);
        ++syntax_state.syn_cur_col;
    }
    if (flags_out != nullptr)
        *flags_out = syntax_state.syn_cur_flags;
    return attr;
}

// The group at a position of a window's buffer (resolved: after
// transparency), for synID() and the spell checker.
int syn_id_at_column(window_rec *wp, linenr_t lnum, int col, int resolved, int *can_spell)
{
    // The state can be used further only for the same buffer, block, line and text, and only going
    // forward. As the engine stands one column past the last one asked for, asking for the same
    // column twice parses the line again.
    if (wp->buffer != syntax_state.syn_cur_buffer || syn_window_block(wp) != syntax_state.syn_cur_block || lnum != syntax_state.syn_cur_line
        || col < syntax_state.syn_cur_col || wp->buffer->changedtick != syn_saved_tick
        || !syn_state_valid())   // (dropped with changed definitions: the line is parsed again)
        syn_start_at_line(lnum, wp);
    else if (col > syntax_state.syn_cur_col)
        best.index = -1;
    int len = line_len(wp->buffer, lnum);
    // A position behind the text has no group, and the engine is not moved for it.
    if (col >= len)
        return 0;
    // Must come before the ids are read, which describe the last column parsed.
    syn_attr_at_column(col, can_spell, nullptr);
    return resolved ? syntax_state.syn_cur_resolved_id : syntax_state.syn_cur_id;
}

// The fold level that syntax gives a line.
int syn_fold_level_at_line(window_rec *wp, linenr_t lnum)
{
    syn_block_rec *b = syn_window_block(wp);
    // Without fold items the costly parse up to this line is avoided.
    if (b->fold_item_count == 0)
        return 0;
    // Leaves on the stack the items open at the start of the line. Each of them flagged for
    // folding adds one level: three such items with a maximum nesting of 2 give level 2.
    syn_start_at_line(lnum, wp);
    int level = 0;
    for (int i = 0; i < syntax_state.syn_state_stack.count; ++i)
        if (syn_stack_item(i)->flags & HL_FOLD)
            ++level;
    if (level > wp->options.p_foldnestmax)
        level = (int)wp->options.p_foldnestmax;
    return level;
}

// The conceal character of the current column's item.
int syn_current_cchar()
{
    // Belongs to the column last parsed, so it must be read before the engine moves on.
    return syn_cur_cchar;
}

int syn_current_concealed()
{
    // Like the conceal character, this describes the last column parsed.
    return (syntax_state.syn_cur_flags & HL_CONCEAL) != 0;
}
