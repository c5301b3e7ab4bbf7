// The Ex commands that split windows or open tab pages and edit in them
// (":split", ":vsplit", ":new", ":vnew", ":sview", ":sfind", ":tabedit",
// ":tabnew", ":tabfind"), edit a file found in 'path' (":find"), set a window's size (":resize")
// and run a window command (":wincmd"); the preview window (":pedit"), the
// screen size and place (":winsize", ":winpos", ":mode"), ":open" and
// lining up scroll-bound windows (":syncbind").
#include <cstdlib>
#include <cstring>

#include "core/charclass.h"
#include "core/dialog.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/scroll.h"
#include "display/termout.h"
#include "display/fname_cursor.h"
#include "display/window.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/tags.h"
#include "pattern/regexp.h"
#include "platform/gui.h"
#include "platform/os_entry.h"
#include "storage/autocmd.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "storage/buffer.h"
#include "storage/bufedit.h"
#include "storage/linestore.h"
#include "storage/mark.h"

// The count-th match of the argument in 'path' (relative to the current
// file too): a new string, or NULL after the error.
static char_u *find_argument_in_path(excmd_arg_rec *eap, int32_t count)
{
    if (*eap->arg == '\0') {
        eap->error_message = "E471: Argument required";
        return nullptr;
    }
    return fname_find_in_path((int)std::strlen(reinterpret_cast<char *>(eap->arg)),
                              FNAME_IN_PATH | FNAME_REPORT | FNAME_REL | FNAME_FIND, current_buffer->full_name, count,
                              eap->arg);
}

// The split or the new tab page of ex_split_variants, and the edit there.
static void split_and_edit(excmd_arg_rec *eap, int idx, window_rec *old_window)
{
    if (idx == CMD_tabedit || idx == CMD_tabnew || idx == CMD_tabfind) {
        int after = cmdmod.tab != 0 ? cmdmod.tab : eap->address_count > 0 ? (int)eap->last_line + 1 : 0;
        cmdmod.tab = 0;
        if (!tabpage_new(after))
            return;
        excmd_edit_in_window(eap, nullptr);
        // autocommands may have closed the old window meanwhile
        if (*eap->arg != '\0' && current_window != old_window && win_pointer_valid_anywhere(old_window)
            && old_window->buffer != current_buffer && !cmdmod.keepalt)
            old_window->alternate_buffer = current_buffer->number;
        return;
    }
    int vertical = idx == CMD_vsplit || idx == CMD_vnew;
    int size = eap->address_count > 0 ? (int)eap->last_line : 0;
    if (!win_new_by_split(size, vertical ? SPLIT_VERTICAL : 0))
        return;
    if (*eap->arg != '\0')
        current_window->options.p_scrollbind = 0;
    excmd_edit_in_window(eap, old_window);
}

void ex_split_variants(excmd_arg_rec *eap)
{
    window_state.mouse_follow_pending = 1;
    int idx = eap->command_index;
    if (buf_type_is_quickfix(current_buffer)) {
        if (idx == CMD_split)
            idx = eap->command_index = CMD_new;
        else if (idx == CMD_vsplit)
            idx = eap->command_index = CMD_vnew;
    }
    char_u *typed = eap->arg;
    char_u *browsed = nullptr;
    if (cmdmod.browse && idx != CMD_new && idx != CMD_vnew) {
        // the file dialog picks the name (a file explorer outside the GUI
        // shows the directory instead)
        if (!gui_state.in_use && au_group_exists(reinterpret_cast<const char_u *>("FileExplorer"))) {
            if (*eap->arg == '\0' || !os_is_directory(eap->arg))
                eap->arg = reinterpret_cast<char_u *>(const_cast<char *>("."));
        } else {
            browsed = dialog_browse_file(0, current_buffer, nullptr, nullptr, nullptr, eap->arg,
                                         reinterpret_cast<const char_u *>("Edit File in new window"));
            if (browsed == nullptr)
                return;
            eap->arg = browsed;
        }
    }
    cmdmod.browse = 0;
    window_rec *old_window = current_window;
    char_u *found = nullptr;
    if (idx == CMD_sfind || idx == CMD_tabfind) {
        found = find_argument_in_path(eap, 1);
        if (found == nullptr) {
            eap->arg = typed;
            mem_free(browsed);
            return;
        }
        eap->arg = found;
    }
    split_and_edit(eap, idx, old_window);
    eap->arg = typed;
    mem_free(found);
    mem_free(browsed);
}

