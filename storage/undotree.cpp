// Undo, redo and the undo tree: applying a step swaps the saved lines with
// the text, so the same step applied again goes the other way. Also travel
// by sequence number, count or time, the "U" line, :undolist, :undojoin and
// the report after undoing.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/typeahead.h"
#include "platform/os_services.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

// Lines added and removed by the steps just applied, for the report.
static int32_t lines_added;
static int32_t lines_removed;
// Source of fresh visit marks for the tree walks.
static int64_t walk_mark;   // 64 bits: a mark is never handed out twice

// Age below which a step's time is told in seconds.
static constexpr int32_t RECENT_SECONDS = 100;
static constexpr int TIME_TEXT_SIZE = 80;

static void report_counters_clear(void)
{
    lines_added = 0;
    lines_removed = (current_buffer->line_store.flags & ML_EMPTY) ? -1 : 0;
}

void u_time_text(char_u *buf, int size, int32_t when)
{
    int32_t age = os_time_seconds() - when;
    if (age >= RECENT_SECONDS) {
        time_t t = when;
        struct tm tmv;
        localtime_r(&t, &tmv);
        strftime(reinterpret_cast<char *>(buf), static_cast<size_t>(size), "%H:%M:%S", &tmv);
    } else {
        snprintf(reinterpret_cast<char *>(buf), static_cast<size_t>(size), "%ld seconds ago",
                 static_cast<long>(age));
    }
}

// Puts the cursor where the undone or redone step leaves it.
static void place_cursor_after(const u_header_rec *uhp)
{
    window_rec *wp = current_window;
    linenr_t count = current_buffer->line_store.line_count;
    if (uhp->cursor.lnum + 1 == wp->cursor.lnum && wp->cursor.lnum > 1)
        wp->cursor.lnum--;
    if (uhp->cursor.lnum == wp->cursor.lnum) {
        wp->cursor.col = uhp->cursor.col;
        if (virtedit_in_effect() && uhp->cursor_vcol >= 0)
            cursor_to_vcol(static_cast<colnr_t>(uhp->cursor_vcol));
        else
            wp->cursor.coladd = 0;
    } else if (wp->cursor.lnum <= count) {
        wp->cursor.col = 0;
        wp->cursor.coladd = 0;
        cursor_line_begin(2 | 4);
    } else {
        wp->cursor.col = 0;
        wp->cursor.coladd = 0;
    }
    if (wp->cursor.lnum > count)
        wp->cursor.lnum = count;
    if (wp->cursor.lnum < 1)
        wp->cursor.lnum = 1;
    cursor_clamp();
}

static int unvisited(const u_header_rec *uhp, int64_t mark, int64_t done);
static u_header_rec *tree_walk_next(u_header_rec *uhp, int64_t mark, int64_t done,
                                    const u_header_rec *start, int32_t *depth);

// The marks, folds and change marks after lines etop + 1 .. etop + old_n
// were replaced by new_n lines.
static void note_lines_replaced(buffer_rec *buf, linenr_t etop, linenr_t old_n, linenr_t new_n)
{
    if (old_n != new_n) {
        mark_shift_lines(etop + 1, etop + old_n, MAXLNUM, new_n - old_n);
        if (buf->changed_start_mark.lnum > etop + old_n)
            buf->changed_start_mark.lnum += new_n - old_n;
        if (buf->changed_end_mark.lnum > etop + old_n)
            buf->changed_end_mark.lnum += new_n - old_n;
    }
    chg_lines_range(etop + 1, 0, etop + old_n + 1, new_n - old_n);
    if (etop + 1 < buf->changed_start_mark.lnum)
        buf->changed_start_mark.lnum = etop + 1;
    if (new_n == 0 && etop + 1 > buf->changed_end_mark.lnum)
        buf->changed_end_mark.lnum = etop + 1;
    else if (etop + new_n > buf->changed_end_mark.lnum)
        buf->changed_end_mark.lnum = etop + new_n;
    lines_added += new_n;
    lines_removed += old_n;
}

