// Folds computed from fold levels: every method but "manual" gives each
// line a level (from its indent, from markers in the text, from the
// distance to a change in diff mode); the folds are rebuilt from the levels
// and take over the open or closed state of the folds they replace.
#include "display/fold.h"

#include <cstring>

#include "core/memory.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "script/evalsvc.h"
#include "script/vvars.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/synengine.h"

void fold_mark_win_stale(window_rec *wp)
{
    wp->folds_stale = 1;
    screen_request_redraw_win(wp, 40);
}

void foldmarker_parse(window_rec *wp, const char_u **start, int *start_len, const char_u **end,
                      int *end_len)
{
    static const char_u fallback[] = "{{{,}}}";
    const char_u *m = wp->options.p_foldmarker;
    if (m == nullptr || std::strchr((const char *)m, ',') == nullptr)
        m = fallback;
    const char_u *comma = (const char_u *)std::strchr((const char *)m, ',');
    *start = m;
    *start_len = (int)(comma - m);
    *end = comma + 1;
    *end_len = (int)std::strlen((const char *)comma + 1);
}

// The level of each line, how many folds start on it and the level of a
// fold that ends after it.
struct level_line_rec {
    int8_t level;   // -1: undefined, take it from the neighbours
    int8_t start;
    int8_t end;     // FOLD_NO_END: none
    int8_t next;    // 'foldexpr': the level the next line starts from
};
constexpr int8_t FOLD_NO_END = FOLD_MAX_LEVEL + 1;

static int cap_level(long n)
{
    return n > FOLD_MAX_LEVEL ? FOLD_MAX_LEVEL : n < 0 ? 0 : (int)n;
}

static void resolve_undefined(level_line_rec *lv, linenr_t count);

static void levels_indent(window_rec *wp, level_line_rec *lv, linenr_t count)
{
    buffer_rec *buf = wp->buffer;
    long sw = buf->p_shiftwidth > 0 ? buf->p_shiftwidth : 8;
    const char_u *ignore = wp->options.p_foldignore;
    for (linenr_t l = 1; l <= count; l++) {
        const char_u *s = ml_get(buf, l, 0);
        while (*s == ' ' || *s == '\t')
            ++s;
        int lvl;
        if (*s == 0 || (ignore != nullptr && std::strchr((const char *)ignore, *s) != nullptr))
            lvl = (l == 1 || l == count) ? 0 : -1;
        else
            lvl = cap_level(indent_of_buffer_line(l, buf) / sw);
        if (lvl > wp->options.p_foldnestmax)
            lvl = (int)wp->options.p_foldnestmax;
        lv[l].level = (int8_t)lvl;
        lv[l].start = 0;
    }
    resolve_undefined(lv, count);
}

// An undefined line takes the lower level of the defined lines around it.
static void resolve_undefined(level_line_rec *lv, linenr_t count)
{
    int prev = 0;
    for (linenr_t l = 1; l <= count; l++) {
        if (lv[l].level >= 0) {
            prev = lv[l].level;
            continue;
        }
        linenr_t n = l;
        while (n <= count && lv[n].level < 0)
            ++n;
        int next = n <= count ? lv[n].level : 0;
        int lvl = prev < next ? prev : next;
        for (; l < n; l++)
            lv[l].level = (int8_t)lvl;
        --l;
    }
}

// Reads a number right after a marker: its value, 0 when none.
static long marker_number(const char_u **p)
{
    long n = 0;
    while (**p >= '0' && **p <= '9') {
        if (n < 1000)
            n = n * 10 + (**p - '0');
        ++*p;
    }
    return n;
}

