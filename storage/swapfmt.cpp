// Swap-file header block: writing the fixed fields and checking them when
// a swap file is read back; the page count of a pointer entry's child.
#include "storage/swapfmt.h"

#include <cstring>

#include "storage/blockfile.h"

// Stores a 32-bit value as four bytes, least significant first.
void ml_pack_long(char_u *p, int32_t v) { swap_put32(p, static_cast<uint32_t>(v)); }

// Reads four bytes stored by ml_pack_long.
int32_t ml_unpack_long(const char_u *p) { return static_cast<int32_t>(swap_get32(p)); }

// Fills the fixed fields of a zeroed block 0.
void swap_block0_init(char_u *b0, uint32_t page_size)
{
    swap_put16(b0 + B0_ID, SWAP_BLOCK0_ID);
    memcpy(b0 + B0_VERSION, SWAP_VERSION_TEXT, 4);
    memset(b0 + B0_VERSION + 4, 0, 6);
    memcpy(b0 + B0_VERSION + 4, SWAP_SHORT_VERSION, strlen(SWAP_SHORT_VERSION));
    ml_pack_long(b0 + B0_PAGE_SIZE, static_cast<int32_t>(page_size));
    swap_put32(b0 + B0_MAGIC_LONG, B0_MAGIC_LONG_VALUE);
    swap_put16(b0 + B0_MAGIC_INT, B0_MAGIC_INT_VALUE);
    swap_put16(b0 + B0_MAGIC_SHORT, B0_MAGIC_SHORT_VALUE);
    b0[B0_MAGIC_CHAR] = B0_MAGIC_CHAR_VALUE;
}

// Checks the version text, the id and the magic values of a header.
swap_b0_check swap_block0_check(const char_u *b0)
{
    if (memcmp(b0 + B0_VERSION, SWAP_OLD_VERSION, 7) == 0)
        return SWAP_B0_OLD_VERSION;
    if (swap_get16(b0 + B0_ID) != SWAP_BLOCK0_ID)
        return SWAP_B0_BAD_ID;
    if (swap_get32(b0 + B0_MAGIC_LONG) != B0_MAGIC_LONG_VALUE ||
        swap_get16(b0 + B0_MAGIC_INT) != B0_MAGIC_INT_VALUE ||
        swap_get16(b0 + B0_MAGIC_SHORT) != B0_MAGIC_SHORT_VALUE ||
        b0[B0_MAGIC_CHAR] != B0_MAGIC_CHAR_VALUE)
        return SWAP_B0_BAD_MAGIC;
    return SWAP_B0_OK;
}

int swap_block0_from_pc(const char_u *b0) { return memcmp(b0 + B0_HNAME, "PC ", 3) == 0; }

uint32_t swap_block0_page_size(const char_u *b0) { return swap_get32(b0 + B0_PAGE_SIZE); }

int swap_block0_fileformat(const char_u *b0) { return b0[B0_FLAGS] & B0_FF_MASK; }

// The encoding name: the bytes just before the flags byte back to the
// preceding NUL, never before the file-name field; NULL when none is stored.
const char_u *swap_block0_fenc(const char_u *b0, int *len)
{
    if (!(b0[B0_FLAGS] & B0_HAS_FENC))
        return nullptr;
    int end = B0_FLAGS;
    int start = end;
    while (start > B0_FNAME && b0[start - 1] != 0)
        start--;
    *len = end - start;
    return *len > 0 ? b0 + start : nullptr;
}

// The page count of child nr of a pointer entry whose field holds stored;
// for PE_PAGES_IN_BLOCK, the size in the child's own header. 0 when that
// cannot be known or does not fit the file.
int32_t swap_child_pages(bf_file_rec *bf, int32_t nr, uint16_t stored)
{
    if (stored != PE_PAGES_IN_BLOCK)
        return stored;
    bf_block_rec *hp = bf_find_in_memory(bf, nr);
    if (hp != nullptr)
        return hp->page_count;
    char_u head[DBW_HEADER_SIZE];
    if (bf->page_size == 0 || !bf_read_head(bf, nr, head, sizeof head) || swap_get16(head) != SWAP_WIDE_ID)
        return 0;
    uint32_t size = swap_get32(head + DBW_TXT_END);
    int64_t pages = size / bf->page_size;
    if (size % bf->page_size != 0 || !bf_pages_valid(bf, pages) || nr + pages > bf->pages_in_file)
        return 0;
    return static_cast<int32_t>(pages);
}