// Polls for CTRL-C while a step is applied: 1 when the step is to stop
// here, which it can once something of it is applied.
static int step_interrupted(int can_stop)
{
    break_check_every2000();
    return can_stop && interrupt_flag;
}

// A step stopped part of the way by CTRL-C becomes two: cur keeps the
// older part, done (the entries `done`), and a new step after it holds the
// newer part, not done (the entries `undone`); the new step is the one to
// redo (n, zeroed). The steps numbered above cur move up by one so that
// the new one takes the number after cur's. For an undo the entries
// applied are the newer part, for a redo the older.
static void split_step(buffer_rec *buf, u_header_rec *cur, u_header_rec *n, int undo, u_entry_rec *done,
                       u_entry_rec *undone, const pos_rec *marks_before, const visual_info_rec *visual_before,
                       fold_undo_rec *folds_before)
{
    int64_t mark = ++walk_mark, finished = ++walk_mark;
    int32_t depth = 0;
    for (u_header_rec *uhp = buf->undo_oldest; uhp != nullptr;) {
        if (unvisited(uhp, mark, finished) && uhp->seq > cur->seq)
            uhp->seq++;
        uhp->walk = mark;
        uhp = tree_walk_next(uhp, mark, finished, nullptr, &depth);
    }
    n->seq = cur->seq + 1;
    buf->undo_seq_last++;
    n->time = cur->time;
    n->cursor = cur->cursor;
    n->cursor_vcol = cur->cursor_vcol;
    // the steps after cur now come after the new one
    n->prev = cur->prev;
    for (u_header_rec *alt = cur->prev; alt != nullptr; alt = alt->alt_next)
        alt->next = n;
    n->next = cur;
    cur->prev = n;
    if (buf->undo_newest == cur)
        buf->undo_newest = n;
    buf->undo_count++;
    cur->entries = done;
    n->entries = undone;
    // What each part gives back when applied: the older part (done) the
    // state before cur, the newer the state before this undo or after
    // this redo.
    if (undo) {
        memcpy(n->named_marks, marks_before, sizeof n->named_marks);
        n->visual = *visual_before;
        n->folds = folds_before;
    } else {
        memcpy(n->named_marks, cur->named_marks, sizeof n->named_marks);
        memcpy(cur->named_marks, marks_before, sizeof cur->named_marks);
        n->visual = cur->visual;
        cur->visual = *visual_before;
        n->folds = cur->folds;
        cur->folds = folds_before;
    }
}

// The part of entry uep that was applied before CTRL-C stopped it: of the
// oldsize lines between top and bot, the last `removed` were taken out (into
// taken, from index oldsize - removed), and `inserted` of its own lines were
// put in. uep keeps what is still to apply; the part applied is returned as
// an entry of its own, the way applying took it (NULL when nothing was, or
// out of memory: then the lines taken stay with uep's, put back first).
static u_entry_rec *split_entry(u_entry_rec *uep, linenr_t top, linenr_t oldsize, char_u **taken,
                                linenr_t removed, linenr_t inserted)
{
    if (removed == 0 && inserted == 0)
        return nullptr;
    auto *part = static_cast<u_entry_rec *>(lalloc_zeroed(sizeof(u_entry_rec), 0));
    if (part == nullptr)
        return nullptr;
    if (inserted == 0) {
        // stopped while taking lines out: those taken are the part applied
        linenr_t kept = oldsize - removed;
        part->top = top + kept;
        part->bot = part->top + 1;
        part->size = removed;
        part->lines = u_entry_lines_alloc(part, removed);
        if (part->lines == nullptr) {
            mem_free(part);
            return nullptr;
        }
        memcpy(part->lines, taken + kept, sizeof(char_u *) * static_cast<size_t>(removed));
        uep->bot = top + kept + 1;
        return part;
    }
    // stopped while putting lines in: every old line is out
    part->top = top;
    part->bot = top + inserted + 1;
    part->size = oldsize;
    if (oldsize > 0) {
        part->lines = u_entry_lines_alloc(part, oldsize);
        if (part->lines == nullptr) {
            mem_free(part);
            return nullptr;
        }
        memcpy(part->lines, taken, sizeof(char_u *) * static_cast<size_t>(oldsize));
    }
    memmove(uep->lines, uep->lines + inserted, sizeof(char_u *) * static_cast<size_t>(uep->size - inserted));
    uep->size -= inserted;
    uep->top = top + inserted;
    uep->bot = uep->top + 1;
    return part;
}

