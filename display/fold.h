// Folds: records, queries, opening and closing, creating and deleting,
// markers, fold text, and folds computed from fold levels.
#pragma once

#include <cstdio>

#include "display.h"

constexpr int8_t FOLD_OPEN = 0;
constexpr int8_t FOLD_CLOSED = 1;
constexpr int8_t FOLD_BY_LEVEL = 2;
constexpr int8_t FOLD_SMALL_NO = 0;
constexpr int8_t FOLD_SMALL_YES = 1;
constexpr int8_t FOLD_SMALL_UNKNOWN = 2;
// Folds nest at most this deep; a deeper level counts as this one.
constexpr int FOLD_MAX_LEVEL = 20;
// The dashes of v:folddashes are at most this many.
constexpr int FOLD_MAX_DASHES = 50;

// Records and the window's fold array.
void fold_init_window(window_rec *wp);
int fold_copy_window_state(window_rec *from, window_rec *to);
// A new copy of the window's folds (its touched flag in *touched); NULL when
// memory runs out. fold_restore_copy gives a window such a copy's folds (NULL:
// none); fold_free_copy frees one.
fold_array_rec *fold_save_copy(window_rec *wp, int16_t *touched);
void fold_restore_copy(window_rec *wp, const fold_array_rec *copy, int16_t touched);
void fold_free_copy(fold_array_rec *copy);
void fold_discard_all(window_rec *wp);
void fold_release_entries(fold_array_rec *fa);
fold_rec *fold_insert_entry(fold_array_rec *fa, int32_t idx);
void fold_delete_entry(fold_array_rec *fa, int32_t idx, int recursive);
int fold_find(linenr_t lnum, fold_array_rec *fa, int32_t *idxp);
// The state a walk down the fold tree carries from the top level on; both
// fields start at 0.
struct fold_walk_rec {
    int use_levels;
    int maybe_small;
};
// Whether fp, depth levels down (0 at the top level) and starting at line
// first, shows closed in wp: closed by its state or by 'foldlevel', and not
// so small ('foldminlines') that it counts as open.
int fold_check_closed(window_rec *wp, fold_rec *fp, fold_walk_rec *w, int depth, linenr_t first);

// Which 'foldmethod' the window uses.
int fold_uses_manual(window_rec *wp);
int fold_uses_indent(window_rec *wp);
int fold_method_is_expr(window_rec *wp);
int fold_uses_marker(window_rec *wp);
int fold_uses_syntax(window_rec *wp);
int fold_uses_diff(window_rec *wp);

// Queries; each brings the window's folds up to date first.
int fold_active_in_win(window_rec *wp);
int fold_active(window_rec *wp);
int fold_closed_at(linenr_t lnum, linenr_t *firstp, linenr_t *lastp);
int fold_closed_at_win(linenr_t lnum, linenr_t *firstp, linenr_t *lastp, window_rec *wp);
int fold_closed_line_count(linenr_t lnum, window_rec *wp);
int fold_line_is_closed(window_rec *wp, linenr_t lnum);
void fold_info_reset(void);
fold_info_rec fold_info_for_line(linenr_t lnum, window_rec *wp);
int fold_depth_at(linenr_t lnum, window_rec *wp);
int fold_level_at_line(linenr_t lnum);
int fold_max_depth(window_rec *wp);

// Opening and closing.
void fold_open_levels_at(linenr_t lnum, long count);
void fold_close_levels_at(linenr_t lnum, long count);
void fold_open_all_at(linenr_t lnum);
void fold_close_all_at(linenr_t lnum);
void fold_open_close_lines(linenr_t first, linenr_t last, int opening, int recursive, int had_visual);
void fold_reveal_cursor_line(void);
linenr_t fold_set_open_at_line(linenr_t lnum, int opening, int *done, int recursive);
linenr_t fold_set_open_in_win(linenr_t lnum, int opening, int *done, int recursive, window_rec *wp);
void fold_level_changed(void);
void fold_level_apply_win(window_rec *wp);
void fold_apply_foldclose(void);
int fold_move_to_fold(int next_prev, int dir, long count);
void fold_widen_visual_area(void);
void fold_cursor_to_fold_start(void);

