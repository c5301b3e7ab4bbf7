// Status lines, separators, the match bar, the mode message, the tab-page
// line and the ruler.
#include "display/statusline.h"

#include <cstdio>
#include <cstring>

#include "display/window.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/cursor.h"
#include "display/rows.h"
#include "display/termout.h"
#include "core/charclass.h"
#include "editing/complete.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "editing/visual.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "core/cells.h"
#include "core/filename.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/highlight.h"
#include "platform/gui.h"
#include "excmd/cmdline.h"
#include "editing/cursorcol.h"
#include "excmd/arglist.h"
#include "storage/bufedit.h"
#include "script/eval.h"

// Composes the one-row texts around the windows and writes them through screen_write_text and
// screen_paint_rect. Dirty flags drive the work: a routine that may not draw now sets its flag
// again and leaves, and a later pass such as screen_draw_pending_status picks it up. User formats
// go through draw_custom_or_clear, which watches for errors, and then screen_draw_custom_line,
// which renders and colours them; without a format the built-in layouts are used. The mode message
// and the ruler share the last screen row when the last window has no status line, so drawing the
// first also redraws the second.
statusline_state_rec statusline_state;

// Every member back to its start-up value.
void statusline_state_reset(void) { statusline_state = statusline_state_rec{}; }

static inline int hl_attr(int occasion)
{
    return highlight_state.hl_occasion_attrs[occasion];
}

// 0 while redrawing is blocked or the layout is being changed, or while
// 'lazyredraw' postpones it for keys that were not typed; else 1.
int screen_may_redraw_now(void)
{
    // Both locks are counters, so nested holders work: drawing resumes when the last one has
    // counted back down to 0.
    if (redraw_block_count != 0 || layout_change_lock != 0)
        return 0;
    // Postponing needs all of this at once: 'lazyredraw' on, a key already waiting, that key not
    // typed, and no forced redraw. Callers must therefore leave their dirty flag set on a 0, or
    // the update is lost.
    if (opt_global.p_lz && typeahead_key_available() && !typeahead_state.key_typed && !main_state.redraw_forced)
        return 0;
    return 1;
}

// The same 'lazyredraw' test as in screen_may_redraw_now, but without the redraw locks and without
// regard to redraw_forced. A message can thus be allowed while window drawing is blocked.
int screen_may_show_messages(void)
{
    return !(opt_global.p_lz && typeahead_key_available() && !typeahead_state.key_typed);
}

// Rows the tab-page line takes.
int tabline_rows_needed(void)
{
    if (opt_global.p_stal == 0)
        return 0;
    // With the value 1 the line appears from the second tab page on, so looking at the first two
    // list entries is enough and no count is made.
    if (opt_global.p_stal == 1)
        return window_state.first_tabpage != nullptr && window_state.first_tabpage->next != nullptr;
    return 1;
}

// Width of the line-number column without its separating blank, cached
// per line count.
int win_number_column_width(window_rec *wp)
{
    linenr_t lc = wp->buffer->line_store.line_count;
    // The line count is the cache key, so as long as it stays the same the stored width is
    // returned without looking at 'numberwidth' again.
    if (lc == wp->number_width_lines)
        return wp->number_width_cached;
    int n = 0;
    linenr_t l = lc;
    // The body runs before the test so that 0 lines still count as one digit. For 12345 lines the
    // divisions give 1234, 123, 12, 1 and 0, so n ends at 5.
    do {
        n++;
        l /= 10;
    } while (l > 0);
    // 'numberwidth' includes the separating blank, hence the minus 1: with 120 lines and a
    // 'numberwidth' of 4, the 3 digits already meet the minimum of 3, and with 8 the result is 7.
    if (n < wp->options.p_numberwidth - 1)
        n = static_cast<int>(wp->options.p_numberwidth) - 1;
    wp->number_width_lines = lc;
    wp->number_width_cached = (n);
    return n;
}

// The status-line attribute and fill character of a window.
int screen_status_fill(int is_curwin, int *attr)
{
    int fill;
    if (is_curwin) {
        *attr = hl_attr(HLO_STATUS_LINE);
        fill = opt_derived.fillchars_status;
    } else {
        *attr = hl_attr(HLO_STATUS_LINE_NC);
        fill = opt_derived.fillchars_status_nc;
    }
    // The configured fill is used only when the highlighting can tell the windows apart. Without
    // an attribute, or when the current window would look just like the others while several
    // windows exist, '^' marks the current one and '=' the rest.
    if (*attr != 0
        && !(is_curwin && hl_attr(HLO_STATUS_LINE) == hl_attr(HLO_STATUS_LINE_NC)
             && opt_derived.fillchars_status == opt_derived.fillchars_status_nc && window_state.first_window != window_state.last_window))
        return fill;
    return is_curwin ? '^' : '=';
}

// The separator attribute and character.
int screen_vsep_fill(int *attr)
{
    *attr = hl_attr(HLO_VERT_SPLIT);
    // With no highlighting and a blank as separator the column could not be seen, so a bar takes
    // its place.
    if (*attr == 0 && opt_derived.fillchars_vert == ' ')
        return '|';
    return opt_derived.fillchars_vert;
}

// 1 when wp's status line runs on into the one of the window on its right.
int win_status_joins_right(window_rec *wp)
{
    // Climbs from the window's frame towards the root. In a column, a following sibling lies
    // below, so the status line ends inside that column and meets a separator. In a row, a
    // following sibling lies to the right, and its bottom edge is level with this one. Having no
    // following sibling settles nothing, so the parent is asked next.
    for (frame_rec *fr = wp->frame; fr != nullptr && fr->parent != nullptr; fr = fr->parent) {
        if (fr->parent->kind == FRAME_COL) {
            if (fr->next != nullptr)
                return 0;
        } else if (fr->next != nullptr) {
            return 1;
        }
    }
    return 0;
}

// Fills the separator column right of wp from a row to its last row.
void screen_draw_vsep(int row, window_rec *wp)
{
    if (wp->vsep_width == 0)
        return;
    int attr;
    int c = screen_vsep_fill(&attr);
    // The end row and end column are exclusive: the rectangle is one cell wide and stops above the
    // status line row, whose corner cell screen_draw_status_line writes itself.
    screen_paint_rect(wp->row + row, wp->row + wp->height, wp->col + wp->width,
                      wp->col + wp->width + 1, c, ' ', attr);
}

// Puts the name shown for a buffer into name_buffer.
void buf_display_name(buffer_rec *buf)
{
    if (name_buffer == nullptr)
        return;
    // A special name is looked up only for a buffer without a full name. If there is none either,
    // the path branch below handles the buffer.
    char_u *special = buf->full_name == nullptr ? buf_special_name(buf) : nullptr;
    if (special != nullptr)
        snprintf(reinterpret_cast<char *>(name_buffer), NAME_BUFFER_SIZE, "%s", reinterpret_cast<char *>(special));
    else
        path_home_to_tilde(NAME_BUFFER_SIZE, 1, name_buffer,
                           buf->display_name != nullptr ? buf->display_name : buf->full_name,
                           buf->is_help ? buf : nullptr);
    // The cleaning comes last so that it covers both branches. The result stays in the shared
    // name_buffer until the next call, so callers use or copy it at once.
    str_make_printable_inplace(NAME_BUFFER_SIZE, name_buffer);
}

