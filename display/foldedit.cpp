// Changing folds by hand (manual folds, or markers written into the text),
// keeping them in step when lines come and go, the text shown for a closed
// fold, and the commands that recreate manual folds in a session file.
#include "display/fold.h"

#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/window.h"
#include "core/option.h"
#include "editing/cursorcol.h"
#include "editing/typeahead.h"
#include "excmd/session.h"
#include "script/evalsvc.h"
#include "script/vvars.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/undo.h"

int fold_edit_allowed_check(int creating)
{
    window_rec *wp = current_window;
    if (fold_uses_manual(wp) || fold_uses_marker(wp))
        return 1;
    emsg_show(creating ? "E350: Cannot create fold with current 'foldmethod'"
                       : "E351: Cannot delete fold with current 'foldmethod'");
    return 0;
}

// ---- Creating ----

void fold_add_manual(linenr_t start, linenr_t end)
{
    window_rec *wp = current_window;
    if (start > end) {
        linenr_t t = start;
        start = end;
        end = t;
    }
    if (fold_uses_marker(wp)) {
        fold_add_markers(start, end);
        return;
    }
    fold_update_if_invalid(wp);
    fold_array_rec *fa = &wp->folds;
    linenr_t base = 0;
    int depth = 0, use_levels = 0, closed = 0;
    int32_t idx;
    while (fold_find(start - base, fa, &idx)) {
        fold_rec *fp = &fa->items[idx];
        if (end - base >= fp->top + fp->length)
            break;
        if (use_levels || fp->state == FOLD_BY_LEVEL) {
            use_levels = 1;
            if (depth >= wp->options.p_foldlevel)
                closed = 1;
        } else if (fp->state == FOLD_CLOSED) {
            closed = 1;
        }
        base += fp->top;
        fa = &fp->nested;
        ++depth;
    }
    linenr_t rs = start - base, re = end - base;
    // the folds of this level that the new one covers move into it
    int32_t n = 0;
    while (idx + n < fa->count && fa->items[idx + n].top <= re)
        ++n;
    fold_array_rec inner = {nullptr, 0, 0};
    if (n > 0) {
        inner.items = (fold_rec *)lalloc_items((size_t)n, sizeof(fold_rec), 1);
        if (inner.items == nullptr)
            return;
        inner.capacity = inner.count = n;
        fold_rec *first = &fa->items[idx], *last = &fa->items[idx + n - 1];
        if (first->top < rs)
            rs = first->top;
        if (last->top + last->length - 1 > re)
            re = last->top + last->length - 1;
        memcpy(inner.items, first, (size_t)n * sizeof(fold_rec));
        for (int32_t i = 0; i < n; i++)
            inner.items[i].top -= rs;
        memmove(first, first + n, (size_t)(fa->count - idx - n) * sizeof(fold_rec));
        fa->count -= n;
    }
    fold_rec *fp = fold_insert_entry(fa, idx);
    if (fp == nullptr) {
        // put the moved folds back where they were
        if (n > 0 && fold_insert_entry(fa, idx) != nullptr) {
            fa->count += n - 1;
            memmove(&fa->items[idx + n], &fa->items[idx + 1], (size_t)(fa->count - idx - n) * sizeof(fold_rec));
            for (int32_t i = 0; i < n; i++) {
                fa->items[idx + i] = inner.items[i];
                fa->items[idx + i].top += rs;
            }
            mem_free(inner.items);
        } else {
            fold_release_entries(&inner);
        }
        return;
    }
    ++wp->fold_commands;
    fp->top = rs;
    fp->length = re - rs + 1;
    fp->nested = inner;
    fp->state = FOLD_CLOSED;
    fp->small = FOLD_SMALL_UNKNOWN;
    if (use_levels) {
        // (at the new fold's own first line: it may start above start,
        // where a fold it took in began)
        if (!closed && depth < wp->options.p_foldlevel)
            fold_close_levels_at(base + rs, 1);
    } else {
        wp->folds_touched = 1;
    }
    view_layout_changed_cur();
}

// ---- Markers ----

// The parts of 'commentstring' before and after its "%s".
static int cms_parts(const char_u **before, int *before_len, const char_u **after)
{
    const char_u *cms = current_buffer->p_commentstring;
    if (cms == nullptr || *cms == 0)
        return 0;
    const char *s = std::strstr((const char *)cms, "%s");
    if (s == nullptr)
        return 0;
    *before = cms;
    *before_len = (int)((const char_u *)s - cms);
    *after = (const char_u *)s + 2;
    return 1;
}