static void levels_marker(window_rec *wp, level_line_rec *lv, linenr_t count)
{
    const char_u *sm, *em;
    int sl, el;
    foldmarker_parse(wp, &sm, &sl, &em, &el);
    int next = 0;
    for (linenr_t l = 1; l <= count; l++) {
        int level = next, entry = next, start = 0;
        const char_u *s = ml_get(wp->buffer, l, 0);
        while (*s != 0) {
            if (*s == sm[0] && std::strncmp((const char *)s + 1, (const char *)sm + 1, (size_t)sl - 1) == 0) {
                s += sl;
                long n = marker_number(&s);
                if (n >= 1) {
                    level = next = cap_level(n);
                    start = n - entry > 0 ? (int)(n - entry) : 1;
                } else {
                    level = cap_level(level + 1);
                    next = cap_level(next + 1);
                    ++start;
                }
            } else if (*s == em[0] && std::strncmp((const char *)s + 1, (const char *)em + 1, (size_t)el - 1) == 0) {
                s += el;
                long n = marker_number(&s);
                if (n >= 1) {
                    level = cap_level(n);
                    next = cap_level(n - 1);
                } else if (next > 0) {
                    --next;
                }
            } else {
                ++s;
            }
        }
        lv[l].level = (int8_t)level;
        lv[l].start = (int8_t)(start > level ? level : start);
    }
}

// 'foldexpr' for line l, with the window current and v:lnum set: a
// number, "=" (the level before), "a" and "s" (that much more or less),
// ">" (a fold of that level starts here), "<" (one ends here), -1 (from the
// lines around). prev_next is the level the line before left for it.
static level_line_rec expr_line_level(window_rec *wp, linenr_t l, int prev_next)
{
    vvar_set_number(VV_LNUM, l);
    int c = 0;
    int n = foldexpr_eval_level(wp->options.p_foldexpr, &c);
    int start = 0, end = FOLD_NO_END;
    int level = l == 1 ? 0 : prev_next, next = level;
    switch (c) {
    case '<':
        next = n - 1;
        end = cap_level(n);
        break;
    case '=':
        break;
    case '>':
        level = next = n;
        start = 1;
        break;
    case 'a':
        level = next = cap_level(static_cast<long>(level) + n);
        start = n;
        break;
    case 's':
        next = level - n < 0 ? 0 : level - n;
        end = cap_level(next + 1);
        break;
    default:
        if (n < 0)
            level = -1;
        else
            level = next = n;
        break;
    }
    if (level >= 0)
        level = cap_level(level);
    next = cap_level(next);
    if (level < 0 && l == 1)
        level = next = 0;
    level_line_rec r;
    r.level = (int8_t)level;
    r.start = (int8_t)(start > FOLD_MAX_LEVEL ? FOLD_MAX_LEVEL : start < 0 ? 0 : start);
    r.end = (int8_t)end;
    r.next = (int8_t)next;
    return r;
}

// Evaluates 'foldexpr' into raw[from..]; from line below on the walk stops
// at the first line whose result equals what raw held, since the lines
// after it would give the same again. Returns TRUE when a line's result
// differs from what raw held.
static int expr_levels_range(window_rec *wp, level_line_rec *raw, linenr_t count, linenr_t from,
                             linenr_t below)
{
    int differs = 0;
    window_rec *saved_win = current_window;
    buffer_rec *saved_buf = current_buffer;
    current_window = wp;
    current_buffer = wp->buffer;
    int next = from > 1 ? raw[from - 1].next : 0;
    for (linenr_t l = from; l <= count; l++) {
        level_line_rec r = expr_line_level(wp, l, next);
        int same = r.level == raw[l].level && r.start == raw[l].start && r.end == raw[l].end
                   && r.next == raw[l].next;
        if (l >= below && same)
            break;
        differs |= !same;
        raw[l] = r;
        next = r.next;
    }
    current_window = saved_win;
    current_buffer = saved_buf;
    return differs;
}

// The kept results of 'foldexpr' of a window: lines[1..count] as the
// buffer is now (room for cap entries); lines first up to below must be
// evaluated again (first 0: none are). tick is the buffer's changedtick
// after the last change reported: only then do the results follow the
// buffer.
struct fold_expr_cache_rec {
    level_line_rec *lines;
    linenr_t count;
    size_t cap;
    buffer_rec *buf;
    int64_t tick;
    linenr_t first, below;
    int shifted;   // lines were added or removed since the folds were built
};

void fold_drop_level_cache(window_rec *wp)
{
    if (wp->fold_expr_cache == nullptr)
        return;
    mem_free(wp->fold_expr_cache->lines);
    mem_free(wp->fold_expr_cache);
    wp->fold_expr_cache = nullptr;
}

