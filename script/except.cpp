// Script exceptions: errors and interrupts turned into exceptions inside
// ":try", ":throw", ":try", ":catch", ":finally" and ":endtry" on the
// condition stack, actions held pending while a finally clause runs, the
// stack of caught exceptions behind v:exception and v:throwpoint, and the
// tests that stop a script after an error, an interrupt or an exception.
#include "script/except.h"

#include <cstdio>
#include <cstring>

#include "core/charclass.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "display/input.h"
#include "excmd/cmdrange.h"
#include "excmd/source.h"
#include "pattern/regexp.h"
#include "script/condloop.h"
#include "script/debugger.h"
#include "script/eval.h"
#include "script/evalsvc.h"
#include "script/funcs.h"
#include "script/value.h"
#include "script/vvars.h"

// Error messages, interrupts and thrown values become exception records that move through a
// current slot, the condition stack and a list of caught exceptions. exc_from_error_message
// gathers a command's errors in a list, exc_throw_collected_errors makes one exception of them,
// and exc_throw_to_try hands it to an open try level. There ex_catch matches it, ex_finally
// records it as pending, and ex_endtry resumes or rethrows what was pending. exc_state_suspend and
// exc_state_resume carry the state over commands run in between, while exc_error_state_save and
// exc_error_state_restore give nested lines a state of their own.
except_state_rec except_state;

// Resets the fields of except_state alone; exception_thrown, interrupt_flag and the caught list
// are separate variables and keep their values.
void except_state_reset(void) { except_state = except_state_rec{}; }
// Innermost exception first, linked through caught_next. A record on this list stays allocated
// until exc_finish takes it off, even when it is no longer the current exception.
static exception_rec *caught_exceptions;
static char_u *throwpoint_text;   // v:throwpoint of the innermost caught exception

// Shared by the interrupt exceptions and not allocated, which is why exc_discard and the failure
// path of exc_create leave the value of that type alone.
static const char_u interrupt_value[] = "Jub:Interrupt";

// An error by itself does not stop the script: force_abort must be set as well. An interrupt or a
// thrown exception is enough alone.
int script_must_abort(void)
{
    return (msg_state.emsg_was_shown && except_state.force_abort) || interrupt_flag || exception_thrown;
}

// Completes what exc_from_error_message put off: it moves the abort request to cause_abort so that
// the failing command can go on, and here the request takes effect through force_abort.
void abort_if_caused(void)
{
    if (except_state.cause_abort)
        except_state.force_abort = 1;
}

// Writes one report line of the exception machinery.
static void exc_report_line(const char_u *text)
{
    ++msg_state.msg_no_enter_count;
    // The verbose redirection is left out while debugging. The begin and end calls test the same
    // level, so they stay paired.
    if (debugger_state.debug_break_level <= 0)
        verbose_begin_scroll();
    msg_begin();
    msg_put_str(text);
    if (debugger_state.debug_break_level <= 0)
        verbose_end_scroll();
    --msg_state.msg_no_enter_count;
}

static int reports_wanted(int level) { return opt_global.p_vbs >= level || debugger_state.debug_break_level > 0; }

// The type behind value depends on kind: a tv_rec for pend_return, an exception_rec when the
// pend_throw bit is set, and unused otherwise. action is an index into what, so it must be 0, 1 or
// 2.
void exc_report_pending(int action, int kind, void *value)
{
    if (kind == pend_none || !reports_wanted(14))
        return;
    static const char *const what[] = {"made pending", "resumed", "discarded"};
    char_u buf[1100];
    const char *subject;
    char_u retbuf[1040];
    switch (kind) {
    case pend_continue: subject = ":continue"; break;
    case pend_break: subject = ":break"; break;
    case pend_finish: subject = ":finish"; break;
    case pend_return: {
        std::strcpy(reinterpret_cast<char *>(retbuf), ":return ");
        if (value != nullptr) {
            char_u numbuf[NUMBUFLEN];
            char_u *tofree = nullptr;
            char_u *s = tv2string(static_cast<tv_rec *>(value), 0, numbuf, &tofree);
            if (s != nullptr) {
                // Leaves 1028 bytes for the value: ":return " takes 8, the dots 3 and the final
                // NUL 1, which adds up to the 1040 bytes of retbuf.
                size_t room = sizeof retbuf - 12;
                size_t len = std::strlen(reinterpret_cast<char *>(s));
                std::strncat(reinterpret_cast<char *>(retbuf), reinterpret_cast<char *>(s), room);
                if (len > room)
                    std::strcat(reinterpret_cast<char *>(retbuf), "...");
            }
            mem_free(tofree);
        }
        subject = reinterpret_cast<char *>(retbuf);
        break;
    }
    default:
        // The remaining kinds are bits that can be combined. The throw bit is tested first, so an
        // exception pending together with an error is reported as the exception.
        if (kind & pend_throw) {
            auto *exc = static_cast<exception_rec *>(value);
            std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "Exception %s: %s", what[action],
                          exc != nullptr ? reinterpret_cast<char *>(exc->value) : "");
            exc_report_line(buf);
            return;
        }
        subject = (kind & pend_error) && (kind & pend_interrupt) ? "Error and interrupt"
                  : (kind & pend_error)                          ? "Error"
                                                                 : "Interrupt";
    }
    std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "%s %s", subject, what[action]);
    exc_report_line(buf);
}

