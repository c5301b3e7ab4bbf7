// Yank copies a range into a register; put inserts a register's text before
// or after the cursor, count times, character-wise, line-wise or as a block.
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/keys.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "editing/register.h"
#include "editing/reindent.h"
#include "editing/typeahead.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

static window_rec *cw(void) { return current_window; }
static size_t ulen(const char_u *s) { return std::strlen(reinterpret_cast<const char *>(s)); }

// A new string of lead spaces, len bytes of text and tail spaces; NULL
// when no line can be that long (E340), memory ran out or CTRL-C stopped
// the padding (a count of cells past a line's end can make it gigabytes).
static char_u *padded_copy(int lead, const char_u *text, size_t len, int tail)
{
    size_t size = static_cast<size_t>(lead) + len + static_cast<size_t>(tail);
    auto *s = static_cast<char_u *>(mem_alloc_line(size + 1));
    if (s == nullptr)
        return nullptr;
    // (the copied text counts towards the poll too: a yank of many lines
    // polls as it goes)
    int ok = mem_fill_polled(s, ' ', static_cast<size_t>(lead));
    if (ok) {
        std::memcpy(s + lead, text, len);
        ok = !break_check_bytes(len + 1) && mem_fill_polled(s + lead + len, ' ', static_cast<size_t>(tail));
    }
    if (!ok) {
        mem_free(s);
        return nullptr;
    }
    s[size] = 0;
    return s;
}

// The characters of one line of a characterwise yank: from the start
// column on the first line, up to the end column on the last, with the
// cells of a split wide character or Tab as spaces under virtual editing.
static char_u *yank_char_piece(oparg_rec *oap, linenr_t lnum, char_u *line)
{
    size_t len = ulen(line);
    size_t from = lnum == oap->start.lnum ? oap->start.col : 0;
    size_t to = len;
    int lead = 0, tail = 0, one_char = 0;
    int inclusive = oap->inclusive;
    if (normal_state.op_virtual_edit && lnum == oap->start.lnum && oap->start.coladd > 0) {
        int cs, ce;
        pos_virtual_cols(cw(), &oap->start, &cs, nullptr, &ce);
        if (ce != cs) {
            // part of a wide character: its cells right of the offset
            lead = ce - cs + 1 - oap->start.coladd;
            ++from;
        }
    }
    if (lnum == oap->end.lnum) {
        to = oap->end.col;
        if (normal_state.op_virtual_edit) {
            int cs, ce;
            pos_virtual_cols(cw(), &oap->end, &cs, nullptr, &ce);
            if (line[to] == 0 || cs + oap->end.coladd < ce) {
                if (oap->start.lnum == oap->end.lnum && oap->start.col == oap->end.col) {
                    one_char = 1;
                    lead = oap->end.coladd - oap->start.coladd + inclusive;
                } else {
                    tail = oap->end.coladd + inclusive;
                    inclusive = 0;
                }
            }
        }
        if (inclusive && line[to] != 0)
            ++to;
    }
    if (from > len)
        from = len;
    if (to > len)
        to = len;
    if (lead < 0)
        lead = 0;
    return padded_copy(lead, line + from, !one_char && to > from ? to - from : 0, tail);
}

// Copies the count lines of the range into reg, as whole lines, block
// pieces or characters by type. FALSE when memory ran out or CTRL-C came
// (reg emptied).
static int yank_copy_lines(oparg_rec *oap, register_rec *reg, int type, int32_t count)
{
    linenr_t lnum = oap->start.lnum;
    for (int32_t i = 0; i < count; ++i, ++lnum) {
        char_u *line = ml_get_in_curbuf(lnum);
        char_u *copy = nullptr;
        if (type == REG_LINEWISE) {
            copy = str_dup(line);
            if (copy != nullptr && break_check_bytes(ulen(copy) + 1)) {
                mem_free(copy);
                copy = nullptr;
            }
        } else if (type == REG_BLOCKWISE) {
            block_line_rec bd;
            std::memset(&bd, 0, sizeof bd);
            block_line_prepare(oap, &bd, lnum, 0);
            copy = padded_copy(bd.lead_pad, bd.text_start != nullptr ? bd.text_start : line, bd.text_len,
                               bd.tail_pad);
        } else {
            copy = yank_char_piece(oap, lnum, line);
        }
        if (copy == nullptr) {
            reg->line_count = i;
            reg_free_lines(reg);
            return 0;
        }
        reg->lines[i] = copy;
    }
    return 1;
}

