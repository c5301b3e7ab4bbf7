// Built-in functions through which a script asks the user: input(),
// inputsecret(), inputdialog(), inputlist(), confirm(), browse(),
// browsedir(), getchar() and getcharmod(); inputsave() and inputrestore()
// keep pending typeahead aside, feedkeys() adds to it.
#include <cstring>

#include "core/dialog.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/keycodes.h"
#include "display/screen.h"
#include "editing/mapping.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/usercmd.h"
#include "platform/gui.h"
#include "script/echo.h"
#include "script/evalfunc.h"
#include "script/fn_handlers.h"
#include "script/value.h"
#include "storage/buffer.h"

// One record per inputsave() not yet undone by inputrestore().
static grow_array_rec input_save_stack = {0, 0, sizeof(typeahead_save_rec), 10, nullptr};

static void set_string_result(tv_rec *rettv, char_u *s)
{
    rettv->type = TV_STRING;
    rettv->vval.string = s;
}

// Reads a line on the command line after the prompt of argument 1, the
// default text of argument 2 typed first and, unless for inputdialog(),
// the completion kind of argument 3. first_char is '@' (the input history)
// or 0 (no history).
static void input_common(tv_rec *argvars, tv_rec *rettv, int first_char, int with_completion)
{
    set_string_result(rettv, nullptr);
    if (gui_not_active())
        return;
    char_u pbuf[NUMBUFLEN];
    const char_u *prompt = get_tv_string_buf(&argvars[0], pbuf);
    if (prompt == nullptr)
        return;
    int16_t saved_silent = msg_state.cmdline_silent;
    msg_state.cmdline_silent = 0;
    const char_u *nl = str_find_last_char('\n', prompt);
    if (nl != nullptr) {
        // the lines before the last are a message above the prompt
        msg_begin();
        msg_clear_to_end();
        msg_put_str_len_attr(static_cast<int>(nl - prompt + 1), echo_highlight_attr, prompt);
        msg_state.msg_line_has_text = 0;
        msg_begin_here();
        prompt = nl + 1;
    }
    msg_state.cmdline_first_row = msg_state.msg_cursor_row;

    int ok = 1;
    int16_t kind = 0;
    char_u *karg = nullptr;
    if (argvars[1].type != TV_UNKNOWN) {
        char_u dbuf[NUMBUFLEN];
        const char_u *text = get_tv_string_buf(&argvars[1], dbuf);
        if (text == nullptr)
            ok = 0;
        else
            stuffbuf_add_escaped(text);
        if (ok && with_completion && argvars[2].type != TV_UNKNOWN) {
            char_u cbuf[NUMBUFLEN];
            const char_u *name = get_tv_string_buf(&argvars[2], cbuf);
            ok = name != nullptr && usercmd_parse_complete(name, std::strlen(reinterpret_cast<const char *>(name)),
                                                           &kind, &karg);
        }
    }
    if (ok)
        rettv->vval.string = cmdline_get_input(first_char, echo_highlight_attr, kind, karg, prompt);
    mem_free(karg);
    msgscroll_state.msg_enter_pending = 0;
    msg_state.msg_line_has_text = 0;
    msg_state.cmdline_silent = saved_silent;
}

// input(prompt [, text [, completion]]): the line typed.
void f_input(tv_rec *argvars, tv_rec *rettv)
{
    input_common(argvars, rettv, '@', 1);
}

// inputsecret(prompt [, text]): the line typed, shown as stars, kept out of
// every history, register recording and the script-output file.
void f_inputsecret(tv_rec *argvars, tv_rec *rettv)
{
    ++cmdline_global_state.cmdline_masked;
    ++typeahead_state.key_input_hidden;
    input_common(argvars, rettv, 0, 0);
    --typeahead_state.key_input_hidden;
    --cmdline_global_state.cmdline_masked;
}

