// The command-line editor's behaviour that depends on the screen: removing
// the wild menu, walking menus and directories with the cursor keys while
// it is shown, and incremental search.
#include <cstring>

#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/keycodes.h"
#include "display/redraw.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "pattern/search.h"
#include "storage/linestore.h"

// Takes the wild menu off the screen, previews search matches while a pattern is typed, and
// rewrites the text before the cursor to move between directory or menu levels. The preview runs
// from incsearch_begin, which saves the cursor and view in an incsearch_rec, through
// incsearch_after_key, to incsearch_end, which puts them back. These steps work on current_window,
// so it must be the same window throughout. The wild menu key functions give back the key
// unchanged when it is not theirs, or p_wc so that completion starts again at the new level.
void cmdline_wildmenu_remove(void)
{
    int16_t typed = typeahead_state.key_typed;
    if (statusline_state.wildmenu_state == 2) {
        --msg_state.cmdline_first_row;
        cmdline_redraw();
    } else if (statusline_state.wildmenu_saved_laststatus != -1) {
        // A saved value of -1 means the options were left alone. Both must be back before
        // win_update_last_status lays out the status line, and the -1 set below keeps a later call
        // from restoring them twice.
        opt_global.p_ls = statusline_state.wildmenu_saved_laststatus;
        opt_global.p_wmh = statusline_state.wildmenu_saved_winminheight;
        win_update_last_status(0);
        cmdline_state_rec saved;
        cmdline_state_save(&saved);
        screen_draw_pending(REDRAW_LINES);
        cmdline_state_restore(&saved);
        cmdline_redraw();
        statusline_state.wildmenu_saved_laststatus = -1;
    } else {
        screen_request_status_all();
        screen_draw_pending_status();
    }
    typeahead_state.key_typed = typed;
    statusline_state.wildmenu_state = 0;
}

// ---- Incremental search ----

static int incsearch_applies(void)
{
    return opt_global.p_is && !msg_state.cmdline_silent
           && (cmdline_state.first_char == '/' || cmdline_state.first_char == '?');
}

void incsearch_begin(incsearch_rec *is)
{
    window_rec *wp = current_window;
    is->done = 0;
    is->deferred = 0;
    is->last_text = nullptr;
    is->saved_cursor = wp->cursor;
    is->saved_wanted_col = wp->wanted_col;
    is->saved_leftcol = wp->leftcol;
    is->saved_topline = wp->topline;
    is->saved_topfill = wp->topfill;
    is->saved_botline = wp->bottom_line;
}

// Puts the saved top of the view back (the cursor was moved by the caller).
static void restore_view(incsearch_rec *is)
{
    window_rec *wp = current_window;
    wp->leftcol = is->saved_leftcol;
    wp->topline = is->saved_topline;
    wp->topfill = is->saved_topfill;
    wp->bottom_line = is->saved_botline;
    // The cursor position was worked out for the other top line, so it is marked stale before it
    // is asked for again.
    view_mark_cursor_stale();
    view_ensure_cursor_pos();
}

// One incremental-search step: the view shows the next match of the
// pattern typed so far, or where it was when there is none.
static void incsearch_search(incsearch_rec *is, int32_t count)
{
    window_rec *wp = current_window;
    cmdline_state_rec *st = &cmdline_state;
    is->deferred = 0;
    // Each step starts from where the cursor was at incsearch_begin, not from the last match, so
    // adding or removing a character gives the same result as typing the pattern afresh.
    wp->cursor = is->saved_cursor;
    int found = 0;
    if (st->length > 0) {
        term_hide_cursor();
        term_flush_output();
        // A half-typed pattern such as "\(" is an error that must not be shown at each key. This
        // is a counter, so the decrement below has to be reached on every path.
        ++msg_state.emsg_suppress_count;
        char_u *pat = str_dup(st->text);
        if (pat != nullptr)
            found = search_slash_command(st->first_char, SRCH_KEEP | SRCH_OPT | SRCH_NO_OFFSET | SRCH_PEEK,
                                         count, pat, nullptr);
        mem_free(pat);
        --msg_state.emsg_suppress_count;
        // An interrupt ends only this search: the flag is cleared so that the command line itself
        // goes on.
        if (interrupt_flag) {
            interrupt_flag = 0;
            found = 0;
        } else if (typeahead_key_available()) {
            // A waiting key may have cut the search short, so the same text is searched again at
            // the next call.
            is->deferred = 1;
        }
    }
    cmdline_global_state.incsearch_shown = static_cast<int16_t>(found != 0);
    cmdline_global_state.incsearch_match_lines = search_state.search_match_lines;
    cmdline_global_state.incsearch_match_endcol = search_state.search_match_end_col;
    pos_rec start = wp->cursor;
    restore_view(is);
    pos_rec end = start;
    if (found) {
        buffer_rec *buf = wp->buffer;
        end.lnum = start.lnum + search_state.search_match_lines;
        end.col = search_state.search_match_end_col;
        end.coladd = 0;
        if (end.lnum > buf->line_store.line_count) {
            end.lnum = buf->line_store.line_count;
            end.col = static_cast<colnr_t>(std::strlen(reinterpret_cast<char *>(ml_get(buf, end.lnum, 0))));
        }
        // The cursor visits the end of the match so that the view is adjusted for it too, then
        // returns to the start for the drawing.
        wp->cursor = end;
        view_mark_cursor_stale();
        view_ensure_cursor_pos();
        wp->cursor = start;
    }
    cmdline_state_rec saved;
    cmdline_state_save(&saved);
    screen_request_redraw(REDRAW_SCROLL);
    screen_draw_pending(REDRAW_SCROLL);
    cmdline_state_restore(&saved);
    if (found)
        wp->cursor = end;   // CTRL-R CTRL-W takes the word after the match
    cmdline_redraw();
    // Set also when nothing matched, since the view was touched and incsearch_end has to put it
    // back.
    is->done = 1;
}

