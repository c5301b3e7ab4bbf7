// Saving for undo: before a command changes lines of the current buffer it
// saves them here. Saved lines go into entries, entries into headers (one
// undoable step each), and headers form a tree: a change made after undoing
// starts a new branch beside the undone steps.
#include <cstring>

#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "excmd/docmd.h"
#include "platform/os_services.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/undo.h"
#include "excmd/source.h"

undo_state_rec undo_state;

void undo_state_reset(void) { undo_state = undo_state_rec{}; }

// ---- freeing ----

// An array for count saved lines of uep: its own member for one line (a
// change of scattered lines saves them one by one), else a new block; NULL
// when memory ran out.
char_u **u_entry_lines_alloc(u_entry_rec *uep, linenr_t count)
{
    JUB_ASSERT(count > 0);
    if (count == 1)
        return &uep->one_line;
    return static_cast<char_u **>(lalloc_items(static_cast<size_t>(count), sizeof(char_u *), 0));
}

// Frees an array from u_entry_lines_alloc for uep (not the lines in it).
void u_entry_lines_free(u_entry_rec *uep, char_u **lines)
{
    if (lines != &uep->one_line)
        mem_free(lines);
}

// The copies of lines top+1..top+count that u_save_range(top, top+count+1)
// has just saved, or NULL when it saved none (undo off or disabled). They
// stay the entry's: valid until the next change of undo.
char_u *const *u_just_saved_lines(linenr_t top, linenr_t count)
{
    buffer_rec *buf = current_buffer;
    if (undo_state.undo_disabled || opt_global.p_ul < 0 || buf->undo_synced || buf->undo_newest == nullptr)
        return nullptr;
    u_entry_rec *uep = buf->undo_newest->entries;
    if (uep == nullptr || uep->top != top || uep->size != count || uep->lines == nullptr)
        return nullptr;
    return uep->lines;
}

static void free_entry(u_entry_rec *uep, linenr_t n)
{
    for (linenr_t i = 0; i < n; i++)
        mem_free(uep->lines[i]);
    if (uep->lines != nullptr)
        u_entry_lines_free(uep, uep->lines);
    mem_free(uep);
}

// Frees uhp's entries and uhp itself; pointers to it are cleared.
static void free_header_memory(buffer_rec *buf, u_header_rec *uhp, u_header_rec **keep)
{
    if (buf->undo_current == uhp)
        buf->undo_current = nullptr;
    if (buf->undo_newest == uhp)
        buf->undo_newest = nullptr;
    if (keep != nullptr && *keep == uhp)
        *keep = nullptr;
    for (u_entry_rec *uep = uhp->entries, *next; uep != nullptr; uep = next) {
        next = uep->next;
        free_entry(uep, uep->size);
    }
    fold_undo_free(uhp->folds);
    mem_free(uhp);
    buf->undo_count--;
}

static void free_header(buffer_rec *buf, u_header_rec *uhp, u_header_rec **keep);

// Frees uhp and every newer step on its line, with their alternatives.
static void free_branch(buffer_rec *buf, u_header_rec *uhp, u_header_rec **keep)
{
    if (uhp == buf->undo_oldest) {
        while (buf->undo_oldest != nullptr)
            free_header(buf, buf->undo_oldest, keep);
        return;
    }
    if (uhp->alt_prev != nullptr)
        uhp->alt_prev->alt_next = nullptr;
    while (uhp != nullptr) {
        u_header_rec *tofree = uhp;
        if (tofree->alt_next != nullptr)
            free_branch(buf, tofree->alt_next, keep);
        uhp = tofree->prev;
        free_header_memory(buf, tofree, keep);
    }
}

// Unlinks and frees one header; its alternatives go with it.
static void free_header(buffer_rec *buf, u_header_rec *uhp, u_header_rec **keep)
{
    if (uhp->alt_next != nullptr)
        free_branch(buf, uhp->alt_next, keep);
    if (uhp->alt_prev != nullptr)
        uhp->alt_prev->alt_next = nullptr;
    if (uhp->next == nullptr)
        buf->undo_oldest = uhp->prev;
    else
        uhp->next->prev = uhp->prev;
    if (uhp->prev == nullptr)
        buf->undo_newest = uhp->next;
    else
        for (u_header_rec *alt = uhp->prev; alt != nullptr; alt = alt->alt_next)
            alt->next = uhp->next;
    free_header_memory(buf, uhp, keep);
}