// The keymap indicator "<name>" for wp's buffer; 1 when there is one. The
// name is b:keymap_name of that buffer, else the 'keymap' of a loaded
// keymap, else "lang". A missing variable is no error: neither a message
// nor a mark that a format failed is left behind.
int keymap_status_text(int len, char_u *buf, window_rec *wp)
{
    // Emptied first, so that buf is a valid string on every return, including those that report 0.
    buf[0] = 0;
    if (wp->buffer == nullptr || wp->buffer->p_iminsert != 1)
        return 0;
    window_rec *saved_win = current_window;
    buffer_rec *saved_buf = current_buffer;
    int16_t saved_called = msg_state.emsg_was_called;
    // The expression names a variable of the current buffer, so wp and its buffer are made current
    // for the evaluation. Both must be put back before anything else runs, and the pair must
    // change together.
    current_window = wp;
    current_buffer = wp->buffer;
    ++msg_state.emsg_suppress_count;
    char_u *value = expr_eval_string(0, nullptr, reinterpret_cast<const char_u *>("b:keymap_name"));
    --msg_state.emsg_suppress_count;
    current_window = saved_win;
    current_buffer = saved_buf;
    msg_state.emsg_was_called = saved_called;
    const char *name = reinterpret_cast<const char *>(value);
    // An empty variable counts the same as a missing one. The 'keymap' value is used only when bit
    // 2 of keymap_state is set as well.
    if (name == nullptr || *name == 0) {
        name = wp->buffer->p_keymap != nullptr && (wp->buffer->keymap_state & 2)
                   ? reinterpret_cast<const char *>(wp->buffer->p_keymap) : "lang";
    }
    int shown = 0;
    // The 3 stands for the two angle brackets and the terminating zero. As the test is strict, a
    // buffer of 256 bytes takes names of up to 252 bytes; a longer one is left out whole, not cut.
    if (static_cast<int>(strlen(name)) + 3 < len) {
        snprintf(reinterpret_cast<char *>(buf), static_cast<size_t>(len), "<%s>", name);
        shown = 1;
    }
    // name may point into value, so the memory can be released only after the text has been
    // formatted.
    mem_free(value);
    return shown;
}

// The global ruler column for wp's width.
static int win_ruler_column(window_rec *wp)
{
    // Keeps the ruler as far from the right edge of the window as it would be from that of the
    // screen. With 80 columns and a ruler column of 63, a window 40 wide gets 63 - 40 = 23.
    int col = static_cast<int>(opt_derived.ruler_column) - (static_cast<int>(opt_global.p_co) - wp->width);
    // The ruler gets at most half the window, so the name keeps the other half. A window 20 wide
    // would get 63 - 60 = 3 and is raised to 21 / 2 = 10.
    if (col < (wp->width + 1) / 2)
        col = (wp->width + 1) / 2;
    return col;
}

// Draws wp's status line: the name with its flags, the keymap, the ruler.
void screen_draw_status_line(window_rec *wp)
{
    // Cleared before drawing; the branch that cannot draw now sets it again, so the window stays
    // in the queue of screen_draw_pending_status.
    wp->status_dirty = 0;
    if (wp->status_height == 0) {
        // Such a window has no line of its own to draw. Marking the mode message gets the last row
        // drawn instead.
        statusline_state.mode_msg_dirty = 1;
    } else if (!screen_may_redraw_now() || popup_menu_shown()) {
        wp->status_dirty = 1;
    } else if (*opt_global.p_stl != 0 || (wp->options.p_statusline != nullptr && *wp->options.p_statusline != 0)) {
        screen_draw_status_custom(wp);
    } else {
        int attr;
        int fill = screen_status_fill(wp == current_window, &attr);
        // The 40 extra bytes hold the blank and the flags: all of them together, "
        // [Help][Preview][+][RO]", take 23 bytes, so the strcat calls below stay within the array.
        char_u text[NAME_BUFFER_SIZE + 40];
        buf_display_name(wp->buffer);
        snprintf(reinterpret_cast<char *>(text), sizeof text, "%s", name_buffer != nullptr ? reinterpret_cast<char *>(name_buffer) : "");
        int len = static_cast<int>(strlen(reinterpret_cast<char *>(text)));
        int help = wp->buffer->is_help;
        int ro = wp->buffer->p_readonly;
        int mod = buf_is_modified(wp->buffer);
        // One blank separates the name from the whole group of flags, and it is added only if at
        // least one flag follows.
        if (help || wp->options.p_previewwindow || mod || ro) {
            text[len++] = ' ';
            text[len] = 0;
        }
        if (help)
            strcat(reinterpret_cast<char *>(text), "[Help]");
        if (wp->options.p_previewwindow)
            strcat(reinterpret_cast<char *>(text), "[Preview]");
        if (mod)
            strcat(reinterpret_cast<char *>(text), "[+]");
        if (ro)
            strcat(reinterpret_cast<char *>(text), "[RO]");
        len = static_cast<int>(strlen(reinterpret_cast<char *>(text)));
        int this_ru_col = win_ruler_column(wp);
        char_u *p = text;
        // With no more than one column before the ruler, not even a cut name fits, so a lone '<'
        // stands for it. This test has to come first, because the next branch needs a length of at
        // least 1.
        if (this_ru_col <= 1) {
            p = (char_u *)"<";
            len = 1;
        } else if (len > this_ru_col - 1) {
            // Keeps the end of the text, where the file name and flags are, and overwrites its
            // first byte with '<'. For a length of 30 and a ruler column of 20, p starts at offset
            // 11 and 19 bytes remain, which leaves column 19 free before the ruler.
            p = text + len - (this_ru_col - 1);
            *p = '<';
            len = this_ru_col - 1;
        }
        int row = wp->row + wp->height;
        screen_write_text(row, wp->col, attr, p);
        screen_paint_rect(row, row + 1, len + wp->col, this_ru_col + wp->col, fill, fill, attr);
        char_u km[256];
        // The indicator is drawn over the fill and ends one cell before the ruler. "<lang>" with
        // the ruler at column 40 takes columns 33 to 38; the strict comparison keeps at least one
        // fill cell between the name and it.
        if (keymap_status_text(256, km, wp) && static_cast<int>(strlen(reinterpret_cast<char *>(km))) + 1 < this_ru_col - len)
            screen_write_text(row, this_ru_col - static_cast<int>(strlen(reinterpret_cast<char *>(km))) - 1 + wp->col, attr, km);
        screen_draw_ruler_in(1, wp);
    }
    // The cell where the status row crosses the separator column belongs to neither line, so it is
    // drawn here. It continues the status line when that runs on to the right, and otherwise looks
    // like the separator.
    if (wp->vsep_width && wp->status_height && screen_may_redraw_now()) {
        int attr;
        int c;
        if (win_status_joins_right(wp))
            c = screen_status_fill(wp == current_window, &attr);
        else
            c = screen_vsep_fill(&attr);
        screen_write_char(c, wp->row + wp->height, wp->col + wp->width, attr);
    }
}

