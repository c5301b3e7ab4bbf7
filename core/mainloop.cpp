// The main loop, which brings the screen up to date and runs one command
// per pass, and the ways out of the program.
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/normal.h"
#include "editing/typeahead.h"
#include "editing/visual.h"
#include "excmd/docmd.h"
#include "platform/gui.h"
#include "platform/os_entry.h"
#include "platform/os_services.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/bufedit.h"
#include "storage/filestatus.h"
#include "storage/infofile.h"
#include "storage/linestore.h"

static const char_u *U(const char *s) { return reinterpret_cast<const char_u *>(s); }

// 1 when 'foldopen' holds the item "all".
static int foldopen_has_all(void)
{
    int32_t n = 0;
    char_u *s = nullptr;
    if (opt_get_value_by_name(U("foldopen"), &n, &s, 0) != 0 || s == nullptr)
        return 0;
    int found = 0;
    for (char *item = std::strtok(reinterpret_cast<char *>(s), ","); item != nullptr; item = std::strtok(nullptr, ","))
        if (std::strcmp(item, "all") == 0)
            found = 1;
    mem_free(s);
    return found;
}

static int cursor_differs(const pos_rec &a, const pos_rec &b)
{
    return a.lnum != b.lnum || a.col != b.col || a.coladd != b.coladd;
}

// Draws the windows, the status lines and the title that wait for it.
static void draw_screen_parts(void)
{
    if (normal_state.visual_active)
        screen_redraw_curbuf_now(20);
    else if (pending_redraw_level != 0)
        screen_draw_pending(0);
    else if (statusline_state.mode_msg_dirty || statusline_state.cmdline_clear_pending)
        screen_draw_mode_msg();

    screen_draw_pending_status();
    if (statusline_state.title_needs_update)
        title_refresh();
}

// Brings the screen up to date with what the last command changed.
static void update_screen_for_pass(void)
{
    if (!normal_state.op_pending && au_has_cursormoved() && cursor_differs(current_window->cursor, main_state.cursormoved_last_pos)) {
        au_fire_event(EVENT_CURSORMOVED, 0, nullptr, nullptr, current_buffer);
        main_state.cursormoved_last_pos = current_window->cursor;
    }
    if (main_state.diff_scrollbind_pending) {
        scrollbind_sync_others(0, 0);
        main_state.diff_scrollbind_pending = 0;
    }
    fold_widen_visual_area();
    if (fold_active_in_win(current_window) && !typeahead_key_available()) {
        fold_apply_foldclose();
        if (foldopen_has_all())
            fold_reveal_cursor_line();
    }
    view_scroll_to_cursor();
    view_ensure_cursor_pos();
    // bound diff windows whose top line moved since they were aligned with
    // the current window (a command run in them, a resize, a fold change,
    // this window's top line moved in this pass) stand at the matching
    // lines again before anything is drawn
    scrollbind_align_diff_windows();

    statusline_state.format_failed = 0;
    window_rec *cw = current_window;
    linenr_t top = cw->topline;
    int32_t topfill = cw->topfill;
    draw_screen_parts();
    // the drawing checks the top line again against the bottom line it
    // found: the windows bound to the current one follow a top line that
    // moved there, and are drawn again
    if (cw == current_window && cw->options.p_scrollbind && (cw->topline != top || cw->topfill != topfill)) {
        scrollbind_check(1);
        draw_screen_parts();
    }
    // a format that failed meanwhile is empty now: the screen its errors
    // covered is drawn again
    if (statusline_state.format_failed) {
        statusline_state.format_failed = 0;
        draw_screen_parts();
    }

    msg_show_kept();
    if (buffer_state.fileinfo_pending) {
        buf_file_info_message(0, 1, 0);
        buffer_state.fileinfo_pending = 0;
    }

    msg_state.emsg_on_screen = 0;
    msg_state.emsg_was_shown = 0;
    msg_state.msg_any_written = 0;
    msg_scrollback_mark_reset();

    screen_draw_ruler(0);
    screen_cursor_to_curwin();
    term_show_cursor();
    main_state.redraw_forced = 0;
}

