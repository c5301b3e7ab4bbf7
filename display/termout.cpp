// The terminal output buffer: every byte the screen sends passes through
// it and reaches the GUI's output writer in pieces of at most 1,023 bytes.
#include "display/termout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/screen.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "editing/complete.h"
#include "editing/normal.h"
#include "display/window.h"
#include "display/statusline.h"
#include "platform/gui_dialog.h"
#include "editing/typeahead.h"
#include "display/term.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/main.h"
#include "excmd/cmdline.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "platform/gui_loop.h"
#include "platform/gui_window.h"

termout_state_rec termout_state;
static char_u term_empty_code[1] = {0};

// Every member back to its start-up value.
void termout_state_reset(void) { termout_state = termout_state_rec{}; }

char_u *term_code(int slot)
{
    char_u *s = termout_state.term_codes[slot];
    return s == NULL ? term_empty_code : s;
}

// Appends one byte; flushes when 1,023 bytes are held or with 'writedelay'.
void term_put_byte(int c)
{
    termout_state.term_out_buf[termout_state.term_out_len++] = (char_u)c;
    if (termout_state.term_out_len >= TERM_OUT_MAX_HELD || opt_global.p_wd != 0)
        term_flush_output();
}

// Appends a string; flushes first when 1,004 bytes or more are held.
void term_put_string(const char_u *s)
{
    if (s == NULL || *s == 0)
        return;
    if (termout_state.term_out_len >= TERM_OUT_STRING_ROOM)
        term_flush_output();
    while (*s != 0) {
        termout_state.term_out_buf[termout_state.term_out_len++] = *s++;
        if (termout_state.term_out_len >= TERM_OUT_MAX_HELD)
            term_flush_output();
    }
    if (opt_global.p_wd != 0)
        term_flush_output();
}

// Hands the held bytes to the user interface.
void term_flush_output(void)
{
    msg_plain_flush();
    if (termout_state.term_out_len > 0) {
        int len = termout_state.term_out_len;
        termout_state.term_out_len = 0;
        ui_write(termout_state.term_out_buf, len);
    }
}

void term_out_discard(void)
{
    termout_state.term_out_len = 0;
}

// Passes bytes to the GUI's output writer; dropped while no GUI runs.
void ui_write(char_u *s, int len)
{
    if (termout_state.ui_write_tap != NULL)
        termout_state.ui_write_tap(s, len);
    if (gui_not_active())
        return;
    gui_output_bytes(len, s);
    if (opt_global.p_wd != 0)
        gui_wait_input(opt_global.p_wd);
}

// Appends the decimal digits of n (at most 15) while room remains.
static void motion_put_number(char_u *buf, int *len, int32_t n)
{
    char_u digits[16];
    int i = 15;
    uint32_t u = n < 0 ? (uint32_t)(-(int64_t)n) : (uint32_t)n;
    digits[15] = 0;
    do {
        digits[--i] = (char_u)('0' + u % 10);
        u /= 10;
    } while (u != 0 && i > 1);
    if (n < 0)
        digits[--i] = '-';
    for (; digits[i] != 0 && *len < 29; i++)
        buf[(*len)++] = digits[i];
}

// Expands a code with two numbers (the first item gets b, later ones a)
// into term_motion_buf; "OOPS" for a NULL code or an unknown '%' item.
char_u *term_format_motion(int a, int b, const char_u *code)
{
    int len = 0;
    int first = 1;
    if (code == NULL) {
        strcpy((char *)termout_state.term_motion_buf, "OOPS");
        return termout_state.term_motion_buf;
    }
    while (*code != 0 && len < 29) {
        if (*code != '%') {
            termout_state.term_motion_buf[len++] = *code++;
            continue;
        }
        code++;
        int cur = first ? b : a;
        switch (*code) {
        case '%':
            termout_state.term_motion_buf[len++] = '%';
            break;
        case 'd':
            motion_put_number(termout_state.term_motion_buf, &len, cur);
            first = 0;
            break;
        case '+':
            code++;
            if (*code == 0)
                goto oops;
            termout_state.term_motion_buf[len++] = (char_u)(*code + cur);
            first = 0;
            break;
        case 'i':
            a++;
            b++;
            break;
        default:
            goto oops;
        }
        code++;
    }
    termout_state.term_motion_buf[len] = 0;
    return termout_state.term_motion_buf;
oops:
    strcpy((char *)termout_state.term_motion_buf, "OOPS");
    return termout_state.term_motion_buf;
}