static void fold_insert_marker(linenr_t lnum, const char_u *marker, int len)
{
    if (!u_save_range(lnum - 1, lnum + 1))
        return;
    const char_u *line = ml_get_in_curbuf(lnum);
    size_t ll = std::strlen((const char *)line);
    const char_u *before = nullptr, *after = nullptr;
    int blen = 0;
    int with_cms = cms_parts(&before, &blen, &after);
    size_t alen = with_cms ? std::strlen((const char *)after) : 0;
    char_u *nl = (char_u *)mem_alloc_line((size_t)(ll + (size_t)blen + (size_t)len + alen + 1));
    if (nl == nullptr)
        return;
    memcpy(nl, line, ll);
    size_t at = ll;
    if (with_cms) {
        memcpy(nl + at, before, (size_t)blen);
        at += (size_t)blen;
    }
    memcpy(nl + at, marker, (size_t)len);
    at += (size_t)len;
    if (with_cms) {
        memcpy(nl + at, after, alen);
        at += alen;
    }
    nl[at] = 0;
    ml_set_line(lnum, nl, 0);
}

void fold_add_markers(linenr_t start, linenr_t end)
{
    if (!current_buffer->p_modifiable) {
        emsg_show("E21: Cannot make changes, 'modifiable' is off");
        return;
    }
    const char_u *sm, *em;
    int sl, el;
    foldmarker_parse(current_window, &sm, &sl, &em, &el);
    fold_insert_marker(start, sm, sl);
    fold_insert_marker(end, em, el);
    chg_lines_range(start, 0, end + 1, 0);
}

// Removes the first marker of the line, with a level digit after it and the
// 'commentstring' around it.
static void fold_remove_marker(linenr_t lnum, const char_u *marker, int len)
{
    const char_u *line = ml_get_in_curbuf(lnum);
    const char *hit = nullptr;
    for (const char *p = (const char *)line; (p = std::strchr(p, marker[0])) != nullptr; ++p)
        if (std::strncmp(p, (const char *)marker, (size_t)len) == 0) {
            hit = p;
            break;
        }
    if (hit == nullptr)
        return;
    size_t from = (size_t)((const char_u *)hit - line), to = from + (size_t)len;
    if (line[to] >= '0' && line[to] <= '9')
        ++to;
    const char_u *before, *after;
    int blen;
    if (cms_parts(&before, &blen, &after)) {
        size_t alen = std::strlen((const char *)after);
        if (from >= (size_t)blen && std::strncmp((const char *)line + from - blen, (const char *)before, (size_t)blen) == 0
            && std::strncmp((const char *)line + to, (const char *)after, alen) == 0) {
            from -= (size_t)blen;
            to += alen;
        }
    }
    if (!u_save_range(lnum - 1, lnum + 1))
        return;
    line = ml_get_in_curbuf(lnum);
    size_t ll = std::strlen((const char *)line);
    char_u *nl = (char_u *)mem_alloc_line((size_t)(ll - (to - from) + 1));
    if (nl == nullptr)
        return;
    memcpy(nl, line, from);
    memcpy(nl + from, line + to, ll - to + 1);
    ml_set_line(lnum, nl, 0);
}

static void fold_remove_markers(fold_rec *fp, int recursive, linenr_t base)
{
    linenr_t first = base + fp->top;
    if (recursive)
        for (int32_t i = 0; i < fp->nested.count; i++)
            fold_remove_markers(&fp->nested.items[i], 1, first);
    const char_u *sm, *em;
    int sl, el;
    foldmarker_parse(current_window, &sm, &sl, &em, &el);
    fold_remove_marker(first, sm, sl);
    fold_remove_marker(first + fp->length - 1, em, el);
}

// ---- Deleting ----

