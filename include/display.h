// Public records of screen, windows and terminal.
#pragma once

#include "core.h"
#include "storage.h"
#include "pattern.h"
#include "excmd.h"
#include "platform.h"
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
    int32_t script_ids[WIN_OPTION_COUNT];
    // set-flags of 'statusline', 'foldexpr' and 'foldtext' in this set (bit
    // 0x400000: set insecurely); they go wherever the set is copied
    uint32_t statusline_set_flags, foldexpr_set_flags, foldtext_set_flags;
};
#include "platform.h"

struct frame_rec;
struct tabpage_rec;
struct dict_rec;
struct arglist_rec;
struct qf_stack_rec;
struct diff_block_rec;
struct fold_rec;
struct fold_level_cache_rec;

// An array of folds sorted by their first line, not overlapping.
struct fold_array_rec {
    fold_rec *items;
    int32_t count;
    int32_t capacity;
};

// One fold: its first line (relative to the enclosing fold's first line,
// absolute at the top level), its length, the folds inside it, whether it
// is open, closed or left to 'foldlevel', and whether it is too small to
// show closed.
struct fold_rec {
    linenr_t top;
    linenr_t length;
    fold_array_rec nested;
    int8_t state;   // FOLD_OPEN, FOLD_CLOSED, FOLD_BY_LEVEL
    int8_t small;   // 0 no, 1 yes, 2 not known
};

// One row-table entry of a window: a buffer line (or closed fold) as it
// was last drawn.
struct win_row_rec {
    linenr_t lnum;      // the line
    int32_t rows;       // screen rows it uses
    int8_t valid;       // the entry may be trusted
    int8_t folded;      // drawn as a closed fold
    linenr_t last_lnum; // last line of the closed fold, or the line itself
    int32_t first_vcol; // the virtual column its first row started at
    colnr_t kept;       // > 0: not valid only because the line's bytes from
                        // here on changed, the rows above them as drawn
};

// Bits of window_rec.valid_flags: the cached value matches the cursor,
// topline and leftcol.
constexpr int16_t VALID_ROW = 0x01;       // cursor_row
constexpr int16_t VALID_COL = 0x02;       // cursor_col
constexpr int16_t VALID_VIRTCOL = 0x04;   // virtcol
constexpr int16_t VALID_CHEIGHT = 0x08;   // cursor_line_height, _folded
constexpr int16_t VALID_CROW = 0x10;      // cursor_line_row
constexpr int16_t VALID_BOTLINE = 0x20;   // bottom_line exactly
constexpr int16_t VALID_BOTLINE_AP = 0x40; // bottom_line approximately
constexpr int16_t VALID_TOPLINE = 0x80;   // topline checked