void term_goto(int row, int col)
{
    term_put_string(term_format_motion(col, row, term_code(TC_CM)));
}

void term_cursor_right(int n)
{
    term_put_string(term_format_motion(0, n, term_code_shown(TC_CRI)));
}

void term_insert_lines(int n)
{
    term_put_string(term_format_motion(0, n, term_code(TC_CAL)));
}

void term_delete_lines(int n)
{
    term_put_string(term_format_motion(0, n, term_code(TC_CDL)));
}

// Sends a region code with two numbers when the display reads it.
static void term_put_region(int idx, int to, int from)
{
    const char_u *code = term_code_shown(idx);
    if (*code != 0)
        term_put_string(term_format_motion(to, from, code));
}

// Limits output to the window's rows (and columns when t_CV exists and
// the window is narrower than the screen).
void term_set_scroll_region(int top_offset, window_rec *wp)
{
    term_put_region(TC_CS, wp->row + wp->height - 1, wp->row + top_offset);
    if (wp->width != opt_global.p_co)
        term_put_region(TC_CV, wp->col + wp->width - 1, wp->col);
    screen_forget_cursor_pos();
}

void term_scroll_region_reset(void)
{
    term_put_region(TC_CS, (int)opt_global.p_lines - 1, 0);
    term_put_region(TC_CV, (int)opt_global.p_co - 1, 0);
    screen_forget_cursor_pos();
}

// Sends colour n with code, widening ECMA-48 codes for 8 to 255 colours.
static void term_send_color(int n, const char_u *code)
{
    char buf[20];
    if (n > 7 && termout_state.term_color_count >= 16) {
        int intro = 0;
        if (code[0] == 27 && code[1] == '[')
            intro = 2;
        else if (code[0] == 155)
            intro = 1;
        if (intro != 0 && (code[intro] == '3' || code[intro] == '4')
            && (strcmp((const char *)code + intro + 1, "%p1%dm") == 0
                || strcmp((const char *)code + intro + 1, "%dm") == 0)) {
            const char *pre = intro == 2 ? "\033[" : "\233";
            int fg = code[intro] == '3';
            int num = n;
            if (n < 16) {
                snprintf(buf, sizeof buf, "%s%s%%dm", pre, fg ? "9" : "10");
                num = n - 8;
            } else {
                snprintf(buf, sizeof buf, "%s%s%%dm", pre, fg ? "38;5;" : "48;5;");
            }
            term_put_string(term_format_motion(0, num, (const char_u *)buf));
            return;
        }
    }
    term_put_string(term_format_motion(0, n, code));
}

void term_set_fg_color(int n)
{
    char_u *code = *term_code(TC_CAF) != 0 ? term_code(TC_CAF) : term_code(TC_CSF);
    if (*code != 0)
        term_send_color(n, code);
}

void term_set_bg_color(int n)
{
    char_u *code = *term_code(TC_CAB) != 0 ? term_code(TC_CAB) : term_code(TC_CSB);
    if (*code != 0)
        term_send_color(n, code);
}

void term_show_cursor(void)
{
    if (termout_state.term_cursor_hidden) {
        term_put_string(term_code_shown(TC_VE));
        termout_state.term_cursor_hidden = 0;
    }
}

// The same as term_show_cursor (the GUI's name for it).
void term_cursor_show(void)
{
    term_show_cursor();
}

