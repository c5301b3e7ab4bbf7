// The Ex commands that split windows or open tab pages and edit in them
// (":split", ":vsplit", ":new", ":vnew", ":sview", ":sfind", ":tabedit",
// ":tabnew", ":tabfind"), edit a file found in 'path' (":find"), set a window's size (":resize")
// and run a window command (":wincmd").
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/message.h"
#include "display/fname_cursor.h"
#include "display/window.h"
#include "editing/normal.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "storage/buffer.h"

// The count-th match of the argument in 'path' (relative to the current
// file too): a new string, or NULL after the error.
static char_u *find_argument_in_path(excmd_arg_rec *eap, int32_t count)
{
    if (*eap->arg == '\0') {
        eap->error_message = "E471: Argument required";
        return nullptr;
    }
    return fname_find_in_path((int)std::strlen(reinterpret_cast<char *>(eap->arg)),
                              FNAME_IN_PATH | FNAME_REPORT | FNAME_REL, current_buffer->full_name, count,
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
        if (*eap->arg != '\0' && current_window != old_window && old_window->buffer != current_buffer
            && !cmdmod.keepalt)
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
    mouse_follow_pending = 1;
    int idx = eap->command_index;
    if (current_buffer->p_buftype != nullptr && current_buffer->p_buftype[0] == 'q') {
        if (idx == CMD_split)
            idx = eap->command_index = CMD_new;
        else if (idx == CMD_vsplit)
            idx = eap->command_index = CMD_vnew;
    }
    cmdmod.browse = 0;
    window_rec *old_window = current_window;
    char_u *typed = eap->arg;
    char_u *found = nullptr;
    if (idx == CMD_sfind || idx == CMD_tabfind) {
        found = find_argument_in_path(eap, 1);
        if (found == nullptr)
            return;
        eap->arg = found;
    }
    split_and_edit(eap, idx, old_window);
    eap->arg = typed;
    mem_free(found);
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
        wp = first_window;
        for (linenr_t n = eap->last_line; wp->next != nullptr && n > 1; --n)
            wp = wp->next;
    }
    mouse_follow_pending = 1;
    const char *arg = reinterpret_cast<const char *>(eap->arg);
    long n = std::atol(arg);
    int vertical = (cmdmod.split & SPLIT_VERTICAL) != 0;
    if (*arg == '-' || *arg == '+')
        n += vertical ? current_window->width : current_window->height;
    else if (*arg == '\0')
        n = 9999;
    if (vertical)
        win_resize_width((int)n, wp);
    else
        win_resize_height((int)n, wp);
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
