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
#include "editing/register.h"
#include "core/dialog.h"
#include "editing/typeahead.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/linestore.h"
#include "storage/undo.h"

pos_rec insert_start;
char_u *last_inserted_text;
int16_t last_inserted_prefix_len;

char_u *insert_last_text_copy(void)
{
    if (last_inserted_text == nullptr)
        return nullptr;
    const char_u *t = last_inserted_text + last_inserted_prefix_len;
    size_t len = std::strlen(reinterpret_cast<const char *>(t));
    if (len > 0 && t[len - 1] == KEY_ESC)
        --len;
    return str_dup_len((uint32_t)len, t);
}

// The length of the redo text so far.
static int16_t redo_text_len(void)
{
    char_u *r = redobuf_contents();
    int16_t n = r != nullptr ? (int16_t)std::strlen(reinterpret_cast<char *>(r)) : 0;
    mem_free(r);
    return n;
}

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

// Inserts the keys typed during one insert again, for a count.
static void insert_again(const char_u *keys, size_t len)
{
    for (size_t i = 0; i < len; ++i) {
        if (keys[i] == KEY_CR)
            insert_line_break();
        else
            line_insert_char_at_cursor(keys[i]);
    }
}

int insert_mode_run(int cmd, int startln, int32_t count)
{
    window_rec *wp = current_window;
    if (count < 1)
        count = 1;
    if (cmd == 'r' || cmd == 'v')
        count = 1;
    if (cmd != 0 && insert_restart_cmd == 0) {
        redobuf_reset();
        redobuf_add_number(count);
        if (cmd == 'V' || cmd == 'v') {
            redobuf_add_string(reinterpret_cast<const char_u *>(cmd == 'V' ? "gR" : "gr"));
        } else {
            redobuf_add_key(cmd);
            if (cmd == 'g')
                redobuf_add_key('I');
        }
    }
    if (startln)
        wp->cursor.col = 0;
    insert_start = wp->cursor;
    int16_t prefix_len = redo_text_len();
    editor_mode = MODE_INSERT;
    mode_msg_dirty = 1;
    // the keys typed in this insert, for a count
    char_u typed[512];
    size_t typed_len = 0;
    int typed_all = 1;
    int need_undo_save = 1;
    for (;;) {
        if (pending_redraw_level != 0)
            screen_draw_pending(0);
        screen_cursor_to_curwin();
        int c = typeahead_get_key();
        if (c == KEY_ESC || c == KEY_CTRL_C) {
            for (int32_t n = 1; n < count && typed_all; ++n)
                insert_again(typed, typed_len);
            redobuf_add_key(KEY_ESC);
            break;
        }
        if (c == KEY_CR || c == KEY_NL || c == K_KENTER) {
            if (insert_line_break()) {
                need_undo_save = 1;
                redobuf_add_key(KEY_CR);
                if (typed_len < sizeof typed)
                    typed[typed_len++] = KEY_CR;
                else
                    typed_all = 0;
            }
            continue;
        }
        if (c == K_BS || c == KEY_BS_CHAR) {
            if (wp->cursor.lnum == insert_start.lnum && wp->cursor.col > insert_start.col) {
                --wp->cursor.col;
                line_delete_char_at_cursor(0);
                redobuf_add_key(c);
                if (typed_len > 0)
                    --typed_len;
            }
            continue;
        }
        if (c == KEY_CTRL_R) {
            // the register's text comes back through the stuff buffer
            ++no_mapping_count;
            int name = typeahead_get_key();
            --no_mapping_count;
            if (name < 0 || name > 255 || !reg_insert_in_insert_mode(name, 0))
                bell_ring();
            continue;
        }
        if (c < 0 || c > 255)
            continue;
        if (need_undo_save) {
            // the line is saved once before the first typed character
            if (!u_save_cursor_line())
                continue;
            need_undo_save = 0;
        }
        line_insert_char_at_cursor(c);
        redobuf_add_key(c);
        if (typed_len < sizeof typed)
            typed[typed_len++] = (char_u)c;
        else
            typed_all = 0;
    }
    current_buffer->changed_start_mark = insert_start;
    current_buffer->changed_end_mark = wp->cursor;
    mem_free(last_inserted_text);
    last_inserted_text = redobuf_contents();
    last_inserted_prefix_len = last_inserted_text != nullptr ? prefix_len : 0;
    ai_indent_pending = 0;
    dollar_col = 0;
    editor_mode = MODE_NORMAL;
    mode_msg_dirty = 1;
    if (wp->cursor.col > 0)
        --wp->cursor.col;
    wp->wanted_col_stale = 1;
    return 0;
}