void term_hide_cursor(void)
{
    if (termout_state.full_screen_active && !termout_state.term_cursor_hidden) {
        term_put_string(term_code_shown(TC_VI));
        termout_state.term_cursor_hidden = 1;
    }
}

void term_cursor_very_visible(void)
{
    if (*term_code_shown(TC_VS) != 0) {
        term_put_string(term_code_shown(TC_VS));
        term_put_string(term_code_shown(TC_VE));
        screen_forget_cursor_pos();
    }
}

// Sends the Insert-mode cursor codes once per change of mode.
void term_insert_cursor_codes(void)
{
    if (!termout_state.full_screen_active || *term_code_shown(TC_CSI) == 0 || *term_code_shown(TC_CEI) == 0)
        return;
    if (typeahead_state.editor_mode & 0x10) {
        if (termout_state.term_insert_cursor_state != 1)
            term_put_string(term_code_shown(TC_CSI));
        termout_state.term_insert_cursor_state = 1;
    } else {
        if (termout_state.term_insert_cursor_state != 0)
            term_put_string(term_code_shown(TC_CEI));
        termout_state.term_insert_cursor_state = 0;
    }
}

void term_enter_full_screen(void)
{
    if (termout_state.full_screen_active && !termout_state.term_full_screen_started) {
        term_put_string(term_code_shown(TC_TI));
        term_put_string(term_code_shown(TC_KS));
        term_flush_output();
        termout_state.term_full_screen_started = 1;
        screen_forget_cursor_pos();
    }
}

int term_has_full_screen_code(void)
{
    return termout_state.full_screen_active && *term_code_shown(TC_TI) != 0;
}

void term_leave_full_screen(void)
{
    screen_attr_off();
    screen_reset_colors();
    if (termout_state.term_full_screen_started) {
        term_put_string(term_code_shown(TC_KE));
        term_flush_output();
        termout_state.term_full_screen_started = 0;
        term_show_cursor();
        term_put_string(term_code_shown(TC_TE));
        screen_forget_cursor_pos();
        term_flush_output();
    }
}

// The console input modes do not exist while the GUI runs.
void term_set_input_mode(int mode)
{
    if (!gui_not_active() || !termout_state.full_screen_active || (mode == 0 && termout_state.term_input_mode == 0))
        return;
    term_flush_output();
    termout_state.term_input_mode = (int16_t)mode;
    term_flush_output();
}

// Makes the codes consistent after a terminal was selected; the number of
// colours is returned.
int term_check_required_codes(int fill)
{
    for (int i = 0; i < TC_COUNT; i++)
        if (termout_state.term_codes[i] == NULL)
            termout_state.term_codes[i] = term_empty_code;
    if (*term_code(TC_CM) == 0)
        emsg_show((const char_u *)"E437: terminal capability \"cm\" required");
    termout_state.term_has_scroll_region = *term_code(TC_CS) != 0;
    if (fill) {
        char_u **c = termout_state.term_codes;
        if (*c[TC_ME] == 0)
            c[TC_MR] = c[TC_MD] = c[TC_MB] = c[TC_ME];
        if (*c[TC_SO] == 0 || *c[TC_SE] == 0)
            c[TC_SO] = c[TC_SE] = term_empty_code;
        if (*c[TC_US] == 0 || *c[TC_UE] == 0)
            c[TC_US] = c[TC_UE] = term_empty_code;
        if (*c[TC_CZH] == 0 || *c[TC_CZR] == 0)
            c[TC_CZH] = c[TC_CZR] = term_empty_code;
        if (*c[TC_VE] == 0)
            c[TC_VI] = c[TC_VE];
        if (*c[TC_ME] == 0) {
            c[TC_ME] = c[TC_SE];
            c[TC_MR] = c[TC_SO];
            c[TC_MD] = c[TC_SO];
        }
        if (*c[TC_SO] == 0) {
            c[TC_SO] = *c[TC_MR] != 0 ? c[TC_MR] : c[TC_MD];
            c[TC_SE] = c[TC_ME];
        }
        if (*c[TC_CZH] == 0) {
            c[TC_CZH] = *c[TC_MR] != 0 ? c[TC_MR] : c[TC_MD];
            c[TC_CZR] = c[TC_ME];
        }
        if (*c[TC_CSB] == 0 || *c[TC_CSF] == 0)
            c[TC_CSB] = c[TC_CSF] = term_empty_code;
        if (*c[TC_CAB] == 0 || *c[TC_CAF] == 0)
            c[TC_CAB] = c[TC_CAF] = term_empty_code;
        if (*c[TC_CSB] == 0 && *c[TC_CAB] == 0)
            c[TC_CCO] = term_empty_code;
        opt_global.p_wiv = *c[TC_XS] != 0;
    }
    termout_state.term_color_count = (int16_t)atoi((const char *)term_code(TC_CCO));
    return termout_state.term_color_count;
}

