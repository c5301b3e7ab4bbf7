// The main routine: the start-up sequence from the argument vector to the
// main loop, with its steps for the initialisation files, standard input,
// the windows of the argument files and the commands of the command line.
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "core/args.h"
#include "core/filename.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "syntax/spell.h"
#include "display/selection.h"
#include "display/cursor.h"
#include "display/diff.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/term.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/mapping.h"
#include "editing/normal.h"
#include "editing/register.h"
#include "editing/typeahead.h"
#include "excmd/arglist.h"
#include "excmd/docmd.h"
#include "excmd/quickfix.h"
#include "excmd/source.h"
#include "excmd/tags.h"
#include "platform/gui.h"
#include "platform/os_services.h"
#include "platform/gui_loop.h"
#include "platform/gui_scrollbar.h"
#include "platform/os_entry.h"
#include "script/debugger.h"
#include "script/except.h"
#include "script/value.h"
#include "script/vvars.h"
#include "storage/blockfile.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/bufedit.h"
#include "storage/filestatus.h"
#include "storage/recover.h"
#include "storage/crypt.h"
#include "storage/infofile.h"
#include "storage/mark.h"
#include "storage/modeline.h"
#include "storage/swapname.h"
#include "syntax/highlight.h"
#include "script/scriptid.h"

main_state_rec main_state;

// Every member back to its start-up value; nothing in the record is owned.
void main_state_reset(void) { main_state = main_state_rec{}; }

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// 1 when a string option has a non-empty value.
static int opt_string_set(const char *name)
{
    int32_t n = 0;
    char_u *s = nullptr;
    if (opt_get_value_by_name(U(name), &n, &s, 0) != 0 || s == nullptr)
        return 0;
    int set = *s != '\0';
    mem_free(s);
    return set;
}

// Leaves with a message on stderr when a first allocation failed.
[[noreturn]] static void startup_out_of_memory(const char *what)
{
    std::fprintf(stderr, "E342: Out of memory!  (%s)\n", what);
    os_exit(2);
}

static int arglist_count(void) { return arglist_global.entries.count; }

static arglist_entry_rec *arglist_entry(int i)
{
    return static_cast<arglist_entry_rec *>(arglist_global.entries.data) + i;
}

static void startup_show_early_messages(void);
static int buffer_loaded(buffer_rec *buf) { return buf != nullptr && buf->line_store.block_file != nullptr; }

// The first allocations, the first window and the options' defaults, then
// the command-line arguments.
static void startup_init_basics(startup_params_rec *params, int argc, char **argv)
{
    os_init_case_tables();
    std::memset(params, 0, sizeof *params);
    params->argc = argc;
    params->argv = argv;
    params->debug_break_level = -1;
    params->window_count = -1;
    main_state.startup_time = static_cast<int32_t>(std::time(nullptr));

    // What the allocator may release when memory runs short, in this order.
    msg_scrollback_register_release();
    bf_register_release();
    script_gc_register_release();
    mem_reserve_refill();
    script_startup_init();
    normal_cmd_index_build();

    io_buffer = static_cast<char_u *>(mem_alloc(IO_BUFFER_SIZE));
    if (io_buffer == nullptr)
        startup_out_of_memory("allocating 1025 bytes");
    name_buffer = static_cast<char_u *>(mem_alloc(NAME_BUFFER_SIZE));
    if (name_buffer == nullptr)
        startup_out_of_memory("allocating 256 bytes");
    std::setlocale(LC_ALL, "");

    int gui_argc = argc;
    gui_preinit(&gui_argc, argv);
    clip_init_state(0);

    if (!startup_first_window())
        startup_out_of_memory("creating the first window");

    reg_init_all();
    arglist_array_init(&arglist_global);
    home_dir_setup();
    opt_init_defaults();
    locale_set_lang_vars();

    startup_mode_from_name(params);
    startup_parse_args(params);
    // Ex mode with standard input not a terminal (and no back end asked
    // for) could never get a typed line: its lines come from standard
    // input, as in silent mode.
    if (main_state.ex_mode_flag && !main_state.silent_mode && !isatty(0) && std::getenv("JUB_BACKEND") == nullptr)
        main_state.ex_lines_piped = 1;
    os_set_batch(main_state.silent_mode || main_state.ex_lines_piped);

    // The GUI is always started in this version.
    gui_state.starting = 1;
}

// The name of the first file argument, or NULL. The names are taken as
// the shell gave them (made buffers as they were read): nothing in them is
// expanded a second time.
static char_u *startup_first_file_name(void)
{
    return arglist_count() > 0 ? arglist_entry_name(arglist_entry(0)) : nullptr;
}