// Draws a 'statusline', 'rulerformat' or 'tabline' format (the option
// named) and empties the option when the format gave an error. The errors
// wait for Enter once, after the option is emptied; the prompt asks for the
// whole screen, which the main loop draws again (format_failed).
static void draw_custom_or_clear(int draw_ruler, window_rec *wp, const char *option)
{
    int saved = msg_state.emsg_was_called;
    // Starts from a clean flag so that an error seen afterwards can only come from this format.
    // The earlier value is merged back at the end, so an error raised before the call is not
    // forgotten.
    msg_state.emsg_was_called = 0;
    // Holds back the prompt while the line is being drawn. The count must return to its old value
    // before the test below, which asks for Enter only when no outer caller holds prompts back as
    // well.
    ++msg_state.msg_no_enter_count;
    screen_draw_custom_line(draw_ruler, wp);
    --msg_state.msg_no_enter_count;
    if (msg_state.emsg_was_called) {
        // Emptying the option prevents the same broken format from failing again at each redraw,
        // the one after the prompt included.
        opt_clear_string_by_error(reinterpret_cast<const char_u *>(option));
        statusline_state.format_failed = 1;
        if (msgscroll_state.msg_enter_pending && msg_state.msg_no_enter_count == 0)
            msg_wait_enter(1);
    }
    msg_state.emsg_was_called = static_cast<int16_t>(msg_state.emsg_was_called | saved);
}

// A 'statusline' format; an error in it empties the option.
void screen_draw_status_custom(window_rec *wp)
{
    // The option is named here without regard to whether the global or the window's own value was
    // drawn.
    draw_custom_or_clear(0, wp, "statusline");
}

// Draws a 'statusline', 'rulerformat' or 'tabline' format.
void screen_draw_custom_line(int draw_ruler, window_rec *wp)
{
    int row, col = 0, maxwidth, attr, fill;
    const char_u *fmt;
    hl_item_rec hltab[STL_MAX_ITEMS];
    hl_item_rec tabtab[STL_MAX_ITEMS];
    char_u buf[256];
    int is_current = wp == current_window;
    // A null window stands for the tab-page line: row 0, the full screen width and the 'tabline'
    // format.
    if (wp == nullptr) {
        row = 0;
        fill = ' ';
        attr = hl_attr(HLO_TAB_LINE_FILL);
        maxwidth = static_cast<int>(opt_global.p_co);
        fmt = opt_global.p_tal;
    } else {
        row = wp->row + wp->height;
        fill = screen_status_fill(is_current, &attr);
        maxwidth = wp->width;
        if (draw_ruler) {
            fmt = opt_global.p_ruf;
            // Skips an opening group such as "%-30(" at the start of 'rulerformat', so
            // "%-30(%l,%c%)" is rendered from "%l,%c%)" on. If the digits are not followed by '(',
            // the item is an ordinary one and the format is kept from its start.
            if (*fmt == '%') {
                const char_u *q = fmt + 1;
                if (*q == '-')
                    q++;
                while (*q >= '0' && *q <= '9')
                    q++;
                if (*q == '(')
                    fmt = q + 1;
            }
            col = win_ruler_column(wp);
            maxwidth = wp->width - col;
            // Without a status line the ruler moves to the last screen row, with blanks and no
            // highlighting, and gives up one column of its width.
            if (wp->status_height == 0) {
                row = static_cast<int>(opt_global.p_lines) - 1;
                maxwidth--;
                fill = ' ';
                attr = 0;
            }
        } else {
            fmt = wp->options.p_statusline != nullptr && *wp->options.p_statusline != 0
                      ? wp->options.p_statusline : opt_global.p_stl;
        }
        // Up to here col counts from the window's left edge; from now on it is a screen column.
        col += wp->col;
    }
    if (maxwidth <= 0)
        return;
    const char *opt_name = wp == nullptr ? "tabline" : draw_ruler ? "rulerformat" : "statusline";
    // Comparing the pointers tells whether the window's own value was the one chosen above. It
    // decides which insecure mark counts, since a value set from an insecure place must be
    // evaluated in the sandbox.
    int local = wp != nullptr && !draw_ruler && fmt == wp->options.p_statusline;
    // the mark of the value drawn: the local one is that of the window
    // drawn, which need not be the current window
    int use_sandbox = local ? (wp->options.statusline_set_flags & OPT_INSECURE) != 0
                            : was_set_insecurely(reinterpret_cast<const char_u *>(opt_name), OPT_GLOBAL);
    // The depth covers just the evaluation, so code that runs from inside the format can tell that
    // a line is being drawn. It has to drop again before the early return below.
    ++screen_state.drawing_format_depth;
    int width = stl_render_format(wp == nullptr ? current_window : wp, buf, sizeof buf, fmt, use_sandbox, fill,
                                  maxwidth, hltab, tabtab);
    --screen_state.drawing_format_depth;
    // a format that failed draws nothing over its errors: the line is drawn
    // again without it (the caller empties the option)
    if (msg_state.emsg_was_called)
        return;
    size_t len = strlen(reinterpret_cast<char *>(buf));
    // Pads the text to the full width with the fill character. It also stops at 255 bytes, which
    // leaves room for the terminating zero in the 256-byte buffer.
    for (; width < maxwidth && len < sizeof buf - 1; width++)
        buf[len++] = static_cast<char_u>(fill);
    buf[len] = 0;
    int curattr = attr;
    const char_u *p = buf;
    // The entries are in text order and end with a null start. Each pass writes the piece before
    // the mark with the attribute in force so far and only then switches, so the text after the
    // last mark is left for the call behind the loop.
    for (int n = 0; hltab[n].start != nullptr; n++) {
        int l = static_cast<int>(hltab[n].start - p);
        screen_write_text_len(l, row, col, p, curattr);
        col += l;
        p = hltab[n].start;
        // The sign selects the source: 0 goes back to the base attribute, a negative number is a
        // highlight group with its sign turned, and a positive one counts user highlights from 1,
        // hence the u - 1. Windows other than the current one take the second user table if they
        // have a status line.
        int u = hltab[n].userhl;
        if (u == 0)
            curattr = attr;
        else if (u < 0)
            curattr = hl_group_attr(-u);
        else if (wp != nullptr && wp != current_window && wp->status_height != 0)
            curattr = highlight_state.hl_user_nc_attrs[u - 1];
        else
            curattr = highlight_state.hl_user_attrs[u - 1];
    }
    screen_write_text(row, col, curattr, p);
    // Records for each screen column which tab page its label belongs to. With a first mark at
    // offset 10 for tab page 2, columns 0 to 9 get 0 and the columns from 10 on get 2, up to the
    // next mark or the right edge.
    if (wp == nullptr && screen_state.screen_col_tabpage != nullptr) {
        int tabnr = 0;
        int c = 0;
        for (int n = 0; tabtab[n].start != nullptr; n++) {
            int upto = static_cast<int>(tabtab[n].start - buf);
            while (c < upto && c < opt_global.p_co)
                screen_state.screen_col_tabpage[c++] = tabnr;
            tabnr = tabtab[n].userhl;
        }
        while (c < opt_global.p_co)
            screen_state.screen_col_tabpage[c++] = tabnr;
    }
}

