// The script debugger: the ">" prompt entered before a command when the
// break level or a breakpoint says so, its commands (cont, next, step,
// finish, quit, interrupt), ":debug", ":debuggreedy", and the breakpoint
// table with ":breakadd", ":breakdel" (":profdel") and ":breaklist".
#include "script/debugger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/charclass.h"
#include "core/filename.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "excmd/cmdline.h"
#include "excmd/docmd.h"
#include "pattern/regexp.h"
#include "core/main.h"
#include "display/screen.h"
#include "script/except.h"
#include "script/funcs.h"
#include "storage/autocmd.h"
#include "storage/buffer.h"

// Stops scripts before a command and reads debug commands there. While lines are fetched,
// debug_line_check looks for breakpoints and notes one that is reached; debug_break_check_now then
// prompts before the next command, for that breakpoint or because the nesting depth is within
// debug_break_level. A stop that falls on a skipped command is kept until a block command asks for
// it with debug_check_skipped. Commands such as "next" just set debug_break_level, so they take
// effect at later checks. A change to the breakpoint table raises debug_tick, which makes cached
// breakpoint lines be looked up again.
debugger_state_rec debugger_state;

void debugger_state_reset(void) { debugger_state = debugger_state_rec{}; }

// The debug commands, in the order of their numbers from 1.
enum { DBG_NONE, DBG_CONT, DBG_NEXT, DBG_STEP, DBG_FINISH, DBG_QUIT, DBG_INTERRUPT };
// What an empty line at the prompt repeats. A typed Ex command sets it to DBG_NONE, so an empty
// line after that repeats nothing.
static int16_t debug_last_command;
// When set, the prompt leaves waiting typeahead in place and may read its lines from there.
static int16_t debug_greedy;
// A breakpoint a line getter reached, reported before the next command.
static char_u *debug_break_name;
// Has a meaning only while debug_break_name is set.
static linenr_t debug_break_line;
// A stop that fell on a skipped command, and the breakpoint name it had.
static int16_t debug_skipped;
// Null when the stop came from the break level and not from a breakpoint.
static char_u *debug_skipped_name;

// Entries own their name and pattern and stay in the order they were added.
static grow_array_rec breakpoint_table = {0, 0, sizeof(breakpoint_rec), 1, nullptr};
// Only goes up, so the number of a deleted breakpoint is not given out again.
static int16_t breakpoint_last_number;

// The pointer holds only until the table grows or an entry is removed.
static breakpoint_rec *bp_at(int i) { return static_cast<breakpoint_rec *>(breakpoint_table.data) + i; }

// A script-local internal name shown with "<SNR>"; a new string.
static char_u *debug_display_name(const char_u *name)
{
    if (name[0] == FUNC_SNR_CODE[0] && name[1] == FUNC_SNR_CODE[1] && name[2] == FUNC_SNR_CODE[2]) {
        // The 6 is "<SNR>" and the final NUL: with "12_Foo" behind the prefix, 6 + 6 = 12 bytes
        // are allocated.
        size_t len = std::strlen(reinterpret_cast<const char *>(name + 3)) + 6;
        char_u *copy = static_cast<char_u *>(mem_alloc(len));
        if (copy != nullptr)
            std::snprintf(reinterpret_cast<char *>(copy), len, "<SNR>%s", reinterpret_cast<const char *>(name + 3));
        return copy;
    }
    return str_dup(name);
}

// Which debug command a typed line is: DBG_NONE when none.
static int debug_command_of(const char_u *line)
{
    // Must stay in the order of the enum, as index + 1 is returned. No two words share a first
    // letter, so that letter settles which word is meant.
    static const char *const words[] = {"cont", "next", "step", "finish", "quit", "interrupt"};
    const char_u *p = skip_blanks(line);
    for (int i = 0; i < 6; ++i) {
        const char *w = words[i];
        if (*p != static_cast<char_u>(w[0]))
            continue;
        size_t n = 1;
        while (p[n] != '\0' && w[n] != '\0' && p[n] == static_cast<char_u>(w[n]))
            ++n;
        int c = p[n];
        // A word may be shortened down to one letter, but a letter that does not fit makes it
        // something else: "fi" is finish, while "file" leaves "l" and is run as an Ex command.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return DBG_NONE;
        return i + 1;
    }
    return DBG_NONE;
}