// inputdialog(prompt [, text [, cancelreturn]]): the GUI's question dialog
// with a text field, or else input() with the first two arguments.
void f_inputdialog(tv_rec *argvars, tv_rec *rettv)
{
    if (gui_state.in_use && (opt_global.p_go == nullptr || std::strchr(reinterpret_cast<char *>(opt_global.p_go), 'c') == nullptr)) {
        set_string_result(rettv, nullptr);
        char_u pbuf[NUMBUFLEN], dbuf[NUMBUFLEN];
        const char_u *prompt = get_tv_string_buf(&argvars[0], pbuf);
        const char_u *text = argvars[1].type == TV_UNKNOWN ? reinterpret_cast<const char_u *>("")
                                                           : get_tv_string_buf(&argvars[1], dbuf);
        if (prompt != nullptr && text != nullptr) {
            str_copy_max(IO_BUFFER_SIZE - 1, text, io_buffer);
            if (dialog_ask(4, 1, io_buffer, reinterpret_cast<const char_u *>("&OK\n&Cancel"), prompt, nullptr) == 1) {
                rettv->vval.string = str_dup(io_buffer);
                return;
            }
        }
        if (argvars[1].type != TV_UNKNOWN && argvars[2].type != TV_UNKNOWN)
            rettv->vval.string = str_dup(get_tv_string_or_empty(&argvars[2]));
        return;
    }
    input_common(argvars, rettv, '@', 0);
}

// inputlist(textlist): shows the texts and reads a number (or a click on
// one of them).
void f_inputlist(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = 0;
    if (gui_not_active())
        return;
    if (argvars[0].type != TV_LIST || argvars[0].vval.list == nullptr) {
        emsg_show_str("E686: Argument of %s must be a List", "inputlist()");
        return;
    }
    msg_begin();
    msgscroll_state.msg_lines_left = static_cast<int16_t>(opt_global.p_lines);
    msg_state.msg_keep_scroll = 1;
    msg_clear_to_end();
    for (list_item_rec *li = argvars[0].vval.list->first; li != nullptr; li = li->next) {
        msg_put_str(get_tv_string_or_empty(&li->value));
        msg_put_char('\n');
    }
    int mouse_used = 0;
    int selected = ask_number(&mouse_used);
    if (mouse_used)
        selected -= msgscroll_state.msg_lines_left;
    rettv->vval.number = selected;
}

void f_inputsave(tv_rec *, tv_rec *rettv)
{
    if (!grow_array_reserve(1, &input_save_stack)) {
        rettv->vval.number = 1;
        return;
    }
    auto *saves = static_cast<typeahead_save_rec *>(input_save_stack.data);
    typeahead_save_and_clear(&saves[input_save_stack.count++]);
    rettv->vval.number = 0;
}

void f_inputrestore(tv_rec *, tv_rec *rettv)
{
    if (input_save_stack.count > 0) {
        auto *saves = static_cast<typeahead_save_rec *>(input_save_stack.data);
        typeahead_restore_saved(&saves[--input_save_stack.count]);
        if (input_save_stack.count == 0)
            grow_array_clear(&input_save_stack);
        rettv->vval.number = 0;
    } else if (p_verbose > 1) {
        msg_show_verbose(reinterpret_cast<const char_u *>("called inputrestore() more often than inputsave()"));
        rettv->vval.number = 1;
    }
}

// confirm(msg [, choices [, default [, type]]]): the chosen button's
// number, 0 when cancelled.
void f_confirm(tv_rec *argvars, tv_rec *rettv)
{
    char_u mbuf[NUMBUFLEN], cbuf[NUMBUFLEN];
    const char_u *message = get_tv_string_buf(&argvars[0], mbuf);
    const char_u *buttons = nullptr;
    int def = 1;
    int type = 0;
    int error = message == nullptr;
    if (argvars[1].type != TV_UNKNOWN) {
        buttons = get_tv_string_buf(&argvars[1], cbuf);
        if (buttons == nullptr)
            error = 1;
        if (argvars[2].type != TV_UNKNOWN) {
            def = get_tv_number(&argvars[2], &error);
            if (argvars[3].type != TV_UNKNOWN) {
                char_u tbuf[NUMBUFLEN];
                const char_u *t = get_tv_string_buf(&argvars[3], tbuf);
                if (t == nullptr)
                    error = 1;
                else
                    switch (*t | 0x20) {
                    case 'e': type = 1; break;
                    case 'q': type = 4; break;
                    case 'i': type = 3; break;
                    case 'w': type = 2; break;
                    default: type = 0; break;
                    }
            }
        }
    }
    if (buttons == nullptr || *buttons == '\0')
        buttons = reinterpret_cast<const char_u *>("&Ok");
    rettv->vval.number = error ? 0 : dialog_ask(type, def, nullptr, buttons, message, nullptr);
}

