// The commands that name the current buffer or write buffers (":file",
// ":write", ":update", ":saveas", ":wnext", ":wall" ...) with the checks
// they share: 'write', 'readonly', an existing file or swap file, and a
// partial range, each overridden by "!" or a :confirm answer.
#include "storage/filecmds.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/dialog.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/statusline.h"
#include "display/window.h"
#include "excmd/arglist.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/shell.h"
#include "storage/autocmd.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/filewrite.h"
#include "storage/linestore.h"
#include "storage/swapname.h"
#include "script/funcs.h"

// Event numbers of the name change of a buffer.

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Asks a yes/no question about a file name: 1 for yes (Enter is no).
static int ask_about_file(const char *fmt, const char_u *name)
{
    dialog_format_file_msg(io_buffer, fmt, name);
    // Only the answer 2 is yes, so any other result of the dialog counts as a refusal.
    return dialog_yes_no(4, 2, io_buffer, nullptr) == 2;
}

int write_enabled_check(void)
{
    if (opt_global.p_write)
        return 0;
    emsg_show("E142: File not written: Writing is disabled by 'write' option");
    return 1;
}

int buf_check_readonly(int16_t *bang, buffer_rec *buf)
{
    if (*bang || !buf->p_readonly)
        return 0;
    // The question needs a name to show, so a buffer without a short name gets the error even with
    // :confirm.
    if ((opt_global.p_cf || cmdmod.confirm) && buf->short_name != nullptr) {
        if (ask_about_file("'readonly' option is set for \"%s\".\nDo you wish to write anyway?",
                           buf->short_name)) {
            *bang = 1;
            // The yes is kept in *bang, so the later checks of the same command take the write as
            // forced and do not ask again.
            return 0;
        }
        // The user has just declined, so no error message is added.
        return 1;
    }
    emsg_show("E45: 'readonly' option is set (add ! to override)");
    return 1;
}

int file_check_overwrite(int other, const char_u *full, const char_u *short_name, buffer_rec *buf,
                         excmd_arg_rec *eap)
{
    // Overwriting needs consent when the target is not the buffer's own file, or when the buffer's
    // text may not stem from that file: its name was changed, the file was new when editing began
    // (unless 'cpoptions' has "O"), or reading it went wrong. A plain ":write" of a normally read
    // file has ask 0 and passes at once.
    int ask = other || (buf->flags & BF_NOTEDITED)
              || ((buf->flags & BF_NEW) && (opt_global.p_cpo == nullptr || str_find_char('O', opt_global.p_cpo) == nullptr))
              || (buf->flags & BF_READERR);
    if (!ask || opt_global.p_wa || !path_exists(full))
        return OK;
    if (!eap->bang && !eap->append) {
        if (!(opt_global.p_cf || cmdmod.confirm)) {
            emsg_show("E13: File exists (add ! to override)");
            return FAIL;
        }
        if (!ask_about_file("Overwrite existing file \"%s\"?", short_name))
            return FAIL;
        // The caller hands eap->bang on to the write, so the yes given here reaches it.
        eap->bang = 1;
    }
    // This test runs even with "!" or when appending; only a nonzero emsg_quiet_level skips it.
    // Another file's swap file suggests that the file is being edited elsewhere.
    if (other && msg_state.emsg_quiet_level == 0) {
        // Only the first entry of 'directory' is looked at: for "/a,/b" the swap name is made for
        // "/a". An unset or empty option stands for the current directory.
        const char_u *dir = opt_global.p_dir != nullptr && *opt_global.p_dir != '\0' ? opt_global.p_dir : U(".");
        char_u first[NAME_BUFFER_SIZE];
        char_u *cursor = const_cast<char_u *>(dir);
        opt_copy_part(NAME_BUFFER_SIZE, ",", first, &cursor);
        char_u *swap = swap_make_name(full, full, buf, first);
        if (swap != nullptr && path_exists(swap)) {
            if (!(opt_global.p_cf || cmdmod.confirm)) {
                emsg_show_str("E768: Swap file exists: %s (:silent! overrides)",
                              reinterpret_cast<const char *>(swap));
                // The name is freed only after the message has been formatted from it.
                mem_free(swap);
                return FAIL;
            }
            int yes = ask_about_file("Swap file \"%s\" exists, overwrite anyway?", swap);
            mem_free(swap);
            if (!yes)
                return FAIL;
            eap->bang = 1;
        } else {
            mem_free(swap);
        }
    }
    return OK;
}