// Draws every marked status line, then the tab-page line when needed.
void screen_draw_pending_status(void)
{
    // The flag is cleared or set again by the drawing routine itself, so a window that cannot be
    // drawn yet is still marked after this loop.
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
        if (wp->status_dirty)
            screen_draw_status_line(wp);
    if (statusline_state.tabline_needs_redraw)
        screen_draw_tabline();
}

// The match bar of command-line completion on the last status line.
void screen_draw_match_bar(int num_matches, int match, int showtail, char_u **matches, void *xp)
{
    (void)xp;
    if (matches == nullptr || num_matches <= 0)
        return;
    // One byte more than the screen has columns, for the terminating zero. The additions to the
    // line below are bounded by cols for this reason.
    char_u *line = static_cast<char_u *>(lalloc(static_cast<uint32_t>(opt_global.p_co + 1), 0));
    if (line == nullptr)
        return;
    int cols = static_cast<int>(opt_global.p_co);
    int highlight = 1;
    // A match of -1 means that none is selected: the list is shown from its start and nothing is
    // highlighted.
    if (match == -1) {
        match = 0;
        highlight = 0;
    }
    auto shown = [&](int i) -> char_u * {
        return showtail ? compl_match_display_tail(matches[i]) : matches[i];
    };
    auto mwidth = [&](int i) -> int { return static_cast<int>(strlen(reinterpret_cast<char *>(shown(i)))); };
    // wildmenu_first_shown is kept between calls, so the bar scrolls only when the selected match
    // would fall outside it. Going back to match 0 starts again from the left end.
    if (match == 0) {
        statusline_state.wildmenu_first_shown = 0;
    } else if (match < statusline_state.wildmenu_first_shown) {
        statusline_state.wildmenu_first_shown = match;
        int len = mwidth(match) + 3;
        // The selection moved left past the visible part. It becomes the first match, and then
        // earlier ones are taken in as long as they fit, which puts it as far right as possible.
        while (statusline_state.wildmenu_first_shown > 0 && len + mwidth(statusline_state.wildmenu_first_shown - 1) + 2 < cols) {
            statusline_state.wildmenu_first_shown--;
            len += mwidth(statusline_state.wildmenu_first_shown) + 2;
        }
    } else {
        int len = 0;
        // Adds up the matches from the first shown to the selected one, each with two blanks, then
        // 2 for a leading "< " and 3 to spare. With 80 columns and matches 10 wide, starting at 0,
        // match 5 needs 72 + 3 = 75 and nothing moves; match 6 needs 87, so the bar scrolls.
        for (int i = statusline_state.wildmenu_first_shown; i <= match; i++)
            len += mwidth(i) + 2;
        if (statusline_state.wildmenu_first_shown > 0)
            len += 2;
        len += 3;
        if (len > cols) {
            statusline_state.wildmenu_first_shown = match;
            int rest = 0;
            for (int i = match; i < num_matches; i++)
                rest += mwidth(i) + 2;
            // When all matches from the selected one to the end leave room, earlier ones are taken
            // in, so the bar is not left half empty. In the example with 9 matches, the last three
            // need 36 + 2 = 38; three more bring it to 74, and a fourth would make 86, so the bar
            // starts at match 3.
            if (rest + 2 < cols) {
                int l = rest + 2;
                while (statusline_state.wildmenu_first_shown > 0 && l + mwidth(statusline_state.wildmenu_first_shown - 1) + 2 < cols) {
                    statusline_state.wildmenu_first_shown--;
                    l += mwidth(statusline_state.wildmenu_first_shown) + 2;
                }
            }
        }
    }
    int len = 0;
    int sel_start = -1, sel_len = 0;
    line[0] = 0;
    if (statusline_state.wildmenu_first_shown > 0) {
        strcpy(reinterpret_cast<char *>(line), "< ");
        len = 2;
    }
    int i;
    for (i = statusline_state.wildmenu_first_shown; i < num_matches; i++) {
        int w = mwidth(i);
        // The first match shown is taken even when it is too wide, since the bar would otherwise
        // be empty; it is cut to the columns left. For the others the loop stops, and i stays on
        // the first match left out.
        if (len + w + 2 >= cols && i != statusline_state.wildmenu_first_shown)
            break;
        if (i == match) {
            sel_start = len;
            sel_len = w;
        }
        int n = w;
        if (len + n > cols)
            n = cols - len;
        memcpy(line + len, shown(i), static_cast<size_t>(n));
        len += n;
        if (len + 2 <= cols) {
            line[len++] = ' ';
            line[len++] = ' ';
        }
    }
    // i short of the number of matches means that more follow on the right, which '>' shows if a
    // column is free.
    if (i < num_matches && len < cols)
        line[len++] = '>';
    line[len] = 0;
    // The bar goes right above the command line. The first drawing may change this row below,
    // because space has to be made for it.
    int row = msg_state.cmdline_first_row - 1;
    int attr;
    int fill = screen_status_fill(1, &attr);
    // State 0 means that no bar is up yet, so room is made once per appearance. State 2 records
    // that the bar took a row among scrolled messages, state 1 that it lies on the last window's
    // status line.
    if (statusline_state.wildmenu_state == 0) {
        if (msgscroll_state.msg_lines_scrolled > 0) {
            // With the command line on the last row the screen moves up by one row, and the extra
            // scroll is counted. Otherwise the command line moves down: a first row of 20 becomes
            // 21 and the bar takes row 20.
            if (msg_state.cmdline_first_row == opt_global.p_lines - 1) {
                screen_remove_rows(0, 0, 1, nullptr, 1, static_cast<int>(opt_global.p_lines));
                msgscroll_state.msg_lines_scrolled++;
            } else {
                msg_state.cmdline_first_row++;
                row++;
            }
            statusline_state.wildmenu_state = 2;
        } else {
            if (window_state.last_window->status_height == 0) {
                // The old values have to be stored before the options are changed, as they are
                // needed to take the borrowed status line away again. 'winminheight' is 0
                // meanwhile, so that small windows do not stand in the way of the extra row.
                statusline_state.wildmenu_saved_laststatus = static_cast<int16_t>(opt_global.p_ls);
                statusline_state.wildmenu_saved_winminheight = static_cast<int16_t>(opt_global.p_wmh);
                opt_global.p_ls = 2;
                opt_global.p_wmh = 0;
                win_update_last_status(0);
            }
            statusline_state.wildmenu_state = 1;
            // Read after the layout update, as that may have changed the height of the last
            // window.
            row = window_state.last_window->row + window_state.last_window->height;
        }
    }
    // The whole bar is written in the status attribute first; the selected match is then written
    // again over it, found by the offset noted while the line was built.
    screen_write_text(row, 0, attr, line);
    if (highlight && sel_start >= 0)
        screen_write_text_len(sel_len, row, sel_start, line + sel_start, hl_attr(HLO_WILD_MENU));
    screen_paint_rect(row, row + 1, len, cols, fill, fill, attr);
    frame_status_redraw(window_state.top_frame);
    mem_free(line);
}