// The screen size, the screen arrays and the default mappings and
// highlighting.
static void startup_init_screen(startup_params_rec *params)
{
    if (params->diff_mode && params->window_count == -1)
        params->window_count = 0;

    ++redraw_block_count;
    os_platform_init();

    if (arglist_count() > 1 && !main_state.silent_mode)
        std::printf("%d files to edit\n", arglist_count());

    ui_query_screen_size();
    win_sizes_first();
    if (params->diff_mode)
        diff_prepare_window(current_window, 0);

    msg_state.cmdline_first_row = msg_state.msg_cursor_row =
        static_cast<int16_t>(opt_global.p_lines - opt_number_by_name("cmdheight"));
    screen_arrays_resize(0);
    opt_init_screen_defaults();

    msg_state.msg_keep_scroll = 1;
    msg_state.msg_no_enter_count = 1;

    map_add_defaults();
    hl_init_defaults(1, 0);
    spell_init_char_tables();
    debugger_state.debug_break_level = params->debug_break_level;
}

// The "--cmd" commands, the initialisation files and the plugins; "-r"
// without a file lists the swap files and leaves. Then the options that
// depend on what those set.
static void startup_run_initialisations(startup_params_rec *params, const char_u *fname)
{
    startup_exec_pre_commands(params);
    startup_source_rc_files(params);
    if (opt_number_by_name("loadplugins"))
        runtime_find_and_source(1, U("plugin/**/*.jub"));

    if (params->diff_mode && params->window_layout == 0)
        params->window_layout = diff_prefers_horizontal() ? 1 : 2;

    if (main_state.recovering_swap && fname == nullptr) {
        swap_list_files(nullptr, 1, 0);
        os_exit(0);
    }

    opt_init_late();
    if (params->no_swap_file)
        opt_set_value_by_name(0, 0, nullptr, U("updatecount"));
    if (opt_number_by_name("rightleft") && opt_number_by_name("altkeymap")) {
        opt_set_value_by_name(0, 0, nullptr, U("hkmap"));
        opt_set_value_by_name(1, 0, nullptr, U("fkmap"));
    }
}

// Starts the GUI (showing the errors of the initialisation files) and
// reads the info file.
static void startup_launch_gui(const startup_params_rec *params)
{
    gui_launch();
    if (!gui_state.in_use && (params->easy_mode || gui_has_no_screen()))
        os_exit(1);
    if (gui_state.in_use)
        startup_show_early_messages();

    if (opt_string_set("jubinfo"))
        infofile_read(1, 0, 0, nullptr);
}

// "-q": reads the error file; leaves when it cannot be read.
static void startup_load_error_file(const startup_params_rec *params)
{
    if (params->error_file != nullptr)
        set_string_option_direct(-1, OPT_FREE, -3, params->error_file, U("errorfile"));
    char_u *ef = nullptr;
    char_u *efm = nullptr;
    int32_t n;
    opt_get_value_by_name(U("errorfile"), &n, &ef, 0);
    opt_get_value_by_name(U("errorformat"), &n, &efm, 0);
    int r = qf_load_error_file(1, nullptr, ef, efm);
    mem_free(ef);
    mem_free(efm);
    if (r < 0) {
        // On the GUI's screen the error would go with it: the exit waits
        // for Enter first.
        if (gui_state.in_use) {
            msg_state.msg_no_enter_count = 0;
            msg_wait_enter(0);
        }
        term_put_string(U("\n"));
        os_exit(3);
    }
}

// Reads standard input for "-", waits for Enter after messages, and
// takes the terminal over.
static void startup_enter_full_screen(const startup_params_rec *params)
{
    main_state.startup_state = 1;
    msg_early_free();
    os_set_starting(1);
    msg_state.msg_no_enter_count = 0;
    if (!main_state.ex_mode_flag)
        msg_state.msg_keep_scroll = 0;

    if (gui_state.in_use)
        gui_wait_input(50);

    if (params->edit_type == EDIT_STDIN && !main_state.recovering_swap)
        startup_read_stdin();

    term_set_input_mode(2);
    if (msgscroll_state.msg_enter_pending || msg_state.msg_any_written)
        msg_wait_enter(1);

    term_enter_full_screen();
    term_update_mouse();
    if (termout_state.term_has_scroll_region)
        term_scroll_region_reset();
    term_cursor_very_visible();

    if (main_state.ex_mode_flag && !gui_state.in_use)
        pending_redraw_level = 50;
    else
        screen_erase_all();

    if (params->ask_for_key)
        crypt_ask_key(1, 1);
}