// Appending to a register: the yanked lines follow its lines, the first
// joined to its last one when both are characterwise (unless 'cpoptions'
// has ">"). FALSE when memory ran out.
static int yank_append_to(register_rec *target, register_rec *temp)
{
    int joined_char = temp->type == REG_LINEWISE ? 0 : target->type == REG_CHARWISE
        && !(opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), '>') != nullptr);
    if (temp->type == REG_LINEWISE)
        target->type = REG_LINEWISE;
    int32_t total = target->line_count + temp->line_count - (joined_char ? 1 : 0);
    auto **lines = static_cast<char_u **>(lalloc_zeroed(mem_size_mul(static_cast<size_t>(total + 1), sizeof(char_u *)), 1));
    if (lines == nullptr) {
        reg_free_lines(temp);
        return 0;
    }
    int32_t n = 0;
    for (int32_t i = 0; i < target->line_count; ++i)
        lines[n++] = target->lines[i];
    int32_t from = 0;
    if (joined_char) {
        size_t a = ulen(lines[n - 1]), b = ulen(temp->lines[0]);
        auto *s = static_cast<char_u *>(mem_alloc((uint32_t)(a + b + 1)));
        if (s == nullptr) {
            mem_free(lines);
            reg_free_lines(temp);
            return 0;
        }
        std::memcpy(s, lines[n - 1], a);
        std::memcpy(s + a, temp->lines[0], b + 1);
        mem_free(lines[n - 1]);
        mem_free(temp->lines[0]);
        lines[n - 1] = s;
        from = 1;
    }
    for (int32_t i = from; i < temp->line_count; ++i)
        lines[n++] = temp->lines[i];
    mem_free(temp->lines);
    mem_free(target->lines);
    target->lines = lines;
    target->line_count = n;
    return 1;
}

// After a yank: the message, the '[ and '] marks and the clipboard.
static void yank_finish(oparg_rec *oap, register_rec *target, int type, int32_t count, int for_deletion,
                        int show_message)
{
    target->secret |= static_cast<int8_t>(buf_any_encrypted_loaded());
    if (show_message) {
        int32_t shown = type == REG_CHARWISE && count == 1 ? 0 : count;
        if (shown > opt_global.p_report) {
            if (shown == 1)
                msg_show(type == REG_BLOCKWISE ? "block of 1 line yanked" : "1 line yanked");
            else
                msg_show_fmt(type == REG_BLOCKWISE ? "block of %ld lines yanked" : "%ld lines yanked", (long)shown);
        }
    }

    current_buffer->changed_start_mark = oap->start;
    current_buffer->changed_end_mark = oap->end;
    if (type == REG_LINEWISE) {
        current_buffer->changed_start_mark.col = 0;
        current_buffer->changed_end_mark.col = MAXCOL;
    }
    // with "unnamed" in 'clipboard' a yank of no register also goes to *
    if (!for_deletion && oap->reg_name == 0 && opt_derived.clip_use_unnamed) {
        clipreg_copy_from(target);
        register_rec *cur = register_state.reg_current;
        reg_select('*', 0);
        clipreg_sync_out();
        register_state.reg_current = cur;
    } else {
        clipreg_sync_out();
    }
}

int op_yank_range(oparg_rec *oap, int for_deletion, int show_message)
{
    int name = oap->reg_name;
    if (name != 0 && !reg_name_is_valid(name, 1)) {
        bell_flush_typeahead();
        return 0;
    }
    if (name == '_')
        return 1;
    if (!for_deletion)
        reg_select(reg_clipboard_refresh(name), 1);

    register_rec *target = register_state.reg_current;
    register_rec temp = {};
    int appending = register_state.reg_append && target->lines != nullptr;
    register_rec *reg = appending ? &temp : target;
    if (!appending)
        reg_free_lines(target);

    int type = oap->motion_kind == 1 ? REG_LINEWISE : REG_CHARWISE;
    int32_t count = oap->line_count;
    if (type == REG_CHARWISE && oap->start.col == 0 && oap->end.col == 0 && !oap->inclusive && !oap->block_mode
        && (!oap->on_visual || (opt_global.p_sel != nullptr && opt_global.p_sel[0] == 'o')) && count > 1) {
        type = REG_LINEWISE;
        --count;
    }
    reg->lines = static_cast<char_u **>(lalloc_zeroed(mem_size_mul(static_cast<size_t>(count + 1), sizeof(char_u *)), 1));
    if (reg->lines == nullptr) {
        register_state.reg_current = target;
        return 0;
    }
    reg->line_count = count;
    reg->block_width = 0;
    if (oap->block_mode) {
        type = REG_BLOCKWISE;
        int w = oap->block_end_vcol - oap->block_start_vcol;
        if (cw()->wanted_col == MAXCOL && w > 0)
            --w;
        reg->block_width = w;
    }
    reg->type = (uint8_t)type;

    if (!yank_copy_lines(oap, reg, type, count)) {
        if (appending)
            register_state.reg_current = target;
        return 0;
    }
    if (appending && !yank_append_to(target, &temp))
        return 0;
    yank_finish(oap, target, type, count, for_deletion, show_message);
    return 1;
}

