// Built-in functions that read and change the text and the cursor of the
// current buffer and window, and report positions, indents, folds and
// diff state.
#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/memory.h"
#include "core/message.h"
#include "display.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/screen.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/lineedit.h"
#include "editing/reindent.h"
#include "excmd/docmd.h"
#include "pattern/search.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"
#include "script/vvars.h"
#include "storage.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

// Room for the default text of a closed fold.
constexpr int FOLD_TEXT_BUF = 64;

// The "end of line" column (MAXCOL, the column of line-wise Visual marks)
// as scripts see it counted from 0: col() gives it as it is, getpos()
// plus one, and setpos() takes it back as the end of the line.
constexpr int32_t SCRIPT_EOL_COL = 32767;

// ---- Folds ----

// A line number argument that names a line of the current buffer, or 0.
static linenr_t line_in_buffer(tv_rec *tv)
{
    linenr_t lnum = get_tv_line_number(tv);
    return lnum >= 1 && lnum <= current_buffer->line_store.line_count ? lnum : 0;
}

// foldclosed() and foldclosedend(): the first or last line of the closed
// fold holding the line, -1 when it is in none.
static void fold_closed_common(tv_rec *argvars, tv_rec *rettv, int end)
{
    linenr_t lnum = line_in_buffer(&argvars[0]);
    rettv->vval.number = -1;
    linenr_t first, last;
    if (lnum != 0 && fold_closed_at_win(lnum, &first, &last, current_window))
        rettv->vval.number = end ? last : first;
}

void f_foldclosed(tv_rec *argvars, tv_rec *rettv) { fold_closed_common(argvars, rettv, 0); }
void f_foldclosedend(tv_rec *argvars, tv_rec *rettv) { fold_closed_common(argvars, rettv, 1); }

void f_foldlevel(tv_rec *argvars, tv_rec *rettv)
{
    linenr_t lnum = line_in_buffer(&argvars[0]);
    if (lnum != 0)
        rettv->vval.number = fold_level_at_line(lnum);
}

static int is_space_or_tab(int c) { return c == ' ' || c == '\t'; }
static const char_u *skip_space_tab(const char_u *s)
{
    while (is_space_or_tab(*s))
        ++s;
    return s;
}

// The default text of a closed fold, made while its text is computed
// (v:foldstart, v:foldend and v:folddashes set): the dashes, the line
// count and the first line that is not blank, without comment leaders.
void f_foldtext(tv_rec *, tv_rec *rettv)
{
    rettv->type = TV_STRING;
    rettv->vval.string = nullptr;
    linenr_t start = vvar_get_number(VV_FOLDSTART);
    linenr_t end = vvar_get_number(VV_FOLDEND);
    const char_u *dashes = vvar_get_string(VV_FOLDDASHES);
    if (start <= 0 || end > current_buffer->line_store.line_count || *dashes == 0)
        return;
    linenr_t lnum = start;
    while (lnum < end && line_is_blank(lnum))
        ++lnum;
    const char_u *s = skip_space_tab(ml_get_in_curbuf(lnum));
    if (s[0] == '/' && (s[1] == '*' || s[1] == '/')) {
        s = skip_space_tab(s + 2);
        if (*s == 0 && lnum + 1 < end) {
            s = skip_space_tab(ml_get_in_curbuf(lnum + 1));
            if (*s == '*')
                s = skip_space_tab(s + 1);
        }
    }
    char head[64 + NUMBUFLEN];
    int n = std::snprintf(head, sizeof head, "+-%s%3ld lines: ", reinterpret_cast<const char *>(dashes),
                          static_cast<long>(end - start + 1));
    if (n < 0 || static_cast<size_t>(n) >= sizeof head)   // an absurd v:folddashes
        return;
    size_t tl = std::strlen(reinterpret_cast<const char *>(s));
    char_u *r = static_cast<char_u *>(mem_alloc(mem_size_add(static_cast<size_t>(n) + 1, tl)));
    if (r == nullptr)
        return;
    std::memcpy(r, head, static_cast<size_t>(n));
    std::memcpy(r + n, s, tl + 1);
    fold_text_default(r, current_window);
    rettv->vval.string = r;
}