void incsearch_after_key(incsearch_rec *is, int32_t count)
{
    if (!incsearch_applies())
        return;
    cmdline_state_rec *st = &cmdline_state;
    cmdline_close_gap(st);
    // Without a noted text, an empty line is no change. Once "ab" was noted, deleting it all is
    // one, and the step with length 0 brings the old view back.
    int changed = is->last_text == nullptr
                      ? st->length > 0
                      : std::strcmp(reinterpret_cast<char *>(is->last_text), reinterpret_cast<char *>(st->text)) != 0;
    if (!changed && !is->deferred)
        return;
    if (changed) {
        mem_free(is->last_text);
        is->last_text = str_dup(st->text);
    }
    if (typeahead_key_available()) {
        // last_text already holds the new text, so without this mark the next call would see no
        // change and never search for it.
        is->deferred = 1;
        return;
    }
    incsearch_search(is, count);
}

// Gives -1 when incremental search does not apply, 0 when there is nothing to add, else the byte
// after the match, where incsearch_search left the cursor. At the end of the line that byte is
// NUL, which also reads as 0.
int incsearch_ctrl_l(incsearch_rec *is)
{
    if (!incsearch_applies())
        return -1;
    window_rec *wp = current_window;
    if (!is->done || (wp->cursor.lnum == is->saved_cursor.lnum && wp->cursor.col == is->saved_cursor.col))
        return 0;
    char_u *line = ml_get(wp->buffer, wp->cursor.lnum, 0);
    return line != nullptr ? line[wp->cursor.col] : 0;
}

void incsearch_end(incsearch_rec *is)
{
    mem_free(is->last_text);
    is->last_text = nullptr;
    // Without a step done the window was not changed, so only the noted text had to be freed.
    if (!is->done)
        return;
    window_rec *wp = current_window;
    wp->cursor = is->saved_cursor;
    wp->wanted_col = is->saved_wanted_col;
    cmdline_global_state.incsearch_shown = 0;
    restore_view(is);
    screen_request_redraw(REDRAW_SCROLL);
    is->done = 0;
}

// ---- Walking directories in the wild menu ----

// A byte that may follow a separator that counts when going up.
static int is_wild_special(int c) { return c != '\0' && std::strchr(" *?[{`$%#", c) != nullptr; }

