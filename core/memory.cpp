// Memory allocation: the one allocator of the editor, its release-and-retry
// when memory runs short, the shared work buffers and the string functions.
#include "core/memory.h"

#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstring>
#include <ctime>
#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "core/charclass.h"
#include "core/main.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "editing/lineedit.h"
#include "platform/os_services.h"
#include "storage/buffer.h"

char_u *io_buffer;
char_u *name_buffer;

memory_state_rec memory_state;

void memory_state_reset(void) { memory_state = memory_state_rec{}; }

// Asks the system how much memory is free; tests may replace the answer.
uint32_t (*mem_free_memory_query)(void) = os_free_memory;

// The last answer of the system and what was handed out since it was read.
// Asking the system costs a file read, so while the answer left a wide
// margin above the reserve the figure is kept and the bytes handed out are
// taken off it; it is read again when the margin is used up, after
// MEM_FREE_READING_BYTES or MEM_FREE_READING_MS.
static uint32_t free_reading;
static size_t allocated_since_reading;
static uint64_t free_reading_time_ms;
static int free_reading_valid;

static uint64_t mem_clock_ms(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// Forgets the kept free-memory figure: the next check asks the system.
void mem_free_reading_forget(void) { free_reading_valid = 0; }

// 1 when at least MEM_RESERVE bytes are free after handed_out more bytes
// were given out. A refusal always rests on a fresh answer of the system.
static int mem_free_memory_enough(size_t handed_out)
{
    allocated_since_reading += handed_out;
    if (free_reading_valid && allocated_since_reading < MEM_FREE_READING_BYTES
        && free_reading >= MEM_RESERVE + MEM_FREE_MARGIN + allocated_since_reading
        && mem_clock_ms() - free_reading_time_ms < MEM_FREE_READING_MS)
        return 1;
    free_reading_valid = 1;
    free_reading = mem_free_memory_query();
    free_reading_time_ms = mem_clock_ms();
    allocated_since_reading = 0;
    return free_reading >= MEM_RESERVE;
}

static mem_cache_release_fn cache_releasers[MEM_CACHE_RELEASERS];
static int cache_releaser_count;

int mem_register_cache_release(mem_cache_release_fn fn)
{
    for (int i = 0; i < cache_releaser_count; ++i)
        if (cache_releasers[i] == fn)
            return OK;
    if (cache_releaser_count == MEM_CACHE_RELEASERS)
        return FAIL;
    cache_releasers[cache_releaser_count++] = fn;
    return OK;
}

// Gives back what the editor holds only as a cache: every registered
// release runs. Returns 1 when any of them released something.
static int mem_release_caches(void)
{
    int released = 0;
    for (int i = 0; i < cache_releaser_count; ++i)
        if (cache_releasers[i]())
            released = 1;
    return released;
}

int (*mem_release_caches_fn)(void) = mem_release_caches;

// Returns a block of size bytes owned by the caller, or NULL. Zero bytes
// are an error; when the heap or the free-memory reserve fails, caches are
// released and the request retried while that frees anything. A request
// above MEM_MAX_REQUEST (a size that overflowed) fails the same way without
// asking the heap. With report set, a final failure shows E342 (once until
// the next wait for keys).
static void *lalloc_from_heap(size_t size, int report, int zeroed);

#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
// The heap grows in steps of MEM_HEAP_STEP (address space only: a page is
// taken when first written), and what it grew by asks the system for huge
// pages: a large file's blocks and the copies a change of all its lines
// saves for undo then cost one fault per 2 MB of fresh memory rather than
// one per 4 KB page. The large step leaves few 2 MB ranges touched before
// their advice. A single block of MEM_HUGE_BLOCK or more (mapped apart
// from the heap) asks the same for its inside.
constexpr size_t MEM_HEAP_STEP = static_cast<size_t>(32) << 20;
constexpr size_t MEM_HUGE_PAGE = static_cast<size_t>(2) << 20;
constexpr size_t MEM_HUGE_BLOCK = static_cast<size_t>(4) << 20;
static char *heap_advised_end;
// While a large file is read: the end of the heap's part the read will
// fill for sure, rounded down to a huge page; no huge page is asked above
// it (see mem_expect). NULL otherwise.
static char *heap_huge_limit;
// No huge page is asked below this address. A huge page is taken whole at
// the first write into it: where the heap's use may stop inside it, most
// of it would stay unused. So the start-up's heap and the first
// MEM_HUGE_BLOCK above it keep small pages (an editor holding little
// never takes one), and so does the huge page above the text of a large
// file just read, into which the allocations after the read go.
static uintptr_t heap_huge_floor;

static uintptr_t mem_round_up_huge(uintptr_t a) { return (a + MEM_HUGE_PAGE - 1) & ~(MEM_HUGE_PAGE - 1); }

// Advises the heap grown since the last call; called every MEM_CHECK_INTERVAL
// bytes handed out.
static void mem_advise_heap(void)
{
    char *end = static_cast<char *>(sbrk(0));
    if (end == reinterpret_cast<char *>(-1) || end <= heap_advised_end)
        return;
    if (heap_advised_end == nullptr) {
        // The start-up's small heap stays as it is.
        mallopt(M_TOP_PAD, static_cast<int>(MEM_HEAP_STEP));
        heap_advised_end = end;
        heap_huge_floor = mem_round_up_huge(reinterpret_cast<uintptr_t>(end) + MEM_HUGE_BLOCK);
        return;
    }
    if (heap_huge_limit != nullptr && end > heap_huge_limit)
        end = heap_huge_limit;
    if (end <= heap_advised_end)
        return;
    uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t from = reinterpret_cast<uintptr_t>(heap_advised_end) & ~(page - 1);
    if (from < heap_huge_floor)
        from = heap_huge_floor;
    if (reinterpret_cast<uintptr_t>(end) > from)
        madvise(reinterpret_cast<void *>(from), static_cast<size_t>(reinterpret_cast<uintptr_t>(end) - from), MADV_HUGEPAGE);
    heap_advised_end = end;
}

void mem_expect(size_t bytes)
{
    if (bytes == 0)
        heap_huge_limit = nullptr;
    char *brk = static_cast<char *>(sbrk(0));
    if (heap_advised_end == nullptr || brk == reinterpret_cast<char *>(-1))
        return;
    // The heap in use ends where its free top begins.
    uintptr_t used_end = reinterpret_cast<uintptr_t>(brk) - mallinfo2().keepcost;
    if (bytes == 0) {
        uintptr_t floor = mem_round_up_huge(used_end) + MEM_HUGE_PAGE;
        if (floor > heap_huge_floor)
            heap_huge_floor = floor;
        return;
    }
    if (bytes > UINTPTR_MAX - used_end)
        return;
    char *limit = reinterpret_cast<char *>((used_end + bytes) & ~(MEM_HUGE_PAGE - 1));
    if (heap_advised_end > limit) {
        // the top the heap was given ahead was advised already: not above
        // the limit any more
        uintptr_t from = reinterpret_cast<uintptr_t>(limit) > used_end ? reinterpret_cast<uintptr_t>(limit)
                                                                       : mem_round_up_huge(used_end);
        if (reinterpret_cast<char *>(from) < heap_advised_end)
            madvise(reinterpret_cast<void *>(from), static_cast<size_t>(heap_advised_end - reinterpret_cast<char *>(from)),
                    MADV_NOHUGEPAGE);
        heap_advised_end = reinterpret_cast<char *>(from);
    }
    heap_huge_limit = limit;
}

// Advises the whole huge pages inside a block of size bytes at p.
static void mem_advise_block(void *p, size_t size)
{
    uintptr_t from = (reinterpret_cast<uintptr_t>(p) + MEM_HUGE_PAGE - 1) & ~(MEM_HUGE_PAGE - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(p) + size) & ~(MEM_HUGE_PAGE - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}
#else
static void mem_advise_heap(void) {}
void mem_expect(size_t) {}
static void mem_advise_block(void *, size_t) {}
constexpr size_t MEM_HUGE_BLOCK = SIZE_MAX;
#endif

void *lalloc(size_t size, int report) { return lalloc_from_heap(size, report, 0); }

// Room held for what lies outside this allocator (the C library, the
// window-system layer) for the moment memory runs out: when the heap
// fails, the block is given back, so that the error can be shown and the
// screen kept up to date while the command ends; it is taken again before
// the next wait for keys. Address space only: its pages are never written.
constexpr size_t MEM_EMERGENCY_RESERVE = static_cast<size_t>(8) << 20;
static void *emergency_reserve;

void mem_reserve_refill(void)
{
    if (emergency_reserve == nullptr)
        emergency_reserve = std::malloc(MEM_EMERGENCY_RESERVE);
}

// Gives the held room back to the heap: memory ran out.
static void mem_reserve_release(void)
{
    std::free(emergency_reserve);
    emergency_reserve = nullptr;
}

// lalloc, the block asked of the heap zero-filled when zeroed is set (the
// heap's fresh pages are zero already and are then not touched).
static void *lalloc_from_heap(size_t size, int report, int zeroed)
{
    void *p = nullptr;
    if (size == 0) {
        msg_state.emsg_quiet_level = 0;
        emsg_show_long("E341: Internal error: lalloc(%ld, )", static_cast<long>(size));
        return nullptr;
    }
    int heap_failed = 0;
    for (;;) {
        if (size > MEM_MAX_REQUEST)
            break;
        heap_failed = 1;
        p = zeroed ? std::calloc(1, size) : std::malloc(size);
        if (p != nullptr) {
            memory_state.alloc_bytes_since_check += size;
            if (memory_state.alloc_bytes_since_check < MEM_CHECK_INTERVAL)
                return p;
            if (size >= MEM_HUGE_BLOCK)
                mem_advise_block(p, size);
            mem_advise_heap();
            size_t handed_out = memory_state.alloc_bytes_since_check;
            memory_state.alloc_bytes_since_check = 0;
            if (memory_state.alloc_releasing || mem_free_memory_enough(handed_out))
                return p;
            std::free(p);
            p = nullptr;
        }
        if (memory_state.alloc_releasing)
            break;
        memory_state.alloc_releasing = 1;
        int released = mem_release_caches_fn();
        memory_state.alloc_releasing = 0;
        if (!released)
            break;
    }
    if (heap_failed)
        mem_reserve_release();
    if (report)
        mem_report_out_of_memory(size);
    return nullptr;
}

// lalloc for count items of item_size bytes: a product that overflows is
// refused as out of memory.
void *lalloc_items(size_t count, size_t item_size, int report)
{
    return lalloc(mem_size_mul(count, item_size), report);
}

// count * item_size, or SIZE_MAX when the product does not fit (which the
// allocator refuses as more than memory can hold).
size_t mem_size_mul(size_t count, size_t item_size)
{
    size_t r;
    if (__builtin_mul_overflow(count, item_size, &r))
        return SIZE_MAX;
    return r;
}

// a + b, or SIZE_MAX when the sum does not fit.
size_t mem_size_add(size_t a, size_t b)
{
    size_t r;
    if (__builtin_add_overflow(a, b, &r))
        return SIZE_MAX;
    return r;
}

// lalloc, then the block is filled with zero bytes.
void *lalloc_zeroed(size_t size, int report) { return lalloc_from_heap(size, report, 1); }

// lalloc with reporting.
void *mem_alloc(size_t size) { return lalloc(size, 1); }

// mem_alloc, zero-filled.
void *mem_alloc_zeroed(size_t size) { return lalloc_zeroed(size, 1); }

// Room for a line of text: MEM_MAX_LINE bytes or more give E340 and NULL.
void *mem_alloc_line(size_t size)
{
    if (size >= MEM_MAX_LINE) {
        msg_state.emsg_quiet_level = 0;
        emsg_show("E340: Line is becoming too long");
        return nullptr;
    }
    return lalloc(size, 1);
}

// The string str_append grew last: its length and the size of its block
// (null when it was freed or none was grown yet).
static char_u *append_last;
static size_t append_len, append_size;

// Frees a block from lalloc; NULL is allowed; nothing once the fatal exit
// has begun.
void mem_free(void *p)
{
    if (p == nullptr)
        return;
    if (p == append_last)
        append_last = nullptr;
    if (!main_state.exiting_now)
        std::free(p);
#if defined(__SANITIZE_ADDRESS__)
    else
        __lsan_ignore_object(p);   // kept on purpose: not a leak
#endif
}

// Shows E342 with the size unless it was shown since the last wait for keys.
void mem_report_out_of_memory(size_t size)
{
    if (memory_state.oom_reported)
        return;
    // Marked first: showing the message allocates too.
    memory_state.oom_reported = 1;
    msg_state.emsg_quiet_level = 0;
    emsg_show_long("E342: Out of memory!  (allocating %lu bytes)", static_cast<long>(size));
}

// A new copy of s (NULL when memory ran out).
char_u *str_dup(const char_u *s)
{
    size_t n = std::strlen(reinterpret_cast<const char *>(s)) + 1;
    char_u *p = static_cast<char_u *>(lalloc(n, 1));
    if (p != nullptr)
        std::memcpy(p, s, n);
    return p;
}

// A new block of n + 1 bytes holding at most n bytes of s, NUL-padded.
char_u *str_dup_len(size_t n, const char_u *s)
{
    char_u *p = static_cast<char_u *>(lalloc(mem_size_add(n, 1), 1));
    if (p != nullptr) {
        str_copy_max(n, s, p);
    }
    return p;
}

// Appends the nb bytes at b to the allocated string *sp. The string grown
// last keeps its length and spare room, and a block that is too small is
// replaced by one of twice the size, so that a run of appends to one string
// takes time in proportion to the bytes appended. b may lie inside *sp.
// 0 when memory ran out (*sp is unchanged then).
int str_append(char_u **sp, const char_u *b, size_t nb)
{
    char_u *s = *sp;
    JUB_ASSERT(s != nullptr);
    size_t len, size;
    if (s == append_last && s[append_len] == '\0') {
        len = append_len;
        size = append_size;
    } else {
        len = std::strlen(reinterpret_cast<const char *>(s));
        size = len + 1;
    }
    size_t need = mem_size_add(mem_size_add(len, nb), 1);
    if (need > size) {
        size_t grown = mem_size_add(need, need < 64 ? 64 : need);
        auto *n = static_cast<char_u *>(lalloc(grown, 1));
        if (n == nullptr)
            return 0;
        std::memcpy(n, s, len);
        std::memcpy(n + len, b, nb);
        mem_free(s);
        s = n;
        size = grown;
    } else {
        std::memmove(s + len, b, nb);
    }
    s[len + nb] = '\0';
    *sp = s;
    append_last = s;
    append_len = len + nb;
    append_size = size;
    return 1;
}

// str_dup_escaped_ext with a backslash and no file-name rule.
char_u *str_dup_escaped(const char_u *s, const char_u *set)
{
    return str_dup_escaped_ext('\\', 0, set, s);
}

// A new copy of s with esc before every byte in set and, with fname set,
// before every backslash that escapes in a file name.
char_u *str_dup_escaped_ext(int esc, int fname, const char_u *set, const char_u *s)
{
    size_t len = 1;
    for (const char_u *p = s; *p != 0; ++p) {
        if (str_find_char(*p, set) != nullptr || (fname && *p == '\\' && backslash_is_escape(p)))
            ++len;
        ++len;
    }
    char_u *r = static_cast<char_u *>(lalloc(len, 1));
    if (r == nullptr)
        return nullptr;
    char_u *d = r;
    for (const char_u *p = s; *p != 0; ++p) {
        if (str_find_char(*p, set) != nullptr || (fname && *p == '\\' && backslash_is_escape(p)))
            *d++ = static_cast<char_u>(esc);
        *d++ = *p;
    }
    *d = 0;
    return r;
}

// A new copy with a..z in upper case.
char_u *str_dup_upper(const char_u *s)
{
    char_u *p = str_dup(s);
    str_upper_inplace(p);
    return p;
}

// str_dup_len, then a..z in upper case.
char_u *str_dup_len_upper(size_t n, const char_u *s)
{
    char_u *p = str_dup_len(n, s);
    str_upper_inplace(p);
    return p;
}

// Makes a..z upper case in place; NULL is allowed.
void str_upper_inplace(char_u *s)
{
    if (s == nullptr)
        return;
    for (; *s != 0; ++s)
        if (*s >= 'a' && *s <= 'z')
            *s = static_cast<char_u>(*s - 'a' + 'A');
}

// A new copy with every byte mapped through the code page's upper-case table.
char_u *str_dup_upper_ansi(const char_u *s)
{
    char_u *p = str_dup(s);
    if (p != nullptr)
        for (char_u *q = p; *q != 0; ++q)
            *q = case_upper_table[*q];
    return p;
}

// Writes n spaces at buf, no NUL.
void str_fill_spaces(int n, char_u *buf) { str_fill_byte(n, ' ', buf); }

// Writes n copies of byte at buf, no NUL.
void str_fill_byte(int n, int byte, char_u *buf)
{
    for (int i = 0; i < n; ++i)
        buf[i] = static_cast<char_u>(byte);
}

int mem_fill_polled(char_u *d, int c, size_t n)
{
    while (n > 0) {
        size_t piece = n < BREAK_CHECK_BYTES ? n : BREAK_CHECK_BYTES;
        std::memset(d, c, piece);
        d += piece;
        n -= piece;
        if (break_check_bytes(piece))
            return 0;
    }
    return 1;
}

int mem_repeat_polled(char_u *d, size_t len, size_t count)
{
    if (len == 0 || count <= 1)
        return 1;
    size_t total = len * count;   // the caller holds that many bytes
    size_t done = len;
    while (done < total) {
        // the copies made so far are the source: from the offset that is
        // in step with the end, doubling what is written up to a piece
        size_t from = done % len;
        size_t piece = done - from;
        if (piece > total - done)
            piece = total - done;
        if (piece > BREAK_CHECK_BYTES)
            piece = BREAK_CHECK_BYTES;
        std::memcpy(d + done, d + from, piece);
        done += piece;
        if (break_check_bytes(piece))
            return 0;
    }
    return 1;
}

// Removes trailing spaces and tabs in place; a blank after a backslash or
// CTRL-V stays, and so does the first byte of the string.
void str_trim_trailing_blanks(char_u *s)
{
    size_t n = std::strlen(reinterpret_cast<char *>(s));
    while (n > 1 && (s[n - 1] == ' ' || s[n - 1] == '\t') && s[n - 2] != '\\' && s[n - 2] != 22)
        --n;
    s[n] = 0;
}

// Copies at most n bytes of src, pads dst with NUL up to n and stores a NUL
// at index n (dst holds n + 1 bytes).
void str_copy_max(size_t n, const char_u *src, char_u *dst)
{
    size_t i = 0;
    for (; i < n && src[i] != 0; ++i)
        dst[i] = src[i];
    for (; i <= n; ++i)
        dst[i] = 0;
}

char_u *skip_comma_and_blanks(char_u *p)
{
    if (*p == ',')
        ++p;
    while (*p == ' ')
        ++p;
    return p;
}

// Copies one part of a separated option value from *cursor into buf (at
// most maxlen - 1 bytes and a NUL) and moves the cursor past the part and
// one following comma with its blanks. Returns the bytes copied.
int opt_copy_part(int maxlen, const char *sep, char_u *buf, char_u **cursor)
{
    char_u *p = *cursor;
    int len = 0;
    if (*p == '.')
        buf[len++] = *p++;
    while (*p != 0 && std::strchr(sep, *p) == nullptr) {
        if (p[0] == '\\' && p[1] != 0 && std::strchr(sep, p[1]) != nullptr)
            ++p;
        if (len < maxlen - 1)
            buf[len++] = *p;
        ++p;
    }
    buf[len] = 0;
    if (*p != 0 && *p != ',')
        ++p;
    p = skip_comma_and_blanks(p);
    *cursor = p;
    return len;
}

// 1 when the first n bytes of a and b differ (NULs included), else 0.
int str_differs_len(size_t n, const char_u *a, const char_u *b)
{
    return std::memcmp(a, b, n) != 0 ? 1 : 0;
}

// The first occurrence of byte c in s, or NULL; NUL never matches.
char_u *str_find_char(int c, const char_u *s)
{
    if (c == 0)
        return nullptr;
    for (; *s != 0; ++s)
        if (*s == static_cast<char_u>(c))
            return const_cast<char_u *>(s);
    return nullptr;
}

// The same function under its second name.
char_u *str_find_byte(int c, const char_u *s) { return str_find_char(c, s); }

// The last occurrence of byte c in s, or NULL.
char_u *str_find_last_char(int c, const char_u *s)
{
    const char_u *r = nullptr;
    if (c == 0)
        return nullptr;
    for (; *s != 0; ++s)
        if (*s == static_cast<char_u>(c))
            r = s;
    return const_cast<char_u *>(r);
}

// The first byte of s that is in set, or NULL.
char_u *str_find_any_of(const char_u *s, const char_u *set)
{
    for (; *s != 0; ++s)
        if (str_find_char(*s, set) != nullptr)
            return const_cast<char_u *>(s);
    return nullptr;
}

// 1 for codes 9 to 13 and 32.
int char_is_whitespace(int c) { return (c >= 9 && c <= 13) || c == ' '; }
