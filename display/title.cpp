// The main window's title and icon text: built from the current file (or
// from 'titlestring' and 'iconstring'), remembered, and handed to the window
// only when they changed.
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/filename.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option.h"
#include "core/option_vars.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/window.h"
#include "platform/os_services.h"
#include "storage/buffer.h"

static constexpr int TITLE_BUF_SIZE = 1025;     // the title and icon are built in this much
static constexpr int TITLE_NAME_MAX = 925;      // bytes of the file name's tail in the title
static constexpr int ICON_NAME_MAX = 100;       // bytes of the name kept for the icon
static constexpr int TITLE_MIN_LEN = 10;        // 'titlelen' never limits the title below this

int title_store_if_changed(const char_u *str, char_u **last)
{
    assert(last != nullptr);
    if ((str == nullptr) == (*last == nullptr)
        && (str == nullptr || std::strcmp(reinterpret_cast<const char *>(str),
                                          reinterpret_cast<const char *>(*last)) == 0))
        return 0;
    mem_free(*last);
    *last = str == nullptr ? nullptr : str_dup(str);
    return 1;
}

void title_send_to_window(void)
{
    os_set_window_title(statusline_state.title_last_shown, statusline_state.icon_last_shown);
}

// Formats a 'titlestring' or 'iconstring' containing items into buf; an
// error meanwhile empties the option and gives 0. The value stays while
// it is formatted: a redraw by an error's Enter prompt does not build the
// title again (see title_refresh).
static int format_title_option(char_u *buf, const char_u *fmt, const char *name, int maxlen)
{
    int ok = 1;
    int saved = msg_state.emsg_was_called;
    msg_state.emsg_was_called = 0;
    ++screen_state.drawing_format_depth;
    stl_render_format(current_window, buf, TITLE_BUF_SIZE, fmt,
                      was_set_insecurely(reinterpret_cast<const char_u *>(name), 0), 0, maxlen, nullptr,
                      nullptr);
    --screen_state.drawing_format_depth;
    if (msg_state.emsg_was_called) {
        opt_clear_string_by_error(reinterpret_cast<const char_u *>(name));
        ok = 0;
    }
    msg_state.emsg_was_called = static_cast<int16_t>(msg_state.emsg_was_called | saved);
    return ok;
}

// Appends the directory of the current buffer's file, home as "~", in
// parentheses; "help" when no directory remains.
static void append_directory(char *buf, int size)
{
    int len = static_cast<int>(std::strlen(buf));
    if (len + 2 >= size)
        return;
    std::strcpy(buf + len, " (");
    len += 2;
    path_home_to_tilde(size - len, 0, reinterpret_cast<char_u *>(buf + len), current_buffer->full_name,
                       current_buffer);
    char_u *dir = reinterpret_cast<char_u *>(buf + len);
    char_u *tail = path_tail(dir);
    // the separator before the file name goes with it; the root keeps "/"
    if (tail > dir + 1 && tail[-1] == '/')
        --tail;
    *tail = 0;
    if (*dir == 0)
        std::snprintf(buf + len, static_cast<size_t>(size - len), "help");
    str_make_printable_inplace(size - len, dir);
    len = static_cast<int>(std::strlen(buf));
    if (len + 1 < size) {
        buf[len] = ')';
        buf[len + 1] = 0;
    }
}