// The name swap of ":saveas" on held buffers (below).
static int saveas_swap_held_names(buffer_rec *buf, buffer_rec *alt)
{
    // Both events fire before any name changes, so an autocommand that aborts or switches buffers
    // leaves the names untouched.
    au_fire_event(EVENT_BUFFILEPRE, 0, nullptr, nullptr, buf);
    au_fire_event(EVENT_BUFFILEPRE, 0, nullptr, nullptr, alt);
    if (current_buffer != buf || script_must_abort())
        return FAIL;
    // Only the pointers change places, so nothing is allocated and each string still has one
    // owner.
    std::swap(buf->full_name, alt->full_name);
    std::swap(buf->short_name, alt->short_name);
    std::swap(buf->display_name, alt->display_name);
    // The buffer index has to be told about names changed directly, for both buffers.
    buf_index_refile(buf);
    buf_index_refile(alt);
    // From now on the text counts as not read from the file of that name, which makes
    // file_check_overwrite ask before a later write.
    buf->flags |= BF_NOTEDITED;
    buf_name_changed(buf);
    au_fire_event(EVENT_BUFFILEPOST, 0, nullptr, nullptr, buf);
    au_fire_event(EVENT_BUFFILEPOST, 0, nullptr, nullptr, alt);
    // The old name lives on in the alternate buffer: it joins the list.
    if (!alt->p_buflisted) {
        alt->p_buflisted = 1;
        au_fire_event(EVENT_BUFADD, 0, nullptr, nullptr, alt);
    }
    // A FAIL at this point stops the write but does not undo the swap: the buffers keep their new
    // names.
    if (current_buffer != buf || script_must_abort())
        return FAIL;
    au_detect_filetype_if_unset();
    return OK;
}

// Swaps the names of the current buffer and the alternate buffer of
// ":saveas"; FAIL when autocommands changed the buffer. Both are held:
// the events may not wipe them out.
static int saveas_swap_names(buffer_rec *alt)
{
    buffer_rec *buf = current_buffer;
    buf_hold(buf);
    buf_hold(alt);
    // The work sits in its own function so that each of its early returns still passes through the
    // two releases below.
    int result = saveas_swap_held_names(buf, alt);
    buf_let_go(alt);
    buf_let_go(buf);
    return result;
}

// Makes *full a copy of the current buffer's full name and *short_name
// its short name; FAIL when out of memory.
static int take_current_names(char_u **full, const char_u **short_name)
{
    // The previous copy is freed because file_write_command calls this a second time after the
    // name swap. *short_name is only borrowed from the buffer and must not be freed.
    mem_free(*full);
    *full = str_dup(current_buffer->full_name);
    *short_name = current_buffer->short_name;
    return *full != nullptr ? OK : FAIL;
}