void ex_find(excmd_arg_rec *eap)
{
    char_u *typed = eap->arg;
    char_u *found = find_argument_in_path(eap, eap->address_count > 0 ? eap->last_line : 1);
    if (found == nullptr)
        return;
    eap->arg = found;
    excmd_edit_in_window(eap, nullptr);
    eap->arg = typed;
    mem_free(found);
}

void ex_resize(excmd_arg_rec *eap)
{
    window_rec *wp = current_window;
    if (eap->address_count > 0) {
        wp = window_state.first_window;
        for (linenr_t n = eap->last_line; wp->next != nullptr && n > 1; --n)
            wp = wp->next;
    }
    window_state.mouse_follow_pending = 1;
    const char *arg = reinterpret_cast<const char *>(eap->arg);
    // the size is counted wide and held at the Number's range, never
    // wrapped: a huge size asks for the largest window, as 9999 does
    int neg = *arg == '-';
    int32_t size = 0;
    parse_decimal_clamped(reinterpret_cast<const char_u *>(arg + (neg || *arg == '+')), INT32_MAX, &size);
    int64_t n = neg ? -static_cast<int64_t>(size) : size;
    int vertical = (cmdmod.split & SPLIT_VERTICAL) != 0;
    if (*arg == '-' || *arg == '+')
        n += vertical ? current_window->width : current_window->height;
    else if (*arg == '\0')
        n = 9999;
    n = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n;
    if (vertical)
        win_resize_width(static_cast<int>(n), wp);
    else
        win_resize_height(static_cast<int>(n), wp);
}

void ex_wincmd(excmd_arg_rec *eap)
{
    char_u *p = eap->arg;
    int key = *p;
    int second = 0;
    if (key == '\0') {
        eap->error_message = "E471: Argument required";
        return;
    }
    ++p;
    if (key == 'g' || key == 7) {
        second = *p;
        if (second == '\0') {
            eap->error_message = "E474: Invalid argument";
            return;
        }
        ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '\0' && *p != '"' && *p != '|' && *p != '\n') {
        eap->error_message = "E474: Invalid argument";
        return;
    }
    if (*p == '|' || *p == '\n')
        eap->next_command = p + 1;
    if (eap->skip)
        return;
    win_ctrl_w_dispatch(key, second, eap->address_count > 0 ? eap->last_line : 0);
}

// ---- preview, screen size and position, open mode, scroll binding ----

void ex_pedit(excmd_arg_rec *eap)
{
    window_rec *old = current_window;
    tags_state.split_postponed_size = static_cast<int32_t>(opt_global.p_pvh);
    // taken before the preview window's events, which may close `old`
    int16_t old_is_help = old->buffer != nullptr ? old->buffer->is_help : 0;
    win_prepare_preview(1);
    keep_help_flag = old_is_help;
    excmd_edit_in_window(eap, nullptr);
    keep_help_flag = 0;
    tags_state.split_postponed_size = 0;
    if (current_window != old && win_pointer_valid(old)) {
        cursor_clamp();
        screen_request_redraw(REDRAW_WINDOW);
        win_make_current(1, old);
    }
}

// Reads a decimal number at *p and moves past it.
static long read_decimal(char_u **p)
{
    long n = 0;
    for (; **p >= '0' && **p <= '9'; ++*p)
        if (n < 100000)
            n = n * 10 + (**p - '0');
    return n;
}

