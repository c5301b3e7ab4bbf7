// Remembered virtual columns of long lines. A few lines are kept, each for
// one tab stop and one way of showing Tabs; without 'linebreak' and
// 'showbreak' (or without wrapping) the cells of a byte depend only on the
// byte and, for a Tab, on its column, so that checkpoints after a change
// move by the change's cells until a Tab takes the difference up.
#include "core/linecells.h"

#include <cassert>
#include <cstring>

#include "core/charclass.h"
#include "core/memory.h"
#include "core/option_vars.h"
#include "display/window.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

// Bytes between two checkpoints when they are made.
static constexpr colnr_t LC_STEP = 256;
// Lines wider than this many cells are not remembered: a walk that stops
// counting at MAXCOL has lost the true columns, so such a line is left to
// the plain walk (which stops there as well). Below it every column is
// exact; checkpoints moved by a change are checked against it in 64 bits.
static constexpr int LC_MOST = MAXCOL - 1;
static constexpr int LC_ENTRIES = 4;

struct lc_point_rec {
    colnr_t byte;  // a byte offset of the line
    int vcol;      // its virtual column
    int tab;       // a Tab lies between this checkpoint and the next
};

struct lc_line_rec {
    buffer_rec *buf;  // NULL: the slot is free
    linenr_t lnum;
    int64_t tick;     // the buffer's change tick the checkpoints are right for
    int ts;
    int tabs;         // Tabs take their tab-stop cells (else their printable form's)
    int nbsp;         // a non-breaking space takes one cell ('list' shows it)
    int splice;       // changed by an announced splice, mended at the report
    colnr_t sp_col, sp_removed, sp_added;
    lc_point_rec *pts;  // ascending; the last one is the line's end
    int count, cap;
    uint32_t used;    // when last used, for reuse of the oldest slot
};

static lc_line_rec lc_lines[LC_ENTRIES];
static uint32_t lc_clock;
// The character classes the lines were counted with.
static char_u lc_classes[256];
static int lc_classes_known;
// The splice announced for the next replacement of a line.
static buffer_rec *lc_exp_buf;
static linenr_t lc_exp_lnum;
static colnr_t lc_exp_col, lc_exp_removed, lc_exp_added;

static void lc_drop(lc_line_rec *e)
{
    mem_free(e->pts);
    memset(e, 0, sizeof *e);
}

// Cells of byte b at virtual column vcol.
static inline int lc_cells(const lc_line_rec *e, int b, int vcol)
{
    if (b == '\t' && e->tabs)
        return e->ts - vcol % e->ts;
    if (b == 160 && e->nbsp)
        return 1;
    return char_class_table[b] & CT_CELL_MASK;
}

// Walks the bytes of line from *byte up to stop (or its NUL) from virtual
// column vcol; returns the column reached, *byte the byte reached, *tab 1
// when a Tab was passed.
static int lc_walk(const lc_line_rec *e, const char_u *line, colnr_t *byte, colnr_t stop, int vcol, int *tab)
{
    colnr_t i = *byte;
    for (; i < stop && line[i] != 0; i++) {
        if (line[i] == '\t')
            *tab = 1;
        int64_t v = (int64_t)vcol + lc_cells(e, line[i], vcol);
        vcol = v > MAXCOL ? MAXCOL : (int)v;
    }
    *byte = i;
    return vcol;
}

// Room for n checkpoints; 0 when out of memory.
static int lc_room(lc_line_rec *e, int n)
{
    if (n <= e->cap)
        return 1;
    int cap = e->cap < 64 ? 64 : e->cap;
    while (cap < n) {
        if (cap > (1 << 28))
            return 0;
        cap *= 2;
    }
    auto *p = static_cast<lc_point_rec *>(lalloc_items((size_t)cap, sizeof(lc_point_rec), 0));
    if (p == nullptr)
        return 0;
    if (e->count > 0)
        memcpy(p, e->pts, sizeof(lc_point_rec) * (size_t)e->count);
    mem_free(e->pts);
    e->pts = p;
    e->cap = cap;
    return 1;
}