// Columns at least 12; rows at least need; neither more than a screen can
// have (the limits of 'lines' and 'columns', which keep the image's cell
// count and every size sum small).
static void limit_screen_size(int need)
{
    if (opt_global.p_co < 12)
        opt_global.p_co = 12;
    if (opt_global.p_co > SCREEN_MAX_COLUMNS)
        opt_global.p_co = SCREEN_MAX_COLUMNS;
    if (opt_global.p_lines > SCREEN_MAX_LINES)
        opt_global.p_lines = SCREEN_MAX_LINES;
    if (opt_global.p_lines < need)
        opt_global.p_lines = need;
}

// A size set: rows at least what the window layouts need, a row for the
// current window included.
void term_limit_screen_size(void) { limit_screen_size(win_min_total_height()); }

// A size the screen has (resized, or read again by ":mode"): rows at least
// what the windows need, but no more for a current window left without a
// row: 'lines' changes only with the screen.
void term_limit_read_screen_size(void) { limit_screen_size(win_min_screen_height()); }

// Fits the window layout to a changed 'lines' or 'columns'.
void term_apply_shell_size(void)
{
    if (opt_global.p_lines != termout_state.term_known_rows || opt_global.p_co != termout_state.term_known_cols)
        ui_shell_size_changed();
    if (opt_global.p_lines != termout_state.term_known_rows) {
        // A 'window' that used the whole screen goes on using it; the first
        // size known gives the whole screen to a 'window' nobody set (by
        // "-w N", the rc file or a command) and keeps one that was set.
        int first = termout_state.term_known_rows == 0;
        if (opt_global.p_wi == termout_state.term_known_rows - 1
            || (first && !(opt_table[OPT_IDX_WINDOW].flags & OPT_WAS_SET))
            || opt_global.p_wi >= opt_global.p_lines)
            opt_global.p_wi = opt_global.p_lines - 1;
        termout_state.term_known_rows = opt_global.p_lines;
        win_fit_shell_height();
    }
    if (opt_global.p_co != termout_state.term_known_cols) {
        termout_state.term_known_cols = opt_global.p_co;
        win_fit_shell_width();
    }
    // Windows split or sized while 'lines' or 'columns' held a value the
    // screen never took (set again before a redraw) are fitted too.
    if (!win_layout_is_exact()) {
        win_fit_shell_height();
        win_fit_shell_width();
    }
}

