// Folds computed from fold levels: every method but "manual" gives each
// line a level (from its indent, from 'foldexpr', from markers in the text,
// from syntax items, from the distance to a change in diff mode). The
// levels are kept per window; after a change only the changed lines are
// read again, until a line gives what it gave before, and only the folds
// around lines whose level changed are built again, the others keeping
// their open or closed state.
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

void fold_mark_buf_stale(buffer_rec *buf)
{
    for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next)
        fold_mark_win_stale(wp);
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

// The level of each line as its method gave it, how many folds start on it,
// the level of a fold that ends after it, and the level with an undefined
// one taken from the neighbours.
struct level_line_rec {
    int8_t level;   // -1: undefined, take it from the neighbours
    int8_t start;
    int8_t end;     // FOLD_NO_END: none
    int8_t next;    // 'foldexpr' and markers: the level the next line starts from
    int8_t res;     // level, with an undefined one resolved
};
constexpr int8_t FOLD_NO_END = FOLD_MAX_LEVEL + 1;

// The methods that give levels.
enum { LEVELS_INDENT = 1, LEVELS_EXPR, LEVELS_MARKER, LEVELS_SYNTAX, LEVELS_DIFF };

static int level_method(window_rec *wp)
{
    if (fold_method_is_expr(wp))
        return LEVELS_EXPR;
    if (fold_uses_indent(wp))
        return LEVELS_INDENT;
    if (fold_uses_marker(wp))
        return LEVELS_MARKER;
    if (fold_uses_diff(wp))
        return LEVELS_DIFF;
    if (fold_uses_syntax(wp))
        return LEVELS_SYNTAX;
    return 0;
}

int fold_levels_follow_changes(window_rec *wp)
{
    return wp->options.p_foldmethod != nullptr && level_method(wp) != 0;
}

static int cap_level(long n)
{
    return n > FOLD_MAX_LEVEL ? FOLD_MAX_LEVEL : n < 0 ? 0 : (int)n;
}

static level_line_rec plain_level(int level)
{
    level_line_rec r;
    r.level = (int8_t)level;
    r.start = 0;
    r.end = FOLD_NO_END;
    r.next = 0;
    r.res = 0;
    return r;
}

