// The line store: reading, inserting, replacing and deleting lines in the
// tree of pointer and data blocks of a buffer's block file.
//
// A data block's 16-bit line index holds the text's offset; its high bit
// marks the line for the global command. Ordinary blocks are at most 32,768
// bytes (DB_MAX_SIZE), so an offset never needs that bit; a line too long
// for such a block gets a wide block of its own, whose 32-bit index has a
// mark bit of its own. Every line can thus be marked whatever the lengths
// of the lines around it.
#include "storage/linestore.h"

#include <cassert>
#include <cstring>

#include "core/linecells.h"
#include "core/memory.h"
#include "core/message.h"
#include "storage/blockfile.h"
#include "storage/buffer.h"
#include "storage/swapfmt.h"
#include "display/window.h"

#define T(s) reinterpret_cast<const char_u *>(s)

static linenr_t ml_lowest_marked = 0;

static char_u ml_bad_line_fallback[4];
// Set while a changed line moves to a block with room: its number and text
// stay what they were.
static int ml_line_moving = 0;

// ---- pointer block fields ----

static inline char_u *pb_entry(char_u *p, int i) { return p + PB_HEADER_SIZE + PB_ENTRY_SIZE * i; }
static inline int32_t pe_block(char_u *e) { return static_cast<int32_t>(swap_get32(e + PE_BLOCK)); }
static inline int32_t pe_lines(char_u *e) { return static_cast<int32_t>(swap_get32(e + PE_LINES)); }
static inline void pe_set(char_u *e, int32_t nr, int32_t lines, int32_t old_lnum, int pages)
{
    swap_put32(e + PE_BLOCK, static_cast<uint32_t>(nr));
    swap_put32(e + PE_LINES, static_cast<uint32_t>(lines));
    if (old_lnum != 0)
        swap_put32(e + PE_OLD_LNUM, static_cast<uint32_t>(old_lnum));
    pe_put_pages(e, pages);
}

// 1 when hp holds a pointer block whose entry count fits its page.
static int ml_is_ptr_block(bf_file_rec *bf, bf_block_rec *hp)
{
    return swap_get16(hp->data) == SWAP_PTR_ID &&
           swap_get16(hp->data + PB_COUNT) <= swap_ptr_max(bf->page_size);
}

int ml_swap_permitted(buffer_rec *buf)
{
    return buf->swap_allowed && buf->p_swapfile && (buf->p_key == nullptr || buf->p_key[0] == 0);
}

// Forgets a cached line that points into a block (not an owned copy).
static void ml_forget_block_line(linestore_rec *ls)
{
    if (!(ls->flags & ML_LINE_DIRTY)) {
        ls->cached_line = nullptr;
        ls->cached_lnum = 0;
    }
}

// ---- new blocks ----

// A new data block, empty, locked and dirty; NULL when out of memory. A
// block too large for the 16-bit fields takes the wide form.
bf_block_rec *ml_new_data_block(bf_file_rec *bf, int negative, int page_count)
{
    JUB_ASSERT(bf_pages_valid(bf, page_count));
    bf_block_rec *hp = bf_new_block(bf, negative, page_count);
    if (hp == nullptr)
        return nullptr;
    uint32_t size = static_cast<uint32_t>(page_count) * bf->page_size;
    char_u *d = hp->data;
    if (size > DB_MAX_SIZE) {
        swap_put16(d, SWAP_WIDE_ID);
        swap_put16(d + 2, 0);
        swap_put32(d + DBW_TXT_END, size);
    } else {
        swap_put16(d, SWAP_DATA_ID);
        swap_put16(d + DB_TXT_END, size);
    }
    db_put_txt_start(d, size);
    db_put_free(d, size - db_header_size(d));
    swap_put32(d + DB_LINE_COUNT, 0);
    return hp;
}

// A new one-page pointer block with a positive number; NULL when out of memory.
bf_block_rec *ml_new_ptr_block(bf_file_rec *bf)
{
    bf_block_rec *hp = bf_new_block(bf, 0, 1);
    if (hp == nullptr)
        return nullptr;
    swap_put16(hp->data, SWAP_PTR_ID);
    swap_put16(hp->data + PB_COUNT, 0);
    swap_put16(hp->data + PB_COUNT_MAX, static_cast<uint32_t>(swap_ptr_max(bf->page_size)));
    return hp;
}

// ---- the path ----

// Adds a level to the path; its index, or -1 when out of memory.
int ml_path_push(buffer_rec *buf)
{
    linestore_rec *ls = &buf->line_store;
    if (ls->stack_top >= ls->stack_size) {
        int n = ls->stack_size + 5;
        ml_path_entry_rec *p = static_cast<ml_path_entry_rec *>(mem_alloc_zeroed(static_cast<uint32_t>(sizeof(ml_path_entry_rec) * n)));
        if (p == nullptr)
            return -1;
        if (ls->path_stack != nullptr)
            memcpy(p, ls->path_stack, sizeof(ml_path_entry_rec) * ls->stack_top);
        mem_free(ls->path_stack);
        ls->path_stack = p;
        ls->stack_size = static_cast<int32_t>(n);
    }
    JUB_ASSERT(ls->stack_top >= 0 && ls->stack_top < ls->stack_size);
    return ls->stack_top++;
}

// Adds count to the chosen entry of every pointer block on the path and to
// each level's last line.
void ml_path_add_lines(buffer_rec *buf, int count)
{
    linestore_rec *ls = &buf->line_store;
    bf_file_rec *bf = ls->block_file;
    for (int i = ls->stack_top - 1; i >= 0; i--) {
        ml_path_entry_rec *ip = &ls->path_stack[i];
        bf_block_rec *hp = bf_get(bf, ip->block_number, 1);
        if (hp == nullptr)
            break;
        if (!ml_is_ptr_block(bf, hp) || ip->index < 0 || ip->index >= swap_get16(hp->data + PB_COUNT)) {
            emsg_show(T("E317: pointer block id wrong 2"));
            bf_put(bf, hp, 0, 0);
            break;
        }
        char_u *e = pb_entry(hp->data, ip->index);
        swap_put32(e + PE_LINES, static_cast<uint32_t>(pe_lines(e) + count));
        ip->high += count;
        bf_put(bf, hp, 1, 0);
    }
}

// Undoes the count changes a failed insert or delete walk made on the path.
static void ml_path_undo(buffer_rec *buf, int action)
{
    linestore_rec *ls = &buf->line_store;
    bf_file_rec *bf = ls->block_file;
    if (action == ML_INSERT || action == ML_DELETE) {
        for (int i = ls->stack_top - 1; i >= 0; i--) {
            ml_path_entry_rec *ip = &ls->path_stack[i];
            if (ip->index < 0)
                continue;
            bf_block_rec *hp = bf_get(bf, ip->block_number, 1);
            if (hp == nullptr)
                continue;
            if (ml_is_ptr_block(bf, hp) && ip->index < swap_get16(hp->data + PB_COUNT)) {
                char_u *e = pb_entry(hp->data, ip->index);
                swap_put32(e + PE_LINES, static_cast<uint32_t>(pe_lines(e) + (action == ML_DELETE ? 1 : -1)));
                bf_put(bf, hp, 1, 0);
            } else {
                bf_put(bf, hp, 0, 0);
            }
        }
    }
    ls->stack_top = 0;
}

