// The block file: hands out numbered blocks of whole pages, keeps a
// least-recently-used cache of them and writes them to the swap file
// without holes, reusing the space of freed blocks.
#include "storage/blockfile.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/main.h"
#include "display/input.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/swapcrypt.h"

#define T(s) reinterpret_cast<const char_u *>(s)

blockfile_state_rec blockfile_state;

static_assert(sizeof(bf_block_rec) <= 40, "a block header takes the heap's block of 48 bytes");

void blockfile_state_reset(void) { blockfile_state = blockfile_state_rec{}; }

// ---- lists and hashes ----

// The segments of a table of buckets heads; 1 on success.
static int bf_hash_alloc(bf_hash_rec *h, uint32_t buckets)
{
    uint32_t per_segment = buckets < BF_HASH_SEGMENT ? buckets : BF_HASH_SEGMENT;
    uint32_t count = buckets / per_segment;
    void ***segs = static_cast<void ***>(lalloc_items(count, sizeof(void **), 0));
    if (segs == nullptr)
        return 0;
    for (uint32_t i = 0; i < count; i++) {
        segs[i] = static_cast<void **>(lalloc_items(per_segment, sizeof(void *), 0));
        if (segs[i] == nullptr) {
            while (i > 0)
                mem_free(segs[--i]);
            mem_free(segs);
            return 0;
        }
        memset(segs[i], 0, per_segment * sizeof(void *));
    }
    h->segments = segs;
    h->mask = buckets - 1;
    h->entries = 0;
    return 1;
}

static void bf_hash_free(bf_hash_rec *h)
{
    if (h->segments == nullptr)
        return;
    uint32_t buckets = h->mask + 1;
    uint32_t count = buckets < BF_HASH_SEGMENT ? 1 : buckets / BF_HASH_SEGMENT;
    for (uint32_t i = 0; i < count; i++)
        mem_free(h->segments[i]);
    mem_free(h->segments);
    h->segments = nullptr;
}

// The chain head of key's bucket.
static void **bf_hash_head(bf_hash_rec *h, int32_t key)
{
    uint32_t i = static_cast<uint32_t>(key) & h->mask;
    return &h->segments[i / BF_HASH_SEGMENT][i % BF_HASH_SEGMENT];
}

// Links and keys of the two kinds of chained records.
static bf_block_rec *&bf_chain_next(bf_block_rec *hp) { return hp->hash_next; }
static int32_t bf_chain_key(const bf_block_rec *hp) { return hp->number; }
static bf_trans_rec *&bf_chain_next(bf_trans_rec *t) { return t->next; }
static int32_t bf_chain_key(const bf_trans_rec *t) { return t->old_number; }

template <typename R> static void bf_chain_link(bf_hash_rec *h, R *r)
{
    R **head = reinterpret_cast<R **>(bf_hash_head(h, bf_chain_key(r)));
    bf_chain_next(r) = *head;
    *head = r;
}

// Doubles the buckets when the chains grow longer than two on average;
// when memory is short the table stays as it is (only slower).
template <typename R> static void bf_chain_grow(bf_hash_rec *h)
{
    uint32_t buckets = h->mask + 1;
    if (h->entries <= 2 * buckets || buckets >= 0x80000000u)
        return;
    bf_hash_rec bigger;
    if (!bf_hash_alloc(&bigger, buckets * 2))
        return;
    for (uint32_t i = 0; i < buckets; i++) {
        R **head = reinterpret_cast<R **>(&h->segments[i / BF_HASH_SEGMENT][i % BF_HASH_SEGMENT]);
        while (*head != nullptr) {
            R *r = *head;
            *head = bf_chain_next(r);
            bf_chain_link(&bigger, r);
        }
    }
    bigger.entries = h->entries;
    bf_hash_free(h);
    *h = bigger;
}

template <typename R> static void bf_chain_insert(bf_hash_rec *h, R *r)
{
    h->entries++;
    bf_chain_grow<R>(h);
    bf_chain_link(h, r);
}

