// The syntax state cache and synchronisation: states saved at line starts
// per syntax block, so that parsing a line starts from a near saved state,
// or from a plausible state found some lines above (syncing).
#include <cstring>
#include <strings.h>

#include "core/memory.h"
#include "core/option_vars.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/screen.h"
#include "pattern/regexp.h"
#include "storage/linestore.h"
#include "display/window.h"
#include "storage/buffer.h"
#include "syntax/synintern.h"
#include "syntax/synengine.h"

int64_t syn_saved_tick;

static constexpr int SYN_CACHE_LINES_PER_ENTRY = 16;
static constexpr int SYN_FAR_DISTANCE = 16959;
static constexpr int SYN_POLL_LINES = 200;

static syn_saved_item_rec *entry_items(syn_state_cache_rec *e)
{
    return e->item_count > SYN_INLINE_ITEMS ? e->u.items : e->u.inline_items;
}

// Drops the saved items of an entry.
static void entry_clear(syn_state_cache_rec *e)
{
    syn_saved_item_rec *items = entry_items(e);
    for (int i = 0; i < e->item_count; ++i)
        regex_extmatch_unref(items[i].ext_match);
    if (e->item_count > SYN_INLINE_ITEMS)
        mem_free(e->u.items);
    e->item_count = 0;
}

// Where the last lookup ended: a used entry of find_hint_block, or NULL.
// Lookups for later lines start there instead of at the first entry.
static syn_state_cache_rec *find_hint;
static syn_block_rec *find_hint_block;

static void entry_release(syn_block_rec *b, syn_state_cache_rec *e)
{
    find_hint = nullptr;
    entry_clear(e);
    e->next = b->cache_free;
    b->cache_free = e;
    ++b->cache_free_count;
}

void syn_cache_free(syn_block_rec *block)
{
    if (block->cache == nullptr)
        return;
    for (syn_state_cache_rec *e = block->cache_first; e != nullptr; e = e->next)
        entry_clear(e);
    mem_free(block->cache);
    find_hint = nullptr;
    block->cache = nullptr;
    block->cache_size = 0;
    block->cache_first = block->cache_free = nullptr;
    block->cache_free_count = 0;
}

// Drops a block's cache (its definitions changed); the engine forgets a
// state parsed with them.
void syn_cache_clear_for_block(syn_block_rec *block)
{
    syn_cache_free(block);
    if (block == syntax_state.syn_cur_block)
        syn_state_forget();
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (wp->buffer != nullptr && syn_window_block(wp) == block && fold_uses_syntax(wp))
            fold_mark_win_stale(wp);
}

static int rows_option() { return (int)opt_global.p_lines; }

static int store_distance(syn_block_rec *b)
{
    int rows = rows_option();
    if (b->cache_size <= rows)
        return SYN_FAR_DISTANCE;
    return (int)(syntax_state.syn_cur_buffer->line_store.line_count / (b->cache_size - rows) + 1);
}

// Drops the entries of the oldest display tick where they lie closer
// together than the normal distance; 1 when something was dropped.
static int cache_thin_out(syn_block_rec *b)
{
    if (b->cache == nullptr || b->cache_first == nullptr)
        return 0;
    int dist = store_distance(b);
    uint32_t tick = b->cache_tick;
    int above = 0;
    syn_state_cache_rec *prev = b->cache_first;
    for (syn_state_cache_rec *p = prev->next; p != nullptr; prev = p, p = p->next) {
        if (prev->line + dist > p->line) {
            if (p->tick > b->cache_tick) {
                if (!above || p->tick < tick)
                    tick = p->tick;
                above = 1;
            } else if (!above && p->tick < tick) {
                tick = p->tick;
            }
        }
    }
    int dropped = 0;
    prev = b->cache_first;
    for (syn_state_cache_rec *p = prev->next; p != nullptr; prev = p, p = p->next) {
        if (p->tick == tick && prev->line + dist > p->line) {
            prev->next = p->next;
            entry_release(b, p);
            p = prev;
            dropped = 1;
        }
    }
    return dropped;
}

