// Error and warning messages: the one error function with its suppression
// levels, exceptions and source context, and the lighter warning path.
#include <cstdarg>
#include <cstring>

#include "core/charclass.h"
#include "core/dialog.h"
#include "core/format.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "core/redir.h"
#include "editing/typeahead.h"
#include "script/eval.h"
#include "script/vvars.h"

int16_t hl_attr_error, hl_attr_line_nr, hl_attr_warning, hl_attr_special_key, hl_attr_non_text,
    hl_attr_title, hl_attr_directory;

// 1 when 'debug' holds the flag letter c.
static int emsg_debug_has(int c)
{
    return opt_global.p_debug != nullptr && std::strchr(reinterpret_cast<const char *>(opt_global.p_debug), c) != nullptr;
}

// 1 when errors are not to be given at all now.
int emsg_suppressed_now(void)
{
    if (msg_state.emsg_suppress_count > 0 && !emsg_debug_has('m') && !emsg_debug_has('t'))
        return 1;
    return msg_state.emsg_eval_skip_count > 0 ? 1 : 0;
}

// Shows an error: records it, offers it to an active ":try", sets
// v:errmsg, honours ":silent!", flushes typeahead or rings the bell, and
// shows it in the error attribute after its source context. Returns 1, or
// the result of the message display (0 when the Enter prompt was needed).
int emsg_show(const char_u *s)
{
    msg_state.emsg_was_called = 1;
    msg_state.exmode_exit_value = 1;
    int severe = msg_state.emsg_next_is_severe;
    msg_state.emsg_next_is_severe = 0;

    if (emsg_suppressed_now())
        return 1;
    if (!(msg_state.emsg_suppress_count > 0 && !emsg_debug_has('t'))) {
        int ignore = 0;
        if (exc_from_error_message(severe, &ignore, s)) {
            if (!ignore)
                msg_state.emsg_was_shown = 1;
            return 1;
        }
        vvar_set_string(VV_ERRMSG, s, -1);
        if (msg_state.emsg_quiet_level > 0) {
            msg_begin();
            if (msg_state.source_context_name != nullptr) {
                char_u buf[300];
                str_format_buf(buf, sizeof buf, "Error detected while processing %s:\n",
                               reinterpret_cast<const char *>(msg_state.source_context_name));
                redir_copy_text(-1, buf);
                if (msg_state.source_context_line != 0) {
                    str_format_buf(buf, sizeof buf, "line %4ld:\n",
                                   static_cast<long>(msg_state.source_context_line));
                    redir_copy_text(-1, buf);
                }
            }
            redir_copy_text(-1, s);
            return 1;
        }
        msg_state.msg_quiet_level = 0;
        msg_state.cmdline_silent = 0;
        if (msg_state.global_cmd_busy)
            ++msg_state.global_cmd_busy;
        if (opt_global.p_eb)
            bell_flush_typeahead();
        else
            typeahead_flush_all(0);
        msg_state.emsg_was_shown = 1;
        msg_state.emsg_ever_shown = 1;
    }
    msg_state.emsg_on_screen = 1;
    ++msg_state.msg_keep_scroll;
    if (msgscroll_state.msg_lines_scrolled)
        msgscroll_state.msg_enter_pending = 1;
    msg_show_source_context(hl_attr_error);
    msg_state.msg_may_overwrite = 0;
    return msg_show_attr(hl_attr_error, s);
}

// Makes sure the shared buffer exists for formatting an error, allocating
// it without a report (an error is being shown already); 0 when it cannot.
static int emsg_format_buffer(void)
{
    if (io_buffer == nullptr)
        io_buffer = static_cast<char_u *>(lalloc(IO_BUFFER_SIZE, 0));
    return io_buffer != nullptr;
}

// Formats fmt with two pointer arguments into the shared buffer and shows
// it as an error; nothing is formatted while errors are suppressed.
int emsg_show_fmt_ptr(const char *fmt, const void *a, const void *b)
{
    if (emsg_suppressed_now())
        return 1;
    if (!emsg_format_buffer())
        return emsg_show(reinterpret_cast<const char_u *>(fmt));
    str_format_buf(io_buffer, IO_BUFFER_SIZE, fmt, a, b);
    return emsg_show(io_buffer);
}

