// Editing a file in the current window ("edit", the start-up's argument
// files and every jump to another file), and the abandon checks that
// write, ask about or refuse to leave a changed buffer.
#include "storage/bufedit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/charclass.h"
#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/window.h"
#include "platform/gui.h"
#include "platform/os_entry.h"
#include "editing/cursorcol.h"
#include "editing/digraph.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd.h"
#include "storage/autocmd.h"
#include "storage/modeline.h"
#include "display/statusline.h"
#include "storage/buffer.h"
#include "storage/fileformat.h"
#include "storage/filestatus.h"
#include "storage/filewrite.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/swapname.h"
#include "script/eval.h"
#include "script/funcs.h"
#include "syntax/synengine.h"
#include "excmd/arglist.h"
#include "excmd/tags.h"

buffer_rec *au_entering_buffer = nullptr;
int16_t keep_help_flag = 0;

// The first letters of 'buftype' ("nofile", "nowrite", "acwrite",
// "quickfix", "help") are all that the tests below look at.
static const char *buftype_of(const buffer_rec *buf)
{
    return buf->p_buftype != nullptr ? reinterpret_cast<const char *>(buf->p_buftype) : "";
}

int buf_type_is_quickfix(const buffer_rec *buf) { return buftype_of(buf)[0] == 'q'; }

int buf_type_is_nofile(const buffer_rec *buf)
{
    const char *bt = buftype_of(buf);
    return (bt[0] == 'n' && bt[1] != '\0' && bt[2] == 'f') || bt[0] == 'a';
}

int buf_type_not_written(const buffer_rec *buf) { return buftype_of(buf)[0] == 'n'; }

int buf_type_refuses_write(const buffer_rec *buf)
{
    if (!buf_type_not_written(buf))
        return 0;
    emsg_show("E382: Cannot write, 'buftype' option is set");
    return 1;
}

// "hide" in 'bufhidden' hides, "unload", "delete" and "wipe" never do; an
// empty value leaves it to 'hidden' and the ":hide" modifier.
int buf_should_hide(buffer_rec *buf)
{
    const char *bh = buf->p_bufhidden != nullptr ? (const char *)buf->p_bufhidden : "";
    if (bh[0] == 'h')
        return 1;
    if (bh[0] != '\0')
        return 0;
    return opt_global.p_hid || cmdmod.hide;
}

// Cursor to the first non-blank of its line; on a line of only blanks to
// its last character (a cursor past the end would leave "x" nothing).
static void cursor_to_first_nonblank(void)
{
    if (current_window != nullptr && current_buffer != nullptr)
        cursor_line_begin(1 | 4);
}

static void cursor_clamp(window_rec *win)
{
    linenr_t count = win->buffer != nullptr ? win->buffer->line_store.line_count : 1;
    if (win->cursor.lnum > count)
        win->cursor.lnum = count;
    if (win->cursor.lnum < 1)
        win->cursor.lnum = 1;
}

int buf_require_file_name(void)
{
    if (current_buffer->full_name == nullptr) {
        emsg_show((const char_u *)"E32: No file name");
        return 0;
    }
    return 1;
}

int buf_write_whole(int force, buffer_rec *buf)
{
    buffer_rec *save = current_buffer;
    int r = file_write_lines(1, buf->line_store.line_count, 0, 0, 1, force, nullptr,
                             buf->full_name, buf->display_name, buf);
    if (current_buffer != save) {
        msg_show_source_context(0);
        msg_show_attr(0, (const char_u *)"Warning: Entered other buffer unexpectedly (check autocommands)");
    }
    return r;
}

int buf_write_if_autowrite(int force, buffer_rec *buf)
{
    if (!(opt_global.p_aw || opt_global.p_awa) || !opt_global.p_write || buf_type_not_written(buf))
        return 0;
    if ((force || !buf->p_readonly) && buf->full_name != nullptr)
        return buf_write_whole(force, buf) == OK;
    return 0;
}

void buf_write_all_if_autowrite(void)
{
    if (!(opt_global.p_aw || opt_global.p_awa) || !opt_global.p_write)
        return;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr;) {
        if (buf->modified && !buf->p_readonly && buf->full_name != nullptr) {
            buf_write_whole(0, buf);
            if (!buf_exists(buf)) {
                buf = buffer_state.buffer_list_head;
                continue;
            }
        }
        buf = buf->next;
    }
}