static int32_t clamp_size(int64_t n)
{
    if (n < SYN_CACHE_MIN)
        return SYN_CACHE_MIN;
    return n > SYN_CACHE_MAX ? SYN_CACHE_MAX : (int32_t)n;
}

// Sizes the cache to the buffer and the screen.
static void cache_size_check(syn_block_rec *b)
{
    int64_t lines = syntax_state.syn_cur_buffer->line_store.line_count;
    int rows = rows_option();
    int32_t wanted = clamp_size(lines / SYN_CACHE_LINES_PER_ENTRY + 2 * rows);
    if (b->cache != nullptr && b->cache_size >= wanted && b->cache_size <= 2 * (int64_t)wanted)
        return;
    int32_t len = clamp_size((lines + lines / 2) / SYN_CACHE_LINES_PER_ENTRY + 2 * rows);
    if (b->cache != nullptr) {
        while (b->cache_size - b->cache_free_count + 2 > len && cache_thin_out(b))
            ;
        if (len < b->cache_size - b->cache_free_count + 2)
            len = b->cache_size - b->cache_free_count + 2;
    }
    auto *arr = static_cast<syn_state_cache_rec *>(lalloc_zeroed(mem_size_mul((size_t)len, sizeof(syn_state_cache_rec)), 1));
    if (arr == nullptr)
        return;
    int used = 0;
    if (b->cache != nullptr) {
        for (syn_state_cache_rec *from = b->cache_first; from != nullptr; from = from->next) {
            arr[used] = *from;
            arr[used].next = &arr[used + 1];
            ++used;
        }
    }
    if (used > 0) {
        arr[used - 1].next = nullptr;
        b->cache_first = arr;
    } else {
        b->cache_first = nullptr;
    }
    b->cache_free_count = len - used;
    b->cache_free = used < len ? &arr[used] : nullptr;
    for (int i = used; i < len; ++i)
        arr[i].next = i + 1 < len ? &arr[i + 1] : nullptr;
    mem_free(b->cache);
    find_hint = nullptr;
    b->cache = arr;
    b->cache_size = len;
}

// The entry for line, else the last one before it, else NULL.
static syn_state_cache_rec *cache_find(syn_block_rec *b, linenr_t line)
{
    syn_state_cache_rec *prev = nullptr;
    syn_state_cache_rec *p = b->cache_first;
    if (find_hint != nullptr && find_hint_block == b && find_hint->line <= line)
        p = find_hint;
    for (; p != nullptr; p = p->next) {
        if (p->line == line) {
            prev = p;
            break;
        }
        if (p->line > line)
            break;
        prev = p;
    }
    find_hint = prev;
    find_hint_block = b;
    return prev;
}

static int same_texts(const extmatch_rec *a, const extmatch_rec *b, int ignore_case)
{
    if (a == b)
        return 1;
    if (a == nullptr || b == nullptr)
        return 0;
    for (int j = 0; j < 10; ++j) {
        const char_u *x = a->texts[j], *y = b->texts[j];
        if (x == y)
            continue;
        if (x == nullptr || y == nullptr)
            return 0;
        int d = ignore_case ? strcasecmp((const char *)x, (const char *)y) : strcmp((const char *)x, (const char *)y);
        if (d != 0)
            return 0;
    }
    return 1;
}

// Which ends of an open item lie above line (SYN_ENDED_* bits): such an
// item is only held open by an item inside it and goes when that one ends.
static uint8_t item_ended(const syn_state_item_rec *si, linenr_t line)
{
    uint8_t ended = 0;
    if (si->has_end && si->match_end.lnum != 0 && si->match_end.lnum < line)
        ended |= SYN_ENDED_MATCH;
    if (si->hl_end.lnum != 0 && si->hl_end.lnum < line)
        ended |= SYN_ENDED_HL;
    return ended;
}