void cursor_fix_line_end(void)
{
    window_rec *wp = cw();
    if (wp->cursor.col > 0 && char_under_cursor() == 0
        && (opt_global.p_ve == nullptr || std::strstr(reinterpret_cast<char *>(opt_global.p_ve), "onemore") == nullptr)
        && normal_state.insert_restart_cmd == 0 && !(typeahead_state.editor_mode & MODE_INSERT)) {
        --wp->cursor.col;
        if (opt_global.p_ve != nullptr && std::strstr(reinterpret_cast<char *>(opt_global.p_ve), "all") != nullptr) {
            int s, e;
            pos_virtual_cols(wp, &wp->cursor, &s, nullptr, &e);
            wp->cursor.coladd = (colnr_t)(e - s + 1);
        }
    }
}

// Moves the cursor to a screen column, padding the line and splitting a
// Tab as virtual editing "all" would.
static void force_to_vcol(int vcol)
{
    uint16_t saved = opt_derived.virtualedit_flags;
    opt_derived.virtualedit_flags = VE_ALL;
    if (u_save_cursor_line())
        cursor_to_vcol_padded(vcol);
    opt_derived.virtualedit_flags = saved;
}

// Lines starting with '#' keep column 0 when ]p fixes the indent.
static int preproc_stays_in_column_0(void)
{
    buffer_rec *b = current_buffer;
    if (b->p_smartindent && !b->p_cindent)
        return 1;
    return b->p_cindent && reindent_key_matches('#', ' ', 1);
}

