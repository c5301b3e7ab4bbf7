// Fold records of a window, the questions the rest of the editor asks about
// them (is a line in a closed fold, where does it start and end, how deep
// is it), opening and closing folds, 'foldlevel' and 'foldclose', and
// moving over folds.
#include "display/fold.h"

#include <cassert>
#include <cstring>

#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/normal.h"
#include "editing/cursorcol.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

// Keeps the folds of a window as a tree of sorted arrays in which a fold's top counts from the
// first line of the fold around it, so a walk subtracts a growing base from the line at each
// level. The lookups share that walk: fold_find picks the entry, and fold_check_closed decides
// from state, 'foldlevel' and size whether it shows closed. Commands change the stored states and
// then have the window's layout dropped. Queries and commands call fold_update_if_invalid before
// they read the tree, since the records may be out of date until then.
static const char e_nofold[] = "E490: No fold found";

// ---- Records ----

void fold_init_window(window_rec *wp)
{
    wp->folds.items = nullptr;
    wp->folds.count = wp->folds.capacity = 0;
}

// Frees depth first, because the nested arrays can be reached through the items alone. The array
// is left empty and usable, so releasing it a second time does no harm.
void fold_release_entries(fold_array_rec *fa)
{
    for (int32_t i = 0; i < fa->count; i++)
        fold_release_entries(&fa->items[i].nested);
    mem_free(fa->items);
    fa->items = nullptr;
    fa->count = fa->capacity = 0;
}

void fold_discard_all(window_rec *wp)
{
    fold_drop_level_cache(wp);
    fold_release_entries(&wp->folds);
    wp->folds_stale = 0;
    wp->folds_buffer = nullptr;
}

// Makes room for n more folds; 0 when memory is short.
static int fold_array_reserve(fold_array_rec *fa, int32_t n)
{
    if (fa->count + (int64_t)n <= fa->capacity)
        return 1;
    // Sums and doubling are done in 64 bits so that they cannot overflow before the limit check
    // below. A full array of 10 that needs one more asks for 11 and gets 20; an empty one starts
    // with 10.
    int64_t want = (int64_t)fa->count + n;
    if (want < (int64_t)fa->capacity * 2)
        want = (int64_t)fa->capacity * 2;
    if (want < 10)
        want = 10;
    if (want > 0x7FFFFFFF || want * (int64_t)sizeof(fold_rec) > 0x7FFFFFFF)
        return 0;
    // The old array stays in place until the new one is filled, so a failed allocation leaves the
    // folds as they were.
    fold_rec *items = (fold_rec *)lalloc_items((size_t)want, sizeof(fold_rec), 1);
    if (items == nullptr)
        return 0;
    if (fa->count > 0)
        memcpy(items, fa->items, (size_t)fa->count * sizeof(fold_rec));
    mem_free(fa->items);
    fa->items = items;
    fa->capacity = (int32_t)want;
    return 1;
}

// Expects idx from 0 to count, normally the index that a failed fold_find gave, which keeps the
// array sorted. The new fold is open, has no nested folds and has an unknown size; the caller sets
// top and length. NULL means that memory ran out and nothing changed.
fold_rec *fold_insert_entry(fold_array_rec *fa, int32_t idx)
{
    if (!fold_array_reserve(fa, 1))
        return nullptr;
    fold_rec *fp = &fa->items[idx];
    if (idx < fa->count)
        memmove(fp + 1, fp, (size_t)(fa->count - idx) * sizeof(fold_rec));
    ++fa->count;
    memset(fp, 0, sizeof *fp);
    fp->small = FOLD_SMALL_UNKNOWN;
    return fp;
}

// Removes entry idx without freeing what it holds.
static void fold_array_remove(fold_array_rec *fa, int32_t idx)
{
    --fa->count;
    if (idx < fa->count)
        memmove(&fa->items[idx], &fa->items[idx + 1], (size_t)(fa->count - idx) * sizeof(fold_rec));
}