// Works out the target, runs the checks that fit it, swaps names for ":saveas" and then writes. A
// name that differs from the current file takes the "other" path with its buffer lookup; otherwise
// the checks on the buffer itself apply. Consent given along the way gathers in eap->bang.
int file_write_command(excmd_arg_rec *eap)
{
    if (write_enabled_check())
        return FAIL;
    char_u *name = eap->arg;
    int saveas = eap->command_index == CMD_saveas;
    char_u *browsed = nullptr;
    if (cmdmod.browse) {
        browsed = dialog_browse_file(1, current_buffer, nullptr, nullptr, nullptr, name, U("Save As"));
        if (browsed == nullptr)
            return FAIL;
        // The browsed name must live until the end, because short_name may point into it.
        name = browsed;
    }
    int other = 0;
    char_u *full = nullptr;
    const char_u *short_name = nullptr;
    if (*name != '\0') {
        full = buf_full_path_of(name);
        if (full == nullptr) {
            mem_free(browsed);
            return FAIL;
        }
        short_name = name;
        // A typed name that resolves to the current file is handled like a write without a name,
        // so 'readonly' and the range are checked too.
        other = buf_name_differs_current(full);
    } else if (saveas) {
        emsg_show("E471: Argument required");
        mem_free(browsed);
        return FAIL;
    }
    buffer_rec *alt = nullptr;
    int retval = FAIL;
    if (other) {
        // ":saveas" needs a buffer to carry the old name, so one is created if necessary. Without
        // it, or "A" in 'cpoptions', an existing buffer is merely looked up and alt may stay NULL.
        if ((opt_global.p_cpo != nullptr && str_find_char('A', opt_global.p_cpo) != nullptr) || saveas) {
            alt = buf_set_alternate_file(1, full, short_name);
        } else {
            alt = buf_find_by_full_name(full);
        }
        // An open block file means that the other buffer is loaded. Not even "!" gets past this,
        // as that buffer's text would no longer agree with its file.
        if (alt != nullptr && alt->line_store.block_file != nullptr) {
            emsg_show("E139: File is loaded in another buffer");
            goto done;
        }
    } else {
        if (buf_type_refuses_write(current_buffer))
            goto done;
        if (current_buffer->full_name == nullptr) {
            emsg_show("E32: No file name");
            goto done;
        }
        if (buf_check_readonly(&eap->bang, current_buffer))
            goto done;
        if (take_current_names(&full, &short_name) == FAIL)
            goto done;
        // In a buffer of 10 lines ":2,5write" has first_line 2 and last_line 5, so it would
        // replace the whole file with four lines. Appending loses nothing and passes.
        if ((eap->first_line != 1 || eap->last_line != current_buffer->line_store.line_count)
            && !eap->bang && !eap->append && !opt_global.p_wa) {
            if (!(opt_global.p_cf || cmdmod.confirm)) {
                emsg_show("E140: Use ! to write partial buffer");
                goto done;
            }
            if (dialog_yes_no(4, 2, U("Write partial file?"), nullptr) != 2)
                goto done;
            eap->bang = 1;
        }
    }
    // If a question above was answered with yes, eap->bang is already set and the "File exists"
    // question is not asked.
    if (file_check_overwrite(other, full, short_name, current_buffer, eap) == FAIL)
        goto done;
    // When the name given is the current file's own, alt is still NULL and there is nothing to
    // swap.
    if (saveas && alt != nullptr) {
        if (saveas_swap_names(alt) == FAIL)
            goto done;
        // The names are taken afresh, because the swap moved the strings and its autocommands may
        // have replaced them.
        if (take_current_names(&full, &short_name) == FAIL)
            goto done;
    }
    {
        // The write's autocommands may go to another buffer: 'readonly' is
        // reset on the one written.
        buffer_rec *written = current_buffer;
        retval = file_write_lines(eap->first_line, eap->last_line, eap->append, 0, 1, eap->bang, eap,
                                  full, short_name, written);
        if (retval == OK && saveas && buf_exists(written))
            written->p_readonly = 0;
    }
// The jumps to this label leave retval at FAIL unless the write itself has set it.
done:
    mem_free(full);
    mem_free(browsed);
    return retval;
}

void ex_file(excmd_arg_rec *eap)
{
    // The one address accepted is 0, alone and without a name: ":0file" takes the name away.
    // ":3file" or ":0file x" is an error.
    if (eap->address_count > 0 && (*eap->arg != '\0' || eap->last_line > 0 || eap->address_count > 1)) {
        eap->error_message = "E474: Invalid argument";
        return;
    }
    // Plain ":file" has neither name nor address and goes straight to the message at the end.
    if (*eap->arg != '\0' || eap->address_count == 1) {
        buffer_rec *buf = current_buffer;
        au_fire_event(EVENT_BUFFILEPRE, 0, nullptr, nullptr, buf);
        if (current_buffer != buf || script_must_abort())
            return;
        // Held until BufFilePost is done: the alternate buffer made for the
        // old name fires BufNew, whose autocommands may not wipe it.
        buf_hold(buf);
        // The display name is the full name when the file lies outside the
        // current directory: then there is no short name.
        char_u *old_full = buf->full_name;
        // The old strings are set aside, not freed: they are put back if the new name is refused,
        // and otherwise name the alternate file.
        char_u *old_short = buf->short_name;
        char_u *old_display = buf->display_name;
        buf->full_name = nullptr;
        buf->short_name = nullptr;
        buf->display_name = nullptr;
        buf_index_refile(buf);
        if (buf_set_file_name(1, *eap->arg != '\0' ? eap->arg : nullptr, eap->arg, buf) == FAIL) {
            buf->full_name = old_full;
            buf->short_name = old_short;
            buf->display_name = old_display;
            buf_index_refile(buf);
            buf_let_go(buf);
            return;
        }
        buf->flags |= BF_NOTEDITED;
        // This has to come before the two frees, since it is given the old strings. A buffer that
        // had no name leaves no alternate file.
        if (old_display != nullptr && *old_display != '\0')
            buf_set_alternate_file(current_window->cursor.lnum, old_full, old_short);
        mem_free(old_full);
        mem_free(old_short);
        au_fire_event(EVENT_BUFFILEPOST, 0, nullptr, nullptr, buf);
        buf_let_go(buf);
    }
    buf_file_info_message(0, 0, eap->bang);
}

