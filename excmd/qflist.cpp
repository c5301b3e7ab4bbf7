// Quickfix and location lists: stacks of lists of entries, filling and
// freeing them, following line changes, listing (":clist"), moving in the
// stack (":colder") and the quickfix window that shows a list.
#include "excmd/quickfix.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/redraw.h"
#include "core/filename.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/cmdtable.h"
#include "excmd/lineprint.h"
#include "storage/autocmd.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"

// Keeps the global quickfix stack and the reference-counted location-list stacks of windows, and
// shows their current list as messages or as the text of a quickfix window. A list is started with
// qf_list_begin and then grown with qf_entry_append, which needs the caller to hand back the last
// entry each time. Entries form a chain whose ends point to themselves, so a walk is bounded by
// the list's count and not by a null pointer. Line changes reach the entries through the adjust
// functions, which mark a stack stale so that its window is refilled instead of appended to.
// Window code borrows current_window and current_buffer while it fills the text, and checks
// afterwards what autocommands left behind.
qf_stack_rec qf_global_stack;

// Height of a quickfix window opened without a count.
constexpr int QF_WINDOW_HEIGHT = 10;

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// ---- Stacks ----

// How many stacks qf_stack_new made are not freed yet: while none is, no
// window has a location list and a change of lines walks no window.
static int32_t stacks_alive;

// The zeroed memory is already a valid empty stack with no lists, and the one reference belongs to
// the caller. Gives NULL when out of memory, and then stacks_alive is not raised.
qf_stack_rec *qf_stack_new(void)
{
    auto *qs = static_cast<qf_stack_rec *>(mem_alloc_zeroed(sizeof(qf_stack_rec)));
    if (qs != nullptr) {
        qs->refcount = 1;
        ++stacks_alive;
    }
    return qs;
}

// Takes the address of the owner's pointer and clears it before anything is freed, so the owner
// never keeps a dangling pointer. Only the last reference frees the lists. A NULL field is
// accepted, so callers need not test first.
void qf_stack_release(qf_stack_rec **field)
{
    qf_stack_rec *qs = *field;
    *field = nullptr;
    if (qs == nullptr || --qs->refcount > 0)
        return;
    for (int i = 0; i < qs->list_count; ++i)
        qf_list_free(qs, i);
    mem_free(qs);
    --stacks_alive;
}

// The stack a command that fills a location list should use. Unlike qf_current_location_list it
// makes a stack when the window has none, so NULL means out of memory.
qf_stack_rec *qf_stack_of_window(window_rec *wp)
{
    if (qf_buffer_is_quickfix(wp->buffer) && wp->location_list_ref != nullptr)
        return wp->location_list_ref;
    // The window no longer shows a quickfix buffer, so its reference to the stack it once
    // displayed is given up before it uses a list of its own.
    if (wp->location_list_ref != nullptr)
        qf_stack_release(&wp->location_list_ref);
    if (wp->location_list == nullptr)
        wp->location_list = qf_stack_new();
    return wp->location_list;
}

// Looks only: it neither creates a stack nor drops an old reference, so NULL simply means that the
// window has no location list.
qf_stack_rec *qf_current_location_list(void)
{
    window_rec *wp = current_window;
    if (qf_buffer_is_quickfix(wp->buffer) && wp->location_list_ref != nullptr)
        return wp->location_list_ref;
    return wp->location_list;
}

// For commands that need a list to exist: the error is given here, so callers return silently on
// NULL.
qf_stack_rec *qf_stack_for_command(int location)
{
    if (!location)
        return &qf_global_stack;
    qf_stack_rec *qs = qf_current_location_list();
    if (qs == nullptr)
        emsg_show("E776: No location list");
    return qs;
}

// An empty list counts as no list, so a caller that gets a pointer may use first and current
// without testing the count.
qf_list_rec *qf_current_list(qf_stack_rec *qs)
{
    if (qs == nullptr || qs->current >= qs->list_count || qs->lists[qs->current].count == 0)
        return nullptr;
    return &qs->lists[qs->current];
}

void qf_list_begin(qf_stack_rec *qs)
{
    // Lists newer than the current one are dropped, as a new list replaces them. With five lists
    // and current at 2, lists 4 and 3 are freed and the new one becomes list 3.
    while (qs->list_count > qs->current + 1) {
        --qs->list_count;
        qf_list_free(qs, qs->list_count);
    }
    // After the loop above a full stack means that the newest list is current. The oldest is freed
    // and the others move down one place, so list_count stays the same.
    if (qs->list_count == QF_STACK_SIZE) {
        qf_list_free(qs, 0);
        std::memmove(&qs->lists[0], &qs->lists[1], (QF_STACK_SIZE - 1) * sizeof(qf_list_rec));
        qs->current = QF_STACK_SIZE - 1;
    } else {
        qs->current = qs->list_count++;
    }
    // After the move the last slot still holds a copy of the pointers of the list now one place
    // lower. They are overwritten and not freed, because that list owns the entries.
    qf_list_rec *ql = &qs->lists[qs->current];
    ql->first = ql->current = ql->last = nullptr;
    ql->count = 0;
    ql->index = 0;
    ql->no_valid = 0;
}

