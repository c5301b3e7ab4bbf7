// Running Ex command lines: the executor that takes lines from a string or
// a line getter and splits them into commands, with its nesting limit; the
// Ex-mode loop and its plain line reader.
#include "excmd/docmd.h"
#include "excmd/bufcmds.h"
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
#include "display/screen.h"
#include "display/termout.h"
#include "display/input.h"
#include "display/redraw.h"
#include "display/window.h"
#include "excmd/cmdline.h"
#include "excmd/cmdtable.h"
#include "excmd/lineprint.h"
#include "editing/keys.h"
#include "editing/typeahead.h"
#include "excmd/source.h"
#include "platform/os_services.h"
#include "script/condloop.h"
#include "script/debugger.h"
#include "script/except.h"
#include "script/funcs.h"
#include "script/value.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/linestore.h"

// Nested calls of excmd_run_lines allowed before E169 (or 'maxfuncdepth').
constexpr int EXCMD_MAX_LOOP_DEPTH = 200;

excmd_state_rec excmd_state;

void excmd_state_reset(void) { excmd_state = excmd_state_rec{}; }

// The lines of the loops being run, kept for replay: the executor reads
// through this record while a loop is open, and so does a command that
// reads lines of its own (a function body) inside a loop. A command whose
// text runs once per item (":windo") reads through one of its own (see
// excmd_replay_new), which keeps every line.
struct loop_line_rec {
    char_u *text;          // in a block of a multiple of KEPT_PIECE bytes, zeros after the text
    uint32_t length;       // its length
    int32_t source_line;   // the sourced line number it had
    excmd_parse_hint_rec hint;
    // A command's text (":execute") read the line through the getter: the
    // line is the text's, which a pass of the loop that skips the command
    // passes over with it.
    uint8_t read_by_command;
};
struct loop_lines_rec {
    grow_array_rec lines;       // loop_line_rec per stored line
    int32_t next;               // index of the next line to take
    excmd_line_getter getter;   // where new lines come from
    void *cookie;
    cond_stack_rec *cs;         // the blocks of the run; NULL for a command's replay
    int keep_all;               // every line read is kept, not only those of loops
    // The breakpoint fields of the function or file the lines come from
    // (see debug_fields_of), found once for the run; next_bp is NULL when
    // the lines come from elsewhere.
    int file;
    const char_u *name;
    linenr_t *next_bp;
    int32_t *tick;
};

// Blocks of lines that have run, kept for the next lines the executor
// copies (a kept loop line, a function's line), so that a loop's passes
// and a function's calls allocate nothing for their lines. A function
// body's line is copied while its caller's line is still in use, so a few
// are kept, one per level of the runs nested most often.
constexpr int SPARE_COUNT = 4;
static char_u *spare_blocks[SPARE_COUNT];
static uint32_t spare_sizes[SPARE_COUNT];
static int spare_count;
// A block larger than this is not kept.
constexpr uint32_t SPARE_MAX = 1024;

// The breakpoint fields of where the lines come from: 1 for a function
// body (file 0) or a sourced file (file 1), else 0.
static int debug_fields_of(excmd_line_getter getter, void *cookie, int *file, const char_u **name,
                           linenr_t **next_bp, int32_t **tick)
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

// A kept line is copied for each of its runs in pieces of this many bytes.
constexpr uint32_t KEPT_PIECE = 16;

// Keeps a copy of a line just read; its index, -1 when it could not be kept.
static int loop_line_store(loop_lines_rec *ll, const char_u *text)
{
    if (!grow_array_reserve(1, &ll->lines))
        return -1;
    uint32_t length = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char *>(text)));
    // Room for whole pieces: the last one holds the NUL.
    size_t padded = (static_cast<size_t>(length) + KEPT_PIECE) / KEPT_PIECE * KEPT_PIECE;
    char_u *copy = static_cast<char_u *>(mem_alloc(padded));
    if (copy == nullptr)
        return -1;
    std::memcpy(copy, text, length);
    std::memset(copy + length, 0, padded - length);
    loop_line_rec *l = static_cast<loop_line_rec *>(ll->lines.data) + ll->lines.count;
    l->text = copy;
    l->length = length;
    l->source_line = msg_state.source_context_line;
    l->hint = excmd_parse_hint_rec{};
    l->read_by_command = 0;
    ll->next = ++ll->lines.count;
    return ll->lines.count - 1;
}

// The block a run copies its lines into, one after the other: taken from
// the spare blocks (or allocated) for its first line, and given back when
// the run ends. data is NULL (size 0) while the run has none.
struct line_block_rec {
    char_u *data;
    uint32_t size;
};

// Done with a block of size bytes: kept as a spare when there is room.
static void line_release(char_u *text, uint32_t size)
{
    if (size > 0 && size <= SPARE_MAX && spare_count < SPARE_COUNT) {
        spare_blocks[spare_count] = text;
        spare_sizes[spare_count] = size;
        ++spare_count;
    } else {
        mem_free(text);
    }
}

// Puts a block for a line of length bytes into *block (whose block, too
// small, goes back first): the last spare block when it fits. FALSE when
// out of memory (*block is then empty).
static inline int line_block_grow(line_block_rec *block, uint32_t length)
{
    if (block->data != nullptr)
        line_release(block->data, block->size);
    if (spare_count > 0 && spare_sizes[spare_count - 1] > length) {
        --spare_count;
        block->data = spare_blocks[spare_count];
        block->size = spare_sizes[spare_count];
        return 1;
    }
    // A block with room to spare, so that most lines fit it later.
    uint32_t want = length + 1 > 200 ? length + 1 : 200;
    block->data = static_cast<char_u *>(mem_alloc(want));
    block->size = block->data != nullptr ? want : 0;
    return block->data != nullptr;
}