// Makes room for need entries in c->lines, at least doubling the room so
// that a run of added lines copies the array a few times only. FALSE when
// out of memory.
static int expr_cache_reserve(fold_expr_cache_rec *c, size_t need)
{
    if (need <= c->cap)
        return 1;
    size_t cap = c->cap * 2 > need ? c->cap * 2 : need;
    auto *grown = (level_line_rec *)lalloc_items(cap, sizeof(level_line_rec), 1);
    if (grown == nullptr)
        return 0;
    memcpy(grown, c->lines, ((size_t)c->count + 2) * sizeof(level_line_rec));
    mem_free(c->lines);
    c->lines = grown;
    c->cap = cap;
    return 1;
}

void fold_note_change(window_rec *wp, linenr_t lnum, linenr_t below, linenr_t extra)
{
    fold_expr_cache_rec *c = wp->fold_expr_cache;
    if (c == nullptr)
        return;
    linenr_t count = wp->buffer->line_store.line_count;
    if (c->buf != wp->buffer || c->count + extra != count || lnum < 1 || below < lnum
        || below > c->count + 1) {
        fold_drop_level_cache(wp);   // the next update evaluates every line
        return;
    }
    if (extra > 0 && !expr_cache_reserve(c, (size_t)count + 2)) {
        fold_drop_level_cache(wp);
        return;
    }
    if (extra != 0)
        memmove(c->lines + below + extra, c->lines + below,
                ((size_t)(c->count - below) + 2) * sizeof(level_line_rec));
    if (extra > 0)   // the added lines are evaluated: they start as nothing kept
        memset(c->lines + below, 0, (size_t)extra * sizeof(level_line_rec));
    c->count = count;
    c->tick = wp->buffer->changedtick;
    c->shifted |= extra != 0;
    // the range already waiting moves with the lines after the change
    linenr_t first = lnum, last_below = below + extra;
    if (c->first != 0) {
        linenr_t f = c->first >= below ? c->first + extra : c->first;
        linenr_t b = c->below >= below ? c->below + extra : c->below;
        if (f < first)
            first = f;
        if (b > last_below)
            last_below = b;
    }
    c->first = first < 1 ? 1 : first;
    c->below = last_below > count + 1 ? count + 1 : last_below;
}

// Brings the kept 'foldexpr' results of the window up to date: every line
// when full or nothing is kept, else only the lines changed since the last
// time (and one line above them). Returns FALSE when the kept results say
// that the folds, as moved with the lines, are still right. Short of
// memory nothing is kept and TRUE returned.
static int expr_cache_refresh(window_rec *wp, linenr_t count, int full)
{
    fold_expr_cache_rec *c = wp->fold_expr_cache;
    if (c != nullptr && (full || c->buf != wp->buffer || c->count != count))
        fold_drop_level_cache(wp);
    c = wp->fold_expr_cache;
    if (c == nullptr) {
        c = (fold_expr_cache_rec *)mem_alloc_zeroed(sizeof(fold_expr_cache_rec));
        if (c != nullptr)
            c->lines = (level_line_rec *)lalloc_zeroed(mem_size_mul((size_t)count + 2, sizeof(level_line_rec)), 1);
        if (c == nullptr || c->lines == nullptr) {
            mem_free(c);   // levels_expr evaluates every line, nothing kept
            return 1;
        }
        c->count = count;
        c->cap = (size_t)count + 2;
        c->buf = wp->buffer;
        c->tick = wp->buffer->changedtick;
        wp->fold_expr_cache = c;
        expr_levels_range(wp, c->lines, count, 1, count + 1);
        full = 1;
    } else if (c->first != 0) {
        if (expr_levels_range(wp, c->lines, count, c->first > 1 ? c->first - 1 : 1, c->below))
            full = 1;
    }
    int rebuild = full || c->shifted;
    c->first = 0;
    c->shifted = 0;
    return rebuild;
}

// Fills lv[1..count] with the levels of 'foldexpr' from the kept results,
// or, when the window keeps none, by evaluating every line.
static void levels_expr(window_rec *wp, level_line_rec *lv, linenr_t count)
{
    fold_expr_cache_rec *c = wp->fold_expr_cache;
    if (c != nullptr)
        memcpy(lv + 1, c->lines + 1, (size_t)count * sizeof(level_line_rec));
    else
        expr_levels_range(wp, lv, count, 1, count + 1);
    resolve_undefined(lv, count);
}