void buf_browse_save_name(buffer_rec *buf)
{
    (void)buf;  // the file browser belongs to the dialog code
}

void buf_ask_save_changes(int several, buffer_rec *buf)
{
    char msg[IO_BUFFER_SIZE];
    snprintf(msg, sizeof msg, "Save changes to \"%s\"?",
             buf->display_name != nullptr ? (const char *)buf->display_name : "Untitled");
    // Only a part of a file whose load was interrupted is here: writing
    // it back stays possible, but is not the default.
    int dflt = (buf->flags & BF_READ_INTERRUPTED) ? 2 : 1;
    int answer = several ? dialog_yes_no_all(4, dflt, (const char_u *)msg, nullptr)
                         : dialog_yes_no_cancel(4, dflt, (const char_u *)msg, nullptr);
    switch (answer) {
    case 2:  // Yes
        if (buf->display_name == nullptr)
            buf_browse_save_name(buf);
        if (buf->full_name != nullptr)
            buf_write_whole(0, buf);
        break;
    case 3:  // No
        buf->modified = 0;
        break;
    case 5:  // Save All
        for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr;) {
            if (b->modified && b->full_name != nullptr && !b->p_readonly) {
                buf_write_whole(0, b);
                if (!buf_exists(b)) {
                    b = buffer_state.buffer_list_head;
                    continue;
                }
            }
            b = b->next;
        }
        break;
    case 6:  // Discard All
        for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
            b->modified = 0;
        break;
    default:
        break;
    }
}

int buf_refuse_abandon_changed(int check_autowrite, int multi_win, int force, int all,
                               buffer_rec *buf)
{
    if (force || !buf_is_modified(buf) || (!multi_win && buf->window_count > 1)
        || (check_autowrite && buf_write_if_autowrite(force, buf)))
        return 0;
    if (!(opt_global.p_cf || cmdmod.confirm) || !opt_global.p_write) {
        emsg_show((const char_u *)"E37: No write since last change (add ! to override)");
        return 1;
    }
    int count = 0;
    if (all)
        for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
            if (buf_is_modified(b) && (b->full_name != nullptr || cmdmod.browse))
                count++;
    if (!buf_exists(buf))
        return 0;
    buf_ask_save_changes(count > 1, buf);
    return buf_exists(buf) ? buf_is_modified(buf) : 0;
}

int buf_may_abandon(int force, buffer_rec *buf)
{
    return buf_should_hide(buf) || !buf_is_modified(buf) || buf->window_count > 1
           || buf_write_if_autowrite(force, buf) || force;
}

// E162 for buf. The error is the reason the editor did not quit: once
// shown it waits for Enter, even where the prompt is otherwise held back,
// before the buffer is made current and its file message replaces it.
static void unsaved_error(buffer_rec *buf)
{
    if (typeahead_state.key_fetch_busy > 0) {
        msg_state.msg_cursor_row = msg_state.cmdline_first_row;
        msg_state.msg_cursor_col = 0;
        msg_state.msg_line_has_text = 0;
    }
    int16_t on_screen = msg_state.emsg_on_screen;
    msg_state.emsg_on_screen = 0;
    if (emsg_show_str((const char_u *)"E162: No write since last change for buffer \"%s\"",
                      buf->display_name != nullptr ? buf->display_name : (const char_u *)"[No Name]")
        && msg_state.emsg_on_screen) {
        int16_t held = msg_state.msg_no_enter_count;
        msg_state.msg_no_enter_count = 0;
        msg_wait_enter(0);
        msg_state.msg_no_enter_count = held;
    } else if (!msg_state.emsg_on_screen) {
        msg_state.emsg_on_screen = on_screen;   // nothing shown: as before
    }
}

