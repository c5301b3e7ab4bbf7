// Conditionals and loops on the condition stack: the block commands, and
// the unwinding and rewinding of levels that every block command uses.
// The executor owns the stack and replays the stored lines of a loop.
#include "script/condloop.h"

#include <cassert>

#include "core/message.h"
#include "excmd/cmdtable.h"
#include "display/input.h"
#include "script/debugger.h"
#include "script/eval.h"
#include "script/evalsvc.h"
#include "script/except.h"
#include "script/forcall.h"
#include "script/funcs.h"
#include "script/value.h"

// Turns block commands into flag changes on a stack of levels: an opening command pushes a level,
// a middle one recomputes its flags, and an end command pops it or asks for a jump. A level runs
// while cond_active is set; cond_true without it means no later branch runs either. Loop commands
// do not jump themselves but set bits in loop_flags for the executor. Leaving blocks early starts
// with cond_stack_unwind, which deactivates levels and settles what ":try" holds;
// cond_stack_rewind pops levels afterwards. When a ":try" stands in the way, the jump is left
// pending on that level.
int16_t exception_thrown;
static int16_t endif_was_run;   // set when an ":endif" ran

void cond_stack_init(cond_stack_rec *cs)
{
    // A level's fields are set when it is pushed: only the counters start here.
    cs->top = -1;
    cs->loop_count = 0;
    cs->try_count = 0;
    cs->silent_saves = nullptr;
    cs->loop_flags = 0;
    cs->skip_all = 0;
}

void cond_stack_gc_mark(copy_id_t copy_id, void *cs)
{
    auto *stack = static_cast<cond_stack_rec *>(cs);
    // Only a pend_return level holds a tv_rec; for other kinds the slot may hold an exception, so
    // the kind is tested before the cast.
    for (int idx = 0; idx <= stack->top; ++idx)
        if (stack->pending[idx] == pend_return && stack->pending_value[idx] != nullptr)
            gc_mark_value(copy_id, static_cast<tv_rec *>(stack->pending_value[idx]));
}

// An ":if" level has no kind bit of its own: it is known by having neither a loop bit nor
// cond_try.
static int is_if_level(int16_t flags) { return !(flags & (cond_loop | cond_try)); }

// The stack of a command; block commands only run where the executor gave one.
static cond_stack_rec *stack_of(excmd_arg_rec *eap)
{
    return static_cast<cond_stack_rec *>(eap->cond_stack);
}

// The caller must have tested for a full stack: with 50 levels the last index is 49. Popping
// leaves old values behind, so each slot of the new level is set here.
static int push_level(cond_stack_rec *cs)
{
    assert(cs->top < COND_STACK_SIZE - 1);
    ++cs->top;
    cs->flags[cs->top] = 0;
    cs->pending[cs->top] = pend_none;
    cs->pending_value[cs->top] = nullptr;
    cs->for_info[cs->top] = nullptr;
    cs->loop_line[cs->top] = -1;
    return cs->top;
}

void ex_if(excmd_arg_rec *eap)
{
    cond_stack_rec *cs = stack_of(eap);
    if (cs == nullptr || cs->top == COND_STACK_SIZE - 1) {
        eap->error_message = "E579: :if nesting too deep";
        return;
    }
    // The level is pushed even when it is skipped, so that the matching ":endif" has something to
    // pop.
    int idx = push_level(cs);
    int skip = cond_level_skipping(cs, idx);
    int error = 0;
    // Called even when skipping, because the next command is found behind the condition.
    int result = expr_eval_condition(eap->arg, &error, &eap->next_command, skip, eap->cond_plan);
    if (!skip && !error)
        cs->flags[idx] = result ? cond_active | cond_true : 0;
    else
        cs->flags[idx] = cond_true;   // no branch of this level runs
}

