// Public records of screen, windows and terminal.
#pragma once

#include "core.h"
#include "excmd.h"
#include "storage.h"
#include "syntax.h"

// Number of window-local options.
constexpr int WIN_OPTION_COUNT = 29;

// The window-local option values of a window (booleans 0/1, numbers 32-bit,
// strings allocated or the shared empty value).
struct win_options_rec {
    int16_t p_diff;
    int32_t p_foldcolumn;
    int16_t p_foldenable;
    char_u *p_foldignore;
    int32_t p_foldlevel;
    char_u *p_foldmethod;
    int32_t p_foldminlines;
    int32_t p_foldnestmax;
    char_u *p_foldexpr;
    char_u *p_foldtext;
    char_u *p_foldmarker;
    int16_t p_linebreak;
    int16_t p_list;
    int16_t p_number;
    int32_t p_numberwidth;
    int16_t p_winfixheight;
    int16_t p_winfixwidth;
    int16_t p_previewwindow;
    int16_t p_rightleft;
    char_u *p_rightleftcmd;
    int32_t p_scroll;
    int16_t p_spell;
    int16_t p_cursorcolumn;
    int16_t p_cursorline;
    char_u *p_statusline;      // local value; empty: the global one applies
    int16_t p_scrollbind;
    int16_t p_wrap;
    int32_t p_conceallevel;
    int16_t p_cursorbind;
    int16_t script_ids[WIN_OPTION_COUNT];
};
#include "platform.h"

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
    syn_block_rec *syntax_block;   // the buffer's block, or the window's own
    win_options_rec options;        // values in effect for the current buffer
    win_options_rec options_global; // values given to buffers newly shown here
    uint32_t statusline_set_flags;  // 0x400000: local value set insecurely
    uint32_t foldexpr_set_flags;
    uint32_t foldtext_set_flags;
    int16_t farsi_state;
    scrollbar_rec scrollbars[2];   // the GUI scroll bars, left then right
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
