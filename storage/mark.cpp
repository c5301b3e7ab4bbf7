// Marks: the lower-case marks of a buffer, the file marks shared by all
// buffers, the special marks, a window's context mark and jump list, and
// moving in the change list. Every stored position is kept valid here when
// lines are inserted or deleted or text moves within a line.
#include <cstring>

#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/sign.h"
#include "display/window.h"
#include "excmd/docmd.h"
#include "excmd/quickfix.h"
#include "pattern/search.h"
#include "platform/os_services.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

filemark_rec file_marks[FILE_MARK_COUNT];
pos_rec mark_pos_copy;
pos_rec saved_cursor;
pos_rec *const mark_jumped = reinterpret_cast<pos_rec *>(~static_cast<uintptr_t>(0));

static int is_lower(int c) { return c >= 'a' && c <= 'z'; }
static int is_upper(int c) { return c >= 'A' && c <= 'Z'; }
static int is_digit(int c) { return c >= '0' && c <= '9'; }

// Index into file_marks of an upper-case or digit name.
static int file_mark_index(int name)
{
    return is_upper(name) ? name - 'A' : name - '0' + 26;
}

static int pos_equal(const pos_rec &a, const pos_rec &b)
{
    return a.lnum == b.lnum && a.col == b.col && a.coladd == b.coladd;
}

static int pos_less(const pos_rec &a, const pos_rec &b)
{
    if (a.lnum != b.lnum)
        return a.lnum < b.lnum;
    if (a.col != b.col)
        return a.col < b.col;
    return a.coladd < b.coladd;
}

int mark_set_at_cursor(int name)
{
    return mark_set_by_name(name, current_buffer->number, &current_window->cursor);
}

int mark_set_by_name(int name, int fnum, const pos_rec *pos)
{
    if (name < 0)
        return FAIL;
    if (name == '\'' || name == '`') {
        if (pos == &current_window->cursor || pos_equal(*pos, current_window->cursor)) {
            mark_save_context();
            current_window->prev_context_mark = current_window->context_mark;
        } else {
            current_window->context_mark = *pos;
        }
        return OK;
    }
    if (name == '[') {
        current_buffer->changed_start_mark = *pos;
        return OK;
    }
    if (name == ']') {
        current_buffer->changed_end_mark = *pos;
        return OK;
    }
    if (name > 'z')
        return FAIL;
    if (is_lower(name)) {
        current_buffer->named_marks[name - 'a'] = *pos;
        return OK;
    }
    if (is_upper(name)) {
        filemark_rec *fm = &file_marks[name - 'A'];
        fm->position = *pos;
        fm->fnum = (int32_t)fnum;
        mem_free(fm->fname);
        fm->fname = nullptr;
        return OK;
    }
    return FAIL;
}

// ---- the windows whose jump list may name a buffer ----
// Every entry given a buffer number puts its window in that buffer's list
// (buffer_rec.jump_windows), so that a change of the buffer's lines visits
// those windows and no others. The list may hold more: windows gone, or
// whose entries naming it have left; those are dropped when it is full.

// Counts the walks over such lists; a window met in the current walk
// carries its count (jump_walk_mark).
static uint64_t jump_walk_count;

// TRUE when an entry of wp's jump list names buffer number fnum.
static int jumplist_names(const window_rec *wp, int fnum)
{
    for (int i = 0; i < wp->jump_count; i++)
        if (wp->jumps[i].fnum == fnum)
            return 1;
    return 0;
}

// Keeps in buf's list only the windows still there whose jump list names
// buf, each once.
static void jump_windows_prune(buffer_rec *buf)
{
    uint64_t walk = ++jump_walk_count;
    int kept = 0;
    for (int i = 0; i < buf->jump_window_count; i++) {
        window_rec *wp = buf->jump_windows[i];
        // (asked before wp is looked into: it may have been freed)
        if (!win_pointer_valid_anywhere(wp) || wp->jump_walk_mark == walk
            || !jumplist_names(wp, buf->number))
            continue;
        wp->jump_walk_mark = walk;
        buf->jump_windows[kept++] = wp;
    }
    buf->jump_window_count = kept;
}