// Frees the messages along with their elements. exception_text needs no call of its own, since it
// points into the message of an element in the same chain. A null chain is accepted.
void error_list_free(error_msg_rec *chain)
{
    while (chain != nullptr) {
        error_msg_rec *next = chain->next;
        mem_free(chain->message);
        mem_free(chain);
        chain = next;
    }
}

// Returns 0 when the message is not to be converted, and 1 when it has been taken over here.
// *ignore is set just for the "Interrupted" message, which adds nothing to the list because
// exc_throw_interrupt_set makes the exception for an interrupt.
int exc_from_error_message(int severe, int *ignore, const char_u *msg)
{
    // Set before reporting lack of memory or an uncaught exception, so that those messages are not
    // converted into yet another exception.
    if (except_state.error_conversion_off)
        return 0;
    // On the first error the abort request moves from force_abort to cause_abort. With force_abort
    // still set, script_must_abort would turn true as soon as the error counts as shown, and the
    // failing command would be cut off before it could clean up or give further messages.
    if (!msg_state.emsg_was_shown) {
        except_state.cause_abort = except_state.force_abort;
        except_state.force_abort = 0;
    }
    // Outside a try block, with no abort requested, or under a quiet level there is nothing to
    // convert. An exception already on its way overrides both cases, because the error has to
    // replace it.
    if (((except_state.try_level == 0 && !except_state.cause_abort) || msg_state.emsg_quiet_level > 0)
        && !exception_thrown)
        return 0;
    if (std::strcmp(reinterpret_cast<const char *>(msg), "Interrupted") == 0) {
        *ignore = 1;
        return 1;
    }
    except_state.cause_abort = 1;
    // The new error takes the place of the exception in flight. If that was an interrupt its flag
    // goes too, or the interrupt would be thrown again on top of the error.
    if (exception_thrown) {
        if (except_state.current_exception != nullptr
            && except_state.current_exception->type == exc_type_interrupt)
            interrupt_flag = 0;
        exc_discard_current();
    }
    if (except_state.error_list_ptr != nullptr) {
        auto *elem = static_cast<error_msg_rec *>(mem_alloc_zeroed(sizeof(error_msg_rec)));
        char_u *copy = elem != nullptr ? str_dup(msg) : nullptr;
        // Either allocation can have failed; elem is null or still unlinked here, so freeing it
        // leaves the list as it was.
        if (copy == nullptr) {
            mem_free(elem);
            except_state.error_conversion_off = 1;
            emsg_show("E41: Out of memory!");
            return 1;
        }
        elem->message = copy;
        // Walks by the address of the link rather than by element, so that appending to an empty
        // list and to a longer one is the same assignment.
        error_msg_rec **tail = except_state.error_list_ptr;
        while (*tail != nullptr)
            tail = &(*tail)->next;
        *tail = elem;
        // The head element carries the text that becomes the exception value. The first error sets
        // it, and a later severe one overrides it, while the message fields keep their order for
        // exc_report_uncaught.
        if (tail == except_state.error_list_ptr || severe) {
            const char_u *text = copy;
            // Drops a leading "Jub " before a three-digit error number, because exc_create puts
            // its own prefix in front: "Jub E123: text" is kept as "E123: text". The tests run
            // left to right and stop at the first mismatch, so a short message is not read beyond
            // its NUL.
            if (std::strncmp(reinterpret_cast<const char *>(text), "Jub E", 5) == 0 && text[5] >= '0' && text[5] <= '9'
                && text[6] >= '0' && text[6] <= '9' && text[7] >= '0' && text[7] <= '9' && text[8] == ':' && text[9] == ' ')
                text += 4;
            (*except_state.error_list_ptr)->exception_text = text;
        }
    }
    return 1;
}

// The position of an error number "E123:" in msg, or NULL.
static const char_u *find_error_number(const char_u *msg)
{
    for (const char_u *p = msg; *p != 0; ++p) {
        if (*p != 'E')
            continue;
        // Takes one to three digits followed by a colon: "E12:" is found, but "E1234:" is not, as
        // the character after the third digit is another digit. The NUL is no digit, so the scan
        // cannot pass the end of msg.
        int n = 0;
        while (n < 3 && p[1 + n] >= '0' && p[1 + n] <= '9')
            ++n;
        if (n > 0 && p[1 + n] == ':')
            return p;
    }
    return nullptr;
}