int buf_find_unsaved_any(int hidden_only)
{
    // A buffer whose file never got loaded and that holds no text has
    // nothing to save: writing it would only empty the file.
    for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
        if (b->modified && (b->flags & BF_NEVERLOADED) && (b->line_store.flags & ML_EMPTY))
            b->modified = 0;
    buffer_rec *buf;
    for (;;) {
        buf = nullptr;
        if (hidden_only || !buf_is_modified(current_buffer)) {
            for (buffer_rec *b = buffer_state.buffer_list_head; b != nullptr; b = b->next)
                if (buf_is_modified(b) && (!hidden_only || b->window_count == 0)) {
                    buf = b;
                    break;
                }
        } else {
            buf = current_buffer;
        }
        if (buf == nullptr)
            return 0;
        // Without a dialog the refusal is E162 below, the one message.
        if (!(opt_global.p_cf || cmdmod.confirm)) {
            if (opt_global.p_awa && buf_write_if_autowrite(0, buf) && buf_exists(buf) && !buf_is_modified(buf))
                continue;
            break;
        }
        if (buf_refuse_abandon_changed(opt_global.p_awa, 1, 0, 1, buf) && buf_exists(buf))
            break;
        if (!buf_exists(buf) || !buf_is_modified(buf))
            continue;
        break;
    }
    main_state.exiting_now = 0;
    if (!opt_global.p_cf && !cmdmod.confirm)
        unsaved_error(buf);
    if (buf != current_buffer) {
        window_rec *win = window_state.first_window;
        while (win != nullptr && win->buffer != buf)
            win = win->next;
        if (win != nullptr) {
            current_window = win;
            current_buffer = buf;
        } else if (buf_exists(buf)) {
            buf_set_current(buf, DOBUF_GOTO);
        }
    }
    return 1;
}

// The local options every help buffer and its window have, whatever the
// user set: its own 'buftype' and keyword characters (so that "|" and "*"
// end a tag name), tabs of eight, and none of the window's display
// options that would move or hide text.
static void help_set_local_options(void)
{
    static const char help_keyword[] = "!-~,^*,^|,^\",192-255";
    auto u = [](const char *s) { return reinterpret_cast<const char_u *>(s); };
    opt_set_value_by_name(0, OPT_LOCAL, u("help"), u("buftype"));
    const char_u *isk = current_buffer->p_iskeyword;
    if (isk == nullptr || std::strcmp(reinterpret_cast<const char *>(isk), help_keyword) != 0)
        opt_set_value_by_name(0, OPT_LOCAL, u(help_keyword), u("iskeyword"));
    opt_set_value_by_name(8, OPT_LOCAL, nullptr, u("tabstop"));
    static const char *const window_off[] = {"list", "number", "scrollbind", "rightleft",
                                             "foldenable", "diff", "spell"};
    for (const char *name : window_off)
        opt_set_value_by_name(0, OPT_LOCAL, nullptr, u(name));
}

// The state of one edit shared between its steps.
struct buf_edit_call_rec {
    window_rec *win;          // the window the edit happens in
    int fnum;                 // the buffer number given, or 0
    const char_u *short_name, *full;
    excmd_arg_rec *eap;
    linenr_t lnum;            // the line to put the cursor on
    int flags;                // ECMD_ flags
    int other_file;           // another buffer than the current one
    int oldbuf;               // the buffer is loaded already
    int auto_buf;             // autocommands put the buffer in the window
    char_u *free_full;        // the full path made here, freed at the end
    char_u *browsed;          // the name the file dialog gave, freed at the end
    buffer_rec *buf;          // the buffer edited
    int auto_moved;           // the load's autocommands moved the cursor line
    pos_rec auto_cursor;      // where they left the cursor
    int topline_set;          // they changed the top line
};

// What a step returns when the edit goes on (else the edit's result).
enum { EDIT_GO_ON = -1 };

// The full name of the file, and whether it is another file than the
// current buffer's.
static int edit_resolve_name(buf_edit_call_rec *st)
{
    if (st->fnum != 0) {
        st->other_file = 1;
        return EDIT_GO_ON;
    }
    // ":browse": the file dialog picks the name; with a file explorer
    // outside the GUI the explorer shows the directory instead
    const char_u *given = st->short_name != nullptr ? st->short_name : st->full;
    if (given != nullptr && cmdmod.browse) {
        if (gui_state.in_use || !au_group_exists(reinterpret_cast<const char_u *>("FileExplorer"))) {
            st->browsed = dialog_browse_file(0, current_buffer, nullptr, nullptr, nullptr, given,
                                             reinterpret_cast<const char_u *>("Edit File"));
            if (st->browsed == nullptr)
                return FAIL;
            st->short_name = st->full = st->browsed;
        } else if (!os_is_directory(given)) {
            st->short_name = st->full = reinterpret_cast<const char_u *>(".");
        }
    }
    // A name given only once serves as both.
    if (st->full == nullptr)
        st->full = st->short_name;
    if ((st->flags & ECMD_ADDBUF) && (st->full == nullptr || *st->full == 0))
        return FAIL;
    if (st->short_name == nullptr)
        st->short_name = st->full;
    if ((st->full != nullptr && *st->full != 0)
        || (st->full != nullptr && current_buffer->full_name != nullptr)) {
        if (*st->full == 0) {
            st->full = current_buffer->full_name;
            st->short_name = current_buffer->short_name;
        }
        st->free_full = buf_full_path_of(st->full);
        if (st->free_full != nullptr)
            st->full = st->free_full;
        st->other_file = buf_name_differs_current(st->full);
    } else {
        st->other_file = st->full == nullptr;
    }
    return EDIT_GO_ON;
}