// The text shown for the closed fold holding the line (the same for every
// line of it), "" when none.
void f_foldtextresult(tv_rec *argvars, tv_rec *rettv)
{
    rettv->type = TV_STRING;
    rettv->vval.string = nullptr;
    linenr_t lnum = get_tv_line_number(&argvars[0]);
    if (lnum < 0)
        lnum = 0;
    char_u buf[FOLD_TEXT_BUF];
    char_u *text = fold_text_at_line(lnum, current_window, buf, static_cast<int>(sizeof buf));
    if (text == nullptr)
        return;
    rettv->vval.string = text == buf ? str_dup(buf) : text;
}

// ---- Positions ----

// The column that stands for "the end of the line" (line-wise marks).

static linenr_t last_line(void) { return current_buffer->line_store.line_count; }

pos_rec *pos_from_value(tv_rec *tv, int line_mode, int *fnum)
{
    static pos_rec pos;
    if (tv->type == TV_LIST) {
        list_rec *l = tv->vval.list;
        if (l == nullptr)
            return nullptr;
        int error = 0;
        pos.lnum = list_number_at(l, 0, &error);
        if (error || pos.lnum <= 0 || pos.lnum > last_line())
            return nullptr;
        int32_t col = list_number_at(l, 1, &error);
        if (error)
            return nullptr;
        int32_t len = static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(ml_get_in_curbuf(pos.lnum))));
        if (col == 0 || col > len + 1 || col == INT32_MIN)
            return nullptr;
        pos.col = col - 1;
        error = 0;
        pos.coladd = list_number_at(l, 2, &error);
        if (error)
            pos.coladd = 0;
        return &pos;
    }
    const char_u *name = get_tv_string_or_null(tv);
    if (name == nullptr)
        return nullptr;
    if (name[0] == '.' && name[1] == 0)
        return &current_window->cursor;
    if (name[0] == '\'') {
        pos_rec *mp = mark_get_pos(name[1], 0, fnum);
        if (mp == nullptr || mp == mark_jumped || mp->lnum <= 0)
            return nullptr;
        pos = *mp;
        pos.coladd = 0;
        return &pos;
    }
    pos.coladd = 0;
    if (name[0] == 'w' && line_mode) {
        pos.col = 0;
        if (name[1] == '0') {
            view_scroll_to_cursor();
            pos.lnum = current_window->topline;
            return &pos;
        }
        if (name[1] == '$') {
            view_ensure_botline();
            pos.lnum = current_window->bottom_line - 1;
            return &pos;
        }
        return nullptr;
    }
    if (name[0] == '$') {
        if (line_mode) {
            pos.lnum = last_line();
            pos.col = 0;
        } else {
            pos.lnum = current_window->cursor.lnum;
            pos.col = static_cast<colnr_t>(std::strlen(reinterpret_cast<const char *>(ml_get_cursor_line())));
        }
        return &pos;
    }
    return nullptr;
}

// A List [bufnum,] lnum, col, off (4 items when fnum is given, else 3)
// into *pos; the column stays counted from 1. 0 when it is no such List.
static int pos_from_list(tv_rec *tv, pos_rec *pos, int *fnum)
{
    if (tv->type != TV_LIST || tv->vval.list == nullptr || tv->vval.list->length != (fnum != nullptr ? 4 : 3))
        return 0;
    list_rec *l = tv->vval.list;
    int i = 0;
    int error = 0;
    if (fnum != nullptr) {
        *fnum = list_number_at(l, i++, &error);
        if (error || *fnum < 0)
            return 0;
        if (*fnum == 0)
            *fnum = current_buffer->number;
    }
    int32_t n[3];
    for (int32_t &v : n) {
        v = list_number_at(l, i++, &error);
        if (error || v < 0)
            return 0;
    }
    pos->lnum = n[0];
    pos->col = n[1];
    pos->coladd = n[2];
    return 1;
}