// The current state equals the one saved in entry.
static int cache_same_state(syn_state_cache_rec *e)
{
    if (e->item_count != syntax_state.syn_state_stack.count || e->nextgroup_list != syntax_state.syn_pending_nextgroup)
        return 0;
    syn_saved_item_rec *items = entry_items(e);
    for (int i = syntax_state.syn_state_stack.count - 1; i >= 0; --i) {
        syn_state_item_rec *si = syn_stack_item(i);
        if (items[i].pattern_index != si->pattern_index
            || (si->pattern_index < 0 && (items[i].kw_group != si->group || items[i].kw_next_group != si->next_group))
            || items[i].ended != item_ended(si, e->line))
            return 0;
        int ic = si->pattern_index >= 0 && syn_pattern_at(syntax_state.syn_cur_block, si->pattern_index)->ignore_case;
        if (!same_texts(items[i].ext_match, si->ext_match, ic))
            return 0;
    }
    return 1;
}

// The state saved at the start of e's line is about to differ from the one
// the entries below were parsed from: an entry below that waits for a
// recheck from this line or above may no longer be confirmed from here (the
// saved state here is not its origin any more), only from the line below.
static void cache_unchain_below(syn_state_cache_rec *e)
{
    for (syn_state_cache_rec *p = e->next; p != nullptr; p = p->next)
        if (p->recheck_from != 0 && p->recheck_from <= e->line)
            p->recheck_from = e->line + 1;
}

// The saved state of line lnum gave way to another one (or to the first
// one) in this screen update; outside one (a script asked for the syntax
// after a change), in the next: the screen still shows the old state.
static void note_replaced(syn_block_rec *b, linenr_t lnum)
{
    uint32_t tick = screen_state.screen_update_count;
    if (!screen_state.screen_update_active)
        tick = tick + 1;
    if (b->replaced_tick != tick || b->replaced_first == 0) {
        b->replaced_tick = tick;
        b->replaced_first = b->replaced_last = lnum;
    } else if (lnum < b->replaced_first) {
        b->replaced_first = lnum;
    } else if (lnum > b->replaced_last) {
        b->replaced_last = lnum;
    }
}

int syn_line_state_replaced(window_rec *wp, linenr_t lnum)
{
    syn_block_rec *b = syn_window_block(wp);
    return b->replaced_first != 0 && b->replaced_tick == screen_state.screen_update_count && lnum >= b->replaced_first
           && lnum <= b->replaced_last;
}

// The first line from which the saved states agree with the parse that
// reached line: the line itself when the parse compared none above it.
static linenr_t chain_start(linenr_t line)
{
    linenr_t from = syntax_state.syn_chain_from;
    return from == 0 || from > line ? line : from;
}