// Indent: the indent divided by 'shiftwidth'; an empty line or one that
// starts with a character of 'foldignore' is undefined.
static level_line_rec indent_line_level(window_rec *wp, linenr_t l)
{
    buffer_rec *buf = wp->buffer;
    long sw = buf->p_shiftwidth > 0 ? buf->p_shiftwidth : 8;
    const char_u *ignore = wp->options.p_foldignore;
    const char_u *s = ml_get(buf, l, 0);
    while (*s == ' ' || *s == '\t')
        ++s;
    int lvl;
    if (*s == 0 || (ignore != nullptr && std::strchr((const char *)ignore, *s) != nullptr))
        lvl = -1;
    else
        lvl = cap_level(indent_of_buffer_line(l, buf) / sw);
    if (lvl > wp->options.p_foldnestmax)
        lvl = (int)wp->options.p_foldnestmax;
    return plain_level(lvl);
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

// The parsed 'foldmarker' while levels are read.
struct marker_pair_rec {
    const char_u *sm, *em;
    int sl, el;
};

// Markers: line l entered at level next (what the line before left).
static level_line_rec marker_line_level(window_rec *wp, const marker_pair_rec *m, linenr_t l, int next)
{
    int level = next, entry = next, start = 0;
    const char_u *s = ml_get(wp->buffer, l, 0);
    while (*s != 0) {
        if (*s == m->sm[0] && std::strncmp((const char *)s + 1, (const char *)m->sm + 1, (size_t)m->sl - 1) == 0) {
            s += m->sl;
            long n = marker_number(&s);
            if (n >= 1) {
                level = next = cap_level(n);
                start = n - entry > 0 ? (int)(n - entry) : 1;
            } else {
                level = cap_level(level + 1);
                next = cap_level(next + 1);
                ++start;
            }
        } else if (*s == m->em[0] && std::strncmp((const char *)s + 1, (const char *)m->em + 1, (size_t)m->el - 1) == 0) {
            s += m->el;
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
    level_line_rec r = plain_level(level);
    r.start = (int8_t)(start > level ? level : start);
    r.next = (int8_t)next;
    return r;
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
        next = cap_level(static_cast<long>(n) - 1);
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
        next = cap_level(static_cast<long>(level) - n);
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
    level_line_rec r = plain_level(level);
    r.start = (int8_t)(start > FOLD_MAX_LEVEL ? FOLD_MAX_LEVEL : start < 0 ? 0 : start);
    r.end = (int8_t)end;
    r.next = (int8_t)next;
    return r;
}

// Syntax: the larger of the fold levels that the syntax items open at the
// start of line l (here) and of the next one (there); the difference
// starts folds.
static level_line_rec syntax_line_level(int here, int there)
{
    int level = here, start = 0;
    if (there > level) {
        start = there - level;
        level = there;
    }
    level_line_rec r = plain_level(cap_level(level));
    r.start = (int8_t)(start > r.level ? r.level : start);
    return r;
}

// The kept levels of a window: lines[1..count] as the buffer is now (room
// for cap entries), given by method; lines first up to below must be read
// again (first 0: none are). tick is the buffer's changedtick after the
// last change reported: only then do the levels, and the folds built from
// them, follow the buffer.
struct fold_level_cache_rec {
    level_line_rec *lines;
    linenr_t count;
    size_t cap;
    buffer_rec *buf;
    int64_t tick;
    linenr_t first, below;
    int method;
};

void fold_drop_level_cache(window_rec *wp)
{
    if (wp->fold_level_cache == nullptr)
        return;
    mem_free(wp->fold_level_cache->lines);
    mem_free(wp->fold_level_cache);
    wp->fold_level_cache = nullptr;
}

// Makes room for need entries in c->lines, at least doubling the room so
// that a run of added lines copies the array a few times only. FALSE when
// out of memory.
static int level_cache_reserve(fold_level_cache_rec *c, size_t need)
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

int fold_copy_level_cache(window_rec *from, window_rec *to)
{
    fold_drop_level_cache(to);
    const fold_level_cache_rec *c = from->fold_level_cache;
    if (c == nullptr)
        return 1;
    auto *copy = (fold_level_cache_rec *)mem_alloc_zeroed(sizeof(fold_level_cache_rec));
    if (copy == nullptr)
        return 0;
    *copy = *c;
    copy->lines = (level_line_rec *)lalloc_items(c->cap, sizeof(level_line_rec), 1);
    if (copy->lines == nullptr) {
        mem_free(copy);
        return 0;
    }
    memcpy(copy->lines, c->lines, ((size_t)c->count + 2) * sizeof(level_line_rec));
    to->fold_level_cache = copy;
    return 1;
}

void fold_note_change(window_rec *wp, linenr_t lnum, linenr_t below, linenr_t extra)
{
    if (!fold_levels_follow_changes(wp))
        return;
    // the folds move with the lines; those around the change are built
    // again from the levels at the next update
    fold_shift_for_change(wp, below, extra);
    fold_level_cache_rec *c = wp->fold_level_cache;
    if (c == nullptr)
        return;
    linenr_t count = wp->buffer->line_store.line_count;
    if (c->buf != wp->buffer || c->count + extra != count || lnum < 1 || below < lnum
        || below > c->count + 1 || c->tick != wp->buffer->changedtick - 1) {
        fold_drop_level_cache(wp);   // the next update reads every line
        return;
    }
    if (extra > 0 && !level_cache_reserve(c, (size_t)count + 2)) {
        fold_drop_level_cache(wp);
        return;
    }
    if (extra != 0)
        memmove(c->lines + below + extra, c->lines + below,
                ((size_t)(c->count - below) + 2) * sizeof(level_line_rec));
    if (extra > 0)   // the added lines are read: they start as nothing kept
        memset(c->lines + below, 0, (size_t)extra * sizeof(level_line_rec));
    c->count = count;
    c->tick = wp->buffer->changedtick;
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

void fold_note_same_text(window_rec *wp)
{
    buffer_rec *buf = wp->buffer;
    fold_level_cache_rec *c = wp->fold_level_cache;
    if (c != nullptr && c->buf == buf && c->tick == buf->changedtick - 1)
        c->tick = buf->changedtick;
    if (wp->folds_buffer == buf && wp->folds_tick == buf->changedtick - 1)
        wp->folds_tick = buf->changedtick;
}

// Reads the levels of lines from on into c->lines with the window current;
// from line below on the walk stops at the first line whose result equals
// what was kept, since the lines after it would give the same again
// (syntax levels depend on every line above: those are read to the end).
// The lines whose start or end changed widen *lo..*hi. Returns the line
// after the last one read.
static linenr_t read_levels(window_rec *wp, fold_level_cache_rec *c, linenr_t from, linenr_t below,
                            linenr_t *lo, linenr_t *hi)
{
    linenr_t count = c->count, l = from;
    level_line_rec *lv = c->lines;
    window_rec *saved_win = current_window;
    buffer_rec *saved_buf = current_buffer;
    current_window = wp;
    current_buffer = wp->buffer;
    marker_pair_rec m = {nullptr, nullptr, 0, 0};
    if (c->method == LEVELS_MARKER)
        foldmarker_parse(wp, &m.sm, &m.sl, &m.em, &m.el);
    int next = from > 1 ? lv[from - 1].next : 0;
    int here = c->method == LEVELS_SYNTAX && from <= count ? syn_fold_level_at_line(wp, from) : 0;
    for (; l <= count; l++) {
        level_line_rec r;
        switch (c->method) {
        case LEVELS_EXPR:
            r = expr_line_level(wp, l, next);
            break;
        case LEVELS_MARKER:
            r = marker_line_level(wp, &m, l, next);
            break;
        case LEVELS_SYNTAX: {
            int there = l < count ? syn_fold_level_at_line(wp, l + 1) : 0;
            r = syntax_line_level(here, there);
            here = there;
            break;
        }
        default:
            r = indent_line_level(wp, l);
            break;
        }
        level_line_rec *old = &lv[l];
        int same = r.level == old->level && r.start == old->start && r.end == old->end && r.next == old->next;
        if (l >= below && same && c->method != LEVELS_SYNTAX)
            break;
        if (r.start != old->start || r.end != old->end) {
            if (*lo == 0 || l < *lo)
                *lo = l;
            if (l > *hi)
                *hi = l;
        }
        r.res = old->res;   // resolved below, where the change is seen
        *old = r;
        next = r.next;
    }
    current_window = saved_win;
    current_buffer = saved_buf;
    return l;
}

// Resolves the undefined levels of lines first..last and of the runs of
// undefined lines they touch: each takes the lower level of the defined
// lines around the run (0 beyond the ends). The lines whose resolved level
// changed widen *lo..*hi.
static void resolve_levels(level_line_rec *lv, linenr_t count, linenr_t first, linenr_t last,
                           linenr_t *lo, linenr_t *hi)
{
    while (first > 1 && lv[first - 1].level < 0)
        --first;
    while (last < count && lv[last + 1].level < 0)
        ++last;
    int prev = first > 1 ? lv[first - 1].res : 0;
    for (linenr_t l = first; l <= last; l++) {
        int lvl = lv[l].level;
        if (lvl < 0) {
            linenr_t n = l;
            while (n <= count && lv[n].level < 0)
                ++n;
            int after = n <= count ? lv[n].level : 0;
            lvl = prev < after ? prev : after;
        } else {
            prev = lvl;
        }
        if (lv[l].res != lvl) {
            lv[l].res = (int8_t)lvl;
            if (*lo == 0 || l < *lo)
                *lo = l;
            if (l > *hi)
                *hi = l;
        }
    }
}

// ---- Folds from levels ----

// The level below which the folds open before line l end on it: fewer by
// the folds that start on l, and below a fold that ended after line l - 1.
static int line_keep(const level_line_rec *lv, linenr_t l)
{
    int level = lv[l].res;
    int keep = level - lv[l].start;
    if (keep > level)
        keep = level;
    if (l > 1 && lv[l - 1].end != FOLD_NO_END && keep >= lv[l - 1].end)
        keep = lv[l - 1].end - 1;
    return keep;
}

// TRUE when the fold at depth d (of level d + 1) that holds line l - 1 goes
// on to line l.
static int fold_goes_on(const level_line_rec *lv, linenr_t count, linenr_t l, int d)
{
    return l > 1 && l <= count && lv[l - 1].res > d && line_keep(lv, l) > d;
}

// Builds into out the folds of depth d and deeper that the levels give for
// lines first..last, with absolute first lines; first and last must not be
// inside a fold of depth d that reaches beyond them.
static int build_folds(const level_line_rec *lv, linenr_t first, linenr_t last, int d, fold_array_rec *out)
{
    fold_rec *open[FOLD_MAX_LEVEL + 1];
    int depth = d;
    for (linenr_t l = first; l <= last + 1; l++) {
        int level = l <= last ? lv[l].res : d;
        int keep = l <= last && l > first ? line_keep(lv, l) : d;
        if (level < d)
            level = d;
        if (keep < d)
            keep = d;
        while (depth > keep) {
            fold_rec *fp = open[--depth];
            fp->length = l - fp->top;
        }
        while (depth < level) {
            fold_array_rec *fa = depth == d ? out : &open[depth - 1]->nested;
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
// open parent, else like the fold before it (prev_state for the first, -1
// when there is none), else like its parent.
static void take_states(window_rec *wp, fold_array_rec *nfa, fold_array_rec *ofa, linenr_t old_base,
                        int8_t parent_state, int prev_state)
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
            take_states(wp, &nf->nested, &of->nested, old_base + of->top, nf->state, -1);
            continue;
        }
        int before = i > 0 ? nfa->items[i - 1].state : prev_state;
        if (parent_state == FOLD_OPEN) {
            nf->state = FOLD_OPEN;
            wp->folds_touched = 1;
        } else if (before >= 0) {
            nf->state = (int8_t)before;
        } else {
            nf->state = parent_state;
            if (parent_state != FOLD_BY_LEVEL)
                wp->folds_touched = 1;
        }
        take_states(wp, &nf->nested, nullptr, 0, nf->state, -1);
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

// Builds every fold of the window again from the kept levels; the new
// folds take the state of the old ones. -1 when memory runs out, else
// whether any fold changed.
static int rebuild_all_folds(window_rec *wp, const fold_level_cache_rec *c)
{
    fold_array_rec fresh = {nullptr, 0, 0};
    if (!build_folds(c->lines, 1, c->count, 0, &fresh)) {
        fold_release_entries(&fresh);
        return -1;
    }
    take_states(wp, &fresh, &wp->folds, 0, FOLD_BY_LEVEL, -1);
    make_relative(&fresh, 0);
    int changed = !same_folds(&fresh, &wp->folds);
    fold_release_entries(&wp->folds);
    wp->folds = fresh;
    return changed;
}

// The folds of depth d in fa (first lines relative to base, all inside
// lines lo..hi) after the levels of lines top..bot changed, the folds
// elsewhere being right. Around the changed lines the folds of this depth
// that are there and those that the levels give are widened to a range
// that both cover alike; when the levels give the same folds there they
// stay, with their state, and only their nested folds are looked at, else
// that range is built again and the new folds take the state of the old
// ones they overlap. -1 when something is amiss (the caller builds every
// fold again), else whether any fold changed.
static int update_changed_folds(window_rec *wp, const level_line_rec *lv, linenr_t count, fold_array_rec *fa,
                                linenr_t base, int d, linenr_t top, linenr_t bot, linenr_t lo, linenr_t hi,
                                int8_t parent_state)
{
    linenr_t s = top < lo ? lo : top, e = bot > hi ? hi : bot;
    if (s > e || d >= FOLD_MAX_LEVEL)
        return 0;
    int32_t idx;
    for (;;) {
        linenr_t was_s = s, was_e = e;
        if (fold_find(s - base, fa, &idx) && base + fa->items[idx].top < s)
            s = base + fa->items[idx].top;
        if (fold_find(e - base, fa, &idx)) {
            fold_rec *fp = &fa->items[idx];
            if (base + fp->top + fp->length - 1 > e)
                e = base + fp->top + fp->length - 1;
        }
        while (s > lo && fold_goes_on(lv, count, s, d))
            --s;
        while (e < hi && fold_goes_on(lv, count, e + 1, d))
            ++e;
        if (s < lo || e > hi)
            return -1;   // the folds do not lie inside their parent
        if (s == was_s && e == was_e)
            break;
    }
    // the old folds of this depth in s..e: items i0 up to i1
    fold_find(s - base, fa, &idx);
    int32_t i0 = idx, i1 = idx;
    while (i1 < fa->count && base + fa->items[i1].top <= e)
        ++i1;
    // do the levels give the same folds of this depth?
    int32_t k = i0;
    int same = 1;
    for (linenr_t l = s; l <= e && same; l++) {
        if (lv[l].res <= d)
            continue;
        linenr_t f = l;
        while (l < e && fold_goes_on(lv, count, l + 1, d))
            ++l;
        if (k >= i1 || base + fa->items[k].top != f || fa->items[k].length != l - f + 1)
            same = 0;
        ++k;
    }
    if (same && k == i1) {
        int changed = 0;
        for (int32_t i = i0; i < i1; i++) {
            fold_rec *fp = &fa->items[i];
            linenr_t first = base + fp->top, last = first + fp->length - 1;
            if (last < top || first > bot)
                continue;
            fp->small = FOLD_SMALL_UNKNOWN;
            int r = update_changed_folds(wp, lv, count, &fp->nested, first, d + 1, top, bot, first, last,
                                         fp->state);
            if (r < 0)
                return -1;
            changed |= r;
        }
        return changed;
    }
    fold_array_rec fresh = {nullptr, 0, 0};
    if (!build_folds(lv, s, e, d, &fresh)) {
        fold_release_entries(&fresh);
        return -1;
    }
    // the old folds come out of fa, the new ones take their place
    fold_array_rec old = {nullptr, 0, 0};
    old.items = fa->items + i0;
    old.count = i1 - i0;
    take_states(wp, &fresh, &old, base, parent_state, i0 > 0 ? fa->items[i0 - 1].state : -1);
    make_relative(&fresh, base);
    int changed = !same_folds(&fresh, &old);
    for (int32_t i = i0; i < i1; i++)
        fold_release_entries(&fa->items[i].nested);
    int32_t n = fresh.count, gone = i1 - i0;
    for (int32_t i = 0; i < gone && i < n; i++)
        fa->items[i0 + i] = fresh.items[i];
    for (int32_t i = gone; i < n; i++) {
        fold_rec *fp = fold_insert_entry(fa, i0 + i);
        if (fp == nullptr) {   // the folds not placed yet are lost: build all again
            for (int32_t j = i; j < n; j++)
                fold_release_entries(&fresh.items[j].nested);
            mem_free(fresh.items);
            return -1;
        }
        *fp = fresh.items[i];
    }
    if (n < gone) {
        memmove(fa->items + i0 + n, fa->items + i1, (size_t)(fa->count - i1) * sizeof(fold_rec));
        fa->count -= gone - n;
    }
    mem_free(fresh.items);
    return changed;
}

static int updating = 0;

// Reads the levels of every line into a new cache of the window; NULL
// when memory runs out.
static fold_level_cache_rec *read_all_levels(window_rec *wp, linenr_t count, int method)
{
    fold_drop_level_cache(wp);
    auto *c = (fold_level_cache_rec *)mem_alloc_zeroed(sizeof(fold_level_cache_rec));
    if (c == nullptr)
        return nullptr;
    c->lines = (level_line_rec *)lalloc_zeroed(mem_size_mul((size_t)count + 2, sizeof(level_line_rec)), 1);
    if (c->lines == nullptr) {
        mem_free(c);
        return nullptr;
    }
    c->count = count;
    c->cap = (size_t)count + 2;
    c->buf = wp->buffer;
    c->tick = wp->buffer->changedtick;
    c->method = method;
    wp->fold_level_cache = c;
    linenr_t lo = 0, hi = 0;
    if (method == LEVELS_DIFF) {
        // a run of lines at a time: the blocks are walked once a run, not once a line
        for (linenr_t l = 1; l <= count;) {
            linenr_t last;
            int level = diff_line_folded_run(l, wp, &last) ? 1 : 0;
            JUB_ASSERT(last >= l);
            for (; l <= count && l <= last; l++)
                c->lines[l] = plain_level(level);
        }
    } else {
        read_levels(wp, c, 1, count + 1, &lo, &hi);
    }
    resolve_levels(c->lines, count, 1, count, &lo, &hi);
    return c;
}

// Reads the levels of the lines changed since the last update and changes
// the folds around them. -1 when the folds must be built again from every
// level, else whether any fold changed.
static int update_changed_lines(window_rec *wp, fold_level_cache_rec *c)
{
    linenr_t count = c->count;
    linenr_t first = c->first, below = c->below;
    c->first = 0;
    // 'foldexpr' and syntax levels may look at the line below: one line
    // above the change is read again
    linenr_t from = first;
    if ((c->method == LEVELS_EXPR || c->method == LEVELS_SYNTAX) && from > 1)
        --from;
    if (from > count)
        from = count;
    linenr_t lo = 0, hi = 0;
    linenr_t after = read_levels(wp, c, from, below, &lo, &hi);
    resolve_levels(c->lines, count, from, after > count ? count : after, &lo, &hi);
    // the changed lines and the line on each side, where the moved folds
    // may have been cut or joined, are looked at whatever their levels
    linenr_t top = first > 1 ? first - 1 : 1, bot = below > count ? count : below;
    if (lo != 0 && lo < top)
        top = lo;
    if (hi > bot)
        bot = hi;
    if (count == 0)
        return 0;
    return update_changed_folds(wp, c->lines, count, &wp->folds, 0, 0, top, bot, 1, count, FOLD_BY_LEVEL);
}

void fold_update_levels(linenr_t top, linenr_t bot, window_rec *wp)
{
    (void)top, (void)bot;
    if (updating || wp->buffer == nullptr)
        return;
    buffer_rec *buf = wp->buffer;
    fold_level_cache_rec *c = wp->fold_level_cache;
    // kept levels serve only the same buffer after changes it reported
    int full = wp->folds_stale || wp->folds_buffer != buf
               || (wp->folds_tick != buf->changedtick && (c == nullptr || c->tick != buf->changedtick));
    wp->folds_stale = 0;
    wp->folds_buffer = buf;
    wp->folds_tick = buf->changedtick;
    int method = level_method(wp);
    if (method == 0) {
        fold_drop_level_cache(wp);
        return;
    }
    linenr_t count = buf->line_store.line_count;
    if ((uint64_t)count + 2 > 0x7FFFFFFF / sizeof(level_line_rec))
        return;
    ++updating;
    int changed;
    if (full || c == nullptr || c->method != method || c->buf != buf || c->count != count
        || method == LEVELS_DIFF) {
        c = read_all_levels(wp, count, method);
        changed = c == nullptr ? -1 : rebuild_all_folds(wp, c);
    } else if (c->first != 0) {
        changed = update_changed_lines(wp, c);
        if (changed < 0)
            changed = rebuild_all_folds(wp, c);
    } else {
        changed = 0;
    }
    if (method == LEVELS_DIFF)
        fold_drop_level_cache(wp);   // diff levels are read again every time
    --updating;
    if (changed < 0) {
        fold_drop_level_cache(wp);
        wp->folds_stale = 1;   // built again, from every line, next time
        return;
    }
    if (changed && wp->options.p_foldenable) {
        wp->valid_flags = 0;
        wp->rows_valid = 0;
        screen_request_redraw_win(wp, 40);
    }
}

static void mark_small_unknown(fold_array_rec *fa)
{
    for (int32_t i = 0; i < fa->count; i++)
        fa->items[i].small = FOLD_SMALL_UNKNOWN;
}

// Recomputes wp's folds when they are invalid. Manual folds are not
// computed, but whether they are small is asked again ('foldminlines' may
// have changed).
void fold_update_if_invalid(window_rec *wp)
{
    if (wp == nullptr || wp->buffer == nullptr || updating)
        return;
    if (fold_uses_manual(wp)) {
        if (wp->folds_stale)
            mark_small_unknown(&wp->folds);
        wp->folds_stale = 0;
        return;
    }
    // kept levels for another number of lines: the text changed unreported
    const fold_level_cache_rec *c = wp->fold_level_cache;
    if (wp->folds_stale || wp->folds_buffer != wp->buffer || wp->folds_tick != wp->buffer->changedtick
        || (c != nullptr && c->count != wp->buffer->line_store.line_count))
        fold_update_levels(1, wp->buffer->line_store.line_count, wp);
}

void fold_rows_changed(window_rec *wp)
{
    if (wp != nullptr)
        mark_small_unknown(&wp->folds);
}

void fold_recompute_lines(linenr_t first, linenr_t last, window_rec *wp)
{
    mark_small_unknown(&wp->folds);
    if (!fold_uses_manual(wp))
        fold_update_levels(first, last, wp);
}