void f_line(tv_rec *argvars, tv_rec *rettv)
{
    int fnum = 0;
    pos_rec *pos = pos_from_value(&argvars[0], 1, &fnum);
    rettv->vval.number = pos != nullptr ? pos->lnum : 0;
}

void f_col(tv_rec *argvars, tv_rec *rettv)
{
    int fnum = current_buffer->number;
    pos_rec *pos = pos_from_value(&argvars[0], 0, &fnum);
    int32_t col = 0;
    if (pos != nullptr && fnum == current_buffer->number) {
        if (pos->col == MAXCOL) {
            col = pos->lnum > last_line()
                      ? SCRIPT_EOL_COL
                      : static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(ml_get_in_curbuf(pos->lnum)))) + 1;
        } else {
            col = pos->col + 1;
            if (virtedit_in_effect() && pos == &current_window->cursor && pos->coladd > 0) {
                // past the end of the line in virtual editing
                int start, end;
                pos_virtual_cols(current_window, pos, &start, nullptr, &end);
                const char_u *line = ml_get_cursor_line();
                if (pos->coladd >= end - start + 1 && line[pos->col] != 0 && line[pos->col + 1] == 0)
                    ++col;
            }
        }
    }
    rettv->vval.number = col;
}

void f_virtcol(tv_rec *argvars, tv_rec *rettv)
{
    int fnum = current_buffer->number;
    pos_rec *pos = pos_from_value(&argvars[0], 0, &fnum);
    int32_t vcol = 0;
    if (pos != nullptr && pos->lnum <= last_line() && fnum == current_buffer->number) {
        pos_rec p = *pos;
        if (p.col == MAXCOL)
            p.col = static_cast<colnr_t>(std::strlen(reinterpret_cast<const char *>(ml_get_in_curbuf(p.lnum))));
        int end;
        pos_virtual_cols_ve(current_window, &p, nullptr, nullptr, &end);
        vcol = end + 1;
    }
    rettv->vval.number = vcol;
}

// Redraws the old and new cursor line at once when 'conceallevel' hides text.
static void redraw_concealed_cursor_lines(linenr_t old_lnum)
{
    if (current_window->options.p_conceallevel != 0 && old_lnum != current_window->cursor.lnum) {
        screen_redraw_line_now(old_lnum, current_window);
        screen_redraw_line_now(current_window->cursor.lnum, current_window);
    }
}

// cursor(lnum, col [, off]) or cursor([lnum, col, off]).
void f_cursor(tv_rec *argvars, tv_rec *)
{
    int32_t line, col, coladd = 0;
    if (argvars[1].type == TV_UNKNOWN) {
        pos_rec pos;
        if (!pos_from_list(&argvars[0], &pos, nullptr))
            return;
        line = pos.lnum;
        col = pos.col;
        coladd = pos.coladd;
    } else {
        line = get_tv_line_number(&argvars[0]);
        col = get_tv_number(&argvars[1], nullptr);
        if (argvars[2].type != TV_UNKNOWN)
            coladd = get_tv_number(&argvars[2], nullptr);
    }
    if (line < 0 || col < 0 || coladd < 0)
        return;
    linenr_t old_lnum = current_window->cursor.lnum;
    if (line > 0)
        current_window->cursor.lnum = line;
    if (col > 0)
        current_window->cursor.col = col - 1;
    current_window->cursor.coladd = coladd;
    cursor_clamp();
    current_window->wanted_col_stale = 1;
    redraw_concealed_cursor_lines(old_lnum);
}