// A misplaced ":else" returns at once, but a misplaced ":elseif" goes on with skip set, since its
// condition must still be parsed to find the next command. Once error_message is set the flags of
// the level stay as they were.
void ex_else_variants(excmd_arg_rec *eap)
{
    cond_stack_rec *cs = stack_of(eap);
    int is_elseif = eap->command_index == CMD_elseif;
    int skip = cs == nullptr || cond_level_skipping(cs, cs->top);
    if (cs == nullptr || cs->top < 0 || !is_if_level(cs->flags[cs->top])) {
        if (!is_elseif) {
            eap->error_message = "E581: :else without :if";
            return;
        }
        eap->error_message = "E582: :elseif without :if";
        skip = 1;
    } else if (cs->flags[cs->top] & cond_else_seen) {
        if (!is_elseif) {
            eap->error_message = "E583: multiple :else";
            return;
        }
        eap->error_message = "E584: :elseif after :else";
        skip = 1;
    }
    int16_t *flags = cs != nullptr && cs->top >= 0 ? &cs->flags[cs->top] : nullptr;
    if (flags == nullptr) {
        // Only the message: parse the condition to find the next command.
        int error = 0;
        expr_eval_bool(eap->arg, &error, &eap->next_command, 1);
        return;
    }
    // An earlier branch that ran left cond_true, so the level goes dead: the assignment drops
    // cond_active and keeps cond_else_seen, which the test for a second ":else" needs.
    if (skip || (*flags & cond_true)) {
        if (eap->error_message == nullptr)
            *flags = static_cast<int16_t>((*flags & cond_else_seen) | cond_true);
        skip = 1;
    } else {
        *flags = cond_active;
    }
    // A stop deferred on a skipped command is shown here; a quit typed there
    // becomes an exception inside ":try" and this branch does not run.
    if (!skip && debug_check_skipped(eap) && interrupt_flag) {
        exc_throw_interrupt(cs);
        *flags = static_cast<int16_t>((*flags & cond_else_seen) | cond_true);
        skip = 1;
    }
    if (is_elseif) {
        int error = 0;
        int result = expr_eval_condition(eap->arg, &error, &eap->next_command, skip, eap->cond_plan);
        // A false result gives 0, so that the next branch gets its turn; a failed condition closes
        // the level for good.
        if (!skip && !error)
            *flags = result ? cond_active | cond_true : 0;
        else if (eap->error_message == nullptr)
            *flags = static_cast<int16_t>((*flags & cond_else_seen) | cond_true);
    } else {
        *flags |= cond_else_seen;
    }
}

void ex_endif(excmd_arg_rec *eap)
{
    cond_stack_rec *cs = stack_of(eap);
    endif_was_run = 1;
    if (cs == nullptr || cs->top < 0 || !is_if_level(cs->flags[cs->top])) {
        eap->error_message = "E580: :endif without :if";
        return;
    }
    // No branch ran: a stop deferred on a skipped command is shown now.
    if (!(cs->flags[cs->top] & cond_true) && debug_check_skipped(eap))
        exc_throw_interrupt(cs);
    // An ":if" level holds no pending value and no for_info, so lowering top is all the cleanup it
    // needs.
    --cs->top;
}

// Runs once per pass. The first pass pushes a level; with loopf_started set on entry the innermost
// level is used again, and that must be the loop's own.
void ex_loop_start(excmd_arg_rec *eap)
{
    cond_stack_rec *cs = stack_of(eap);
    if (cs == nullptr) {
        eap->error_message = "E585: :while/:for nesting too deep";
        return;
    }
    int idx;
    if (!(cs->loop_flags & loopf_started)) {
        if (cs->top == COND_STACK_SIZE - 1) {
            eap->error_message = "E585: :while/:for nesting too deep";
            return;
        }
        idx = push_level(cs);
        ++cs->loop_count;
    } else {
        idx = cs->top;
    }
    int is_while = eap->command_index == CMD_while;
    // The assignment drops cond_active and cond_true of the previous pass; only the result below
    // can set them again.
    cs->flags[idx] = is_while ? cond_while : cond_for;
    int skip = cond_level_skipping(cs, idx);
    int error = 0;
    int result = 0;
    if (is_while) {
        result = expr_eval_condition(eap->arg, &error, &eap->next_command, skip, eap->cond_plan);
    } else {
        for_info_rec *fi;
        // A further pass goes on from the state stored in for_info instead of building it again
        // with for_parse_header.
        if (cs->loop_flags & loopf_started) {
            fi = cs->for_info[idx];
            for_header_again(fi, eap->arg, &eap->next_command);
        } else {
            fi = for_parse_header(eap->arg, &error, &eap->next_command, skip);
            cs->for_info[idx] = fi;
        }
        if (!error && fi != nullptr && !skip)
            result = for_next_item(fi, eap->arg);
        // With no item left, an error or a skipped header the state is done with. Clearing the
        // slot keeps cond_stack_rewind from freeing it a second time.
        if (!result) {
            for_info_free(fi);
            cs->for_info[idx] = nullptr;
        }
    }
    if (!skip && !error && result) {
        cs->flags[idx] |= cond_active | cond_true;
        // The toggle leaves the bit set after a first pass (0 becomes 1) and clear after a further
        // one (1 becomes 0).
        cs->loop_flags ^= loopf_started;
    } else {
        cs->loop_flags &= static_cast<uint8_t>(~loopf_started);
        // A loop that ended normally gets cond_true without cond_active, which ex_end_loop tests;
        // a skipped or failed one gets neither.
        if (!skip && !error)
            cs->flags[idx] |= cond_true;
    }
}

