// The Normal commands that start Insert, Replace or Virtual Replace mode
// other than i, a, I and A: o, O, R, gR, gI and gi.
#include <cstring>

#include "core/message.h"
#include "core/option_complete.h"
#include "display/diff.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "display/fold.h"
#include "editing/insert.h"
#include "editing/keys.h"
#include "editing/typeahead.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/operator.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "storage/undo.h"

// FALSE (with the message) when the buffer may not be changed.
static int insert_cmd_allowed(oparg_rec *oap)
{
    if (!current_buffer->p_modifiable) {
        emsg_show("E21: Cannot make changes, 'modifiable' is off");
        oparg_clear(oap);
        return 0;
    }
    return 1;
}

void normal_open_line(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    if (normal_state.visual_active && oap->op_kind == OPKIND_NONE) {
        visual_swap_corners(cap->cmd_key);
        return;
    }
    if (oap->op_kind == OPKIND_DELETE && cap->cmd_key == 'o') {
        // "do": the other diff buffer's lines of the change here
        oparg_clear(oap);
        diff_normal_get_put(0);
        return;
    }
    if (oap->op_kind != OPKIND_NONE || normal_state.visual_active) {
        oparg_cancel_beep(oap);
        return;
    }
    if (!insert_cmd_allowed(oap))
        return;
    int dir = cap->cmd_key == 'O' ? -1 : 1;
    // the new line goes below (above) a closed fold, not into it
    linenr_t first, last;
    if (fold_closed_at(wp->cursor.lnum, &first, &last))
        wp->cursor.lnum = dir == 1 ? last : first;
    linenr_t lnum = wp->cursor.lnum;
    if (!u_save_range(lnum - (dir == -1 ? 1 : 0), lnum + (dir == 1 ? 1 : 0)))
        return;
    if (!line_open_new(dir, opt_formatoptions_has('o') ? OPEN_DO_COMMENTS : 0, 0))
        return;
    insert_mode_invoke(cap, cap->cmd_key, 0);
}

// R and gR.  In Visual mode both change the whole lines, as S does.
static void replace_mode_start(cmdarg_rec *cap, int key)
{
    oparg_rec *oap = cap->oparg;
    if (normal_state.visual_active && oap->op_kind == OPKIND_NONE) {
        normal_state.visual_mode_char = 'V';
        cap->cmd_key = 'c';
        cap->second_key = 0;
        normal_operator(cap);
        return;
    }
    if (oap->op_kind != OPKIND_NONE || normal_state.visual_active) {
        oparg_cancel_beep(oap);
        return;
    }
    if (!insert_cmd_allowed(oap))
        return;
    if (current_window->cursor.coladd > 0 && !insert_pad_to_cursor())
        return;
    insert_mode_invoke(cap, key, 0);
}

void normal_replace_mode(cmdarg_rec *cap) { replace_mode_start(cap, 'R'); }

int normal_g_insert_command(cmdarg_rec *cap)
{
    oparg_rec *oap = cap->oparg;
    window_rec *wp = current_window;
    switch (cap->second_key) {
    case 'R':
        replace_mode_start(cap, 'V');
        return 1;
    case 'r': {
        // gr: in Visual mode r with the third key; otherwise the character
        // (a code after CTRL-V) and Esc are typed into Virtual Replace mode
        if (normal_state.visual_active) {
            cap->second_key = cap->third_key;
            normal_replace_char(cap);
            return 1;
        }
        if (oap->op_kind != OPKIND_NONE) {
            oparg_cancel_beep(oap);
            return 1;
        }
        if (!insert_cmd_allowed(oap))
            return 1;
        int c = cap->third_key;
        if (c == KEY_CTRL_V) {
            c = insert_read_char_code();
            // a control character (a NUL is 10 now) is typed after CTRL-V
            // again, so that it goes in as text and not as a key
            if ((c > 0 && c < ' ') || c == 127)
                stuffbuf_add_key(KEY_CTRL_V);
        }
        stuffbuf_add_key(c);
        stuffbuf_add_key(KEY_ESC);
        replace_mode_start(cap, 'v');
        return 1;
    }
    case 'I':
    case 'i':
        if (oap->op_kind != OPKIND_NONE || normal_state.visual_active) {
            oparg_cancel_beep(oap);
            return 1;
        }
        if (!insert_cmd_allowed(oap))
            return 1;
        if (cap->second_key == 'I') {
            wp->cursor.col = 0;
            wp->cursor.coladd = 0;
            insert_mode_invoke(cap, 'g', 0);
            return 1;
        }
        // gi: where Insert mode was left last in this buffer
        if (current_buffer->last_insert.lnum != 0) {
            wp->cursor = current_buffer->last_insert;
            cursor_clamp_line();
            size_t len = std::strlen(reinterpret_cast<char *>(ml_get_cursor_line()));
            if ((size_t)wp->cursor.col > len)
                wp->cursor.col = (colnr_t)len;
            wp->cursor.coladd = 0;
        }
        insert_mode_invoke(cap, 'i', 0);
        return 1;
    default:
        return 0;
    }
}