// A new exception; NULL (with its value freed) when it cannot be made.
static exception_rec *exc_create(int16_t type, const char *cmdname, void *value)
{
    if (type == exc_type_user) {
        const char_u *v = static_cast<const char_u *>(value);
        // The prefix is reserved for converted errors and interrupts, so that a pattern on it
        // cannot match a user's value. "Jub", "Jub:x" and "Jub(x" are refused, while "Jubilee" is
        // allowed.
        if (std::strncmp(reinterpret_cast<const char *>(v), "Jub", 3) == 0
            && (v[3] == 0 || v[3] == ':' || v[3] == '(')) {
            emsg_show("E608: Cannot :throw exceptions with 'Jub' prefix");
            mem_free(value);
            return nullptr;
        }
    }
    auto *exc = static_cast<exception_rec *>(mem_alloc_zeroed(sizeof(exception_rec)));
    if (exc == nullptr)
        goto nomem;
    exc->type = type;
    if (type == exc_type_error) {
        exc->messages = static_cast<error_msg_rec *>(value);
        // exception_text is set on the head element by exc_from_error_message; the plain message
        // is the fallback.
        const char_u *msg = exc->messages->exception_text != nullptr ? exc->messages->exception_text
                                                                     : exc->messages->message;
        const char_u *num = find_error_number(msg);
        grow_array_rec ga;
        grow_array_init_sized(1, 80, &ga);
        // The command name goes into the prefix, so that a pattern can select errors by command:
        // with "write" the value starts with "Jub(write):", without a name it starts with "Jub:".
        if (cmdname != nullptr) {
            grow_array_append_str(&ga, reinterpret_cast<const char_u *>("Jub("));
            grow_array_append_str(&ga, reinterpret_cast<const char_u *>(cmdname));
            grow_array_append_str(&ga, reinterpret_cast<const char_u *>("):"));
        } else {
            grow_array_append_str(&ga, reinterpret_cast<const char_u *>("Jub:"));
        }
        const char_u *close = msg[0] == '"' ? str_find_char('"', msg + 1) : nullptr;
        // Moves a quoted name behind the text, so that patterns can expect the number right after
        // the prefix. Without a command name, the message "a.txt" E37: text, its name in double
        // quotes, gives Jub:E37: text (a.txt), with nlen being 5.
        if (num != nullptr && num != msg && close != nullptr && close[1] == ' ') {
            // "name" E123: text  ->  E123: text (name)
            const char_u *after = find_error_number(close + 1);
            // The search starts behind the closing quote, so a number inside the name does not
            // count. It must follow the quote and one space directly; otherwise the message is
            // appended unchanged.
            if (after == close + 2) {
                grow_array_append_str(&ga, after);
                grow_array_append_str(&ga, reinterpret_cast<const char_u *>(" ("));
                size_t nlen = static_cast<size_t>(close - msg - 1);
                if (grow_array_reserve(static_cast<int>(nlen), &ga)) {
                    std::memcpy(static_cast<char_u *>(ga.data) + ga.count, msg + 1, nlen);
                    ga.count = static_cast<int>(static_cast<size_t>(ga.count) + nlen);
                }
                grow_array_append_str(&ga, reinterpret_cast<const char_u *>(")"));
            } else {
                grow_array_append_str(&ga, msg);
            }
        } else {
            grow_array_append_str(&ga, msg);
        }
        grow_array_append_byte(0, &ga);
        exc->value = static_cast<char_u *>(ga.data);
        if (exc->value == nullptr)
            goto nomem;
    } else if (type == exc_type_interrupt) {
        exc->value = const_cast<char_u *>(interrupt_value);
    } else {
        exc->value = static_cast<char_u *>(value);
    }
    // The place of the throw is copied now, because the source context will have moved on by the
    // time v:throwpoint is set or the exception is reported. No context gives an empty name, which
    // set_exception_vars shows as an empty throwpoint.
    exc->throw_name = str_dup(msg_state.source_context_name != nullptr ? msg_state.source_context_name
                                                                      : reinterpret_cast<const char_u *>(""));
    exc->throw_line = msg_state.source_context_line;
    if (exc->throw_name == nullptr)
        goto nomem;
    if (reports_wanted(13)) {
        char_u buf[1100];
        std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "Exception thrown: %s",
                      reinterpret_cast<char *>(exc->value));
        exc_report_line(buf);
    }
    return exc;

nomem:
    // Frees what was handed over, through the record if there is one and through value if not. For
    // an error both the chain and the built text go; the interrupt text is static and is left.
    if (exc != nullptr) {
        if (exc->type == exc_type_error)
            error_list_free(exc->messages);
        else if (exc->type == exc_type_user)
            mem_free(exc->value);
        if (exc->type == exc_type_error)
            mem_free(exc->value);
        mem_free(exc);
    } else if (type == exc_type_error) {
        error_list_free(static_cast<error_msg_rec *>(value));
    } else if (type == exc_type_user) {
        mem_free(value);
    }
    // Conversion must be off before the message is given, or the report would itself ask for
    // memory to become an exception.
    except_state.error_conversion_off = 1;
    emsg_show("E41: Out of memory!");
    return nullptr;
}

// Expects current_exception to be set already. The try level found by the unwind keeps a pointer
// to it in pending_value, which ex_catch and ex_finally compare with and ex_endtry reads back.
// With a null cs, or no try level found, only the flag is set.
void exc_throw_to_try(cond_stack_rec *cs)
{
    if (cs != nullptr) {
        int idx = cond_stack_unwind(cs, 0, 0);
        if (idx >= 0) {
            // cond_thrown tells ex_catch that patterns may be tried. It is set if the try was
            // active when the exception came, and cleared if not. Once a clause has caught
            // something the flag is left alone, since ex_catch then skips the later clauses
            // anyway.
            if (!(cs->flags[idx] & cond_caught)) {
                if (cs->flags[idx] & cond_active)
                    cs->flags[idx] |= cond_thrown;
                else
                    cs->flags[idx] &= static_cast<int16_t>(~cond_thrown);
            }
            // Without cond_active the rest of the block is skipped, until ex_catch sets it again
            // for a clause that matches.
            cs->flags[idx] &= static_cast<int16_t>(~cond_active);
            // A return held there (its value failed, or an error came
            // after it) gives way to the exception, which takes its place.
            if (cs->pending[idx] == pend_return) {
                exc_report_pending(2, pend_return, cs->pending_value[idx]);
                pending_return_free(cs->pending_value[idx]);
                cs->pending[idx] = pend_none;
            }
            cs->pending_value[idx] = except_state.current_exception;
        }
    }
    exception_thrown = 1;
}