// Saves the state at the start of syn_cur_line; the entry, or NULL when the
// state cannot be saved.
static syn_state_cache_rec *cache_store()
{
    syn_block_rec *b = syntax_state.syn_cur_block;
    syn_state_cache_rec *sp = cache_find(b, syntax_state.syn_cur_line);
    int fresh = 0;   // no state was saved for this line before
    int i;
    for (i = syntax_state.syn_state_stack.count - 1; i >= 0; --i) {
        syn_state_item_rec *si = syn_stack_item(i);
        if (si->hl_start.lnum >= syntax_state.syn_cur_line || si->match_end.lnum >= syntax_state.syn_cur_line
            || si->hl_end.lnum >= syntax_state.syn_cur_line || (si->end_index && si->end_match_end.lnum >= syntax_state.syn_cur_line))
            break;
    }
    if (i >= 0) {
        if (sp != nullptr && sp->line == syntax_state.syn_cur_line) {
            note_replaced(b, sp->line);
            if (b->cache_first == sp) {
                b->cache_first = sp->next;
            } else {
                syn_state_cache_rec *p = b->cache_first;
                while (p != nullptr && p->next != sp)
                    p = p->next;
                if (p != nullptr)
                    p->next = sp->next;
            }
            entry_release(b, sp);
        }
        sp = nullptr;
    } else if (sp == nullptr || sp->line != syntax_state.syn_cur_line) {
        fresh = 1;
        if (b->cache_free_count == 0) {
            cache_thin_out(b);
            sp = cache_find(b, syntax_state.syn_cur_line);
        }
        if (b->cache_free_count == 0) {
            sp = nullptr;
        } else {
            syn_state_cache_rec *p = b->cache_free;
            b->cache_free = p->next;
            --b->cache_free_count;
            if (sp == nullptr) {
                p->next = b->cache_first;
                b->cache_first = p;
            } else {
                p->next = sp->next;
                sp->next = p;
            }
            sp = p;
            sp->item_count = 0;
            sp->line = syntax_state.syn_cur_line;
        }
    }
    if (sp != nullptr) {
        // (a line without a saved state counts as changed: its old one
        // may have gone with a change)
        if (fresh || !cache_same_state(sp)) {
            cache_unchain_below(sp);
            note_replaced(b, sp->line);
        }
        entry_clear(sp);
        int n = syntax_state.syn_state_stack.count;
        syn_saved_item_rec *items = sp->u.inline_items;
        if (n > SYN_INLINE_ITEMS) {
            items = static_cast<syn_saved_item_rec *>(mem_alloc((uint32_t)(n * sizeof(syn_saved_item_rec))));
            if (items == nullptr) {
                // A state that cannot be kept is not kept at all.
                syn_state_cache_rec *p = b->cache_first;
                if (p == sp) {
                    b->cache_first = sp->next;
                } else {
                    while (p != nullptr && p->next != sp)
                        p = p->next;
                    if (p != nullptr)
                        p->next = sp->next;
                }
                entry_release(b, sp);
                syntax_state.syn_line_start_saved = 1;
                return nullptr;
            }
            sp->u.items = items;
        }
        for (int k = 0; k < n; ++k) {
            syn_state_item_rec *si = syn_stack_item(k);
            items[k].pattern_index = si->pattern_index;
            items[k].flags = si->flags;
            items[k].ext_match = regex_extmatch_ref(si->ext_match);
            items[k].kw_group = si->pattern_index < 0 ? si->group : 0;
            items[k].kw_cchar = si->pattern_index < 0 ? si->cchar : 0;
            items[k].kw_next_group = si->pattern_index < 0 ? si->next_group : nullptr;
            items[k].ended = item_ended(si, sp->line);
        }
        sp->item_count = (int16_t)n;
        sp->nextgroup_flags = syntax_state.syn_pending_skip_flags;
        sp->nextgroup_list = syntax_state.syn_pending_nextgroup;
        sp->tick = screen_state.screen_update_count;
        sp->recheck_from = 0;
        sp->follows_from = chain_start(sp->line);
    }
    syntax_state.syn_line_start_saved = 1;
    return sp;
}