int cmdline_wildmenu_dir_key(int c, expand_rec *xp)
{
    if (!opt_global.p_wmnu || (c != K_UP && c != K_DOWN) || (xp->kind != XKIND_FILE && xp->kind != XKIND_SHELLCMD))
        return c;
    cmdline_state_rec *st = &cmdline_state;
    char_u *text = st->text;
    int cursor = st->cursor;
    int start = static_cast<int>(xp->pattern - text);
    if (start < 0 || start > cursor)
        return c;
    static const char up[] = "/../";      // a level up
    static const char short_up[] = "../";
    if (c == K_DOWN) {
        // Into the directory the completed text names.
        if (cursor > 0 && text[cursor - 1] == '/'
            && !(cursor >= 3 && text[cursor - 2] == '.' && text[cursor - 3] == '.'))
            return static_cast<int>(opt_global.p_wc);
        // One level less of going up.
        if (std::strncmp(reinterpret_cast<char *>(text + start), short_up, 3) == 0) {
            // With the pattern "../../foo" the scan back stops at the second "/". The ".." before
            // it is a whole path part, so the cut leaves "../".
            int i = cursor - 1;
            while (i > start && !path_is_separator(text[i]))
                --i;
            if (i > start && i - 2 >= start && text[i - 1] == '.' && text[i - 2] == '.'
                && (i - 2 == start || path_is_separator(text[i - 3]))) {
                cmdline_delete_to(i - 2);
                return static_cast<int>(opt_global.p_wc);
            }
        }
        return c;
    }
    // <Up>: to the parent of the directory listed.
    int found = 0;
    int stop = -1;
    // Starting at cursor - 2 leaves out the separator that ends the text. "a/b/c/" finds the one
    // before "c", then the one before "b", and start moves to "b", so that "a/" remains.
    for (int i = cursor - 2; i > start; --i) {
        if (path_is_separator(text[i]) && !is_wild_special(text[i + 1])) {
            if (++found == 2) {
                stop = i;
                start = i + 1;
                break;
            }
        }
    }
    int cut;
    if (found == 0) {
        cut = start;
    } else {
        // Leading "../" parts cannot be shortened to go up, so the cut falls after them and
        // another is added: "../foo/" becomes "../../". A cut of 0 means ordinary names, where
        // deleting back to start is enough.
        int at = stop >= 0 ? stop : start;
        if (std::strncmp(reinterpret_cast<char *>(text + at), up, 4) == 0)
            cut = at + 4;
        else if (stop < 0 && std::strncmp(reinterpret_cast<char *>(text + at), short_up, 3) == 0)
            cut = at + 3;
        else
            cut = 0;
    }
    if (cut > 0) {
        cmdline_delete_to(cut);
        cmdline_put_text(reinterpret_cast<const char_u *>(short_up), 3, 0);
    } else if (cursor > start) {
        cmdline_delete_to(start);
    }
    return static_cast<int>(opt_global.p_wc);
}

// ---- Walking menus in the wild menu ----

// TRUE when the byte at i of text is c and no backslash escapes it.
static int unescaped_at(const char_u *text, int i, int c)
{
    return i >= 0 && text[i] == c && (i == 0 || text[i - 1] != '\\');
}

// Enter on a name that ends in an unescaped "." becomes K_DOWN, which cmdline_wildmenu_menu_key
// turns into p_wc to open that submenu.
int cmdline_wildmenu_menu_enter(int c, const expand_rec *xp)
{
    if (!opt_global.p_wmnu || xp->kind != XKIND_MENUNAMES || (c != KEY_CR && c != KEY_NL && c != K_KENTER))
        return c;
    const cmdline_state_rec *st = &cmdline_state;
    return unescaped_at(st->text, st->cursor - 1, '.') ? K_DOWN : c;
}

int cmdline_wildmenu_menu_key(int c, expand_rec *xp)
{
    if (!opt_global.p_wmnu || (c != K_UP && c != K_DOWN) || xp->kind != XKIND_MENUNAMES)
        return c;
    cmdline_state_rec *st = &cmdline_state;
    char_u *text = st->text;
    if (c == K_DOWN)
        return unescaped_at(text, st->cursor - 1, '.') ? static_cast<int>(opt_global.p_wc) : c;
    // <Up>: back to the menu above the one whose items are shown, cut
    // after the "." that ends its parent's path, or after the command
    int start = static_cast<int>(xp->pattern - text);
    if (start < 0 || start > st->cursor)
        return c;
    int cut = -1, dots = 0;
    // When the pattern starts after "emenu File.Recent.", the second "." going back is the one
    // after "File", which leaves "emenu File.". After "emenu File." the space is met first and
    // "emenu " is left. Escaped dots and spaces belong to a name and are passed over.
    for (int i = start - 1; i >= 1 && cut < 0; --i) {
        if (unescaped_at(text, i, ' ') || (unescaped_at(text, i, '.') && ++dots == 2))
            cut = i + 1;
    }
    if (cut < 0)
        return c;
    cmdline_delete_to(cut);
    // The cut is never after the start of the pattern, so what xp describes is no longer in the
    // text and its kind is dropped.
    xp->kind = XKIND_NOTHING;
    return static_cast<int>(opt_global.p_wc);
}