int u_undo(int undo)
{
    buffer_rec *buf = current_buffer;
    window_rec *wp = current_window;
    u_header_rec *cur = buf->undo_current;
    int16_t old_flags = cur->flags;
    int16_t new_flags = static_cast<int16_t>((buf->modified ? UH_CHANGED : 0)
                                             | ((buf->line_store.flags & ML_EMPTY) ? UH_EMPTY : 0));
    mark_save_context();
    pos_rec marks_before[26];
    memcpy(marks_before, buf->named_marks, sizeof marks_before);
    visual_info_rec visual_before = buf->last_visual;
    fold_undo_rec *folds_before = fold_undo_record(buf);
    buf->changed_start_mark = pos_rec{buf->line_store.line_count, 0, 0};
    buf->changed_end_mark = pos_rec{0, 0, 0};

    // A step of millions of lines looks for CTRL-C as it goes; stopped,
    // the step becomes two (split_step), the text at the line reached. The
    // step to come is made first: without memory for it the step is
    // applied whole.
    auto *spare = static_cast<u_header_rec *>(lalloc_zeroed(sizeof(u_header_rec), 0));
    int progress = 0, stopped = 0;
    linenr_t cursor_choice = MAXLNUM;
    u_entry_rec *newlist = nullptr;
    u_entry_rec *next;
    u_entry_rec *uep;
    for (uep = cur->entries; uep != nullptr; uep = next) {
        if (step_interrupted(progress && spare != nullptr)) {
            stopped = 1;
            break;
        }
        linenr_t count = buf->line_store.line_count;
        linenr_t top = uep->top;
        linenr_t bot = uep->bot == 0 ? count + 1 : uep->bot;
        if (top > count || top >= bot || bot > count + 1) {
            emsg_show("E438: u_undo: line numbers wrong");
            // The entries not applied yet stay with the step.
            for (u_entry_rec *e = newlist, *n; e != nullptr; e = n) {
                n = e->next;
                e->next = uep;
                uep = e;
            }
            cur->entries = uep;
            fold_undo_free(folds_before);
            mem_free(spare);
            chg_first_change();
            return 1;
        }
        linenr_t oldsize = bot - top - 1;
        linenr_t newsize = uep->size;

        if (top < cursor_choice) {
            linenr_t lnum = cur->cursor.lnum;
            if (lnum >= top && lnum <= top + newsize + 1) {
                wp->cursor = cur->cursor;
                cursor_choice = lnum - 1;
            } else {
                linenr_t i = 0;
                while (i < newsize && i < oldsize
                       && strcmp(reinterpret_cast<const char *>(uep->lines[i]),
                                 reinterpret_cast<const char *>(ml_get(buf, top + 1 + i, 0)))
                              == 0)
                    i++;
                if (i == newsize && cursor_choice == MAXLNUM && uep->next == nullptr) {
                    cursor_choice = top;
                    wp->cursor.lnum = top + 1;
                } else if (i < newsize) {
                    cursor_choice = top + i;
                    wp->cursor.lnum = top + i + 1;
                }
            }
        }

        int emptied = 0;
        char_u **newarray = nullptr;
        char_u *new_one = nullptr;   // the new array of one line, until uep's member is free
        linenr_t removed = 0, inserted = 0;
        if (oldsize > 0) {
            newarray = oldsize == 1 ? &new_one : u_entry_lines_alloc(uep, oldsize);
            if (newarray == nullptr) {
                mem_report_out_of_memory(mem_size_mul(static_cast<size_t>(oldsize), sizeof(char_u *)));
                while (uep != nullptr) {
                    next = uep->next;
                    for (linenr_t i = 0; i < uep->size; i++)
                        mem_free(uep->lines[i]);
                    if (uep->lines != nullptr)
                        u_entry_lines_free(uep, uep->lines);
                    mem_free(uep);
                    uep = next;
                }
                break;
            }
            linenr_t lnum = bot - 1;
            for (linenr_t i = oldsize; --i >= 0; lnum--) {
                if (step_interrupted(progress && spare != nullptr)) {
                    stopped = 1;
                    break;
                }
                if ((newarray[i] = u_save_line(lnum)) == nullptr)
                    mem_report_out_of_memory(0);
                if (buf->line_store.line_count == 1)
                    emptied = 1;
                ml_remove_line(lnum, 0);
                ++removed;
                progress = 1;
            }
        }
        for (linenr_t i = 0; i < newsize && !stopped; i++) {
            if (step_interrupted(progress && spare != nullptr)) {
                stopped = 1;
                break;
            }
            if (emptied && top == 0 && i == 0)
                ml_set_line(1, uep->lines[i], 1);
            else
                ml_insert_line(top + i, uep->lines[i], 0, 0);
            mem_free(uep->lines[i]);
            ++inserted;
            progress = 1;
        }
        if (stopped) {
            // uep keeps what is left; the part applied joins the entries done
            u_entry_rec *part = split_entry(uep, top, oldsize, newarray, removed, inserted);
            if (part == nullptr && (removed > 0 || inserted > 0)) {
                // no memory to split the entry: it is finished instead
                interrupt_flag = 0;
                stopped = 0;
                for (linenr_t i = oldsize - removed; --i >= 0;) {
                    if ((newarray[i] = u_save_line(top + 1 + i)) == nullptr)
                        mem_report_out_of_memory(0);
                    if (buf->line_store.line_count == 1)
                        emptied = 1;
                    ml_remove_line(top + 1 + i, 0);
                }
                removed = oldsize;
                for (linenr_t i = inserted; i < newsize; i++) {
                    if (emptied && top == 0 && i == 0)
                        ml_set_line(1, uep->lines[i], 1);
                    else
                        ml_insert_line(top + i, uep->lines[i], 0, 0);
                    mem_free(uep->lines[i]);
                }
                inserted = newsize;
                interrupt_flag = 1;
            } else {
                if (newarray != nullptr && newarray != &new_one)
                    u_entry_lines_free(uep, newarray);
                if (part != nullptr) {
                    note_lines_replaced(buf, part->top, inserted == 0 ? removed : oldsize, inserted);
                    part->next = newlist;
                    newlist = part;
                }
                break;
            }
        }
        if (uep->lines != nullptr)
            u_entry_lines_free(uep, uep->lines);
        note_lines_replaced(buf, top, oldsize, newsize);

        uep->size = oldsize;
        if (newarray == &new_one) {
            uep->one_line = new_one;
            newarray = &uep->one_line;
        }
        uep->lines = newarray;
        uep->bot = top + newsize + 1;
        next = uep->next;
        uep->next = newlist;
        newlist = uep;
    }
    if (stopped) {
        // the older part is done, the newer one is the step to redo
        split_step(buf, cur, spare, undo, undo ? uep : newlist, undo ? newlist : uep, marks_before,
                   &visual_before, folds_before);
        cur->flags = undo ? old_flags : new_flags;
        spare->flags = undo ? new_flags : old_flags;
        chg_first_change();
        chg_tick_without_text(buf);
        if (undo)
            buf->undo_current = spare;
        place_cursor_after(cur);
        buf->undo_seq_current = cur->seq;
        buf->undo_time_current = cur->time;
        return 0;
    }
    mem_free(spare);
    cur->entries = newlist;
    cur->flags = new_flags;
    if ((old_flags & UH_EMPTY) && buf->line_store.line_count == 1
        && *ml_get(buf, 1, 0) == 0)
        buf->line_store.flags |= ML_EMPTY;
    if (old_flags & UH_CHANGED)
        chg_first_change();
    else
        chg_buffer_unchanged(buf, 0);
    chg_tick_without_text(buf);   // the lines were reported one by one

    // The header gives back the marks it recorded and keeps every mark as it
    // was before this step, also one that the step took in the header's
    // place (a mark on deleted lines is cleared): applying it again comes
    // back to the same marks.
    for (int i = 0; i < 26; i++) {
        if (cur->named_marks[i].lnum != 0)
            buf->named_marks[i] = cur->named_marks[i];
        cur->named_marks[i] = marks_before[i];
    }
    if (cur->visual.start.lnum != 0) {
        buf->last_visual = cur->visual;
        cur->visual = visual_before;
    }
    // The manual folds likewise, each window's as it was before the step
    fold_undo_restore(buf, cur->folds);
    fold_undo_free(cur->folds);
    cur->folds = folds_before;

    place_cursor_after(cur);
    buf->undo_seq_current = undo ? cur->seq - 1 : cur->seq;
    buf->undo_time_current = cur->time;
    return 1;
}