// Sets the starting point that mode_msg_put and mode_msg_clear_to_end work from; call it before
// either of them.
void msg_goto_last_line(void)
{
    msg_state.msg_cursor_row = (opt_global.p_lines - 1);
    msg_state.msg_cursor_col = 0;
}

// Writes a mode-message piece at the message position.
static void mode_msg_put(const char *s, int attr)
{
    screen_write_text(msg_state.msg_cursor_row, msg_state.msg_cursor_col, attr, reinterpret_cast<const char_u *>(s));
    // The next piece joins on directly, so pieces bring their own leading blank. The position is
    // held at the screen width, so that clearing from there starts no further right than the edge.
    msg_state.msg_cursor_col = (msg_state.msg_cursor_col + static_cast<int>(strlen(s)));
    if (msg_state.msg_cursor_col > opt_global.p_co)
        msg_state.msg_cursor_col = (opt_global.p_co);
}

// Clears the screen from the message position to the end.
static void mode_msg_clear_to_end(void)
{
    screen_paint_rect(msg_state.msg_cursor_row, msg_state.msg_cursor_row + 1,
                      msg_state.msg_cursor_col, static_cast<int>(opt_global.p_co), ' ', ' ', 0);
    // When the position is on the last row this range is empty, because the start row then equals
    // the row count.
    screen_paint_rect(msg_state.msg_cursor_row + 1, static_cast<int>(opt_global.p_lines), 0, static_cast<int>(opt_global.p_co), ' ', ' ', 0);
}

// Shows the mode ("-- INSERT --" and the like) and "recording" on the last
// row; returns the column after the message.
int screen_draw_mode_msg(void)
{
    // The mode is shown for the insert bit, for a pending return to insert mode after one command,
    // or for an active Visual selection, and only with 'showmode' on and messages not silenced.
    int do_mode = opt_global.p_smd && msg_state.msg_quiet_level == 0
                  && ((typeahead_state.editor_mode & 0x10) || normal_state.insert_restart_cmd != 0 || normal_state.visual_active);
    int nwr_save = 0;
    int length = 0;
    int attr = hl_attr(HLO_MODE_MSG);
    if (do_mode || register_state.reg_recording != 0) {
        // Nothing has been drawn or saved at this point, so the request can simply be left in
        // mode_msg_dirty for a later call. 0 tells the caller that no column is taken.
        if (!screen_may_redraw_now() || (typeahead_key_available() && !typeahead_state.key_typed)
            || msg_state.msg_quiet_level != 0) {
            statusline_state.mode_msg_dirty = 1;
            return 0;
        }
        // The mode message is not something the user has to confirm, so the pending state of the
        // prompt is saved here and put back after writing.
        nwr_save = msgscroll_state.msg_enter_pending;
        screen_pause_after_error(0);
        // A command line of more than one row needs a full clear; for a single row,
        // mode_msg_clear_to_end does the job after the text is written.
        if (statusline_state.cmdline_clear_pending && msg_state.cmdline_first_row < opt_global.p_lines - 1)
            msg_clear_cmdline();
        msg_goto_last_line();
        term_hide_cursor();
        int written = 0;
        if (do_mode) {
            mode_msg_put("--", attr);
            written = 1;
            if (statusline_state.compl_mode_msg != nullptr) {
                // Counts the cells from the message row to the end of the screen, less 3 for the
                // "--" and a blank. On the last row of an 80-column screen that makes 77, and the
                // extra text is taken off before the other parts, so it has its place reserved.
                int room = (static_cast<int>(opt_global.p_lines) - msg_state.msg_cursor_row) * static_cast<int>(opt_global.p_co) - 3;
                if (statusline_state.compl_mode_msg_extra != nullptr)
                    room -= static_cast<int>(strlen(reinterpret_cast<char *>(statusline_state.compl_mode_msg_extra)));
                if (room > 0) {
                    // The leading part is optional: it is dropped if it does not fit, and only
                    // when it is written does it reduce the room for the main message.
                    if (statusline_state.compl_mode_msg_pre != nullptr
                        && static_cast<int>(strlen(reinterpret_cast<char *>(statusline_state.compl_mode_msg_pre))) <= room) {
                        mode_msg_put(reinterpret_cast<const char *>(statusline_state.compl_mode_msg_pre), attr);
                        room -= static_cast<int>(strlen(reinterpret_cast<char *>(statusline_state.compl_mode_msg_pre)));
                    }
                    if (static_cast<int>(strlen(reinterpret_cast<char *>(statusline_state.compl_mode_msg))) <= room)
                        mode_msg_put(reinterpret_cast<const char *>(statusline_state.compl_mode_msg), attr);
                    if (statusline_state.compl_mode_msg_extra != nullptr) {
                        mode_msg_put(" ", attr);
                        // The extra text has its own highlight given as an index; a value of 40 or
                        // more selects the attribute of the mode message instead.
                        mode_msg_put(reinterpret_cast<const char *>(statusline_state.compl_mode_msg_extra),
                                     statusline_state.compl_mode_msg_extra_hl < 40 ? hl_attr(statusline_state.compl_mode_msg_extra_hl) : attr);
                    }
                }
            } else {
                // The replace bits are tested before the insert bit, since a mode that carries
                // both would otherwise be announced as INSERT.
                if (typeahead_state.editor_mode & 0x80)
                    mode_msg_put(" VREPLACE", attr);
                else if (typeahead_state.editor_mode & 0x40)
                    mode_msg_put(" REPLACE", attr);
                else if (typeahead_state.editor_mode & 0x10) {
                    if (opt_global.p_ri)
                        mode_msg_put(" REVERSE", attr);
                    mode_msg_put(" INSERT", attr);
                } else if (normal_state.insert_restart_cmd == 'I')
                    mode_msg_put(" (insert)", attr);
                else if (normal_state.insert_restart_cmd == 'R')
                    mode_msg_put(" (replace)", attr);
                else if (normal_state.insert_restart_cmd == 'V')
                    mode_msg_put(" (vreplace)", attr);
                if (opt_global.p_hk)
                    mode_msg_put(" Hebrew", attr);
                if (opt_global.p_fk)
                    mode_msg_put(" \xff\x8b\xcd\x82\x95", attr);
                if (typeahead_state.editor_mode & 0x20)
                    mode_msg_put(" (lang)", attr);
                if ((typeahead_state.editor_mode & 0x10) && opt_global.p_paste)
                    mode_msg_put(" (paste)", attr);
                if (normal_state.visual_active) {
                    // 22 is the code of CTRL-V, the blockwise mode. Characterwise selection adds
                    // no word of its own.
                    const char *kind = normal_state.visual_mode_char == 'V' ? " LINE"
                                       : normal_state.visual_mode_char == 22 ? " BLOCK" : "";
                    mode_msg_put(normal_state.visual_select ? " SELECT" : " VISUAL", attr);
                    mode_msg_put(kind, attr);
                }
                mode_msg_put(" --", attr);
            }
        }
        // Left out while a completion message is up, which needs the row for itself.
        if (register_state.reg_recording != 0 && statusline_state.compl_mode_msg == nullptr) {
            mode_msg_put("recording", attr);
            written = 1;
        }
        statusline_state.mode_msg_shown = 1;
        if (written || statusline_state.cmdline_clear_pending)
            mode_msg_clear_to_end();
        // The column is read before it is set back to 0, as it is the result handed to the caller.
        length = msg_state.msg_cursor_col;
        msg_state.msg_cursor_col = 0;
        msgscroll_state.msg_enter_pending = static_cast<int16_t>(nwr_save);
    } else if (statusline_state.cmdline_clear_pending && msg_state.msg_quiet_level == 0) {
        msg_clear_cmdline();
    }
    if (normal_state.visual_active)
        showcmd_visual_size();
    // Clearing the last row wiped out a ruler that stood there. The argument 1 forces the drawing,
    // since the position itself has not changed and the ruler would otherwise be skipped.
    if (screen_may_redraw_now() && window_state.last_window != nullptr && window_state.last_window->status_height == 0)
        screen_draw_ruler(1);
    statusline_state.mode_msg_dirty = 0;
    statusline_state.cmdline_clear_pending = 0;
    return length;
}

