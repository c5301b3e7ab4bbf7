// The help command and help tags: translating the user's text into a help
// tag pattern, the help window, preparing a help buffer, ":helptags", and
// the preview window of the preview commands.
#include <cstring>

#include "core/option_vars.h"
#include "display/window.h"
#include "excmd/docmd.h"
#include "excmd/tags.h"

int win_prepare_preview(int undo_sync)
{
    mouse_follow_pending = 1;
    if (current_window->options.p_previewwindow)
        return 0;
    for (window_rec *wp = first_window; wp != nullptr; wp = wp->next)
        if (wp->options.p_previewwindow) {
            win_make_current(undo_sync, wp);
            return 0;
        }
    if (win_new_by_split(split_postponed_size > 0 ? split_postponed_size : 0, 0) == FAIL)
        return 0;
    current_window->options.p_previewwindow = 1;
    current_window->options.p_winfixheight = 1;
    current_window->options.p_scrollbind = 0;
    current_window->options.p_diff = 0;
    current_window->options.p_foldcolumn = 0;
    return 1;
}

static int ascii_alnum(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int help_match_score(int offset, int case_differed, const char_u *name)
{
    if (offset > 0 && ascii_alnum(name[offset]) && ascii_alnum(name[offset - 1]))
        offset += 10000;
    else if (offset > 2)
        offset *= 200;
    if (case_differed)
        offset += 5000;
    if (name[0] == '+' && name[1] != '\0')
        offset += 100;
    int alnum = 0, len = 0;
    for (const char_u *p = name; *p != '\0'; ++p, ++len)
        if (ascii_alnum(*p))
            ++alnum;
    return len + 100 * alnum + offset;
}
