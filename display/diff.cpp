// Diff blocks: which buffers of a tab page take part, the list of places
// where they differ, keeping that list in step while lines come and go, and
// computing it again by running the diff program on the buffers' text.
#include "display/diff.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/redraw.h"
#include "display/window.h"
#include "excmd/cmdrange.h"
#include "excmd/docmd.h"
#include "excmd/shell.h"
#include "platform/os_services.h"
#include "script/evalsvc.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"

diff_state_rec diff_state;

// How many diff slots of all tab pages hold a buffer: while none does, a
// buffer that changes or goes needs no walk over the tab pages.
static int32_t diff_slots_held;

void diff_state_reset(void)
{
    diff_state = diff_state_rec{};
    diff_slots_held = 0;
}

// Puts buf (NULL: none) in diff slot i of tp.
static void diff_slot_set(tabpage_rec *tp, int i, buffer_rec *buf)
{
    diff_slots_held += (buf != nullptr) - (tp->diff_buffers[i] != nullptr);
    tp->diff_buffers[i] = buf;
}

// Lets go of what tp holds for its comparison: its buffers and its blocks
// (a tab page closed while it still compares buffers, as by ":hide" of its
// last window, keeps blocks that nothing frees afterwards).
void diff_tabpage_forget(tabpage_rec *tp)
{
    for (int i = 0; i < DIFF_MAX_BUFFERS; i++)
        diff_slot_set(tp, i, nullptr);
    diff_clear_blocks(tp);
}
// Whether the diff program takes "-a" and "--binary": 0 no, 1 yes, 2 not
// known yet.
static int16_t diff_a_works = 2, diff_binary_works = 2;

// Bytes of a diff output line that are looked at; the rest is dropped.
constexpr int DIFF_OUTPUT_LINE_MAX = 50;

int diff_buffer_slot_in(buffer_rec *buf, tabpage_rec *tp)
{
    for (int i = 0; i < DIFF_MAX_BUFFERS; i++)
        if (tp->diff_buffers[i] == buf)
            return i;
    return DIFF_MAX_BUFFERS;
}

int diff_buffer_slot(buffer_rec *buf) { return diff_buffer_slot_in(buf, window_state.current_tabpage); }

void diff_enlist_buffer(buffer_rec *buf)
{
    tabpage_rec *tp = window_state.current_tabpage;
    if (diff_buffer_slot(buf) != DIFF_MAX_BUFFERS)
        return;
    for (int i = 0; i < DIFF_MAX_BUFFERS; i++)
        if (tp->diff_buffers[i] == nullptr) {
            diff_slot_set(tp, i, buf);
            tp->diff_invalid = 1;
            return;
        }
    emsg_show_long("E96: Can not diff more than %ld buffers", (long)DIFF_MAX_BUFFERS);
}

void diff_window_option_changed(window_rec *wp)
{
    if (wp->options.p_diff) {
        diff_enlist_buffer(wp->buffer);
        return;
    }
    for (window_rec *w = window_state.first_window; w != nullptr; w = w->next)
        if (w->buffer == wp->buffer && w->options.p_diff)
            return;
    int i = diff_buffer_slot(wp->buffer);
    if (i != DIFF_MAX_BUFFERS) {
        diff_slot_set(window_state.current_tabpage, i, nullptr);
        window_state.current_tabpage->diff_invalid = 1;
        // (the windows left in diff mode lose the differences with it)
        diff_redraw_windows(1);
    }
}

void diff_buffer_removed(buffer_rec *buf)
{
    if (diff_slots_held == 0)
        return;
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next) {
        int i = diff_buffer_slot_in(buf, tp);
        if (i != DIFF_MAX_BUFFERS) {
            diff_slot_set(tp, i, nullptr);
            tp->diff_invalid = 1;
        }
    }
}

void diff_redraw_other_tab(tabpage_rec *tp)
{
    for (window_rec *wp = tabpage_first_window(tp); wp != nullptr; wp = wp->next)
        if (wp->options.p_diff) {
            if (fold_uses_diff(wp))
                fold_mark_win_stale(wp);
            view_layout_changed_win(wp);
        }
}