void ex_winsize(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    long w = read_decimal(&arg);
    arg = skip_blanks(arg);
    char_u *second = arg;
    long h = read_decimal(&arg);
    if (*second != '\0' && *arg == '\0')
        term_set_shell_size(static_cast<int>(w), static_cast<int>(h), 1);
    else
        emsg_show("E465: :winsize requires two number arguments");
}

// The terminal's place on the desktop is not the editor's to know or move:
// asking gives E188, a correct request is accepted and does nothing.
void ex_winpos(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    if (*arg == '\0') {
        emsg_show("E188: Obtaining window position not implemented for this platform");
        return;
    }
    (void)read_decimal(&arg);
    arg = skip_blanks(arg);
    char_u *second = arg;
    (void)read_decimal(&arg);
    if (*second == '\0' || *arg != '\0')
        emsg_show("E466: :winpos requires two number arguments");
}

void ex_mode(excmd_arg_rec *eap)
{
    if (*eap->arg == '\0')
        term_shell_resized();
    else
        emsg_show("E359: Screen mode setting not supported");
}

void ex_open(excmd_arg_rec *eap)
{
    current_window->cursor.lnum = eap->last_line;
    const char_u *line = ml_get(current_buffer, current_window->cursor.lnum, 0);
    colnr_t col = 0;
    while (line[col] == ' ' || line[col] == '\t')
        ++col;
    current_window->cursor.col = col;
    current_window->cursor.coladd = 0;
    if (*eap->arg == '/') {
        // ":open /pattern/": the cursor goes where the pattern matches
        ++eap->arg;
        char_u *p = regex_skip_pattern(eap->arg, '/', opt_global.p_magic, nullptr);
        *p = '\0';
        regmatch_rec rm{};
        rm.prog = regex_compile(eap->arg, opt_global.p_magic ? RE_MAGIC : 0);
        if (rm.prog != nullptr) {
            rm.ignore_case = opt_global.p_ic;
            line = ml_get(current_buffer, current_window->cursor.lnum, 0);
            if (regex_match_in_string(&rm, line, 0))
                current_window->cursor.col = static_cast<colnr_t>(rm.start_ptr[0] - line);
            else
                emsg_show("E479: No match");
            mem_free(rm.prog);
        }
        eap->arg += std::strlen(reinterpret_cast<char *>(eap->arg));   // the rest is ignored
    }
    cursor_clamp();
    eap->command_index = CMD_visual;
    excmd_edit_in_window(eap, nullptr);
}

void ex_syncbind(excmd_arg_rec *)
{
    window_rec *cur = current_window;
    buffer_rec *curbuf = current_buffer;
    linenr_t old_lnum = cur->cursor.lnum;
    mark_save_context();
    // the top line all bound windows can show
    linenr_t topline = 1;
    if (cur->options.p_scrollbind) {
        topline = cur->topline;
        for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
            if (!wp->options.p_scrollbind || wp->buffer == nullptr)
                continue;
            linenr_t y = wp->buffer->line_store.line_count - opt_global.p_so;
            if (topline > y)
                topline = y;
        }
        if (topline < 1)
            topline = 1;
    }
    for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next) {
        if (!wp->options.p_scrollbind)
            continue;
        current_window = wp;
        current_buffer = wp->buffer;
        int32_t diff = topline - wp->topline;
        if (diff > 0)
            view_scroll_text_up(diff, 0);
        else if (diff < 0)
            view_scroll_text_down(-diff, 0);
        wp->scrollbind_line = topline;
        screen_request_redraw(REDRAW_LINES);
        view_move_cursor_into_margin();
        wp->status_dirty = 1;
    }
    current_window = cur;
    current_buffer = curbuf;
    if (cur->options.p_scrollbind) {
        normal_state.scrollbind_synced = 1;
        mark_restore_prev_context();
        if (old_lnum != cur->cursor.lnum) {
            // CTRL-O takes the cursor back into the window's view
            static const char_u ctrl_o[] = {0x0F, '\0'};
            typeahead_insert(ctrl_o, -1, 0, 1, 0);
        }
    }
}