// Syntax folds: the larger of the fold levels that the syntax items open
// at the start of a line and at the start of the next one; the difference
// starts folds.
static void levels_syntax(window_rec *wp, level_line_rec *lv, linenr_t count)
{
    int here = count > 0 ? syn_fold_level_at_line(wp, 1) : 0;
    for (linenr_t l = 1; l <= count; l++) {
        int next = l < count ? syn_fold_level_at_line(wp, l + 1) : 0;
        int level = here, start = 0;
        if (next > level) {
            start = next - level;
            level = next;
        }
        lv[l].level = (int8_t)cap_level(level);
        lv[l].start = (int8_t)(start > lv[l].level ? lv[l].level : start);
        here = next;
    }
}

static void levels_diff(window_rec *wp, level_line_rec *lv, linenr_t count)
{
    // a run of lines at a time: the blocks are walked once a run, not once a line
    for (linenr_t l = 1; l <= count;) {
        linenr_t last;
        int8_t level = (int8_t)(diff_line_folded_run(l, wp, &last) ? 1 : 0);
        JUB_ASSERT(last >= l);
        for (; l <= count && l <= last; l++) {
            lv[l].level = level;
            lv[l].start = 0;
        }
    }
}

// Builds the folds of the levels into fa with absolute first lines.
static int build_folds(const level_line_rec *lv, linenr_t count, fold_array_rec *top)
{
    fold_rec *open[FOLD_MAX_LEVEL + 1];
    int depth = 0;
    for (linenr_t l = 1; l <= count + 1; l++) {
        int level = l <= count ? lv[l].level : 0;
        int keep = l <= count ? level - lv[l].start : 0;
        if (keep > level)
            keep = level;
        // a fold of this level or deeper ended on the line before
        if (l > 1 && lv[l - 1].end != FOLD_NO_END && keep >= lv[l - 1].end)
            keep = lv[l - 1].end - 1;
        while (depth > keep) {
            fold_rec *fp = open[--depth];
            fp->length = l - fp->top;
        }
        while (depth < level) {
            fold_array_rec *fa = depth == 0 ? top : &open[depth - 1]->nested;
            fold_rec *fp = fold_insert_entry(fa, fa->count);
            if (fp == nullptr)
                return 0;
            fp->top = l;
            fp->length = 1;
            fp->state = FOLD_BY_LEVEL;
            open[depth++] = fp;
        }
    }
    return 1;
}

// Makes the first lines of the folds in fa relative to base.
static void make_relative(fold_array_rec *fa, linenr_t base)
{
    for (int32_t i = 0; i < fa->count; i++) {
        fold_rec *fp = &fa->items[i];
        make_relative(&fp->nested, fp->top);
        fp->top -= base;
    }
}

// The new folds (absolute lines) take the state of the old ones (relative
// to old_base) they overlap; a new fold that overlaps none is open under an
// open parent, else like the fold before it, else like its parent.
static void take_states(window_rec *wp, fold_array_rec *nfa, fold_array_rec *ofa, linenr_t old_base,
                        int8_t parent_state)
{
    int32_t j = 0;
    for (int32_t i = 0; i < nfa->count; i++) {
        fold_rec *nf = &nfa->items[i];
        linenr_t nend = nf->top + nf->length - 1;
        while (ofa != nullptr && j < ofa->count
               && old_base + ofa->items[j].top + ofa->items[j].length - 1 < nf->top)
            ++j;
        fold_rec *of = ofa != nullptr && j < ofa->count && old_base + ofa->items[j].top <= nend
                           ? &ofa->items[j] : nullptr;
        if (of != nullptr) {
            nf->state = of->state;
            take_states(wp, &nf->nested, &of->nested, old_base + of->top, nf->state);
            continue;
        }
        if (parent_state == FOLD_OPEN) {
            nf->state = FOLD_OPEN;
            wp->folds_touched = 1;
        } else if (i > 0) {
            nf->state = nfa->items[i - 1].state;
        } else {
            nf->state = parent_state;
            if (parent_state != FOLD_BY_LEVEL)
                wp->folds_touched = 1;
        }
        take_states(wp, &nf->nested, nullptr, 0, nf->state);
    }
}