// emsg_show_fmt_ptr with one string argument.
int emsg_show_str(const char *fmt, const char *arg) { return emsg_show_fmt_ptr(fmt, arg, nullptr); }

int emsg_show_str(const char_u *fmt, const char_u *arg)
{
    return emsg_show_fmt_ptr(reinterpret_cast<const char *>(fmt), arg, nullptr);
}

// The same with one number argument.
int emsg_show_long(const char *fmt, long n)
{
    if (emsg_suppressed_now())
        return 1;
    if (!emsg_format_buffer())
        return emsg_show(reinterpret_cast<const char_u *>(fmt));
    str_format_buf(io_buffer, IO_BUFFER_SIZE, fmt, n);
    return emsg_show(io_buffer);
}

// E354 with the printable form of the register name.
int emsg_bad_register(int regname)
{
    return emsg_show_str("E354: Invalid register name: '%s'",
                         reinterpret_cast<const char *>(char_to_printable(regname)));
}

// Shows the name of the script being run and the line number before an
// error, each only when it changed since it was last shown.
void msg_show_source_context(int attr)
{
    ++msg_state.msg_no_enter_count;
    const char_u *name = msg_state.source_context_name;
    int name_is_new =
        name != nullptr
        && (msg_state.source_context_last_name == nullptr
            || std::strcmp(reinterpret_cast<const char *>(name),
                           reinterpret_cast<const char *>(msg_state.source_context_last_name))
                   != 0);
    if (name_is_new) {
        static const char fmt[] = "Error detected while processing %s:";
        uint32_t size = static_cast<uint32_t>(std::strlen(fmt) + std::strlen(reinterpret_cast<const char *>(name)));
        char_u *t = static_cast<char_u *>(lalloc(size, 0));
        if (t != nullptr) {
            str_format_buf(t, size, fmt, reinterpret_cast<const char *>(name));
            msg_show_attr(attr, t);
            mem_free(t);
        }
    }
    if (name != nullptr && msg_state.source_context_line != 0
        && (name_is_new || msg_state.source_context_line != msg_state.source_context_last_line)) {
        static const char fmt[] = "line %4ld:";
        uint32_t size = static_cast<uint32_t>(std::strlen(fmt) + 20);
        char_u *t = static_cast<char_u *>(lalloc(size, 0));
        if (t != nullptr) {
            str_format_buf(t, size, fmt, static_cast<long>(msg_state.source_context_line));
            msg_show_attr(hl_attr_line_nr, t);
            mem_free(t);
        }
        msg_state.source_context_last_line = msg_state.source_context_line;
    }
    if (name == nullptr || name_is_new) {
        mem_free(msg_state.source_context_last_name);
        msg_state.source_context_last_name = name != nullptr ? str_dup(name) : nullptr;
    }
    --msg_state.msg_no_enter_count;
}

// Forgets the source context shown last, so the next error shows it again.
void source_context_forget(void)
{
    mem_free(msg_state.source_context_last_name);
    msg_state.source_context_last_name = nullptr;
    msg_state.source_context_last_line = 0;
}

// Shows a warning (in the warning attribute when highlight is set), sets
// v:warningmsg and keeps it for the next redraw when it fitted.
void msg_show_warning(const char_u *s, int highlight)
{
    if (msg_state.msg_quiet_level > 0)
        return;
    ++msg_state.msg_no_enter_count;
    vvar_set_string(VV_WARNINGMSG, s, -1);
    mem_free(msg_state.msg_kept_text);
    msg_state.msg_kept_text = nullptr;
    int attr = highlight ? hl_attr_warning : 0;
    msg_state.msg_kept_attr = static_cast<int16_t>(attr);
    if (msg_show_attr(attr, s) && msgscroll_state.msg_lines_scrolled == 0)
        msg_keep_set(attr, s);
    msg_state.msg_line_has_text = 0;
    msg_state.msg_may_overwrite = 1;
    msg_state.msg_cursor_col = 0;
    --msg_state.msg_no_enter_count;
}