// Without recursive the nested folds move up one level in place of their parent. When there is no
// memory for that, the fold simply stays.
void fold_delete_entry(fold_array_rec *fa, int32_t idx, int recursive)
{
    fold_rec *fp = &fa->items[idx];
    int32_t n = fp->nested.count;
    if (recursive || n == 0) {
        fold_release_entries(&fp->nested);
        fold_array_remove(fa, idx);
        return;
    }
    // the nested folds take the place of the deleted one
    if (!fold_array_reserve(fa, n - 1))
        return;
    // The reserve call may have moved the array, so the entry is looked up again. It is then
    // copied, because the first nested fold overwrites its slot.
    fp = &fa->items[idx];
    fold_rec parent = *fp;
    // Later entries move by n - 1 places: with 4 folds, idx 1 and 3 nested folds, the entries at 2
    // and 3 go to 4 and 5, and the count becomes 6.
    memmove(&fa->items[idx + n], &fa->items[idx + 1], (size_t)(fa->count - idx - 1) * sizeof(fold_rec));
    for (int32_t i = 0; i < n; i++) {
        fold_rec *c = &fa->items[idx + i];
        *c = parent.nested.items[i];
        // A nested top counts from the parent's first line, so the parent's top is added: parent
        // top 10 and nested top 3 give 13.
        c->top += parent.top;
        // Below a fold that follows 'foldlevel' the nested states were ignored. Marking the moved
        // folds the same way keeps those old states from taking effect now that the parent is
        // gone.
        if (parent.state == FOLD_BY_LEVEL)
            c->state = FOLD_BY_LEVEL;
        if (parent.small == FOLD_SMALL_UNKNOWN)
            c->small = FOLD_SMALL_UNKNOWN;
    }
    fa->count += n - 1;
    // Frees just the array itself: the arrays nested deeper now belong to the copies made above.
    mem_free(parent.nested.items);
}

// Copies every fold of from into to (which is empty); 0 when memory runs out.
static int fold_clone_entries(const fold_array_rec *from, fold_array_rec *to)
{
    if (from->count == 0)
        return 1;
    if (!fold_array_reserve(to, from->count))
        return 0;
    for (int32_t i = 0; i < from->count; i++) {
        fold_rec *t = &to->items[i];
        *t = from->items[i];
        // The struct copy also copied the pointer to the source's nested array. It is cleared
        // before the entry is counted, so that releasing a half-made copy never frees folds of the
        // source.
        t->nested.items = nullptr;
        t->nested.count = t->nested.capacity = 0;
        to->count = i + 1;
        if (!fold_clone_entries(&from->items[i].nested, &t->nested))
            return 0;
    }
    return 1;
}

fold_array_rec *fold_save_copy(window_rec *wp, int16_t *touched)
{
    auto *copy = static_cast<fold_array_rec *>(mem_alloc_zeroed(sizeof(fold_array_rec)));
    if (copy == nullptr)
        return nullptr;
    if (!fold_clone_entries(&wp->folds, copy)) {
        fold_free_copy(copy);
        return nullptr;
    }
    *touched = wp->folds_touched;
    return copy;
}

// The copy remains the caller's, since its folds are cloned. The touched flag is taken over after
// a complete clone and is 0 otherwise, and the window is marked stale in either case.
void fold_restore_copy(window_rec *wp, const fold_array_rec *copy, int16_t touched)
{
    fold_release_entries(&wp->folds);
    wp->folds_touched = 0;
    if (copy != nullptr && fold_clone_entries(copy, &wp->folds))
        wp->folds_touched = (int8_t)touched;
    fold_mark_win_stale(wp);
}

void fold_free_copy(fold_array_rec *copy)
{
    if (copy == nullptr)
        return;
    fold_release_entries(copy);
    mem_free(copy);
}

// Replaces the folds that the target window holds. Returns 0 when either the folds or the kept
// levels could not be copied, in which case the target may hold a part of them.
int fold_copy_window_state(window_rec *from, window_rec *to)
{
    to->folds_touched = from->folds_touched;
    to->folds_stale = from->folds_stale;
    to->folds_buffer = from->folds_buffer;
    to->folds_tick = from->folds_tick;
    fold_release_entries(&to->folds);
    return fold_clone_entries(&from->folds, &to->folds) && fold_copy_level_cache(from, to);
}