// Notes that the jump list of wp has an entry naming buf. When memory is
// short, every window is looked at for buf from then on.
static void jumplist_note_window(buffer_rec *buf, window_rec *wp)
{
    if (buf == nullptr || wp == nullptr || buf->jumps_name_it)
        return;
    int n = buf->jump_window_count;
    if (n > 0 && buf->jump_windows[n - 1] == wp)
        return;
    if (n == buf->jump_window_room) {
        jump_windows_prune(buf);
        n = buf->jump_window_count;
        if (buf->jump_window_room == 0 || n > buf->jump_window_room / 2) {
            int room = buf->jump_window_room < 8 ? 8 : buf->jump_window_room;
            if (room > INT32_MAX / 2) {
                buf->jumps_name_it = 1;
                return;
            }
            room *= 2;
            window_rec **grown = static_cast<window_rec **>(
                lalloc_items(static_cast<size_t>(room), sizeof(window_rec *), 0));
            if (grown == nullptr) {
                buf->jumps_name_it = 1;
                return;
            }
            if (n > 0)
                memcpy(grown, buf->jump_windows, sizeof(window_rec *) * static_cast<size_t>(n));
            mem_free(buf->jump_windows);
            buf->jump_windows = grown;
            buf->jump_window_room = room;
        }
    }
    JUB_ASSERT(n < buf->jump_window_room);
    buf->jump_windows[n] = wp;
    buf->jump_window_count = n + 1;
}

// Calls visit once for every window that may keep a position in buf's
// lines: those showing it and those whose jump list may name it, in
// every tab page.
static void visit_windows_keeping(buffer_rec *buf, void (*visit)(window_rec *wp, void *ctx), void *ctx)
{
    if (buf->jumps_name_it) {
        for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr; tp = tp->next)
            for (window_rec *wp = tabpage_first_window(tp); wp != nullptr; wp = wp->next)
                visit(wp, ctx);
        if (window_state.first_tabpage == nullptr)
            for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
                visit(wp, ctx);
        return;
    }
    jump_windows_prune(buf);
    uint64_t walk = ++jump_walk_count;
    for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next) {
        wp->jump_walk_mark = walk;
        visit(wp, ctx);
    }
    for (int i = 0; i < buf->jump_window_count; i++) {
        window_rec *wp = buf->jump_windows[i];
        if (wp->jump_walk_mark != walk) {
            wp->jump_walk_mark = walk;
            visit(wp, ctx);
        }
    }
}

void mark_save_context(void)
{
    if (msg_state.global_cmd_busy || excmd_state.listcmd_busy || cmdmod.keepjumps
        || current_window == nullptr)
        return;
    window_rec *wp = current_window;
    wp->prev_context_mark = wp->context_mark;
    wp->context_mark = wp->cursor;
    if (++wp->jump_count > JUMP_LIST_SIZE) {
        wp->jump_count = JUMP_LIST_SIZE;
        mem_free(wp->jumps[0].fname);
        memmove(wp->jumps, wp->jumps + 1, sizeof(filemark_rec) * (JUMP_LIST_SIZE - 1));
    }
    wp->jump_index = wp->jump_count;
    filemark_rec *fm = &wp->jumps[wp->jump_count - 1];
    fm->position = wp->context_mark;
    fm->fnum = current_buffer->number;
    fm->fname = nullptr;
    jumplist_note_window(current_buffer, wp);
}

void mark_restore_prev_context(void)
{
    window_rec *wp = current_window;
    if (wp->prev_context_mark.lnum != 0
        && (pos_equal(wp->context_mark, wp->cursor) || wp->context_mark.lnum == 0)) {
        wp->context_mark = wp->prev_context_mark;
        wp->prev_context_mark.lnum = 0;
    }
}

// TRUE when the jump entries a and b name the same line of the same file:
// the same buffer, or (for files not loaded) the same name.
static int jump_same_place(const filemark_rec *a, const filemark_rec *b)
{
    if (a->position.lnum != b->position.lnum)
        return 0;
    if (a->fnum != 0)
        return b->fnum == a->fnum;
    return b->fnum == 0 && a->fname != nullptr && b->fname != nullptr
           && path_name_compare(a->fname, b->fname) == 0;
}