// getpos(expr): [bufnum, lnum, col, off].
void f_getpos(tv_rec *argvars, tv_rec *rettv)
{
    if (!list_create_in_value(rettv))
        return;
    list_rec *l = rettv->vval.list;
    int fnum = -1;
    pos_rec *pos = pos_from_value(&argvars[0], 1, &fnum);
    list_add_number(l, fnum != -1 ? fnum : 0);
    list_add_number(l, pos != nullptr ? pos->lnum : 0);
    list_add_number(l, pos == nullptr ? 0 : pos->col == MAXCOL ? SCRIPT_EOL_COL + 1 : pos->col + 1);
    list_add_number(l, pos != nullptr ? pos->coladd : 0);
}

// setpos(expr, list): the cursor (".") or a mark ("'x").
void f_setpos(tv_rec *argvars, tv_rec *)
{
    const char_u *name = get_tv_string_or_null(&argvars[0]);
    if (name == nullptr)
        return;
    pos_rec pos;
    int fnum;
    if (pos_from_list(&argvars[1], &pos, &fnum)) {
        --pos.col;
        if (pos.col == SCRIPT_EOL_COL)
            pos.col = MAXCOL;
        if (name[0] == '.' && name[1] == 0) {
            if (fnum == current_buffer->number) {
                current_window->cursor = pos;
                cursor_clamp();
                return;
            }
        } else if (name[0] == '\'' && name[1] != 0 && name[2] == 0) {
            if (mark_set_by_name(name[1], fnum, &pos) == OK)
                return;
        }
    }
    emsg_show("E474: Invalid argument");
}

// ---- Getting and setting lines ----

// Lines start..end of buf into rettv: a String (just start) or a List.
static void buf_lines_to_value(buffer_rec *buf, linenr_t start, linenr_t end, int as_list, tv_rec *rettv)
{
    if (as_list) {
        if (!list_create_in_value(rettv))
            return;
    } else {
        rettv->vval.number = 0;
    }
    if (buf == nullptr || buf->line_store.block_file == nullptr || start < 0)
        return;
    linenr_t count = buf->line_store.line_count;
    if (!as_list) {
        rettv->type = TV_STRING;
        rettv->vval.string = start >= 1 && start <= count ? str_dup(ml_get(buf, start, 0)) : nullptr;
        return;
    }
    if (end < start)
        return;
    if (start < 1)
        start = 1;
    if (end > count)
        end = count;
    for (linenr_t lnum = start; lnum <= end; ++lnum)
        if (!list_add_string(rettv->vval.list, ml_get(buf, lnum, 0), -1))
            break;
}

void f_getline(tv_rec *argvars, tv_rec *rettv)
{
    linenr_t lnum = get_tv_line_number(&argvars[0]);
    if (argvars[1].type == TV_UNKNOWN) {
        if (lnum >= 0)
            buf_lines_to_value(current_buffer, lnum, lnum, 0, rettv);
        return;
    }
    buf_lines_to_value(current_buffer, lnum, get_tv_line_number(&argvars[1]), 1, rettv);
}

void f_getbufline(tv_rec *argvars, tv_rec *rettv)
{
    get_tv_number(&argvars[0], nullptr);
    ++msg_state.emsg_suppress_count;
    buffer_rec *buf = buf_from_value(&argvars[0]);
    --msg_state.emsg_suppress_count;
    linenr_t start = buf != nullptr ? get_tv_line_number_in_buffer(&argvars[1], buf) : 0;
    linenr_t end = argvars[2].type == TV_UNKNOWN ? start
                   : buf != nullptr             ? get_tv_line_number_in_buffer(&argvars[2], buf)
                                                : 0;
    buf_lines_to_value(buf, start, end, 1, rettv);
}

// setline() and append() refuse while the text may not change.
static int text_change_refused(void)
{
    if (!text_edit_is_locked())
        return 0;
    text_edit_lock_report();
    return 1;
}

// The next text of a text-or-List argument: the argument itself (the
// caller takes only one), or the List item at *li, moving on; NULL after
// the last item.
static tv_rec *next_text_value(tv_rec *arg, list_item_rec **li)
{
    if (arg->type != TV_LIST)
        return arg;
    if (*li == nullptr)
        return nullptr;
    tv_rec *tv = &(*li)->value;
    *li = (*li)->next;
    return tv;
}