// Unlinks r, which must be in the table; the walk is short, the chains
// holding two records on average.
template <typename R> static void bf_chain_remove(bf_hash_rec *h, R *r)
{
    assert(h->entries > 0);
    h->entries--;
    R **link = reinterpret_cast<R **>(bf_hash_head(h, bf_chain_key(r)));
    while (*link != r) {
        JUB_ASSERT(*link != nullptr);
        link = &bf_chain_next(*link);
    }
    *link = bf_chain_next(r);
    bf_chain_next(r) = nullptr;
}

static void bf_hash_insert(bf_file_rec *bf, bf_block_rec *hp) { bf_chain_insert(&bf->block_hash, hp); }
static void bf_hash_remove(bf_file_rec *bf, bf_block_rec *hp) { bf_chain_remove(&bf->block_hash, hp); }

// The block in memory with that number, or NULL.
bf_block_rec *bf_find_in_memory(bf_file_rec *bf, int32_t nr)
{
    for (bf_block_rec *hp = *reinterpret_cast<bf_block_rec **>(bf_hash_head(&bf->block_hash, nr));
         hp != nullptr; hp = hp->hash_next)
        if (hp->number == nr)
            return hp;
    return nullptr;
}

static size_t bf_block_bytes(const bf_file_rec *bf, const bf_block_rec *hp)
{
    return static_cast<size_t>(hp->page_count) * bf->page_size;
}

int bf_pages_valid(const bf_file_rec *bf, int64_t page_count)
{
    return page_count >= 1 && page_count <= BF_MAX_PAGES
           && static_cast<uint64_t>(page_count) * bf->page_size <= BF_MAX_BLOCK_SIZE;
}

// Inserts at the most recently used end.
static void bf_used_insert(bf_file_rec *bf, bf_block_rec *hp)
{
    hp->prev = nullptr;
    hp->next = bf->mru;
    if (bf->mru != nullptr)
        bf->mru->prev = hp;
    else
        bf->lru = hp;
    bf->mru = hp;
    bf->pages_cached += static_cast<uint32_t>(hp->page_count);
    blockfile_state.bf_total_cached_bytes += bf_block_bytes(bf, hp);
}

static void bf_used_remove(bf_file_rec *bf, bf_block_rec *hp)
{
    if (hp->prev != nullptr)
        hp->prev->next = hp->next;
    else
        bf->mru = hp->next;
    if (hp->next != nullptr)
        hp->next->prev = hp->prev;
    else
        bf->lru = hp->prev;
    hp->next = hp->prev = nullptr;
    JUB_ASSERT(bf->pages_cached >= static_cast<uint32_t>(hp->page_count));
    bf->pages_cached -= static_cast<uint32_t>(hp->page_count);
    blockfile_state.bf_total_cached_bytes -= bf_block_bytes(bf, hp);
}

static void bf_free_push(bf_file_rec *bf, bf_block_rec *hp)
{
    hp->next = bf->free_list;
    bf->free_list = hp;
}

static bf_block_rec *bf_free_pop(bf_file_rec *bf)
{
    bf_block_rec *hp = bf->free_list;
    if (hp != nullptr)
        bf->free_list = hp->next;
    return hp;
}

// Gives hp a data block of page_count pages. Returns hp, or NULL when
// memory ran out; hp is then freed.
static bf_block_rec *bf_alloc_pages(bf_file_rec *bf, bf_block_rec *hp, int page_count)
{
    hp->data = static_cast<char_u *>(lalloc(static_cast<size_t>(page_count) * bf->page_size, 1));
    if (hp->data == nullptr) {
        mem_free(hp);
        return nullptr;
    }
    hp->page_count = page_count;
    return hp;
}

// A header with page_count pages of data; NULL (nothing kept) when memory runs out.
static bf_block_rec *bf_alloc_block(bf_file_rec *bf, int page_count)
{
    bf_block_rec *hp = static_cast<bf_block_rec *>(mem_alloc_zeroed(sizeof(bf_block_rec)));
    if (hp == nullptr)
        return nullptr;
    return bf_alloc_pages(bf, hp, page_count);
}

static void bf_free_header(bf_block_rec *hp)
{
    mem_free(hp->data);
    mem_free(hp);
}

// ---- opening and closing ----

