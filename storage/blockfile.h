// The block file: numbered blocks of 4,096-byte pages, cached in memory
// with least-recently-used order and backed by the buffer's swap file.
#pragma once

#include "storage.h"

constexpr uint16_t BF_PAGE_SIZE = 4096;
// Largest block in bytes, whatever the page size: the data block of the
// longest line, whose 32-bit header counts its size.
constexpr size_t BF_MAX_BLOCK_SIZE = static_cast<size_t>(1) << 31;

// Block flags.
constexpr uint8_t BF_DIRTY = 1;
constexpr uint8_t BF_LOCKED = 2;

// bf_sync flags.
constexpr int bf_sync_all = 1;          // also blocks with negative numbers
constexpr int bf_sync_stop_on_key = 2;  // stop when a typed character waits
constexpr int bf_sync_flush = 4;        // commit the file to disk afterwards
constexpr int bf_sync_block0 = 8;       // only block 0

// The state the block files share.
struct blockfile_state_rec {
    size_t bf_total_cached_bytes = 0;   // bytes of blocks in memory, all files together
    int16_t bf_no_release = 0;          // set: no block is released from memory
    int16_t bf_write_error_shown = 0;   // the swap write error was shown; cleared by a good write
};
extern blockfile_state_rec blockfile_state;

// Puts every member of blockfile_state back to its start-up value; for a
// clean start, with no block file open.
void blockfile_state_reset(void);

// Open flags for bf_open / bf_open_file (the POSIX O_* values).

bf_file_rec *bf_open(const char_u *fname, int oflags);
int bf_open_new_file(bf_file_rec *bf, char_u *fname);
int bf_open_file(bf_file_rec *bf, char_u *fname, int oflags);
void bf_close(bf_file_rec *bf, int del_file);
void bf_close_swap_file(buffer_rec *buf, int getlines);
void bf_set_page_size(bf_file_rec *bf, uint16_t new_size);
bf_block_rec *bf_new_block(bf_file_rec *bf, int negative, int page_count);
bf_block_rec *bf_get(bf_file_rec *bf, int32_t nr, int page_count);
void bf_put(bf_file_rec *bf, bf_block_rec *hp, int dirty, int infile);
void bf_free_block(bf_file_rec *bf, bf_block_rec *hp);
int bf_sync(bf_file_rec *bf, int flags);
void bf_set_all_dirty(bf_file_rec *bf);
bf_block_rec *bf_release_block(bf_file_rec *bf, int page_count);
int bf_release_all_blocks(void);
// Registers bf_release_all_blocks with the allocator (start-up).
void bf_register_release(void);
int bf_read_block(bf_file_rec *bf, bf_block_rec *hp);
// 1 when a block of page_count pages is not above the largest block.
int bf_pages_valid(const bf_file_rec *bf, int64_t page_count);
// Reads the first size bytes of block nr from the file into dst without
// caching them (a header that tells the block's size); 1 on success, 0
// without a message when nr is not in the file or reading fails.
int bf_read_head(bf_file_rec *bf, int32_t nr, char_u *dst, size_t size);
int bf_write_block(bf_file_rec *bf, bf_block_rec *hp);
int bf_trans_add(bf_file_rec *bf, bf_block_rec *hp);
int32_t bf_trans_lookup(bf_file_rec *bf, int32_t nr);
int bf_need_trans(bf_file_rec *bf);
void bf_use_full_name(bf_file_rec *bf);
// A new copy of name made absolute against the current directory, or NULL.
char_u *bf_full_path(const char_u *name);
// The block in memory with that number, or NULL (neither locked nor moved).
bf_block_rec *bf_find_in_memory(bf_file_rec *bf, int32_t nr);
