// Shell commands of the Ex commands: ":!cmd" with the "!" of the previous
// command, ":write !cmd" feeding lines to a command, the redirections of a
// command line, and the refusals in restricted mode, the sandbox and
// insecure places.
#include "excmd/shell.h"

#include <cstdio>
#include <cstring>

#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/msgscroll.h"
#include "core/option_intern.h"
#include "display/redraw.h"
#include "excmd/cmdrange.h"
#include "excmd/cmdtable.h"
#include "excmd/docmd.h"
#include "excmd/source.h"
#include "platform/os_services.h"
#include "storage/bufedit.h"
#include "storage/buffer.h"
#include "storage/filestatus.h"
#include "storage/filewrite.h"

char_u *shell_prev_cmd;

int excmd_refuse_restricted(void)
{
    if (!restricted_mode)
        return 0;
    emsg_show("E145: Shell commands not allowed in rjub");
    return 1;
}

int excmd_refuse_insecure(void)
{
    if (secure_level > 0) {
        secure_level = 2;
        emsg_show("E12: Command not allowed from exrc/jubrc in current dir or tag search");
        return 1;
    }
    if (sandbox_depth > 0) {
        emsg_show("E48: Not allowed in sandbox");
        return 1;
    }
    return 0;
}

char_u *shell_append_redirection(const char_u *cmd, const char_u *redir, const char_u *fname)
{
    char_u *quoted = shell_quote_word(fname);
    if (quoted == nullptr)
        return nullptr;
    const char *r = redir != nullptr ? reinterpret_cast<const char *>(redir) : ">";
    size_t len = std::strlen(reinterpret_cast<const char *>(cmd)) + std::strlen(r)
                 + std::strlen(reinterpret_cast<char *>(quoted)) + 3;
    char_u *line = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
    if (line != nullptr) {
        const char *percent = std::strstr(r, "%s");
        if (percent != nullptr) {
            std::snprintf(reinterpret_cast<char *>(line), len, "%s %.*s%s%s", reinterpret_cast<const char *>(cmd),
                          static_cast<int>(percent - r), r, reinterpret_cast<char *>(quoted), percent + 2);
        } else {
            std::snprintf(reinterpret_cast<char *>(line), len, "%s %s%s", reinterpret_cast<const char *>(cmd), r,
                          reinterpret_cast<char *>(quoted));
        }
    }
    mem_free(quoted);
    return line;
}

char_u *shell_build_redirected_cmd(const char_u *cmd, const char_u *infile, const char_u *outfile)
{
    char_u *line;
    if (infile != nullptr) {
        char_u *quoted = shell_quote_word(infile);
        if (quoted == nullptr)
            return nullptr;
        const char *c = reinterpret_cast<const char *>(cmd);
        const char *bar = p_shq != nullptr && *p_shq != '\0' ? nullptr : std::strchr(c, '|');
        size_t cmdlen = bar != nullptr ? static_cast<size_t>(bar - c) : std::strlen(c);
        size_t len = std::strlen(c) + std::strlen(reinterpret_cast<char *>(quoted)) + 4;
        line = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
        if (line != nullptr)
            std::snprintf(reinterpret_cast<char *>(line), len, "%.*s <%s%s%s", static_cast<int>(cmdlen), c,
                          reinterpret_cast<char *>(quoted), bar != nullptr ? " " : "", bar != nullptr ? bar : "");
        mem_free(quoted);
    } else {
        line = str_dup(cmd);
    }
    if (line == nullptr || outfile == nullptr)
        return line;
    char_u *full = shell_append_redirection(line, p_srr, outfile);
    mem_free(line);
    return full;
}

int shell_run_for_ex(const char_u *cmd, int flags)
{
    if (excmd_refuse_restricted() || excmd_refuse_insecure())
        return -1;
    msg_put_char('\r');
    msg_put_char('\n');
    if (p_warn && msg_quiet_level == 0) {
        for (buffer_rec *buf = buffer_list_head; buf != nullptr; buf = buf->next)
            if (buf_is_modified(buf)) {
                msg_put_str("[No write since last change]\n");
                break;
            }
    }
    int result = os_run_shell(0x04 | flags, cmd);
    timestamps_check_pending = 1;
    if (os_shell_waited_for_enter) {
        // The output was read on the terminal: no second prompt.
        msg_enter_pending = 0;
        msg_any_written = 0;
        msg_line_has_text = 0;
        screen_request_redraw_all(50);
    }
    return result;
}