static void cache_load(syn_state_cache_rec *from)
{
    syn_state_clear();
    syn_state_validate();
    syntax_state.syn_keepend_index = -1;
    syn_saved_item_rec *items = entry_items(from);
    for (int i = 0; i < from->item_count; ++i) {
        if (!syn_state_push(items[i].pattern_index)) {
            syn_state_clear();
            syn_state_validate();
            syntax_state.syn_keepend_index = -1;
            break;
        }
        syn_state_item_rec *si = syn_stack_item(i);
        si->flags = items[i].flags;
        si->ext_match = regex_extmatch_ref(items[i].ext_match);
        if (syntax_state.syn_keepend_index < 0 && (si->flags & HL_KEEPEND))
            syntax_state.syn_keepend_index = (int16_t)i;
        si->has_end = 0;
        si->match_line = 0;
        // (the exact place of an end above the line no longer matters, only
        // that it has passed)
        syn_lpos_rec above = {from->line - 1, 0};
        if (items[i].ended & SYN_ENDED_MATCH) {
            si->has_end = 1;
            si->match_end = si->end_match_end = above;
            si->end_index = 0;
        }
        si->next_group = si->pattern_index >= 0 ? syn_pattern_at(syntax_state.syn_cur_block, si->pattern_index)->next_group
                                                : items[i].kw_next_group;
        if (si->pattern_index < 0) {
            si->group = items[i].kw_group;
            si->cchar = items[i].kw_cchar;
            syn_keyword_set_attr(i);
        }
        syn_item_set_attr(i);
        // (a transparent item that found its end took the end pattern's
        // flags and so lost the mark that it shares the contains list of
        // the item below; the attributes set it again)
        si->flags = items[i].flags;
        // (after the attributes: a transparent item takes the highlight end
        // of the item below, which the parse from above had not for it)
        if (items[i].ended & SYN_ENDED_HL)
            si->hl_end = above;
        else
            si->hl_end = syn_lpos_rec{0, 0};
    }
    syntax_state.syn_pending_nextgroup = from->nextgroup_list;
    syntax_state.syn_pending_skip_flags = from->nextgroup_flags;
    syntax_state.syn_cur_line = from->line;
}

int syn_line_continues(linenr_t line)
{
    syn_block_rec *b = syntax_state.syn_cur_block;
    if (b->linecont_program == nullptr)
        return 0;
    regmmatch_rec rm;
    memset(&rm, 0, sizeof rm);
    rm.prog = b->linecont_program;
    rm.ignore_case = b->linecont_nocase;
    return regex_match_in_buffer(line, 0, syntax_state.syn_cur_buffer, syntax_state.syn_cur_window, &rm) > 0;
}

// Whether the start of line lies inside a C comment: the last "/*" or "*/"
// above it (at most max_lines lines up, 0 no limit) is "/*".
static int inside_c_comment(linenr_t line, int32_t max_lines)
{
    linenr_t stop = max_lines > 0 && line > max_lines ? line - max_lines : 1;
    for (linenr_t l = line - 1; l >= stop; --l) {
        const char_u *t = ml_get(syntax_state.syn_cur_buffer, l, 0);
        for (int i = (int)strlen((const char *)t) - 2; i >= 0; --i) {
            if (t[i] == '*' && t[i + 1] == '/')
                return 0;
            if (t[i] == '/' && t[i + 1] == '*')
                return 1;
        }
    }
    return 0;
}

