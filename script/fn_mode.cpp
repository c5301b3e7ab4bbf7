// Built-in functions that report the editor's mode and reach into the
// command line and Insert-mode completion while they are active: mode(),
// visualmode(), getcmdline(), getcmdpos(), getcmdtype(), setcmdpos(),
// pumvisible(), complete(), complete_add() and complete_check().
#include "core/memory.h"
#include "core/message.h"
#include "display/popupmenu.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/complete.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"
#include "storage/buffer.h"

// A new String of the one character c ("" for 0).
static void set_char_result(tv_rec *rettv, int c)
{
    char_u buf[2] = {static_cast<char_u>(c), '\0'};
    rettv->type = TV_STRING;
    rettv->vval.string = str_dup(buf);
}

// mode(): "n", "v", "V", CTRL-V, "s", "S", CTRL-S, "i", "R", "c" or "r".
void f_mode(tv_rec *, tv_rec *rettv)
{
    int c;
    if (normal_state.visual_active)
        c = normal_state.visual_select ? normal_state.visual_mode_char - 3 : normal_state.visual_mode_char;
    else if (typeahead_state.editor_mode == 0x201 || typeahead_state.editor_mode == 0x300 || typeahead_state.editor_mode == 0x400)
        c = 'r';
    else if (typeahead_state.editor_mode & MODE_INSERT)
        c = (typeahead_state.editor_mode & MODE_REPLACE_FLAG) ? 'R' : 'i';
    else if (typeahead_state.editor_mode & MODE_CMDLINE)
        c = 'c';
    else
        c = 'n';
    set_char_result(rettv, c);
}

// visualmode([expr]): the kind of the buffer's last Visual selection; a
// non-zero Number or non-empty String forgets it afterwards.
void f_visualmode(tv_rec *argvars, tv_rec *rettv)
{
    set_char_result(rettv, current_buffer->visual_mode_eval);
    if (argvars[0].type != TV_UNKNOWN) {
        int forget = argvars[0].type == TV_STRING
                         ? argvars[0].vval.string != nullptr && *argvars[0].vval.string != '\0'
                         : get_tv_number_or_zero(&argvars[0]) != 0;
        if (forget)
            current_buffer->visual_mode_eval = 0;
    }
}

void f_getcmdline(tv_rec *, tv_rec *rettv)
{
    rettv->type = TV_STRING;
    rettv->vval.string = cmdline_get_text_copy();
}

void f_getcmdpos(tv_rec *, tv_rec *rettv)
{
    rettv->vval.number = cmdline_get_cursor_pos() + 1;
}

void f_getcmdtype(tv_rec *, tv_rec *rettv)
{
    set_char_result(rettv, cmdline_get_type_char());
}

// setcmdpos(pos): where the command-line cursor goes when the expression
// being evaluated returns; 0 done, 1 outside the command line.
void f_setcmdpos(tv_rec *argvars, tv_rec *rettv)
{
    int32_t pos = get_tv_number_or_zero(&argvars[0]);
    if (pos >= 1)
        rettv->vval.number = cmdline_set_new_pos(pos - 1);
}

void f_pumvisible(tv_rec *, tv_rec *rettv)
{
    rettv->vval.number = popup_menu_shown() ? 1 : 0;
}

// complete(startcol, matches): starts Insert-mode completion with the List.
void f_complete(tv_rec *argvars, tv_rec *)
{
    if (!(typeahead_state.editor_mode & MODE_INSERT)) {
        emsg_show("E785: complete() can only be used in Insert mode");
        return;
    }
    if (argvars[1].type != TV_LIST || argvars[1].vval.list == nullptr) {
        emsg_show("E474: Invalid argument");
        return;
    }
    int32_t startcol = get_tv_number(&argvars[0], nullptr);
    if (startcol <= 0)
        return;
    compl_start_with_list(static_cast<colnr_t>(startcol - 1), argvars[1].vval.list);
}

void f_complete_add(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = compl_add_script_item(&argvars[0]);
}

// complete_check(): 1 when a typed key interrupted the completion.
void f_complete_check(tv_rec *, tv_rec *rettv)
{
    int16_t saved = redraw_block_count;
    redraw_block_count = 0;
    rettv->vval.number = compl_poll_keys();
    redraw_block_count = saved;
}