// Runs a line typed at the prompt as Ex commands, undebugged, with the
// error and exception state of the debugged code set aside: its errors
// and exceptions are shown here, none reaches the debugged code's ":try",
// and a CTRL-C that stops it interrupts only the typed line.
static void debug_run_typed(const char_u *line)
{
    int16_t saved_level = debugger_state.debug_break_level;
    // The value that "cont" sets too, so that the typed commands do not stop at a prompt of their
    // own.
    debugger_state.debug_break_level = -1;
    excmd_run_lines(EXRUN_VERBOSE_ERRORS | EXRUN_NO_WAIT | EXRUN_KEEP_TYPED | EXRUN_FRESH_ERRORS, line, nullptr,
                    nullptr);
    debugger_state.debug_break_level = saved_level;
}

// Shows where the script stopped and reads lines until one is a debug command; other lines are run
// and the prompt comes back. The changes to debug_break_level and interrupt_flag outlive the call,
// while the message and mode state is put back.
void debug_prompt_loop(const char_u *cmd)
{
    if (main_state.silent_mode || !screen_valid()) {
        // No prompt can be read (batch mode, or the screen is not there
        // yet): stop at the next command instead.
        debugger_state.debug_break_level = DEBUG_STOP_ALWAYS;
        return;
    }
    // Both counts are lowered again at the end, so nothing between may return early.
    ++redraw_block_count;
    ++msg_state.msg_no_enter_count;
    int16_t saved_shown = msg_state.emsg_was_shown;
    int16_t saved_cmdline_silent = msg_state.cmdline_silent;
    int16_t saved_quiet = msg_state.msg_quiet_level;
    int16_t saved_equiet = msg_state.emsg_quiet_level;
    int16_t saved_redir = msgscroll_state.redir_paused;
    int16_t saved_scroll = msg_state.msg_keep_scroll;
    int16_t saved_mode = typeahead_state.editor_mode;
    // Zeroed so that an earlier error or a silent level of the debugged code does not affect the
    // prompt.
    msg_state.emsg_was_shown = 0;
    msg_state.cmdline_silent = 0;
    msg_state.msg_quiet_level = 0;
    msg_state.emsg_quiet_level = 0;
    msgscroll_state.redir_paused = 1;
    typeahead_state.editor_mode = MODE_NORMAL;

    // Shown until a first prompt has been left, which sets debug_intro_shown.
    if (!debugger_state.debug_intro_shown)
        msg_show("Entering Debug mode.  Type \"cont\" to continue.");
    if (msg_state.source_context_name != nullptr)
        msg_show(msg_state.source_context_name);
    if (msg_state.source_context_line != 0)
        msg_show_fmt("line %ld: %s", static_cast<long>(msg_state.source_context_line),
                     reinterpret_cast<const char *>(cmd));
    else
        msg_show_fmt("cmd: %s", reinterpret_cast<const char *>(cmd));

    for (;;) {
        msg_state.msg_keep_scroll = 1;
        msgscroll_state.msg_enter_pending = 0;
        int16_t saved_normal = typeahead_state.normal_cmd_busy;
        typeahead_state.normal_cmd_busy = 0;
        typeahead_save_rec save;
        // Keys already waiting are meant for the debugged code: they are put aside while the line
        // is read, so that they are not taken as debug commands, and given back right after.
        if (!debug_greedy)
            typeahead_save_and_clear(&save);
        // The prompt goes below what was shown.
        if (msg_state.msg_cursor_col > 0)
            msg_put_char('\n');
        msg_state.cmdline_first_row = msg_state.msg_cursor_row;
        char_u *line = cmdline_get_input('>', 0, 0, nullptr, nullptr);
        if (!debug_greedy)
            typeahead_restore_saved(&save);
        typeahead_state.normal_cmd_busy = saved_normal;
        if (line == nullptr) {
            // Abandoned (CTRL-C, <Esc>): no debug command, ask again. A
            // line that could not even start for want of memory leaves
            // as "cont" does, rather than ask in vain forever.
            if (memory_state.oom_reported) {
                debugger_state.debug_break_level = -1;
                break;
            }
            continue;
        }
        int which = *skip_blanks(line) == '\0' ? debug_last_command : debug_command_of(line);
        debug_last_command = static_cast<int16_t>(which);
        if (which != DBG_NONE) {
            switch (which) {
            case DBG_CONT: debugger_state.debug_break_level = -1; break;
            // Stops at the next command of this depth or an outer one: at depth 3 the level is 3,
            // so what is nested at 4 runs through.
            case DBG_NEXT: debugger_state.debug_break_level = excmd_state.excmd_nest_depth; break;
            case DBG_STEP: debugger_state.debug_break_level = DEBUG_STOP_ALWAYS; break;
            case DBG_FINISH:
                // At depth 3 the level becomes 2, so the rest of this depth runs through as well.
                debugger_state.debug_break_level = static_cast<int16_t>(excmd_state.excmd_nest_depth - 1);
                break;
            case DBG_QUIT:
                // The flag stays set on return, so that the debugged code is interrupted, and the
                // level allows no further stop for it.
                interrupt_flag = 1;
                debugger_state.debug_break_level = -1;
                break;
            case DBG_INTERRUPT:
                interrupt_flag = 1;
                debugger_state.debug_break_level = DEBUG_STOP_ALWAYS;
                // An empty line at the next prompt then steps instead of interrupting once more.
                debug_last_command = DBG_STEP;
                break;
            }
            mem_free(line);
            break;
        }
        msg_state.msg_keep_scroll = 1;
        debug_run_typed(line);
        mem_free(line);
        msgscroll_state.msg_lines_left = static_cast<int16_t>(opt_global.p_lines - 1);
    }

    --redraw_block_count;
    --msg_state.msg_no_enter_count;
    screen_request_redraw_all(40);
    msgscroll_state.msg_enter_pending = 0;
    msg_state.emsg_was_shown = saved_shown;
    msg_state.cmdline_silent = saved_cmdline_silent;
    msg_state.msg_quiet_level = saved_quiet;
    msg_state.emsg_quiet_level = saved_equiet;
    msgscroll_state.redir_paused = saved_redir;
    msg_state.msg_keep_scroll = saved_scroll;
    typeahead_state.editor_mode = saved_mode;
    debugger_state.debug_intro_shown = 1;
}