// Turns the errors gathered while one command ran into a single exception, named after that
// command. It has to run after the command is done, when the list is complete.
void exc_throw_collected_errors(cond_stack_rec *cs, const char *name)
{
    // The command has ended, so the abort held back at its first error takes effect now, even if
    // no errors were collected for an exception.
    if (except_state.cause_abort) {
        except_state.cause_abort = 0;
        except_state.force_abort = 1;
    }
    if (except_state.error_list_ptr == nullptr || *except_state.error_list_ptr == nullptr)
        return;
    // The list is emptied first because exc_create owns the chain from here on and frees it on
    // failure; a pointer left behind would dangle.
    error_msg_rec *chain = *except_state.error_list_ptr;
    *except_state.error_list_ptr = nullptr;
    exception_rec *exc = exc_create(exc_type_error, name, chain);
    if (exc == nullptr)
        return;
    // The errors replace an exception being thrown, also one a nested run
    // (an autocommand of this command) left to be thrown here: it would be
    // lost, and the new one thrown twice.
    if (except_state.current_exception != nullptr && (exception_thrown || except_state.exception_rethrow))
        exc_discard_current();
    except_state.current_exception = exc;
    // Without a condition stack there is no try level to hand the exception to. exception_rethrow
    // marks it as still to be thrown by a caller that has one.
    if (cs != nullptr)
        exc_throw_to_try(cs);
    else
        except_state.exception_rethrow = 1;
    exception_thrown = 1;
}

// Returns 1 if an interrupt exception was thrown by this call. An interrupt replaces a user or
// error exception in flight, but not another interrupt, so repeated calls do not make new records.
int exc_throw_interrupt_set(cond_stack_rec *cs)
{
    // With no try block open and no exception to replace, the flag alone stops the script by way
    // of script_must_abort.
    if (!interrupt_flag || (except_state.try_level == 0 && !exception_thrown))
        return 0;
    if (exception_thrown) {
        if (except_state.current_exception != nullptr
            && except_state.current_exception->type == exc_type_interrupt)
            return 0;
        // A pattern match that failed hard (E363) stops its caller as an
        // interrupt would: its error, thrown already, is what ":catch"
        // sees, like any other error.
        if (regex_state.regex_interrupt_raised && except_state.current_exception != nullptr
            && except_state.current_exception->type == exc_type_error) {
            regex_state.regex_interrupt_raised = 0;
            interrupt_flag = 0;
            return 0;
        }
        exc_discard_current();
    }
    exception_rec *exc = exc_create(exc_type_interrupt, nullptr, nullptr);
    if (exc == nullptr)
        return 0;
    except_state.current_exception = exc;
    exc_throw_to_try(cs);
    return 1;
}

// Frees the record and what it owns; finished changes just the wording of the report. The caller
// must have taken it off the caught list and out of the current slot first, or those would point
// to freed memory.
void exc_discard(exception_rec *exc, int finished)
{
    if (exc == nullptr) {
        emsg_show("E473: Internal error");
        return;
    }
    if (reports_wanted(13)) {
        char_u buf[1100];
        std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, finished ? "Exception finished: %s" : "Exception discarded: %s",
                      reinterpret_cast<char *>(exc->value));
        exc_report_line(buf);
    }
    if (exc->type != exc_type_interrupt)
        mem_free(exc->value);
    if (exc->type == exc_type_error)
        error_list_free(exc->messages);
    mem_free(exc->throw_name);
    mem_free(exc);
}

// Drops the exception in flight together with its flags, for callers about to put another in its
// place. The slot is cleared before the record is freed, and calling this with no current
// exception does no harm to the list.
void exc_discard_current(void)
{
    exception_rec *exc = except_state.current_exception;
    except_state.current_exception = nullptr;
    exception_thrown = 0;
    except_state.exception_rethrow = 0;
    // A caught exception stays on the caught stack; its ":catch" frees it.
    for (exception_rec *c = caught_exceptions; c != nullptr; c = c->caught_next)
        if (c == exc)
            return;
    if (exc != nullptr)
        exc_discard(exc, 0);
}

// Sets v:exception and v:throwpoint from the innermost caught exception.
static void set_exception_vars(void)
{
    exception_rec *exc = caught_exceptions;
    // The old text is freed last, after v:throwpoint has been given the new one, so the variable
    // does not refer to freed memory in between.
    char_u *old = throwpoint_text;
    throwpoint_text = nullptr;
    if (exc != nullptr && exc->throw_name != nullptr && *exc->throw_name != 0) {
        char_u buf[1025];
        if (exc->throw_line != 0)
            std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "%s, line %ld",
                          reinterpret_cast<char *>(exc->throw_name), static_cast<long>(exc->throw_line));
        else
            std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "%s", reinterpret_cast<char *>(exc->throw_name));
        throwpoint_text = str_dup(buf);
    }
    static char_u no_text[] = "";
    vvar_exception(exc != nullptr ? exc->value : no_text);
    vvar_throwpoint(throwpoint_text != nullptr ? throwpoint_text : no_text);
    mem_free(old);
}

