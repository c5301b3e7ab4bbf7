// Change tracking: every change of the current buffer's text is reported
// here after the line store was changed; marks the buffer modified, keeps
// the change list and marks in step and raises the redraw levels.
#pragma once

#include "storage.h"

// Text of one line changed from col on; the line count is the same.
void chg_line_bytes(linenr_t lnum, colnr_t col);
// count lines were inserted below lnum (marks already adjusted / adjusted here).
void chg_lines_appended(linenr_t lnum, linenr_t count);
void chg_lines_appended_marks(linenr_t lnum, linenr_t count);
// count lines from lnum on were deleted (marks already adjusted / adjusted here).
void chg_lines_deleted(linenr_t lnum, linenr_t count);
void chg_lines_deleted_marks(linenr_t lnum, linenr_t count);
// Lines from lnum up to below `below` (old numbering) changed and `extra`
// lines were added (negative: deleted).
void chg_lines_range(linenr_t lnum, colnr_t col, linenr_t below, linenr_t extra);
// Makes the current buffer modified on its first change; counts the change.
void chg_first_change(void);
// Marks buf unchanged (after writing, recovering or reloading it); with
// ff set, its present 'fileformat' becomes the reference.
void chg_buffer_unchanged(buffer_rec *buf, int ff);
// The change count of buf went up by one after its changes were reported
// (or without a change): what follows the reports stays up to date.
void chg_tick_without_text(buffer_rec *buf);
// Marks the status line of every window on buf for redraw.
void chg_redraw_status_of_buffer(buffer_rec *buf);
// buf_is_modified for the current buffer.
int buf_current_is_modified(void);