// Keeps debug_stop_noted in step with the stop state below.
static void stop_noted_update(void)
{
    // Needed after every change of either variable; debug_check_skipped leaves it to the
    // debug_break_check_now it calls.
    debugger_state.debug_stop_noted = static_cast<int16_t>(debug_break_name != nullptr || debug_skipped);
}

// A noted breakpoint goes before the break level, so a command gives at most one prompt here. For
// a skipped command nothing is shown: the stop is kept in debug_skipped, and the next call drops
// it unless debug_check_skipped came first.
void debug_break_check_now(excmd_arg_rec *eap, const char_u *cmd)
{
    debug_skipped = 0;
    if (debug_break_name != nullptr) {
        if (!eap->skip) {
            char_u *shown = debug_display_name(debug_break_name);
            msg_show_fmt("Breakpoint in \"%s\" line %ld",
                         reinterpret_cast<const char *>(shown != nullptr ? shown : debug_break_name),
                         static_cast<long>(debug_break_line));
            mem_free(shown);
            // Freed and cleared before the prompt, because a line typed there may note a new
            // breakpoint in the same variable.
            mem_free(debug_break_name);
            debug_break_name = nullptr;
            debug_prompt_loop(cmd);
        } else {
            debug_skipped = 1;
            mem_free(debug_skipped_name);
            // The string changes owner here and is not copied, so debug_break_name must be cleared
            // without freeing it.
            debug_skipped_name = debug_break_name;
            debug_break_name = nullptr;
        }
    } else if (excmd_state.excmd_nest_depth <= debugger_state.debug_break_level) {
        if (!eap->skip) {
            debug_prompt_loop(cmd);
        } else {
            debug_skipped = 1;
            mem_free(debug_skipped_name);
            debug_skipped_name = nullptr;
        }
    }
    stop_noted_update();
}