// Drops every entry of the current window's jump list that a later entry
// repeats and closes the gaps. Entries of files not loaded are merged by
// name too: the info file reads them back on every write, so unmerged they
// would double each time. Each name stays owned by exactly one slot: the
// slots the compaction vacates are cleared.
void jumplist_cleanup(void)
{
    window_rec *wp = current_window;
    int kept = 0;
    int old_count = wp->jump_count;
    for (int from = 0; from < old_count; from++) {
        if (from == wp->jump_index)
            wp->jump_index = (int32_t)kept;
        filemark_rec *fm = &wp->jumps[from];
        int later = 0;
        for (int i = from + 1; i < old_count && !later; i++)
            later = jump_same_place(fm, &wp->jumps[i]);
        if (later)
            mem_free(fm->fname);
        else if (kept != from)
            wp->jumps[kept] = *fm;
        if (later || kept != from) {
            fm->fname = nullptr;
            fm->fnum = 0;
            fm->position.lnum = 0;
        }
        if (!later)
            kept++;
    }
    if (wp->jump_index == old_count)
        wp->jump_index = (int32_t)kept;
    wp->jump_count = (int32_t)kept;
    for (int i = kept; i < JUMP_LIST_SIZE; i++)
        JUB_ASSERT(wp->jumps[i].fname == nullptr);
}

pos_rec *jumplist_move(int count)
{
    window_rec *wp = current_window;
    jumplist_cleanup();
    if (wp->jump_count == 0)
        return nullptr;
    filemark_rec *fm;
    for (;;) {
        // Worked out wide: any count is within or beyond the list.
        int64_t target = static_cast<int64_t>(wp->jump_index) + count;
        if (target < 0 || target >= wp->jump_count)
            return nullptr;
        if (wp->jump_index == wp->jump_count) {
            mark_save_context();
            wp->jump_index--;
            // (saving the context may have added an entry: worked out anew)
            if (static_cast<int64_t>(wp->jump_index) + count < 0)
                return nullptr;
        }
        wp->jump_index = (int32_t)(wp->jump_index + count);
        fm = &wp->jumps[wp->jump_index];
        if (fm->fnum == 0)
            filemark_resolve_buffer(fm, wp);
        if (fm->fnum == current_buffer->number)
            return &fm->position;
        if (buf_find_by_number(fm->fnum) != nullptr)
            break;
        count += count < 0 ? -1 : 1;
    }
    pos_rec pos = fm->position;
    if (buf_edit_by_number(fm->fnum, pos.lnum, 0, 0) == FAIL)
        return nullptr;
    current_window->cursor = pos;
    return mark_jumped;
}

pos_rec *changelist_move(int count)
{
    buffer_rec *buf = current_buffer;
    window_rec *wp = current_window;
    if (buf->change_list_len == 0)
        return nullptr;
    int64_t n = static_cast<int64_t>(wp->changelist_index) + count;
    if (n < 0) {
        if (wp->changelist_index == 0)
            return nullptr;
        n = 0;
    } else if (n >= buf->change_list_len) {
        if (wp->changelist_index == buf->change_list_len - 1)
            return nullptr;
        n = buf->change_list_len - 1;
    }
    wp->changelist_index = (int32_t)n;
    return &buf->change_list[n];
}

pos_rec *mark_lookup(int name, int may_change_file)
{
    return mark_get_pos(name, may_change_file, nullptr);
}

// The position one sentence or paragraph away from the cursor, or NULL.
static pos_rec *text_object_mark(int name)
{
    pos_rec saved = current_window->cursor;
    int16_t saved_busy = excmd_state.listcmd_busy;
    excmd_state.listcmd_busy = 1;
    int ok;
    if (name == '{' || name == '}')
        ok = motion_by_paragraph(name == '}' ? 1 : -1, 0, 0, 1, nullptr);
    else
        ok = motion_by_sentence(name == ')' ? 1 : -1, 1);
    pos_rec *result = nullptr;
    if (ok) {
        mark_pos_copy = current_window->cursor;
        result = &mark_pos_copy;
    }
    current_window->cursor = saved;
    excmd_state.listcmd_busy = saved_busy;
    return result;
}