int fold_find(linenr_t lnum, fold_array_rec *fa, int32_t *idxp)
{
    int32_t low = 0, high = fa->count - 1;
    while (low <= high) {
        int32_t mid = low + (high - low) / 2;
        fold_rec *fp = &fa->items[mid];
        if (lnum < fp->top) {
            high = mid - 1;
        } else if (lnum < fp->top + fp->length) {
            *idxp = mid;
            return 1;
        } else {
            low = mid + 1;
        }
    }
    *idxp = low;
    return 0;
}

// ---- Methods ----

static int method_is(window_rec *wp, const char *name)
{
    const char_u *m = wp->options.p_foldmethod;
    return m != nullptr && strcmp((const char *)m, name) == 0;
}

int fold_uses_manual(window_rec *wp) { return method_is(wp, "manual"); }
int fold_uses_indent(window_rec *wp) { return method_is(wp, "indent"); }
int fold_method_is_expr(window_rec *wp) { return method_is(wp, "expr"); }
int fold_uses_marker(window_rec *wp) { return method_is(wp, "marker"); }
int fold_uses_syntax(window_rec *wp) { return method_is(wp, "syntax"); }
int fold_uses_diff(window_rec *wp) { return method_is(wp, "diff"); }

int fold_active_in_win(window_rec *wp)
{
    if (wp == nullptr || !wp->options.p_foldenable)
        return 0;
    // Manual folding without folds can be treated as switched off. The other methods count as
    // active even while the array is empty.
    if (fold_uses_manual(wp) && wp->folds.count == 0)
        return 0;
    return 1;
}

int fold_active(window_rec *wp) { return fold_active_in_win(wp); }

// ---- Closed or open ----

// Works out whether fp (first line first) is too small to show closed.
static int fold_is_small(window_rec *wp, fold_rec *fp, linenr_t first)
{
    if (fp->small == FOLD_SMALL_UNKNOWN) {
        for (int32_t i = 0; i < fp->nested.count; i++)
            fp->nested.items[i].small = FOLD_SMALL_UNKNOWN;
        int32_t fml = wp->options.p_foldminlines;
        // More lines than 'foldminlines' settles it without measuring. Otherwise screen rows
        // count: with 'foldminlines' 1, a fold of one line that wraps over two rows is not small
        // and can show closed.
        if (fp->length > fml) {
            fp->small = FOLD_SMALL_NO;
        } else {
            int rows = 0;
            for (linenr_t l = first; l < first + fp->length && rows <= fml; l++)
                if (l <= wp->buffer->line_store.line_count)
                    rows += line_screen_rows_nofold(wp, l);
            fp->small = rows <= fml ? FOLD_SMALL_YES : FOLD_SMALL_NO;
        }
    }
    return fp->small == FOLD_SMALL_YES;
}

// Whether fp, depth levels down and starting at line first, shows closed.
int fold_check_closed(window_rec *wp, fold_rec *fp, fold_walk_rec *w, int depth, linenr_t first)
{
    int closed = 0;
    if (w->use_levels || fp->state == FOLD_BY_LEVEL) {
        // Stays set for the rest of the walk, so everything below a fold that follows 'foldlevel'
        // follows it too, whatever its own state says. With 'foldlevel' 1, depth 0 is open and
        // depth 1 is closed.
        w->use_levels = 1;
        closed = depth >= wp->options.p_foldlevel;
    } else {
        closed = fp->state == FOLD_CLOSED;
    }
    if (fp->small == FOLD_SMALL_UNKNOWN)
        w->maybe_small = 1;
    if (closed) {
        // An unknown size here or higher up means that the size cached in this fold may be out of
        // date, so it is measured again.
        if (w->maybe_small)
            fp->small = FOLD_SMALL_UNKNOWN;
        if (fold_is_small(wp, fp, first))
            closed = 0;
    }
    return closed;
}