// Shows a kept stop by running the check again with skip turned off. The result is 1 when there
// was one, whatever was typed at the prompt.
int debug_check_skipped(excmd_arg_rec *eap)
{
    if (!debug_skipped)
        return 0;
    int16_t saved_interrupt = interrupt_flag;
    // An earlier interrupt must not disturb the prompt, so it is put back only afterwards; one
    // asked for at the prompt stays set as well.
    interrupt_flag = 0;
    mem_free(debug_break_name);
    // With the name back in place the check reports the breakpoint; when it is null, the break
    // level decides.
    debug_break_name = debug_skipped_name;
    debug_skipped_name = nullptr;
    int16_t saved_skip = eap->skip;
    eap->skip = 0;
    debug_break_check_now(eap, eap->command_text != nullptr ? eap->command_text : reinterpret_cast<const char_u *>(""));
    eap->skip = saved_skip;
    if (saved_interrupt)
        interrupt_flag = 1;
    return 1;
}

void debug_note_breakpoint(const char_u *name, linenr_t line)
{
    // Copied before the old name is freed, so without memory an earlier noted breakpoint stays.
    // Only one is held: a later one replaces it.
    char_u *copy = str_dup(name);
    if (copy == nullptr)
        return;
    mem_free(debug_break_name);
    debug_break_name = copy;
    debug_break_line = line;
    stop_noted_update();
}

// The line of the first breakpoint of the kind after the line whose
// pattern matches the name, 0 when none; *bang gets its "!" flag.
static linenr_t breakpoint_find(int file, int16_t *bang, linenr_t after, const char_u *name)
{
    if (breakpoint_table.count == 0)
        return 0;
    // Function patterns come from names as typed, which may contain "<SNR>", so the internal
    // prefix is replaced before matching.
    char_u *shown = file ? nullptr : debug_display_name(name);
    const char_u *subject = shown != nullptr ? shown : name;
    linenr_t best = 0;
    for (int i = 0; i < breakpoint_table.count; ++i) {
        breakpoint_rec *bp = bp_at(i);
        // Keeps the lowest line above after. With matching entries at 12, 5 and 8 and after 5, the
        // 12 is taken, the 5 passed over, and the 8 replaces the 12.
        if (bp->kind != (file ? BREAKPOINT_FILE : BREAKPOINT_FUNC) || bp->line <= after
            || (best != 0 && bp->line >= best))
            continue;
        regmatch_rec rm{};
        rm.prog = bp->pattern;
        rm.ignore_case = 0;
        // A pending interrupt could cut the match short: it is cleared for the match, then joined
        // with any that came in meanwhile.
        int16_t saved_interrupt = interrupt_flag;
        interrupt_flag = 0;
        int matched = regex_match_in_string(&rm, subject, 0);
        interrupt_flag = static_cast<int16_t>(interrupt_flag | saved_interrupt);
        if (matched) {
            best = bp->line;
            if (bang != nullptr)
                *bang = bp->bang;
        }
    }
    mem_free(shown);
    return best;
}

linenr_t breakpoint_find_next(int file, const char_u *name, linenr_t after)
{
    return breakpoint_find(file, nullptr, after, name);
}

// The caller keeps next_bp and tick as a cache, so the table is searched only when it changed or a
// breakpoint was reached.
void debug_line_check(int file, const char_u *name, linenr_t *next_bp, int32_t *tick, linenr_t line)
{
    if (*tick != debugger_state.debug_tick) {
        *next_bp = breakpoint_next_line(file, name, line - 1);
        *tick = debugger_state.debug_tick;
    }
    if (*next_bp != 0 && *next_bp <= line) {
        debug_note_breakpoint(name, *next_bp);
        *next_bp = breakpoint_next_line(file, name, line);
        *tick = debugger_state.debug_tick;
    }
}