// Opens the windows and loads their files, jumps to the first error or
// the tag, and runs the "+cmd" and "-c" commands.
static void startup_open_files(startup_params_rec *params)
{
    msg_state.msg_no_enter_count = 1;
    startup_open_windows(params);

    if (main_state.ex_mode_flag)
        current_window->cursor.lnum = current_buffer->line_store.line_count;

    au_fire_event(EVENT_BUFENTER, 0, nullptr, nullptr, current_buffer);
    mark_save_context();

    if (params->edit_type == EDIT_QF)
        qf_jump_to_entry(nullptr, 0, 0, 0);

    startup_edit_other_windows(params);

    if (params->diff_mode)
        for (window_rec *wp = window_state.first_window; wp != nullptr; wp = wp->next)
            diff_prepare_window(wp, 1);

    buf_names_relative_to_cwd(0);

    if (params->tag_name != nullptr) {
        main_state.swap_quit_chosen = 0;
        // The tag goes to the tag jump as it is: a "|" or '"' in it ends
        // nothing, as it would on an Ex command line.
        tag_jump_with_stack(TAGCMD_NEW, 1, 0, 1, params->tag_name);
        if (main_state.swap_quit_chosen)
            main_exit(1);
    }

    if (params->command_count > 0)
        startup_exec_commands(params);
}

// Start-up is over: the screen is redrawn, the entering autocommands run
// and the main loop takes over.
static void startup_finish(void)
{
    redraw_block_count = 0;
    screen_request_redraw_all(40);
    msg_state.msg_no_enter_count = 0;
    main_state.startup_state = 0;
    os_set_starting(0);

    if (opt_number_by_name("insertmode"))
        main_state.insertmode_start_pending = 1;

    au_fire_event(EVENT_JUBENTER, 0, nullptr, nullptr, current_buffer);

    if (opt_number_by_name("diff") && opt_number_by_name("scrollbind")) {
        view_scroll_to_cursor();
        scrollbind_sync_others(0, 0);
    }

    if (window_state.first_tabpage != nullptr && window_state.first_tabpage->next != nullptr) {
        term_flush_output();
        gui_apply_guioptions(nullptr);
        gui_refresh_scrollbars(1);
    }

    window_state.mouse_follow_pending = 1;

    // One pass of the Normal-mode dispatcher before Insert mode restarts.
    if (normal_state.insert_restart_cmd)
        stuffbuf_add_key(K_NOP);
}

int main_startup(int argc, char **argv)
{
    startup_params_rec params;
    startup_init_basics(&params, argc, argv);
    // No drive letters here: an argument never asks to change directory.
    char_u *fname = startup_first_file_name();
    startup_init_screen(&params);
    startup_run_initialisations(&params, fname);
    startup_launch_gui(&params);
    if (params.edit_type == EDIT_QF)
        startup_load_error_file(&params);
    startup_enter_full_screen(&params);
    startup_open_files(&params);
    startup_finish();
    main_loop_run(0, 0);
    return 0;
}

int editor_main(int argc, char **argv)
{
    return main_startup(argc, argv);
}

// Runs the "--cmd" commands before any initialisation file.
void startup_exec_pre_commands(startup_params_rec *params)
{
    if (params->pre_command_count == 0)
        return;
    current_window->cursor.lnum = 0;
    msg_state.source_context_name = U("pre-jubrc command line");
    current_script_id = -2;
    for (int i = 0; i < params->pre_command_count; ++i)
        excmd_run_string(params->pre_commands[i]);
    msg_state.source_context_name = nullptr;
    current_script_id = 0;
}

// 1 unless the local file is the same file as one of the others.
static int local_file_is_new(const char *local, const char *const *others)
{
    for (const char *const *o = others; *o != nullptr; ++o)
        if (path_compare_full(0, U(local), U(*o)) == 1)
            return 0;
    return 1;
}