pos_rec *mark_get_pos(int name, int may_change_file, int *fnum)
{
    buffer_rec *buf = current_buffer;
    if (name < 0 || name > 126)
        return nullptr;
    switch (name) {
    case '\'':
    case '`':
        mark_pos_copy = current_window->context_mark;
        return &mark_pos_copy;
    case '"': return &buf->last_cursor;
    case '^': return &buf->last_insert;
    case '.': return &buf->last_change;
    case '[': return &buf->changed_start_mark;
    case ']': return &buf->changed_end_mark;
    case '{':
    case '}':
    case '(':
    case ')': return text_object_mark(name);
    case '<':
    case '>': {
        pos_rec *start = &buf->last_visual.start, *end = &buf->last_visual.end;
        pos_rec *p = (name == '<') == pos_less(*start, *end) ? start : end;
        if (buf->last_visual.mode != 'V')
            return p;
        mark_pos_copy = *p;
        mark_pos_copy.col = name == '<' ? 0 : MAXCOL;
        mark_pos_copy.coladd = 0;
        return &mark_pos_copy;
    }
    default: break;
    }
    if (is_lower(name))
        return &buf->named_marks[name - 'a'];
    if (!is_upper(name) && !is_digit(name))
        return nullptr;
    filemark_rec *fm = &file_marks[file_mark_index(name)];
    if (fm->fnum == 0) {
        // Naming the mark's buffer fires BufNew, which must leave buf.
        buf_hold(buf);
        filemark_resolve_buffer(fm, nullptr);
        buf_let_go(buf);
    }
    if (fnum != nullptr) {
        *fnum = fm->fnum;
        return &fm->position;
    }
    if (fm->fnum == buf->number)
        return &fm->position;
    mark_pos_copy = fm->position;
    if (fm->position.lnum != 0 && may_change_file && fm->fnum != 0) {
        pos_rec pos = fm->position;
        if (buf_edit_by_number(fm->fnum, 1, 1, 0) == OK) {
            current_window->cursor = pos;
            return mark_jumped;
        }
        mark_pos_copy.lnum = -1;
    } else {
        mark_pos_copy.lnum = 0;
    }
    return &mark_pos_copy;
}

int mark_validate(const pos_rec *pos)
{
    if (pos == nullptr) {
        emsg_show("E78: Unknown mark");
        return FAIL;
    }
    if (pos->lnum < 0)
        return FAIL;
    if (pos->lnum == 0) {
        emsg_show("E20: Mark not set");
        return FAIL;
    }
    if (pos->lnum > current_buffer->line_store.line_count) {
        emsg_show("E19: Mark has invalid line number");
        return FAIL;
    }
    return OK;
}

pos_rec *mark_next_lowercase(int dir, int linewise, const pos_rec *pos)
{
    pos_rec from = *pos;
    if (linewise)
        from.col = dir < 0 ? 0 : MAXCOL;
    pos_rec *best = nullptr;
    for (int i = 0; i < 26; i++) {
        pos_rec *m = &current_buffer->named_marks[i];
        if (m->lnum < 1)
            continue;
        if (dir > 0 ? pos_less(from, *m) && (best == nullptr || pos_less(*m, *best))
                    : pos_less(*m, from) && (best == nullptr || pos_less(*best, *m)))
            best = m;
    }
    return best;
}

void filemark_resolve_buffer(filemark_rec *fm, window_rec *owner)
{
    if (fm->fname == nullptr)
        return;
    char_u expanded[NAME_BUFFER_SIZE];
    path_expand_stored_name(NAME_BUFFER_SIZE, expanded, fm->fname);
    char_u *full = path_full_copy(1, expanded);
    if (full == nullptr)
        return;
    // The short name is the part below the current directory when the file
    // lies there.
    const char_u *short_name = expanded;
    char_u cwd[IO_BUFFER_SIZE];
    if (os_current_directory(cwd, IO_BUFFER_SIZE) == OK) {
        size_t n = strlen(reinterpret_cast<const char *>(cwd));
        if (n > 0 && strncmp(reinterpret_cast<const char *>(full),
                             reinterpret_cast<const char *>(cwd), n) == 0
            && full[n] == '/')
            short_name = full + n + 1;
    }
    // Creating the buffer connects the marks that name it. Its BufNew
    // autocommands may not close the window fm lives in.
    if (owner != nullptr)
        win_hold(owner);
    buffer_rec *buf = buf_find_or_create(full, short_name, 1, 0);
    if (owner != nullptr)
        win_let_go(owner);
    mem_free(full);
    if (buf != nullptr && fm->fnum == 0) {
        fm->fnum = buf->number;
        mem_free(fm->fname);
        fm->fname = nullptr;
        jumplist_note_window(buf, owner);
    }
}