// Expands "!" in the argument to the previous command ("\!" is a plain
// "!"); with force the previous command comes first. The new command, or
// NULL after E34 or when out of memory.
static char_u *expand_previous_command(const char_u *arg, int force)
{
    grow_array_rec out;
    grow_array_init_sized(1, 80, &out);
    auto add = [&](const char_u *s, size_t n) {
        if (!grow_array_reserve(static_cast<int>(n) + 1, &out))
            return false;
        std::memcpy(static_cast<char_u *>(out.data) + out.count, s, n);
        out.count = static_cast<int16_t>(out.count + n);
        static_cast<char_u *>(out.data)[out.count] = '\0';
        return true;
    };
    add(reinterpret_cast<const char_u *>(""), 0);
    int insert_prev = force;
    for (const char_u *p = arg;;) {
        if (insert_prev) {
            if (shell_prev_cmd == nullptr) {
                emsg_show("E34: No previous command");
                grow_array_clear(&out);
                return nullptr;
            }
            if (!add(shell_prev_cmd, std::strlen(reinterpret_cast<char *>(shell_prev_cmd))))
                break;
        }
        insert_prev = 0;
        const char_u *s = p;
        while (*s != '\0') {
            if (*s == '\\' && s[1] == '!') {
                add(p, static_cast<size_t>(s - p));
                p = s + 1;
                s += 2;
                continue;
            }
            if (*s == '!') {
                insert_prev = 1;
                break;
            }
            ++s;
        }
        add(p, static_cast<size_t>(s - p));
        if (!insert_prev)
            break;
        p = s + 1;
    }
    char_u *text = str_dup(static_cast<char_u *>(out.data));
    grow_array_clear(&out);
    return text;
}

void shell_bang_command(int address_count, excmd_arg_rec *eap, int force, int with_input, int with_output)
{
    (void)with_input;
    (void)with_output;
    if (excmd_refuse_restricted() || excmd_refuse_insecure())
        return;
    if (address_count > 0) {
        // Filtering lines through a command comes with the filter commands.
        emsg_show("E319: Sorry, the command is not available in this version");
        return;
    }
    buf_write_all_if_autowrite();
    char_u *cmd = expand_previous_command(eap->arg, force);
    if (cmd == nullptr)
        return;
    mem_free(shell_prev_cmd);
    shell_prev_cmd = cmd;
    char_u *run = cmd;
    if (p_shq != nullptr && *p_shq != '\0') {
        size_t len = std::strlen(reinterpret_cast<char *>(cmd)) + 2 * std::strlen(reinterpret_cast<char *>(p_shq)) + 1;
        run = static_cast<char_u *>(mem_alloc(static_cast<uint32_t>(len)));
        if (run == nullptr)
            return;
        std::snprintf(reinterpret_cast<char *>(run), len, "%s%s%s", reinterpret_cast<char *>(p_shq),
                      reinterpret_cast<char *>(cmd), reinterpret_cast<char *>(p_shq));
    }
    msg_begin();
    msg_put_char(':');
    msg_put_char('!');
    msg_put_printable(cmd);
    msg_clear_to_end();
    shell_run_for_ex(run, 0);
    if (run != cmd)
        mem_free(run);
}

void ex_bang(excmd_arg_rec *eap) { shell_bang_command(eap->address_count, eap, eap->bang, 1, 1); }

void shell_write_to_command(excmd_arg_rec *eap)
{
    if (excmd_refuse_restricted() || excmd_refuse_insecure())
        return;
    if (*eap->arg == '\0')
        return;
    char_u *tmp = os_temp_file_name();
    if (tmp == nullptr) {
        emsg_show("E483: Can't get temp file name");
        return;
    }
    if (file_write_lines(eap->first_line, eap->last_line, 0, 1, 0, 1, eap, tmp, tmp, current_buffer) == FAIL) {
        emsg_show_str("E482: Can't create file %s", reinterpret_cast<const char *>(tmp));
    } else {
        char_u *cmd = shell_build_redirected_cmd(eap->arg, tmp, nullptr);
        if (cmd != nullptr) {
            mem_free(shell_prev_cmd);
            shell_prev_cmd = str_dup(eap->arg);
            shell_run_for_ex(cmd, 0);
            mem_free(cmd);
        }
    }
    os_delete_file(tmp);
    mem_free(tmp);
}