// Sources the initialisation files: the "-u" file, or the system file and
// the first user file found, then with 'exrc' those of the current directory.
void startup_source_rc_files(startup_params_rec *params)
{
    if (params->easy_mode)
        source_file_run(0, 0, U("$JUBRUNTIME/ejub.jub"));

    if (params->rc_file != nullptr) {
        const char *rc = reinterpret_cast<const char *>(params->rc_file);
        if (std::strcmp(rc, "NONE") == 0 || std::strcmp(rc, "NORC") == 0) {
            if (main_state.gui_rc_name_arg == nullptr)
                main_state.gui_rc_name_arg = params->rc_file;
            if (rc[2] == 'N')
                opt_set_value_by_name(0, 0, nullptr, U("loadplugins"));
        } else if (!source_file_run(0, 0, params->rc_file)) {
            emsg_show_str(U("E282: Cannot read from \"%s\""), params->rc_file);
        }
        return;
    }
    if (main_state.silent_mode)
        return;

    source_file_run(0, 0, U("$JUB/jubrc"));
    if (!startup_exec_env_var(1, U("JUBINIT"))
        && !source_file_run(1, 1, U("$HOME/_jubrc"))
        && !source_file_run(1, 1, U("$JUB/_jubrc"))
        && !startup_exec_env_var(0, U("EXINIT"))
        && !source_file_run(0, 0, U("$HOME/_exrc")))
        source_file_run(0, 0, U("$JUB/_exrc"));

    if (opt_number_by_name("exrc")) {
        secure_level = static_cast<int16_t>(opt_number_by_name("secure"));
        static const char *const jubrc_others[] = {"$HOME/_jubrc", "$JUB/_jubrc", "$JUB/jubrc", nullptr};
        static const char *const exrc_others[] = {"$HOME/_exrc", "$JUB/_exrc", nullptr};
        int read = 0;
        if (local_file_is_new("_jubrc", jubrc_others))
            read = source_file_run(1, 1, U("_jubrc"));
        if (!read && local_file_is_new("_exrc", exrc_others))
            source_file_run(0, 0, U("_exrc"));
        if (secure_level == 2)
            msgscroll_state.msg_enter_pending = 1;
        secure_level = 0;
    }
}

int startup_exec_env_var(int compatible, const char_u *name)
{
    char_u *value = os_getenv_upper(name);
    if (value == nullptr || *value == '\0')
        return 0;
    if (compatible)
        opt_nocompatible_for_init_file(nullptr, name);
    const char_u *save_name = msg_state.source_context_name;
    int32_t save_line = msg_state.source_context_line;
    int32_t save_sid = current_script_id;
    msg_state.source_context_name = name;
    msg_state.source_context_line = 0;
    current_script_id = -4;
    excmd_run_string(value);
    msg_state.source_context_name = save_name;
    msg_state.source_context_line = save_line;
    current_script_id = save_sid;
    return 1;
}

// Messages given before the GUI's screen existed went to the terminal that
// the screen now covers (the output of the initialisation files, E282 for
// a "-u" file, their errors): they are shown again on the screen, and the
// Enter prompt of the start-up lets them be read.
static void startup_show_early_messages(void)
{
    if (msgscroll_state.msg_early_first == nullptr)
        return;
    int16_t blocked = msg_state.msg_history_blocked;
    msg_state.msg_history_blocked = 1;
    // (counted from the command-line row of the real screen, not of the
    // size the messages were written for: one written while the arguments
    // were read, before any size was known, left no line to pass before
    // the more prompt, which came on the empty screen)
    msg_begin_here();
    msg_begin();
    msg_begin_here();
    msg_early_show();
    msg_clear_to_end();
    msg_state.msg_history_blocked = blocked;
    msgscroll_state.msg_enter_pending = 1;
}

// Loads the current buffer from standard input; later input comes from the
// terminal on standard error.
void startup_read_stdin(void)
{
    swap_exists_choice = 1;
    ++msg_state.msg_no_enter_count;
    int16_t save_written = msg_state.msg_any_written;
    buf_set_listed(1);
    buf_load_current(1, nullptr);
    --msg_state.msg_no_enter_count;
    msg_state.msg_any_written = save_written;
    startup_swap_check();
    close(0);
    if (dup(2) < 0)
        std::perror("dup");
}

void startup_swap_check(void)
{
    if (swap_exists_choice == 2)
        main_exit(1);
    buf_apply_swap_choice(nullptr);
}

// Goes to the first tab page or window of the layout.
static void goto_first(int tab_pages)
{
    if (tab_pages)
        tabpage_go_to_number(1);
    else
        current_window = window_state.first_window;
}