// A new copy of name made absolute against the current directory, or NULL.
char_u *bf_full_path(const char_u *name)
{
    if (name[0] == '/')
        return str_dup(name);
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return nullptr;
    size_t lc = strlen(cwd), ln = strlen(reinterpret_cast<const char *>(name));
    char_u *p = static_cast<char_u *>(lalloc(static_cast<uint32_t>(lc + ln + 2), 1));
    if (p == nullptr)
        return nullptr;
    memcpy(p, cwd, lc);
    p[lc] = '/';
    memcpy(p + lc + 1, name, ln + 1);
    return p;
}

// Creates a block file; with fname (which it takes over) opens that file and
// returns NULL when that fails. Without a name the record has no file.
bf_file_rec *bf_open(const char_u *fname, int oflags)
{
    bf_file_rec *bf = static_cast<bf_file_rec *>(mem_alloc_zeroed(sizeof(bf_file_rec)));
    if (bf == nullptr)
        return nullptr;
    bf->handle = -1;
    bf->page_size = BF_PAGE_SIZE;
    bf->last_negative = -1;
    if (!bf_hash_alloc(&bf->block_hash, BF_HASH_SIZE) || !bf_hash_alloc(&bf->trans_hash, BF_HASH_SIZE)) {
        bf_hash_free(&bf->block_hash);
        mem_free(bf);
        mem_report_out_of_memory(sizeof(bf_file_rec));
        return nullptr;
    }
    if (fname != nullptr) {
        char_u *copy = str_dup(fname);
        if (copy == nullptr || !bf_open_file(bf, copy, oflags)) {
            bf_hash_free(&bf->block_hash);
            bf_hash_free(&bf->trans_hash);
            mem_free(bf);
            return nullptr;
        }
        struct stat st;
        if ((oflags & (O_TRUNC | O_EXCL)) == 0 && fstat(bf->handle, &st) == 0 && st.st_size > 0) {
            off_t pages = (st.st_size + bf->page_size - 1) / bf->page_size;
            if (pages > 0x7fffffff)
                pages = 0x7fffffff;
            bf->next_number = bf->pages_in_file = static_cast<int32_t>(pages);
        }
    }
    int32_t limit = opt_global.p_mm;
    int64_t pages = static_cast<int64_t>(limit) * 1024 / bf->page_size;
    bf->cache_limit = static_cast<uint32_t>(pages < 1 ? 1 : pages > INT32_MAX ? INT32_MAX : pages);
    return bf;
}

// Creates fname exclusively, readable and writable by the owner only.
// 1 on success (the block file becomes dirty); 0 on failure, fname freed.
int bf_open_new_file(bf_file_rec *bf, char_u *fname)
{
    if (!bf_open_file(bf, fname, O_CREAT | O_EXCL | O_RDWR))
        return 0;
    bf->dirty = 1;
    return 1;
}

// Stores fname (taken over) as the block file's name in its full form and
// opens it; on failure both names are freed and 0 returned.
int bf_open_file(bf_file_rec *bf, char_u *fname, int oflags)
{
    bf->name = fname;
    bf->full_name = bf_full_path(fname);
    bf_use_full_name(bf);
    int fd = open(reinterpret_cast<const char *>(bf->name), oflags | O_CLOEXEC, 0600);
    if (fd < 0) {
        mem_free(bf->name);
        mem_free(bf->full_name);
        bf->name = bf->full_name = nullptr;
        return 0;
    }
    bf->handle = static_cast<int32_t>(fd);
    return 1;
}

// Closes and frees the block file, deleting its file when del_file is set.
void bf_close(bf_file_rec *bf, int del_file)
{
    if (bf == nullptr)
        return;
    if (bf->handle >= 0) {
        if (close(bf->handle) != 0)
            emsg_show(T("E72: Close error on swap file"));
        bf->handle = -1;
    }
    if (del_file && bf->name != nullptr)
        unlink(reinterpret_cast<const char *>(bf->name));
    while (bf->mru != nullptr) {
        bf_block_rec *hp = bf->mru;
        bf_used_remove(bf, hp);
        bf_free_header(hp);
    }
    while (bf->free_list != nullptr)
        bf_free_header(bf_free_pop(bf));
    for (uint32_t i = 0; i <= bf->trans_hash.mask; i++) {
        bf_trans_rec **head = reinterpret_cast<bf_trans_rec **>(bf_hash_head(&bf->trans_hash, static_cast<int32_t>(i)));
        while (*head != nullptr) {
            bf_trans_rec *t = *head;
            *head = t->next;
            mem_free(t);
        }
    }
    bf_hash_free(&bf->block_hash);
    bf_hash_free(&bf->trans_hash);
    swapcrypt_forget_key(bf);
    mem_free(bf->name);
    mem_free(bf->full_name);
    mem_free(bf);
}