// Gives the value that qf_entry_append wants in *last when adding to a list that has entries
// already; NULL for an empty list or an empty stack.
qf_entry_rec *qf_last_entry(qf_stack_rec *qs)
{
    if (qs->current >= qs->list_count)
        return nullptr;
    qf_list_rec *ql = &qs->lists[qs->current];
    JUB_ASSERT(ql->count == 0 || (ql->last != nullptr && ql->last->next == ql->last));
    return ql->count > 0 ? ql->last : nullptr;
}

// Appends to the stack's current list, which must exist. When the list has entries *last must be
// its final one; it is then set to the new entry. The text and the pattern are duplicated, so the
// caller keeps its own. Returns 0 when out of memory, with the list unchanged.
int qf_entry_append(qf_stack_rec *qs, qf_entry_rec **last, const char_u *dir, const char_u *fname,
                    const char_u *text, int vcol, const char_u *pattern, int32_t nr, int type, int valid,
                    linenr_t lnum, int32_t col)
{
    qf_list_rec *ql = &qs->lists[qs->current];
    auto *e = static_cast<qf_entry_rec *>(mem_alloc_zeroed(sizeof(qf_entry_rec)));
    if (e == nullptr)
        return 0;
    e->bufnr = static_cast<int32_t>(qf_buffer_number_for_file(dir, fname));
    e->text = str_dup(text != nullptr ? text : U(""));
    if (pattern != nullptr && *pattern != '\0')
        e->pattern = str_dup(pattern);
    // An empty pattern is stored as NULL on purpose, so a missing copy is a failure only when
    // there was something to copy.
    if (e->text == nullptr || (pattern != nullptr && *pattern != '\0' && e->pattern == nullptr)) {
        mem_free(e->text);
        mem_free(e->pattern);
        mem_free(e);
        return 0;
    }
    e->lnum = lnum;
    e->col = col;
    e->nr = nr;
    e->vcol = static_cast<uint8_t>(vcol != 0);
    e->valid = static_cast<uint8_t>(valid != 0);
    // Any other value, such as an unprintable byte or a number above 255, is replaced, as the type
    // may later be shown as a character.
    e->type = type == QF_TYPE_HELP || (type > 0 && type < 256 && char_is_printable(type))
                  ? static_cast<char_u>(type)
                  : QF_TYPE_NONE;
    if (ql->count == 0) {
        ql->first = e;
        e->prev = e;
    } else {
        e->prev = *last;
        (*last)->next = e;
    }
    // The last entry points to itself, as the first does with prev. Stepping past either end stays
    // on a valid entry, but a loop testing for NULL would never finish.
    e->next = e;
    *last = e;
    ql->last = e;
    ++ql->count;
    // The first valid entry becomes the current one. The index counts from 1, and 0 means that no
    // valid entry was seen yet.
    if (ql->index == 0 && e->valid) {
        ql->index = ql->count;
        ql->current = e;
    }
    return 1;
}

// Frees the entries but leaves the slot in the stack; the caller adjusts list_count and current.
void qf_list_free(qf_stack_rec *qs, int idx)
{
    qf_list_rec *ql = &qs->lists[idx];
    // Counting down is what ends the loop: the last entry's next is the entry itself, so following
    // the chain once more would reach freed memory.
    while (ql->count != 0) {
        qf_entry_rec *e = ql->first;
        ql->first = e->next;
        mem_free(e->text);
        mem_free(e->pattern);
        mem_free(e);
        --ql->count;
    }
    ql->first = ql->current = ql->last = nullptr;
    ql->index = 0;
}

// With a window, gives up both of its references, which frees a stack only if nobody else holds
// it. With NULL the global lists are emptied, while the global stack itself stays, being static
// storage.
void qf_free_window_lists(window_rec *wp)
{
    if (wp != nullptr) {
        qf_stack_release(&wp->location_list);
        qf_stack_release(&wp->location_list_ref);
        return;
    }
    for (int i = 0; i < qf_global_stack.list_count; ++i)
        qf_list_free(&qf_global_stack, i);
    qf_global_stack.list_count = 0;
    qf_global_stack.current = 0;
}