// The differences of the tab pages that compare buf (but the current one
// with others_only) are computed again when next used.
static void outdate_tabs_of(buffer_rec *buf, int others_only)
{
    if (diff_slots_held == 0)
        return;
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next) {
        if (diff_buffer_slot_in(buf, tp) == DIFF_MAX_BUFFERS)
            continue;
        if (tp != window_state.current_tabpage) {
            tp->diff_invalid = 1;
            diff_redraw_other_tab(tp);
        } else if (!others_only) {
            tp->diff_invalid = 1;
            diff_redraw_windows(1);
        }
    }
}

void diff_outdated_for_buffer(buffer_rec *buf) { outdate_tabs_of(buf, 0); }

void diff_outdated_in_other_tabs(buffer_rec *buf) { outdate_tabs_of(buf, 1); }

diff_block_rec *diff_block_alloc(tabpage_rec *tp, diff_block_rec *prev, diff_block_rec *next)
{
    diff_block_rec *dp = (diff_block_rec *)lalloc_zeroed(sizeof(diff_block_rec), 1);
    if (dp == nullptr)
        return nullptr;
    dp->next = next;
    if (prev == nullptr)
        tp->diff_blocks = dp;
    else
        prev->next = dp;
    return dp;
}

// Frees the blocks from dp up to stop (not included).
static void free_blocks_until(diff_block_rec *dp, diff_block_rec *stop)
{
    while (dp != stop) {
        diff_block_rec *next = dp->next;
        mem_free(dp);
        dp = next;
    }
}

void diff_clear_blocks(tabpage_rec *tp)
{
    free_blocks_until(tp->diff_blocks, nullptr);
    tp->diff_blocks = nullptr;
}

void diff_redraw_windows(int folds)
{
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        if (!wp->options.p_diff)
            continue;
        screen_request_redraw_win(wp, 35);
        if (folds && fold_uses_diff(wp))
            fold_mark_win_stale(wp);
        // the filler rows above any line may have changed (and the top
        // line may now lie inside a closed fold): the rows its lines took
        // when last drawn are not trusted, and the cursor's row and the
        // bottom line are found again before the window is drawn, whatever
        // the window folds by
        wp->rows_valid = 0;
        view_mark_cursor_rows_stale_win(wp);
        view_mark_botline_stale_win(wp);
        // filler rows the top line no longer has go (the window's cursor
        // row is computed again and the scroll check runs); a window that
        // entered diff mode at line 1 shows the lines other buffers have
        // above it, as many as fit
        int n = diff_line_kind(wp->topline, wp);
        if (n < 0)
            n = 0;
        int want = wp->topfill > n ? n : wp->topfill;
        if (wp->diff_top_filler_pending && wp->topline == 1 && wp->topfill == 0)
            want = n < wp->height ? n : wp->height > 0 ? wp->height - 1 : 0;
        wp->diff_top_filler_pending = 0;
        if (want != wp->topfill) {
            wp->topfill = want;
            view_mark_cursor_rows_stale_win(wp);
            view_mark_botline_stale_win(wp);
        }
    }
}

// ---- Comparing lines ----

