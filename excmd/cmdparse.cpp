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
#include "core/garray.h"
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
#include "script/let.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "storage/mark.h"

cmdmod_rec cmdmod;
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

int text_edit_is_locked(void)
{
    return cmdline_global_state.cmdwin_type != 0 || excmd_state.text_lock_depth > 0;
}

void text_edit_lock_report(void)
{
    if (cmdline_global_state.cmdwin_type != 0)
        emsg_show("E11: Invalid in command-line window; <CR> executes, CTRL-C quits");
    else
        emsg_show("E523: Not allowed here");
}

// The commands whose handlers still run while a command is only parsed.
static int runs_while_skipping(int idx)
{
    switch (idx) {
    case CMD_aboveleft: case CMD_argdo: case CMD_belowright: case CMD_botright: case CMD_browse: case CMD_bufdo:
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
    case CMD_tabdo: case CMD_tcl: case CMD_throw: case CMD_topleft: case CMD_try: case CMD_unlet:
    case CMD_verbose: case CMD_vertical: case CMD_while: case CMD_windo: case CMD_and: case CMD_tilde:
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

// The commands whose lines the parse memo keeps: script commands that
// take no range of lines, count, register or "++opt", whose handlers read
// their own argument. None of their names is a modifier word.
static int memo_command(int idx)
{
    switch (idx) {
    case CMD_let: case CMD_unlet: case CMD_return: case CMD_call: case CMD_if: case CMD_elseif:
    case CMD_else: case CMD_endif: case CMD_while: case CMD_endwhile: case CMD_for: case CMD_endfor:
    case CMD_break: case CMD_continue: case CMD_execute: case CMD_echo: case CMD_try: case CMD_endtry:
    case CMD_catch: case CMD_finally: case CMD_throw:
        return 1;
    default:
        return 0;
    }
}

// Flags that no command of the memo has: with none of them, and allowed in
// the sandbox and the command-line window, such a command written without
// a range passes every check before its argument but the range's.
constexpr uint32_t MEMO_FLAGS_NEVER = EX_FILE_EXPAND | EX_RANGE_ALL | EX_FOLD_WHOLE | EX_REGISTER_OK | EX_COUNT_OK
                                      | EX_ZERO_OK | EX_COUNT_NOT_LINE | EX_PLUS_CMD_OK | EX_PLUSPLUS_OK
                                      | EX_MODIFIES | EX_PRINT_FLAGS;
constexpr uint32_t MEMO_FLAGS_ALWAYS = EX_SANDBOX_OK | EX_CMDWIN_OK;

// The parse memo: for a line that starts with blanks or colons and one of
// the commands above, without "!", what the parse found, kept by the text
// up to the byte after the name (which is all that decides it). A loop's
// or a function's line parsed again finds its command here without
// looking at modifiers, a range or the command table.
constexpr int PARSE_MEMO_PREFIX = 32;
struct parse_memo_rec {
    char_u prefix[PARSE_MEMO_PREFIX];   // the line up to the byte after the name
    uint8_t length;                     // bytes of prefix, 0 for an empty slot
    uint8_t name_start;                 // offset of the name
    int32_t command_index;
    uint64_t serial;                    // which fill of a slot this is, 0 for an empty slot
};
static parse_memo_rec parse_memo[256];
static int parse_memo_off;
// The number of fills so far: each fill of a slot gets a new serial, so a
// line's hint that names the fill still in its slot matches that slot.
static uint64_t parse_memo_fills;

void excmd_parse_memo_set(int on)
{
    parse_memo_off = !on;
    for (parse_memo_rec &m : parse_memo) {
        m.length = 0;
        m.serial = 0;
    }
}

// The slot for the line's prefix (blanks and colons, a name, the byte
// after it) and the prefix's length; NULL for a line of another shape.
static parse_memo_rec *parse_memo_slot(const char_u *line, int *length)
{
    const char_u *p = line;
    while (*p == ' ' || *p == '\t' || *p == ':')
        ++p;
    const char_u *name = p;
    if (!is_alpha(*p))
        return nullptr;
    while (is_alpha(*p))
        ++p;
    *length = static_cast<int>(p - line) + 1;
    if (*length > PARSE_MEMO_PREFIX)
        return nullptr;
    // The slot is only a guess: the whole prefix is compared.
    uint32_t h = static_cast<uint32_t>(name - line) * 97u + static_cast<uint32_t>(p - name) * 31u + name[0] * 7u
                 + name[1] + p[-1] * 13u + *p;
    return &parse_memo[h % (sizeof parse_memo / sizeof parse_memo[0])];
}

// The memo of the line, or NULL when none is kept for it. A hint of the
// line (see excmd_parse_hint_rec) that names the fill still in its slot
// finds it without a look at the text: the slot's prefix matched this same
// text when the hint was taken; else the hint is taken anew on a match.
static const parse_memo_rec *parse_memo_find(const char_u *line, excmd_parse_hint_rec *hint)
{
    if (parse_memo_off)
        return nullptr;
    if (hint != nullptr && hint->serial != 0 && parse_memo[hint->slot].serial == hint->serial)
        return &parse_memo[hint->slot];
    int length;
    const parse_memo_rec *m = parse_memo_slot(line, &length);
    if (m == nullptr || m->length != length || std::memcmp(m->prefix, line, static_cast<size_t>(length)) != 0)
        return nullptr;
    if (hint != nullptr) {
        hint->serial = m->serial;
        hint->slot = static_cast<uint32_t>(m - parse_memo);
    }
    return m;
}

// Puts the cursor on the line of a range given without a command.
static const char *goto_range_line(excmd_arg_rec *eap)
{
    linenr_t count = current_buffer->line_store.line_count;
    linenr_t lnum = eap->last_line;
    if (lnum > count) {
        if (opt_global.p_cpo != nullptr && str_find_char('-', opt_global.p_cpo) != nullptr)
            return "E16: Invalid range";
        lnum = count;
    }
    if (lnum <= 0)
        lnum = 1;
    current_window->cursor.lnum = lnum;
    if (opt_global.p_sol) {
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

// What one command holds from the start of its parse to its end: the
// argument record, the error to report, and what the modifiers changed
// that the end puts back.
struct parse_state_rec {
    excmd_arg_rec ea;
    const char *errormsg;
    int verbose_errors;
    char_u **command_line;
    cmdmod_rec saved_cmdmod;
    int32_t verbose_save;       // 'verbose' before ":verbose", -1 when not given
    int silent_taken;           // ":silent" and ":silent!" taken
    int esilent_taken;          // ":silent!" taken
    int did_sandbox;
    int16_t saved_keep_scroll;
    int builtin;                // a built-in command, not a user command
    int not_available;          // a command this build does not have
    int modifier_taken;         // a modifier came before the command
};

// One modifier at *pp (q is past its count, if any): applies it to the
// command modifiers and the message state and moves *pp past it and the
// blanks after it. FALSE when no modifier is there.
static int take_one_modifier(parse_state_rec *st, char_u **pp, char_u *q, int has_count, int32_t count)
{
    switch (*q) {
    case 'a':
        if (modifier_matches(pp, "aboveleft", 3)) {
            cmdmod.split |= SPLIT_ABOVE;
            return 1;
        }
        break;
    case 'b':
        if (modifier_matches(pp, "belowright", 3)) {
            cmdmod.split |= SPLIT_BELOW;
            return 1;
        }
        if (modifier_matches(pp, "browse", 3)) {
            cmdmod.browse = 1;
            return 1;
        }
        if (modifier_matches(pp, "botright", 2)) {
            cmdmod.split |= SPLIT_BOTRIGHT;
            return 1;
        }
        break;
    case 'c':
        if (modifier_matches(pp, "confirm", 4)) {
            cmdmod.confirm = 1;
            return 1;
        }
        break;
    case 'h':
        if (!has_count) {
            char_u *r = *pp;
            if (modifier_matches(&r, "hide", 3) && !excmd_char_ends_cmd(*r)) {
                *pp = r;
                cmdmod.hide = 1;
                return 1;
            }
        }
        break;
    case 'k':
        if (modifier_matches(pp, "keepmarks", 3)) {
            cmdmod.keepmarks = 1;
            return 1;
        }
        if (modifier_matches(pp, "keepalt", 5)) {
            cmdmod.keepalt = 1;
            return 1;
        }
        if (modifier_matches(pp, "keepjumps", 5)) {
            cmdmod.keepjumps = 1;
            return 1;
        }
        break;
    case 'l':
        if (modifier_matches(pp, "leftabove", 5)) {
            cmdmod.split |= SPLIT_ABOVE;
            return 1;
        }
        if (modifier_matches(pp, "lockmarks", 3)) {
            cmdmod.lockmarks = 1;
            return 1;
        }
        break;
    case 'n':
        if (modifier_matches(pp, "noautocmd", 3)) {
            if (cmdmod.saved_eventignore == nullptr) {
                cmdmod.saved_eventignore = str_dup(opt_global.p_ei != nullptr ? opt_global.p_ei : reinterpret_cast<const char_u *>(""));
                set_string_option_direct(-1, OPT_FREE, 0, reinterpret_cast<const char_u *>("all"),
                                         reinterpret_cast<const char_u *>("eventignore"));
            }
            return 1;
        }
        break;
    case 'r':
        if (modifier_matches(pp, "rightbelow", 6)) {
            cmdmod.split |= SPLIT_BELOW;
            return 1;
        }
        break;
    case 's':
        if (modifier_matches(pp, "sandbox", 3)) {
            if (!st->did_sandbox)
                ++sandbox_depth;
            st->did_sandbox = 1;
            return 1;
        }
        if (char_u *end = modifier_end(*pp, "silent", 3)) {
            if (st->silent_taken == 0)
                st->saved_keep_scroll = msg_state.msg_keep_scroll;
            ++msg_state.msg_quiet_level;
            ++st->silent_taken;
            if (*end == '!') {   // ":silent!", but not ":silent !cmd"
                ++end;
                ++msg_state.emsg_quiet_level;
                ++st->esilent_taken;
                ++cmdmod.emsg_silenced;
            }
            *pp = skip_blanks(end);
            return 1;
        }
        break;
    case 't':
        if (modifier_matches(&q, "tab", 3)) {
            *pp = q;
            // a count past the last tab page puts the new one last
            int32_t after = has_count ? count : tabpage_number_of(window_state.current_tabpage);
            cmdmod.tab = after >= INT32_MAX - 1 ? INT32_MAX : after + 1;
            return 1;
        }
        if (modifier_matches(pp, "topleft", 2)) {
            cmdmod.split |= SPLIT_TOPLEFT;
            return 1;
        }
        break;
    case 'v':
        if (modifier_matches(pp, "vertical", 4)) {
            cmdmod.split |= SPLIT_VERTICAL;
            return 1;
        }
        if (modifier_matches(&q, "verbose", 4)) {
            *pp = q;
            if (st->verbose_save < 0)
                st->verbose_save = opt_global.p_vbs;
            opt_global.p_vbs = has_count ? count : 1;
            return 1;
        }
        break;
    }
    return 0;
}

// Reads the modifiers before the range; *pp moves past them. FALSE when
// the line holds nothing more to run (empty or a comment).
static int take_modifiers(parse_state_rec *st, char_u **pp, excmd_line_getter line_getter)
{
    char_u *p = *pp;
    // Only a line Ex mode read itself is an empty Ex mode line: the blank
    // and comment lines of a script or function it runs are not.
    int ex_typed = main_state.ex_mode_flag && (line_getter == ex_mode_read_line || line_getter == cmdline_typed_line_getter);
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ':')
            ++p;
        if (*p == '\0' && ex_typed && current_window->cursor.lnum < current_buffer->line_store.line_count) {
            static char_u plus_cmd[] = "+";
            p = plus_cmd;
            excmd_state.ex_line_was_empty = 1;
        }
        if (*p == '\0' || *p == '"') {
            if (ex_typed)
                excmd_state.ex_line_was_empty = 1;
            *pp = p;
            return 0;
        }
        // the count is held at the largest Number, never wrapped
        char_u *q = p;
        int32_t count = excmd_read_number(&q);
        int has_count = q != p;
        q = skip_blanks(q);
        if (!take_one_modifier(st, &p, q, has_count, count))
            break;
        st->modifier_taken = 1;
    }
    *pp = p;
    return 1;
}

// Whether the command is only parsed (a block not taken); the debugger
// may stop here, and "quit" at its prompt skips the command.
[[gnu::always_inline]] static inline void note_skip_and_debugger(excmd_arg_rec *eap, void *cond_stack, char_u *p)
{
    eap->skip = static_cast<int16_t>(cond_stack_skipping(static_cast<const cond_stack_rec *>(cond_stack)));
    int16_t interrupted = interrupt_flag;
    debug_break_check(eap, p, excmd_state.excmd_nest_depth);
    if (!eap->skip && interrupt_flag && !interrupted)
        eap->skip = 1;
}

// Puts the cursor line inside the buffer after a range was read.
static void cursor_line_in_buffer(void)
{
    if (current_window->cursor.lnum > current_buffer->line_store.line_count)
        current_window->cursor.lnum = current_buffer->line_store.line_count;
    if (current_window->cursor.lnum < 1)
        current_window->cursor.lnum = 1;
}

// Reads the range at p into the argument record. An address after ";"
// moves the cursor; a range that fails puts it back and gives FALSE.
static int take_range(excmd_arg_rec *eap, char_u *p)
{
    int address_absent = 0;
    eap->command_text = p;
    pos_rec range_cursor = current_window->cursor;
    for (;;) {
        eap->first_line = eap->last_line;
        eap->last_line = current_window->cursor.lnum;
        eap->command_text = skip_blanks(eap->command_text);
        char_u *text = eap->command_text;
        linenr_t lnum = excmd_get_address(eap->skip, eap->address_count == 0, &text);
        if (text == nullptr) {
            current_window->cursor = range_cursor;
            return 0;
        }
        eap->command_text = text;
        if (lnum == EX_NO_ADDRESS) {
            if (*eap->command_text == '%') {
                ++eap->command_text;
                eap->first_line = 1;
                eap->last_line = current_buffer->line_store.line_count;
                ++eap->address_count;
            } else if (*eap->command_text == '*' && opt_global.p_cpo != nullptr
                       && str_find_char('*', opt_global.p_cpo) == nullptr) {
                ++eap->command_text;
                if (!eap->skip) {
                    pos_rec *start = mark_lookup('<', 0);
                    if (mark_validate(start) == FAIL) {
                        current_window->cursor = range_cursor;
                        return 0;
                    }
                    eap->first_line = start->lnum;
                    pos_rec *end = mark_lookup('>', 0);
                    if (mark_validate(end) == FAIL) {
                        current_window->cursor = range_cursor;
                        return 0;
                    }
                    eap->last_line = end->lnum;
                }
                ++eap->address_count;
            }
        } else {
            eap->last_line = lnum;
        }
        ++eap->address_count;
        address_absent = lnum == EX_NO_ADDRESS;
        if (*eap->command_text == ';') {
            if (!eap->skip)
                current_window->cursor.lnum = eap->last_line;
        } else if (*eap->command_text != ',') {
            break;
        }
        ++eap->command_text;
    }
    if (eap->address_count == 1) {
        eap->first_line = eap->last_line;
        if (address_absent)
            eap->address_count = 0;
    }
    cursor_line_in_buffer();
    while (*eap->command_text == ' ' || *eap->command_text == '\t' || *eap->command_text == ':')
        ++eap->command_text;
    return 1;
}

// The range of a command written without one: the cursor line, with the
// cursor kept inside the buffer; as take_range does for such a command.
static void take_no_range(excmd_arg_rec *eap, char_u *p)
{
    eap->command_text = p;
    eap->first_line = eap->last_line = current_window->cursor.lnum;
    cursor_line_in_buffer();
}

// A range without a command: prints the lines (before a bar, or a range
// in Ex mode) or goes to the last line. TRUE when the line was such a
// range, which ends the command.
static int range_alone(parse_state_rec *st)
{
    excmd_arg_rec &ea = st->ea;
    if (!(*ea.command_text == '\0' || *ea.command_text == '"'
          || (*skip_blanks(ea.command_text) == '|' || *skip_blanks(ea.command_text) == '\n')))
        return 0;
    char_u *bar = skip_blanks(ea.command_text);
    int at_bar = *bar == '|';
    if (*bar == '|' || *bar == '\n') {
        ea.next_command = bar + 1;
        *bar = '\0';
    }
    if (ea.skip)
        return 1;
    if (at_bar || (main_state.ex_mode_flag && ea.first_line != ea.last_line)) {
        ea.command_index = CMD_print;
        ea.arg_flags = EX_RANGE_OK | EX_BAR_SEPARATES | EX_COUNT_OK;
        if ((st->errormsg = excmd_check_range(&ea)) == nullptr) {
            excmd_fix_zero_lines(&ea);
            ea.arg = bar;
            excmd_table[CMD_print].handler(&ea);
            st->errormsg = ea.error_message;
        }
    } else if (ea.address_count != 0) {
        st->errormsg = goto_range_line(&ea);
    }
    return 1;
}

// Reads the command name and a "!" after it; *pp moves past them. FALSE
// with the error when no command has that name.
static int take_command_name(parse_state_rec *st, char_u **pp)
{
    excmd_arg_rec &ea = st->ea;
    int16_t full_name = 0;
    char_u *p = excmd_find(&ea, &full_name);
    if (p == nullptr) {
        if (!ea.skip)
            st->errormsg = "E464: Ambiguous use of user-defined command";
        return 0;
    }
    if (ea.command_text[0] == 'N' && ea.command_text[1] == 'i' && *p == '!') {
        st->errormsg = "Ni! Ni! Ni!";
        return 0;
    }
    if (ea.command_index == EXCMD_NONE) {
        if (!ea.skip) {
            if (!st->verbose_errors) {
                std::snprintf(reinterpret_cast<char *>(io_buffer), IO_BUFFER_SIZE,
                              "E492: Not an editor command: %.40s", reinterpret_cast<char *>(*st->command_line));
                st->errormsg = reinterpret_cast<const char *>(io_buffer);
            } else {
                st->errormsg = "E492: Not an editor command";
            }
        }
        return 0;
    }
    st->builtin = ea.command_index >= 0;
    st->not_available = excmd_is_not_available(ea.command_index);
    if (*p == '!' && ea.command_index != CMD_substitute) {
        ++p;
        ea.bang = 1;
    }
    if (st->builtin)
        ea.arg_flags = excmd_table[ea.command_index].flags;
    *pp = p;
    return 1;
}

// The checks before the argument, in their order: sandbox, 'modifiable',
// text lock, buffer switch lock, range, "!" and a backwards range. FALSE
// when one fails.
static int check_command_allowed(parse_state_rec *st)
{
    excmd_arg_rec &ea = st->ea;
    int not_available = st->not_available;
    if (!ea.skip) {
        if (sandbox_depth > 0 && !(ea.arg_flags & EX_SANDBOX_OK)) {
            st->errormsg = "E48: Not allowed in sandbox";
            return 0;
        }
        if (!current_buffer->p_modifiable && (ea.arg_flags & EX_MODIFIES)) {
            st->errormsg = "E21: Cannot make changes, 'modifiable' is off";
            return 0;
        }
        if (text_edit_is_locked() && !(ea.arg_flags & EX_CMDWIN_OK) && st->builtin && !not_available) {
            st->errormsg = cmdline_global_state.cmdwin_type != 0
                               ? "E11: Invalid in command-line window; <CR> executes, CTRL-C quits"
                               : "E523: Not allowed here";
            return 0;
        }
        if (st->builtin && ea.command_index != CMD_edit && ea.command_index != CMD_checktime
            && !(ea.arg_flags & EX_CMDWIN_OK) && buffer_state.buffer_switch_lock > 0 && !not_available) {
            emsg_show("E788: Not allowed to edit another buffer now");
            return 0;
        }
        if (ea.address_count > 0 && !(ea.arg_flags & EX_RANGE_OK) && !not_available) {
            st->errormsg = "E481: No range allowed";
            return 0;
        }
    }
    if (ea.bang && !(ea.arg_flags & EX_BANG_OK) && !not_available) {
        st->errormsg = "E477: No ! allowed";
        return 0;
    }
    if (!ea.skip && !not_available) {
        if (!msg_state.global_cmd_busy && ea.first_line > ea.last_line) {
            if (msg_state.msg_quiet_level > 0) {
                std::swap(ea.first_line, ea.last_line);
            } else if (st->verbose_errors || main_state.ex_mode_flag) {
                st->errormsg = "E493: Backwards range given";
                return 0;
            } else {
                if (prompt_yes_no(0, reinterpret_cast<const char_u *>("Backwards range given, OK to swap")) != 'y')
                    return 0;
                std::swap(ea.first_line, ea.last_line);
            }
        }
        if ((st->errormsg = excmd_check_range(&ea)) != nullptr)
            return 0;
    }
    return 1;
}

// The special forms at the start of some commands' argument: "++opt",
// ":w >>" and ":w !", ":r !", and the count of ">" and "<". FALSE with
// the error when one is wrong.
static int take_argument_prefix(parse_state_rec *st)
{
    excmd_arg_rec &ea = st->ea;
    if (ea.arg_flags & EX_PLUSPLUS_OK) {
        while (ea.arg[0] == '+' && ea.arg[1] == '+') {
            if (!excmd_parse_plusplus_opt(&ea) && !st->not_available) {
                st->errormsg = "E474: Invalid argument";
                return 0;
            }
        }
    }
    if (ea.command_index == CMD_write || ea.command_index == CMD_update) {
        if (*ea.arg == '>') {
            if (*++ea.arg != '>') {
                st->errormsg = "E494: Use w or w>>";
                return 0;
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
    return 1;
}

// Where the argument ends: at a bar for the commands a bar ends, at a
// line break for a shell command, ":global" or a filter (a backslash
// before the break keeps it).
static void split_argument(excmd_arg_rec *eap)
{
    if ((eap->arg_flags & EX_BAR_SEPARATES) && !eap->filter) {
        excmd_split_at_bar(eap);
    } else if (eap->command_index == CMD_bang || eap->command_index == CMD_global
               || eap->command_index == CMD_vglobal || eap->filter) {
        for (char_u *s = eap->arg; *s != '\0'; ++s) {
            if (*s == '\\' && s[1] == '\n') {
                std::memmove(s, s + 1, std::strlen(reinterpret_cast<char *>(s + 1)) + 1);
            } else if (*s == '\n') {
                eap->next_command = s + 1;
                *s = '\0';
                break;
            }
        }
    }
}

// A register name at the start of the argument of a command that takes
// one; "=" takes the rest as its expression. Only ":put" reads from its
// register: ":yank", ":delete" and user commands take a register that can
// be written (never "=", nor a read-only one), any other character stays
// in the argument.
static void take_register(excmd_arg_rec *eap)
{
    if ((eap->arg_flags & EX_REGISTER_OK) && *eap->arg != '\0'
        && !((eap->arg_flags & EX_COUNT_OK) && char_is_decimal_digit(*eap->arg))
        && reg_name_is_valid(*eap->arg, eap->command_index != CMD_put)) {
        eap->register_name = *eap->arg++;
        if (eap->register_name == '=' && *eap->arg != '\0') {
            // The rest of the argument is the expression.
            if (!eap->skip)
                reg_expr_set(str_dup(eap->arg));
            eap->arg += std::strlen(reinterpret_cast<char *>(eap->arg));
        }
        eap->arg = skip_blanks(eap->arg);
    }
}

// A count at the start of the argument of a command that takes one: a
// count of lines from the last line of the range, or a number in its
// place. FALSE with the error for a zero count where none is allowed.
static int take_count(parse_state_rec *st)
{
    excmd_arg_rec &ea = st->ea;
    if (!((ea.arg_flags & EX_COUNT_OK) && char_is_decimal_digit(*ea.arg)))
        return 1;
    char_u *s = ea.arg;
    while (char_is_decimal_digit(*s))
        ++s;
    if (!(!(ea.arg_flags & EX_BUFFER_ARG) || *s == '\0' || *s == ' ' || *s == '\t'))
        return 1;
    char_u *digits = ea.arg;
    int32_t n = excmd_read_number(&digits);
    ea.arg = skip_blanks(digits);
    if (n <= 0 && !(ea.arg_flags & EX_ZERO_OK) && !st->not_available) {
        st->errormsg = "Zero count";
        return 0;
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
    return 1;
}

static int argument_fits(parse_state_rec *st);

// Reads the argument at p by the command's flags: the lines a closed
// fold covers, the program option, the special prefixes, "+cmd", where
// it ends, the whole-file range, a register, a count and print flags;
// then checks for trailing characters and a missing argument. FALSE
// when the command is not to run.
static int take_argument(parse_state_rec *st, char_u *p)
{
    excmd_arg_rec &ea = st->ea;
    if ((ea.arg_flags & EX_COUNT_NOT_LINE) && ea.address_count == 0)
        ea.last_line = 1;
    excmd_fix_zero_lines(&ea);
    if (((ea.arg_flags & EX_FOLD_WHOLE) || ea.address_count >= 2) && !msg_state.global_cmd_busy) {
        fold_closed_at(ea.first_line, &ea.first_line, nullptr);
        fold_closed_at(ea.last_line, nullptr, &ea.last_line);
    }
    if (takes_program_option(ea.command_index)) {
        char_u *rebuilt = excmd_apply_program_option(&ea, p, st->command_line);
        if (rebuilt == nullptr)
            return 0;
        if (rebuilt != p) {
            p = rebuilt;
            ea.command_text = rebuilt;
        }
    }
    ea.arg = ea.command_index == CMD_bang ? p : skip_blanks(p);
    if (!take_argument_prefix(st))
        return 0;
    if ((ea.arg_flags & EX_PLUS_CMD_OK) && !ea.filter)
        ea.plus_command = excmd_parse_plus_cmd(&ea);
    split_argument(&ea);
    if ((ea.arg_flags & EX_RANGE_ALL) && ea.address_count == 0) {
        ea.first_line = 1;
        ea.last_line = current_buffer->line_store.line_count;
    }
    take_register(&ea);
    if (!take_count(st))
        return 0;
    if (ea.arg_flags & EX_PRINT_FLAGS)
        excmd_parse_print_flags(&ea);
    return st->not_available || argument_fits(st);
}

// Trailing characters after a command that takes no argument, or none
// where one is needed: the error, NULL when the argument fits.
static inline const char *argument_error(const excmd_arg_rec *eap)
{
    if (!(eap->arg_flags & EX_ARG_OK) && *eap->arg != '\0' && *eap->arg != '"'
        && (*eap->arg != '|' || !(eap->arg_flags & EX_BAR_SEPARATES)))
        return "E488: Trailing characters";
    if ((eap->arg_flags & EX_ARG_NEEDED) && *eap->arg == '\0')
        return "E471: Argument required";
    return nullptr;
}

// As argument_error, the error kept in the parse state: FALSE when the
// argument does not fit.
static int argument_fits(parse_state_rec *st)
{
    st->errormsg = argument_error(&st->ea);
    return st->errormsg == nullptr;
}

// Runs the parsed command through its handler (a user command through
// its definition), unless it is skipped; file names in the argument are
// expanded first.
static inline void run_command(parse_state_rec *st, void *cond_stack, excmd_line_getter line_getter, void *getter_cookie)
{
    excmd_arg_rec &ea = st->ea;
    if (ea.skip && !runs_while_skipping(ea.command_index))
        return;
    // Where the names of a shell command's argument came from expansions:
    // its "!" is looked for only in what was typed. A command that expands
    // no names has none (no list reads as an empty one).
    grow_array_rec spans;
    int keep_spans = (ea.arg_flags & EX_FILE_EXPAND) != 0;
    if (keep_spans)
        grow_array_init_sized(sizeof(excmd_span_rec), 4, &spans);
    ea.expanded_spans = keep_spans ? &spans : nullptr;
    if ((ea.arg_flags & EX_FILE_EXPAND) && !ea.skip) {
        if (!excmd_expand_filenames(&ea, st->command_line, &st->errormsg)) {
            if (st->errormsg != nullptr && *st->errormsg == '\0')
                st->errormsg = nullptr;
            ea.expanded_spans = nullptr;
            if (keep_spans)
                grow_array_clear(&spans);
            return;
        }
    }
    ea.command_line = st->command_line;
    ea.line_getter = reinterpret_cast<void *>(line_getter);
    ea.getter_cookie = getter_cookie;
    ea.cond_stack = cond_stack;
    ea.error_message = nullptr;
    if (st->builtin) {
        // Commands nested in this one (a function's) set the name too: it
        // names this command again once it is done.
        const char *name = excmd_table[ea.command_index].name;
        excmd_state.excmd_last_command_name = name;
        excmd_table[ea.command_index].handler(&ea);
        excmd_state.excmd_last_command_name = name;
    } else {
        usercmd_execute(&ea);
    }
    ea.expanded_spans = nullptr;
    if (keep_spans)
        grow_array_clear(&spans);
    st->errormsg = ea.error_message;
}

// The first steps of the end of every command: the cursor left on a
// line of the buffer, and the error reported. idx is the built-in
// command's index, EXCMD_NONE for a user command or none.
[[gnu::always_inline]] static inline void end_cursor_and_error(const window_rec *start_window, linenr_t start_lnum,
                                                               int idx, const char *errormsg, int verbose_errors,
                                                               char_u *command_line)
{
    if (current_window->cursor.lnum == 0)
        current_window->cursor.lnum = 1;
    // A command that moved the cursor to another line leaves its column
    // inside that line.
    if (current_window != start_window || current_window->cursor.lnum != start_lnum)
        cursor_clamp();
    // An error of the checks made before the handler runs names the
    // command as well, for the exception it may become.
    if (errormsg != nullptr) {
        if (idx != EXCMD_NONE && excmd_state.excmd_last_command_name == nullptr)
            excmd_state.excmd_last_command_name = excmd_table[idx].name;
        report_error(errormsg, verbose_errors, command_line);
    }
}

// The end of every command: the cursor kept valid, the error reported,
// and what the modifiers changed put back. The next command on the line.
static char_u *finish_command(parse_state_rec *st, const window_rec *start_window, linenr_t start_lnum)
{
    excmd_arg_rec &ea = st->ea;
    end_cursor_and_error(start_window, start_lnum, st->builtin ? ea.command_index : EXCMD_NONE, st->errormsg,
                         st->verbose_errors, *st->command_line);
    // What only a modifier changes is put back only after one.
    if (st->modifier_taken && st->verbose_save >= 0)
        opt_global.p_vbs = st->verbose_save;
    au_ignore_events_restore(cmdmod.saved_eventignore);
    cmdmod = st->saved_cmdmod;
    if (st->modifier_taken) {
        if (st->silent_taken > 0) {
            msg_state.msg_quiet_level = static_cast<int16_t>(
                msg_state.msg_quiet_level > st->silent_taken ? msg_state.msg_quiet_level - st->silent_taken : 0);
            msg_state.emsg_quiet_level = static_cast<int16_t>(
                msg_state.emsg_quiet_level > st->esilent_taken ? msg_state.emsg_quiet_level - st->esilent_taken
                                                               : 0);
            msg_state.msg_keep_scroll = st->saved_keep_scroll;
        }
        if (st->did_sandbox)
            --sandbox_depth;
    }
    if (ea.next_command != nullptr && *ea.next_command == '\0')
        ea.next_command = nullptr;
    --excmd_state.excmd_nest_depth;
    return ea.next_command;
}

// Keeps what the parse of the line found when the line has the memo's
// shape: no modifier, no range, a command the memo takes, without "!".
// name is where the name starts, end where it ends.
static void parse_memo_note(const parse_state_rec *st, const char_u *line, const char_u *name, const char_u *end)
{
    const excmd_arg_rec &ea = st->ea;
    if (parse_memo_off || st->modifier_taken || ea.address_count != 0 || ea.command_text != name || ea.bang
        || !st->builtin || st->not_available || !memo_command(ea.command_index)
        || (ea.arg_flags & MEMO_FLAGS_NEVER) != 0 || (ea.arg_flags & MEMO_FLAGS_ALWAYS) != MEMO_FLAGS_ALWAYS)
        return;
    int length;
    parse_memo_rec *m = parse_memo_slot(line, &length);
    if (m == nullptr || line + length - 1 != end)
        return;
    std::memcpy(m->prefix, line, static_cast<size_t>(length));
    m->length = static_cast<uint8_t>(length);
    m->name_start = static_cast<uint8_t>(name - line);
    m->command_index = ea.command_index;
    m->serial = ++parse_memo_fills;
}

// Fills a record of size bytes with zero bytes by 16-byte stores: one is
// cleared for every command, and a block fill instruction costs more at
// this size.
template <size_t size> [[gnu::always_inline]] static inline void record_clear(void *record)
{
    auto *p = static_cast<unsigned char *>(record);
    size_t i = 0;
#pragma GCC unroll 32
    for (; i + 16 <= size; i += 16)
        __builtin_memset(p + i, 0, 16);
#pragma GCC unroll 16
    for (; i < size; ++i)
        p[i] = 0;
}

// What every command a memo line runs goes through before and after its
// handler: no modifiers in force while it runs, and the nesting it is in.
struct memo_command_rec {
    // The modifiers' bytes: copied whole in wide pieces, which a copy of
    // the record field by field is not.
    alignas(16) unsigned char saved_cmdmod[sizeof(cmdmod_rec)];
    const window_rec *start_window;
    linenr_t start_lnum;
};

[[gnu::always_inline]] static inline void memo_command_begin(memo_command_rec *mc)
{
    excmd_state.excmd_last_command_name = nullptr;
    ++excmd_state.excmd_nest_depth;
    if (excmd_state.quit_again_count > 0)
        --excmd_state.quit_again_count;
    std::memcpy(mc->saved_cmdmod, &cmdmod, sizeof cmdmod);
    std::memset(&cmdmod, 0, sizeof cmdmod);
    mc->start_window = current_window;
    mc->start_lnum = current_window->cursor.lnum;
}

// The end of a memo line's command, as finish_command does it for a
// built-in command without modifiers: the next command on the line.
[[gnu::always_inline]] static inline char_u *memo_command_end(const memo_command_rec *mc, int idx,
                                                              const char *errormsg, int verbose_errors,
                                                              char_u *command_line, char_u *next_command)
{
    end_cursor_and_error(mc->start_window, mc->start_lnum, idx, errormsg, verbose_errors, command_line);
    if (cmdmod.saved_eventignore != nullptr)
        au_ignore_events_restore(cmdmod.saved_eventignore);
    std::memcpy(&cmdmod, mc->saved_cmdmod, sizeof cmdmod);
    if (next_command != nullptr && *next_command == '\0')
        next_command = nullptr;
    --excmd_state.excmd_nest_depth;
    return next_command;
}

// Parses and runs the command of a line the memo knows (m): what the
// general parse does for such a command, without the steps its shape
// rules out (modifiers, a range, "!", "++opt", file names, a register or
// count) and without the record of the modifiers. cond_plan is the
// line's condition plan when the line is kept, else NULL. The next command
// on the line, or NULL.
static char_u *run_memo_line(const parse_memo_rec *m, int verbose_errors, char_u **command_line, void *cond_stack,
                             excmd_line_getter line_getter, void *getter_cookie, cond_plan_rec *cond_plan)
{
    excmd_arg_rec ea;
    record_clear<sizeof ea>(&ea);
    ea.first_line = 1;
    ea.last_line = 1;
    ea.command_index = EXCMD_NONE;
    memo_command_rec mc;
    memo_command_begin(&mc);
    const int32_t idx = m->command_index;
    char_u *line = *command_line;
    char_u *p = line + m->name_start;
    note_skip_and_debugger(&ea, cond_stack, p);
    take_no_range(&ea, p);
    ea.command_index = idx;
    ea.arg_flags = excmd_table[idx].flags;
    // The flags are as the memo requires (no file names to expand); the
    // cursor line, when inside the buffer, passes the range check and is
    // no zero line; a skipped command's range is not checked.
    JUB_ASSERT(ea.first_line == ea.last_line && (ea.arg_flags & EX_FILE_EXPAND) == 0);
    const char *errormsg = nullptr;
    if (ea.skip) {
        excmd_fix_zero_lines(&ea);
    } else if (ea.first_line < 1 || ea.last_line > current_buffer->line_store.line_count) {
        if ((errormsg = excmd_check_range(&ea)) == nullptr)
            excmd_fix_zero_lines(&ea);
    }
    if (errormsg == nullptr) {
        ea.arg = skip_blanks(line + m->length - 1);
        if ((ea.arg_flags & EX_BAR_SEPARATES) && *ea.arg != '\0')   // nothing to split after "endwhile"
            excmd_split_at_bar(&ea);
        errormsg = argument_error(&ea);
    }
    if (errormsg == nullptr && (!ea.skip || runs_while_skipping(idx))) {
        ea.command_line = command_line;
        ea.line_getter = reinterpret_cast<void *>(line_getter);
        ea.getter_cookie = getter_cookie;
        ea.cond_stack = cond_stack;
        ea.cond_plan = cond_plan;
        const char *name = excmd_table[idx].name;
        excmd_state.excmd_last_command_name = name;
        excmd_table[idx].handler(&ea);
        excmd_state.excmd_last_command_name = name;
        errormsg = ea.error_message;
    }
    return memo_command_end(&mc, idx, errormsg, verbose_errors, *command_line, ea.next_command);
}

// Runs the ":let" of a line the memo knows by its plan, as run_memo_line
// would run it: only when the command is neither skipped nor stopped (by
// the debugger or an interrupt) and the cursor line is inside the buffer
// (the range check passes and moves nothing), so that what the general
// path does before the handler has no effect. FALSE, with nothing done,
// when the plan cannot run now; else *next is the next command.
[[gnu::always_inline]] static inline int run_let_plan(let_plan_rec *plan, int verbose_errors,
                                                      char_u *line, void *cond_stack, char_u **next)
{
    linenr_t lnum = current_window->cursor.lnum;
    if (!let_plan_ready(plan) || interrupt_flag || lnum < 1 || lnum > current_buffer->line_store.line_count
        || cond_stack_skipping(static_cast<const cond_stack_rec *>(cond_stack)) || debugger_state.debug_stop_noted
        || excmd_state.excmd_nest_depth + 1 <= debugger_state.debug_break_level)
        return 0;
    memo_command_rec mc;
    memo_command_begin(&mc);
    const char *name = excmd_table[CMD_let].name;
    excmd_state.excmd_last_command_name = name;
    char_u *next_command = nullptr;
    let_plan_run(line, plan, &next_command);
    excmd_state.excmd_last_command_name = name;
    *next = memo_command_end(&mc, CMD_let, nullptr, verbose_errors, line, next_command);
    return 1;
}

// The parse from the range on (p is past the modifiers) and the run of
// the command. line is the whole line when its parse may be kept in the
// memo, else NULL.
static void parse_rest_and_run(parse_state_rec *st, char_u *p, const char_u *line, void *cond_stack,
                               excmd_line_getter line_getter, void *getter_cookie)
{
    if (!take_range(&st->ea, p) || range_alone(st))
        return;
    char_u *name = st->ea.command_text;
    if (!take_command_name(st, &p))
        return;
    if (line != nullptr)
        parse_memo_note(st, line, name, p);
    if (check_command_allowed(st) && take_argument(st, p))
        run_command(st, cond_stack, line_getter, getter_cookie);
}

char_u *excmd_parse_and_run(int verbose_errors, char_u **command_line, void *cond_stack,
                            excmd_line_getter line_getter, void *getter_cookie, excmd_parse_hint_rec *hint)
{
    // A line parsed before: straight to its command, also when it is
    // skipped.
    if (const parse_memo_rec *m = parse_memo_find(*command_line, hint)) {
        // A kept line's ":let" of one name runs by its plan once made.
        if (hint != nullptr && m->command_index == CMD_let && hint->let_plan.state != LET_PLAN_NONE) {
            // (Not while skipped: a skipped expression is never kept.)
            if (hint->let_plan.state == LET_PLAN_UNTRIED
                && !cond_stack_skipping(static_cast<const cond_stack_rec *>(cond_stack)))
                let_plan_make(*command_line, skip_blanks(*command_line + m->length - 1), &hint->let_plan);
            char_u *next;
            if (run_let_plan(&hint->let_plan, verbose_errors, *command_line, cond_stack, &next))
                return next;
        }
        return run_memo_line(m, verbose_errors, command_line, cond_stack, line_getter, getter_cookie,
                             hint != nullptr ? &hint->cond_plan : nullptr);
    }
    parse_state_rec st;
    record_clear<sizeof st>(&st);
    excmd_state.excmd_last_command_name = nullptr;
    st.ea.first_line = 1;
    st.ea.last_line = 1;
    st.ea.command_index = EXCMD_NONE;
    st.verbose_errors = verbose_errors;
    st.command_line = command_line;
    ++excmd_state.excmd_nest_depth;
    if (excmd_state.quit_again_count > 0)
        --excmd_state.quit_again_count;
    st.saved_cmdmod = cmdmod;
    cmdmod = cmdmod_rec{};
    st.verbose_save = -1;
    st.saved_keep_scroll = msg_state.msg_keep_scroll;
    const window_rec *start_window = current_window;
    const linenr_t start_lnum = current_window->cursor.lnum;

    char_u *line = *command_line;
    char_u *p = line;
    if (take_modifiers(&st, &p, line_getter)) {
        note_skip_and_debugger(&st.ea, cond_stack, p);
        parse_rest_and_run(&st, p, line, cond_stack, line_getter, getter_cookie);
    }
    return finish_command(&st, start_window, start_lnum);
}