// The record becomes the new head of the caught list and stays the current exception as well;
// exc_finish later clears both.
static void exc_catch(exception_rec *exc)
{
    exc->caught_next = caught_exceptions;
    caught_exceptions = exc;
    set_exception_vars();
    if (reports_wanted(13)) {
        char_u buf[1100];
        std::snprintf(reinterpret_cast<char *>(buf), sizeof buf, "Exception caught: %s", reinterpret_cast<char *>(exc->value));
        exc_report_line(buf);
    }
}

// Exceptions are finished in the reverse order of being caught, so exc must be the head of the
// list; another record is refused with an internal error.
void exc_finish(exception_rec *exc)
{
    if (exc == nullptr || caught_exceptions != exc) {
        emsg_show("E473: Internal error");
        return;
    }
    caught_exceptions = exc->caught_next;
    // The variables move to the next outer exception, or to empty text, before exc_discard frees
    // the value they were showing.
    set_exception_vars();
    if (except_state.current_exception == exc)
        except_state.current_exception = nullptr;
    exc_discard(exc, 1);
}

// Ends an exception that no clause took. A user exception gives one message with its value
// shortened, an error exception gives its original messages in order, and an interrupt gives none
// here.
void exc_report_uncaught(void)
{
    exception_rec *exc = except_state.current_exception;
    except_state.current_exception = nullptr;
    exception_thrown = 0;
    except_state.exception_rethrow = 0;
    if (exc == nullptr)
        return;
    // The messages should name the place of the throw and not the current one, so the source
    // context is borrowed from the record and put back after the record is gone.
    const char_u *saved_name = msg_state.source_context_name;
    int32_t saved_line = msg_state.source_context_line;
    msg_state.source_context_name = exc->throw_name != nullptr && *exc->throw_name != 0 ? exc->throw_name : nullptr;
    msg_state.source_context_line = exc->throw_line;
    // Keeps the messages below from becoming exceptions again, and makes script_must_abort true
    // once one of them has been shown.
    except_state.error_conversion_off = 1;
    except_state.force_abort = 1;
    if (exc->type == exc_type_user) {
        char_u buf[200];
        str_truncate_middle(150, buf, exc->value);
        emsg_show_str("E605: Exception not caught: %s", reinterpret_cast<const char *>(buf));
    } else if (exc->type == exc_type_error) {
        for (error_msg_rec *m = exc->messages; m != nullptr; m = m->next)
            emsg_show(m->message);
    }
    exc_discard(exc, 0);
    msg_state.source_context_name = saved_name;
    msg_state.source_context_line = saved_line;
}

// Clears the error state so that commands can run in between, and keeps it in state for
// exc_state_resume. The exception belongs to state from here on. If nothing was wrong, pending
// stays 0 and the resume call does nothing.
void exc_state_suspend(exc_state_rec *state)
{
    state->pending = 0;
    state->exception = nullptr;
    if (!msg_state.emsg_was_shown && !interrupt_flag && !exception_thrown
        && !except_state.exception_rethrow)
        return;
    if (msg_state.emsg_was_shown) {
        state->pending |= pend_error;
        // The postponed abort request is folded into force_abort, so an error in the commands run
        // in between finds it; exc_state_resume splits the two again.
        except_state.force_abort |= except_state.cause_abort;
        except_state.cause_abort = 0;
    }
    if (interrupt_flag)
        state->pending |= pend_interrupt;
    if (exception_thrown || except_state.exception_rethrow) {
        state->pending |= pend_throw;
        state->exception = except_state.current_exception;
        except_state.current_exception = nullptr;
    }
    msg_state.emsg_was_shown = 0;
    interrupt_flag = 0;
    exception_thrown = 0;
    except_state.exception_rethrow = 0;
    exc_report_pending(0, state->pending, state->exception);
}

void exc_state_resume(exc_state_rec *state)
{
    if (state->pending == 0)
        return;
    // The commands in between failed in their own right. The newer trouble wins: the kept
    // exception is discarded, and so are the errors collected so far, which would otherwise be
    // thrown on top of it.
    if (script_must_abort() || except_state.exception_rethrow) {
        if (state->exception != nullptr)
            exc_discard(state->exception, 0);
        else
            exc_report_pending(2, state->pending, nullptr);
        if (except_state.error_list_ptr != nullptr) {
            error_list_free(*except_state.error_list_ptr);
            *except_state.error_list_ptr = nullptr;
        }
        return;
    }
    if (state->exception != nullptr) {
        except_state.current_exception = state->exception;
        // The exception is marked to be thrown again instead of setting exception_thrown, because
        // no try level is at hand here to receive it.
        except_state.exception_rethrow = 1;
    }
    if (state->pending & pend_error) {
        except_state.cause_abort = except_state.force_abort;
        except_state.force_abort = 0;
        msg_state.emsg_was_shown = 1;
    }
    if (state->pending & pend_interrupt)
        interrupt_flag = 1;
    exc_report_pending(1, state->pending, state->exception);
}