// Finds or makes the buffer for another file; with ECMD_ADDBUF that is
// all. A loaded buffer has its file checked for changes.
static int edit_find_buffer(buf_edit_call_rec *st)
{
    int flags = st->flags;
    if (!(flags & ECMD_ADDBUF)) {
        if (st->win != nullptr)
            st->win->alternate_buffer = current_buffer->number;
        buf_remember_cursor();
    }
    buffer_rec *buf;
    if (st->fnum != 0) {
        buf = buf_find_by_number(st->fnum);
    } else if (flags & ECMD_ADDBUF) {
        linenr_t l = 1;
        if (st->eap != nullptr && st->eap->plus_command != nullptr) {
            // held at the largest line number, never wrapped
            int32_t v = 0;
            parse_decimal_clamped(st->eap->plus_command, INT32_MAX, &v);
            l = v < 1 ? 1 : v;
        }
        buf_find_or_create(st->full, st->short_name, l, BLN_LISTED);
        return OK;
    } else {
        // ECMD_LAST asks for the remembered line: it must not be stored
        // over it.
        buf = buf_find_or_create(st->full, st->short_name, st->lnum > 0 ? st->lnum : 0,
                                 BLN_CURBUF | ((flags & ECMD_HELP) ? 0 : BLN_LISTED));
    }
    st->buf = buf;
    if (buf == nullptr)
        return FAIL;
    if (buf->line_store.block_file != nullptr) {
        st->oldbuf = 1;
        buffer_rec *was = current_buffer;
        buf_check_file_changed(0, buf);
        if (!buf_exists(buf) || current_buffer != was || script_must_abort())
            return FAIL;
    } else {
        buf->window_count = 0;
    }
    if ((st->oldbuf && st->lnum == 0) || st->lnum == ECMD_LAST) {
        pos_rec *p = buf_remembered_pos(buf);
        st->lnum = p->lnum;
    }
    return EDIT_GO_ON;
}

// After BufLeave the old buffer is closed in the window and the new one
// shown there, unless autocommands closed the window, went elsewhere or
// put a buffer there themselves.
static int edit_swap_window_buffer(buf_edit_call_rec *st, buffer_rec *old)
{
    buffer_rec *buf = st->buf;
    window_rec *win = st->win;
    // Autocommands that closed the window or went to another
    // one took the edit away from it.
    if (script_must_abort() || win != current_window || !win_pointer_valid(win))
        return FAIL;
    if (buf == current_buffer) {
        st->auto_buf = 1;
        return EDIT_GO_ON;
    }
    if (current_buffer == old)
        opt_copy_buf_values(buf, 1);
    buffer_rec *closing = current_buffer;
    buf_close_in_window((st->flags & ECMD_HIDE) ? 0 : DOBUF_UNLOAD, closing, win);
    // The window goes on to show the new buffer, also when
    // autocommands went to another window meanwhile; closed
    // or moved to another tab page it keeps what it has.
    if (!win_pointer_valid(win)) {
        if (win_pointer_valid_anywhere(win))
            buf_keep_window_showing(win, closing);
        return FAIL;
    }
    win_return_quietly(win);
    if (win->buffer != closing && buf_exists(win->buffer)) {
        // autocommands put a buffer in the window
        current_buffer = win->buffer;
        if (buf == current_buffer)
            st->auto_buf = 1;
    } else if (script_must_abort() || !buf_exists(buf)) {
        buf_keep_window_showing(win, closing);
        current_buffer = win->buffer;
    } else {
        win_set_buffer(win, buf);
        current_buffer = buf;
        buf->window_count++;
        statusline_state.title_needs_update = 1;
        // A buffer not loaded yet starts with the first of 'fileformats';
        // reading a file may choose another.
        if (!st->oldbuf && opt_global.p_ffs != nullptr && *opt_global.p_ffs != 0)
            buf_set_fileformat(ff_default_from_list());
        buf_restore_win_options(buf);
    }
    if (!st->auto_buf && buf != current_buffer && buf_exists(buf))
        return FAIL;
    return EDIT_GO_ON;
}

