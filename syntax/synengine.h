// The per-line syntax engine, its state cache and the queries other
// subsystems make of it.
#pragma once

#include "display.h"

struct syn_block_rec;

// The block a window draws with: its own after ":ownsyntax", else its
// buffer's.
syn_block_rec *syn_window_block(window_rec *wp);
int syn_window_has_items(window_rec *wp);
// A window leaves its own block (another buffer is entered, or the window
// goes away).
void syn_window_drop_own_block(window_rec *wp);
// While the window's buffer is read again its own block is put aside and
// the buffer's used; then the window gets its own back.
syn_block_rec *syn_window_lend_own_block(window_rec *wp);
void syn_window_take_back_own_block(window_rec *wp, buffer_rec *buf, syn_block_rec *own);
// Everything of a block back to empty.
void syn_block_clear(syn_block_rec *block);
// The buffer's text is freed: its block is cleared, the saved states of
// the windows' own blocks on it dropped.
void syn_buffer_text_freed(buffer_rec *buf);

// Prepares the state at the start of line lnum of the window's buffer.
void syn_start_at_line(linenr_t lnum, window_rec *wp);
// The syntax attribute of column col of the prepared line; columns must
// not go back between calls. can_spell and flags_out may be NULL.
int syn_attr_at_column(int col, int *can_spell, uint32_t *flags_out);
// The conceal character of the item at the last column asked for.
int syn_current_cchar();
// 1 when the item at the last column asked for conceals its text.
int syn_current_concealed();
// The group id at a position (resolved: after transparency), for synID()
// and the spell checker; 0 for none.
int syn_id_at_column(window_rec *wp, linenr_t lnum, int col, int resolved, int *can_spell);
// The fold level that syntax items give a line.
int syn_fold_level_at_line(window_rec *wp, linenr_t lnum);

// The buffer's lines changed since its caches last followed move or drop
// their saved states (before a redraw, and before a parse needs them).
void syn_cache_invalidate_changes(buffer_rec *buf);
// Drawing stopped at lnum.
void syn_parse_end_at(linenr_t lnum);
// 0 when the state at the start of lnum, the line after the one drawn
// last, is the same as before the change.
int syn_line_state_changed(linenr_t lnum);
// Whether a parse during this screen update replaced the saved state of
// line lnum of wp's buffer by another one.
int syn_line_state_replaced(window_rec *wp, linenr_t lnum);

int syn_sync_linebreaks(window_rec *wp);

// The change count the syntax cache was filled for; checked on every line
// drawn.
extern int64_t syn_saved_tick;