// Gives nested lines a blank state, as if they ran outside any try block: level 0, nothing thrown,
// nothing caught, and empty v:exception and v:throwpoint. The caught list moves into state, so
// each save needs its exc_error_state_restore.
void exc_error_state_save(exc_error_state_rec *state)
{
    state->try_level = except_state.try_level;
    state->force_abort = except_state.force_abort;
    state->cause_abort = except_state.cause_abort;
    state->error_conversion_off = except_state.error_conversion_off;
    state->emsg_was_shown = msg_state.emsg_was_shown;
    state->interrupt = interrupt_flag;
    state->exception_thrown = exception_thrown;
    state->exception_rethrow = except_state.exception_rethrow;
    state->current_exception = except_state.current_exception;
    state->caught = caught_exceptions;
    except_state.try_level = 0;
    except_state.force_abort = 0;
    except_state.cause_abort = 0;
    except_state.error_conversion_off = 0;
    msg_state.emsg_was_shown = 0;
    interrupt_flag = 0;
    exception_thrown = 0;
    except_state.exception_rethrow = 0;
    except_state.current_exception = nullptr;
    caught_exceptions = nullptr;
    set_exception_vars();
}

void exc_error_state_restore(exc_error_state_rec *state)
{
    // The lines ran at the outermost level: an exception they threw was
    // reported there, and every ":catch" they entered was left again.
    if (except_state.current_exception != nullptr)
        exc_discard_current();
    // Each call takes off the head of the list, which is what exc_finish demands and what brings
    // the loop to its end.
    while (caught_exceptions != nullptr)
        exc_finish(caught_exceptions);
    except_state.try_level = state->try_level;
    except_state.force_abort = state->force_abort;
    except_state.cause_abort = state->cause_abort;
    except_state.error_conversion_off = state->error_conversion_off;
    msg_state.emsg_was_shown = state->emsg_was_shown;
    interrupt_flag = state->interrupt;
    exception_thrown = state->exception_thrown;
    except_state.exception_rethrow = state->exception_rethrow;
    except_state.current_exception = state->current_exception;
    caught_exceptions = state->caught;
    set_exception_vars();
}

// ":throw {expr}".
void ex_throw(excmd_arg_rec *eap)
{
    char_u *arg = eap->arg;
    if (*arg == 0 || *arg == '|' || *arg == '\n') {
        eap->error_message = "E471: Argument required";
        return;
    }
    // A skipped command still has its expression parsed, since that is how next_command is found;
    // nothing is thrown in that case.
    char_u *value = expr_eval_string_skip(arg, &eap->next_command, eap->skip);
    if (eap->skip || value == nullptr)
        return;
    exception_rec *exc = exc_create(exc_type_user, nullptr, value);
    if (exc == nullptr)
        return;
    // Evaluating the expression may itself have left an exception in flight. The new one replaces
    // it, and the old record is freed here before its pointer is overwritten.
    if (exception_thrown && except_state.current_exception != nullptr)
        exc_discard_current();
    except_state.current_exception = exc;
    exc_throw_to_try(static_cast<cond_stack_rec *>(eap->cond_stack));
}

// Silence levels saved by ":try" under ":silent!".
struct silent_save_rec {
    int16_t level;
    silent_save_rec *next;
};

void ex_try(excmd_arg_rec *eap)
{
    auto *cs = static_cast<cond_stack_rec *>(eap->cond_stack);
    // The top entry index may not exceed COND_STACK_SIZE - 1, so a further level is refused before
    // anything is written.
    if (cs == nullptr || cs->top == COND_STACK_SIZE - 1) {
        eap->error_message = "E601: :try nesting too deep";
        return;
    }
    // The level is opened even when the block is skipped, so that its ":endtry" finds a match.
    // Such a level lacks cond_true, by which ex_catch, ex_finally and ex_endtry know not to act on
    // it.
    int idx = ++cs->top;
    cs->flags[idx] = cond_try;
    cs->pending[idx] = pend_none;
    cs->pending_value[idx] = nullptr;
    cs->for_info[idx] = nullptr;
    cs->loop_line[idx] = -1;
    ++cs->try_count;
    if (cond_level_skipping(cs, idx))
        return;
    cs->flags[idx] |= cond_active | cond_true;
    // The level kept for ":endtry" is the one outside this command: a
    // ":silent!" on the ":try" itself ends with the command.
    int outside = msg_state.emsg_quiet_level - cmdmod.emsg_silenced;
    if (outside < 0)
        outside = 0;
    if (msg_state.emsg_quiet_level > 0) {
        auto *save = static_cast<silent_save_rec *>(mem_alloc(sizeof(silent_save_rec)));
        if (save == nullptr) {
            emsg_show("E41: Out of memory!");
            return;
        }
        save->level = static_cast<int16_t>(outside);
        save->next = static_cast<silent_save_rec *>(cs->silent_saves);
        cs->silent_saves = save;
        cs->flags[idx] |= cond_silent_saved;
        // exc_from_error_message converts nothing while the quiet level is above 0, so errors
        // inside the block could not be caught without this.
        msg_state.emsg_quiet_level = 0;
    }
}

void exc_silent_restore(cond_stack_rec *cs)
{
    auto *save = static_cast<silent_save_rec *>(cs->silent_saves);
    if (save == nullptr)
        return;
    cs->silent_saves = save->next;
    msg_state.emsg_quiet_level = save->level;
    mem_free(save);
}

// The index of the ":try" at or below the top (down to 1), for ":catch",
// ":finally" and ":endtry" that find other blocks open above it.
static int find_try_level(cond_stack_rec *cs, int from)
{
    int idx = from;
    while (idx > 0 && !(cs->flags[idx] & cond_try))
        --idx;
    return idx;
}