void fold_remove_range(linenr_t start, linenr_t end, int recursive, int had_visual)
{
    window_rec *wp = current_window;
    fold_update_if_invalid(wp);
    int found_any = 0, manual = fold_uses_manual(wp);
    linenr_t first_changed = 0, last_changed = 0;
    for (linenr_t l = start; l <= end;) {
        fold_array_rec *fa = &wp->folds, *found_fa = nullptr;
        linenr_t base = 0, found_base = 0;
        int32_t idx, found_idx = -1;
        int depth = 0;
        fold_walk_rec w = {0, 0};
        // a fold too small to show closed counts as open: the walk goes
        // on to the fold the line is in
        while (fold_find(l - base, fa, &idx)) {
            fold_rec *fp = &fa->items[idx];
            found_fa = fa, found_idx = idx, found_base = base;
            if (fold_check_closed(wp, fp, &w, depth, base + fp->top))
                break;
            base += fp->top;
            fa = &fp->nested;
            ++depth;
        }
        if (found_fa == nullptr) {
            ++l;
            continue;
        }
        found_any = 1;
        fold_rec *fp = &found_fa->items[found_idx];
        linenr_t first = found_base + fp->top;
        l = first + fp->length;
        if (manual) {
            fold_delete_entry(found_fa, found_idx, recursive);
            ++wp->fold_commands;
        } else {
            if (first_changed == 0 || first < first_changed)
                first_changed = first;
            if (l > last_changed)
                last_changed = l;
            fold_remove_markers(fp, recursive, found_base);
        }
        view_layout_changed_cur();
    }
    if (!found_any) {
        emsg_show("E490: No fold found");
        if (had_visual)
            screen_request_redraw_curbuf(20);
    } else if (first_changed != 0) {
        chg_lines_range(first_changed, 0, last_changed, 0);
        cursor_clamp_col();   // (a marker gone from the cursor line)
    }
}

void fold_erase_all(void)
{
    window_rec *wp = current_window;
    if (fold_uses_manual(wp)) {
        fold_release_entries(&wp->folds);
        ++wp->fold_commands;
        view_layout_changed_cur();
        return;
    }
    fold_update_if_invalid(wp);
    linenr_t last = current_buffer->line_store.line_count;
    for (int32_t i = 0; i < wp->folds.count; i++)
        fold_remove_markers(&wp->folds.items[i], 1, 0);
    chg_lines_range(1, 0, last + 1, 0);
    cursor_clamp_col();
    view_layout_changed_cur();
}

// ---- Line changes ----

// Moves the folds of fa (first lines relative to old_base, to be made
// relative to new_base) for the change of lines line1..line2: amount for
// lines in the range (MAXLNUM: deleted), amount_after for lines below.
// Folds that start at or after start_line1 count as starting in the range.
// The folds that end above line1 are passed over, and a fold below line2
// moves as a whole (its nested folds, relative to it, stay as they are), so
// that a change costs little more than the folds after it.
static void fold_adjust_range(fold_array_rec *fa, linenr_t old_base, linenr_t new_base, linenr_t line1,
                              linenr_t start_line1, linenr_t line2, linenr_t amount, linenr_t amount_after)
{
    int deleted = amount == MAXLNUM;
    if (line2 == MAXLNUM && !deleted) {
        // lines put in at start_line1: what starts there moves as a whole,
        // like the lines after a range that ends just above it
        line2 = start_line1 - 1;
        amount_after = amount;
    }
    int32_t first;
    fold_find(line1 - old_base, fa, &first);
    for (int32_t i = first; i < fa->count; i++) {
        fold_rec *fp = &fa->items[i];
        linenr_t s = old_base + fp->top, e = s + fp->length - 1, ns, ne;
        JUB_ASSERT(e >= line1);
        if (s > line2) {
            // this fold and those after it lie below the change
            linenr_t shift = old_base + amount_after - new_base;
            if (shift != 0 || amount_after != 0)
                for (; i < fa->count; i++) {
                    fa->items[i].top += shift;
                    if (amount_after != 0)
                        fa->items[i].small = FOLD_SMALL_UNKNOWN;
                }
            break;
        } else if (s >= start_line1 && e <= line2) {
            if (deleted) {
                fold_delete_entry(fa, i--, 1);
                continue;
            }
            ns = s + amount, ne = e + amount;
        } else if (s < start_line1) {
            ns = s;
            ne = e > line2 ? e + amount_after : deleted ? line1 - 1 : e + amount;
        } else {
            ns = deleted ? line1 : s + amount;
            ne = e + amount_after;
        }
        fold_adjust_range(&fp->nested, s, ns, line1, start_line1, line2, amount, amount_after);
        if (ns != s || ne != e)
            fp->small = FOLD_SMALL_UNKNOWN;
        fp->top = ns - new_base;
        fp->length = ne - ns + 1;
    }
}