void u_free_all(buffer_rec *buf)
{
    while (buf->undo_oldest != nullptr)
        free_header(buf, buf->undo_oldest, nullptr);
    mem_free(buf->uline_text);
    u_reset(buf);
}

void u_reset(buffer_rec *buf)
{
    buf->undo_oldest = buf->undo_newest = buf->undo_current = nullptr;
    buf->undo_count = 0;
    buf->undo_synced = 1;
    buf->uline_text = nullptr;
    buf->uline_lnum = 0;
}

// ---- the "U" line ----

char_u *u_save_line(linenr_t lnum)
{
    return str_dup(ml_get(current_buffer, lnum, 0));
}

void u_saveline(linenr_t lnum)
{
    buffer_rec *buf = current_buffer;
    if (lnum == buf->uline_lnum || lnum < 1 || lnum > buf->line_store.line_count)
        return;
    u_forget_line_copy();
    buf->uline_lnum = lnum;
    buf->uline_col = current_window != nullptr && current_window->cursor.lnum == lnum
                         ? current_window->cursor.col
                         : 0;
    buf->uline_text = u_save_line(lnum);
    if (buf->uline_text == nullptr)
        mem_report_out_of_memory(0);
}

void u_forget_line_copy(void)
{
    buffer_rec *buf = current_buffer;
    mem_free(buf->uline_text);
    buf->uline_text = nullptr;
    buf->uline_lnum = 0;
}

// ---- saving ----

int u_changes_allowed(void)
{
    if (!current_buffer->p_modifiable) {
        emsg_show("E21: Cannot make changes, 'modifiable' is off");
        return 0;
    }
    if (sandbox_depth != 0) {
        emsg_show("E48: Not allowed in sandbox");
        return 0;
    }
    if (excmd_state.text_lock_depth > 0) {
        emsg_show("E523: Not allowed here");
        return 0;
    }
    return 1;
}

int u_save_cursor_line(void)
{
    linenr_t lnum = current_window->cursor.lnum;
    return u_save_range(lnum - 1, lnum + 1);
}

int u_save_range(linenr_t top, linenr_t bot)
{
    if (undo_state.undo_disabled)
        return 1;
    linenr_t count = current_buffer->line_store.line_count;
    if (top > count || top >= bot || bot > count + 1)
        return 0;
    if (top + 2 == bot)
        u_saveline(top + 1);
    return u_save_common(top, bot, 0);
}

int u_save_line_replace(linenr_t lnum)
{
    if (undo_state.undo_disabled)
        return 1;
    return u_save_common(lnum - 1, lnum + 1, lnum + 1);
}

int u_save_one_line(linenr_t lnum)
{
    if (undo_state.undo_disabled)
        return 1;
    return u_save_common(lnum - 1, lnum, lnum + 1);
}

int u_save_lines_delete(linenr_t lnum, linenr_t count)
{
    if (undo_state.undo_disabled)
        return 1;
    linenr_t newbot = count == current_buffer->line_store.line_count ? 2 : lnum;
    return u_save_common(lnum - 1, lnum + count, newbot);
}

// Runs save(a, b) with CTRL-C put aside: an interrupt that came before or
// comes meanwhile (the copy polls) is set again after it. An interrupted
// save closes the step; the one tried again goes on in it.
static int save_whole(int (*save)(linenr_t, linenr_t), linenr_t a, linenr_t b)
{
    buffer_rec *buf = current_buffer;
    int16_t got = interrupt_flag;
    int ok;
    for (;;) {
        got = static_cast<int16_t>(got | interrupt_flag);
        interrupt_flag = 0;
        u_header_rec *newest = buf->undo_newest;
        int16_t synced = buf->undo_synced;
        ok = save(a, b);
        if (ok || !interrupt_flag)
            break;
        if (buf->undo_newest == newest && newest != nullptr && newest->entries != nullptr)
            buf->undo_synced = synced;
    }
    interrupt_flag = static_cast<int16_t>(got | interrupt_flag);
    return ok;
}

int u_save_range_whole(linenr_t top, linenr_t bot) { return save_whole(u_save_range, top, bot); }

int u_save_lines_delete_whole(linenr_t lnum, linenr_t count) { return save_whole(u_save_lines_delete, lnum, count); }