// Walks down to lnum: TRUE when it lies in a closed fold (its first and
// last line given); the fold information filled when info is given.
static int fold_lookup(linenr_t lnum, linenr_t *firstp, linenr_t *lastp, fold_info_rec *info,
                       window_rec *wp)
{
    // Defaults come first, so the early returns below still leave the info filled. The caller's
    // first and last line, in contrast, are written only when a closed fold is found.
    if (info != nullptr)
        info->level = 0, info->start = lnum, info->lowlevel = 0;
    if (wp == nullptr || wp->buffer == nullptr)
        return 0;
    fold_update_if_invalid(wp);
    if (!fold_active_in_win(wp))
        return 0;
    fold_array_rec *fa = &wp->folds;
    linenr_t base = 0;
    int depth = 0, low = 0;
    fold_walk_rec w = {0, 0};
    int32_t idx;
    while (fold_find(lnum - base, fa, &idx)) {
        fold_rec *fp = &fa->items[idx];
        linenr_t first = base + fp->top;
        // Remembers the outermost level that starts at this very line, which may be lower than the
        // level the walk ends at.
        if (first == lnum && low == 0)
            low = depth + 1;
        // The walk ends at the outermost closed fold, since that one hides whatever is nested in
        // it.
        if (fold_check_closed(wp, fp, &w, depth, first)) {
            if (firstp != nullptr)
                *firstp = first;
            if (lastp != nullptr)
                *lastp = first + fp->length - 1;
            if (info != nullptr) {
                info->level = (int16_t)(depth + 1);
                info->start = first;
                info->lowlevel = (int16_t)(low != 0 ? low : depth + 1);
            }
            return 1;
        }
        base = first;
        fa = &fp->nested;
        ++depth;
    }
    if (info != nullptr) {
        info->level = (int16_t)depth;
        info->start = depth > 0 ? base : lnum;
        info->lowlevel = (int16_t)(low != 0 ? low : depth);
    }
    return 0;
}

int fold_closed_at_win(linenr_t lnum, linenr_t *firstp, linenr_t *lastp, window_rec *wp)
{
    return fold_lookup(lnum, firstp, lastp, nullptr, wp);
}

int fold_closed_at(linenr_t lnum, linenr_t *firstp, linenr_t *lastp)
{
    return fold_lookup(lnum, firstp, lastp, nullptr, current_window);
}

int fold_closed_line_count(linenr_t lnum, window_rec *wp)
{
    linenr_t last;
    if (!fold_lookup(lnum, nullptr, &last, nullptr, wp))
        return 0;
    return (int)(last - lnum + 1);
}

int fold_line_is_closed(window_rec *wp, linenr_t lnum) { return fold_closed_line_count(lnum, wp) != 0; }

void fold_info_reset(void) {}

fold_info_rec fold_info_for_line(linenr_t lnum, window_rec *wp)
{
    fold_info_rec info;
    fold_lookup(lnum, nullptr, nullptr, &info, wp);
    return info;
}

// Counts open and closed folds alike and ignores 'foldenable'; fold_level_at_line is the variant
// that gives 0 when folding is not active.
int fold_depth_at(linenr_t lnum, window_rec *wp)
{
    fold_update_if_invalid(wp);
    fold_array_rec *fa = &wp->folds;
    linenr_t base = 0;
    int depth = 0;
    int32_t idx;
    while (fold_find(lnum - base, fa, &idx)) {
        base += fa->items[idx].top;
        fa = &fa->items[idx].nested;
        ++depth;
    }
    return depth;
}

int fold_level_at_line(linenr_t lnum)
{
    fold_update_if_invalid(current_window);
    if (!fold_active_in_win(current_window))
        return 0;
    return fold_depth_at(lnum, current_window);
}

static int array_depth(const fold_array_rec *fa)
{
    int deepest = 0;
    for (int32_t i = 0; i < fa->count; i++) {
        int d = 1 + array_depth(&fa->items[i].nested);
        if (d > deepest)
            deepest = d;
    }
    return deepest;
}

int fold_max_depth(window_rec *wp)
{
    fold_update_if_invalid(wp);
    return array_depth(&wp->folds);
}

// ---- Opening and closing ----

// The window's screen layout no longer holds: drop it and redraw.
static void fold_layout_changed(window_rec *wp)
{
    view_layout_changed_win(wp);
}

