// Public records of screen, windows and terminal.
#pragma once

#include "core.h"
#include "excmd.h"
#include "storage.h"

struct frame_rec;
struct tabpage_rec;

// One window: buffer, cursor, top line, sizes and position, window-local
// options and screen-row table.
struct window_rec {
    buffer_rec *buffer;
    window_rec *prev;
    window_rec *next;
    frame_rec *frame;
    pos_rec cursor;
    linenr_t topline;
    int16_t alternate_buffer;  // number of the alternate buffer ("#")
    arglist_rec *arg_list;      // the global argument list or the window's own
    int16_t arg_index;          // the window's current argument, from 0
    int16_t arg_index_invalid;  // the window does not show that argument
};

// A node of a tab page's layout tree: a leaf holds one window; a row or a
// column holds child frames.
struct frame_rec {
    char layout;            // leaf, row or column
    int16_t width, height;
    frame_rec *parent;
    frame_rec *next, *prev;
    frame_rec *child;       // first child of a row or column
    window_rec *window;     // the window of a leaf
};

// One tab page: its frame tree, window list, current window.
struct tabpage_rec {
    tabpage_rec *next;
    frame_rec *top_frame;
    window_rec *first_window, *last_window;
    window_rec *current_window, *previous_window;
};