// Out of memory while saving: the user may go on without undo. The change
// then goes unrecorded, so the older steps no longer fit the text: they
// are all dropped (undo finds nothing instead of corrupting the text).
static int no_undo_possible(void)
{
    msg_state.msg_quiet_level = 0;
    if (prompt_yes_no(1, reinterpret_cast<const char_u *>("No undo possible; continue anyway"))
        == 'y') {
        undo_state.undo_disabled = 1;
        u_free_all(current_buffer);
        return 1;
    }
    mem_report_out_of_memory(0);
    return 0;
}

// Starts a new header for the step about to be saved. 1 done (header
// made, or none kept with a negative 'undolevels'), 0 out of memory.
static int start_header(buffer_rec *buf)
{
    buf->new_change = 1;
    u_header_rec *uhp = nullptr;
    if (opt_global.p_ul >= 0) {
        uhp = static_cast<u_header_rec *>(lalloc_zeroed(sizeof(u_header_rec), 0));
        if (uhp == nullptr)
            return 0;
    }
    // After undoing, the undone steps hang below the new one as a branch.
    u_header_rec *old_current = buf->undo_current;
    if (old_current != nullptr) {
        buf->undo_newest = old_current->next;
        buf->undo_current = nullptr;
    }
    // Over the limit the oldest step goes, or, when it has alternatives,
    // the last alternative's branch: the steps beside it stay. The undone
    // step itself goes only with the steps newer than it, which start from
    // a text that could not come back without it.
    while (buf->undo_count > opt_global.p_ul && buf->undo_oldest != nullptr) {
        u_header_rec *victim = buf->undo_oldest;
        if (victim->alt_next != nullptr) {
            while (victim->alt_next != nullptr)
                victim = victim->alt_next;
            free_branch(buf, victim, &old_current);
        } else if (victim == old_current) {
            free_branch(buf, victim, &old_current);
        } else {
            free_header(buf, victim, &old_current);
        }
    }
    if (uhp == nullptr) {
        if (old_current != nullptr)
            free_branch(buf, old_current, nullptr);
        buf->undo_synced = 0;
        return 1;
    }

    uhp->prev = nullptr;
    uhp->next = buf->undo_newest;
    uhp->alt_next = old_current;
    if (old_current != nullptr) {
        uhp->alt_prev = old_current->alt_prev;
        if (uhp->alt_prev != nullptr)
            uhp->alt_prev->alt_next = uhp;
        old_current->alt_prev = uhp;
        if (buf->undo_oldest == old_current)
            buf->undo_oldest = uhp;
    }
    if (buf->undo_newest != nullptr)
        buf->undo_newest->prev = uhp;
    uhp->seq = ++buf->undo_seq_last;
    buf->undo_seq_current = uhp->seq;
    uhp->time = os_time_seconds();
    buf->undo_time_current = uhp->time + 1;
    uhp->walk = 0;
    uhp->entries = nullptr;
    uhp->getbot_entry = nullptr;
    uhp->cursor = current_window->cursor;
    uhp->cursor_vcol = virtedit_in_effect() && current_window->cursor.coladd > 0
                           ? cursor_vcol()
                           : -1;
    uhp->flags = static_cast<int16_t>((buf->modified ? UH_CHANGED : 0)
                                      | ((buf->line_store.flags & ML_EMPTY) ? UH_EMPTY : 0));
    memcpy(uhp->named_marks, buf->named_marks, sizeof uhp->named_marks);
    uhp->visual = buf->last_visual;
    uhp->folds = fold_undo_record(buf);
    buf->undo_newest = uhp;
    if (buf->undo_oldest == nullptr)
        buf->undo_oldest = uhp;
    buf->undo_count++;
    return 1;
}

// The entry still describes the text: no lines came or went since.
static int entry_in_place(const buffer_rec *buf, const u_entry_rec *uep)
{
    if (buf->undo_newest->getbot_entry == uep)
        return uep->lcount == buf->line_store.line_count;
    linenr_t bot = uep->bot == 0 ? buf->line_store.line_count + 1 : uep->bot;
    return uep->top + uep->size + 1 == bot;
}

// Sets the bottom of an entry from the line the change leaves below it.
static void entry_set_bottom(buffer_rec *buf, u_entry_rec *uep, linenr_t bot, linenr_t newbot)
{
    if (newbot != 0)
        uep->bot = newbot;
    else if (bot > buf->line_store.line_count)
        uep->bot = 0;
    else {
        uep->lcount = buf->line_store.line_count;
        buf->undo_newest->getbot_entry = uep;
    }
}

