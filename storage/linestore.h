// The line store: numbered lines of a buffer kept in its block file.
#pragma once

#include "storage.h"

int ml_create(buffer_rec *buf);
char_u *ml_get(buffer_rec *buf, linenr_t lnum, int change);
char_u *ml_get_in_curbuf(linenr_t lnum);
int ml_insert_line(linenr_t after, char_u *text, int32_t len, int newfile);
int ml_insert_line_in(buffer_rec *buf, linenr_t after, char_u *text, int32_t len, int newfile);
int ml_set_line(linenr_t lnum, char_u *text, int copy);
int ml_remove_line(linenr_t lnum, int message);
void ml_close_buffer(buffer_rec *buf, int del);
void ml_start_swap_file(buffer_rec *buf);
void swap_open_for_read(int newfile);
void ml_upd_block0_time(buffer_rec *buf);
int ml_preserve_buffer(buffer_rec *buf, int message);