// Opens the windows or tab pages the arguments ask for and loads a file
// into each.
void startup_open_windows(startup_params_rec *params)
{
    if (params->window_count == -1)
        params->window_count = 1;
    else if (params->window_count == 0)
        params->window_count = arglist_count();
    if (params->window_count < 2) {
        params->window_count = 1;
    } else {
        if (params->window_layout == 0)
            params->window_layout = 1;
        if (params->window_layout == 3)
            params->window_count = tabpage_make_many(params->window_count);
        else if (window_state.first_window->next != nullptr)
            params->window_count = win_count_current_tab();
        else
            params->window_count = win_make_many(params->window_count, params->window_layout == 2);
    }

    if (main_state.recovering_swap) {
        msg_state.msg_keep_scroll = 1;
        swap_recover_buffer();
        if (!buffer_loaded(current_buffer)) {
            // Why nothing was recovered stays on the screen until a key is
            // typed: leaving the full screen would take it away.
            if (msg_state.msg_any_written && !msg_state.emsg_was_shown) {
                msg_state.msg_no_enter_count = 0;
                msg_wait_enter(0);
            }
            main_exit(1);
        }
        modeline_check_buffer(0);
        return;
    }

    int tab_pages = params->window_layout == 3;
    ++autocmd_state.au_no_enter_count;
    ++autocmd_state.au_no_leave_count;
    int rewind = 1;
    for (int pass = 0; pass < 1000; ++pass) {
        if (rewind) {
            goto_first(tab_pages);
        } else if (tab_pages) {
            if (window_state.current_tabpage->next == nullptr)
                break;
            tabpage_go_to_number(0);
        } else {
            if (current_window->next == nullptr)
                break;
            current_window = current_window->next;
        }
        rewind = 0;
        current_buffer = current_window->buffer;
        if (!buffer_loaded(current_buffer)) {
            int32_t level = 0;
            if (opt_get_value_by_name(U("foldlevelstart"), &level, nullptr, 0) == 1 && level >= 0)
                opt_set_value_by_name(level, OPT_LOCAL, nullptr, U("foldlevel"));
            swap_exists_choice = 1;
            buf_set_listed(1);
            buf_load_current(0, nullptr);
            startup_swap_check();
            rewind = 1;
        }
        ui_poll_interrupt();
        if (interrupt_flag) {
            typeahead_get_key();
            break;
        }
    }
    goto_first(tab_pages);
    current_buffer = current_window->buffer;
    --autocmd_state.au_no_enter_count;
    --autocmd_state.au_no_leave_count;
}

// Edits the remaining argument files in the other windows or tab pages.
void startup_edit_other_windows(startup_params_rec *params)
{
    int tab_pages = params->window_layout == 3;
    ++autocmd_state.au_no_enter_count;
    ++autocmd_state.au_no_leave_count;
    int arg_idx = 1;
    for (int i = 1; i < params->window_count; ++i) {
        if (tab_pages) {
            if (window_state.current_tabpage->next == nullptr)
                break;
            tabpage_go_to_number(0);
        } else {
            if (current_window->next == nullptr)
                break;
            win_make_current(0, current_window->next);
        }
        // A window that already shows another buffer keeps it.
        if (window_state.first_window->buffer == current_buffer || current_buffer->full_name == nullptr) {
            current_window->arg_index = arg_idx;
            char_u *name = arg_idx < arglist_count() ? arglist_entry_name(arglist_entry(arg_idx)) : nullptr;
            edit_file_in_window(0, name, nullptr, nullptr, 0, ECMD_HIDE);
            if (arg_idx == arglist_count() - 1)
                main_state.arg_had_last = 1;
            ++arg_idx;
        }
        ui_poll_interrupt();
        if (interrupt_flag) {
            typeahead_get_key();
            break;
        }
    }
    // The way back to the first window is taken also after an interrupt
    // (the Abort answer to a swap file's question) stopped the loading:
    // the interrupt is set aside meanwhile, to stop what comes after.
    exc_state_rec state;
    exc_state_suspend(&state);
    if (tab_pages)
        tabpage_go_to_number(1);
    --autocmd_state.au_no_enter_count;
    win_make_current(0, window_state.first_window);
    --autocmd_state.au_no_leave_count;
    if (params->window_count > 1 && !tab_pages)
        win_even_out_sizes(0, 'b', nullptr);
    exc_state_resume(&state);
}

// Runs the "+", "-c" and "-S" commands after the first file was loaded.
void startup_exec_commands(startup_params_rec *params)
{
    msg_state.msg_keep_scroll = 1;
    if (params->tag_name == nullptr && current_window->cursor.lnum <= 1)
        current_window->cursor.lnum = 0;
    msg_state.source_context_name = U("command line");
    current_script_id = -3;
    for (int i = 0; i < params->command_count; ++i) {
        excmd_run_string(params->commands[i]);
        if (params->command_allocated[i]) {
            mem_free(params->commands[i]);
            params->commands[i] = nullptr;
        }
    }
    msg_state.source_context_name = nullptr;
    current_script_id = 0;
    if (current_window->cursor.lnum == 0)
        current_window->cursor.lnum = 1;
    if (!main_state.ex_mode_flag)
        msg_state.msg_keep_scroll = 0;
    if (params->edit_type == EDIT_QF)
        qf_jump_to_entry(nullptr, 0, 0, 0);
}
