// Running Ex command lines: the executor that takes lines from a string or
// a line getter and splits them into commands, with its nesting limit; the
// Ex-mode loop and its plain line reader.
#include "excmd/docmd.h"
#include "excmd/cmdtable.h"

#include <cstdio>
#include <cstring>

#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/stackguard.h"
#include "core/option_vars.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/window.h"
#include "excmd/cmdline.h"
#include "excmd/cmdtable.h"
#include "excmd/lineprint.h"
#include "editing/keys.h"
#include "editing/typeahead.h"
#include "excmd/source.h"
#include "script/condloop.h"
#include "script/debugger.h"
#include "script/except.h"
#include "script/funcs.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"

// Nested calls of excmd_run_lines allowed before E169 (or 'maxfuncdepth').
constexpr int EXCMD_MAX_LOOP_DEPTH = 200;

int16_t excmd_loop_depth;
int16_t excmd_exec_depth;
int16_t listcmd_busy;

// The lines of the loops being run, kept for replay: the executor reads
// through this record while a loop is open, and so does a command that
// reads lines of its own (a function body) inside a loop.
struct loop_line_rec {
    char_u *text;
    int32_t source_line;   // the sourced line number it had
};
struct loop_lines_rec {
    grow_array_rec lines;       // loop_line_rec per stored line
    int32_t next;               // index of the next line to take
    excmd_line_getter getter;   // where new lines come from
    void *cookie;
    cond_stack_rec *cs;
};

// The breakpoint fields of where the lines come from: 1 for a function
// body (file 0) or a sourced file (file 1), else 0.
static int debug_fields_of(excmd_line_getter getter, void *cookie, int *file, const char_u **name,
                           linenr_t **next_bp, int16_t **tick)
{
    if (getter == func_line_getter) {
        auto *fc = static_cast<func_call_rec *>(cookie);
        *file = 0;
        *name = fc->function->func_name;
        *next_bp = &fc->breakpoint_line;
        *tick = &fc->debug_tick_seen;
        return 1;
    }
    if (getter == source_next_line) {
        *file = 1;
        source_debug_fields(cookie, name, next_bp, tick);
        return 1;
    }
    return 0;
}

// Keeps a copy of a line just read; its index, -1 when it could not be kept.
static int loop_line_store(loop_lines_rec *ll, const char_u *text)
{
    if (!grow_array_reserve(1, &ll->lines))
        return -1;
    char_u *copy = str_dup(text);
    if (copy == nullptr)
        return -1;
    loop_line_rec *l = static_cast<loop_line_rec *>(ll->lines.data) + ll->lines.count;
    l->text = copy;
    l->source_line = msg_state.source_context_line;
    ll->next = ++ll->lines.count;
    return ll->lines.count - 1;
}

// Takes the next stored line, or a new one from the real getter, stored
// while a loop is open (or when store_always is set).
static char_u *loop_line_take(loop_lines_rec *ll, int prompt, int indent, int store_always, int *index)
{
    *index = -1;
    if (ll->next < ll->lines.count) {
        loop_line_rec *l = static_cast<loop_line_rec *>(ll->lines.data) + ll->next;
        *index = ll->next++;
        msg_state.source_context_line = l->source_line;
        int file;
        const char_u *name;
        linenr_t *next_bp;
        int16_t *tick;
        if (debug_fields_of(ll->getter, ll->cookie, &file, &name, &next_bp, &tick))
            debug_line_reached(file, name, next_bp, tick, l->source_line);
        return str_dup(l->text);
    }
    if (ll->getter == nullptr)
        return nullptr;
    char_u *text = ll->getter(prompt, ll->cookie, indent);
    if (text == nullptr || !(store_always || ll->cs->loop_count > 0))
        return text;
    *index = loop_line_store(ll, text);
    return text;
}

