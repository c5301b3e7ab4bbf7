// Byte offsets of lines: the chunk table of line and byte counts, kept in
// step with every change, and the conversions between lines and offsets.
#include <cstring>

#include "core/memory.h"
#include "display/cursor.h"
#include "display/window.h"
#include "storage/blockfile.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/swapfmt.h"

constexpr int ML_CHUNK_SPLIT = 800;  // a chunk of this many lines is split
constexpr int ML_CHUNK_HALF = 400;   // size of the first part; merge limit
constexpr int ML_CHUNK_SMALL = 10;   // a chunk this small always merges back

// The last update, so that consecutive appends skip the search.
static linestore_rec *chunk_cache_ls = nullptr;
static linenr_t chunk_cache_line = 0;
static linenr_t chunk_cache_start = 0;
static int chunk_cache_index = 0;

// The chunks of the last addition and of the last other update, with their
// first lines, valid while no chunk was split, merged or dropped since: a
// search starts from the nearer one, so that changes at one or two places
// of a large buffer (moving lines) cost no walk from the top.
struct chunk_hint_rec {
    linenr_t start;
    int index;    // -1: none
};
static linestore_rec *chunk_hint_ls = nullptr;
static chunk_hint_rec chunk_hints[2] = {{0, -1}, {0, -1}};

static void chunk_cache_clear(void) { chunk_cache_ls = nullptr; }

// Forgets the cache and the hint when they belong to ls (its line store
// goes away).
void ml_chunks_forget(linestore_rec *ls)
{
    if (chunk_cache_ls == ls)
        chunk_cache_clear();
    if (chunk_hint_ls == ls)
        chunk_hint_ls = nullptr;
}

// The chunk holding line: its index, with its first line in *start.
static int chunk_find(linestore_rec *ls, linenr_t line, linenr_t *start)
{
    int curix = 0;
    linenr_t curline = 1;
    if (chunk_hint_ls == ls) {
        linenr_t best = MAXLNUM;
        for (const chunk_hint_rec &h : chunk_hints) {
            linenr_t dist = h.start > line ? h.start - line : line - h.start;
            if (h.index >= 0 && h.index < ls->chunks_used && dist < best) {
                best = dist;
                curix = h.index;
                curline = h.start;
            }
        }
        while (curix > 0 && line < curline) {
            curix--;
            curline -= ls->chunks[curix].lines;
        }
    }
    while (curix < ls->chunks_used - 1 && line >= curline + ls->chunks[curix].lines) {
        curline += ls->chunks[curix].lines;
        curix++;
    }
    *start = curline;
    return curix;
}

// Remembers the chunk of an update (before its line count changes by
// delta): the other hint's chunk moves with the lines when it lies below.
static void chunk_hint_set(linestore_rec *ls, int kind, int index, linenr_t start, int delta)
{
    if (chunk_hint_ls != ls) {
        chunk_hints[0].index = chunk_hints[1].index = -1;
        chunk_hint_ls = ls;
    }
    int slot = kind == ML_CHNK_ADDLINE ? 0 : 1;
    chunk_hint_rec &other = chunk_hints[1 - slot];
    if (other.index > index)
        other.start += delta;
    chunk_hints[slot].index = index;
    chunk_hints[slot].start = start;
}

static void chunks_give_up(linestore_rec *ls)
{
    mem_free(ls->chunks);
    ls->chunks = nullptr;
    ls->chunks_alloc = 0;
    ls->chunks_used = -1;
    chunk_cache_clear();
    chunk_hint_ls = nullptr;
}

// Length of line i of a data block, its NUL included.
static int32_t db_line_len(const char_u *d, int i)
{
    return static_cast<int32_t>(db_end(d, i) - db_off(d, i));
}

// Bytes (lengths plus one) of count lines from lnum, read from the blocks;
// -1 when a block cannot be found.
static int64_t chunk_count_bytes(buffer_rec *buf, linenr_t lnum, int count)
{
    linestore_rec *ls = &buf->line_store;
    int64_t size = 0;
    while (count > 0) {
        bf_block_rec *hp = ml_find_block(buf, lnum, ML_FIND);
        if (hp == nullptr)
            return -1;
        int idx = lnum - ls->locked_low;
        int n = ls->locked_high - lnum + 1;
        if (n > count)
            n = count;
        for (int i = 0; i < n; i++)
            size += db_line_len(hp->data, idx + i);
        lnum += n;
        count -= n;
    }
    return size;
}