// A copy of a kept line for the executor, in the run's block, made in
// whole pieces (the kept text and the block have room for its last one);
// NULL when out of memory.
[[gnu::always_inline]] static inline char_u *kept_line_copy(line_block_rec *block, const loop_line_rec *l)
{
    typedef unsigned char piece_rec __attribute__((vector_size(KEPT_PIECE), aligned(1), may_alias));
    if (l->length + KEPT_PIECE > block->size && !line_block_grow(block, l->length + KEPT_PIECE - 1))
        return nullptr;
    JUB_ASSERT(block->size >= l->length + KEPT_PIECE);
    for (uint32_t i = 0; i <= l->length; i += KEPT_PIECE)
        *reinterpret_cast<piece_rec *>(block->data + i) = *reinterpret_cast<const piece_rec *>(l->text + i);
    return block->data;
}

// A copy of a line (length bytes) for the executor, in the run's block;
// NULL when out of memory.
[[gnu::always_inline]] static inline char_u *line_copy(line_block_rec *block, const char_u *line, uint32_t length)
{
    if (length >= block->size && !line_block_grow(block, length))
        return nullptr;
    std::memcpy(block->data, line, length + 1);
    return block->data;
}

// Takes the next stored line, or a new one from the real getter, stored
// while a loop is open (or when store_always is set). With block a stored
// line or a function's line comes in that block; else, and for other
// lines, the line is a new string. With hint, *hint is the parse hint of
// the line's text, NULL when it has none. A new line is asked for with
// indent, or with the indent of the blocks open for INDENT_OF_BLOCKS.
constexpr int INDENT_OF_BLOCKS = INT32_MIN;
[[gnu::always_inline]] static inline char_u *loop_line_take(loop_lines_rec *ll, int prompt, int indent,
                                                             int store_always, int *index, line_block_rec *block,
                                                             excmd_parse_hint_rec **hint)
{
    if (ll->next < ll->lines.count) {
        loop_line_rec *l = static_cast<loop_line_rec *>(ll->lines.data) + ll->next;
        *index = ll->next++;
        msg_state.source_context_line = l->source_line;
        if (ll->next_bp != nullptr)
            debug_line_reached(ll->file, ll->name, ll->next_bp, ll->tick, l->source_line);
        if (hint != nullptr)
            *hint = &l->hint;
        return block != nullptr ? kept_line_copy(block, l) : str_dup_len(l->length, l->text);
    }
    if (hint != nullptr)
        *hint = nullptr;
    *index = -1;
    if (ll->getter == nullptr)
        return nullptr;
    if (indent == INDENT_OF_BLOCKS) {
        JUB_ASSERT(ll->cs != nullptr);
        indent = ll->cs->top >= 0 ? 2 * (ll->cs->top + 1) : 0;
    }
    char_u *text;
    if (block != nullptr && ll->getter == func_line_getter) {
        // The function's line is copied here, not by its getter.
        auto *fc = static_cast<func_call_rec *>(ll->cookie);
        const char_u *line = func_line_next(fc);
        text = line != nullptr
                   ? line_copy(block, line, static_cast<uint32_t>(std::strlen(reinterpret_cast<const char *>(line))))
                   : nullptr;
        if (text != nullptr && hint != nullptr)
            *hint = func_line_hint(fc);
    } else {
        text = ll->getter(prompt, ll->cookie, indent);
    }
    if (text == nullptr || !(store_always || ll->keep_all || ll->cs->loop_count > 0))
        return text;
    *index = loop_line_store(ll, text);
    return text;
}

// The line getter handed to commands while loop lines are kept.
static char_u *loop_line_getter(int prompt, void *cookie, int indent)
{
    int index;
    auto *ll = static_cast<loop_lines_rec *>(cookie);
    char_u *text = loop_line_take(ll, prompt, indent, 0, &index, nullptr, nullptr);
    if (index >= 0)
        static_cast<loop_line_rec *>(ll->lines.data)[index].read_by_command = 1;
    return text;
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
    if (ll->lines.data != nullptr) {
        for (int i = 0; i < ll->lines.count; ++i)
            mem_free(static_cast<loop_line_rec *>(ll->lines.data)[i].text);
        grow_array_clear(&ll->lines);
    }
    ll->next = 0;
}

// Sets where the lines come from and finds their breakpoint fields.
static void loop_lines_init(loop_lines_rec *ll, excmd_line_getter getter, void *cookie, cond_stack_rec *cs)
{
    grow_array_init_sized(sizeof(loop_line_rec), 10, &ll->lines);
    ll->next = 0;
    ll->getter = getter;
    ll->cookie = cookie;
    ll->cs = cs;
    ll->keep_all = 0;
    if (!debug_fields_of(getter, cookie, &ll->file, &ll->name, &ll->next_bp, &ll->tick)) {
        ll->next_bp = nullptr;
        ll->tick = nullptr;
    }
}