// The entry of the locked data block in its pointer block, with that
// pointer block got (the caller puts it back with bf_put); NULL when there
// is no such entry, and then nothing is held.
static char_u *ml_locked_parent_entry(buffer_rec *buf, bf_block_rec **parent)
{
    linestore_rec *ls = &buf->line_store;
    bf_file_rec *bf = ls->block_file;
    *parent = nullptr;
    if (ls->stack_top <= 0)
        return nullptr;
    ml_path_entry_rec *ip = &ls->path_stack[ls->stack_top - 1];
    bf_block_rec *hp = bf_get(bf, ip->block_number, 1);
    if (hp == nullptr)
        return nullptr;
    if (!ml_is_ptr_block(bf, hp) || ip->index < 0 || ip->index >= swap_get16(hp->data + PB_COUNT)) {
        bf_put(bf, hp, 0, 0);
        return nullptr;
    }
    *parent = hp;
    return pb_entry(hp->data, ip->index);
}

// A changed block that got its place in the file is entered in its parent
// at once, so that a swap file synced now leads to the changed text and
// not to the file it was read from.
static void ml_path_note_translation(buffer_rec *buf, int32_t old_nr, int32_t new_nr)
{
    bf_file_rec *bf = buf->line_store.block_file;
    bf_block_rec *hp;
    char_u *entry = ml_locked_parent_entry(buf, &hp);
    if (entry == nullptr)
        return;
    int same = pe_block(entry) == old_nr;
    if (same) {
        swap_put32(entry + PE_BLOCK, static_cast<uint32_t>(new_nr));
        bf_trans_lookup(bf, old_nr);
    }
    bf_put(bf, hp, same, 0);
}

// Finds the data block holding lnum and locks it (see the actions); insert
// and delete adjust the line counts on the way. NULL on failure (the
// adjustments are undone) and for the release action.
bf_block_rec *ml_find_block(buffer_rec *buf, linenr_t lnum, int action)
{
    linestore_rec *ls = &buf->line_store;
    bf_file_rec *bf = ls->block_file;

    if (ls->locked_block != nullptr) {
        if (action != ML_RELEASE && lnum >= ls->locked_low && lnum <= ls->locked_high) {
            if (action == ML_INSERT) {
                ls->locked_lineadd++;
                ls->locked_high++;
            } else if (action == ML_DELETE) {
                ls->locked_lineadd--;
                ls->locked_high--;
            }
            return ls->locked_block;
        }
        ml_forget_block_line(ls);
        bf_block_rec *locked = ls->locked_block;
        int32_t old_nr = locked->number;
        bf_put(bf, locked, (ls->flags & ML_LOCKED_DIRTY) != 0, (ls->flags & ML_LOCKED_POS) != 0);
        ls->locked_block = nullptr;
        if (old_nr < 0 && locked->number >= 0)
            ml_path_note_translation(buf, old_nr, locked->number);
        if (ls->locked_lineadd != 0) {
            ml_path_add_lines(buf, ls->locked_lineadd);
            ls->locked_lineadd = 0;
        }
    }
    if (action == ML_RELEASE)
        return nullptr;

    int32_t bnum = 1;
    int page_count = 1;
    linenr_t low = 1, high = ls->line_count;
    if (action == ML_FIND) {
        int top;
        for (top = ls->stack_top - 1; top >= 0; top--) {
            ml_path_entry_rec *ip = &ls->path_stack[top];
            if (ip->low <= lnum && lnum <= ip->high) {
                bnum = ip->block_number;
                low = ip->low;
                high = ip->high;
                break;
            }
        }
        ls->stack_top = static_cast<int32_t>(top < 0 ? 0 : top);
    } else {
        ls->stack_top = 0;
    }

    for (;;) {
        bf_block_rec *hp = bf_get(bf, bnum, page_count);
        if (hp == nullptr)
            break;
        if (action == ML_INSERT)
            high++;
        else if (action == ML_DELETE)
            high--;
        char_u *d = hp->data;
        if (swap_get16(d) == SWAP_DATA_ID || db_wide(d)) {
            ls->locked_block = hp;
            ls->locked_low = low;
            ls->locked_high = high;
            ls->locked_lineadd = 0;
            ls->flags &= static_cast<uint16_t>(~(ML_LOCKED_DIRTY | ML_LOCKED_POS));
            return hp;
        }
        if (!ml_is_ptr_block(bf, hp)) {
            emsg_show(T("E317: pointer block id wrong"));
            bf_put(bf, hp, 0, 0);
            break;
        }
        int top = ml_path_push(buf);
        if (top < 0) {
            bf_put(bf, hp, 0, 0);
            break;
        }
        ml_path_entry_rec *ip = &ls->path_stack[top];
        ip->block_number = bnum;
        ip->low = low;
        ip->high = high;
        ip->index = -1;

        int count = swap_get16(d + PB_COUNT);
        int dirty = 0;
        linenr_t t = low;
        int idx;
        for (idx = 0; idx < count; idx++) {
            char_u *e = pb_entry(d, idx);
            int32_t n = pe_lines(e);
            if (lnum < t + n) {
                ip->index = static_cast<int32_t>(idx);
                bnum = pe_block(e);
                uint16_t stored_pages = swap_get16(e + PE_PAGES);
                low = t;
                high = t + n - 1;
                if (bnum < 0) {
                    int32_t nn = bf_trans_lookup(bf, bnum);
                    if (nn != bnum) {
                        bnum = nn;
                        swap_put32(e + PE_BLOCK, static_cast<uint32_t>(nn));
                        dirty = 1;
                    }
                }
                page_count = swap_child_pages(bf, bnum, stored_pages);
                if (action == ML_INSERT) {
                    swap_put32(e + PE_LINES, static_cast<uint32_t>(n + 1));
                    dirty = 1;
                } else if (action == ML_DELETE) {
                    swap_put32(e + PE_LINES, static_cast<uint32_t>(n - 1));
                    dirty = 1;
                }
                break;
            }
            t += n;
        }
        if (idx >= count) {
            if (lnum > ls->line_count)
                emsg_show_long(("E322: line number out of range: %ld past the end"), lnum - ls->line_count);
            else
                emsg_show_long(("E323: line count wrong in block %ld"), bnum);
            bf_put(bf, hp, 0, 0);
            break;
        }
        bf_put(bf, hp, dirty, 0);
    }
    ml_path_undo(buf, action);
    return nullptr;
}