// Takes the buffer's swap file away: with getlines every line is first
// brought into memory; the file is closed and deleted.
void bf_close_swap_file(buffer_rec *buf, int getlines)
{
    bf_file_rec *bf = buf->line_store.block_file;
    if (bf == nullptr || bf->handle < 0)
        return;
    if (getlines) {
        blockfile_state.bf_no_release = 1;
        for (linenr_t l = 1; l <= buf->line_store.line_count; l++)
            ml_get(buf, l, 0);
        blockfile_state.bf_no_release = 0;
    }
    if (close(bf->handle) != 0)
        emsg_show(T("E72: Close error on swap file"));
    bf->handle = -1;
    bf->pages_in_file = 0;  // a later swap file starts empty
    if (bf->name != nullptr) {
        unlink(reinterpret_cast<const char *>(bf->name));
        mem_free(bf->name);
        mem_free(bf->full_name);
        bf->name = bf->full_name = nullptr;
    }
}

// Changes the page size (recovery of a file written with another size).
// The total of cached bytes changes by the difference for every cached page.
void bf_set_page_size(bf_file_rec *bf, uint16_t new_size)
{
    int64_t diff = (static_cast<int64_t>(new_size) - bf->page_size) * bf->pages_cached;
    blockfile_state.bf_total_cached_bytes = static_cast<size_t>(static_cast<int64_t>(blockfile_state.bf_total_cached_bytes) + diff);
    bf->page_size = new_size;
}

// ---- blocks ----

// A new locked, dirty block of page_count pages with its first page zeroed;
// NULL when memory runs out.
bf_block_rec *bf_new_block(bf_file_rec *bf, int negative, int page_count)
{
    if (!bf_pages_valid(bf, page_count))
        return nullptr;
    bf_block_rec *hp = nullptr;
    bf_block_rec *freep = bf_release_block(bf, page_count);
    bf_block_rec *fl = bf->free_list;
    if (!negative && fl != nullptr && fl->page_count >= page_count) {
        if (fl->page_count > page_count) {
            if (freep == nullptr && (freep = bf_alloc_block(bf, page_count)) == nullptr)
                return nullptr;
            hp = freep;
            hp->number = fl->number;
            fl->number += page_count;
            fl->page_count -= page_count;
        } else if (freep == nullptr) {
            char_u *data = static_cast<char_u *>(lalloc(static_cast<size_t>(page_count) * bf->page_size, 1));
            if (data == nullptr)
                return nullptr;
            hp = bf_free_pop(bf);
            hp->data = data;
        } else {
            hp = freep;
            bf_block_rec *f = bf_free_pop(bf);
            hp->number = f->number;
            mem_free(f);
        }
    } else {
        if (freep == nullptr && (freep = bf_alloc_block(bf, page_count)) == nullptr)
            return nullptr;
        hp = freep;
        if (negative) {
            hp->number = bf->last_negative--;
            bf->negative_count++;
        } else {
            hp->number = bf->next_number;
            bf->next_number += page_count;
        }
    }
    hp->flags = BF_LOCKED | BF_DIRTY;
    bf->dirty = 1;
    hp->page_count = page_count;
    bf_used_insert(bf, hp);
    bf_hash_insert(bf, hp);
    memset(hp->data, 0, bf->page_size);
    return hp;
}

