// Diff mode: the buffers compared in a tab page, the blocks where they
// differ, the commands and the questions the screen asks.
#pragma once

#include "display.h"

// Buffers one tab page can compare.
constexpr int DIFF_MAX_BUFFERS = 4;

// One difference: where it starts in each diff buffer and how many lines it
// has there (0: the buffer lacks the lines the others have).
struct diff_block_rec {
    diff_block_rec *next;
    linenr_t line[DIFF_MAX_BUFFERS];
    linenr_t count[DIFF_MAX_BUFFERS];
};

// 'diffopt' flags.
constexpr int DIFF_FILLER = 1;
constexpr int DIFF_ICASE = 2;
constexpr int DIFF_IWHITE = 4;
constexpr int DIFF_HORIZONTAL = 8;
constexpr int DIFF_VERTICAL = 16;

// What the diff code takes from 'diffopt', and its busy flag.
struct diff_state_rec {
    int16_t diff_flags = DIFF_FILLER, diff_foldcolumn = 2;
    linenr_t diff_context = 6; // lines kept open around a change
    int16_t diff_busy = 0;   // the differences are being worked out
};
extern diff_state_rec diff_state;

// Puts every member of diff_state back to its start-up value.
void diff_state_reset(void);

// Blocks and the external diff.
int diff_buffer_slot(buffer_rec *buf);
int diff_buffer_slot_in(buffer_rec *buf, tabpage_rec *tp);
void diff_enlist_buffer(buffer_rec *buf);
void diff_window_option_changed(window_rec *wp);
void diff_buffer_removed(buffer_rec *buf);
// A tab page is freed: its diff slots let go of their buffers.
void diff_tabpage_forget(tabpage_rec *tp);
void diff_outdated_for_buffer(buffer_rec *buf);
// A copy changed buf: the tab pages other than the current one that compare
// it compute their differences again when next used.
void diff_outdated_in_other_tabs(buffer_rec *buf);
// The diff windows of tab page tp (not the current one) find their folds
// and rows again when it is shown.
void diff_redraw_other_tab(tabpage_rec *tp);
void diff_shift_blocks(linenr_t line1, linenr_t line2, linenr_t amount, linenr_t amount_after);
diff_block_rec *diff_block_alloc(tabpage_rec *tp, diff_block_rec *prev, diff_block_rec *next);
void diff_clear_blocks(tabpage_rec *tp);
void diff_trim_unchanged(tabpage_rec *tp, diff_block_rec *dp);
int diff_block_valid_lines(tabpage_rec *tp, diff_block_rec *dp);
int diff_entries_equal(diff_block_rec *dp, int a, int b);
void diff_redraw_windows(int folds);
void diff_update_if_invalid(void);
void ex_diffupdate(excmd_arg_rec *eap);
int diff_compare_lines(const char_u *a, const char_u *b);
// Writes the whole buffer to fname with line feeds; FALSE when that fails.
int diff_write_buffer_unix(buffer_rec *buf, const char_u *fname);
// The blocks of the diff output in fname between slots ref and fresh.
void diff_read_output(int ref, int fresh, const char_u *fname);

// Commands and screen queries.
int diff_parse_options(const char_u *value);
int diff_prefers_horizontal(void);
void diff_prepare_window(window_rec *wp, int add);
void ex_diffthis(excmd_arg_rec *eap);
void ex_diffsplit(excmd_arg_rec *eap);
void ex_diffpatch(excmd_arg_rec *eap);
void ex_diffoff(excmd_arg_rec *eap);
int diff_line_kind(linenr_t lnum, window_rec *wp);
// The filler rows wp shows above line lnum ("filler" in 'diffopt'); none
// above the only line of an empty buffer.
int diff_filler_above(window_rec *wp, linenr_t lnum);
int diff_changed_columns(linenr_t lnum, window_rec *wp, int *startp, int *endp);
// Whether line lnum of wp lies in a diff fold (outside the changes and
// their context); *last is the last line of the run that shares it.
int diff_line_folded_run(linenr_t lnum, window_rec *wp, linenr_t *last);
int diff_buffer_taking_part(buffer_rec *buf);
void diff_align_topline(window_rec *from, window_rec *to);
// Whether to stands where diff_align_topline would put it (also when the
// diff says nothing about where it stands).
int diff_is_aligned(window_rec *from, window_rec *to);
linenr_t diff_matching_line(linenr_t lnum, window_rec *wp);
linenr_t diff_corresponding_line(linenr_t lnum, buffer_rec *buf, buffer_rec *other, linenr_t other_cur);
int diff_move_to_change(int dir, long count);

// Copying differences.
void ex_diff_get_put(excmd_arg_rec *eap);
void diff_normal_get_put(int put);