// The kept lines are taken again from the first: breakpoints among them
// stop again.
static void loop_lines_rewind(loop_lines_rec *ll, int first)
{
    ll->next = first;
    if (ll->next_bp != nullptr && first < ll->lines.count) {
        linenr_t line = static_cast<loop_line_rec *>(ll->lines.data)[first].source_line;
        *ll->next_bp = breakpoint_next_line(ll->file, ll->name, line - 1);
        *ll->tick = debugger_state.debug_tick;
    }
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
            // Breakpoints inside the loop stop again on this pass.
            loop_lines_rewind(ll, cs->loop_line[cs->top]);
            cs->loop_flags |= loopf_started;
            break_check_every200();   // CTRL-C stops a loop that calls nothing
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

// What one run of lines holds from its start to its end.
struct run_state_rec {
    int flags;
    excmd_line_getter getter;
    void *cookie;
    cond_stack_rec cstack;
    loop_lines_rec loop_lines;
    char_u *text;               // the rest of the line being run, NULL between lines
    line_block_rec block;       // the block of the lines copied for the run; text is in it or a string
    int line_index;             // its index among the kept loop lines, -1 when not kept
    // The parse hint of the text, NULL when it has none or its first
    // command has run; valid until the next line is stored.
    excmd_parse_hint_rec *hint;
    int retval;
    int held;                   // messages held until the end of the run
    int16_t written_before;     // the message line had text when they were held
    uint32_t clears_before;     // screen_clear_count then
    int file_finished;
    int16_t *source_finished;   // set by ":finish" in the file the lines come from, or NULL
    // The run stopped before its lines ran out: ":finish", ":return", an
    // exception, an interrupt or an error that aborts.
    int left_early;
    // The lines are a command's text (":execute", a user command,
    // ":windo") that goes on with the lines of the command's caller.
    int caller_lines;
    // A line came from the getter (not the text given, not a kept line):
    // the blocks open go on in the getter's lines.
    int getter_read;
    run_state_rec *outer;       // the run this one is nested in, NULL for the outermost
    int lines_read;
    int typed_lines;            // the lines are typed (Ex mode, the command line)
    func_call_rec *fc;          // the call whose function body the lines are, NULL for other lines
    int in_abort_function;
    error_msg_rec *collected_errors;
    error_msg_rec **saved_error_list;
    int16_t initial_try_level;
    gc_root_rec pending_hold;   // the values of ":return" held pending in cstack
};

// Sets up a run of the lines: a copy of the first line, the block stack,
// the list where errors inside ":try" are collected and the kept loop
// lines. FALSE (with the error given) when out of memory.
static int run_begin(run_state_rec *rs, int flags, const char_u *line, excmd_line_getter getter, void *cookie)
{
    rs->text = nullptr;
    rs->block = line_block_rec{};
    rs->hint = nullptr;
    if (line != nullptr) {
        rs->text = str_dup(line);
        if (rs->text == nullptr) {
            emsg_show("E41: Out of memory!");
            return 0;
        }
    }
    rs->flags = flags;
    rs->getter = getter;
    rs->cookie = cookie;
    rs->retval = OK;
    cond_stack_init(&rs->cstack);
    rs->cstack.skip_all = (flags & EXRUN_SKIP) != 0;
    // Errors of this run's commands are collected here inside ":try".
    rs->collected_errors = nullptr;
    rs->saved_error_list = except_state.error_list_ptr;
    except_state.error_list_ptr = &rs->collected_errors;
    rs->initial_try_level = except_state.try_level;
    if (excmd_state.excmd_loop_depth == 1) {
        except_state.error_conversion_off = 0;
        exc_abort_reset();
    }
    loop_lines_rec *ll = &rs->loop_lines;
    loop_lines_init(ll, getter, cookie, &rs->cstack);
    rs->source_finished = getter == func_line_getter ? nullptr : source_finished_flag(getter, cookie);
    rs->line_index = rs->text != nullptr && line_is_loop_start(rs->text) ? loop_line_store(ll, rs->text) : -1;
    rs->held = 0;
    rs->file_finished = 0;
    rs->left_early = 0;
    rs->caller_lines = line != nullptr && getter != nullptr;
    rs->getter_read = 0;
    rs->lines_read = 0;
    rs->written_before = 0;
    rs->clears_before = 0;
    rs->typed_lines = getter == ex_mode_read_line || getter == cmdline_typed_line_getter;
    // Lines of a function body also when they come through the kept lines
    // of a loop (":execute" inside a loop): a ":return" among them ends
    // the call, and the blocks it leaves open were not missing their end.
    void *real_cookie = cookie;
    rs->fc = excmd_real_getter(getter, &real_cookie) == func_line_getter ? static_cast<func_call_rec *>(real_cookie)
                                                                          : nullptr;
    rs->in_abort_function = rs->fc != nullptr && (rs->fc->function->func_flags & user_func_flag_abort);
    gc_root_hold_marked(&rs->pending_hold, cond_stack_gc_mark, &rs->cstack);
    return 1;
}

// Whether the line (with its parse hint, or NULL) starts a loop.
static int starts_loop(const char_u *text, excmd_parse_hint_rec *hint)
{
    if (hint == nullptr)
        return line_is_loop_start(text);
    if (hint->loop_start == 0)
        hint->loop_start = static_cast<uint8_t>(line_is_loop_start(text) ? 2 : 1);
    return hint->loop_start == 2;
}

// Takes the next line into rs->text: a kept loop line or a new one from
// the getter. FALSE (the run fails) when there is none, or when a
// function body ended with ":return" or an error with "abort".
static int take_next_line(run_state_rec *rs)
{
    loop_lines_rec *ll = &rs->loop_lines;
    cond_stack_rec *cs = &rs->cstack;
    // A function that returned (or that an error ended) hands out no more
    // lines, neither new ones nor those kept for a loop it was in.
    if (rs->fc != nullptr && func_call_finished(rs->fc)) {
        rs->retval = FAIL;
        rs->left_early = 1;
        return 0;
    }
    // An error of an earlier line does not skip this one, unless it
    // was inside a block still open (the rest of the block is
    // skipped) or in a function with "abort".
    if (!abort_is_forced() && cs->top < 0 && !rs->in_abort_function)
        msg_state.emsg_was_shown = 0;
    // A kept line that a command's text read on an earlier pass is passed
    // over when the command is skipped on this one: it is not this run's.
    do {
        int fresh = ll->next >= ll->lines.count;
        rs->text = loop_line_take(ll, ':', INDENT_OF_BLOCKS, 0, &rs->line_index, &rs->block, &rs->hint);
        if (rs->text == nullptr) {
            rs->retval = FAIL;
            return 0;
        }
        rs->getter_read |= fresh;
    } while (rs->line_index >= 0 && static_cast<loop_line_rec *>(ll->lines.data)[rs->line_index].read_by_command
             && cond_stack_skipping(cs));
    if (rs->line_index < 0 && cs->loop_count == 0 && starts_loop(rs->text, rs->hint))
        rs->line_index = loop_line_store(ll, rs->text);
    if (rs->flags & EXRUN_KEEP_LINE) {
        mem_free(cmdline_global_state.cmdline_repeat_copy);
        cmdline_global_state.cmdline_repeat_copy =
            rs->lines_read++ == 0 ? str_dup(rs->text) : nullptr;
    }
    return 1;
}

// Holds back the messages of the commands of an outermost run: they go
// below the typed line and wait for Enter once at the end, not after
// each of them.
static void hold_messages(run_state_rec *rs)
{
    if (rs->held || (rs->flags & EXRUN_NO_WAIT) || excmd_state.excmd_exec_depth != 0)
        return;
    rs->written_before = msg_state.msg_line_has_text;
    rs->clears_before = screen_state.screen_clear_count;
    msg_state.msg_any_written = 0;
    msg_begin();
    msg_state.msg_keep_scroll = 1;
    ++msg_state.msg_no_enter_count;
    ++redraw_block_count;
    rs->held = 1;
}

// After a command: errors become exceptions inside ":try", an exception
// from a nested run is thrown here, and a finally clause starts with
// what was going on held pending.
static void after_command_exceptions(run_state_rec *rs)
{
    cond_stack_rec *cs = &rs->cstack;
    // In a function without "abort" an error does not stop the lines
    // after it, also inside a block.
    if (rs->fc != nullptr && !rs->in_abort_function && msg_state.emsg_was_shown && !abort_is_forced())
        msg_state.emsg_was_shown = 0;
    exc_throw_pending_errors(cs, excmd_state.excmd_last_command_name);
    exc_throw_interrupt(cs);   // inside ":try" CTRL-C becomes "Jub:Interrupt"
    if (except_state.exception_rethrow && except_state.current_exception != nullptr) {
        // An exception left a nested run (a function): throw it here.
        except_state.exception_rethrow = 0;
        exc_throw_to_try(cs);
    }
    except_state.try_level = static_cast<int16_t>(rs->initial_try_level + cs->try_count);
    if (cs->loop_flags & loopf_finally) {
        // The finally clause runs with what was going on held pending.
        cs->loop_flags &= static_cast<uint8_t>(~loopf_finally);
        // The missing end that ":finally" stored became the exception held
        // here; when it could not become one, the error is held instead.
        if ((cs->pending[cs->top] & pend_throw) && !exception_thrown)
            cs->pending[cs->top] = static_cast<uint8_t>((cs->pending[cs->top] & ~pend_throw) | pend_error);
        exc_report_pending(0, cs->pending[cs->top] & (pend_error | pend_interrupt | pend_throw),
                           exception_thrown ? except_state.current_exception : nullptr);
        msg_state.emsg_was_shown = 0;
        interrupt_flag = 0;
        exception_thrown = 0;
        cs->flags[cs->top] |= cond_active | cond_finally_seen;
    }
}

// The rest of a line after a "|" counts as a line of its own for loops:
// one written on a single line ("let i = 0 | while i < 3 | ... | endwhile")
// must find its start again. Kept after the kept lines when a loop is open
// or the rest starts one; on a later pass the copy kept after its line is
// its place.
static void rest_of_line_kept(run_state_rec *rs)
{
    loop_lines_rec *ll = &rs->loop_lines;
    if (rs->line_index >= 0 && rs->line_index + 1 < ll->lines.count && ll->next == rs->line_index + 1)
        rs->line_index = ll->next++;
    else if (ll->next == ll->lines.count && (rs->cstack.loop_count > 0 || line_is_loop_start(rs->text)))
        rs->line_index = loop_line_store(ll, rs->text);
    else
        rs->line_index = -1;
}

// The command ran lines of its own (":execute") that returned from the
// function: the return passes this run's blocks too, waiting for their
// finally clauses, or the function returns from this run now.
static void return_taken_up(run_state_rec *rs)
{
    excmd_arg_rec ea{};
    ea.cond_stack = &rs->cstack;
    func_return_or_pend(&ea, 1, 0, nullptr);
}

// Runs the command at rs->text, then moves rs->text to the rest of the
// line (NULL when the line is done, also when a loop jumps back). FALSE
// when the run is to stop here.
static int run_one_command(run_state_rec *rs)
{
    loop_lines_rec *ll = &rs->loop_lines;
    cond_stack_rec *cs = &rs->cstack;
    ++excmd_state.excmd_exec_depth;
    int keeping = ll->lines.count > 0;
    char_u *text = rs->text;
    // The hint is read before the command runs, which may store lines.
    char_u *next = excmd_parse_and_run(rs->flags & EXRUN_VERBOSE_ERRORS, &rs->text, cs,
                                       keeping ? loop_line_getter : rs->getter, keeping ? ll : rs->cookie, rs->hint);
    rs->hint = nullptr;
    if (rs->text != text && text == rs->block.data)
        rs->block = line_block_rec{};   // the command put a new line in the block's place, freeing it
    --excmd_state.excmd_exec_depth;
    if (rs->fc != nullptr && rs->fc->returned && rs->fc->returned_by != cs)
        return_taken_up(rs);
    // The same for a ":finish" that the command's own lines ran: the file
    // goes on at this run's ":finally" or ends here. (When the function
    // returns or the file ends, the run stops below with the rest of the
    // line unrun: a command's text passes it over.)
    if (rs->source_finished != nullptr && *rs->source_finished)
        source_finish_taken_up(rs->getter, rs->cookie, cs);
    after_command_exceptions(rs);
    if ((cs->loop_count > 0 || cs->loop_flags != 0) && loop_after_command(ll, rs->line_index))
        next = nullptr;
    if (cs->loop_count == 0 && ll->next >= ll->lines.count && ll->lines.count > 0)
        loop_lines_clear(ll);
    if (next == nullptr) {
        if (rs->text != rs->block.data)
            mem_free(rs->text);
        rs->text = nullptr;
        if (rs->getter == cmdline_typed_line_getter
            && cmdline_global_state.cmdline_last_pending != nullptr) {
            mem_free(cmdline_global_state.cmdline_last_executed);
            cmdline_global_state.cmdline_last_executed = cmdline_global_state.cmdline_last_pending;
            cmdline_global_state.cmdline_last_pending = nullptr;
        }
    } else {
        std::memmove(rs->text, next, std::strlen(reinterpret_cast<char *>(next)) + 1);
        rest_of_line_kept(rs);
    }
    if ((interrupt_flag || (msg_state.emsg_was_shown && abort_is_forced()) || exception_thrown) && cs->try_count == 0) {
        rs->left_early = 1;
        return 0;
    }
    // An error ends typed lines, but inside ":try" it is an exception: the
    // lines go on to its ":catch" as in a script.
    if (msg_state.emsg_was_shown && rs->typed_lines && cs->try_count == 0) {
        rs->left_early = 1;
        return 0;
    }
    if (rs->source_finished != nullptr && *rs->source_finished) {
        rs->file_finished = 1;   // ":finish": no more lines, also none kept for a loop
        rs->left_early = 1;
        return 0;
    }
    // ":return" returned from the running function in this run: nothing
    // after it runs, the rest of its line neither.
    if (current_func_call != nullptr && current_func_call->returned && current_func_call->returned_by == cs) {
        rs->retval = FAIL;
        rs->left_early = 1;
        return 0;
    }
    if (rs->text == nullptr && !(rs->flags & EXRUN_REPEAT) && cs->top < 0 && ll->next >= ll->lines.count)
        return 0;
    return 1;
}

// The end of a run: blocks left open are reported and closed, an
// exception not caught is reported (or passed to the caller's ":try"),
// the debugger may stop at the end of a function or file, and held
// messages are let go.
static void run_end(run_state_rec *rs)
{
    cond_stack_rec *cs = &rs->cstack;
    if (rs->text != rs->block.data)
        mem_free(rs->text);
    if (rs->block.data != nullptr)
        line_release(rs->block.data, rs->block.size);
    if (cs->top >= 0) {
        // Blocks left open: say which, then close them all. A function that
        // returned or that an error ended ("abort") did not miss its end,
        // nor did lines of a command (":windo", ":global") whose ":return"
        // ended the running call.
        if (!interrupt_flag && !exception_thrown && !rs->file_finished
            && !(rs->fc != nullptr && (rs->fc->returned || rs->fc->error_seen))
            && !(current_func_call != nullptr && current_func_call->returned && current_func_call->returned_by == cs))
            emsg_show(cond_end_message(cs));
        cond_stack_unwind(cs, 0, 1);
        cond_stack_rewind(cs, -1, cond_loop, &cs->loop_count);
    }
    except_state.try_level = rs->initial_try_level;
    exc_throw_pending_errors(nullptr, rs->getter == func_line_getter ? "endfunction" : nullptr);
    if (exception_thrown || except_state.exception_rethrow) {
        if (except_state.try_level == 0)
            exc_report_uncaught();
        else
            except_state.exception_rethrow = 1;
    }
    except_state.error_list_ptr = rs->saved_error_list;
    loop_lines_clear(&rs->loop_lines);
    // Stepping through the function or file that ends here.
    if ((rs->getter == func_line_getter || rs->getter == source_next_line)
        && excmd_state.excmd_nest_depth + 1 <= debugger_state.debug_break_level)
        debug_prompt_loop(reinterpret_cast<const char_u *>(rs->getter == func_line_getter ? "End of function"
                                                                                          : "End of sourced file"));
    if (rs->held) {
        --msg_state.msg_no_enter_count;
        --redraw_block_count;
        msg_state.msg_keep_scroll = 0;
        if (rs->retval == FAIL) {
            msgscroll_state.msg_enter_pending = 0;
            msg_state.msg_any_written = 0;
        } else if (msgscroll_state.msg_enter_pending) {
            // the typed line counts as written, the messages after it too
            // (unless the screen was cleared meanwhile: it is gone)
            if (rs->written_before && rs->clears_before == screen_state.screen_clear_count)
                msg_state.msg_line_has_text = 1;
            msg_wait_enter(0);
        }
    }
    gc_root_release(&rs->pending_hold);
}

// The runs in progress, the innermost first (linked through outer).
static run_state_rec *innermost_run;

int excmd_blocks_active(void)
{
    for (const run_state_rec *rs = innermost_run; rs != nullptr; rs = rs->outer)
        if (rs->cstack.top >= 0)
            return 1;
    return 0;
}

// The function returned from this run, whose lines are not its body's
// (typed through ":normal" or a mapping, or a command's text).
static int returned_here(const run_state_rec *rs)
{
    return rs->fc == nullptr && current_func_call != nullptr && current_func_call->returned
           && current_func_call->returned_by == &rs->cstack;
}

// The text of the line the getter gives next, without taking it: a kept
// line, a function's or a sourced file's (its first physical line). NULL
// at the end, and for lines that cannot be known before they come (typed).
static const char_u *peek_next_line(excmd_line_getter getter, void *cookie)
{
    while (getter == loop_line_getter) {
        auto *ll = static_cast<loop_lines_rec *>(cookie);
        if (ll->next < ll->lines.count)
            return static_cast<loop_line_rec *>(ll->lines.data)[ll->next].text;
        getter = ll->getter;
        cookie = ll->cookie;
    }
    if (getter == func_line_getter)
        return func_line_peek(static_cast<func_call_rec *>(cookie));
    if (getter == source_next_line)
        return source_peek_line(cookie);
    return nullptr;
}

// Whether the blocks of cs can take the line: FALSE when its command ends
// or divides a block they cannot have (":catch" with no ":try" among them,
// ":endfor" with no loop, ":endif" or ":else" when the innermost is no
// ":if"): the line is its caller's.
static int blocks_take_line(const cond_stack_rec *cs, const char_u *line)
{
    while (*line == ' ' || *line == '\t' || *line == ':')
        ++line;
    if (*line < 'a' || *line > 'z')
        return 1;
    excmd_arg_rec ea{};
    ea.command_text = const_cast<char_u *>(line);
    if (excmd_find(&ea, nullptr) == nullptr)
        return 1;
    switch (ea.command_index) {
    case CMD_catch:
    case CMD_finally:
    case CMD_endtry: return cs->try_count > 0;
    case CMD_endwhile:
    case CMD_endfor: return cs->loop_count > 0;
    case CMD_endif:
    case CMD_else:
    case CMD_elseif: return cs->top >= 0 && !(cs->flags[cs->top] & (cond_while | cond_for | cond_try));
    default: return 1;
    }
}

// Ends the stretch where errors are not given, with the error marks as
// they were before it. Returns 0 (no longer quiet).
static int quiet_end(int16_t was_called, int16_t exit_value)
{
    JUB_ASSERT(msg_state.emsg_eval_skip_count > 0);
    --msg_state.emsg_eval_skip_count;
    msg_state.emsg_was_called = was_called;
    msg_state.exmode_exit_value = exit_value;
    return 0;
}

// The run stopped early with blocks open. Their lines still to come are
// this run's, not those of whoever reads on after it, when:
// - ":return" returned from the function and the lines are not the
//   function's body: typed keys go on (":normal", a mapping) and would run
//   the block's end as Normal-mode keys;
// - the lines are a command's text (":execute", ":windo", a user command)
//   and a ":try" is active: its ":finally" or ":catch" reads on after a
//   ":finish", ":return" or exception.
// Then the rest of the blocks is passed over, every command skipped, as
// an inactive block is: the rest of the line and, when the blocks had gone
// on in the getter's lines already, the lines from there that are theirs.
// A text whose blocks close within it, or that leaves them open, is done
// where it ends: the caller's lines are its own. A command's text takes
// no line of its caller that its blocks cannot take (its caller's
// ":catch", its ":endif"), nor any line that cannot be seen first (typed).
// For that moment the file or function gives its lines and the error
// state is a fresh one; all of it comes back after.
static void pass_over_open_blocks(run_state_rec *rs)
{
    cond_stack_rec *cs = &rs->cstack;
    if (cs->top < 0 || !rs->left_early)
        return;
    int own_lines = returned_here(rs);
    if (!own_lines && !(rs->caller_lines && rs->initial_try_level > 0))
        return;
    loop_lines_rec *ll = &rs->loop_lines;
    exc_error_state_rec saved_errors;
    exc_error_state_save(&saved_errors);
    int16_t was_finished = 0;
    if (rs->source_finished != nullptr) {
        was_finished = *rs->source_finished;
        *rs->source_finished = 0;
    }
    func_call_rec *call = rs->fc != nullptr ? rs->fc : current_func_call;
    int16_t was_returned = 0, had_error = 0;
    if (call != nullptr) {
        was_returned = call->returned;
        had_error = call->error_seen;
        call->returned = 0;
        call->error_seen = 0;
    }
    // No level runs anything again: a loop among them never jumps back.
    for (int i = 0; i <= cs->top; ++i)
        cs->flags[i] = static_cast<int16_t>(cs->flags[i] & ~cond_active);
    uint8_t skip_all = cs->skip_all;
    cs->skip_all = 1;
    int retval = rs->retval;
    // The rest of the line the run stopped in was never reached: passing it
    // over gives none of its errors (an ":endif" there failing again as the
    // one that stopped the run did, now with the caller's ":try" set aside,
    // would be shown besides being caught), nor does it change the exit
    // status. The lines after it that the blocks take are passed over as
    // any inactive block is.
    int quiet = rs->text != nullptr;
    int16_t was_called = msg_state.emsg_was_called, exit_value = msg_state.exmode_exit_value;
    if (quiet)
        ++msg_state.emsg_eval_skip_count;
    while (cs->top >= 0 && !interrupt_flag) {
        if (rs->text == nullptr) {
            if (quiet)
                quiet = quiet_end(was_called, exit_value);
            if (ll->next >= ll->lines.count) {
                // a line from the getter
                if (!rs->getter_read)
                    break;
                if (!own_lines) {
                    const char_u *next = peek_next_line(loop_line_getter, ll);
                    if (next == nullptr || !blocks_take_line(cs, next))
                        break;
                }
            }
            if (!take_next_line(rs))
                break;
        }
        if (!run_one_command(rs))
            break;
    }
    if (quiet)
        quiet_end(was_called, exit_value);
    rs->retval = retval;
    cs->skip_all = skip_all;
    if (call != nullptr) {
        call->returned = was_returned;
        call->error_seen = had_error;
    }
    if (rs->source_finished != nullptr)
        *rs->source_finished = was_finished;
    int16_t interrupted = interrupt_flag;   // CTRL-C while reading stays
    exc_error_state_restore(&saved_errors);
    if (interrupted)
        interrupt_flag = 1;
}

int excmd_run_lines(int flags, const char_u *line, excmd_line_getter getter, void *cookie)
{
    // Function calls nest runs too: 'maxfuncdepth' above the limit allows
    // that many, as far as the stack goes.
    int32_t depth_limit = opt_global.p_mfd > EXCMD_MAX_LOOP_DEPTH ? opt_global.p_mfd : EXCMD_MAX_LOOP_DEPTH;
    if (stack_recursion_ends(excmd_state.excmd_loop_depth, depth_limit, 1)) {
        emsg_show("E169: Command too recursive");
        return FAIL;
    }
    ++excmd_state.excmd_loop_depth;
    if (!(flags & EXRUN_KEEP_TYPED) && getter != ex_mode_read_line && getter != cmdline_typed_line_getter)
        typeahead_state.key_typed = 0;
    // The state of the script the lines run in is set aside before the
    // run starts its own, and comes back when the run is done.
    exc_error_state_rec outer_errors;
    if (flags & EXRUN_FRESH_ERRORS)
        exc_error_state_save(&outer_errors);
    msg_state.emsg_was_shown = 0;

    run_state_rec rs;
    if (!run_begin(&rs, flags, line, getter, cookie)) {
        if (flags & EXRUN_FRESH_ERRORS)
            exc_error_state_restore(&outer_errors);
        --excmd_state.excmd_loop_depth;
        return FAIL;
    }
    rs.outer = innermost_run;
    innermost_run = &rs;
    // A typed run starts on its own first line; a run nested in it (a
    // typed command of ":normal") too.
    int16_t saved_further = excmd_state.typed_line_further;
    int typed = getter == cmdline_typed_line_getter;
    if (typed)
        excmd_state.typed_line_further = 0;
    for (;;) {
        if (rs.text == nullptr && !take_next_line(&rs))
            break;
        if (typed)
            excmd_state.typed_line_further = 1;
        hold_messages(&rs);
        // 'verbose' 15 traces every line a script or function executes.
        if (p_verbose >= 15 && (rs.fc != nullptr || rs.source_finished != nullptr))
            msg_show_verbose_fmt("line %ld: %s", static_cast<long>(msg_state.source_context_line),
                                 reinterpret_cast<const char *>(rs.text));
        if (!run_one_command(&rs))
            break;
    }
    pass_over_open_blocks(&rs);
    run_end(&rs);
    innermost_run = rs.outer;
    if (flags & EXRUN_FRESH_ERRORS)
        exc_error_state_restore(&outer_errors);
    excmd_state.typed_line_further = saved_further;
    --excmd_state.excmd_loop_depth;
    return rs.retval;
}

struct excmd_replay_rec {
    loop_lines_rec lines;
    int runs;   // the text has run this many times
};

excmd_replay_rec *excmd_replay_new(excmd_line_getter getter, void *cookie)
{
    if (getter == nullptr)
        return nullptr;
    auto *replay = static_cast<excmd_replay_rec *>(mem_alloc(sizeof(excmd_replay_rec)));
    if (replay == nullptr)
        return nullptr;
    // Breakpoints are those of where the lines really come from.
    void *real_cookie = cookie;
    excmd_line_getter real = excmd_real_getter(getter, &real_cookie);
    loop_lines_init(&replay->lines, getter, cookie, nullptr);
    if (!debug_fields_of(real, real_cookie, &replay->lines.file, &replay->lines.name, &replay->lines.next_bp,
                         &replay->lines.tick)) {
        replay->lines.next_bp = nullptr;
        replay->lines.tick = nullptr;
    }
    replay->lines.keep_all = 1;
    replay->runs = 0;
    return replay;
}

int excmd_replay_run(excmd_replay_rec *replay, int flags, const char_u *text, excmd_line_getter getter, void *cookie)
{
    if (replay == nullptr)
        return excmd_run_lines(flags, text, getter, cookie);
    loop_lines_rewind(&replay->lines, 0);
    ++replay->runs;
    return excmd_run_lines(flags, text, loop_line_getter, &replay->lines);
}

void excmd_replay_end(excmd_replay_rec *replay, const char_u *text)
{
    if (replay == nullptr)
        return;
    if (replay->runs == 0)
        excmd_run_lines(EXRUN_SKIP | EXRUN_FRESH_ERRORS | EXRUN_NO_WAIT, text, replay->lines.getter,
                        replay->lines.cookie);
    loop_lines_clear(&replay->lines);
    mem_free(replay);
}

int excmd_run_string(const char_u *text)
{
    return excmd_run_lines(EXRUN_VERBOSE_ERRORS | EXRUN_NO_WAIT | EXRUN_KEEP_TYPED, text, nullptr, nullptr);
}

// Set when standard input ended while Ex mode read from it.
static int16_t ex_input_ended;

// Reads one line of standard input: a new string without its line end (a
// CR before the LF goes too), or NULL at the end of the input, and NULL
// with *interrupted set when SIGINT came while it waited (what was read of
// the line is dropped, as a line typed is at CTRL-C). A NUL byte is taken
// as a line feed inside the line (as in line text, and as CTRL-V 000 typed
// on the command line): the rest of the line stays. A line the allocator
// cannot hold comes back empty, so that none of it runs.
static char_u *read_text_line(int *interrupted)
{
    *interrupted = 0;
    grow_array_rec line;
    grow_array_init_sized(1, 80, &line);
    int c;
    int too_long = 0;
    while ((c = os_stdin_byte()) >= 0 && c != '\n') {
        if (too_long || !grow_array_reserve(1, &line)) {
            too_long = 1;
            continue;
        }
        static_cast<char_u *>(line.data)[line.count++] = static_cast<char_u>(c == 0 ? '\n' : c);
    }
    if (too_long)
        line.count = 0;
    if (c == OS_STDIN_INTERRUPTED || (c == OS_STDIN_END && line.count == 0)) {
        *interrupted = c == OS_STDIN_INTERRUPTED;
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

// Reads one line of plain Ex mode: in silent (batch) mode, or when
// standard input is not a terminal, from standard input, otherwise key by
// key; the Ex mode of a ":normal" reads its keys, and keys waiting to be
// read (of ":source!", feedkeys()) come before standard input, as they
// come before typed keys. Lines from standard input
// are raw, as a sourced file's: no key edits them (a command file keeps
// the control bytes written in a pattern or a mapping) and only a line
// feed ends one. A new line without its line end, or NULL at the end of
// the input or after an interrupt.
char_u *ex_mode_read_line(int prompt, void *, int indent)
{
    if ((!main_state.silent_mode && !main_state.ex_lines_piped) || typeahead_state.normal_cmd_busy > 0)
        return ex_mode_read_typed_line(prompt, indent, 0);
    if (typeahead_keys_waiting())
        return ex_mode_read_typed_line(prompt, indent, 1);
    // As when typed: an interrupt (CTRL-C, or a pattern that used too
    // much memory) ended the command before; the next line runs.
    interrupt_flag = 0;
    // As when typed: for ":append" and ":insert" (prompt 0 or less) the
    // indent belongs to the line, a Tab per 8 columns, then blanks; a line
    // ending in a backslash goes on with the next, the line break kept.
    grow_array_rec line;
    grow_array_init_sized(1, 80, &line);
    if (prompt <= 0 && indent > 0) {
        for (int i = 0; i < indent / 8; ++i)
            grow_array_append_byte('\t', &line);
        for (int i = 0; i < indent % 8; ++i)
            grow_array_append_byte(' ', &line);
    }
    int got = 0;
    for (;;) {
        msg_plain_flush();
        int interrupted;
        char_u *text = read_text_line(&interrupted);
        if (interrupted) {
            // As CTRL-C typed: the line is abandoned, and the editor goes
            // on with the next (an answer read is no answer).
            interrupt_flag = 1;
            grow_array_clear(&line);
            return nullptr;
        }
        if (text == nullptr)
            break;
        got = 1;
        grow_array_append_str(&line, text);
        size_t n = std::strlen(reinterpret_cast<char *>(text));
        int goes_on = n > 0 && text[n - 1] == '\\';
        mem_free(text);
        if (!goes_on || !grow_array_append_byte('\n', &line))
            break;
    }
    if (!got) {
        ex_input_ended = 1;
        grow_array_clear(&line);
        return nullptr;
    }
    char_u *text = str_dup_len(static_cast<uint32_t>(line.count),
                               line.count > 0 ? static_cast<char_u *>(line.data) : reinterpret_cast<const char_u *>(""));
    grow_array_clear(&line);
    return text;
}

int ex_batch_read_answer(void)
{
    msg_plain_flush();
    int interrupted;
    char_u *text = read_text_line(&interrupted);
    if (interrupted) {
        interrupt_flag = 1;
        return KEY_CTRL_C;
    }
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
    int16_t outer = main_state.ex_mode_flag;
    main_state.ex_mode_flag = static_cast<int16_t>(improved ? 2 : 1);
    if (msg_state.global_cmd_busy)
        return;
    ++redraw_block_count;
    ++msg_state.msg_no_enter_count;
    if (!main_state.silent_mode)
        msg_show("Entering Ex mode.  Type \"visual\" to go to Normal mode.");
    while (main_state.ex_mode_flag) {
        // Started by ":normal": Ex mode ends with its keys (the Ex mode
        // that ran the ":normal", if any, goes on).
        if (typeahead_state.normal_cmd_busy > 0 && typeahead_state.typeahead.length == 0) {
            main_state.ex_mode_flag = outer;
            break;
        }
        msg_state.msg_keep_scroll = 1;
        excmd_state.ex_line_was_empty = 0;
        excmd_state.ex_line_shown = 0;
        linenr_t old_lnum = current_window->cursor.lnum;
        // by number: the buffer may be wiped and its memory used again
        int32_t old_bufnr = current_buffer->number;
        int64_t old_tick = current_buffer->changedtick;
        // Silent Ex mode reads its lines from standard input, with or
        // without line editing.
        if (improved && ((!main_state.silent_mode && !main_state.ex_lines_piped) || typeahead_state.normal_cmd_busy > 0))
            excmd_run_lines(0, nullptr, cmdline_typed_line_getter, nullptr);
        else
            excmd_run_lines(EXRUN_NO_WAIT, nullptr, ex_mode_read_line, nullptr);
        if (ex_input_ended) {
            // Nothing more will come: leave as ":qall!" does, without writing.
            main_exit(0);
        }
        if (!main_state.ex_mode_flag)
            break;
        // Empty: the buffer holds no line at all (one empty line that a
        // change put there is a line).
        int empty = (current_buffer->line_store.flags & ML_EMPTY) != 0;
        int changed = current_buffer->number != old_bufnr || old_lnum != current_window->cursor.lnum
                      || old_tick != current_buffer->changedtick;
        if (changed && !excmd_state.ex_line_shown) {
            if (empty) {
                emsg_show("E749: empty buffer");
            } else {
                // On the screen the line goes below what the command wrote
                // (its errors too), which the end of the run no longer
                // scrolls; on the row below the typed line when nothing was.
                if (termout_state.full_screen_active) {
                    int16_t line_start = static_cast<int16_t>(msg_state.msg_right_to_left ? opt_global.p_co - 1 : 0);
                    if (msg_state.msg_cursor_col == line_start)
                        msg_state.msg_line_has_text = 0;
                    msg_state.msg_keep_scroll = 1;
                }
                print_line_ex_mode(current_window->cursor.lnum);
            }
        } else if (!changed && excmd_state.ex_line_was_empty && !excmd_state.ex_line_shown) {
            emsg_show(empty ? "E749: empty buffer" : "E501: At end-of-file");
        }
    }
    --redraw_block_count;
    --msg_state.msg_no_enter_count;
    screen_request_redraw_all(50);
    msgscroll_state.msg_enter_pending = 0;
}

// ":checktime": checks whether the files of all buffers (or of buffer N
// only) changed outside the editor, even where checks are put off now.
void ex_checktime(excmd_arg_rec *eap)
{
    if (*eap->arg != '\0') {
        // a buffer named by its name: none or several are errors
        const char_u *end = eap->arg + std::strlen(reinterpret_cast<const char *>(eap->arg));
        while (end > eap->arg && (end[-1] == ' ' || end[-1] == '\t'))
            --end;
        int nr = buf_number_by_pattern(eap->arg, end, 1);
        if (nr < 0)
            return;
        eap->last_line = nr;
        eap->address_count = 1;
    }
    int16_t saved = filestatus_state.timestamp_check_blocked;
    filestatus_state.timestamp_check_blocked = 0;
    if (eap->address_count == 0) {
        buf_check_file_times_all(0);
    } else {
        buffer_rec *buf = buf_find_by_number(static_cast<int>(eap->last_line));
        if (buf != nullptr)
            buf_check_file_changed(0, buf);
    }
    filestatus_state.timestamp_check_blocked = saved;
}