// Adjusts the folds of fa for mark_shift_lines' line1, line2, amount and
// amount_after. When lines line1..line2 are said to be deleted but fewer
// went (amount_after is above minus their count: an undo or a copy put
// other lines in their place), the first lines of the range count as
// changed in place and only the last ones as deleted, as for a join; when
// none went, the lines gained count as put in below the range. A fold that
// ends in the first lines keeps its end (an undo and redo of a join leave
// it where it was). grow_up: Insert mode, where one line put in below a
// fold's last line joins the fold.
static void adjust_folds(fold_array_rec *fa, linenr_t line1, linenr_t line2, linenr_t amount,
                         linenr_t amount_after, int grow_up)
{
    if (amount == MAXLNUM && line2 >= line1 && line2 - line1 >= -amount_after) {
        if (amount_after == 0)
            return;
        if (amount_after > 0) {
            line1 = line2 + 1;
            line2 = MAXLNUM;
            amount = amount_after;
            amount_after = 0;
        } else {
            line1 = line2 + amount_after + 1;
        }
    }
    linenr_t start_line1 = line1;
    if (grow_up && amount == 1 && line2 == MAXLNUM)
        --line1;
    fold_adjust_range(fa, 0, 0, line1, start_line1, line2, amount, amount_after);
}

void fold_adjust_for_lines(window_rec *wp, linenr_t line1, linenr_t line2, linenr_t amount,
                           linenr_t amount_after)
{
    if (fold_levels_follow_changes(wp))
        return;   // moved by fold_note_change, in step with the kept levels
    int grow_up = (typeahead_state.editor_mode & MODE_INSERT) && amount == 1 && line2 == MAXLNUM;
    adjust_folds(&wp->folds, line1, line2, amount, amount_after, grow_up);
}

void fold_adjust_saved(fold_array_rec *fa, linenr_t line1, linenr_t line2, linenr_t amount, linenr_t amount_after)
{
    adjust_folds(fa, line1, line2, amount, amount_after, 0);
}

void fold_shift_for_change(window_rec *wp, linenr_t below, linenr_t extra)
{
    if (extra > 0)
        fold_adjust_range(&wp->folds, 0, 0, below, below, MAXLNUM, extra, 0);
    else if (extra < 0)
        fold_adjust_range(&wp->folds, 0, 0, below + extra, below + extra, below - 1, MAXLNUM, extra);
}

// Takes the folds of fa (first lines relative to base) that lie wholly in
// line1..line2 out of it, at any depth, into out (first lines relative to
// line1, in line order). A fold that only overlaps the lines stays; its
// nested folds are looked at. by_level: a fold around fa follows
// 'foldlevel'; a fold taken from under it does so too, as it did there (its
// own state counted for nothing).
static void take_folds(fold_array_rec *fa, linenr_t base, linenr_t line1, linenr_t line2, fold_array_rec *out,
                       int by_level)
{
    int32_t i;
    fold_find(line1 - base, fa, &i);
    while (i < fa->count) {
        fold_rec *fp = &fa->items[i];
        linenr_t s = base + fp->top, e = s + fp->length - 1;
        if (s > line2)
            break;
        if (s < line1 || e > line2) {
            take_folds(&fp->nested, s, line1, line2, out, by_level || fp->state == FOLD_BY_LEVEL);
            ++i;
            continue;
        }
        fold_rec moved = *fp;
        moved.top = s - line1;
        moved.small = FOLD_SMALL_UNKNOWN;
        if (by_level)
            moved.state = FOLD_BY_LEVEL;
        memmove(fp, fp + 1, (size_t)(fa->count - i - 1) * sizeof(fold_rec));
        --fa->count;
        fold_rec *to = fold_insert_entry(out, out->count);
        if (to == nullptr) {
            // out of memory: the fold is lost rather than left misplaced
            fold_release_entries(&moved.nested);
            continue;
        }
        *to = moved;
    }
}