// Finds a state to start parsing from for line: syncing.
int syn_find_start_state(window_rec *wp, linenr_t start_line, syn_state_cache_rec *last_valid)
{
    (void)wp;
    syn_block_rec *b = syntax_state.syn_cur_block;
    syn_state_invalidate();
    int64_t minl = b->sync_min_lines;
    if (minl > start_line) {
        start_line = 1;
    } else {
        int64_t n = minl == 1 ? 1 : minl < 10 ? minl * 2 : minl * 3 / 2;
        if (b->sync_max_lines != 0 && n > b->sync_max_lines)
            n = b->sync_max_lines;
        start_line = n >= start_line ? 1 : (linenr_t)(start_line - n);
    }
    syntax_state.syn_cur_line = start_line;

    if (b->sync_method & 1) {
        for (; start_line > 1; --start_line) {
            const char_u *t = ml_get(syntax_state.syn_cur_buffer, start_line - 1, 0);
            size_t len = strlen((const char *)t);
            if (len == 0 || t[len - 1] != '\\')
                break;
        }
        syntax_state.syn_cur_line = start_line;
        if (inside_c_comment(start_line, b->sync_max_lines)) {
            for (int idx = b->patterns.count - 1; idx >= 0; --idx) {
                syn_pattern_rec *sp = syn_pattern_at(b, idx);
                if (sp->ref.group == b->sync_comment_group && sp->kind == SPTYPE_START) {
                    syn_state_validate();
                    if (syn_state_push(idx))
                        syn_item_set_attr(syntax_state.syn_state_stack.count - 1);
                    break;
                }
            }
        }
    } else if (b->sync_method & 2) {
        linenr_t break_line = b->sync_max_lines != 0 && start_line > b->sync_max_lines
                                  ? start_line - b->sync_max_lines : 0;
        uint32_t found_flags = 0;
        int found_index = 0;
        linenr_t found_line = 0;
        int found_col = 0;
        syn_lpos_rec found_end = {0, 0};
        linenr_t end_line = start_line;
        linenr_t lnum = start_line;
        int polled = 0;
        while (--lnum > break_line) {
            if (++polled % SYN_POLL_LINES == 0) {
                ui_poll_interrupt();
                if (interrupt_flag) {
                    syn_state_invalidate();
                    syntax_state.syn_cur_line = start_line;
                    break;
                }
            }
            if (last_valid != nullptr && lnum == last_valid->line) {
                cache_load(last_valid);
                break;
            }
            if (lnum > 1 && syn_line_continues(lnum - 1))
                continue;
            syn_state_validate();
            for (syntax_state.syn_cur_line = lnum; syntax_state.syn_cur_line < end_line; ++syntax_state.syn_cur_line) {
                syn_line_reset();
                for (;;) {
                    int had = syn_parse_rest_of_line(1);
                    if (!had || syntax_state.syn_state_stack.count == 0)
                        break;
                    syn_state_item_rec *si = syn_stack_item(syntax_state.syn_state_stack.count - 1);
                    if (si->match_end.lnum > start_line) {
                        syntax_state.syn_cur_line = end_line;
                        break;
                    }
                    syn_pattern_rec *sp = syn_pattern_at(b, si->pattern_index);
                    found_flags = sp->flags;
                    found_index = sp->sync_region;
                    found_line = syntax_state.syn_cur_line;
                    found_col = syntax_state.syn_cur_col;
                    found_end = si->match_end;
                    if (found_end.lnum > syntax_state.syn_cur_line) {
                        syntax_state.syn_cur_line = found_end.lnum;
                        syntax_state.syn_cur_col = found_end.col;
                        if (syntax_state.syn_cur_line >= end_line)
                            break;
                    } else if (found_end.col > syntax_state.syn_cur_col) {
                        syntax_state.syn_cur_col = found_end.col;
                    } else {
                        ++syntax_state.syn_cur_col;
                    }
                    int prev = syntax_state.syn_cur_col;
                    if (ml_get(syntax_state.syn_cur_buffer, syntax_state.syn_cur_line, 0)[syntax_state.syn_cur_col] != 0)
                        ++syntax_state.syn_cur_col;
                    syn_pop_ended_items();
                    syntax_state.syn_cur_col = prev;
                }
            }
            if (found_flags) {
                syn_state_clear();
                syn_state_validate();
                if (found_index >= 0 && syn_state_push(found_index))
                    syn_item_set_attr(syntax_state.syn_state_stack.count - 1);
                if (found_flags & HL_SYNC_HERE) {
                    if (syntax_state.syn_state_stack.count > 0) {
                        int top = syntax_state.syn_state_stack.count - 1;
                        syn_state_item_rec *si = syn_stack_item(top);
                        si->hl_start.lnum = found_line;
                        si->hl_start.col = found_col;
                        syn_item_find_end(top, syntax_state.syn_cur_col, 1);
                        syn_apply_keepend();
                    }
                    syntax_state.syn_cur_col = found_end.col;
                    syntax_state.syn_cur_line = found_end.lnum;
                    syn_parse_rest_of_line(0);
                    ++syntax_state.syn_cur_line;
                } else {
                    syntax_state.syn_cur_line = start_line;
                }
                break;
            }
            end_line = lnum;
            syn_state_invalidate();
        }
        if (lnum <= break_line) {
            syn_state_invalidate();
            syntax_state.syn_cur_line = break_line + 1;
        }
    }
    syn_state_validate();
    return 1;
}