// The line getter handed to commands while loop lines are kept.
static char_u *loop_line_getter(int prompt, void *cookie, int indent)
{
    int index;
    return loop_line_take(static_cast<loop_lines_rec *>(cookie), prompt, indent, 0, &index);
}

excmd_line_getter excmd_real_getter(excmd_line_getter getter, void **cookie)
{
    while (getter == loop_line_getter) {
        loop_lines_rec *ll = static_cast<loop_lines_rec *>(*cookie);
        getter = ll->getter;
        *cookie = ll->cookie;
    }
    return getter;
}

static void loop_lines_clear(loop_lines_rec *ll)
{
    for (int i = 0; i < ll->lines.count; ++i)
        mem_free(static_cast<loop_line_rec *>(ll->lines.data)[i].text);
    grow_array_clear(&ll->lines);
    ll->next = 0;
}

// After a command inside a loop: jumps back to the loop's start line, pops
// a finished loop, or notes the line where a loop starts. TRUE when the
// rest of the line is to be dropped.
static int loop_after_command(loop_lines_rec *ll, int line_index)
{
    cond_stack_rec *cs = ll->cs;
    if (cs->loop_flags & (loopf_ended | loopf_continue)) {
        cs->loop_flags &= static_cast<uint8_t>(~(loopf_ended | loopf_continue));
        if (!msg_state.emsg_was_shown && !interrupt_flag && !exception_thrown && cs->top >= 0
            && (cs->flags[cs->top] & cond_loop) && cs->loop_line[cs->top] >= 0
            && (cs->flags[cs->top] & cond_active)) {
            ll->next = cs->loop_line[cs->top];
            cs->loop_flags |= loopf_started;
            break_check_every200();   // CTRL-C stops a loop that calls nothing
            // Breakpoints inside the loop stop again on this pass.
            int file;
            const char_u *name;
            linenr_t *next_bp;
            int16_t *tick;
            if (debug_fields_of(ll->getter, ll->cookie, &file, &name, &next_bp, &tick)) {
                linenr_t first = static_cast<loop_line_rec *>(ll->lines.data)[ll->next].source_line;
                *next_bp = breakpoint_next_line(file, name, first - 1);
                *tick = debug_tick;
            }
            return 1;
        }
        cond_stack_rewind(cs, cs->top - 1, cond_loop, &cs->loop_count);
    } else if (cs->loop_flags & loopf_started) {
        cs->loop_flags &= static_cast<uint8_t>(~loopf_started);
        if (cs->top >= 0)
            cs->loop_line[cs->top] = line_index;
    }
    return 0;
}