// Leaves the current buffer for the found one (BufLeave first); the
// autocommands must not delete the new buffer.
static int edit_enter_buffer(buf_edit_call_rec *st)
{
    buffer_rec *buf = st->buf;
    if (buf == current_buffer) {
        buf->window_count++;
        return EDIT_GO_ON;
    }
    char_u *new_name = buf->display_name != nullptr ? str_dup(buf->display_name) : nullptr;
    au_entering_buffer = buf;
    buffer_rec *old = current_buffer;
    au_fire_event(EVENT_BUFLEAVE, 0, nullptr, nullptr, old);
    int r = EDIT_GO_ON;
    if (buf_exists(buf))
        r = edit_swap_window_buffer(st, old);
    if (r == EDIT_GO_ON && !buf_exists(buf)) {
        char msg[IO_BUFFER_SIZE];
        snprintf(msg, sizeof msg, "E143: Autocommands unexpectedly deleted new buffer %s",
                 new_name != nullptr ? (const char *)new_name : "");
        emsg_show((const char_u *)msg);
        r = FAIL;
    }
    mem_free(new_name);
    au_entering_buffer = nullptr;
    return r;
}

// A help buffer is unlisted and read-only; another buffer becomes listed.
static void edit_help_or_listed(buf_edit_call_rec *st)
{
    buffer_rec *buf = st->buf;
    if (st->flags & ECMD_HELP || keep_help_flag) {
        buf->is_help = 1;
        if (buf == current_buffer && st->win == current_window)
            help_set_local_options();
        buf->p_modifiable = 0;
        buf->p_binary = 0;
        if (buf->p_buflisted) {
            buf->p_buflisted = 0;
            au_fire_event(EVENT_BUFDELETE, 1, nullptr, nullptr, buf);
        }
    } else if (!buf->is_help && !buf->p_buflisted) {
        buf->p_buflisted = 1;
        au_fire_event(EVENT_BUFADD, 1, nullptr, nullptr, buf);
    }
}

// The buffer's text: a loaded buffer is entered (BufEnter, BufWinEnter),
// another one is read from its file with the swap file's question.
static int edit_load_text(buf_edit_call_rec *st)
{
    buffer_rec *buf = st->buf;
    window_rec *win = st->win;
    int retval = OK;
    // Where the load starts: a cursor line or top line the autocommands
    // of the load (or of entering a loaded buffer) leave is theirs. (An
    // autocommand before this may have closed the window: only the
    // current window is looked at.)
    int was_current = win == current_window;
    linenr_t line_before = 1;
    linenr_t top_before = 1;
    if (was_current) {
        win->cursor = pos_rec{1, 0, 0};
        win->topline = 1;
        // The window's cached rows and cursor place were those of the
        // text it showed: the same line numbers may come back (":e" of
        // the same file) with other text and another top line.
        view_layout_changed_cur();
    }
    if (st->oldbuf) {
        modeline_check_buffer(OPT_WINONLY);
        au_fire_event(EVENT_BUFENTER, 0, nullptr, nullptr, buf);
        if (buf_exists(buf))
            au_fire_event(EVENT_BUFWINENTER, 0, nullptr, nullptr, buf);
    } else {
        swap_exists_choice = 1;
        buf->flags |= BF_CHECK_RO;
        if (buf_load_current(0, st->eap) == FAIL && script_must_abort())
            retval = FAIL;
        if (swap_exists_choice == 2)
            retval = FAIL;
        buf_apply_swap_choice(nullptr);
        swap_exists_choice = 0;
        if (buf_exists(buf) && current_buffer == buf && buf->is_help)
            help_buffer_prepare();
    }
    if (was_current && win == current_window && buf_exists(buf) && current_buffer == buf) {
        if (win->cursor.lnum != line_before) {
            st->auto_moved = 1;
            st->auto_cursor = win->cursor;
        }
        st->topline_set = win->topline != top_before;
        view_mark_cursor_rows_stale();
    }
    return retval;
}