// The title built from the current file: its name, flags, directory,
// argument position and " - JUB", cut in the middle to maxlen cells.
static char_u *default_title(char_u *out, int maxlen)
{
    char buf[TITLE_BUF_SIZE];
    if (current_buffer->full_name == nullptr) {
        std::snprintf(buf, sizeof buf, "%s", "[No Name]");
    } else {
        char_u *printable = str_printable_copy(path_tail(current_buffer->full_name));
        const char_u *tail = printable != nullptr ? printable : path_tail(current_buffer->full_name);
        std::snprintf(buf, sizeof buf, "%.*s", TITLE_NAME_MAX, reinterpret_cast<const char *>(tail));
        mem_free(printable);
    }
    int flags = (buf_is_modified(current_buffer) ? 1 : 0) + (current_buffer->p_readonly ? 2 : 0)
                + (current_buffer->p_modifiable ? 0 : 4);
    static const char *const flag_texts[8] = {"", " +", " =", " =+", " -", " -+", " -", " -+"};
    size_t len = std::strlen(buf);
    std::snprintf(buf + len, sizeof buf - len, "%s", flag_texts[flags]);
    if (current_buffer->full_name != nullptr)
        append_directory(buf, static_cast<int>(sizeof buf));
    stl_arg_index_text(0, static_cast<int>(sizeof buf), buf, current_window);
    len = std::strlen(buf);
    std::snprintf(buf + len, sizeof buf - len, " - JUB");
    if (maxlen > 0 && str_cells(reinterpret_cast<char_u *>(buf)) > maxlen)
        str_truncate_middle(maxlen, out, reinterpret_cast<char_u *>(buf));
    else
        std::memcpy(out, buf, std::strlen(buf) + 1);
    return out;
}

// The icon text built from the current file.
static char_u *default_icon(char_u *out)
{
    const char_u *name = buf_special_name(current_buffer);
    if (name == nullptr)
        name = path_tail(current_buffer->full_name);
    size_t len = std::strlen(reinterpret_cast<const char *>(name));
    if (len > static_cast<size_t>(ICON_NAME_MAX))
        name += len - ICON_NAME_MAX;
    std::snprintf(reinterpret_cast<char *>(out), TITLE_BUF_SIZE, "%s", reinterpret_cast<const char *>(name));
    str_make_printable_inplace(TITLE_BUF_SIZE, out);
    return out;
}

void title_refresh(void)
{
    // a format's error prompt may redraw, which comes back here: the
    // title is built again when the outer build is done
    static int building = 0;
    if (building || !screen_may_redraw_now()) {
        statusline_state.title_needs_update = 1;
        return;
    }
    statusline_state.title_needs_update = 0;
    if (current_window == nullptr || current_buffer == nullptr)
        return;
    if (!opt_global.p_title && !opt_global.p_icon) {
        // both switched off: the window gets its own caption back
        if (title_store_if_changed(nullptr, &statusline_state.title_last_shown) | title_store_if_changed(nullptr, &statusline_state.icon_last_shown))
            title_send_to_window();
        return;
    }
    char_u title[TITLE_BUF_SIZE], icon[TITLE_BUF_SIZE];
    const char_u *title_text = nullptr, *icon_text = nullptr;
    char_u *title_copy = nullptr;   // 'titlestring' as it is: the icon's format may set it
    building = 1;
    if (opt_global.p_title) {
        int maxlen = 0;
        if (opt_global.p_titlelen > 0) {
            int64_t cells = static_cast<int64_t>(opt_global.p_titlelen) * opt_global.p_co / 100;
            maxlen = cells > INT32_MAX ? INT32_MAX : static_cast<int>(cells);
            if (maxlen < TITLE_MIN_LEN)
                maxlen = TITLE_MIN_LEN;
        }
        // a format that failed was emptied: the title is built instead
        if (*opt_global.p_titlestring == 0)
            title_text = default_title(title, maxlen);
        else if (!(opt_derived.title_icon_format_flags & 0x02))
            title_text = title_copy = str_dup(opt_global.p_titlestring);
        else if (format_title_option(title, opt_global.p_titlestring, "titlestring", maxlen))
            title_text = title;
        else
            title_text = default_title(title, maxlen);
    }
    if (opt_global.p_icon) {
        if (*opt_global.p_iconstring == 0)
            icon_text = default_icon(icon);
        else if (!(opt_derived.title_icon_format_flags & 0x01))
            icon_text = opt_global.p_iconstring;
        else if (format_title_option(icon, opt_global.p_iconstring, "iconstring", 0))
            icon_text = icon;
        else
            icon_text = default_icon(icon);
    }
    building = 0;
    int changed = title_store_if_changed(title_text, &statusline_state.title_last_shown);
    changed |= title_store_if_changed(icon_text, &statusline_state.icon_last_shown);
    mem_free(title_copy);
    if (changed)
        title_send_to_window();
}