int excmd_run_lines(int flags, const char_u *line, excmd_line_getter getter, void *cookie)
{
    // Function calls nest runs too: 'maxfuncdepth' above the limit allows
    // that many, as far as the stack goes.
    int32_t depth_limit = p_mfd > EXCMD_MAX_LOOP_DEPTH ? p_mfd : EXCMD_MAX_LOOP_DEPTH;
    if (stack_recursion_ends(excmd_loop_depth, depth_limit, 1)) {
        emsg_show("E169: Command too recursive");
        return FAIL;
    }
    ++excmd_loop_depth;
    if (!(flags & EXRUN_KEEP_TYPED) && getter != ex_mode_read_line && getter != cmdline_typed_line_getter)
        key_typed = 0;
    msg_state.emsg_was_shown = 0;

    int retval = OK;
    char_u *text = nullptr;
    if (line != nullptr) {
        text = str_dup(line);
        if (text == nullptr) {
            emsg_show("E41: Out of memory!");
            --excmd_loop_depth;
            return FAIL;
        }
    }
    cond_stack_rec cstack;
    cond_stack_init(&cstack);
    // Errors of this run's commands are collected here inside ":try".
    error_msg_rec *collected_errors = nullptr;
    error_msg_rec **saved_error_list = error_list_ptr;
    error_list_ptr = &collected_errors;
    int16_t initial_try_level = try_level;
    if (excmd_loop_depth == 1) {
        error_conversion_off = 0;
        exc_abort_reset();
    }
    loop_lines_rec loop_lines{};
    grow_array_init_sized(sizeof(loop_line_rec), 10, &loop_lines.lines);
    loop_lines.getter = getter;
    loop_lines.cookie = cookie;
    loop_lines.cs = &cstack;
    int line_index = text != nullptr && line_is_loop_start(text) ? loop_line_store(&loop_lines, text) : -1;
    int held = 0;
    int file_finished = 0;
    int lines_read = 0;
    int16_t written_before = 0;
    int typed_lines = getter == ex_mode_read_line || getter == cmdline_typed_line_getter;
    // the call whose function body the lines are, NULL for other lines
    auto *fc = getter == func_line_getter ? static_cast<func_call_rec *>(cookie) : nullptr;
    int in_abort_function = fc != nullptr && (fc->function->func_flags & user_func_flag_abort);
    for (;;) {
        if (text == nullptr) {
            // A function body stops after ":return" or an error with "abort".
            if (fc != nullptr && loop_lines.next >= loop_lines.lines.count && func_call_finished(fc)) {
                retval = FAIL;
                break;
            }
            // An error of an earlier line does not skip this one, unless it
            // was inside a block still open (the rest of the block is
            // skipped) or in a function with "abort".
            if (!abort_is_forced() && cstack.top < 0 && !in_abort_function)
                msg_state.emsg_was_shown = 0;
            int indent = cstack.top >= 0 ? 2 * (cstack.top + 1) : 0;
            if ((text = loop_line_take(&loop_lines, ':', indent, 0, &line_index)) == nullptr) {
                retval = FAIL;
                break;
            }
            if (line_index < 0 && cstack.loop_count == 0 && line_is_loop_start(text))
                line_index = loop_line_store(&loop_lines, text);
            if (flags & EXRUN_KEEP_LINE) {
                mem_free(cmdline_repeat_copy);
                cmdline_repeat_copy = lines_read++ == 0 ? str_dup(text) : nullptr;
            }
        }
        if (!held && !(flags & EXRUN_NO_WAIT) && excmd_exec_depth == 0) {
            // Messages of the commands go below the typed line and wait
            // for Enter once at the end, not after each of them.
            written_before = msg_state.msg_line_has_text;
            msg_state.msg_any_written = 0;
            msg_begin();
            msg_state.msg_keep_scroll = 1;
            ++msg_state.msg_no_enter_count;
            ++redraw_block_count;
            held = 1;
        }
        ++excmd_exec_depth;
        int keeping = loop_lines.lines.count > 0;
        char_u *next = excmd_parse_and_run(flags & EXRUN_VERBOSE_ERRORS, &text, &cstack,
                                           keeping ? loop_line_getter : getter,
                                           keeping ? &loop_lines : cookie);
        --excmd_exec_depth;
        // In a function without "abort" an error does not stop the lines
        // after it, also inside a block.
        if (fc != nullptr && !in_abort_function && msg_state.emsg_was_shown && !abort_is_forced())
            msg_state.emsg_was_shown = 0;
        exc_throw_pending_errors(&cstack, excmd_last_command_name);
        exc_throw_interrupt(&cstack);   // inside ":try" CTRL-C becomes "Jub:Interrupt"
        if (exception_rethrow && current_exception != nullptr) {
            // An exception left a nested run (a function): throw it here.
            exception_rethrow = 0;
            exc_throw_to_try(&cstack);
        }
        try_level = static_cast<int16_t>(initial_try_level + cstack.try_count);
        if (cstack.loop_flags & loopf_finally) {
            // The finally clause runs with what was going on held pending.
            cstack.loop_flags &= static_cast<uint8_t>(~loopf_finally);
            exc_report_pending(0, cstack.pending[cstack.top] & (pend_error | pend_interrupt | pend_throw),
                               exception_thrown ? current_exception : nullptr);
            msg_state.emsg_was_shown = 0;
            interrupt_flag = 0;
            exception_thrown = 0;
            cstack.flags[cstack.top] |= cond_active | cond_finally_seen;
        }
        if ((cstack.loop_count > 0 || cstack.loop_flags != 0) && loop_after_command(&loop_lines, line_index))
            next = nullptr;
        if (cstack.loop_count == 0 && loop_lines.next >= loop_lines.lines.count && loop_lines.lines.count > 0)
            loop_lines_clear(&loop_lines);
        if (next == nullptr) {
            mem_free(text);
            text = nullptr;
            if (getter == cmdline_typed_line_getter && cmdline_last_pending != nullptr) {
                mem_free(cmdline_last_executed);
                cmdline_last_executed = cmdline_last_pending;
                cmdline_last_pending = nullptr;
            }
        } else {
            std::memmove(text, next, std::strlen(reinterpret_cast<char *>(next)) + 1);
        }
        if ((interrupt_flag || (msg_state.emsg_was_shown && abort_is_forced()) || exception_thrown) && cstack.try_count == 0)
            break;
        if (msg_state.emsg_was_shown && typed_lines)
            break;
        if (source_finished(getter, cookie)) {
            file_finished = 1;   // ":finish": no more lines, also none kept for a loop
            break;
        }
        if (text == nullptr && !(flags & EXRUN_REPEAT) && cstack.top < 0
            && loop_lines.next >= loop_lines.lines.count)
            break;
    }
    mem_free(text);
    if (cstack.top >= 0) {
        // Blocks left open: say which, then close them all. A function that
        // returned or that an error ended ("abort") did not miss its end.
        if (!interrupt_flag && !exception_thrown && !file_finished
            && !(fc != nullptr && (fc->returned || fc->error_seen)))
            emsg_show(cond_end_message(&cstack));
        cond_stack_unwind(&cstack, 0, 1);
        cond_stack_rewind(&cstack, -1, cond_loop, &cstack.loop_count);
    }
    try_level = initial_try_level;
    exc_throw_pending_errors(nullptr, getter == func_line_getter ? "endfunction" : nullptr);
    if (exception_thrown || exception_rethrow) {
        if (try_level == 0)
            exc_report_uncaught();
        else
            exception_rethrow = 1;
    }
    error_list_ptr = saved_error_list;
    loop_lines_clear(&loop_lines);
    // Stepping through the function or file that ends here.
    if ((getter == func_line_getter || getter == source_next_line) && excmd_nest_depth + 1 <= debug_break_level)
        debug_prompt_loop(reinterpret_cast<const char_u *>(getter == func_line_getter ? "End of function"
                                                                                      : "End of sourced file"));
    if (held) {
        --msg_state.msg_no_enter_count;
        --redraw_block_count;
        msg_state.msg_keep_scroll = 0;
        if (retval == FAIL) {
            msg_enter_pending = 0;
            msg_state.msg_any_written = 0;
        } else if (msg_enter_pending) {
            msg_state.msg_line_has_text = written_before;
            msg_wait_enter(0);
        }
    }
    --excmd_loop_depth;
    return retval;
}

