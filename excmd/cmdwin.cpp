// The command-line window: the history of one kind of command line edited
// as a buffer in a window split off at the bottom, whose cursor line
// becomes the command line.
#include "excmd/cmdline.h"

#include <cstring>

#include "core/dialog.h"
#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/keys.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "excmd/docmd.h"
#include "script/funcs.h"
#include "storage/autocmd.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/linestore.h"

// Mode bits of the window's own <Tab> mappings.
constexpr int CMDWIN_MAP_INSERT = 0x10;
constexpr int CMDWIN_MAP_NORMAL = 0x01;
// Split flag: the new window goes to the very bottom, full width.
constexpr int CMDWIN_SPLIT_BOTTOM = 0x08;

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// Fires CmdwinEnter or CmdwinLeave with the window's kind as match text.
static void fire_cmdwin_event(int event)
{
    char_u kind[2] = {static_cast<char_u>(cmdline_global_state.cmdwin_type), 0};
    au_fire_event(event, 0, kind, kind, current_buffer);
}

// Fills the window's new buffer: the history of type `type` from the
// oldest entry to the newest, then the line being edited, with the
// cursor on that last line at the command line's cursor.
static void fill_with_history(int type, const cmdline_state_rec *line)
{
    int len = hist_resize();
    linenr_t lnum = 0;
    if (len > 0 && cmdline_global_state.hist_lists[type] != nullptr
        && cmdline_global_state.hist_newest[type] >= 0) {
        int i = cmdline_global_state.hist_newest[type];
        do {
            if (++i == len)
                i = 0;
            const char_u *text = cmdline_global_state.hist_lists[type][i].text;
            if (text != nullptr)
                ml_insert_line(lnum++, const_cast<char_u *>(text), 0, 0);
        } while (i != cmdline_global_state.hist_newest[type]);
    }
    // The buffer's first (empty) line is now the last: it takes the text.
    const char_u *edited = line->text != nullptr ? line->text : U("");
    ml_set_line(lnum + 1, const_cast<char_u *>(edited), 1);
    current_window->cursor.lnum = lnum + 1;
    current_window->cursor.col = line->cursor;
    current_window->cursor.coladd = 0;
    current_window->wanted_col_stale = 1;
    // (the lines went in under the window: what it knew of its rows was
    // found for the empty buffer)
    view_set_topline_win(current_window, 1, 0);
    screen_request_redraw(REDRAW_SCROLL);
}

// Puts the command-line window's result into the command line that was
// saved (now back in cmdline_state); the key the editor handles next.
static int take_result(int result)
{
    cmdline_state_rec *st = &cmdline_state;
    if (script_must_abort() && result != K_IGNORE)
        result = KEY_CTRL_C;
    mem_free(st->text);
    st->text = nullptr;
    if (result == K_XF1 || result == K_XF2) {
        const char *cmd = result == K_XF1 ? "qa!" : "qa";
        if (st->first_char == ':') {
            st->text = str_dup(U(cmd));
            result = KEY_CR;
        } else {
            // Quitting waits until this line is abandoned.
            stuffbuf_add_key(':');
            stuffbuf_add_string(U(cmd));
            stuffbuf_add_key(KEY_CR);
        }
    } else {
        st->text = str_dup(ml_get_cursor_line());
    }
    if (st->text == nullptr) {
        st->length = st->cursor = 0;
        return KEY_CTRL_C;
    }
    st->length = static_cast<int32_t>(std::strlen(reinterpret_cast<char *>(st->text)));
    st->buffer_size = st->length + 1;
    st->cursor = current_window->cursor.col < st->length ? current_window->cursor.col : st->length;
    if (result == K_IGNORE)
        cmdline_set_cursor_col();
    return result;
}