// Gives `to` a deep copy, so that the two windows can change their lists independently. `to` must
// not own a stack yet, since its field is overwritten without a release. When memory runs out it
// is left without a location list.
void qf_copy_location_lists(window_rec *from, window_rec *to)
{
    qf_stack_rec *src = qf_buffer_is_quickfix(from->buffer) && from->location_list_ref != nullptr
                            ? from->location_list_ref
                            : from->location_list;
    if (src == nullptr)
        return;
    qf_stack_rec *dst = to->location_list = qf_stack_new();
    if (dst == nullptr)
        return;
    // Set before the lists are filled: the slots not reached yet are zeroed and count as empty, so
    // a release halfway frees just what was copied.
    dst->list_count = src->list_count;
    for (int i = 0; i < src->list_count; ++i) {
        qf_list_rec *from_list = &src->lists[i];
        qf_list_rec *to_list = &dst->lists[i];
        // qf_entry_append adds to the current list, so current walks along with the copy and gets
        // its real value after the loop.
        dst->current = static_cast<int16_t>(i);
        to_list->no_valid = from_list->no_valid;
        qf_entry_rec *last = nullptr;
        qf_entry_rec *e = from_list->first;
        for (int32_t n = 0; n < from_list->count; ++n, e = e->next) {
            if (!qf_entry_append(dst, &last, nullptr, nullptr, e->text, e->vcol, e->pattern, e->nr, 0,
                                 e->valid, e->lnum, e->col)) {
                qf_stack_release(&to->location_list);
                return;
            }
            // The buffer number and the type are copied directly, as the append was given neither
            // a file name nor a type.
            last->bufnr = e->bufnr;
            last->type = e->type;
            if (e == from_list->current)
                to_list->current = last;
        }
        // The append chose the first valid entry as current; the position of the source list
        // replaces that choice.
        to_list->index = from_list->index;
        if (to_list->no_valid)
            to_list->current = to_list->first;
    }
    dst->current = src->current;
}

// Moves the entries of the current buffer in every list of qs.
static void adjust_stack(qf_stack_rec *qs, linenr_t line1, linenr_t line2, int32_t amount, int32_t amount_after)
{
    int bufnr = current_buffer->number;
    for (int i = 0; i < qs->list_count; ++i) {
        qf_list_rec *ql = &qs->lists[i];
        qf_entry_rec *e = ql->first;
        for (int32_t n = 0; n < ql->count; ++n, e = e->next) {
            if (e->bufnr != bufnr)
                continue;
            if (e->lnum >= line1 && e->lnum <= line2) {
                if (amount == MAXLNUM)
                    e->deleted = 1;
                else
                    e->lnum += amount;
                // The text in the quickfix window no longer matches the entries, so the next
                // refresh must rebuild it and not just append.
                qs->window_stale = 1;
            } else if (amount_after != 0 && e->lnum > line2) {
                e->lnum += amount_after;
                qs->window_stale = 1;
            }
        }
    }
}

// Adjusts one stack only: the window's own location list, or the global stack when wp is NULL. The
// lines are those of current_buffer.
void qf_adjust_for_lines(linenr_t line1, linenr_t line2, int32_t amount, int32_t amount_after,
                         window_rec *wp)
{
    qf_stack_rec *qs = wp != nullptr ? wp->location_list : &qf_global_stack;
    if (qs != nullptr)
        adjust_stack(qs, line1, line2, amount, amount_after);
}

// The first window of the tab page tp, or of the only window list when
// there are no tab pages (tp NULL).
static window_rec *first_window_of(tabpage_rec *tp)
{
    return tp != nullptr ? tabpage_first_window(tp) : window_state.first_window;
}

// Whether qs is owned by a window of any tab page, or shown by a
// location-list window met before `shower` in the order of the tab pages.
static int stack_owned_or_shown_before(const qf_stack_rec *qs, const window_rec *shower)
{
    int before = 1;
    tabpage_rec *tp = window_state.first_tabpage;
    do {
        for (window_rec *wp = first_window_of(tp); wp != nullptr; wp = wp->next) {
            // From the shower on, only ownership counts. The shower itself is thereby not found as
            // an earlier one, while an owner in a later window or tab page still is.
            if (wp == shower)
                before = 0;
            // Either case means that another step of the walk in qf_adjust_every_list moves this
            // stack; moving it again would shift its line numbers twice.
            if (wp->location_list == qs || (before && wp->location_list_ref == qs))
                return 1;
        }
    } while (tp != nullptr && (tp = tp->next) != nullptr);
    return 0;
}

// Applies a line change in current_buffer to the global stack and once to each location-list stack
// that a window owns or shows.
void qf_adjust_every_list(linenr_t line1, linenr_t line2, int32_t amount, int32_t amount_after)
{
    adjust_stack(&qf_global_stack, line1, line2, amount, amount_after);
    if (stacks_alive == 0)
        return;
    tabpage_rec *tp = window_state.first_tabpage;
    do {
        for (window_rec *wp = first_window_of(tp); wp != nullptr; wp = wp->next) {
            if (wp->location_list != nullptr)
                adjust_stack(wp->location_list, line1, line2, amount, amount_after);
            // A location-list window keeps the stack it shows after the
            // window that owned it was closed: that stack moves once too.
            qf_stack_rec *ref = wp->location_list_ref;
            // When two windows show a stack whose owner is gone, the first of them moves it and
            // the second finds the first one here and skips it.
            if (ref != nullptr && !stack_owned_or_shown_before(ref, wp))
                adjust_stack(ref, line1, line2, amount, amount_after);
        }
    } while (tp != nullptr && (tp = tp->next) != nullptr);
}