// Gives fm (an entry of the jump list of wp, or a file mark when wp is
// NULL) the number of buf when it names the file `home_name`.
static void connect_mark(filemark_rec *fm, const char_u *home_name, buffer_rec *buf, window_rec *wp)
{
    if (fm->fnum == 0 && fm->fname != nullptr && path_name_compare(fm->fname, home_name) == 0) {
        fm->fnum = buf->number;
        mem_free(fm->fname);
        fm->fname = nullptr;
        jumplist_note_window(buf, wp);
    }
}

void filemarks_connect_buffer(buffer_rec *buf)
{
    if (buf->full_name == nullptr)
        return;
    char_u *home_name = path_home_to_tilde_copy(nullptr, buf->full_name);
    if (home_name == nullptr)
        return;
    for (int i = 0; i < FILE_MARK_COUNT; i++)
        connect_mark(&file_marks[i], home_name, buf, nullptr);
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        for (int i = 0; i < wp->jump_count; i++)
            connect_mark(&wp->jumps[i], home_name, buf, wp);
    mem_free(home_name);
}

void marks_clear_buffer(buffer_rec *buf)
{
    for (int i = 0; i < 26; i++)
        buf->named_marks[i].lnum = 0;
    buf->changed_start_mark.lnum = 0;
    buf->changed_end_mark.lnum = 0;
    buf->last_cursor = pos_rec{1, 0, 0};
    buf->last_insert.lnum = 0;
    buf->last_change.lnum = 0;
    buf->change_list_len = 0;
}

void mark_store_last_cursor(window_rec *wp)
{
    wp->buffer->last_cursor = wp->cursor;
}

void jumplist_copy(window_rec *from, window_rec *to)
{
    for (int i = 0; i < from->jump_count; i++) {
        to->jumps[i] = from->jumps[i];
        if (from->jumps[i].fname != nullptr)
            to->jumps[i].fname = str_dup(from->jumps[i].fname);
        if (to->jumps[i].fnum != 0)
            jumplist_note_window(buf_find_by_number(to->jumps[i].fnum), to);
    }
    to->jump_count = from->jump_count;
    to->jump_index = from->jump_index;
}

void jumplist_free(window_rec *wp)
{
    for (int i = 0; i < wp->jump_count; i++) {
        mem_free(wp->jumps[i].fname);
        wp->jumps[i].fname = nullptr;
    }
}

// ---- shifting positions when lines come and go ----

struct shift_rec {
    linenr_t line1, line2, amount, amount_after;
    int positions_only;   // folds and diff blocks are moved by the caller
};

// A mark in a deleted line is cleared.
static void shift_clearing(const shift_rec &s, linenr_t *lnum)
{
    if (*lnum >= s.line1 && *lnum <= s.line2) {
        if (s.amount == MAXLNUM)
            *lnum = 0;
        else
            *lnum += s.amount;
    } else if (s.amount_after != 0 && *lnum > s.line2) {
        *lnum += s.amount_after;
    }
}

// A mark in a deleted line moves to the first line of the deletion.
static void shift_holding(const shift_rec &s, linenr_t *lnum)
{
    if (*lnum >= s.line1 && *lnum <= s.line2) {
        if (s.amount == MAXLNUM)
            *lnum = s.line1;
        else
            *lnum += s.amount;
    } else if (s.amount_after != 0 && *lnum > s.line2) {
        *lnum += s.amount_after;
    }
}

// Line of another window's top line or cursor inside deleted lines.
static linenr_t line_before_deletion(const shift_rec &s)
{
    return s.line1 - 1 > 1 ? s.line1 - 1 : 1;
}