static int fold_ascii_case(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
static int is_white(int c) { return c == ' ' || c == '\t'; }

int diff_compare_lines(const char_u *a, const char_u *b)
{
    if (!(diff_state.diff_flags & (DIFF_ICASE | DIFF_IWHITE)))
        return std::strcmp((const char *)a, (const char *)b);
    int icase = diff_state.diff_flags & DIFF_ICASE, iwhite = diff_state.diff_flags & DIFF_IWHITE;
    while (*a != 0 && *b != 0) {
        if (iwhite && is_white(*a) && is_white(*b)) {
            while (is_white(*a))
                ++a;
            while (is_white(*b))
                ++b;
            continue;
        }
        int ca = icase ? fold_ascii_case(*a) : *a, cb = icase ? fold_ascii_case(*b) : *b;
        if (ca != cb)
            return 1;
        ++a, ++b;
    }
    if (iwhite) {
        while (is_white(*a))
            ++a;
        while (is_white(*b))
            ++b;
    }
    return *a != 0 || *b != 0;
}

int diff_entries_equal(diff_block_rec *dp, int a, int b)
{
    if (dp->count[a] != dp->count[b])
        return 0;
    buffer_rec *ba = window_state.current_tabpage->diff_buffers[a], *bb = window_state.current_tabpage->diff_buffers[b];
    if (ba == nullptr || bb == nullptr || !diff_block_valid_lines(window_state.current_tabpage, dp))
        return 0;
    for (linenr_t i = 0; i < dp->count[a]; i++) {
        char_u *la = str_dup(ml_get(ba, dp->line[a] + i, 0));
        if (la == nullptr)
            return 0;
        int differ = diff_compare_lines(la, ml_get(bb, dp->line[b] + i, 0));
        mem_free(la);
        if (differ)
            return 0;
    }
    return 1;
}

int diff_block_valid_lines(tabpage_rec *tp, diff_block_rec *dp)
{
    for (int i = 0; i < DIFF_MAX_BUFFERS; i++)
        if (tp->diff_buffers[i] != nullptr
            && dp->line[i] + dp->count[i] > tp->diff_buffers[i]->line_store.line_count + 1)
            return 0;
    return 1;
}

// Whether the line at offset off of the block is equal in every occupied
// slot (from the top, or with from_end from the bottom).
static int block_line_equal(tabpage_rec *tp, diff_block_rec *dp, int ref, int from_end)
{
    char_u *line = str_dup(ml_get(tp->diff_buffers[ref],
                                  from_end ? dp->line[ref] + dp->count[ref] - 1 : dp->line[ref], 0));
    if (line == nullptr)
        return 0;
    int equal = 1;
    for (int i = ref + 1; i < DIFF_MAX_BUFFERS && equal; i++) {
        if (tp->diff_buffers[i] == nullptr)
            continue;
        if (dp->count[i] == 0) {
            equal = 0;
            break;
        }
        linenr_t l = from_end ? dp->line[i] + dp->count[i] - 1 : dp->line[i];
        equal = diff_compare_lines(line, ml_get(tp->diff_buffers[i], l, 0)) == 0;
    }
    mem_free(line);
    return equal;
}

void diff_trim_unchanged(tabpage_rec *tp, diff_block_rec *dp)
{
    int ref = 0;
    while (ref < DIFF_MAX_BUFFERS && tp->diff_buffers[ref] == nullptr)
        ++ref;
    if (ref == DIFF_MAX_BUFFERS || !diff_block_valid_lines(tp, dp))
        return;
    while (dp->count[ref] > 0 && block_line_equal(tp, dp, ref, 0))
        for (int i = ref; i < DIFF_MAX_BUFFERS; i++)
            if (tp->diff_buffers[i] != nullptr) {
                dp->line[i]++;
                dp->count[i]--;
            }
    while (dp->count[ref] > 0 && block_line_equal(tp, dp, ref, 1))
        for (int i = ref; i < DIFF_MAX_BUFFERS; i++)
            if (tp->diff_buffers[i] != nullptr)
                dp->count[i]--;
}

// ---- Keeping the blocks in step with edits ----

// Lines line1..line2 of the buffer in slot idx became `inserted` lines
// (deleted of them were there before). The blocks that overlap or touch
// the change and the change itself become one block; the blocks below move.
// With busy (a copy between the buffers of tp is under way) only the
// blocks below move.
static void shift_blocks_in(tabpage_rec *tp, int idx, linenr_t line1, linenr_t deleted, linenr_t inserted, int busy)
{
    linenr_t end = line1 + deleted;   // first line after the change (old numbers)
    linenr_t delta = inserted - deleted;
    diff_block_rec *prev = nullptr, *dp = tp->diff_blocks;
    while (dp != nullptr && dp->line[idx] + dp->count[idx] < line1) {
        prev = dp;
        dp = dp->next;
    }
    diff_block_rec *first = dp, *last = nullptr;
    while (dp != nullptr && dp->line[idx] <= end) {
        last = dp;
        dp = dp->next;
    }
    // dp: the first block below the change; it and the rest move
    for (diff_block_rec *d = dp; d != nullptr && delta != 0; d = d->next)
        d->line[idx] += delta;
    if (busy) {
        // copying between buffers sets the counts of its own block
        return;
    }
    if (last == nullptr && deleted == 0 && inserted == 0)
        return;
    diff_block_rec *nb = first;
    if (last == nullptr) {
        nb = diff_block_alloc(tp, prev, dp);
        if (nb == nullptr)
            return;
        for (int i = 0; i < DIFF_MAX_BUFFERS; i++) {
            if (tp->diff_buffers[i] == nullptr)
                continue;
            linenr_t off = prev != nullptr ? (prev->line[i] + prev->count[i]) - (prev->line[idx] + prev->count[idx]) : 0;
            nb->line[i] = line1 + off;
            nb->count[i] = deleted;
        }
        nb->line[idx] = line1;
        nb->count[idx] = inserted;
    } else {
        linenr_t start = first->line[idx] < line1 ? first->line[idx] : line1;
        linenr_t stop = last->line[idx] + last->count[idx] > end ? last->line[idx] + last->count[idx] : end;
        for (int i = 0; i < DIFF_MAX_BUFFERS; i++) {
            if (tp->diff_buffers[i] == nullptr || i == idx)
                continue;
            linenr_t s = first->line[idx] <= line1 ? first->line[i] : first->line[i] - (first->line[idx] - line1);
            linenr_t e = last->line[idx] + last->count[idx] >= end
                             ? last->line[i] + last->count[i]
                             : last->line[i] + last->count[i] + (end - last->line[idx] - last->count[idx]);
            first->line[i] = s;
            first->count[i] = e - s;
        }
        first->line[idx] = start;
        first->count[idx] = stop - start + delta;
        // the blocks merged into the first are freed
        free_blocks_until(first->next, dp);
        first->next = dp;
        diff_trim_unchanged(tp, first);
    }
    // a block with no lines left anywhere is gone
    diff_block_rec **pp = &tp->diff_blocks;
    while (*pp != nullptr) {
        diff_block_rec *d = *pp;
        int empty = 1;
        for (int i = 0; i < DIFF_MAX_BUFFERS; i++)
            if (tp->diff_buffers[i] != nullptr && d->count[i] != 0)
                empty = 0;
        if (empty) {
            *pp = d->next;
            mem_free(d);
        } else {
            pp = &d->next;
        }
    }
}

void diff_shift_blocks(linenr_t line1, linenr_t line2, linenr_t amount, linenr_t amount_after)
{
    if (diff_slots_held == 0)
        return;
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next) {
        int idx = diff_buffer_slot_in(current_buffer, tp);
        if (idx == DIFF_MAX_BUFFERS || tp->diff_invalid)
            continue;
        // (a copy between the buffers of the current tab page has the
        // other tab pages compute theirs again when it ends)
        if (diff_state.diff_busy && tp != window_state.current_tabpage)
            continue;
        int busy = diff_state.diff_busy;
        if (line2 == MAXLNUM) {
            shift_blocks_in(tp, idx, line1, 0, amount, busy);
        } else if (amount == MAXLNUM) {
            linenr_t deleted = line2 >= line1 ? line2 - line1 + 1 : 0;
            shift_blocks_in(tp, idx, line1, deleted, deleted + amount_after, busy);
        } else {
            // lines moved inside the buffer: compare again when next asked
            tp->diff_invalid = 1;
        }
        if (tp == window_state.current_tabpage)
            diff_redraw_windows(1);
        else
            diff_redraw_other_tab(tp);
        main_state.diff_scrollbind_pending = 1;
    }
}