// Makes the engine's state the state at the start of line lnum of the
// window's buffer.
void syn_start_at_line(linenr_t lnum, window_rec *wp)
{
    syn_forget_line_len();
    // (a script may ask between a change and the redraw that hands it over)
    syn_cache_invalidate_changes(wp->buffer);
    syn_block_rec *b = syn_window_block(wp);
    if (b != syntax_state.syn_cur_block || wp->buffer != syntax_state.syn_cur_buffer || wp->buffer->changedtick != syn_saved_tick) {
        syn_state_invalidate();
        syntax_state.syn_cur_buffer = wp->buffer;
        syntax_state.syn_cur_block = b;
    }
    syn_saved_tick = wp->buffer->changedtick;
    syntax_state.syn_cur_window = wp;

    cache_size_check(b);
    if (b->cache == nullptr)
        return;
    b->cache_tick = screen_state.screen_update_count;

    linenr_t line_count = syntax_state.syn_cur_buffer->line_store.line_count;
    if (syn_state_valid() && syntax_state.syn_cur_line < lnum && syntax_state.syn_cur_line < line_count) {
        syn_parse_rest_of_line(0);
        if (!syntax_state.syn_line_start_saved) {
            ++syntax_state.syn_cur_line;
            cache_store();
        }
        if (syntax_state.syn_cur_line != lnum)
            syn_state_invalidate();
    } else {
        syn_state_invalidate();
    }

    syn_state_cache_rec *last_valid = nullptr;
    if (!syn_state_valid()) {
        syn_state_cache_rec *last_near = nullptr;
        for (syn_state_cache_rec *p = b->cache_first; p != nullptr && p->line <= lnum; p = p->next) {
            if (p->recheck_from == 0) {
                last_valid = p;
                if ((int64_t)p->line >= (int64_t)lnum - b->sync_min_lines)
                    last_near = p;
            }
        }
        if (last_near != nullptr) {
            cache_load(last_near);
            syntax_state.syn_chain_from = last_near->follows_from;
        }
    }
    int64_t first_stored;
    if (!syn_state_valid()) {
        syn_find_start_state(wp, lnum, last_valid);
        // The first line is always a valid start, whatever "minlines" says.
        first_stored = syntax_state.syn_cur_line == 1 ? 1 : (int64_t)syntax_state.syn_cur_line + b->sync_min_lines;
        // (the saved states above the first one compared say nothing about
        // the ones this parse saves)
        syntax_state.syn_chain_from = first_stored > line_count ? line_count : (linenr_t)first_stored;
    } else {
        first_stored = syntax_state.syn_cur_line;
    }

    int dist = store_distance(b);
    syn_state_cache_rec *prev = nullptr;
    int polled = 0;
    while (syntax_state.syn_cur_line < lnum) {
        syn_line_reset();
        syn_parse_rest_of_line(0);
        ++syntax_state.syn_cur_line;
        if (syntax_state.syn_cur_line >= first_stored) {
            if (prev == nullptr)
                prev = cache_find(b, syntax_state.syn_cur_line - 1);
            syn_state_cache_rec *sp = prev == nullptr ? b->cache_first : prev;
            while (sp != nullptr && sp->line < syntax_state.syn_cur_line)
                sp = sp->next;
            if (sp != nullptr && sp->line == syntax_state.syn_cur_line && cache_same_state(sp)) {
                // The entries below that follow from this one without a
                // change since are confirmed; one saved by a parse that did
                // not pass here (or passed with another state) stops that.
                linenr_t parsed = syntax_state.syn_cur_line;
                linenr_t from = chain_start(parsed);
                prev = sp;
                for (syn_state_cache_rec *match = sp; sp != nullptr && sp->recheck_from <= parsed; sp = sp->next) {
                    if (sp != match && sp->follows_from > parsed)
                        break;
                    if (sp->line <= lnum)
                        prev = sp;
                    else if (sp->recheck_from == 0)
                        break;
                    sp->recheck_from = 0;
                    sp->follows_from = from;
                }
                cache_load(prev);
            } else if (prev == nullptr || syntax_state.syn_cur_line == lnum || syntax_state.syn_cur_line >= prev->line + dist
                       || (sp != nullptr && sp->line == syntax_state.syn_cur_line)) {
                // (a saved state this parse passes and does not find equal
                // is wrong for the text now: it is saved again, so that the
                // states below that this parse saves follow from it, and a
                // later parse that finds it equal confirms only those)
                prev = cache_store();
            }
        }
        if (++polled % SYN_POLL_LINES == 0) {
            ui_poll_interrupt();
            if (interrupt_flag) {
                syntax_state.syn_cur_line = lnum;
                break;
            }
        }
    }
    syn_line_reset();
}