// Reads "func|file|here [line] name" into bp (name allocated); 0 after an
// error message.
static int breakpoint_parse(const char_u *arg, breakpoint_rec *bp)
{
    *bp = breakpoint_rec{};
    const char_u *p = arg;
    int here = 0;
    if (std::strncmp(reinterpret_cast<const char *>(p), "func", 4) == 0) {
        bp->kind = BREAKPOINT_FUNC;
    } else if (std::strncmp(reinterpret_cast<const char *>(p), "file", 4) == 0) {
        bp->kind = BREAKPOINT_FILE;
    } else if (std::strncmp(reinterpret_cast<const char *>(p), "here", 4) == 0) {
        if (current_buffer->full_name == nullptr) {
            emsg_show("E32: No file name");
            return 0;
        }
        bp->kind = BREAKPOINT_FILE;
        here = 1;
    } else {
        emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(arg));
        return 0;
    }
    // All three words are four letters long, so one step passes any of them.
    p = skip_blanks(p + 4);
    if (here) {
        bp->line = current_window->cursor.lnum;
    } else if (char_is_decimal_digit(*p)) {
        linenr_t n = 0;
        while (char_is_decimal_digit(*p)) {
            // Digits are still read but no longer added once n reaches 100000000, so the result
            // stays within 999999999 and fits 32 bits: 1234567890 gives 123456789.
            if (n < 100000000)
                n = n * 10 + (*p - '0');
            ++p;
        }
        bp->line = n;
        p = skip_blanks(p);
    }
    // "here" takes no further text, while the others need a name, and a function name must come
    // without "()". No name is allocated yet, so nothing has to be freed.
    if ((!here && *p == '\0') || (here && *p != '\0')
        || (bp->kind == BREAKPOINT_FUNC && std::strstr(reinterpret_cast<const char *>(p), "()") != nullptr)) {
        emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(arg));
        return 0;
    }
    if (bp->kind == BREAKPOINT_FUNC) {
        bp->name = str_dup(p);
    } else if (here) {
        bp->name = str_dup(current_buffer->full_name);
    } else {
        // Twice, so that a variable whose value starts with "~" expands too.
        char_u *once = env_expand_vars_copy(p);
        char_u *twice = once != nullptr ? env_expand_vars_copy(once) : nullptr;
        mem_free(once);
        // A pattern starting with "*" is kept as typed, since a full path would tie it to one
        // directory.
        if (twice != nullptr && *twice != '*') {
            bp->name = buf_full_path_of(twice);
            mem_free(twice);
        } else {
            bp->name = twice;
        }
    }
    return bp->name != nullptr;
}

static void breakpoint_clear(breakpoint_rec *bp)
{
    mem_free(bp->name);
    mem_free(bp->pattern);
}

// The record is built locally and copied into the table only when all steps succeeded; from then
// on the table owns its name and pattern.
void ex_breakadd(excmd_arg_rec *eap)
{
    breakpoint_rec bp;
    if (!breakpoint_parse(eap->arg, &bp))
        return;
    bp.bang = eap->bang;
    char_u *re = pat_file_glob_to_regex(1, bp.name, nullptr, nullptr);
    if (re != nullptr) {
        // A "\n" in a name is matched as the byte itself.
        bp.pattern = regex_compile(re, RE_MAGIC | RE_STRING);
        mem_free(re);
    }
    // The pattern is still null from breakpoint_parse when making it failed. Room is reserved
    // before a number is given out, so a failure uses up none.
    if (bp.pattern == nullptr || !grow_array_reserve(1, &breakpoint_table)) {
        breakpoint_clear(&bp);
        return;
    }
    if (bp.line == 0)
        bp.line = 1;
    bp.number = ++breakpoint_last_number;
    *bp_at(breakpoint_table.count++) = bp;
    debugger_state.breakpoint_count = static_cast<int16_t>(breakpoint_table.count);
    // Makes lines cached by debug_line_check stale, so that code already running sees the new
    // entry.
    ++debugger_state.debug_tick;
}