// The block with that number, locked and most recently used, read from the
// file when needed; NULL for an invalid number or a failed read.
bf_block_rec *bf_get(bf_file_rec *bf, int32_t nr, int page_count)
{
    if (nr <= bf->last_negative || nr >= bf->next_number)
        return nullptr;
    bf_block_rec *hp = bf_find_in_memory(bf, nr);
    if (hp != nullptr) {
        // it stays in its bucket chain
        bf_used_remove(bf, hp);
    } else {
        if (nr < 0 || nr >= bf->pages_in_file || !bf_pages_valid(bf, page_count))
            return nullptr;
        hp = bf_release_block(bf, page_count);
        if (hp == nullptr && (hp = bf_alloc_block(bf, page_count)) == nullptr)
            return nullptr;
        hp->number = nr;
        hp->flags = 0;
        hp->page_count = page_count;
        if (!bf_read_block(bf, hp)) {
            bf_free_header(hp);
            return nullptr;
        }
        bf_hash_insert(bf, hp);
    }
    hp->flags |= BF_LOCKED;
    bf_used_insert(bf, hp);
    return hp;
}

// Unlocks a block; dirty marks it to be written, infile gives a negative
// block its place in the file now.
void bf_put(bf_file_rec *bf, bf_block_rec *hp, int dirty, int infile)
{
    if (!(hp->flags & BF_LOCKED))
        emsg_show(T("E293: block was not locked"));
    hp->flags &= static_cast<uint8_t>(~BF_LOCKED);
    if (dirty) {
        hp->flags |= BF_DIRTY;
        bf->dirty = 1;
    }
    if (infile)
        bf_trans_add(bf, hp);
}

// Frees a block: a positive block's file range becomes reusable.
void bf_free_block(bf_file_rec *bf, bf_block_rec *hp)
{
    bf_used_remove(bf, hp);
    bf_hash_remove(bf, hp);
    mem_free(hp->data);
    hp->data = nullptr;
    if (hp->number < 0) {
        mem_free(hp);
        JUB_ASSERT(bf->negative_count > 0);
        bf->negative_count--;
    } else {
        bf_free_push(bf, hp);
    }
}

// Writes dirty blocks as the flags ask; 1 when every write succeeded, 0
// when one failed or the block file has no file.
int bf_sync(bf_file_rec *bf, int flags)
{
    int saved_interrupt = interrupt_flag;
    interrupt_flag = 0;
    if (bf->handle < 0) {
        bf->dirty = 0;
        interrupt_flag |= saved_interrupt;
        return 0;
    }
    int status = 1;
    int failed = 0;
    bf_block_rec *hp;
    for (hp = bf->lru; hp != nullptr; hp = hp->prev) {
        if (!(hp->flags & BF_DIRTY))
            continue;
        if (!(hp->number >= 0 || (flags & bf_sync_all)))
            continue;
        if ((flags & bf_sync_block0) && hp->number != 0)
            continue;
        if (failed && !(hp->number >= 0 && hp->number < bf->pages_in_file))
            continue;
        if (!bf_write_block(bf, hp)) {
            status = 0;
            if (failed)
                break;
            failed = 1;
            continue;
        }
        if (flags & bf_sync_stop_on_key) {
            if (ui_char_available())
                break;
        } else {
            ui_poll_interrupt();
        }
        if (interrupt_flag)
            break;
    }
    if (hp == nullptr || !status)
        bf->dirty = 0;
    if ((flags & bf_sync_flush) && bf->handle >= 0) {
        int want = opt_global.p_sws != nullptr && opt_global.p_sws[0] != 0;
        if (want && fsync(bf->handle) != 0)
            status = 0;
    }
    interrupt_flag |= saved_interrupt;
    return status;
}

// Marks every block in memory after block 0 dirty.
void bf_set_all_dirty(bf_file_rec *bf)
{
    for (bf_block_rec *hp = bf->mru; hp != nullptr; hp = hp->next)
        if (hp->number > 0)
            hp->flags |= BF_DIRTY;
    bf->dirty = 1;
}

// The buffer whose line store owns bf, or NULL.
static buffer_rec *bf_owner(bf_file_rec *bf)
{
    for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
        if (b->line_store.block_file == bf)
            return b;
    return nullptr;
}