static void set_state_recursive(fold_array_rec *fa, int8_t state)
{
    for (int32_t i = 0; i < fa->count; i++) {
        fa->items[i].state = state;
        set_state_recursive(&fa->items[i].nested, state);
    }
}

// Opening acts on the outermost closed fold at lnum, closing on the innermost open one, or on all
// folds around the line when recursive. In *done, bit 1 says that something was acted on and bit 2
// that a fold was found; bits are added, so callers can collect them over several calls. Returns
// the start of the next fold below lnum, or MAXLNUM when there is none.
linenr_t fold_set_open_in_win(linenr_t lnum, int opening, int *done, int recursive, window_rec *wp)
{
    fold_update_if_invalid(wp);
    fold_array_rec *fa = &wp->folds;
    linenr_t base = 0, next = MAXLNUM;
    int depth = 0, use_levels = 0, found = 0, acted = 0;
    fold_rec *last_passed = nullptr;
    for (;;) {
        int32_t idx;
        if (!fold_find(lnum - base, fa, &idx)) {
            if (idx < fa->count)
                next = base + fa->items[idx].top;
            break;
        }
        found = 1;
        fold_rec *fp = &fa->items[idx];
        if (idx + 1 < fa->count)
            next = base + fa->items[idx + 1].top;
        if (use_levels || fp->state == FOLD_BY_LEVEL) {
            use_levels = 1;
            // The state that 'foldlevel' gives is written into the fold, so that it can be changed
            // on its own. The nested folds are marked to follow the level, because the walk no
            // longer reaches them through a parent that does.
            fp->state = depth >= wp->options.p_foldlevel ? FOLD_CLOSED : FOLD_OPEN;
            for (int32_t i = 0; i < fp->nested.count; i++)
                fp->nested.items[i].state = FOLD_BY_LEVEL;
        }
        if (opening || !recursive) {
            if (fp->state == FOLD_CLOSED) {
                if (opening) {
                    fp->state = FOLD_OPEN;
                    acted = 1;
                    if (recursive)
                        set_state_recursive(&fp->nested, FOLD_OPEN);
                }
                // A closed fold ends the walk. When closing, last_passed is then the open fold
                // around it, or NULL when the outermost fold is already closed, and in that case
                // nothing is changed.
                break;
            }
        } else if (fp->state != FOLD_CLOSED) {
            fp->state = FOLD_CLOSED;
            acted = 1;
        }
        last_passed = fp;
        base += fp->top;
        fa = &fp->nested;
        ++depth;
    }
    if (found) {
        if (!opening && last_passed != nullptr) {
            last_passed->state = FOLD_CLOSED;
            acted = 1;
        }
        wp->folds_touched = 1;
        if (acted)
            fold_layout_changed(wp);
    } else if (done == nullptr && wp == current_window) {
        // Reported just when the caller did not ask for the result, and not for other windows,
        // where a missing fold is no error of the user.
        emsg_show(e_nofold);
    }
    if (done != nullptr)
        *done |= (acted ? 1 : 0) | (found ? 2 : 0);
    return next;
}

linenr_t fold_set_open_at_line(linenr_t lnum, int opening, int *done, int recursive)
{
    window_rec *cur = current_window;
    // In diff mode the windows that scroll along repeat the action at their matching line. Their
    // outcome is not reported: done and the return value come from the current window.
    if (fold_uses_diff(cur) && cur->options.p_scrollbind) {
        for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
            if (wp == cur || !fold_uses_diff(wp) || !wp->options.p_scrollbind)
                continue;
            linenr_t l = diff_matching_line(cur->cursor.lnum, wp);
            if (l != 0)
                fold_set_open_in_win(l, opening, nullptr, recursive, wp);
        }
    }
    return fold_set_open_in_win(lnum, opening, done, recursive, cur);
}

static void open_close_levels(linenr_t lnum, long count, int opening)
{
    // Each pass handles one more level. It stops early once a pass changes nothing, so opening 5
    // levels where two nested folds are closed ends in the third pass, without an error.
    for (long n = 0; n < count; n++) {
        int done = 0;
        fold_set_open_at_line(lnum, opening, &done, 0);
        if (!(done & 2)) {
            if (n == 0)
                emsg_show(e_nofold);
            break;
        }
        if (!(done & 1))
            break;
    }
}