// Applies a new screen size (0, 0: the GUI's own) and redraws at it.
void term_set_shell_size(int width, int height, int mustset)
{
    if (termout_state.term_resize_busy != 0 || width < 0 || height < 0)
        return;
    // At the Enter prompt the new size is applied again after the key
    // (mode 0x400); the terminal has it now, so the prompt is drawn again
    // at its bottom row meanwhile.
    int at_enter_prompt = typeahead_state.editor_mode == 0x201 || typeahead_state.editor_mode == 0x400;
    if (at_enter_prompt)
        typeahead_state.editor_mode = 0x400;
    termout_state.term_resize_busy++;
    if (mustset || (!ui_query_screen_size() && height != 0)) {
        opt_global.p_lines = height;
        opt_global.p_co = width;
        term_limit_screen_size();
        ui_set_shell_size(mustset);
    } else {
        term_limit_read_screen_size();
    }
    if (typeahead_state.editor_mode == 0x300 || typeahead_state.editor_mode == 0x400 || typeahead_state.editor_mode == 0x600 || typeahead_state.editor_mode == 0x800)
        screen_forget_cursor_pos();
    else
        screen_erase_all();
    if (main_state.startup_state != 2) {
        if (current_window != NULL) {
            current_window->valid_flags &= (int16_t)~(VALID_ROW | VALID_CROW | VALID_BOTLINE | VALID_BOTLINE_AP);
        }
        screen_arrays_resize(0);
        if (typeahead_state.editor_mode == MODE_ASKMORE || typeahead_state.editor_mode == 0x600 || typeahead_state.editor_mode == 0x800
            || at_enter_prompt || main_state.ex_mode_flag != 0) {
            // the prompt the user is looking at is drawn again at the new
            // size, the cursor after it but never past the last column
            msg_repeat_prompt();
            int col = msg_state.msg_cursor_col;
            if (col >= opt_global.p_co)
                col = static_cast<int>(opt_global.p_co) - 1;
            screen_place_cursor(msg_state.msg_cursor_row, col);
        } else if (current_window != NULL && (typeahead_state.editor_mode & MODE_CMDLINE)) {
            // the windows, then the command line being typed over them
            screen_request_redraw(40);
            screen_draw_pending(0);
            cmdline_redraw();
        } else if (current_window != NULL) {
            // the diff windows are aligned again for their new heights
            // before they are drawn, not at the next key
            if (main_state.diff_scrollbind_pending) {
                scrollbind_sync_others(0, 0);
                main_state.diff_scrollbind_pending = 0;
            }
            view_scroll_to_cursor();
            screen_request_redraw(40);
            if (screen_may_redraw_now()) {
                screen_draw_pending(0);
                // the completion menu is placed again for the new size
                if (popup_menu_shown())
                    compl_popup_redisplay();
            } else if (wingui_state.wingui_dialog_showing) {
                // the text goes under the dialog at the new size, also
                // while the command that asks holds the redraw back
                int16_t blocked = redraw_block_count;
                redraw_block_count = 0;
                screen_draw_pending(0);
                redraw_block_count = blocked;
            }
            screen_cursor_to_curwin();
        }
    }
    // The cursor shows again at its place: a redraw that scrolled rows
    // took it off until the next key, and the resize may have come while
    // the editor waits for that key.
    term_show_cursor();
    term_flush_output();
    if (gui_state.in_use) {
        gui_resume_cursor_drawing();
        gui_draw_cursor(0, 0);
    }
    termout_state.term_resize_busy--;
}

void term_shell_resized(void)
{
    term_set_shell_size(0, 0, 0);
}

// Asks the GUI for its text size and limits it; 1 for OK.
int ui_query_screen_size(void)
{
    int ok = 1;
    // Once the GUI's windows exist their text area is the screen, also
    // while the GUI is still starting: a terminal may refuse the size asked.
    if (!gui_not_active() || gui_state.shell_created)
        ok = gui_read_shell_size();
    term_limit_read_screen_size();
    return ok;
}

// The GUI resizes its window to 'lines' x 'columns' cells.
void ui_set_shell_size(int mustset)
{
    if (!gui_not_active())
        gui_fit_window_to_text(mustset, 0, 15);
}

// The GUI's scroll region covers the whole text area again.
void ui_shell_size_changed(void)
{
    if (!termout_state.full_screen_active || redraw_block_count != 0)
        return;
    if (!gui_not_active())
        gui_on_new_shell_size();
}