// ---- reading ----

static char_u *ml_bad_line(void)
{
    char_u *p = io_buffer != nullptr ? io_buffer : ml_bad_line_fallback;
    memcpy(p, "???", 4);
    return p;
}

// The text of line lnum, valid until the next line-store call for buf;
// never freed by the caller. With will_change the caller may change the
// text in place without changing its length.
char_u *ml_get(buffer_rec *buf, linenr_t lnum, int will_change)
{
    linestore_rec *ls = &buf->line_store;
    if (lnum > ls->line_count) {
        emsg_show_long(("E315: ml_get: invalid lnum: %ld"), lnum);
        return ml_bad_line();
    }
    if (lnum <= 0)
        lnum = 1;
    if (ls->block_file == nullptr)
        return const_cast<char_u *>(T(""));
    if (lnum != ls->cached_lnum || ls->cached_line == nullptr) {
        ml_flush_cached_line(buf);
        bf_block_rec *hp = ml_find_block(buf, lnum, ML_FIND);
        if (hp == nullptr) {
            emsg_show_long(("E316: ml_get: cannot find line %ld"), lnum);
            return ml_bad_line();
        }
        ls->cached_line = hp->data + db_off(hp->data, lnum - ls->locked_low);
        ls->cached_lnum = lnum;
        ls->flags &= static_cast<uint16_t>(~ML_LINE_DIRTY);
    }
    if (will_change) {
        ls->flags |= ML_LOCKED_DIRTY | ML_LOCKED_POS;
        ls->room_line = nullptr;   // the caller may change its length
        linecells_line_changing(buf, lnum);
    }
    return ls->cached_line;
}

char_u *ml_get_in_curbuf(linenr_t lnum) { return ml_get(current_buffer, lnum, 0); }

int ml_is_one_empty_line(buffer_rec *buf) { return buf->line_store.line_count == 1 && *ml_get(buf, 1, 0) == 0; }

// The byte at the position's column of its line in the current buffer.
char_u *ml_get_at_pos(pos_rec *pos) { return ml_get(current_buffer, pos->lnum, 0) + pos->col; }

// The current window's cursor line.
char_u *ml_get_cursor_line(void)
{
    if (current_window == nullptr)
        return ml_get_in_curbuf(1);
    return ml_get(current_buffer, current_window->cursor.lnum, 0);
}

// The byte under the current window's cursor.
char_u *ml_get_at_cursor(void)
{
    if (current_window == nullptr)
        return ml_get_in_curbuf(1);
    return ml_get_at_pos(&current_window->cursor);
}

int ml_cached_line_is_changed(void)
{
    return current_buffer != nullptr && (current_buffer->line_store.flags & ML_LINE_DIRTY) != 0;
}

// ---- inserting ----

static int ml_insert_int_copied(buffer_rec *buf, linenr_t lnum, char_u *line, int len, int newfile, int mark);

// The state of one split of a data block shared between its steps.
struct ml_split_rec {
    buffer_rec *buf;
    bf_file_rec *bf;
    bf_block_rec *hp;           // the locked block being split
    int db_idx;                 // the lines after this index move
    int line_count_old;
    linenr_t lnum;
    const char_u *line;         // the new line, or NULL for a plain split
    int len;
    int newfile, mark;
    int space_needed;           // the new line's text and index entry
    int lines_moved;
    uint32_t data_moved, total_moved;
    int in_left;                // the new line stays in the locked block
    int page_count;             // the new block's size in pages
    linenr_t lnum_left, lnum_right;   // old line numbers for the entries above
    // the entries the level above gets: block, line count, pages
    int32_t lnr, rnr, lcnt, rcnt;
    int lpages, rpages;
};

// The new line was counted already: a failed insert takes it back.
static void ml_split_uncount_line(linestore_rec *ls)
{
    ls->locked_lineadd--;
    ls->locked_high--;
    ls->line_count--;
}

// Which lines move, where the new line goes and how many pages the new
// block needs. FALSE when there is nothing to split or the size is
// impossible.
static int ml_split_plan(ml_split_rec *st)
{
    linestore_rec *ls = &st->buf->line_store;
    char_u *d = st->hp->data;
    st->space_needed = st->line != nullptr ? st->len + DB_INDEX_SIZE : 0;
    if (st->db_idx < 0) {
        st->in_left = 1;  // the new line goes alone into a new block on the left
    } else if ((st->lines_moved = st->line_count_old - st->db_idx - 1) == 0) {
        st->in_left = 0;  // alone into a new block on the right
    } else {
        st->data_moved = db_off(d, st->db_idx) - db_txt_start(d);
        st->total_moved = st->data_moved + static_cast<uint32_t>(st->lines_moved) * DB_INDEX_SIZE;
        st->in_left = st->line == nullptr || db_free(d) + st->total_moved >= static_cast<uint32_t>(st->space_needed);
    }
    if (st->line == nullptr && st->lines_moved == 0)
        return 0;

    // The new block's texts and its number of lines.
    uint64_t text_bytes, lines;
    if (st->db_idx < 0 || st->lines_moved == 0) {
        text_bytes = static_cast<uint64_t>(st->len);
        lines = 1;
    } else {
        text_bytes = st->data_moved;
        lines = static_cast<uint64_t>(st->lines_moved);
        if (!st->in_left) {
            text_bytes += static_cast<uint64_t>(st->len);
            ++lines;
        }
    }
    // A block whose pages come to more than the 16-bit fields can tell is
    // made in the wide form (ml_new_data_block), with its larger header
    // and indexes: the size is counted for the form the block will have.
    uint64_t page_size = st->bf->page_size;
    uint64_t pages = (text_bytes + lines * DB_INDEX_SIZE + DB_HEADER_SIZE + page_size - 1) / page_size;
    if (pages * page_size > DB_MAX_SIZE)
        pages = (text_bytes + lines * DBW_INDEX_SIZE + DBW_HEADER_SIZE + page_size - 1) / page_size;
    if (!bf_pages_valid(st->bf, static_cast<int64_t>(pages))) {
        if (st->line != nullptr)
            ml_split_uncount_line(ls);
        return 0;
    }
    st->page_count = static_cast<int>(pages);
    return 1;
}

