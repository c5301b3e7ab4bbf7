// The condition stack of one executor run and the block commands that use
// it: ":if", ":elseif", ":else", ":endif", ":while", ":for", ":endwhile",
// ":endfor", ":continue" and ":break".
#pragma once

#include "core.h"
#include "excmd.h"
#include "script.h"
#include "core/message.h"
#include "display/input.h"

struct for_info_rec;

// Levels the stack holds.
constexpr int COND_STACK_SIZE = 50;

// Level flags.
constexpr int16_t cond_true = 0x1;         // condition was true, or the level stays dead
constexpr int16_t cond_active = 0x2;       // its commands run
constexpr int16_t cond_else_seen = 0x4;
constexpr int16_t cond_while = 0x8;
constexpr int16_t cond_for = 0x10;
constexpr int16_t cond_try = 0x100;
constexpr int16_t cond_finally_seen = 0x200;
constexpr int16_t cond_thrown = 0x400;
constexpr int16_t cond_caught = 0x800;
constexpr int16_t cond_silent_saved = 0x1000;
constexpr int16_t cond_loop = cond_while | cond_for;

// Pending kinds.
constexpr uint8_t pend_none = 0;
constexpr uint8_t pend_error = 1;
constexpr uint8_t pend_interrupt = 2;
constexpr uint8_t pend_throw = 4;
constexpr uint8_t pend_break = 8;
constexpr uint8_t pend_continue = 16;
constexpr uint8_t pend_return = 24;
constexpr uint8_t pend_finish = 32;

// Loop flags.
constexpr uint8_t loopf_started = 0x1;
constexpr uint8_t loopf_ended = 0x2;
constexpr uint8_t loopf_continue = 0x4;
constexpr uint8_t loopf_finally = 0x8;

// The nested blocks open in one run of the executor.
struct cond_stack_rec {
    int16_t flags[COND_STACK_SIZE];
    uint8_t pending[COND_STACK_SIZE];
    void *pending_value[COND_STACK_SIZE];   // tv_rec of a :return, or an exception
    for_info_rec *for_info[COND_STACK_SIZE];
    int32_t loop_line[COND_STACK_SIZE];     // index among the stored lines, -1 unknown
    int16_t top;                            // innermost level, -1 when empty
    int16_t loop_count;
    int16_t try_count;
    void *silent_saves;
    uint8_t loop_flags;
    // Every command of the run is only parsed, as in an inactive block:
    // the lines of a skipped command's own blocks (":windo if 1").
    uint8_t skip_all;
};

// Makes the stack empty.
void cond_stack_init(cond_stack_rec *cs);
// Marks for the collector the values of ":return" held pending by the
// levels of the stack cs (a cond_stack_rec) until their finally clause
// ends.
void cond_stack_gc_mark(copy_id_t copy_id, void *cs);
// Deactivates levels from the top down to one with any of the flags;
// the index where it stopped, -1 when it went through the stack.
int cond_stack_unwind(cond_stack_rec *cs, int searched, int inclusive);
// Pops the levels above idx, counting those with any of the flags off *counter.
void cond_stack_rewind(cond_stack_rec *cs, int idx, int flags, int16_t *counter);
// The "Missing :end..." message for the innermost level.
const char *cond_end_message(const cond_stack_rec *cs);
// TRUE when the line starts a ":while" or ":for" loop.
int line_is_loop_start(const char_u *line);

void ex_if(excmd_arg_rec *eap);
void ex_else_variants(excmd_arg_rec *eap);
void ex_endif(excmd_arg_rec *eap);
void ex_loop_start(excmd_arg_rec *eap);
void ex_end_loop(excmd_arg_rec *eap);
void ex_continue(excmd_arg_rec *eap);
void ex_break(excmd_arg_rec *eap);

// An exception is being thrown: commands are skipped until it is caught.
// Tested by the command executor after every command as well as by the
// script code: a global of its own.
extern int16_t exception_thrown;

// TRUE when a command at this point is only parsed: an error was shown,
// the user interrupted, an exception is being thrown, or the innermost
// level is not active. Asked before every command.
inline int cond_stack_skipping(const cond_stack_rec *cs)
{
    if (msg_state.emsg_was_shown || interrupt_flag || exception_thrown)
        return 1;
    return cs != nullptr && (cs->skip_all || (cs->top >= 0 && !(cs->flags[cs->top] & cond_active)));
}
// TRUE when a level opened (or entered again) at index idx is skipped:
// as above, with the level below it in place of the innermost one.
inline int cond_level_skipping(const cond_stack_rec *cs, int idx)
{
    if (msg_state.emsg_was_shown || interrupt_flag || exception_thrown)
        return 1;
    return idx > 0 ? !(cs->flags[idx - 1] & cond_active) : cs->skip_all;
}
