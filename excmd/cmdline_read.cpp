// The line typed after ":" until the command-line editor exists: a plain
// reader on the command-line row with the line-getter interface of the
// executor. Enter ends the line; Esc, CTRL-C and a backspace on an empty
// line abandon it; CTRL-U empties it; CTRL-V takes the next key literally.
#include "excmd/cmdline.h"

#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "display/input.h"
#include "core/main.h"
#include "core/msgscroll.h"
#include "display/screen.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/typeahead.h"

static void draw_line(int prompt, const grow_array_rec *line)
{
    msg_cursor_row = cmdline_first_row;
    msg_cursor_col = 0;
    msg_put_char(prompt);
    for (int i = 0; i < line->count; ++i) {
        char_u c[2] = {static_cast<const char_u *>(line->data)[i], 0};
        msg_put_printable(c);
    }
    int16_t row = msg_cursor_row, col = msg_cursor_col;
    msg_clear_to_end();
    screen_place_cursor(row, col);
}

char_u *cmdline_last_executed;
char_u *cmdline_last_pending;
char_u *cmdline_repeat_copy;

char_u *cmdline_typed_line_getter(int prompt, void *, int)
{
    grow_array_rec line;
    grow_array_init_sized(1, 40, &line);
    int16_t saved_mode = editor_mode;
    editor_mode = static_cast<int16_t>(MODE_CMDLINE);
    int literal = 0;
    int done = 0;
    int cancelled = 0;
    msg_keep_scroll = 0;
    cmdline_screen_row();
    draw_line(prompt, &line);
    while (!done && !cancelled) {
        int c = typeahead_get_key();
        if (interrupt_flag) {
            interrupt_flag = 0;
            cancelled = 1;
            break;
        }
        if (literal) {
            literal = 0;
        } else if (c == KEY_CR || c == KEY_NL) {
            done = 1;
            break;
        } else if (c == KEY_ESC || c == KEY_CTRL_C) {
            cancelled = 1;
            break;
        } else if (c == KEY_BS_CHAR || c == 127 || c == K_BS) {
            if (line.count == 0)
                cancelled = 1;
            else
                --line.count;
            draw_line(prompt, &line);
            continue;
        } else if (c == 21) {   // CTRL-U
            line.count = 0;
            draw_line(prompt, &line);
            continue;
        } else if (c == KEY_CTRL_V || c == 17) {   // CTRL-V, CTRL-Q
            literal = 1;
            continue;
        }
        if (c <= 0 || c > 255)
            continue;   // special keys are not edited yet
        if (grow_array_append_byte(c, &line))
            draw_line(prompt, &line);
    }
    editor_mode = saved_mode;
    char_u *text = nullptr;
    if (!cancelled) {
        text = str_dup_len(static_cast<uint32_t>(line.count),
                           line.count > 0 ? static_cast<char_u *>(line.data) : reinterpret_cast<const char_u *>(""));
        if (text != nullptr && prompt == ':' && line.count > 0) {
            mem_free(cmdline_last_pending);
            cmdline_last_pending = str_dup(text);
        }
    } else {
        msg_cursor_row = cmdline_first_row;
        msg_cursor_col = 0;
        msg_line_has_text = 0;
        msg_clear_to_end();
    }
    grow_array_clear(&line);
    return text;
}

void cmdline_goto_start(int clear)
{
    msg_begin();
    msg_cursor_col = static_cast<int16_t>(msg_right_to_left ? p_co - 1 : 0);
    if (clear)
        msg_clear_to_end();
    screen_place_cursor(cmdline_first_row, 0);
}

// The command line starts below the last window and its status line, or
// on the last row in Ex mode and while messages scrolled.
void cmdline_screen_row(void)
{
    if (ex_mode_flag || msg_lines_scrolled || last_window == nullptr)
        cmdline_first_row = static_cast<int16_t>(p_lines - 1);
    else
        cmdline_first_row = static_cast<int16_t>(last_window->row + last_window->height
                                                 + last_window->status_height);
}