// ---- Running the diff program ----

int diff_write_buffer_unix(buffer_rec *buf, const char_u *fname)
{
    FILE *fd = std::fopen((const char *)fname, "w");
    if (fd == nullptr)
        return 0;
    int ok = 1;
    if (!(buf->line_store.flags & ML_EMPTY)) {
        // A line is written in runs: a NUL is held as a line break.
        for (linenr_t l = 1; l <= buf->line_store.line_count && ok; l++) {
            const char_u *s = ml_get(buf, l, 0);
            size_t len = std::strlen(reinterpret_cast<const char *>(s));
            const void *nl;
            while (ok && (nl = std::memchr(s, '\n', len)) != nullptr) {
                size_t run = static_cast<size_t>(static_cast<const char_u *>(nl) - s);
                ok = std::fwrite(s, 1, run, fd) == run && std::fputc(0, fd) != EOF;
                s += run + 1;
                len -= run + 1;
            }
            ok = ok && std::fwrite(s, 1, len, fd) == len && std::fputc('\n', fd) != EOF;
        }
    }
    if (std::fclose(fd) != 0)
        ok = 0;
    return ok;
}

// Runs the diff program on ref and fresh with its output in out.
static void run_diff(const char_u *ref, const char_u *fresh, const char_u *out)
{
    if (opt_global.p_dex != nullptr && *opt_global.p_dex != 0) {
        // the function must leave the text, the windows and the buffers
        // being compared alone
        ++excmd_state.text_lock_depth;
        run_diffexpr(ref, fresh, out);
        --excmd_state.text_lock_depth;
        return;
    }
    char_u *qref = shell_quote_word(ref), *qnew = shell_quote_word(fresh);
    if (qref == nullptr || qnew == nullptr) {
        mem_free(qref);
        mem_free(qnew);
        return;
    }
    char cmd[64];
    std::snprintf(cmd, sizeof cmd, "diff %s%s%s%s", diff_a_works != 0 ? "-a " : "",
                  diff_binary_works == 1 ? "--binary " : "", (diff_state.diff_flags & DIFF_IWHITE) ? "-b " : "",
                  (diff_state.diff_flags & DIFF_ICASE) ? "-i " : "");
    size_t len = std::strlen(cmd) + std::strlen((const char *)qref) + std::strlen((const char *)qnew) + 2;
    char_u *line = (char_u *)mem_alloc((uint32_t)len);
    if (line != nullptr) {
        std::snprintf((char *)line, len, "%s%s %s", cmd, (const char *)qref, (const char *)qnew);
        char_u *full = shell_append_redirection(line, opt_global.p_srr, out);
        if (full != nullptr) {
            if (std::getenv("DIFF_OPTIONS") != nullptr)
                setenv("DIFF_OPTIONS", "", 1);
            ++autocmd_state.au_blocked_count;
            os_run_shell(0x01 | 0x08 | 0x10, full);
            --autocmd_state.au_blocked_count;
            mem_free(full);
        }
        mem_free(line);
    }
    mem_free(qref);
    mem_free(qnew);
}

