// Least stand-ins for the core services that start-up calls before their
// own modules exist; every real definition replaces these at link time.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/filename.h"
#include "core/garray.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/msgscroll.h"
#include "core/option.h"

JUB_STANDIN int32_t p_lines = 24;
JUB_STANDIN int32_t p_co = 80;
JUB_STANDIN int16_t p_cp = 1;
JUB_STANDIN int32_t p_ls = 1;
JUB_STANDIN int16_t p_im = 0;

JUB_STANDIN void opt_set_value_by_name(int32_t, int, const char_u *, const char_u *) {}
JUB_STANDIN void opt_set_compatible_from_arg(int value) { p_cp = static_cast<int16_t>(value); }
JUB_STANDIN void opt_set_default_number(int32_t, const char_u *) {}

JUB_STANDIN char_u *path_tail(const char_u *name)
{
    static char_u empty[1];
    if (name == nullptr)
        return empty;
    const char_u *tail = name;
    for (const char_u *p = name; *p != '\0'; ++p)
        if (*p == '/')
            tail = p + 1;
    return const_cast<char_u *>(tail);
}
JUB_STANDIN void home_dir_setup(void) {}
JUB_STANDIN int path_compare_full(int, const char_u *a, const char_u *b)
{
    return std::strcmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(b)) == 0 ? 1 : 2;
}

JUB_STANDIN void grow_array_init(grow_array_rec *ga)
{
    ga->count = 0;
    ga->capacity = 0;
    ga->data = nullptr;
}
JUB_STANDIN void grow_array_init_sized(int item_size, int grow_step, grow_array_rec *ga)
{
    grow_array_init(ga);
    ga->item_size = static_cast<uint16_t>(item_size);
    ga->grow_step = static_cast<int16_t>(grow_step);
}
JUB_STANDIN int grow_array_reserve(int n, grow_array_rec *ga)
{
    if (ga->capacity - ga->count >= n)
        return 1;
    int step = n > ga->grow_step ? n : ga->grow_step;
    uint32_t size = static_cast<uint32_t>((ga->capacity + step) * ga->item_size);
    void *p = std::realloc(ga->data, size);
    if (p == nullptr)
        return 0;
    ga->data = p;
    ga->capacity = static_cast<int16_t>(ga->capacity + step);
    return 1;
}
JUB_STANDIN void grow_array_clear(grow_array_rec *ga)
{
    std::free(ga->data);
    grow_array_init(ga);
}

JUB_STANDIN int16_t msg_cursor_row;
JUB_STANDIN int16_t msg_cursor_col;
JUB_STANDIN int16_t cmdline_first_row;
JUB_STANDIN int16_t msg_any_written;
JUB_STANDIN int16_t msg_keep_scroll;
JUB_STANDIN int16_t msg_no_enter_count;
JUB_STANDIN int16_t msg_info_mode;
JUB_STANDIN char_u *msg_kept_text;
JUB_STANDIN int16_t msg_kept_attr;
JUB_STANDIN int16_t emsg_on_screen;
JUB_STANDIN int16_t emsg_was_shown;
JUB_STANDIN int16_t exmode_exit_value;
JUB_STANDIN int16_t msg_enter_pending;

// Plain output: stdout in info mode, else stderr; tracks the column.
JUB_STANDIN void msg_put_str(const char_u *s)
{
    FILE *out = msg_info_mode ? stdout : stderr;
    for (const char_u *p = s; *p != '\0'; ++p) {
        std::fputc(*p, out);
        msg_cursor_col = *p == '\n' ? 0 : static_cast<int16_t>(msg_cursor_col + 1);
    }
    msg_any_written = 1;
}
JUB_STANDIN void msg_put_str_attr(const char_u *s, int) { msg_put_str(s); }
JUB_STANDIN void msg_put_char(int c)
{
    char_u buf[2] = {static_cast<char_u>(c), 0};
    msg_put_str(buf);
}
JUB_STANDIN void msg_put_number(int32_t n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(n));
    msg_put_str(reinterpret_cast<char_u *>(buf));
}
JUB_STANDIN int msg_show(const char_u *s)
{
    if (msg_cursor_col > 0)
        msg_put_char('\n');
    msg_put_str(s);
    return 1;
}
JUB_STANDIN int msg_show_attr(int, const char_u *s) { return msg_show(s); }
JUB_STANDIN int emsg_show_str(const char_u *fmt, const char_u *arg)
{
    char buf[IO_BUFFER_SIZE];
    std::snprintf(buf, sizeof buf, reinterpret_cast<const char *>(fmt), reinterpret_cast<const char *>(arg));
    msg_show(reinterpret_cast<char_u *>(buf));
    emsg_was_shown = 1;
    return 0;
}
JUB_STANDIN void msg_wait_enter(int) { msg_enter_pending = 0; }