// Appends checkpoints from (byte, vcol) up to the byte stop (or the NUL)
// into out (room for them is there), each LC_STEP bytes apart; the last one
// made is at the place reached, whose column is returned.
// A run of Tabs (an indent of millions of cells) is measured once and
// crossed a step at a time by arithmetic: k Tabs from vcol end at the k-th
// tab stop after it.
static int lc_chain(const lc_line_rec *e, const char_u *line, colnr_t byte, int vcol, colnr_t stop,
                    lc_point_rec *out, int *n)
{
    colnr_t tabs_end = 0;   // the end of the run of Tabs last measured
    for (;;) {
        lc_point_rec *pt = &out[(*n)++];
        pt->byte = byte;
        pt->vcol = vcol;
        pt->tab = 0;
        colnr_t next = stop - byte > LC_STEP ? byte + LC_STEP : stop;
        if (e->tabs && line[byte] == '\t') {
            if (tabs_end <= byte)
                tabs_end = byte + (colnr_t)strspn(reinterpret_cast<const char *>(line + byte), "\t");
            colnr_t k = (tabs_end < next ? tabs_end : next) - byte;
            int64_t v = ((int64_t)vcol / e->ts + k) * e->ts;
            vcol = v > MAXCOL ? MAXCOL : (int)v;
            byte += k;
            pt->tab = 1;
        }
        vcol = lc_walk(e, line, &byte, next, vcol, &pt->tab);
        if (byte >= stop || line[byte] == 0) {
            if (byte == pt->byte)
                (*n)--;   // nothing walked: the caller's end point takes the place
            return vcol;
        }
    }
}

// Checkpoints for the whole line; 0 when out of memory.
static int lc_build(lc_line_rec *e, const char_u *line)
{
    size_t len = strlen(reinterpret_cast<const char *>(line));
    if (len >= (size_t)MAXCOL)
        return 0;
    if (!lc_room(e, (int)(len / LC_STEP) + 2))
        return 0;
    e->count = 0;
    int total = lc_chain(e, line, 0, 0, (colnr_t)len, e->pts, &e->count);
    if (total > LC_MOST)
        return 0;
    lc_point_rec *end = &e->pts[e->count++];
    end->byte = (colnr_t)len;
    end->vcol = total;
    end->tab = 0;
    return 1;
}

// The remembered line for (wp, lnum), made when missing; NULL when the
// line is not remembered.
static lc_line_rec *lc_find(window_rec *wp, linenr_t lnum, const char_u *line)
{
    if (wp == nullptr || wp->buffer == nullptr || line == nullptr)
        return nullptr;
    if (wp->options.p_wrap && (wp->options.p_linebreak || (opt_global.p_sbr != nullptr && *opt_global.p_sbr != 0)))
        return nullptr;
    buffer_rec *buf = wp->buffer;
    int ts = (int)buf->p_tabstop;
    if (ts <= 0)
        return nullptr;
    int tabs = !(wp->options.p_list && opt_derived.listchar_tab1 == 0);
    int nbsp = wp->options.p_list && opt_derived.listchar_nbsp != 0;
    if (!lc_classes_known || memcmp(lc_classes, char_class_table, sizeof lc_classes) != 0) {
        for (auto &e : lc_lines)
            lc_drop(&e);
        memcpy(lc_classes, char_class_table, sizeof lc_classes);
        lc_classes_known = 1;
    }
    lc_line_rec *free_slot = nullptr;
    for (auto &e : lc_lines) {
        if (e.buf == buf && e.lnum == lnum && e.ts == ts && e.tabs == tabs && e.nbsp == nbsp) {
            if (e.splice)
                return nullptr;   // the text changed, the report comes
            if (e.tick == buf->changedtick) {
                e.used = ++lc_clock;
                return &e;
            }
            lc_drop(&e);
        }
        if (free_slot == nullptr || (free_slot->buf != nullptr && (e.buf == nullptr || e.used < free_slot->used)))
            free_slot = &e;
    }
    if (strnlen(reinterpret_cast<const char *>(line), LINECELLS_MIN_LEN) < (size_t)LINECELLS_MIN_LEN)
        return nullptr;
    lc_drop(free_slot);
    lc_line_rec *e = free_slot;
    e->ts = ts;
    e->tabs = tabs;
    e->nbsp = nbsp;
    if (!lc_build(e, line)) {
        lc_drop(e);
        return nullptr;
    }
    e->buf = buf;
    e->lnum = lnum;
    e->tick = buf->changedtick;
    e->used = ++lc_clock;
    return e;
}