// Fills the new block: the new line when it goes there, the moved lines;
// the locked block loses them (and gets the new line when it stays).
static void ml_split_move_lines(ml_split_rec *st, char_u *dn)
{
    char_u *d = st->hp->data;
    int db_idx = st->db_idx, len = st->len;
    int new_count = 0;
    if (st->line != nullptr && (db_idx < 0 || !st->in_left)) {
        uint32_t ts = db_txt_start(dn) - static_cast<uint32_t>(len);
        memcpy(dn + ts, st->line, static_cast<size_t>(len) - 1);
        dn[ts + len - 1] = 0;
        db_set(dn, 0, ts, st->mark);
        db_put_txt_start(dn, ts);
        db_put_free(dn, db_free(dn) - static_cast<uint32_t>(len) - db_index_size(dn));
        new_count = 1;
    }
    if (st->lines_moved > 0) {
        uint32_t from = db_txt_start(d);
        uint32_t dest = db_txt_start(dn) - st->data_moved;
        memcpy(dn + dest, d + from, st->data_moved);
        int64_t diff = static_cast<int64_t>(db_txt_start(dn)) - db_off(d, db_idx);
        for (int i = 0; i < st->lines_moved; i++) {
            int src = db_idx + 1 + i;
            db_set(dn, new_count + i, static_cast<uint32_t>(db_off(d, src) + diff), db_marked(d, src));
        }
        db_put_txt_start(dn, dest);
        db_put_free(dn, db_free(dn) - st->data_moved - static_cast<uint32_t>(st->lines_moved) * db_index_size(dn));
        new_count += st->lines_moved;
        db_put_free(d, db_free(d) + st->total_moved);
        db_put_txt_start(d, from + st->data_moved);
        swap_put32(d + DB_LINE_COUNT, db_count(d) - static_cast<uint32_t>(st->lines_moved));
    }
    swap_put32(dn + DB_LINE_COUNT, static_cast<uint32_t>(new_count));
    if (st->line != nullptr && st->in_left && db_idx >= 0) {
        uint32_t ts = db_txt_start(d) - static_cast<uint32_t>(len);
        memcpy(d + ts, st->line, static_cast<size_t>(len) - 1);
        d[ts + len - 1] = 0;
        db_set(d, db_idx + 1, ts, st->mark);
        db_put_txt_start(d, ts);
        db_put_free(d, db_free(d) - static_cast<uint32_t>(st->space_needed));
        swap_put32(d + DB_LINE_COUNT, db_count(d) + 1);
    }
}

// The root pointer block is full: its content moves into a new block so
// that the root stays block 1, with one entry for it. The path gets the
// new level; *pbh and *stack_idx become the copy. FALSE on failure.
static int ml_split_root(ml_split_rec *st, bf_block_rec **pbh, int *stack_idx)
{
    linestore_rec *ls = &st->buf->line_store;
    bf_file_rec *bf = st->bf;
    char_u *pp = (*pbh)->data;
    bf_block_rec *copy = ml_new_ptr_block(bf);
    if (copy == nullptr) {
        bf_put(bf, *pbh, 0, 0);
        return 0;
    }
    memcpy(copy->data, pp, bf->page_size);
    swap_put16(pp + PB_COUNT, 1);
    memset(pb_entry(pp, 0), 0, PB_ENTRY_SIZE);
    pe_set(pb_entry(pp, 0), copy->number, ls->line_count, 1, 1);
    bf_put(bf, *pbh, 1, 0);
    if (ml_path_push(st->buf) < 0) {
        bf_put(bf, copy, 1, 0);
        return 0;
    }
    ml_path_entry_rec *ip = &ls->path_stack[0];
    memmove(ls->path_stack + 1, ls->path_stack, sizeof(ml_path_entry_rec) * (ls->stack_top - 1));
    ip->block_number = 1;
    ip->index = 0;
    ls->path_stack[1].block_number = copy->number;
    *stack_idx = 1;
    *pbh = copy;
    return 1;
}

// A full pointer block is split: the entries after pb_idx move into a new
// block, and the two halves become the entries for the level above.
// FALSE on failure.
static int ml_split_pointer_block(ml_split_rec *st, bf_block_rec *pbh, int pb_idx, int count)
{
    bf_file_rec *bf = st->bf;
    char_u *pp = pbh->data;
    bf_block_rec *pnew = ml_new_ptr_block(bf);
    if (pnew == nullptr) {
        bf_put(bf, pbh, 0, 0);
        return 0;
    }
    char_u *pn = pnew->data;
    int moved = count - pb_idx - 1;
    pe_set(pb_entry(pp, pb_idx), st->lnr, st->lcnt, st->lnum_left, st->lpages);
    if (moved > 0) {
        memcpy(pb_entry(pn, 0), pb_entry(pp, pb_idx + 1), static_cast<size_t>(moved) * PB_ENTRY_SIZE);
        swap_put16(pn + PB_COUNT, static_cast<uint32_t>(moved));
        memset(pb_entry(pp, pb_idx + 1), 0, PB_ENTRY_SIZE);
        pe_set(pb_entry(pp, pb_idx + 1), st->rnr, st->rcnt, st->lnum_right, st->rpages);
        swap_put16(pp + PB_COUNT, static_cast<uint32_t>(pb_idx + 2));
    } else {
        pe_set(pb_entry(pn, 0), st->rnr, st->rcnt, st->lnum_right, st->rpages);
        swap_put16(pn + PB_COUNT, 1);
    }
    st->lcnt = st->rcnt = 0;
    for (int i = 0; i < swap_get16(pp + PB_COUNT); i++)
        st->lcnt += pe_lines(pb_entry(pp, i));
    for (int i = 0; i < swap_get16(pn + PB_COUNT); i++)
        st->rcnt += pe_lines(pb_entry(pn, i));
    st->lnr = pbh->number;
    st->rnr = pnew->number;
    st->lpages = st->rpages = 1;
    st->lnum_left = st->lnum_right = 0;
    bf_put(bf, pbh, 1, 0);
    bf_put(bf, pnew, 1, 0);
    return 1;
}

// Hooks the two blocks into the tree: the parent gets an entry more, and
// a full parent is split in turn, up to the root. 1 when done, 0 on
// failure.
static int ml_split_update_parents(ml_split_rec *st, int lineadd)
{
    linestore_rec *ls = &st->buf->line_store;
    bf_file_rec *bf = st->bf;
    for (int stack_idx = ls->stack_top - 1; stack_idx >= 0; stack_idx--) {
        ml_path_entry_rec *ip = &ls->path_stack[stack_idx];
        int pb_idx = ip->index;
        bf_block_rec *pbh = bf_get(bf, ip->block_number, 1);
        if (pbh == nullptr)
            return 0;
        if (!ml_is_ptr_block(bf, pbh) || pb_idx < 0 || pb_idx >= swap_get16(pbh->data + PB_COUNT)) {
            emsg_show(T("E317: pointer block id wrong 3"));
            bf_put(bf, pbh, 0, 0);
            return 0;
        }
        char_u *pp = pbh->data;
        int count = swap_get16(pp + PB_COUNT);
        int maxc = swap_ptr_max(bf->page_size);
        if (count < maxc) {
            memmove(pb_entry(pp, pb_idx + 2), pb_entry(pp, pb_idx + 1),
                    static_cast<size_t>(count - pb_idx - 1) * PB_ENTRY_SIZE);
            swap_put16(pp + PB_COUNT, static_cast<uint32_t>(count + 1));
            pe_set(pb_entry(pp, pb_idx), st->lnr, st->lcnt, st->lnum_left, st->lpages);
            memset(pb_entry(pp, pb_idx + 1), 0, PB_ENTRY_SIZE);
            pe_set(pb_entry(pp, pb_idx + 1), st->rnr, st->rcnt, st->lnum_right, st->rpages);
            bf_put(bf, pbh, 1, 0);
            ls->stack_top = static_cast<int32_t>(stack_idx);
            if (lineadd != 0)
                ml_path_add_lines(st->buf, lineadd);
            ls->stack_top = static_cast<int32_t>(stack_idx + 1);
            ip->high += lineadd;
            return 1;
        }
        // A full pointer block is split; the root first moves its content
        // into a new block so that it stays block 1.
        if (stack_idx == 0 && !ml_split_root(st, &pbh, &stack_idx))
            return 0;
        if (!ml_split_pointer_block(st, pbh, pb_idx, count))
            return 0;
        // The path below this level is gone.
    }
    emsg_show(T("E318: Updated too many blocks?"));
    ls->stack_top = 0;
    return 0;
}