// Puts the lines of a block register into the lines at the cursor.
static void put_block(register_rec *r, int dir, int flags, int32_t count)
{
    window_rec *wp = cw();
    int ts_col;
    char_u *line = ml_get_cursor_line();
    int s, e;
    pos_virtual_cols(wp, &wp->cursor, &s, nullptr, &e);
    int c = line[wp->cursor.col];
    int ve_all = (opt_derived.virtualedit_flags & VE_ALL) != 0;
    if (dir > 0 && c != 0) {
        // after the character; with virtual editing everywhere, after its
        // first cell, the offset counting from there (a Tab stays under
        // the cursor: the block goes inside it)
        if (ve_all) {
            ts_col = s + 1;
            if (c != '\t')
                ++wp->cursor.col;
        } else {
            ts_col = e + 1;
            ++wp->cursor.col;
        }
    } else {
        ts_col = s;
    }
    ts_col += wp->cursor.coladd;
    if (ve_all && wp->cursor.coladd > 0) {
        if (dir > 0 && c == 0)
            ++ts_col;   // past the end "p" puts one cell after "P"
        else if (dir < 0 && c != 0)
            ++wp->cursor.col;
        if (c == '\t') {
            if (dir < 0 && wp->cursor.col > 0)
                --wp->cursor.col;
            else if (dir > 0 && ts_col == e + 1)
                ++wp->cursor.col;
        }
    }
    wp->cursor.coladd = 0;

    linenr_t first = wp->cursor.lnum;
    linenr_t appended = 0;
    colnr_t first_col = wp->cursor.col;
    colnr_t end_col = 0;
    int first_lead = 0;
    for (int32_t i = 0; i < r->line_count; ++i) {
        linenr_t lnum = first + i;
        if (lnum > current_buffer->line_store.line_count) {
            if (!ml_insert_line(lnum - 1, reinterpret_cast<char_u *>(const_cast<char *>("")), 1, 0))
                break;
            ++appended;
        }
        line = ml_get_in_curbuf(lnum);
        // walk to the start column
        int vcol = 0, cells = 0;
        size_t col = 0;
        while (vcol < ts_col && line[col] != 0) {
            cells = char_tab_cells(vcol, line + col);
            vcol += cells;
            ++col;
        }
        int lead = 0, tail = 0;
        int is_short = vcol < ts_col || (vcol == ts_col && line[col] == 0);
        int replace_char = 0;
        if (vcol < ts_col) {
            lead = ts_col - vcol;
        } else if (vcol > ts_col) {
            // a character straddles the column: the text goes before it,
            // after the cells of it that lie left of the column; a Tab is
            // split into spaces, any other character is kept whole after
            // the text
            tail = vcol - ts_col;
            lead = cells - tail;
            --col;
            if (line[col] == '\t')
                replace_char = 1;
            else
                tail = 0;
        }
        int reg_cells = str_cells(r->lines[i]);
        int64_t fill = static_cast<int64_t>(r->block_width) + 1 - reg_cells;
        if (fill < 0)
            fill = 0;
        size_t ylen = ulen(r->lines[i]);
        size_t len = ulen(line);
        uint64_t total = len + lead + tail + (uint64_t)(ylen + fill) * (uint64_t)count + 1;
        // a size past 32 bits is refused as too long, never cut
        auto *n = static_cast<char_u *>(mem_alloc_line(total));
        if (n == nullptr)
            break;
        // the copies (the register line and its fill, count times) are
        // made in pieces that poll for CTRL-C; the line is fetched again
        // after them (the polls may have drawn the screen)
        char_u *d = n + col + lead;
        std::memcpy(d, r->lines[i], ylen);
        size_t unit = ylen + static_cast<size_t>(fill);
        if (!mem_fill_polled(d + ylen, ' ', static_cast<size_t>(fill))
            || !mem_repeat_polled(d, unit, static_cast<size_t>(count))) {
            mem_free(n);
            break;
        }
        d += unit * static_cast<size_t>(count);
        if (is_short)
            d -= fill;   // no fill after the last copy
        line = ml_get_in_curbuf(lnum);
        std::memcpy(n, line, col);
        std::memset(n + col, ' ', lead);
        std::memset(d, ' ', tail);
        d += tail;
        size_t rest = col + replace_char;
        std::memcpy(d, line + rest, len - rest + 1);
        end_col = (colnr_t)((d - n) - tail - 1);
        if (i == 0)
            first_lead = lead;
        ml_set_line(lnum, n, 0);
    }
    linenr_t last = first + r->line_count - 1;
    if (last > current_buffer->line_store.line_count)
        last = current_buffer->line_store.line_count;
    chg_lines_range(first, 0, last + 1 - appended, appended);
    if (appended > 0)
        chg_lines_appended_marks(last - appended, appended);
    wp->cursor.col = (colnr_t)(first_col + first_lead);
    current_buffer->changed_start_mark = {first, wp->cursor.col, 0};
    current_buffer->changed_end_mark = {last, end_col, 0};
    if (flags & PUT_CURSEND) {
        wp->cursor.lnum = last;
        wp->cursor.col = (colnr_t)(end_col + 1);
    } else {
        wp->cursor.lnum = first;
    }
}

// The state the steps of a put share.
struct put_rec {
    int name, dir, flags;
    int32_t count;
    int orig_indent;           // the cursor line's indent for ]p
    register_rec view;         // the text put: a register or its stand-in
    register_rec expr_view;    // the lines of an expression register value
    char_u *special;           // the text of a read-only register
    int special_alloc;
    char_u *one_line[1];
    linenr_t lnum;             // the line put at (after for lines)
    colnr_t col;               // the column put at
    linenr_t old_count;        // the buffer's line count before
};

// "." puts the last inserted text by typing it again, after or before the
// cursor.
static void put_last_insert(int dir, int flags, int32_t count)
{
    char_u *text = insert_last_text_copy();
    if (text == nullptr) {
        emsg_show("E29: No inserted text yet");
        return;
    }
    if (count != 1)
        stuffbuf_add_number(count);
    stuffbuf_add_key(dir > 0 ? 'a' : 'i');
    stuffbuf_add_string(text);
    stuffbuf_add_key(KEY_ESC);
    if ((flags & PUT_CURSEND) && char_under_cursor() != 0)
        stuffbuf_add_key('l');
    mem_free(text);
}