void ex_catch(excmd_arg_rec *eap)
{
    auto *cs = static_cast<cond_stack_rec *>(eap->cond_stack);
    // give_up means that the clause does not belong to a usable try level, so its state is not
    // touched. skip means that the level is valid but this clause will not run; its blocks are
    // still unwound and its pattern is still stepped over.
    int give_up = 0, skip = 0;
    int idx = -1;
    if (cs == nullptr || cs->try_count == 0 || cs->top < 0) {
        eap->error_message = "E603: :catch without :try";
        give_up = 1;
    } else {
        if (!(cs->flags[cs->top] & cond_try)) {
            eap->error_message = cond_end_message(cs);
            skip = 1;
        }
        idx = find_try_level(cs, cs->top);
        if (cs->flags[idx] & cond_finally_seen) {
            eap->error_message = "E604: :catch after :finally";
            give_up = 1;
        } else {
            cond_stack_rewind(cs, idx, cond_loop, &cs->loop_count);
        }
    }
    char_u *pat, *end;
    char_u *arg = eap->arg;
    if (excmd_char_ends_cmd(*arg)) {
        // No pattern catches everything. With end left null, the step that writes a NUL at the end
        // of the pattern is passed over, so the string literal is not modified.
        pat = reinterpret_cast<char_u *>(const_cast<char *>(".*"));
        end = nullptr;
        eap->next_command = excmd_next_after_bar(arg);
    } else {
        pat = arg + 1;
        end = regex_skip_pattern(pat, *arg, 1, nullptr);
    }
    if (!give_up) {
        // Nothing in flight, or a try block that was itself skipped, leaves nothing for this
        // clause to catch.
        if (!exception_thrown || !(cs->flags[idx] & cond_true))
            skip = 1;
        int caught = 0;
        if (!skip && (cs->flags[idx] & cond_thrown) && !(cs->flags[idx] & cond_caught)) {
            if (end != nullptr && *end != 0 && !excmd_char_ends_cmd(*skip_blanks(end + 1))) {
                eap->error_message = "E488: Trailing characters";
                return;
            }
            // A quit at a stop deferred on a skipped command replaces the
            // exception with an interrupt: no pattern is tried. An
            // interrupt thrown before (the debugger's "interrupt") is
            // matched as any exception.
            int16_t interrupted_before = interrupt_flag;
            if (debug_check_skipped(eap) && interrupt_flag && !interrupted_before) {
                exc_throw_interrupt(cs);
                give_up = 1;
            }
        }
        if (!give_up && !skip && (cs->flags[idx] & cond_thrown) && !(cs->flags[idx] & cond_caught)) {
            char_u saved_char = 0;
            if (end != nullptr) {
                // The pattern is ended in place at its closing delimiter, and the character is put
                // back afterwards because next_command is worked out from it.
                saved_char = *end;
                *end = 0;
            }
            char_u *saved_cpo = opt_global.p_cpo;
            static char_u empty[] = "";
            // The option is emptied during compilation, so that the meaning of a ":catch" pattern
            // does not depend on the user's setting.
            opt_global.p_cpo = empty;
            regmatch_rec rm{};
            rm.prog = regex_compile(pat, RE_MAGIC + RE_STRING);
            opt_global.p_cpo = saved_cpo;
            if (rm.prog == nullptr) {
                emsg_show_str("E475: Invalid argument: %s", reinterpret_cast<const char *>(pat));
            } else {
                // A set interrupt flag would stop the match, and then an interrupt exception could
                // not be caught. It is or-ed back, so an interrupt arriving during the match is
                // kept too.
                int16_t saved_int = interrupt_flag;
                interrupt_flag = 0;
                caught = regex_match_in_string_nl(&rm, except_state.current_exception->value, 0);
                interrupt_flag |= saved_int;
                mem_free(rm.prog);
            }
            if (end != nullptr)
                *end = saved_char;
        }
        if (caught) {
            // A caught error is handled: later errors do not stop the script.
            cs->flags[idx] |= cond_active | cond_caught;
            except_state.force_abort = 0;
            msg_state.emsg_was_shown = 0;
            interrupt_flag = 0;
            exception_thrown = 0;
            exc_catch(except_state.current_exception);
            // exc_throw_to_try stored the same exception in this level; a difference means that
            // the stack and the current exception have come apart.
            if (cs->pending_value[idx] != except_state.current_exception)
                emsg_show("E473: Internal error");
        } else {
            // This clause does not run, so what the try block or the clause before it left open
            // ends here, including an exception caught by that earlier clause.
            cond_stack_unwind(cs, cond_try, 1);
        }
    }
    if (end != nullptr)
        eap->next_command = excmd_next_after_bar(*end != 0 ? end + 1 : end);
}

