// The per-line syntax engine.
#pragma once

#include "display.h"

struct syn_block_rec;

// The syntax attribute of a column of the line being drawn.
int syn_attr_at_col(colnr_t col, int *can_spell, int *conceal);
void syn_cache_invalidate_changes(buffer_rec *buf);
void syn_parse_end_at(linenr_t lnum);
void syn_start_at_line(linenr_t lnum, window_rec *wp);
int syn_window_has_items(window_rec *wp);

// Syntax highlighting of the buffer was given up (too slow).
int buffer_syntax_failed(buffer_rec *buf);
int syn_sync_linebreaks(window_rec *wp);