// The text to put: a read-only or expression register's value as lines,
// else the register itself. FALSE when there is nothing to put.
static int put_take_register(put_rec *st)
{
    if (reg_special_contents(st->name, 0, &st->special_alloc, &st->special)) {
        if (st->special == nullptr)
            return 0;
        if (st->name == '=') {
            // the value is cut at line breaks; line-wise when it ends in one
            int32_t len = (int32_t)ulen(st->special);
            reg_fill_from_text(len > 0 && st->special[len - 1] == '\n' ? REG_LINEWISE : REG_CHARWISE, 0, len,
                               st->special, &st->expr_view);
            st->view = st->expr_view;
        } else {
            st->one_line[0] = st->special;
            st->view.lines = st->one_line;
            st->view.line_count = 1;
            st->view.type = REG_CHARWISE;
        }
    } else {
        reg_select(st->name, 0);
        st->view = *register_state.reg_current;
    }
    return 1;
}

// Lines put into the middle of a line split it first; lines put after a
// Visual area go below its end. FALSE when the split failed.
static int put_line_position(put_rec *st)
{
    window_rec *wp = cw();
    buffer_rec *buf = current_buffer;
    if (st->flags & PUT_LINE_SPLIT) {
        char_u *line = ml_get_cursor_line();
        if (!u_save_cursor_line())
            return 0;
        char_u *rest = str_dup(line + wp->cursor.col);
        if (rest == nullptr || !ml_insert_line(wp->cursor.lnum, rest, 0, 0)) {
            mem_free(rest);
            return 0;
        }
        mem_free(rest);
        line_truncate_at_cursor(0);
        chg_lines_appended_marks(wp->cursor.lnum, 1);
        st->dir = 1;
    }
    if (st->flags & PUT_LINE_FORWARD) {
        wp->cursor = buf->last_visual.end.lnum > buf->last_visual.start.lnum
                         || (buf->last_visual.end.lnum == buf->last_visual.start.lnum
                             && buf->last_visual.end.col >= buf->last_visual.start.col)
                     ? buf->last_visual.end
                     : buf->last_visual.start;
        st->dir = 1;
    }
    buf->changed_start_mark = wp->cursor;
    buf->changed_end_mark = wp->cursor;
    return 1;
}

// With 'virtualedit' "all" the put lands on real text: a Tab is split,
// virtual space padded. FALSE when CTRL-C stopped the padding.
static int put_make_real_text(put_rec *st)
{
    window_rec *wp = cw();
    colnr_t vcol = cursor_vcol();
    if (char_under_cursor() == '\t') {
        if (st->dir > 0 ? wp->cursor.coladd < current_buffer->p_tabstop - 1 : wp->cursor.coladd > 0)
            force_to_vcol((int)vcol);
        else
            wp->cursor.coladd = 0;
    } else if (wp->cursor.coladd > 0 || char_under_cursor() == 0) {
        force_to_vcol((int)vcol + (st->dir > 0));
    }
    return !interrupt_flag;
}

// Saves the lines the put changes for undo and finds where the text goes;
// FALSE when the undo save failed.
static int put_prepare_target(put_rec *st)
{
    window_rec *wp = cw();
    buffer_rec *buf = current_buffer;
    st->lnum = wp->cursor.lnum;
    st->col = wp->cursor.col;
    st->old_count = buf->line_store.line_count;
    if (st->view.type == REG_LINEWISE) {
        // A closed fold is one line: lines go below its last line or
        // above its first.
        linenr_t fold_first, fold_last;
        if (fold_closed_at(st->lnum, &fold_first, &fold_last))
            st->lnum = st->dir > 0 ? fold_last : fold_first;
        linenr_t at = st->dir > 0 ? st->lnum : st->lnum - 1;
        if (!u_save_range(at, at + 1))
            return 0;
        st->lnum = at;   // lines are appended after this line
        wp->cursor.lnum = st->dir > 0 ? at : at + 1;
        buf->changed_start_mark.lnum = wp->cursor.lnum;
    } else if (!u_save_cursor_line()) {
        return 0;
    }

    if (st->view.type == REG_CHARWISE) {
        char_u *line = ml_get_cursor_line();
        if (st->dir > 0 && line[st->col] != 0) {
            ++st->col;
            if (*line != 0) {
                ++wp->cursor.col;
                ++buf->changed_end_mark.col;
            }
        }
        buf->changed_start_mark = wp->cursor;
        buf->changed_start_mark.col = st->col;
    }
    return 1;
}

