// Undo: the lines saved before every change, grouped into steps that form
// a tree per buffer, and walking that tree to undo, redo and travel in time.
#pragma once

#include "storage.h"

struct excmd_arg_rec;

// The undo code's flags.
struct undo_state_rec {
    int16_t undo_disabled = 0;       // "No undo possible" was accepted: nothing is saved
    int16_t u_undoing = 0;           // the last undo command went backwards
    int16_t u_sync_suppressed = 0;   // above 0: an unforced sync does nothing
};
extern undo_state_rec undo_state;

// Puts every member of undo_state back to its start-up value.
void undo_state_reset(void);

// ---- saving (each returns 1, or 0 when the change must not be made) ----
int u_save_cursor_line(void);
int u_save_range(linenr_t top, linenr_t bot);
int u_save_line_replace(linenr_t lnum);
int u_save_one_line(linenr_t lnum);
int u_save_lines_delete(linenr_t lnum, linenr_t count);
// u_save_range and u_save_lines_delete for a piece of work that must be
// done whole once begun: a CTRL-C that comes while the lines are copied is
// taken after the save instead of failing it.
int u_save_range_whole(linenr_t top, linenr_t bot);
int u_save_lines_delete_whole(linenr_t lnum, linenr_t count);
int u_save_common(linenr_t top, linenr_t bot, linenr_t newbot);
int u_changes_allowed(void);
void u_sync_point(int force);
void u_compute_bottom(void);
void u_saveline(linenr_t lnum);
void u_forget_line_copy(void);
char_u *u_save_line(linenr_t lnum);
char_u **u_entry_lines_alloc(u_entry_rec *uep, linenr_t count);
void u_entry_lines_free(u_entry_rec *uep, char_u **lines);
char_u *const *u_just_saved_lines(linenr_t top, linenr_t count);
void u_free_all(buffer_rec *buf);
void u_reset(buffer_rec *buf);

// ---- undoing, redoing and moving in the tree ----
void u_undo_command(int count);
void u_redo_command(int count);
void u_do_steps(int count);
// Applies the step undo_current (undoes it with undo, else redoes it); 0
// when CTRL-C stopped it part of the way, the step then split in two at
// the line reached, undo_current the newer part.
int u_undo(int undo);
// Moves `step` changes (or seconds) through the tree; absolute: to state `step`.
void undo_time(int32_t step, int seconds, int absolute);
void u_undo_report(int did_undo, int absolute);
void u_restore_uline(void);
void u_mark_all_changed(buffer_rec *buf);
void u_time_text(char_u *buf, int size, int32_t when);
void ex_undolist(excmd_arg_rec *eap);
void ex_undojoin(excmd_arg_rec *eap);