// The text starts with a space unless it is empty: type 'E' with number 12 gives " error  12",
// type 'X' without a number gives " X". Type 0 with a positive number counts as an error. The
// result may be in a static buffer, so use it before the next call.
const char_u *qf_type_text(int type, int32_t nr)
{
    static char_u buf[20];
    static char_u one[3];
    const char_u *p;
    if (type == 'W' || type == 'w')
        p = U(" warning");
    else if (type == 'I' || type == 'i')
        p = U(" info");
    else if (type == 'E' || type == 'e' || (type == 0 && nr > 0))
        p = U(" error");
    else if (type == 0 || type == QF_TYPE_HELP)
        p = U("");
    else {
        one[0] = ' ';
        one[1] = static_cast<char_u>(type);
        one[2] = '\0';
        p = one;
    }
    if (nr <= 0)
        return p;
    // The longest result just fits: 8 bytes for " warning", a space, 10 digits of the largest
    // 32-bit number and the NUL make 20.
    std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "%s %3ld", reinterpret_cast<const char *>(p),
                  static_cast<long>(nr));
    return buf;
}

// Writes at most size bytes including the NUL and cuts off the rest. A line break together with
// the blanks, tabs and breaks after it becomes one space, so "a\n\t b" gives "a b".
void qf_text_one_line(int size, char_u *dst, const char_u *src)
{
    assert(size > 0);
    int i = 0;
    while (*src != '\0' && i < size - 1) {
        if (*src == '\n') {
            dst[i++] = ' ';
            while (*++src == ' ' || *src == '\t' || *src == '\n') {
            }
        } else {
            dst[i++] = *src++;
        }
    }
    dst[i] = '\0';
}

void qf_report_list(qf_stack_rec *qs)
{
    int32_t count = qs->list_count > 0 ? qs->lists[qs->current].count : 0;
    msg_show_fmt("error list %d of %d; %ld errors", qs->current + 1, qs->list_count, static_cast<long>(count));
    qf_window_refresh(qs);
}

// ---- Listing and moving in the stack ----

// The name shown for an entry's file, or NULL.
static const char_u *entry_file_name(const qf_entry_rec *e)
{
    if (e->bufnr == 0)
        return nullptr;
    buffer_rec *buf = buf_find_by_number(e->bufnr);
    if (buf == nullptr)
        return nullptr;
    const char_u *name = buf->display_name != nullptr ? buf->display_name : buf->short_name;
    if (name == nullptr)
        name = buf->full_name;
    // Help files are shown by their last path component only, without the directory.
    if (name != nullptr && e->type == QF_TYPE_HELP)
        name = path_tail(name);
    return name;
}