// One line of characters put count times into the cursor line.
static void put_chars_in_line(put_rec *st)
{
    window_rec *wp = cw();
    buffer_rec *buf = current_buffer;
    colnr_t col = st->col;
    int32_t count = st->count;
    char_u *line = ml_get_cursor_line();
    size_t ylen = ulen(st->view.lines[0]);
    size_t len = ulen(line);
    if (ylen == 0)
        return;
    if ((uint64_t)ylen * (uint64_t)count + len + 1 >= MEM_MAX_LINE) {
        emsg_show("E340: Line is becoming too long");
        return;
    }
    auto *n = static_cast<char_u *>(mem_alloc_line((size_t)(len + ylen * count + 1)));
    if (n == nullptr)
        return;
    // the copies poll for CTRL-C; the line is fetched after them
    std::memcpy(n + col, st->view.lines[0], ylen);
    if (!mem_repeat_polled(n + col, ylen, static_cast<size_t>(count))) {
        mem_free(n);
        return;
    }
    line = ml_get_cursor_line();
    std::memcpy(n, line, col);
    std::memcpy(n + col + ylen * count, line + col, len - col + 1);
    ml_set_line(st->lnum, n, 0);
    wp->cursor.col = (colnr_t)(col + ylen * count - 1);
    buf->changed_end_mark = wp->cursor;
    if ((st->flags & PUT_CURSEND) || normal_state.insert_restart_cmd != 0)
        ++wp->cursor.col;
    chg_line_bytes(st->lnum, col);
    wp->wanted_col_stale = 1;
}

// The indent ]p gives the lines it appends: the first gets the cursor
// line's indent, the others keep their indent relative to it; last_change
// is how much the last line fixed grew.
struct put_indent_rec {
    int64_t diff;
    int first;
    int last_change;
    int diff_known;   // neither indent it came from was too wide to count
};

// With ]p's flag, gives appended line lnum its indent (see put_indent_rec).
static void put_fix_indent(put_rec *st, linenr_t lnum, put_indent_rec *pi)
{
    if (!(st->flags & PUT_FIXINDENT))
        return;
    window_rec *wp = cw();
    pos_rec keep = wp->cursor;
    wp->cursor.lnum = lnum;
    wp->cursor.col = 0;
    char_u *pl = ml_get_cursor_line();
    size_t before = ulen(pl);
    int64_t ind;
    if (*pl == 0 || (*pl == '#' && preproc_stays_in_column_0())) {
        ind = 0;
    } else if (pi->first) {
        int here = indent_of_cursor_line();
        pi->diff = static_cast<int64_t>(st->orig_indent) - here;
        pi->diff_known = st->orig_indent <= INDENT_MAX && here <= INDENT_MAX;
        ind = st->orig_indent;
        pi->first = 0;
    } else {
        int here = indent_of_cursor_line();
        // an indent too wide to count (MAXCOL) gives E340 below and the
        // line stays as it is
        ind = pi->diff_known && here <= INDENT_MAX ? here + pi->diff : MAXCOL;
        if (ind < 0)
            ind = 0;
    }
    indent_set_cursor_line(ind, 0);
    pi->last_change = (int)ulen(ml_get_cursor_line()) - (int)before;
    wp->cursor = keep;
}

// One copy of several lines of characters: the line is split at the put
// column, the first register line ends it and the last one starts the
// split-off rest. *at and *col move to the end of the copy; FALSE when
// memory ran out.
static int put_split_copy(put_rec *st, linenr_t *at, colnr_t *col, put_indent_rec *pi)
{
    const register_rec *view = &st->view;
    int32_t n = view->line_count;
    char_u *line = ml_get_in_curbuf(*at);
    size_t len = ulen(line);
    const char_u *last = view->lines[n - 1];
    size_t llen = ulen(last);
    auto *tail = static_cast<char_u *>(mem_alloc_line((size_t)(llen + len - *col + 1)));
    if (tail == nullptr)
        return 0;
    std::memcpy(tail, last, llen);
    std::memcpy(tail + llen, line + *col, len - *col + 1);
    int ok = ml_insert_line(*at, tail, 0, 0);
    mem_free(tail);
    if (!ok)
        return 0;
    line = ml_get_in_curbuf(*at);
    size_t flen = ulen(view->lines[0]);
    auto *head = static_cast<char_u *>(mem_alloc_line((size_t)(*col + flen + 1)));
    if (head == nullptr)
        return 0;
    std::memcpy(head, line, *col);
    std::memcpy(head + *col, view->lines[0], flen + 1);
    ml_set_line(*at, head, 0);
    linenr_t first = *at;
    for (int32_t i = 1; i < n - 1; ++i)
        if (!ml_insert_line(*at + i - 1, view->lines[i], 0, 0))
            break;
    *at += n - 1;
    for (linenr_t l = first + 1; l <= *at; ++l)
        put_fix_indent(st, l, pi);
    *col = (colnr_t)((int)llen + ((st->flags & PUT_FIXINDENT) ? pi->last_change : 0));
    return 1;
}