// The positions one window keeps of buf, the current buffer: its jump-list
// entries, tag-stack origins, last drawn cursor and Visual lines, and (for a
// window other than the current one) its top line and cursor; then its
// folds.
static void shift_window(const shift_rec &s, window_rec *wp, buffer_rec *buf)
{
    int fnum = buf->number;
    if (!cmdmod.lockmarks)
        for (int i = 0; i < wp->jump_count; i++)
            if (wp->jumps[i].fnum == fnum)
                shift_holding(s, &wp->jumps[i].position.lnum);
    if (wp->buffer != buf)
        return;
    if (!cmdmod.lockmarks)
        for (int i = 0; i < wp->tag_count; i++)
            if (wp->tag_stack[i].origin_buffer == fnum)
                shift_holding(s, &wp->tag_stack[i].origin.lnum);
    if (wp->old_cursor_line != 0) {
        shift_holding(s, &wp->old_cursor_line);
        shift_holding(s, &wp->old_visual_line);
    }
    if (wp != current_window) {
        if (wp->topline >= s.line1 && wp->topline <= s.line2) {
            wp->topline = s.amount == MAXLNUM ? line_before_deletion(s) : wp->topline + s.amount;
            wp->topfill = 0;
        } else if (s.amount_after != 0 && wp->topline > s.line2) {
            wp->topline += s.amount_after;
            wp->topfill = 0;
        }
        if (wp->cursor.lnum >= s.line1 && wp->cursor.lnum <= s.line2) {
            if (s.amount == MAXLNUM) {
                wp->cursor.lnum = line_before_deletion(s);
                wp->cursor.col = 0;
            } else {
                wp->cursor.lnum += s.amount;
            }
        } else if (s.amount_after != 0 && wp->cursor.lnum > s.line2) {
            wp->cursor.lnum += s.amount_after;
        }
    }
    if (!s.positions_only)
        fold_adjust_for_lines(wp, s.line1, s.line2, s.amount, s.amount_after);
}

struct shift_window_ctx {
    const shift_rec *s;
    buffer_rec *buf;
};

static void shift_window_visit(window_rec *wp, void *ctx)
{
    const shift_window_ctx *c = static_cast<const shift_window_ctx *>(ctx);
    shift_window(*c->s, wp, c->buf);
}

// Moves every position kept of the current buffer's lines for s; with
// positions_only the folds and diff blocks are left alone.
static void shift_lines(const shift_rec &s)
{
    linenr_t line1 = s.line1, line2 = s.line2, amount = s.amount, amount_after = s.amount_after;
    if (line2 < line1 && amount_after == 0)
        return;
    buffer_rec *buf = current_buffer;
    int fnum = buf->number;

    if (!cmdmod.lockmarks) {
        for (int i = 0; i < 26; i++) {
            shift_clearing(s, &buf->named_marks[i].lnum);
            if (file_marks[i].fnum == fnum)
                shift_holding(s, &file_marks[i].position.lnum);
        }
        for (int i = 26; i < FILE_MARK_COUNT; i++)
            if (file_marks[i].fnum == fnum)
                shift_holding(s, &file_marks[i].position.lnum);
        shift_clearing(s, &buf->last_insert.lnum);
        shift_clearing(s, &buf->last_change.lnum);
        for (int i = 0; i < buf->change_list_len; i++)
            shift_holding(s, &buf->change_list[i].lnum);
        shift_holding(s, &buf->last_visual.start.lnum);
        shift_holding(s, &buf->last_visual.end.lnum);
        qf_adjust_every_list(line1, line2, amount, amount_after);
        sign_shift_lines(line1, line2, amount, amount_after);
    }

    if (current_window != nullptr) {
        shift_clearing(s, &current_window->context_mark.lnum);
        shift_clearing(s, &current_window->prev_context_mark.lnum);
    }
    if (saved_cursor.lnum != 0)
        shift_holding(s, &saved_cursor.lnum);

    // Every tab page: a window of another one may show the buffer too, and
    // must not keep a cursor or a top line in lines that are gone; the
    // jump list of a window showing another buffer may name it.
    shift_window_ctx ctx{&s, buf};
    visit_windows_keeping(buf, shift_window_visit, &ctx);
    if (!s.positions_only) {
        // the folds the buffer keeps for windows, given back when a window
        // shows it again
        for (buf_wininfo_rec *wi = buf->window_memory; wi != nullptr; wi = wi->next)
            if (wi->folds != nullptr)
                fold_adjust_saved(wi->folds, line1, line2, amount, amount_after);
        diff_shift_blocks(line1, line2, amount, amount_after);
    }
}

