// Memory allocation, the shared work buffers and string functions.
// Every block comes from lalloc and goes back through mem_free; a string or
// block returned by these functions belongs to the caller.
#pragma once

#include "core.h"

// Bytes handed out between two checks of the free memory.
constexpr uint32_t MEM_CHECK_INTERVAL = 8192;
// Free bytes the system must keep after a block was handed out.
constexpr uint32_t MEM_RESERVE = 16384;
// The free-memory figure is read from the system again at the latest after
// this many bytes or milliseconds, and whenever it leaves less than
// MEM_FREE_MARGIN above the reserve.
constexpr uint32_t MEM_FREE_READING_BYTES = 16u << 20;
constexpr uint64_t MEM_FREE_READING_MS = 1000;
constexpr uint32_t MEM_FREE_MARGIN = 64u << 20;
// A line of text made by an edit must stay below this many bytes: room
// for the longest line the line store holds (its columns stay below
// MAXCOL) and its NUL.
constexpr size_t MEM_MAX_LINE = static_cast<size_t>(MAXCOL) - 1 + 2;
// A request above this many bytes is more than any machine can give: it is
// refused as out of memory without asking the heap (a size that overflowed
// lands here).
constexpr size_t MEM_MAX_REQUEST = static_cast<size_t>(1) << 40;

// The allocator's state.
struct memory_state_rec {
    size_t alloc_bytes_since_check = 0;   // handed out since free memory was last asked about
    int16_t alloc_releasing = 0;          // cached memory is being released after a failure
    int16_t oom_reported = 0;             // "out of memory" was shown; cleared before waiting for keys
};
extern memory_state_rec memory_state;

// Puts every member of memory_state back to its start-up value.
void memory_state_reset(void);
// The system's free-memory question and the release of cached memory; the
// allocator calls them through these pointers so that tests can stand in
// for a machine that runs short.
extern uint32_t (*mem_free_memory_query)(void);
void mem_free_reading_forget(void);
extern int (*mem_release_caches_fn)(void);
// A subsystem's release of what it holds only as a cache: 1 when it freed
// memory worth retrying the allocation for. The allocator calls no client:
// each registers its release at start-up (storage, the script language, the
// message scroll-back), and they run in the order registered.
typedef int (*mem_cache_release_fn)(void);
constexpr int MEM_CACHE_RELEASERS = 8;
// OK, or FAIL when the table is full (or fn is already there: OK).
int mem_register_cache_release(mem_cache_release_fn fn);

// Allocation.
void *lalloc(size_t size, int report);
// Takes the room held for the moment memory runs out, when it was given
// back (at start-up, and before a wait for keys that follows a wait
// without "out of memory").
void mem_reserve_refill(void);
// The heap is about to grow by at least bytes (a large file being read);
// 0 when that is over. Only what will surely be filled is given huge
// pages, so that the peak holds no huge page that is mostly unused; nor
// is the huge page above what the read filled, where the allocations
// after it go.
void mem_expect(size_t bytes);
void *lalloc_items(size_t count, size_t item_size, int report);
size_t mem_size_mul(size_t count, size_t item_size);
size_t mem_size_add(size_t a, size_t b);
void *lalloc_zeroed(size_t size, int report);
void *mem_alloc(size_t size);
void *mem_alloc_zeroed(size_t size);
void *mem_alloc_line(size_t size);
void mem_free(void *p);
void mem_report_out_of_memory(size_t size);

// String functions (NUL-terminated 8-bit strings).
char_u *str_dup(const char_u *s);
char_u *str_dup_len(size_t n, const char_u *s);
int str_append(char_u **sp, const char_u *b, size_t nb);
char_u *str_dup_escaped(const char_u *s, const char_u *set);
char_u *str_dup_escaped_ext(int esc, int fname, const char_u *set, const char_u *s);
char_u *str_dup_upper(const char_u *s);
char_u *str_dup_len_upper(size_t n, const char_u *s);
void str_upper_inplace(char_u *s);
char_u *str_dup_upper_ansi(const char_u *s);
void str_fill_spaces(int n, char_u *buf);
// Text whose size a count decides (padding to a far column, a count of
// copies): written in pieces of BREAK_CHECK_BYTES that poll for CTRL-C and
// the deadly signals, so that gigabytes of it stop within a second. Both
// return 1 when all was written, 0 at an interrupt (part of it written).
// mem_fill_polled writes n copies of byte c at d, no NUL.
int mem_fill_polled(char_u *d, int c, size_t n);
// d holds one copy of len bytes: mem_repeat_polled makes it count copies
// in all, one after another, no NUL.
int mem_repeat_polled(char_u *d, size_t len, size_t count);
void str_fill_byte(int n, int byte, char_u *buf);
void str_trim_trailing_blanks(char_u *s);
void str_copy_max(size_t n, const char_u *src, char_u *dst);
int opt_copy_part(int maxlen, const char *sep, char_u *buf, char_u **cursor);
// Skips one "," and then spaces in an option value.
char_u *skip_comma_and_blanks(char_u *p);
int str_differs_len(size_t n, const char_u *a, const char_u *b);
char_u *str_find_char(int c, const char_u *s);
char_u *str_find_byte(int c, const char_u *s);
char_u *str_find_last_char(int c, const char_u *s);
char_u *str_find_any_of(const char_u *s, const char_u *set);
int char_is_whitespace(int c);