// Reports an undo or redo step: opens the folds at the cursor when
// 'foldopen' has "undo" and the key was typed, then gives the message.
void u_undo_report(int did_undo, int absolute)
{
    buffer_rec *buf = current_buffer;
    if ((opt_derived.foldopen_flags & (FDO_UNDO | FDO_ALL)) && typeahead_state.key_typed)
        fold_reveal_cursor_line();
    if (msg_state.global_cmd_busy)
        return;
    if (buf->line_store.flags & ML_EMPTY)
        lines_added--;
    int32_t n = lines_removed - lines_added;
    const char *what;
    if (n == -1)
        what = "more line";
    else if (n < 0)
        what = "more lines";
    else if (n == 1)
        what = "line less";
    else if (n > 1)
        what = "fewer lines";
    else {
        // A step without lines in an empty buffer leaves the count at -1:
        // nothing changed.
        n = lines_added > 0 ? lines_added : 0;
        what = n == 1 ? "change" : "changes";
    }
    u_header_rec *uhp;
    if (buf->undo_current != nullptr) {
        if (absolute && buf->undo_current->next != nullptr) {
            uhp = buf->undo_current->next;
            did_undo = 0;
        } else if (did_undo)
            uhp = buf->undo_current;
        else
            uhp = buf->undo_current->next;
    } else {
        uhp = buf->undo_newest;
    }
    char_u when[TIME_TEXT_SIZE];
    when[0] = 0;
    if (uhp != nullptr)
        u_time_text(when, TIME_TEXT_SIZE, uhp->time);
    char text[IO_BUFFER_SIZE];
    snprintf(text, sizeof text, "%ld %s; %s #%ld  %s", static_cast<long>(n < 0 ? -n : n), what,
             did_undo ? "before" : "after", static_cast<long>(uhp == nullptr ? 0 : uhp->seq),
             reinterpret_cast<const char *>(when));
    msg_show_attr_keep(0, 1, reinterpret_cast<const char_u *>(text));
}