void ex_update(excmd_arg_rec *eap)
{
    if (buf_is_modified(current_buffer))
        file_write_command(eap);
}

void ex_write_variants(excmd_arg_rec *eap)
{
    if (eap->filter)
        shell_write_to_command(eap);
    else
        file_write_command(eap);
}

void ex_write_and_next(excmd_arg_rec *eap)
{
    // The address is a count here, not a line: with arg_index 0, ":3wnext" aims at index 3.
    int32_t count = eap->address_count > 0 ? eap->last_line : 1;
    // The second letter of the command's full name gives the direction: "n" as in "wnext" goes
    // forward, anything else back.
    int target = excmd_table[eap->command_index].name[1] == 'n' ? current_window->arg_index + count
                                                                 : current_window->arg_index - count;
    // The count has to be replaced by the whole buffer, or file_write_command would take it for a
    // partial range.
    eap->first_line = 1;
    eap->last_line = current_buffer->line_store.line_count;
    // After a failed write the argument does not change, so the unsaved text stays in view.
    if (file_write_command(eap) == OK)
        arglist_edit_index(eap, target);
}

void ex_write_all(excmd_arg_rec *eap)
{
    int errors = 0;
    int quitting = eap->command_index != CMD_wall;
    if (quitting)
        main_state.exiting_now = 1;
    // A yes to a :confirm question sets eap->bang for one buffer only; the saved value is put back
    // before the next one.
    int16_t bang = eap->bang;
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr;) {
        if (!buf_is_modified(buf)) {
            buf = buf->next;
            continue;
        }
        // Tested inside the loop, so the error appears only if some buffer is modified. It would
        // hold for all the others too, hence the break.
        if (!opt_global.p_write) {
            write_enabled_check();
            ++errors;
            break;
        }
        if (buf->full_name == nullptr && cmdmod.browse)
            buf_browse_save_name(buf);
        if (buf->full_name == nullptr) {
            emsg_show_long("E141: No file name for buffer %ld", buf->number);
            ++errors;
        } else if (buf_check_readonly(&eap->bang, buf)
                   || file_check_overwrite(0, buf->full_name, buf->short_name, buf, eap) == FAIL) {
            ++errors;
        } else {
            if (buf_write_whole(eap->bang, buf) == FAIL)
                ++errors;
            // Autocommands of the write may have wiped the buffer out, and then buf->next cannot
            // be read. The walk starts again at the head, where buffers no longer modified are
            // passed over.
            if (!buf_exists(buf)) {
                buf = buffer_state.buffer_list_head;
                eap->bang = bang;
                continue;
            }
        }
        eap->bang = bang;
        buf = buf->next;
    }
    if (quitting) {
        // One failure is enough to stay: the exit happens only if no buffer was refused or failed.
        if (errors == 0)
            main_exit(0);
        exit_request_cancel();
    }
}

void ex_drop(excmd_arg_rec *eap)
{
    if (arglist_replace_with(eap->arg) == FAIL)
        return;
    if (cmdmod.tab != 0) {
        ex_all(eap);   // a tab page for each file
        return;
    }
    // A window without an argument list of its own uses the global one.
    arglist_rec *al = current_window->arg_list != nullptr ? current_window->arg_list : &arglist_global;
    if (al->entries.count == 0)
        return;
    // a window that shows the first file already (in any tab page) is gone to
    buffer_rec *first = buf_find_by_number(static_cast<arglist_entry_rec *>(al->entries.data)[0].buffer_number);
    if (first != nullptr && (current_buffer == first || win_enter_any_tab_showing(first) != nullptr)) {
        current_window->arg_index = 0;
        arglist_check_win_current(current_window);
        return;
    }
    int refuse = 0;
    // If the current buffer may not be hidden, this finds out whether leaving it would be refused.
    // Messages are suppressed because a refusal is no error here: it only selects CMD_sfirst
    // below.
    if (!buf_should_hide(current_buffer)) {
        ++msg_state.emsg_suppress_count;
        refuse = buf_refuse_abandon_changed(opt_global.p_awa, 0, 0, 0, current_buffer);
        --msg_state.emsg_suppress_count;
    }
    eap->command_index = refuse ? CMD_sfirst : CMD_first;
    ex_arg_first(eap);
}