// The main loop. With cmdwin set it returns after the pass in which
// cmdwin_result became non-zero (the command-line window); with no_ex_mode
// set it returns when it finds Ex mode active (":visual" from Ex mode).
void main_loop_run(int16_t cmdwin, int16_t no_ex_mode)
{
    oparg_rec oa;
    oparg_clear(&oa);

    while (!cmdwin || main_state.cmdwin_result == 0) {
        if (stuffbuf_is_empty()) {
            filestatus_state.timestamps_checked = 0;
            if (filestatus_state.timestamps_check_pending)
                buf_check_file_times_all(0);
            if (msgscroll_state.msg_enter_pending)
                msg_wait_enter(0);
            if (main_state.insertmode_start_pending && insertmode_may_restart() && !normal_state.visual_active) {
                main_state.insertmode_start_pending = 0;
                stuffbuf_add_string(U("i"));
                buffer_state.fileinfo_pending = 0;
            }
        }

        if (interrupt_flag && !msg_state.global_cmd_busy) {
            if (!msgscroll_state.msg_more_quit)
                typeahead_get_key();
            interrupt_flag = 0;
        }

        if (!main_state.ex_mode_flag)
            msg_state.msg_keep_scroll = 0;
        msgscroll_state.msg_more_quit = 0;

        if (main_state.redraw_skip_once || main_state.ex_mode_flag)
            main_state.redraw_skip_once = 0;
        else if (main_state.redraw_forced || stuffbuf_is_empty())
            update_screen_for_pass();

        if (window_state.mouse_follow_pending)
            gui_pointer_follow_window();
        view_sync_wanted_col();

        if (main_state.ex_mode_flag) {
            if (no_ex_mode)
                return;
            ex_mode_loop(main_state.ex_mode_flag == 2);
        } else {
            normal_execute_command(1, &oa);
        }
    }
}

// Puts the screen cursor on the last line when no GUI draws the screen.
static void cursor_to_last_line(void)
{
    if (!gui_state.in_use)
        screen_place_cursor(static_cast<int>(opt_global.p_lines - 1), 0);
}

// Fires BufWinLeave once for every buffer shown in a window. The walk
// goes on after the window of the event while the autocommands changed
// no window list, else it starts again. Only the buffers there when it
// began get it: a buffer that the autocommands make meanwhile (":argdo
// bwipe!" edits each argument anew) would otherwise keep the walk going
// for ever.
static void fire_bufwinleave_all(void)
{
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next)
        buf->bufwinleave_due = 1;
    tabpage_rec *tp = window_state.first_tabpage;
    window_rec *wp = tp != nullptr ? tabpage_first_window(tp) : nullptr;
    while (tp != nullptr) {
        if (wp == nullptr) {
            tp = tp->next;
            wp = tp != nullptr ? tabpage_first_window(tp) : nullptr;
            continue;
        }
        buffer_rec *buf = wp->buffer;
        if (buf == nullptr || !buf->bufwinleave_due || buf->bufwinleave_done) {
            wp = wp->next;
            continue;
        }
        uint32_t changes = win_list_change_count();
        au_fire_event(EVENT_BUFWINLEAVE, 0, buf->display_name, buf->display_name, buf);
        // A buffer wiped out by the autocommands is shown nowhere any more.
        if (buf_exists(buf))
            buf->bufwinleave_done = 1;
        if (changes == win_list_change_count() && tabpage_pointer_valid(tp)) {
            wp = wp->next;
        } else {
            tp = window_state.first_tabpage;
            wp = tp != nullptr ? tabpage_first_window(tp) : nullptr;
        }
    }
}

// Set while the exit waits for Enter after an error, with the status it
// will exit with; and set when the session ends, which waits for nothing.
static int16_t exit_waiting_enter;
static int16_t exit_waiting_status;
static int16_t exit_session_ending;

void main_exit(int16_t status)
{
    // SIGTERM or SIGHUP came (a wait for input that it cut short may have
    // ended the run): the fatal exit, which keeps the swap files
    os_exit_on_deadly_signal();
    // A close request or the end of the session while the exit waits for
    // Enter: the exit that was on its way ends now.
    if (exit_waiting_enter)
        os_exit(exit_waiting_status);
    main_state.exit_in_progress = 1;
    if (main_state.ex_mode_flag)
        status = static_cast<int16_t>(status + msg_state.exmode_exit_value);

    cursor_to_last_line();
    msg_state.msg_any_written = 0;

    fire_bufwinleave_all();
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next) {
        if (buf->line_store.block_file != nullptr) {
            au_fire_event(EVENT_BUFUNLOAD, 0, buf->display_name, buf->display_name, buf);
            if (!buf_exists(buf))
                break;
        }
    }
    au_fire_event(EVENT_JUBLEAVEPRE, 0, nullptr, nullptr, current_buffer);

    int32_t n = 0;
    char_u *info = nullptr;
    if (opt_get_value_by_name(U("jubinfo"), &n, &info, 0) == 0 && info != nullptr) {
        if (*info != '\0')
            infofile_write(0, nullptr);
        mem_free(info);
    }

    au_fire_event(EVENT_JUBLEAVE, 0, nullptr, nullptr, current_buffer);

    // An error still on the screen counts too: one given by an exit
    // autocommand or by ":echoerr" leaves the error-shown flag clear.
    if (!exit_session_ending
        && (msg_state.emsg_was_shown
            || (msg_state.emsg_on_screen && !main_state.ex_mode_flag && !main_state.silent_mode)
            || (gui_state.in_use && msg_state.msg_any_written
                && opt_number_by_name("verbose") > 0))) {
        msg_state.msg_no_enter_count = 0;
        exit_waiting_status = status;
        exit_waiting_enter = 1;
        msg_wait_enter(0);
        exit_waiting_enter = 0;
    }
    cursor_to_last_line();
    os_exit(status);
}

