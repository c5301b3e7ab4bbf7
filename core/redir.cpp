// Message redirection: every piece of message text is copied to the
// 'verbosefile' and to the target of ":redir", each keeping its own output
// column so that text written at a screen column lands there in the file.
#include "core/redir.h"

#include <cstdio>
#include <cstring>

#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option_vars.h"
#include "editing/register.h"
#include "script/eval.h"

redir_state_rec redir_state;

void redir_state_reset(void)
{
    redir_stop();
    verbosefile_close();
    redir_state = redir_state_rec{};
}

static const char_u SPACE[] = " ";

static int verbosefile_set(void) { return opt_global.p_vfile != nullptr && *opt_global.p_vfile != 0; }

// The column after writing byte c at column col: 0 after CR or LF, the
// next multiple of 8 after a tab, else one more.
static int16_t redir_next_column(int col, int c)
{
    if (c == '\r' || c == '\n')
        return 0;
    if (c == '\t')
        return static_cast<int16_t>(col + 8 - col % 8);
    return static_cast<int16_t>(col + 1);
}

// The column after writing the n bytes at s from column col: only the bytes
// after the last line end count.
static int16_t redir_column_after(int col, const char_u *s, size_t n)
{
    size_t i = n;
    while (i > 0 && s[i - 1] != '\r' && s[i - 1] != '\n')
        --i;
    if (i > 0)
        col = 0;
    for (; i < n; ++i)
        col = redir_next_column(col, s[i]);
    return static_cast<int16_t>(col);
}

// The length of s: len bytes, or up to its NUL when that comes first or len
// is -1.
static size_t redir_text_len(int len, const char_u *s)
{
    const char *cs = reinterpret_cast<const char *>(s);
    return len < 0 ? std::strlen(cs) : strnlen(cs, static_cast<size_t>(len));
}

// Appends len bytes (-1: all) of s to the register or variable target.
static void redir_append(int len, const char_u *s)
{
    if (redir_state.redir_register != 0)
        reg_append_held(redir_state.redir_register, len, s);
    else if (redir_state.redir_to_variable)
        redir_to_var_append(len, s);
}

void redir_copy_text(int len, const char_u *s)
{
    if (msgscroll_state.redir_paused)
        return;
    if (verbosefile_set())
        verbosefile_write(len, s);
    if (redir_state.redir_file == nullptr && redir_state.redir_register == 0
        && !redir_state.redir_to_variable)
        return;

    if (*s != '\n' && *s != '\r') {
        while (redir_state.redir_column < msg_state.msg_cursor_col) {
            if (redir_state.redir_file != nullptr)
                std::fputc(' ', redir_state.redir_file);
            else
                redir_append(1, SPACE);
            ++redir_state.redir_column;
        }
    }
    if (redir_state.redir_file == nullptr)
        redir_append(len, s);
    size_t n = redir_text_len(len, s);
    if (redir_state.redir_file != nullptr)
        std::fwrite(s, 1, n, redir_state.redir_file);
    redir_state.redir_column = redir_column_after(redir_state.redir_column, s, n);
    if (msg_state.msg_quiet_level > 0)
        msg_state.msg_cursor_col = redir_state.redir_column;
}

void verbosefile_write(int len, const char_u *s)
{
    if (redir_state.verbosefile_stream == nullptr)
        verbosefile_open();
    if (redir_state.verbosefile_stream == nullptr)
        return;
    if (*s != '\n' && *s != '\r') {
        while (redir_state.verbosefile_column < msg_state.msg_cursor_col) {
            std::fputc(' ', redir_state.verbosefile_stream);
            ++redir_state.verbosefile_column;
        }
    }
    size_t n = redir_text_len(len, s);
    std::fwrite(s, 1, n, redir_state.verbosefile_stream);
    redir_state.verbosefile_column = redir_column_after(redir_state.verbosefile_column, s, n);
}

int verbosefile_open(void)
{
    if (redir_state.verbosefile_stream != nullptr || redir_state.verbosefile_open_tried)
        return 1;
    redir_state.verbosefile_open_tried = 1;
    if (!verbosefile_set())
        return 0;
    redir_state.verbosefile_stream =
        std::fopen(reinterpret_cast<const char *>(opt_global.p_vfile), "a");
    if (redir_state.verbosefile_stream == nullptr) {
        // This runs while some message is being written: the error gets
        // a row of its own, and that message goes on below it.
        int16_t quiet = msg_state.msg_quiet_level;
        emsg_show_str("E484: Can't open file %s", reinterpret_cast<const char *>(opt_global.p_vfile));
        msg_put_char('\n');
        msg_state.msg_quiet_level = quiet;
        return 0;
    }
    redir_state.verbosefile_column = 0;
    return 1;
}

int verbosefile_open_now(void)
{
    verbosefile_close();
    if (!verbosefile_set())
        return 1;
    redir_state.verbosefile_stream =
        std::fopen(reinterpret_cast<const char *>(opt_global.p_vfile), "a");
    if (redir_state.verbosefile_stream == nullptr)
        return 0;
    redir_state.verbosefile_open_tried = 1;
    redir_state.verbosefile_column = 0;
    return 1;
}

void verbosefile_close(void)
{
    if (redir_state.verbosefile_stream != nullptr) {
        std::fclose(redir_state.verbosefile_stream);
        redir_state.verbosefile_stream = nullptr;
    }
    redir_state.verbosefile_open_tried = 0;
}

void verbose_begin(void)
{
    if (verbosefile_set())
        ++msg_state.msg_quiet_level;
}

void verbose_end(void)
{
    if (verbosefile_set() && msg_state.msg_quiet_level > 0)
        --msg_state.msg_quiet_level;
}

void verbose_begin_scroll(void)
{
    if (verbosefile_set())
        ++msg_state.msg_quiet_level;
    else
        msg_state.msg_keep_scroll = 1;
}

void verbose_end_scroll(void)
{
    if (verbosefile_set()) {
        if (msg_state.msg_quiet_level > 0)
            --msg_state.msg_quiet_level;
    } else {
        msg_state.cmdline_first_row = msg_state.msg_cursor_row;
    }
}