// Moves the lines after position db_idx of the locked block (and, as asked,
// the new line) into a new block and hooks it into the tree. in_left: the
// new line stays in the locked block; line NULL: no new line (a plain split).
// 1 when done, 2 when done including the chunk table, 0 on failure.
static int ml_split_insert(buffer_rec *buf, bf_block_rec *hp, int db_idx, int line_count_old,
                           linenr_t lnum, const char_u *line, int len, int newfile, int mark)
{
    linestore_rec *ls = &buf->line_store;
    ml_split_rec st = {};
    st.buf = buf;
    st.bf = ls->block_file;
    st.hp = hp;
    st.db_idx = db_idx;
    st.line_count_old = line_count_old;
    st.lnum = lnum;
    st.line = line;
    st.len = len;
    st.newfile = newfile;
    st.mark = mark;
    if (!ml_split_plan(&st))
        return 0;

    if (!st.in_left && st.lines_moved > 0
        && static_cast<uint64_t>(st.page_count) * st.bf->page_size > DB_MAX_SIZE) {
        // A wide block holds one line: rather than join the following lines
        // in a block too large for the ordinary form, the long line gets one
        // of its own (they move out first, then it goes in).
        ml_split_uncount_line(ls);
        if (!ml_split_insert(buf, hp, db_idx, line_count_old, lnum, nullptr, 0, newfile, 0))
            return 0;
        return ml_insert_int(buf, lnum, const_cast<char_u *>(line), len, newfile, mark) ? 2 : 0;
    }

    bf_block_rec *hp_new = ml_new_data_block(st.bf, newfile, st.page_count);
    if (hp_new == nullptr) {
        if (line != nullptr)
            ml_split_uncount_line(ls);
        return 0;
    }
    ml_split_move_lines(&st, hp_new->data);

    if (db_idx < 0)
        st.lnum_left = lnum + 1;
    else if (line == nullptr)
        st.lnum_right = lnum + 1;
    else
        st.lnum_right = lnum + (st.in_left ? 2 : 1);
    if (st.lines_moved > 0 || (st.in_left && db_idx >= 0)) {
        ls->flags |= ML_LOCKED_DIRTY;
        if (!newfile && db_idx >= 0)
            ls->flags |= ML_LOCKED_POS;
    }

    bf_put(st.bf, hp_new, 1, 0);
    int lineadd = ls->locked_lineadd;
    ls->locked_lineadd = 0;
    ml_find_block(buf, 0, ML_RELEASE);

    // Left and right blocks for the level above.
    bf_block_rec *left = db_idx < 0 ? hp_new : hp;
    bf_block_rec *right = db_idx < 0 ? hp : hp_new;
    st.lnr = left->number;
    st.rnr = right->number;
    st.lcnt = static_cast<int32_t>(db_count(left->data));
    st.rcnt = static_cast<int32_t>(db_count(right->data));
    st.lpages = left->page_count;
    st.rpages = right->page_count;
    return ml_split_update_parents(&st, lineadd);
}

// Inserts line (len bytes with its NUL; 0: its length plus 1) after line
// lnum of buf; 1 when done, 0 when it failed (nothing changed).
int ml_insert_int(buffer_rec *buf, linenr_t lnum, char_u *line, int len, int newfile, int mark)
{
    linestore_rec *ls = &buf->line_store;
    bf_file_rec *bf = ls->block_file;
    if (lnum < 0 || lnum > ls->line_count || bf == nullptr || line == nullptr)
        return 0;
    if (len <= 0)
        len = static_cast<int>(strlen(reinterpret_cast<const char *>(line))) + 1;
    if (len > ML_MAX_LINE_LEN + 1)
        return 0;
    if (!ml_line_moving)
        linecells_lines_moved(buf, lnum + 1);
    // Text that lies in the locked block (a line just got with ml_get)
    // would move under the insertion: insert a copy of it.
    char_u *copy = nullptr;
    bf_block_rec *lb = ls->locked_block;
    if (line == ls->cached_line ||
        (lb != nullptr && line >= lb->data && line < lb->data + static_cast<size_t>(lb->page_count) * bf->page_size)) {
        copy = static_cast<char_u *>(lalloc(static_cast<uint32_t>(len), 1));
        if (copy == nullptr)
            return 0;
        memcpy(copy, line, static_cast<size_t>(len) - 1);
        copy[len - 1] = 0;
        int r = ml_insert_int_copied(buf, lnum, copy, len, newfile, mark);
        mem_free(copy);
        return r;
    }
    return ml_insert_int_copied(buf, lnum, line, len, newfile, mark);
}

// ml_insert_int for text that lies outside the block file.
// The entry of the locked block in its pointer block gets old_lnum as the
// file line its first line came from (recovery reads a block never written
// from there).
static void ml_set_locked_old_lnum(buffer_rec *buf, linenr_t old_lnum)
{
    bf_block_rec *pbh;
    char_u *entry = ml_locked_parent_entry(buf, &pbh);
    if (entry == nullptr)
        return;
    swap_put32(entry + PE_OLD_LNUM, static_cast<uint32_t>(old_lnum));
    bf_put(buf->line_store.block_file, pbh, 1, 0);
}