// Several lines of characters put count times into line *at at col, the
// rest of that line copied once however many copies go in (a copy at a
// time would copy it again for each). The line ends with the first
// register line; then each further copy is the last register line joined
// to the first and the lines between; the last register line starts the
// rest. *at moves to that line. An interrupt stops it after a whole copy.
// FALSE when memory ran out (the copies made so far stay).
static int put_split_copies(put_rec *st, linenr_t *at, colnr_t col)
{
    const register_rec *view = &st->view;
    int32_t n = view->line_count;
    const char_u *first = view->lines[0], *last = view->lines[n - 1];
    size_t flen = ulen(first), llen = ulen(last);
    const char_u *line = ml_get_in_curbuf(*at);
    size_t len = ulen(line);
    auto *rest = static_cast<char_u *>(mem_alloc_line(llen + len - (size_t)col + 1));
    auto *head = static_cast<char_u *>(mem_alloc_line((size_t)col + flen + 1));
    auto *joint = static_cast<char_u *>(mem_alloc_line(llen + flen + 1));
    if (rest == nullptr || head == nullptr || joint == nullptr) {
        mem_free(rest);
        mem_free(head);
        mem_free(joint);
        return 0;
    }
    std::memcpy(rest, last, llen);
    std::memcpy(rest + llen, line + col, len - (size_t)col + 1);
    std::memcpy(head, line, (size_t)col);
    std::memcpy(head + col, first, flen + 1);
    std::memcpy(joint, last, llen);
    std::memcpy(joint + llen, first, flen + 1);
    int ok = ml_insert_line(*at, rest, 0, 0);
    mem_free(rest);
    if (!ok) {
        mem_free(head);
        mem_free(joint);
        return 0;
    }
    ml_set_line(*at, head, 0);
    // the lines of the first copy between its first and last, then each
    // further copy before the rest
    linenr_t end = *at;   // the line before the rest
    for (int32_t i = 1; ok && i < n - 1; ++i)
        ok = ml_insert_line(end, view->lines[i], 0, 0) && ++end;
    for (int32_t k = 1; ok && k < st->count; ++k) {
        break_check_every200();
        if (interrupt_flag)
            break;
        ok = ml_insert_line(end, joint, 0, 0) && ++end;
        for (int32_t i = 1; ok && i < n - 1; ++i)
            ok = ml_insert_line(end, view->lines[i], 0, 0) && ++end;
    }
    mem_free(joint);
    *at = end + 1;
    return ok;
}

// One copy of the register's lines appended after *at, with ]p's indent.
static void put_lines_copy(put_rec *st, linenr_t *at, put_indent_rec *pi)
{
    for (int32_t i = 0; i < st->view.line_count; ++i) {
        if (!ml_insert_line(*at, st->view.lines[i], 0, 0))
            break;
        ++*at;
        put_fix_indent(st, *at, pi);
    }
}