// Applies the buffer's changed range to the cache of one block.
static void cache_shift_block(syn_block_rec *b, buffer_rec *buf)
{
    if (b->cache == nullptr)
        return;
    find_hint = nullptr;
    linenr_t top = buf->syn_changed_first, bot = buf->syn_changed_below, added = buf->syn_changed_added;
    syn_state_cache_rec *prev = nullptr;
    for (syn_state_cache_rec *p = b->cache_first; p != nullptr;) {
        if ((int64_t)p->line + b->sync_line_breaks > top) {
            linenr_t n = p->line + added;
            if (n <= bot) {
                syn_state_cache_rec *np = p->next;
                if (prev == nullptr)
                    b->cache_first = np;
                else
                    prev->next = np;
                entry_release(b, p);
                p = np;
                continue;
            }
            if (p->recheck_from != 0 && p->recheck_from > top) {
                if (p->recheck_from + added > top)
                    p->recheck_from += added;
                else
                    p->recheck_from = top;
            }
            if (p->recheck_from == 0 || p->recheck_from < bot)
                p->recheck_from = bot;
            if (p->follows_from > top)
                p->follows_from = p->follows_from + added > top ? p->follows_from + added : top;
            p->line = n;
        }
        prev = p;
        p = p->next;
    }
}

// The caches of the buffer's block and of the own block of every window on
// it, in every tab page, follow the changes since they last did.
void syn_cache_invalidate_changes(buffer_rec *buf)
{
    if (!buf->syn_changed_valid)
        return;
    cache_shift_block(&buf->syntax_block, buf);
    for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next)
        if (wp->syntax_block != nullptr && wp->syntax_block != &buf->syntax_block)
            cache_shift_block(wp->syntax_block, buf);
    buf->syn_changed_valid = 0;
}

// Drawing stopped at line: the first entry at or after it that waits for a
// recheck must be reached from there. Its recheck line only ever moves
// down: one below line stands for a change there that nothing parsed yet.
void syn_parse_end_at(linenr_t lnum)
{
    syn_block_rec *b = syntax_state.syn_cur_block;
    if (b == nullptr || b->cache == nullptr)
        return;
    syn_state_cache_rec *p = cache_find(b, lnum);
    p = p == nullptr ? b->cache_first : p->line >= lnum ? p : p->next;
    while (p != nullptr && p->recheck_from == 0)
        p = p->next;
    if (p != nullptr && p->recheck_from < lnum)
        p->recheck_from = lnum;
}

// 0 when the state at the start of lnum (just below the line parsed last)
// equals its saved entry; the state is saved again then.
int syn_line_state_changed(linenr_t lnum)
{
    syn_block_rec *b = syntax_state.syn_cur_block;
    if (b == nullptr || b->cache == nullptr || !syn_state_valid() || lnum != syntax_state.syn_cur_line + 1)
        return 1;
    syn_state_cache_rec *p = cache_find(b, lnum);
    if (p == nullptr || p->line != lnum)
        return 1;
    syn_parse_rest_of_line(0);
    int changed = !cache_same_state(p);
    ++syntax_state.syn_cur_line;
    cache_store();
    return changed;
}

int syn_sync_linebreaks(window_rec *wp)
{
    return (int)syn_window_block(wp)->sync_line_breaks;
}
