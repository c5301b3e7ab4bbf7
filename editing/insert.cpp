// Insert mode: typed characters become text at the cursor until Esc. This
// is the core of the mode: plain characters, Enter and Backspace within
// what was typed; the typed keys go to the redo buffer so that "." repeats
// the change.
#include <cstring>

#include "core/memory.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "editing/insert.h"
#include "editing/keys.h"
#include "editing/lineedit.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/undo.h"

pos_rec insert_start;

// Splits the cursor line at the cursor; the cursor goes to the start of
// the new line.
static int insert_line_break(void)
{
    window_rec *wp = current_window;
    linenr_t lnum = wp->cursor.lnum;
    if (!u_save_range(lnum - 1, lnum + 1))
        return 0;
    char_u *line = ml_get_cursor_line();
    char_u *rest = str_dup(line + wp->cursor.col);
    if (rest == nullptr)
        return 0;
    if (!ml_insert_line(lnum, rest, 0, 0)) {
        mem_free(rest);
        return 0;
    }
    mem_free(rest);
    line_truncate_at_cursor(0);
    chg_lines_appended_marks(lnum, 1);
    ++wp->cursor.lnum;
    wp->cursor.col = 0;
    return 1;
}

int insert_mode_run(int cmd, int startln, int32_t count)
{
    (void)cmd;
    (void)startln;
    (void)count;
    window_rec *wp = current_window;
    insert_start = wp->cursor;
    editor_mode = MODE_INSERT;
    mode_msg_dirty = 1;
    for (;;) {
        if (pending_redraw_level != 0)
            screen_draw_pending(0);
        screen_cursor_to_curwin();
        int c = typeahead_get_key();
        if (c == KEY_ESC || c == KEY_CTRL_C) {
            redobuf_add_key(KEY_ESC);
            break;
        }
        if (c == KEY_CR || c == KEY_NL || c == K_KENTER) {
            if (insert_line_break())
                redobuf_add_key(KEY_CR);
            continue;
        }
        if (c == K_BS || c == KEY_BS_CHAR) {
            if (wp->cursor.lnum == insert_start.lnum && wp->cursor.col > insert_start.col) {
                --wp->cursor.col;
                line_delete_char_at_cursor(0);
                redobuf_add_key(c);
            }
            continue;
        }
        if (c < 0 || c > 255)
            continue;
        line_insert_char_at_cursor(c);
        redobuf_add_key(c);
    }
    current_buffer->changed_start_mark = insert_start;
    current_buffer->changed_end_mark = wp->cursor;
    editor_mode = MODE_NORMAL;
    mode_msg_dirty = 1;
    if (wp->cursor.col > 0)
        --wp->cursor.col;
    wp->wanted_col_stale = 1;
    return 0;
}