// Reads one line of the diff output into buf, dropping what does not fit;
// FALSE at the end of the file.
static int read_output_line(FILE *fd, char *buf)
{
    int n = 0, c;
    while ((c = std::getc(fd)) != EOF && c != '\n')
        if (n < DIFF_OUTPUT_LINE_MAX - 1)
            buf[n++] = (char)c;
    buf[n] = 0;
    return c != EOF || n > 0;
}

// Whether the diff program runs on two one-line files as expected.
static int probe_once(const char_u *f1, const char_u *f2, const char_u *out)
{
    FILE *fd = std::fopen((const char *)f1, "w");
    if (fd == nullptr)
        return 0;
    std::fputs("line1\n", fd);
    std::fclose(fd);
    fd = std::fopen((const char *)f2, "w");
    if (fd == nullptr)
        return 0;
    std::fputs("line2\n", fd);
    std::fclose(fd);
    run_diff(f1, f2, out);
    int ok = 0;
    fd = std::fopen((const char *)out, "r");
    if (fd != nullptr) {
        char buf[DIFF_OUTPUT_LINE_MAX];
        while (!ok && read_output_line(fd, buf))
            ok = std::strncmp(buf, "1c1", 3) == 0;
        std::fclose(fd);
    }
    return ok;
}

static int probe_diff_program(const char_u *f1, const char_u *f2, const char_u *out)
{
    for (;;) {
        int ok = probe_once(f1, f2, out);
        if (ok && diff_a_works == 2 && diff_binary_works == 2) {
            diff_a_works = diff_binary_works = 1;
            continue;
        }
        if (!ok && diff_a_works == 1 && diff_binary_works == 1) {
            diff_binary_works = 0;
            ok = 1;
        }
        if (diff_a_works != 2)
            return ok;
        diff_a_works = (int16_t)ok;
        if (ok)
            return 1;
    }
}

// Whether the current tab page is still tp with the diff buffers saved
// (user code ran meanwhile).
static int slots_unchanged(tabpage_rec *tp, buffer_rec *const saved[DIFF_MAX_BUFFERS])
{
    return tp == window_state.current_tabpage
           && std::memcmp(tp->diff_buffers, saved, sizeof(tp->diff_buffers)) == 0;
}