// The text with leading blanks and tabs skipped.
static const char_u *skip_white(const char_u *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

void ex_qf_list(excmd_arg_rec *eap)
{
    qf_stack_rec *qs = qf_stack_for_command(eap->command_index == CMD_llist);
    if (qs == nullptr)
        return;
    qf_list_rec *ql = qf_current_list(qs);
    if (ql == nullptr) {
        emsg_show("E42: No Errors");
        return;
    }
    int32_t first = 1, last = -1;
    char_u *arg = eap->arg;
    if (!list_range_parse(&arg, &first, &last) || *arg != '\0') {
        emsg_show("E488: Trailing characters");
        return;
    }
    int32_t count = ql->count;
    // Negative numbers count from the end: with 10 entries -1 is 10 and -3 is 8. One that reaches
    // before the first entry becomes 0, which as a start means from the beginning and as an end
    // lists nothing.
    if (first < 0)
        first = -first > count ? 0 : count + 1 + first;
    if (last < 0)
        last = -last > count ? 0 : count + 1 + last;
    // Invalid entries are listed too with a bang, or when the list has no valid ones and would
    // otherwise show nothing.
    int all = eap->bang || ql->no_valid;
    char_u *line = static_cast<char_u *>(mem_alloc(QF_LINE_SIZE));
    if (line == nullptr)
        return;
    qf_entry_rec *e = ql->first;
    for (int32_t i = 1; i <= count && !interrupt_flag; ++i, e = e->next) {
        if ((e->valid || all) && i >= first && i <= last) {
            msg_put_char('\n');
            // Tested again because interrupt_flag can become set while the line break is put out;
            // the entry is then not shown.
            if (interrupt_flag)
                break;
            const char_u *name = entry_file_name(e);
            if (name != nullptr)
                std::snprintf(reinterpret_cast<char *>(line), QF_LINE_SIZE, "%2ld %s", static_cast<long>(i),
                              reinterpret_cast<const char *>(name));
            else
                std::snprintf(reinterpret_cast<char *>(line), QF_LINE_SIZE, "%2ld", static_cast<long>(i));
            msg_put_printable_attr(line, i == ql->index ? highlight_state.hl_occasion_attrs[HLO_SEARCH]
                                                         : highlight_state.hl_occasion_attrs[HLO_DIRECTORY]);
            if (e->lnum == 0)
                line[0] = '\0';
            else if (e->col == 0)
                std::snprintf(reinterpret_cast<char *>(line), QF_LINE_SIZE, ":%ld", static_cast<long>(e->lnum));
            else
                std::snprintf(reinterpret_cast<char *>(line), QF_LINE_SIZE, ":%ld col %ld",
                              static_cast<long>(e->lnum), static_cast<long>(e->col));
            size_t len = std::strlen(reinterpret_cast<char *>(line));
            std::snprintf(reinterpret_cast<char *>(line + len), QF_LINE_SIZE - len, "%s:",
                          reinterpret_cast<const char *>(qf_type_text(e->type, e->nr)));
            msg_put_printable_attr(line, highlight_state.hl_occasion_attrs[HLO_LINE_NR]);
            if (e->pattern != nullptr) {
                qf_text_one_line(QF_LINE_SIZE, line, e->pattern);
                msg_put_str(line);
                msg_put_str(U(":"));
            }
            msg_put_char(' ');
            // Leading blanks are dropped only behind a file name or line number. For an entry with
            // neither, the text is all there is and its indent is kept.
            const char_u *text = name != nullptr || e->lnum != 0 ? skip_white(e->text) : e->text;
            qf_text_one_line(QF_LINE_SIZE, line, text);
            msg_put_line_listed(current_window->options.p_list, line);
            term_flush_output();
        }
        ui_poll_interrupt();
    }
    mem_free(line);
}

void ex_qf_age(excmd_arg_rec *eap)
{
    int location = eap->command_index == CMD_lolder || eap->command_index == CMD_lnewer;
    qf_stack_rec *qs = qf_stack_for_command(location);
    if (qs == nullptr)
        return;
    int32_t count = eap->address_count > 0 ? eap->last_line : 1;
    int older = eap->command_index == CMD_colder || eap->command_index == CMD_lolder;
    // Moves one list at a time, so a count that is too large goes as far as it can before the
    // error is given.
    while (count-- > 0) {
        if (older) {
            if (qs->current == 0) {
                emsg_show("E380: At bottom of quickfix stack");
                return;
            }
            --qs->current;
        } else {
            // Also true for a stack without lists, where current is 0 and list_count - 1 is -1.
            if (qs->current >= qs->list_count - 1) {
                emsg_show("E381: At top of quickfix stack");
                return;
            }
            ++qs->current;
        }
    }
    qf_report_list(qs);
}

// ---- The quickfix window ----

int qf_buffer_is_quickfix(const buffer_rec *buf)
{
    return buf != nullptr && buf_type_is_quickfix(buf);
}

// TRUE when wp shows the stack.
static int window_shows(const window_rec *wp, const qf_stack_rec *qs)
{
    if (!qf_buffer_is_quickfix(wp->buffer))
        return 0;
    // A quickfix window without a location_list_ref shows the global stack; one with a reference
    // shows exactly that stack.
    return qs == &qf_global_stack ? wp->location_list_ref == nullptr : wp->location_list_ref == qs;
}

// Searches the current tab page only, unlike qf_buffer_for_stack, so a list shown in another tab
// page gives NULL here.
window_rec *qf_window_for_stack(qf_stack_rec *qs)
{
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (window_shows(wp, qs))
            return wp;
    return nullptr;
}

buffer_rec *qf_buffer_for_stack(qf_stack_rec *qs)
{
    for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next) {
        // The windows of the current tab page are taken from window_state, those of the other
        // pages from their own record.
        window_rec *wp = tp == window_state.current_tabpage ? window_state.first_window : tp->first_window;
        for (; wp != nullptr; wp = wp->next)
            if (window_shows(wp, qs))
                return wp->buffer;
    }
    return nullptr;
}

// Makes wp and its buffer current for a moment; qf_restore_current puts
// the old ones back.
struct qf_current_save_rec {
    window_rec *window;
    buffer_rec *buffer;
};

// A NULL wp switches only the buffer and leaves the window alone. Every call must be paired with
// qf_restore_current.
static qf_current_save_rec qf_make_current(window_rec *wp, buffer_rec *buf)
{
    qf_current_save_rec save{current_window, current_buffer};
    if (wp != nullptr)
        current_window = wp;
    current_buffer = buf;
    return save;
}

// The saved window may have been closed by autocommands in the meantime; then the window that is
// current now stays current.
static void qf_restore_current(qf_current_save_rec save)
{
    if (win_pointer_valid(save.window))
        current_window = save.window;
    // the buffer the window shows, which autocommands may have changed
    current_buffer = current_window->buffer;
}