int cmdwin_open(void)
{
    if (cmdline_global_state.cmdwin_type != 0 || cmdline_global_state.cmdline_masked > 0) {
        bell_flush_typeahead();
        return K_IGNORE;
    }

    // A Visual area of the window below does not carry into the new one.
    visual_abort();

    grow_array_rec sizes;
    win_layout_save_sizes(&sizes);
    window_rec *old_window = current_window;
    buffer_rec *old_buffer = current_buffer;
    int saved_restart = normal_state.insert_restart_cmd;
    int saved_rtl = msg_state.msg_right_to_left;
    int saved_mode = typeahead_state.editor_mode;
    int saved_ex_mode = main_state.ex_mode_flag;

    ++autocmd_state.au_blocked_count;
    cmdmod.tab = 0;
    if (!win_new_by_split(static_cast<int>(opt_global.p_cwh), CMDWIN_SPLIT_BOTTOM)) {
        --autocmd_state.au_blocked_count;
        grow_array_clear(&sizes);
        bell_flush_typeahead();
        cmdline_redraw();   // below the message that said why
        return K_IGNORE;
    }
    cmdline_global_state.cmdwin_type =
        cmdline_state.first_char != 0 ? cmdline_state.first_char : '-';

    edit_file_in_window(0, nullptr, nullptr, nullptr, 1, ECMD_HIDE);
    buf_set_names(current_buffer, U("command-line"), U("command-line"));
    opt_set_value_by_name(0, OPT_LOCAL, U("nofile"), U("buftype"));
    opt_set_value_by_name(0, OPT_LOCAL, nullptr, U("swapfile"));
    opt_set_value_by_name(1, OPT_LOCAL, nullptr, U("modifiable"));
    current_window->options.p_rightleft = msg_state.msg_right_to_left;
    msg_state.msg_right_to_left = 0;
    current_window->options.p_scrollbind = 0;
    --autocmd_state.au_blocked_count;
    msgscroll_state.msg_enter_pending = 0;

    int type = hist_type_of_char(cmdline_state.first_char == 0 && cmdline_state.input_mode
                                     ? '@'
                                     : cmdline_state.first_char);
    if (type == HIST_CMD || type == HIST_DEBUG) {
        if (opt_global.p_wc == KEY_TAB) {
            map_add_from_text(CMDWIN_MAP_INSERT, U("<buffer> <Tab> <C-X><C-V>"));
            map_add_from_text(CMDWIN_MAP_NORMAL, U("<buffer> <Tab> a<C-X><C-V>"));
        }
        opt_set_value_by_name(0, OPT_LOCAL, U("jub"), U("filetype"));
    }
    opt_set_value_by_name(0, OPT_LOCAL, nullptr, U("textwidth"));
    fill_with_history(type, &cmdline_state);

    // The command line waits aside while the window is edited.
    cmdline_state_rec saved_line = cmdline_state;
    cmdline_state.text = nullptr;
    cmdline_state.prompt = nullptr;
    main_state.ex_mode_flag = 0;
    typeahead_state.editor_mode = MODE_NORMAL;
    term_update_mouse();

    fire_cmdwin_event(EVENT_CMDWINENTER);
    int saved_block = redraw_block_count;
    redraw_block_count = 0;
    main_state.cmdwin_result = 0;
    main_loop_run(1, 0);
    redraw_block_count = static_cast<int16_t>(saved_block);
    fire_cmdwin_event(EVENT_CMDWINLEAVE);

    cmdline_state = saved_line;
    cmdline_global_state.cmdwin_type = 0;
    main_state.ex_mode_flag = static_cast<int16_t>(saved_ex_mode);

    int result;
    if (!win_pointer_valid(old_window) || !buf_exists(old_buffer)) {
        emsg_show(U("E199: Active window or buffer deleted"));
        result = KEY_CTRL_C;
    } else {
        result = take_result(main_state.cmdwin_result);

        ++autocmd_state.au_blocked_count;
        window_rec *cmd_window = current_window;
        buffer_rec *cmd_buffer = current_buffer;
        win_make_current(0, old_window);
        win_close_window(cmd_window, 1);
        if (buf_exists(cmd_buffer))
            buf_close_in_window(DOBUF_WIPE, cmd_buffer, nullptr);
        win_layout_restore_sizes(&sizes);
        --autocmd_state.au_blocked_count;
    }
    main_state.cmdwin_result = static_cast<int16_t>(result);
    grow_array_clear(&sizes);
    normal_state.insert_restart_cmd = static_cast<int16_t>(saved_restart);
    msg_state.msg_right_to_left = static_cast<int16_t>(saved_rtl);
    typeahead_state.editor_mode = static_cast<int16_t>(saved_mode);
    term_update_mouse();
    // The windows come back before the line runs, so that what it shows
    // is not drawn over; editing goes on below them with the ignore key.
    screen_draw_pending(0);
    if (result == K_IGNORE)
        cmdline_redraw();
    return result;
}