// Puts the folds of moved (first lines relative to the line before at) into
// the innermost fold of fa (relative to base) that holds every line from at
// to at + count - 1, or beside the folds at the top.
static void put_folds(fold_array_rec *fa, linenr_t base, linenr_t at, [[maybe_unused]] linenr_t count,
                      fold_array_rec *moved)
{
    int32_t idx;
    while (fold_find(at - base, fa, &idx)) {
        fold_rec *fp = &fa->items[idx];
        JUB_ASSERT(base + fp->top + fp->length - 1 >= at + count - 1);
        base += fp->top;
        fa = &fp->nested;
    }
    for (int32_t i = 0; i < moved->count; i++) {
        fold_rec *to = fold_insert_entry(fa, idx + i);
        if (to == nullptr) {
            for (int32_t j = i; j < moved->count; j++)
                fold_release_entries(&moved->items[j].nested);
            break;
        }
        *to = moved->items[i];
        to->top += at - base;
        JUB_ASSERT(idx + i + 1 >= fa->count || fa->items[idx + i + 1].top > to->top + to->length - 1);
    }
    mem_free(moved->items);
    moved->items = nullptr;
    moved->count = moved->capacity = 0;
}

void fold_move_lines(window_rec *wp, linenr_t line1, linenr_t line2, linenr_t dest)
{
    if (fold_levels_follow_changes(wp) || dest == line2 || dest + 1 == line1)
        return;   // computed folds follow the text; a move in place changes nothing
    fold_move_saved(&wp->folds, line1, line2, dest);
    view_layout_changed_win(wp);
}

void fold_move_saved(fold_array_rec *fa, linenr_t line1, linenr_t line2, linenr_t dest)
{
    if (dest == line2 || dest + 1 == line1)
        return;
    JUB_ASSERT(line1 <= line2 && (dest < line1 || dest > line2));
    linenr_t count = line2 - line1 + 1;
    fold_array_rec moved = {nullptr, 0, 0};
    take_folds(fa, 0, line1, line2, &moved, 0);
    // the copies go in below dest, then the old lines go
    fold_adjust_range(fa, 0, 0, dest + 1, dest + 1, MAXLNUM, count, 0);
    put_folds(fa, 0, dest + 1, count, &moved);
    linenr_t from = dest < line1 ? line1 + count : line1;
    fold_adjust_range(fa, 0, 0, from, from, from + count - 1, MAXLNUM, -count);
}

// ---- Undo ----

// What undo keeps of one window's manual folds.
struct fold_undo_rec {
    fold_undo_rec *next;
    int32_t window_serial;
    int64_t fold_commands;   // the window's count of fold commands then
    int16_t touched;
    fold_array_rec *folds;
};

// Calls fn(wp, arg) for every window on buf, in every tab page.
static void fold_each_window_on(buffer_rec *buf, void (*fn)(window_rec *, void *), void *arg)
{
    for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next)
        fn(wp, arg);
}

// Adds a copy of wp's manual folds to the record at *arg; a copy that
// cannot be made leaves the window out.
static void fold_undo_record_window(window_rec *wp, void *arg)
{
    auto **list = static_cast<fold_undo_rec **>(arg);
    if (!fold_uses_manual(wp) || wp->folds.count == 0)
        return;
    auto *rec = static_cast<fold_undo_rec *>(mem_alloc_zeroed(sizeof(fold_undo_rec)));
    if (rec == nullptr)
        return;
    rec->folds = fold_save_copy(wp, &rec->touched);
    if (rec->folds == nullptr) {
        mem_free(rec);
        return;
    }
    rec->window_serial = wp->serial;
    rec->fold_commands = wp->fold_commands;
    rec->next = *list;
    *list = rec;
}

fold_undo_rec *fold_undo_record(buffer_rec *buf)
{
    fold_undo_rec *list = nullptr;
    fold_each_window_on(buf, fold_undo_record_window, &list);
    return list;
}

// Each kept fold (its array's tops counted from kept_off) takes the open or
// closed state of the first present fold (tops from cur_off) that shares a
// line with it: undo gives back where folds are, not what was opened or
// closed since.
static void fold_undo_take_states(fold_array_rec *kept, linenr_t kept_off, const fold_array_rec *cur,
                                  linenr_t cur_off)
{
    for (int32_t i = 0; i < kept->count; ++i) {
        fold_rec *k = &kept->items[i];
        linenr_t top = k->top + kept_off, bot = top + k->length - 1;
        for (int32_t j = 0; j < cur->count; ++j) {
            const fold_rec *c = &cur->items[j];
            if (c->top + cur_off <= bot && c->top + cur_off + c->length - 1 >= top) {
                k->state = c->state;
                fold_undo_take_states(&k->nested, top, &c->nested, c->top + cur_off);
                break;
            }
        }
    }
}

