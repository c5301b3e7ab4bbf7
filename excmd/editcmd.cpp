// The Ex front ends that reach other subsystems directly: editing a file
// in the current window (":edit", ":ex", ":visual", ":view"), ":set" and
// its local and global forms, setting a mark (":mark", ":k") and reading a
// file or a command's output below a line (":read").
#include "excmd/docmd.h"

#include <cstdio>
#include <cstring>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/redraw.h"
#include "display/window.h"
#include "excmd/arglist.h"
#include "excmd/cmdtable.h"
#include "excmd/shell.h"
#include "script/except.h"
#include "script/funcs.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/fileread.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

void excmd_edit_in_window(excmd_arg_rec *eap, window_rec *old_window)
{
    int idx = eap->command_index;
    if ((idx == CMD_visual || idx == CMD_view) && main_state.ex_mode_flag) {
        main_state.ex_mode_flag = 0;
        if (*eap->arg == '\0')
            return;
    }
    if ((idx == CMD_new || idx == CMD_vnew || idx == CMD_tabnew || idx == CMD_tabedit)
        && *eap->arg == '\0') {
        // an empty new buffer in the new window
        mark_save_context();
        edit_file_in_window(0, nullptr, nullptr, eap, 1, ECMD_HIDE | (eap->bang ? ECMD_FORCEIT : 0));
    } else if ((idx == CMD_split || idx == CMD_vsplit) && *eap->arg == '\0') {
        if (eap->plus_command != nullptr)
            excmd_run_lines(EXRUN_VERBOSE_ERRORS, eap->plus_command, nullptr, nullptr);
        arglist_check_win_current(current_window);
    } else {
        if (*eap->arg != '\0' && buffer_state.buffer_switch_lock > 0) {
            emsg_show("E788: Not allowed to edit another buffer now");
            return;
        }
        int16_t saved_readonly = main_state.readonly_mode;
        if (idx == CMD_view || idx == CMD_sview)
            main_state.readonly_mode = 1;
        else if (idx == CMD_enew)
            main_state.readonly_mode = 0;
        mark_save_context();
        linenr_t lnum = eap->edit_line;
        if (*eap->arg == '\0' && eap->edit_line == 0 && opt_global.p_cpo != nullptr
            && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'g'))
            lnum = 1;
        // A new window (a split, a new tab page) shows the current buffer
        // already: naming that file keeps its text (and its changes and
        // undo steps) rather than reading it again.
        int new_window = old_window != nullptr || idx == CMD_tabedit || idx == CMD_tabnew || idx == CMD_tabfind;
        int flags = (buf_should_hide(current_buffer) ? ECMD_HIDE : 0) | (eap->bang ? ECMD_FORCEIT : 0)
                    | (idx == CMD_badd ? ECMD_ADDBUF : 0) | (new_window ? ECMD_OLDBUF : 0);
        const char_u *name = idx == CMD_enew ? nullptr : eap->arg;
        if (edit_file_in_window(0, name, nullptr, eap, lnum, flags) == OK && idx != CMD_badd) {
            if (main_state.readonly_mode && current_buffer->window_count == 1)
                current_buffer->p_readonly = 1;
            arglist_check_win_current(current_window);
            if (eap->plus_command != nullptr)
                excmd_run_lines(EXRUN_VERBOSE_ERRORS, eap->plus_command, nullptr, nullptr);
        } else if (old_window != nullptr && current_window != old_window) {
            // The edit failed: the window split for it goes again, also
            // when an error or an interrupt (the Abort answer to the swap
            // file's question) ended it, which then ends the command.
            buffer_rec *buf = current_buffer;
            if (!(buf_is_modified(buf) && buf->window_count <= 1 && !buf_should_hide(buf))) {
                exc_state_rec state;
                exc_state_suspend(&state);
                win_close_window(current_window, !buf_is_modified(buf) && !buf_should_hide(buf));
                exc_state_resume(&state);
            }
        }
        main_state.readonly_mode = saved_readonly;
    }
    if (old_window != nullptr && *eap->arg != '\0' && current_window != old_window
        && win_pointer_valid(old_window) && old_window->buffer != current_buffer && !cmdmod.keepalt)
        old_window->alternate_buffer = current_buffer->number;
    excmd_state.ex_line_shown = 1;
}

