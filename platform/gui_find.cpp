// The Find and Replace dialogs (":promptfind", ":promptrepl"): the text to
// find from the argument or the last search, and the dialog's actions
// (find next, replace at the cursor, replace all) turned into searches and
// substitutions. The dialogs take the form of the host's choice dialog
// with a text field.
#include <cstring>

#include "core/garray.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "core/dialog.h"
#include "display/cursor.h"
#include "display/redraw.h"
#include "display/screen.h"
#include "display/termout.h"
#include "display/window.h"
#include "editing/lineedit.h"
#include "editing/typeahead.h"
#include "excmd.h"
#include "excmd/docmd.h"
#include "pattern/regexp.h"
#include "pattern/search.h"
#include "platform/gui.h"
#include "platform/gui_draw.h"
#include "platform/gui_mouse.h"
#include "storage/linestore.h"
#include "storage/undo.h"


// The dialog's action bits.
constexpr int FR_ACT_FIND = 1, FR_ACT_REPLACE = 3, FR_ACT_REPLACE_ALL = 4;
constexpr int FR_WHOLE_WORD = 8, FR_MATCH_CASE = 16;
constexpr int FR_TEXT_MAX = 255;   // the dialog's find and replace fields

void wingui_findreplace_init(void)
{
    wingui_state.wingui_findreplace_msg = HOST_WM_USER + 1;
}

void wingui_findreplace_clear(void) {}

// The dialog of this form is modal: its actions run at once.
void wingui_on_find_replace(void) {}

// The initial text of the dialog: the argument, or the last search pattern,
// without its "\V", with "\c"/"\C" as match case and "\<...\>" as whole
// word, and without the backslash before "/" and "?".
static char_u *find_initial_text(const char_u *arg, int *whole, int *mcase)
{
    const char_u *src = arg != nullptr && *arg != 0 ? arg : search_last_pattern_text();
    if (src == nullptr)
        return nullptr;
    char_u *text = str_dup(src);
    if (text == nullptr)
        return nullptr;
    size_t len = std::strlen(reinterpret_cast<char *>(text));
    if (len > 1 && std::strncmp(reinterpret_cast<char *>(text), "\\V", 2) == 0) {
        std::memmove(text, text + 2, len - 1);
        len -= 2;
    }
    if (len > 1 && text[0] == '\\' && (text[1] == 'c' || text[1] == 'C')) {
        *mcase = text[1] == 'C';
        std::memmove(text, text + 2, len - 1);
        len -= 2;
    }
    if (len > 3 && std::strncmp(reinterpret_cast<char *>(text), "\\<", 2) == 0
        && std::strcmp(reinterpret_cast<char *>(text) + len - 2, "\\>") == 0) {
        *whole = 1;
        text[len - 2] = 0;
        std::memmove(text, text + 2, len - 3);
        len -= 4;
    }
    char_u *w = text;
    for (char_u *p = text; *p != 0; ++p) {
        if (*p == '\\' && (p[1] == '/' || p[1] == '?'))
            continue;
        *w++ = *p;
    }
    *w = 0;
    return text;
}

// Appends text with a backslash before every byte of set.
static void append_escaped(grow_array_rec *ga, const char_u *text, const char *set)
{
    for (const char_u *p = text; *p != 0; ++p) {
        if (std::strchr(set, *p) != nullptr)
            grow_array_append_byte('\\', ga);
        grow_array_append_byte(*p, ga);
    }
}