// setline(lnum, text or list): replaces lines, appending after the last.
void f_setline(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = 1;
    if (text_change_refused())
        return;
    linenr_t lnum = get_tv_line_number(&argvars[0]);
    linenr_t old_count = last_line();
    list_item_rec *li = nullptr;
    if (argvars[1].type == TV_LIST) {
        if (argvars[1].vval.list == nullptr) {
            rettv->vval.number = 0;
            return;
        }
        li = argvars[1].vval.list->first;
        if (li == nullptr)
            rettv->vval.number = 0;
    }
    linenr_t appended = 0;
    for (;; ++lnum) {
        tv_rec *tv = next_text_value(&argvars[1], &li);
        if (tv == nullptr)
            break;
        rettv->vval.number = 1;
        char_u buf[NUMBUFLEN];
        const char_u *text = get_tv_string_buf(tv, buf);
        if (text == nullptr || lnum < 1 || lnum > last_line() + 1)
            break;
        if (lnum <= last_line()) {
            if (u_save_line_replace(lnum) != OK)
                break;
            ml_set_line(lnum, const_cast<char_u *>(text), 1);
            chg_line_bytes(lnum, 0);
            if (lnum == current_window->cursor.lnum)
                cursor_clamp_col();
        } else {
            if (appended == 0 && u_save_range(lnum - 1, lnum) != OK)
                break;
            if (ml_insert_line(lnum - 1, const_cast<char_u *>(text), 0, 0) != OK)
                break;
            ++appended;
        }
        rettv->vval.number = 0;
        if (argvars[1].type != TV_LIST)
            break;
    }
    if (appended > 0)
        chg_lines_appended_marks(old_count, appended);
}

// append(lnum, text or list): new lines after lnum.
void f_append(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = 1;
    if (text_change_refused())
        return;
    linenr_t lnum = get_tv_line_number(&argvars[0]);
    if (lnum < 0 || lnum > last_line() || u_save_range(lnum, lnum + 1) != OK)
        return;
    list_item_rec *li = nullptr;
    if (argvars[1].type == TV_LIST) {
        if (argvars[1].vval.list == nullptr)
            return;
        li = argvars[1].vval.list->first;
    }
    rettv->vval.number = 0;
    linenr_t added = 0;
    for (;;) {
        tv_rec *tv = next_text_value(&argvars[1], &li);
        if (tv == nullptr)
            break;
        char_u buf[NUMBUFLEN];
        const char_u *text = get_tv_string_buf(tv, buf);
        if (text == nullptr) {
            rettv->vval.number = 1;
            break;
        }
        if (ml_insert_line(lnum + added, const_cast<char_u *>(text), 0, 0) != OK) {
            rettv->vval.number = 1;
            break;
        }
        ++added;
        if (argvars[1].type != TV_LIST)
            break;
    }
    chg_lines_appended_marks(lnum, added);
    if (current_window->cursor.lnum > lnum)
        current_window->cursor.lnum += added;
}

// ---- Indents, blank lines and byte offsets ----

void f_indent(tv_rec *argvars, tv_rec *rettv)
{
    linenr_t lnum = line_in_buffer(&argvars[0]);
    rettv->vval.number = lnum != 0 ? indent_of_line(lnum) : -1;
}

// The indent an indenter computes for the line, with the cursor there.
static int32_t indent_computed(tv_rec *arg, int (*compute)(void))
{
    linenr_t lnum = line_in_buffer(arg);
    if (lnum == 0)
        return -1;
    pos_rec saved = current_window->cursor;
    current_window->cursor.lnum = lnum;
    int32_t n = compute();
    current_window->cursor = saved;
    return n;
}

void f_cindent(tv_rec *argvars, tv_rec *rettv) { rettv->vval.number = indent_computed(&argvars[0], cin_compute_indent); }
void f_lispindent(tv_rec *argvars, tv_rec *rettv) { rettv->vval.number = indent_computed(&argvars[0], lisp_compute_indent); }