// Nothing more to undo or redo: the bell; at the first step also the
// message, and then nothing is reported (returns 1).
static int at_the_end(int step, const char *message)
{
    bell_flush_typeahead();
    if (step != 0)
        return 0;
    msg_show(message);
    return 1;
}

void u_do_steps(int count)
{
    buffer_rec *buf = current_buffer;
    if (!u_changes_allowed())
        return;
    report_counters_clear();
    for (int step = 0; step < count; step++) {
        warn_changing_readonly(0);
        if (undo_state.u_undoing) {
            if (buf->undo_current == nullptr)
                buf->undo_current = buf->undo_newest;
            else if (opt_global.p_ul > 0)
                buf->undo_current = buf->undo_current->next;
            if (buf->undo_count == 0 || buf->undo_current == nullptr) {
                buf->undo_current = buf->undo_oldest;
                if (at_the_end(step, "Already at oldest change"))
                    return;
                break;
            }
            if (!u_undo(1))
                break;   // CTRL-C stopped it part of the way
        } else {
            if (buf->undo_current == nullptr || opt_global.p_ul <= 0) {
                if (at_the_end(step, "Already at newest change"))
                    return;
                break;
            }
            int whole = u_undo(0);
            if (buf->undo_current->prev == nullptr)
                buf->undo_newest = buf->undo_current;
            buf->undo_current = buf->undo_current->prev;
            if (!whole)
                break;
        }
    }
    u_undo_report(undo_state.u_undoing, 0);
}