int excmd_run_string(const char_u *text)
{
    return excmd_run_lines(EXRUN_VERBOSE_ERRORS | EXRUN_NO_WAIT | EXRUN_KEEP_TYPED, text, nullptr, nullptr);
}

// Set when standard input ended while Ex mode read from it.
static int16_t ex_input_ended;

// Reads one line of text from fd: a new string without its line end (a CR
// before the LF goes too), or NULL at the end of the input. A line the
// allocator cannot hold comes back empty, so that none of it runs.
static char_u *read_text_line(FILE *fd)
{
    grow_array_rec line;
    grow_array_init_sized(1, 80, &line);
    int c;
    int too_long = 0;
    while ((c = std::getc(fd)) != EOF && c != '\n') {
        if (too_long || !grow_array_reserve(1, &line)) {
            too_long = 1;
            continue;
        }
        static_cast<char_u *>(line.data)[line.count++] = static_cast<char_u>(c);
    }
    if (too_long)
        line.count = 0;
    if (c == EOF && line.count == 0) {
        grow_array_clear(&line);
        return nullptr;
    }
    if (line.count > 0 && static_cast<char_u *>(line.data)[line.count - 1] == '\r')
        --line.count;
    char_u *text = str_dup_len(static_cast<uint32_t>(line.count),
                               line.count > 0 ? static_cast<char_u *>(line.data) : reinterpret_cast<const char_u *>(""));
    grow_array_clear(&line);
    return text;
}