// Gives wp the folds the record at arg kept for it, if any, unless a fold
// was made or deleted in wp since: then the folds stay as the lines that
// come and go leave them, and a fold deleted since does not come back nor
// does one made since go.
static void fold_undo_restore_window(window_rec *wp, void *arg)
{
    if (!fold_uses_manual(wp))
        return;
    for (auto *rec = static_cast<fold_undo_rec *>(arg); rec != nullptr; rec = rec->next)
        if (rec->window_serial == wp->serial) {
            if (rec->fold_commands != wp->fold_commands)
                return;
            fold_undo_take_states(rec->folds, 0, &wp->folds, 0);
            fold_restore_copy(wp, rec->folds, rec->touched);
            view_layout_changed_win(wp);
            return;
        }
}

void fold_undo_restore(buffer_rec *buf, fold_undo_rec *rec)
{
    if (rec != nullptr)
        fold_each_window_on(buf, fold_undo_restore_window, rec);
}

void fold_undo_free(fold_undo_rec *rec)
{
    while (rec != nullptr) {
        fold_undo_rec *next = rec->next;
        fold_free_copy(rec->folds);
        mem_free(rec);
        rec = next;
    }
}

// ---- Fold text ----

// The value of 'foldtext' for the fold first..last of wp, with the fold's
// v: variables set; NULL when it is empty or gives nothing.
static char_u *eval_foldtext(linenr_t first, linenr_t last, window_rec *wp)
{
    const char_u *expr = wp->options.p_foldtext;
    if (expr == nullptr || *expr == 0)
        return nullptr;
    int level = fold_info_for_line(first, wp).level;
    if (level > FOLD_MAX_DASHES)
        level = FOLD_MAX_DASHES;
    char_u dashes[FOLD_MAX_DASHES + 1];
    memset(dashes, '-', (size_t)level);
    dashes[level] = 0;
    vvar_set_number(VV_FOLDSTART, first);
    vvar_set_number(VV_FOLDEND, last);
    vvar_set_string(VV_FOLDDASHES, dashes, -1);
    vvar_set_number(VV_FOLDLEVEL, level);
    window_rec *saved_win = current_window;
    buffer_rec *saved_buf = current_buffer;
    current_window = wp;
    current_buffer = wp->buffer;
    ++msg_state.emsg_suppress_count;
    char_u *text = expr_eval_string_sandbox(expr, nullptr,
                                            was_set_insecurely((const char_u *)"foldtext", OPT_LOCAL));
    --msg_state.emsg_suppress_count;
    current_window = saved_win;
    current_buffer = saved_buf;
    vvar_set_string(VV_FOLDDASHES, nullptr, -1);
    if (text == nullptr)
        return nullptr;
    // tabs show as blanks; a character wider than one cell: the text in
    // printable form
    for (char_u *s = text; *s != 0; s++) {
        if (*s == '\t') {
            *s = ' ';
        } else if (byte_cells(*s) > 1) {
            char_u *p = str_printable_copy(text);
            mem_free(text);
            return p;
        }
    }
    return text;
}

char_u *fold_text_for_line(linenr_t first, linenr_t last, window_rec *wp, char_u *buf, int len)
{
    char_u *text = eval_foldtext(first, last, wp);
    if (text != nullptr)
        return text;
    snprintf((char *)buf, (size_t)len, "+--%3ld lines folded ", (long)(last - first + 1));
    return buf;
}

char_u *fold_text_at_line(linenr_t lnum, window_rec *wp, char_u *buf, int len)
{
    linenr_t first = 0, last = 0;
    if (!fold_closed_at_win(lnum, &first, &last, wp))
        return nullptr;
    return fold_text_for_line(first, last, wp, buf, len);
}

static int is_blank(int c) { return c == ' ' || c == '\t'; }