static int cpo_has_undo(void)
{
    return opt_global.p_cpo != nullptr && strchr(reinterpret_cast<const char *>(opt_global.p_cpo), 'u') != nullptr;
}

void u_undo_command(int count)
{
    if (!current_buffer->undo_synced) {
        u_sync_point(1);
        count = 1;
    }
    undo_state.u_undoing = cpo_has_undo() ? !undo_state.u_undoing : 1;
    u_do_steps(count);
}

void u_redo_command(int count)
{
    // A step still open (after ":undojoin") is closed first: it is the
    // newest change, with nothing to redo after it.
    if (!current_buffer->undo_synced)
        u_sync_point(1);
    if (!cpo_has_undo())
        undo_state.u_undoing = 0;
    u_do_steps(count);
}

static int unvisited(const u_header_rec *uhp, int64_t mark, int64_t done)
{
    return uhp != nullptr && uhp->walk != mark && uhp->walk != done;
}

// One move of the walk that visits every step of the tree: newer steps
// first, then the alternatives, back to older ones when a branch is done.
// A step is marked done when the walk leaves it for good; `start` is
// marked done when the walk goes past it towards older steps. *depth
// follows the number of steps from the root.
static u_header_rec *tree_walk_next(u_header_rec *uhp, int64_t mark, int64_t done,
                                    const u_header_rec *start, int32_t *depth)
{
    if (unvisited(uhp->prev, mark, done)) {
        ++*depth;
        return uhp->prev;
    }
    if (unvisited(uhp->alt_next, mark, done))
        return uhp->alt_next;
    if (uhp->alt_prev == nullptr && unvisited(uhp->next, mark, done)) {
        if (uhp == start)
            uhp->walk = done;
        --*depth;
        return uhp->next;
    }
    uhp->walk = done;
    if (uhp->alt_prev != nullptr)
        return uhp->alt_prev;
    --*depth;
    return uhp->next;
}

// The value a time walk compares: sequence number or seconds since start.
static int32_t header_value(const u_header_rec *uhp, int seconds)
{
    return seconds ? uhp->time - main_state.startup_time : uhp->seq;
}

static int32_t distance(int32_t a, int32_t b)
{
    return a > b ? a - b : b - a;
}