// An entry of the newest step that saved exactly line top + 1 already,
// moved to the front; NULL when there is none.
static u_entry_rec *find_saved_line(buffer_rec *buf, linenr_t top)
{
    u_entry_rec *prev = nullptr;
    u_entry_rec *uep = buf->undo_newest->entries;
    for (int i = 0; i < 10 && uep != nullptr; i++) {
        if (!entry_in_place(buf, uep)
            || (uep->size > 1 && top >= uep->top && top + 2 <= uep->top + uep->size + 1))
            return nullptr;
        if (uep->size == 1 && uep->top == top) {
            if (i > 0) {
                u_compute_bottom();
                buf->undo_synced = 0;
                prev->next = uep->next;
                uep->next = buf->undo_newest->entries;
                buf->undo_newest->entries = uep;
            }
            return uep;
        }
        prev = uep;
        uep = uep->next;
    }
    return nullptr;
}

int u_save_common(linenr_t top, linenr_t bot, linenr_t newbot)
{
    buffer_rec *buf = current_buffer;
    if (!u_changes_allowed())
        return 0;
    warn_changing_readonly(0);

    linenr_t size = bot - top - 1;
    // A step whose header was freed meanwhile starts afresh.
    if (!buf->undo_synced && buf->undo_newest == nullptr && opt_global.p_ul >= 0)
        buf->undo_synced = 1;
    if (buf->undo_synced) {
        if (!start_header(buf))
            return no_undo_possible();
        if (opt_global.p_ul < 0)
            return 1;
    } else {
        if (opt_global.p_ul < 0)
            return 1;
        if (size == 1) {
            u_entry_rec *uep = find_saved_line(buf, top);
            if (uep != nullptr) {
                entry_set_bottom(buf, uep, bot, newbot);
                return 1;
            }
        }
        u_compute_bottom();
    }

    u_entry_rec *uep = static_cast<u_entry_rec *>(lalloc_zeroed(sizeof(u_entry_rec), 0));
    if (uep == nullptr)
        return no_undo_possible();
    uep->size = size;
    uep->top = top;
    entry_set_bottom(buf, uep, bot, newbot);
    if (size > 0) {
        uep->lines = u_entry_lines_alloc(uep, size);
        if (uep->lines == nullptr) {
            free_entry(uep, 0);
            if (buf->undo_newest != nullptr && buf->undo_newest->getbot_entry == uep)
                buf->undo_newest->getbot_entry = nullptr;
            return no_undo_possible();
        }
        linenr_t lnum = top + 1;
        for (linenr_t i = 0; i < size; i++, lnum++) {
            break_check_every2000();
            if (interrupt_flag) {
                free_entry(uep, i);
                if (buf->undo_newest != nullptr && buf->undo_newest->getbot_entry == uep)
                    buf->undo_newest->getbot_entry = nullptr;
                return 0;
            }
            if ((uep->lines[i] = u_save_line(lnum)) == nullptr) {
                free_entry(uep, i);
                if (buf->undo_newest != nullptr && buf->undo_newest->getbot_entry == uep)
                    buf->undo_newest->getbot_entry = nullptr;
                return no_undo_possible();
            }
        }
    }
    uep->next = buf->undo_newest->entries;
    buf->undo_newest->entries = uep;
    buf->undo_synced = 0;
    undo_state.u_undoing = 0;
    return 1;
}

void u_compute_bottom(void)
{
    buffer_rec *buf = current_buffer;
    u_header_rec *uhp = buf->undo_newest;
    if (uhp == nullptr || uhp->entries == nullptr) {
        emsg_show("E439: undo list corrupt");
        buf->undo_synced = 1;
        return;
    }
    u_entry_rec *uep = uhp->getbot_entry;
    if (uep != nullptr) {
        linenr_t extra = buf->line_store.line_count - uep->lcount;
        uep->bot = uep->top + uep->size + 1 + extra;
        if (uep->bot < 1 || uep->bot > buf->line_store.line_count) {
            emsg_show("E440: undo line missing");
            uep->bot = uep->top + 1;
        }
        uhp->getbot_entry = nullptr;
    }
    buf->undo_synced = 1;
}

void u_sync_point(int force)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr || buf->undo_synced || (!force && undo_state.u_sync_suppressed > 0))
        return;
    if (opt_global.p_ul < 0 || buf->undo_newest == nullptr) {
        buf->undo_synced = 1;
        return;
    }
    u_compute_bottom();
    buf->undo_current = nullptr;
}