// Removes the mode message, keeping "recording".
void mode_msg_recording(int force)
{
    // force overrules only the second test, the one for waiting keys; a blocked redraw still
    // postpones the work.
    if (!screen_may_redraw_now() || (!force && typeahead_key_available() && !typeahead_state.key_typed)) {
        statusline_state.mode_msg_dirty = 1;
        return;
    }
    msg_goto_last_line();
    if (register_state.reg_recording != 0)
        mode_msg_put("recording", hl_attr(HLO_MODE_MSG));
    mode_msg_clear_to_end();
}

// The tab-page line: a label per tab page, or the 'tabline' format.
void screen_draw_tabline(void)
{
    // Cleared before the early return too, so a line that is switched off does not stay marked.
    statusline_state.tabline_needs_redraw = 0;
    if (tabline_rows_needed() == 0 || screen_state.screen_col_tabpage == nullptr)
        return;
    // 0 means that a column belongs to no tab page. Clearing the whole map first removes the
    // entries of labels that are no longer there.
    for (int c = 0; c < opt_global.p_co; c++)
        screen_state.screen_col_tabpage[c] = 0;
    if (*opt_global.p_tal != 0) {
        draw_custom_or_clear(0, nullptr, "tabline");
    } else {
        // A terminal with fewer than 8 colours may not set the labels apart by colour, so bars are
        // drawn between them and the rest of the line is filled with '_'.
        int use_sep = !(!gui_not_active()) && termout_state.term_color_count < 8;
        int count = tabpage_count();
        // Shares the columns among the tab pages, rounded to the nearest. With 80 columns, 3 tab
        // pages get (79 + 1) / 3 = 26 each, while 20 get (79 + 10) / 20 = 4, which is raised to 6.
        // The count is a divisor, so at least one tab page has to exist.
        int width = (static_cast<int>(opt_global.p_co) - 1 + count / 2) / count;
        if (width < 6)
            width = 6;
        int col = 0;
        int tabnr = 0;
        int prev_sel = 0;
        for (tabpage_rec *tp = window_state.first_tabpage; tp != nullptr && col < opt_global.p_co - 4; tp = tp->next) {
            tabnr++;
            int scol = col;
            int is_cur = tp == window_state.current_tabpage;
            int attr = is_cur ? hl_attr(HLO_TAB_LINE_SEL) : hl_attr(HLO_TAB_LINE);
            // The bar takes the selected colour when either neighbour is the current tab page, so
            // the selected label is framed on both sides.
            if (use_sep && tabnr > 1)
                screen_write_text(0, col++, (is_cur || prev_sel) ? hl_attr(HLO_TAB_LINE_SEL) : hl_attr(HLO_TAB_LINE),
                                  (const char_u *)"|");
            prev_sel = is_cur;
            screen_write_text(0, col++, attr, (const char_u *)" ");
            // For the current tab page the live window list is used; the other tab pages supply
            // the values kept in their own records.
            window_rec *cwp = is_cur ? current_window : tp->current_window;
            window_rec *w = is_cur ? window_state.first_window : tp->first_window;
            int wincount = 0, modified = 0;
            for (; w != nullptr; w = w->next) {
                wincount++;
                if (buf_is_modified(w->buffer))
                    modified = 1;
            }
            if (modified || wincount > 1) {
                if (wincount > 1) {
                    char nb[12];
                    snprintf(nb, sizeof nb, "%d", wincount);
                    int len = static_cast<int>(strlen(nb));
                    // There is no room for the window count, so the loop ends here, before this
                    // label is entered in the column map.
                    if (col + len >= opt_global.p_co - 3)
                        break;
                    screen_write_text(0, col, hl_attr_combine(attr, hl_attr(HLO_TITLE)), reinterpret_cast<const char_u *>(nb));
                    col += len;
                }
                if (modified)
                    screen_write_text_len(2, 0, col++, (const char_u *)"+", attr);
                screen_write_text(0, col++, attr, (const char_u *)" ");
            }
            // What is left of the share after the parts already written, less 1 for the closing
            // blank. With a width of 26 and just the leading blank written, room is 0 - 1 + 26 - 1
            // = 24.
            int room = scol - col + width - 1;
            if (room > 0 && cwp != nullptr && cwp->buffer != nullptr) {
                buf_display_name(cwp->buffer);
                path_shorten_dirs(name_buffer);
                char_u *p = name_buffer;
                int len = static_cast<int>(strlen(reinterpret_cast<char *>(p)));
                // Drops bytes from the front, because the end of a path says more than its
                // beginning.
                while (len > room) {
                    p++;
                    len--;
                }
                if (len > opt_global.p_co - col - 1)
                    len = static_cast<int>(opt_global.p_co) - col - 1;
                screen_write_text_len(len, 0, col, p, attr);
                col += len;
            }
            screen_write_text(0, col++, attr, (const char_u *)" ");
            // The separator and both blanks count as part of the label, as the range starts at the
            // column where this tab page began.
            for (int c = scol; c < col && c < opt_global.p_co; c++)
                screen_state.screen_col_tabpage[c] = tabnr;
        }
        int fattr = hl_attr(HLO_TAB_LINE_FILL);
        int c = use_sep ? '_' : ' ';
        screen_paint_rect(0, 1, col, static_cast<int>(opt_global.p_co), c, c, fattr);
        // The 'X' is offered only when a second tab page exists. Its cell gets -999, which no tab
        // page can have as its number, so it can be told apart from the labels.
        if (window_state.first_tabpage->next != nullptr) {
            screen_write_text(0, static_cast<int>(opt_global.p_co) - 1, hl_attr(HLO_TAB_LINE), (const char_u *)"X");
            screen_state.screen_col_tabpage[opt_global.p_co - 1] = -999;
        }
    }
    // Cleared again so that a request raised while drawing this line does not cause another round.
    statusline_state.tabline_needs_redraw = 0;
}