void ex_end_loop(excmd_arg_rec *eap)
{
    cond_stack_rec *cs = stack_of(eap);
    int is_endwhile = eap->command_index == CMD_endwhile;
    int16_t kind = is_endwhile ? cond_while : cond_for;
    const char *without = is_endwhile ? "E588: :endwhile without :while" : "E588: :endfor without :for";
    if (cs == nullptr || cs->loop_count == 0 || cs->top < 0) {
        eap->error_message = without;
        return;
    }
    int16_t f = cs->flags[cs->top];
    // The wrong end command still closes the innermost loop after its error message; no outer loop
    // of the other kind is looked for.
    if (f & cond_loop) {
        if (!(f & kind))
            eap->error_message = is_endwhile ? "E733: Using :endwhile with :for"
                                             : "E732: Using :endfor with :while";
        // A loop that ended (its condition false, no item left, or left by
        // ":break"): a stop deferred on this skipped end is shown now.
        if ((f & cond_true) && !(f & cond_active) && debug_check_skipped(eap))
            exc_throw_interrupt(cs);
    } else {
        if (is_if_level(f))
            eap->error_message = "E171: Missing :endif";
        else if (f & cond_finally_seen)
            eap->error_message = "E600: Missing :endtry";
        int idx;
        // Looks for the loop under unclosed blocks. With ":while" at 0 and ":if" at 1, idx ends at
        // 0, the ":if" is popped and the loop goes on after the message. A ":try" not yet in its
        // finally clause ends the search with the stack unchanged.
        for (idx = cs->top; idx > 0; --idx) {
            int16_t g = cs->flags[idx];
            if ((g & cond_try) && !(g & cond_finally_seen)) {
                eap->error_message = without;
                return;
            }
            if (g & kind)
                break;
        }
        // Unwinding must come first: rewinding frees only for_info, so pending values and caught
        // exceptions would be lost.
        cond_stack_unwind(cs, cond_loop, 0);
        cond_stack_rewind(cs, idx, cond_try, &cs->try_count);
    }
    cs->loop_flags |= loopf_ended;
}

void ex_continue(excmd_arg_rec *eap)
{
    cond_stack_rec *cs = stack_of(eap);
    if (cs == nullptr || cs->loop_count == 0 || cs->top < 0) {
        eap->error_message = "E586: :continue without :while or :for";
        return;
    }
    // A skipped ":continue" never gets here; the one ":endtry" resumes runs
    // although that ":endtry" itself was parsed in an inactive level.
    int idx = cond_stack_unwind(cs, cond_loop, 0);
    // The search is not inclusive, so the loop level stays active. The levels inside it are
    // popped, because ex_loop_start expects the loop to be innermost on the next pass.
    if (idx >= 0 && (cs->flags[idx] & cond_loop)) {
        cond_stack_rewind(cs, idx, cond_try, &cs->try_count);
        cs->loop_flags |= loopf_continue;
    } else if (idx >= 0) {
        // The walk stopped at a ":try" before reaching the loop, so the jump waits on that level.
        cs->pending[idx] = pend_continue;
        exc_report_pending(0, pend_continue, nullptr);
    }
}

void ex_break(excmd_arg_rec *eap)
{
    cond_stack_rec *cs = stack_of(eap);
    if (cs == nullptr || cs->loop_count == 0 || cs->top < 0) {
        eap->error_message = "E587: :break without :while or :for";
        return;
    }
    // Inclusive, so the loop level is deactivated too. It stays on the stack with cond_true: the
    // commands up to its end are skipped, and ex_end_loop sees a loop that ended.
    int idx = cond_stack_unwind(cs, cond_loop, 1);
    if (idx >= 0 && !(cs->flags[idx] & cond_loop)) {
        cs->pending[idx] = pend_break;
        exc_report_pending(0, pend_break, nullptr);
    }
}