void mark_shift_lines(linenr_t line1, linenr_t line2, linenr_t amount, linenr_t amount_after)
{
    shift_lines(shift_rec{line1, line2, amount, amount_after, 0});
}

void mark_shift_positions(linenr_t line1, linenr_t line2, linenr_t amount, linenr_t amount_after)
{
    shift_lines(shift_rec{line1, line2, amount, amount_after, 1});
}

// Where mark_move_lines puts the moved lines' positions aside: above any
// line a buffer can have.
static const linenr_t MARK_MOVE_ASIDE = MAXLNUM / 2;

void mark_move_lines(linenr_t line1, linenr_t line2, linenr_t dest, [[maybe_unused]] linenr_t last_line)
{
    JUB_ASSERT(line1 <= line2 && (dest < line1 || dest >= line2));
    linenr_t count = line2 - line1 + 1;
    linenr_t new_first = dest >= line2 ? dest - count + 1 : dest + 1;
    // the moved lines' positions are put aside far beyond the end (past
    // any position kept beyond the last line), those between the two
    // places close up, then the moved ones come back at their new place
    JUB_ASSERT(last_line + count < MARK_MOVE_ASIDE);
    shift_lines(shift_rec{line1, line2, MARK_MOVE_ASIDE - line1, 0, 1});
    if (dest >= line2)
        shift_lines(shift_rec{line2 + 1, dest, -count, 0, 1});
    else
        shift_lines(shift_rec{dest + 1, line1 - 1, count, 0, 1});
    shift_lines(shift_rec{MARK_MOVE_ASIDE, MARK_MOVE_ASIDE + count - 1, new_first - MARK_MOVE_ASIDE, 0, 1});
    buffer_rec *buf = current_buffer;
    for (window_rec *wp = buf->first_showing; wp != nullptr; wp = wp->showing_next)
        fold_move_lines(wp, line1, line2, dest);
    for (buf_wininfo_rec *wi = buf->window_memory; wi != nullptr; wi = wi->next)
        if (wi->folds != nullptr)
            fold_move_saved(wi->folds, line1, line2, dest);
}

// Moves pos when it lies on lnum at or after from_col.
static void shift_column(pos_rec *pos, linenr_t lnum, colnr_t from_col, linenr_t line_amount,
                         int col_amount)
{
    if (pos->lnum != lnum || pos->col < from_col)
        return;
    pos->lnum += line_amount;
    if (col_amount < 0 && pos->col <= -col_amount)
        pos->col = 0;
    else
        pos->col = (colnr_t)(pos->col + col_amount);
}

struct column_shift_ctx {
    buffer_rec *buf;
    linenr_t lnum;
    colnr_t from_col;
    linenr_t line_amount;
    int col_amount;
};

// The positions one window keeps of the current buffer, for
// mark_shift_columns: its jump-list entries, and when it shows the
// buffer its tag-stack origins and (another window) its cursor.
static void shift_window_columns(window_rec *wp, void *ctx)
{
    const column_shift_ctx *c = static_cast<const column_shift_ctx *>(ctx);
    int fnum = c->buf->number;
    for (int i = 0; i < wp->jump_count; i++)
        if (wp->jumps[i].fnum == fnum)
            shift_column(&wp->jumps[i].position, c->lnum, c->from_col, c->line_amount, c->col_amount);
    if (wp->buffer != c->buf)
        return;
    for (int i = 0; i < wp->tag_count; i++)
        if (wp->tag_stack[i].origin_buffer == fnum)
            shift_column(&wp->tag_stack[i].origin, c->lnum, c->from_col, c->line_amount, c->col_amount);
    if (wp != current_window)
        shift_column(&wp->cursor, c->lnum, c->from_col, c->line_amount, c->col_amount);
}