// The cursor on the asked line: at its first non-blank, or at the
// remembered column of a loaded buffer with 'nostartofline'.
static void edit_place_cursor(buf_edit_call_rec *st)
{
    buffer_rec *buf = st->buf;
    window_rec *win = st->win;
    int plus_cmd = st->eap != nullptr && st->eap->plus_command != nullptr;
    if (st->auto_moved && !plus_cmd) {
        // The autocommands' line and column (a jump to the last position)
        // win over the line asked for.
        win->cursor = st->auto_cursor;
        ::cursor_clamp();
        win->wanted_col_stale = 1;
        return;
    }
    if (st->lnum < 1) {
        // Ex mode goes on at the end of the text read, as at start-up,
        // unless a "+cmd" places the cursor or autocommands moved it.
        if (main_state.ex_mode_flag && !plus_cmd && win->cursor.lnum == 1)
            win->cursor.lnum = buf->line_store.line_count;
        cursor_to_first_nonblank();
        return;
    }
    win->cursor.lnum = st->lnum;
    cursor_clamp(win);
    if (st->oldbuf && !opt_global.p_sol) {
        pos_rec *p = buf_remembered_pos(buf);
        size_t len = strlen((const char *)ml_get(buf, win->cursor.lnum, 0));
        win->cursor.col = (size_t)p->col > len ? (colnr_t)len : p->col;
        win->cursor.coladd = 0;
    } else {
        cursor_to_first_nonblank();
    }
}

// The view of a file just edited: unless the autocommands chose a top line
// or a "+cmd" will place the cursor, the cursor line is centred (a jump to
// the last position shows the lines around it). The top line is made valid
// for the cursor here, before anything is drawn or typed.
static void edit_center_view(buf_edit_call_rec *st)
{
    window_rec *win = st->win;
    int plus_cmd = st->eap != nullptr && st->eap->plus_command != nullptr;
    if (main_state.redraw_skip_once)
        return;
    view_mark_cursor_rows_stale();
    if (!st->topline_set && !plus_cmd) {
        int16_t saved = scrolloff_override;
        scrolloff_override = 1000;
        view_scroll_to_cursor();
        scrolloff_override = saved;
        win->scrollbind_line = win->topline;
    } else {
        view_scroll_to_cursor();
    }
    screen_request_redraw_buf(40, current_buffer);
}

// The cursor and top line of the window within its buffer's text.
static void clamp_to_text(window_rec *w)
{
    if (w->buffer == nullptr)
        return;
    cursor_clamp(w);
    if (w->topline > w->buffer->line_store.line_count)
        view_set_topline_win(w, w->buffer->line_store.line_count, 0);
}

// The buffer is current in the window: re-editing reads the text again,
// then the text is loaded or entered and the cursor placed.
static int edit_show_buffer(buf_edit_call_rec *st)
{
    buffer_rec *buf = st->buf;
    window_rec *win = st->win;
    syn_block_rec *own_syntax = nullptr;
    if (!st->other_file && !st->oldbuf) {
        // Re-editing: the text is read again.
        if (win == current_window) {
            buf->last_cursor = win->cursor;
            if (st->lnum == 0) {
                st->lnum = win->cursor.lnum;
            }
        }
        if (buf_is_held(buf, 1))
            return FAIL;
        // The syntax loaded for the text read is the buffer's, even in a
        // window with its own.
        if (win == current_window)
            own_syntax = syn_window_lend_own_block(win);
        buf_free_contents(buf, 0, 0);
        if (!buf_exists(buf) || current_buffer != buf || script_must_abort()) {
            syn_window_take_back_own_block(win, buf, own_syntax);
            return FAIL;
        }
        buf_clear_text(buf);
        buf->changed_start_mark = pos_rec{0, 0, 0};
        buf->changed_end_mark = pos_rec{0, 0, 0};
    }
    redraw_block_count++;
    int retval = OK;
    if (!st->auto_buf)
        retval = edit_load_text(st);
    syn_window_take_back_own_block(win, buf, own_syntax);
    // the load's autocommands may have closed the window
    if (win == current_window && buf_exists(buf) && current_buffer == buf) {
        edit_place_cursor(st);
        buf_autochdir();
    }
    // The text read may be shorter than the one the windows showed, also
    // those of other tab pages.
    if (buf_exists(buf))
        for (window_rec *w = buf->first_showing; w != nullptr; w = w->showing_next)
            clamp_to_text(w);
    if (st->oldbuf && !st->auto_buf)
        buffer_state.fileinfo_pending = 1;
    // Whatever made the window show another buffer (a new window, help, a
    // jump), it may no longer show its current argument.
    if (win_pointer_valid(win) && win->buffer != nullptr)
        arglist_check_win_current(win);
    keymap_load_pending(buf);
    redraw_block_count--;
    if (win == current_window && buf_exists(buf) && current_buffer == buf)
        edit_center_view(st);
    return retval;
}