// Builds the line of the quickfix buffer for one entry into line.
static void window_line_for_entry(char_u *line, const qf_entry_rec *e)
{
    size_t len = 0;
    const char_u *name = entry_file_name(e);
    if (name != nullptr)
        str_copy_max(QF_LINE_SIZE - 1, name, line);
    else
        line[0] = '\0';
    len = std::strlen(reinterpret_cast<char *>(line));
    int before_bars = len > 0;
    auto add = [&](const char *fmt, auto... args) {
        if (len < QF_LINE_SIZE - 1) {
            int n = std::snprintf(reinterpret_cast<char *>(line + len), QF_LINE_SIZE - len, fmt, args...);
            // snprintf returns the length the whole text would have had, so len is held at the
            // last byte of the buffer. Later additions then do nothing instead of writing past the
            // end.
            if (n > 0)
                len = len + static_cast<size_t>(n) < QF_LINE_SIZE - 1 ? len + static_cast<size_t>(n)
                                                                      : QF_LINE_SIZE - 1;
        }
    };
    add("%s", "|");
    size_t mid = len;
    if (e->lnum > 0) {
        add("%ld", static_cast<long>(e->lnum));
        if (e->col > 0)
            add(" col %ld", static_cast<long>(e->col));
        add("%s", reinterpret_cast<const char *>(qf_type_text(e->type, e->nr)));
    } else if (e->pattern != nullptr && len < QF_LINE_SIZE - 1) {
        qf_text_one_line(static_cast<int>(QF_LINE_SIZE - len), line + len, e->pattern);
        len = std::strlen(reinterpret_cast<char *>(line));
    }
    // Tells whether anything was put between the bars. The text keeps its indent only if there is
    // neither a file name nor anything here.
    int between_bars = len > mid;
    add("%s", "| ");
    const char_u *text = before_bars || between_bars ? skip_white(e->text) : e->text;
    if (len < QF_LINE_SIZE - 1)
        qf_text_one_line(static_cast<int>(QF_LINE_SIZE - len), line + len, text);
}

// Fills the current buffer with the lines of the stack's current list.
// With `from` 0 the buffer is emptied and gets a line per entry; else
// it shows the first `from` entries already and gets the lines of the
// entries after them, from entry e on.
static void qf_window_fill_from(qf_stack_rec *qs, int32_t from, qf_entry_rec *e)
{
    int16_t saved_typed = typeahead_state.key_typed;
    buffer_rec *buf = current_buffer;
    // Cleared before the lines are written, since the text made here reflects the line numbers of
    // this moment.
    qs->window_stale = 0;
    if (from == 0)
        while ((buf->line_store.flags & ML_EMPTY) == 0)
            if (ml_remove_line(1, 0) == FAIL)
                break;
    if (qs->current < qs->list_count) {
        qf_list_rec *ql = &qs->lists[qs->current];
        char_u *line = static_cast<char_u *>(mem_alloc(QF_LINE_SIZE));
        if (from == 0)
            e = ql->first;
        // Line n + 1 is inserted below line n, so entry numbers and line numbers agree. That lets
        // the window's cursor line stand for the list index.
        for (int32_t n = from; line != nullptr && n < ql->count; ++n, e = e->next) {
            window_line_for_entry(line, e);
            if (ml_insert_line(n, line, 0, 0) == FAIL)
                break;
        }
        mem_free(line);
        // An emptied buffer still has one blank line, which the inserted lines push to the end.
        // Three entries leave four lines and the fourth is removed. With no entries the blank line
        // stays.
        if (from == 0 && ql->count > 0 && buf->line_store.line_count > ql->count)
            ml_remove_line(buf->line_store.line_count, 0);
    }
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (wp->buffer == buf) {
            // The list may have become shorter than the one shown before, so the cursor and the
            // top line are pulled back inside the text.
            if (wp->cursor.lnum > buf->line_store.line_count)
                wp->cursor.lnum = buf->line_store.line_count;
            if (wp->topline > buf->line_store.line_count)
                wp->topline = buf->line_store.line_count;
            wp->cursor.col = 0;
        }
    opt_set_value_by_name(0, OPT_LOCAL, U("qf"), U("filetype"));
    // FileType autocommands may wipe the buffer out, as may BufReadPost
    // ones; the redraw only compares the pointer with the windows' buffers.
    if (buf_exists(buf)) {
        buf->p_modifiable = 0;
        buf->modified = 0;
        au_fire_event(EVENT_BUFREADPOST, 0, U("quickfix"), nullptr, buf);
        if (buf_exists(buf))
            au_fire_event(EVENT_BUFWINENTER, 0, U("quickfix"), nullptr, buf);
    }
    screen_request_redraw_buf(REDRAW_WINDOW, buf);
    typeahead_state.key_typed = saved_typed;
}

// Fills the window's buffer buf from line `from` on with the entries from
// `first` on (all of them for NULL), in the last window showing it, and
// moves its cursor to the current entry.
static void fill_window_lines(qf_stack_rec *qs, buffer_rec *buf, int32_t from, qf_entry_rec *first)
{
    window_rec *wp = nullptr;
    for (window_rec *w = window_state.first_window; w != nullptr; w = w->next)
        if (w->buffer == buf)
            wp = w;
    // When the buffer is shown only in another tab page wp is NULL, and the filling runs with just
    // the buffer switched.
    qf_current_save_rec save = qf_make_current(wp, buf);
    qf_window_fill_from(qs, from, first);
    qf_restore_current(save);
    // An old index of 0 differs from any real position, so the cursor is placed even if the index
    // did not change.
    qf_window_follow_index(0, qs);
}