// A header with data of page_count pages taken from the coldest unlocked
// block when the cache must shrink; NULL otherwise.
bf_block_rec *bf_release_block(bf_file_rec *bf, int page_count)
{
    if (blockfile_state.bf_no_release)
        return nullptr;
    uint32_t maxmemtot = static_cast<uint32_t>(opt_global.p_mmt);
    int must_shrink = bf->pages_cached >= bf->cache_limit || blockfile_state.bf_total_cached_bytes / 1024 >= maxmemtot;
    if (bf->handle < 0 && must_shrink && opt_global.p_uc != 0) {
        buffer_rec *buf = bf_owner(bf);
        if (buf != nullptr && ml_swap_permitted(buf))
            ml_start_swap_file(buf);
    }
    if (bf->handle < 0 || !must_shrink)
        return nullptr;
    bf_block_rec *hp;
    for (hp = bf->lru; hp != nullptr; hp = hp->prev)
        if (!(hp->flags & BF_LOCKED))
            break;
    if (hp == nullptr)
        return nullptr;
    if ((hp->flags & BF_DIRTY) && !bf_write_block(bf, hp))
        return nullptr;
    bf_used_remove(bf, hp);
    bf_hash_remove(bf, hp);
    if (hp->page_count != page_count) {
        mem_free(hp->data);
        return bf_alloc_pages(bf, hp, page_count);
    }
    return hp;
}

void bf_register_release(void) { mem_register_cache_release(bf_release_all_blocks); }

// Drops every unlocked block of every buffer, writing dirty ones first;
// 1 when anything was freed.
int bf_release_all_blocks(void)
{
    int freed = 0;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next) {
        bf_file_rec *bf = buf->line_store.block_file;
        if (bf == nullptr)
            continue;
        if (bf->handle < 0 && ml_swap_permitted(buf))
            ml_start_swap_file(buf);
        if (bf->handle < 0)
            continue;
        bf_block_rec *hp = bf->lru;
        while (hp != nullptr) {
            if ((hp->flags & BF_LOCKED) || ((hp->flags & BF_DIRTY) && !bf_write_block(bf, hp))) {
                hp = hp->prev;
                continue;
            }
            bf_used_remove(bf, hp);
            bf_hash_remove(bf, hp);
            bf_free_header(hp);
            freed = 1;
            hp = bf->lru;
        }
    }
    return freed;
}