// After lines were put: the changed marks, and the cursor where the flags
// want it.
static void put_lines_finish(put_rec *st, linenr_t at, colnr_t put_col, const put_indent_rec *pi)
{
    window_rec *wp = cw();
    buffer_rec *buf = current_buffer;
    const register_rec *view = &st->view;
    linenr_t lnum = st->lnum;
    linenr_t added = buf->line_store.line_count - st->old_count;
    if (view->type == REG_LINEWISE) {
        buf->changed_start_mark = {lnum + 1, 0, 0};
        chg_lines_appended_marks(lnum, added);
    } else {
        chg_line_bytes(lnum, put_col);
        chg_lines_appended_marks(lnum, added);
    }
    int last_reg_len = (int)ulen(view->lines[view->line_count - 1]);
    if (view->type == REG_CHARWISE && (st->flags & PUT_FIXINDENT))
        last_reg_len += pi->last_change;
    buf->changed_end_mark = {at, (colnr_t)(last_reg_len > 0 ? last_reg_len - 1 : 0), 0};
    if (view->type == REG_LINEWISE && (st->flags & PUT_FIXINDENT)) {
        size_t l = ulen(ml_get_in_curbuf(at));
        buf->changed_end_mark.col = (colnr_t)(l > 0 ? l - 1 : 0);
    }
    if (st->flags & PUT_CURSLINE) {
        wp->cursor.lnum = at;
        cursor_line_begin(1 | 4);
    } else if (st->flags & PUT_CURSEND) {
        if (view->type == REG_LINEWISE) {
            wp->cursor.lnum = at + 1;
            if (wp->cursor.lnum > buf->line_store.line_count)
                wp->cursor.lnum = buf->line_store.line_count;
            wp->cursor.col = 0;
        } else {
            wp->cursor.lnum = at;
            wp->cursor.col = (colnr_t)(buf->changed_end_mark.col + 1);
        }
    } else if (view->type == REG_LINEWISE) {
        wp->cursor.lnum = lnum + 1;
        cursor_line_begin(1 | 4);
    } else {
        wp->cursor = buf->changed_start_mark;
    }
    msg_report_line_count(added);
    wp->wanted_col_stale = 1;
}

// Several lines put count times: whole lines below the put line, or
// characters that split the line.
static void put_lines(put_rec *st)
{
    linenr_t at = st->lnum;
    colnr_t put_col = st->col;
    colnr_t col = st->col;
    put_indent_rec pi = {0, 1, 0, 0};
    if (st->view.type == REG_CHARWISE && !(st->flags & PUT_FIXINDENT)) {
        put_split_copies(st, &at, col);
        put_lines_finish(st, at, put_col, &pi);
        return;
    }
    for (int32_t k = 0; k < st->count && !interrupt_flag; ++k) {
        break_check_every200();
        if (st->view.type == REG_CHARWISE) {
            if (!put_split_copy(st, &at, &col, &pi))
                break;
        } else {
            put_lines_copy(st, &at, &pi);
        }
    }
    put_lines_finish(st, at, put_col, &pi);
}

// Puts the register's text, count times, before (dir -1) or after (dir 1)
// the cursor, shaped by the register's kind and the flags.
static void put_text(put_rec *st)
{
    window_rec *wp = cw();
    buffer_rec *buf = current_buffer;
    if (st->view.type == REG_LINEWISE && st->view.lines != nullptr && !put_line_position(st))
        return;
    if (st->flags & PUT_LINE)
        st->view.type = REG_LINEWISE;

    if (st->view.lines == nullptr || st->view.line_count == 0) {
        const char *shown = st->name == 0 ? "\"" : reinterpret_cast<char *>(char_to_printable(st->name));
        emsg_show_str("E353: Nothing in register %s", shown);
        return;
    }
    if ((opt_derived.virtualedit_flags & VE_ALL) && st->view.type == REG_CHARWISE && !put_make_real_text(st))
        return;

    if (st->view.type == REG_BLOCKWISE) {
        linenr_t lnum = wp->cursor.lnum;
        linenr_t bot = lnum + st->view.line_count + 1;
        if (bot > buf->line_store.line_count + 1)
            bot = buf->line_store.line_count + 1;
        if (!u_save_range(lnum - 1, bot))
            return;
        put_block(&st->view, st->dir, st->flags, st->count);
        return;
    }
    if (!put_prepare_target(st))
        return;
    if (st->view.type == REG_CHARWISE && st->view.line_count == 1)
        put_chars_in_line(st);
    else
        put_lines(st);
}

void op_put_register(int name, int dir, int flags, int32_t count)
{
    window_rec *wp = cw();
    buffer_rec *buf = current_buffer;
    if (count < 1)
        count = 1;
    name = reg_clipboard_default(name);
    int orig_indent = (flags & PUT_FIXINDENT) ? indent_of_cursor_line() : 0;
    buf->changed_start_mark = wp->cursor;
    buf->changed_end_mark = wp->cursor;

    if (name == '.') {
        put_last_insert(dir, flags, count);
        return;
    }
    put_rec st = {};
    st.name = name;
    st.dir = dir;
    st.flags = flags;
    st.count = count;
    st.orig_indent = orig_indent;
    if (!put_take_register(&st))
        return;
    put_text(&st);
    reg_free_lines(&st.expr_view);
    if (st.special_alloc)
        mem_free(st.special);
    cursor_fix_line_end();
}
