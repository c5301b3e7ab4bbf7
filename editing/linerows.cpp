// The screen rows a buffer line takes in a window: whole lines, lines up to
// a column, and ranges of lines with closed folds and diff filler rows.
#include "core/cells.h"
#include "core/linecells.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/typeahead.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

// Row counts are built in layers: the bare count comes from a line's cells, the next layer answers
// 1 for unwrapped or folded lines and can cap at the window height, and the next adds diff filler.
// The range count sums these per line or fold, while the count up to a column walks the line
// itself. A first row holds the text width, and later rows add view_wrap_number_offset.
int line_screen_rows_nofold(window_rec *wp, linenr_t lnum)
{
    char_u *line = ml_get(wp->buffer, lnum, 0);
    if (*line == 0)
        return 1;
    int32_t cells = linecells_total(wp, lnum, line);
    if (cells < 0)
        cells = win_line_cells(MAXCOL, line, wp);
    if (wp->options.p_list && opt_derived.listchar_eol)
        ++cells;
    int32_t width = wp->width - view_text_offset(wp);
    // No room for text: a huge count stands in, which callers with a limit cut to the window
    // height.
    if (width <= 0)
        return 32000;
    if (cells <= width)
        return 1;
    int32_t width2 = width + view_wrap_number_offset(wp);
    // Rounds up: with width 76, width2 80 and 157 cells, 81 are left over, (81 + 79) / 80 + 1 = 3
    // rows.
    return (int)(((cells - width) + width2 - 1) / width2 + 1);
}

int line_screen_rows_win(linenr_t lnum, int limit, window_rec *wp)
{
    if (!wp->options.p_wrap || wp->width == 0 || fold_closed_at_win(lnum, nullptr, nullptr, wp))
        return 1;
    int rows = line_screen_rows_nofold(wp, lnum);
    if (limit > 0 && rows > wp->height)
        rows = wp->height;
    return rows;
}

int line_screen_rows_filler(linenr_t lnum, int limit, window_rec *wp)
{
    // Filler is added after the cap, so the sum can exceed the window height.
    return line_screen_rows_win(lnum, limit, wp) + diff_filler_above(wp, lnum);
}

int line_screen_rows(linenr_t lnum) { return line_screen_rows_filler(lnum, 1, current_window); }

int line_screen_rows_cur(linenr_t lnum) { return line_screen_rows_win(lnum, 1, current_window); }

int line_screen_rows_to_col(linenr_t lnum, colnr_t col, window_rec *wp)
{
    int rows = diff_filler_above(wp, lnum);
    if (!wp->options.p_wrap || wp->width == 0)
        return rows + 1;
    char_u *line = ml_get(wp->buffer, lnum, 0);
    int32_t cells = 0;
    colnr_t i = 0;
    int remembered = col > 0 ? linecells_prefix(wp, lnum, line, col) : -1;
    if (remembered >= 0) {
        int32_t len = linecells_length(wp, lnum, line);
        cells = remembered;
        // Clamped to the line's end, so the loop below has nothing left to add.
        i = col < len ? col : len;
    }
    for (; i < col && line[i] != 0; ++i)
        cells += win_char_wrap_cells((int)cells, nullptr, line + i, wp);
    // the cursor sits on the last cell of a tab
    if (line[i] == '\t' && (typeahead_state.editor_mode & MODE_NORMAL) && (!wp->options.p_list || opt_derived.listchar_tab1))
        cells += win_char_wrap_cells((int)cells, nullptr, line + i, wp) - 1;
    int32_t width = wp->width - view_text_offset(wp);
    if (width <= 0)
        return wp->height;
    // the column's first cell is on row 0 below width, then one row per
    // width2 cells
    rows += 1;
    // cells counts what lies before the column, so exactly width cells already means the second
    // row.
    if (cells >= width)
        rows += 1 + (int)((cells - width) / (width + view_wrap_number_offset(wp)));
    return rows > wp->height ? wp->height : rows;
}

int line_range_screen_rows(window_rec *wp, linenr_t first, linenr_t last)
{
    int n = 0;
    for (linenr_t l = first; l <= last; ++l) {
        int closed = fold_closed_line_count(l, wp);
        if (closed > 0) {
            ++n;
            // Together with the loop's ++l this passes the fold: 5 lines from 10 continue at 15.
            l += closed - 1;
            continue;
        }
        // The top line counts topfill in place of its full diff filler.
        n += l == wp->topline ? line_screen_rows_win(l, 1, wp) + wp->topfill : line_screen_rows_filler(l, 1, wp);
    }
    return (int16_t)n;
}