void mark_shift_columns(linenr_t lnum, colnr_t from_col, linenr_t line_amount, int col_amount)
{
    if ((line_amount == 0 && col_amount == 0) || cmdmod.lockmarks)
        return;
    buffer_rec *buf = current_buffer;
    int fnum = buf->number;
    for (int i = 0; i < 26; i++)
        shift_column(&buf->named_marks[i], lnum, from_col, line_amount, col_amount);
    for (int i = 0; i < FILE_MARK_COUNT; i++)
        if (file_marks[i].fnum == fnum)
            shift_column(&file_marks[i].position, lnum, from_col, line_amount, col_amount);
    shift_column(&buf->last_insert, lnum, from_col, line_amount, col_amount);
    shift_column(&buf->last_change, lnum, from_col, line_amount, col_amount);
    for (int i = 0; i < buf->change_list_len; i++)
        shift_column(&buf->change_list[i], lnum, from_col, line_amount, col_amount);
    shift_column(&buf->last_visual.start, lnum, from_col, line_amount, col_amount);
    shift_column(&buf->last_visual.end, lnum, from_col, line_amount, col_amount);
    if (current_window != nullptr) {
        shift_column(&current_window->context_mark, lnum, from_col, line_amount, col_amount);
        shift_column(&current_window->prev_context_mark, lnum, from_col, line_amount, col_amount);
    }
    shift_column(&saved_cursor, lnum, from_col, line_amount, col_amount);
    column_shift_ctx ctx{buf, lnum, from_col, line_amount, col_amount};
    visit_windows_keeping(buf, shift_window_columns, &ctx);
}

// ---- editing a buffer by number ----

static int switchbuf_has(int letter)
{
    return opt_global.p_swb != nullptr && std::strchr(reinterpret_cast<const char *>(opt_global.p_swb), letter) != nullptr;
}

// Picks the window for editing buf by 'switchbuf': a window showing it in
// this tab page ("useopen"), then in any tab page ("usetab"), else a new
// split window ("split" and "usetab" hold a "t") unless the current buffer
// is one empty line. Returns 0 when a split failed or the autocommands of
// a window change took buf away; the caller edits buf in the window that
// is current then.
static int switchbuf_window_for(buffer_rec *buf)
{
    if (switchbuf_has('o') && win_enter_first_showing(buf) != nullptr)
        return buf_exists(buf);
    if (switchbuf_has('a') && win_enter_any_tab_showing(buf) != nullptr)
        return buf_exists(buf);
    if (!buf_exists(buf))
        return 0;
    if (switchbuf_has('t') && !ml_is_one_empty_line(current_buffer)) {
        if (!win_new_by_split(0, 0))
            return 0;
        current_window->options.p_scrollbind = 0;
    }
    return buf_exists(buf);
}

int buf_edit_by_number(int fnum, linenr_t lnum, int opts, int force)
{
    buffer_rec *buf = buf_find_by_number(fnum);
    if (buf == nullptr) {
        if (fnum == 0 && (opts & 2))
            emsg_show("E23: No alternate file");
        else
            emsg_show_long("E92: Buffer %ld not found", fnum);
        return FAIL;
    }
    if (buf == current_buffer)
        return OK;
    if (text_edit_is_locked()) {
        text_edit_lock_report();
        return FAIL;
    }
    if (buffer_state.buffer_switch_lock > 0)
        return FAIL;
    if ((opts & 4) && !switchbuf_window_for(buf))
        return FAIL;
    if (buf == current_buffer)
        return OK;
    colnr_t col = 0;
    if (lnum == 0) {
        pos_rec *pos = buf_remembered_pos(buf);
        lnum = pos->lnum;
        col = pos->col;
    }
    if (edit_file_if_abandonable(buf->number, nullptr, nullptr, opts & 1, lnum, force) > 0)
        return FAIL;
    if (!opt_global.p_sol && col != 0) {
        current_window->cursor.col = col;
        current_window->cursor.coladd = 0;
        cursor_clamp();
        current_window->wanted_col_stale = 1;
    }
    return OK;
}
