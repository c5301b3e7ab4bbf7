// The byte layout of swap files: block 0 (the header), pointer blocks and
// data blocks, all little-endian with fixed-width fields.
#pragma once

#include "storage.h"

// Block ids.
constexpr uint16_t SWAP_BLOCK0_ID = 0x3062;  // the bytes 'b' '0'
constexpr uint16_t SWAP_PTR_ID = 0x7074;     // the bytes 't' 'p'
constexpr uint16_t SWAP_DATA_ID = 0x6461;    // the bytes 'a' 'd'
constexpr uint16_t SWAP_WIDE_ID = 0x6477;    // the bytes 'w' 'd'

// Block 0 offsets.
constexpr int B0_ID = 0;
constexpr int B0_VERSION = 2;        // "JUB " then the short version, 10 bytes
constexpr int B0_PAGE_SIZE = 12;
constexpr int B0_MTIME = 16;
constexpr int B0_INODE = 20;
constexpr int B0_PID = 24;
constexpr int B0_UNAME = 28;
constexpr int B0_HNAME = 68;
constexpr int B0_FNAME = 108;
constexpr int B0_FLAGS = 1006;
constexpr int B0_DIRTY = 1007;
constexpr int B0_MAGIC_LONG = 1008;
constexpr int B0_MAGIC_INT = 1012;
constexpr int B0_MAGIC_SHORT = 1014;
constexpr int B0_MAGIC_CHAR = 1016;
constexpr int B0_HEADER_SIZE = 1018;   // what the listing and the check read
constexpr int B0_CRYPT_SALT = 1024;    // the salt of enciphered data blocks (B0_CRYPTED)
constexpr int B0_RECOVER_SIZE = 1048;  // what recovery reads first
constexpr int B0_UNAME_SIZE = 40;
constexpr int B0_HNAME_SIZE = 40;
constexpr int B0_FNAME_SIZE = 898;     // at most 897 bytes of name, then NUL

constexpr uint32_t B0_MAGIC_LONG_VALUE = 0x30313233;
constexpr uint16_t B0_MAGIC_INT_VALUE = 0x2223;
constexpr uint16_t B0_MAGIC_SHORT_VALUE = 0x1213;
constexpr uint8_t B0_MAGIC_CHAR_VALUE = 0x55;
constexpr uint8_t B0_DIRTY_VALUE = 0x55;
constexpr uint8_t B0_FF_MASK = 3;
constexpr uint8_t B0_SAME_DIR = 4;
constexpr uint8_t B0_HAS_FENC = 8;
constexpr uint8_t B0_CRYPTED = 16;     // data blocks hold their text enciphered with the buffer's key

constexpr const char *SWAP_VERSION_TEXT = "JUB ";
constexpr const char *SWAP_SHORT_VERSION = "7.0";
constexpr const char *SWAP_OLD_VERSION = "JUB 3.0";
constexpr const char *SWAP_HOST_NAME = "PC (16 bits Jub)";

// Pointer blocks: header, then 14-byte entries.
constexpr int PB_COUNT = 2;
constexpr int PB_COUNT_MAX = 4;
constexpr int PB_HEADER_SIZE = 6;
constexpr int PB_ENTRY_SIZE = 14;
constexpr int PE_BLOCK = 0;
constexpr int PE_LINES = 4;
constexpr int PE_OLD_LNUM = 8;
constexpr int PE_PAGES = 12;
// The page count of a child too large to count in 16 bits (a data block
// of 256 MiB or more): the child's own header tells its size. No block has
// 0 pages, so a reader that does not know this form takes the entry for
// damage instead of reading a wrong size.
constexpr uint16_t PE_PAGES_IN_BLOCK = 0;
constexpr uint32_t PE_PAGES_MAX = 0xffff;   // the most the field counts itself

// Data blocks: header, then 16-bit indexes, free space, texts from the end.
constexpr int DB_FREE = 2;
constexpr int DB_TXT_START = 4;
constexpr int DB_TXT_END = 6;
constexpr int DB_LINE_COUNT = 8;
constexpr int DB_HEADER_SIZE = 12;
constexpr int DB_INDEX_SIZE = 2;
constexpr uint16_t DB_MARKED = 0x8000;
constexpr uint16_t DB_INDEX_MASK = 0x7fff;

// Wide data blocks: one line too long for the 16-bit fields of an ordinary
// block, with 32-bit fields (the line count where an ordinary block has it)
// and one 32-bit index, whose top bit is the line's mark.
constexpr int DBW_FREE = 4;
constexpr int DBW_TXT_START = 12;
constexpr int DBW_TXT_END = 16;
constexpr int DBW_HEADER_SIZE = 20;
constexpr int DBW_INDEX_SIZE = 4;
constexpr uint32_t DBW_MARKED = 0x80000000u;
// The largest ordinary data block this editor makes: every offset in it
// stays below 32,768, so the top bit of each index is free for the mark of
// the global command. A larger block takes the wide form.
constexpr uint32_t DB_MAX_SIZE = 0x8000;

// Most entries of a pointer block of that page size.
inline int swap_ptr_max(uint32_t page_size) { return static_cast<int>((page_size - 20) / 14 + 1); }