// Runs a dialog action: find next, replace at the cursor then find next,
// or replace all.
void gui_find_replace_do(int flags, int down, const char_u *replace, const char_u *find)
{
    int saved_emsg = msg_state.emsg_was_shown;
    int action = flags & 7;
    int delim = action == FR_ACT_REPLACE_ALL || down ? '/' : '?';
    char delims[2] = {(char)delim, 0};
    grow_array_rec ga;
    grow_array_init_sized(1, 100, &ga);
    if (action == FR_ACT_REPLACE_ALL)
        grow_array_append_str(&ga, reinterpret_cast<const char_u *>("%s/"));
    size_t pat_start = (size_t)ga.count;
    grow_array_append_str(&ga, reinterpret_cast<const char_u *>("\\V"));
    grow_array_append_str(&ga, reinterpret_cast<const char_u *>(flags & FR_MATCH_CASE ? "\\C" : "\\c"));
    if (flags & FR_WHOLE_WORD)
        grow_array_append_str(&ga, reinterpret_cast<const char_u *>("\\<"));
    append_escaped(&ga, find, delims);
    if (flags & FR_WHOLE_WORD)
        grow_array_append_str(&ga, reinterpret_cast<const char_u *>("\\>"));
    if (action == FR_ACT_REPLACE_ALL) {
        // the replacement is taken literally, as a single replace does:
        // "&", "~" and the backslash lose their meaning
        grow_array_append_byte('/', &ga);
        append_escaped(&ga, replace, "/\\&~");
        grow_array_append_str(&ga, reinterpret_cast<const char_u *>("/g"));
    }
    grow_array_append_byte(0, &ga);
    char_u *pat = static_cast<char_u *>(ga.data);
    if (pat == nullptr)
        return;

    if (action == FR_ACT_REPLACE) {
        regmatch_rec rm{};
        rm.prog = regex_compile(pat + pat_start, 3);
        if (rm.prog != nullptr) {
            const char_u *text = ml_get_at_cursor();
            if (regex_match_in_string_nl(&rm, text, 0) && rm.start_ptr[0] == text) {
                int32_t len = (int32_t)(rm.end_ptr[0] - rm.start_ptr[0]);
                if (u_save_cursor_line()) {
                    u_sync_point(0);
                    line_delete_bytes_at_cursor(len, 0);
                    line_insert_str_at_cursor(replace);
                }
            } else {
                msg_show("No match at cursor, finding next");
            }
            mem_free(rm.prog);
        }
    }
    if (action == FR_ACT_REPLACE_ALL) {
        u_sync_point(0);
        excmd_run_string(pat);
    } else {
        int keep = msg_state.msg_keep_scroll;
        search_slash_command(delim, 0x20C, 1, pat + pat_start, nullptr);
        msg_state.msg_keep_scroll = (int16_t)keep;
    }
    grow_array_clear(&ga);
    msg_state.emsg_was_shown = (int16_t)saved_emsg;
    if (typeahead_state.editor_mode & (MODE_NORMAL | MODE_INSERT)) {
        view_scroll_to_cursor();
        view_ensure_cursor_pos();
        screen_draw_pending(0);
        screen_cursor_to_curwin();
        term_flush_output();
        gui_draw_cursor(1, 0);
        msg_state.msg_line_has_text = 0;
    }
}

// Asks for the text to find in the dialog's text field: 1 with the text in
// buf when the user went on.
static int ask_find_text(const char_u *arg, const char *title, int *whole, int *mcase, char_u *buf)
{
    *whole = 0;
    *mcase = !opt_global.p_ic;
    char_u *init = find_initial_text(arg, whole, mcase);
    buf[0] = 0;
    if (init != nullptr) {
        std::strncpy(reinterpret_cast<char *>(buf), reinterpret_cast<char *>(init), FR_TEXT_MAX);
        buf[FR_TEXT_MAX] = 0;
        mem_free(init);
    }
    return dialog_ask(0, 1, buf, reinterpret_cast<const char_u *>("&Find Next\n&Cancel"),
                      reinterpret_cast<const char_u *>("Find what:"), reinterpret_cast<const char_u *>(title))
           == 1;
}

void ex_promptfind(excmd_arg_rec *eap)
{
    if (wingui_state.wingui_findreplace_msg == 0)
        return;
    int whole, mcase;
    char_u find[IO_BUFFER_SIZE];
    if (!ask_find_text(eap->arg, "Find string (use '\\\\' to find  a '\\')", &whole, &mcase, find) || find[0] == 0)
        return;
    gui_find_replace_do(FR_ACT_FIND | (whole ? FR_WHOLE_WORD : 0) | (mcase ? FR_MATCH_CASE : 0), 1, nullptr, find);
}

void ex_promptrepl(excmd_arg_rec *eap)
{
    if (wingui_state.wingui_findreplace_msg == 0)
        return;
    int whole, mcase;
    char_u find[IO_BUFFER_SIZE];
    if (!ask_find_text(eap->arg, "Find & Replace (use '\\\\' to find  a '\\')", &whole, &mcase, find)
        || find[0] == 0)
        return;
    char_u repl[IO_BUFFER_SIZE];
    repl[0] = 0;
    int choice = dialog_ask(0, 1, repl, reinterpret_cast<const char_u *>("&Find Next\n&Replace\nReplace &All\n&Cancel"),
                            reinterpret_cast<const char_u *>("Replace with:"),
                            reinterpret_cast<const char_u *>("Find & Replace (use '\\\\' to find  a '\\')"));
    static const int actions[] = {0, FR_ACT_FIND, FR_ACT_REPLACE, FR_ACT_REPLACE_ALL};
    if (choice < 1 || choice > 3)
        return;
    repl[FR_TEXT_MAX] = 0;
    gui_find_replace_do(actions[choice] | (whole ? FR_WHOLE_WORD : 0) | (mcase ? FR_MATCH_CASE : 0), 1, repl, find);
}