void undo_time(int32_t step, int seconds, int absolute)
{
    buffer_rec *buf = current_buffer;
    // Travel changes the text like undo does: not where changes are refused.
    if (!u_changes_allowed())
        return;
    if (!buf->undo_synced)
        u_sync_point(1);
    report_counters_clear();

    int32_t target, closest;
    int above = 0;
    if (absolute) {
        target = step;
        closest = -1;
        // State 0 has no step of its own: stop above the oldest step of
        // the current branch (the steps before it may have been freed, by
        // a reload or 'undolevels', so its number need not be 1).
        if (target == 0) {
            u_header_rec *root = buf->undo_current != nullptr ? buf->undo_current : buf->undo_newest;
            while (root != nullptr && root->next != nullptr)
                root = root->next;
            target = root != nullptr ? root->seq : 1;
            above = 1;
        }
    } else {
        int64_t t = static_cast<int64_t>(seconds ? buf->undo_time_current - main_state.startup_time : buf->undo_seq_current) + step;
        target = static_cast<int32_t>(t > INT32_MAX - 2 ? INT32_MAX - 2 : t < INT32_MIN ? INT32_MIN : t);
        if (step < 0) {
            if (target < 0)
                target = 0;
            closest = -1;
        } else {
            closest = seconds ? os_time_seconds() - main_state.startup_time + 1
                              : buf->undo_seq_last + 2;
            if (target >= closest)
                target = closest - 1;
        }
    }
    const int32_t closest_start = closest;
    int32_t closest_seq = buf->undo_seq_current;
    int use_seconds = seconds;
    int64_t mark = 0, done = 0;
    u_header_rec *uhp = nullptr;

    for (int round = 1; round <= 2; round++) {
        mark = ++walk_mark;
        done = ++walk_mark;
        uhp = buf->undo_current != nullptr ? buf->undo_current : buf->undo_newest;
        while (uhp != nullptr) {
            uhp->walk = mark;
            int32_t val = header_value(uhp, use_seconds);
            if (round == 1
                && (step < 0 ? uhp->seq <= buf->undo_seq_current : uhp->seq > buf->undo_seq_current)) {
                int wins;
                if (use_seconds && val == closest)
                    wins = step < 0 ? uhp->seq < closest_seq : uhp->seq > closest_seq;
                else
                    wins = closest == closest_start
                           || distance(val, target) <= distance(closest, target);
                if (wins) {
                    closest = val;
                    closest_seq = uhp->seq;
                }
            }
            if (target == val && !use_seconds)
                break;
            int32_t depth = 0;
            uhp = tree_walk_next(uhp, mark, done, buf->undo_current, &depth);
        }
        if (uhp != nullptr)
            break;
        if (absolute) {
            emsg_show_long("Undo number %ld not found", step);
            return;
        }
        if (closest == closest_start) {
            msg_show(step < 0 ? "Already at oldest change" : "Already at newest change");
            return;
        }
        target = closest_seq;
        use_seconds = 0;
        if (step < 0)
            above = 1;
    }

    int did_undo = 1;
    // Undo up the tree as far as needed.
    for (;;) {
        uhp = buf->undo_current == nullptr ? buf->undo_newest : buf->undo_current->next;
        if (uhp == nullptr || uhp->walk != mark || (uhp->seq == target && !above))
            break;
        buf->undo_current = uhp;
        if (!u_undo(1)) {
            u_undo_report(1, absolute);   // CTRL-C stopped it part of the way
            return;
        }
        uhp->walk = done;
    }
    // Then redo down the marked branch.
    uhp = buf->undo_current;
    while (uhp != nullptr) {
        while (uhp->alt_prev != nullptr && uhp->alt_prev->walk == mark)
            uhp = uhp->alt_prev;
        u_header_rec *last = uhp;
        while (last->alt_next != nullptr && last->alt_next->walk == mark)
            last = last->alt_next;
        if (last != uhp) {
            // The branch taken becomes the first alternative, the one that
            // undo and redo follow.
            while (uhp->alt_prev != nullptr)
                uhp = uhp->alt_prev;
            if (last->alt_next != nullptr)
                last->alt_next->alt_prev = last->alt_prev;
            last->alt_prev->alt_next = last->alt_next;
            last->alt_prev = nullptr;
            last->alt_next = uhp;
            uhp->alt_prev = last;
            if (buf->undo_oldest == uhp)
                buf->undo_oldest = last;
            uhp = last;
            if (uhp->next != nullptr)
                uhp->next->prev = uhp;
        }
        buf->undo_current = uhp;
        if (uhp->walk != mark)
            break;
        if (uhp->seq == target && above) {
            buf->undo_seq_current = target - 1;
            break;
        }
        int whole = u_undo(0);
        if (uhp->prev == nullptr)
            buf->undo_newest = uhp;
        buf->undo_current = uhp->prev;
        did_undo = 0;
        if (uhp->seq == target || !whole)
            break;
        uhp = uhp->prev;
        if (uhp == nullptr || uhp->walk != mark) {
            emsg_show_str("E685: Internal error: %s", "undo_time()");
            break;
        }
    }
    u_undo_report(did_undo, absolute);
}