inline uint16_t swap_get16(const char_u *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void swap_put16(char_u *p, uint32_t v)
{
    p[0] = static_cast<char_u>(v);
    p[1] = static_cast<char_u>(v >> 8);
}
inline uint32_t swap_get32(const char_u *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void swap_put32(char_u *p, uint32_t v)
{
    p[0] = static_cast<char_u>(v);
    p[1] = static_cast<char_u>(v >> 8);
    p[2] = static_cast<char_u>(v >> 16);
    p[3] = static_cast<char_u>(v >> 24);
}

// ---- data block fields, for both forms ----

inline int db_wide(const char_u *d) { return swap_get16(d) == SWAP_WIDE_ID; }
inline uint32_t db_free(const char_u *d) { return db_wide(d) ? swap_get32(d + DBW_FREE) : swap_get16(d + DB_FREE); }
inline uint32_t db_txt_start(const char_u *d)
{
    return db_wide(d) ? swap_get32(d + DBW_TXT_START) : swap_get16(d + DB_TXT_START);
}
inline uint32_t db_txt_end(const char_u *d) { return db_wide(d) ? swap_get32(d + DBW_TXT_END) : swap_get16(d + DB_TXT_END); }
inline void db_put_free(char_u *d, uint32_t v)
{
    if (db_wide(d))
        swap_put32(d + DBW_FREE, v);
    else
        swap_put16(d + DB_FREE, v);
}
inline void db_put_txt_start(char_u *d, uint32_t v)
{
    if (db_wide(d))
        swap_put32(d + DBW_TXT_START, v);
    else
        swap_put16(d + DB_TXT_START, v);
}
inline uint32_t db_index_size(const char_u *d) { return db_wide(d) ? DBW_INDEX_SIZE : DB_INDEX_SIZE; }
inline uint32_t db_header_size(const char_u *d) { return db_wide(d) ? DBW_HEADER_SIZE : DB_HEADER_SIZE; }
inline uint32_t db_count(const char_u *d) { return swap_get32(d + DB_LINE_COUNT); }
// An ordinary block over 32,768 bytes, as swap files of earlier versions
// hold them (up to 65,535 bytes): its indexes use all 16 bits and carry no
// mark. It is only read (recovery); no such block is made any more.
inline int db_big(const char_u *d) { return !db_wide(d) && swap_get16(d + DB_TXT_END) > 0x8000; }
inline uint32_t db_raw(const char_u *d, int i)
{
    return db_wide(d) ? swap_get32(d + DBW_HEADER_SIZE + DBW_INDEX_SIZE * i)
                      : swap_get16(d + DB_HEADER_SIZE + DB_INDEX_SIZE * i);
}
// Offset of line i's text.
inline uint32_t db_off(const char_u *d, int i)
{
    uint32_t r = db_raw(d, i);
    return db_wide(d) ? (r & ~DBW_MARKED) : db_big(d) ? r : (r & DB_INDEX_MASK);
}
inline int db_marked(const char_u *d, int i)
{
    return db_wide(d) ? (db_raw(d, i) & DBW_MARKED) != 0 : !db_big(d) && (db_raw(d, i) & DB_MARKED) != 0;
}
// Stores line i's offset, with the mark when the block can carry one.
inline void db_set(char_u *d, int i, uint32_t off, int mark)
{
    if (db_wide(d)) {
        swap_put32(d + DBW_HEADER_SIZE + DBW_INDEX_SIZE * i, mark ? off | DBW_MARKED : off);
        return;
    }
    if (mark && !db_big(d))
        off |= DB_MARKED;
    swap_put16(d + DB_HEADER_SIZE + DB_INDEX_SIZE * i, off);
}
// Offset where line i's text ends (its NUL included).
inline uint32_t db_end(const char_u *d, int i) { return i == 0 ? db_txt_end(d) : db_off(d, i - 1); }

// Stores a child's page count in a pointer entry.
inline void pe_put_pages(char_u *e, int32_t pages)
{
    swap_put16(e + PE_PAGES, static_cast<uint32_t>(pages) > PE_PAGES_MAX ? PE_PAGES_IN_BLOCK : static_cast<uint32_t>(pages));
}
// The page count of child nr of a pointer entry whose field holds stored:
// stored itself, or for PE_PAGES_IN_BLOCK the size in the header of the
// wide data block, from memory or from the file (the whole block must lie
// in the file). 0 when it cannot be known.
int32_t swap_child_pages(bf_file_rec *bf, int32_t nr, uint16_t stored);

// Block 0 access.
void ml_pack_long(char_u *p, int32_t v);
int32_t ml_unpack_long(const char_u *p);

// Fills a fresh block 0 with the id, version, page size and magic values.
void swap_block0_init(char_u *b0, uint32_t page_size);
// Result of checking the header of a swap file read from disk.
enum swap_b0_check {
    SWAP_B0_OK,
    SWAP_B0_OLD_VERSION,  // written by version 3.0
    SWAP_B0_BAD_ID,       // not a swap file
    SWAP_B0_BAD_MAGIC,    // other machine or damaged
};
swap_b0_check swap_block0_check(const char_u *b0);
// 1 when the header's host name begins with "PC ".
int swap_block0_from_pc(const char_u *b0);
// The page size stored in block 0 (0 when it is not usable).
uint32_t swap_block0_page_size(const char_u *b0);
// The file format stored in block 0: 0 unknown, 1 unix, 2 dos, 3 mac.
int swap_block0_fileformat(const char_u *b0);
// The encoding name stored before the flags byte, or NULL (points into b0).
const char_u *swap_block0_fenc(const char_u *b0, int *len);