void ex_finally(excmd_arg_rec *eap)
{
    auto *cs = static_cast<cond_stack_rec *>(eap->cond_stack);
    if (cs == nullptr || cs->try_count == 0 || cs->top < 0) {
        eap->error_message = "E606: :finally without :try";
        return;
    }
    int pending_error = 0;
    int idx = cs->top;
    // An inner block is still open. The clause is run all the same, for the try level below it,
    // with the missing end recorded as pending.
    if (!(cs->flags[idx] & cond_try)) {
        eap->error_message = cond_end_message(cs);
        idx = find_try_level(cs, cs->top - 1);
        pending_error = 1;
    }
    if (cs->flags[idx] & cond_finally_seen) {
        eap->error_message = "E607: multiple :finally";
        return;
    }
    cond_stack_rewind(cs, idx, cond_loop, &cs->loop_count);
    // The try block was skipped, so its finally clause is too and nothing can be pending.
    if (!(cs->flags[idx] & cond_true))
        return;
    if (debug_check_skipped(eap) && interrupt_flag)
        exc_throw_interrupt(cs);
    cond_stack_unwind(cs, cond_try, 0);
    if (pending_error || msg_state.emsg_was_shown || interrupt_flag || exception_thrown) {
        // A return held from the try block gives way to the error, interrupt or exception, and its
        // value is freed since ex_endtry will not see it.
        if (cs->pending[idx] == pend_return) {
            exc_report_pending(2, pend_return, cs->pending_value[idx]);
            pending_return_free(cs->pending_value[idx]);
            cs->pending_value[idx] = nullptr;
        }
        uint8_t kind = 0;
        // The missing-end message is so far just set in eap and not shown, so it is entered as a
        // throw in advance. Bits add up: an exception in flight with an error shown gives
        // pend_throw with pend_error.
        if ((pending_error && !msg_state.emsg_was_shown) || exception_thrown)
            kind = pend_throw;
        if (msg_state.emsg_was_shown)
            kind |= pend_error;
        if (interrupt_flag)
            kind |= pend_interrupt;
        cs->pending[idx] = kind;
        if (exception_thrown && cs->pending_value[idx] != except_state.current_exception)
            emsg_show("E473: Internal error");
    }
    // The error flags are still set at this point, as they were copied and not cleared. The bit
    // tells the reader of loop_flags that a finally clause has been reached.
    cs->loop_flags |= loopf_finally;
}

void ex_endtry(excmd_arg_rec *eap)
{
    auto *cs = static_cast<cond_stack_rec *>(eap->cond_stack);
    if (cs == nullptr || cs->try_count == 0 || cs->top < 0) {
        eap->error_message = "E602: :endtry without :try";
        return;
    }
    // Trouble in flight at this point came after whatever is pending, or there was no finally
    // clause to hold it. In both cases the pending action is not resumed.
    int skip = msg_state.emsg_was_shown || interrupt_flag || exception_thrown
               || !(cs->flags[cs->top] & cond_true);
    int rethrow = 0;
    int idx = cs->top;
    if (!(cs->flags[idx] & cond_try)) {
        eap->error_message = cond_end_message(cs);
        idx = find_try_level(cs, cs->top);
        cond_stack_rewind(cs, idx, cond_loop, &cs->loop_count);
        skip = 1;
        // The error about the missing end takes the place of the exception, which is dropped here
        // so that it is not thrown as well.
        if (exception_thrown)
            exc_discard_current();
    } else if (exception_thrown && (cs->flags[idx] & cond_true) && !(cs->flags[idx] & cond_finally_seen)) {
        rethrow = 1;
    }
    if ((rethrow || (!skip && !(cs->flags[idx] & cond_finally_seen) && cs->pending[idx] == pend_none))
        && debug_check_skipped(eap) && interrupt_flag) {
        skip = 1;
        exc_throw_interrupt(cs);
        rethrow = exception_thrown && !(cs->flags[idx] & cond_finally_seen);
    }
    uint8_t pending = pend_none;
    void *value = nullptr;
    if (!skip) {
        // Taken out of the level before the unwind below, which would otherwise drop it as an
        // action whose finally clause was cut short.
        pending = cs->pending[idx];
        cs->pending[idx] = pend_none;
        if (pending == pend_return)
            value = cs->pending_value[idx];
        else if (pending & pend_throw)
            except_state.current_exception = static_cast<exception_rec *>(cs->pending_value[idx]);
    }
    // Finishes an exception caught by the last ":catch" and restores the
    // silence level; an interrupted finally clause drops what it held.
    cond_stack_unwind(cs, cond_try | cond_silent_saved, 1);
    // The level is closed before anything is resumed, so that a continue, break, return or rethrow
    // acts on the blocks around this try and does not find it again.
    --cs->top;
    --cs->try_count;
    if (!skip) {
        exc_report_pending(
            1, pending,
            pending == pend_return ? value : static_cast<void *>(except_state.current_exception));
        switch (pending) {
        case pend_none: break;
        case pend_continue: ex_continue(eap); break;
        case pend_break: ex_break(eap); break;
        case pend_return:
            // A return done here ends the function: the rest of the line too.
            if (func_return_or_pend(eap, 0, 0, static_cast<tv_rec *>(value)))
                eap->next_command = nullptr;
            break;
        case pend_finish: source_finish(eap, 0); break;
        // Several bits can be set, so each is tested on its own; a throw goes through rethrow,
        // which is shared with an exception that had no finally clause.
        default:
            if (pending & pend_error)
                msg_state.emsg_was_shown = 1;
            if (pending & pend_interrupt)
                interrupt_flag = 1;
            if (pending & pend_throw)
                rethrow = 1;
        }
    }
    if (rethrow)
        exc_throw_to_try(cs);
}

// After this an error no longer stops the script by itself, while interrupts and exceptions still
// do.
void exc_abort_reset(void) { except_state.force_abort = 0; }