static int line_has_text(linenr_t lnum) { return *skip_space_tab(ml_get_in_curbuf(lnum)) != 0; }

void f_nextnonblank(tv_rec *argvars, tv_rec *rettv)
{
    linenr_t lnum = line_in_buffer(&argvars[0]);
    while (lnum != 0 && lnum <= last_line() && !line_has_text(lnum))
        ++lnum;
    rettv->vval.number = lnum > last_line() ? 0 : lnum;
}

void f_prevnonblank(tv_rec *argvars, tv_rec *rettv)
{
    linenr_t lnum = line_in_buffer(&argvars[0]);
    while (lnum >= 1 && !line_has_text(lnum))
        --lnum;
    rettv->vval.number = lnum;
}

void f_line2byte(tv_rec *argvars, tv_rec *rettv)
{
    linenr_t lnum = get_tv_line_number(&argvars[0]);
    int32_t off = -1;
    if (lnum >= 1 && lnum <= last_line() + 1)
        off = ml_line_byte_offset(current_buffer, lnum, nullptr);
    rettv->vval.number = off >= 0 ? off + 1 : -1;
}

void f_byte2line(tv_rec *argvars, tv_rec *rettv)
{
    int32_t off = get_tv_number_or_zero(&argvars[0]);
    if (off < 1) {
        rettv->vval.number = -1;
        return;
    }
    --off;
    rettv->vval.number = ml_line_byte_offset(current_buffer, 0, &off);
}

// ---- Diff state and changes ----

void f_diff_filler(tv_rec *argvars, tv_rec *rettv)
{
    // (the filler lines the differences give, also those a window on an
    // empty buffer does not show)
    int n = (diff_state.diff_flags & DIFF_FILLER) && current_window->options.p_diff
                ? diff_line_kind(get_tv_line_number(&argvars[0]), current_window)
                : 0;
    rettv->vval.number = n > 0 ? n : 0;
}

// Highlight occasions of diff_hlID().
constexpr int HLF_DIFF_ADD = 21;
constexpr int HLF_DIFF_CHANGE = 22;
constexpr int HLF_DIFF_TEXT = 24;

// diff_hlID(lnum, col): the diff highlighting at the position. The class
// of a line is kept for the next call on the same line and change.
void f_diff_hlID(tv_rec *argvars, tv_rec *rettv)
{
    static linenr_t prev_lnum;
    static int prev_fnum;
    static int64_t prev_tick;
    static int hl_class;
    static int change_start, change_end;
    linenr_t lnum = get_tv_line_number(&argvars[0]);
    if (lnum < 0)
        lnum = 0;
    if (lnum != prev_lnum || current_buffer->number != prev_fnum || current_buffer->changedtick != prev_tick) {
        int kind = diff_line_kind(lnum, current_window);
        hl_class = 0;
        if (kind == -1) {
            change_start = INT32_MAX;
            change_end = -1;
            hl_class = diff_changed_columns(lnum, current_window, &change_start, &change_end) ? HLF_DIFF_ADD
                                                                                             : HLF_DIFF_CHANGE;
        } else if (kind == -2) {
            hl_class = HLF_DIFF_ADD;
        }
        prev_lnum = lnum;
        prev_fnum = current_buffer->number;
        prev_tick = current_buffer->changedtick;
    }
    int hl = hl_class;
    if (hl == HLF_DIFF_CHANGE || hl == HLF_DIFF_TEXT) {
        int col = get_tv_number_or_zero(&argvars[1]) - 1;
        hl = col >= change_start && col <= change_end ? HLF_DIFF_TEXT : HLF_DIFF_CHANGE;
    }
    rettv->vval.number = hl;
}

void f_changenr(tv_rec *, tv_rec *rettv) { rettv->vval.number = current_buffer->undo_seq_current; }