void fold_open_levels_at(linenr_t lnum, long count) { open_close_levels(lnum, count, 1); }
void fold_close_levels_at(linenr_t lnum, long count) { open_close_levels(lnum, count, 0); }
void fold_open_all_at(linenr_t lnum) { fold_set_open_at_line(lnum, 1, nullptr, 1); }
void fold_close_all_at(linenr_t lnum) { fold_set_open_at_line(lnum, 0, nullptr, 1); }

void fold_open_close_lines(linenr_t first, linenr_t last, int opening, int recursive, int had_visual)
{
    int done = 0;
    for (linenr_t l = first; l <= last;) {
        linenr_t end = l;
        // The end of a closed fold has to be read before opening it, as it cannot be found
        // afterwards. When closing it is read after the call, because that call makes the closed
        // fold. Either way the loop skips the rest of the fold, so one fold is not changed again
        // for each of its lines.
        if (opening && !recursive)
            fold_closed_at(l, nullptr, &end);
        fold_set_open_at_line(l, opening, &done, recursive);
        if (!opening && !recursive)
            fold_closed_at(l, nullptr, &end);
        l = end + 1;
    }
    if (!(done & 2))
        emsg_show(e_nofold);
    if (had_visual)
        screen_request_redraw_curbuf(20);
}

void fold_reveal_cursor_line(void)
{
    // Each pass opens one closed level. It ends when a pass opens nothing, which means that no
    // fold around the cursor line is closed any more.
    while (fold_active_in_win(current_window)) {
        int done = 0;
        fold_set_open_at_line(current_window->cursor.lnum, 1, &done, 0);
        if (!(done & 1))
            break;
    }
}

// ---- 'foldlevel' and 'foldclose' ----

void fold_level_apply_win(window_rec *wp)
{
    fold_update_if_invalid(wp);
    if (wp->folds_touched) {
        // Marking the top level is enough: a walk that meets such a fold applies 'foldlevel' to
        // all folds below it. Folds opened or closed by hand lose their own state this way.
        for (int32_t i = 0; i < wp->folds.count; i++)
            wp->folds.items[i].state = FOLD_BY_LEVEL;
        wp->folds_touched = 0;
    }
    fold_layout_changed(wp);
}

void fold_level_changed(void)
{
    window_rec *cur = current_window;
    fold_level_apply_win(cur);
    if (fold_uses_diff(cur) && cur->options.p_scrollbind) {
        for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
            if (wp != cur && fold_uses_diff(wp) && wp->options.p_scrollbind) {
                // The other diff windows that scroll along get the same 'foldlevel', so that
                // matching text stays folded alike.
                wp->options.p_foldlevel = cur->options.p_foldlevel;
                fold_level_apply_win(wp);
            }
        }
    }
}

// Returns to level rule every open fold that the cursor is not in, below
// the given level.
static int foldclose_walk(fold_array_rec *fa, int level, linenr_t lnum_rel)
{
    int changed = 0;
    for (int32_t i = 0; i < fa->count; i++) {
        fold_rec *fp = &fa->items[i];
        if (fp->state != FOLD_OPEN)
            continue;
        // The level drops by one for each step down, so folds shallower than 'foldlevel' are kept
        // and just searched. With 'foldlevel' 1, an open fold at the top level stays, while an
        // open one nested in it that does not hold the cursor follows the level again.
        if (level <= 0 && (lnum_rel < fp->top || lnum_rel >= fp->top + fp->length)) {
            fp->state = FOLD_BY_LEVEL;
            changed = 1;
        } else {
            changed |= foldclose_walk(&fp->nested, level - 1, lnum_rel - fp->top);
        }
    }
    return changed;
}

void fold_apply_foldclose(void)
{
    if (opt_global.p_fcl == nullptr || *opt_global.p_fcl == 0)
        return;
    window_rec *wp = current_window;
    fold_update_if_invalid(wp);
    if (foldclose_walk(&wp->folds, wp->options.p_foldlevel, wp->cursor.lnum))
        view_layout_changed_cur();
}

