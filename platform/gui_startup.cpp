// The GUI state record and bringing the GUI up and down: the start from a
// running editor, the GUI initialisation files, opening the windows, the
// font, and closing, ending the session and destroying the main window.
#include "platform/gui.h"
#include "platform/os_services.h"
#include "platform/gui_cursor.h"

#include <cstring>

#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/screen.h"
#include "display/selection.h"
#include "display/statusline.h"
#include "display/term.h"
#include "display/termout.h"
#include "display/window.h"
#include "excmd/arglist.h"
#include "excmd/source.h"
#include "host/host.h"
#include "platform/gui_draw.h"
#include "platform/gui_font.h"
#include "platform/gui_menu.h"
#include "platform/gui_mouse.h"
#include "platform/gui_scrollbar.h"
#include "platform/gui_window.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/bufedit.h"
#include "syntax/highlight.h"

gui_state_rec gui_state;

// Kinds of initialisation file for source_file_run.
static const int RC_PLAIN = 0, RC_USER_GUI = 2;

int gui_state_reset(void)
{
    static int done;
    if (done) return 1;
    done = 1;
    gui_state.has_focus = 1;
    gui_state.drag_bar_kind = -1;
    gui_state.drag_window = nullptr;
    gui_state.pointer_hidden = 0;
    gui_state.out_col = gui_state.out_row = 0;
    gui_state.cursor_drawn = 0;
    gui_state.text_columns = (int16_t)opt_global.p_co;
    gui_state.text_rows = (int16_t)opt_global.p_lines;
    shape_parse_setting(2);
    shape_parse_setting(1);
    gui_state.scroll_top = 0;
    gui_state.scroll_bottom = (int16_t)(gui_state.text_rows - 1);
    gui_state.scroll_left = 0;
    gui_state.scroll_right = (int16_t)(gui_state.text_columns - 1);
    gui_state.highlight = 0;
    gui_state.char_width = gui_state.char_height = 1;
    gui_state.norm_font = 0;
    gui_state.menu_shown = 1;
    gui_state.menu_height = 1;
    gui_state.menu_width = 0;
    gui_state.vbar_width = gui_state.hbar_height = 16;
    gui_state.hbar_last_wrap = -1;
    gui_state.shell_created = 0;
    gui_state.shutting_down = 0;
    return 1;
}

void gui_preinit(int *argc, char **argv)
{
    (void)argc;
    (void)argv;
    gui_state.in_use = 0;
    gui_state.starting = 0;
}

int gui_not_active(void) { return !gui_state.in_use || gui_state.starting; }

// Sources a file named with environment variables; 1 when it was read.
static int source_expanded(const char *name, int kind)
{
    return source_file_run(0, kind, (const char_u *)name);
}

// 1 when the file in the current directory is the same as the named one.
static int same_file(const char *here, const char *name)
{
    char_u *full = env_expand_copy((const char_u *)name);
    if (!full) return 0;
    int r = path_compare_full(0, (const char_u *)here, full) & FPC_SAME;
    mem_free(full);
    return r;
}

// The GUI initialisation files: the "-U" file, or the system file, GJUBINIT
// or the user's file, and with 'exrc' the one in the current directory.
static void source_gui_init_files(void)
{
    if (main_state.gui_rc_name_arg != nullptr) {
        const char *n = (const char *)main_state.gui_rc_name_arg;
        if (strcmp(n, "NONE") != 0 && strcmp(n, "NORC") != 0 &&
            source_file_run(0, RC_PLAIN, main_state.gui_rc_name_arg) != 1)
            emsg_show_str((const char_u *)"E230: Cannot read from \"%s\"", main_state.gui_rc_name_arg);
        return;
    }
    source_expanded("$JUB/gjubrc", RC_PLAIN);
    if (!startup_exec_env_var(0, (const char_u *)"GJUBINIT") &&
        source_expanded("$HOME/_gjubrc", RC_USER_GUI) != 1)
        source_expanded("$JUB/_gjubrc", RC_USER_GUI);
    if (opt_global.p_ex) {
        secure_level = opt_global.p_secure;
        const char *local = "_gjubrc";
        if (!same_file(local, "$HOME/_gjubrc") && !same_file(local, "$JUB/gjubrc") &&
            !same_file(local, "$JUB/_gjubrc"))
            source_file_run(0, RC_USER_GUI, (const char_u *)local);
        if (secure_level == 2) msgscroll_state.msg_enter_pending = 1;
        secure_level = 0;
    }
}

// Gives the GUI up after a failure to open it.
static void gui_give_up(void)
{
    gui_state.in_use = 0;
    clip_init_state(0);
}