// The ruler of the current window (or its custom status line).
void screen_draw_ruler(int always)
{
    if (!always && !screen_may_redraw_now())
        return;
    if (popup_menu_shown()) {
        // The popup menu may cover the row, so the window is only marked and its status line gets
        // drawn later.
        current_window->status_dirty = 1;
        return;
    }
    // A custom status line may contain the position anywhere in its text, so the whole line is
    // drawn. Without a status line the format has no place, and the plain ruler is used.
    if ((*opt_global.p_stl != 0 || (current_window->options.p_statusline != nullptr
                         && *current_window->options.p_statusline != 0))
        && current_window->status_height)
        screen_draw_status_custom(current_window);
    else
        screen_draw_ruler_in(always, current_window);
    // Bit 1 goes with 'icon' and bit 2 with 'title': when the matching option is on, the title is
    // refreshed at each ruler update, even without a pending request.
    if (statusline_state.title_needs_update || ((opt_derived.title_icon_format_flags & 0x01) && opt_global.p_icon)
        || ((opt_derived.title_icon_format_flags & 0x02) && opt_global.p_title))
        title_refresh();
}

// Draws the position ruler of wp in its status line or on the last row.
void screen_draw_ruler_in(int always, window_rec *wp)
{
    // A cursor beyond the last line can occur while the buffer is being changed; the line must not
    // be fetched then.
    if (!opt_global.p_ru || wp->buffer == nullptr || wp->cursor.lnum > wp->buffer->line_store.line_count)
        return;
    // The completion message occupies the last row, where this ruler would go.
    if (wp == window_state.last_window && wp->status_height == 0 && statusline_state.compl_mode_msg != nullptr)
        return;
    if (popup_menu_shown())
        return;
    if (*opt_global.p_ruf != 0) {
        draw_custom_or_clear(1, wp, "rulerformat");
        return;
    }
    char_u *line = ml_get(wp->buffer, wp->cursor.lnum, 0);
    // In insert mode an empty line does not count as empty, because the cursor stands at column 1,
    // where text will go. Otherwise the ruler shows column 0 for it.
    int empty_line = !(typeahead_state.editor_mode & 0x10) && *line == 0;
    colnr_t virtcol = stl_window_virtcol(wp);
    // Skips the drawing if nothing that the ruler depends on has changed since the values stored
    // at the end of this method. A value newly shown in the ruler has to be added in both places.
    if (!statusline_state.mode_msg_dirty && !always && wp->cursor.lnum == wp->ruler_last_cursor.lnum
        && wp->cursor.col == wp->ruler_last_cursor.col
        && wp->cursor.coladd == wp->ruler_last_cursor.coladd
        && wp->virtcol == wp->ruler_last_virtcol && wp->topline == wp->ruler_last_topline
        && wp->buffer->line_store.line_count == wp->ruler_last_line_count
        && wp->topfill == wp->ruler_last_topfill && empty_line == wp->ruler_last_empty_line)
        return;
    term_hide_cursor();
    int row, fill, attr, width, off;
    if (wp->status_height) {
        row = wp->row + wp->height;
        fill = screen_status_fill(wp == current_window, &attr);
        off = wp->col;
        width = wp->width;
    } else {
        row = static_cast<int>(opt_global.p_lines) - 1;
        fill = ' ';
        attr = 0;
        width = static_cast<int>(opt_global.p_co);
        off = 0;
    }
    char buffer[70];
    snprintf(buffer, sizeof buffer, "%ld,",
             static_cast<long>(ml_is_one_empty_line(wp->buffer) && empty_line
                        ? 0 : wp->cursor.lnum));
    int len = static_cast<int>(strlen(buffer));
    stl_col_text(buffer + len, static_cast<int>(sizeof buffer) - len, empty_line ? 0 : static_cast<int>(wp->cursor.col) + 1,
                 static_cast<int>(virtcol) + 1);
    // Same rule as win_ruler_column, but width is the full screen when the ruler stands on the
    // last row, so the difference is then 0.
    int this_ru_col = static_cast<int>(opt_derived.ruler_column) - (static_cast<int>(opt_global.p_co) - width);
    if (this_ru_col < 0)
        this_ru_col = 0;
    if (this_ru_col < (width + 1) / 2)
        this_ru_col = (width + 1) / 2;
    char pos[20];
    stl_position_text(wp, pos, sizeof pos);
    // The position needs its own cells (and the last row's last cell stays
    // empty); with at least one cell to spare it ends at the right edge.
    int i = static_cast<int>(strlen(buffer));
    // o counts the cells that the column text and the position need, plus the one left empty on
    // the last row.
    int o = i + static_cast<int>(strlen(pos));
    if (wp->status_height == 0)
        o++;
    if (this_ru_col + o < width) {
        // With a ruler column of 63 on the last row of 80, "12,5" and "Top" give o = 4 + 3 + 1 =
        // 8. Nine fill characters raise it to 17, so the text covers columns 63 to 78. Padding
        // ends 10 bytes before the end of the buffer to keep space for the position.
        while (this_ru_col + o < width && i < static_cast<int>(sizeof buffer) - 10) {
            buffer[i++] = static_cast<char>(fill);
            o++;
        }
        snprintf(buffer + i, sizeof buffer - static_cast<size_t>(i), "%s", pos);
    }
    int maxlen = width - this_ru_col;
    if (wp->status_height == 0)
        maxlen--;
    if (maxlen < 0)
        maxlen = 0;
    // Cuts the text at the right edge of the window, or one cell before it on the last row, as
    // that would run into whatever lies beside it.
    if (static_cast<int>(strlen(buffer)) > maxlen)
        buffer[maxlen] = 0;
    screen_write_text(row, this_ru_col + off, attr, reinterpret_cast<const char_u *>(buffer));
    // The fill may touch the last row, so the mark of the mode message is saved and put back, and
    // drawing the ruler does not change what is pending.
    int saved_dirty = statusline_state.mode_msg_dirty;
    screen_paint_rect(row, row + 1, this_ru_col + off + static_cast<int>(strlen(buffer)), off + width, fill, fill,
                      attr);
    statusline_state.mode_msg_dirty = static_cast<int16_t>(saved_dirty);
    wp->ruler_last_cursor = wp->cursor;
    wp->ruler_last_virtcol = wp->virtcol;
    wp->ruler_last_topline = wp->topline;
    wp->ruler_last_line_count = wp->buffer->line_store.line_count;
    wp->ruler_last_topfill = wp->topfill;
    wp->ruler_last_empty_line = (int8_t)empty_line;
}

// Shows one number when both agree and a pair otherwise: 5 and 5 give "5", 2 and 9 after a leading
// Tab give "2-9", and an empty line gives "0-1". Output is cut to len bytes.
void stl_col_text(char *buf, int len, int col, int vcol)
{
    if (col == vcol)
        snprintf(buf, static_cast<size_t>(len), "%d", col);
    else
        snprintf(buf, static_cast<size_t>(len), "%d-%d", col, vcol);
}

