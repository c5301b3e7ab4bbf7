// Remembered virtual columns of long lines: checkpoints (byte, virtual
// column) along a line, kept from one screen update to the next and
// mended after a change, so that typing on a very long line does not walk
// it whole for every key.
#pragma once

#include "core.h"

struct window_rec;
struct buffer_rec;

// Lines shorter than this many bytes are walked, never remembered.
constexpr colnr_t LINECELLS_MIN_LEN = 256;

// The virtual column of byte col of line lnum (text line) in wp, as the
// plain walk over the bytes before it counts it (col past the end: the
// end); -1 when the line is not remembered for wp ('linebreak' or
// 'showbreak' set, or a short line): the caller walks.
int linecells_prefix(window_rec *wp, linenr_t lnum, const char_u *line, colnr_t col);
// The cells of the whole line, or -1 as for linecells_prefix.
int linecells_total(window_rec *wp, linenr_t lnum, const char_u *line);
// The byte length of the line when it is remembered for wp, else -1.
int32_t linecells_length(window_rec *wp, linenr_t lnum, const char_u *line);
// A start of a byte of the line at or left of virtual column vcol: its
// virtual column, with its byte offset in *byte; -1 as for linecells_prefix.
int linecells_seek(window_rec *wp, linenr_t lnum, const char_u *line, int vcol, colnr_t *byte);

// ---- change notices (the line store and the change reports) ----
// The next replacement of line lnum of buf takes out removed bytes at col
// and puts added bytes there, the rest of the line unchanged.
void linecells_expect_splice(buffer_rec *buf, linenr_t lnum, colnr_t col, colnr_t removed, colnr_t added);
// Line lnum of buf is about to change or was replaced.
void linecells_line_changing(buffer_rec *buf, linenr_t lnum);
// Lines were inserted or removed at lnum: remembered lines from lnum on go.
void linecells_lines_moved(buffer_rec *buf, linenr_t lnum);
// The buffer's text is gone (its line store closed).
void linecells_forget_buffer(buffer_rec *buf);
// A change of lines lnum up to below (exclusive) was reported and counted
// in the buffer's change tick.
void linecells_changed(buffer_rec *buf, linenr_t lnum, linenr_t below);