// Tells the table that line changed: kind 1 added with len bytes (line end
// included), 2 deleted with len bytes, 3 changed by len bytes.
void ml_update_chunks(buffer_rec *buf, linenr_t line, int32_t len, int kind)
{
    linestore_rec *ls = &buf->line_store;
    if (ls->chunks_used == -1 || len == 0)
        return;
    if (ls->chunks == nullptr) {
        ls->chunks = static_cast<ml_chunk_rec *>(mem_alloc_zeroed(100 * sizeof(ml_chunk_rec)));
        if (ls->chunks == nullptr) {
            chunks_give_up(ls);
            return;
        }
        ls->chunks_alloc = 100;
        ls->chunks_used = 1;
        ls->chunks[0].lines = 1;
        ls->chunks[0].bytes = 1;
        chunk_cache_clear();
        chunk_hint_ls = nullptr;
    }
    if (kind == ML_CHNK_UPDLINE && ls->line_count == 1) {
        ls->chunks_used = 1;
        ls->chunks[0].lines = 1;
        ls->chunks[0].bytes = (ls->cached_line != nullptr
                                   ? static_cast<int32_t>(strlen(reinterpret_cast<const char *>(ls->cached_line)))
                                   : 0) + 1;
        chunk_cache_clear();
        chunk_hint_ls = nullptr;
        return;
    }

    int curix;
    linenr_t curline;
    if (kind == ML_CHNK_ADDLINE && chunk_cache_ls == ls && line == chunk_cache_line + 1 &&
        chunk_cache_index < ls->chunks_used) {
        curix = chunk_cache_index;
        curline = chunk_cache_start;
        if (line >= curline + ls->chunks[curix].lines && curix < ls->chunks_used - 1) {
            curline += ls->chunks[curix].lines;
            curix++;
        }
    } else {
        curix = chunk_find(ls, line, &curline);
    }
    // A split, merge or drop below moves chunks: those forget the hints.
    chunk_hint_set(ls, kind, curix, curline,
                   kind == ML_CHNK_ADDLINE ? 1 : kind == ML_CHNK_DELLINE ? -1 : 0);
    ml_chunk_rec *cp = &ls->chunks[curix];
    if (kind == ML_CHNK_DELLINE)
        cp->bytes -= len;
    else
        cp->bytes += len;

    if (kind == ML_CHNK_ADDLINE) {
        cp->lines++;
        if (ls->chunks_used + 1 >= ls->chunks_alloc) {
            int n = ls->chunks_alloc * 3 / 2;
            ml_chunk_rec *p = static_cast<ml_chunk_rec *>(mem_alloc_zeroed(mem_size_mul(static_cast<size_t>(n), sizeof(ml_chunk_rec))));
            if (p == nullptr) {
                chunks_give_up(ls);
                return;
            }
            memcpy(p, ls->chunks, ls->chunks_used * sizeof(ml_chunk_rec));
            mem_free(ls->chunks);
            ls->chunks = p;
            ls->chunks_alloc = n;
            cp = &ls->chunks[curix];
        }
        if (cp->lines >= ML_CHUNK_SPLIT) {
            chunk_hint_ls = nullptr;
            memmove(cp + 1, cp, (ls->chunks_used - curix) * sizeof(ml_chunk_rec));
            ls->chunks_used++;
            int64_t size = chunk_count_bytes(buf, curline, ML_CHUNK_HALF);
            if (size < 0) {
                chunks_give_up(ls);
                return;
            }
            cp[1].lines = cp[0].lines - ML_CHUNK_HALF;
            cp[1].bytes = cp[0].bytes - size;
            cp[0].lines = ML_CHUNK_HALF;
            cp[0].bytes = size;
            chunk_cache_clear();
            return;
        }
        if (cp->lines >= ML_CHUNK_HALF && curix == ls->chunks_used - 1 && line >= ls->line_count - 1) {
            chunk_hint_ls = nullptr;
            ls->chunks_used++;
            if (line == ls->line_count) {
                cp[1].lines = 0;
                cp[1].bytes = 0;
            } else {
                int64_t b = chunk_count_bytes(buf, ls->line_count, 1);
                if (b < 0) {
                    chunks_give_up(ls);
                    return;
                }
                cp[1].lines = 1;
                cp[1].bytes = b;
                cp[0].lines--;
                cp[0].bytes -= b;
            }
            chunk_cache_clear();
            return;
        }
        chunk_cache_ls = ls;
        chunk_cache_line = line;
        chunk_cache_start = curline;
        chunk_cache_index = curix;
        return;
    }

    if (kind == ML_CHNK_DELLINE) {
        cp->lines--;
        chunk_cache_clear();
        if (curix < ls->chunks_used - 1 && cp[0].lines + cp[1].lines <= ML_CHUNK_HALF) {
            chunk_hint_ls = nullptr;
            cp[0].lines = cp[0].lines + cp[1].lines;
            cp[0].bytes += cp[1].bytes;
            memmove(cp + 1, cp + 2, (ls->chunks_used - curix - 2) * sizeof(ml_chunk_rec));
            ls->chunks_used--;
        } else if (curix == 0) {
            if (cp->lines == 0 && ls->chunks_used > 1) {
                chunk_hint_ls = nullptr;
                memmove(cp, cp + 1, (ls->chunks_used - 1) * sizeof(ml_chunk_rec));
                ls->chunks_used--;
            }
        } else if (cp->lines <= ML_CHUNK_SMALL || cp[-1].lines + cp->lines <= ML_CHUNK_HALF) {
            chunk_hint_ls = nullptr;
            cp[-1].lines = cp[-1].lines + cp->lines;
            cp[-1].bytes += cp->bytes;
            memmove(cp, cp + 1, (ls->chunks_used - curix - 1) * sizeof(ml_chunk_rec));
            ls->chunks_used--;
        }
        return;
    }
    chunk_cache_ls = ls;
    chunk_cache_line = line;
    chunk_cache_start = curline;
    chunk_cache_index = curix;
}