static int ml_insert_int_copied(buffer_rec *buf, linenr_t lnum, char_u *line, int len, int newfile, int mark)
{
    linestore_rec *ls = &buf->line_store;
    // The marked lines below the new one move down with their line numbers;
    // a new marked line may become the lowest.
    if (ml_lowest_marked != 0 && ml_lowest_marked > lnum)
        ml_lowest_marked++;
    if (mark && (ml_lowest_marked == 0 || ml_lowest_marked > lnum + 1))
        ml_lowest_marked = lnum + 1;
    ml_forget_block_line(ls);

    int space_needed = len + DB_INDEX_SIZE;
    bf_block_rec *hp = ml_find_block(buf, lnum == 0 ? 1 : lnum, ML_INSERT);
    if (hp == nullptr)
        return 0;
    ls->flags &= static_cast<uint16_t>(~ML_EMPTY);
    int db_idx = lnum == 0 ? -1 : lnum - ls->locked_low;
    int line_count_old = ls->locked_high - ls->locked_low;
    char_u *d = hp->data;
    // A wide block keeps its one line; a block of an old swap file over
    // 32,768 bytes (recovery) takes no more lines either, since they could
    // carry no mark there.
    auto fits = [&](const char_u *dd) {
        return !db_wide(dd) && !db_big(dd) && db_free(dd) >= static_cast<uint32_t>(space_needed);
    };
    if (!fits(d) && db_idx == line_count_old - 1 && lnum < ls->line_count) {
        ls->locked_lineadd--;
        ls->locked_high--;
        hp = ml_find_block(buf, lnum + 1, ML_INSERT);
        if (hp == nullptr)
            return 0;
        db_idx = -1;
        line_count_old = ls->locked_high - ls->locked_low;
        d = hp->data;
    }
    ls->line_count++;

    if (fits(d)) {
        uint32_t txt_start = db_txt_start(d);
        uint32_t off;
        if (db_idx < line_count_old - 1) {
            uint32_t before = db_end(d, db_idx + 1);
            memmove(d + txt_start - len, d + txt_start, before - txt_start);
            for (int i = line_count_old - 1; i > db_idx; i--)
                db_set(d, i + 1, db_off(d, i) - static_cast<uint32_t>(len), db_marked(d, i));
            off = before - static_cast<uint32_t>(len);
        } else {
            off = txt_start - static_cast<uint32_t>(len);
        }
        memcpy(d + off, line, static_cast<size_t>(len) - 1);
        d[off + len - 1] = 0;
        db_set(d, db_idx + 1, off, mark);
        db_put_txt_start(d, txt_start - static_cast<uint32_t>(len));
        db_put_free(d, db_free(d) - static_cast<uint32_t>(space_needed));
        swap_put32(d + DB_LINE_COUNT, static_cast<uint32_t>(line_count_old + 1));
        ls->flags |= ML_LOCKED_DIRTY;
        if (!newfile)
            ls->flags |= ML_LOCKED_POS;
        else if (db_idx < 0)
            // A file being loaded: the new line, now the block's first,
            // is line lnum + 1 of the file.
            ml_set_locked_old_lnum(buf, lnum + 1);
    } else {
        int r = ml_split_insert(buf, hp, db_idx, line_count_old, lnum, line, len, newfile, mark);
        if (r != 1)
            return r == 2;
    }
    ml_update_chunks(buf, lnum + 1, len, ML_CHNK_ADDLINE);
    return 1;
}

// Inserts a line after lnum of buf, which must have a block file.
int ml_insert_line_in(buffer_rec *buf, linenr_t lnum, char_u *line, int len, int newfile)
{
    if (buf->line_store.block_file == nullptr)
        return 0;
    if (buf->line_store.flags & ML_LINE_DIRTY)
        ml_flush_cached_line(buf);
    return ml_insert_int(buf, lnum, line, len, newfile, 0);
}

// Inserts a line after lnum of the current buffer (0: before line 1),
// loading the buffer first when needed.
int ml_insert_line(linenr_t lnum, char_u *line, int len, int newfile)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr)
        return 0;
    if (buf->line_store.block_file == nullptr && !(buf_load_current(0, nullptr) == OK))
        return 0;
    return ml_insert_line_in(buf, lnum, line, len, newfile);
}

// ---- replacing ----

static int ml_replace_in(buffer_rec *buf, linenr_t lnum, char_u *line, int copy)
{
    linestore_rec *ls = &buf->line_store;
    if (line == nullptr)
        return 0;
    if (copy && (line = str_dup(line)) == nullptr)
        return 0;
    if (ls->block_file == nullptr || lnum < 1 || lnum > ls->line_count ||
        strlen(reinterpret_cast<const char *>(line)) > static_cast<size_t>(ML_MAX_LINE_LEN)) {
        mem_free(line);
        return 0;
    }
    if (ls->cached_lnum != lnum)
        ml_flush_cached_line(buf);
    else if (ls->flags & ML_LINE_DIRTY)
        mem_free(ls->cached_line);
    ls->room_line = nullptr;
    ml_drop_spare_room(ls);
    ls->cached_line = line;
    ls->cached_lnum = lnum;
    ls->flags = static_cast<uint16_t>((ls->flags & ~(ML_EMPTY | ML_LINE_DIRTY)) | ML_LINE_DIRTY);
    linecells_line_changing(buf, lnum);
    return 1;
}

// Line lnum of the current buffer made ready to be changed in place to a
// length of at most its own plus extra bytes: the changed cached line,
// copied once into a block with room to spare when it has too little.
// *len gets its length; the caller changes the text, then tells the new
// length with ml_room_line_done. NULL when it cannot be done (too long, out
// of memory): the caller makes a new line instead.
char_u *ml_room_line(linenr_t lnum, size_t extra, size_t *len)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr || buf->line_store.block_file == nullptr || lnum < 1
        || lnum > buf->line_store.line_count)
        return nullptr;
    linestore_rec *ls = &buf->line_store;
    char_u *line = ml_get(buf, lnum, 0);
    int have = (ls->flags & ML_LINE_DIRTY) && ls->room_line != nullptr && ls->room_line == line
               && ls->cached_lnum == lnum;
    size_t n = have ? ls->room_len : strlen(reinterpret_cast<const char *>(line));
    if (extra > static_cast<size_t>(ML_MAX_LINE_LEN) || n > static_cast<size_t>(ML_MAX_LINE_LEN) - extra)
        return nullptr;
    if (!have || ls->room_cap < n + extra + 1) {
        size_t need = n + extra + 1;
        size_t cap = need + need / 2 + 64;
        if (cap > MEM_MAX_LINE)
            cap = MEM_MAX_LINE;
        char_u *p;
        if (ls->spare_room != nullptr && ls->spare_cap >= need && ls->spare_cap / 2 <= need) {
            // the room the line had before the swap file took it: its
            // memory is in use already, a fresh block is not
            p = ls->spare_room;
            cap = ls->spare_cap;
            ls->spare_room = nullptr;
        } else {
            ml_drop_spare_room(ls);
            p = static_cast<char_u *>(lalloc(cap, 1));
            if (p == nullptr)
                return nullptr;
        }
        memcpy(p, line, n + 1);
        if (ls->flags & ML_LINE_DIRTY)
            mem_free(ls->cached_line);
        ls->cached_line = p;
        ls->cached_lnum = lnum;
        ls->flags = static_cast<uint16_t>((ls->flags & ~ML_EMPTY) | ML_LINE_DIRTY);
        ls->room_line = p;
        ls->room_cap = cap;
        line = p;
    }
    ls->room_len = n;
    *len = n;
    linecells_line_changing(buf, lnum);
    return line;
}