// Creating and deleting; keeping folds in step with line changes.
int fold_edit_allowed_check(int creating);
void fold_add_manual(linenr_t start, linenr_t end);
void fold_remove_range(linenr_t start, linenr_t end, int recursive, int had_visual);
void fold_erase_all(void);
void fold_adjust_for_lines(window_rec *wp, linenr_t line1, linenr_t line2, linenr_t amount,
                           linenr_t amount_after);
void fold_add_markers(linenr_t start, linenr_t end);
char_u *fold_text_for_line(linenr_t first, linenr_t last, window_rec *wp, char_u *buf, int len);
// The text shown for the closed fold of wp that holds line lnum, the same
// for every line of it (made as for its first line, with all its lines
// counted): a new string or buf, as fold_text_for_line gives; NULL when the
// line is in no closed fold.
char_u *fold_text_at_line(linenr_t lnum, window_rec *wp, char_u *buf, int len);
void fold_text_default(char_u *text, window_rec *wp);
int fold_session_write(FILE *fd, window_rec *wp);

// Folds computed from fold levels.
void fold_mark_win_stale(window_rec *wp);
// The text of buf was read anew: every window on it computes its folds
// from every line at their next use.
void fold_mark_buf_stale(buffer_rec *buf);
void fold_update_if_invalid(window_rec *wp);
void fold_recompute_lines(linenr_t first, linenr_t last, window_rec *wp);
// The lines of wp take other rows (a new width, 'wrap', 'list' ...): whether
// a closed fold is too small to show closed is asked again.
void fold_rows_changed(window_rec *wp);
void fold_update_levels(linenr_t top, linenr_t bot, window_rec *wp);
// Lines lnum up to below (old numbering) of wp's buffer changed and extra
// lines were added (removed when negative): the folds and the kept levels
// follow, and those lines are read again at the next update.
void fold_note_change(window_rec *wp, linenr_t lnum, linenr_t below, linenr_t extra);
// The change count of wp's buffer went up by one without a change of its
// text: folds and levels that were up to date still are.
void fold_note_same_text(window_rec *wp);
// TRUE when wp's folds follow line changes through fold_note_change (its
// 'foldmethod' gives levels), not through fold_adjust_for_lines.
int fold_levels_follow_changes(window_rec *wp);
// Lines line1..line2 moved below line dest (not inside them): the folds in
// them go along, a fold that holds the lines and dest keeps them, and a fold
// partly in them loses them. Nothing for folds computed from the text.
void fold_move_lines(window_rec *wp, linenr_t line1, linenr_t line2, linenr_t dest);
// The same for a copy of a window's folds that a buffer keeps for a window
// (in its window memory): the lines line1..line2 changed as for
// fold_adjust_for_lines, or moved below dest as for fold_move_lines.
void fold_adjust_saved(fold_array_rec *fa, linenr_t line1, linenr_t line2, linenr_t amount,
                       linenr_t amount_after);
void fold_move_saved(fold_array_rec *fa, linenr_t line1, linenr_t line2, linenr_t dest);
// Undo keeps the manual folds of the windows on a buffer as they were
// before a step, since adjusting them to the lines that come back cannot
// give back a fold edge that the step took away. fold_undo_record copies
// them (NULL when no window has manual folds, or memory runs out);
// fold_undo_restore gives each window that is still there, still folds by
// hand and had no fold made or deleted since where the record kept its
// folds (each keeps the open or closed state of the present fold it
// overlaps); fold_undo_free frees a record.
fold_undo_rec *fold_undo_record(buffer_rec *buf);
void fold_undo_restore(buffer_rec *buf, fold_undo_rec *rec);
void fold_undo_free(fold_undo_rec *rec);
// Moves wp's folds for extra lines added (removed when negative) before
// line below (old numbering).
void fold_shift_for_change(window_rec *wp, linenr_t below, linenr_t extra);
// Frees what the window keeps of its fold levels; copies them to another
// window (FALSE when memory runs out).
void fold_drop_level_cache(window_rec *wp);
int fold_copy_level_cache(window_rec *from, window_rec *to);
// The start and end markers of 'foldmarker'.
void foldmarker_parse(window_rec *wp, const char_u **start, int *start_len, const char_u **end,
                      int *end_len);