// browse(save, title, initdir, default): the file chosen in the browser.
void f_browse(tv_rec *argvars, tv_rec *rettv)
{
    set_string_result(rettv, nullptr);
    int error = 0;
    int save = get_tv_number(&argvars[0], &error);
    char_u tbuf[NUMBUFLEN], ibuf[NUMBUFLEN], dbuf[NUMBUFLEN];
    const char_u *title = get_tv_string_buf(&argvars[1], tbuf);
    const char_u *initdir = get_tv_string_buf(&argvars[2], ibuf);
    const char_u *dflt = get_tv_string_buf(&argvars[3], dbuf);
    if (error || title == nullptr || initdir == nullptr || dflt == nullptr)
        return;
    rettv->vval.string = dialog_browse_file(save ? 1 : 0, current_buffer, nullptr, initdir, nullptr, dflt, title);
}

// browsedir(title, initdir): the directory chosen.
void f_browsedir(tv_rec *argvars, tv_rec *rettv)
{
    set_string_result(rettv, nullptr);
    char_u tbuf[NUMBUFLEN], ibuf[NUMBUFLEN];
    const char_u *title = get_tv_string_buf(&argvars[0], tbuf);
    const char_u *initdir = get_tv_string_buf(&argvars[1], ibuf);
    if (title == nullptr || initdir == nullptr)
        return;
    rettv->vval.string = dialog_browse_file(2, current_buffer, nullptr, initdir, nullptr, nullptr, title);
}

// getchar([expr]): the next key as a Number, or as a String for a special
// key or one with modifiers. Without argument it waits; with 1 it only
// looks; with another value it takes a key only when one is there.
void f_getchar(tv_rec *argvars, tv_rec *rettv)
{
    screen_place_cursor(msg_state.msg_cursor_row, msg_state.msg_cursor_col);
    ++typeahead_state.no_mapping_count;
    ++typeahead_state.allow_keys_count;
    int n;
    if (argvars[0].type == TV_UNKNOWN) {
        n = typeahead_get_key_or_raw();
    } else if (argvars[0].type == TV_NUMBER && argvars[0].vval.number == 1) {
        n = typeahead_peek_key();
    } else {
        int error = 0;
        get_tv_number(&argvars[0], &error);
        n = error || typeahead_peek_key() == 0 ? 0 : typeahead_get_key_or_raw();
    }
    --typeahead_state.no_mapping_count;
    --typeahead_state.allow_keys_count;
    rettv->vval.number = n;
    if (n < 0 || typeahead_state.key_mod_mask != 0) {
        char_u buf[8];
        int i = 0;
        if (typeahead_state.key_mod_mask != 0) {
            buf[i++] = K_SPECIAL;
            buf[i++] = KS_MODIFIER;
            buf[i++] = static_cast<char_u>(typeahead_state.key_mod_mask);
        }
        if (n < 0) {
            buf[i++] = K_SPECIAL;
            buf[i++] = static_cast<char_u>(-n & 0xFF);
            buf[i++] = static_cast<char_u>((-n >> 8) & 0xFF);
        } else {
            buf[i++] = static_cast<char_u>(n);
        }
        buf[i] = '\0';
        set_string_result(rettv, str_dup(buf));
    }
}

void f_getcharmod(tv_rec *, tv_rec *rettv)
{
    rettv->vval.number = typeahead_state.key_mod_mask;
}

// feedkeys(string [, mode]): the keys go to the end of the typeahead,
// remapped ("m", the default) or not ("n"), as if typed with "t".
void f_feedkeys(tv_rec *argvars, tv_rec *rettv)
{
    rettv->vval.number = 0;
    if (evalfunc_refuse_unsafe())
        return;
    const char_u *keys = get_tv_string_or_empty(&argvars[0]);
    if (*keys == '\0')
        return;
    int remap = 1;
    int typed = 0;
    if (argvars[1].type != TV_UNKNOWN) {
        char_u buf[NUMBUFLEN];
        for (const char_u *m = get_tv_string_buf_or_empty(&argvars[1], buf); *m != '\0'; ++m) {
            if (*m == 'n')
                remap = 0;
            else if (*m == 'm')
                remap = 1;
            else if (*m == 't')
                typed = 1;
        }
    }
    char_u *escaped = str_escape_special_keys(keys);
    if (escaped == nullptr)
        return;
    typeahead_insert(escaped, remap ? 0 : -1, typeahead_state.typeahead.length, !typed, 0);
    mem_free(escaped);
    if (typeahead_state.key_fetch_busy)
        typeahead_state.typeahead_was_filled = 1;
}
