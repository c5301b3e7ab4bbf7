// The line printer: ":print", ":number", ":#", ":list", ":Print" and ":z",
// and the print flags of the commands that change lines.
#include "excmd/lineprint.h"

#include <cstring>

#include "core/main.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"
#include "syntax/highlight.h"

// The widest number column ('numberwidth' allows at most 10).
constexpr int MAX_NUMBER_WIDTH = 20;

// Width of the number column of the current window.
static int number_column_width(void)
{
    int digits = 1;
    for (linenr_t n = current_buffer->line_store.line_count; n >= 10; n /= 10)
        ++digits;
    int w = static_cast<int>(current_window->options.p_numberwidth) - 1;
    int width = digits > w ? digits : w;
    return width > MAX_NUMBER_WIDTH ? MAX_NUMBER_WIDTH : width;
}

// Writes lnum right-aligned in width cells and a blank after it into buf
// (at least MAX_NUMBER_WIDTH + 2 bytes, a line number has fewer digits);
// returns buf. Printing every line of a big file, a formatted print per
// line was a good part of the time.
static char_u *number_column_text(char_u *buf, linenr_t lnum, int width)
{
    char_u digits[24];
    int n = 0;
    unsigned long v = lnum < 0 ? 0UL - static_cast<unsigned long>(lnum) : static_cast<unsigned long>(lnum);
    do {
        digits[n++] = static_cast<char_u>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (lnum < 0)
        digits[n++] = '-';
    JUB_ASSERT(n <= MAX_NUMBER_WIDTH);
    int len = 0;
    for (int pad = width - n; pad > 0; --pad)
        buf[len++] = ' ';
    while (n > 0)
        buf[len++] = digits[--n];
    buf[len++] = ' ';
    buf[len] = 0;
    return buf;
}

void print_line_text(linenr_t lnum, int with_number, int list_form)
{
    if (current_window->options.p_number || with_number) {
        char_u buf[MAX_NUMBER_WIDTH + 2];
        msg_put_str_attr(number_column_text(buf, lnum, number_column_width()),
                         highlight_state.hl_occasion_attrs[hl_occasion_index('n')]);
    }
    msg_put_line_listed(list_form, ml_get_in_curbuf(lnum));
}

// A line of batch output ended with its line break: the next message
// starts on a line of its own. Under ":silent" nothing was written, not
// even the break that ends a message before it, which still needs one.
static void batch_line_ended(void)
{
    if (msg_state.msg_quiet_level == 0)
        msg_state.msg_line_has_text = 0;
}

void print_line_msg(linenr_t lnum, int with_number, int list_form)
{
    msg_begin();
    if (!main_state.silent_mode) {
        print_line_text(lnum, with_number, list_form);
        return;
    }
    // batch mode: the line is output asked for, on standard output
    opt_info_save_rec save = opt_info_output_begin();
    print_line_text(lnum, with_number, list_form);
    msg_put_char('\n');
    opt_info_output_end(save);
    batch_line_ended();
}

void print_line_ex_mode(linenr_t lnum)
{
    if (main_state.silent_mode && opt_global.p_vbs == 0)
        return;   // batch mode shows only what it was asked for
    int saved_silent = main_state.silent_mode;
    msg_begin();
    main_state.silent_mode = 0;
    print_line_text(lnum, 0, 0);
    if (saved_silent)
        msg_put_char('\n');
    main_state.silent_mode = static_cast<int16_t>(saved_silent);
}

void print_info_text(const char_u *text)
{
    if (!main_state.silent_mode) {
        msg_show(text);
        return;
    }
    msg_begin();
    opt_info_save_rec save = opt_info_output_begin();
    msg_put_str(text);
    msg_put_char('\n');
    opt_info_output_end(save);
    batch_line_ended();
}

void print_line_by_flags(int flags)
{
    if (flags == 0)
        return;
    print_line_msg(current_window->cursor.lnum, (flags & PFLAG_NUMBER) != 0,
                   (flags & PFLAG_LIST) != 0 || current_window->options.p_list);
    excmd_state.ex_line_shown = 1; // Ex mode does not show it again
}

void ex_print(excmd_arg_rec *eap)
{
    if (current_buffer->line_store.flags & ML_EMPTY) {
        emsg_show("E749: empty buffer");
        excmd_state.ex_line_shown = 1;
        return;
    }
    int number = eap->command_index == CMD_number || eap->command_index == CMD_pound
                 || (eap->print_flags & PFLAG_NUMBER);
    int list = eap->command_index == CMD_list || (eap->print_flags & PFLAG_LIST)
               || (eap->command_index != CMD_Print && current_window->options.p_list);
    for (linenr_t l = eap->first_line; l <= eap->last_line && !interrupt_flag; ++l)
        print_line_msg(l, number, list);
    mark_save_context();
    current_window->cursor.lnum = eap->last_line;
    cursor_line_begin(2 | 4);
    excmd_state.ex_line_shown = 1;
}