void ex_diffupdate(excmd_arg_rec *)
{
    tabpage_rec *tp = window_state.current_tabpage;
    diff_clear_blocks(tp);
    tp->diff_invalid = 0;
    int first = 0;
    while (first < DIFF_MAX_BUFFERS && tp->diff_buffers[first] == nullptr)
        ++first;
    int others = 0;
    for (int i = first + 1; i < DIFF_MAX_BUFFERS; i++)
        others += tp->diff_buffers[i] != nullptr;
    if (others == 0)
        return;
    // The comparison writes the texts to files and runs a program on them:
    // neither in restricted mode, the sandbox or an insecure place.
    if (excmd_refuse_restricted() || excmd_refuse_insecure()) {
        diff_redraw_windows(1);
        return;
    }
    buffer_rec *slots[DIFF_MAX_BUFFERS];
    std::memcpy(slots, tp->diff_buffers, sizeof slots);
    char_u *f1 = os_temp_file_name(), *f2 = os_temp_file_name(), *fo = os_temp_file_name();
    if (f1 != nullptr && f2 != nullptr && fo != nullptr) {
        // ('diffexpr' is locked; should the tab page or its diff buffers
        // change all the same, the comparison stops)
        if (!probe_diff_program(f1, f2, fo)) {
            emsg_show("E97: Cannot create diffs");
            diff_a_works = diff_binary_works = 2;
        } else if (slots_unchanged(tp, slots) && diff_write_buffer_unix(slots[first], f1)) {
            for (int i = first + 1; i < DIFF_MAX_BUFFERS && slots_unchanged(tp, slots); i++) {
                if (slots[i] == nullptr)
                    continue;
                if (diff_write_buffer_unix(slots[i], f2)) {
                    run_diff(f1, f2, fo);
                    if (slots_unchanged(tp, slots))
                        diff_read_output(first, i, fo);
                }
            }
        }
        screen_request_redraw_all(50);
        diff_redraw_windows(1);
    }
    const char_u *names[3] = {f1, f2, fo};
    for (const char_u *n : names)
        if (n != nullptr) {
            os_delete_file(n);
            mem_free(const_cast<char_u *>(n));
        }
}

void diff_update_if_invalid(void)
{
    if (window_state.current_tabpage != nullptr && window_state.current_tabpage->diff_invalid)
        ex_diffupdate(nullptr);
}

// ---- Reading the output ----

// Reads "first[,last]" from *p; FALSE when no number is there.
static int read_range(const char **p, long *first, long *last)
{
    if (**p < '0' || **p > '9')
        return 0;
    *first = std::strtol(*p, const_cast<char **>(p), 10);
    *last = *first;
    if (**p == ',') {
        ++*p;
        if (**p < '0' || **p > '9')
            return 0;
        *last = std::strtol(*p, const_cast<char **>(p), 10);
    }
    return *last >= *first;
}

// The walk of one diff output (slot ref against slot fresh) over the
// blocks of the earlier outputs (ref against the occupied slots between).
// Blocks and differences are taken in the order of their lines in ref;
// those that overlap or touch there gather into a run that becomes one
// block, never cut: so the lines outside every block stay the same
// sequence in every buffer. Between runs the text is equal everywhere, so
// a run's lines in each slot follow from its lines in ref and how far the
// blocks and differences taken before it moved that slot against ref.
struct diff_walk_rec {
    tabpage_rec *tp;
    int ref, fresh;
    diff_block_rec *prev;                     // the last block finished
    diff_block_rec *next_old;                 // the first earlier block not yet taken
    linenr_t shift[DIFF_MAX_BUFFERS];         // ref line less the slot's line, after what was taken
    int open;                                 // a run is being gathered
    diff_block_rec *run;                      // its block: the first earlier block in it, or NULL
    linenr_t run_start, run_end;              // its lines in ref, end excluded
    linenr_t run_shift[DIFF_MAX_BUFFERS];     // the shifts before it
};

// Whether slot i takes part in the walk: ref, the slots between, fresh.
static int walk_slot(const diff_walk_rec *w, int i)
{
    return i >= w->ref && i <= w->fresh && w->tp->diff_buffers[i] != nullptr;
}