static int same_folds(const fold_array_rec *a, const fold_array_rec *b)
{
    if (a->count != b->count)
        return 0;
    for (int32_t i = 0; i < a->count; i++)
        if (a->items[i].top != b->items[i].top || a->items[i].length != b->items[i].length
            || !same_folds(&a->items[i].nested, &b->items[i].nested))
            return 0;
    return 1;
}

static int updating = 0;

void fold_update_levels(linenr_t top, linenr_t bot, window_rec *wp)
{
    (void)top, (void)bot;
    if (updating || wp->buffer == nullptr)
        return;
    buffer_rec *buf = wp->buffer;
    // kept levels serve only the same buffer after changes it reported
    int full = wp->folds_stale || wp->folds_buffer != buf
               || (wp->folds_tick != buf->changedtick
                   && (wp->fold_expr_cache == nullptr || wp->fold_expr_cache->tick != buf->changedtick));
    wp->folds_stale = 0;
    wp->folds_buffer = buf;
    wp->folds_tick = buf->changedtick;
    if (fold_uses_manual(wp))
        return;
    linenr_t count = buf->line_store.line_count;
    if ((uint64_t)count + 2 > 0x7FFFFFFF / sizeof(level_line_rec))
        return;
    int expr = fold_method_is_expr(wp);
    if (!expr) {
        fold_drop_level_cache(wp);
    } else {
        ++updating;
        int rebuild = expr_cache_refresh(wp, count, full);
        --updating;
        if (!rebuild)
            return;   // the folds, moved with the lines, are still right
    }
    level_line_rec *lv = (level_line_rec *)lalloc_items((size_t)(count + 2), sizeof(level_line_rec), 1);
    if (lv == nullptr) {
        wp->folds_stale = 1;   // built again, from every line, next time
        return;
    }
    memset(lv, 0, (size_t)(count + 2) * sizeof(level_line_rec));
    for (linenr_t l = 0; l <= count + 1; l++)
        lv[l].end = FOLD_NO_END;
    ++updating;
    if (expr)
        levels_expr(wp, lv, count);
    else if (fold_uses_indent(wp))
        levels_indent(wp, lv, count);
    else if (fold_uses_marker(wp))
        levels_marker(wp, lv, count);
    else if (fold_uses_diff(wp))
        levels_diff(wp, lv, count);
    else if (fold_uses_syntax(wp))
        levels_syntax(wp, lv, count);
    fold_array_rec fresh = {nullptr, 0, 0};
    if (build_folds(lv, count, &fresh)) {
        take_states(wp, &fresh, &wp->folds, 0, FOLD_BY_LEVEL);
        make_relative(&fresh, 0);
        int changed = !same_folds(&fresh, &wp->folds);
        fold_release_entries(&wp->folds);
        wp->folds = fresh;
        if (changed && wp->options.p_foldenable) {
            wp->valid_flags = 0;
            wp->rows_valid = 0;
            screen_request_redraw_win(wp, 40);
        }
    } else {
        fold_release_entries(&fresh);
    }
    --updating;
    mem_free(lv);
}

void fold_update_if_invalid(window_rec *wp)
{
    if (wp == nullptr || wp->buffer == nullptr || updating)
        return;
    if (fold_uses_manual(wp)) {
        wp->folds_stale = 0;
        return;
    }
    if (wp->folds_stale || wp->folds_buffer != wp->buffer || wp->folds_tick != wp->buffer->changedtick)
        fold_update_levels(1, wp->buffer->line_store.line_count, wp);
}

static void mark_small_unknown(fold_array_rec *fa)
{
    for (int32_t i = 0; i < fa->count; i++)
        fa->items[i].small = FOLD_SMALL_UNKNOWN;
}

void fold_recompute_lines(linenr_t first, linenr_t last, window_rec *wp)
{
    mark_small_unknown(&wp->folds);
    if (!fold_uses_manual(wp))
        fold_update_levels(first, last, wp);
}