// 1 when the buffer's 'fileformat' is "dos" (each line end counts two bytes).
static int ml_is_dos(buffer_rec *buf)
{
    return buf->p_fileformat != nullptr && strcmp(reinterpret_cast<const char *>(buf->p_fileformat), "dos") == 0;
}

// With lnum above 0: the offset of the line's first byte (lnum may be one
// past the last line: the size of the buffer), or -1. With lnum 0: the line
// holding byte *offp, with *offp set to the byte's column, or -1. An offset
// past 32 bits (a buffer of more than 2 GiB) is -1 too.
int32_t ml_line_byte_offset(buffer_rec *buf, linenr_t lnum, int32_t *offp)
{
    linestore_rec *ls = &buf->line_store;
    ml_flush_cached_line(buf);
    if (ls->block_file == nullptr || ls->chunks == nullptr || ls->chunks_used <= 0 || lnum < 0)
        return -1;
    int ffdos = ml_is_dos(buf);
    int64_t offset = 0;
    if (lnum == 0) {
        if (offp == nullptr)
            return -1;
        offset = *offp;
        if (offset <= 0) {
            *offp = 0;
            return 1;
        }
    } else if (lnum > ls->line_count + 1) {
        return -1;
    }

    // Sums are 64-bit: two lines near the 2 GiB line limit pass 32 bits.
    int64_t size = 0;
    linenr_t curline = 1;
    int curix = 0;
    while (curix < ls->chunks_used - 1) {
        ml_chunk_rec *cp = &ls->chunks[curix];
        int64_t cbytes = cp->bytes + ffdos * cp->lines;
        if (lnum != 0 ? lnum < curline + cp->lines : offset < size + cbytes)
            break;
        curline += cp->lines;
        size += cbytes;
        curix++;
    }

    while (curline <= ls->line_count) {
        if (lnum != 0 && curline >= lnum)
            break;
        bf_block_rec *hp = ml_find_block(buf, curline, ML_FIND);
        if (hp == nullptr)
            return -1;
        int idx = curline - ls->locked_low;
        linenr_t last = ls->locked_high;
        for (; curline <= last; curline++, idx++) {
            if (lnum != 0 && curline >= lnum)
                break;
            int64_t len = db_line_len(hp->data, idx) + ffdos;
            if (lnum == 0 && offset < size + len) {
                *offp = static_cast<int32_t>(offset - size);
                return curline;
            }
            size += len;
        }
    }
    if (lnum == 0)
        return -1;
    if (lnum == ls->line_count + 1 && buf->p_binary && !buf->p_endofline)
        size -= ffdos + 1;
    return size > INT32_MAX ? -1 : static_cast<int32_t>(size);   // past what a Number holds
}

// Moves the cursor to byte cnt (from 1) of the current buffer, or to the
// end of the last line when the buffer is shorter.
void ml_goto_byte(int32_t cnt)
{
    buffer_rec *buf = current_buffer;
    if (buf == nullptr || current_window == nullptr)
        return;
    ml_flush_cached_line(buf);
    mark_save_context();
    int32_t boff = cnt > 0 ? cnt - 1 : 0;
    linenr_t lnum = ml_line_byte_offset(buf, 0, &boff);
    if (lnum < 1) {
        current_window->cursor.lnum = buf->line_store.line_count;
        size_t len = strlen(reinterpret_cast<const char *>(ml_get(buf, buf->line_store.line_count, 0)));
        current_window->cursor.col = static_cast<colnr_t>(len > MAXCOL ? MAXCOL : len);
        current_window->cursor.coladd = 0;
    } else {
        current_window->cursor.lnum = lnum;
        current_window->cursor.col = static_cast<colnr_t>(boff > MAXCOL ? MAXCOL : boff);
        current_window->cursor.coladd = 0;
    }
    cursor_clamp();
}