// The index of the last checkpoint at or before byte col (by_vcol: at or
// left of virtual column col).
static int lc_point_at(const lc_line_rec *e, int col, int by_vcol)
{
    int lo = 0, hi = e->count - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if ((by_vcol ? e->pts[mid].vcol : e->pts[mid].byte) <= col)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

int linecells_prefix(window_rec *wp, linenr_t lnum, const char_u *line, colnr_t col)
{
    lc_line_rec *e = lc_find(wp, lnum, line);
    if (e == nullptr)
        return -1;
    const lc_point_rec *end = &e->pts[e->count - 1];
    if (col >= end->byte)
        return end->vcol;
    const lc_point_rec *pt = &e->pts[lc_point_at(e, col, 0)];
    colnr_t b = pt->byte;
    int tab = 0;
    return lc_walk(e, line, &b, col, pt->vcol, &tab);
}

int linecells_total(window_rec *wp, linenr_t lnum, const char_u *line)
{
    lc_line_rec *e = lc_find(wp, lnum, line);
    return e != nullptr ? e->pts[e->count - 1].vcol : -1;
}

int32_t linecells_length(window_rec *wp, linenr_t lnum, const char_u *line)
{
    lc_line_rec *e = lc_find(wp, lnum, line);
    return e != nullptr ? e->pts[e->count - 1].byte : -1;
}

int linecells_seek(window_rec *wp, linenr_t lnum, const char_u *line, int vcol, colnr_t *byte)
{
    lc_line_rec *e = lc_find(wp, lnum, line);
    if (e == nullptr)
        return -1;
    const lc_point_rec *pt = &e->pts[lc_point_at(e, vcol, 1)];
    *byte = pt->byte;
    return pt->vcol;
}

#ifndef NDEBUG
// 1 when the checkpoints of e are those a walk of line from its start finds
// (checked after every mend in builds with assertions).
static int lc_matches_fresh_walk(const lc_line_rec *e, const char_u *line)
{
    if (e->pts[e->count - 1].byte != (colnr_t)strlen(reinterpret_cast<const char *>(line)))
        return 0;
    colnr_t b = 0;
    int vcol = 0;
    for (int k = 0; k < e->count; k++) {
        int tab = 0;
        vcol = lc_walk(e, line, &b, e->pts[k].byte, vcol, &tab);
        if (b != e->pts[k].byte || vcol != e->pts[k].vcol || (k > 0 && tab && !e->pts[k - 1].tab))
            return 0;
    }
    return 1;
}
#endif

// Mends the checkpoints of e after its announced splice, line being the
// new text; 0 when it cannot (the line is then dropped by the caller).
static int lc_apply_splice(lc_line_rec *e, const char_u *line)
{
    if (e->count < 2)
        return 0;
    colnr_t col = e->sp_col, removed = e->sp_removed, added = e->sp_added;
    colnr_t old_len = e->pts[e->count - 1].byte;
    if (col < 0 || removed < 0 || added < 0 || col + removed > old_len)
        return 0;
    colnr_t shift = added - removed;
    // k0: the checkpoint the walk starts from; j: the first one after the
    // removed bytes (the end at the latest), which keeps its text.
    int k0 = lc_point_at(e, col, 0);
    if (k0 > e->count - 2)
        k0 = e->count - 2;
    int j = k0 + 1;
    while (j < e->count - 1 && e->pts[j].byte <= col + removed)
        j++;
    colnr_t j_byte = e->pts[j].byte + shift;
    // New checkpoints between k0 and j.
    colnr_t span = j_byte - e->pts[k0].byte;
    int most = (int)(span / LC_STEP) + 2;
    auto *mid = static_cast<lc_point_rec *>(lalloc_items((size_t)most, sizeof(lc_point_rec), 0));
    if (mid == nullptr)
        return 0;
    int n = 0;
    int vcol = lc_chain(e, line, e->pts[k0].byte, e->pts[k0].vcol, j_byte, mid, &n);
    if (vcol > LC_MOST) {
        mem_free(mid);
        return 0;
    }
    int new_count = e->count - (j - k0) + n;
    if (!lc_room(e, new_count)) {
        mem_free(mid);
        return 0;
    }
    if (k0 + n != j)
        memmove(&e->pts[k0 + n], &e->pts[j], sizeof(lc_point_rec) * (size_t)(e->count - j));
    memcpy(&e->pts[k0], mid, sizeof(lc_point_rec) * (size_t)n);
    mem_free(mid);
    e->count = new_count;
    // The rest moves by the difference, which a Tab turns into a whole
    // number of tab stops.
    int k = k0 + n;
    int diff = vcol - e->pts[k].vcol;
    // (a replacement of the same length and width leaves the rest as it
    // is: a long line overwritten byte by byte costs what it changes)
    for (; k < e->count && (shift != 0 || diff != 0); k++) {
        lc_point_rec *pt = &e->pts[k];
        pt->byte += shift;
        int64_t moved = (int64_t)pt->vcol + diff;
        if (moved < 0 || moved > LC_MOST)
            return 0;   // grown too wide to be remembered
        pt->vcol = (int)moved;
        if (k + 1 < e->count && pt->tab && e->tabs && diff % e->ts != 0) {
            colnr_t b = pt->byte;
            int tab = 0;
            int v = lc_walk(e, line, &b, e->pts[k + 1].byte + shift, pt->vcol, &tab);
            diff = v - e->pts[k + 1].vcol;
        }
    }
    assert(lc_matches_fresh_walk(e, line));
    return 1;
}

void linecells_expect_splice(buffer_rec *buf, linenr_t lnum, colnr_t col, colnr_t removed, colnr_t added)
{
    lc_exp_buf = buf;
    lc_exp_lnum = lnum;
    lc_exp_col = col;
    lc_exp_removed = removed;
    lc_exp_added = added;
}

void linecells_line_changing(buffer_rec *buf, linenr_t lnum)
{
    int expected = lc_exp_buf == buf && lc_exp_lnum == lnum;
    lc_exp_buf = nullptr;
    for (auto &e : lc_lines) {
        if (e.buf != buf || e.lnum != lnum)
            continue;
        if (expected && !e.splice) {
            e.splice = 1;
            e.sp_col = lc_exp_col;
            e.sp_removed = lc_exp_removed;
            e.sp_added = lc_exp_added;
        } else {
            lc_drop(&e);
        }
    }
}

void linecells_lines_moved(buffer_rec *buf, linenr_t lnum)
{
    for (auto &e : lc_lines)
        if (e.buf == buf && e.lnum >= lnum)
            lc_drop(&e);
}

void linecells_forget_buffer(buffer_rec *buf)
{
    for (auto &e : lc_lines)
        if (e.buf == buf)
            lc_drop(&e);
    if (lc_exp_buf == buf)
        lc_exp_buf = nullptr;
}

void linecells_changed(buffer_rec *buf, linenr_t lnum, linenr_t below)
{
    lc_exp_buf = nullptr;
    for (auto &e : lc_lines) {
        if (e.buf != buf)
            continue;
        int keep = e.tick == buf->changedtick - 1;
        if (keep && e.lnum >= lnum && e.lnum < below) {
            // Only a splice of this one line, still the cached line, is mended.
            keep = e.splice && lnum == e.lnum && below == lnum + 1 && buf->line_store.cached_lnum == e.lnum
                   && buf->line_store.cached_line != nullptr
                   && lc_apply_splice(&e, buf->line_store.cached_line);
        } else if (e.splice) {
            keep = 0;
        }
        if (!keep) {
            lc_drop(&e);
            continue;
        }
        e.splice = 0;
        e.tick = buf->changedtick;
    }
}