// Levels are deactivated, not popped. A ":try" with cond_true that is not in its finally clause
// stops the walk whatever is searched, so a caller must look at the flags of the returned index to
// know what it reached.
int cond_stack_unwind(cond_stack_rec *cs, int searched, int inclusive)
{
    int idx;
    for (idx = cs->top; idx >= 0; --idx) {
        int16_t f = cs->flags[idx];
        int stop = 0;
        if (f & cond_try) {
            // What a finally clause held is dropped when it is left early.
            if (msg_state.emsg_was_shown || interrupt_flag || (f & cond_finally_seen)) {
                uint8_t p = cs->pending[idx];
                // Kinds are compared whole: pend_return is 24, the bits of pend_break (8) and
                // pend_continue (16) together, so a bit test would confuse them.
                if (p == pend_break || p == pend_continue || p == pend_finish) {
                    exc_report_pending(2, p, nullptr);
                    cs->pending[idx] = pend_none;
                } else if (p == pend_return) {
                    exc_report_pending(2, p, cs->pending_value[idx]);
                    pending_return_free(cs->pending_value[idx]);
                    cs->pending_value[idx] = nullptr;
                    cs->pending[idx] = pend_none;
                } else if (p != pend_none && (f & cond_finally_seen)) {
                    // What remains are the separate bits for error, interrupt and throw, hence a
                    // bit test to find an exception.
                    if (p & pend_throw)
                        exc_discard(static_cast<exception_rec *>(cs->pending_value[idx]), 0);
                    else
                        exc_report_pending(2, p, nullptr);
                    cs->pending_value[idx] = nullptr;
                    cs->pending[idx] = pend_none;
                }
            }
            if (!(f & cond_finally_seen)) {
                // The level keeps cond_caught: an exception thrown in its
                // catch clause is not tested by its later ":catch" commands.
                if ((f & cond_active) && (f & cond_caught)) {
                    // The catch clause is being left, so its exception ends here; clearing the
                    // slot keeps it from being finished twice.
                    exc_finish(static_cast<exception_rec *>(cs->pending_value[idx]));
                    cs->pending_value[idx] = nullptr;
                }
                if (f & cond_true) {
                    // With searched 0 and not inclusive the ":try" itself stays active.
                    if (searched == 0 && !inclusive)
                        break;
                    stop = 1;
                }
            }
        }
        if (f & searched) {
            if (!inclusive)
                break;
            stop = 1;
        }
        cs->flags[idx] &= static_cast<int16_t>(~cond_active);
        // The stopping level gets its silent state back only when cond_try | cond_silent_saved was
        // searched; levels passed on the way get theirs back in any case.
        if (stop && searched != (cond_try | cond_silent_saved))
            break;
        if (cs->flags[idx] & cond_silent_saved) {
            exc_silent_restore(cs);
            cs->flags[idx] &= static_cast<int16_t>(~cond_silent_saved);
        }
        if (stop)
            break;
    }
    return idx;
}

// With top 3 and idx 1, levels 3 and 2 go, and with cond_try as flags each ":try" among them takes
// one off *counter. An idx at or above top changes nothing.
void cond_stack_rewind(cond_stack_rec *cs, int idx, int flags, int16_t *counter)
{
    while (cs->top > idx) {
        if (cs->flags[cs->top] & flags)
            --*counter;
        if (cs->flags[cs->top] & cond_for) {
            for_info_free(cs->for_info[cs->top]);
            cs->for_info[cs->top] = nullptr;
        }
        --cs->top;
    }
}

// The stack must not be empty, since flags is read at top. The ":if" message comes last because
// that level is known only by lacking the other bits.
const char *cond_end_message(const cond_stack_rec *cs)
{
    int16_t f = cs->flags[cs->top];
    if (f & cond_while)
        return "E170: Missing :endwhile";
    if (f & cond_for)
        return "E170: Missing :endfor";
    if (f & cond_try)
        return "E600: Missing :endtry";
    return "E171: Missing :endif";
}

// Compares only the first letters after blanks and colons, so "  :wh" counts. A letter is read
// only when the one before it matched, which keeps a short line from being read past its end.
int line_is_loop_start(const char_u *line)
{
    while (*line == ' ' || *line == '\t' || *line == ':')
        ++line;
    return (line[0] == 'w' && line[1] == 'h') || (line[0] == 'f' && line[1] == 'o' && line[2] == 'r');
}