// Reads one line of plain Ex mode: in silent (batch) mode from standard
// input, otherwise key by key. A new line without its line end, or NULL at
// the end of the input or after an interrupt.
char_u *ex_mode_read_line(int prompt, void *, int indent)
{
    if (!silent_mode)
        return ex_mode_read_typed_line(prompt, indent);
    char_u *text = read_text_line(stdin);
    if (text == nullptr)
        ex_input_ended = 1;
    return text;
}

int ex_batch_read_answer(void)
{
    char_u *text = read_text_line(stdin);
    if (text == nullptr) {
        ex_input_ended = 1;
        ++msg_state.exmode_exit_value;   // the script ended before its answer
        return KEY_ESC;
    }
    int c = text[0];
    mem_free(text);
    return c;
}

void ex_mode_loop(int improved)
{
    ex_mode_flag = static_cast<int16_t>(improved ? 2 : 1);
    if (msg_state.global_cmd_busy)
        return;
    ++redraw_block_count;
    ++msg_state.msg_no_enter_count;
    if (!silent_mode)
        msg_show("Entering Ex mode.  Type \"visual\" to go to Normal mode.");
    while (ex_mode_flag) {
        msg_state.msg_keep_scroll = 1;
        ex_line_was_empty = 0;
        ex_line_shown = 0;
        linenr_t old_lnum = current_window->cursor.lnum;
        buffer_rec *old_buf = current_buffer;
        int16_t old_tick = current_buffer->changedtick;
        if (improved)
            excmd_run_lines(0, nullptr, cmdline_typed_line_getter, nullptr);
        else
            excmd_run_lines(EXRUN_NO_WAIT, nullptr, ex_mode_read_line, nullptr);
        if (ex_input_ended) {
            // Nothing more will come: leave as ":qall!" does, without writing.
            main_exit(0);
        }
        if (!ex_mode_flag)
            break;
        int empty = current_buffer->line_store.line_count <= 1 && *ml_get_in_curbuf(1) == '\0';
        int changed = current_buffer != old_buf || old_lnum != current_window->cursor.lnum
                      || old_tick != current_buffer->changedtick;
        if (changed && !ex_line_shown) {
            if (empty)
                emsg_show("E749: empty buffer");
            else
                print_line_ex_mode(current_window->cursor.lnum);
        } else if (!changed && ex_line_was_empty && !ex_line_shown) {
            emsg_show(empty ? "E749: empty buffer" : "E501: At end-of-file");
        }
    }
    --redraw_block_count;
    --msg_state.msg_no_enter_count;
    screen_request_redraw_all(50);
    msg_enter_pending = 0;
}

// ":checktime": checks whether the files of all buffers (or of buffer N
// only) changed outside the editor, even where checks are put off now.
void ex_checktime(excmd_arg_rec *eap)
{
    int16_t saved = timestamp_check_blocked;
    timestamp_check_blocked = 0;
    if (eap->address_count == 0) {
        buf_check_file_times_all(0);
    } else {
        buffer_rec *buf = buf_find_by_number(static_cast<int>(eap->last_line));
        if (buf != nullptr)
            buf_check_file_changed(0, buf);
    }
    timestamp_check_blocked = saved;
}