// Makes the gathered run a block after w->prev; FALSE when out of memory
// (the run is dropped).
static int walk_finish_run(diff_walk_rec *w)
{
    if (!w->open)
        return 1;
    w->open = 0;
    diff_block_rec *dp = w->run;
    if (dp == nullptr && (dp = diff_block_alloc(w->tp, w->prev, w->next_old)) == nullptr)
        return 0;
    JUB_ASSERT(dp->next == w->next_old);
    for (int i = w->ref; i <= w->fresh; i++)
        if (walk_slot(w, i)) {
            dp->line[i] = w->run_start - w->run_shift[i];
            dp->count[i] = w->run_end - w->shift[i] - dp->line[i];
            JUB_ASSERT(dp->count[i] >= 0);
        }
    w->prev = dp;
    return 1;
}

// Takes the lines start..end (excluded) of ref into the run, or finishes
// the run when they neither overlap nor touch it and begins a new one;
// FALSE when finishing ran out of memory.
static int walk_take(diff_walk_rec *w, linenr_t start, linenr_t end)
{
    if (w->open && start <= w->run_end) {
        if (end > w->run_end)
            w->run_end = end;
        return 1;
    }
    int ok = walk_finish_run(w);
    w->open = 1;
    w->run = nullptr;
    w->run_start = start;
    w->run_end = end;
    std::memcpy(w->run_shift, w->shift, sizeof w->shift);
    return ok;
}

// Takes the next earlier block into the run; the first one of a run is
// kept as its block, the others are freed. FALSE when out of memory.
static int walk_take_old(diff_walk_rec *w)
{
    diff_block_rec *dp = w->next_old;
    int ok = walk_take(w, dp->line[w->ref], dp->line[w->ref] + dp->count[w->ref]);
    for (int i = w->ref + 1; i < w->fresh; i++)
        if (walk_slot(w, i))
            w->shift[i] += dp->count[w->ref] - dp->count[i];
    w->next_old = dp->next;
    if (w->run == nullptr) {
        w->run = dp;
    } else {
        w->run->next = dp->next;
        mem_free(dp);
    }
    return ok;
}

void diff_read_output(int ref, int fresh, const char_u *fname)
{
    tabpage_rec *tp = window_state.current_tabpage;
    FILE *fd = std::fopen((const char *)fname, "r");
    if (fd == nullptr) {
        emsg_show("E98: Cannot read diff output");
        return;
    }
    diff_walk_rec w{};
    w.tp = tp;
    w.ref = ref;
    w.fresh = fresh;
    w.next_old = tp->diff_blocks;
    linenr_t ref_done = 1;   // the line of ref after the last difference taken
    int ok = 1;
    char buf[DIFF_OUTPUT_LINE_MAX];
    while (ok && read_output_line(fd, buf)) {
        const char *p = buf;
        long f1, l1, f2, l2;
        if (!read_range(&p, &f1, &l1))
            continue;
        char kind = *p++;
        if ((kind != 'a' && kind != 'c' && kind != 'd') || !read_range(&p, &f2, &l2))
            continue;
        linenr_t ref_start, ref_count, new_start, new_count;
        if (kind == 'a')
            ref_start = (linenr_t)f1 + 1, ref_count = 0;
        else
            ref_start = (linenr_t)f1, ref_count = (linenr_t)(l1 - f1 + 1);
        if (kind == 'd')
            new_start = (linenr_t)f2 + 1, new_count = 0;
        else
            new_start = (linenr_t)f2, new_count = (linenr_t)(l2 - f2 + 1);
        // A difference out of order, or one that does not start where the
        // equal text before it leads in the new buffer, cannot be placed
        // (only a broken 'diffexpr' gives one): it is passed over.
        if (ref_start < ref_done || new_start != ref_start - w.shift[fresh])
            continue;
        while (ok && w.next_old != nullptr && w.next_old->line[ref] <= ref_start)
            ok = walk_take_old(&w);
        ok = ok && walk_take(&w, ref_start, ref_start + ref_count);
        w.shift[fresh] += ref_count - new_count;
        ref_done = ref_start + ref_count;
    }
    // The rest of the earlier blocks (all of them when memory ran short:
    // each needs its lines in the new slot; only a run of differences
    // alone can be lost for want of memory).
    while (w.next_old != nullptr)
        walk_take_old(&w);
    walk_finish_run(&w);
    std::fclose(fd);
}