// One window: buffer, cursor, top line, sizes and position, window-local
// options, jump list, tag stack, folds and its screen-row table.
struct window_rec {
    buffer_rec *buffer;
    syn_block_rec *syntax_block;
    window_rec *prev, *next;
    frame_rec *frame;
    pos_rec cursor;
    colnr_t wanted_col;
    int16_t wanted_col_stale;
    // the Visual area as last drawn
    int16_t old_visual_mode;
    linenr_t old_cursor_line;
    colnr_t old_visual_col1, old_visual_col2;
    linenr_t old_visual_line;
    colnr_t old_visual_start_col;
    colnr_t old_wanted_col;
    linenr_t topline;
    int32_t topfill;
    int32_t old_topfill, bottom_filler, old_bottom_filler;
    // entered diff mode with line 1 on top: the filler rows above line 1
    // show once the differences are known
    int8_t diff_top_filler_pending;
    colnr_t leftcol;
    colnr_t skipcol;
    int32_t row, height;
    int32_t status_height;
    int32_t col, width;
    int32_t vsep_width;
    int16_t valid_flags;
    pos_rec valid_cursor;
    colnr_t valid_leftcol;
    int32_t cursor_line_height;
    int16_t cursor_line_folded;
    int32_t cursor_line_row;
    colnr_t virtcol;
    int32_t cursor_row, cursor_col;
    linenr_t bottom_line;
    int32_t empty_rows;
    int32_t bottom_filler_rows;
    int32_t rows_valid;
    win_row_rec *row_table;
    fold_array_rec folds;
    int8_t folds_touched, folds_stale;
    // this window's own number, never given to another window (undo finds
    // by it the folds it kept for the window)
    int32_t serial;
    // manual folds made or deleted by a command in this window so far:
    // undo gives the window the folds it kept only while this stays the
    // same (the user's own fold commands since are not undone)
    int64_t fold_commands;
    // the buffer and change count the computed folds belong to
    buffer_rec *folds_buffer;
    int64_t folds_tick;
    // the fold level of each line, for reading only changed lines again
    fold_level_cache_rec *fold_level_cache;
    int32_t number_width_drawn;
    int16_t redraw_level;
    int32_t redraw_top_rows;
    linenr_t changed_first, changed_last;
    int16_t status_dirty;
    // what the ruler showed last
    pos_rec ruler_last_cursor;
    colnr_t ruler_last_virtcol;
    linenr_t ruler_last_topline;
    linenr_t ruler_last_line_count;
    int32_t ruler_last_topfill;
    int8_t ruler_last_empty_line;
    int32_t alternate_buffer;
    arglist_rec *arg_list;
    int32_t arg_index;
    int16_t arg_index_invalid;
    char_u *local_dir;
    win_options_rec options;
    win_options_rec options_global;
    int16_t farsi_state;
    linenr_t scrollbind_line;
    dict_rec *scope_vars;   // the w: variables
    int16_t rl_state;
    pos_rec context_mark, prev_context_mark;
    filemark_rec jumps[100];
    int32_t jump_count, jump_index;
    int32_t changelist_index;
    // the three :match slots
    regmmatch_rec match_prog[3];
    char_u *match_pattern[3];
    int16_t match_highlight[3];
    tag_stack_entry_rec tag_stack[20];
    int32_t tag_index, tag_count;
    int32_t height_fraction;
    int32_t height_fraction_row;
    scrollbar_rec scrollbars[2];   // the GUI scroll bars, left then right
    // the number column last computed
    linenr_t number_width_lines;
    int32_t number_width_cached;
    qf_stack_rec *location_list;
    qf_stack_rec *location_list_ref;
    int32_t hold_count;            // above 0: a running command holds it, it is not closed
    // the other windows showing the same buffer (win_set_buffer keeps
    // the list; showing_linked: wp is in its buffer's list)
    window_rec *showing_prev, *showing_next;
    int8_t showing_linked;
    uint64_t jump_walk_mark;       // the last walk over a buffer's jump windows that met it
    buf_wininfo_rec *first_wininfo;   // the buffers' window memory entries naming it
    tabpage_rec *tabpage_hint;     // the tab page it was linked into (checked before use)
};

// Kinds of frame_rec.
constexpr int8_t FRAME_LEAF = 0;
constexpr int8_t FRAME_ROW = 1;   // children side by side
constexpr int8_t FRAME_COL = 2;   // children stacked

// A node of a tab page's layout tree: a leaf holds one window; a row or a
// column holds child frames.
struct frame_rec {
    int8_t kind;
    int32_t width;
    int32_t new_width;
    int32_t height;
    int32_t new_height;
    frame_rec *parent;
    frame_rec *next, *prev;
    frame_rec *first_child;
    window_rec *window;
};

// One tab page: its frame tree, its window list (saved while not current),
// diff state and t: variables.
struct tabpage_rec {
    tabpage_rec *next;
    frame_rec *top_frame;
    window_rec *current_window, *previous_window;
    window_rec *first_window, *last_window;
    int32_t saved_lines, saved_columns;
    int32_t cmdheight;
    int16_t scrollbar_shown[3];
    diff_block_rec *diff_blocks;
    buffer_rec *diff_buffers[4];
    int16_t diff_invalid;
    frame_rec *layout_snapshot;
    dict_rec *scope_vars;   // the t: variables
    int32_t order_index;    // its place in the order of tab pages when last numbered (tabpage.cpp)
};

// One pattern highlighted while a window is drawn: the last search
// pattern or one of the window's :match patterns.
struct hl_pattern_rec {
    regmmatch_rec rm;       // program (NULL: not used) and match positions
    buffer_rec *buf;        // the buffer being drawn
    linenr_t lnum;          // line where the current match starts; 0 none
    int16_t attr;           // attribute of the pattern's highlight group
    int16_t attr_cur;       // attribute in effect at the cell being drawn
    linenr_t first_lnum;    // multi-line patterns: where matching continues
    colnr_t startcol;       // start of the match in the drawn line (MAXCOL: none)
    colnr_t endcol;         // its end (MAXCOL: continues on the next line)
};

// The fold information of the line being drawn.
struct fold_info_rec {
    int16_t level;      // 0: the line is not in a fold
    linenr_t start;     // first line of the fold
    int16_t lowlevel;   // lowest fold level that starts on that line
};

// One highlighted item of a formatted status line: where it starts in the
// text and the highlight it selects.
struct hl_item_rec {
    const char_u *start;    // NULL ends the list
    int userhl;             // 0 normal, 1-9 User N, negative: group -N; tab-page number
};
constexpr int STL_MAX_ITEMS = 80;

// The search and match highlighting of the line being drawn, filled by the
// pattern code and read by the line drawing on every character.
extern hl_pattern_rec hl_patterns[4];
