// What a changed option does to the window layout: 'equalalways',
// 'winheight' and 'winwidth' and their minimums, 'laststatus',
// 'showtabline' and 'cmdheight'. Other rows ask nothing of the display.
#include "core/option.h"
#include "core/option_vars.h"
#include "core/option_intern.h"
#include "core/option_rows.h"
#include "display/diff.h"
#include "display/fold.h"
#include "display/statusline.h"
#include "display/window.h"
#include "storage/buffer.h"

const char *opt_hook_display(int row, int)
{
    if (current_window == nullptr || window_state.top_frame == nullptr)
        return nullptr;
    switch (row) {
    case OPT_IDX_EQUALALWAYS:
        win_even_out_sizes(0, 0, nullptr);
        break;
    case OPT_IDX_WINHEIGHT:
        if (window_state.first_window != window_state.last_window && current_window->height < opt_global.p_wh)
            win_set_height_cur((int)opt_global.p_wh);
        break;
    case OPT_IDX_HELPHEIGHT:
        if (window_state.first_window != window_state.last_window && current_buffer->is_help && current_window->height < opt_global.p_hh)
            win_set_height_cur((int)opt_global.p_hh);
        break;
    case OPT_IDX_WINWIDTH:
        if (window_state.first_window != window_state.last_window && current_window->width < opt_global.p_wiw)
            win_resize_width_cur((int)opt_global.p_wiw);
        break;
    case OPT_IDX_WINMINHEIGHT:
        win_check_min_height_room();
        break;
    case OPT_IDX_WINMINWIDTH:
        win_check_min_width_room();
        break;
    case OPT_IDX_LASTSTATUS:
        win_update_last_status(0);
        break;
    case OPT_IDX_SHOWTABLINE:
        win_fit_shell_height();
        break;
    case OPT_IDX_CMDHEIGHT:
        win_cmdheight_changed();
        break;
    case OPT_IDX_TITLE:
    case OPT_IDX_ICON:
        title_refresh();
        break;
    case OPT_IDX_FOLDMETHOD:
        // the folds of another method replace the manual ones: for undo
        // that is a change of folds by a command
        ++current_window->fold_commands;
        [[fallthrough]];
    case OPT_IDX_FOLDEXPR:
    case OPT_IDX_FOLDMARKER:
    case OPT_IDX_FOLDIGNORE:
    case OPT_IDX_FOLDMINLINES:
    case OPT_IDX_FOLDNESTMAX:
    case OPT_IDX_SHIFTWIDTH:
    case OPT_IDX_TABSTOP: {
        // indent levels follow the buffer's 'shiftwidth' and 'tabstop'
        int buffer_wide = row == OPT_IDX_SHIFTWIDTH || row == OPT_IDX_TABSTOP;
        for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
            if (buffer_wide ? wp->buffer == current_buffer && fold_uses_indent(wp) : wp == current_window)
                fold_mark_win_stale(wp);
        break;
    }
    case OPT_IDX_FOLDLEVEL:
        fold_level_changed();
        break;
    case OPT_IDX_DIFF:
        diff_window_option_changed(current_window);
        if (fold_uses_diff(current_window))
            fold_mark_win_stale(current_window);
        break;
    default:
        break;
    }
    return nullptr;
}
