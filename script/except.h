// Exceptions: ":throw", ":try", ":catch", ":finally", ":endtry", errors
// and interrupts turned into exceptions, and the tests that stop a script.
#pragma once

#include "core.h"
#include "excmd.h"
#include "display/input.h"

struct cond_stack_rec;

// Kinds of exception.
constexpr int16_t exc_type_user = 0;
constexpr int16_t exc_type_error = 1;
constexpr int16_t exc_type_interrupt = 2;

// One error message collected inside ":try".
struct error_msg_rec {
    char_u *message;
    const char_u *exception_text;   // first entry: where the exception value starts
    error_msg_rec *next;
};

// One exception.
struct exception_rec {
    int16_t type;
    char_u *value;                  // allocated, except an interrupt's constant
    error_msg_rec *messages;        // an error exception's messages
    char_u *throw_name;             // the script or function it was thrown in
    int32_t throw_line;
    exception_rec *caught_next;     // next older caught exception
};

// A saved error, interrupt and exception state.
struct exc_state_rec {
    int16_t pending;
    exception_rec *exception;
};

// The exception state of the running script.
struct except_state_rec {
    int16_t exception_rethrow = 0;
    int16_t try_level = 0;
    int16_t error_conversion_off = 0;
    error_msg_rec **error_list_ptr = nullptr;
    exception_rec *current_exception = nullptr;
    int16_t force_abort = 0;   // the script must stop (an error inside ":try" or in an "abort" function)
    int16_t cause_abort = 0;   // the error being given makes force_abort set after the command
};
extern except_state_rec except_state;
// Puts every member of except_state back to its start-up value: for a
// clean start outside every ":try" (it frees nothing).
void except_state_reset(void);

// TRUE when the script must stop (an error inside ":try" or in an "abort"
// function).
inline int abort_is_forced(void) { return except_state.force_abort; }
// Reports (with 'verbose' 14) an action made pending (0), resumed (1) or
// discarded (2); value is the ":return" value or the exception.
void exc_report_pending(int action, int kind, void *value);
// Turns the errors collected during the last command into an exception
// thrown to the stack; name is the command's name. Asked after every
// command, so the common case (nothing collected) is decided here.
void exc_throw_collected_errors(cond_stack_rec *cs, const char *name);
inline void exc_throw_pending_errors(cond_stack_rec *cs, const char *name)
{
    if (except_state.cause_abort
        || (except_state.error_list_ptr != nullptr && *except_state.error_list_ptr != nullptr))
        exc_throw_collected_errors(cs, name);
}
// Unwinds the stack to the innermost ":try" that can take the current
// exception and marks the exception as being thrown.
void exc_throw_to_try(cond_stack_rec *cs);
// Turns a set interrupt flag into an exception inside ":try".
int exc_throw_interrupt_set(cond_stack_rec *cs);
inline int exc_throw_interrupt(cond_stack_rec *cs) { return interrupt_flag ? exc_throw_interrupt_set(cs) : 0; }
// Frees an exception (reporting it finished or discarded).
void exc_discard(exception_rec *exc, int finished);
void exc_discard_current(void);
// Pops a caught exception when its ":catch" clause is left.
void exc_finish(exception_rec *exc);
void error_list_free(error_msg_rec *chain);
// Reports an exception that left the outermost ":try" (or was thrown with
// none) and frees it.
void exc_report_uncaught(void);
// Set aside and put back the error, interrupt and exception state around
// cleanup code that must run anyway.
void exc_state_suspend(exc_state_rec *state);
void exc_state_resume(exc_state_rec *state);

// The whole error, interrupt and exception state of the running script,
// ":try" levels and caught exceptions (v:exception) included.
struct exc_error_state_rec {
    int16_t try_level;
    int16_t force_abort;
    int16_t cause_abort;
    int16_t error_conversion_off;
    int16_t emsg_was_shown;
    int16_t interrupt;
    int16_t exception_thrown;
    int16_t exception_rethrow;
    exception_rec *current_exception;
    exception_rec *caught;
};
// Sets the state aside and starts a fresh one, as outside every script:
// lines run then (those typed at the debugger's prompt) show their errors
// and throw their exceptions as their own, not into the script's ":try".
void exc_error_state_save(exc_error_state_rec *state);
// Puts the state saved back; what the lines run meanwhile left of theirs
// (an exception, an error, an interrupt) is dropped.
void exc_error_state_restore(exc_error_state_rec *state);

// Restores the silence level saved by the newest ":try" under ":silent!".
void exc_silent_restore(cond_stack_rec *cs);

void ex_throw(excmd_arg_rec *eap);
void ex_try(excmd_arg_rec *eap);
void ex_catch(excmd_arg_rec *eap);
void ex_finally(excmd_arg_rec *eap);
void ex_endtry(excmd_arg_rec *eap);
// A new top-level command starts without a forced abort.
void exc_abort_reset(void);