void main_exit_preserving(int16_t status)
{
    exit_session_ending = 1;
    ml_close_unchanged_buffers();
    ml_flush_all_swap(0, 0);
    ml_close_every_buffer(0);
    main_exit(status);
}

void main_exit_screen_prepare(void)
{
    if (gui_state.in_use) {
        gui_state.shutting_down = 1;
        term_out_discard();
    } else {
        cursor_to_last_line();
        term_set_input_mode(0);
        term_leave_full_screen();
        term_flush_output();
    }
}

void main_exit_fatal(void)
{
    main_exit_screen_prepare();
    main_state.exiting_now = 1;
    term_put_string(io_buffer);
    screen_forget_cursor_pos();
    term_flush_output();

    ml_close_unchanged_buffers();
    for (buffer_rec *buf = buffer_state.buffer_list_head; buf != nullptr; buf = buf->next) {
        // Only a line store with a swap file has something to preserve.
        if (buf->line_store.block_file != nullptr && buf->line_store.block_file->name != nullptr) {
            term_put_string(U("Jub: preserving files...\n"));
            screen_forget_cursor_pos();
            term_flush_output();
            ml_flush_all_swap(0, 0);
            break;
        }
    }
    ml_close_every_buffer(0);
    // nothing is lost from here on (a shell command still running ends)
    os_deadly_signal_acted();
    term_put_string(U("Jub: Finished.\n"));
    main_exit(1);
}

void main_exit_fatal_now(void)
{
    // the person is gone or wants the editor gone: no wait for Enter
    exit_session_ending = 1;
    main_exit_fatal();
}

// Milliseconds of a cheap monotonic clock (a few ms coarse).
static uint64_t break_clock_ms(void)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t (*break_check_clock)(void) = break_clock_ms;

// Raises the shared poll counter; every limit-th call polls for CTRL-C,
// and so does the first call BREAK_CHECK_MS after the last poll.
static void break_check(int limit)
{
    uint64_t now = break_check_clock();
    if (++main_state.interrupt_poll_count >= limit || now - main_state.interrupt_poll_ms >= BREAK_CHECK_MS) {
        main_state.interrupt_poll_count = 0;
        main_state.interrupt_poll_ms = now;
        ui_poll_interrupt();
    }
}

void break_check_every200(void) { break_check(200); }
void break_check_every2000(void) { break_check(2000); }

uint64_t break_check_elapsed(void)
{
    return break_check_clock() - main_state.interrupt_poll_ms;
}

int32_t break_check_next_piece(int32_t piece, int32_t taken, uint64_t took_ms)
{
    if (took_ms > BREAK_CHECK_MS / 2)
        return piece > 1 ? piece / 2 : 1;
    if (took_ms < BREAK_CHECK_MS / 4 && taken >= piece && piece < (1 << 24))
        return piece * 2;
    return piece;
}

int break_check_bytes(size_t made)
{
    main_state.interrupt_poll_bytes += made;
    if (main_state.interrupt_poll_bytes >= BREAK_CHECK_BYTES) {
        main_state.interrupt_poll_bytes = 0;
        ui_poll_interrupt();
    }
    return interrupt_flag != 0;
}

int path_exists(const char_u *name)
{
    struct stat st;
    return stat(reinterpret_cast<const char *>(name), &st) == 0;
}

// The mode word with Visual, Select or Operator-pending in place of Normal.
int mode_for_mapping(void)
{
    if (!(typeahead_state.editor_mode & 0x01))
        return typeahead_state.editor_mode;
    if (normal_state.visual_active)
        return normal_state.visual_select ? 0x1000 : 0x02;
    if (normal_state.op_pending)
        return 0x04;
    return typeahead_state.editor_mode;
}