// Removes the entry at i.
static void breakpoint_remove(int i)
{
    breakpoint_clear(bp_at(i));
    // Closes the gap: of 4 entries with i 1, 4 - 1 - 1 = 2 move down. The others keep their order
    // and numbers.
    std::memmove(bp_at(i), bp_at(i + 1), static_cast<size_t>(breakpoint_table.count - i - 1) * sizeof(breakpoint_rec));
    --breakpoint_table.count;
    debugger_state.breakpoint_count = static_cast<int16_t>(breakpoint_table.count);
    ++debugger_state.debug_tick;
    if (breakpoint_table.count == 0)
        grow_array_clear(&breakpoint_table);
}

// Takes a number, "*", or the same words as ":breakadd". Each form settles on an index in found,
// where -1 means nothing matched.
void ex_breakpoint_delete(excmd_arg_rec *eap)
{
    const char_u *arg = eap->arg;
    int found = -1;
    int all = 0;
    if (char_is_decimal_digit(*arg)) {
        int32_t n = 0;
        parse_decimal_clamped(arg, INT32_MAX, &n);
        for (int i = 0; i < breakpoint_table.count; ++i)
            if (bp_at(i)->number == n) {
                found = i;
                break;
            }
    } else if (*arg == '*') {
        all = 1;
        // Any index will do, as it only has to differ from -1; with an empty table "*" gives the
        // error too.
        if (breakpoint_table.count > 0)
            found = 0;
    } else {
        breakpoint_rec want;
        if (!breakpoint_parse(arg, &want))
            return;
        linenr_t best = 0;
        for (int i = 0; i < breakpoint_table.count; ++i) {
            breakpoint_rec *bp = bp_at(i);
            // Names are compared as expanded text, not as patterns.
            if (bp->kind != want.kind || std::strcmp(reinterpret_cast<char *>(bp->name),
                                                     reinterpret_cast<char *>(want.name)) != 0)
                continue;
            // A given line must match exactly; without one the lowest line wins, so of 12, 5 and 9
            // the entry at 5 is deleted.
            if (want.line != 0 ? bp->line == want.line : (found < 0 || bp->line < best)) {
                found = i;
                best = bp->line;
                if (want.line != 0)
                    break;
            }
        }
        breakpoint_clear(&want);
    }
    if (found < 0) {
        emsg_show_str("E161: Breakpoint not found: %s", reinterpret_cast<const char *>(arg));
        return;
    }
    if (all) {
        // Taken from the end, so that no entries have to move.
        while (breakpoint_table.count > 0)
            breakpoint_remove(breakpoint_table.count - 1);
    } else {
        breakpoint_remove(found);
    }
}

void ex_breaklist(excmd_arg_rec *)
{
    if (breakpoint_table.count == 0) {
        msg_show("No breakpoints defined");
        return;
    }
    // An interrupt ends a long list early, and a line longer than the buffer is cut off.
    for (int i = 0; i < breakpoint_table.count && !interrupt_flag; ++i) {
        breakpoint_rec *bp = bp_at(i);
        msg_put_char('\n');
        char text[IO_BUFFER_SIZE];
        std::snprintf(text, sizeof text, "%3d  %s %s  line %ld", bp->number,
                      bp->kind == BREAKPOINT_FUNC ? "func" : "file", reinterpret_cast<const char *>(bp->name),
                      static_cast<long>(bp->line));
        msg_put_str(reinterpret_cast<const char_u *>(text));
    }
}

// The old level comes back afterwards, so a "next" or "cont" typed meanwhile lasts only until this
// command ends.
void ex_debug(excmd_arg_rec *eap)
{
    int16_t saved = debugger_state.debug_break_level;
    debugger_state.debug_break_level = DEBUG_STOP_ALWAYS;
    excmd_run_string(eap->arg);
    debugger_state.debug_break_level = saved;
}

void ex_debuggreedy(excmd_arg_rec *eap)
{
    // On without an address or with a nonzero one, off with ":0debuggreedy".
    debug_greedy = static_cast<int16_t>(eap->address_count == 0 || eap->last_line != 0);
}