void u_restore_uline(void)
{
    buffer_rec *buf = current_buffer;
    if (undo_state.undo_disabled)
        return;
    if (buf->uline_text == nullptr || buf->uline_lnum > buf->line_store.line_count) {
        bell_flush_typeahead();
        return;
    }
    linenr_t lnum = buf->uline_lnum;
    if (!u_save_common(lnum - 1, lnum + 1, 0))
        return;
    char_u *present = u_save_line(lnum);
    if (present == nullptr) {
        mem_report_out_of_memory(0);
        return;
    }
    ml_set_line(lnum, buf->uline_text, 1);
    chg_line_bytes(lnum, 0);
    mem_free(buf->uline_text);
    buf->uline_text = present;
    colnr_t col = buf->uline_col;
    if (current_window->cursor.lnum == lnum)
        buf->uline_col = current_window->cursor.col;
    current_window->cursor.col = col;
    current_window->cursor.lnum = lnum;
    cursor_clamp_col();
}

void u_mark_all_changed(buffer_rec *buf)
{
    // Every step of the tree, by a walk that visits each header once.
    int64_t mark = ++walk_mark, done = ++walk_mark;
    int32_t depth = 0;
    for (u_header_rec *uhp = buf->undo_oldest; uhp != nullptr;
         uhp = tree_walk_next(uhp, mark, done, nullptr, &depth)) {
        uhp->flags |= UH_CHANGED;
        uhp->walk = mark;
    }
    buf->ro_warned = 0;
}

void ex_undolist(excmd_arg_rec *)
{
    buffer_rec *buf = current_buffer;
    grow_array_rec lines;
    grow_array_init_sized(sizeof(char_u *), 20, &lines);
    int64_t mark = ++walk_mark, done = ++walk_mark;
    int32_t changes = 1;
    u_header_rec *uhp = buf->undo_oldest;
    while (uhp != nullptr) {
        if (uhp->prev == nullptr && unvisited(uhp, mark, done)) {
            if (!grow_array_reserve(1, &lines))
                break;
            char text[IO_BUFFER_SIZE];
            snprintf(text, sizeof text, "%6ld %7ld  ", static_cast<long>(uhp->seq),
                     static_cast<long>(changes));
            size_t len = strlen(text);
            u_time_text(reinterpret_cast<char_u *>(text) + len, static_cast<int>(sizeof text - len),
                        uhp->time);
            char_u *copy = str_dup(reinterpret_cast<const char_u *>(text));
            if (copy == nullptr)
                break;
            static_cast<char_u **>(lines.data)[lines.count++] = copy;
        }
        uhp->walk = mark;
        uhp = tree_walk_next(uhp, mark, done, nullptr, &changes);
    }
    if (lines.count == 0) {
        msg_show("Nothing to undo");
    } else {
        str_sort_list(lines.count, static_cast<char_u **>(lines.data));
        msg_begin();
        msg_put_title(reinterpret_cast<const char_u *>("number changes  time"));
        for (int i = 0; i < lines.count && !interrupt_flag; i++) {
            msg_put_char('\n');
            msg_put_str(static_cast<char_u **>(lines.data)[i]);
        }
        msg_finish();
    }
    grow_array_clear_strings(&lines);
}

void ex_undojoin(excmd_arg_rec *)
{
    buffer_rec *buf = current_buffer;
    if (buf->undo_newest == nullptr)
        return;
    if (buf->undo_current != nullptr) {
        emsg_show("E790: undojoin is not allowed after undo");
        return;
    }
    if (!buf->undo_synced || opt_global.p_ul < 0)
        return;
    buf->undo_current = buf->undo_newest;
    buf->undo_synced = 0;
}