void ex_edit(excmd_arg_rec *eap) { excmd_edit_in_window(eap, nullptr); }

void ex_set_variants(excmd_arg_rec *eap)
{
    int flags = 0;
    if (eap->command_index == CMD_setlocal)
        flags = 4;
    else if (eap->command_index == CMD_setglobal)
        flags = 2;
    opt_parse_set_args(flags, eap->arg);
}

void ex_mark(excmd_arg_rec *eap)
{
    if (*eap->arg == '\0') {
        eap->error_message = "E471: Argument required";
        return;
    }
    if (eap->arg[1] != '\0') {
        eap->error_message = "E488: Trailing characters";
        return;
    }
    pos_rec saved = current_window->cursor;
    current_window->cursor.lnum = eap->last_line;
    current_window->cursor.col = 0;
    if (!mark_set_at_cursor(*eap->arg))
        eap->error_message = "E191: Argument must be a letter or forward/backward quote";
    current_window->cursor = saved;
}

static void read_named_file(excmd_arg_rec *eap);

void ex_read(excmd_arg_rec *eap)
{
    if (eap->filter) {
        shell_bang_command(1, eap, 0, 0, 1);
        return;
    }
    if (!u_save_range(eap->last_line, eap->last_line + 1))
        return;
    char_u *typed = eap->arg;
    char_u *browsed = nullptr;
    if (cmdmod.browse) {
        // the file dialog picks the file; cancelling it is no error
        browsed = dialog_browse_file(0, current_buffer, nullptr, nullptr, nullptr, eap->arg,
                                     reinterpret_cast<const char_u *>("Append File"));
        if (browsed == nullptr)
            return;
        eap->arg = browsed;
    }
    read_named_file(eap);
    eap->arg = typed;
    mem_free(browsed);
}

// The rest of ":read": the named file, or the buffer's own, below the
// line.
static void read_named_file(excmd_arg_rec *eap)
{
    const char_u *name = eap->arg;
    if (*name == '\0') {
        if (current_buffer->full_name == nullptr) {
            emsg_show("E32: No file name");
            return;
        }
        name = current_buffer->short_name != nullptr ? current_buffer->short_name : current_buffer->full_name;
    }
    // A copy: the buffer's own name is freed when the read's autocommands
    // rename the buffer.
    char_u *own_name = str_dup(name);
    if (own_name == nullptr)
        return;
    name = own_name;
    buffer_rec *buf = current_buffer;
    int was_empty = (current_buffer->line_store.flags & ML_EMPTY) != 0;
    char_u *full = path_full_copy(0, name);
    if (*eap->arg != '\0' && opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), 'a')
        && buf_name_differs_current(full != nullptr ? full : name))
        buf_set_alternate_file(1, full != nullptr ? full : name, name);
    int ok = file_read_into_buffer(eap->last_line, 0, MAXLNUM, eap, 0, name, full != nullptr ? full : name);
    mem_free(full);
    if (ok == FAIL) {
        if (!script_must_abort())
            emsg_show_str("E484: Can't open file %s", reinterpret_cast<const char *>(name));
    } else if (was_empty && main_state.ex_mode_flag && current_buffer == buf && buf_exists(buf)) {
        // (not when the read's autocommands went to another buffer: its
        // first line is not the one the read found empty)
        // The empty line the buffer started with goes.
        linenr_t lnum = eap->last_line == 0 ? current_buffer->line_store.line_count : 1;
        if (*ml_get_in_curbuf(lnum) == '\0' && u_save_lines_delete(lnum, 1)) {
            ml_remove_line(lnum, 0);
            chg_lines_deleted_marks(lnum, 1);
            if (current_window->cursor.lnum > 1 && current_window->cursor.lnum >= lnum)
                --current_window->cursor.lnum;
        }
    }
    mem_free(own_name);
    screen_request_redraw_curbuf(REDRAW_LINES);
}

// The question of a dialog about one file, in a buffer of IO_BUFFER_SIZE
// bytes; "Untitled" for a buffer without a name.
void dialog_format_file_msg(char_u *buf, const char *fmt, const char_u *name)
{
    std::snprintf(reinterpret_cast<char *>(buf), IO_BUFFER_SIZE, fmt,
                  name != nullptr ? reinterpret_cast<const char *>(name) : "Untitled");
}