// The line got by ml_room_line is now len bytes long (its NUL written).
void ml_room_line_done(size_t len)
{
    linestore_rec *ls = &current_buffer->line_store;
    assert(ls->room_line == ls->cached_line && len < ls->room_cap && ls->room_line[len] == 0);
    ls->room_len = len;
    ls->flags &= static_cast<uint16_t>(~ML_EMPTY);
}

// Replaces line lnum of the current buffer; without copy the line store
// takes over line (it must be allocated). 1 when done.
int ml_set_line(linenr_t lnum, char_u *line, int copy)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr || line == nullptr) {
        if (!copy)
            mem_free(line);
        return 0;
    }
    if (buf->line_store.block_file == nullptr && !(buf_load_current(0, nullptr) == OK)) {
        if (!copy)
            mem_free(line);
        return 0;
    }
    return ml_replace_in(buf, lnum, line, copy);
}

// Frees the room kept by ml_sync_cached_line, if any.
void ml_drop_spare_room(linestore_rec *ls)
{
    mem_free(ls->spare_room);
    ls->spare_room = nullptr;
    ls->spare_cap = 0;
}

// TRUE when the one line of block hp, now new_len bytes with its NUL,
// would fit a block of half its pages or fewer. A line broken off a long
// one step by step (formatting, a split) would otherwise keep the long
// line's block to itself (a wide block takes no other line, and the lines
// that follow go into new blocks), and the block file would grow with the
// steps instead of the text.
static int ml_block_too_big(bf_file_rec *bf, bf_block_rec *hp, int32_t new_len)
{
    const char_u *d = hp->data;
    if (hp->page_count < 2 || db_count(d) != 1)
        return 0;
    uint64_t page_size = bf->page_size;
    uint64_t need = (static_cast<uint64_t>(new_len) + DB_HEADER_SIZE + DB_INDEX_SIZE + page_size - 1) / page_size;
    if (need * page_size > DB_MAX_SIZE)
        need = (static_cast<uint64_t>(new_len) + DBW_HEADER_SIZE + DBW_INDEX_SIZE + page_size - 1) / page_size;
    return need * 2 <= static_cast<uint64_t>(hp->page_count);
}

// Writes a changed cached line into its block; the cached line is
// forgotten in any case. With keep_room a line with room leaves that
// room to the store as its spare instead of freeing it.
static void ml_flush_line(buffer_rec *buf, int keep_room)
{
    linestore_rec *ls = &buf->line_store;
    if (ls->cached_line == nullptr || ls->block_file == nullptr) {
        ls->cached_line = nullptr;
        ls->cached_lnum = 0;
        ls->flags &= static_cast<uint16_t>(~ML_LINE_DIRTY);
        return;
    }
    if (!(ls->flags & ML_LINE_DIRTY)) {
        ls->cached_line = nullptr;
        ls->cached_lnum = 0;
        return;
    }
    char_u *new_line = ls->cached_line;
    linenr_t lnum = ls->cached_lnum;
    int was_room = ls->room_line == new_line;
    size_t room_cap = ls->room_cap;
    ls->room_line = nullptr;
    ls->cached_line = nullptr;
    ls->cached_lnum = 0;
    ls->flags &= static_cast<uint16_t>(~ML_LINE_DIRTY);

    bf_block_rec *hp = ml_find_block(buf, lnum, ML_FIND);
    if (hp == nullptr) {
        emsg_show_long(("E320: Cannot find line %ld"), lnum);
        mem_free(new_line);
        return;
    }
    char_u *d = hp->data;
    int idx = lnum - ls->locked_low;
    uint32_t start = db_off(d, idx);
    int32_t old_len = static_cast<int32_t>(db_end(d, idx) - start);
    int32_t new_len = static_cast<int32_t>(strlen(reinterpret_cast<const char *>(new_line))) + 1;
    // The size change needs the full range: a line may grow by 60,000 bytes.
    int32_t extra = new_len - old_len;
    int grows = static_cast<int32_t>(db_free(d)) < extra;
    int moved = 0;
    if (grows || ml_block_too_big(ls->block_file, hp, new_len)) {
        // into a block of its size: one that grew goes after itself, one
        // that shrank before itself, into the block of the line above when
        // that has room (the lines broken off a long one one after the
        // other share blocks)
        int mark = db_marked(d, idx);
        linenr_t after = grows || lnum == 1 ? lnum : lnum - 1;
        ml_line_moving = 1;
        moved = new_len <= ML_MAX_LINE_LEN + 1 && ml_insert_int(buf, after, new_line, new_len, 0, mark);
        if (moved)
            ml_remove_int(buf, after == lnum ? lnum : lnum + 1, 0);
        ml_line_moving = 0;
        // a line that shrank stays where it was when it cannot move
        if (!moved && !grows && (hp = ml_find_block(buf, lnum, ML_FIND)) == nullptr)
            emsg_show_long(("E320: Cannot find line %ld"), lnum);
    }
    if (!moved && !grows && hp != nullptr) {
        d = hp->data;
        idx = lnum - ls->locked_low;
        int count = static_cast<int>(db_count(d));
        start = db_off(d, idx);
        uint32_t txt_start = db_txt_start(d);
        if (extra != 0 && idx < count - 1) {
            memmove(d + txt_start - extra, d + txt_start, start - txt_start);
            for (int i = idx + 1; i < count; i++)
                db_set(d, i, static_cast<uint32_t>(db_off(d, i) - extra), db_marked(d, i));
        }
        db_set(d, idx, static_cast<uint32_t>(start - extra), db_marked(d, idx));
        db_put_free(d, static_cast<uint32_t>(db_free(d) - extra));
        db_put_txt_start(d, static_cast<uint32_t>(txt_start - extra));
        memcpy(d + start - extra, new_line, static_cast<size_t>(new_len));
        ls->flags |= ML_LOCKED_DIRTY | ML_LOCKED_POS;
        ls->cached_line = new_line;  // for the one-line chunk update
        ml_update_chunks(buf, lnum, extra, ML_CHNK_UPDLINE);
        ls->cached_line = nullptr;
    }
    if (keep_room && was_room) {
        ml_drop_spare_room(ls);
        ls->spare_room = new_line;
        ls->spare_cap = room_cap;
        return;
    }
    mem_free(new_line);
}

void ml_flush_cached_line(buffer_rec *buf)
{
    ml_flush_line(buf, 1);
}