// Rebuilds the whole text; does nothing when no window in any tab page shows the stack.
void qf_window_refresh(qf_stack_rec *qs)
{
    buffer_rec *buf = qf_buffer_for_stack(qs);
    if (buf != nullptr)
        fill_window_lines(qs, buf, 0, nullptr);
}

// Adds only the lines for entries after the first old_count, which saves rebuilding a long list.
// Whenever the window's text cannot be shown to match those first entries, everything is filled
// again.
void qf_window_refresh_appended(qf_stack_rec *qs, int32_t old_count)
{
    buffer_rec *buf = qf_buffer_for_stack(qs);
    if (buf == nullptr)
        return;
    qf_list_rec *ql = qs->current < qs->list_count ? &qs->lists[qs->current] : nullptr;
    // The window must show the list as it was: as many lines as it had
    // entries, the last of them that of its last entry then, and no entry
    // moved with its line since.
    qf_entry_rec *e = nullptr;
    char_u *line = nullptr;
    if (ql != nullptr && !qs->window_stale && old_count > 0 && old_count < ql->count
        && buf->line_store.block_file != nullptr
        && buf->line_store.line_count == old_count
        && (line = static_cast<char_u *>(mem_alloc(QF_LINE_SIZE))) != nullptr) {
        e = ql->last;
        for (int32_t n = ql->count; n > old_count; --n)
            e = e->prev;
        window_line_for_entry(line, e);
        if (std::strcmp(reinterpret_cast<const char *>(line), reinterpret_cast<const char *>(ml_get(buf, old_count, 0))) != 0)
            e = nullptr;
        mem_free(line);
    }
    if (e == nullptr)
        fill_window_lines(qs, buf, 0, nullptr);
    else
        fill_window_lines(qs, buf, old_count, e->next);
}

// Returns whether the current tab page has a window for the stack, not whether the cursor moved.
// Pass the index from before the change, or 0 to place the cursor in any case.
int qf_window_follow_index(int32_t old_index, qf_stack_rec *qs)
{
    window_rec *wp = qf_window_for_stack(qs);
    if (wp == nullptr)
        return 0;
    int32_t index = qs->current < qs->list_count ? qs->lists[qs->current].index : 0;
    // An index past the last line is possible when the text was not filled completely; the cursor
    // then stays where it is.
    if (index <= wp->buffer->line_store.line_count && index != old_index && index > 0) {
        qf_current_save_rec save = qf_make_current(wp, wp->buffer);
        wp->cursor.lnum = index;
        wp->cursor.col = 0;
        wp->cursor.coladd = 0;
        wp->wanted_col_stale = 1;
        view_scroll_to_cursor();
        screen_request_redraw_win(wp, REDRAW_WINDOW);
        wp->status_dirty = 1;
        qf_restore_current(save);
    }
    return 1;
}

// The index of the entry that is current in the list shown by wp, counted from 1; 0 for another
// kind of window or an empty stack.
int32_t qf_current_index_for_window(window_rec *wp)
{
    if (!qf_buffer_is_quickfix(wp->buffer))
        return 0;
    qf_stack_rec *qs = wp->location_list_ref != nullptr ? wp->location_list_ref : &qf_global_stack;
    return qs->current < qs->list_count ? qs->lists[qs->current].index : 0;
}

