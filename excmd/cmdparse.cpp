// Parsing and dispatching one Ex command: the modifiers, the range, the
// name, "!", the argument pieces the command's flags allow, the checks in
// their fixed order with one message per command, and the call of the
// handler through the command table.
#include "excmd/docmd.h"
#include "script/debugger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/charclass.h"
#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/cursor.h"
#include "display/fold.h"
#include "excmd/source.h"
#include "display/input.h"
#include "display/window.h"
#include "editing/cursorcol.h"
#include "excmd/cmdline.h"
#include "editing/register.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/usercmd.h"
#include "script/condloop.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

cmdmod_rec cmdmod;
int16_t excmd_nest_depth;
int16_t quit_again_count;
int16_t ex_line_was_empty;
int16_t text_lock_depth;
int16_t sandbox_depth;

static char_u *skip_blanks(char_u *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

static int is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The position after a modifier word at p: at least min_len of its
// characters and no letter after them; NULL when it does not match.
static char_u *modifier_end(char_u *p, const char *word, int min_len)
{
    int i = 0;
    while (word[i] != '\0' && p[i] == static_cast<char_u>(word[i]))
        ++i;
    return i < min_len || is_alpha(p[i]) ? nullptr : p + i;
}

// As modifier_end, moving *pp past the word and the blanks after it.
static int modifier_matches(char_u **pp, const char *word, int min_len)
{
    char_u *end = modifier_end(*pp, word, min_len);
    if (end == nullptr)
        return 0;
    *pp = skip_blanks(end);
    return 1;
}

// The number of the current tab page, from 1.
static int current_tabpage_number(void)
{
    int n = 1;
    for (tabpage_rec *tp = first_tabpage; tp != nullptr && tp != current_tabpage; tp = tp->next)
        ++n;
    return n;
}

int text_edit_is_locked(void) { return cmdwin_type != 0 || text_lock_depth > 0; }

void text_edit_lock_report(void)
{
    if (cmdwin_type != 0)
        emsg_show("E11: Invalid in command-line window; <CR> executes, CTRL-C quits");
    else
        emsg_show("E523: Not allowed here");
}

// The commands whose handlers still run while a command is only parsed.
static int runs_while_skipping(int idx)
{
    switch (idx) {
    case CMD_aboveleft: case CMD_belowright: case CMD_botright: case CMD_browse:
    case CMD_call: case CMD_catch: case CMD_confirm: case CMD_delfunction:
    case CMD_djump: case CMD_dlist: case CMD_dsearch: case CMD_dsplit:
    case CMD_echo: case CMD_echoerr: case CMD_echomsg: case CMD_echon:
    case CMD_else: case CMD_elseif: case CMD_endif: case CMD_endfor:
    case CMD_endtry: case CMD_endwhile: case CMD_execute: case CMD_finally:
    case CMD_for: case CMD_function: case CMD_help: case CMD_hide: case CMD_if:
    case CMD_ijump: case CMD_ilist: case CMD_isearch: case CMD_isplit:
    case CMD_keepmarks: case CMD_keepjumps: case CMD_keepalt: case CMD_leftabove:
    case CMD_let: case CMD_lockmarks: case CMD_match: case CMD_mzscheme:
    case CMD_perl: case CMD_psearch: case CMD_python: case CMD_return:
    case CMD_rightbelow: case CMD_ruby: case CMD_substitute: case CMD_silent:
    case CMD_smagic: case CMD_snomagic: case CMD_syntax: case CMD_tab:
    case CMD_tcl: case CMD_throw: case CMD_topleft: case CMD_try: case CMD_unlet:
    case CMD_verbose: case CMD_vertical: case CMD_while: case CMD_and: case CMD_tilde:
        return 1;
    default:
        return 0;
    }
}

// The commands that rebuild their line from 'makeprg' or 'grepprg'.
static int takes_program_option(int idx)
{
    return idx == CMD_make || idx == CMD_lmake || idx == CMD_grep || idx == CMD_grepadd
           || idx == CMD_lgrep || idx == CMD_lgrepadd;
}

// Puts the cursor on the line of a range given without a command.
static const char *goto_range_line(excmd_arg_rec *eap)
{
    linenr_t count = current_buffer->line_store.line_count;
    linenr_t lnum = eap->last_line;
    if (lnum > count) {
        if (p_cpo != nullptr && str_find_char('-', p_cpo) != nullptr)
            return "E16: Invalid range";
        lnum = count;
    }
    if (lnum <= 0)
        lnum = 1;
    current_window->cursor.lnum = lnum;
    if (p_sol) {
        const char_u *line = ml_get_in_curbuf(lnum);
        const char_u *p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0' && p > line)
            --p;
        current_window->cursor.col = static_cast<colnr_t>(p - line);
    } else {
        cursor_clamp_col();
    }
    return nullptr;
}

// Reports the command's error once, with the command line appended for
// lines that came from a script or an executed string.
static void report_error(const char *errormsg, int verbose_errors, const char_u *line)
{
    if (errormsg == nullptr || *errormsg == '\0' || msg_state.emsg_was_shown)
        return;
    if (!verbose_errors || line == nullptr) {
        emsg_show(errormsg);
        return;
    }
    if (reinterpret_cast<const char *>(io_buffer) != errormsg)
        str_copy_max(IO_BUFFER_SIZE - 1, reinterpret_cast<const char_u *>(errormsg), io_buffer);
    size_t len = std::strlen(reinterpret_cast<char *>(io_buffer));
    if (len + 3 < static_cast<size_t>(IO_BUFFER_SIZE)) {
        std::snprintf(reinterpret_cast<char *>(io_buffer) + len, IO_BUFFER_SIZE - len, ": %s",
                      reinterpret_cast<const char *>(line));
    }
    emsg_show(io_buffer);
}

const char *excmd_last_command_name;

char_u *excmd_parse_and_run(int verbose_errors, char_u **command_line, void *cond_stack,
                            excmd_line_getter line_getter, void *getter_cookie)
{
    excmd_arg_rec ea{};
    excmd_last_command_name = nullptr;
    ea.first_line = 1;
    ea.last_line = 1;
    ea.command_index = EXCMD_NONE;
    const char *errormsg = nullptr;
    ++excmd_nest_depth;
    if (quit_again_count > 0)
        --quit_again_count;

    cmdmod_rec saved_cmdmod = cmdmod;
    cmdmod = cmdmod_rec{};
    int32_t verbose_save = -1;
    int silent_taken = 0, esilent_taken = 0;
    int did_sandbox = 0;
    int16_t saved_keep_scroll = msg_state.msg_keep_scroll;
    char_u *p = *command_line;
    int16_t full_name = 0;
    int address_absent = 0;
    pos_rec range_cursor{};
    int builtin;
    int not_available;
    const window_rec *start_window = current_window;
    const linenr_t start_lnum = current_window->cursor.lnum;

    // Modifiers.
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ':')
            ++p;
        if (*p == '\0' && ex_mode_flag && (line_getter == ex_mode_read_line || line_getter == cmdline_typed_line_getter)
            && current_window->cursor.lnum < current_buffer->line_store.line_count) {
            static char_u plus_cmd[] = "+";
            p = plus_cmd;
            ex_line_was_empty = 1;
        }
        if (*p == '\0' || *p == '"') {
            ex_line_was_empty = 1;
            goto doend;
        }
        char_u *q = p;
        while (char_is_decimal_digit(*q))
            ++q;
        int has_count = q != p;
        int32_t count = has_count ? std::atoi(reinterpret_cast<char *>(p)) : 0;
        q = skip_blanks(q);
        switch (*q) {
        case 'a':
            if (modifier_matches(&p, "aboveleft", 3)) {
                cmdmod.split |= SPLIT_ABOVE;
                continue;
            }
            break;
        case 'b':
            if (modifier_matches(&p, "belowright", 3)) {
                cmdmod.split |= SPLIT_BELOW;
                continue;
            }
            if (modifier_matches(&p, "browse", 3)) {
                cmdmod.browse = 1;
                continue;
            }
            if (modifier_matches(&p, "botright", 2)) {
                cmdmod.split |= SPLIT_BOTRIGHT;
                continue;
            }
            break;
        case 'c':
            if (modifier_matches(&p, "confirm", 4)) {
                cmdmod.confirm = 1;
                continue;
            }
            break;
        case 'h':
            if (!has_count) {
                char_u *r = p;
                if (modifier_matches(&r, "hide", 3) && !excmd_char_ends_cmd(*r)) {
                    p = r;
                    cmdmod.hide = 1;
                    continue;
                }
            }
            break;
        case 'k':
            if (modifier_matches(&p, "keepmarks", 3)) {
                cmdmod.keepmarks = 1;
                continue;
            }
            if (modifier_matches(&p, "keepalt", 5)) {
                cmdmod.keepalt = 1;
                continue;
            }
            if (modifier_matches(&p, "keepjumps", 5)) {
                cmdmod.keepjumps = 1;
                continue;
            }
            break;
        case 'l':
            if (modifier_matches(&p, "leftabove", 5)) {
                cmdmod.split |= SPLIT_ABOVE;
                continue;
            }
            if (modifier_matches(&p, "lockmarks", 3)) {
                cmdmod.lockmarks = 1;
                continue;
            }
            break;
        case 'n':
            if (modifier_matches(&p, "noautocmd", 3)) {
                if (cmdmod.saved_eventignore == nullptr) {
                    cmdmod.saved_eventignore = str_dup(p_ei != nullptr ? p_ei : reinterpret_cast<const char_u *>(""));
                    set_string_option_direct(-1, OPT_FREE, 0, reinterpret_cast<const char_u *>("all"),
                                             reinterpret_cast<const char_u *>("eventignore"));
                }
                continue;
            }
            break;
        case 'r':
            if (modifier_matches(&p, "rightbelow", 6)) {
                cmdmod.split |= SPLIT_BELOW;
                continue;
            }
            break;
        case 's':
            if (modifier_matches(&p, "sandbox", 3)) {
                if (!did_sandbox)
                    ++sandbox_depth;
                did_sandbox = 1;
                continue;
            }
            if (char_u *end = modifier_end(p, "silent", 3)) {
                if (silent_taken == 0)
                    saved_keep_scroll = msg_state.msg_keep_scroll;
                ++msg_state.msg_quiet_level;
                ++silent_taken;
                if (*end == '!') {   // ":silent!", but not ":silent !cmd"
                    ++end;
                    ++msg_state.emsg_quiet_level;
                    ++esilent_taken;
                    ++cmdmod.emsg_silenced;
                }
                p = skip_blanks(end);
                continue;
            }
            break;
        case 't':
            if (modifier_matches(&q, "tab", 3)) {
                p = q;
                cmdmod.tab = static_cast<int16_t>(has_count ? count + 1 : current_tabpage_number() + 1);
                continue;
            }
            if (modifier_matches(&p, "topleft", 2)) {
                cmdmod.split |= SPLIT_TOPLEFT;
                continue;
            }
            break;
        case 'v':
            if (modifier_matches(&p, "vertical", 4)) {
                cmdmod.split |= SPLIT_VERTICAL;
                continue;
            }
            if (modifier_matches(&q, "verbose", 4)) {
                p = q;
                if (verbose_save < 0)
                    verbose_save = p_vbs;
                p_vbs = has_count ? count : 1;
                continue;
            }
            break;
        }
        break;
    }

    ea.skip = static_cast<int16_t>(cond_stack_skipping(static_cast<const cond_stack_rec *>(cond_stack)));
    {
        // The debugger may stop here; "quit" at its prompt skips the command.
        int16_t interrupted = interrupt_flag;
        debug_break_check(&ea, p);
        if (!ea.skip && interrupt_flag && !interrupted)
            ea.skip = 1;
    }

    // The range. An address after ";" moves the cursor; a range that fails
    // puts it back.
    ea.command_text = p;
    range_cursor = current_window->cursor;
    for (;;) {
        ea.first_line = ea.last_line;
        ea.last_line = current_window->cursor.lnum;
        ea.command_text = skip_blanks(ea.command_text);
        char_u *text = ea.command_text;
        linenr_t lnum = excmd_get_address(ea.skip, ea.address_count == 0, &text);
        if (text == nullptr) {
            current_window->cursor = range_cursor;
            goto doend;
        }
        ea.command_text = text;
        if (lnum == EX_NO_ADDRESS) {
            if (*ea.command_text == '%') {
                ++ea.command_text;
                ea.first_line = 1;
                ea.last_line = current_buffer->line_store.line_count;
                ++ea.address_count;
            } else if (*ea.command_text == '*' && p_cpo != nullptr
                       && str_find_char('*', p_cpo) == nullptr) {
                ++ea.command_text;
                if (!ea.skip) {
                    pos_rec *start = mark_lookup('<', 0);
                    if (mark_validate(start) == FAIL) {
                        current_window->cursor = range_cursor;
                        goto doend;
                    }
                    ea.first_line = start->lnum;
                    pos_rec *end = mark_lookup('>', 0);
                    if (mark_validate(end) == FAIL) {
                        current_window->cursor = range_cursor;
                        goto doend;
                    }
                    ea.last_line = end->lnum;
                }
                ++ea.address_count;
            }
        } else {
            ea.last_line = lnum;
        }
        ++ea.address_count;
        address_absent = lnum == EX_NO_ADDRESS;
        if (*ea.command_text == ';') {
            if (!ea.skip)
                current_window->cursor.lnum = ea.last_line;
        } else if (*ea.command_text != ',') {
            break;
        }
        ++ea.command_text;
    }
    if (ea.address_count == 1) {
        ea.first_line = ea.last_line;
        if (address_absent)
            ea.address_count = 0;
    }
    if (current_window->cursor.lnum > current_buffer->line_store.line_count)
        current_window->cursor.lnum = current_buffer->line_store.line_count;
    if (current_window->cursor.lnum < 1)
        current_window->cursor.lnum = 1;
    while (*ea.command_text == ' ' || *ea.command_text == '\t' || *ea.command_text == ':')
        ++ea.command_text;

    // A range without a command.
    if (*ea.command_text == '\0' || *ea.command_text == '"'
        || (*skip_blanks(ea.command_text) == '|' || *skip_blanks(ea.command_text) == '\n')) {
        char_u *bar = skip_blanks(ea.command_text);
        int at_bar = *bar == '|';
        if (*bar == '|' || *bar == '\n') {
            ea.next_command = bar + 1;
            *bar = '\0';
        }
        if (ea.skip)
            goto doend;
        if (at_bar || (ex_mode_flag && ea.first_line != ea.last_line)) {
            ea.command_index = CMD_print;
            ea.arg_flags = EX_RANGE_OK | EX_BAR_SEPARATES | EX_COUNT_OK;
            if ((errormsg = excmd_check_range(&ea)) == nullptr) {
                excmd_fix_zero_lines(&ea);
                ea.arg = bar;
                excmd_table[CMD_print].handler(&ea);
                errormsg = ea.error_message;
            }
        } else if (ea.address_count != 0) {
            errormsg = goto_range_line(&ea);
        }
        goto doend;
    }

    // The command name.
    {
        char_u *after = excmd_find(&ea, &full_name);
        if (after == nullptr) {
            if (!ea.skip)
                errormsg = "E464: Ambiguous use of user-defined command";
            goto doend;
        }
        p = after;
    }
    if (ea.command_text[0] == 'N' && ea.command_text[1] == 'i' && *p == '!') {
        errormsg = "Ni! Ni! Ni!";
        goto doend;
    }
    if (ea.command_index == EXCMD_NONE) {
        if (!ea.skip) {
            if (!verbose_errors) {
                std::snprintf(reinterpret_cast<char *>(io_buffer), IO_BUFFER_SIZE,
                              "E492: Not an editor command: %.40s", reinterpret_cast<char *>(*command_line));
                errormsg = reinterpret_cast<const char *>(io_buffer);
            } else {
                errormsg = "E492: Not an editor command";
            }
        }
        goto doend;
    }
    builtin = ea.command_index >= 0;
    not_available = excmd_is_not_available(ea.command_index);
    if (*p == '!' && ea.command_index != CMD_substitute) {
        ++p;
        ea.bang = 1;
    }
    if (builtin)
        ea.arg_flags = excmd_table[ea.command_index].flags;

    // Checks, in their order.
    if (!ea.skip) {
        if (sandbox_depth > 0 && !(ea.arg_flags & EX_SANDBOX_OK)) {
            errormsg = "E48: Not allowed in sandbox";
            goto doend;
        }
        if (!current_buffer->p_modifiable && (ea.arg_flags & EX_MODIFIES)) {
            errormsg = "E21: Cannot make changes, 'modifiable' is off";
            goto doend;
        }
        if (text_edit_is_locked() && !(ea.arg_flags & EX_CMDWIN_OK) && builtin && !not_available) {
            errormsg = cmdwin_type != 0 ? "E11: Invalid in command-line window; <CR> executes, CTRL-C quits"
                                        : "E523: Not allowed here";
            goto doend;
        }
        if (builtin && ea.command_index != CMD_edit && ea.command_index != CMD_checktime
            && !(ea.arg_flags & EX_CMDWIN_OK) && buffer_switch_lock > 0 && !not_available) {
            emsg_show("E788: Not allowed to edit another buffer now");
            goto doend;
        }
        if (ea.address_count > 0 && !(ea.arg_flags & EX_RANGE_OK) && !not_available) {
            errormsg = "E481: No range allowed";
            goto doend;
        }
    }
    if (ea.bang && !(ea.arg_flags & EX_BANG_OK) && !not_available) {
        errormsg = "E477: No ! allowed";
        goto doend;
    }
    if (!ea.skip && !not_available) {
        if (!msg_state.global_cmd_busy && ea.first_line > ea.last_line) {
            if (msg_state.msg_quiet_level > 0) {
                std::swap(ea.first_line, ea.last_line);
            } else if (verbose_errors || ex_mode_flag) {
                errormsg = "E493: Backwards range given";
                goto doend;
            } else {
                if (prompt_yes_no(0, reinterpret_cast<const char_u *>("Backwards range given, OK to swap")) != 'y')
                    goto doend;
                std::swap(ea.first_line, ea.last_line);
            }
        }
        if ((errormsg = excmd_check_range(&ea)) != nullptr)
            goto doend;
    }

    // The argument.
    if ((ea.arg_flags & EX_COUNT_NOT_LINE) && ea.address_count == 0)
        ea.last_line = 1;
    excmd_fix_zero_lines(&ea);
    if (((ea.arg_flags & EX_FOLD_WHOLE) || ea.address_count >= 2) && !msg_state.global_cmd_busy) {
        fold_closed_at(ea.first_line, &ea.first_line, nullptr);
        fold_closed_at(ea.last_line, nullptr, &ea.last_line);
    }
    if (takes_program_option(ea.command_index)) {
        char_u *rebuilt = excmd_apply_program_option(&ea, p, command_line);
        if (rebuilt == nullptr)
            goto doend;
        if (rebuilt != p) {
            p = rebuilt;
            ea.command_text = rebuilt;
        }
    }
    ea.arg = ea.command_index == CMD_bang ? p : skip_blanks(p);
    if (ea.arg_flags & EX_PLUSPLUS_OK) {
        while (ea.arg[0] == '+' && ea.arg[1] == '+') {
            if (!excmd_parse_plusplus_opt(&ea) && !not_available) {
                errormsg = "E474: Invalid argument";
                goto doend;
            }
        }
    }
    if (ea.command_index == CMD_write || ea.command_index == CMD_update) {
        if (*ea.arg == '>') {
            if (*++ea.arg != '>') {
                errormsg = "E494: Use w or w>>";
                goto doend;
            }
            ea.arg = skip_blanks(ea.arg + 1);
            ea.append = 1;
        } else if (*ea.arg == '!' && ea.command_index == CMD_write) {
            ++ea.arg;
            ea.filter = 1;
        }
    }
    if (ea.command_index == CMD_read) {
        if (ea.bang) {
            ea.filter = 1;
            ea.bang = 0;
        } else if (*ea.arg == '!') {
            ++ea.arg;
            ea.filter = 1;
        }
    }
    if (ea.command_index == CMD_lshift || ea.command_index == CMD_rshift) {
        ea.shift_amount = 1;
        while (*ea.arg == *ea.command_text) {
            ++ea.arg;
            ++ea.shift_amount;
        }
        ea.arg = skip_blanks(ea.arg);
    }
    if ((ea.arg_flags & EX_PLUS_CMD_OK) && !ea.filter)
        ea.plus_command = excmd_parse_plus_cmd(&ea);
    if ((ea.arg_flags & EX_BAR_SEPARATES) && !ea.filter) {
        excmd_split_at_bar(&ea);
    } else if (ea.command_index == CMD_bang || ea.command_index == CMD_global
               || ea.command_index == CMD_vglobal || ea.filter) {
        for (char_u *s = ea.arg; *s != '\0'; ++s) {
            if (*s == '\\' && s[1] == '\n') {
                std::memmove(s, s + 1, std::strlen(reinterpret_cast<char *>(s + 1)) + 1);
            } else if (*s == '\n') {
                ea.next_command = s + 1;
                *s = '\0';
                break;
            }
        }
    }
    if ((ea.arg_flags & EX_RANGE_ALL) && ea.address_count == 0) {
        ea.first_line = 1;
        ea.last_line = current_buffer->line_store.line_count;
    }
    if ((ea.arg_flags & EX_REGISTER_OK) && *ea.arg != '\0'
        && !((ea.arg_flags & EX_COUNT_OK) && char_is_decimal_digit(*ea.arg))
        && (char_is_ident(*ea.arg) || std::strchr("\"-+*/:.%#=", *ea.arg) != nullptr)) {
        ea.register_name = *ea.arg++;
        if (ea.register_name == '=' && *ea.arg != '\0') {
            // The rest of the argument is the expression.
            if (!ea.skip)
                reg_expr_set(str_dup(ea.arg));
            ea.arg += std::strlen(reinterpret_cast<char *>(ea.arg));
        }
        ea.arg = skip_blanks(ea.arg);
    }
    if ((ea.arg_flags & EX_COUNT_OK) && char_is_decimal_digit(*ea.arg)) {
        char_u *s = ea.arg;
        while (char_is_decimal_digit(*s))
            ++s;
        if (!(ea.arg_flags & EX_BUFFER_ARG) || *s == '\0' || *s == ' ' || *s == '\t') {
            char_u *digits = ea.arg;
            int32_t n = 0;
            while (char_is_decimal_digit(*digits)) {
                if (n < 0x7FFFFFFF / 10)
                    n = n * 10 + (*digits - '0');
                ++digits;
            }
            ea.arg = skip_blanks(digits);
            if (n <= 0 && !(ea.arg_flags & EX_ZERO_OK) && !not_available) {
                errormsg = "Zero count";
                goto doend;
            }
            if (ea.arg_flags & EX_COUNT_NOT_LINE) {
                ea.last_line = n;
                if (ea.address_count == 0)
                    ea.address_count = 1;
            } else {
                ea.first_line = ea.last_line;
                // In a skipped block the line is not checked: add wide.
                int64_t last = static_cast<int64_t>(ea.last_line) + n - 1;
                ++ea.address_count;
                ea.last_line = last > current_buffer->line_store.line_count
                                   ? current_buffer->line_store.line_count
                                   : static_cast<linenr_t>(last);
            }
        }
    }
    if (ea.arg_flags & EX_PRINT_FLAGS)
        excmd_parse_print_flags(&ea);
    if (!not_available) {
        if (!(ea.arg_flags & EX_ARG_OK) && *ea.arg != '\0' && *ea.arg != '"'
            && (*ea.arg != '|' || !(ea.arg_flags & EX_BAR_SEPARATES))) {
            errormsg = "E488: Trailing characters";
            goto doend;
        }
        if ((ea.arg_flags & EX_ARG_NEEDED) && *ea.arg == '\0') {
            errormsg = "E471: Argument required";
            goto doend;
        }
    }

    // Execution.
    if (ea.skip && !runs_while_skipping(ea.command_index))
        goto doend;
    if ((ea.arg_flags & EX_FILE_EXPAND) && !ea.skip) {
        if (!excmd_expand_filenames(&ea, command_line, &errormsg)) {
            if (errormsg != nullptr && *errormsg == '\0')
                errormsg = nullptr;
            goto doend;
        }
    }
    ea.command_line = command_line;
    ea.line_getter = reinterpret_cast<void *>(line_getter);
    ea.getter_cookie = getter_cookie;
    ea.cond_stack = cond_stack;
    ea.error_message = nullptr;
    if (builtin) {
        // Commands nested in this one (a function's) set the name too: it
        // names this command again once it is done.
        const char *name = excmd_table[ea.command_index].name;
        excmd_last_command_name = name;
        excmd_table[ea.command_index].handler(&ea);
        excmd_last_command_name = name;
    } else {
        usercmd_execute(&ea);
    }
    errormsg = ea.error_message;

doend:
    if (current_window->cursor.lnum == 0)
        current_window->cursor.lnum = 1;
    // A command that moved the cursor to another line leaves its column
    // inside that line.
    if (current_window != start_window || current_window->cursor.lnum != start_lnum)
        cursor_clamp();
    report_error(errormsg, verbose_errors, *command_line);
    if (verbose_save >= 0)
        p_vbs = verbose_save;
    au_ignore_events_restore(cmdmod.saved_eventignore);
    cmdmod = saved_cmdmod;
    if (silent_taken > 0) {
        msg_state.msg_quiet_level = static_cast<int16_t>(
            msg_state.msg_quiet_level > silent_taken ? msg_state.msg_quiet_level - silent_taken
                                                     : 0);
        msg_state.emsg_quiet_level = static_cast<int16_t>(
            msg_state.emsg_quiet_level > esilent_taken ? msg_state.emsg_quiet_level - esilent_taken
                                                       : 0);
        msg_state.msg_keep_scroll = saved_keep_scroll;
    }
    if (did_sandbox)
        --sandbox_depth;
    if (ea.next_command != nullptr && *ea.next_command == '\0')
        ea.next_command = nullptr;
    --excmd_nest_depth;
    return ea.next_command;
}