void gui_setup_shell(void)
{
    if (wingui_state.gui_init_files_depth == 0) {
        wingui_state.gui_init_files_depth++;
        clip_init_state(1);
        gui_state_reset();
        opt_set_value_by_name(0, 0, nullptr, (const char_u *)"paste");
        if (opt_global.p_go == nullptr || strchr((const char *)opt_global.p_go, 'M') == nullptr) {
            wingui_state.menu_sys_loading = 1;
            source_expanded("$JUBRUNTIME/menu.jub", RC_PLAIN);
            wingui_state.menu_sys_loading = 0;
        }
        if (!opt_was_set((const char_u *)"mouse"))
            set_string_option_direct(-1, OPT_FREE, 0, (const char_u *)"a", (const char_u *)"mouse");
        source_gui_init_files();
        if (msgscroll_state.msg_enter_pending || msg_state.msg_any_written)
            msg_wait_enter(0);
        wingui_state.gui_init_files_depth--;
    }
    if (gui_state.in_use) return;
    gui_state.in_use = 1;
    if (!wingui_open_windows()) {
        gui_give_up();
        return;
    }
    msg_state.emsg_on_screen = 0;
    msgscroll_state.msg_lines_scrolled = 0;
    msg_scrollback_free();
    msgscroll_state.msg_enter_pending = 0;
    msg_state.msg_any_written = 0;

    const char_u *fonts = opt_global.p_gfn != nullptr && *opt_global.p_gfn ? opt_global.p_gfn : hl_normal_font_name();
    if (!gui_set_font_list(fonts != nullptr ? fonts : (const char_u *)"")) {
        emsg_show((const char_u *)"E665: Cannot start GUI, no valid font found");
        gui_give_up();
        return;
    }
    gui_state.text_columns = (int16_t)opt_global.p_co;
    gui_state.text_rows = (int16_t)opt_global.p_lines;
    gui_reset_scroll_region();

    for (window_rec *w = window_state.first_window; w != nullptr; w = w->next) {
        gui_scrollbar_create(0, w, &w->scrollbars[0]);
        gui_scrollbar_create(1, w, &w->scrollbars[1]);
    }
    gui_scrollbar_create(2, nullptr, &gui_state.bottom_bar);
    menu_create_gui_tree(wingui_state.menu_root);
    gui_apply_guioptions(nullptr);
    gui_state.shell_created = 1;
    gui_fit_window_to_text(0, 0, 15);
    wingui_show_main_window();
    title_refresh();
    title_send_to_window();
    opt_guess_background();
    screen_adapt_to_size();
    if (opt_global.p_ch != 1) win_cmdheight_changed();
}

void gui_launch(void)
{
    char_u *old_term = str_dup(p_term != nullptr ? p_term : (const char_u *)"");
    term_set_input_mode(0);
    if (termout_state.term_full_screen_started) term_cursor_show();
    gui_state.starting = 1;
    termout_state.term_full_screen_started = 0;
    wingui_state.gui_launch_depth++;
    term_set_initial_name((const char_u *)"builtin_gui");
    gui_state.starting = (int16_t)(wingui_state.gui_launch_depth - 1);
    // Without a back end there is no terminal to fall back to either: the
    // start gives up (the reason is on standard error already).
    if (!gui_state.in_use && !host_start_failed()) {
        if (old_term != nullptr) term_set_by_name(old_term);
        term_set_input_mode(2);
        opt_init_title_icon();
    }
    mem_free(old_term);
    if (gui_state.in_use)
        au_fire_event(EVENT_GUIENTER, 0, nullptr, nullptr, current_buffer);
    wingui_state.gui_launch_depth--;
}

int gui_has_no_screen(void) { return host_start_failed(); }

// A command ends at NUL, a line break, a double quote or a bar.
static int ends_command(int c) { return c == 0 || c == '\n' || c == '"' || c == '|'; }

void ex_gui_start(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    if (arg[0] == '-' && (arg[1] == 'f' || arg[1] == 'b') &&
        (arg[2] == 0 || arg[2] == ' ' || arg[2] == '\t')) {
        arg += 2;
        while (*arg == ' ' || *arg == '\t') arg++;
        eap->arg = arg;
    }
    if (!gui_state.in_use) {
        msg_clear_to_end();
        gui_launch();
    }
    if (!ends_command(*eap->arg)) ex_arg_next(eap);
}

void gui_shutdown(void)
{
    hl_free_gui_fonts();
    gui_state.in_use = 0;
    wingui_destroy_windows();
    host_shutdown();
}

void gui_close_request(void)
{
    cmdmod_rec saved = cmdmod;
    cmdmod.browse = 1;
    cmdmod.confirm = 1;
    main_state.exit_in_progress = 1;
    if (!buf_find_unsaved_any(0)) main_exit(0);
    main_state.exit_in_progress = 0;
    cmdmod = saved;
    screen_cursor_to_curwin();
    term_flush_output();
}

void wingui_end_session(void)
{
    // A deadly signal ended the session: the fatal exit, with its message;
    // when it runs already (its writes poll) it goes on to its end, and
    // while it is held back the work that holds it ends it.
    os_exit_on_deadly_signal();
    if (os_deadly_exit_running() || (os_deadly_signal() && os_deadly_exit_held()))
        return;
    main_exit_preserving(1);
}

void wingui_on_destroy(host_hwnd)
{
    if (!wingui_state.wingui_destroying) gui_close_request();
}

void wingui_destroy_windows(void)
{
    if (wingui_state.wingui_main_window && host_is_window(wingui_state.wingui_main_window)) {
        wingui_state.wingui_destroying = 1;
        host_destroy_window(wingui_state.wingui_main_window);
    }
    wingui_state.wingui_main_window = 0;
    wingui_state.wingui_text_area = 0;
}