// "All", "Top", "Bot" or the percentage of the window's position.
void stl_position_text(window_rec *wp, char *buf, int len)
{
    linenr_t above = wp->topline - 1;
    // bottom_line is the first line below the window, hence the + 1. With 100 lines, topline 41
    // and bottom_line 61, 40 lines are hidden on either side, which gives 50%.
    linenr_t below = wp->buffer->line_store.line_count - wp->bottom_line + 1;
    if (below <= 0)
        snprintf(buf, static_cast<size_t>(len), "%s", above == 0 ? "All" : "Bot");
    else if (above <= 0)
        snprintf(buf, static_cast<size_t>(len), "Top");
    else
        snprintf(buf, static_cast<size_t>(len), "%2d%%",
                 above > 1000000L ? static_cast<int>(above / ((above + below) / 100L))
                                  : static_cast<int>(above * 100L / (above + below)));
}

// Appends " (file N of M)" (or "(N) of M" when the window is not on the file
// at its index) to buf; 1 when it did. Nothing for a list of one entry or
// when a size is given and fewer than 36 bytes would be left.
int stl_arg_index_text(int with_file, int size, char *buf, window_rec *wp)
{
    const arglist_rec *al = current_window->arg_list != nullptr ? current_window->arg_list : &arglist_global;
    int count = al->entries.count;
    if (count <= 1)
        return 0;
    size_t len = strlen(buf);
    if (size != 0 && size <= static_cast<int>(len) + 35)
        return 0;
    // A size of 0 means that the caller vouches for the space: at least 36 bytes must be free
    // after the text.
    size_t room = size != 0 ? static_cast<size_t>(size) - len : 36;
    // The stored index counts from 0 and is shown from 1, so index 1 of 5 reads "(file 2 of 5)",
    // or "(file (2) of 5)" if it is marked invalid.
    snprintf(buf + len, room, wp->arg_index_invalid ? " (%s(%d) of %d)" : " (%s%d of %d)",
             with_file ? "file " : "", wp->arg_index + 1, count);
    return 1;
}

// Shows the file-information message (CTRL-G, ":file"): the name, its flags,
// the line count and the cursor's place. level 1 shows the full name, 2
// also the buffer number; no_truncate scrolls instead of cutting it.
void buf_file_info_message(int level, int home_help, int no_truncate)
{
    constexpr int size = 1025;
    char *text = static_cast<char *>(lalloc(size, 1));
    if (text == nullptr)
        return;
    buffer_rec *buf = current_buffer;
    text[0] = '\0';
    if (level > 1)
        snprintf(text, size, "buf %d: ", buf->number);
    int len = static_cast<int>(strlen(text));
    // Opens the quotation around the name; the closing mark is the first character of the flags
    // text further down.
    text[len++] = '"';
    text[len] = '\0';
    const char_u *special = buf_special_name(buf);
    if (special != nullptr) {
        snprintf(text + len, static_cast<size_t>(size - len), "%s", reinterpret_cast<const char *>(special));
    } else {
        // Only level 0 prefers the name as displayed, and even then the full name serves when
        // there is none.
        const char_u *name = level == 0 && buf->display_name != nullptr ? buf->display_name : buf->full_name;
        // Without home_help no buffer is passed, so the path gets no special treatment as a help
        // file.
        path_home_to_tilde(size - len, 1, reinterpret_cast<char_u *>(text + len), name, home_help ? buf : nullptr);
    }
    len = static_cast<int>(strlen(text));

    int not_written = buf_type_not_written(buf);
    // Flags about the state of the file are dropped for buffers that are not meant to be written,
    // since they have no file to compare with.
    int not_edited = (buf->flags & BF_NOTEDITED) && !not_written;
    int new_file = (buf->flags & BF_NEW) && !not_written;
    int read_errors = (buf->flags & BF_READERR) != 0;
    int modified = buf_is_modified(buf);
    // The pieces bring their own blanks, so there is one on each side of the flags: a read-only
    // file gives "a.c" [readonly] and a blank, and a file with no flags just one blank after the
    // name.
    snprintf(text + len, static_cast<size_t>(size - len), "\"%s%s%s%s%s%s",
             modified ? (opt_shortmess_has('m') ? " [+]" : " [Modified]") : " ",
             not_edited ? "[Not edited]" : "", new_file ? "[New file]" : "",
             read_errors ? "[Read errors]" : "",
             buf->p_readonly ? (opt_shortmess_has('r') ? "[RO]" : "[readonly]") : "",
             modified || not_edited || new_file || read_errors || buf->p_readonly ? " " : "");
    len = static_cast<int>(strlen(text));

    linenr_t lnum = current_window->cursor.lnum;
    linenr_t lines = buf->line_store.line_count;
    // an unloaded buffer (an autocommand unloaded it under the window) has
    // no lines at all
    int percent = lines <= 0           ? 0
                  : lnum <= 1000000    ? static_cast<int>(lnum * 100 / lines)
                  : lines >= 100       ? static_cast<int>(lnum / (lines / 100))
                                       : 100;
    if (buf->line_store.flags & ML_EMPTY) {
        snprintf(text + len, static_cast<size_t>(size - len), "%s", "--No lines in buffer--");
    } else if (opt_global.p_ru) {
        if (lines == 1)
            snprintf(text + len, static_cast<size_t>(size - len), "1 line --%d%%--", percent);
        else
            snprintf(text + len, static_cast<size_t>(size - len), "%ld lines --%d%%--",
                     static_cast<long>(lines), percent);
    } else {
        snprintf(text + len, static_cast<size_t>(size - len), "line %ld of %ld --%d%%-- col ",
                 static_cast<long>(lnum), static_cast<long>(lines), percent);
        // snprintf says how long the text would be: a long name cut it
        len = static_cast<int>(strlen(text));
        // the cursor's column as the ruler shows it: a Tab's last cell
        stl_col_text(text + len, size - len, static_cast<int>(current_window->cursor.col) + 1,
                     static_cast<int>(stl_window_virtcol(current_window)) + 1);
    }
    // Appended last, and only if enough of the buffer is left, so a very long name costs the
    // argument position rather than overrunning the text.
    stl_arg_index_text(!opt_shortmess_has('f'), size, text, current_window);

    char_u *msg = reinterpret_cast<char_u *>(text);
    if (no_truncate) {
        // The flag is raised for this one message and then put back to the caller's value, not
        // simply to 0.
        int16_t saved = msg_state.msg_keep_scroll;
        msg_state.msg_keep_scroll = 1;
        msg_show(msg);
        msg_state.msg_keep_scroll = saved;
    } else {
        char_u *shown = msg_show_truncated(0, 0, msg);
        // The message is kept when insert mode is about to resume or when the screen has scrolled
        // with no prompt pending, cases in which the next redraw could wipe it out before it is
        // read.
        if (normal_state.insert_restart_cmd != 0 || (msgscroll_state.msg_lines_scrolled && !msgscroll_state.msg_enter_pending))
            msg_keep_set(0, shown);
    }
    mem_free(text);
}