// Opens (or goes to) the window of the stack, in the new window of a split
// when it has none; 1 when it is current.
static int open_list_window(qf_stack_rec *qs, int location, int height)
{
    if (normal_state.visual_active)
        visual_mode_end();
    window_state.mouse_follow_pending = 1;
    window_rec *shown = qf_window_for_stack(qs);
    // An existing window is reused unless a tab modifier was given, which asks for a new window in
    // a page of its own.
    if (shown != nullptr && cmdmod.tab == 0) {
        win_switch_to(shown);
    } else {
        buffer_rec *buf = qf_buffer_for_stack(qs);
        tabpage_rec *old_tab = window_state.current_tabpage;
        // The global list opens below the last window, a location list below the window it belongs
        // to.
        if (!location)
            win_make_current(1, window_state.last_window);
        window_rec *old_window = current_window;
        // Remembered to tell a newly made window from one that was already below the old one and
        // was merely entered by an autocommand.
        window_rec *old_next = old_window->next;
        int to_tab = cmdmod.tab != 0;
        if (!win_new_by_split(height, SPLIT_BELOW))
            return 0;
        // The autocommands of the split may have closed the window the
        // list belongs to or gone to another window: the list is shown only
        // in the new window, below the old one (or alone in a new tab page).
        window_rec *wp = current_window;
        if (!win_pointer_valid_anywhere(old_window)
            || (to_tab ? window_state.current_tabpage == old_tab || window_state.first_window != window_state.last_window
                       : !win_pointer_valid(old_window) || old_window->next != wp || wp == old_next))
            return 0;
        wp->options.p_scrollbind = 0;
        // The new window must own no location list: it refers to the stack it shows by
        // location_list_ref alone, which counts as one more reference. For the global stack both
        // fields stay empty.
        qf_stack_release(&wp->location_list);
        if (location) {
            wp->location_list_ref = qs;
            ++qs->refcount;
        }
        if (buf != nullptr) {
            // The list is already shown in a window of some tab page, so its buffer is shared and
            // both windows have the same text.
            edit_file_in_window(buf->number, nullptr, nullptr, nullptr, 1, ECMD_HIDE | ECMD_OLDBUF);
        } else {
            edit_file_in_window(0, nullptr, nullptr, nullptr, 1, ECMD_HIDE);
            opt_set_value_by_name(0, OPT_LOCAL, nullptr, U("swapfile"));
            // The buffer type is what makes this a quickfix window for the rest of the code;
            // without it the test below fails and the window is not found again.
            opt_set_value_by_name(0, OPT_LOCAL, U("quickfix"), U("buftype"));
            opt_set_value_by_name(0, OPT_LOCAL, U("wipe"), U("bufhidden"));
            opt_set_value_by_name(0, OPT_LOCAL, nullptr, U("diff"));
        }
        // Autocommands of the edit may have closed the window or put
        // another buffer in it: its text is not the list's to replace.
        if (current_window != wp || !buf_type_is_quickfix(current_buffer))
            return 0;
        // The height is set only for a window as wide as the screen and not in a new tab page,
        // where the window has the page to itself.
        if (window_state.current_tabpage == old_tab && current_window->width == opt_global.p_co)
            win_set_height_cur(height);
        current_window->options.p_winfixheight = 1;
        if (win_pointer_valid(old_window))
            window_state.previous_window = old_window;
    }
    window_rec *list_window = current_window;
    // The list's window and buffer are current here, so the fill needs no switching.
    qf_window_fill_from(qs, 0, nullptr);
    // The fill's autocommands may have gone to another window or put another
    // buffer in this one: the cursor is placed in the list's window only.
    if (current_window != list_window || !buf_type_is_quickfix(current_buffer))
        return 0;
    int32_t index = qs->current < qs->list_count ? qs->lists[qs->current].index : 0;
    current_window->cursor.lnum = index > 0 ? index : 1;
    current_window->cursor.col = 0;
    current_window->cursor.coladd = 0;
    cursor_clamp();
    view_scroll_to_cursor();
    return 1;
}

// The window of the stack; a location list is held meanwhile, so that
// autocommands closing the window it belongs to do not free it.
static int open_window(qf_stack_rec *qs, int location, int height)
{
    // The global stack is static and its count starts at 0. Holding and releasing it would bring
    // the count back to 0 and try to free it.
    if (!location)
        return open_list_window(qs, location, height);
    ++qs->refcount;
    int r = open_list_window(qs, location, height);
    qf_stack_release(&qs);
    return r;
}

// Without a location list this gives an error, whereas toggling and closing do nothing in that
// case.
void ex_qf_open_window(excmd_arg_rec *eap)
{
    int location = eap->command_index == CMD_lopen;
    qf_stack_rec *qs = qf_stack_for_command(location);
    if (qs == nullptr)
        return;
    open_window(qs, location, eap->address_count > 0 ? static_cast<int>(eap->last_line) : QF_WINDOW_HEIGHT);
}

// Closes the window of the current tab page that shows the stack.
static void close_window(qf_stack_rec *qs)
{
    window_rec *wp = qf_window_for_stack(qs);
    if (wp != nullptr)
        win_close_window(wp, 0);
}

void ex_qf_window_toggle(excmd_arg_rec *eap)
{
    int location = eap->command_index == CMD_lwindow;
    qf_stack_rec *qs = location ? qf_current_location_list() : &qf_global_stack;
    if (qs == nullptr)
        return;
    // Opens the window while the current list is not marked no_valid, and closes it otherwise or
    // when the stack has no lists. A window that is already open is left as it is.
    if (qs->current < qs->list_count && !qs->lists[qs->current].no_valid) {
        if (qf_window_for_stack(qs) == nullptr)
            open_window(qs, location, eap->address_count > 0 ? static_cast<int>(eap->last_line) : QF_WINDOW_HEIGHT);
    } else {
        close_window(qs);
    }
}

// Run from inside a location-list window this finds the stack through the window's reference, so
// the window can close itself.
void ex_qf_close_window(excmd_arg_rec *eap)
{
    int location = eap->command_index == CMD_lclose;
    qf_stack_rec *qs = location ? qf_current_location_list() : &qf_global_stack;
    if (qs != nullptr)
        close_window(qs);
}