// Reads a block from its place in the file; 0 after E294 or E295.
int bf_read_block(bf_file_rec *bf, bf_block_rec *hp)
{
    off_t off = static_cast<off_t>(hp->number) * bf->page_size;
    size_t size = bf_block_bytes(bf, hp);
    if (lseek(bf->handle, off, SEEK_SET) != off) {
        emsg_show(T("E294: Seek error in swap file read"));
        return 0;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(bf->handle, hp->data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            emsg_show(T("E295: Read error in swap file"));
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    swapcrypt_decode_block(bf, hp->number, hp->data, size);
    return 1;
}

// Reads the first size bytes of block nr from the file without caching
// them; 1 on success, 0 (no message) when the block is not in the file or
// the read fails.
int bf_read_head(bf_file_rec *bf, int32_t nr, char_u *dst, size_t size)
{
    if (bf->handle < 0 || nr < 0 || nr >= bf->pages_in_file)
        return 0;
    off_t off = static_cast<off_t>(nr) * bf->page_size;
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(bf->handle, dst + done, size - done, off + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        done += static_cast<size_t>(n);
    }
    return 1;
}

// Writes size bytes at off; 1 when all of them were written.
static int bf_write_at(bf_file_rec *bf, off_t off, const char_u *data, size_t size)
{
    if (lseek(bf->handle, off, SEEK_SET) != off) {
        emsg_show(T("E296: Seek error in swap file write"));
        return 0;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(bf->handle, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (!blockfile_state.bf_write_error_shown)
                emsg_show(T("E297: Write error in swap file"));
            blockfile_state.bf_write_error_shown = 1;
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    blockfile_state.bf_write_error_shown = 0;
    return 1;
}

// Writes pages pages of data as block nr. With a key the text goes out
// enciphered from a copy; a filler page (a place no block in memory
// holds yet) is written as zeros then, never as another block's text.
static int bf_write_pages(bf_file_rec *bf, int32_t nr, const char_u *data, int pages, int filler)
{
    off_t off = static_cast<off_t>(nr) * bf->page_size;
    size_t size = static_cast<size_t>(pages) * bf->page_size;
    if (bf->crypt_key == nullptr || nr == 0)
        return bf_write_at(bf, off, data, size);
    char_u *copy = static_cast<char_u *>(lalloc(size, 1));
    if (copy == nullptr)
        return 0;
    if (filler) {
        memset(copy, 0, size);
    } else {
        memcpy(copy, data, size);
        swapcrypt_encode_block(bf, nr, copy, size);
    }
    int ok = bf_write_at(bf, off, copy, size);
    mem_free(copy);
    return ok;
}

// Writes a block at its place, writing the pages before it first so that
// the file has no holes; 1 on success.
int bf_write_block(bf_file_rec *bf, bf_block_rec *hp)
{
    if (bf->handle < 0)
        return 0;
    if (hp->number < 0 && !bf_trans_add(bf, hp))
        return 0;
    for (;;) {
        bf_block_rec *wp = hp;
        int32_t nr = hp->number;
        int pages = hp->page_count;
        const char_u *data = hp->data;
        if (nr > bf->pages_in_file) {
            nr = bf->pages_in_file;
            wp = bf_find_in_memory(bf, nr);
            if (wp != nullptr) {
                pages = wp->page_count;
                data = wp->data;
            } else {
                pages = 1;
                data = hp->data;
            }
        }
        if (!bf_write_pages(bf, nr, data, pages, wp == nullptr))
            return 0;
        if (wp != nullptr)
            wp->flags &= static_cast<uint8_t>(~BF_DIRTY);
        if (nr + pages > bf->pages_in_file)
            bf->pages_in_file = nr + pages;
        if (wp == hp)
            return 1;
    }
}

// Gives a negative block a place in the file; 1 on success (at once for
// a block that already has one), 0 when memory runs out.
int bf_trans_add(bf_file_rec *bf, bf_block_rec *hp)
{
    if (hp->number >= 0)
        return 1;
    bf_trans_rec *t = static_cast<bf_trans_rec *>(mem_alloc_zeroed(sizeof(bf_trans_rec)));
    if (t == nullptr)
        return 0;
    int32_t new_nr;
    bf_block_rec *fl = bf->free_list;
    if (fl != nullptr && fl->page_count >= hp->page_count) {
        new_nr = fl->number;
        if (fl->page_count > hp->page_count) {
            fl->number += hp->page_count;
            fl->page_count -= hp->page_count;
        } else {
            mem_free(bf_free_pop(bf));
        }
    } else {
        new_nr = bf->next_number;
        bf->next_number += hp->page_count;
    }
    t->old_number = hp->number;
    t->new_number = new_nr;
    bf_hash_remove(bf, hp);
    hp->number = new_nr;
    bf_hash_insert(bf, hp);
    bf_chain_insert(&bf->trans_hash, t);
    return 1;
}

// The number a negative block was translated to, consuming the
// translation; nr itself when there is none.
int32_t bf_trans_lookup(bf_file_rec *bf, int32_t nr)
{
    for (bf_trans_rec *t = *reinterpret_cast<bf_trans_rec **>(bf_hash_head(&bf->trans_hash, nr));
         t != nullptr; t = t->next) {
        if (t->old_number != nr)
            continue;
        JUB_ASSERT(bf->negative_count > 0);
        bf->negative_count--;
        bf_chain_remove(&bf->trans_hash, t);
        int32_t new_nr = t->new_number;
        mem_free(t);
        return new_nr;
    }
    return nr;
}

// 1 when translated numbers still have to reach the pointer blocks.
int bf_need_trans(bf_file_rec *bf)
{
    return bf->name != nullptr && bf->negative_count > 0;
}

// Makes the full path the block file's name.
void bf_use_full_name(bf_file_rec *bf)
{
    if (bf == nullptr || bf->name == nullptr || bf->full_name == nullptr)
        return;
    mem_free(bf->name);
    bf->name = bf->full_name;
    bf->full_name = nullptr;
}