// As ml_flush_cached_line, for the swap file's sync: a line being typed
// into keeps its memory for the next key, so that each sync does not
// cost a new copy of a long line.
void ml_sync_cached_line(buffer_rec *buf)
{
    ml_flush_line(buf, 1);
}

// ---- deleting ----

// Deletes line lnum of buf; the only line becomes an empty line. 1 when done.
int ml_remove_int(buffer_rec *buf, linenr_t lnum, int message)
{
    linestore_rec *ls = &buf->line_store;
    bf_file_rec *bf = ls->block_file;
    if (lnum < 1 || lnum > ls->line_count || bf == nullptr)
        return 0;
    if (ml_lowest_marked != 0 && ml_lowest_marked > lnum)
        ml_lowest_marked--;
    if (!ml_line_moving)
        linecells_lines_moved(buf, lnum);
    if (ls->line_count == 1) {
        if (message)
            msg_keep_set(0, T("--No lines in buffer--"));
        int r = ml_replace_in(buf, 1, const_cast<char_u *>(T("")), 1);
        ls->flags |= ML_EMPTY;
        return r;
    }
    ml_forget_block_line(ls);
    bf_block_rec *hp = ml_find_block(buf, lnum, ML_DELETE);
    if (hp == nullptr)
        return 0;
    char_u *d = hp->data;
    int count = static_cast<int>(db_count(d));
    int idx = lnum - ls->locked_low;
    ls->line_count--;
    uint32_t line_start = db_off(d, idx);
    uint32_t line_size = db_end(d, idx) - line_start;

    if (count == 1) {
        bf_free_block(bf, hp);
        ls->locked_block = nullptr;
        int lineadd = ls->locked_lineadd;
        ls->locked_lineadd = 0;
        for (int stack_idx = ls->stack_top - 1; stack_idx >= 0; stack_idx--) {
            ml_path_entry_rec *ip = &ls->path_stack[stack_idx];
            int pb_idx = ip->index;
            bf_block_rec *pbh = bf_get(bf, ip->block_number, 1);
            if (pbh == nullptr)
                return 0;
            char_u *pp = pbh->data;
            int pcount = swap_get16(pp + PB_COUNT);
            if (!ml_is_ptr_block(bf, pbh) || pb_idx < 0 || pb_idx >= pcount) {
                emsg_show(T("E317: pointer block id wrong 4"));
                bf_put(bf, pbh, 0, 0);
                return 0;
            }
            pcount--;
            swap_put16(pp + PB_COUNT, static_cast<uint32_t>(pcount));
            if (pcount == 0 && pbh->number != 1) {
                bf_free_block(bf, pbh);
                continue;
            }
            memmove(pb_entry(pp, pb_idx), pb_entry(pp, pb_idx + 1),
                    static_cast<size_t>(pcount - pb_idx) * PB_ENTRY_SIZE);
            bf_put(bf, pbh, 1, 0);
            ls->stack_top = static_cast<int32_t>(stack_idx);
            if (lineadd != 0)
                ml_path_add_lines(buf, lineadd);
            ls->stack_top = static_cast<int32_t>(stack_idx + 1);
            ip->high += lineadd;
            break;
        }
    } else {
        uint32_t txt_start = db_txt_start(d);
        memmove(d + txt_start + line_size, d + txt_start, line_start - txt_start);
        for (int i = idx + 1; i < count; i++)
            db_set(d, i - 1, db_off(d, i) + line_size, db_marked(d, i));
        db_put_free(d, db_free(d) + line_size + db_index_size(d));
        db_put_txt_start(d, txt_start + line_size);
        swap_put32(d + DB_LINE_COUNT, static_cast<uint32_t>(count - 1));
        ls->flags |= ML_LOCKED_DIRTY | ML_LOCKED_POS;
    }
    ml_update_chunks(buf, lnum, static_cast<int32_t>(line_size), ML_CHNK_DELLINE);
    return 1;
}

// Deletes line lnum of the current buffer; with message, deleting the last
// line keeps "--No lines in buffer--" to be shown.
int ml_remove_line(linenr_t lnum, int message)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr)
        return 0;
    ml_flush_cached_line(buf);
    return ml_remove_int(buf, lnum, message);
}

// ---- marks for the global command ----

void ml_flag_line(linenr_t lnum)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr)
        return;
    linestore_rec *ls = &buf->line_store;
    if (lnum < 1 || lnum > ls->line_count || ls->block_file == nullptr)
        return;
    if (ml_lowest_marked == 0 || ml_lowest_marked > lnum)
        ml_lowest_marked = lnum;
    bf_block_rec *hp = ml_find_block(buf, lnum, ML_FIND);
    if (hp == nullptr)
        return;
    int idx = lnum - ls->locked_low;
    db_set(hp->data, idx, db_off(hp->data, idx), 1);
    JUB_ASSERT(db_marked(hp->data, idx));  // every line carries its mark
    ls->flags |= ML_LOCKED_DIRTY;
}

linenr_t ml_next_marked_line(void)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr || buf->line_store.block_file == nullptr)
        return 0;
    linestore_rec *ls = &buf->line_store;
    linenr_t lnum = ml_lowest_marked != 0 ? ml_lowest_marked : 1;
    while (lnum <= ls->line_count) {
        bf_block_rec *hp = ml_find_block(buf, lnum, ML_FIND);
        if (hp == nullptr)
            return 0;
        char_u *d = hp->data;
        int count = ls->locked_high - ls->locked_low + 1;
        for (int i = lnum - ls->locked_low; i < count; i++) {
            if (db_marked(d, i)) {
                db_set(d, i, db_off(d, i), 0);
                ls->flags |= ML_LOCKED_DIRTY;
                ml_lowest_marked = ls->locked_low + i + 1;
                return ls->locked_low + i;
            }
        }
        lnum = ls->locked_high + 1;
    }
    return 0;
}

// 0 when no line numbered up to lnum carries a ":g" flag (in any buffer).
int ml_flags_may_lie_up_to(linenr_t lnum)
{
    return ml_lowest_marked != 0 && ml_lowest_marked <= lnum;
}

void ml_unflag_all_lines(void)
{
    buffer_rec *buf = current_buffer;
    if (buf != nullptr && buf->line_store.block_file != nullptr && ml_lowest_marked != 0) {
        linestore_rec *ls = &buf->line_store;
        linenr_t lnum = ml_lowest_marked;
        while (lnum <= ls->line_count) {
            bf_block_rec *hp = ml_find_block(buf, lnum, ML_FIND);
            if (hp == nullptr)
                break;
            char_u *d = hp->data;
            int count = ls->locked_high - ls->locked_low + 1;
            for (int i = lnum - ls->locked_low; i < count; i++)
                if (db_marked(d, i)) {
                    db_set(d, i, db_off(d, i), 0);
                    ls->flags |= ML_LOCKED_DIRTY;
                }
            lnum = ls->locked_high + 1;
        }
    }
    ml_lowest_marked = 0;
}
