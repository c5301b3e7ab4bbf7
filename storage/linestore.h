// The line store: a buffer's text as numbered lines in a tree of pointer
// and data blocks kept in its block file, with one locked block and one
// cached line between calls. Also its creation, swap-file attachment,
// sync and close, and the byte offsets of lines.
#pragma once

#include "storage.h"
#include "core/memory.h"
#include "storage/blockfile.h"
#include "storage/swapfmt.h"

// ml_find_block actions.
constexpr int ML_RELEASE = 2;
constexpr int ML_DELETE = 17;
constexpr int ML_INSERT = 18;
constexpr int ML_FIND = 19;

// ml_update_chunks kinds.
constexpr int ML_CHNK_ADDLINE = 1;
constexpr int ML_CHNK_DELLINE = 2;
constexpr int ML_CHNK_UPDLINE = 3;

// The longest line (without its NUL). Every column of a line stays below
// MAXCOL, the "end of line" column, so that code adding a few cells to a
// column never overflows.
constexpr int32_t ML_MAX_LINE_LEN = MAXCOL - 1;
static_assert(MEM_MAX_LINE == static_cast<size_t>(ML_MAX_LINE_LEN) + 2, "lines made by edits fit the line store");
static_assert(static_cast<size_t>(ML_MAX_LINE_LEN) + 1 + DBW_HEADER_SIZE + DBW_INDEX_SIZE + BF_PAGE_SIZE <= BF_MAX_BLOCK_SIZE,
              "the longest line fits a block");

// ---- reading ----
char_u *ml_get(buffer_rec *buf, linenr_t lnum, int will_change);
char_u *ml_get_in_curbuf(linenr_t lnum);
char_u *ml_get_cursor_line(void);
char_u *ml_get_at_pos(pos_rec *pos);
char_u *ml_get_at_cursor(void);
int ml_cached_line_is_changed(void);
// TRUE when buf's text is one empty line (a new or emptied buffer).
int ml_is_one_empty_line(buffer_rec *buf);

// ---- changing (current buffer unless a buffer is given) ----
int ml_insert_line(linenr_t lnum, char_u *line, int len, int newfile);
int ml_insert_line_in(buffer_rec *buf, linenr_t lnum, char_u *line, int len, int newfile);
int ml_set_line(linenr_t lnum, char_u *line, int copy);
char_u *ml_room_line(linenr_t lnum, size_t extra, size_t *len);
void ml_room_line_done(size_t len);
int ml_remove_line(linenr_t lnum, int message);
void ml_flag_line(linenr_t lnum);
linenr_t ml_next_marked_line(void);
void ml_unflag_all_lines(void);
int ml_flags_may_lie_up_to(linenr_t lnum);

// ---- internals shared by the line-store files ----
int ml_insert_int(buffer_rec *buf, linenr_t lnum, char_u *line, int len, int newfile, int mark);
int ml_remove_int(buffer_rec *buf, linenr_t lnum, int message);
void ml_flush_cached_line(buffer_rec *buf);
void ml_sync_cached_line(buffer_rec *buf);
void ml_drop_spare_room(linestore_rec *ls);
bf_block_rec *ml_find_block(buffer_rec *buf, linenr_t lnum, int action);
int ml_path_push(buffer_rec *buf);
void ml_path_add_lines(buffer_rec *buf, int count);
bf_block_rec *ml_new_data_block(bf_file_rec *bf, int negative, int page_count);
bf_block_rec *ml_new_ptr_block(bf_file_rec *bf);
// 1 when the buffer may get a swap file now: allowed when its line store was
// made, 'swapfile' on, and no 'key' (its text never goes to disk in the clear).
int ml_swap_permitted(buffer_rec *buf);

// ---- creation, swap file, sync and close ----
int ml_create(buffer_rec *buf);
void ml_start_swap_file(buffer_rec *buf);
void swap_open_all(void);
void swap_open_for_read(int newfile);
void ml_rename_swap_file(buffer_rec *buf);
void ml_upd_block0(buffer_rec *buf, int set_fname);
void ml_upd_block0_time(buffer_rec *buf);
void ml_update_block0_flags(buffer_rec *buf);
void ml_flush_all_swap(int check_file, int stop_on_key);
int ml_preserve_buffer(buffer_rec *buf, int message);
void ml_close_buffer(buffer_rec *buf, int del_file);
void ml_close_every_buffer(int del_file);
void ml_close_unchanged_buffers(void);

// ---- byte offsets ----
void ml_update_chunks(buffer_rec *buf, linenr_t line, int32_t len, int kind);
int32_t ml_line_byte_offset(buffer_rec *buf, linenr_t lnum, int32_t *offp);
void ml_goto_byte(int32_t cnt);

// Forgets the byte-offset chunks of a line store.
void ml_chunks_forget(linestore_rec *ls);