// ---- Moving over folds ----

int fold_move_to_fold(int next_prev, int dir, long count)
{
    window_rec *wp = current_window;
    int moved = 0;
    fold_update_if_invalid(wp);
    for (long n = 0; n < count; n++) {
        // Here found equal to cur means that there is no target yet. Deeper levels overwrite it,
        // so the innermost fold that gives a real move wins.
        linenr_t cur = wp->cursor.lnum, found = cur, base = 0;
        fold_array_rec *fa = &wp->folds;
        fold_walk_rec w = {0, 0};
        int depth = 0;
        for (;;) {
            int32_t idx;
            int inside = fold_find(cur - base, fa, &idx);
            int last = 0;
            if (!inside) {
                if (!next_prev)
                    break;
                if (dir > 0) {
                    if (idx >= fa->count)
                        break;
                    linenr_t top = base + fa->items[idx].top;
                    if (top > cur)
                        found = top;
                } else {
                    if (idx == 0)
                        break;
                    fold_rec *pf = &fa->items[idx - 1];
                    linenr_t end = base + pf->top + pf->length - 1;
                    if (end < cur)
                        found = end;
                }
                break;
            }
            fold_rec *fp = &fa->items[idx];
            linenr_t first = base + fp->top;
            if (fold_check_closed(wp, fp, &w, depth, first)) {
                // The edges of a closed fold are no target, so the search for an edge keeps what
                // an open fold further out gave. The search for a neighbour may still use the
                // folds beside the closed one, but does not look inside it.
                if (!next_prev)
                    break;
                last = 1;
            }
            if (next_prev) {
                if (dir > 0 && idx + 1 < fa->count) {
                    linenr_t top = base + fa->items[idx + 1].top;
                    if (top > cur)
                        found = top;
                } else if (dir < 0 && idx > 0) {
                    fold_rec *pf = &fa->items[idx - 1];
                    linenr_t end = base + pf->top + pf->length - 1;
                    if (end < cur)
                        found = end;
                }
            } else {
                linenr_t end = first + fp->length - 1;
                if (dir > 0 && end > cur)
                    found = end;
                else if (dir < 0 && first < cur)
                    found = first;
            }
            if (last)
                break;
            base = first;
            fa = &fp->nested;
            ++depth;
        }
        if (found == cur)
            break;
        // The context mark is set once, before the first step, so it holds the position from
        // before the whole command.
        if (!moved)
            mark_save_context();
        wp->cursor.lnum = found;
        wp->cursor.col = 0;
        moved = 1;
    }
    return moved;
}

void fold_widen_visual_area(void)
{
    window_rec *wp = current_window;
    if (!normal_state.visual_active || !fold_active_in_win(wp))
        return;
    int cursor_first = wp->cursor.lnum < normal_state.visual_start.lnum
                       || (wp->cursor.lnum == normal_state.visual_start.lnum && wp->cursor.col <= normal_state.visual_start.col);
    // These point at the real cursor and Visual start, so the changes below move the area itself,
    // whichever end comes first in the text.
    pos_rec *start = cursor_first ? &wp->cursor : &normal_state.visual_start;
    pos_rec *end = cursor_first ? &normal_state.visual_start : &wp->cursor;
    if (fold_closed_at(start->lnum, &start->lnum, nullptr))
        start->col = 0;
    if (fold_closed_at(end->lnum, nullptr, &end->lnum)) {
        // The length is taken from the new end line, which the call above has just stored. For
        // "abc" the end column is 3, just past the text, or 2 when 'selection' starts with 'o'; an
        // empty line gives 0.
        size_t len = strlen((const char *)ml_get_in_curbuf(end->lnum));
        if (len > 0 && opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'o')
            --len;
        end->col = (colnr_t)len;
    }
}

void fold_cursor_to_fold_start(void)
{
    // The cursor line is passed both as the question and as the place for the answer. That works
    // because the line is passed by value, and the answer is written only when a closed fold is
    // found.
    fold_closed_at(current_window->cursor.lnum, &current_window->cursor.lnum, nullptr);
}