// The edit without freeing the full path it made.
static int edit_file_steps(buf_edit_call_rec *st)
{
    int r = edit_resolve_name(st);
    if (r != EDIT_GO_ON)
        return r;

    // May the current buffer be left?
    if (!((st->other_file || (st->flags & ECMD_OLDBUF))
          && (current_buffer->window_count != 1 || (st->flags & (ECMD_HIDE | ECMD_ADDBUF))))
        && buf_refuse_abandon_changed(opt_global.p_awa, !st->other_file, (st->flags & ECMD_FORCEIT) != 0, 0,
                                      current_buffer))
        return FAIL;
    // An area of the buffer left behind must not reach the next operator.
    visual_abort();

    if (st->other_file) {
        r = edit_find_buffer(st);
        if (r == EDIT_GO_ON)
            r = edit_enter_buffer(st);
        if (r != EDIT_GO_ON)
            return r;
        // The context mark was a line of the buffer left: in the new one
        // it is the first line (of a window autocommands left open).
        if (win_pointer_valid(st->win))
            st->win->context_mark = pos_rec{1, 0, 0};
    } else {
        if (!(st->flags & ECMD_ADDBUF) && !buf_require_file_name())
            return FAIL;
        if (st->flags & ECMD_OLDBUF)
            st->oldbuf = 1;
        st->buf = current_buffer;
    }
    edit_help_or_listed(st);

    // Autocommands of the events above may have loaded the buffer.
    buffer_rec *buf = st->buf;
    if (current_buffer == buf && st->other_file && buf->line_store.block_file != nullptr)
        st->oldbuf = 1;
    if (current_buffer == buf && !script_must_abort())
        return edit_show_buffer(st);
    return FAIL;
}

int edit_file_in_window(int fnum, const char_u *short_name, const char_u *full,
                        excmd_arg_rec *eap, linenr_t lnum, int flags)
{
    if (fnum != 0 && current_buffer != nullptr && fnum == current_buffer->number)
        return OK;
    buf_edit_call_rec st = {current_window, fnum, short_name, full, eap, lnum, flags, 0, 0, 0, nullptr, nullptr, nullptr, 0, pos_rec{0, 0, 0}, 0};
    int retval = edit_file_steps(&st);
    mem_free(st.free_full);
    mem_free(st.browsed);
    return retval;
}

int edit_file_if_abandonable(int fnum, const char_u *full, const char_u *short_name,
                             int setpm, linenr_t lnum, int force)
{
    int other;
    if (fnum != 0) {
        other = fnum != current_buffer->number;
    } else {
        char_u *f = buf_full_path_of(full);
        other = buf_name_differs_current(f != nullptr ? f : full);
        mem_free(f);
    }
    if (other && !force && current_buffer->window_count == 1 && !buf_should_hide(current_buffer)
        && current_buffer->modified && !buf_write_if_autowrite(0, current_buffer)) {
        if (opt_global.p_cf && opt_global.p_write)
            buf_ask_save_changes(0, current_buffer);
        if (current_buffer->modified) {
            emsg_show((const char_u *)"E37: No write since last change (add ! to override)");
            return 2;
        }
    }
    if (setpm)
        mark_save_context();
    if (!other) {
        if (lnum != 0 && current_window != nullptr) {
            current_window->cursor.lnum = lnum;
            cursor_clamp(current_window);
            if (opt_global.p_sol)
                cursor_to_first_nonblank();
        }
        return 0;
    }
    int flags = (buf_should_hide(current_buffer) ? ECMD_HIDE : 0) | (force ? ECMD_FORCEIT : 0);
    if (edit_file_in_window(fnum, short_name, full, nullptr, lnum, flags) == OK)
        return -1;
    return 1;
}