void fold_text_default(char_u *text, window_rec *wp)
{
    // the comment start and end of 'commentstring', without blanks
    const char_u *cms = current_buffer->p_commentstring;
    if (cms == nullptr)
        cms = (const char_u *)"";
    while (is_blank(*cms))
        ++cms;
    size_t cl = std::strlen((const char *)cms);
    while (cl > 0 && is_blank(cms[cl - 1]))
        --cl;
    const char *ps = nullptr;
    for (size_t i = 0; i + 1 < cl; i++)
        if (cms[i] == '%' && cms[i + 1] == 's') {
            ps = (const char *)cms + i;
            break;
        }
    const char_u *cstart = cms, *cend = nullptr;
    size_t cstart_len = ps != nullptr ? (size_t)((const char_u *)ps - cms) : cl, cend_len = 0;
    while (cstart_len > 0 && is_blank(cstart[cstart_len - 1]))
        --cstart_len;
    if (ps != nullptr) {
        cend = (const char_u *)ps + 2;
        cend_len = cl - (size_t)(cend - cms);
        while (cend_len > 0 && is_blank(*cend))
            ++cend, --cend_len;
    }
    const char_u *sm, *em;
    int sl, el;
    foldmarker_parse(wp, &sm, &sl, &em, &el);
    int took_start = 0, took_end = 0;
    char_u *s = text;
    while (*s != 0) {
        size_t take = 0;
        char_u *from = s;
        int ml = 0;
        if (sl == 0 || (*s == sm[0] && std::strncmp((const char *)s, (const char *)sm, (size_t)sl) == 0))
            ml = sl;
        else if (el == 0 || (*s == em[0] && std::strncmp((const char *)s, (const char *)em, (size_t)el) == 0))
            ml = el;
        if (ml > 0) {
            take = (size_t)ml + (s[ml] >= '0' && s[ml] <= '9' ? 1 : 0);
            char_u *b = s;
            while (b > text && is_blank(b[-1]))
                --b;
            if ((size_t)(b - text) >= cstart_len
                && std::strncmp((const char *)b - cstart_len, (const char *)cstart, cstart_len) == 0) {
                take += (size_t)(s - b) + cstart_len;
                from = b - cstart_len;
            }
        } else if (cend != nullptr) {
            if (!took_start && cstart_len > 0 && *s == cstart[0]
                && std::strncmp((const char *)s, (const char *)cstart, cstart_len) == 0) {
                take = cstart_len;
                took_start = 1;
            } else if (!took_end && cend_len > 0 && *s == cend[0]
                       && std::strncmp((const char *)s, (const char *)cend, cend_len) == 0) {
                take = cend_len;
                took_end = 1;
            }
        }
        if (take == 0) {
            ++s;
            continue;
        }
        char_u *after = from + take;
        while (is_blank(*after))
            ++after;
        memmove(from, after, std::strlen((const char *)after) + 1);
        s = from;
    }
}

// ---- Session lines ----

// Writes a number and the line end of the file.
static int put_number(FILE *fd, long n)
{
    return fprintf(fd, "%ld", n) >= 0 && session_write_eol(fd);
}

static int write_ranges(FILE *fd, const fold_array_rec *fa, linenr_t base)
{
    for (int32_t i = 0; i < fa->count; i++) {
        const fold_rec *fp = &fa->items[i];
        if (!write_ranges(fd, &fp->nested, base + fp->top))
            return 0;
        if (fprintf(fd, "%ld,%ldfold", (long)(base + fp->top), (long)(base + fp->top + fp->length - 1)) < 0
            || !session_write_eol(fd))
            return 0;
    }
    return 1;
}

static int write_states(FILE *fd, const fold_array_rec *fa, linenr_t base)
{
    for (int32_t i = 0; i < fa->count; i++) {
        const fold_rec *fp = &fa->items[i];
        if (fp->state == FOLD_BY_LEVEL)
            continue;
        linenr_t first = base + fp->top;
        if (fp->nested.count > 0) {
            if (!put_number(fd, (long)first) || !session_write_line(fd, "normal zo")
                || !write_states(fd, &fp->nested, first))
                return 0;
        }
        if (!put_number(fd, (long)first)
            || !session_write_line(fd, fp->state == FOLD_CLOSED ? "normal zc" : "normal zo"))
            return 0;
    }
    return 1;
}

int fold_session_write(FILE *fd, window_rec *wp)
{
    if (fold_uses_manual(wp)) {
        if (!session_write_line(fd, "silent! normal! zE") || !write_ranges(fd, &wp->folds, 0))
            return 0;
    }
    if (wp->folds_touched && !write_states(fd, &wp->folds, 0))
        return 0;
    return 1;
}
